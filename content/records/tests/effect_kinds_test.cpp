/*
 * Checks the variant of effect kinds from RON text to value and back. A table with one row for
 * each kind drives the reading, writing and unknown-name tests, and its order must match the
 * variant's. Further cases pin the defaults of named fields, the exact errors for malformed
 * payloads, and the rules of comparison. The payloads come in three forms, which the error cases
 * depend on: no brackets at all, bare values, and named fields.
 */
#include "content/records/effect_kinds.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"

namespace vornhall::content {
namespace {
namespace effect_kinds_test {

using namespace effect_kind;

// A successful read gives an empty text, so a payload that should have been refused can't match
// its expected error. The text is read anew on each call, independent of the result that a test
// already holds.
std::string effect_kind_error_of(std::string_view text) {
    const ron::Result<EffectKindDef> read = read_content_text<EffectKindDef>(text);
    return read ? "" : to_string(read.error());
}

// Pairs a text with its value. Both the table of kinds and the cases for defaults use it.
struct KindCase {
    const char* text;
    EffectKindDef expected;
};

// NOTE: a plain array, not a std::vector: g++ 12 takes gigabytes to compile a braced
// vector of variants this size.
// Every kind in declared order, so that the position is the kind's number.
const KindCase every_kind[] = {
    {"Damage(335.0)", Damage{335.0f}},
    {"Heal(420)", Heal{420.0f}},
    {"ApplyAura(\"hamstring\")", ApplyAura{"hamstring"}},
    {"RemoveControls([Stun, Root])", RemoveControls{{Control::Stun, Control::Root}}},
    {"BreakFree", BreakFree{}},
    {"RemoveHarmful", RemoveHarmful{}},
    {"Interrupt(lockout: 4.0, spent: Some(\"kick_spent\"))", Interrupt{4.0f, "kick_spent"}},
    {"Dash(speed: 30.0)", Dash{30.0f}},
    {"Blink(distance: 20.0)", Blink{20.0f}},
    {"Leap(distance: 15.0, back: true)", Leap{15.0f, true}},
    {"GainResource(25.0)", GainResource{25.0f}},
    {"DrainResource", DrainResource{}},
    {"RemoveAura(\"stealth\")", RemoveAura{"stealth"}},
    {"Dispel(count: 2, immunity: true, backfires: false)", Dispel{2, true, false}},
    {"Pull(speed: 25.0)", Pull{25.0f}},
    {"Knockback(distance: 10.0)", Knockback{10.0f}},
    {"ExtendAuras(by: 3.0, auras: [\"serpent_sting\", \"viper_sting\"])",
     ExtendAuras{3.0f, {"serpent_sting", "viper_sting"}}},
    {"BurnMana(amount: 600.0, damage: 0.5)", BurnMana{600.0f, 0.5f}},
    {"Backlash(200.0)", Backlash{200.0f}},
    {"Leech(0.5)", Leech{0.5f}},
    {"Unload(4.5)", Unload{4.5f}},
    {"ComboPoints(2)", ComboPoints{2}},
    {"Consume(aura: \"deadly_poison\", damage: 90.0)", Consume{"deadly_poison", 90.0f}},
    {"StepBehind", StepBehind{}},
    {"CommandPet(Follow)", CommandPet{PetCommand::Follow}},
    {"RevivePet", RevivePet{}},
    {"Trap(\"freezing_trap\")", Trap{"freezing_trap"}},
    {"Area(\"blizzard_area\")", Area{"blizzard_area"}},
    {"HealShare(1.0)", HealShare{1.0f}},
    {"Summon(pet: \"snake\", duration: 12.0, at_target: true, distance: 5.0)",
     Summon{"snake", 12.0f, true, 5.0f}},
    {"Teleport(\"demonic_circle\")", Teleport{"demonic_circle"}},
    {"DamagePerDot(30.0)", DamagePerDot{30.0f}},
    {"HealPerDot(0.03)", HealPerDot{0.03f}},
    {"Spread(radius: 10.0)", Spread{10.0f}},
    {"BurstDots(6.0)", BurstDots{6.0f}},
    {"DamagePerOwnAura(amount: 50.0, school: Frost)", DamagePerOwnAura{50.0f, School::Frost}},
    {"OwnersAura(\"blood_pact\")", OwnersAura{"blood_pact"}},
    {"PayHealth(300.0)", PayHealth{300.0f}},
    {"DrainMana(250.0)", DrainMana{250.0f}},
    {"RefreshAura(\"corruption\")", RefreshAura{"corruption"}},
    {"Steal(most: 20.0)", Steal{20.0f}},
    {"UnloadUpTo(each: 5.0, most: 30.0)", UnloadUpTo{5.0f, 30.0f}},
    {"Unshackle", Unshackle{}},
    {"Gain(resource: Energy, amount: 60.0)", Gain{ResourceKind::Energy, 60.0f}},
    {"ConsumeHot(700.0)", ConsumeHot{700.0f}},
    {"SwapHealth", SwapHealth{}},
    {"ResetCooldown(\"cold_snap\")", ResetCooldown{"cold_snap"}},
    {"Runes(Hasten(2.5))", Runes{rune_effect::Hasten{2.5f}}},
    {"Chain(jumps: 2, radius: 10.0, falloff: 0.85, alone: 1.15)", Chain{2, 10.0f, 0.85f, 1.15f}},
    {"Discharge(amount: 100.0, most: Some(1))", Discharge{100.0f, 1}},
};

TEST(EffectKindDef, ReadsEveryKindWithItsPayload) {
    // A kind added to the variant needs a row in the table, in the matching place, or this count
    // or the index check below fails.
    ASSERT_EQ(std::size(every_kind), std::variant_size_v<EffectKindDef>);
    for (std::size_t i = 0; i < std::size(every_kind); ++i) {
        const KindCase& c = every_kind[i];
        const ron::Result<EffectKindDef> read = read_content_text<EffectKindDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << effect_kind_error_of(c.text);
        // The index shows that the right alternative was chosen. The name check below can't do so
        // alone, as `Damage` is also the start of `DamagePerDot` and `Heal` the start of
        // `HealShare`.
        EXPECT_EQ(read->index(), i) << c.text;
        EXPECT_EQ(*read, c.expected) << c.text;
        const std::string_view name = effect_kind_name(*read);
        EXPECT_EQ(std::string_view(c.text).substr(0, name.size()), name) << c.text;
    }
}

TEST(EffectKindDef, WritesWhatItReads) {
    // Covers nested content too, such as the list in `ExtendAuras`, the option in `Interrupt` and
    // the inner variant in `Runes`. The comparison is between values, so `Heal(420)` may be
    // written back in another number format.
    for (const KindCase& c : every_kind) {
        const std::string written = ron::write_document(c.expected);
        EXPECT_EQ(read_content_text<EffectKindDef>(written).value(), c.expected) << written;
    }
}

TEST(EffectKindDef, FillsDefaultsOfNamedFields) {
    // The designated members state the defaults as literals, so a changed default in a struct
    // shows up here. `Dispel(count: 1)` must give no immunity but backfires set, and a `Chain`
    // without `alone` gets 1.0. The initialisers keep declared order, as the language requires,
    // even where the text does not, as with `Gain(amount: 60.0, resource: Energy)`. The remaining
    // rows cover empty and repeated lists, nested variants, 0xff as the largest 8-bit count, and a
    // negative amount that is read unchanged.
    const KindCase cases[] = {
        {"Dispel(count: 1)", Dispel{.count = 1, .immunity = false, .backfires = true}},
        {"Dispel(count: 10, backfires: false)",
         Dispel{.count = 10, .immunity = false, .backfires = false}},
        {"Dispel(immunity: true, count: 1,)",
         Dispel{.count = 1, .immunity = true, .backfires = true}},
        {"Leap(distance: 15.0)", Leap{.distance = 15.0f, .back = false}},
        {"Interrupt(lockout: 4.0)", Interrupt{.lockout = 4.0f, .spent = std::nullopt}},
        {"Interrupt(spent: None, lockout: 4.0)", Interrupt{.lockout = 4.0f, .spent = std::nullopt}},
        {"Summon(pet: \"gargoyle\", duration: 25.0)",
         Summon{.pet = "gargoyle", .duration = 25.0f, .at_target = false, .distance = 0.0f}},
        {"Chain(jumps: 2, radius: 10.0, falloff: 0.85)",
         Chain{.jumps = 2, .radius = 10.0f, .falloff = 0.85f, .alone = 1.0f}},
        {"Discharge(amount: 100.0)", Discharge{.amount = 100.0f, .most = std::nullopt}},
        {"Gain(amount: 60.0, resource: Energy)",
         Gain{.resource = ResourceKind::Energy, .amount = 60.0f}},
        {"ExtendAuras(auras: [], by: 3.0)", ExtendAuras{.by = 3.0f, .auras = {}}},
        {"RemoveControls([])", RemoveControls{}},
        {"RemoveControls([Fear, Fear,])", RemoveControls{{Control::Fear, Control::Fear}}},
        {"Runes(RefreshAll)", Runes{rune_effect::RefreshAll{}}},
        {"Runes( RefreshOne, )", Runes{rune_effect::RefreshOne{}}},
        {"CommandPet(Attack)", CommandPet{PetCommand::Attack}},
        {"ComboPoints(0xff)", ComboPoints{255}},
        {"Damage(-1.0)", Damage{-1.0f}},
    };
    for (const KindCase& c : cases) {
        const ron::Result<EffectKindDef> read = read_content_text<EffectKindDef>(c.text);
        // Ends the test at the first refused text, since the result is dereferenced next.
        ASSERT_TRUE(read) << c.text << ": " << effect_kind_error_of(c.text);
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(EffectKindDef, RefusesMalformedPayloads) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Columns count from 1. In `Dispel(immunity: true)` the missing `count` is reported at the
    // closing bracket, column 22. `Dash` fails at column 5 for lack of a bracket, `Dash()` at 6
    // for lack of its field, and `Dash(30.0)` at 6 because a kind with named fields doesn't take a
    // bare value. The list of allowed names changes its wording with its length: one name stands
    // alone, two are joined by `or`, and three or more follow `one of`.
    const Case cases[] = {
        {"Dispel(immunity: true)",
         "1:22: Unexpected missing field named `count` in `EffectKindDef::Dispel`"},
        {"Dispel(count: 256)", "1:15: Integer is out of bounds, found `256`, expected u8"},
        {"Interrupt(spent: None)",
         "1:22: Unexpected missing field named `lockout` in `EffectKindDef::Interrupt`"},
        {"Interrupt(lockout: 4.0, spent: \"x\")", "1:32: Expected option, found a string"},
        {"Dash()", "1:6: Unexpected missing field named `speed` in `EffectKindDef::Dash`"},
        {"Dash", "1:5: Expected opening `(` for struct `EffectKindDef::Dash`, found end of text"},
        {"Dash(30.0)", "1:6: expected a field name or `)`, found `30.0`"},
        {"BurnMana(damage: 0.5)",
         "1:21: Unexpected missing field named `amount` in `EffectKindDef::BurnMana`"},
        {"BurnMana(amount: 600.0)",
         "1:23: Unexpected missing field named `damage` in `EffectKindDef::BurnMana`"},
        {"Summon(duration: 25.0)",
         "1:22: Unexpected missing field named `pet` in `EffectKindDef::Summon`"},
        {"Steal(most: 20.0, most: 10.0)",
         "1:19: Unexpected duplicate field named `most` in `EffectKindDef::Steal`"},
        {"Spread(range: 10.0)",
         "1:8: Unexpected field named `range` in `EffectKindDef::Spread`, expected `radius`"},
        {"Chain(jumps: 2, radius: 10.0, falloff: 0.85, lone: 1.0)",
         "1:46: Unexpected field named `lone` in `EffectKindDef::Chain`, expected one of `jumps`, "
         "`radius`, "
         "`falloff`, `alone`"},
        {"Discharge(amount: 100.0, most: 1)", "1:32: Expected option, found `1`"},
        {"DamagePerOwnAura(amount: 50.0, school: frost)",
         "1:40: unknown variant `frost` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, `Nature`, `Shadow`, `Holy`"},
        {"Gain(resource: Gold, amount: 1.0)",
         "1:16: unknown variant `Gold` in `ResourceKind`, expected one of `Mana`, `Rage`, "
         "`Energy`, "
         "`Focus`, `RunicPower`"},
        {"CommandPet(Stay)",
         "1:12: unknown variant `Stay` in `PetCommand`, expected `Attack` or `Follow`"},
        {"Runes(Hasten)", "1:13: Expected opening `(`, found `)`"},
        {"Runes(Refresh)",
         "1:7: unknown variant `Refresh` in `RuneEffectDef`, expected one of `RefreshAll`, "
         "`RefreshOne`, `Hasten`"},
        {"RemoveControls(Stun)", "1:16: Expected opening `[`, found `Stun`"},
        {"ComboPoints(256)", "1:13: Integer is out of bounds, found `256`, expected u8"},
        {"ComboPoints(1.0)", "1:13: invalid type: floating point `1.0`, expected u8"},
        {"ApplyAura(hamstring)", "1:11: Expected string, found `hamstring`"},
        {"ExtendAuras(by: 3.0, auras: [\"a\" \"b\"])", "1:34: Expected comma, found a string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effect_kind_error_of(c.text), c.error) << c.text;
    }
}

TEST(EffectKindDef, UnknownKindListsAllKindsInOrder) {
    std::string names;
    // The names come from the table in its own order, so the expected message grows with each new
    // row. An empty string marks the first name, which gets no comma before it.
    for (const KindCase& c : every_kind) {
        names += (names.empty() ? "`" : ", `") + std::string(effect_kind_name(c.expected)) + "`";
    }
    // A known name in lower case is as unknown as an invented one, and the fault is reported at
    // the name before the payload is looked at.
    EXPECT_EQ(effect_kind_error_of("damage(1.0)"),
              "1:1: unknown variant `damage` in `EffectKindDef`, expected one of " + names);
    EXPECT_EQ(effect_kind_error_of("Smite(1.0)"),
              "1:1: unknown variant `Smite` in `EffectKindDef`, expected one of " + names);
}

TEST(EffectKindDef, ComparesKindAndPayload) {
    // An equal payload does not make two kinds equal: 1.0 of damage is not 1.0 of healing, and
    // applying an aura is not removing it.
    EXPECT_NE(EffectKindDef{Damage{1.0f}}, EffectKindDef{Heal{1.0f}});
    EXPECT_NE(EffectKindDef{ApplyAura{"a"}}, EffectKindDef{RemoveAura{"a"}});
    EXPECT_NE(EffectKindDef{ApplyAura{"a"}}, EffectKindDef{ApplyAura{"b"}});
    // Float payloads follow the usual rules, where 0.0 equals -0.0 and NaN equals nothing. A row
    // with NaN would thus fail the equality checks that run over the table.
    EXPECT_EQ(EffectKindDef{Damage{0.0f}}, EffectKindDef{Damage{-0.0f}});
    EXPECT_NE(EffectKindDef{Damage{NAN}}, EffectKindDef{Damage{NAN}});
    // An absent `most` and a `most` of 0 are different values, so a reader or writer must not turn
    // one into the other. The round brackets keep the commas in the initialisers from splitting
    // the macro's arguments.
    EXPECT_NE(EffectKindDef{(Discharge{.amount = 100.0f, .most = std::nullopt})},
              EffectKindDef{(Discharge{.amount = 100.0f, .most = 0})});
    // Calls the reader function for one kind directly, without read_content_text, and gives it a
    // whole number for a float payload.
    ron::Reader reader("Heal(5)");
    EXPECT_EQ(read_effect_kind(reader).value(), EffectKindDef{Heal{5.0f}});
}

}  // namespace effect_kinds_test
}  // namespace
}  // namespace vornhall::content
