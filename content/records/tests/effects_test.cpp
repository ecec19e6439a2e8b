/*
 * Checks that effect records and their recipients survive the trip from RON text to C++ values and
 * back, and that malformed text is refused with a precise message. Cases sit in tables that pair a
 * text with either the value it must give or the error it must raise, and a loop runs each table
 * through read_content_text. The accepting tables also write the expected value with
 * ron::write_document and read it again, so reader and writer are held to the same format. Two
 * small helpers turn a failed read into a string. The tests share only constant data and can run
 * in any order.
 */
#include "content/records/effects.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {

// Gives an empty string for a read that succeeds, so the result can be compared with an expected
// message or streamed into a failure report. A failed read gives line, column and message, as in
// `1:12: Unexpected missing field...`.
std::string effect_error_of(std::string_view text) {
    const ron::Result<EffectDef> read = read_content_text<EffectDef>(text);
    return read ? "" : to_string(read.error());
}

// Takes the same steps for a bare RecipientsDef, so a lone `Minions` can be tested without an
// effect record around it.
std::string recipients_error_of(std::string_view text) {
    const ron::Result<RecipientsDef> read = read_content_text<RecipientsDef>(text);
    return read ? "" : to_string(read.error());
}

// Pairs a written form with its value. The text doubles as the label printed when a check fails.
struct RecipientsCase {
    const char* text;
    RecipientsDef expected;
};

// Every kind in declared order, so that the position is the kind's number.
const RecipientsCase every_recipients[] = {
    {"Target", recipients::Target{}},
    {"Caster", recipients::Caster{}},
    {"EnemiesNearCaster(radius: 8.0)", recipients::EnemiesNearCaster{8.0f}},
    {"PickedEnemy(radius: 30.0)", recipients::PickedEnemy{30.0f}},
    {"EnemiesInCone(radius: 12.0, half_angle_degrees: 45.0)",
     recipients::EnemiesInCone{12.0f, 45.0f}},
    {"EnemiesNearTarget(radius: 5.0)", recipients::EnemiesNearTarget{5.0f}},
    {"AlliesNearCaster(radius: 30.0)", recipients::AlliesNearCaster{30.0f}},
    {"EveryoneNearCaster(radius: 10.0)", recipients::EveryoneNearCaster{10.0f}},
    {"Pet", recipients::Pet{}},
    {"Ground", recipients::Ground{}},
    {"EnemiesNearSpot(radius: 6.0)", recipients::EnemiesNearSpot{6.0f}},
    {"Minions", recipients::Minions{}},
};

// Uses the row number as the expected variant index, which makes the order of the table part of
// the test: EnemiesInCone sits in row 4 and must be alternative 4. A kind inserted in the middle
// of the variant needs its row at the same place.
TEST(RecipientsDef, ReadsEveryKindWithItsFields) {
    // Stops the test when a kind is added to the variant without a row here; otherwise the new
    // kind would go untested unnoticed.
    ASSERT_EQ(std::size(every_recipients), std::variant_size_v<RecipientsDef>);
    for (std::size_t i = 0; i < std::size(every_recipients); ++i) {
        const RecipientsCase& c = every_recipients[i];
        const ron::Result<RecipientsDef> read = read_content_text<RecipientsDef>(c.text);
        // Must be an ASSERT, because the lines below dereference the result. The text is read a
        // second time for the message, but only on failure.
        ASSERT_TRUE(read) << c.text << ": " << recipients_error_of(c.text);
        EXPECT_EQ(read->index(), i) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        const std::string_view name = recipients_name(*read);
        // The name must open the written form: for EnemiesNearCaster the first 17 characters are
        // compared, which leaves out the bracket and the radius.
        EXPECT_EQ(std::string_view(c.text).substr(0, name.size()), name) << c.text;
        // Compares values and not text, so the writer may choose its own spacing and number format
        // as long as the reader gets the same value back.
        EXPECT_EQ(read_content_text<RecipientsDef>(ron::write_document(c.expected)).value(),
                  c.expected);
    }
    // Fields may come in any order and a trailing comma is allowed. The parentheses around the
    // expected value keep the comma inside its braces from splitting the macro's arguments.
    EXPECT_EQ(
        read_content_text<RecipientsDef>("EnemiesInCone(half_angle_degrees: 45.0, radius: 12.0,)")
            .value(),
        (RecipientsDef{recipients::EnemiesInCone{12.0f, 45.0f}}));
}

TEST(RecipientsDef, RefusesMalformedKinds) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1. A missing field is reported where the closing bracket stands:
    // `EnemiesInCone(` takes 14 columns and `radius: 12.0` twelve more, so the bracket is at 27.
    // With both fields absent, the first declared one, radius, is named. Text that ends too soon
    // is reported one past its last character, 18 for a 17-letter name.
    const Case cases[] = {
        {"EnemiesInCone(radius: 12.0)",
         "1:27: Unexpected missing field named `half_angle_degrees` in "
         "`RecipientsDef::EnemiesInCone`"},
        {"EnemiesInCone()",
         "1:15: Unexpected missing field named `radius` in `RecipientsDef::EnemiesInCone`"},
        {"EnemiesNearCaster",
         "1:18: Expected opening `(` for struct `RecipientsDef::EnemiesNearCaster`, found end of "
         "text"},
        {"EnemiesNearCaster(8.0)", "1:19: expected a field name or `)`, found `8.0`"},
        {"PickedEnemy(radius: 30.0, angle: 1.0)",
         "1:27: Unexpected field named `angle` in `RecipientsDef::PickedEnemy`, expected `radius`"},
        {"target",
         "1:1: unknown variant `target` in `RecipientsDef`, expected one of `Target`, `Caster`, "
         "`EnemiesNearCaster`, `PickedEnemy`, `EnemiesInCone`, `EnemiesNearTarget`, "
         "`AlliesNearCaster`, "
         "`EveryoneNearCaster`, `Pet`, `Ground`, `EnemiesNearSpot`, `Minions`"},
    };
    for (const Case& c : cases) {
        // The whole message must match, so a new kind also has to be added to the list in the
        // `target` row.
        EXPECT_EQ(recipients_error_of(c.text), c.error) << c.text;
    }
}

// Only `to` and `effect` are required. This pins what the other six fields hold when the text
// leaves them out.
TEST(EffectDef, ReadsWithDefaults) {
    const ron::Result<EffectDef> read =
        read_content_text<EffectDef>("(to: Caster, effect: RemoveHarmful)");
    ASSERT_TRUE(read) << effect_error_of("(to: Caster, effect: RemoveHarmful)");
    // The expected side is spelled as the variant, since a std::variant can't be compared directly
    // with one of its alternatives.
    EXPECT_EQ(read->to, RecipientsDef{recipients::Caster{}});
    EXPECT_EQ(read->effect, EffectKindDef{effect_kind::RemoveHarmful{}});
    EXPECT_EQ(read->unless, std::nullopt);
    EXPECT_EQ(read->when, std::nullopt);
    EXPECT_EQ(read->chance, std::nullopt);
    EXPECT_FALSE(read->per_combo_point);
    EXPECT_EQ(read->extra_points, 0);
    EXPECT_EQ(read->per_spent, std::nullopt);
}

TEST(EffectDef, ReadsTheWrittenForms) {
    struct Case {
        const char* text;
        EffectDef expected;
    };
    // Designated initialisers must follow the order in which EffectDef declares its members,
    // though the text may use any order, as the Heal row does. Members left out keep their
    // defaults, and an omitted `every` reads as 1. The record name before the bracket is optional.
    // Reading doesn't check ranges: a chance of 2.0 and a health limit of -1.0 come through
    // unchanged.
    const Case cases[] = {
        {"(to: Target, effect: Damage(335.0))",
         {.to = recipients::Target{}, .effect = effect_kind::Damage{335.0f}}},
        {"(to: EnemiesNearCaster(radius: 8.0), effect: ApplyAura(\"thunder_clap\"))",
         {.to = recipients::EnemiesNearCaster{8.0f},
          .effect = effect_kind::ApplyAura{"thunder_clap"}}},
        {"(to: Caster, effect: RemoveControls([Stun, Fear]))",
         {.to = recipients::Caster{},
          .effect = effect_kind::RemoveControls{{Control::Stun, Control::Fear}}}},
        {"(to: Target, effect: ApplyAura(\"deadly_throw\"), per_combo_point: true, extra_points: "
         "1)",
         {.to = recipients::Target{},
          .effect = effect_kind::ApplyAura{"deadly_throw"},
          .per_combo_point = true,
          .extra_points = 1}},
        {"(to: Caster, effect: ApplyAura(\"evocation_surge\"), unless: "
         "Some(CasterHealthBelow(0.5)))",
         {.to = recipients::Caster{},
          .effect = effect_kind::ApplyAura{"evocation_surge"},
          .unless = condition::CasterHealthBelow{0.5f}}},
        {"(to: Target, effect: ApplyAura(\"frostbite\"), chance: Some(0.25))",
         {.to = recipients::Target{},
          .effect = effect_kind::ApplyAura{"frostbite"},
          .chance = 0.25f}},
        {"(to: Target, effect: Damage(140.0), per_spent: Some((scales: Amount)))",
         {.to = recipients::Target{},
          .effect = effect_kind::Damage{140.0f},
          .per_spent = PerSpentDef{.every = 1, .scales = Scales::Amount}}},
        {"EffectDef(effect: Heal(10.0), when: Some(TargetIsFriend), to: Target, unless: None,"
         " chance: None, per_spent: None, extra_points: 255, per_combo_point: false,)",
         {.to = recipients::Target{},
          .effect = effect_kind::Heal{10.0f},
          .when = condition::TargetIsFriend{},
          .extra_points = 255}},
        {"(to: Target, effect: Interrupt(lockout: 4.0))",
         {.to = recipients::Target{}, .effect = effect_kind::Interrupt{.lockout = 4.0f}}},
        {"(to: Target, effect: Damage(1.0), chance: Some(2.0), when: "
         "Some(TargetHealthBelow(-1.0)))",
         {.to = recipients::Target{},
          .effect = effect_kind::Damage{1.0f},
          .when = condition::TargetHealthBelow{-1.0f},
          .chance = 2.0f}},
    };
    for (const Case& c : cases) {
        const ron::Result<EffectDef> read = read_content_text<EffectDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << effect_error_of(c.text);
        EXPECT_EQ(*read, c.expected) << c.text;
        // Kept in a variable so that a failure shows the text the writer produced, not the text
        // from the table.
        const std::string written = ron::write_document(c.expected);
        EXPECT_EQ(read_content_text<EffectDef>(written).value(), c.expected) << written;
    }
}

TEST(EffectDef, RefusesMalformedRecords) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The values 256 and -1 lie just outside the u8 range of extra_points. Optional fields need
    // `Some(...)`, so a bare 0.5 is refused. A repeated or unknown field is reported at its name,
    // column 35 in these rows, and not at its value.
    const Case cases[] = {
        {"(effect: Damage(1.0))", "1:21: Unexpected missing field named `to` in `EffectDef`"},
        {"()", "1:2: Unexpected missing field named `to` in `EffectDef`"},
        {"(chance: Some(0.5))", "1:19: Unexpected missing field named `to` in `EffectDef`"},
        {"(to: Target)", "1:12: Unexpected missing field named `effect` in `EffectDef`"},
        {"(to: Target, effect: Damage(1.0), extra_points: 256)",
         "1:49: Integer is out of bounds, found `256`, expected u8"},
        {"(to: Target, effect: Damage(1.0), extra_points: -1)",
         "1:49: Integer is out of bounds, found `-1`, expected u8"},
        {"(to: Target, effect: Damage(1.0), target: Caster)",
         "1:35: Unexpected field named `target` in `EffectDef`, expected one of `to`, `effect`, "
         "`unless`, "
         "`when`, "
         "`chance`, `per_combo_point`, `extra_points`, `per_spent`"},
        {"(to: Target, effect: Damage(1.0), to: Caster)",
         "1:35: Unexpected duplicate field named `to` in `EffectDef`"},
        {"(to: Target, effect: damage(1.0))",
         "1:22: unknown variant `damage` in `EffectKindDef`, expected one of `Damage`, `Heal`, "},
        {"(to: Target, effect: Damage(1.0), chance: 0.5)", "1:43: Expected option, found `0.5`"},
        {"(to: Target, effect: Damage(1.0), when: Some(HasPets))",
         "1:46: unknown variant `HasPets` in `ConditionDef`, expected one of "},
        {"(to: Target, effect: Damage(1.0), per_combo_point: 1)",
         "1:52: expected `true` or `false`, found `1`"},
        {"(to: Target, effect: Damage(1.0), per_spent: Some((every: 2)))",
         "1:60: Unexpected missing field named `scales` in `PerSpentDef`"},
        {"Effect(to: Target, effect: Damage(1.0))",
         "1:1: Expected struct `EffectDef` but found `Effect`"},
        {"(to: Target effect: Damage(1.0))", "1:13: Expected comma, found `effect`"},
        {"(to: Target, effect: Damage(1.0)) (",
         "1:35: Non-whitespace trailing characters, found `(`"},
    };
    for (const Case& c : cases) {
        const std::string error = effect_error_of(c.text);
        // NOTE: the long lists of kinds are checked in their own tests; a prefix is enough here.
        EXPECT_EQ(error.substr(0, std::string_view(c.error).size()), c.error) << c.text;
        // A record that is accepted by mistake gives an empty string and fails here, whatever
        // prefix its row holds.
        EXPECT_FALSE(error.empty()) << c.text;
    }
}

TEST(EffectDef, ComparesFieldByField) {
    const EffectDef base{.to = recipients::Target{}, .effect = effect_kind::Damage{1.0f}};
    EffectDef other = base;
    EXPECT_EQ(base, other);
    other.chance = 1.0f;
    EXPECT_NE(base, other);
    // Going back to base before the next change leaves one differing field per check, so no
    // earlier difference can hide a field that the comparison skips.
    other = base;
    other.when = condition::HasPet{};
    EXPECT_NE(base, other);
    other = base;
    other.to = recipients::Caster{};
    EXPECT_NE(base, other);
    // NaN is unequal to itself and the record's comparison passes that on. A table row holding NaN
    // could therefore never match its own expected value.
    const EffectDef nan{.to = recipients::Target{}, .effect = effect_kind::Damage{NAN}};
    EXPECT_NE(nan, nan);
}

// Repeated records are kept: three entries go in, three come out, and the first equals the last.
// Named and unnamed records may be mixed in one list.
TEST(EffectDef, ReadsListsInWrittenOrder) {
    const std::vector<EffectDef> list =
        read_content_text<std::vector<EffectDef>>(
            "[(to: Target, effect: Damage(1.0)), EffectDef(to: Caster, effect: Heal(2.0)),"
            " (to: Target, effect: Damage(1.0)),]")
            .value();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], list[2]);
    EXPECT_EQ(list[1].effect, EffectKindDef{effect_kind::Heal{2.0f}});
    // From here on the functions that take a ron::Reader are called directly, without
    // read_content_text around them.
    ron::Reader reader("(to: Ground, effect: Trap(\"snake_trap\"))");
    EXPECT_EQ(read_effect_def(reader).value().to, RecipientsDef{recipients::Ground{}});
    ron::Reader recipients_reader("Minions");
    EXPECT_EQ(read_recipients(recipients_reader).value(), RecipientsDef{recipients::Minions{}});
}

}  // namespace
}  // namespace vornhall::content
