// A spell's effects as sentences: merging and runs, merged targets, subjects carried between
// sentences, the condition, exception and chance wrappers, and the sentence of each kind.

#include "content/describe/effects.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/describe/tests/effect_fixture.hpp"

namespace vornhall::content::describe {
namespace {

namespace ce = checked_effect;
using test::around;
using test::effect_of;
using Kind = EffectTargetKind;

/// The effect with a `when` condition.
Effect when(Effect effect, Condition condition) {
    // The parameter is a copy, so the helper changes no effect of its caller, and helpers can be
    // nested: `unless(when(...), behind)` sets both fields on one effect.
    effect.when = condition;
    return effect;
}

/// The effect with an `unless` condition.
Effect unless(Effect effect, Condition condition) {
    // A separate field from `when`, so an effect can carry a condition and an exception together.
    effect.unless = condition;
    return effect;
}

/// The effect with a chance.
Effect chance(Effect effect, float value) {
    // A share from 0 to 1: 0.25 reads as "25% of the time". The cases also pass 1.0 and 1.5, which
    // are expected to add no words.
    effect.chance = value;
    return effect;
}

/// The effect scaled by combo points, with `extra` extra points.
Effect per_point(Effect effect, std::uint8_t extra = 0) {
    // Both fields are set together, but only the first shows in the text: 40 with one extra point
    // and 60 with none still merge into "100 Fire damage per combo point".
    effect.per_combo_point = true;
    effect.extra_points = extra;
    return effect;
}

/// The sentences of a test spell with `effects`, joined with a blank.
std::string told_by_school_spell(const test::EffectPack& p, std::vector<Effect> effects,
                                 School school = School::Fire, std::string_view resource = "Mana") {
    // `test_spell` aims at an enemy, which matters for dispels, whose wording depends on the
    // spell's aim. The school given here names the damage in the sentences.
    const SpellEntry spell = test::test_spell(std::move(effects), school);
    const std::vector<std::string> sentences =
        describe_effects(p.pack, pack_aura_lookup(p.pack), spell, resource);
    // Joining hides where one string ends and the next begins, so a test that cares about the
    // split has to compare the vector itself.
    return fmt::format("{}", fmt::join(sentences, " "));
}

// Shared by the grouping and equality tests; the share 0.2 reads as "below 20% health".
const Condition below_20{ConditionKind::TargetHealthBelow, 0.2f};

TEST(EffectDescriptions, NoEffectsGiveNoSentence) {
    const test::EffectPack p = test::make_effect_pack();
    // Expects an empty list rather than a list with an empty string, which the joined form could
    // not tell apart.
    EXPECT_TRUE(
        describe_effects(p.pack, pack_aura_lookup(p.pack), test::test_spell({}), "Mana").empty());
}

// Covers what depends on neighbouring effects, so the order inside each case is part of the input.
// In the first, the hits of 40 and 60 become 100 at the place of the 40, ahead of the heal that
// stood between them. The conditional hit of 30 after a plain 50 reads "30 more" with the total of
// 80, but the total is left out where the only plain hit reaches other recipients.
TEST(EffectDescriptions, GroupsEffectsIntoSentences) {
    const test::EffectPack p = test::make_effect_pack();
    // Enemies near the target don't include the target, as the words "other enemies" tell. That is
    // why a hit on the target and the same hit with `near8` can merge without counting anyone
    // twice.
    const EffectTarget near8 = around(Kind::EnemiesNearTarget, 8.0f);
    const struct {
        // "They" needs the same recipients in the sentence right before: a change of radius from 8
        // to 10 names the enemies anew, and so does a heal standing between two sentences about
        // the same group.
        std::vector<Effect> effects;
        std::string text;
    } cases[] = {
        // Damage on the same recipients adds up at the first one's place ...
        {{effect_of(ce::Damage{40.0f}), effect_of(ce::Heal{10.0f}, around(Kind::Caster)),
          effect_of(ce::Damage{60.0f})},
         "Deals 100 Fire damage. Heals you for 10."},
        // ... but not with another chance, and extra points don't matter.
        {{chance(effect_of(ce::Damage{40.0f}), 0.5f), effect_of(ce::Damage{60.0f})},
         "50% of the time, deals 40 Fire damage. Deals 60 Fire damage."},
        {{per_point(effect_of(ce::Damage{40.0f}), 1), per_point(effect_of(ce::Damage{60.0f}))},
         "Deals 100 Fire damage per combo point."},
        // A hit on the target then the same hit around it is one sentence, in that order only.
        {{effect_of(ce::Damage{50.0f}), effect_of(ce::Damage{50.0f}, near8)},
         "Deals 50 Fire damage to the target and every other enemy within 8 m of it."},
        {{effect_of(ce::Damage{50.0f}, near8), effect_of(ce::Damage{50.0f})},
         "Deals 50 Fire damage to other enemies within 8 m of the target. Deals 50 Fire damage."},
        {{effect_of(ce::ApplyAura{p.slow}), effect_of(ce::ApplyAura{p.slow}, near8)},
         "The target and every other enemy within 8 m of it are slowed by 50% for 6 sec."},
        // A conditional hit tells what it adds to the unconditional ones.
        {{effect_of(ce::Damage{50.0f}), when(effect_of(ce::Damage{30.0f}), below_20)},
         "Deals 50 Fire damage. Against targets below 20% health, deals 30 more Fire damage (80 "
         "in all)."},
        {{when(effect_of(ce::Damage{30.0f}), below_20)},
         "Against targets below 20% health, deals 30 Fire damage."},
        {{when(effect_of(ce::Damage{30.0f}), below_20),
          effect_of(ce::Damage{50.0f}, around(Kind::EnemiesNearCaster, 8.0f))},
         "Against targets below 20% health, deals 30 Fire damage. Deals 50 Fire damage to enemies "
         "within 8 m."},
        // A second sentence about the same group of enemies calls them "they".
        {{effect_of(ce::Damage{30.0f}, around(Kind::EnemiesNearCaster, 8.0f)),
          effect_of(ce::ApplyAura{p.slow}, around(Kind::EnemiesNearCaster, 8.0f)),
          effect_of(ce::ApplyAura{p.stun}, around(Kind::EnemiesNearCaster, 10.0f))},
         "Deals 30 Fire damage to enemies within 8 m. They are slowed by 50% for 6 sec. Enemies "
         "within 10 m are stunned for 4 sec."},
        {{effect_of(ce::Damage{30.0f}, around(Kind::EnemiesNearCaster, 8.0f)),
          effect_of(ce::Heal{5.0f}),
          effect_of(ce::ApplyAura{p.slow}, around(Kind::EnemiesNearCaster, 8.0f))},
         "Deals 30 Fire damage to enemies within 8 m. Heals the target for 5. Enemies within 8 m "
         "are slowed by 50% for 6 sec."},
        // Radii are whole metres, halves to the even neighbour; amounts lose their sign.
        {{effect_of(ce::Damage{-10.0f}, around(Kind::EnemiesNearCaster, 7.5f)),
          effect_of(ce::Damage{10.0f}, around(Kind::EnemiesNearSpot, 0.4f))},
         "Deals 10 Fire damage to enemies within 8 m. Deals 10 Fire damage to enemies within 0 m "
         "of the spot."},
    };
    for (const auto& c : cases) {
        // The helper takes the effects by value, so each case's list is copied and the table can
        // stay const.
        EXPECT_EQ(told_by_school_spell(p, c.effects), c.text);
    }
}

// Checks the order of the wrappers around one sentence: the chance first, then the condition, then
// the effect, and the exception last, in front of the period. A leading wrapper also puts the
// sentence's own first letter in lower case.
TEST(EffectDescriptions, WrapsConditionsExceptionsAndChances) {
    const test::EffectPack p = test::make_effect_pack();
    const Condition frozen{ConditionKind::TargetFrozen};
    const Condition behind{ConditionKind::BehindTarget};
    const struct {
        // One effect per case, so no merging or carried subject can change the wording.
        Effect effect;
        // The interrupts show the tick scale, 30 ticks to a second: a lockout of 30 reads "for 1
        // sec", while 0 drops the lockout from the sentence altogether.
        std::string text;
    } cases[] = {
        {unless(when(effect_of(ce::Damage{40.0f}), frozen), behind),
         "Against frozen targets, deals 40 Frost damage, but not from behind."},
        {unless(effect_of(ce::Damage{40.0f}), Condition{ConditionKind::CasterStealthed}),
         "Deals 40 Frost damage, but not from stealth."},
        {chance(effect_of(ce::Damage{20.0f}), 0.25f), "25% of the time, deals 20 Frost damage."},
        {chance(when(effect_of(ce::Damage{20.0f}), frozen), 0.3f),
         "30% of the time, against frozen targets, deals 20 Frost damage."},
        {chance(effect_of(ce::Damage{20.0f}), 1.0f), "Deals 20 Frost damage."},
        {chance(effect_of(ce::Damage{20.0f}), 1.5f), "Deals 20 Frost damage."},
        // The exception goes before the sentence's period.
        {unless(effect_of(ce::Interrupt{30, std::nullopt}), behind),
         "Interrupts spellcasting and locks the target out of that school for 1 sec, but not "
         "from behind."},
        // A silence's interrupt locks nothing out, and says so by saying nothing of it.
        {effect_of(ce::Interrupt{0, std::nullopt}), "Interrupts spellcasting."},
    };
    for (const auto& c : cases) {
        // Frost is passed in place of the helper's default Fire, so the damage cases also show
        // that the school's name comes from the spell.
        EXPECT_EQ(told_by_school_spell(p, {c.effect}, School::Frost), c.text);
    }
}

// Pins the wording of the single kinds. Effects of one kind often share a case, to show how the
// sentence changes with a value or a recipient, and they stay separate sentences because their
// values or recipients differ.
TEST(EffectDescriptions, EachKindReadsAsItsSentence) {
    const test::EffectPack p = test::make_effect_pack();
    // Effects on the caster change more than the pronoun: "the target's" turns into "your", and a
    // resource gain names no recipient at all.
    const EffectTarget you = around(Kind::Caster);
    // The radius is part of the phrase for this recipient: 5 gives "if it's within 5 m, else the
    // nearest enemy".
    const EffectTarget picked = around(Kind::PickedEnemy, 5.0f);
    // With this condition a dispel takes harmful effects, although the test spell is aimed at an
    // enemy; without it the same aim means helpful ones.
    const Condition friendly{ConditionKind::TargetIsFriend};
    const struct {
        // Durations are in ticks, 30 to a second: `ExtendAuras` with 90 gives 3 sec, `BurstDots`
        // with 45 gives 1.5 sec, `Hasten` with 75 gives 2.5 sec and `Steal` with 3600 gives up to
        // 120 sec. The trap's arming time of 60 and its duration of 1800 come from the fixture and
        // read as 2 and 60 sec.
        std::vector<Effect> effects;
        // Some numbers are turned round on the way. A chain factor of 0.7 reads "30% less each
        // leap", and a lone-target factor of 1.5 reads "50% more", while 1.0 adds no sentence. A
        // ground area of radius 6 is "12 m wide". Knockback over 7.5 m is rounded to 8.
        std::string text;
    } cases[] = {
        {{effect_of(ce::Heal{300.0f}, you), per_point(effect_of(ce::Heal{30.0f}))},
         "Heals you for 300. Heals the target for 30 per combo point."},
        {{effect_of(ce::RemoveControls{{Control::Stun, Control::Root, Control::Fear}}, you)},
         "Removes stun, root and fear effects from you."},
        {{effect_of(ce::Leap{15.0f, true}, you), effect_of(ce::Leap{10.0f, false}, you)},
         "Leaps you 15 m backward. Leaps you 10 m forward."},
        {{effect_of(ce::GainResource{20.0f}, you), effect_of(ce::DrainResource{}, you),
          effect_of(ce::DrainResource{})},
         "Generates 20 runic power. Drains all your runic power. Drains all of the target's "
         "runic power."},
        {{effect_of(ce::Gain{ResourceKind::RunicPower, 10.0f}, you)}, "Generates 10 runic power."},
        {{effect_of(ce::RemoveAura{p.slow}, you)}, "Removes Slow from you."},
        // Which magic effects a dispel takes: by its condition, else by the spell's aim.
        {{effect_of(ce::Dispel{1, false, true})},
         "Removes 1 helpful magic effect from the target."},
        {{when(effect_of(ce::Dispel{2, true, true}), friendly)},
         "On an ally, removes up to 2 harmful magic effects from the target. Takes off "
         "immunities like Ice Block too."},
        {{effect_of(ce::Pull{20.0f}), effect_of(ce::Knockback{7.5f})},
         "Pulls the target to you. Knocks the target 8 m back."},
        {{effect_of(ce::ExtendAuras{90, {p.slow, p.stun}})},
         "Your Slow and Stun on every target last 3 sec longer."},
        {{effect_of(ce::BurnMana{600.0f, 1.5f}), effect_of(ce::Backlash{300.0f}),
          effect_of(ce::Leech{0.5f})},
         "Burns up to 600 mana from the target, dealing 1.5 damage for each point burned. If it "
         "hurts the target and the target survives, you take 300 damage. Heals you for 50% of "
         "the damage it deals the target."},
        {{effect_of(ce::Unload{20.0f, std::nullopt}), effect_of(ce::Unload{20.0f, 2.0f})},
         "Spends the rest of your Runic Power, dealing 20 damage to the target for each point. "
         "Spends up to 2 more runic power, dealing 20 damage to the target for each point."},
        {{effect_of(ce::ComboPoints{1}), effect_of(ce::ComboPoints{2}),
          effect_of(ce::ComboPoints{1}, picked), effect_of(ce::ComboPoints{2}, picked)},
         "Awards 1 combo point. Awards 2 combo points. Awards 1 combo point to your target if "
         "it's within 5 m, else the nearest enemy. Awards 2 combo points to your target if it's "
         "within 5 m, else the nearest enemy."},
        {{effect_of(ce::Consume{p.charge, 120.0f})},
         "Uses up Arcane Charge on the target, dealing 120 Fire damage for each dose."},
        {{effect_of(ce::CommandPet{PetCommand::Attack}),
          effect_of(ce::CommandPet{PetCommand::Follow})},
         "Sends your pet to attack the target. Calls your pet back to your side."},
        {{effect_of(ce::HealShare{1.0f}, you), effect_of(ce::HealShare{1.0f}, around(Kind::Pet)),
          effect_of(ce::HealShare{0.3f}, you), effect_of(ce::HealShare{0.3f})},
         "Heals you to full health. Heals your pet to full health. Heals you for 30% of your "
         "health. Heals the target for 30% of its health."},
        {{effect_of(ce::Teleport{0}, you)}, "Teleports you to your Freezing Trap."},
        {{effect_of(ce::DamagePerDot{60.0f}),
          effect_of(ce::DamagePerDot{60.0f}, around(Kind::EnemiesNearCaster, 8.0f))},
         "Deals 60 Fire damage to the target for each of your damage-over-time effects on it. "
         "Deals 60 Fire damage to enemies within 8 m for each of your damage-over-time effects "
         "on them."},
        {{effect_of(ce::HealPerDot{0.05f}), effect_of(ce::Spread{10.0f})},
         "Heals you 5% of your health for each of your diseases on the target. Your diseases on "
         "the target spread to every enemy within 10 m, and are renewed."},
        {{effect_of(ce::BurstDots{120}), effect_of(ce::BurstDots{45})},
         "Your diseases on the target each deal 4 sec of their damage at once. Your diseases on "
         "the target each deal 1.5 sec of their damage at once."},
        {{effect_of(ce::DamagePerOwnAura{40.0f, School::Shadow}),
          effect_of(ce::DamagePerOwnAura{40.0f, School::Holy}, you)},
         "Deals 40 more damage to the target for each of your Shadow effects on it. Deals 40 "
         "more damage to you for each of your Holy effects on you."},
        {{effect_of(ce::OwnersAura{p.haste}, around(Kind::Pet)),
          effect_of(ce::RefreshAura{p.corruption})},
         "Gives your pet your Haste. Your Corruption on the target lasts its full time again."},
        {{effect_of(ce::PayHealth{400.0f}, you),
          effect_of(ce::PayHealth{100.0f}, around(Kind::Pet))},
         "Costs you 400 health (it can't kill you). Costs your pet 100 health (it can't kill it)."},
        {{effect_of(ce::DrainMana{150.0f}), effect_of(ce::Steal{3600})},
         "Drains up to 150 mana from the target and gives it to you. Steals the newest helpful "
         "magic effect on the target: it's yours for what's left of it, up to 120 sec."},
        {{effect_of(ce::SwapHealth{}), effect_of(ce::ResetCooldown{test::fixture::ambush}, you)},
         "You and the target trade health: each is left with the share of its health the other "
         "had. Makes Ambush ready again."},
        {{effect_of(ce::Runes{{ce::RuneRefresh::Kind::RefreshAll, 0}}, you),
          effect_of(ce::Runes{{ce::RuneRefresh::Kind::RefreshOne, 0}}, you),
          effect_of(ce::Runes{{ce::RuneRefresh::Kind::Hasten, 75}}, you)},
         "Makes all your runes ready. Makes the rune with the longest to go ready. Your rune "
         "nearest to coming back comes back 2.5 sec sooner."},
        {{effect_of(ce::Chain{1, 12.0f, 0.7f, 1.0f}), effect_of(ce::Chain{2, 12.0f, 0.7f, 1.5f})},
         "Then leaps to the nearest enemy within 12 m not yet struck, once, 30% less each leap. "
         "Leaps pass over enemies held by a control that damage would break. Then leaps to the "
         "nearest enemy within 12 m not yet struck, 2 times, 30% less each leap. Leaps pass over "
         "enemies held by a control that damage would break. With no one to leap to, it strikes "
         "for 50% more."},
        {{effect_of(ce::Discharge{90.0f, std::nullopt}), effect_of(ce::Discharge{90.0f, 1}),
          effect_of(ce::Discharge{90.0f, 3})},
         "Hurls every orb of your Lightning Shield at the target too, 90 Nature damage each, "
         "using the shield up. Hurls one orb of your Lightning Shield at the target too, for 90 "
         "Nature damage. Hurls up to 3 orbs of your Lightning Shield at the target too, 90 "
         "Nature damage each."},
        {{effect_of(ce::Area{p.bare}), effect_of(ce::Trap{p.spring})},
         "Lays Bare Patch, 12 m wide for 10 sec. Throws Spring Trap there: armed after 2 sec, it "
         "waits 60 sec for the first enemy to step in."},
    };
    // Ids in the cases point into the fixture packs: `Teleport{0}` reads "Freezing Trap" because
    // that is trap 0, so reordering the fixture's records changes these sentences.
    for (const auto& c : cases) {
        // The resource is passed capitalised, yet "Generates 20 runic power" expects it in lower
        // case, and only the uncapped `Unload` keeps the capitals. `Gain` names its resource by
        // its own kind, so it doesn't depend on this argument.
        EXPECT_EQ(told_by_school_spell(p, c.effects, School::Fire, "Runic Power"), c.text);
    }
}

// A dispel without a condition takes its side from the spell's aim. Both checks use the same
// effect and change only the aim, so a difference in the text can come from nowhere else.
TEST(EffectDescriptions, DispelsOfUntargetedSpellsNameBothSides) {
    const test::EffectPack p = test::make_effect_pack();
    SpellEntry spell = test::test_spell({effect_of(ce::Dispel{1, false, true})});
    // Replaces the enemy aim that `test_spell` sets. On an ally the harmful effects are the ones
    // to remove.
    spell.target = Targeting::Ally;
    const AuraLookup auras = pack_aura_lookup(p.pack);
    // Compares the vector and not a joined text, so it also checks that there is exactly one
    // sentence.
    EXPECT_EQ(describe_effects(p.pack, auras, spell, "Mana"),
              std::vector<std::string>{"Removes 1 harmful magic effect from the target."});
    // Either side may be the target now, so the one sentence has to tell both: harmful effects
    // from an ally, helpful ones from an enemy.
    spell.target = Targeting::Any;
    EXPECT_EQ(describe_effects(p.pack, auras, spell, "Mana"),
              std::vector<std::string>{"Removes 1 magic effect from the target: harmful ones from "
                                       "an ally, helpful ones from an enemy."});
}

// The sentence of an unshackle depends on the spell's other effects. If one of them already frees
// the same recipients from roots, it tells of slows only, so roots aren't told twice.
TEST(EffectDescriptions, UnshackleSaysRootsOnlyWhenNothingElseFreesThem) {
    const test::EffectPack p = test::make_effect_pack();
    const EffectTarget you = around(Kind::Caster);
    // Kept in one variable, so that in each check below only the companion effect, or its place in
    // the list, changes.
    const Effect unshackle = effect_of(ce::Unshackle{}, you);
    // The freeing effect stands after the unshackle here, so the whole list has to be looked
    // through, not just the effects already told.
    EXPECT_EQ(told_by_school_spell(p, {unshackle, effect_of(ce::BreakFree{}, you)}),
              "Frees you from slows. Removes all stun, incapacitate, disorient, fear, horror, "
              "root, silence and slowing effects from you.");
    // Here the companion stands first, and naming `Root` alone is enough for the shorter sentence.
    EXPECT_EQ(
        told_by_school_spell(p, {effect_of(ce::RemoveControls{{Control::Root}}, you), unshackle}),
        "Removes root effects from you. Frees you from slows.");
    // Removing everything harmful covers roots too, though the effect names no control.
    EXPECT_EQ(told_by_school_spell(p, {effect_of(ce::RemoveHarmful{}, you), unshackle}),
              "Removes all harmful effects from you. Frees you from slows.");
    // Only unconditional, certain frees on the same recipients count.
    EXPECT_EQ(told_by_school_spell(p, {unshackle, when(effect_of(ce::BreakFree{}, you),
                                                       Condition{ConditionKind::CasterStealthed})}),
              "Frees you from roots and slows. From stealth, removes all stun, incapacitate, "
              "disorient, fear, horror, root, silence and slowing effects from you.");
    // The other effect frees the target and the unshackle frees the caster, so it takes nothing
    // from the unshackle's sentence.
    EXPECT_EQ(told_by_school_spell(p, {unshackle, effect_of(ce::BreakFree{})}),
              "Frees you from roots and slows. Removes all stun, incapacitate, disorient, fear, "
              "horror, root, silence and slowing effects from the target.");
    // The recipients match, but a list of only `Stun` leaves roots in place, so they must still be
    // named.
    EXPECT_EQ(
        told_by_school_spell(p, {unshackle, effect_of(ce::RemoveControls{{Control::Stun}}, you)}),
        "Frees you from roots and slows. Removes stun effects from you.");
}

// Equal summons are told once with their count: "An" or "A" for one, words for two and three, and
// digits for four. The plural only adds an "s", so "Wolfs" is the expected spelling. The verb
// follows the count, as in "lands" and "land".
TEST(EffectDescriptions, SummonsTellHowManyAndWhere) {
    const test::EffectPack p = test::make_effect_pack();
    // The fixed 600 ticks are the "20 sec" of each sentence. The defaults describe a pet that runs
    // out from the caster; `at_target` makes it land beside the target, and a distance of 2 on top
    // makes it rise 2 m away.
    const auto summon = [](PetId pet, bool at_target = false, float distance = 0.0f) {
        return effect_of(ce::Summon{pet, 600, at_target, distance});
    };
    const struct {
        // A repeated summon is how a spell asks for several pets, so the length of a run of equal
        // effects is the count.
        std::vector<Effect> effects;
        std::string text;
    } cases[] = {
        {{summon(p.infernal)}, "An Infernal runs out to attack the target for 20 sec."},
        {{summon(p.wolf), summon(p.wolf), summon(p.wolf)},
         "Three Wolfs run out to attack the target for 20 sec."},
        {{summon(p.wolf), summon(p.wolf)}, "Two Wolfs run out to attack the target for 20 sec."},
        {{summon(p.wolf, true), summon(p.wolf, true), summon(p.wolf, true), summon(p.wolf, true)},
         "4 Wolfs land beside the target and attack it for 20 sec."},
        {{summon(p.infernal, true, 2.0f)},
         "An Infernal rises 2 m from the target and goes for it, for 20 sec."},
        {{summon(p.wolf, true)}, "A Wolf lands beside the target and attacks it for 20 sec."},
        // A totem stands at your feet whatever the count; different summons stay apart.
        {{summon(p.totem), summon(p.totem)}, "Plants a Searing Totem at your feet for 20 sec."},
        {{summon(p.wolf), summon(p.infernal)},
         "A Wolf runs out to attack the target for 20 sec. An Infernal runs out to attack the "
         "target for 20 sec."},
    };
    for (const auto& c : cases) {
        // The summons here carry the default recipient, and for a totem the sentence says "at your
        // feet" without regard to it.
        EXPECT_EQ(told_by_school_spell(p, c.effects), c.text);
    }
}

// Pairs each recipient with the verb that has to follow it. Sentences such as "Enemies within 10 m
// are stunned" need both, since the phrase alone doesn't tell whether it is singular or plural.
TEST(EffectDescriptions, TargetPhrasesNameWhoIsReached) {
    const struct {
        // Only the kinds that reach around something show their radius. The cone shows its reach
        // of 12, but its third value of 0.7 doesn't appear in the text.
        EffectTarget to;
        TargetPhrase phrase;
    } cases[] = {
        {around(Kind::Target), {"the target", "is"}},
        {around(Kind::Caster), {"you", "are"}},
        {around(Kind::EnemiesNearCaster, 8.0f), {"enemies within 8 m", "are"}},
        {around(Kind::PickedEnemy, 5.0f),
         {"your target if it's within 5 m, else the nearest enemy", "is"}},
        {EffectTarget{Kind::EnemiesInCone, 12.0f, 0.7f},
         {"enemies in a cone up to 12 m in front of you", "are"}},
        {around(Kind::EnemiesNearTarget, 10.0f),
         {"other enemies within 10 m of the target", "are"}},
        {around(Kind::AlliesNearCaster, 30.0f), {"you and allies within 30 m", "are"}},
        {around(Kind::EveryoneNearCaster, 6.0f), {"everyone within 6 m", "are"}},
        {around(Kind::Pet), {"your pet", "is"}},
        {around(Kind::Ground), {"the spot", "is"}},
        {around(Kind::EnemiesNearSpot, 8.0f), {"enemies within 8 m of the spot", "are"}},
        {around(Kind::Minions), {"your demons", "are"}},
    };
    for (const auto& c : cases) {
        // Needs no pack, since a phrase is made from the recipient alone. The streamed phrase
        // tells which recipient failed.
        EXPECT_EQ(target_phrase(c.to), c.phrase) << c.phrase.phrase;
    }
}

// Changes one spell and one effect step by step, so each check builds on the fields the earlier
// ones left set; moving a check can change what it tests.
TEST(EffectDescriptions, SuffixesTellHowAnEffectScales) {
    const test::EffectPack p = test::make_effect_pack();
    const AuraLookup auras = pack_aura_lookup(p.pack);
    SpellEntry spell = test::test_spell({});
    // The spent aura belongs to the spell while the scaling belongs to the effect. A suffix about
    // spent doses needs both.
    spell.spends = p.charge;
    Effect effect = effect_of(ce::Damage{10.0f});
    // The spell spends an aura, but this effect doesn't scale by it yet, so nothing is added.
    EXPECT_EQ(effect_suffix(auras, spell, effect), "");
    // A step of 1 reads "for each" with the aura's name in the singular. The name comes from the
    // fixture's "Arcane Charge" through the lookup.
    effect.per_spent = PerSpent{Scales::Amount, 1};
    EXPECT_EQ(effect_suffix(auras, spell, effect), " for each Arcane Charge spent");
    // A step of 2 puts the number in and the name in the plural. Scaling the duration reads like
    // scaling the amount, with no word for what grows.
    effect.per_spent = PerSpent{Scales::Duration, 2};
    EXPECT_EQ(effect_suffix(auras, spell, effect), " for every 2 Arcane Charges spent");
    // A shield that grows has its own clause with a comma in front, because the suffix is put
    // behind the effect's own words.
    effect.per_spent = PerSpent{Scales::Shield, 1};
    EXPECT_EQ(effect_suffix(auras, spell, effect),
              ", its shield that much for each Arcane Charge spent");
    // Doses combine their own wording with the step: 3 gives "a dose for every 3".
    effect.per_spent = PerSpent{Scales::Doses, 3};
    EXPECT_EQ(effect_suffix(auras, spell, effect), ", a dose for every 3 Arcane Charges spent");
    // Combo points come first; without a spent aura there is nothing to scale by.
    effect.per_combo_point = true;
    // `per_spent` is still set from the step above, which is what shows that combo points win when
    // both are there.
    EXPECT_EQ(effect_suffix(auras, spell, effect), " per combo point");
    effect.per_combo_point = false;
    // Leaves `per_spent` on the effect and takes away the aura it counts.
    spell.spends.reset();
    EXPECT_EQ(effect_suffix(auras, spell, effect), "");

    // Has to be set again after the reset, or the second sentence below would lose its suffix.
    spell.spends = p.charge;
    // Two plain hits of 40 and 60 would be told as 100. The scaling set on the second one keeps
    // them apart, since a single sum couldn't tell which part grows.
    spell.effects = {effect_of(ce::Damage{40.0f}), effect_of(ce::Damage{60.0f})};
    spell.effects[1].per_spent = PerSpent{Scales::Amount, 1};
    EXPECT_EQ(describe_effects(p.pack, auras, spell, "Mana"),
              (std::vector<std::string>{"Deals 40 Fire damage.",
                                        "Deals 60 Fire damage for each Arcane Charge spent."}));
}

// Checks two comparisons: `effect_eq` looks only at the kind and its values, while `effect_def_eq`
// looks at the recipients, conditions, chance and scaling as well.
TEST(EffectEquality, ComparesWhatSentencesTell) {
    EXPECT_TRUE(effect_eq(ce::Damage{1.0f}, ce::Damage{1.0f}));
    // The amounts are equal, so only the different kind can make these unequal.
    EXPECT_FALSE(effect_eq(ce::Damage{1.0f}, ce::Heal{1.0f}));
    // Positive and negative zero have different bits but compare equal as floats, so a comparison
    // of raw bytes would fail here.
    EXPECT_TRUE(effect_eq(ce::Damage{0.0f}, ce::Damage{-0.0f}));
    // A missing limit isn't the same as any number: the first spends all that is left, the second
    // at most 1.
    EXPECT_FALSE(effect_eq(ce::Unload{1.0f, std::nullopt}, ce::Unload{1.0f, 1.0f}));
    // Kinds without values have nothing to differ in, so two of them are equal.
    EXPECT_TRUE(effect_eq(ce::BreakFree{}, ce::BreakFree{}));

    const Effect base = effect_of(ce::Damage{10.0f});
    EXPECT_TRUE(effect_def_eq(base, base));
    // Copies `base` and changes one field, so a check that fails points at the one field the
    // comparison passes over. A new field that sentences tell needs its own line below.
    const auto differs = [&](auto change) {
        Effect other = base;
        change(other);
        return !effect_def_eq(base, other);
    };
    // Extra points count in this comparison, even though hits that differ only in them are still
    // added up into one sentence.
    EXPECT_TRUE(differs([](Effect& e) { e.extra_points = 1; }));
    EXPECT_TRUE(differs([](Effect& e) { e.chance = 0.5f; }));
    EXPECT_TRUE(differs([](Effect& e) { e.per_combo_point = true; }));
    EXPECT_TRUE(differs([](Effect& e) { e.to = around(Kind::Caster); }));
    EXPECT_TRUE(differs([](Effect& e) { e.when = below_20; }));
    EXPECT_TRUE(differs([](Effect& e) { e.unless = below_20; }));
    // A default `PerSpent` still differs from none at all: whether the scaling is there matters,
    // not only its values.
    EXPECT_TRUE(differs([](Effect& e) { e.per_spent = PerSpent{}; }));
    EXPECT_TRUE(differs([](Effect& e) { e.kind = ce::Damage{11.0f}; }));

    // Radii count for the recipients that have one; conditions compare what their kind uses.
    Effect around8 = effect_of(ce::Damage{10.0f}, around(Kind::EnemiesNearCaster, 8.0f));
    // Starts as a copy of `around8`, so the radius set next is the only difference between the
    // two.
    Effect around9 = around8;
    around9.to.radius = 9.0f;
    EXPECT_FALSE(effect_def_eq(around8, around9));
    Effect spot = effect_of(ce::Damage{10.0f}, around(Kind::Ground, 1.0f));
    Effect other_spot = effect_of(ce::Damage{10.0f}, around(Kind::Ground, 2.0f));
    // The phrase for this recipient is just "the spot", so radii of 1 and 2 would read the same
    // and must not keep the effects apart.
    EXPECT_TRUE(effect_def_eq(spot, other_spot));
    Effect low = when(base, below_20);
    Effect lower = when(base, Condition{ConditionKind::TargetHealthBelow, 0.3f});
    // Both conditions are of the same kind, but their shares of 0.2 and 0.3 would be told as 20%
    // and 30%.
    EXPECT_FALSE(effect_def_eq(low, lower));
    // Stealth has no threshold, so the 0.5 is a value this kind doesn't use, and the comparison
    // below has to pass over it.
    Effect stealthed = when(base, Condition{ConditionKind::CasterStealthed, 0.5f});
    EXPECT_TRUE(effect_def_eq(stealthed, when(base, Condition{ConditionKind::CasterStealthed})));
}

}  // namespace
}  // namespace vornhall::content::describe
