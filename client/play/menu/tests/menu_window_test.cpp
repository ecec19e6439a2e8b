// The game menu window in the lobby, the town (as a guest and signed in) and a match: its
// title, tabs, account and command buttons, the pages' rows, being there hidden from the
// start, and what its buttons and slider tracks queue.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/account/session.hpp"
#include "client/play/menu/tests/menu_fixture.hpp"

namespace vornhall::play::menu {
namespace {

using namespace ecs;
using test::MenuApp;

/// The names of an entity's children, in order.
std::vector<std::string> child_names(World& world, Entity parent) {
    // A child without a name still adds an empty string, so the list keeps one entry per child and
    // its positions stay true. An entity without children gives an empty list.
    std::vector<std::string> names;
    if (const Children* children = world.get<Children>(parent)) {
        for (Entity child : children->list) {
            const Name* name = world.get<Name>(child);
            names.push_back(name != nullptr ? name->value : "");
        }
    }
    return names;
}

/// Every text below `root`, depth first, in spawn order.
void collect_texts(World& world, Entity root, std::vector<std::string>& out) {
    // An entity's own text comes before those of its children, so a heading is listed ahead of
    // what hangs below it. Entities without text are still walked through.
    if (const ui::Text* text = world.get<ui::Text>(root)) {
        out.push_back(text->value);
    }
    if (const Children* children = world.get<Children>(root)) {
        for (Entity child : children->list) {
            collect_texts(world, child, out);
        }
    }
}

std::vector<std::string> texts_below(World& world, Entity root) {
    std::vector<std::string> out;
    collect_texts(world, root, out);
    return out;
}

// Searches the whole world for an exact match, whether or not the text is shown, so it also finds
// texts in the hidden window.
bool has_text(World& world, std::string_view value) {
    for (const ui::Text& text : world.query<const ui::Text&>()) {
        if (text.value == value) {
            return true;
        }
    }
    return false;
}

// One place the window is built in and what it should hold there. The two layers of `email` mean
// different things: outer empty inserts no session at all, inner empty inserts a session without
// an email, which is a guest, and a filled one is a signed-in player.
struct Variant {
    std::string name;
    AppState state;
    std::optional<std::optional<std::string>> email;
    std::string title;
    std::vector<std::string> tab_column;
    std::vector<std::string> commands;
};

// GoogleTest finds this by argument-dependent lookup and prints the variant's name in its
// messages; without it the parameter would be dumped as raw bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class MenuWindow : public ::testing::TestWithParam<Variant> {};

TEST_P(MenuWindow, HoldsTheButtonsOfItsPlace) {
    const Variant& v = GetParam();
    MenuApp m;
    // The session has to be in the world before `go`, because the window is built during that
    // transition and chooses its account button from it.
    if (v.email) {
        account::Session session;
        session.account.email = *v.email;
        m.world().insert_resource(session);
    }
    m.go(v.state);
    World& world = m.world();
    ASSERT_FALSE(m.root().is_null());
    EXPECT_FALSE(m.is_shown(m.root())) << "built hidden";
    EXPECT_TRUE(has_text(world, v.title));
    // The column is reached through the parent of one known button, so the comparison covers all
    // of its children in order, and an extra or missing one fails as well.
    EXPECT_EQ(child_names(world, world.get<Parent>(m.named("Controls"))->entity), v.tab_column);
    EXPECT_EQ(child_names(world, world.get<Parent>(m.named("Exit Game"))->entity), v.commands);
    const bool in_world = v.state != AppState::Lobby;
    EXPECT_EQ(!find_named(world, "Quick Keybind Mode").is_null(), in_world);
    EXPECT_EQ(!find_named(world, "Edit").is_null(), in_world);
    // The hint stands in for the missing button: the lobby shows this text and has no "Quick
    // Keybind Mode" button, while town and match have the button and not the text.
    EXPECT_EQ(has_text(world, "Quick Keybind Mode: open this menu in town or a match, then point "
                              "at an action button and press a key."),
              !in_world);

    // Opening only shows it.
    const std::size_t entities = world.entity_count();
    m.state().open = true;
    m.frame();
    EXPECT_TRUE(m.is_shown(m.root()));
    // An unchanged entity count shows that opening neither spawned nor despawned anything in that
    // frame.
    EXPECT_EQ(world.entity_count(), entities);
}

// The order matters as well as the names, since a tab's place here is its page number: Controls is
// 0, Communication 3, Sound 5.
const std::vector<std::string> tabs{"Controls",      "Key Bindings", "Interface",
                                    "Communication", "Graphics",     "Sound"};

// Works on a copy, so the shared list stays as it is for the other variants. The town cases pass
// "" first, which stands for an unnamed child between the tabs and the account buttons.
std::vector<std::string> tabs_then(std::vector<std::string> more) {
    std::vector<std::string> all = tabs;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// A town without any session gets the same account buttons as a signed-in one; only a session with
// no email turns "Account Settings" into "Save Progress". The match has such a session too and
// still shows no account buttons. The names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Places, MenuWindow,
    ::testing::Values(
        Variant{"lobby", AppState::Lobby, std::nullopt, "Settings", tabs, {"Exit Game", "Close"}},
        Variant{"town_guest", AppState::Town, std::optional<std::string>{}, "Game Menu",
                tabs_then({"", "Save Progress", "Sign Out"}),
                {"Exit Game", "Watch Last Match", "Return to Game"}},
        Variant{"town_signed_in", AppState::Town, std::optional<std::string>{"ann@example.com"},
                "Game Menu", tabs_then({"", "Account Settings", "Sign Out"}),
                {"Exit Game", "Watch Last Match", "Return to Game"}},
        Variant{"town_without_session", AppState::Town, std::nullopt, "Game Menu",
                tabs_then({"", "Account Settings", "Sign Out"}),
                {"Exit Game", "Watch Last Match", "Return to Game"}},
        Variant{"match", AppState::Match, std::optional<std::string>{}, "Game Menu", tabs,
                {"Exit Game", "Leave Match", "Return to Game"}}),
    [](const auto& info) { return info.param.name; });

TEST(MenuWindowButtons, TheCloseButtonReturnToGameAndCloseCloseAtTheNextDispatch) {
    for (AppState place : {AppState::Lobby, AppState::Town}) {
        // The cross has the same name everywhere, while the command button's label depends on the
        // place.
        for (std::string_view name :
             {"close game menu", place == AppState::Lobby ? "Close" : "Return to Game"}) {
            MenuApp m;
            m.go(place);
            m.state().open = true;
            // Armed so that the test can also see that closing drops a pending capture.
            m.state().capturing = BoundAction{BoundKind::Jump, 0};
            m.click(name);
            // The click only queues `CloseMenu`; the state changes when the next frame works
            // through the queue. The queue must hold exactly that one action, so a button that
            // also queued something else would fail.
            EXPECT_TRUE(m.state().open) << name << ": not within the click";
            EXPECT_EQ(m.res<Pressed>().actions, std::vector<MenuAction>{menu_action::CloseMenu{}});
            m.frame();
            EXPECT_FALSE(m.state().open) << name;
            EXPECT_EQ(m.state().capturing, std::nullopt) << name;
        }
    }
}

TEST(MenuWindowButtons, OnlyAPrimaryPressOnATrackQueuesItsSlider) {
    MenuApp m;
    m.go(AppState::Lobby);
    const Entity track = m.named("slider Field of view");
    // No frame runs in this test, so whatever a press queued would still be there to see. After
    // two ignored buttons the queue is empty, and the primary press then adds exactly one action.
    m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{ui::PointerButton::Secondary}},
                             track);
    m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{ui::PointerButton::Middle}},
                             track);
    EXPECT_TRUE(m.res<Pressed>().actions.empty());
    m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{ui::PointerButton::Primary}},
                             track);
    EXPECT_EQ(m.res<Pressed>().actions,
              std::vector<MenuAction>{menu_action::PressSlider{SliderKind::FieldOfView}});
}

TEST(MenuWindowButtons, ClicksInOneFrameAreCarriedOutInClickOrder) {
    MenuApp m;
    m.go(AppState::Lobby);
    // Set to true so that the reset is visible when it turns the value back to false.
    m.settings().wheel.controlled = true;
    m.click("Communication");
    // The row of this button lies on a page that is not shown. Triggering `Clicked` on the entity
    // directly works all the same, because it does not pass through the pointer.
    m.click(m.picking(Picks{pick::CaptureBinding{BoundAction{BoundKind::Jump, 0}}}));
    // The result depends on the order. Run before the page change, the reset would act on the
    // Controls page and leave the wheel setting true; run before the capture, it would leave the
    // capture armed.
    m.click("Reset Page");
    // All three must still be waiting here, which shows that the clicks themselves carried nothing
    // out.
    ASSERT_EQ(m.res<Pressed>().actions.size(), 3u);
    m.frame();
    EXPECT_EQ(m.state().page, 3);
    EXPECT_FALSE(m.settings().wheel.controlled) << "the wheel page was reset";
    EXPECT_EQ(m.state().capturing, std::nullopt) << "the reset disarmed the capture";
}

/// The texts of a page after the first refresh.
std::vector<std::string> page_texts(MenuApp& m, std::string_view title) {
    // Opening and one frame are needed before reading, since the values are filled in by a
    // refresh. The page is not switched: the texts are read from the page's entities, shown or
    // not.
    m.state().open = true;
    m.frame();
    return texts_below(m.world(), m.named(fmt::format("page {}", title)));
}

// Run in the town because the "Edit" button of the HUD layout row exists only in the world. The
// values expected are those of a default `Settings`, so changing a default there means changing it
// here too.
TEST(SettingsPages, ShowTheirRowsInOrder) {
    MenuApp m;
    m.go(AppState::Town);
    EXPECT_EQ(page_texts(m, "Controls"),
              (std::vector<std::string>{
                  "Controls", "Camera", "Camera turn speed", "How fast dragging turns the camera.",
                  "100%", "Field of view",
                  "How wide the view is across a 16:9 screen. A wider screen sees more at the "
                  "sides.",
                  "90°", "Targeting", "Deselect on click",
                  "Clicking the ground clears your target. Off: only Esc does."}));
    EXPECT_EQ(
        page_texts(m, "Communication"),
        (std::vector<std::string>{
            "Communication", "In a match, hold the wheel's key, point at a callout and let go.",
            "Wheel", "Show teammates' pings",
            "Their markers on the floor, banners, chat lines and sound. Off: only your own.",
            "Add to the Wheel", "Out of mana", "You're out of mana (heroes on mana).", "I'm CC'd",
            "You're stunned, feared or sheeped: your team covers you."}));
    const std::vector<std::string> sound = page_texts(m, "Sound");
    EXPECT_EQ(sound, (std::vector<std::string>{"Sound", "Volume", "Master volume", "100%",
                                               "Effects", "80%", "Voices", "90%", "Interface",
                                               "60%", "Ambience", "35%", "Music", "30%", "Stereo",
                                               "Hear which side a sound comes from, as the camera "
                                               "faces. Off: the same in both ears."}));
    const std::vector<std::string> interface = page_texts(m, "Interface");
    const std::vector<std::string> interface_start{
        "Interface", "Layout", "Interface scale", "100%", "Lock action bar",
        "Spells stay put on the action bar when you click them. Hold Shift to drag one anyway.",
        "HUD layout", "Drag the frames, bars and logs where you want them.", "Edit",
        "Name Plates", "Enemy name plates"};
    // Stops the test when the page is too short, since the range of 11 texts taken below would
    // otherwise run past the end of the vector.
    ASSERT_GE(interface.size(), interface_start.size());
    // The 11 is the number of entries in `interface_start`; the two have to change together. Rows
    // between this start and the last text are left unchecked.
    EXPECT_EQ(std::vector<std::string>(interface.begin(), interface.begin() + 11),
              interface_start);
    EXPECT_EQ(interface.back(), "Keeps your latest arena match: watch it again from the "
                                "scoreboard or the menu's Watch Last Match, save it as a video, "
                                "and see the scoreboard's graphs. The next match replaces it.");
    const std::vector<std::string> graphics = page_texts(m, "Graphics");
    // Searched for as one unbroken run, so the rest of the page may change freely.
    // "Anti-aliasing", the next row's label, is included to prove that no further choice follows
    // "High".
    const std::vector<std::string> choices{"Shadows",
                                           "Lower reaches less far: fewer shadows to draw, faster.",
                                           "Off", "Low", "Medium", "High", "Anti-aliasing"};
    EXPECT_NE(std::search(graphics.begin(), graphics.end(), choices.begin(), choices.end()),
              graphics.end());
    // "Vertical sync" closes this run in the same way: the window modes are exactly the three
    // before it.
    const std::vector<std::string> window{"Window",
                                          "Alt+Enter switches between a window and full screen.",
                                          "Windowed", "Borderless", "Fullscreen", "Vertical sync"};
    EXPECT_NE(std::search(graphics.begin(), graphics.end(), window.begin(), window.end()),
              graphics.end());
}

TEST(SettingsPages, KeyRowsShowTheBindingAndFollowAChangeAtOnce) {
    MenuApp m;
    m.go(AppState::Lobby);
    const std::vector<std::string> keys = page_texts(m, "Key Bindings");
    // Ending on the second row ties each key to its label: "W" must come straight after "Move
    // forward", and "Move back" straight after that.
    const std::vector<std::string> movement{"Movement", "Move forward", "W", "Move back", "S"};
    EXPECT_NE(std::search(keys.begin(), keys.end(), movement.begin(), movement.end()), keys.end());
    const std::vector<std::string> bar{"Action Bar", "Action 1", "1", "Action 2", "2"};
    EXPECT_NE(std::search(keys.begin(), keys.end(), bar.begin(), bar.end()), keys.end());
    // Counted, not just found, so a second action bound to Space by default would fail as well.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "Space"), 1) << "Jump on Space";
    std::size_t rows = 0;
    for (const MenuValue& value : m.world().query<const MenuValue&>()) {
        // `MenuValue` also marks values of other kinds, so only those holding a `BindingText` are
        // counted, over the whole world and not just this page.
        rows += std::holds_alternative<menu_value::BindingText>(value.value) ? 1 : 0;
    }
    EXPECT_EQ(rows, ACTION_LIST.size()) << "one row per bindable action";

    const BoundAction jump{BoundKind::Jump, 0};
    // Changed through `settings()`, which marks the resource as changed, as a system's write
    // would. The menu is still open from `page_texts`, so one frame is enough for the row to
    // follow.
    m.settings().keys.jump = Binding{bind_input::Mouse{input::mouse_buttons::middle}};
    m.frame();
    // The expected text comes from `describe_binding`, so the wording of a mouse button is not
    // fixed here. A row that could not be found would read "(none)" and fail.
    EXPECT_EQ(m.value_text(MenuValue{menu_value::BindingText{jump}}),
              describe_binding(m.settings().keys.jump));
}

}  // namespace
}  // namespace vornhall::play::menu

namespace vornhall::play::menu {
namespace {

using namespace ecs;

// Built without the fixture, which triggers `Clicked` directly and has no layout. This test needs
// the real path: input events, a laid-out window and a pointer that finds the node under it.
TEST(MenuWindowPointer, ACheckBoxRowReactsToAClickOnItsTexts) {
    App app;
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    add_app_states(app);
    app.add_plugins(ButtonPlugin{});
    World& world = app.world();
    // The layout needs a surface size, and there is no window here to supply one.
    world.insert_resource(ui::UiSurface{glm::vec2(1024.0f, 768.0f), 1.0f});
    world.insert_resource(Settings{});
    world.init_resource<HoldUiScale>();
    app.add_message<wc3::SoundCue>();
    app.add_plugins(MenuPlugin{});
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    };
    const auto send = [&](input::InputEvent event) {
        world.resource<input::PendingInput>().events.push_back(std::move(event));
    };
    world.resource<NextState<AppState>>().set(AppState::Lobby);
    frames(2);
    world.resource<toolkit::menu::MenuState>().open = true;
    // Writing through `resource` leaves the change mark alone, so it is set by hand for the
    // systems that react to a changed menu state.
    world.resource_mut<toolkit::menu::MenuState>().set_changed();
    // Frames for the window to be shown and laid out; the tip's position and size are read from
    // that layout below.
    frames(3);
    // The tip line of "Deselect on click", far from its box.
    Entity tip = Entity::null();
    for (auto [e, text] : world.query<Entity, const ui::Text&>()) {
        if (text.value == "Clicking the ground clears your target. Off: only Esc does.") {
            tip = e;
        }
    }
    ASSERT_FALSE(tip.is_null());
    const ui::ComputedNode& node = *world.get<ui::ComputedNode>(tip);
    // The position is the middle of the node, so 0.4 of the width to the right is still on the
    // text: in a text 400 wide that is 160 from the middle and 40 short of the right edge.
    send(input::CursorMoved{node.position + glm::vec2(node.size.x * 0.4f, 0.0f)});
    // The pointer has to be known to be over the row before the button goes down, so the move gets
    // frames of its own. Press and release are also sent in separate frames, as in a real click.
    frames(2);
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    frames(1);
    send(input::MouseButtonInput{input::mouse_buttons::left, false});
    frames(2);
    // The click landed on the text and not on the box, yet the setting itself has changed, so the
    // whole row must pass clicks on.
    EXPECT_TRUE(world.resource<Settings>().controls.deselect_on_click);
}

}  // namespace
}  // namespace vornhall::play::menu
