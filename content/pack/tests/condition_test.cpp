/*
 * Pins down how a written condition is checked and turned into its compact form, and when two such
 * forms are equal. The first test runs one condition per row against the fixture pack and compares
 * the exact message. The second looks at the fields a successful check fills in, and the last
 * builds conditions by hand, so it tests the comparison without the check.
 */
#include "content/pack/condition.hpp"

#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/tests/pack_fixture.hpp"

namespace vornhall::content {
namespace {
namespace condition_test {

using namespace condition;
using namespace test_pack;

std::string outcome(const Checked<Condition>& checked) {
    return checked ? std::string("ok") : checked.error();
}

// An aura or trap name without a dot is looked up under the class passed in, here "warrior", so
// "hustle" becomes the unknown `warrior.hustle`. A name with a dot is used as it stands, which is
// how "zizor.hustle" is found.
TEST(ConditionCheck, OneConditionPerCase) {
    const Pack pack = make_fixture_pack();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        // What the condition's owner is aimed at. In these rows `Caster` and `Ground` give no
        // target, so conditions on the target fail there, while `Ally`, `Enemy` and `Any` do give
        // one. Conditions on the caster, or on the caster's own target, pass without it.
        Targeting context;
        ConditionDef condition;
        const char* expected;
    } cases[] = {
        {Targeting::Ally, TargetHealthBelow{0.5f}, "ok"},
        {Targeting::Caster, TargetHealthBelow{0.5f}, "condition fraction 0.5 (on a target)"},
        {Targeting::Enemy, TargetHealthBelow{1.0f}, "condition fraction 1 (on a target)"},
        {Targeting::Enemy, TargetHealthBelow{nan}, "condition fraction NaN (on a target)"},
        {Targeting::Caster, CasterHasAura{"rend"}, "ok"},
        {Targeting::Caster, CasterLacksAura{"zizor.hustle"}, "ok"},
        {Targeting::Caster, CasterHasAura{"hustle"}, "unknown aura warrior.hustle"},
        {Targeting::Caster, TargetHasControl{Control::Incapacitate},
         "Incapacitate on the target needs a target"},
        {Targeting::Any, TargetHasControl{Control::Horror}, "ok"},
        {Targeting::Ground, TargetFrozen{}, "frozen on the target needs a target"},
        {Targeting::Caster, CasterTargetHasControl{Control::Stun}, "ok"},
        {Targeting::Caster, CasterTargetFrozen{}, "ok"},
        // The target test comes before the name is looked up.
        {Targeting::Ground, TargetHasAura{"nothing"}, "nothing on the target needs a target"},
        {Targeting::Enemy, TargetHasAura{"nothing"}, "unknown aura warrior.nothing"},
        {Targeting::Caster, TargetLacksAura{"rend"}, "no rend on the target needs a target"},
        {Targeting::Caster, TargetIsFriend{}, "which side the target is on needs a target"},
        {Targeting::Ground, TargetIsEnemy{}, "which side the target is on needs a target"},
        {Targeting::Caster, BehindTarget{},
         "where the target is, or how it stands, needs a target"},
        {Targeting::Caster, TargetOutOfCombat{},
         "where the target is, or how it stands, needs a target"},
        {Targeting::Ground, CasterStealthed{}, "ok"},
        {Targeting::Caster, CasterHealthBelow{0.0f}, "caster health fraction 0 must be in (0, 1)"},
        {Targeting::Caster, CasterHealthBelow{1.0f}, "caster health fraction 1 must be in (0, 1)"},
        {Targeting::Caster, CasterHasTrap{"snare"}, "ok"},
        {Targeting::Caster, CasterHasTrap{"net"}, "unknown trap warrior.net"},
        {Targeting::Caster, TargetHasDot{}, "a damage-over-time aura on the target needs a target"},
        {Targeting::Caster, TargetHasConsumable{},
         "a consumable aura on the target needs a target"},
        {Targeting::Ground, TargetInParty{}, "who the target is needs a target"},
        {Targeting::Caster, TargetFartherThan{8.0f}, "a distance to the target needs a target"},
        {Targeting::Enemy, TargetFartherThan{0.0f}, "0 must be positive"},
        {Targeting::Caster, CasterAlone{-2.0f}, "-2 must be positive"},
        {Targeting::Caster, EnemyNear{10.0f}, "ok"},
        {Targeting::Caster, TargetHasOwnAura{"rend"}, "your rend on the target needs a target"},
        {Targeting::Caster, TargetHealthBelowRising{0.2f, 0.1f, 3, "rend"},
         "the target's health needs a target"},
        {Targeting::Enemy, TargetHealthBelowRising{0.2f, 0.1f, 0, "rend"},
         "a line at 0.2 rising 0.1 for every 0 doses: both in (0, 1), every at least 1"},
        {Targeting::Enemy, TargetHealthBelowRising{1.0f, 0.1f, 3, "rend"},
         "a line at 1 rising 0.1 for every 3 doses: both in (0, 1), every at least 1"},
        {Targeting::Enemy, TargetHealthBelowRising{0.2f, 0.1f, 3, "gone"},
         "unknown aura warrior.gone"},
        {Targeting::Enemy, TargetHealthBelowRising{0.2f, 0.1f, 3, "rend"}, "ok"},
    };
    for (const auto& c : cases) {
        // The condition's name is printed on a mismatch, because many rows share the same expected
        // text.
        EXPECT_EQ(outcome(check_condition(pack, "warrior", c.context, c.condition)), c.expected)
            << condition_name(c.condition);
    }
}

TEST(ConditionCheck, KeepsThePayloadAsIds) {
    const Pack pack = make_fixture_pack();
    // Taking the value without a test relies on this condition being valid; the table above
    // accepts the same numbers with "rend".
    const Condition line = *check_condition(pack, "warrior", Targeting::Enemy,
                                            TargetHealthBelowRising{0.2f, 0.1f, 3, "zizor.hustle"});
    EXPECT_EQ(line.kind, ConditionKind::TargetHealthBelowRising);
    EXPECT_EQ(line.id, fixture::hustle);
    // The dose count is kept in `byte`, next to the starting line in `value` and the rise in
    // `step`: here 0.2, going up 0.1 for every 3 doses.
    EXPECT_EQ(line.byte, 3);
    EXPECT_EQ(line.value, 0.2f);
    EXPECT_EQ(line.step, 0.1f);
    const Condition trap =
        *check_condition(pack, "warrior", Targeting::Caster, CasterHasTrap{"snare"});
    EXPECT_EQ(trap.id, fixture::snare);
}

// The conditions are filled in by position: kind, value, step, id, byte. Places left out are zero,
// so a pair differs only in what is written.
TEST(ConditionEq, ComparesThePayloadTheKindUses) {
    const Condition below{ConditionKind::TargetHealthBelow, 0.5f};
    const Condition stun{ConditionKind::TargetHasControl, 0, 0, 0, 0};
    const Condition root{ConditionKind::TargetHasControl, 0, 0, 0, 3};
    const Condition stealthed{ConditionKind::CasterStealthed};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(condition_eq(below, Condition{ConditionKind::TargetHealthBelow, 0.5f}));
    // The same number under another kind is a different condition.
    EXPECT_FALSE(condition_eq(below, Condition{ConditionKind::CasterHealthBelow, 0.5f}));
    EXPECT_FALSE(condition_eq(below, Condition{ConditionKind::TargetHealthBelow, 0.4f}));
    // Numbers are compared as floats and not bit by bit: NaN is unequal even to itself, while 0
    // and -0 are equal although their bits differ.
    EXPECT_FALSE(condition_eq(Condition{ConditionKind::EnemyNear, nan},
                              Condition{ConditionKind::EnemyNear, nan}));
    EXPECT_TRUE(condition_eq(Condition{ConditionKind::EnemyNear, 0.0f},
                             Condition{ConditionKind::EnemyNear, -0.0f}));
    // These two differ only in the last place, which holds the control, so the comparison has to
    // look at `byte` for this kind.
    EXPECT_FALSE(condition_eq(stun, root));
    EXPECT_TRUE(condition_eq(stealthed, Condition{ConditionKind::CasterStealthed}));
    EXPECT_FALSE(condition_eq(Condition{ConditionKind::CasterHasAura, 0, 0, 1},
                              Condition{ConditionKind::CasterHasAura, 0, 0, 2}));
    // Value, step and id all match here, so only the dose count, 3 against 4, can tell the two
    // apart.
    EXPECT_FALSE(condition_eq(Condition{ConditionKind::TargetHealthBelowRising, 0.2f, 0.1f, 1, 3},
                              Condition{ConditionKind::TargetHealthBelowRising, 0.2f, 0.1f, 1, 4}));
}

}  // namespace condition_test
}  // namespace
}  // namespace vornhall::content
