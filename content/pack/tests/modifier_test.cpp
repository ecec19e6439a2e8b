/*
 * Checks that modifiers defined in a pack are accepted, or refused with the exact message
 * expected, and how accepted ones are stored. A definition holds names and seconds; check_modifier
 * resolves the names for a class, turns seconds into ticks and gives back a modifier that holds
 * ids. The first test compares only the text of the result, the second the stored value, and the
 * last covers the rules of equality.
 */
#include "content/pack/modifier.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/tests/pack_fixture.hpp"

namespace vornhall::content {
namespace {
namespace modifier_test {

using namespace test_pack;
namespace md = modifier;
namespace cm = checked_modifier;

// Drops the value of an accepted modifier, so the table shows only that it passes; the stored form
// is compared in the second test.
std::string outcome(const Checked<Modifier>& checked) {
    return checked ? std::string("ok") : checked.error();
}

// Many rows sit right at a limit, so that a change between an inclusive and an exclusive bound
// shows. Haste is refused at -0.9 and accepted at -0.89; growth takes 2 and 10 but not 1 and 11;
// Leech takes a whole share of 1, while Slow must stay below 1. DamageTaken accepts 0 and refuses
// only what is negative, whereas Speed must be above 0.
TEST(ModifierCheck, EdgeCases) {
    const Pack pack = make_fixture_pack();
    // Comparisons with NaN are false, so a check that only asks whether a value is below the
    // minimum or above the maximum would let it through. The rows that use it require a refusal.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Times can fail in two ways. A negative one is refused with a message of its own; after that
    // the number of ticks must be above 0 where a time is needed. At 30 ticks a second a Periodic
    // interval of 0.01 s is 0.3 of a tick, rounds to 0 and is refused although it is positive.
    // MoveCastAt has no such need and accepts 0.
    const struct {
        // The kind decides how a name is read: Quicken takes a spell and prefixes even a dotted
        // name, Poison takes an aura and lets zizor.hustle stand. A known aura can still be unfit:
        // Overflow needs one that absorbs, Rally a helpful one, and Spread one that is kept on one
        // unit at a time.
        ModifierDef modifier;
        // Thorns, Pulse and an orb's Strike have damage and an aura as optional parts and need at
        // least one: 0 damage passes with an aura named and fails without. A weapon Pulse is
        // stricter: an aura alone isn't enough, and its school must be Physical or left out.
        const char* expected;
    } cases[] = {
        {md::Slow{1.0f}, "slow 1 must be in (0, 1)"},
        {md::Slow{0.5f}, "ok"},
        {md::FadingSlow{0.0f}, "fading slow 0 must be in (0, 1)"},
        {md::Leech{1.0f}, "ok"},
        {md::Leech{0.0f}, "leech 0 must be in (0, 1]"},
        {md::CritLeech{nan}, "crit leech NaN must be in (0, 1]"},
        {md::Crit{-1.0f}, "ok"},
        {md::Crit{1.0f}, "ok"},
        {md::Crit{0.0f}, "a chance change 0 must be non-zero and within [-1, 1]"},
        {md::Crit{1.5f}, "a chance change 1.5 must be non-zero and within [-1, 1]"},
        {md::CritVs{Control::Stun, nan}, "a chance change NaN must be non-zero and within [-1, 1]"},
        {md::DamageTakenPerDose{-1.0f}, "ok"},
        {md::DamageTakenPerDose{1.0f}, "ok"},
        {md::DamageTakenPerDose{0.0f}, "damage taken by the dose 0 must be in (0, 1]"},
        {md::DamageTakenPerDose{-1.5f}, "damage taken by the dose -1.5 must be in (0, 1]"},
        {md::Haste{-0.9f}, "haste -0.9 must be above -0.9, and not 0"},
        {md::Haste{-0.89f}, "ok"},
        {md::Haste{0.0f}, "haste 0 must be above -0.9, and not 0"},
        {md::Grows{2}, "ok"},
        {md::Grows{10}, "ok"},
        {md::Grows{1}, "1 steps of growth: 2 to 10"},
        {md::Grows{11}, "11 steps of growth: 2 to 10"},
        {md::Recharge{"charge", 1}, "a recharge 1 times as fast must be at least 2"},
        {md::Recharge{"charge", 2}, "ok"},
        {md::Recharge{"slam", 2}, "unknown spell warrior.slam"},
        {md::Periodic{0.01f, 100.0f}, "periodic needs a positive interval and a non-zero amount"},
        {md::Periodic{1.0f, -200.0f}, "ok"},
        {md::Periodic{1.0f, 0.0f}, "periodic needs a positive interval and a non-zero amount"},
        {md::Periodic{-1.0f, 10.0f}, "-1 must be non-negative"},
        {md::GlobalCooldown{0.0f}, "a global cooldown must be positive"},
        {md::GlobalCooldown{-1.0f}, "-1 must be non-negative"},
        {md::OrbsReturn{-1.0f}, "orbs coming back: -1 must be non-negative"},
        {md::OrbsReturn{0.0f}, "orbs coming back must be at least a tick"},
        {md::Fades{0.0f}, "a dose fading every 0 s"},
        {md::Fades{-2.0f}, "fading: -2 must be non-negative"},
        {md::Orbs{OrbsOn::Damage, orb_effect::Heal{50.0f}, 0.0f}, "ok"},
        {md::Orbs{OrbsOn::Damage, orb_effect::Heal{50.0f}, -1.0f},
         "an orb's lockout: -1 must be non-negative"},
        {md::Orbs{OrbsOn::Damage, orb_effect::Mana{0.0f}, 0.0f}, "0 must be positive"},
        {md::Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{0.0f, {}}, 0.0f},
         "an orb's strike deals damage, puts an aura on, or both"},
        {md::Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{0.0f, "rend"}, 0.0f}, "ok"},
        {md::Pulse{1.0f, 8.0f, 0.0f, "rend", {}, false}, "ok"},
        {md::Pulse{1.0f, 8.0f, 0.0f, "rend", {}, true}, "a weapon pulse deals Physical damage"},
        {md::Pulse{1.0f, 8.0f, 150.0f, {}, School::Fire, true},
         "a weapon pulse deals Physical damage"},
        {md::Pulse{1.0f, 8.0f, 150.0f, {}, {}, true}, "ok"},
        {md::Pulse{1.0f, 8.0f, 0.0f, {}, {}, false},
         "a pulse deals damage, puts an aura on, or both"},
        {md::Pulse{0.01f, 8.0f, 10.0f, {}, {}, false}, "a pulse needs a positive interval"},
        {md::Pulse{1.0f, 0.0f, 10.0f, {}, {}, false}, "0 must be positive"},
        {md::Thorns{0.0f, {}}, "thorns deal damage, put an aura on, or both"},
        {md::Thorns{0.0f, "rend"}, "ok"},
        {md::Thorns{-1.0f, "rend"}, "thorns deal damage, put an aura on, or both"},
        {md::Overflow{8.0f, "rend"}, "warrior.rend must be an absorb aura"},
        {md::Overflow{8.0f, "shield"}, "ok"},
        {md::Overflow{8.0f, "bear_form"}, "ok"},  // not stored yet: not examined further
        {md::Overflow{0.0f, "shield"}, "0 must be positive"},
        {md::ShieldOnHeal{0.5f, "zizor.hustle"}, "zizor.hustle must be an absorb aura"},
        {md::Spread{"rend"}, "warrior.rend isn't kept on one unit at a time"},
        {md::Spread{"zizor.hustle"}, "ok"},
        {md::Rally{2.0f, 10.0f, "rend"}, "a rally puts warrior.rend on allies: it must be helpful"},
        {md::Rally{2.0f, 10.0f, "shield"}, "ok"},
        {md::Rally{0.0f, 10.0f, "shield"}, "a rally needs a positive interval"},
        {md::MagicAbsorb{0.75f, 0}, "a magic absorb takes a share in (0, 1] up to a positive most"},
        {md::HealAbsorb{0}, "a healing absorb must absorb something"},
        {md::Absorb{0}, "absorb must be positive"},
        {md::Reaper{1.0f, 10.0f}, "a reaper's health line 1 must be in (0, 1)"},
        {md::Reaper{0.3f, 0.0f}, "0 must be positive"},
        {md::Intercept{0.5f, 1.5f},
         "an intercept of 0.5 must be in (0, 1], and its kept share 1.5 in [0, 1]"},
        {md::HealingBank{"mend", 0.5f, "shield", 0, "charge"},
         "a healing bank's share 0.5 must be in (0, 1] and its most above 0"},
        {md::HealingBank{"mend", 0.5f, "shield", 100, "slam"}, "unknown spell warrior.slam"},
        {md::AreaDamageTaken{1.0f}, "area damage taken 1 must be in (0, 1): less, never none"},
        {md::DamageTaken{-0.5f}, "-0.5 must be non-negative"},
        {md::DamageTaken{0.0f}, "ok"},
        {md::Speed{0.0f}, "0 must be positive"},
        {md::Exposed{School::Fire, -1.0f}, "-1 must be positive"},
        {md::Beacon{1.0f}, "a beacon's share 1 must be in (0, 1)"},
        {md::Sacrifice{0.0f}, "a sacrificed share 0 must be in (0, 1)"},
        {md::Retaliate{1.0f}, "a retaliation 1 must be in (0, 1)"},
        {md::Explode{School::Fire, 10.0f, -1.0f, 5.0f, false}, "-1 must be non-negative"},
        {md::GlobalHaste{0.0f}, "global haste 0 must be above 0"},
        {md::Hurry{"charge", 1.0f}, "a cast 1 quicker must be in (0, 1)"},
        {md::HurryAll{"charge", 0.1f, 1.5f},
         "a cast 0.1 quicker for each dose, 1.5 at most, must be in (0, 1]"},
        {md::Mending{1.0f, 0.1f, 10.0f, "gone"}, "unknown aura warrior.gone"},
        {md::Mending{0.0f, 0.1f, 10.0f, {}}, "mending needs a positive interval"},
        {md::MoveCastAt{"charge", "rend", -1.0f}, "-1 must be non-negative"},
        {md::MoveCastAt{"charge", "rend", 0.0f}, "ok"},
        {md::Purgatory{"rend", "gone"}, "unknown aura warrior.gone"},
        {md::Quicken{"zizor.hustle"}, "unknown spell warrior.zizor.hustle"},
        {md::Poison{"zizor.hustle"}, "ok"},
        {md::Doom{"charge", 0, "rend", 0.0f}, "0 must be positive"},
        {md::Echo{"mend", 1.5f, 10.0f}, "an echo of 1.5 must be in (0, 1]"},
        {md::Overload{"fireball", 0.0f}, "an overload of 0 must be in (0, 1]"},
        {md::DotsEmpower{2.0f}, "2 more a dot must be in (0, 1]"},
        {md::HitsTakenPerDose{0.0f}, "0 more damage taken a dose must be in (0, 1]"},
        {md::Seed{0.0f, "rend"}, "a seed of 0 must be in (0, 1]"},
        {md::Stealth{}, "ok"},
    };
    for (const auto& c : cases) {
        // The rows have no labels and some share a message, so the definition itself is printed to
        // identify the one that failed.
        EXPECT_EQ(outcome(check_modifier(pack, "warrior", c.modifier)), c.expected)
            << format_modifier(c.modifier);
    }
}

// Compares whole stored modifiers, so a wrong id, tick count or default makes a case fail, which
// the text "ok" can't reveal.
TEST(ModifierCheck, StoresIdsTicksAndDefaults) {
    const Pack pack = make_fixture_pack();
    // Dereferences the result without testing it, so only definitions that pass belong here.
    const auto check = [&](const ModifierDef& def) {
        return *check_modifier(pack, "warrior", def);
    };
    // A count of 0 isn't refused but stored as 1.
    EXPECT_EQ(check(md::Unkickable{"charge", 0}), (Modifier{cm::Unkickable{fixture::charge, 1}}));
    // The 0 becomes 1 here as well. The Doom row in the table above has the same 0, so its refusal
    // is due to the 0.0 at its end.
    EXPECT_EQ(check(md::Doom{"charge", 0, "rend", 0.5f}),
              (Modifier{cm::Doom{fixture::charge, 1, fixture::rend, 0.5f}}));
    // 1 s becomes 30 ticks. A weapon pulse defined without a school is stored as Physical, while
    // the aura that was left out stays empty.
    EXPECT_EQ(check(md::Pulse{1.0f, 8.0f, 150.0f, {}, {}, true}),
              (Modifier{cm::Pulse{30, 8.0f, 150.0f, {}, School::Physical, true}}));
    // A school that is given is kept, the aura's name becomes its id and 2 s become 60 ticks.
    EXPECT_EQ(check(md::Pulse{2.0f, 8.0f, 150.0f, "rend", School::Fire, false}),
              (Modifier{cm::Pulse{60, 8.0f, 150.0f, fixture::rend, School::Fire, false}}));
    EXPECT_EQ(check(md::GlobalCooldown{1.0f}), (Modifier{cm::GlobalCooldown{30}}));
    EXPECT_EQ(check(md::Quicken{"mend"}), (Modifier{cm::Quicken{fixture::mend}}));
    // The strike inside the orb is converted too: its aura becomes an id, and the lockout of 1 s
    // becomes 30 ticks.
    EXPECT_EQ(check(md::Orbs{OrbsOn::Damage, orb_effect::Strike{10.0f, "rend"}, 1.0f}),
              (Modifier{cm::Orbs{OrbsOn::Damage, cm::OrbStrike{10.0f, fixture::rend}, 30}}));
}

TEST(ModifierEq, KindAndEveryField) {
    EXPECT_TRUE(modifier_eq(cm::Slow{0.5f}, cm::Slow{0.5f}));
    // The value is the same, so the kind alone makes the two unequal.
    EXPECT_FALSE(modifier_eq(cm::Slow{0.5f}, cm::FadingSlow{0.5f}));
    EXPECT_TRUE(modifier_eq(cm::DamageTaken{0.0f}, cm::DamageTaken{-0.0f}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is unequal to itself, so two modifiers built from the same NaN differ.
    EXPECT_FALSE(modifier_eq(cm::Speed{nan}, cm::Speed{nan}));
    // With no fields to compare, the kind decides.
    EXPECT_TRUE(modifier_eq(cm::ImmuneAll{}, cm::ImmuneAll{}));
    EXPECT_FALSE(modifier_eq(cm::Control{Control::Stun}, cm::Control{Control::Root}));
    // 0 is a real aura id, that of rend in the fixture, so having no aura must stay distinct from
    // having aura 0. A comparison that read an empty optional as 0 would mix them up.
    EXPECT_FALSE(modifier_eq(cm::Thorns{10.0f, std::nullopt}, cm::Thorns{10.0f, AuraId{0}}));
    EXPECT_FALSE(modifier_eq(cm::Thorns{10.0f, AuraId{1}}, cm::Thorns{10.0f, AuraId{0}}));
    EXPECT_FALSE(modifier_eq(cm::SchoolDamageTaken{School::Fire, 0.5f},
                             cm::SchoolDamageTaken{School::Frost, 0.5f}));
    // Orb effects follow the same rules by themselves: two empty auras are equal, an empty and a
    // filled one aren't.
    EXPECT_TRUE(
        orb_effect_eq(cm::OrbStrike{5.0f, std::nullopt}, cm::OrbStrike{5.0f, std::nullopt}));
    EXPECT_FALSE(orb_effect_eq(cm::OrbStrike{5.0f, std::nullopt}, cm::OrbStrike{5.0f, AuraId{2}}));
    // Both hold 5, so only the kind of orb effect tells them apart.
    EXPECT_FALSE(orb_effect_eq(orb_effect::Heal{5.0f}, orb_effect::Mana{5.0f}));
}

}  // namespace modifier_test
}  // namespace
}  // namespace vornhall::content
