// The inspect build card spawned into a bare world from records of the built-in pack: the
// identity and rating lines, builds without a spec part or with a spec the class lacks, the
// spells' origin colours and gold frames, the action bar's boxes, and the card's talent grid
// that shows tooltips but takes no presses.

#include "client/play/inspect/build_card.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/inspect/tests/inspect_fixture.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play {
namespace {

// Draws build cards into a bare world and checks the entities that come out of it. Each test makes
// a record, passes it to `spawn`, and then finds widgets again by their text, tooltip or backdrop,
// because the card hands back only its icon state and no entity ids. The lookups walk everything
// under `parent`, so a test that draws a second card first calls `despawn_descendants(parent)`;
// otherwise the old card's entities would be found too. Several checks also rely on child order: a
// spell's cell holds its box first and its name second.
class BuildCard : public ::testing::Test {
protected:
    // Declaration order matters here: `mage` and `hero` are initialised from `pack`, and `parent`
    // is spawned from `world`, so each must come after what it uses.
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    content::ClassId mage = pack->class_ids.at("mage");
    protocol::HeroChoice hero = test::fitting_hero(*pack, "mage", 0);
    ecs::World world;
    ecs::Entity parent = world.spawn();

    // Spawning only queues commands, so the flush has to come before the return; without it the
    // lookups would find nothing under `parent`. The empty last argument leaves the card without
    // an icon source.
    CardIcons spawn(const ShownBuild& shown) {
        ecs::Commands cmds(world, world.commands());
        const CardIcons found = spawn_build_card(ChildSpawner{parent, cmds}, *pack, shown, {});
        world.flush();
        return found;
    }
    // Without arguments this is a hero with no title and four absent ratings. The record is
    // resolved here, so changes a test makes to it afterwards don't touch `resolved`.
    ShownBuild live(std::optional<Title> title = std::nullopt, BracketRatings ratings = {}) {
        return test::shown_for(*pack, hero,
                               build_subject::Inspected{"Bo", std::move(title), ratings, 2});
    }
    std::vector<ecs::Entity> under() { return world.descendants(parent); }
    /// The entities under the card whose text is `value`.
    std::vector<ecs::Entity> texts(std::string_view value) {
        // The match is exact and looks at `ui::Text` only. A title is a `ui::TextSpan` child, so
        // "Bo" is found with or without one.
        std::vector<ecs::Entity> out;
        for (const ecs::Entity entity : under()) {
            const ui::Text* text = world.get<ui::Text>(entity);
            if (text != nullptr && text->value == value) {
                out.push_back(entity);
            }
        }
        return out;
    }
    ecs::Entity text(std::string_view value) {
        const std::vector<ecs::Entity> found = texts(value);
        EXPECT_FALSE(found.empty()) << "no text \"" << value << "\"";
        // A missing text fails the test but doesn't stop it, and the caller goes on with a null
        // entity. Of several matches the first in walk order is taken.
        return found.empty() ? ecs::Entity::null() : found.front();
    }
    // The entity must carry a `TextColor`, as the pointer isn't checked.
    ui::Color colour_of(ecs::Entity entity) { return world.get<ui::TextColor>(entity)->color; }
    /// The spell boxes showing `spell`, in spawn order.
    std::vector<ecs::Entity> slots(content::SpellId spell) {
        std::vector<ecs::Entity> out;
        for (const ecs::Entity entity : under()) {
            const Tip* tip = world.get<Tip>(entity);
            // The whole tip is compared, so a talent cell, whose tip is a `tip::Talent`, never
            // counts as a spell box.
            if (tip != nullptr && *tip == Tip{tip::InspectedSpell{spell}}) {
                out.push_back(entity);
            }
        }
        return out;
    }
    // Counts the action bar's boxes by their backdrop thickness, compared exactly. If the card
    // draws them with another thickness, the count drops to 0 and this number has to change with
    // it.
    std::size_t bar_boxes() {
        const std::vector<ecs::Entity> all = under();
        return static_cast<std::size_t>(std::count_if(all.begin(), all.end(), [&](ecs::Entity e) {
            const Backdrop* backdrop = world.get<Backdrop>(e);
            return backdrop != nullptr && backdrop->thickness == 22.0f;
        }));
    }
};

TEST_F(BuildCard, TheIdentityLinesOfALiveHeroAndOfALink) {
    const std::string heading = pack->classes[mage].specs[0].name + " " + pack->classes[mage].name;
    spawn(live());
    const ecs::Entity name = text("Bo");
    EXPECT_EQ(world.get<ui::TextFont>(name)->font_size, 24.0f);
    EXPECT_EQ(world.get<ecs::Children>(name), nullptr) << "no title: the name alone";
    EXPECT_EQ(world.get<ui::TextFont>(text(heading))->font_size, 15.0f);
    EXPECT_EQ(colour_of(text("Rating: 1v1 \u2014  \u00b7  2v2 \u2014  \u00b7  3v3 \u2014  \u00b7  "
                             "Solo Shuffle \u2014")),
              card_look::rating);

    world.despawn_descendants(parent);
    spawn(live(Title{"the Bold", {255, 0, 51}}, {1500, std::nullopt, 1620, 2011}));
    const ecs::Entity titled = text("Bo");
    ASSERT_NE(world.get<ecs::Children>(titled), nullptr);
    const ecs::Entity span = (*world.get<ecs::Children>(titled))[0];
    EXPECT_EQ(world.get<ui::TextSpan>(span)->value, " <the Bold>");
    // The title's colour bytes become fractions of 255: 255 gives 1.0, 0 gives 0.0 and 51 gives 51
    // / 255 = 0.2.
    EXPECT_EQ(world.get<ui::TextColor>(span)->color, ui::srgba(1.0f, 0.0f, 0.2f, 1.0f));
    EXPECT_FALSE(texts("Rating: 1v1 1500  \u00b7  2v2 \u2014  \u00b7  3v3 1620  \u00b7  "
                       "Solo Shuffle 2011")
                     .empty());

    // A link without a name in `by` is the player's own and reads "Linked by you".
    for (const auto& [by, line] : {std::pair<std::optional<std::string>, std::string>{
                                       "Cy", "Linked by Cy"},
                                   {std::nullopt, "Linked by you"}}) {
        world.despawn_descendants(parent);
        spawn(test::shown_for(*pack, hero, build_subject::Linked{by}));
        EXPECT_EQ(world.get<ui::TextFont>(text(heading))->font_size, 24.0f)
            << "the heading is the title";
        EXPECT_EQ(colour_of(text(line)), card_look::beige);
        EXPECT_TRUE(texts("Bo").empty());
    }
}

TEST_F(BuildCard, BuildsWithoutASpecOrWithASpecTheClassLacks) {
    const std::string& class_name = pack->classes[mage].name;
    protocol::HeroChoice spec_less = hero;
    // The class does have specs in the pack, so the "no specs yet" line below follows from the
    // record's absent build and not from the class entry.
    spec_less.build.reset();
    const ShownBuild shown = test::shown_for(*pack, spec_less, build_subject::Linked{});
    spawn(shown);
    EXPECT_FALSE(texts("The " + class_name + " has no specs yet.").empty());
    EXPECT_EQ(world.get<ui::TextFont>(text(class_name))->font_size, 24.0f)
        << "the class as heading";
    EXPECT_EQ(colour_of(text("Spec")), card_look::spec_spell);
    for (const content::SpellId spell : shown.resolved->spellbook) {
        // With no spec chosen, a spell's name has just two possible colours: the class colour if
        // the class entry lists the spell, else the talent colour.
        const bool is_class_spell =
            std::find(pack->classes[mage].spells.begin(), pack->classes[mage].spells.end(),
                      spell) != pack->classes[mage].spells.end();
        const ecs::Entity cell = world.get<ecs::Parent>(slots(spell).at(0))->entity;
        const ecs::Entity name = (*world.get<ecs::Children>(cell))[1];
        EXPECT_EQ(colour_of(name),
                  is_class_spell ? card_look::class_spell : card_look::talent_spell)
            << pack->spells[spell].name;
    }

    world.despawn_descendants(parent);
    ShownBuild out_of_range = live();
    // Set after `live` has resolved the build, so the spell lists are still those of spec 0 and
    // only the card's own lookup of the spec meets the bad index. It then falls back to the plain
    // class name and the "Spec" legend.
    out_of_range.build->spec = 9;
    spawn(out_of_range);
    EXPECT_FALSE(texts(class_name).empty());
    EXPECT_FALSE(texts("Spec").empty());
    EXPECT_TRUE(texts("The " + class_name + " has no specs yet.").empty());
    const auto is_talent_cell = [&](ecs::Entity e) {
        const Tip* tip = world.get<Tip>(e);
        return tip != nullptr && std::holds_alternative<tip::Talent>(tip->kind);
    };
    const std::vector<ecs::Entity> all = under();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), is_talent_cell))
        << "an empty Talents panel";

    // A class id the pack doesn't have gets no card at all.
    world.despawn_descendants(parent);
    ShownBuild unknown = live();
    unknown.class_id = 200;
    spawn(unknown);
    EXPECT_TRUE(under().empty());
}

TEST_F(BuildCard, SpellsShowTheirOriginAndTheBarsSpellsAreTrimmedInGold) {
    const ShownBuild shown = live();
    const CardIcons found = spawn(shown);
    EXPECT_TRUE(found.missing) << "no icon source: every icon is blank";
    EXPECT_FALSE(found.waiting);
    const content::ClassEntry& entry = pack->classes[mage];
    const content::Spec& spec = entry.specs[0];
    EXPECT_EQ(colour_of(text(spec.name)), card_look::spec_spell) << "the legend names the spec";
    // Guards the loop against passing without having met a spell in the spec's colour.
    bool saw_spec_spell = false;
    for (const content::SpellId spell : shown.resolved->spellbook) {
        const bool on_bar =
            std::find(shown.loadout.begin(), shown.loadout.end(), spell) != shown.loadout.end();
        const std::vector<ecs::Entity> boxes = slots(spell);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(world.get<ui::BorderColor>(boxes[0])->top,
                  on_bar ? card_look::on_bar_frame : card_look::off_bar_frame);
        const ecs::Entity icon = (*world.get<ecs::Children>(boxes[0]))[0];
        EXPECT_EQ(world.get<ui::ImageNode>(icon)->color,
                  on_bar ? ui::white : card_look::off_bar_tint);
        // The tooltip sits on the box, so the icon covering it must let the pointer through.
        EXPECT_EQ(world.get<ui::Pickable>(icon)->should_block_lower, false);
        const ui::Color expected = spell_origin_colour(entry, &spec, spell);
        // NOTE: the name is the cell's second child (a talent may share a spell's name).
        const ecs::Entity cell = world.get<ecs::Parent>(boxes[0])->entity;
        const ecs::Entity name = (*world.get<ecs::Children>(cell))[1];
        EXPECT_EQ(world.get<ui::Text>(name)->value, pack->spells[spell].name);
        EXPECT_EQ(colour_of(name), expected);
        saw_spec_spell = saw_spec_spell || expected == card_look::spec_spell;
        if (on_bar) {
            // NOTE: the bar's own box holds it again, framed black and untinted.
            ASSERT_GE(boxes.size(), 2u);
            EXPECT_EQ(world.get<ui::BorderColor>(boxes[1])->top, card_look::off_bar_frame);
        }
    }
    EXPECT_TRUE(saw_spec_spell);
    EXPECT_EQ(bar_boxes(), 2u) << "the bar, then opener, innate and utility spells";

    // A class spell that is also on the bar: class colour and a gold frame.
    const content::SpellId class_spell = shown.loadout.front();
    // The check below needs a class spell at the front of the bar; a pack that puts another kind
    // there stops the test here.
    ASSERT_NE(std::find(entry.spells.begin(), entry.spells.end(), class_spell), entry.spells.end());
    EXPECT_EQ(spell_origin_colour(entry, &spec, class_spell), card_look::class_spell);
}

TEST_F(BuildCard, ActionBarBoxesOnlyWhenTheyHoldSpells) {
    ShownBuild shown = live();
    // `resolved` points to a const build, so the test edits a copy and swaps it in.
    auto bare = std::make_shared<content::ResolvedBuild>(*shown.resolved);
    bare->opener.reset();
    bare->innate.clear();
    bare->utilities.clear();
    shown.resolved = bare;
    spawn(shown);
    EXPECT_EQ(bar_boxes(), 1u) << "only the bar's box";
    world.despawn_descendants(parent);
    // With the bar empty as well no box is left, but the "Action bar" heading stays.
    shown.loadout.clear();
    spawn(shown);
    EXPECT_EQ(bar_boxes(), 0u);
    EXPECT_FALSE(texts("Action bar").empty());
}

TEST_F(BuildCard, TheTalentGridShowsTooltipsButTakesNoPresses) {
    // Gives a press somewhere to be recorded, so that the empty `pick` below means the cell
    // ignored it.
    world.init_resource<Talents>();
    ShownBuild shown = live();
    // The index is the row and the value the chosen column: row 2 holds 2, so in that row only the
    // cell in column 2 is lit.
    shown.build->talents = {0, 1, 2, 0, 1};
    spawn(shown);
    std::size_t cells = 0;
    for (const ecs::Entity entity : under()) {
        const Tip* tip = world.get<Tip>(entity);
        const auto* talent = tip != nullptr ? std::get_if<tip::Talent>(&tip->kind) : nullptr;
        if (talent == nullptr) {
            continue;
        }
        ++cells;
        EXPECT_NE(world.get<ui::RelativeCursorPosition>(entity), nullptr);
        EXPECT_EQ(world.get<Carved>(entity)->lit,
                  shown.build->talents[talent->row] == talent->column);
        world.trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{ui::PointerButton::Primary}},
                             entity);
        EXPECT_FALSE(world.resource<Talents>().pick.has_value());
    }
    // Five rows of three columns; the count also shows that the checks in the loop ran.
    EXPECT_EQ(cells, 15u);
}

TEST(RatingLine, FourBracketsJoinedByDots) {
    // A rating of 0 is printed as a number; only an absent one becomes a dash.
    EXPECT_EQ(rating_line({std::nullopt, 1500, std::nullopt, 0}),
              "Rating: 1v1 \u2014  \u00b7  2v2 1500  \u00b7  3v3 \u2014  \u00b7  Solo Shuffle 0");
}

}  // namespace
}  // namespace vornhall::play
