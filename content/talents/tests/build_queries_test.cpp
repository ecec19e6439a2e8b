/*
 * Checks the queries that read a resolved build: arranging a bar, following swaps, listing
 * openers, the aura modifier test and tooltips. The first tests fill a `ResolvedBuild` by hand, so
 * each expected list follows from the ids in the test itself. The later ones resolve it from a
 * pack, either the test fixture or the built-in content, and the tooltip test takes the pack's own
 * descriptions as its baseline.
 */
#include "content/talents/build_queries.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/tests/build_fixture.hpp"

namespace vornhall::content {
namespace {

/// A resolved build of plain spells 0 to `count - 1`, none of them changed by anything.
ResolvedBuild plain_build(std::size_t count, std::vector<SpellId> spellbook) {
    ResolvedBuild resolved;
    // The table is indexed by `SpellId`, so `count` must be greater than every id whose entry a
    // test touches.
    resolved.spells.resize(count);
    resolved.spellbook = std::move(spellbook);
    return resolved;
}

using Slots = std::vector<std::optional<SpellId>>;

TEST(ArrangeLoadout, KeepsFirstOfTwiceSavedAndFillsFromCandidates) {
    const ResolvedBuild resolved = plain_build(12, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The bar leaves spells 5 and 9 of the spellbook unused; 5 comes first there, so it fills the
    // repeated slot.
    const Slots saved = {1, 2, 3, 4, 2, 6, 7, 8};
    // Slot 5 repeats slot 2's spell; it takes the first candidate not on the bar.
    EXPECT_EQ(arrange_loadout(resolved, saved, {}), (std::vector<SpellId>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Preferred spells are tried before the spellbook's order, but they must be in the spellbook:
    // 11 has an entry in the table and is still passed over, then 9 wins over 5.
    const std::vector<SpellId> preferred = {11, 9};
    EXPECT_EQ(arrange_loadout(resolved, saved, preferred),
              (std::vector<SpellId>{1, 2, 3, 4, 9, 6, 7, 8}));
}

TEST(ArrangeLoadout, SwappedSpellShowsAsItsReplacement) {
    ResolvedBuild resolved = plain_build(12, {1, 10, 3});
    resolved.swaps = {{2, 10}};
    // Slot 1 holds 2, which the swap turns into 10. The empty slot 0 then gets 1, the one
    // spellbook spell not on the bar yet.
    const Slots saved = {std::nullopt, 2, 3};
    EXPECT_EQ(arrange_loadout(resolved, saved, {}), (std::vector<SpellId>{1, 10, 3}));
}

TEST(ArrangeLoadout, EmptyBarTakesTheSpellbookInOrder) {
    const ResolvedBuild resolved = plain_build(6, {5, 3, 1, 2, 4});
    // Five known spells give a bar of five: nothing pads the result.
    EXPECT_EQ(arrange_loadout(resolved, {}, {}), (std::vector<SpellId>{5, 3, 1, 2, 4}));
}

TEST(SwapPartner, WalksBackToTheRootAndForwardToTheSpellbook) {
    ResolvedBuild resolved = plain_build(8, {3, 5});
    // The pairs form the chain 1 to 2 to 3 and the separate pair 4 to 5. From 2 the walk goes back
    // to 1, then forward to 3, the spell the hero has.
    resolved.swaps = {{1, 2}, {2, 3}, {4, 5}};
    EXPECT_EQ(swap_partner(resolved, 1), SpellId{3});
    EXPECT_EQ(swap_partner(resolved, 2), SpellId{3});
    EXPECT_EQ(swap_partner(resolved, 4), SpellId{5});
    // Spell 3 is itself the one in the spellbook and 7 is in no pair, so neither has a partner.
    EXPECT_EQ(swap_partner(resolved, 3), std::nullopt);
    EXPECT_EQ(swap_partner(resolved, 7), std::nullopt);

    // A cycle ends the walk back after as many steps as there are pairs.
    resolved.swaps = {{1, 2}, {2, 1}};
    // Two pairs allow two steps back from 1: to 2, then to 1 again. The walk forward from there
    // finds 2 in the spellbook.
    resolved.spellbook = {2};
    EXPECT_EQ(swap_partner(resolved, 1), SpellId{2});
}

TEST(OpenerChoices, CurrentOpenerFirstThenStealthSpells) {
    ResolvedBuild resolved = plain_build(4, {0, 1, 2});
    resolved.spells[2].conditions = {Condition{ConditionKind::CasterStealthed}};
    // Spell 3 needs stealth as well but isn't in the spellbook, so it is listed only once it is
    // the current opener.
    resolved.spells[3].conditions = {Condition{ConditionKind::CasterStealthed}};
    EXPECT_EQ(opener_choices(resolved), (std::vector<SpellId>{2}));
    resolved.opener = 3;
    EXPECT_EQ(opener_choices(resolved), (std::vector<SpellId>{3, 2}));
}

TEST(SpellAuraModifierTest, DamageHealingAndCountingAuras) {
    const auto pack = test_pack::Sources{}.build();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    const ResolvedBuild resolved = build_loadout(*pack, true, 0);
    const auto test = [&](std::string_view name) {
        // `value()` throws on an unknown name, so a misspelt spell fails the test instead of
        // passing as a false result.
        return spell_aura_modifier_test(resolved, *pack, find_spell_id(*pack, name).value());
    };
    EXPECT_TRUE(test("warden.strike"));      // Damage
    EXPECT_TRUE(test("warden.mend"));        // Heal
    EXPECT_TRUE(test("warden.consecrate"));  // an area whose aura deals damage over time
    EXPECT_FALSE(test("warden.tar_trap"));   // a trap
    EXPECT_FALSE(test("warden.bear_form"));  // a form with no counting modifier
    EXPECT_FALSE(test("zizor.sprint"));      // an aura of speed
}

TEST(DescribeBuildSpell, TalentChangesShowInTheTooltip) {
    std::expected<Pack, ContentError> pack = assemble_builtin_content();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    const auto spell = [&](std::string_view name) { return find_spell_id(*pack, name).value(); };
    const auto body = [&](const ResolvedBuild& build, std::string_view name) {
        // A failed description gives its error text, which then shows up in the failed comparison.
        const auto text = describe_build_spell(*pack, build, spell(name));
        return text ? text->text : text.error();
    };
    // Fire: Pyromaniac (Pyroblast deals 15% more) or Long Burn (Combustion lasts 2 sec longer).
    HeroBuild fire{.class_id = find_class_by_name(*pack, "mage").value(),
                   .spec = 0,
                   .talents = {1, 0, 0, 0, 0},
                   .utilities = {0, 1},
                   .opener = std::nullopt};
    const auto pyromaniac = apply_build(*pack, fire);
    ASSERT_TRUE(pyromaniac.has_value()) << fmt_build_error(pyromaniac.error());
    // Only row 3 differs between the two builds, so Long Burn takes the place of Pyromaniac, which
    // is choice 0 of that row. The second build's Pyroblast must therefore read as it does in the
    // pack.
    fire.talents[3] = 2;
    const auto long_burn = apply_build(*pack, fire);
    ASSERT_TRUE(long_burn.has_value()) << fmt_build_error(long_burn.error());

    const std::string pyroblast =
        describe::describe_spell_by_id(*pack, spell("mage.pyroblast"))->text;
    EXPECT_TRUE(pyroblast.starts_with("Deals 820 Fire damage.")) << pyroblast;
    // 820 x 1.15 = 943.
    EXPECT_TRUE(body(*pyromaniac, "mage.pyroblast").starts_with("Deals 943 Fire damage."))
        << body(*pyromaniac, "mage.pyroblast");
    EXPECT_EQ(body(*long_burn, "mage.pyroblast"), pyroblast);

    // The aura a spell puts on is read from the build too.
    const std::string combustion =
        describe::describe_spell_by_id(*pack, spell("mage.combustion"))->text;
    EXPECT_TRUE(combustion.starts_with("You are at +100% crit chance for 10 sec.")) << combustion;
    EXPECT_EQ(body(*pyromaniac, "mage.combustion"), combustion);
    // 10 sec and the talent's 2 make 12. The duration belongs to the aura, so the text has to come
    // from the build's changed copy of it and not from the pack's entry.
    EXPECT_TRUE(
        body(*long_burn, "mage.combustion").starts_with("You are at +100% crit chance for 12 sec."))
        << body(*long_burn, "mage.combustion");

    // Everything else of the tooltip comes from the build's copy as well.
    const auto fireball = describe_build_spell(*pack, *pyromaniac, spell("mage.fireball"));
    ASSERT_TRUE(fireball.has_value()) << fireball.error();
    // The whole descriptions are compared, not just their `text`.
    EXPECT_EQ(*fireball, *describe::describe_spell_by_id(*pack, spell("mage.fireball")));
}

TEST(DescribeBuildSpell, ASpellOutsideTheBuildIsAnError) {
    std::expected<Pack, ContentError> pack = assemble_builtin_content();
    ASSERT_TRUE(pack.has_value()) << fmt_content_error(pack.error());
    const ResolvedBuild build = build_loadout(*pack, true, 0);
    // The build copies every spell of the pack, so the pack's size is the first id past the end of
    // both tables.
    const auto outside = static_cast<SpellId>(pack->spells.size());
    EXPECT_EQ(describe_build_spell(*pack, build, outside),
              std::unexpected(fmt::format("spell {} isn't one of the build's spells", outside)));
    // A default build has no spells at all, so even id 0 is refused although the pack has a spell
    // there: the build's table decides.
    EXPECT_EQ(describe_build_spell(*pack, ResolvedBuild{}, 0),
              std::unexpected(std::string("spell 0 isn't one of the build's spells")));
}

}  // namespace
}  // namespace vornhall::content
