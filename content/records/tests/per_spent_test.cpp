/*
 * Checks how a PerSpentDef is read, both as an optional value, the form `Some(...)` or `None`, and
 * as a bare record, and how it is written. Accepted texts are compared with whole records and
 * refused ones with the exact error and its position.
 */
#include "content/records/per_spent.hpp"

#include <optional>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using OptionalPerSpent = std::optional<PerSpentDef>;

using testing::error_of;

TEST(PerSpentDef, ReadsWithDefaults) {
    struct Case {
        const char* text;
        PerSpentDef expected;
    };
    // `every` falls back to 1 when left out, and an explicit 0 is accepted as it stands. Fields
    // may come in either order, and the record name before the parenthesis is optional.
    const Case cases[] = {
        {"Some((scales: Amount))", {.every = 1, .scales = Scales::Amount}},
        {"Some((every: 2, scales: Doses))", {.every = 2, .scales = Scales::Doses}},
        {"Some(PerSpentDef(scales: Shield, every: 0,))", {.every = 0, .scales = Scales::Shield}},
        {"Some((scales: Duration))", {.every = 1, .scales = Scales::Duration}},
    };
    for (const Case& c : cases) {
        const ron::Result<OptionalPerSpent> read = read_content_text<OptionalPerSpent>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        // The arrow goes through the read result to the optional, and value() then takes the
        // record out of it.
        EXPECT_EQ(read->value(), c.expected) << c.text;
    }
    EXPECT_EQ(read_content_text<OptionalPerSpent>("None").value(), std::nullopt);
}

TEST(PerSpentDef, RefusesMalformedRecords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A missing field is reported at the closing parenthesis, where the record is known to be
    // complete: column 15 in the first case. Unknown and duplicate fields are reported at their
    // own name. The last case shows that a bare record isn't taken as a set optional.
    const Case cases[] = {
        {"Some((every: 2))", "1:15: Unexpected missing field named `scales` in `PerSpentDef`"},
        {"Some((scales: amount))",
         "1:15: unknown variant `amount` in `Scales`, expected one of `Amount`, `Duration`, "
         "`Shield`, `Doses`"},
        {"Some((every: 256, scales: Amount))",
         "1:14: Integer is out of bounds, found `256`, expected u8"},
        {"Some((scales: Amount, step: 1))",
         "1:23: Unexpected field named `step` in `PerSpentDef`, expected `every` or `scales`"},
        {"Some((scales: Amount, scales: Doses))",
         "1:23: Unexpected duplicate field named `scales` in `PerSpentDef`"},
        {"Some(PerSpent(scales: Amount))",
         "1:6: Expected struct `PerSpentDef` but found `PerSpent`"},
        {"(scales: Amount)", "1:1: Expected option, found `(`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<OptionalPerSpent>(c.text)), c.error) << c.text;
    }
}

TEST(PerSpentDef, ReadsAtTheRecord) {
    // This reader expects the record itself, the same text that the optional refuses above.
    ron::Reader reader("(scales: Amount)");
    EXPECT_EQ(read_per_spent_def(reader).value(),
              (PerSpentDef{.every = 1, .scales = Scales::Amount}));
    EXPECT_EQ(ron::write_document(PerSpentDef{.every = 3, .scales = Scales::Doses}),
              "(every:3,scales:Doses)");
}

}  // namespace
}  // namespace vornhall::content
