// The spellbook in the whole headless client in the town, driven by synthetic pointer and key
// events: picking a spell up and placing it on the town's bar, letting go with a second entry,
// Escape or a closed sheet, drops with and without the bar's lock, the ghost under the cursor,
// the page's frames following the bar, a hero switch that defers a dirty bar, and when the
// town's bar shows nothing.

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"
#include "engine/ui/decoration.hpp"

#include "client/play/hotbar/hotbar.hpp"
#include "client/play/lobby/spellbook/tests/town_builds.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/compact.hpp"

namespace vornhall::play {
namespace {

using Bar = std::vector<content::SpellId>;
using Mode = transform::Visibility::Mode;

// Drives the page and the town's bar through pointer and key events, on top of the town fixture's
// client. The mage's saved bar is the first six of `book_spells`, so the tests use indexes 0 to 5
// for spells on the bar and 6 and 7 for spells off it.
class SpellbookInTown : public test::TownBuilds {
protected:
    Bar saved_bar() { return Bar(book_spells.begin(), book_spells.begin() + 6); }
    Mode ghost_mode() {
        const ecs::Entity ghost = s.first<Ghost>();
        EXPECT_NE(ghost, ecs::Entity::null());
        // A missing ghost is already reported by the line above; giving Hidden for it avoids
        // reading a component of the null entity.
        return ghost.is_null() ? Mode::Hidden : world().get<transform::Visibility>(ghost)->mode;
    }
    void key(input::KeyCode code, bool down = true) {
        s.send(input::KeyboardInput{code, {}, down ? input::ButtonState::Pressed
                                                   : input::ButtonState::Released});
    }
    /// Drops `dragged` onto `target` as the pointer layer reports a drag-drop.
    void drop(ecs::Entity dragged, ecs::Entity target) {
        // The event is triggered straight on the target, without a press before it. Nothing is
        // held in these tests, so they cover the drag-drop path apart from the press-and-place
        // path.
        world().trigger_target(
            ui::Pointer<ui::DragDrop>{{}, ui::DragDrop{dragged, ui::PointerButton::Primary}},
            target);
        s.frames(1);
    }
};

TEST_F(SpellbookInTown, TheSavedBarIsEditedAndShownOnTheTownBar) {
    EXPECT_EQ(book().hero, "mage");
    EXPECT_EQ(book().bar, saved_bar());
    EXPECT_EQ(town_bar().spells, saved_bar());
    EXPECT_NE(slot(7), ecs::Entity::null()) << "the bar's eight slots take drops";
    // One `Place` for each of the bar's eight slots and one per entry of the page. The slots past
    // the six spells count too, as they are there although they show none.
    EXPECT_EQ((world().query<ecs::Entity, const Place&>().count()), 8u + book_spells.size());
}

TEST_F(SpellbookInTown, PressingAnEntryThenASlotSwapsTheirSlots) {
    const Bar before = saved_bar();
    // This spell sits in slot 2 of the bar, so placing it on slot 5 must swap the two slots
    // instead of leaving it there twice.
    s.click(entry(before[2]));
    EXPECT_EQ(book().held, Place::book(before[2]));
    EXPECT_EQ(book().ghost, before[2]);
    EXPECT_EQ(ghost_mode(), Mode::Inherited) << "the ghost follows the cursor";
    s.click(slot(5));
    Bar after = before;
    std::swap(after[2], after[5]);
    EXPECT_EQ(book().bar, after);
    EXPECT_TRUE(book().dirty);
    EXPECT_FALSE(book().held);
    EXPECT_EQ(ghost_mode(), Mode::Hidden);
    EXPECT_EQ(town_bar().spells, after) << "the town's bar shows the edit";
    // Goes through the reliable messages the client has sent and decodes them. In the town an edit
    // shows at once on the bar and is stored through the account server, so no build change may be
    // among them.
    for (const std::vector<std::uint8_t>& bytes : online::test::take_reliable(*s.ends)) {
        const auto sent = protocol::decode_compact<protocol::ClientMessage>(bytes);
        EXPECT_FALSE(sent && std::holds_alternative<protocol::client::SetHeroBuild>(*sent))
            << "nothing goes to the game server in the town";
    }
}

TEST_F(SpellbookInTown, ThePressThatPlacesASpellIsNotTheBarsClickNorItsDrag) {
    const Bar before = saved_bar();
    s.click(entry(before[2]));
    ASSERT_TRUE(book().held);
    // The press and the release are sent apart here, since the test has to look at the state
    // between them, which `click` would run past.
    const glm::vec2 at = s.rect(slot(5)).center();
    s.send(input::CursorMoved{at});
    s.frames(2);
    s.send(input::MouseButtonInput{input::mouse_buttons::left, true});
    s.frames(1);
    EXPECT_FALSE(book().held) << "the press placed the spell";
    // The page and the bar both hear this press. If the bar took it as the start of a click, the
    // release would cast the spell just placed.
    EXPECT_EQ(world().resource<SlotClick>().pressed, std::nullopt)
        << "the placing press does not arm the slot's click, which would cast its spell";
    // Moved on with the button down, over another slot: the slot's own drag would begin.
    s.send(input::CursorMoved{s.rect(slot(1)).center()});
    // The button is still down and the cursor is over another slot, which would normally begin a
    // drag of the slot. The `dropped` mark set by the placing press has to prevent it.
    s.frames(3);
    EXPECT_EQ(world().resource<Dragging>().slot, std::nullopt);
    EXPECT_EQ(ghost_mode(), Mode::Hidden);
    // This is the bar's own drag ghost, a different entity from the page's `Ghost` checked above;
    // both have to stay hidden.
    const ecs::Entity bar_ghost = s.first<DragGhost>();
    ASSERT_NE(bar_ghost, ecs::Entity::null());
    EXPECT_EQ(world().get<transform::Visibility>(bar_ghost)->mode, Mode::Hidden)
        << "no second ghost follows the cursor after the spell was put down";
    s.send(input::MouseButtonInput{input::mouse_buttons::left, false});
    s.frames(2);
    Bar after = before;
    std::swap(after[2], after[5]);
    EXPECT_EQ(book().bar, after) << "the release over slot 1 moved nothing";
    EXPECT_EQ(world().resource<SlotClick>().clicked, std::nullopt);
    // The mark lasts only as long as the press that placed the spell. Left set, it would swallow
    // the next one too.
    EXPECT_FALSE(book().dropped);

    // The next press on a slot is the bar's again.
    s.send(input::MouseButtonInput{input::mouse_buttons::left, true});
    s.frames(1);
    // The cursor has not moved since the release, so it is slot 1 that this press arms.
    EXPECT_EQ(world().resource<SlotClick>().pressed, SlotNumber{1});
    s.send(input::MouseButtonInput{input::mouse_buttons::left, false});
    s.frames(2);
}

TEST_F(SpellbookInTown, AnEntryPressedTwiceOrAnotherEntryLetsGo) {
    s.click(entry(book_spells[7]));
    ASSERT_TRUE(book().held);
    // A second entry does not take over the hold: the spell is let go, and picking up the other
    // one needs a further press.
    s.click(entry(book_spells[6]));
    EXPECT_FALSE(book().held);
    EXPECT_FALSE(book().ghost);
    EXPECT_EQ(book().bar, saved_bar());
    s.click(entry(book_spells[1]));
    // The same entry pressed again ends the hold as well, and as nothing was placed the bar is not
    // marked for saving.
    s.click(entry(book_spells[1]));
    EXPECT_FALSE(book().held);
    EXPECT_FALSE(book().dirty);
}

TEST_F(SpellbookInTown, WithoutATownBarASlotTakesNothingAndTheSpellStaysHeld) {
    // With no hero played the town's bar has no spells to show, although the book still has the
    // mage's bar. The slots are still there to be clicked but must not change a bar that the
    // player can't see on them.
    world().resource<PlayingAs>().class_name.reset();
    s.frames(1);
    ASSERT_FALSE(town_bar().spells) << "no hero played";
    s.click(entry(book_spells[7]));
    s.click(slot(0));
    EXPECT_EQ(book().bar, saved_bar());
    // Unlike a press on a second entry, the refused slot leaves the spell in hand.
    EXPECT_EQ(book().held, Place::book(book_spells[7]));
    drop(entry(book_spells[6]), slot(1));
    EXPECT_EQ(book().bar, saved_bar()) << "drops are ignored too";
}

TEST_F(SpellbookInTown, DropsFollowTheBarsLock) {
    // Cut to four spells, so slots 0 to 3 are filled and slots 4 to 7 can still be hit but lie
    // past the bar.
    book().bar.resize(4);
    s.frames(1);
    const Bar four = book().bar;
    drop(slot(1), slot(6));
    EXPECT_EQ(book().bar, four) << "slot 6 is beyond a bar of four";

    world().resource<Settings>().interface.lock_action_bar = true;
    drop(slot(0), slot(3));
    EXPECT_EQ(book().bar, four) << "locked: slots move only with Shift";
    // The key needs a frame of its own before the drop, so that Shift already counts as down when
    // the drop is handled.
    key(input::KeyCode::ShiftLeft);
    s.frames(1);
    drop(slot(0), slot(3));
    // The drop that was refused a moment ago now swaps the ends: slot 0 gets the fourth spell and
    // slot 3 the first.
    EXPECT_EQ(book().bar, (Bar{four[3], four[1], four[2], four[0]}));
    key(input::KeyCode::ShiftLeft, false);
    s.frames(1);
    // Shift is up again and the lock still on. The lock guards against moving slots by accident,
    // and an entry dragged from the page is not such a move.
    drop(entry(book_spells[7]), slot(2));
    EXPECT_EQ(book().bar[2], book_spells[7]) << "an entry needs no Shift";
    EXPECT_TRUE(book().dirty);
}

TEST_F(SpellbookInTown, EscapeLetsGoOfAHeldSpellAndGoesNoFurther) {
    s.click(entry(book_spells[7]));
    ASSERT_TRUE(book().held);
    // The first Escape is used up by letting go. If it went on, the same key press would also
    // close the sheet or open the menu.
    key(input::KeyCode::Escape);
    s.frames(1);
    key(input::KeyCode::Escape, false);
    s.frames(3);
    EXPECT_FALSE(book().held);
    EXPECT_FALSE(book().ghost);
    EXPECT_TRUE(roster().sheet_open) << "the sheet did not see that Escape";
    EXPECT_FALSE(world().resource<toolkit::menu::MenuState>().open);

    // The second press finds nothing held, so it reaches the sheet.
    key(input::KeyCode::Escape);
    s.frames(1);
    key(input::KeyCode::Escape, false);
    s.frames(3);
    EXPECT_FALSE(roster().sheet_open) << "with nothing held Escape closes the sheet";
}

TEST_F(SpellbookInTown, ARightPressOrAClosedSheetLetsGo) {
    s.click(entry(book_spells[7]));
    // The right press lands on another entry than the one picked up, so it lets go wherever it
    // falls on the page and picks up nothing.
    s.click(entry(book_spells[3]), input::mouse_buttons::right);
    EXPECT_FALSE(book().held);

    s.click(entry(book_spells[7]));
    ASSERT_TRUE(book().held);
    // The sheet is closed by command and not by a key, so it is the closing itself that must end
    // the hold. A spell left in hand would also keep the saver waiting.
    roster().command = roster_command::CloseSheet{};
    s.frames(2);
    EXPECT_FALSE(book().held);
    EXPECT_FALSE(book().ghost);
    EXPECT_EQ(ghost_mode(), Mode::Hidden);
}

TEST_F(SpellbookInTown, TheGhostHidesOutsideTheWindow) {
    s.click(entry(book_spells[7]));
    ASSERT_EQ(ghost_mode(), Mode::Inherited);
    // Leaving the window hides the picture only. The hold goes on, so the ghost can come back with
    // the cursor.
    s.send(input::CursorLeft{});
    s.frames(1);
    EXPECT_EQ(ghost_mode(), Mode::Hidden);
    EXPECT_TRUE(book().held) << "still held";
}

TEST_F(SpellbookInTown, ThePageMarksTheBarsSpellsAndFollowsADrop) {
    // Reads the two signs by which an entry shows whether its spell is on the bar: the colour of
    // its frame and the tint of the icon, which is the entry's first child.
    const auto frame_look = [&](content::SpellId spell) {
        const ecs::Entity frame = entry(spell);
        const ecs::Entity icon = (*world().get<ecs::Children>(frame))[0];
        return std::pair{world().get<ui::BorderColor>(frame)->top,
                         world().get<ui::ImageNode>(icon)->color};
    };
    EXPECT_EQ(frame_look(book_spells[0]), std::pair(spellbook_look::bar_bronze, ui::white));
    EXPECT_EQ(frame_look(book_spells[7]),
              std::pair(spellbook_look::dark_frame, spellbook_look::dimmed));
    // Spell 7 is not on the bar, so it replaces spell 0 in slot 0 instead of swapping. Both
    // entries must change their look: one joins the bar and the other leaves it.
    s.click(entry(book_spells[7]));
    s.click(slot(0));
    s.frames(1);
    EXPECT_EQ(frame_look(book_spells[7]), std::pair(spellbook_look::bar_bronze, ui::white));
    EXPECT_EQ(frame_look(book_spells[0]),
              std::pair(spellbook_look::dark_frame, spellbook_look::dimmed))
        << "displaced from the bar";

    roster().command = roster_command::CloseSheet{};
    s.frames(2);
    // Closing the sheet removes the entries, so an entity kept from before is of no use after
    // reopening and has to be looked up again.
    EXPECT_EQ(entry(book_spells[0]), ecs::Entity::null());
    roster().command = roster_command::OpenSheet{};
    s.frames(3);
    EXPECT_NE(entry(book_spells[0]), ecs::Entity::null()) << "the new pane is filled";
    // Exactly one status line shows that the old pane's line went away with it and that the new
    // pane did not build two.
    EXPECT_EQ(s.count<StatusLine>(), 1u);
}

TEST_F(SpellbookInTown, SwitchingHeroesWithADirtyBarDefersIt) {
    s.click(entry(book_spells[7]));
    s.click(slot(0));
    ASSERT_TRUE(book().dirty);
    const Bar edited = book().bar;
    // The scripted answer must carry the edited bar, as the saver takes the stored loadout from
    // it. It is set up before the switch because the save goes out in the very next frame.
    account::Character saved = mage;
    saved.loadout.clear();
    for (const content::SpellId spell : edited) {
        saved.loadout.push_back(pack().spells[spell].id);
    }
    server.answer_with(account::testing::http_answer(200, test::character_json(saved)));
    roster().command = roster_command::Select{"hunter"};
    s.frames(1);
    EXPECT_EQ(book().hero, "hunter");
    // The switch puts the mage's unsaved bar aside and the saver takes it within the same frame,
    // so `deferred` is empty again and `saving_hero` tells whose bar is on its way.
    EXPECT_FALSE(book().deferred) << "taken by the saver at once";
    EXPECT_EQ(book().saving_hero, "mage");
    ASSERT_TRUE(saves_heard(1));
    EXPECT_TRUE(requests("PUT ")[0].starts_with("PUT /api/characters/mage "));
    EXPECT_NE(test::request_body(requests("PUT ")[0])
                  .find(fmt::format("\"loadout\":[\"{}\"]", fmt::join(saved.loadout, "\",\""))),
              std::string::npos);
    // The book now shows the hunter's own saved bar, with no trace of the mage's edit, its status
    // or its `dirty` mark.
    EXPECT_EQ(book().bar, spell_ids_by_name(pack(), hunter.loadout));
    EXPECT_EQ(book().status, SaveStatus{save_status::Blank{}});
    EXPECT_FALSE(book().dirty);
    EXPECT_FALSE(town_bar().spells) << "the hunter is not the hero played";
}

TEST_F(SpellbookInTown, IconsOnTheirWayShowOnceTheyAreThere) {
    // An icon source that has nothing until `ready` is called, so the test decides when an icon
    // arrives.
    auto table = std::make_shared<toolkit::test::TableIcons>();
    world().insert_resource(IconSource{table});
    world().init_resource<content::visuals::Visuals>();
    // NOTE: every spell of the page shows the same icon, so once it is there none waits.
    for (const content::SpellId spell : book_spells) {
        world().resource<content::visuals::Visuals>().spells[spell].icon = "icons/bolt.png";
    }
    // Closed and opened again so that the entries are built with the new source and icon names.
    roster().command = roster_command::CloseSheet{};
    s.frames(2);
    roster().command = roster_command::OpenSheet{};
    s.frames(3);
    const auto icon_of = [&](content::SpellId spell) {
        return world().get<ui::ImageNode>((*world().get<ecs::Children>(entry(spell)))[0])->image;
    };
    // A waiting icon is an empty image handle; the entry itself is already there.
    EXPECT_EQ(icon_of(book_spells[1]), render::Handle<render::Image>{});
    table->ready("icons/bolt.png", 7);
    s.frames(2);
    EXPECT_EQ(icon_of(book_spells[1]), (render::Handle<render::Image>{7, 0}));
    // A rebuild would make new entities, so the same entity three frames later shows that the page
    // was left alone.
    const ecs::Entity built = entry(book_spells[1]);
    s.frames(3);
    EXPECT_EQ(entry(book_spells[1]), built) << "no more rebuilds once every icon is there";
}

TEST_F(SpellbookInTown, NamesAreColouredByWhereTheSpellComesFrom) {
    const content::ClassEntry& entry_of_class = pack().classes[mage_id];
    const content::Spec& spec = entry_of_class.specs[0];
    bool saw_class = false;
    bool saw_spec = false;
    for (const content::SpellId spell : book_spells) {
        // An entry is the frame inside a cell, and the spell's name is the cell's second child,
        // next to the frame.
        const ecs::Entity cell = world().get<ecs::Parent>(entry(spell))->entity;
        const ecs::Entity name = (*world().get<ecs::Children>(cell))[1];
        const SpellOrigin origin = spell_origin(entry_of_class, &spec, spell);
        EXPECT_EQ(world().get<ui::TextColor>(name)->color, origin_colour(origin))
            << pack().spells[spell].id;
        EXPECT_EQ(world().get<ui::Text>(name)->value, pack().spells[spell].name);
        saw_class = saw_class || origin == SpellOrigin::Class;
        saw_spec = saw_spec || origin == SpellOrigin::Spec;
    }
    // Without this the loop could pass on a build whose spells come from one source alone, and the
    // colours would never be told apart.
    EXPECT_TRUE(saw_class && saw_spec) << "the build has class and spec spells";
}

class SpellbookWithoutASavedBar : public SpellbookInTown {
protected:
    // The saved loadout has a single name that the pack does not know. It is left out when the
    // names are turned into ids, so the bar has no spells at all instead of one bad slot.
    void adjust_heroes() override { mage.loadout = {"mage.no_such_spell"}; }
};

TEST_F(SpellbookWithoutASavedBar, AnUnknownSpellGivesAnEmptyBarAndNoTownBar) {
    EXPECT_TRUE(book().bar.empty());
    // An empty bar gives no town bar, not a town bar with an empty list.
    EXPECT_FALSE(town_bar().spells);
    s.click(entry(book_spells[0]));
    // Slot 0 is already past a bar of no spells, and there is no town bar to take a drop, so the
    // press places nothing.
    s.click(slot(0));
    EXPECT_TRUE(book().bar.empty()) << "nothing to drop onto";
}

TEST_F(SpellbookInTown, LeavingTheWorldClearsTheTownBar) {
    ASSERT_TRUE(town_bar().spells);
    // The message comes from the server's end of the test connection, so the client leaves by the
    // same path as in play. The check before it makes sure there was a bar to clear.
    online::test::send_server(*s.ends,
                              protocol::ServerMessage{protocol::server::LeftWorld{}}, s.app.now());
    s.frames(3);
    EXPECT_FALSE(town_bar().spells);
}

}  // namespace
}  // namespace vornhall::play
