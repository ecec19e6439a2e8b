/*
 * Checks the RON reading and writing of triggers, from the event that fires one and the effects it
 * causes up to the whole record with its cooldown, chance and aura lists. Two tables list the
 * events and effects in variant order; they drive the tests of good input and also supply the name
 * lists expected in unknown-variant messages. Other tests pin the defaults of omitted fields and
 * the exact errors, here with line and column. The tables are constant, so the tests do not depend
 * on each other.
 */
#include "content/records/triggers.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {

// Returns the error with its position, such as `1:6: Expected opening ...`, or an empty string
// when the text was read. A text that is accepted by mistake therefore shows up as an empty string
// against the expected message.
template <typename T>
std::string read_error_of(std::string_view text) {
    const ron::Result<T> read = read_content_text<T>(text);
    return read ? "" : to_string(read.error());
}

// Pairs a text with the value it must give. The full table and the test of defaults both use it.
struct EventCase {
    const char* text;
    TriggerOnDef expected;
};

// Every event in declared order, so that the position is the event's number.
const EventCase every_event[] = {
    {"Crit", trigger_on::Crit{}},
    {"CritWith(\"flash_heal\")", trigger_on::CritWith{"flash_heal"}},
    {"Dodge", trigger_on::Dodge{}},
    {"Dodged", trigger_on::Dodged{}},
    {"Cast(\"shield_slam\")", trigger_on::Cast{"shield_slam"}},
    {"Kill", trigger_on::Kill{}},
    {"HealthBelow(0.35)", trigger_on::HealthBelow{0.35f}},
    {"FatalBlow(0.1)", trigger_on::FatalBlow{0.1f}},
    {"LeaveStealth", trigger_on::LeaveStealth{}},
    {"Swing", trigger_on::Swing{}},
    {"Strike", trigger_on::Strike{}},
    {"Tick(\"corruption\")", trigger_on::Tick{"corruption"}},
    {"Applies(\"frostbite\")", trigger_on::Applies{"frostbite"}},
    {"Struck", trigger_on::Struck{}},
    {"Battered", trigger_on::Battered{}},
    {"Hurt", trigger_on::Hurt{}},
    {"Hits(\"chain_lightning\")", trigger_on::Hits{"chain_lightning"}},
    {"Every(24.0)", trigger_on::Every{24.0f}},
    {"Controlled", trigger_on::Controlled{}},
    {"Heals", trigger_on::Heals{}},
    {"Finisher(at_least: 5, per_point: true)", trigger_on::Finisher{5, true}},
    {"Spent(\"lightning_shield\")", trigger_on::Spent{"lightning_shield"}},
    {"Ends(\"ice_block\")", trigger_on::Ends{"ice_block"}},
    {"ManaSpent(1000.0)", trigger_on::ManaSpent{1000.0f}},
    {"Absorbed(500)", trigger_on::Absorbed{500.0f}},
    {"AbsorbedBy(aura: \"mana_shield\", every: 300.0)",
     trigger_on::AbsorbedBy{"mana_shield", 300.0f}},
    {"ManaBelow(0.2)", trigger_on::ManaBelow{0.2f}},
    {"Interrupts", trigger_on::Interrupts{}},
    {"InterruptsWith(\"counterspell\")", trigger_on::InterruptsWith{"counterspell"}},
    {"AllyHealthBelow(line: 0.3, radius: 40.0)", trigger_on::AllyHealthBelow{0.3f, 40.0f}},
    {"PetControlled", trigger_on::PetControlled{}},
    {"PetDies", trigger_on::PetDies{}},
    {"ResourceSpent(30.0)", trigger_on::ResourceSpent{30.0f}},
    {"Outlived(\"drain_soul\")", trigger_on::Outlived{"drain_soul"}},
};

struct EffectCase {
    const char* text;
    TriggerEffectDef expected;
};

// Every trigger effect in declared order.
const EffectCase every_effect[] = {
    {"ApplyAura(to: Other, aura: \"frostbite\")",
     trigger_effect::ApplyAura{TriggerTargetDef::Other, "frostbite"}},
    {"GainResource(10.0)", trigger_effect::GainResource{10.0f}},
    {"Refund(0.4)", trigger_effect::Refund{0.4f}},
    {"ResetCooldown(\"mortal_strike\")", trigger_effect::ResetCooldown{"mortal_strike"}},
    {"Runes(Hasten(1.5))", trigger_effect::Runes{rune_effect::Hasten{1.5f}}},
    {"Hasten(spell: \"vanish\", by: 2.0, per_point: true)",
     trigger_effect::Hasten{"vanish", 2.0f, true}},
    {"ComboPoints(1)", trigger_effect::ComboPoints{1}},
    {"HealPercent(0.15)", trigger_effect::HealPercent{0.15f}},
    {"HealPerDose(aura: \"soul_shard\", every: 2, share: 0.05)",
     trigger_effect::HealPerDose{"soul_shard", 2, 0.05f}},
    {"ExtraSwings(1)", trigger_effect::ExtraSwings{1}},
    {"Damage(school: Nature, amount: 90.0)", trigger_effect::Damage{School::Nature, 90.0f}},
    {"Leap(distance: 8.0, back: true)", trigger_effect::Leap{8.0f, true}},
    {"Cast(\"blessing\")", trigger_effect::Cast{"blessing"}},
    {"RemoveAura(\"clearcasting\")", trigger_effect::RemoveAura{"clearcasting"}},
    {"UseDose(\"lightning_shield\")", trigger_effect::UseDose{"lightning_shield"}},
    {"Echo(spell: \"fireball\", share: 0.5)", trigger_effect::Echo{"fireball", 0.5f}},
    {"Discharge(amount: 300.0)", trigger_effect::Discharge{300.0f}},
    {"StrikeAgain(\"stormstrike\")", trigger_effect::StrikeAgain{"stormstrike"}},
    {"ManaToHealth(500.0)", trigger_effect::ManaToHealth{500.0f}},
    {"BreakFree(Pet)", trigger_effect::BreakFree{TriggerTargetDef::Pet}},
    {"RevivePet(0.5)", trigger_effect::RevivePet{0.5f}},
    {"Summon(pet: \"spirit_wolf\", duration: 45.0)", trigger_effect::Summon{"spirit_wolf", 45.0f}},
    {"SacrificePet(0.25)", trigger_effect::SacrificePet{0.25f}},
};

// Builds the list of names as the reader prints it in an unknown-variant error. For the events the
// first pass adds \"`Crit`\" because names is still empty, and the next adds \", `CritWith`\". The
// result is right only while the table keeps the declared order. name_of is a function such as
// trigger_on_name, so one helper serves both tables.
std::string names_of(auto name_of, const auto& table) {
    std::string names;
    for (const auto& c : table) {
        names += (names.empty() ? "`" : ", `") + std::string(name_of(c.expected)) + "`";
    }
    return names;
}

TEST(TriggerOnDef, ReadsEveryEventWithItsPayload) {
    // The row count must equal the number of alternatives. Together with the index check in the
    // loop this proves that each alternative has exactly one row, so a new event fails here until
    // it is added to the table.
    ASSERT_EQ(std::size(every_event), std::variant_size_v<TriggerOnDef>);
    for (std::size_t i = 0; i < std::size(every_event); ++i) {
        const EventCase& c = every_event[i];
        const ron::Result<TriggerOnDef> read = read_content_text<TriggerOnDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read_error_of<TriggerOnDef>(c.text);
        // Pins the order of the variant as well as the reading: `Crit` must be alternative 0 and
        // `CritWith` alternative 1. Inserting an event in the middle shifts the later ones and
        // fails from that row on.
        EXPECT_EQ(read->index(), i) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        const std::string_view name = trigger_on_name(*read);
        // The name must be what the text starts with. For `Every(24.0)` the name has 5 characters,
        // so the first 5 of the text, `Every`, are compared.
        EXPECT_EQ(std::string_view(c.text).substr(0, name.size()), name) << c.text;
        // The round trip starts from the hand-built value, so the writer is tested without relying
        // on the first read.
        EXPECT_EQ(read_content_text<TriggerOnDef>(ron::write_document(c.expected)).value(),
                  c.expected);
    }
}

// Works like the event test: equal counts plus a matching index tie each row to one alternative of
// TriggerEffectDef.
TEST(TriggerEffectDef, ReadsEveryEffectWithItsPayload) {
    ASSERT_EQ(std::size(every_effect), std::variant_size_v<TriggerEffectDef>);
    for (std::size_t i = 0; i < std::size(every_effect); ++i) {
        const EffectCase& c = every_effect[i];
        const ron::Result<TriggerEffectDef> read = read_content_text<TriggerEffectDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read_error_of<TriggerEffectDef>(c.text);
        EXPECT_EQ(read->index(), i) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        const std::string_view name = trigger_effect_name(*read);
        EXPECT_EQ(std::string_view(c.text).substr(0, name.size()), name) << c.text;
        EXPECT_EQ(read_content_text<TriggerEffectDef>(ron::write_document(c.expected)).value(),
                  c.expected);
    }
}

// Finisher falls back to at_least 1 and per_point false, separately for each field, and still
// needs its brackets when both are omitted. AllyHealthBelow has no defaults; its row shows that
// named fields may be swapped.
TEST(TriggerOnDef, FillsDefaultsOfNamedFields) {
    const EventCase cases[] = {
        {"Finisher()", trigger_on::Finisher{.at_least = 1, .per_point = false}},
        {"Finisher(per_point: true)", trigger_on::Finisher{.at_least = 1, .per_point = true}},
        {"Finisher(at_least: 5)", trigger_on::Finisher{.at_least = 5, .per_point = false}},
        {"AllyHealthBelow(radius: 40.0, line: 0.3)",
         trigger_on::AllyHealthBelow{.line = 0.3f, .radius = 40.0f}},
    };
    for (const EventCase& c : cases) {
        EXPECT_EQ(read_content_text<TriggerOnDef>(c.text).value(), c.expected) << c.text;
    }
}

// The first three rows each omit one field: per_point and back become false, and every becomes 1.
// The last two cover swapped fields with a trailing comma, and a rune effect without payload
// inside Runes.
TEST(TriggerEffectDef, FillsDefaultsOfNamedFields) {
    const EffectCase cases[] = {
        {"Hasten(spell: \"vanish\", by: 2.0)", trigger_effect::Hasten{"vanish", 2.0f, false}},
        {"HealPerDose(share: 0.05, aura: \"soul_shard\")",
         trigger_effect::HealPerDose{"soul_shard", 1, 0.05f}},
        {"Leap(distance: 8.0)", trigger_effect::Leap{8.0f, false}},
        {"ApplyAura(aura: \"x\", to: Bearer,)",
         trigger_effect::ApplyAura{TriggerTargetDef::Bearer, "x"}},
        {"Runes(RefreshOne)", trigger_effect::Runes{rune_effect::RefreshOne{}}},
    };
    for (const EffectCase& c : cases) {
        EXPECT_EQ(read_content_text<TriggerEffectDef>(c.text).value(), c.expected) << c.text;
    }
}

// The error is a std::string and not a literal because the rows for unknown names append the
// result of names_of.
struct TriggerErrorCase {
    const char* text;
    std::string error;
};

TEST(TriggerOnDef, RefusesMalformedEvents) {
    // Columns count from 1. `Finisher` has 8 characters, so its missing bracket is reported at
    // column 9, the end of the text. A missing field is reported at the closing bracket, where the
    // reader knows it will not come: column 26 for `AllyHealthBelow(line: 0.3)`. A duplicate or
    // unknown field is reported where its name starts.
    const TriggerErrorCase cases[] = {
        {"Finisher",
         "1:9: Expected opening `(` for struct `TriggerOnDef::Finisher`, found end of text"},
        {"Finisher(at_least: 6, at_least: 5)",
         "1:23: Unexpected duplicate field named `at_least` in `TriggerOnDef::Finisher`"},
        {"Finisher(points: 5)",
         "1:10: Unexpected field named `points` in `TriggerOnDef::Finisher`, expected `at_least` "
         "or "
         "`per_point`"},
        {"AbsorbedBy(aura: \"mana_shield\")",
         "1:31: Unexpected missing field named `every` in `TriggerOnDef::AbsorbedBy`"},
        {"AllyHealthBelow(line: 0.3)",
         "1:26: Unexpected missing field named `radius` in `TriggerOnDef::AllyHealthBelow`"},
        {"Every", "1:6: Expected opening `(`, found end of text"},
        {"Every(\"24\")", "1:7: expected a number, found a string"},
        {"Cast(shield_slam)", "1:6: Expected string, found `shield_slam`"},
        {"crit", "1:1: unknown variant `crit` in `TriggerOnDef`, expected one of " +
                     names_of(trigger_on_name, every_event)},
    };
    for (const TriggerErrorCase& c : cases) {
        EXPECT_EQ(read_error_of<TriggerOnDef>(c.text), c.error) << c.text;
    }
}

TEST(TriggerEffectDef, RefusesMalformedEffects) {
    // A trigger's recipient is Bearer, Other or Pet, so `Target`, which spell effects accept, is
    // refused here. Damage takes named fields only, hence the complaint about a bare `90.0`.
    // HealPerDose without every and share reports only share, because every has a default. For a
    // nested value the position is that of the inner token: the `x` in `Runes(Hasten(x))` is at
    // column 14.
    const TriggerErrorCase cases[] = {
        {"ApplyAura(aura: \"x\")",
         "1:20: Unexpected missing field named `to` in `TriggerEffectDef::ApplyAura`"},
        {"ApplyAura(to: Target, aura: \"x\")",
         "1:15: unknown variant `Target` in `TriggerTargetDef`, expected one of `Bearer`, `Other`, "
         "`Pet`"},
        {"Discharge(amount: 300.0, most: Some(1))",
         "1:26: Unexpected field named `most` in `TriggerEffectDef::Discharge`, expected `amount`"},
        {"Summon(pet: \"wolf\", duration: 45.0, at_target: true)",
         "1:37: Unexpected field named `at_target` in `TriggerEffectDef::Summon`, expected `pet` "
         "or "
         "`duration`"},
        {"Damage(amount: 90.0)",
         "1:20: Unexpected missing field named `school` in `TriggerEffectDef::Damage`"},
        {"Damage(90.0)", "1:8: expected a field name or `)`, found `90.0`"},
        {"HealPerDose(aura: \"x\")",
         "1:22: Unexpected missing field named `share` in `TriggerEffectDef::HealPerDose`"},
        {"Hasten(by: 2.0)",
         "1:15: Unexpected missing field named `spell` in `TriggerEffectDef::Hasten`"},
        {"BreakFree", "1:10: Expected opening `(`, found end of text"},
        {"BreakFree(Self)",
         "1:11: unknown variant `Self` in `TriggerTargetDef`, expected one of `Bearer`, `Other`, "
         "`Pet`"},
        {"Runes(Hasten(x))", "1:14: expected a number, found `x`"},
        {"ComboPoints(256)", "1:13: Integer is out of bounds, found `256`, expected u8"},
        {"Heal(1.0)", "1:1: unknown variant `Heal` in `TriggerEffectDef`, expected one of " +
                          names_of(trigger_effect_name, every_effect)},
    };
    for (const TriggerErrorCase& c : cases) {
        EXPECT_EQ(read_error_of<TriggerEffectDef>(c.text), c.error) << c.text;
    }
}

// Only on and effects are required. Without the rest a trigger has no cooldown, a chance of 1 and
// two empty aura lists. An empty effects list is accepted, but it must be written.
TEST(TriggerDef, ReadsWithDefaults) {
    const TriggerDef read = read_content_text<TriggerDef>("(on: Crit, effects: [])").value();
    EXPECT_EQ(read.on, TriggerOnDef{trigger_on::Crit{}});
    EXPECT_TRUE(read.effects.empty());
    EXPECT_EQ(read.cooldown, 0.0f);
    EXPECT_EQ(read.chance, 1.0f);
    EXPECT_TRUE(read.unless.empty());
    EXPECT_TRUE(read.with.empty());
}

TEST(TriggerDef, ReadsTheWrittenForms) {
    struct Case {
        const char* text;
        TriggerDef expected;
    };
    // Used three times in one row to show that equal effects are kept as separate entries and not
    // merged.
    const trigger_effect::ApplyAura apply{TriggerTargetDef::Bearer, "molten_core"};
    // The texts may order their fields freely, but the designated initializers must follow the
    // declaration, so cooldown stands before chance. The last row shows that reading does no range
    // check: a chance of 2.0 and a cooldown of -1.0 come back as written. Its unless list also
    // stays in written order, \"b\" before \"a\", and is not sorted.
    const Case cases[] = {
        {"(on: Controlled, effects: [HealPercent(0.15)], cooldown: 20.0)",
         {.on = trigger_on::Controlled{},
          .effects = {trigger_effect::HealPercent{0.15f}},
          .cooldown = 20.0f}},
        {"TriggerDef(on: Finisher(), effects: [ComboPoints(1)], chance: 0.2, unless: [\"a\", "
         "\"b\"], with: "
         "[\"c\"],)",
         {.on = trigger_on::Finisher{},
          .effects = {trigger_effect::ComboPoints{1}},
          .chance = 0.2f,
          .unless = {"a", "b"},
          .with = {"c"}}},
        {"(effects: [ApplyAura(to: Bearer, aura: \"molten_core\"), ApplyAura(to: Bearer, aura: "
         "\"molten_core\"), ApplyAura(to: Bearer, aura: \"molten_core\")], on: "
         "Cast(\"incinerate\"))",
         {.on = trigger_on::Cast{"incinerate"}, .effects = {apply, apply, apply}}},
        {"(on: Every(3.0), effects: [], chance: 2.0, cooldown: -1.0, unless: [\"b\", \"a\"])",
         {.on = trigger_on::Every{3.0f},
          .effects = {},
          .cooldown = -1.0f,
          .chance = 2.0f,
          .unless = {"b", "a"}}},
    };
    for (const Case& c : cases) {
        const ron::Result<TriggerDef> read = read_content_text<TriggerDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read_error_of<TriggerDef>(c.text);
        EXPECT_EQ(*read, c.expected) << c.text;
        // Writes the expected value and not the one just read, so a writer error cannot be hidden
        // by a matching reader error.
        const std::string written = ron::write_document(c.expected);
        EXPECT_EQ(read_content_text<TriggerDef>(written).value(), c.expected) << written;
    }
}

TEST(TriggerDef, RefusesMalformedRecords) {
    // `(cooldown: 1.0)` lacks both required fields and reports on, the first one declared. A bare
    // `Finisher` is refused inside a record too, now pointing at the comma that follows it. Lists
    // need square brackets even for a single entry, and chance is a plain number, so `Some(0.5)`
    // does not fit. A struct name must match in full: `Trigger` is not taken for TriggerDef.
    const TriggerErrorCase cases[] = {
        {"(on: Crit)", "1:10: Unexpected missing field named `effects` in `TriggerDef`"},
        {"(effects: [])", "1:13: Unexpected missing field named `on` in `TriggerDef`"},
        {"(cooldown: 1.0)", "1:15: Unexpected missing field named `on` in `TriggerDef`"},
        {"(on: Crit, effects: [], cooldown: 1.0, cooldown: 2.0)",
         "1:40: Unexpected duplicate field named `cooldown` in `TriggerDef`"},
        {"(on: Crit, effects: [], icd: 1.0)",
         "1:25: Unexpected field named `icd` in `TriggerDef`, expected one of `on`, `effects`, "
         "`cooldown`, "
         "`chance`, `unless`, `with`"},
        {"(on: Finisher, effects: [])",
         "1:14: Expected opening `(` for struct `TriggerOnDef::Finisher`, found `,`"},
        {"(on: Crit, effects: HealPercent(0.1))",
         "1:21: Expected opening `[`, found `HealPercent`"},
        {"(on: Crit, effects: [], unless: \"a\")", "1:33: Expected opening `[`, found a string"},
        {"(on: Crit, effects: [], chance: Some(0.5))", "1:33: expected a number, found `Some`"},
        {"Trigger(on: Crit, effects: [])", "1:1: Expected struct `TriggerDef` but found `Trigger`"},
    };
    for (const TriggerErrorCase& c : cases) {
        EXPECT_EQ(read_error_of<TriggerDef>(c.text), c.error) << c.text;
    }
}

// Calls the two functions that take a ron::Reader, instead of going through read_content_text.
TEST(TriggerDef, ReadsAtTheReader) {
    ron::Reader reader("(on: PetDies, effects: [RevivePet(0.5)])");
    const TriggerDef read = read_trigger_def(reader).value();
    EXPECT_EQ(read.effects, (std::vector<TriggerEffectDef>{trigger_effect::RevivePet{0.5f}}));
    ron::Reader recipient("Other");
    EXPECT_EQ(read_trigger_recipient(recipient).value(), TriggerTargetDef::Other);
    // Changing a copy in its with list alone must make it unequal, which shows that the comparison
    // includes that field.
    TriggerDef changed = read;
    changed.with.push_back("a");
    EXPECT_NE(changed, read);
}

}  // namespace
}  // namespace vornhall::content
