/*
 * Pins the text format of modifier settings: which fields each kind takes, which may be left out
 * and what they then hold, and the exact message for malformed input. The tests build tables of
 * text and outcome and hand them to one of two shared loops, one for texts that must read and one
 * for texts that must be refused. Both loops go through read_content_text, while the last test
 * calls read_modifier_value on a reader directly. Accepting and refusing tables are split along
 * the same two groups of kinds, so a changed kind usually needs an edit in both.
 */
#include "content/records/modifier_settings.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/records/modifiers.hpp"
#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::error_of;

// The view points at a string literal, which lives as long as the program, so rows can be copied
// or passed in a span without owning their text.
struct ReadCase {
    std::string_view text;
    ModifierDef expected;
};

// Runs one table. A text that can't be read ends the loop, because ASSERT returns from this
// function, and the later rows of that table stay unchecked until it is mended. A wrong value is
// only recorded and the loop goes on. ASSERT also needs the enclosing function to return void, so
// this helper can't hand back a result.
void expect_reads(std::span<const ReadCase> cases) {
    for (const ReadCase& c : cases) {
        const ron::Result<ModifierDef> read = read_content_text<ModifierDef>(c.text);
        // Guards the dereference below; the row's text is printed because the failure location is
        // the same for all rows.
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        // Prints the value that came out through format_modifier, so that the differing setting
        // can be seen next to the text.
        EXPECT_EQ(*read, c.expected) << c.text << " read as " << format_modifier(*read);
    }
}

// The error holds position and message together, in the form `1:24: Unexpected missing field...`.
struct ModifierErrorCase {
    std::string_view text;
    std::string_view error;
};

// Runs a table of texts that must fail. Messages are compared whole, so a change to the wording,
// to the order of listed names or to a column breaks the row. Nothing here dereferences a result,
// so EXPECT is enough and one run reports all the rows that differ.
void expect_refuses(std::span<const ModifierErrorCase> cases) {
    for (const ModifierErrorCase& c : cases) {
        EXPECT_EQ(error_of(read_content_text<ModifierDef>(c.text)), c.error) << c.text;
    }
}

// Rows that repeat a kind differ in one respect, such as field order, a trailing comma, an omitted
// field or a limit value. Keep that when adding rows, so that a failure points to its cause.
TEST(ModifierSettings, ReadsTicksPulsesShieldsAndBanks) {
    using namespace modifier;
    // Expected values are positional, so they depend on the member order of the structs: swapping
    // the two floats of Intercept would put 0.25 into `kept`. Omitted settings show their
    // defaults: Pulse without an amount gets 0, and Explode without splash, radius and dispelled
    // gets 0, 0 and false. A float setting accepts an integer, so `interval: -1` reads as -1.0.
    // Neither a negative interval nor a share of 2.0 is refused at this stage. The rate of 255 is
    // the largest a u8 holds.
    const ReadCase cases[] = {
        {"Reaper(below: 0.35, amount: 900.0)", Reaper{0.35f, 900.0f}},
        {"Reaper(amount: 900.0, below: 0.35)", Reaper{0.35f, 900.0f}},
        {R"(Purgatory(reprieve: "debt", spent: "saved"))", Purgatory{"debt", "saved"}},
        {"Intercept(share: 0.25, kept: 0.6)", Intercept{0.25f, 0.6f}},
        {"Intercept(share: 0.25, kept: 0.6,)", Intercept{0.25f, 0.6f}},
        {R"(HealingBank(from: "death_strike", share: 0.4, into: "bloodletting_bank", most: 300, spent_by: "blood_strike"))",
         HealingBank{"death_strike", 0.4f, "bloodletting_bank", 300, "blood_strike"}},
        {R"(Overflow(radius: 30.0, aura: "blood_shield_ward"))",
         Overflow{30.0f, "blood_shield_ward"}},
        {"Periodic(interval: 3.0, amount: 45.0)", Periodic{3.0f, 45.0f}},
        {"Periodic(interval: 3.0, amount: -160.0)", Periodic{3.0f, -160.0f}},
        {"Periodic(interval: -1, amount: 0)", Periodic{-1.0f, 0.0f}},
        {"Pulse(interval: 1.0, radius: 8.0, amount: 150.0, weapon: true)",
         Pulse{1.0f, 8.0f, 150.0f, std::nullopt, std::nullopt, true}},
        {"Pulse(interval: 1.0, radius: 6.0, amount: 40.0, school: Some(Fire))",
         Pulse{1.0f, 6.0f, 40.0f, std::nullopt, School::Fire, false}},
        {R"(Pulse(interval: 1.0, radius: 6.0, aura: Some("chilling_barrier")))",
         Pulse{1.0f, 6.0f, 0.0f, "chilling_barrier", std::nullopt, false}},
        {R"(Pulse(interval: 1.0, radius: 8.0, aura: Some("rend"), school: None))",
         Pulse{1.0f, 8.0f, 0.0f, "rend", std::nullopt, false}},
        {R"(MoveCastAt(spell: "wrath", aura: "sunfire", slower: 0.5))",
         MoveCastAt{"wrath", "sunfire", 0.5f}},
        {R"(Mending(interval: 3.0, share: 0.03, radius: 30.0, form: Some("moonkin_form")))",
         Mending{3.0f, 0.03f, 30.0f, "moonkin_form"}},
        {"Mending(interval: 1.0, share: 0.04, radius: 0.1)",
         Mending{1.0f, 0.04f, 0.1f, std::nullopt}},
        {R"(ShieldOnHeal(share: 0.2, aura: "divine_aegis_shield"))",
         ShieldOnHeal{0.2f, "divine_aegis_shield"}},
        {"Atonement(school: Holy, share: 0.5, radius: 30.0)", Atonement{School::Holy, 0.5f, 30.0f}},
        {"Explode(school: Fire, amount: 400.0, splash: 200.0, radius: 8.0, dispelled: true)",
         Explode{School::Fire, 400.0f, 200.0f, 8.0f, true}},
        {"Explode(school: Nature, amount: 280.0)",
         Explode{School::Nature, 280.0f, 0.0f, 0.0f, false}},
        {R"(Empower(spell: "mangle", damage: 1.3))", Empower{"mangle", 1.3f}},
        {R"(Recharge(spell: "aimed_shot", rate: 3))", Recharge{"aimed_shot", 3}},
        {R"(Recharge(spell: "aimed_shot", rate: 255))", Recharge{"aimed_shot", 255}},
        {"ManaBurn(interval: 3.0, amount: 100.0)", ManaBurn{3.0f, 100.0f}},
        {"MagicAbsorb(share: 0.75, most: 2600)", MagicAbsorb{0.75f, 2600}},
        {"MagicAbsorb(most: 2600, share: 2.0)", MagicAbsorb{2.0f, 2600}},
    };
    // The array converts to a span without a copy; it outlives the call, which is all the span
    // needs.
    expect_reads(cases);
}

// Covers the kinds whose settings nest or have defaults other than zero, besides plain ones. The
// split into two tests also limits what one unreadable row can hide, since it ends only its own
// table.
TEST(ModifierSettings, ReadsResourcesAreasSpellsAndCharges) {
    using namespace modifier;
    // HurryAll without `most` gets 1.0, not 0, while Sweep and EmpowerAll get false for their
    // flags. Thorns can omit both settings but still needs its brackets. In Orbs the effect is a
    // variant of its own: Strike takes named fields, Heal and Mana a single unnamed number. The
    // raw literals save escaping the quotes, but one ends at the first closing bracket followed
    // directly by a quote, so a text containing that pair needs a custom delimiter. Unkickable is
    // tried at 0 and 255, both ends of the u8 range.
    const ReadCase cases[] = {
        {"Energize(interval: 0.5, amount: 5.0)", Energize{0.5f, 5.0f, std::nullopt}},
        {"Energize(amount: 5.0, interval: 0.5)", Energize{0.5f, 5.0f, std::nullopt}},
        {"Energize(interval: 0.5, amount: 5.0, resource: None)",
         Energize{0.5f, 5.0f, std::nullopt}},
        {"Energize(interval: 1.0, amount: 150.0, resource: Some(Mana))",
         Energize{1.0f, 150.0f, ResourceKind::Mana}},
        {"Cleave(radius: 5.0, share: 0.35)", Cleave{5.0f, 0.35f}},
        {"Cleave(share: 0.35, radius: 5.0)", Cleave{5.0f, 0.35f}},
        {"Cleave(radius: 5.0, share: 2.0)", Cleave{5.0f, 2.0f}},
        {"Sweep(radius: 5.0, share: 0.25)", Sweep{5.0f, 0.25f, false}},
        {"Sweep(radius: 6.0, share: 0.6, spares: true)", Sweep{6.0f, 0.6f, true}},
        {R"(HealPerHot(spell: "healing_touch", share: 0.2))", HealPerHot{"healing_touch", 0.2f}},
        {R"(Thorns(amount: 60.0, aura: Some("brambles")))", Thorns{60.0f, "brambles"}},
        {R"(Thorns(aura: Some("natures_grasp")))", Thorns{0.0f, "natures_grasp"}},
        {"Thorns()", Thorns{0.0f, std::nullopt}},
        {R"(Seed(share: 0.3, aura: "living_seed"))", Seed{0.3f, "living_seed"}},
        {R"(Rally(interval: 2.0, radius: 20.0, aura: "healing_stream"))",
         Rally{2.0f, 20.0f, "healing_stream"}},
        {R"(Orbs(on: WeaponBlow, effect: Strike(amount: 100.0, aura: Some("static_charge")), lockout: 2.0))",
         Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{100.0f, "static_charge"}, 2.0f}},
        {"Orbs(on: WeaponBlow, effect: Strike(amount: 100.0), lockout: 0.0)",
         Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{100.0f, std::nullopt}, 0.0f}},
        {"Orbs(on: Damage, effect: Heal(120.0), lockout: 2.0)",
         Orbs{OrbsOn::Damage, orb_effect::Heal{120.0f}, 2.0f}},
        {"Orbs(lockout: -1.0, effect: Mana(200.0,), on: Damage)",
         Orbs{OrbsOn::Damage, orb_effect::Mana{200.0f}, -1.0f}},
        {R"(Hurry(spell: "lightning_bolt", share: 0.5))", Hurry{"lightning_bolt", 0.5f}},
        {R"(HurryAll(spell: "chaos_bolt", share: 0.07, most: 0.7))",
         HurryAll{"chaos_bolt", 0.07f, 0.7f}},
        {R"(HurryAll(spell: "chaos_bolt", share: 0.1))", HurryAll{"chaos_bolt", 0.1f, 1.0f}},
        {R"(Unkickable(spell: "x", at_least: 255))", Unkickable{"x", 255}},
        {R"(Unkickable(spell: "x", at_least: 0))", Unkickable{"x", 0}},
        {R"(Doom(spell: "x", at_least: 3, aura: "y", factor: 0.5))", Doom{"x", 3, "y", 0.5f}},
        {R"(Doom(factor: 0.5, aura: "y", at_least: 255, spell: "x"))", Doom{"x", 255, "y", 0.5f}},
        {R"(Echo(spell: "healing_wave", share: 0.3, radius: 30.0))",
         Echo{"healing_wave", 0.3f, 30.0f}},
        {"Exposed(school: Nature, factor: 1.2)", Exposed{School::Nature, 1.2f}},
        {R"(EmpowerAll(spell: "arcane_barrage", share: 0.04))",
         EmpowerAll{"arcane_barrage", 0.04f, false}},
        {R"(EmpowerAll(spell: "arcane_blast", share: 0.35, keeps: true))",
         EmpowerAll{"arcane_blast", 0.35f, true}},
        {R"(Overload(spell: "lightning_bolt", share: 0.35))", Overload{"lightning_bolt", 0.35f}},
        {R"(CostPerDose(spell: "arcane_blast", share: 0.75))", CostPerDose{"arcane_blast", 0.75f}},
    };
    expect_reads(cases);
}

// Covers three layers of failure: broken punctuation, values of the wrong type or size, and fields
// that are missing, repeated or unknown.
TEST(ModifierSettings, RefusesMalformedTicksPulsesShieldsAndBanks) {
    // Reading stops at the first problem, so a row must contain nothing wrong before the part it
    // is meant to test. Missing fields are looked for only at the closing bracket, and the first
    // one in declared order is named: HealingBank with just a share complains about `from`. For
    // `MagicAbsorb(share: 0.75)` the name and bracket fill 12 columns and the field 11, which puts
    // the closing bracket at 24. Unlike floats, integer settings are strict: 300.0 is an invalid
    // type for a u32, and -1 is out of bounds.
    const ModifierErrorCase cases[] = {
        {"MagicAbsorb(share: 0.75)",
         "1:24: Unexpected missing field named `most` in `ModifierDef::MagicAbsorb`"},
        {"MagicAbsorb(share: 0.75, share: 0.5, most: 1)",
         "1:26: Unexpected duplicate field named `share` in `ModifierDef::MagicAbsorb`"},
        {"MagicAbsorb(share: 0.75, most: 1, radius: 2.0)",
         "1:35: Unexpected field named `radius` in `ModifierDef::MagicAbsorb`, expected `share` or "
         "`most`"},
        {"Periodic",
         "1:9: Expected opening `(` for struct `ModifierDef::Periodic`, found end of text"},
        {"Periodic(interval: 3.0)",
         "1:23: Unexpected missing field named `amount` in `ModifierDef::Periodic`"},
        {"Periodic()",
         "1:10: Unexpected missing field named `interval` in `ModifierDef::Periodic`"},
        {"Reaper()", "1:8: Unexpected missing field named `below` in `ModifierDef::Reaper`"},
        {"HealingBank(share: 0.4)",
         "1:23: Unexpected missing field named `from` in `ModifierDef::HealingBank`"},
        {R"(HealingBank(from: "a", share: 0.4, into: "b", most: 300.0, spent_by: "c"))",
         "1:53: invalid type: floating point `300.0`, expected u32"},
        {R"(HealingBank(from: "a", share: 0.4, into: "b", most: -1, spent_by: "c"))",
         "1:53: Integer is out of bounds, found `-1`, expected u32"},
        {R"(Recharge(spell: "a", rate: 256))",
         "1:28: Integer is out of bounds, found `256`, expected u8"},
        {"Intercept(share: 0.25, share: 0.3, kept: 0.6)",
         "1:24: Unexpected duplicate field named `share` in `ModifierDef::Intercept`"},
        {R"(Overflow(radius: 30.0, aura: "a", range: 5.0))",
         "1:35: Unexpected field named `range` in `ModifierDef::Overflow`, expected `radius` or "
         "`aura`"},
        {"Atonement(school: holy, share: 0.5, radius: 30.0)",
         "1:19: unknown variant `holy` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, `Nature`, `Shadow`, `Holy`"},
        {R"(Empower("mangle", 1.3))", "1:9: expected a field name or `)`, found a string"},
        {"Pulse(interval: 1.0, radius: 6.0, school: Fire)", "1:43: Expected option, found `Fire`"},
        {"Explode(amount: 280.0)",
         "1:22: Unexpected missing field named `school` in `ModifierDef::Explode`"},
        {"Mending(interval: 1.0 share: 0.04, radius: 0.1)", "1:23: Expected comma, found `share`"},
        {"Mending(interval 1.0, share: 0.04, radius: 0.1)", "1:18: Expected colon, found `1.0`"},
        {R"(MoveCastAt(spell: wrath, aura: "sunfire", slower: 0.5))",
         "1:19: Expected string, found `wrath`"},
        {"ManaBurn(interval: 3.0, amount: 100.0", "1:38: Expected closing `)`, found end of text"},
    };
    expect_refuses(cases);
}

// Includes failures inside nested values, where the message names the inner type and not the
// modifier around it.
TEST(ModifierSettings, RefusesMalformedResourcesAreasSpellsAndCharges) {
    // A Strike without an amount is reported at its own closing bracket, column 52, as
    // `OrbEffectDef::Strike`; the outer Orbs is never finished. A bare Heal gets a shorter message
    // than a bare Thorns, because it takes an unnamed value and isn't read as a struct. Heal is
    // also a valid effect but not a valid `on`, so the two lists must stay apart. For a u8, 256 is
    // out of bounds while 2.5 is an invalid type. Two allowed names are joined with `or`; three or
    // more follow `one of`.
    const ModifierErrorCase cases[] = {
        {"Thorns", "1:7: Expected opening `(` for struct `ModifierDef::Thorns`, found end of text"},
        {"Cleave(radius: 5.0)",
         "1:19: Unexpected missing field named `share` in `ModifierDef::Cleave`"},
        {"Cleave()", "1:8: Unexpected missing field named `radius` in `ModifierDef::Cleave`"},
        {R"(Rally(interval: 2.0, radius: 20.0, aura: "a", every: 1.0))",
         "1:47: Unexpected field named `every` in `ModifierDef::Rally`, expected one of "
         "`interval`, "
         "`radius`, "
         "`aura`"},
        {R"(Echo(spell: "a", share: 0.3))",
         "1:28: Unexpected missing field named `radius` in `ModifierDef::Echo`"},
        {"Doom()", "1:6: Unexpected missing field named `spell` in `ModifierDef::Doom`"},
        {R"(Doom(spell: "x", aura: "y", factor: 0.5))",
         "1:40: Unexpected missing field named `at_least` in `ModifierDef::Doom`"},
        {R"(Doom(spell: "x", at_least: 256, aura: "y", factor: 0.5))",
         "1:28: Integer is out of bounds, found `256`, expected u8"},
        {R"(Unkickable(spell: "x", at_least: 256))",
         "1:34: Integer is out of bounds, found `256`, expected u8"},
        {R"(Unkickable(spell: "x", at_least: 2.5))",
         "1:34: invalid type: floating point `2.5`, expected u8"},
        {R"(Seed(share: 0.3, aura: living_seed))", "1:24: Expected string, found `living_seed`"},
        {"Energize(interval: 1.0, amount: 2.0, resource: Some(Gold))",
         "1:53: unknown variant `Gold` in `ResourceKind`, expected one of `Mana`, `Rage`, "
         "`Energy`, "
         "`Focus`, `RunicPower`"},
        {"Energize(interval: 1.0, amount: 2.0, resource: Mana)",
         "1:48: Expected option, found `Mana`"},
        {"Exposed(school: Wind, factor: 1.2)",
         "1:17: unknown variant `Wind` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, `Nature`, `Shadow`, `Holy`"},
        {"Orbs(on: Heal, effect: Heal(1.0), lockout: 2.0)",
         "1:10: unknown variant `Heal` in `OrbsOn`, expected `WeaponBlow` or `Damage`"},
        {"Orbs(on: damage, effect: Heal(1.0), lockout: 2.0)",
         "1:10: unknown variant `damage` in `OrbsOn`, expected `WeaponBlow` or `Damage`"},
        {"Orbs(on: Damage, effect: Shock(1.0), lockout: 2.0)",
         "1:26: unknown variant `Shock` in `OrbEffectDef`, expected one of `Strike`, `Heal`, "
         "`Mana`"},
        {R"(Orbs(on: WeaponBlow, effect: Strike(aura: Some("x")), lockout: 2.0))",
         "1:52: Unexpected missing field named `amount` in `OrbEffectDef::Strike`"},
        {"Orbs(on: Damage, effect: Heal, lockout: 2.0)", "1:30: Expected opening `(`, found `,`"},
        {"Orbs(on: Damage, effect: Heal(1.0))",
         "1:35: Unexpected missing field named `lockout` in `ModifierDef::Orbs`"},
        {"Orbs(effect: Heal(1.0), lockout: 1.0)",
         "1:37: Unexpected missing field named `on` in `ModifierDef::Orbs`"},
        {"Orbs(on: Damage, effect: Strike(amount: 1.0, school: Fire), lockout: 1.0)",
         "1:46: Unexpected field named `school` in `OrbEffectDef::Strike`, expected `amount` or "
         "`aura`"},
    };
    expect_refuses(cases);
}

// Calls read_modifier_value without the wrapper the tables use, so the kind's name and its
// settings are shown to be read by this one call.
TEST(ModifierSettings, KindsReadTheSettingsAfterTheName) {
    ron::Reader reaper("Reaper(below: 0.35, amount: 900.0)");
    // The outer parentheses are needed because the preprocessor doesn't treat braces as grouping
    // and would split at the comma between the two numbers.
    EXPECT_EQ(read_modifier_value(reaper).value(),
              (ModifierDef{modifier::Reaper{0.35f, 900.0f}}));
    ron::Reader hurry(R"(HurryAll(spell: "chaos_bolt", share: 0.1))");
    // The omitted `most` is filled in as 1.0 on this path too, so the default doesn't come from
    // read_content_text.
    EXPECT_EQ(read_modifier_value(hurry).value(),
              (ModifierDef{modifier::HurryAll{"chaos_bolt", 0.1f, 1.0f}}));
    ron::Reader orbs("Orbs(on: Damage, effect: Mana(200.0), lockout: 2.0)");
    // Reads a variant within a variant: the effect has to stop after its own bracket for `lockout`
    // to be found.
    EXPECT_EQ(read_modifier_value(orbs).value(),
              (ModifierDef{modifier::Orbs{OrbsOn::Damage, orb_effect::Mana{200.0f}, 2.0f}}));
    ron::Reader cleave("Cleave(radius: 5.0)");
    const ron::Result<ModifierDef> missing = read_modifier_value(cleave);
    // The error is only there to be looked at when the read failed, so a success has to end the
    // test here.
    ASSERT_FALSE(missing);
    // Only the message member is compared, which has no position in it. The refusing table has the
    // same text and expects `1:19:` in front of the same words.
    EXPECT_EQ(missing.error().message,
              "Unexpected missing field named `share` in `ModifierDef::Cleave`");
}

}  // namespace
}  // namespace vornhall::content
