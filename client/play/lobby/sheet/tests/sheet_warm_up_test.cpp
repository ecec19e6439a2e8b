// The build sheet in a match against the scripted game server, laid out on a 1280 × 800
// surface: the "Spells & Talents" button docked in the match corner and shown only while the
// sheet is closed before the gates open, the warm-up note wrapped within its width, only the
// hero's own spec as a card, and no button for a player watching from the stands.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/roster/tests/roster_client.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play {
namespace {

using online::test::ScriptedClient;

// Runs the real lobby and HUD systems headless against a scripted server, with input, UI layout
// and a fixed surface added by `lay_out`. The first test seats a hero, then drives the sheet by
// writing commands into `Roster` and stepping the app, following one button entity through closed,
// open, closed again and gates open. The second joins as a watcher and expects the button not to
// exist at all. `all_with` and `is_displayed` read the world between steps, so the app must be
// stepped after a command before its effect is checked.
void lay_out(ecs::App& made) {
    made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
    made.world().insert_resource(ui::UiSurface{{1280.0f, 800.0f}, 1.0f});
}

template <class Marker>
std::vector<ecs::Entity> all_with(ecs::World& world) {
    std::vector<ecs::Entity> out;
    for (const ecs::Entity entity : world.query<ecs::Entity, ecs::With<Marker>>()) {
        out.push_back(entity);
    }
    return out;
}

bool is_displayed(ecs::World& world, ecs::Entity entity) {
    // Looks at the entity's own node only, so a hidden ancestor goes unnoticed. The entity must
    // exist and carry a `Node`, because the pointer is dereferenced unchecked.
    return world.get<ui::Node>(entity)->display != ui::Display::None;
}

TEST(SheetInAMatch, ThePreparationButtonShowsInTheCornerWhileTheSheetIsClosedBeforeTheGates) {
    ScriptedClient c(online::test::stock_arena(300), lay_out);
    ASSERT_TRUE(c.enter_match());
    ecs::World& world = c.world();
    ASSERT_TRUE(c.play_until([&] { return world.resource<Editing>().place == EditPlace::WarmUp; }));
    // `std::get` throws unless the seat is a `HeroSeat`, so this test needs a scenario that puts
    // the player in as a hero.
    const auto& seat = std::get<protocol::HeroSeat>(c.app.net().session->match.world->seat);
    const content::ClassEntry& entry =
        world.resource<Content>().pack->classes[seat.build->class_id];
    const std::string seated = entry.id;
    Roster& roster = world.resource<Roster>();
    // The fetched list holds one hero whose class and spec are looked up from the seat's own
    // build, so the roster's selection can match the hero in the match.
    roster.pending_fetch = test::landed({test::hero_of(seated, entry.specs[seat.build->spec].id)});
    c.step();
    c.step();
    ASSERT_EQ(roster.selected, seated);

    const std::vector<ecs::Entity> holders = all_with<PreparationButton>(world);
    ASSERT_EQ(holders.size(), 1u);
    const ecs::Entity holder = holders[0];
    const ecs::Parent* parent = world.get<ecs::Parent>(holder);
    ASSERT_NE(parent, nullptr) << "docked";
    EXPECT_NE(world.get<hud::MatchCorner>(parent->entity), nullptr);
    EXPECT_TRUE(is_displayed(world, holder));

    roster.command = roster_command::OpenSheet{};
    c.step();
    c.step();
    EXPECT_FALSE(is_displayed(world, holder)) << "hidden while the sheet is open";
    const std::vector<ecs::Entity> notes = all_with<SheetNote>(world);
    ASSERT_EQ(notes.size(), 1u);
    const ecs::Entity note = notes[0];
    EXPECT_TRUE(is_displayed(world, note));
    EXPECT_EQ(world.get<ui::Text>(note)->value, sheet_note_text);
    // Pins the length of the text, because the width and height bounds below only mean something
    // for a note of about this length.
    EXPECT_EQ(sheet_note_text.size(), 125u);
    const ui::ComputedNode& laid_out = *world.get<ui::ComputedNode>(note);
    // The upper bound catches a note that doesn't wrap, the lower one a note squeezed into a
    // narrow column.
    EXPECT_LE(laid_out.size.x, 560.0f);
    EXPECT_GT(laid_out.size.x, 400.0f);
    EXPECT_GT(laid_out.size.y, 2 * 13.0f) << "wrapped onto more than one line";
    EXPECT_EQ(world.get<ui::TextLayout>(note)->justify, ui::Justify::Center);
    // Only the hero's own spec, as a card that takes no presses.
    const std::vector<ecs::Entity> panes = all_with<SpecPane>(world);
    ASSERT_EQ(panes.size(), 1u);
    const auto* cards = world.get<ecs::Children>(panes[0]);
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->size(), 1u);
    EXPECT_EQ(world.get<UiButton>((*cards)[0]), nullptr);

    roster.command = roster_command::CloseSheet{};
    c.step();
    c.step();
    // `holder` is still the entity found at the start: closing the sheet must show the same button
    // again, not spawn another.
    EXPECT_TRUE(is_displayed(world, holder)) << "shown again once closed";

    // Reopened on purpose, so the gates open while the sheet is up and the note has text to lose.
    roster.command = roster_command::OpenSheet{};
    c.step();
    ASSERT_TRUE(
        c.play_until([&] { return world.resource<Editing>().place == EditPlace::Nowhere; }));
    c.step();
    c.step();
    EXPECT_FALSE(is_displayed(world, holder)) << "the gates are open";
    // Passes with no note left as well; one that remains must be both hidden and emptied.
    for (const ecs::Entity left : all_with<SheetNote>(world)) {
        EXPECT_FALSE(is_displayed(world, left));
        EXPECT_EQ(world.get<ui::Text>(left)->value, "");
    }
}

TEST(SheetInAMatch, AWatcherInTheStandsGetsNoPreparationButton) {
    auto scenario = scripted::watching_scenario(scripted::builtin_pack()).build();
    ASSERT_TRUE(scenario.has_value());
    ScriptedClient c(*scenario, lay_out);
    ASSERT_TRUE(c.enter_match());
    // Gives the match interface the same two steps as above, so that an empty result isn't just a
    // button that had no time to appear.
    c.step();
    c.step();
    EXPECT_TRUE(all_with<PreparationButton>(c.world()).empty());
}

}  // namespace
}  // namespace vornhall::play
