// The sentences of effects that put auras on: the five forms, their lengths, doses and notes,
// and which of them take the effect's condition.

#include "content/describe/aura_effect.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/describe/tests/effect_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace ce = checked_effect;
namespace cm = checked_modifier;
using test::around;
using test::effect_of;
using Kind = EffectTargetKind;

/// The sentences of a test spell named `name` with `effects`, joined with a blank.
std::string told_by_named_spell(const Pack& pack, std::vector<Effect> effects,
                                std::string name = "Test") {
    SpellEntry spell = test::test_spell(std::move(effects));
    spell.name = std::move(name);
    return fmt::format(
        "{}", fmt::join(describe_effects(pack, pack_aura_lookup(pack), spell, "Mana"), " "));
}

/// An effect putting `aura` on `to`, under `when` when given.
Effect apply(AuraId aura, EffectTarget to = {}, std::optional<Condition> when = std::nullopt) {
    Effect effect = effect_of(ce::ApplyAura{aura}, to);
    effect.when = when;
    return effect;
}

const Condition stealthed{ConditionKind::CasterStealthed};

TEST(AuraApplications, ChooseTheirSentenceForm) {
    const test::EffectPack p = test::make_effect_pack();
    const EffectTarget near8 = around(Kind::EnemiesNearCaster, 8.0f);
    const EffectTarget you = around(Kind::Caster);
    Effect per_point = apply(p.stun);
    per_point.per_combo_point = true;
    const struct {
        std::vector<Effect> effects;
        std::string text;
    } cases[] = {
        // A burst is finished: no condition in front of it.
        {{apply(p.burst, {}, stealthed)},
         "After 6 sec or when dispelled, it bursts on the target for 300 Fire damage, and 150 "
         "to other enemies within 8 m."},
        {{effect_of(ce::Damage{20.0f}, near8), apply(p.burst, near8)},
         "Deals 20 Fire damage to enemies within 8 m. After 6 sec or when dispelled, it bursts "
         "on them for 300 Fire damage, and 150 to other enemies within 8 m."},
        // Another spell's aura is only named, with the effect's suffix.
        {{apply(p.frost_fever, {}, stealthed)}, "Leaves Frost Fever on the target."},
        {{per_point}, "The target is stunned for 4 sec per combo point."},
        {{[&] {
             Effect fever = apply(p.frost_fever);
             fever.per_combo_point = true;
             return fever;
         }()},
         "Leaves Frost Fever on the target per combo point."},
        // A weapon imbue tells its poisons.
        {{apply(p.imbue, you)},
         "For 3600 sec, your weapon hits apply Deadly Poison: taking 30 damage every 2 sec for "
         "12 sec."},
        // A stack the caster builds up reads from its description, once.
        {{apply(p.charge, you)},
         "Gives you an Arcane Charge, up to 3 for 10 sec: Each charge adds to Arcane Blast."},
        {{apply(p.charge, you), apply(p.charge, you)},
         "You are dealing 10% more damage for 10 sec, 2 doses."},
        {{apply(p.charge)}, "The target is dealing 10% more damage for 10 sec."},
        // The general sentence counts doses and takes the condition.
        {{apply(p.slow, near8), apply(p.slow, near8), apply(p.slow, near8)},
         "Enemies within 8 m are slowed by 50% for 6 sec, 3 doses."},
        {{apply(p.stun, {}, stealthed)}, "From stealth, the target is stunned for 4 sec."},
        // An aura with nothing to say leaves the other sentences in order.
        {{effect_of(ce::Damage{10.0f}), apply(p.silent), effect_of(ce::Heal{5.0f}, you)},
         "Deals 10 Fire damage. Heals you for 5."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(told_by_named_spell(p.pack, c.effects), c.text);
    }
}

TEST(AuraApplications, LengthsCountExtraComboPoints) {
    const test::EffectPack p = test::make_effect_pack();
    Effect kidney = apply(p.stun);
    kidney.per_combo_point = true;
    kidney.extra_points = 1;
    EXPECT_EQ(told_by_named_spell(p.pack, {kidney}),
              "The target is stunned for 4 sec, and 4 sec more per combo point.");
    kidney.extra_points = 2;
    EXPECT_EQ(told_by_named_spell(p.pack, {kidney}),
              "The target is stunned for 8 sec, and 4 sec more per combo point.");
}

TEST(AuraApplications, DamageOverTimeIsNamedUnlessTheSpellIsNamedLikeIt) {
    const test::EffectPack p = test::make_effect_pack();
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.corruption)}),
              "Corruption: the target is taking 30 damage every 1 sec for 18 sec.");
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.corruption)}, "Corruption"),
              "The target is taking 30 damage every 1 sec for 18 sec.");
    // A heal over time is never named.
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.mend)}),
              "The target is healed for 20 every 1 sec for 5 sec.");
}

TEST(AuraApplications, NotesFollowTheSentence) {
    test::EffectPack p = test::make_effect_pack();
    AuraEntry& stun = p.pack.auras[p.stun];
    stun.break_on_damage = 0;
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.stun)}),
              "The target is stunned for 4 sec. Any damage breaks the effect.");
    stun.break_on_damage = 600;
    stun.clears_dots = true;
    stun.curse = true;
    stun.single = true;
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.stun)}),
              "The target is stunned for 4 sec. Breaks after 600 damage. As it lands, every "
              "damage-over-time effect on them ends, whoever's. A curse: it takes your other curse "
              "off the target. Only one target at a time: a new one frees the last.");
    // Only one harmful aura at a time says so; on you, the cleared effects are yours.
    stun.break_on_damage.reset();
    stun.curse = false;
    stun.harmful = false;
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.stun, around(Kind::Caster))}),
              "You are stunned for 4 sec. As it lands, every damage-over-time effect on you ends, "
              "whoever's.");
}

TEST(AuraApplications, ReturningDosesAreANoteNotAPhrase) {
    const test::EffectPack p = test::make_effect_pack();
    EXPECT_EQ(told_by_named_spell(p.pack, {apply(p.returning)}),
              "The target is slowed by 30% for 10 sec. The doses left come back to you, a Chill "
              "each, when it ends or is dispelled.");
}

TEST(AuraApplications, ReadAurasThroughTheLookup) {
    const test::EffectPack p = test::make_effect_pack();
    AuraEntry longer = p.pack.auras[p.stun];
    longer.duration = 240;
    const AuraLookup auras = [&](AuraId id) -> const AuraEntry& {
        return id == p.stun ? longer : p.pack.auras[id];
    };
    const SpellEntry spell = test::test_spell({apply(p.stun)});
    EXPECT_EQ(describe_effects(p.pack, auras, spell, "Mana"),
              std::vector<std::string>{"The target is stunned for 8 sec."});
}

}  // namespace
}  // namespace vornhall::content::describe
