/*
 * Checks that each kind of condition can be read, named, compared and written back, using one
 * table that pairs RON text with the expected value. The table's order is tied to the order of the
 * variant's alternatives: one test compares positions with variant indexes, and another builds the
 * expected list of names from it. Separate cases cover named fields in any order, refused text
 * with its position, and conditions inside options and lists.
 */
#include "content/records/conditions.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {
namespace conditions_test {

using namespace condition;

// Gives an empty text when the read succeeds, so a malformed condition that was wrongly accepted
// differs from the error expected of it. It parses the text again on its own, and can therefore
// also be streamed into the message of a failed assertion.
std::string condition_error_of(std::string_view text) {
    const ron::Result<ConditionDef> read = read_content_text<ConditionDef>(text);
    return read ? "" : to_string(read.error());
}

// One line of RON and the value it must give. The conditions_test namespace keeps this name and
// every_kind apart from the ones in effect_kinds_test if both end up in one translation unit.
struct KindCase {
    const char* text;
    ConditionDef expected;
};

// Every kind in declared order, so that the position is the kind's number.
const KindCase every_kind[] = {
    {"TargetHealthBelow(0.2)", TargetHealthBelow{0.2f}},
    {"CasterHasAura(\"enrage\")", CasterHasAura{"enrage"}},
    {"CasterLacksAura(\"forbearance\")", CasterLacksAura{"forbearance"}},
    {"TargetHasControl(Stun)", TargetHasControl{Control::Stun}},
    {"TargetFrozen", TargetFrozen{}},
    {"CasterTargetHasControl(Horror)", CasterTargetHasControl{Control::Horror}},
    {"CasterTargetFrozen", CasterTargetFrozen{}},
    {"TargetHasAura(\"sunder\")", TargetHasAura{"sunder"}},
    {"TargetLacksAura(\"weakened_soul\")", TargetLacksAura{"weakened_soul"}},
    {"TargetIsFriend", TargetIsFriend{}},
    {"TargetIsEnemy", TargetIsEnemy{}},
    {"BehindTarget", BehindTarget{}},
    {"BehindOrHeld", BehindOrHeld{}},
    {"TargetFacingCaster", TargetFacingCaster{}},
    {"CasterStealthed", CasterStealthed{}},
    {"CasterOutOfCombat", CasterOutOfCombat{}},
    {"TargetOutOfCombat", TargetOutOfCombat{}},
    {"CasterHealthBelow(0.5)", CasterHealthBelow{0.5f}},
    {"HasPet", HasPet{}},
    {"PetDead", PetDead{}},
    {"CasterHasTrap(\"freezing_trap\")", CasterHasTrap{"freezing_trap"}},
    {"TargetHasDot", TargetHasDot{}},
    {"TargetHasConsumable", TargetHasConsumable{}},
    {"TargetIsOther", TargetIsOther{}},
    {"TargetInParty", TargetInParty{}},
    {"TargetFartherThan(8)", TargetFartherThan{8.0f}},
    {"CasterAlone(10.0,)", CasterAlone{10.0f}},
    {"CasterHasNoComboPoints", CasterHasNoComboPoints{}},
    {"EnemyNear( 8.0 )", EnemyNear{8.0f}},
    {"TargetHasOwnAura(\"corruption\")", TargetHasOwnAura{"corruption"}},
    {"TargetHealthBelowRising(base: 0.2, step: 0.1, every: 3, aura: \"soul_shard\")",
     TargetHealthBelowRising{0.2f, 0.1f, 3, "soul_shard"}},
};

TEST(ConditionDef, ReadsEveryKindWithItsPayload) {
    // Fails when a kind is added to the variant without a row in the table. Together with the
    // index check in the loop, it means that each alternative has exactly one row.
    ASSERT_EQ(std::size(every_kind), std::variant_size_v<ConditionDef>);
    for (std::size_t i = 0; i < std::size(every_kind); ++i) {
        const KindCase& c = every_kind[i];
        const ron::Result<ConditionDef> read = read_content_text<ConditionDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << condition_error_of(c.text);
        EXPECT_EQ(read->index(), i) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        const std::string_view name = condition_name(*read);
        // The kind's name must be the start of its text. A prefix alone would not tell
        // `TargetHealthBelow` from `TargetHealthBelowRising`, but the index check above does.
        EXPECT_EQ(std::string_view(c.text).substr(0, name.size()), name) << c.text;
    }
}

TEST(ConditionDef, WritesWhatItReads) {
    for (const KindCase& c : every_kind) {
        const std::string written = ron::write_document(c.expected);
        // Values are compared, not texts, because the table uses spellings such as `EnemyNear( 8.0
        // )` and `TargetFartherThan(8)` that the writer need not reproduce.
        EXPECT_EQ(read_content_text<ConditionDef>(written).value(), c.expected) << written;
    }
}

TEST(ConditionDef, ComparesKindAndPayload) {
    // Two conditions with the same payload still differ when their kinds differ, since a variant
    // compares its alternative before its content.
    EXPECT_NE(ConditionDef{TargetHasControl{Control::Stun}},
              ConditionDef{CasterTargetHasControl{Control::Stun}});
    EXPECT_NE(ConditionDef{TargetHasControl{Control::Stun}},
              ConditionDef{TargetHasControl{Control::Fear}});
    EXPECT_NE(ConditionDef{CasterHasAura{"a"}}, ConditionDef{CasterLacksAura{"a"}});
    // Payloads compare as floats do: the two zeros are equal, and NaN is unequal even to itself. A
    // condition holding NaN could therefore not go into the table, where the equality checks would
    // fail for it.
    EXPECT_EQ(ConditionDef{TargetHealthBelow{0.0f}}, ConditionDef{TargetHealthBelow{-0.0f}});
    EXPECT_NE(ConditionDef{TargetHealthBelow{NAN}}, ConditionDef{TargetHealthBelow{NAN}});
    EXPECT_EQ(ConditionDef{HasPet{}}, ConditionDef{HasPet{}});
}

TEST(ConditionDef, ReadsRisingLineFieldsInAnyOrder) {
    const ConditionDef expected = TargetHealthBelowRising{0.2f, 0.1f, 3, "soul_shard"};
    // Also pins a trailing comma, a comment inside the brackets and the hexadecimal `0x3` read as
    // 3.
    for (const char* text : {
             "TargetHealthBelowRising(aura: \"soul_shard\", every: 3, step: 0.1, base: 0.2,)",
             "TargetHealthBelowRising(every: 3, base: 0.2, aura: \"soul_shard\", step: 0.1)",
             "TargetHealthBelowRising(/* line */ base: 0.2, step: 0.1, every: 0x3, aura: "
             "\"soul_shard\")",
         }) {
        const ron::Result<ConditionDef> read = read_content_text<ConditionDef>(text);
        ASSERT_TRUE(read) << text << ": " << condition_error_of(text);
        EXPECT_EQ(*read, expected) << text;
    }
}

TEST(ConditionDef, ReadsValuesWithoutRangeChecks) {
    // Reading checks syntax and type only. A threshold of negative infinity or an empty aura id is
    // passed on as written, so code that uses the values can't count on the reader for limits.
    EXPECT_EQ(read_content_text<ConditionDef>("TargetHealthBelow(1.0)").value(),
              ConditionDef{TargetHealthBelow{1.0f}});
    EXPECT_EQ(read_content_text<ConditionDef>("CasterHealthBelow(-inf)").value(),
              ConditionDef{CasterHealthBelow{-INFINITY}});
    EXPECT_EQ(read_content_text<ConditionDef>("CasterHasAura(\"\")").value(),
              ConditionDef{CasterHasAura{""}});
}

TEST(ConditionDef, RefusesMalformedConditions) {
    struct Case {
        const char* text;
        const char* error;
    };
    // When the text ends too early, the position is one past its last character:
    // `TargetHealthBelow` has 17 characters, so its missing bracket is reported at column 18. A
    // payload fault is reported at the payload, as with the quoted number at column 19.
    const Case cases[] = {
        {"TargetHealthBelowRising(base: 0.2, step: 0.1, aura: \"x\")",
         "1:56: Unexpected missing field named `every` in `ConditionDef::TargetHealthBelowRising`"},
        {"TargetHealthBelowRising(base: 0.2, step: 0.1, every: 3, aura: \"x\", base: 0.3)",
         "1:68: Unexpected duplicate field named `base` in "
         "`ConditionDef::TargetHealthBelowRising`"},
        {"TargetHealthBelowRising(line: 0.2)",
         "1:25: Unexpected field named `line` in `ConditionDef::TargetHealthBelowRising`, expected "
         "one of "
         "`base`, `step`, `every`, `aura`"},
        {"TargetHealthBelowRising(base: 0.2, step: 0.1, every: 256, aura: \"x\")",
         "1:54: Integer is out of bounds, found `256`, expected u8"},
        {"TargetHealthBelow", "1:18: Expected opening `(`, found end of text"},
        {"TargetHealthBelow(\"0.2\")", "1:19: expected a number, found a string"},
        {"TargetHealthBelow(0.2", "1:22: Expected closing `)`, found end of text"},
        {"TargetHasControl(stun)",
         "1:18: unknown variant `stun` in `Control`, expected one of `Stun`, `Incapacitate`, "
         "`Fear`, `Root`, `Silence`, `Disorient`, `Horror`"},
        {"CasterHasAura(enrage)", "1:15: Expected string, found `enrage`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(condition_error_of(c.text), c.error) << c.text;
    }
}

TEST(ConditionDef, UnknownKindListsAllKindsInOrder) {
    std::string expected = "1:1: unknown variant `hasPet` in `ConditionDef`, expected one of ";
    // Builds the list from the table, so a new row extends it and its place in the order is
    // checked too.
    for (std::size_t i = 0; i < std::size(every_kind); ++i) {
        expected +=
            (i == 0 ? "`" : ", `") + std::string(condition_name(every_kind[i].expected)) + "`";
    }
    EXPECT_EQ(condition_error_of("hasPet"), expected);
    // A kind without a payload takes no brackets. Only the position is compared, leaving the
    // wording of this message open: `HasPet` fills columns 1 to 6, so the bracket is at 7.
    EXPECT_EQ(condition_error_of("HasPet(1)").substr(0, 4), "1:7:");
}

TEST(ConditionDef, ReadsOptionalConditionsAndLists) {
    using Optional = std::optional<ConditionDef>;
    EXPECT_EQ(read_content_text<Optional>("None").value(), std::nullopt);
    EXPECT_EQ(read_content_text<Optional>("Some(HasPet)").value(), Optional{HasPet{}});
    EXPECT_EQ(read_content_text<Optional>("Some( EnemyNear(8.0), )").value(),
              Optional{EnemyNear{8.0f}});
    // The option must be written out; a bare condition is not wrapped in `Some` by itself.
    EXPECT_FALSE(read_content_text<Optional>("HasPet"));
    // Lists keep their order and their repeated entries.
    const std::vector<ConditionDef> list = {BehindTarget{}, CasterStealthed{}, BehindTarget{}};
    EXPECT_EQ(read_content_text<std::vector<ConditionDef>>(
                  "[BehindTarget, CasterStealthed, BehindTarget]")
                  .value(),
              list);
    ron::Reader reader("TargetIsEnemy");
    EXPECT_EQ(read_condition(reader).value(), ConditionDef{TargetIsEnemy{}});
}

}  // namespace conditions_test
}  // namespace
}  // namespace vornhall::content
