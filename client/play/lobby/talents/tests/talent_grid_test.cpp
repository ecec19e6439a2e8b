// The talent grid: which cells are drawn chosen, how many entities one grid spawns, and where
// a talent's icon comes from (its visuals entry first, else the first effect with an icon).

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/talents/talents.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/tooltip.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

// The default id has no entry in the fixture's visuals, so the icon search has to go through the
// effects.
content::Talent talent_with(std::vector<content::TalentEffect> effects, std::string id = "t") {
    content::Talent talent;
    talent.id = std::move(id);
    talent.effects = std::move(effects);
    return talent;
}

// Fills all three ids whatever the kind, so the icon found tells which id the search read: 7 leads
// to cast.blp, 8 to replacing.blp, and 9 has no look at all.
content::TalentEffect effect(content::TalentEffectKind kind) {
    content::TalentEffect made;
    made.kind = kind;
    made.spell = 7;
    made.other = 8;
    made.aura = 9;
    return made;
}

class TalentIconSearch : public ::testing::Test {
protected:
    TalentIconSearch() {
        loader = std::make_shared<toolkit::test::TableIcons>();
        source.loader = loader;
        content::visuals::SpellLook cast;
        cast.icon = "cast.blp";
        visuals.spells[7] = cast;
        content::visuals::SpellLook other;
        other.icon = "replacing.blp";
        visuals.spells[8] = other;
        loader->ready("cast.blp", 1);
        loader->ready("replacing.blp", 2);
        loader->ready("talent.blp", 3);
    }
    // The sources are passed as pointers to the fixture's members, so a test can change the
    // visuals between two calls and the next search sees it.
    std::optional<render::Handle<render::Image>> icon_of(const content::Talent& talent) {
        return talent_icon(talent, TalentIcons{&icons, &source, &visuals, &waiting});
    }
    // Asks the loader directly, which gives the expected handle without going through the search
    // under test.
    std::optional<render::Handle<render::Image>> image(std::string_view path) {
        return loader->load(path).image;
    }
    std::shared_ptr<toolkit::test::TableIcons> loader;
    IconSource source;
    Icons icons;
    content::visuals::Visuals visuals;
    // Nothing in the fixture sets this back to false, so a test that needs a second reading must
    // clear it itself.
    bool waiting = false;
};

TEST_F(TalentIconSearch, EffectsWithoutIconsGiveNoneAndEffectsWithIconsWin) {
    using Kind = content::TalentEffectKind;
    // Spells 7 and 8 have ready icons, so an empty result means these kinds are passed over, not
    // that the icons are lacking.
    EXPECT_FALSE(
        icon_of(talent_with({effect(Kind::Crit), effect(Kind::Dodge), effect(Kind::Pet),
                             effect(Kind::NoPet), effect(Kind::Swing), effect(Kind::DeathRunes)})));
    EXPECT_EQ(icon_of(talent_with({effect(Kind::Crit), effect(Kind::Grant)})), image("cast.blp"));
    // Replace takes the icon of `other` (8), although `spell` (7) has a ready one too.
    EXPECT_EQ(icon_of(talent_with({effect(Kind::Replace)})), image("replacing.blp"));
    // An aura without a look yields nothing; the walk goes on.
    EXPECT_EQ(icon_of(talent_with({effect(Kind::Aura), effect(Kind::Spell)})), image("cast.blp"));
}

TEST_F(TalentIconSearch, ATriggerSkipsDamageAndTakesTheCastSpell) {
    content::TalentEffect trigger = effect(content::TalentEffectKind::Trigger);
    trigger.trigger = content::Trigger{};
    content::TriggerEffect damage;
    damage.kind = content::TriggerEffectKind::Damage;
    damage.id = 8;
    content::TriggerEffect cast;
    cast.kind = content::TriggerEffectKind::Cast;
    cast.id = 7;
    // The damage comes first and its id 8 has a ready icon, so a search that didn't skip it would
    // return replacing.blp.
    trigger.trigger->effects = {damage, cast};
    EXPECT_EQ(icon_of(talent_with({trigger})), image("cast.blp"));
}

TEST_F(TalentIconSearch, AVisualsEntryWinsEvenWhileItsImageIsLoading) {
    const content::Talent talent =
        talent_with({effect(content::TalentEffectKind::Spell)}, "mage.fire.ignite");
    visuals.talents.emplace("mage.fire.ignite", "talent.blp");
    EXPECT_EQ(icon_of(talent), image("talent.blp"));
    // This path was never made ready. The talent's Spell effect could still give cast.blp, but an
    // entry whose image is loading yields no icon for now rather than another one that would be
    // swapped later.
    visuals.talents["mage.fire.ignite"] = "loading.blp";
    EXPECT_FALSE(icon_of(talent));
    EXPECT_TRUE(waiting);
}

TEST_F(TalentIconSearch, OnlyIconsStillOnTheirWayCountAsWaiting) {
    using Kind = content::TalentEffectKind;
    visuals.talents.emplace("loading", "loading.blp");
    content::Spec spec;
    // One row with each case: an icon ready through spell 7, one still loading through the visuals
    // entry, and a Crit effect that has none. Only the second counts, hence 1.
    spec.talents = {{talent_with({effect(Kind::Spell)}), talent_with({}, "loading"),
                     talent_with({effect(Kind::Crit)})}};
    // The flag pointer is null here: counting has to work without a place to report waiting.
    const TalentIcons sources{&icons, &source, &visuals, nullptr};
    EXPECT_EQ(icons_on_their_way(spec, sources), 1u)
        << "a ready icon and no icon at all don't wait";
    loader->ready("loading.blp", 4);
    EXPECT_EQ(icons_on_their_way(spec, sources), 0u);
}

class TalentGrid : public ::testing::Test {
protected:
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    ecs::World world;
    // Every spawn hangs its rows under this one parent, so the cells of a second grid follow those
    // of the first.
    ecs::Entity parent = world.spawn();

    void spawn(std::size_t spec, const IsChosen& is_chosen, bool& missing, bool clickable = true) {
        ecs::Commands cmds(world, world.commands());
        const content::ClassEntry& warrior = pack->classes[0];
        spawn_talent_choices(ChildSpawner{parent, cmds}, is_chosen, spec, warrior, 0, clickable,
                             TalentIcons{}, missing);
        // The spawns are queued as commands, and the entities can only be counted or looked up
        // once the queue is applied.
        world.flush();
    }
    // Lists cells row by row, so with three columns the index is row * 3 + column. A parent
    // without children gives an empty list, but a row must have children, as their pointer is used
    // unchecked.
    std::vector<ecs::Entity> cells() {
        std::vector<ecs::Entity> out;
        if (const auto* rows = world.get<ecs::Children>(parent)) {
            for (const ecs::Entity row : *rows) {
                for (const ecs::Entity cell : *world.get<ecs::Children>(row)) {
                    out.push_back(cell);
                }
            }
        }
        return out;
    }
};

TEST_F(TalentGrid, ASpecOutOfRangeSpawnsNothing) {
    bool missing = false;
    const std::size_t before = world.entity_count();
    // The size is the first index past the last spec. The choice function says yes to everything,
    // so nothing but the range check can keep the grid empty.
    spawn(
        pack->classes[0].specs.size(), [](auto, auto, const auto&) { return true; }, missing);
    EXPECT_EQ(world.entity_count(), before);
    EXPECT_FALSE(missing);
}

TEST_F(TalentGrid, SpawnsFiveRowsOfThreeCellsAndDimsRowsWithoutAChoice) {
    bool missing = false;
    const std::size_t before = world.entity_count();
    // Only the first two rows have a choice (the second talent of each).
    spawn(
        0,
        [](std::size_t row, std::size_t column, const content::Talent&) {
            return row < 2 && column == 1;
        },
        missing);
    // 5 rows, then 15 cells that each bring an icon and a name: 15 * 3 = 45.
    EXPECT_EQ(world.entity_count() - before, 5u + 45u);
    // The grid was given empty icon sources, so it has to report that icons are missing.
    EXPECT_TRUE(missing);
    const std::vector<ecs::Entity> all = cells();
    ASSERT_EQ(all.size(), 15u);
    for (std::size_t at = 0; at < all.size(); ++at) {
        // True for cells 1 and 4 only: 4 / 3 is row 1 and 4 % 3 is column 1, while cell 7 is in
        // row 2, which has no choice.
        const bool chosen = at / 3 < 2 && at % 3 == 1;
        EXPECT_EQ(world.get<Carved>(all[at])->lit, chosen) << at;
        const auto& kids = *world.get<ecs::Children>(all[at]);
        ASSERT_EQ(kids.size(), 2u);
        // The dimming goes by cell: an unchosen icon is grey even in a row that has a choice, such
        // as cell 0 beside cell 1.
        EXPECT_EQ(world.get<ui::ImageNode>(kids[0])->color,
                  chosen ? ui::white : ui::srgba(0.45f, 0.45f, 0.45f, 1.0f));
        const auto* tip = world.get<Tip>(all[at]);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(*tip, (Tip{tip::Talent{0, 0, static_cast<std::uint8_t>(at / 3),
                                         static_cast<std::uint8_t>(at % 3)}}));
    }
}

TEST_F(TalentGrid, OnlyPrimaryPressesOnAClickableGridPickTheTalent) {
    // The presses below leave their pick in this resource, so it has to exist before the first
    // one.
    world.init_resource<Talents>();
    bool missing = false;
    spawn(
        0, [](auto, auto, const auto&) { return false; }, missing);
    // The second grid is not clickable. Its cells take the indexes 15 to 29, so 15 + 7 is the
    // counterpart of cell 7.
    spawn(
        0, [](auto, auto, const auto&) { return false; }, missing, false);
    const std::vector<ecs::Entity> all = cells();
    ASSERT_EQ(all.size(), 30u) << "a clickable grid, then a card's grid";
    // Index 2 is the third row, cells 6 to 8, so all[7] must pick row_two[1] and report row 2.
    const std::vector<content::Talent>& row_two = pack->classes[0].specs[0].talents[2];
    const auto child = [&](ecs::Entity cell, std::size_t at) {
        return (*world.get<ecs::Children>(cell))[at];
    };
    struct Case {
        const char* what;
        ecs::Entity target;
        ui::PointerButton button;
        std::optional<TalentPick> picked;
    };
    // A press on an icon or a name has to count for the cell around it, and the card's grid must
    // ignore such presses as well.
    const Case cases[] = {
        {"primary on a cell", all[7], ui::PointerButton::Primary,
         talent_pick::Talent{row_two[1].id, 2}},
        {"primary on an icon", child(all[6], 0), ui::PointerButton::Primary,
         talent_pick::Talent{row_two[0].id, 2}},
        {"primary on a name", child(all[8], 1), ui::PointerButton::Primary,
         talent_pick::Talent{row_two[2].id, 2}},
        {"secondary on a cell", all[7], ui::PointerButton::Secondary, std::nullopt},
        {"middle on a name", child(all[7], 1), ui::PointerButton::Middle, std::nullopt},
        {"primary on a card cell", all[15 + 7], ui::PointerButton::Primary, std::nullopt},
        {"primary on a card icon", child(all[15 + 7], 0), ui::PointerButton::Primary, std::nullopt},
    };
    for (const Case& c : cases) {
        // Without this, the pick of an earlier case would still be there when a later case expects
        // none.
        world.resource<Talents>().pick.reset();
        world.trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{c.button}}, c.target);
        world.flush();
        EXPECT_EQ(world.resource<Talents>().pick, c.picked) << c.what;
    }
    // A card's cells still carry their tooltips.
    EXPECT_NE(world.get<Tip>(all[15 + 7]), nullptr);
}

}  // namespace
}  // namespace vornhall::play
