/*
 * Runs short RON texts through the readers of talent effects, spell changes and aura changes and
 * compares the values or error messages that come back. The table tests for good input match the
 * result against a hand-built value, then write it with ron::write_document and read it again,
 * which holds reader and writer to each other. Another table holds texts that must fail with an
 * exact message, and the last test calls read_talent_list on a ron::Reader. The tests share no
 * state and can run in any order.
 */
#include "content/records/talent_effects.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

// The rows cover the 15 names that the reader lists when it meets an unknown effect such as
// `Haste`. No count is checked here, so a new effect needs its row added by hand.
TEST(TalentEffectDef, ReadsEveryVariant) {
    struct Case {
        std::string_view text;
        TalentEffectDef expected;
    };
    // Some rows are about notation: a comma after the last argument is accepted, and named fields
    // may come in either order. InForm takes two pairs of brackets, the outer for the variant and
    // the inner for the FormCostDef record. That row leaves out pays, so the second member is
    // nullopt while 200.0 lands in the third.
    const Case cases[] = {
        {"Crit(0.05)", talent_effect::Crit{0.05f}},
        {"Dodge(-0.1,)", talent_effect::Dodge{-0.1f}},
        {R"(Spell("penance", Channel(duration: 2.5, ticks: 5)))",
         talent_effect::Spell{"penance", spell_change::Channel{2.5f, 5}}},
        {R"(Spell("penance", Channel(ticks: 5, duration: 2.5),))",
         talent_effect::Spell{"penance", spell_change::Channel{2.5f, 5}}},
        {R"(Spell("rejuvenation", InForm((form: "moonkin_form", cost: 200.0))))",
         talent_effect::Spell{"rejuvenation",
                              spell_change::InForm{FormCostDef{"moonkin_form", std::nullopt, 200.0f,
                                                               std::nullopt}}}},
        {R"(Spell("cat_form", RecastGrace(0.5)))",
         talent_effect::Spell{"cat_form", spell_change::RecastGrace{0.5f}}},
        {R"(Aura("evasion", Without(Dodge(0.5))))",
         talent_effect::Aura{"evasion", aura_change::Without{modifier::Dodge{0.5f}}}},
        {R"(Aura("soul_shard", MoreDoses(3)))",
         talent_effect::Aura{"soul_shard", aura_change::MoreDoses{3}}},
        {R"(Passive("frost_presence"))", talent_effect::Passive{"frost_presence"}},
        {R"(Grant("glacier"))", talent_effect::Grant{"glacier"}},
        {R"(Replace("arcane_shot", "cobra_shot"))",
         talent_effect::Replace{"arcane_shot", "cobra_shot"}},
        {R"(InStealth("strike", "ambush"))", talent_effect::InStealth{"strike", "ambush"}},
        {R"(Trigger((on: PetDies, effects: [ApplyAura(to: Bearer, aura: "raise_dead")])))",
         talent_effect::Trigger{
             TriggerDef{trigger_on::PetDies{},
                        {trigger_effect::ApplyAura{TriggerTargetDef::Bearer, "raise_dead"}}}}},
        {R"(Pet("felguard"))", talent_effect::Pet{"felguard"}},
        {"NoPet", talent_effect::NoPet{}},
        {R"(PetPassive("frenzy"))", talent_effect::PetPassive{"frenzy"}},
        {R"(MinionPassive("unholy_might"))", talent_effect::MinionPassive{"unholy_might"}},
        {"Swing(damage: 1.2, interval: 0.9)", talent_effect::Swing{1.2f, 0.9f}},
        {"DeathRunes(Blood)", talent_effect::DeathRunes{RuneKind::Blood}},
        {"DeathRunes(Unholy)", talent_effect::DeathRunes{RuneKind::Unholy}},
    };
    for (const Case& c : cases) {
        const ron::Result<TalentEffectDef> read = read_content_text<TalentEffectDef>(c.text);
        // A failed read ends the test here and prints the reader's message, because the lines
        // below dereference the result.
        ASSERT_TRUE(read) << c.text << ": " << message_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
        // The second read is compared with the first value and not with the text, since the
        // input's field order and trailing commas are not part of the value.
        const std::string written = ron::write_document(*read);
        EXPECT_EQ(read_content_text<TalentEffectDef>(written).value(), *read) << written;
    }
    EXPECT_EQ(talent_effect_name(talent_effect::InStealth{}), "InStealth");
}

// Each of the 24 alternatives has one row. `Cost(1)` and `Range(5)` also show that a number
// without a decimal point is accepted for a float field.
TEST(SpellChangeDef, ReadsEveryVariant) {
    struct Case {
        std::string_view text;
        SpellChangeDef expected;
    };
    // AddEffect, AddCondition and InForm carry a nested record or variant, so their rows run those
    // readers too. An option such as pays must be written as `Some(Energy)`.
    const Case cases[] = {
        {"OnAlly(30.0)", spell_change::OnAlly{30.0f}},
        {"Damage(1.1)", spell_change::Damage{1.1f}},
        {"Healing(1.2)", spell_change::Healing{1.2f}},
        {"Cost(1)", spell_change::Cost{1.0f}},
        {"Cooldown(-30.0)", spell_change::Cooldown{-30.0f}},
        {"CastTime(-0.5)", spell_change::CastTime{-0.5f}},
        {"Range(5)", spell_change::Range{5.0f}},
        {"Distance(1.5)", spell_change::Distance{1.5f}},
        {"CastWhileMoving", spell_change::CastWhileMoving{}},
        {"AnyForm", spell_change::AnyForm{}},
        {"Crit(0.25)", spell_change::Crit{0.25f}},
        {"AddEffect((to: Target, effect: Damage(50.0)))",
         spell_change::AddEffect{EffectDef{recipients::Target{}, effect_kind::Damage{50.0f}}}},
        {"Charges(2)", spell_change::Charges{2}},
        {"Resource(2.0)", spell_change::Resource{2.0f}},
        {"UsableWhile(Stun)", spell_change::UsableWhile{Control::Stun}},
        {"NoCondition", spell_change::NoCondition{}},
        {"Channel(duration: 3.0, ticks: 3)", spell_change::Channel{3.0f, 3}},
        {"OffGlobalCooldown", spell_change::OffGlobalCooldown{}},
        {"RecastGrace(0.5)", spell_change::RecastGrace{0.5f}},
        {"AddCondition(TargetHealthBelow(0.35))",
         spell_change::AddCondition{condition::TargetHealthBelow{0.35f}}},
        {R"(InForm((form: "cat_form", pays: Some(Energy), cost: 40.0)))",
         spell_change::InForm{FormCostDef{"cat_form", ResourceKind::Energy, 40.0f, std::nullopt}}},
        {R"(Spends("soul_shard"))", spell_change::Spends{"soul_shard"}},
        {"AlsoNearest(8.0)", spell_change::AlsoNearest{8.0f}},
        {"OnFriend", spell_change::OnFriend{}},
    };
    // Stops the build when SpellChangeDef gains or loses an alternative, which is the moment to
    // change the rows above. It compares the type with a literal, so the number and the table are
    // updated together by hand.
    static_assert(std::variant_size_v<SpellChangeDef> == 24);
    for (const Case& c : cases) {
        const ron::Result<SpellChangeDef> read = read_content_text<SpellChangeDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << message_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
        EXPECT_EQ(read_content_text<SpellChangeDef>(ron::write_document(*read)).value(), *read);
    }
}

TEST(AuraChangeDef, ReadsEveryVariant) {
    struct Case {
        std::string_view text;
        AuraChangeDef expected;
    };
    // 255 is the largest dose count that fits the u8 field; 256 is among the refused texts further
    // down. AddModifier and Without hold a complete modifier, with its payload if it has one.
    const Case cases[] = {
        {"Duration(-2.0)", aura_change::Duration{-2.0f}},
        {"Scale(1.25)", aura_change::Scale{1.25f}},
        {"Unbreakable", aura_change::Unbreakable{}},
        {"MoreDoses(3)", aura_change::MoreDoses{3}},
        {"FewerDoses(255)", aura_change::FewerDoses{255}},
        {"Dispellable", aura_change::Dispellable{}},
        {"AddModifier(Stealth)", aura_change::AddModifier{modifier::Stealth{}}},
        {"Without(Absorb(900))", aura_change::Without{modifier::Absorb{900}}},
    };
    for (const Case& c : cases) {
        const ron::Result<AuraChangeDef> read = read_content_text<AuraChangeDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << message_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
        EXPECT_EQ(read_content_text<AuraChangeDef>(ron::write_document(*read)).value(), *read);
    }
}

// The messages are compared in full, without line and column, so a changed wording, a renamed
// field or a reordered variant list fails here.
TEST(TalentEffectDef, RefusesMalformedEffects) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // The kind of error follows from how the variant is written. Positional ones count their
    // elements: Spell with one argument gives `invalid length 1`, while a third argument to
    // Replace fails where the closing bracket belongs. Named ones report the first missing field
    // in declared order, so `Channel()` lacks both fields but names duration. Variant names are
    // case-sensitive, which makes `crit` unknown, and an id without quotes is not a string.
    const Case cases[] = {
        {R"(Spell("penance"))",
         "invalid length 1, expected tuple variant TalentEffectDef::Spell with 2 elements"},
        {R"(Aura("evasion"))",
         "invalid length 1, expected tuple variant TalentEffectDef::Aura with 2 elements"},
        {R"(Replace("a"))",
         "invalid length 1, expected tuple variant TalentEffectDef::Replace with 2 elements"},
        {R"(InStealth("a"))",
         "invalid length 1, expected tuple variant TalentEffectDef::InStealth with 2 elements"},
        {R"(Replace("a", "b", "c"))", "Expected closing `)`, found a string"},
        {R"(Spell("penance", Channel(duration: 2.5)))",
         "Unexpected missing field named `ticks` in `SpellChangeDef::Channel`"},
        {R"(Spell("penance", Channel()))",
         "Unexpected missing field named `duration` in `SpellChangeDef::Channel`"},
        {R"(Spell("penance", Channel(duration: 2.5, ticks: 5, leads: true)))",
         "Unexpected field named `leads` in `SpellChangeDef::Channel`, expected `duration` or "
         "`ticks`"},
        {"Swing(damage: 1.2)",
         "Unexpected missing field named `interval` in `TalentEffectDef::Swing`"},
        {"Swing(interval: 1.2)",
         "Unexpected missing field named `damage` in `TalentEffectDef::Swing`"},
        {"Swing(damage: 1.0, damage: 1.0, interval: 1.0)",
         "Unexpected duplicate field named `damage` in `TalentEffectDef::Swing`"},
        {"Swing(damage: 1.0, interval: 1.0, speed: 1.0)",
         "Unexpected field named `speed` in `TalentEffectDef::Swing`, expected `damage` or "
         "`interval`"},
        {R"(Aura("a", MoreDoses(256)))", "Integer is out of bounds, found `256`, expected u8"},
        {R"(Spell("a", Charges(-1)))", "Integer is out of bounds, found `-1`, expected u8"},
        {"DeathRunes(Death)",
         "unknown variant `Death` in `RuneKind`, expected one of `Blood`, `Frost`, `Unholy`"},
        {"Haste(0.1)",
         "unknown variant `Haste` in `TalentEffectDef`, expected one of `Crit`, `Dodge`, `Spell`, "
         "`Aura`, `Passive`, `Grant`, `Replace`, `InStealth`, `Trigger`, `Pet`, `NoPet`, "
         "`PetPassive`, `MinionPassive`, `Swing`, `DeathRunes`"},
        {"crit(0.1)",
         "unknown variant `crit` in `TalentEffectDef`, expected one of `Crit`, `Dodge`, `Spell`, "
         "`Aura`, `Passive`, `Grant`, `Replace`, `InStealth`, `Trigger`, `Pet`, `NoPet`, "
         "`PetPassive`, `MinionPassive`, `Swing`, `DeathRunes`"},
        {R"(Aura("a", Stacks(1)))",
         "unknown variant `Stacks` in `AuraChangeDef`, expected one of `Duration`, `Scale`, "
         "`Unbreakable`, `MoreDoses`, `FewerDoses`, `Dispellable`, `AddModifier`, `Without`"},
        {R"(Passive(frost_presence))", "Expected string, found `frost_presence`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<TalentEffectDef>(c.text)), c.error) << c.text;
    }
    // The list of 24 names is long, so the test looks only for the first two, in order, and for
    // the last.
    const ron::Result<SpellChangeDef> unknown = read_content_text<SpellChangeDef>("Faster(1.0)");
    // Stops before error() is used on a result that holds a value.
    ASSERT_FALSE(unknown);
    EXPECT_NE(unknown.error().message.find("`OnAlly`, `Damage`"), std::string::npos);
    EXPECT_NE(unknown.error().message.find("`OnFriend`"), std::string::npos);
}

// read_talent_list takes a reader instead of a text. A list may mix alternatives and end in a
// comma, and the result keeps the order of the text.
TEST(TalentEffectDef, ReadsListsOfEffects) {
    ron::Reader reader(R"([Crit(0.05), NoPet, Grant("glacier"),])");
    const ron::Result<std::vector<TalentEffectDef>> read = read_talent_list(reader);
    ASSERT_TRUE(read) << message_of(read);
    // The parentheses around the vector keep the preprocessor from splitting the braced list at
    // its commas into extra macro arguments.
    EXPECT_EQ(*read,
              (std::vector<TalentEffectDef>{talent_effect::Crit{0.05f}, talent_effect::NoPet{},
                                            talent_effect::Grant{"glacier"}}));
    ron::Reader empty("[]");
    EXPECT_TRUE(read_talent_list(empty).value().empty());
}

}  // namespace
}  // namespace vornhall::content
