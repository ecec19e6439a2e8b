/*
 * Checks the small records that describe what a spell costs and how it channels: costs in a form,
 * rune counts and channels. They are read both on their own and inside Some, since an optional
 * wraps the record in a second pair of parentheses. Refusals are mostly compared by exact message,
 * which also shows which record an error inside a nested one is charged to. The closing test
 * writes a filled value of each and reads it back.
 */
#include "content/records/spell_costs.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

TEST(FormCostDef, ReadsCostsInAForm) {
    // A cost of zero still has to be written, because cost is required. Leaving out pays gives
    // nullopt, which is distinct from naming a resource.
    EXPECT_EQ(read_content_text<FormCostDef>(R"((form: "cat_form", cost: 0.0))").value(),
              (FormCostDef{"cat_form", std::nullopt, 0.0f, std::nullopt}));
    // The outer pays is optional and needs Some(Energy), while the pays inside the extra cost is
    // required and takes the bare Mana.
    EXPECT_EQ(read_content_text<FormCostDef>(
                  R"((form: "cat_form", pays: Some(Energy), cost: 30.0,
                      also: Some((pays: Mana, cost: 150.0))))")
                  .value(),
              (FormCostDef{"cat_form", ResourceKind::Energy, 30.0f,
                           ExtraCostDef{ResourceKind::Mana, 150.0f}}));
    EXPECT_EQ(read_content_text<FormCostDef>(R"(FormCostDef(cost: 40, form: "bear_form"))").value(),
              (FormCostDef{"bear_form", std::nullopt, 40.0f, std::nullopt}));
}

TEST(FormCostDef, RefusesMalformedCosts) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // `()` lacks both form and cost, and form is named because it comes first. An error inside
    // `also` names ExtraCostDef, the record that is incomplete, not the cost around it. The two
    // pays fields fail in opposite ways: the inner one rejects Some as an unknown kind, the outer
    // one rejects a bare Rage.
    const Case cases[] = {
        {R"((form: "cat_form"))", "Unexpected missing field named `cost` in `FormCostDef`"},
        {"(cost: 1.0)", "Unexpected missing field named `form` in `FormCostDef`"},
        {"()", "Unexpected missing field named `form` in `FormCostDef`"},
        {R"((form: "f", cost: 1.0, also: Some((pays: Mana))))",
         "Unexpected missing field named `cost` in `ExtraCostDef`"},
        {R"((form: "f", cost: 1.0, also: Some((pays: Some(Mana), cost: 1.0))))",
         "unknown variant `Some` in `ResourceKind`, expected one of `Mana`, `Rage`, `Energy`, "
         "`Focus`, `RunicPower`"},
        {R"((form: "f", cost: 1.0, pays: Rage))", "Expected option, found `Rage`"},
        {R"((form: "f", cost: 1.0, price: 2.0))",
         "Unexpected field named `price` in `FormCostDef`, expected one of `form`, `pays`, `cost`, "
         "`also`"},
        {R"(ChannelDef(form: "f", cost: 1.0))",
         "Expected struct `FormCostDef` but found `ChannelDef`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<FormCostDef>(c.text)), c.error) << c.text;
    }
}

TEST(RuneCostDef, ReadsCountsOfEachColour) {
    // The counts stand in the order blood, frost, unholy, and a colour not mentioned is 0, so one
    // frost rune reads as {0, 1, 0} and `()` costs nothing.
    EXPECT_EQ(read_content_text<RuneCostDef>("(frost: 1)").value(), (RuneCostDef{0, 1, 0}));
    EXPECT_EQ(read_content_text<RuneCostDef>("()").value(), (RuneCostDef{0, 0, 0}));
    // Gives the colours out of order and takes blood to 255, the top of a u8; 256 is refused
    // below.
    EXPECT_EQ(read_content_text<RuneCostDef>("RuneCostDef(unholy: 2, blood: 255,)").value(),
              (RuneCostDef{255, 0, 2}));
    EXPECT_EQ(message_of(read_content_text<RuneCostDef>("(blood: 1, blood: 1)")),
              "Unexpected duplicate field named `blood` in `RuneCostDef`");
    EXPECT_EQ(message_of(read_content_text<RuneCostDef>("(blood: 256)")),
              "Integer is out of bounds, found `256`, expected u8");
    // Only the refusal is checked here, not its wording.
    EXPECT_FALSE(read_content_text<RuneCostDef>("(blood: -1)"));
    EXPECT_EQ(message_of(read_content_text<RuneCostDef>("(death: 1)")),
              "Unexpected field named `death` in `RuneCostDef`, expected one of `blood`, `frost`, "
              "`unholy`");
}

TEST(ChannelDef, ReadsChannels) {
    // A set optional compares equal to the plain record, so this also proves that the value is
    // present. The next case omits leads, which must then be false.
    EXPECT_EQ(
        read_content_text<std::optional<ChannelDef>>("Some((duration: 4.1, ticks: 1, leads: true))")
            .value(),
        (ChannelDef{4.1f, 1, true}));
    EXPECT_EQ(
        read_content_text<std::optional<ChannelDef>>("Some((duration: 2.5, ticks: 5))").value(),
        (ChannelDef{2.5f, 5, false}));
    EXPECT_EQ(read_content_text<ChannelDef>("ChannelDef(duration: 2.5, ticks: 5)").value(),
              (ChannelDef{2.5f, 5, false}));
    // Both duration and ticks are required; neither falls back to a default.
    EXPECT_EQ(message_of(read_content_text<ChannelDef>("(ticks: 5)")),
              "Unexpected missing field named `duration` in `ChannelDef`");
    EXPECT_EQ(message_of(read_content_text<ChannelDef>("(duration: 2.5)")),
              "Unexpected missing field named `ticks` in `ChannelDef`");
    EXPECT_EQ(message_of(read_content_text<ChannelDef>("FormCostDef(duration: 2.5, ticks: 5)")),
              "Expected struct `ChannelDef` but found `FormCostDef`");
}

TEST(SpellCosts, WriteWhatTheyRead) {
    // Both optionals are filled, so losing either one, or the nested cost, shows up as a
    // difference.
    const FormCostDef cost{"cat_form", ResourceKind::Energy, 30.0f,
                           ExtraCostDef{ResourceKind::Mana, 150.0f}};
    EXPECT_EQ(read_content_text<FormCostDef>(ron::write_document(cost)).value(), cost);
    // leads is true because false is the default and would hide a writer that skipped the field.
    const ChannelDef channel{4.0f, 4, true};
    EXPECT_EQ(read_content_text<ChannelDef>(ron::write_document(channel)).value(), channel);
    // Three different counts, so that swapped colours cannot cancel out.
    const RuneCostDef runes{1, 2, 3};
    EXPECT_EQ(read_content_text<RuneCostDef>(ron::write_document(runes)).value(), runes);
}

}  // namespace
}  // namespace vornhall::content
