/*
 * Checks that spell effects defined in a content pack are accepted, or refused with the exact
 * message expected, and that accepted ones become the right checked effects. The table tests build
 * definitions with fx, pass them through check_effect against a fixture pack and compare the text
 * from outcome. The order of the rules is tested as well as the rules: where a definition breaks
 * two of them, the expected text fixes which one is reported. The later tests look at the checked
 * values, at equality between them and at their printed form.
 */
#include "content/pack/effect.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/tests/pack_fixture.hpp"

namespace vornhall::content {
namespace {
namespace effect_test {

using namespace test_pack;
namespace ek = effect_kind;
namespace rc = recipients;
namespace ce = checked_effect;

// Sets only the recipients and the kind and leaves the rest of EffectDef at its defaults, so a
// case built with it alone can be refused only for one of those two, or for how they fit each
// other and the spell's targeting.
EffectDef fx(RecipientsDef to, EffectKindDef kind) {
    EffectDef def;
    def.to = std::move(to);
    def.effect = std::move(kind);
    return def;
}

// Hands the finished definition to edit by reference, so a case can set the rarer fields, such as
// chance, when or per_spent. The number of arguments picks the overload: the inner call has two
// and goes to the plain fx, so this doesn't recurse.
template <typename Edit>
EffectDef fx(RecipientsDef to, EffectKindDef kind, Edit edit) {
    EffectDef def = fx(std::move(to), std::move(kind));
    edit(def);
    return def;
}

// Reduces a result to one string, so accepted and refused cases share a column. The checked effect
// is dropped here: a table row proves that a definition passes, not what it turns into.
std::string outcome(const Checked<Effect>& checked) {
    return checked ? std::string("ok") : checked.error();
}

// One row of a table. The targeting belongs to the spell and the recipients to the effect, and
// many rules are about the two together: recipients Target under a Caster spell are refused,
// because that spell has no target to give.
struct Case {
    Targeting context;
    EffectDef effect;
    // Compared in full, so this is the exact message or "ok", not a fragment of it.
    const char* expected;
};

// Every case is checked for the class warrior, so a local name is looked up with that prefix:
// "gone" is reported as warrior.gone. One pack serves the whole table and is const, so cases can't
// affect each other through it.
void run(const std::vector<Case>& cases) {
    const Pack pack = make_fixture_pack();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // EXPECT lets the rest of the table run after a failure. The index is printed because
        // several rows can share a kind name; it counts from 0 within the one table.
        EXPECT_EQ(outcome(check_effect(pack, "warrior", c.context, c.effect)), c.expected)
            << "case " << i << ": " << effect_kind_name(c.effect.effect);
    }
}

// These are the targeting of the spell, for the first column of the tables. A caster here and an
// rc::Caster in the same row are separate settings.
constexpr Targeting enemy = Targeting::Enemy;
constexpr Targeting ally = Targeting::Ally;
constexpr Targeting caster = Targeting::Caster;
constexpr Targeting ground = Targeting::Ground;
constexpr Targeting any = Targeting::Any;

TEST(EffectCheck, Recipients) {
    // A valid amount, so a refusal in the rows that use it comes from the recipients and not from
    // the damage.
    const ek::Damage hit{10.0f};
    // Enemy, Ally and Any spells have a target; Caster and Ground ones don't. A cone's half angle
    // lies in (0, 180]: 180 passes, 0 and 180.5 are refused. The cone with radius 0 and angle 400
    // breaks both limits and reports the radius, so the radius is tested before the angle.
    run({
        {enemy, fx(rc::Target{}, hit), "ok"},
        {ally, fx(rc::Target{}, hit), "ok"},
        {any, fx(rc::Target{}, hit), "ok"},
        {caster, fx(rc::Target{}, hit), "effect targets the target, but the spell has none"},
        {ground, fx(rc::Target{}, hit), "effect targets the target, but the spell has none"},
        {ground, fx(rc::Minions{}, hit), "ok"},
        {caster, fx(rc::EnemiesNearCaster{0.0f}, hit), "radius: 0 must be positive"},
        {caster, fx(rc::PickedEnemy{-1.0f}, hit), "radius: -1 must be positive"},
        {caster, fx(rc::EnemiesInCone{10.0f, 180.0f}, hit), "ok"},
        {caster, fx(rc::EnemiesInCone{10.0f, 0.0f}, hit), "cone half angle 0°"},
        {caster, fx(rc::EnemiesInCone{10.0f, 180.5f}, hit), "cone half angle 180.5°"},
        {caster, fx(rc::EnemiesInCone{0.0f, 400.0f}, hit), "radius: 0 must be positive"},
        // The aim is tested before the radius.
        {ally, fx(rc::EnemiesNearTarget{0.0f}, hit),
         "enemies near the target need an enemy target"},
        {enemy, fx(rc::EnemiesNearTarget{0.0f}, hit), "radius: 0 must be positive"},
        {enemy, fx(rc::Ground{}, ek::Area{"patch"}),
         "only a spell thrown at the ground (`target: Ground`) has a spot"},
        {ground, fx(rc::Ground{}, ek::Area{"patch"}), "ok"},
        {enemy, fx(rc::EnemiesNearSpot{8.0f}, hit),
         "enemies near the spot need a spell thrown at the ground (`target: Ground`)"},
        {ground, fx(rc::EnemiesNearSpot{8.0f}, hit), "ok"},
    });
}

// Covers rules that belong to single kinds: their numbers, the names they refer to and the
// recipients they accept. The recipients are judged first: Teleport on Target under a Caster spell
// gets the general message about a missing target, and only under an Enemy spell the one about
// moving the caster onto its trap.
TEST(EffectCheck, Kinds) {
    // Seconds are rounded to ticks at 30 a second, so a positive time can still be refused: 0.01 s
    // is 0.3 of a tick and becomes 0, as in BurstDots and Hasten. A negative time is caught with a
    // message of its own, as Hasten{-2.0f} shows. A Chain's lone blow lies in [1, 2], so 2.0
    // passes and 2.5 doesn't. In Discharge a count left out is accepted while a count of 0 is
    // refused, so the two must stay distinct.
    run({
        {enemy, fx(rc::Target{}, ek::Damage{0.0f}), "0 must be positive"},
        {enemy, fx(rc::Target{}, ek::ApplyAura{"rend"}), "ok"},
        {enemy, fx(rc::Target{}, ek::ApplyAura{"zizor.hustle"}), "ok"},
        {enemy, fx(rc::Target{}, ek::ApplyAura{"hustle"}), "unknown aura warrior.hustle"},
        {ally, fx(rc::Target{}, ek::RemoveControls{}), "RemoveControls needs at least one control"},
        {enemy, fx(rc::Target{}, ek::Interrupt{-1.0f, {}}), "lockout: -1 must be non-negative"},
        {enemy, fx(rc::Target{}, ek::Interrupt{4.0f, "gone"}), "unknown aura warrior.gone"},
        {caster, fx(rc::Caster{}, ek::Dash{20.0f}), "Dash needs a target to rush toward"},
        {enemy, fx(rc::Caster{}, ek::Dash{20.0f}), "ok"},
        {enemy, fx(rc::Target{}, ek::Dispel{0}), "Dispel needs a count"},
        {enemy, fx(rc::Caster{}, ek::Pull{10.0f}),
         "Pull brings others to the caster, not the caster"},
        {enemy, fx(rc::Caster{}, ek::Knockback{10.0f}),
         "Knockback throws others away from the caster, not the caster"},
        {enemy, fx(rc::Target{}, ek::ExtendAuras{1e20f, {"rend"}}),
         "extend by: 100000000000000000000 s is too long"},
        {enemy, fx(rc::Target{}, ek::ExtendAuras{2.0f, {"rend", "gone"}}),
         "unknown aura warrior.gone"},
        {enemy, fx(rc::Target{}, ek::BurnMana{10.0f, -0.5f}), "-0.5 must be non-negative"},
        {caster, fx(rc::Caster{}, ek::Backlash{5.0f}),
         "Backlash hurts the caster (`to: Caster`) of a targeted spell"},
        {enemy, fx(rc::Target{}, ek::Leech{0.5f}),
         "a leech heals the caster (`to: Caster`) of a targeted spell"},
        {enemy, fx(rc::Target{}, ek::UnloadUpTo{5.0f, 0.0f}), "0 must be positive"},
        {ground, fx(rc::Ground{}, ek::ConsumeHot{10.0f}), "a heal over time is used up on a unit"},
        {enemy, fx(rc::Pet{}, ek::ComboPoints{1}),
         "combo points go on the target (`to: Target`), one picked (`PickedEnemy`), or the caster"},
        {enemy, fx(rc::Target{}, ek::ComboPoints{6}), "6 combo points must be 1 to 5"},
        {enemy, fx(rc::Target{}, ek::ComboPoints{0}), "0 combo points must be 1 to 5"},
        {ally, fx(rc::Caster{}, ek::StepBehind{}), "ok"},
        {caster, fx(rc::Caster{}, ek::StepBehind{}),
         "StepBehind moves the caster (`to: Caster`) behind its target"},
        {ally, fx(rc::Target{}, ek::CommandPet{PetCommand::Attack}),
         "a pet attacks the spell's enemy (`to: Target`)"},
        {caster, fx(rc::Pet{}, ek::CommandPet{PetCommand::Follow}),
         "a pet comes to its owner (`to: Caster`)"},
        {caster, fx(rc::Pet{}, ek::RevivePet{}), "a pet comes to its owner (`to: Caster`)"},
        {enemy, fx(rc::Target{}, ek::Trap{"snare"}),
         "traps go to the spot (`to: Ground`), or the caster's feet (`to: Caster`)"},
        {caster, fx(rc::Caster{}, ek::Trap{"net"}), "unknown trap warrior.net"},
        {caster, fx(rc::Pet{}, ek::Area{"patch"}),
         "areas go to the spot (`to: Ground`), the caster's feet (`to: Caster`) or the target's "
         "(`to: Target`)"},
        {caster, fx(rc::Caster{}, ek::Area{"gate"}), "a gateway opens at the spot (`to: Ground`)"},
        {ground, fx(rc::Ground{}, ek::Area{"gate"}), "ok"},
        {caster, fx(rc::Caster{}, ek::Area{"pool"}), "unknown area warrior.pool"},
        {ally, fx(rc::Target{}, ek::HealShare{1.5f}), "a heal of 1.5 of health must be in (0, 1]"},
        {caster, fx(rc::Target{}, ek::Teleport{"snare"}),
         "effect targets the target, but the spell has none"},
        {enemy, fx(rc::Target{}, ek::Teleport{"snare"}),
         "Teleport moves the caster onto its trap (`to: Caster`)"},
        {caster, fx(rc::Caster{}, ek::DamagePerDot{5.0f}),
         "damage per dot lands on others, not the caster or the spot"},
        {caster, fx(rc::Caster{}, ek::HealPerDot{0.1f}),
         "it reads the caster's dots on another unit (not `to: Caster`)"},
        {enemy, fx(rc::Target{}, ek::HealPerDot{0.0f}), "heal per dot 0 must be in (0, 1]"},
        {ground, fx(rc::Ground{}, ek::Spread{8.0f}),
         "it reads the caster's dots on another unit (not `to: Caster`)"},
        {enemy, fx(rc::Target{}, ek::BurstDots{0.01f}), "a burst of no time"},
        {ground, fx(rc::Ground{}, ek::OwnersAura{"rend"}), "an aura goes on a unit"},
        {enemy, fx(rc::Target{}, ek::PayHealth{5.0f}),
         "health is paid by the caster or its pet (`to: Caster` or `Pet`)"},
        {caster, fx(rc::Caster{}, ek::DrainMana{5.0f}),
         "draining and refreshing reach another unit, not the caster"},
        {ground, fx(rc::Ground{}, ek::RefreshAura{"rend"}),
         "draining and refreshing reach another unit, not the caster"},
        {ally, fx(rc::Target{}, ek::Steal{5.0f}),
         "a steal takes from the enemy the spell is aimed at (`to: Target`)"},
        {enemy, fx(rc::Target{}, ek::Steal{0.0f}), "0 must be positive"},
        {enemy, fx(rc::Target{}, ek::Steal{0.01f}),
         "a steal keeps what it takes for at least a tick"},
        {enemy, fx(rc::Target{}, ek::SwapHealth{}),
         "health is swapped with an ally the spell is aimed at (`to: Target`)"},
        {enemy, fx(rc::Target{}, ek::ResetCooldown{"charge"}), "a cooldown is reset on the caster"},
        {enemy, fx(rc::Caster{}, ek::ResetCooldown{"slam"}), "unknown spell warrior.slam"},
        {enemy, fx(rc::Target{}, ek::Runes{rune_effect::RefreshAll{}}), "runes are the caster's"},
        {enemy, fx(rc::Caster{}, ek::Runes{rune_effect::Hasten{0.01f}}),
         "a rune hastened by no time"},
        {enemy, fx(rc::Caster{}, ek::Runes{rune_effect::Hasten{-2.0f}}), "-2 must be non-negative"},
        {enemy, fx(rc::Caster{}, ek::Chain{2, 10.0f, 0.5f, 1.0f}),
         "a chain leaps on from the spell's target (`to: Target`)"},
        {enemy, fx(rc::Target{}, ek::Chain{2, 10.0f, 0.5f, 1.0f}), "ok"},
        {enemy, fx(rc::Target{}, ek::Chain{2, 10.0f, 0.5f, 2.0f}), "ok"},
        // The lone blow is tested before the leaps.
        {enemy, fx(rc::Target{}, ek::Chain{0, 10.0f, 0.5f, 2.5f}),
         "a chain's lone blow 2.5 must be in [1, 2]"},
        {enemy, fx(rc::Target{}, ek::Chain{0, 10.0f, 0.5f, 1.0f}),
         "a chain of 0 leaps (1 to 5), each 0.5 of the last (0, 1]"},
        {enemy, fx(rc::Target{}, ek::Chain{6, 10.0f, 0.5f, 1.0f}),
         "a chain of 6 leaps (1 to 5), each 0.5 of the last (0, 1]"},
        {enemy, fx(rc::Target{}, ek::Chain{2, 0.0f, 0.5f, 1.0f}), "0 must be positive"},
        {enemy, fx(rc::Target{}, ek::Discharge{100.0f, {}}), "ok"},
        {enemy, fx(rc::Target{}, ek::Discharge{100.0f, 0}), "a discharge hurls at least one orb"},
        {enemy, fx(rc::Caster{}, ek::Discharge{100.0f, 1}),
         "shield orbs are hurled at the spell's target (`to: Target`)"},
    });
}

// Summon takes the pet's name, its stay in seconds, at_target and a distance in metres. A distance
// needs at_target and may be 30 at most: 30 passes with it and fails without it, 30.5 fails even
// with it, and 0 doesn't need it. A pet's name gets the class prefix even if it already holds a
// dot, hence warrior.warrior.wolf.
TEST(EffectCheck, Summons) {
    // The shortest stay is one tick: 0.01 s is 0.3 of a tick, rounds to 0 and is refused, while
    // 0.02 s is 0.6, rounds to 1 and passes. The totem depends on the spell as well as on the
    // recipients: on Caster it passes for a Caster spell and is refused for an Enemy one.
    run({
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 10.0f, true, 30.0f}), "ok"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 10.0f, false, 30.0f}),
         "a beast rises up to 30 m from its target (`at_target`), not 30"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 10.0f, true, 30.5f}),
         "a beast rises up to 30 m from its target (`at_target`), not 30.5"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 10.0f, false, 0.0f}), "ok"},
        {enemy, fx(rc::Target{}, ek::Summon{"warrior.wolf", 10.0f, false, 0.0f}),
         "warrior.warrior.wolf isn't one of the class's pets"},
        {ally, fx(rc::Target{}, ek::Summon{"wolf", 10.0f, false, 0.0f}),
         "a summoned beast attacks the spell's enemy (`to: Target`)"},
        {caster, fx(rc::Caster{}, ek::Summon{"totem", 10.0f, false, 0.0f}), "ok"},
        {enemy, fx(rc::Caster{}, ek::Summon{"totem", 10.0f, false, 0.0f}),
         "a totem is planted at its caster's feet (`to: Caster`)"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 0.01f, false, 0.0f}),
         "a summoned beast stays a while"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", 0.02f, false, 0.0f}), "ok"},
        {enemy, fx(rc::Target{}, ek::Summon{"wolf", -1.0f, false, 0.0f}),
         "summon: -1 must be non-negative"},
    });
}

// Covers fields that aren't tied to one kind, and how their rules rank against the kind's own.
// Dash on Target breaks two rules once per_combo_point is set, and the message is then about combo
// points; without the flag it is about who Dash can move.
TEST(EffectCheck, CommonRulesConditionsChanceAndScaling) {
    const auto per_point = [](EffectDef& def) { def.per_combo_point = true; };
    // A chance lies in (0, 1]: 0 is refused and 1 passes. A condition on the target depends on the
    // effect's recipients: on the Caster of an Ally spell it is refused although the spell has a
    // target, while with EnemiesNearCaster it passes for a spell that has none, since those
    // enemies are units to judge.
    run({
        // Per combo point goes first, before Dash's own `to` test.
        {enemy, fx(rc::Target{}, ek::Dash{20.0f}, per_point),
         "Dash { speed: 20.0 } can't be per combo point: only damage, healing, resource and "
         "auras"},
        {enemy, fx(rc::Target{}, ek::Damage{5.0f}, per_point), "ok"},
        {enemy, fx(rc::Target{}, ek::Blink{10.0f}), "Blink moves the caster; use `to: Caster`"},
        {enemy, fx(rc::Target{}, ek::Dash{20.0f}),
         "Dash and Leap move the caster or its pet (`to: Caster` or `Pet`)"},
        {enemy, fx(rc::Pet{}, ek::Leap{10.0f, true}), "ok"},
        {enemy,
         fx(rc::Target{}, ek::Damage{5.0f},
            [](EffectDef& def) {
                def.per_combo_point = true;
                // Damage may be per combo point, as an earlier row shows, so the refusal comes
                // from the extra points alone: they count toward an aura's time.
                def.extra_points = 1;
            }),
         "extra points are for a per-combo-point aura's time"},
        {enemy,
         fx(rc::Target{}, ek::ApplyAura{"rend"},
            [](EffectDef& def) {
                def.per_combo_point = true;
                // The same two fields that fail on Damage pass on ApplyAura.
                def.extra_points = 1;
            }),
         "ok"},
        // A condition on an effect on the caster is judged where no target is.
        {ally,
         fx(rc::Caster{}, ek::Heal{5.0f},
            [](EffectDef& def) { def.when = condition::TargetHealthBelow{0.5f}; }),
         "condition fraction 0.5 (on a target)"},
        {caster,
         fx(rc::EnemiesNearCaster{8.0f}, ek::Damage{5.0f},
            [](EffectDef& def) { def.unless = condition::TargetHasAura{"rend"}; }),
         "ok"},
        {enemy,
         fx(rc::Target{}, ek::Damage{5.0f},
            [](EffectDef& def) {
                // Both conditions are set and the message is about the aura in when, so a problem
                // there is reported ahead of anything about unless.
                def.when = condition::CasterHasAura{"gone"};
                def.unless = condition::CasterHealthBelow{2.0f};
            }),
         "unknown aura warrior.gone"},
        {enemy, fx(rc::Target{}, ek::Damage{5.0f}, [](EffectDef& def) { def.chance = 0.0f; }),
         "an effect's chance 0 must be in (0, 1]"},
        {enemy, fx(rc::Target{}, ek::Damage{5.0f}, [](EffectDef& def) { def.chance = 1.0f; }),
         "ok"},
        {enemy,
         fx(rc::Target{}, ek::Damage{5.0f},
            [](EffectDef& def) {
                // The first value is how many spent doses make one step. A step of 0 gives nothing
                // to count by, so it is refused.
                def.per_spent = PerSpentDef{0, Scales::Amount};
            }),
         "counted out of spent doses every 0"},
        {enemy,
         fx(rc::Target{}, ek::ApplyAura{"rend"},
            [](EffectDef& def) {
                def.per_combo_point = true;
                // The two ways of counting exclude each other, even on a kind that accepts combo
                // points by themselves.
                def.per_spent = PerSpentDef{1, Scales::Duration};
            }),
         "per combo point or per dose spent, not both"},
        {enemy,
         fx(rc::Target{}, ek::ApplyAura{"rend"},
            [](EffectDef& def) {
                // ApplyAura has no amount to scale. The message prints the id 0, that of rend, so
                // the name has already been resolved when this rule is tested.
                def.per_spent = PerSpentDef{1, Scales::Amount};
            }),
         "ApplyAura(0) can't scale its Amount by doses spent"},
        {enemy,
         fx(rc::Target{}, ek::Damage{5.0f},
            [](EffectDef& def) {
                // The step of 2 is valid, so what fails is the scaled part: Damage has no doses.
                def.per_spent = PerSpentDef{2, Scales::Doses};
            }),
         "Damage(5.0) can't scale its Doses by doses spent"},
        {enemy,
         fx(rc::Target{}, ek::Heal{5.0f},
            [](EffectDef& def) {
                def.per_spent = PerSpentDef{2, Scales::Amount};
            }),
         "ok"},
    });
}

// Looks at what acceptance produces, which the tables leave out. The results are dereferenced
// straight away, so each definition here must be one that check_effect accepts for the given
// targeting.
TEST(EffectCheck, MakesTheCheckedEffect) {
    const Pack pack = make_fixture_pack();
    const Effect cone = *check_effect(pack, "warrior", caster,
                                      fx(rc::EnemiesInCone{12.0f, 180.0f}, ek::Damage{5.0f}));
    // The checked cone holds the cosine of its half angle next to the degrees; 180 degrees gives
    // -1, the lowest cosine there is. It is computed in float and so compared with a tolerance,
    // while the degrees and the radius must come through unchanged.
    EXPECT_NEAR(cone.to.cos_half_angle, -1.0f, 1e-6f);
    EXPECT_EQ(cone.to.half_angle_degrees, 180.0f);
    EXPECT_EQ(cone.to.radius, 12.0f);
    // The argument is in degrees: the cosine of 60 degrees is 0.5.
    EXPECT_NEAR(cone_cosine(60.0f), 0.5f, 1e-6f);
    // fx sets no chance, so this is the default.
    EXPECT_EQ(cone.chance, 1.0f);

    // Two kinds of definition end as one checked kind: UnloadUpTo{5, 40} becomes an Unload with 40
    // as its second value, and plain Unload the same type with that value empty.
    const Effect up_to =
        *check_effect(pack, "warrior", enemy, fx(rc::Target{}, ek::UnloadUpTo{5.0f, 40.0f}));
    const Effect all = *check_effect(pack, "warrior", enemy, fx(rc::Target{}, ek::Unload{5.0f}));
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(up_to.kind, (EffectKind{ce::Unload{5.0f, 40.0f}}));
    EXPECT_EQ(all.kind, (EffectKind{ce::Unload{5.0f, std::nullopt}}));
    // An equal index means the same alternative of the variant, so only the optional value tells
    // the two apart.
    EXPECT_EQ(up_to.kind.index(), all.kind.index());

    const Effect extend = *check_effect(
        pack, "warrior", enemy, fx(rc::Target{}, ek::ExtendAuras{2.0f, {"rend", "zizor.hustle"}}));
    // 2 s become 60 ticks. rend is resolved through the class, zizor.hustle as it stands because
    // it holds a dot.
    EXPECT_EQ(extend.kind, (EffectKind{ce::ExtendAuras{60, {fixture::rend, fixture::hustle}}}));

    const Effect summon =
        *check_effect(pack, "warrior", caster, fx(rc::Caster{}, ek::Summon{"totem", 20.0f}));
    // 20 s become 600 ticks. The definition leaves out at_target and the distance, which come out
    // as false and 0.
    EXPECT_EQ(summon.kind, (EffectKind{ce::Summon{fixture::totem, 600, false, 0.0f}}));
}

TEST(EffectEq, SameKindAndFields) {
    EXPECT_TRUE(effect_eq(ce::ApplyAura{3}, ce::ApplyAura{3}));
    EXPECT_FALSE(effect_eq(ce::ApplyAura{3}, ce::ApplyAura{4}));
    // Both hold the id 3, so only the kind can tell them apart.
    EXPECT_FALSE(effect_eq(ce::ApplyAura{3}, ce::RemoveAura{3}));
    // Floats are compared by value and not by their bits: the two zeros differ in sign but are
    // equal.
    EXPECT_TRUE(effect_eq(ce::Damage{0.0f}, ce::Damage{-0.0f}));
    // NaN is unequal to itself, so an effect that holds one isn't even equal to a copy of itself.
    EXPECT_FALSE(effect_eq(ce::Damage{NAN}, ce::Damage{NAN}));
    EXPECT_FALSE(effect_eq(ce::Unload{5.0f, 1.0f}, ce::Unload{5.0f, std::nullopt}));
}

// What counts depends on the kind: a field that the kind doesn't use is left out, so a leftover
// value can't make equal recipients differ. The radius counts for PickedEnemy but not for Caster,
// and the third field for EnemiesInCone but not for EnemiesNearCaster.
TEST(EffectTargetEq, RadiusKindsCompareTheirRadius) {
    using K = EffectTargetKind;
    EXPECT_TRUE((EffectTarget{K::Caster, 1.0f} == EffectTarget{K::Caster, 2.0f}));
    EXPECT_FALSE((EffectTarget{K::PickedEnemy, 1.0f} == EffectTarget{K::PickedEnemy, 2.0f}));
    EXPECT_FALSE(
        (EffectTarget{K::EnemiesInCone, 1.0f, 0.5f} == EffectTarget{K::EnemiesInCone, 1.0f, 0.0f}));
    EXPECT_TRUE((EffectTarget{K::EnemiesNearCaster, 1.0f, 0.5f} ==
                 EffectTarget{K::EnemiesNearCaster, 1.0f, 0.0f}));
}

// The form follows the kind: no fields gives the bare name, a single unnamed value goes in
// parentheses, named fields go in braces. The same notation stands in messages expected above,
// such as Dash { speed: 20.0 }.
TEST(EffectKindFormat, DebugNotation) {
    // A whole float keeps its .0 here, unlike the bare numbers in messages such as "0 must be
    // positive".
    EXPECT_EQ(format_effect_kind(ce::Damage{335.0f}), "Damage(335.0)");
    EXPECT_EQ(format_effect_kind(ce::BreakFree{}), "BreakFree");
    EXPECT_EQ(format_effect_kind(ce::Leap{10.5f, true}), "Leap { distance: 10.5, back: true }");
    EXPECT_EQ(format_effect_kind(ce::RemoveControls{{Control::Stun, Control::Root}}),
              "RemoveControls([Stun, Root])");
    // Checked times are in ticks, so 120 is 4 s. An empty optional prints as None, a filled one as
    // Some with its value.
    EXPECT_EQ(format_effect_kind(ce::Interrupt{120, std::nullopt}),
              "Interrupt { lockout: 120, spent: None }");
    EXPECT_EQ(format_effect_kind(ce::Discharge{0.05f, 2}),
              "Discharge { amount: 0.05, most: Some(2) }");
    EXPECT_EQ(format_effect_kind(ce::Runes{{ce::RuneRefresh::Kind::Hasten, 60}}),
              "Runes(Hasten(60))");
}

}  // namespace effect_test
}  // namespace
}  // namespace vornhall::content
