// The bar's tree and its pointer side through the plugin: one fresh bar per world entry and
// none in the stands, the resets on leaving, clicks from synthetic pointer events, drags that
// swap bar slots (with the lock and in the town), the drag ghost and the innate box's cells.

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_state.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/hotbar/tests/hotbar_fixture.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/shared/bottom_bar.hpp"

namespace vornhall::play {
namespace {

using test::HotbarMatch;
using ui::PointerButton;

// Puts eight spells, s0 to s7, on bar slots 0 to 7, so that slot i starts with spells[i]. The
// match is not started here: each test calls start itself, after changing any settings, kit or
// town bar it needs. Pointer events are triggered straight on slot entities, and their effects on
// the resources can be read without running a frame.
class Interaction : public ::testing::Test {
protected:
    Interaction() {
        for (int i = 0; i < 8; ++i) {
            spells.push_back(m.match.add_spell(m.match.spell("s" + std::to_string(i))));
        }
        m.bar(spells);
        // The class name goes into a queued save, together with the spells' names.
        m.world().insert_resource(PlayingAs{"mage"});
    }

    // Wraps the payload in the pointer event that the bar's observers listen for and sends it to
    // one entity. No cursor position or hit test takes part, so the entity passed in decides which
    // slot is meant.
    template <class E>
    void pointer(E event, ecs::Entity at) {
        m.world().trigger_target(ui::Pointer<E>{{}, event}, at);
    }
    void press(SlotNumber key, PointerButton button = PointerButton::Primary) {
        pointer(ui::Press{button}, m.of<SlotIcon>(key));
    }
    void release(SlotNumber key, PointerButton button = PointerButton::Primary) {
        pointer(ui::Release{button}, m.of<SlotIcon>(key));
    }
    /// A primary drag from `from` (started on its icon) dropped on `to`.
    void drag(SlotNumber from, SlotNumber to) {
        const ecs::Entity icon = m.of<SlotIcon>(from);
        pointer(ui::Press{}, icon);
        pointer(ui::DragStart{}, icon);
        // The release lands on the target before the drop does. When the two slots differ, the
        // press and release don't add up to a click, so a drag doesn't also use a spell.
        pointer(ui::Release{}, m.of<SlotIcon>(to));
        pointer(ui::DragDrop{icon, PointerButton::Primary}, m.of<SlotIcon>(to));
        // The end goes to the icon the drag started from, after the drop, which still needs to
        // know its source.
        pointer(ui::DragEnd{}, icon);
    }
    // Queues a key event and runs one frame of no time so that the input state takes it in. The
    // key then counts as held until a call with false.
    void hold_shift(bool is_down) {
        m.res<input::PendingInput>().events.push_back(input::KeyboardInput{
            input::KeyCode::ShiftRight, {},
            is_down ? input::ButtonState::Pressed : input::ButtonState::Released});
        m.frame(0.0);
    }

    HotbarMatch m;
    std::vector<content::SpellId> spells;
};

TEST_F(Interaction, AFreshBarOnEveryWorldEntryAndNoneInTheStands) {
    m.start(AppState::Town);
    // Eight bar slots and the six cells of the innate box, numbered 8 to 13.
    ASSERT_EQ(m.count<SlotFrame>(), 14u);
    const ecs::Entity first = m.slot(0);
    EXPECT_EQ(m.count<DragGhost>(), 1u);
    // Each slot has nine labels, which makes 126 in all.
    EXPECT_EQ(m.count<KeyLabel>(), 14u * 9u);
    EXPECT_TRUE(m.is_hidden(*m.world().query<ecs::Entity, ecs::With<InnateBox>>().begin()));
    EXPECT_EQ(m.count<BottomBar>(), 2u) << "both boxes are bottom bars to keep clear of";
    m.go(AppState::Lobby);
    EXPECT_EQ(m.count<SlotFrame>(), 0u);
    m.go(AppState::Match);
    EXPECT_EQ(m.count<SlotFrame>(), 14u);
    // A different entity shows that the bar was built anew rather than kept through the lobby.
    EXPECT_NE(m.slot(0), first);

    // The bar goes first, then the seat is changed to a bystander's, so the next entry starts
    // without slots and has to decide from the new seat.
    m.go(AppState::Lobby);
    protocol::server::EnterWorld watching;
    watching.seat = protocol::BystanderSeat{};
    m.net().session->match.world = watching;
    m.go(AppState::Match);
    EXPECT_EQ(m.count<SlotFrame>(), 0u);
    EXPECT_EQ(m.count<DragGhost>(), 0u);
    // Runs the slot systems once with no bar in the world, which must leave no states behind.
    m.frame();
    EXPECT_TRUE(m.res<SlotStates>().slots.empty());
}

TEST_F(Interaction, APressAndReleaseOnOneSlotClicksIt) {
    m.start();
    press(3);
    release(3);
    // The first field is the slot being held down and the second the finished click, so this also
    // checks that the press was cleared.
    EXPECT_EQ(m.res<SlotClick>(), (SlotClick{std::nullopt, 3}));
    // No frame runs between these cases, so the click is taken back by hand.
    m.res<SlotClick>() = SlotClick{};
    press(3, PointerButton::Secondary);
    release(3, PointerButton::Secondary);
    EXPECT_EQ(m.res<SlotClick>(), SlotClick{}) << "the right button does nothing";
    press(3);
    release(5);
    EXPECT_EQ(m.res<SlotClick>(), SlotClick{}) << "across slots: no click, nothing pressed";
}

TEST_F(Interaction, ADragSwapsBarSlotsAndQueuesTheSave) {
    m.start();
    drag(2, 6);
    // Each entry is an index into the loadout: after swapping 2 and 6, position 2 holds index 6
    // and position 6 holds index 2, while the others stay put.
    EXPECT_EQ(m.res<HotbarOrder>().order, (std::vector<std::uint64_t>{0, 1, 6, 3, 4, 5, 2, 7}));
    EXPECT_EQ(m.res<SlotClick>().clicked, std::nullopt);
    EXPECT_EQ(m.res<Dragging>().slot, std::nullopt) << "the drag ended";
    // Read before the next frame, because a frame run while signed out drops the pending save.
    ASSERT_TRUE(m.res<OrderSave>().pending.has_value());
    EXPECT_EQ(m.res<OrderSave>().pending->class_name, "mage");
    EXPECT_EQ(m.res<OrderSave>().pending->loadout,
              (std::vector<std::string>{"mage.s0", "mage.s1", "mage.s6", "mage.s3", "mage.s4",
                                        "mage.s5", "mage.s2", "mage.s7"}));
    // The order changes at once, but the slots take up their new spells in the next frame.
    m.frame(0.0);
    EXPECT_EQ(m.get<Tip>(m.slot(2)), (Tip{tip::OwnSpell{spells[6]}})) << "the slots follow";

    // Cleared so that a save found below could only come from the drags that follow.
    m.res<OrderSave>().pending.reset();
    // A drop on the same slot, one from the opener's cell onto the bar and one from the bar onto
    // an innate cell: none may change the order or queue a save.
    drag(2, 2);
    drag(13, 1);
    drag(1, 9);
    EXPECT_EQ(m.res<HotbarOrder>().order, (std::vector<std::uint64_t>{0, 1, 6, 3, 4, 5, 2, 7}));
    EXPECT_FALSE(m.res<OrderSave>().pending.has_value());
    pointer(ui::DragStart{}, m.of<SlotIcon>(12));
    EXPECT_EQ(m.res<Dragging>().slot, std::nullopt) << "a utility cannot be dragged";
}

TEST_F(Interaction, TheLockNeedsEitherShift) {
    m.res<Settings>().interface.lock_action_bar = true;
    m.start();
    pointer(ui::DragStart{}, m.of<SlotIcon>(0));
    EXPECT_EQ(m.res<Dragging>().slot, std::nullopt);
    // A complete drag is tried as well, since the drop has to be refused too and not just the
    // start.
    drag(0, 1);
    EXPECT_EQ(m.res<HotbarOrder>(), HotbarOrder{});
    hold_shift(true);
    pointer(ui::DragStart{}, m.of<SlotIcon>(0));
    EXPECT_EQ(m.res<Dragging>().slot, std::optional<SlotNumber>(0));
    drag(0, 1);
    EXPECT_EQ(m.res<HotbarOrder>().order[0], 1u);
}

TEST_F(Interaction, InTheTownDropsAreTheBuildsWhileTheGhostShowsTheTownSpell) {
    // The icon is marked as loaded under handle index 5, which is the handle the ghost is expected
    // to show.
    m.world().resource<content::visuals::Visuals>().spells[spells[5]].icon = "icons/five.blp";
    m.icons->ready("icons/five.blp", 5);
    // In the town, slots 0 and 1 show spells 4 and 5 instead of the loadout's 0 and 1.
    m.res<TownBar>().spells = std::vector<content::SpellId>{spells[4], spells[5]};
    m.start(AppState::Town);
    drag(0, 1);
    EXPECT_EQ(m.res<HotbarOrder>(), HotbarOrder{});
    EXPECT_FALSE(m.res<OrderSave>().pending.has_value());

    // Slot 1 shows spells[5] here but holds spells[1] in the loadout, so the ghost's picture tells
    // which of the two was looked up.
    m.res<Dragging>().slot = 1;
    m.world().insert_resource(ui::UiScale{2.0f});
    m.res<input::InputState>().cursor_physical = glm::vec2(400.0f, 300.0f);
    m.frame(0.0);
    const ecs::Entity ghost = *m.world().query<ecs::Entity, ecs::With<DragGhost>>().begin();
    EXPECT_FALSE(m.is_hidden(ghost));
    // The physical cursor at (400, 300) is (200, 150) at a scale of 2. The ghost's corner lies 22
    // units left of and above that, at (178, 128).
    EXPECT_EQ(m.get<ui::Node>(ghost).left, ui::px(178.0f));
    EXPECT_EQ(m.get<ui::Node>(ghost).top, ui::px(128.0f));
    EXPECT_EQ(m.get<ui::ImageNode>(ghost).image, (render::Handle<render::Image>{5, 0}));
    m.res<input::InputState>().cursor_physical.reset();
    m.frame(0.0);
    EXPECT_TRUE(m.is_hidden(ghost)) << "the cursor left the window";
}

TEST_F(Interaction, LeavingTheWorldResetsTheOrderClickDragAndStates) {
    m.start();
    drag(2, 6);
    // A finished drag leaves no click and no dragged slot, so both are set by hand to give the
    // exit something to reset.
    m.res<SlotClick>() = SlotClick{4, 4};
    m.res<Dragging>().slot = 3;
    m.go(AppState::Lobby);
    EXPECT_EQ(m.res<HotbarOrder>(), HotbarOrder{});
    EXPECT_EQ(m.res<SlotClick>(), SlotClick{});
    EXPECT_EQ(m.res<Dragging>(), Dragging{});
    EXPECT_TRUE(m.res<SlotStates>().slots.empty());
}

TEST_F(Interaction, TheServersSpellListPutsTheOrderBack) {
    m.start();
    drag(0, 1);
    // The list repeats the spells already on the bar in their first order, so it is the message
    // itself that puts the order back, not a difference in its contents.
    m.world().write_message(online::ServerEvent{session::SessionEvent{
        0, protocol::ServerMessage{protocol::server::SeatedHero{std::nullopt, spells}}}});
    m.frame(0.0);
    EXPECT_EQ(m.res<HotbarOrder>(), HotbarOrder{});
}

TEST_F(Interaction, TheInnateBoxShowsTheCellsTheHeroHas) {
    // Two innate spells fill cells 8 and 9. Cells without a spell get Display::None, which also
    // takes their room out of the box.
    m.match.innate = {spells[0], spells[1]};
    m.start();
    const auto display = [&](ecs::Entity e) { return m.get<ui::Node>(e).display; };
    EXPECT_EQ(display(m.slot(8)), ui::Display::Flex);
    EXPECT_EQ(display(m.slot(9)), ui::Display::Flex);
    EXPECT_EQ(display(m.slot(10)), ui::Display::None);
    EXPECT_EQ(display(m.slot(13)), ui::Display::None) << "no opener";
    const ecs::Entity box = *m.world().query<ecs::Entity, ecs::With<InnateBox>>().begin();
    EXPECT_FALSE(m.is_hidden(box));

    // The kit is shared as const, so a change is made on a copy and put in as a whole new
    // resource.
    content::ResolvedBuild bare = m.kit;
    bare.innate.clear();
    bare.utilities.clear();
    m.world().insert_resource(Kit{std::make_shared<const content::ResolvedBuild>(bare)});
    m.frame(0.0);
    EXPECT_TRUE(m.is_hidden(box));
    // One utility is enough to bring the box back, even though its innate cells stay out of the
    // layout.
    bare.utilities = {spells[2]};
    m.world().insert_resource(Kit{std::make_shared<const content::ResolvedBuild>(bare)});
    m.frame(0.0);
    EXPECT_FALSE(m.is_hidden(box)) << "only utilities";
    EXPECT_EQ(display(m.slot(8)), ui::Display::None);
}

}  // namespace
}  // namespace vornhall::play
