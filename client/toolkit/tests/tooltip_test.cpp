/*
 * Drives the tooltip window through an app without drawing or layout. A test puts the pointer on a
 * node with point_at, which writes the cursor and the hover flags directly, runs frames of 25 ms
 * with app.update(), and reads the result from the window's components. The fixture enters the
 * lobby, which spawns the window, and gives it a size by hand because nothing lays it out. Input
 * has to be set before the update that should see it, and `window` is valid only until that first
 * lobby is left.
 */
#include "client/toolkit/tooltip.hpp"

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::toolkit {
namespace {
namespace tooltip_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;

class Tooltips : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        base::add_app_states(app);
        world().init_resource<menu::MenuState>();
        app.add_plugins(TooltipPlugin{}, AppearPlugin{});
        // At 25 ms a frame, the 0.1 s fade-in takes four frames, which the fade test counts on.
        test::use_fixed_step(app, std::chrono::milliseconds(25));
        // The input state is a bare resource that the tests write themselves; presses in it
        // therefore last until a test clears them.
        world().init_resource<input::InputState>();
        world().insert_resource(ui::UiSurface{glm::vec2(800.0f, 600.0f), 1.0f});
        world().resource<NextState<base::AppState>>().set(base::AppState::Lobby);
        app.update();
        // The window is spawned on entering the lobby, so it can only be looked up after the
        // update above.
        window = world().query<Entity, With<Tooltip>>().single();
        // The window's laid-out size, as the layout would report it.
        world().get_mut<ui::ComputedNode>(window)->size = glm::vec2(200.0f, 100.0f);
        node = spawn_tipped(Tip{tip::Titled{"Queue", "Join the queue."}});
    }
    World& world() { return app.world(); }
    Entity spawn_tipped(Tip tip) {
        return world().spawn(ui::Node{}, std::move(tip), ui::RelativeCursorPosition{});
    }
    // Marks `e` as hovered and every other node as not, so a null entity means that nothing is
    // hovered. The nodes have no real place here: `at` need not match anything and matters only
    // for where the window goes and whether the pointer is inside the surface.
    void point_at(Entity e, glm::vec2 at) {
        world().resource<input::InputState>().cursor_physical = at;
        for (auto [other, cursor] : world().query<Entity, ui::RelativeCursorPosition&>()) {
            cursor->is_over = other == e;
        }
    }
    // Inherited is the shown state in these tests, Hidden the other one.
    Mode shown() { return world().get<transform::Visibility>(window)->mode; }
    const ui::Node& placed() { return *world().get<ui::Node>(window); }
    // Gives the text of the line of this kind. A missing line gives "?", which keeps it apart from
    // a line that is there but empty.
    std::string line(TooltipLine::Kind kind) {
        for (auto [l, text] : world().query<const TooltipLine&, const ui::Text&>()) {
            if (l.kind == kind) {
                return text.value;
            }
        }
        return "?";
    }

    App app;
    Entity window;
    Entity node;
};

TEST_F(Tooltips, TheWindowStartsHiddenAndOffScreen) {
    EXPECT_EQ(shown(), Mode::Hidden);
    // The window waits far outside the surface, so it is out of view by its place as well as by
    // its visibility.
    EXPECT_EQ(placed().left, ui::px(-1000));
    EXPECT_EQ(world().get<ui::GlobalZIndex>(window)->value, 100);
    // The window ignores picking so that it cannot take the hover from the node it describes.
    EXPECT_EQ(*world().get<ui::Pickable>(window), ui::Pickable::ignore());
    std::vector<TooltipLine::Kind> kinds;
    for (const TooltipLine& l : world().query<const TooltipLine&>()) {
        kinds.push_back(l.kind);
    }
    // The seven lines are already there before a tip has been shown.
    EXPECT_EQ(kinds.size(), 7u);
}

TEST_F(Tooltips, EachScreenHasOneWindowThatGoesWithIt) {
    const auto layers = [&] {
        std::vector<Entity> found;
        for (Entity layer : world().query<Entity, With<TooltipLayer>>()) {
            found.push_back(layer);
        }
        return found;
    };
    const std::vector<Entity> lobby = layers();
    ASSERT_EQ(lobby.size(), 1u);
    world().resource<NextState<base::AppState>>().set(base::AppState::Town);
    app.update();
    const std::vector<Entity> town = layers();
    ASSERT_EQ(town.size(), 1u);
    EXPECT_NE(town[0], lobby[0]);
    // The fixture's window went with the first lobby, so shown(), placed() and anything else that
    // reads `window` must not be used from here on.
    EXPECT_FALSE(world().is_alive(window));
    world().resource<NextState<base::AppState>>().set(base::AppState::Lobby);
    app.update();
    const std::vector<Entity> back = layers();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NE(back[0], town[0]);
    EXPECT_FALSE(world().is_alive(town[0]));
}

TEST_F(Tooltips, FollowThePointerAndStayInside) {
    point_at(node, {300.0f, 300.0f});
    app.update();
    EXPECT_EQ(shown(), Mode::Inherited);
    EXPECT_EQ(line(TooltipLine::Kind::Title), "Queue");
    EXPECT_EQ(line(TooltipLine::Kind::Body), "Join the queue.");
    // The window stands 18 px right of the pointer and 18 px above it: 300 + 18 = 318, and 300 -
    // 100 - 18 = 182 for a window 100 high.
    EXPECT_EQ(placed().left, ui::px(318));
    EXPECT_EQ(placed().top, ui::px(182));

    // Near the top it flips below the pointer; near the right edge it keeps 8 px inside.
    point_at(node, {790.0f, 50.0f});
    app.update();
    // Right of the pointer the window would start at 808, so it is held at 800 - 200 - 8 = 592.
    // Above the pointer its top would be 50 - 100 - 18 = -68, so it goes 26 px below instead, to
    // 76.
    EXPECT_EQ(placed().left, ui::px(800 - 200 - 8));
    EXPECT_EQ(placed().top, ui::px(76));
}

TEST_F(Tooltips, HideOnTheThirdFrameWithoutAHover) {
    point_at(node, {100.0f, 300.0f});
    app.update();
    // Two frames without a hover are bridged and the third hides the window, so a short gap
    // between two nodes does not make it blink.
    point_at(Entity::null(), {100.0f, 300.0f});
    app.update();
    EXPECT_EQ(shown(), Mode::Inherited);
    app.update();
    EXPECT_EQ(shown(), Mode::Inherited);
    app.update();
    EXPECT_EQ(shown(), Mode::Hidden);

    // The pointer leaving the game window counts as no hover too.
    point_at(node, {100.0f, 300.0f});
    app.update();
    // The node still counts as hovered, but x 900 lies outside the surface, which is 800 wide;
    // that alone starts the same three frames.
    point_at(node, {900.0f, 300.0f});
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_EQ(shown(), Mode::Hidden);
}

// A click opens what its button opens (the game menu, the export window) while the pointer is
// still on the button: the press puts the tooltip away at once and keeps it away until the
// pointer leaves that button; a release, a wheel or a press elsewhere changes nothing.
TEST_F(Tooltips, APressPutsTheTipAwayUntilThePointerLeavesItsNode) {
    input::ButtonInput<input::MouseButton>& buttons =
        world().resource<input::InputState>().mouse_buttons;
    // Clearing comes after the update, so a press is new for one frame only. Left uncleared, it
    // would be taken for a fresh press in each later frame and the tip could not return.
    const auto frame = [&] {
        app.update();
        buttons.clear();
    };
    point_at(node, {100.0f, 300.0f});
    frame();
    ASSERT_EQ(shown(), Mode::Inherited);
    buttons.press(input::mouse_buttons::left);
    frame();
    EXPECT_EQ(shown(), Mode::Hidden) << "hidden in the frame of the press, with no grace frames";
    buttons.release(input::mouse_buttons::left);
    // Five frames are more than the hover needs to bring a tip up, so it is the earlier press that
    // keeps this one away.
    for (int i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_EQ(shown(), Mode::Hidden) << "resting on the pressed button keeps its tip away";

    const Entity other = spawn_tipped(Tip{tip::Plain{"Leave the queue."}});
    point_at(other, {160.0f, 300.0f});
    frame();
    EXPECT_EQ(shown(), Mode::Inherited) << "another button shows its tip";
    // Hovering the other node has ended the hold on this one, so its tip is back at once.
    point_at(node, {100.0f, 300.0f});
    frame();
    EXPECT_EQ(shown(), Mode::Inherited) << "coming back to the pressed button shows it again";
    EXPECT_EQ(line(TooltipLine::Kind::Title), "Queue");

    // A right press counts too; a press with the pointer over no tip keeps nothing away.
    buttons.press(input::mouse_buttons::right);
    frame();
    EXPECT_EQ(shown(), Mode::Hidden);
    buttons.release(input::mouse_buttons::right);
    // The press lands while nothing is hovered, so there is no node to hold back, and the next
    // hover shows its tip in its first frame.
    point_at(Entity::null(), {500.0f, 500.0f});
    buttons.press(input::mouse_buttons::left);
    frame();
    buttons.release(input::mouse_buttons::left);
    point_at(node, {100.0f, 300.0f});
    frame();
    EXPECT_EQ(shown(), Mode::Inherited);
}

// Escape opens the game menu while "Game Menu (Esc)" is hovered, or a prompt comes up under a
// resting pointer: the tip goes in that frame and stays away until the pointer leaves its
// node. A window that was already open keeps no tip away.
TEST_F(Tooltips, AWindowOpeningPutsTheTipAwayUntilThePointerLeavesItsNode) {
    const Entity other = spawn_tipped(Tip{tip::Plain{"Leave the queue."}});
    // Goes over a second tipped node and back, a frame on each, which ends the hold on the first
    // node while the case's window is still open.
    const auto leave_and_come_back = [&] {
        point_at(other, {160.0f, 300.0f});
        app.update();
        point_at(node, {100.0f, 300.0f});
        app.update();
    };
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
    };
    // Declared outside the cases because one lambda stores the spawned entity here and another
    // despawns it.
    Entity prompt;
    const std::vector<Case> cases = {
        {"the game menu",
         [&] { world().resource<menu::MenuState>().open = true; },
         [&] { world().resource<menu::MenuState>().open = false; }},
        {"a dismissable window",
         [&] {
             // The prompt is given both visibility components directly, so that it is visible from
             // the first frame.
             prompt = world().spawn(ui::Node{}, Dismissable{},
                                    transform::Visibility{Mode::Inherited},
                                    transform::InheritedVisibility{true});
         },
         [&] { world().despawn(prompt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        point_at(node, {100.0f, 300.0f});
        app.update();
        ASSERT_EQ(shown(), Mode::Inherited);
        c.open();
        app.update();
        EXPECT_EQ(shown(), Mode::Hidden) << "gone in the frame the window opens";
        for (int i = 0; i < 5; ++i) {
            app.update();
        }
        EXPECT_EQ(shown(), Mode::Hidden) << "resting on the node keeps its tip away";
        // What puts a tip away is the opening, not the window being open: the node is left and
        // hovered again with the window still up, and the tip shows.
        leave_and_come_back();
        EXPECT_EQ(shown(), Mode::Inherited) << "an open window keeps no tip away";
        // Closed before the next case, which begins by asserting that the tip is shown and needs
        // an opening of its own to test.
        c.close();
        app.update();
    }
}

TEST_F(Tooltips, TitleOnlyTipsAreNarrow) {
    Entity label = spawn_tipped(Tip{tip::Action{"Spellbook", std::nullopt}});
    point_at(label, {100.0f, 300.0f});
    app.update();
    // A tip with only a title lets the window shrink to its text, and the stat rows are taken out
    // of the layout; the tip with a body further down gets the fixed width of 300.
    EXPECT_TRUE(placed().width.is_auto());
    for (auto [row, n] : world().query<const StatRow&, const ui::Node&>()) {
        EXPECT_EQ(n.display, ui::Display::None);
    }
    point_at(node, {100.0f, 300.0f});
    app.update();
    EXPECT_EQ(placed().width, ui::px(300));
}

TEST_F(Tooltips, EmptyWarningAndBodyLinesTakeNoRoom) {
    // Tells whether the line of this kind takes part in the layout; a missing line counts as not
    // displayed.
    const auto displayed = [&](TooltipLine::Kind kind) {
        for (auto [l, n] : world().query<const TooltipLine&, const ui::Node&>()) {
            if (l.kind == kind) {
                return n.display != ui::Display::None;
            }
        }
        return false;
    };
    struct Case {
        const char* what;
        Tip tip;
        bool title;
        bool warning;
        bool body;
    };
    // The order matters. The window's lines are reused from tip to tip, so the last case, a bare
    // title after a bare body, shows that the body is put away again and the title brought back.
    const Case cases[] = {
        {"a control's name", Tip{tip::Action{"Match History", std::nullopt}}, true, false, false},
        {"a titled text", Tip{tip::Titled{"Queue", "Join the queue."}}, true, false, true},
        {"a greyed button's reason", Tip{tip::Plain{"Choose a hero first."}}, false, false, true},
        {"a control's name after it", Tip{tip::Action{"Social", std::nullopt}}, true, false,
         false},
    };
    for (const Case& t : cases) {
        Entity tipped = spawn_tipped(t.tip);
        point_at(tipped, {100.0f, 300.0f});
        app.update();
        EXPECT_EQ(displayed(TooltipLine::Kind::Title), t.title) << t.what;
        EXPECT_EQ(displayed(TooltipLine::Kind::Warning), t.warning) << t.what;
        EXPECT_EQ(displayed(TooltipLine::Kind::Body), t.body) << t.what;
        world().despawn(tipped);
    }
}

TEST_F(Tooltips, EachNewTipFadesInAndHidingIsImmediate) {
    const auto background = [&] { return world().get<ui::BackgroundColor>(window)->color.a; };
    // The window's own background alpha, to which the fade has to return.
    const float own = 0.94f;
    const auto appear = [&] { return *world().get<Appear>(window); };
    // The window was spawned hidden: its fade settled unseen.
    for (int i = 0; i < 6; ++i) {
        app.update();
    }
    ASSERT_TRUE(appear().settled);

    point_at(node, {100.0f, 300.0f});
    app.update();
    EXPECT_EQ(shown(), Mode::Inherited);
    EXPECT_FALSE(appear().settled);
    // One frame of 25 ms is a quarter of the 0.1 s fade.
    EXPECT_FLOAT_EQ(appear().progress, 0.25f);
    EXPECT_LT(background(), own * 0.6f);
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_FLOAT_EQ(appear().progress, 1.0f);
    EXPECT_FLOAT_EQ(background(), own);

    // The same tip, re-announced by its node, does not fade again.
    for (int i = 0; i < 5; ++i) {
        // Advancing the tick makes the write below count as a new change to the Tip, although its
        // value is equal. The fade has to go by the content of the tip, not by the fact that it
        // was written.
        world().increment_change_tick();
        *world().get_mut<Tip>(node) = Tip{tip::Titled{"Queue", "Join the queue."}};
        app.update();
        EXPECT_FLOAT_EQ(background(), own);
    }
    EXPECT_TRUE(appear().settled);

    // A different tip fades in again; a node with an equal tip does not.
    Entity other = spawn_tipped(Tip{tip::Plain{"Not now."}});
    point_at(other, {100.0f, 300.0f});
    app.update();
    EXPECT_FLOAT_EQ(appear().progress, 0.25f);
    for (int i = 0; i < 5; ++i) {
        app.update();
    }
    // The second node carries an equal tip, so moving from one to the other leaves the window
    // settled instead of fading it in again.
    Entity twin = spawn_tipped(Tip{tip::Plain{"Not now."}});
    point_at(twin, {100.0f, 300.0f});
    app.update();
    EXPECT_TRUE(appear().settled);

    // Hiding takes no time: the third frame without a hover hides it, faded or not.
    point_at(node, {100.0f, 300.0f});
    app.update();
    point_at(Entity::null(), {100.0f, 300.0f});
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_EQ(shown(), Mode::Hidden);
    // With the fade's own flag down as well, the next tip starts a fade of its own.
    EXPECT_FALSE(appear().shown);
}

TEST_F(Tooltips, NoTipWhileTheMenuBlocksOrTheNodeIsHidden) {
    point_at(node, {100.0f, 300.0f});
    for (const menu::MenuState& blocking :
         {menu::MenuState{.editing_layout = true},
          menu::MenuState{.capturing = settings::BoundAction{settings::BoundKind::Jump, 0}}}) {
        world().insert_resource(blocking);
        // Blocking hides the window through the same three frames as a missing hover.
        for (int i = 0; i < 3; ++i) {
            app.update();
        }
        EXPECT_EQ(shown(), Mode::Hidden);
        // Back once the layout editing or the capture is over.
        world().insert_resource(menu::MenuState{});
        // One frame is enough, and the pointer has not left the node: unlike a press, blocking
        // leaves no hold on it afterwards.
        app.update();
        EXPECT_EQ(shown(), Mode::Inherited);
        point_at(Entity::null(), {100.0f, 300.0f});
        for (int i = 0; i < 3; ++i) {
            app.update();
        }
        point_at(node, {100.0f, 300.0f});
    }
    // The three frames without a hover at the end of the loop have already hidden the window, so
    // this checks that a hidden node does not bring it up again.
    world().insert(node, transform::InheritedVisibility{false});
    app.update();
    EXPECT_EQ(shown(), Mode::Hidden);
    // An empty Tip counts as no tip, even with the pointer on its node.
    Entity empty = spawn_tipped(Tip{});
    point_at(empty, {100.0f, 300.0f});
    app.update();
    EXPECT_EQ(shown(), Mode::Hidden);
}

TEST_F(Tooltips, OverlappingTipsGoToTheFirstInQueryOrder) {
    Entity above = spawn_tipped(Tip{tip::Plain{"Second."}});
    // Both flags are set directly, as point_at would clear one of them.
    world().get_mut<ui::RelativeCursorPosition>(node)->is_over = true;
    world().get_mut<ui::RelativeCursorPosition>(above)->is_over = true;
    world().resource<input::InputState>().cursor_physical = glm::vec2(100.0f, 300.0f);
    app.update();
    // The fixture's node was spawned before the other one and comes first in the query, so its tip
    // wins.
    EXPECT_EQ(line(TooltipLine::Kind::Title), "Queue");
    // A node hidden by its parent never wins.
    world().insert(node, transform::InheritedVisibility{false});
    app.update();
    // The winner has no title, so the line still holding "Queue" has to be emptied and not just
    // left alone.
    EXPECT_EQ(line(TooltipLine::Kind::Title), "");
    EXPECT_EQ(line(TooltipLine::Kind::Body), "Second.");
}

TEST_F(Tooltips, IdleFramesChangeNothing) {
    point_at(node, {100.0f, 300.0f});
    // NOTE: past the window's fade-in (0.1 s) and the frame that settles it.
    for (int i = 0; i < 6; ++i) {
        app.update();
    }
    FrameWrites steady = count_frame_writes(app, 60);
    // Clocks advance in each frame whatever the tooltip does, so they are dropped from the count;
    // the second pass also removes every other type with "Time" in its name. Whatever remains was
    // written without need.
    for (const char* clock : {"Time", "RealTime", "Time<Real>", "Time<Virtual>"}) {
        steady.by_type.erase(clock);
    }
    std::erase_if(steady.by_type, [](const auto& entry) {
        return entry.first.find("Time") != std::string_view::npos;
    });
    EXPECT_TRUE(steady.by_type.empty()) << steady.describe();
}

}  // namespace tooltip_test
}  // namespace
}  // namespace vornhall::toolkit
