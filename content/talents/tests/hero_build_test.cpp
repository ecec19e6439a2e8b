/*
 * Checks how a build's choices are validated and how class, spec and talents are merged into a
 * `ResolvedBuild` while the pack stays unchanged. Helpers make a pack from the fixture's sources
 * and look ids up by name. Tests that need other talents alter the class file first and build a
 * pack of their own; the rest share one. Most builds start from `guardian` or `mender`, the two
 * specs of class 0, and vary a few choices.
 */
#include "content/talents/hero_build.hpp"

#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"
#include "content/pack/tests/build_fixture.hpp"

namespace vornhall::content {
namespace {

using test_pack::Sources;
using test_pack::with_class;

Pack build(const Sources& sources) {
    auto pack = sources.build();
    // `ASSERT_TRUE` can't be used in a function that returns a value, so a failed build is
    // recorded here and the test goes on with an empty pack. The first failure reported is then
    // the one to read.
    EXPECT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    return pack ? std::move(*pack) : Pack{};
}

const Pack& fixture_pack() {
    // Built on first use and kept to the end of the program. It is const because the tests share
    // it, and it has to outlive every resolved build, whose unchanged auras point into it.
    static const Pack pack = build(Sources{});
    return pack;
}

SpellId spell(const Pack& pack, std::string_view name) {
    const std::optional<SpellId> id = find_spell_id(pack, name);
    EXPECT_TRUE(id.has_value()) << name;
    // The fallback 0 is an ordinary id, so after an unknown name later checks may fail about an
    // unrelated spell.
    return id.value_or(0);
}

AuraId aura(const Pack& pack, std::string_view name) {
    const std::optional<AuraId> id = find_aura_by_name(pack, name);
    EXPECT_TRUE(id.has_value()) << name;
    return id.value_or(0);
}

// The guardian spec with the first two utilities. Without an argument every row takes its first
// talent, choice 0.
HeroBuild guardian(std::array<std::uint8_t, 5> talents = {}) {
    return HeroBuild{.class_id = 0, .spec = 0, .talents = talents, .utilities = {0, 1}};
}

// The same for the class's second spec.
HeroBuild mender(std::array<std::uint8_t, 5> talents = {}) {
    return HeroBuild{.class_id = 0, .spec = 1, .talents = talents, .utilities = {0, 1}};
}

// Gives one string for success and refusal alike, so a test can compare it or print it without
// reading the error of a successful result.
std::string error_text(const std::expected<ResolvedBuild, BuildError>& result) {
    return result ? std::string("ok") : fmt_build_error(result.error());
}

TEST(ApplyBuild, GuardianSpellbookOpenerAndLists) {
    const Pack& pack = fixture_pack();
    const auto hero = apply_build(pack, guardian());
    ASSERT_TRUE(hero.has_value()) << error_text(hero);
    // The class's spells without its opener, the spec's spells, then the granted Glacier.
    std::vector<SpellId> expected;
    for (const SpellId id : pack.classes[0].spells) {
        // The opener has its own slot and is kept out of the spellbook.
        if (id != spell(pack, "warden.ambush")) {
            expected.push_back(id);
        }
    }
    expected.push_back(spell(pack, "warden.ward"));
    expected.push_back(spell(pack, "warden.shatter"));
    expected.push_back(spell(pack, "warden.glacier"));
    // Whole lists are compared, so the order counts too: class, spec, then talents.
    EXPECT_EQ(hero->spellbook, expected);
    EXPECT_EQ(hero->opener, spell(pack, "warden.ambush"));
    EXPECT_EQ(hero->utilities, (std::vector<SpellId>{pack.utilities[0], pack.utilities[1]}));
    EXPECT_EQ(hero->passives, (std::vector<AuraId>{aura(pack, "warden.pack_bond")}));
    EXPECT_EQ(hero->pet, PetId{0});
    EXPECT_NEAR(hero->stats.crit, 0.15f, 1e-6f);
    EXPECT_EQ(hero->build, guardian());
    ASSERT_EQ(hero->swaps.size(), 1u);
}

TEST(ApplyBuild, RefusalsInTheirOrder) {
    const Pack& pack = fixture_pack();
    HeroBuild no_class = guardian();
    // The fixture has one class, so position 1 is the first past the end; spec 2 below is likewise
    // just past specs 0 and 1.
    no_class.class_id = 1;
    HeroBuild no_spec = guardian();
    no_spec.spec = 2;
    HeroBuild same_utility = guardian();
    same_utility.utilities = {1, 1};
    HeroBuild past_utilities = guardian();
    // Utility 0 is accepted before 5 is refused, so the error's `value` is 1: the number accepted,
    // not the bad position.
    past_utilities.utilities = {0, 5};
    HeroBuild plain_opener = guardian();
    plain_opener.opener = spell(pack, "warden.strike");
    HeroBuild same_opener = guardian();
    // Naming the opener the class has anyway is allowed and must give the same spellbook as
    // leaving the choice empty.
    same_opener.opener = spell(pack, "warden.ambush");

    EXPECT_EQ(error_text(apply_build(pack, no_class)), "no such class");
    EXPECT_EQ(error_text(apply_build(pack, no_spec)), "no such spec");
    // Choices run from 0 to 2, so 3 is the first invalid one. The row is counted from 0 in the
    // text as well as in `value`.
    EXPECT_EQ(error_text(apply_build(pack, guardian({0, 0, 3, 0, 0}))), "no such talent in row 2");
    EXPECT_EQ(apply_build(pack, guardian({0, 0, 3, 0, 0})).error(),
              (BuildError{BuildError::Kind::NoTalent, 2}));
    EXPECT_EQ(error_text(apply_build(pack, same_utility)),
              "the utilities aren't two different ones the class can use");
    EXPECT_EQ(apply_build(pack, past_utilities).error(),
              (BuildError{BuildError::Kind::BadUtilities, 1}));
    EXPECT_EQ(error_text(apply_build(pack, plain_opener)),
              "the opener slot takes one of the build's spells from stealth");
    EXPECT_EQ(error_text(apply_build(pack, same_opener)), "ok");
    EXPECT_EQ(apply_build(pack, same_opener)->spellbook, apply_build(pack, guardian())->spellbook);
}

TEST(ApplyBuild, TalentsChangeCopiesAndLeaveThePackAsItWas) {
    const Pack& pack = fixture_pack();
    const AuraId chilled = aura(pack, "warden.chilled");
    const SpellId strike = spell(pack, "warden.strike");
    // Read before the build is applied, so that a change made to the pack's own aura would show.
    const Ticks chilled_before = pack.auras[chilled].duration;
    // Heavy Blows (strike Damage 1.2), Long Chill (chilled +2 s), Mauler (swing 1.2, 0.9),
    // Deep Frenzy (2 more doses), Ice Shard (frost bolt becomes ice shard).
    const auto hero = apply_build(pack, guardian({2, 0, 0, 2, 1}));
    ASSERT_TRUE(hero.has_value()) << error_text(hero);

    // Durations are in ticks, 30 to the second: 2 s more is 60 ticks.
    EXPECT_EQ(hero->auras[chilled]->duration, chilled_before + 60);
    EXPECT_EQ(pack.auras[chilled].duration, chilled_before);
    EXPECT_NE(hero->auras[chilled].get(), &pack.auras[chilled]);
    // Only the two auras the talents change may be copies. Every other pointer must be the address
    // of the pack's own entry, which shows that it is shared and not merely equal.
    for (std::size_t i = 0; i < pack.auras.size(); ++i) {
        if (i != chilled && i != aura(pack, "warden.frenzy")) {
            EXPECT_EQ(hero->auras[i].get(), &pack.auras[i]) << pack.auras[i].id;
        }
    }
    EXPECT_EQ(hero->auras[aura(pack, "warden.frenzy")]->max_stacks, 5);

    const auto damage = [](const SpellEntry& entry) {
        // `at` and `std::get` throw if the first effect is missing or isn't Damage, so the test
        // can't compare a wrong value.
        return std::get<checked_effect::Damage>(entry.effects.at(0).kind).amount;
    };
    // 250 x 1.2 = 300 in the hero's copy, while the pack's entry keeps 250.
    EXPECT_FLOAT_EQ(damage(hero->spells[strike]), 300.0f);
    EXPECT_FLOAT_EQ(damage(pack.spells[strike]), 250.0f);

    ASSERT_TRUE(hero->auto_attack.has_value());
    // Mauler's factors take the swing's damage from 90 to 108 and its interval from 60 ticks to
    // 54.
    EXPECT_FLOAT_EQ(hero->auto_attack->damage, 108.0f);
    EXPECT_EQ(hero->auto_attack->interval, Ticks{54});

    // The swap works on the spellbook itself: the new spell comes in and the one it replaces goes
    // out.
    EXPECT_TRUE(std::find(hero->spellbook.begin(), hero->spellbook.end(),
                          spell(pack, "warden.ice_shard")) != hero->spellbook.end());
    EXPECT_TRUE(std::find(hero->spellbook.begin(), hero->spellbook.end(),
                          spell(pack, "warden.frost_bolt")) == hero->spellbook.end());
}

TEST(ApplyBuild, NoPetWinsAndDropsThePetsSpells) {
    const Sources sources = with_class([](ClassFile& file) {
        // `NoPet` stands before `Pet` on purpose: a rule by which the last effect wins would give
        // the hero the wolf.
        file.specs[0].talents[4][2].effects = {talent_effect::NoPet{}, talent_effect::Pet{"wolf"}};
    });
    const Pack pack = build(sources);
    const auto hero = apply_build(pack, guardian({0, 0, 0, 0, 2}));
    ASSERT_TRUE(hero.has_value()) << error_text(hero);
    EXPECT_FALSE(hero->pet.has_value());
    // The pet's command goes; the class's other innate spell stays.
    EXPECT_EQ(hero->innate, (std::vector<SpellId>{spell(pack, "warden.bear_form")}));

    const auto with_pet = apply_build(pack, guardian());
    ASSERT_TRUE(with_pet.has_value());
    // With the pet, its command is there beside the class's own innate spell.
    EXPECT_EQ(with_pet->innate.size(), 2u);
}

TEST(ApplyBuild, MenderSpecPetTalentsAndChanges) {
    const Pack& pack = fixture_pack();
    // The spec has no pet until Wolf Friend gives it one; Sure Strike adds its damage last.
    const auto hero = apply_build(pack, mender({1, 1, 0, 0, 1}));
    ASSERT_TRUE(hero.has_value()) << error_text(hero);
    EXPECT_EQ(hero->pet, PetId{0});
    // The spec's innate spells come before the class's.
    EXPECT_EQ(hero->innate.front(), spell(pack, "warden.meditate"));
    EXPECT_EQ(hero->spells[spell(pack, "warden.renew")].charges, 2);
    const SpellEntry& drain = hero->spells[spell(pack, "warden.drain")];
    EXPECT_EQ(drain.cast.ticks, Ticks{120});
    EXPECT_EQ(drain.cast.landings, 4);
    // Swift Mend: 1.5 s less half a second.
    EXPECT_EQ(hero->spells[spell(pack, "warden.mend")].cast.ticks, Ticks{30});
    EXPECT_EQ(hero->auto_attack->damage, 60.0f);

    const auto striking = apply_build(pack, mender({0, 0, 0, 0, 2}));
    ASSERT_TRUE(striking.has_value());
    // Wolf Friend isn't among these talents, so the spec stays without a pet.
    EXPECT_FALSE(striking->pet.has_value());
    const std::vector<Effect>& effects = striking->spells[spell(pack, "warden.strike")].effects;
    ASSERT_EQ(effects.size(), 2u);
    // The added damage stands at index 1, behind the effect the spell already had.
    EXPECT_EQ(std::get<checked_effect::Damage>(effects[1].kind).amount, 50.0f);
}

TEST(ApplyBuild, FreeingEffectsGoFirstAndDosesClamp) {
    const Sources sources = with_class([](ClassFile& file) {
        // Strike gets an added effect here too, but a freeing one, which must land at index 0
        // instead of behind the spell's damage.
        file.specs[1].talents[4][2].effects = {talent_effect::Spell{
            "strike", spell_change::AddEffect{EffectDef{.to = recipients::Caster{},
                                                        .effect = effect_kind::BreakFree{}}}}};
        for (AuraDef& aura : file.auras) {
            if (aura.id == "frenzy") {
                // Close enough to 255 for the talent of 10 more doses to run past it.
                aura.max_stacks = 250;
            }
        }
        file.specs[0].talents[3][2].effects = {
            talent_effect::Aura{"frenzy", aura_change::MoreDoses{10}}};
        file.specs[0].talents[3][1].effects = {
            talent_effect::Aura{"frenzy", aura_change::FewerDoses{5}}};
    });
    const Pack pack = build(sources);
    const auto freeing = apply_build(pack, mender({0, 0, 0, 0, 2}));
    ASSERT_TRUE(freeing.has_value()) << error_text(freeing);
    const std::vector<Effect>& effects = freeing->spells[spell(pack, "warden.strike")].effects;
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<checked_effect::BreakFree>(effects[0].kind));

    const auto more = apply_build(pack, guardian({0, 0, 0, 2, 0}));
    ASSERT_TRUE(more.has_value()) << error_text(more);
    // 250 + 10 would be 260; the result stops at 255 and must not wrap round to 4.
    EXPECT_EQ(more->auras[aura(pack, "warden.frenzy")]->max_stacks, 255);
    const auto fewer = apply_build(pack, guardian({0, 0, 0, 1, 0}));
    ASSERT_TRUE(fewer.has_value()) << error_text(fewer);
    // 250 - 5 = 245 is within range, so nothing is clamped.
    EXPECT_EQ(fewer->auras[aura(pack, "warden.frenzy")]->max_stacks, 245);
}

TEST(ResolveHeroBuild, ChecksClassBuildAndBar) {
    const Pack& pack = fixture_pack();
    const auto base = apply_build(pack, guardian());
    ASSERT_TRUE(base.has_value());
    // The first eight spells of the build's own spellbook make a valid bar; the spellbook must
    // hold at least that many.
    std::vector<SpellId> bar(base->spellbook.begin(), base->spellbook.begin() + 8);

    EXPECT_EQ(error_text(resolve_hero_build(pack, HeroChoice{bar, guardian(), 0})), "ok");
    // The build still names class 0, but the hero's own class is 3, and that is refused before the
    // bar matters.
    EXPECT_EQ(error_text(resolve_hero_build(pack, HeroChoice{bar, guardian(), 3})),
              "no such class");
    // A class with specs needs a build; leaving it out is reported as a missing spec.
    EXPECT_EQ(error_text(resolve_hero_build(pack, HeroChoice{bar, std::nullopt, 0})),
              "no such spec");

    std::vector<SpellId> seven(bar.begin(), bar.begin() + 7);
    std::vector<SpellId> twice = bar;
    twice[7] = twice[0];
    std::vector<SpellId> stranger = bar;
    // Ice Shard comes from a swap talent that this build doesn't take, so it isn't in the
    // spellbook.
    stranger[3] = spell(pack, "warden.ice_shard");
    // Each bar breaks one rule: seven spells instead of eight, a spell used twice, and a spell the
    // build doesn't have.
    for (const auto& loadout : {seven, twice, stranger}) {
        EXPECT_EQ(error_text(resolve_hero_build(pack, HeroChoice{loadout, guardian(), 0})),
                  "that bar isn't one the build can take");
    }
}

TEST(ResolveBuildSpells, WithoutAClassOnlyTheTablesAreFilled) {
    const Pack& pack = fixture_pack();
    const ResolvedBuild none = resolve_build_spells(pack, false, 0);
    // Both tables are filled even without a class, so spells and auras can still be looked up by
    // id.
    EXPECT_EQ(none.spells.size(), pack.spells.size());
    EXPECT_EQ(none.auras.size(), pack.auras.size());
    EXPECT_TRUE(none.spellbook.empty());
    EXPECT_TRUE(none.utilities.empty());
    EXPECT_FALSE(none.opener.has_value());
    EXPECT_FALSE(none.pet.has_value());
    EXPECT_EQ(none.stats, BuildStats{});

    // A position past the last class acts like no class, although the caller says there is one:
    // the lists stay empty and no error is returned.
    const ResolvedBuild past = build_loadout(pack, true, 9);
    EXPECT_TRUE(past.spellbook.empty());
}

}  // namespace
}  // namespace vornhall::content
