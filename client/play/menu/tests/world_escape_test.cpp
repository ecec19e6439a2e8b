// Escape in the world without a game session: one thing closed per press in the fixed order
// until the menu opens, the screens that keep the key, a dismissable window taking the press
// first, and the helpers the walk uses.

#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "client/play/inspect/tests/inspect_fixture.hpp"
#include "client/play/menu/menu_keys.hpp"
#include "client/play/menu/tests/menu_fixture.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::menu {
namespace {
namespace world_escape_test {

using namespace ecs;
using input::KeyCode;
using test::MenuApp;

/// Whether the one-shot request is an `A`.
template <class A>
bool requests(const std::optional<protocol::Action>& action) {
    // The emptiness check has to come first, since reading an empty optional is undefined.
    return action && std::holds_alternative<A>(*action);
}

/// Whether a system after the Input phase still saw this frame's Escape (resource).
struct EscapeSeenLater {
    // Overwritten each frame by `watch_escape`, so it speaks of the latest frame only.
    bool seen = false;
};

// Looks at both the physical and the logical key, so a press consumed in just one of the two views
// still counts as seen. True means that the Escape walk left the key for someone else.
void watch_escape(Res<input::InputState> input, ResMut<EscapeSeenLater> seen) {
    seen->seen = input->keys.just_pressed(KeyCode::Escape) ||
                 input->logical_keys.just_pressed(input::named_key(input::NamedKey::Escape));
}

/// The world with everything Escape closes, as the features beside the menu keep it.
class WorldEscape : public ::testing::Test {
protected:
    // The walk takes several of these as optional and skips the steps whose resource is absent, so
    // they must exist for the whole order to be tested. No game session is set up, which leads the
    // cast and target step through its branch without a server.
    WorldEscape() {
        World& world = m.world();
        world.init_resource<Aiming>();
        world.init_resource<CalloutWheel>();
        world.init_resource<Inspecting>();
        world.init_resource<CastFeedback>();
        world.init_resource<Target>();
        world.init_resource<online::PlayerIntent>();
        world.init_resource<scoreboard::FinalScore>();
        world.init_resource<EscapeSeenLater>();
        m.app.add_systems(Update, system(watch_escape).in_set(PlaySet::Present));
        m.go(AppState::Match);
    }
    // One press and one frame, so a call can advance the walk by one step at most.
    void escape() {
        m.press_key(KeyCode::Escape);
        m.frame();
    }
    template <class T>
    T& res() {
        return m.res<T>();
    }
    const toolkit::menu::MenuState& menu() { return m.res<toolkit::menu::MenuState>(); }

    MenuApp m;
};

// Everything is open at once, so each press has to choose the topmost thing and leave the rest
// alone. The order checked is that of the early returns in `handle_world_escape`; moving one of
// them changes what a press closes.
TEST_F(WorldEscape, ClosesOneThingPerPressThenOpensTheMenu) {
    // Makes the current bindings differ from the defaults put into `keys_before` below. If leaving
    // the mode restored the old keys, the comparison further down would show it.
    m.settings().keys.jump = Binding{bind_input::Keyboard{KeyCode::KeyQ}};
    const KeyBindings bound_in_mode = m.res<Settings>().keys;
    toolkit::menu::MenuState& state = m.state();
    state.capturing = BoundAction{BoundKind::Jump};
    state.editing_layout = true;
    state.keys_before = default_key_bindings();
    state.open = true;
    res<Inspecting>().menu = play::test::menu_named("Bo");
    res<Inspecting>().shown = play::test::linked_record();
    res<SheetPanel>().open = 1;
    res<WorldDialog>().open = 1;
    res<CastFeedback>().casting = CastFeedback::Casting{net::Clock::now(), 1, 1.5};
    res<Target>().unit = 7;
    res<scoreboard::FinalScore>().outcome = scoreboard::MatchOutcome{};
    res<online::PlayerIntent>().move = sim::Vec2{1.0f, 0.0f};
    res<online::PlayerIntent>().jump = true;
    // A frame without a press, so that the walk starts from a settled state.
    m.frame();

    escape();
    EXPECT_EQ(menu().capturing, std::nullopt);
    EXPECT_TRUE(menu().editing_layout);
    escape();
    EXPECT_FALSE(menu().editing_layout);
    EXPECT_TRUE(menu().keys_before.has_value());
    escape();
    EXPECT_FALSE(menu().keys_before.has_value());
    EXPECT_EQ(m.res<Settings>().keys, bound_in_mode) << "the bindings made in the mode stay";
    EXPECT_TRUE(menu().open) << "ending the mode does not touch the menu";
    escape();
    EXPECT_FALSE(menu().open);
    EXPECT_TRUE(res<Inspecting>().menu.has_value());
    escape();
    // Inspecting takes two presses, one for the unit menu and one for the shown record, before the
    // walk reaches the sheet.
    EXPECT_FALSE(res<Inspecting>().menu.has_value()) << "the unit menu closes first";
    EXPECT_TRUE(res<Inspecting>().shown.has_value());
    escape();
    EXPECT_FALSE(res<Inspecting>().shown.has_value());
    EXPECT_EQ(res<SheetPanel>().close_request, 0);
    escape();
    // The walk only asks a panel to close and looks at `open` again on the next press. The panel
    // is therefore reset by hand below; while `open` stayed nonzero, the next press would ask it
    // again and never reach the dialog.
    EXPECT_EQ(res<SheetPanel>().close_request, 1);
    EXPECT_EQ(res<WorldDialog>().close_request, 0);
    res<SheetPanel>() = SheetPanel{};
    escape();
    EXPECT_EQ(res<WorldDialog>().close_request, 1);
    EXPECT_FALSE(res<online::PlayerIntent>().action.has_value());
    // Plays the dialog's owner in the same way, so that the next press can get to the cast.
    res<WorldDialog>() = WorldDialog{};
    escape();
    // Without a session, the client's own `casting` feedback alone decides that there is a cast to
    // stop.
    EXPECT_TRUE(requests<protocol::action::StopCasting>(res<online::PlayerIntent>().action));
    EXPECT_EQ(res<Target>().unit, 7) << "the target is kept while a cast stops";
    res<online::PlayerIntent>().action.reset();
    // Nobody ends the cast in this test. Left in place, it would make the next press request
    // another stop and keep the target.
    res<CastFeedback>().casting.reset();
    escape();
    EXPECT_EQ(res<Target>().unit, std::nullopt);
    EXPECT_FALSE(res<online::PlayerIntent>().action.has_value()) << "no session: nothing to send";
    EXPECT_TRUE(res<scoreboard::FinalScore>().outcome.has_value());
    escape();
    // Closing the score uses up the press, so the menu opens one press later.
    EXPECT_FALSE(res<scoreboard::FinalScore>().outcome.has_value());
    EXPECT_FALSE(menu().open);
    escape();
    EXPECT_TRUE(menu().open);
    // The movement and jump set at the start have survived every earlier press; only opening the
    // menu clears them, so the character does not keep walking behind it.
    EXPECT_EQ(res<online::PlayerIntent>().move, (sim::Vec2{0.0f, 0.0f}));
    EXPECT_FALSE(res<online::PlayerIntent>().jump);
    escape();
    EXPECT_FALSE(menu().open) << "the next press closes it again";
}

// These owners handle Escape themselves, so the walk must do nothing and must also leave the press
// unconsumed for them.
TEST_F(WorldEscape, TheChatAPanelAStaffDialogTheAimAndTheCalloutWheelKeepTheKey) {
    // Runs one holder at a time: hold, settle, press, check, release. The last frame runs with the
    // holder released, so that it does not affect the next one.
    const auto held = [&](const char* why, auto hold, auto release) {
        hold();
        m.frame();
        m.press_key(KeyCode::Escape);
        m.frame();
        EXPECT_FALSE(menu().open) << why;
        EXPECT_TRUE(res<EscapeSeenLater>().seen) << why << ": the press is left for its owner";
        release();
        m.frame();
    };
    held("chat", [&] { m.state().chat_typing = true; }, [&] { m.state().chat_typing = false; });
    held("panel", [&] { m.state().panel_typing = true; }, [&] { m.state().panel_typing = false; });
    held("staff", [&] { m.state().moderating = true; }, [&] { m.state().moderating = false; });
    held("aim", [&] { res<Aiming>().active = true; }, [&] { res<Aiming>().active = false; });
    // An aim that has just ended still holds the key. Otherwise the press that ended it could also
    // open the menu; `closed_now` does the same for the wheel.
    held("aim ended", [&] { res<Aiming>().ended = true; }, [&] { res<Aiming>().ended = false; });
    held("wheel", [&] { res<CalloutWheel>().is_open = true; },
         [&] { res<CalloutWheel>().is_open = false; });
    held("wheel closed now", [&] { res<CalloutWheel>().closed_now = true; },
         [&] { res<CalloutWheel>().closed_now = false; });
    // Shows that the checks above failed to open the menu because of their holders and not because
    // Escape had no effect here.
    escape();
    EXPECT_TRUE(menu().open) << "with nothing holding it, Escape opens the menu";
}

// A keyboard press can be read by position or by meaning, and consuming only one would let a later
// system act on the same Escape.
TEST_F(WorldEscape, ThePressUsedIsConsumedFromBothKeyViews) {
    input::InputState& input = m.res<input::InputState>();
    // Pressed in both views explicitly, so that each has something to consume.
    input.keys.press(KeyCode::Escape);
    input.logical_keys.press(input::named_key(input::NamedKey::Escape));
    m.frame();
    EXPECT_TRUE(menu().open);
    EXPECT_FALSE(res<EscapeSeenLater>().seen);
}

// The window is asked to close before the walk runs, and the press is spent on it, so the menu
// stays shut.
TEST(WorldEscapeWindows, ADismissableWindowTakesThePressFirst) {
    MenuApp m;
    m.app.add_plugins(WindowPlugin{});
    m.go(AppState::Town);
    int dismissed = 0;
    const Entity window = m.world().spawn(Dismissable{}, ui::Node{});
    // Only counts the request and closes nothing, which is why the window has to be despawned
    // before the second press can open the menu.
    m.world().observe(window, [&dismissed](Trigger<Dismiss>) { ++dismissed; });
    m.press_key(KeyCode::Escape);
    m.frame();
    EXPECT_EQ(dismissed, 1);
    EXPECT_FALSE(m.res<toolkit::menu::MenuState>().open);
    m.world().despawn(window);
    m.press_key(KeyCode::Escape);
    m.frame();
    EXPECT_TRUE(m.res<toolkit::menu::MenuState>().open);
}

// The age is floored to whole seconds and counts while that is 0: 999 ms still does, 1000 ms does
// not. An attempt 300 ms ahead of `now` is caught by the earlier comparison and counts too.
TEST(WorldEscapeHelpers, RecentCastCountsAnAttemptUnderOneSecondOrInTheFuture) {
    // A new session has no snapshot that shows a cast, so the result depends on the attempt time
    // alone.
    const session::GameSession session = session::new_session(
        net::new_connection().connection, std::make_shared<session::SessionContent>(),
        net::Clock::now());
    const net::Clock::time_point now = net::Clock::now();
    // The 1 expected for a recent attempt stands for "casting" and is no particular spell; the
    // Escape walk only tests whether the result is nonzero.
    struct Case {
        std::optional<std::chrono::milliseconds> ago;
        std::uint16_t expected;
    };
    for (const Case& c : {Case{std::nullopt, 0}, Case{std::chrono::milliseconds(0), 1},
                          Case{std::chrono::milliseconds(500), 1},
                          Case{std::chrono::milliseconds(999), 1},
                          Case{std::chrono::milliseconds(1000), 0},
                          Case{std::chrono::milliseconds(-300), 1}}) {
        CastFeedback feedback;
        // Leaves the time unset in the first case, which covers a client that has not attempted a
        // cast yet.
        if (c.ago) {
            feedback.global_cooldown_at = now - *c.ago;
        }
        EXPECT_EQ(recent_cast(session, feedback, now), c.expected)
            << (c.ago ? c.ago->count() : -1) << " ms";
    }
}

// Both parts start filled because either one alone makes the walk spend a press on the score;
// clearing just one would cost the player another press.
TEST(WorldEscapeHelpers, CloseFinalScore) {
    scoreboard::FinalScore score{scoreboard::MatchOutcome{}, scoreboard::ScoreRoster{}};
    close_final_score(score);
    EXPECT_EQ(score, scoreboard::FinalScore{});
}

}  // namespace world_escape_test
}  // namespace
}  // namespace vornhall::play::menu
