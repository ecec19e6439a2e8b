/*
 * Drives the window plugin through whole frames and checks which windows are asked to close or
 * confirm. Tests press keys straight into InputState or queue pointer events, run app.update() and
 * compare the EventLog, which observers fill with Dismiss and Confirm events, and often the
 * presses still visible to later systems. The key tests build a fresh App for each case, with
 * MenuState deciding whether windows may have the keys. The popover tests share a fixture with
 * real layout and picking, because there a press is judged by where the boxes lie. The choice of
 * the topmost window is also tested alone.
 */
#include "client/toolkit/window.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::toolkit {
namespace {
namespace window_test {

using namespace ecs;
using input::KeyCode;
using input::NamedKey;
using Mode = transform::Visibility::Mode;

/// The window events triggered, as "dismiss N" / "confirm N" by window number.
struct EventLog {
    // The position in this list is the number in the log. A window spawned late holds a null
    // entity here until its frame comes, which keeps the numbers in step with the case table.
    std::vector<Entity> windows;
    std::vector<std::string> lines;
};

// A target that was not registered is logged as unknown instead of being dropped, so a test that
// lists no windows can still count events, and an unexpected window breaks a comparison.
void log_event(World& world, const char* what, Entity target) {
    EventLog& log = world.resource<EventLog>();
    for (std::size_t i = 0; i < log.windows.size(); ++i) {
        if (log.windows[i] == target) {
            log.lines.push_back(fmt::format("{} {}", what, i));
            return;
        }
    }
    log.lines.push_back(fmt::format("{} unknown", what));
}

// The observers are not bound to one entity, so they hear the events whatever the target, in the
// order triggered. They just log and do not close anything, so a dismissed window stays open for
// the next press.
void watch_windows(App& app) {
    app.world().init_resource<EventLog>();
    app.add_observer([](Trigger<Dismiss> event, World& world) {
        log_event(world, "dismiss", event.target());
    });
    app.add_observer([](Trigger<Confirm> event, World& world) {
        log_event(world, "confirm", event.target());
    });
}

// --- Escape and Enter ---

/// One window of a case.
struct WindowSpec {
    bool dismissable = true;
    bool confirmable = false;
    bool popover = false;
    std::optional<int> z;
    bool hidden_parent = false;
    bool hidden = false;
    /// Not displayed (`Display::None`).
    bool undisplayed = false;
    /// Spawned in the frame of the press rather than a frame before.
    bool spawned_late = false;
    /// Hidden (itself, or its parent) in the frame of the press, before the window keys run.
    bool hidden_late = false;
    bool parent_hidden_late = false;
};

WindowSpec dismissable(std::optional<int> z = std::nullopt) { return {true, false, false, z}; }
WindowSpec confirmable(std::optional<int> z = std::nullopt) { return {false, true, false, z}; }

struct WindowKeyCase {
    std::string name;
    std::vector<WindowSpec> windows;
    std::vector<KeyCode> keys;
    bool is_menu_busy = false;
    /// The events in the order triggered.
    std::vector<std::string> events;
    /// Which presses later systems still see.
    std::vector<KeyCode> left_pressed;
};

// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct when a case fails.
void PrintTo(const WindowKeyCase& c, std::ostream* os) { *os << c.name; }

class WindowKeys : public ::testing::TestWithParam<WindowKeyCase> {};

// A case takes two frames. The first propagates visibility for the windows spawned early; then the
// late spawns and hides are made and the keys pressed, and the second frame has to judge by the
// present state and not by the visibility computed a frame ago.
TEST_P(WindowKeys, ReachTheTopmostVisibleWindow) {
    const WindowKeyCase& c = GetParam();
    App app;
    app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, WindowPlugin{});
    app.world().init_resource<input::InputState>();
    watch_windows(app);
    app.world().insert_resource(menu::MenuState{.open = c.is_menu_busy});
    World& world = app.world();
    auto spawn_window = [&](const WindowSpec& spec) {
        ui::Node node;
        if (spec.undisplayed) {
            node.display = ui::Display::None;
        }
        Entity window = world.spawn(node, transform::Visibility{
                                              spec.hidden ? Mode::Hidden : Mode::Inherited});
        if (spec.dismissable) {
            world.insert(window, Dismissable{});
        }
        if (spec.confirmable) {
            world.insert(window, Confirmable{});
        }
        if (spec.popover) {
            world.insert(window, Popover{});
        }
        if (spec.z) {
            world.insert(window, ui::GlobalZIndex{*spec.z});
        }
        if (spec.hidden_parent || spec.parent_hidden_late) {
            Entity parent = world.spawn(ui::Node{}, transform::Visibility{
                                                        spec.hidden_parent ? Mode::Hidden
                                                                           : Mode::Inherited});
            EXPECT_TRUE(world.set_parent(window, parent));
        }
        return window;
    };
    for (const WindowSpec& spec : c.windows) {
        // The null entry reserves the number of a late window; pushing it later would shift the
        // numbers of the windows after it.
        world.resource<EventLog>().windows.push_back(spec.spawned_late ? Entity::null()
                                                                       : spawn_window(spec));
    }
    // NOTE: one frame first, so visibility has been propagated as it would have on screen.
    app.update();
    // Then what changes in the frame of the press, before the window keys see it.
    for (std::size_t i = 0; i < c.windows.size(); ++i) {
        const WindowSpec& spec = c.windows[i];
        if (spec.spawned_late) {
            world.resource<EventLog>().windows[i] = spawn_window(spec);
        }
        const Entity window = world.resource<EventLog>().windows[i];
        if (spec.hidden_late) {
            world.insert(window, transform::Visibility{Mode::Hidden});
        }
        if (spec.parent_hidden_late) {
            // The window's own Visibility stays Inherited, so the system has to look at the parent
            // to find it hidden.
            world.insert(world.parent_of(window), transform::Visibility{Mode::Hidden});
        }
    }
    input::InputState& input = world.resource<input::InputState>();
    // Keys are pressed both as physical and as logical keys, as one real key press would do. Both
    // Enter keys map to the same logical Enter.
    for (KeyCode key : c.keys) {
        input.keys.press(key);
        input.logical_keys.press(input::named_key(
            key == KeyCode::Escape ? NamedKey::Escape : NamedKey::Enter));
    }
    app.update();

    EXPECT_EQ(world.resource<EventLog>().lines, c.events);
    for (KeyCode key : {KeyCode::Escape, KeyCode::Enter, KeyCode::NumpadEnter}) {
        const bool left = std::find(c.left_pressed.begin(), c.left_pressed.end(), key) !=
                          c.left_pressed.end();
        EXPECT_EQ(input.keys.just_pressed(key), left) << "key " << static_cast<int>(key);
    }
    const bool escape_left = std::find(c.left_pressed.begin(), c.left_pressed.end(),
                                       KeyCode::Escape) != c.left_pressed.end();
    // A consumer that cleared just the physical key would let a system reading logical keys act on
    // the same Escape.
    EXPECT_EQ(input.logical_keys.just_pressed(input::named_key(NamedKey::Escape)), escape_left);
}

std::vector<WindowKeyCase> key_cases() {
    // A z of 100 would win against a window without z, so a spec like this shows that a window is
    // skipped for being hidden and not for ranking low.
    WindowSpec hidden_high = dismissable(100);
    hidden_high.hidden_parent = true;
    WindowSpec hidden_self = dismissable();
    hidden_self.hidden = true;
    WindowSpec both = confirmable();
    both.dismissable = true;
    WindowSpec popover_above = dismissable(50);
    popover_above.popover = true;
    WindowSpec open_popover = dismissable();
    open_popover.popover = true;
    WindowSpec undisplayed_high = dismissable(100);
    undisplayed_high.undisplayed = true;
    // Late windows were not there when visibility was last propagated, so whether they show must
    // be worked out in the frame of the press from their own setting and their parent's.
    WindowSpec spawned_hidden = dismissable(100);
    spawned_hidden.spawned_late = true;
    spawned_hidden.hidden = true;
    WindowSpec spawned_under_hidden = dismissable(100);
    spawned_under_hidden.spawned_late = true;
    spawned_under_hidden.hidden_parent = true;
    WindowSpec spawned_shown = confirmable(100);
    spawned_shown.spawned_late = true;
    WindowSpec just_hidden = confirmable(100);
    just_hidden.hidden_late = true;
    WindowSpec parent_just_hidden = dismissable(100);
    parent_just_hidden.parent_hidden_late = true;
    // The values are name, windows, keys, busy menu, events and presses left. Escape is handled
    // before Enter whatever the order of the presses: one window with both markers and the keys
    // Enter, Escape still logs dismiss 0 and then confirm 0. The keys choose their windows
    // separately, so with a dismissable at z 2 and a confirmable at z 1, Escape goes to window 0
    // and Enter to window 1.
    return {
        {"HigherGlobalZWins", {dismissable(10), dismissable(20)}, {KeyCode::Escape}, false,
         {"dismiss 1"}, {}},
        {"HigherGlobalZWinsWhateverTheOrder", {dismissable(20), dismissable(10)},
         {KeyCode::Escape}, false, {"dismiss 0"}, {}},
        {"NoZCountsAsZero", {dismissable(-5), dismissable()}, {KeyCode::Escape}, false,
         {"dismiss 1"}, {}},
        {"EqualZGoesToTheLargerEntity", {dismissable(), dismissable()}, {KeyCode::Escape}, false,
         {"dismiss 1"}, {}},
        {"HiddenParentIsNeverChosen", {dismissable(), hidden_high}, {KeyCode::Escape}, false,
         {"dismiss 0"}, {}},
        {"NoVisibleWindowLeavesEscape", {hidden_self, hidden_high}, {KeyCode::Escape}, false, {},
         {KeyCode::Escape}},
        {"NoWindowLeavesEscape", {}, {KeyCode::Escape}, false, {}, {KeyCode::Escape}},
        {"BusyMenuTakesNeither", {both}, {KeyCode::Escape, KeyCode::Enter}, true, {},
         {KeyCode::Escape, KeyCode::Enter}},
        {"EnterConfirmsTheTopmost", {confirmable(3), confirmable(1)}, {KeyCode::Enter}, false,
         {"confirm 0"}, {}},
        {"KeypadEnterAloneConfirmsAndConsumesBoth", {confirmable()}, {KeyCode::NumpadEnter},
         false, {"confirm 0"}, {}},
        {"BothEntersConfirmOnce", {confirmable()}, {KeyCode::Enter, KeyCode::NumpadEnter}, false,
         {"confirm 0"}, {}},
        {"EnterWithoutConfirmableIsLeft", {dismissable()}, {KeyCode::Enter}, false, {},
         {KeyCode::Enter}},
        {"EscapeIgnoresConfirmableOnly", {confirmable(9), dismissable(1)}, {KeyCode::Escape},
         false, {"dismiss 1"}, {}},
        {"OneWindowWithBothMarkersGetsBothInOrder", {both}, {KeyCode::Enter, KeyCode::Escape},
         false, {"dismiss 0", "confirm 0"}, {}},
        {"EachKeyItsOwnTopmost", {dismissable(2), confirmable(1)},
         {KeyCode::Escape, KeyCode::Enter}, false, {"dismiss 0", "confirm 1"}, {}},
        {"EscapeDismissesAnOpenPopover", {open_popover}, {KeyCode::Escape}, false, {"dismiss 0"},
         {}},
        {"PopoverAboveADialogGoesFirst", {dismissable(10), popover_above}, {KeyCode::Escape},
         false, {"dismiss 1"}, {}},
        {"UndisplayedIsNeverChosen", {dismissable(), undisplayed_high}, {KeyCode::Escape},
         false, {"dismiss 0"}, {}},
        // What happens earlier in the frame counts, though visibility is propagated later.
        {"SpawnedHiddenThisFrameIsNeverChosen", {dismissable(), spawned_hidden},
         {KeyCode::Escape}, false, {"dismiss 0"}, {}},
        {"SpawnedUnderAHiddenParentThisFrameIsNeverChosen", {dismissable(), spawned_under_hidden},
         {KeyCode::Escape}, false, {"dismiss 0"}, {}},
        {"SpawnedShownThisFrameIsChosen", {confirmable(), spawned_shown}, {KeyCode::Enter}, false,
         {"confirm 1"}, {}},
        {"HiddenThisFrameIsNotChosen", {confirmable(), just_hidden}, {KeyCode::Enter}, false,
         {"confirm 0"}, {}},
        {"ParentHiddenThisFrameIsNotChosen", {dismissable(), parent_just_hidden},
         {KeyCode::Escape}, false, {"dismiss 0"}, {}},
    };
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WindowKeys, ::testing::ValuesIn(key_cases()),
                         [](const auto& info) { return info.param.name; });

struct TopmostCase {
    std::string name;
    std::vector<StackedWindow> windows;
    std::optional<Entity> topmost;
};

void PrintTo(const TopmostCase& c, std::ostream* os) { *os << c.name; }

class TopmostWindow : public ::testing::TestWithParam<TopmostCase> {};

TEST_P(TopmostWindow, GreatestZThenLargestId) {
    const TopmostCase& c = GetParam();
    EXPECT_EQ(topmost_window(c.windows), c.topmost);
}

// A window is given as entity, visibility and z. Visibility filters first, then z decides, then
// the id: the hidden window at z 50 loses to the visible one at -3, and entity 9 of generation 3
// at z 0 loses to entity 1 of generation 0 at z 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TopmostWindow,
    ::testing::Values(
        TopmostCase{"LargerIndexWinsWithinAGeneration",
                    {{Entity{7, 0}, true, 0}, {Entity{2, 0}, true, 0}},
                    Entity{7, 0}},
        // A reused slot has the larger identifier: its generation is the high half.
        TopmostCase{"ANewerGenerationOutranksALargerIndex",
                    {{Entity{5, 0}, true, 0}, {Entity{3, 1}, true, 0}},
                    Entity{3, 1}},
        TopmostCase{"GreaterZBeatsALargerId",
                    {{Entity{9, 3}, true, 0}, {Entity{1, 0}, true, 1}},
                    Entity{1, 0}},
        TopmostCase{"HiddenNeverWins",
                    {{Entity{1, 0}, false, 50}, {Entity{0, 0}, true, -3}},
                    Entity{0, 0}},
        TopmostCase{"NoneVisible", {{Entity{1, 0}, false, 0}}, std::nullopt},
        TopmostCase{"NoWindows", {}, std::nullopt}),
    [](const auto& info) { return info.param.name; });

/// Whether the Session phase saw this frame's Escape.
struct SessionSaw {
    // Empty until note_escape has run, so a phase that saw no Escape can be told from a phase that
    // did not run.
    std::optional<bool> escape;
};

void note_escape(Res<input::InputState> input, ResMut<SessionSaw> saw) {
    saw->escape = input->keys.just_pressed(KeyCode::Escape);
}

// The sets are chained, so Session runs after Input in the same frame and reads the key state that
// the window keys have left behind.
TEST(WindowKeysFrame, AConsumedEscapeIsGoneForTheLaterPhases) {
    App app;
    app.add_plugins(MinimalPlugins{}, WindowPlugin{});
    app.world().init_resource<menu::MenuState>();
    app.configure_sets(
           Update, chain_sets(base::PlaySet::Input, base::PlaySet::Session, base::PlaySet::Present))
        .add_systems(Update, system(note_escape).in_set(base::PlaySet::Session));
    app.world().init_resource<input::InputState>();
    app.world().init_resource<SessionSaw>();
    Entity window = app.world().spawn(ui::Node{}, Dismissable{});
    app.update();
    app.world().resource<input::InputState>().keys.press(KeyCode::Escape);
    app.update();
    EXPECT_EQ(app.world().resource<SessionSaw>().escape, std::optional(false));
    // With no window left, the next Escape reaches the session.
    app.world().despawn(window);
    input::InputState& input = app.world().resource<input::InputState>();
    input.keys.clear();
    input.keys.release(KeyCode::Escape);
    input.keys.press(KeyCode::Escape);
    app.update();
    EXPECT_EQ(app.world().resource<SessionSaw>().escape, std::optional(true));
}

// The window carries both markers, so a system that wrote to the input or the window without a key
// would show up. The update before the count takes the writes of spawning out of it.
TEST(WindowKeysFrame, AFrameWithoutKeysWritesNothing) {
    App app;
    app.add_plugins(MinimalPlugins{}, WindowPlugin{});
    app.world().init_resource<menu::MenuState>();
    app.world().init_resource<input::InputState>();
    app.world().spawn(ui::Node{}, Dismissable{}, Confirmable{});
    app.update();
    EXPECT_EQ(count_frame_writes(app, 3).describe(), "");
}

// These states keep both keys from the windows: capturing a key, an open menu, layout editing, and
// chat together with moderating. Typing in chat alone is different and is tested below.
TEST(WindowKeysFrame, EscapeAndEnterAreLeftToTheMenuWhileItIsBusyOrCapturesAKey) {
    for (const menu::MenuState& menu :
         {menu::MenuState{.capturing = settings::BoundAction{settings::BoundKind::Jump, 0}},
          menu::MenuState{.open = true}, menu::MenuState{.editing_layout = true},
          menu::MenuState{.chat_typing = true, .moderating = true}}) {
        App app;
        app.add_plugins(MinimalPlugins{}, WindowPlugin{});
        app.configure_sets(Update, chain_sets(base::PlaySet::Input, base::PlaySet::Session,
                                              base::PlaySet::Present));
        watch_windows(app);
        app.world().insert_resource(menu);
        app.world().init_resource<input::InputState>();
        app.world().spawn(ui::Node{}, Dismissable{}, Confirmable{});
        app.update();
        input::InputState& input = app.world().resource<input::InputState>();
        input.keys.press(KeyCode::Escape);
        input.keys.press(KeyCode::Enter);
        app.update();
        EXPECT_TRUE(app.world().resource<EventLog>().lines.empty());
        EXPECT_TRUE(input.keys.just_pressed(KeyCode::Escape)) << "left for the menu";
        // Once the menu lets go, the next Escape reaches the window.
        app.world().insert_resource(menu::MenuState{});
        input.keys.clear();
        input.keys.release(KeyCode::Escape);
        input.keys.press(KeyCode::Escape);
        app.update();
        // The window is not registered with the log, so the line reads dismiss unknown; the count
        // is what matters. Enter is no longer just pressed after the clear, hence one event and
        // not two.
        EXPECT_EQ(app.world().resource<EventLog>().lines.size(), 1u);
    }
}

// With just the chat line open the keys part ways: Enter confirms the topmost window and is
// consumed, while Escape passes the dismissable window by.
TEST(WindowKeysFrame, WhileTheChatLineIsOpenEnterStillGoesToTheTopmostWindow) {
    App app;
    app.add_plugins(MinimalPlugins{}, WindowPlugin{});
    app.configure_sets(
        Update, chain_sets(base::PlaySet::Input, base::PlaySet::Session, base::PlaySet::Present));
    watch_windows(app);
    app.world().insert_resource(menu::MenuState{.chat_typing = true});
    app.world().init_resource<input::InputState>();
    const Entity window = app.world().spawn(ui::Node{}, Dismissable{}, Confirmable{});
    app.world().resource<EventLog>().windows.push_back(window);
    app.update();
    input::InputState& input = app.world().resource<input::InputState>();
    input.keys.press(KeyCode::Escape);
    input.keys.press(KeyCode::Enter);
    app.update();
    EXPECT_EQ(app.world().resource<EventLog>().lines, std::vector<std::string>{"confirm 0"});
    EXPECT_FALSE(input.keys.just_pressed(KeyCode::Enter)) << "the chat does not send it too";
    EXPECT_TRUE(input.keys.just_pressed(KeyCode::Escape)) << "Escape closes the chat line";
}

// --- Popovers ---

/// A screen of absolute boxes laid out and picked by the real UI layer.
class Popovers : public ::testing::Test {
protected:
    // The log knows the popovers as 0 and 1. The closing update lays the boxes out, so the first
    // click of a test already has positions to be picked against.
    Popovers() {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, transform::TransformPlugin{},
                        ui::UiPlugin{}, WindowPlugin{});
        world().insert_resource(ui::UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        watch_windows(app);
        Entity root = world().spawn(ui::Node{}, ui::Pickable::ignore());
        // Two popovers side by side, the first with a button filling its middle.
        first = box(root, 0, 0, 100, 100);
        world().insert(first, Popover{});
        // Positions are relative to the parent. On the surface the first popover covers 0 to 100
        // on both axes, its button 25 to 75, and the second popover 150 to 250 across.
        choice = box(first, 25, 25, 50, 50);
        second = box(root, 150, 0, 100, 100);
        world().insert(second, Popover{});
        log().windows = {first, second};
        app.update();
    }
    World& world() { return app.world(); }
    EventLog& log() { return world().resource<EventLog>(); }
    // A null parent gives a top-level box. Absolute positioning keeps siblings from moving each
    // other, so the coordinates in the tests can be read off directly.
    Entity box(Entity parent, float x, float y, float w, float h) {
        ui::Node node;
        node.position_type = ui::PositionType::Absolute;
        node.left = ui::px(x);
        node.top = ui::px(y);
        node.width = ui::px(w);
        node.height = ui::px(h);
        Entity e = world().spawn(node, transform::Visibility{});
        if (!parent.is_null()) {
            EXPECT_TRUE(world().set_parent(e, parent));
        }
        return e;
    }
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// Moves the cursor, lets a frame pick, then presses and releases `button` there.
    void click_at(float x, float y, input::MouseButton button = input::mouse_buttons::left) {
        send(input::CursorMoved{glm::vec2(x, y)});
        app.update();
        send(input::MouseButtonInput{button, true});
        app.update();
        send(input::MouseButtonInput{button, false});
        app.update();
    }

    App app;
    Entity first;
    Entity choice;
    Entity second;
};

// The point (10, 10) is on the first popover beside its button, and (50, 50) is on the button.
// Either way the press is inside popover 0 and outside popover 1, which gets a dismiss for both
// clicks because the log observers leave it open.
TEST_F(Popovers, APressInsideItsOwnPaneOrContentsDismissesNothingThere) {
    click_at(10, 10);
    EXPECT_EQ(log().lines, std::vector<std::string>{"dismiss 1"});
    log().lines.clear();
    // The button inside blocks its popover from the hits, yet the press is still inside it.
    click_at(50, 50);
    EXPECT_EQ(log().lines, std::vector<std::string>{"dismiss 1"});
}

TEST_F(Popovers, APressOutsideDismissesEveryVisiblePopover) {
    click_at(300, 250);
    EXPECT_EQ(log().lines, (std::vector<std::string>{"dismiss 0", "dismiss 1"}));
}

TEST_F(Popovers, ARightPressOutsideDismissesAndOtherButtonsDoNot) {
    click_at(300, 250, input::mouse_buttons::middle);
    EXPECT_TRUE(log().lines.empty());
    click_at(160, 10, input::mouse_buttons::right);
    EXPECT_EQ(log().lines, std::vector<std::string>{"dismiss 0"});
}

// Unlike the keys, the press stays readable after it has dismissed a popover. The events are sent
// by hand because click_at would run on into the release frame, where the press is no longer new.
TEST_F(Popovers, AHiddenPopoverIsLeftAloneAndThePressIsNotConsumed) {
    world().insert(second, transform::Visibility{Mode::Hidden});
    app.update();
    send(input::CursorMoved{glm::vec2(300.0f, 250.0f)});
    app.update();
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    app.update();
    EXPECT_EQ(log().lines, std::vector<std::string>{"dismiss 0"});
    EXPECT_TRUE(world().resource<input::InputState>().mouse_buttons.just_pressed(
        input::mouse_buttons::left));
}

// The press that opens the menu is also outside the two open popovers. It must dismiss those and
// spare the menu, which did not exist when the press was made.
TEST_F(Popovers, APopoverOpenedByAPressOutlivesThatPress) {
    Entity opener = box(Entity::null(), 300, 200, 50, 50);
    // A right press opens a menu in the opener's top left corner, 40 px square.
    world().observe(opener, [](Trigger<ui::Pointer<ui::Press>> press, Commands cmds) {
        if (press->event.button != ui::PointerButton::Secondary) {
            return;
        }
        ui::Node corner;
        corner.position_type = ui::PositionType::Absolute;
        corner.width = ui::px(40);
        corner.height = ui::px(40);
        cmds.spawn(corner, Popover{}, Name{"menu"}).set_parent(press.target());
    });
    app.update();
    click_at(320, 220, input::mouse_buttons::right);
    Entity menu = find_named(world(), "menu");
    ASSERT_FALSE(menu.is_null());
    // The two popovers that were open went; the new one stays until the next press outside.
    EXPECT_EQ(log().lines, (std::vector<std::string>{"dismiss 0", "dismiss 1"}));
    log().lines.clear();
    log().windows.push_back(menu);
    // The point (320, 220) lies within the menu, which covers 300 to 340 by 200 to 240, so the
    // menu is spared.
    click_at(320, 220, input::mouse_buttons::left);
    EXPECT_EQ(log().lines, (std::vector<std::string>{"dismiss 0", "dismiss 1"}));
    log().lines.clear();
    // The point (345, 245) is still on the opener, which ends at 350 by 250, but outside the menu,
    // so number 2 goes as well. This right press also opens another menu, and a dismiss for that
    // one would show as unknown.
    click_at(345, 245, input::mouse_buttons::right);
    EXPECT_EQ(log().lines, (std::vector<std::string>{"dismiss 0", "dismiss 1", "dismiss 2"}));
}

/// Set to open a menu from a system that runs after the window keys (a screen's own
/// update, say).
struct OpenMenuLate {
    bool is_due = false;
};

void open_menu_late(ResMut<OpenMenuLate> open, Commands cmds) {
    if (!open.get().is_due) {
        return;
    }
    open->is_due = false;
    ui::Node corner;
    corner.position_type = ui::PositionType::Absolute;
    corner.left = ui::px(300);
    corner.top = ui::px(200);
    corner.width = ui::px(40);
    corner.height = ui::px(40);
    cmds.spawn(corner, Popover{}, Name{"late menu"});
}

// The cursor move and the menu come in the same frame, but Present runs after the window keys. The
// menu must still be laid out and picked by the end of that frame, so that a press in the very
// next one counts as outside it: (390, 290) lies beyond its 300 to 340 by 200 to 240.
TEST_F(Popovers, APopoverOpenedAfterTheWindowKeysIsPickedByTheNextFrame) {
    app.configure_sets(
           Update, chain_sets(base::PlaySet::Input, base::PlaySet::Session, base::PlaySet::Present))
        .add_systems(Update, system(open_menu_late).in_set(base::PlaySet::Present));
    world().init_resource<OpenMenuLate>();
    app.update();
    world().resource<OpenMenuLate>().is_due = true;
    send(input::CursorMoved{glm::vec2(390.0f, 290.0f)});
    app.update();
    Entity menu = find_named(world(), "late menu");
    ASSERT_FALSE(menu.is_null());
    log().windows.push_back(menu);
    // Laid out and picked before this press: the press is outside it.
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    app.update();
    EXPECT_EQ(log().lines, (std::vector<std::string>{"dismiss 0", "dismiss 1", "dismiss 2"}));
}

// The fixture inserts just Popover, so both components must come with it. Dismissable is what puts
// a popover among the windows that Escape can reach.
TEST_F(Popovers, PopoverBringsItsDismissableMarkerAndCursorPosition) {
    EXPECT_NE(world().get<Dismissable>(first), nullptr);
    EXPECT_NE(world().get<ui::RelativeCursorPosition>(first), nullptr);
}

}  // namespace window_test
}  // namespace
}  // namespace vornhall::toolkit
