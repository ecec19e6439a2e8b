// The between screen: its line by the connection, the session and the login line, and its
// buttons by failure, the login line and the time the screen has been up, against the
// connection's own monotonic clock; Leave Line and Reconnect clicked through the real layout.

#include "client/play/lobby/between_screen.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/lobby/login_line.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {
namespace between_screen_test {

using namespace std::chrono_literals;
namespace server = protocol::server;

// The wait is already 4 s when the message arrives, so a screen that counted only from its arrival
// would show a different line.
protocol::LoginLine third_of_nine() {
    protocol::LoginLine line;
    line.position = 3;
    line.length = 9;
    line.waited_ms = 4'000;
    return line;
}

TEST(BetweenScreen, TheLineTakesTheFirstRuleThatApplies) {
    std::shared_ptr<net::TransportEnds> ends;
    const net::Clock::time_point now = net::Clock::now();
    // Every case gets this place, yet only the ones whose session has a login line may show it:
    // "connecting" has the place too and must still say "Connecting…".
    const InLine in_line{LinePlace{third_of_nine(), now}};
    base::LaunchOptions autoplay;
    autoplay.autoplay = 1.0f;
    struct Case {
        const char* what;
        std::function<void(online::NetState&)> set_up;
        NotLetIn not_let_in;
        Joining joining;
        const base::LaunchOptions* options;
        bool is_signed_in;
        std::string line;
    };
    // Wraps a status as a set-up step, so the rows can mix plain status changes with changes to
    // the session.
    const auto status = [](online::ConnectionStatus value) {
        return [value](online::NetState& net) { net.status = value; };
    };
    const auto waiting_in_line = [&](online::NetState& net) {
        net.session->login_line = third_of_nine();
    };
    // nullopt leaves the player welcomed but not placed anywhere yet; true places them in the
    // town, false in an arena.
    const auto welcomed = [](std::optional<bool> town) {
        return [town](online::NetState& net) {
            net.session->welcome = server::Welcome{"Ana", false};
            if (town) {
                net.session->match.world = online::test::hero_entry(5, 1, *town);
            }
        };
    };
    // The rows follow the order of the rules, and several meet a later rule as well to prove which
    // one wins. The first two carry a refusal that the connection's status outranks, the refusal
    // outranks the login line, and the autoplay's join outranks the town the player is already in.
    // A join without launch options changes nothing. With no place known yet, someone signed in is
    // told of the town and a guest of the world.
    const Case cases[] = {
        {"reconnecting",
         status(online::status::Reconnecting{}),
         NotLetIn{"No."},
         {},
         nullptr,
         true,
         "Lost the connection. Reconnecting\u2026"},
        {"failed",
         status(online::status::Failed{"The server is down."}),
         NotLetIn{"No."},
         {},
         nullptr,
         true,
         "The server is down."},
        {"idle", status(online::status::Idle{}), {}, {}, nullptr, true, "Not connected"},
        {"a replay loads",
         status(online::status::Replaying{}),
         {},
         {},
         nullptr,
         true,
         "Loading the replay\u2026"},
        {"a refusal before the line",
         waiting_in_line,
         NotLetIn{"You were turned away."},
         {},
         nullptr,
         true,
         "You were turned away."},
        {"the autoplay's join",
         welcomed(true),
         {},
         Joining{JoinKind::Queue},
         &autoplay,
         true,
         "Joining a match\u2026"},
        {"a join without autoplay",
         welcomed(std::nullopt),
         {},
         Joining{JoinKind::Queue},
         nullptr,
         false,
         "Entering the world\u2026"},
        {"placed in the town", welcomed(true), {}, {}, nullptr, true, "Entering the town\u2026"},
        {"placed in an arena", welcomed(false), {}, {}, nullptr, true, "Preparing the arena\u2026"},
        {"no place yet, signed in",
         welcomed(std::nullopt),
         {},
         {},
         nullptr,
         true,
         "Entering the town\u2026"},
        {"no place yet, a guest by name",
         welcomed(std::nullopt),
         {},
         {},
         nullptr,
         false,
         "Entering the world\u2026"},
        {"connecting", [](online::NetState&) {}, {}, {}, nullptr, true, "Connecting\u2026"},
        {"in line",
         waiting_in_line,
         {},
         {},
         nullptr,
         true,
         describe_login_line(third_of_nine(), now, now + 2s)},
    };
    for (const Case& c : cases) {
        // A new connection for each case, so what one set-up changes can't reach the next.
        online::NetState net = test::connected_net(ends);
        c.set_up(net);
        EXPECT_EQ(describe_between_line(net, c.not_let_in, c.joining, in_line, c.options,
                                        c.is_signed_in, now + 2s),
                  c.line)
            << c.what;
    }
}

TEST(BetweenScreen, ButtonsFollowFailureTheLineAndLingering) {
    struct Case {
        BetweenFacts facts;
        BetweenShown shown;
    };
    // The facts are failed, in line and lingering; the results are Reconnect, the line's controls,
    // Settings and Sign Out. A failure overrides the line and doesn't wait for lingering. In line
    // without a failure, lingering brings only Sign Out, and Settings stays hidden.
    const Case cases[] = {
        {{false, false, false}, {false, false, false, false}},
        {{false, false, true}, {false, false, true, true}},
        {{false, true, false}, {false, true, false, false}},
        {{false, true, true}, {false, true, false, true}},
        {{true, false, false}, {true, false, true, true}},
        {{true, true, false}, {true, false, true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(between_shown(c.facts), c.shown)
            << c.facts.is_failed << c.facts.is_in_line << c.facts.is_lingering;
    }
}

/// The between screen of the whole client; which of its parts are displayed.
class Between : public ::testing::Test {
protected:
    /// Whether the button of the label with `Marker` is displayed (false without one).
    template <class Marker>
    bool button_shown() {
        // The marker is on the label, so the node to test is its parent, the button. False covers
        // both a hidden button and a missing one, so a test that needs to tell them apart has to
        // count the markers.
        const ecs::Entity label = s.first<Marker>();
        return !label.is_null() && s.is_displayed(s.world().get<ecs::Parent>(label)->entity);
    }
    std::string line() { return s.world().get<ui::Text>(s.first<BetweenLine>())->value; }
    // Leave Line, the Discord button and the supporter note must come and go together; every call
    // checks that and returns the state they share.
    bool line_controls_shown() {
        const bool leave = button_shown<LeaveLineButton>();
        EXPECT_EQ(s.is_displayed(s.first<DiscordButton>()), leave);
        EXPECT_EQ(s.is_displayed(s.first<SupporterNote>()), leave);
        return leave;
    }
    /// Time passes on the connection's clock, then one frame.
    void after(std::chrono::nanoseconds time) {
        s.app.advance(time);
        s.frames(1);
    }

    test::ScreenClient s;
};

TEST_F(Between, OnlyTheLineShowsForTwoSecondsThenSettingsAndSignOut) {
    // A held attempt neither succeeds nor fails, so the screen stays at connecting for the whole
    // test. It is planned before the lobby is entered, so that it is in place when the first
    // attempt starts.
    s.app.script->plan(online::test::Plan{.is_held = true});
    s.app.go(AppState::Lobby);
    s.frames(1);
    EXPECT_EQ(line(), "Connecting\u2026");
    EXPECT_FALSE(button_shown<ReconnectButton>());
    EXPECT_FALSE(line_controls_shown());
    EXPECT_FALSE(button_shown<BetweenSettingsButton>());
    EXPECT_FALSE(button_shown<BetweenSignOutButton>());
    // The limit itself counts as lingering: at 1,999 ms the buttons are hidden, and 1 ms later, at
    // exactly 2 s, they show.
    after(1'999ms);
    EXPECT_FALSE(button_shown<BetweenSettingsButton>());
    EXPECT_FALSE(button_shown<BetweenSignOutButton>());
    after(1ms);
    EXPECT_TRUE(button_shown<BetweenSettingsButton>());
    EXPECT_TRUE(button_shown<BetweenSignOutButton>());
    EXPECT_FALSE(button_shown<ReconnectButton>());
    EXPECT_FALSE(line_controls_shown());

    // The menu must be closed beforehand, or the check after the click would prove nothing.
    ASSERT_FALSE(s.world().resource<toolkit::menu::MenuState>().open);
    s.click(s.world().get<ecs::Parent>(s.first<BetweenSettingsButton>())->entity);
    EXPECT_TRUE(s.world().resource<toolkit::menu::MenuState>().open)
        << "Settings opens the settings";
}

TEST_F(Between, TheLoginLineShowsItsControlsUntilTheConnectionFails) {
    s.ends = s.app.connect();
    online::test::send_server(*s.ends, protocol::ServerMessage{third_of_nine()}, s.app.now());
    s.frames(2);
    // The place was received at the current time of the connection's clock, so both times are the
    // same here. After 2 s the arrival lies 2 s back, which the later check passes in.
    EXPECT_EQ(line(), describe_login_line(third_of_nine(), s.app.now(), s.app.now()));
    EXPECT_TRUE(line_controls_shown());
    EXPECT_FALSE(button_shown<BetweenSettingsButton>());
    EXPECT_FALSE(button_shown<BetweenSignOutButton>());
    after(2s);
    EXPECT_TRUE(button_shown<BetweenSignOutButton>());
    EXPECT_FALSE(button_shown<BetweenSettingsButton>()) << "hidden while in line";
    EXPECT_EQ(line(), describe_login_line(third_of_nine(), s.app.now() - 2s, s.app.now()))
        << "the wait counts up";

    // A refusal replaces only the text. The controls follow the connection and the login line, so
    // they stay.
    s.world().resource<NotLetIn>().text = "You were turned away.";
    s.frames(1);
    EXPECT_EQ(line(), "You were turned away.");
    EXPECT_TRUE(line_controls_shown()) << "still in line";
    s.world().resource<NotLetIn>().text.reset();

    // The session's login line isn't cleared here, so this also shows that a failure takes the
    // controls away from someone who was in line.
    s.app.net().status = online::status::Failed{"The server is down."};
    s.frames(1);
    EXPECT_EQ(line(), "The server is down.");
    EXPECT_FALSE(line_controls_shown());
    EXPECT_TRUE(button_shown<ReconnectButton>());
    EXPECT_TRUE(button_shown<BetweenSettingsButton>());
    EXPECT_TRUE(button_shown<BetweenSignOutButton>());
}

TEST_F(Between, LeavingTheLineClosesTheConnectionAndReconnectStartsAgain) {
    s.ends = s.app.connect();
    online::test::send_server(*s.ends, protocol::ServerMessage{third_of_nine()}, s.app.now());
    s.frames(2);
    ASSERT_TRUE(line_controls_shown());
    s.click(s.world().get<ecs::Parent>(s.first<LeaveLineButton>())->entity);
    EXPECT_FALSE(s.world().resource<InLine>().place.has_value());
    // Leaving ends in Idle, not Failed, but the buttons treat it as a failure: Reconnect is
    // offered, and Settings shows although the clock hasn't moved 2 s.
    EXPECT_TRUE(std::holds_alternative<online::status::Idle>(s.app.net().status));
    EXPECT_EQ(line(), "Not connected");
    ASSERT_TRUE(button_shown<ReconnectButton>());
    EXPECT_TRUE(button_shown<BetweenSettingsButton>()) << "a failure shows them at once";

    s.click(s.world().get<ecs::Parent>(s.first<ReconnectButton>())->entity);
    EXPECT_TRUE(s.app.settle());
    EXPECT_TRUE(s.app.net().session.has_value()) << "connected again";
    EXPECT_FALSE(button_shown<ReconnectButton>());
}

TEST_F(Between, AReconnectThatRanOutInTheTownShowsItsFailureWithReconnect) {
    // The server stopped while the player was in the town: the one attempt begun still hangs
    // when the 40 s are up. The window ends all the same, the between screen tells the failure
    // and offers Reconnect, and nothing is tried until the player asks.
    s.ends = s.enter_town();
    online::test::drop_connection(*s.ends);
    s.frames(1);
    ASSERT_TRUE(std::holds_alternative<online::status::Reconnecting>(s.app.net().status));
    // The hanging attempt must be planned before the clock moves, because the second that follows
    // is what starts the retry.
    s.app.script->plan(online::test::Plan{.is_held = true});
    after(1s);
    ASSERT_TRUE(s.app.net().pending_connect.has_value());
    // Together with the 1 s above this makes 40 s, the end of the reconnect window, while the
    // attempt is still pending.
    after(39s);
    s.frames(2);
    ASSERT_EQ(s.app.state(), AppState::Lobby);
    EXPECT_EQ(line(), "Lost the connection to the server.");
    EXPECT_TRUE(button_shown<ReconnectButton>());
    EXPECT_TRUE(button_shown<BetweenSignOutButton>());
    // Time enough for another retry to begin if the screen still made them by itself; the count
    // below stays at 2.
    after(5s);
    EXPECT_EQ(line(), "Lost the connection to the server.");
    EXPECT_EQ(s.app.script->attempt_count(), 2) << "the first connection and the one cut";

    // Attempts may finish from here on, so the one begun by the click, the third, can connect.
    s.app.script->is_released = true;
    s.click(s.world().get<ecs::Parent>(s.first<ReconnectButton>())->entity);
    EXPECT_EQ(line(), "Connecting\u2026");
    EXPECT_TRUE(s.app.settle());
    EXPECT_EQ(s.app.script->attempt_count(), 3);
    EXPECT_TRUE(s.app.net().session.has_value()) << "connected again";
}

TEST(BetweenScreenGuest, AGuestByNameHasNoSignOutButton) {
    // Without an account name the client plays as a guest.
    test::ScreenClient s(std::nullopt);
    s.ends = s.app.connect();
    online::test::send_server(*s.ends, online::test::welcome(), s.app.now());
    s.frames(1);
    // 3 s is past the 2 s after which Sign Out would show, so its absence isn't just a matter of
    // time.
    s.app.advance(3s);
    s.frames(1);
    // Counts markers instead of asking whether the button is displayed: for a guest it isn't built
    // at all, not merely hidden.
    EXPECT_EQ(s.count<BetweenSignOutButton>(), 0U);
    EXPECT_EQ(s.world().get<ui::Text>(s.first<BetweenLine>())->value, "Entering the world\u2026");
}

}  // namespace between_screen_test
}  // namespace
}  // namespace vornhall::play
