// The input's per-press and per-frame costs: the cast checks of a spell that reaches every
// check (and passes), each of the 31 condition kinds checked once, and the binding lookup of
// a frame with every binding set, for an idle frame and for a busy one.

#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/play/input/action_keys.hpp"
#include "client/play/input/cast_attempt.hpp"
#include "client/play/input/spell_conditions.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/settings/settings_plugin.hpp"

namespace vornhall::play {
namespace {

using content::Condition;
using content::ConditionKind;
using test::MatchFixture;
using namespace test::units;
using test::effect;
namespace cm = content::checked_modifier;
namespace ce = content::checked_effect;



/// A knight out of its form, with ten auras, casting a finisher that needs the form (a
/// shift spell found last in the kit), runes, resources, a cooldown entry, the target in
/// front and in melee reach while both move, four conditions and combo points.
struct WorstCase {
    // The form aura is defined but not put on the hero, so form_aura finds nothing and form_check
    // must look for the spell that shifts into it. That search, plus pricing both the shift and
    // the finisher, is the longest way through the form step.
    WorstCase() : m(test::classes::knight) {
        const content::AuraId form = m.add_aura({}, "form");
        m.pack.auras[form].form = content::CheckedForm{};
        // Speed and crit are not modifiers that the cast checks look for, so a scan over the
        // hero's auras finds no early match here and walks through all ten.
        for (int i = 0; i < 10; ++i) {
            m.put_aura(me, m.add_aura({cm::Speed{0.1f}, cm::Crit{0.05f}}), me, 1);
        }
        for (int i = 0; i < 20; ++i) {
            m.add_spell(m.spell("filler"));
        }
        content::SpellEntry finisher = m.spell("finisher", 5.0f);
        finisher.triggers_gcd = true;
        finisher.faces_target = true;
        finisher.cost = 20.0f;
        finisher.runes = {1, 0, 0};
        finisher.forms = content::CheckedForms{content::CheckedForms::Kind::In, {form}, false};
        // form_check prices the finisher as if the hero already stood in the form, so this entry
        // replaces the plain cost. It also adds the second payment, which makes cost_check read
        // two pools instead of one.
        finisher.form_costs = {content::CheckedFormCost{
            form, std::nullopt, 20.0f,
            content::CheckedFormCost::Extra{content::ResourceKind::Energy, 5.0f}}};
        // Without an effect that scales per combo point, combo_check would return at once. With
        // it, the check goes on to the point count and the unit that holds the points.
        content::Effect scaled = effect(ce::Damage{10.0f}, content::EffectTargetKind::Target);
        scaled.per_combo_point = true;
        finisher.effects = {scaled};
        finisher.conditions = {Condition{ConditionKind::TargetHealthBelow, 0.9f},
                               Condition{ConditionKind::TargetIsEnemy},
                               Condition{ConditionKind::BehindOrHeld},
                               Condition{ConditionKind::EnemyNear, 8.0f}};
        spell = m.add_spell(finisher);
        content::SpellEntry shift = m.spell("shift", 0.0f);
        shift.target = content::Targeting::Caster;
        shift.effects = {effect(ce::ApplyAura{form}, content::EffectTargetKind::Caster)};
        // shift_spell looks through the spellbook, the opener and the innate spells before the
        // utilities, so placing the shift here makes it the last candidate found.
        m.utilities = {m.add_spell(shift)};
        m.add_unit(enemy, {2.5f, 0.0f}, 1).health = 500;
        // Resources are stored in tenths: 1000 reads as 100 units, enough for the cost of 20 from
        // the main resource and the extra 5 energy.
        m.unit(me).resource = 1000;
        m.unit(me).pools = {1000};
        m.unit(me).runes = {{protocol::RuneKind::Blood, false, 0}};
        // The finisher's entry stands behind two others, so the cooldown search passes them first.
        // Its ready tick and the end of the global cooldown, both 990, must not lie after the
        // fixture's current tick, or timing_check would refuse with NotReady.
        m.own().cooldowns = {{0, 900}, {1, 900}, {spell, 990}};
        m.own().gcd_end = 990;
        // The three points sit on the same enemy the finisher is aimed at; points on another unit
        // would be refused, as the hero has no aura that carries them over.
        m.own().fourteenth = protocol::OwnExtra{enemy, 3};
        // Both units must move for target_check to take the branch that lengthens a short range.
        m.set_moving(me);
        m.set_moving(enemy);
        kit = m.kit();
    }
    MatchFixture m;
    content::SpellId spell = 0;
    content::ResolvedBuild kit;
};

void attempt_action_worst_case(benchmark::State& state) {
    WorstCase w;
    const CastScene scene = w.m.scene(w.kit);
    // A refusal ends the checks early and would make the timing look better than the full path, so
    // one call is tried before the loop. The calls take the feedback as const and write no intent,
    // so the iterations repeat the same work.
    if (attempt_action(scene, w.m.feedback, w.spell, enemy, true)) {
        state.SkipWithError("the worst case must pass every check");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(attempt_action(scene, w.m.feedback, w.spell, enemy, true));
    }
}
BENCHMARK(attempt_action_worst_case)->Unit(benchmark::kMicrosecond);

/// A condition of each of the 31 kinds with the unit it is aimed at, each holding.
struct AllKinds {
    // Builds one scene in which 30 of the 31 conditions hold together. A new kind needs an entry
    // in the list and whatever state makes it hold, without upsetting the others.
    AllKinds() {
        const content::AuraId plain = m.add_aura({});
        const content::AuraId stun = m.add_aura({cm::Control{content::Control::Stun}});
        const content::AuraId frozen = m.add_aura({cm::Frozen{}});
        const content::AuraId stealth = m.add_aura({cm::Stealth{}});
        const content::AuraId dot = m.add_aura({cm::Periodic{30, 10.0f}});
        m.pack.auras[dot].harmful = true;
        m.pack.auras[dot].consumable = true;
        // At 5 m the enemy satisfies both distance conditions that pull in opposite directions:
        // farther than 2 m, and an enemy within 8 m.
        m.add_unit(enemy, {5.0f, 0.0f}, 1).health = 100;
        m.add_unit(ally, {0.0f, 5.0f}, 0);
        m.add_pet(pet, {1.0f, 1.0f});
        // No aura here carries Control::Root itself; the two root conditions are expected to hold
        // through the stun and frozen auras put on these units.
        for (std::uint16_t unit : {enemy, ally}) {
            m.put_aura(unit, plain, me, 4);
            m.put_aura(unit, stun, me);
            m.put_aura(unit, frozen, me);
            m.put_aura(unit, dot, me);
        }
        // The hero gets the plain and stealth auras but not the periodic one, because
        // CasterLacksAura asks for that one. Likewise stealth stays off the enemy for
        // TargetLacksAura.
        m.put_aura(me, plain, me, 7);
        m.put_aura(me, frozen, enemy);
        m.put_aura(me, stealth, me);
        // The trap's value 0 and its owner, the hero, are what the CasterHasTrap entry with id 0
        // asks for.
        m.newest.ground.push_back(protocol::GroundObject{1, protocol::ground::Trap{0}, me});
        const auto c = [](ConditionKind kind, float value = 0.0f, std::uint16_t id = 0,
                          std::uint8_t byte = 0) { return Condition{kind, value, 0.1f, id, byte}; };
        const auto root = static_cast<std::uint8_t>(content::Control::Root);
        // Friend, party and facing conditions are aimed at the ally and the rest at the enemy,
        // except PetDead, which gets no target.
        checks = {
            {c(ConditionKind::TargetHealthBelow, 0.5f), enemy},
            {c(ConditionKind::CasterHasAura, 0, plain), enemy},
            {c(ConditionKind::CasterLacksAura, 0, dot), enemy},
            {c(ConditionKind::TargetHasControl, 0, 0, root), enemy},
            {c(ConditionKind::TargetFrozen), enemy},
            {c(ConditionKind::CasterTargetHasControl, 0, 0, root), enemy},
            {c(ConditionKind::CasterTargetFrozen), enemy},
            {c(ConditionKind::TargetHasAura, 0, dot), enemy},
            {c(ConditionKind::TargetLacksAura, 0, stealth), enemy},
            {c(ConditionKind::TargetIsFriend), ally},
            {c(ConditionKind::TargetIsEnemy), enemy},
            {c(ConditionKind::BehindTarget), enemy},
            {c(ConditionKind::BehindOrHeld), enemy},
            {c(ConditionKind::TargetFacingCaster), ally},
            {c(ConditionKind::CasterStealthed), enemy},
            {c(ConditionKind::CasterOutOfCombat), enemy},
            {c(ConditionKind::TargetOutOfCombat), enemy},
            {c(ConditionKind::CasterHealthBelow, 1.5f), enemy},
            {c(ConditionKind::HasPet), enemy},
            {c(ConditionKind::PetDead), std::nullopt},
            {c(ConditionKind::CasterHasTrap, 0, 0), enemy},
            {c(ConditionKind::TargetHasDot), enemy},
            {c(ConditionKind::TargetHasConsumable), enemy},
            {c(ConditionKind::TargetIsOther), enemy},
            {c(ConditionKind::TargetInParty), ally},
            {c(ConditionKind::TargetFartherThan, 2.0f), enemy},
            {c(ConditionKind::CasterAlone, 10.0f), enemy},
            {c(ConditionKind::CasterHasNoComboPoints), enemy},
            {c(ConditionKind::EnemyNear, 8.0f), enemy},
            {c(ConditionKind::TargetHasOwnAura, 0, plain), enemy},
            {Condition{ConditionKind::TargetHealthBelowRising, 0.2f, 0.1f, plain, 3}, enemy},
        };
        m.face(ally, test::direction(270.0f));
        m.sync();
    }
    MatchFixture m;
    std::vector<std::pair<Condition, std::optional<std::uint16_t>>> checks;
};

void spell_conditions_all_kinds(benchmark::State& state) {
    AllKinds a;
    int refused = 0;
    // Passing the conditions as spans of one keeps a refusal from hiding the ones after it, so the
    // count covers the whole list.
    for (const auto& [condition, target] : a.checks) {
        refused += spell_conditions(a.m.pack, a.m.session, std::span(&condition, 1), target, me,
                                    a.m.now)
                       .has_value()
                       ? 1
                       : 0;
    }
    // NOTE: only PetDead fails (the pet lives), so every other kind is judged to its end.
    if (refused != 1) {
        state.SkipWithError("every kind but one must hold");
        return;
    }
    for (auto _ : state) {
        for (const auto& [condition, target] : a.checks) {
            benchmark::DoNotOptimize(spell_conditions(a.m.pack, a.m.session,
                                                      std::span(&condition, 1), target, me,
                                                      a.m.now));
        }
    }
    // One iteration judges the whole list, so counting its entries as items makes the reported
    // rate one per condition.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(a.checks.size()));
}
BENCHMARK(spell_conditions_all_kinds)->Unit(benchmark::kMicrosecond);

void gather_action_bindings_idle_frame(benchmark::State& state) {
    const KeyBindings bindings = default_key_bindings();
    input::ButtonInput<input::KeyCode> keys;
    // Pressed and then cleared, the key stands for one held down since an earlier frame rather
    // than a fresh press.
    keys.press(input::KeyCode::KeyW);
    keys.clear();
    const input::ButtonInput<input::MouseButton> buttons;
    const Wheel wheel;
    const ActionInputs inputs{keys, buttons, wheel};
    for (auto _ : state) {
        benchmark::DoNotOptimize(gather_action_bindings(bindings, inputs));
    }
}
BENCHMARK(gather_action_bindings_idle_frame);

void gather_action_bindings_busy_frame(benchmark::State& state) {
    const KeyBindings bindings = default_key_bindings();
    input::ButtonInput<input::KeyCode> keys;
    keys.press(input::KeyCode::ShiftLeft);
    // The clear must come between Shift and the other keys: Shift is then merely held as a
    // modifier, while the keys pressed below still count as new this frame.
    keys.clear();
    // NOTE: the social key is the last of the search order; F4 is no bindable key.
    for (input::KeyCode code : {input::KeyCode::Digit3, input::KeyCode::KeyO, input::KeyCode::F4}) {
        keys.press(code);
    }
    input::ButtonInput<input::MouseButton> buttons;
    buttons.press(input::mouse_buttons::middle);
    buttons.press(input::mouse_buttons::left);
    Wheel wheel;
    wheel.step = WheelStep::Down;
    const ActionInputs inputs{keys, buttons, wheel};
    for (auto _ : state) {
        benchmark::DoNotOptimize(gather_action_bindings(bindings, inputs));
    }
}
BENCHMARK(gather_action_bindings_busy_frame);

}  // namespace
}  // namespace vornhall::play
