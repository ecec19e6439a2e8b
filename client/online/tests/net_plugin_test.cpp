/*
 * Runs the connection driver frame by frame against scripted connection attempts and checks the
 * status, session, event queues and log lines that come out. A test plans attempts on
 * `app.script`, enters a state with `go` and lets `settle` bring in the outcome; `send_server`
 * then puts messages into the transport end that the next `frame` reads. The clock moves by
 * `advance`, not by `frame`, so deadlines can be checked to the millisecond. Events come out in
 * `published()`, or wait in `held()` until the lobby; in `kinds()`, 1 is a welcome, 2 a world
 * entry and 6 a chat line.
 */
#include "client/online/net_plugin.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "net/conditioner.hpp"
#include "session/session.hpp"

namespace vornhall::online {
namespace {
namespace net_plugin_test {

using namespace std::chrono_literals;
using base::AppState;
using test::NetApp;
using test::Plan;

// Expected when the last attempt could not connect or ended without a result. The comparison is
// exact, so a reworded sentence must be changed here as well.
constexpr std::string_view unreachable =
    "Can't reach the game server. Check your internet connection and try again.";
// Expected when a connection that was made has ended and no failed attempt came after it to give a
// more exact reason.
constexpr std::string_view lost = "Lost the connection to the server.";

TEST(NetPlugin, AFailedFirstAttemptShowsItsFailure) {
    struct Case {
        const char* name;
        net::NetError error;
        std::string_view text;
    };
    const std::vector<Case> cases = {
        {"could not connect", net::NetConnect{"could not connect"}, unreachable},
        {"discovery 503", net::NetHttp{503, "/api/transport"},
         "The server is restarting for an update. Try again in a minute."},
        {"discovery 500", net::NetHttp{500, "/api/transport"},
         "The server ran into a problem. Try again in a minute."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetApp app;
        ecs::LogCapture log;
        // One failure is queued for one attempt. The second attempt finds no plan left and is
        // accepted, which is why the count ends at 2 with the status `Connected`.
        app.script->fail_next(c.error);
        app.go(AppState::Lobby);
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(test::failed_text(app.net().status), c.text);
        EXPECT_FALSE(app.net().session.has_value());
        EXPECT_EQ(log.count("connecting failed: "), 1);

        // Entering the lobby again starts a new attempt.
        app.go(AppState::Lobby);
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.script->attempt_count(), 2);
        EXPECT_EQ(app.net().status,
                  ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});
    }
}

TEST(NetPlugin, TheDriverNeverWaitsForTheAttempt) {
    NetApp app;
    // The last field holds the attempt back until `is_released` is set, so the outcome can't
    // arrive during the loop below.
    app.script->plan(Plan{Plan::Kind::Accept, net::NetClosed{}, true});
    app.go(AppState::Lobby);
    // A driver that waited for the outcome would hang here, since the release comes only after the
    // loop.
    for (int i = 0; i < 3; ++i) {
        app.frame();
        EXPECT_EQ(app.net().status, ConnectionStatus{status::Connecting{}});
        EXPECT_TRUE(app.net().pending_connect.has_value());
    }
    // Entering the lobby again while the attempt runs starts nothing new.
    app.go(AppState::Lobby);
    app.script->is_released = true;
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(app.script->attempt_count(), 1);
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});
}

// With `Vanish` the attempt ends and hands over neither a connection nor an error. The driver must
// take that as a failure, or the status would stay at `Connecting` with nothing left to change it.
TEST(NetPlugin, AnAttemptThatEndsWithoutAResultIsUnreachable) {
    NetApp app;
    ecs::LogCapture log;
    app.script->plan(Plan{Plan::Kind::Vanish});
    app.go(AppState::Lobby);
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(test::failed_text(app.net().status), unreachable);
    EXPECT_EQ(log.count("the connection attempt was dropped"), 1);
}

// Here the attempt itself succeeds, but its connection is already closed when the session is to
// start on it. The failure therefore reads as a lost connection, not as an unreachable server, and
// the session slot stays empty.
TEST(NetPlugin, ASessionThatCannotStartFails) {
    NetApp app;
    ecs::LogCapture log;
    app.script->plan(Plan{Plan::Kind::AcceptClosed});
    app.go(AppState::Lobby);
    ASSERT_TRUE(app.settle());
    EXPECT_EQ(log.count("could not start the session: the connection is closed: closed locally"),
              1);
    EXPECT_EQ(test::failed_text(app.net().status), lost);
    EXPECT_FALSE(app.net().session.has_value());
}

TEST(NetPlugin, ConnectingSendsTheHelloAndPublishesInTheLobby) {
    NetApp app;
    ecs::LogCapture log;
    std::shared_ptr<net::TransportEnds> ends = app.connect();
    ASSERT_NE(ends, nullptr);
    EXPECT_EQ(log.count("connected over WebSocket"), 1);
    EXPECT_EQ(app.net().session->silence_timeout, 8.0);
    EXPECT_EQ(app.net().transport, net::TransportKind::WebSocket);

    // The Hello carries the account's token: the session was issued by this server.
    std::vector<std::vector<std::uint8_t>> sent = test::take_reliable(*ends);
    ASSERT_EQ(sent.size(), 1u);
    protocol::client::Hello hello;
    // The expected Hello is built with the same fingerprint and encoding functions and compared as
    // bytes, so the fields this test leaves at their defaults are checked too.
    hello.build = session::build_fingerprint(session::build_revision(), 42);
    hello.identity = protocol::IdentityToken{"token-of-ana"};
    EXPECT_EQ(sent[0], protocol::encode_client_message(protocol::ClientMessage{hello}));

    // In the lobby every event is published in the frame it arrives.
    test::send_server(*ends, test::welcome(), app.now());
    test::send_server(*ends, test::chat("hi"), app.now());
    app.frame();
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{1, 6}));
}

// The hero must be kept before `connect`, because connecting already sends the Hello. The name
// Priest turns into the number 2, which has to show both in the state and in the message.
TEST(NetPlugin, TheHelloAnnouncesTheKeptHero) {
    NetApp app;
    account::keep_selected_hero("Ana", "Priest");
    std::shared_ptr<net::TransportEnds> ends = app.connect();
    EXPECT_EQ(app.net().kept_hero, 2);
    std::vector<std::vector<std::uint8_t>> sent = test::take_reliable(*ends);
    ASSERT_EQ(sent.size(), 1u);
    protocol::client::Hello hello;
    hello.build = session::build_fingerprint(session::build_revision(), 42);
    hello.identity = protocol::IdentityToken{"token-of-ana"};
    hello.kept_hero = 2;
    EXPECT_EQ(sent[0], protocol::encode_client_message(protocol::ClientMessage{hello}));
}

// The account here belongs to another server than the one the app connects to. The driver then
// leaves the token out and introduces the player by name, as Guest.
TEST(NetPlugin, AKeptTokenIsNeverSentToAnotherServer) {
    NetApp app(test::test_account("https://play.other.example"));
    std::shared_ptr<net::TransportEnds> ends = app.connect();
    EXPECT_EQ(app.net().identity, (Identity{IdentityKind::PlayerName, "Guest"}));
    std::vector<std::vector<std::uint8_t>> sent = test::take_reliable(*ends);
    ASSERT_EQ(sent.size(), 1u);
    // The raw message is searched as text. Finding `Guest` proves that names stand readable in the
    // encoding; without that check, the missing token would prove nothing.
    const std::string bytes(sent[0].begin(), sent[0].end());
    EXPECT_EQ(bytes.find("token-of-ana"), std::string::npos);
    EXPECT_NE(bytes.find("Guest"), std::string::npos);
}

TEST(NetPlugin, AKeptTokenNeverTravelsInTheClearToAnotherMachine) {
    // The session was issued by this very server, but the server is plain http on another
    // machine: the token stays home, as the account calls keep it.
    struct Case {
        std::string server;
        bool carries_token;
    };
    // Plain http to a name or an address of another machine falls back to the player name; https,
    // or http to localhost, keeps the token.
    const std::vector<Case> cases = {
        {"http://play.example", false},
        {"http://192.0.2.7:8080", false},
        {"https://play.example", true},
        {"http://localhost:9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        base::LaunchOptions options = NetApp::default_options();
        options.server = c.server;
        // Account and launch options name the same server, so the rule about foreign servers can't
        // be what withholds the token; scheme and host decide alone.
        NetApp app(test::test_account(c.server), options);
        ecs::LogCapture log;
        std::shared_ptr<net::TransportEnds> ends = app.connect();
        ASSERT_NE(ends, nullptr);
        std::vector<std::vector<std::uint8_t>> sent = test::take_reliable(*ends);
        ASSERT_EQ(sent.size(), 1u);
        const std::string bytes(sent[0].begin(), sent[0].end());
        EXPECT_EQ(bytes.find("token-of-ana") != std::string::npos, c.carries_token);
        EXPECT_EQ(app.net().identity.kind,
                  c.carries_token ? IdentityKind::AccountToken : IdentityKind::PlayerName);
        EXPECT_EQ(log.count("this session won't be sent over an unencrypted connection"),
                  c.carries_token ? 0 : 1);
    }
}

TEST(NetPlugin, TheConditionsFlagConditionsEveryNewConnection) {
    base::LaunchOptions options = NetApp::default_options();
    options.conditions = true;
    NetApp app(test::test_account(), options);
    std::shared_ptr<net::TransportEnds> ends = app.connect();
    ASSERT_TRUE(app.net().session->connection.conditioner.has_value());
    const net::ConditionerSettings& settings = app.net().session->connection.conditioner->settings;
    EXPECT_EQ(settings.latency, std::chrono::milliseconds(75));
    EXPECT_EQ(settings.delay_jitter, std::chrono::milliseconds(10));
    EXPECT_FLOAT_EQ(settings.loss, 0.02f);
    EXPECT_EQ(test::take_reliable(*ends).size(), 1u);
}

// Follows one reconnect on the clock. With the drop at 0 s, the window ends at 40 s and the
// fixture's jitter is 700 ms: attempts run at 0.7 s, 3.4 s and 6.1 s, each 2.7 s after the one
// before, and the last one connects.
TEST(NetPlugin, AWelcomedAccountReconnectsWithinTheWindow) {
    NetApp app;
    ecs::LogCapture log;
    std::shared_ptr<net::TransportEnds> first = app.connect_welcomed();
    app.go(AppState::Town);
    test::drop_connection(*first);
    // Read before the frame that notices the drop: the clock stands still during `frame`, so this
    // is exactly the moment from which the deadline and the first retry are counted.
    const net::Clock::time_point dropped = app.now();
    app.frame();
    NetState& net = app.net();
    EXPECT_EQ(net.status, ConnectionStatus{status::Reconnecting{}});
    EXPECT_EQ(net.reconnect_deadline, dropped + 40s);
    EXPECT_EQ(net.next_attempt, dropped + 700ms);
    EXPECT_FALSE(net.session.has_value());
    EXPECT_EQ(log.count("disconnected: the peer closed"), 1);

    // The first attempt waits for its jitter; failed attempts come back 2 s + jitter later.
    app.script->fail_next(net::NetConnect{"could not connect"});
    app.script->fail_next(net::NetHttp{503, "/api/transport"});
    app.frame();
    EXPECT_EQ(app.script->attempt_count(), 1);
    // Attempt 2 is due after the jitter alone; attempt 3 needs 2 s + 700 ms, hence the extra
    // advance.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        app.advance(700ms);
        if (attempt == 3) {
            app.advance(2s);
        }
        app.frame();
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.script->attempt_count(), attempt);
        EXPECT_EQ(net.next_attempt, app.now() + 2700ms);
        EXPECT_EQ(net.status, ConnectionStatus{status::Reconnecting{}});
    }
    EXPECT_EQ(net.last_failure, net::FailureKind::ServerRestarting);
    EXPECT_EQ(log.count("reconnecting"), 2);

    // The third attempt connects; the status stays `Reconnecting` until the welcome.
    app.advance(2700ms);
    app.frame();
    ASSERT_TRUE(app.settle());
    // A session exists already, yet the deadline still runs: it is the welcome that clears it and
    // sets `Connected`.
    ASSERT_TRUE(net.session.has_value());
    EXPECT_EQ(net.status, ConnectionStatus{status::Reconnecting{}});
    test::send_server(*app.script->newest(), test::welcome(), app.now());
    app.frame();
    EXPECT_EQ(net.status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});
    EXPECT_FALSE(net.reconnect_deadline.has_value());
    EXPECT_EQ(log.count("reconnected"), 1);
    EXPECT_EQ(app.state(), AppState::Town);
}

// Reconnecting needs both an account and a session that was welcomed. Each case lacks one of the
// two, and the drop fails at once with no deadline set.
TEST(NetPlugin, DropsThatDoNotReconnect) {
    struct Case {
        const char* name;
        bool has_account;
        bool is_welcomed;
    };
    for (const Case& c :
         {Case{"player name", false, true}, Case{"before the welcome", true, false}}) {
        SCOPED_TRACE(c.name);
        NetApp app(c.has_account ? std::optional(test::test_account()) : std::nullopt);
        std::shared_ptr<net::TransportEnds> ends =
            c.is_welcomed ? app.connect_welcomed() : app.connect();
        test::drop_connection(*ends);
        app.frame();
        EXPECT_EQ(test::failed_text(app.net().status), lost);
        EXPECT_FALSE(app.net().reconnect_deadline.has_value());
        // The closed session stays in its slot and its end events cause nothing more.
        ASSERT_TRUE(app.net().session.has_value());
        app.frame();
        EXPECT_EQ(test::failed_text(app.net().status), lost);
        EXPECT_EQ(app.script->attempt_count(), 1);
    }
}

// When the window runs out, the town sends the player to the lobby, while a match requests nothing
// and leaves the move to the player. In both, the failure shown comes from the last failed
// attempt, here an unreachable server.
TEST(NetPlugin, TheDeadlineEndsReconnecting) {
    struct Case {
        AppState state;
        std::optional<AppState> requested;
    };
    for (const Case& c :
         {Case{AppState::Town, AppState::Lobby}, Case{AppState::Match, std::nullopt}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        NetApp app;
        ecs::LogCapture log;
        std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
        app.go(c.state);
        test::drop_connection(*ends);
        app.frame();
        app.script->fail_next(net::NetConnect{"could not connect"});
        // One second is more than the 700 ms jitter, so this frame starts the retry that fails.
        // The next would be due 3.7 s after the drop.
        app.advance(1s);
        app.frame();
        ASSERT_TRUE(app.settle());
        EXPECT_EQ(app.net().status, ConnectionStatus{status::Reconnecting{}});

        // 1 s + 39 s lands exactly on the 40 s deadline, with the next retry long overdue. The
        // deadline wins: the attempt count stays at 2.
        app.advance(39s);
        app.frame();
        EXPECT_EQ(log.count("couldn't reconnect in time"), 1);
        EXPECT_EQ(test::failed_text(app.net().status), unreachable);
        EXPECT_FALSE(app.net().reconnect_deadline.has_value());
        EXPECT_FALSE(app.net().kept_world.has_value());
        EXPECT_EQ(app.requested(), c.requested);

        // The lobby, entered by the driver from the town or by the player from the match,
        // shows that failure (with its Reconnect action) instead of trying again at once.
        app.go(AppState::Lobby);
        ASSERT_EQ(app.state(), AppState::Lobby);
        EXPECT_EQ(test::failed_text(app.net().status), unreachable);
        EXPECT_FALSE(app.net().pending_connect.has_value());
        EXPECT_EQ(app.script->attempt_count(), 2);
        EXPECT_FALSE(app.net().shows_failure_in_lobby) << "once";
    }
}

TEST(NetPlugin, TheWindowEndsAtItsDeadlineCuttingTheAttemptUnderWay) {
    // An attempt at a server that stopped answering waits out its own time-outs; the window
    // still ends 40 s after the drop, whether the attempt is still connecting or connected
    // and not yet welcomed. Its outcome, once it comes, changes nothing.
    for (const bool is_connected : {false, true}) {
        SCOPED_TRACE(is_connected ? "connected, not welcomed" : "connecting");
        NetApp app;
        ecs::LogCapture log;
        std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
        app.go(AppState::Town);
        test::drop_connection(*ends);
        app.frame();
        const net::Clock::time_point dropped = app.now();
        ASSERT_EQ(app.net().reconnect_deadline, dropped + 40s);
        // Connecting case: a failure held back until `is_released`, so the attempt is still
        // pending at the deadline. Connected case: accepted at once, with no welcome sent. The
        // error matters to the failing plan only.
        app.script->plan(Plan{is_connected ? Plan::Kind::Accept : Plan::Kind::Fail,
                              net::NetHttp{500, "/api/transport"}, !is_connected});
        app.advance(1s);
        app.frame();
        if (is_connected) {
            ASSERT_TRUE(app.settle());
            ASSERT_TRUE(app.net().session.has_value());
        } else {
            ASSERT_TRUE(app.net().pending_connect.has_value());
        }
        // 1 s + 38.999 s = 39.999 s after the drop: one millisecond before the deadline nothing
        // may change yet.
        app.advance(38'999ms);
        app.frame();
        EXPECT_EQ(app.net().status, ConnectionStatus{status::Reconnecting{}});
        EXPECT_EQ(log.count("couldn't reconnect in time"), 0);

        // Now exactly 40 s: reaching the deadline is enough, it needn't be passed.
        app.advance(1ms);
        app.frame();
        EXPECT_EQ(log.count("couldn't reconnect in time"), 1);
        // No attempt failed before the cut: the failure is the lost connection.
        EXPECT_EQ(test::failed_text(app.net().status), lost);
        EXPECT_FALSE(app.net().pending_connect.has_value());
        EXPECT_FALSE(app.net().session.has_value());
        EXPECT_FALSE(app.net().reconnect_deadline.has_value());
        EXPECT_EQ(app.requested(), AppState::Lobby);

        // In the connecting case the held attempt now ends with its 500. Had the driver kept
        // listening, the sentence would change to the server problem; it must stay the lost
        // connection.
        app.script->is_released = true;
        app.frame();
        app.frame();
        EXPECT_EQ(test::failed_text(app.net().status), lost);
        EXPECT_EQ(app.state(), AppState::Lobby);
        EXPECT_EQ(app.script->attempt_count(), 2);
    }
}

// The same refusal is final on a fresh connection but counts as one more failed attempt during a
// reconnect.
TEST(NetPlugin, AlreadyInAMatchIsRetriedOnlyWhileReconnecting) {
    {
        SCOPED_TRACE("outside reconnecting");
        NetApp app;
        ecs::LogCapture log;
        std::shared_ptr<net::TransportEnds> ends = app.connect();
        test::send_server(*ends, test::turned_away(protocol::refusal::AlreadyInMatch{}), app.now());
        app.frame();
        EXPECT_EQ(test::failed_text(app.net().status), "This account is already in a match.");
        EXPECT_EQ(log.count("turned away: this account is already in a match"), 1);
    }
    {
        SCOPED_TRACE("while reconnecting");
        NetApp app;
        std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
        test::drop_connection(*ends);
        app.frame();
        app.advance(1s);
        app.frame();
        ASSERT_TRUE(app.settle());
        ASSERT_EQ(app.script->accepted_count(), 2u);
        test::send_server(*app.script->newest(),
                          test::turned_away(protocol::refusal::AlreadyInMatch{}), app.now());
        app.frame();
        EXPECT_EQ(app.net().status, ConnectionStatus{status::Reconnecting{}});
        EXPECT_FALSE(app.net().session.has_value());
        // Refused after connecting, the attempt is treated like a failed one: the session is
        // closed and the next try waits 2 s + 700 ms, with `ConnectionLost` as the reason on
        // record.
        EXPECT_EQ(app.net().next_attempt, app.now() + 2700ms);
        EXPECT_EQ(app.net().last_failure, net::FailureKind::ConnectionLost);

        // Another refusal ends reconnecting with its sentence.
        app.advance(3s);
        app.frame();
        ASSERT_TRUE(app.settle());
        test::send_server(*app.script->newest(),
                          test::turned_away(protocol::refusal::SessionEnded{}), app.now());
        app.frame();
        EXPECT_EQ(test::failed_text(app.net().status), "The session has ended; sign in again.");
        EXPECT_FALSE(app.net().reconnect_deadline.has_value());
    }
}

/// Connects, enters `state` with a hero world, drops and reconnects until the new session
/// is welcomed; the new connection's server end.
std::shared_ptr<net::TransportEnds> rejoin(NetApp& app, AppState state) {
    std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
    // The entry must arrive before the drop: the kept world is taken from the session, and world 5
    // with unit 11 is what the next entry is compared with.
    test::send_server(*ends, test::entry_message(test::hero_entry(5, 11)), app.now());
    app.frame();
    app.go(state);
    test::drop_connection(*ends);
    app.frame();
    // `EXPECT` is used here since the `ASSERT` macros return without a value and can't stand in a
    // function that returns one.
    EXPECT_TRUE(app.net().kept_world.has_value());
    app.advance(1s);
    app.frame();
    EXPECT_TRUE(app.settle());
    std::shared_ptr<net::TransportEnds> again = app.script->newest();
    test::send_server(*again, test::welcome(), app.now());
    app.frame();
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});
    // Clears the welcomes and the first entry, so that callers see only events that follow the
    // reconnect.
    app.published().events.clear();
    return again;
}

// An equal entry is published and the match goes on: no lobby is requested, and the kept world,
// having served its comparison, is cleared.
TEST(NetPlugin, TheSameWorldIsKeptAfterReconnecting) {
    NetApp app;
    ecs::LogCapture log;
    std::shared_ptr<net::TransportEnds> ends = rejoin(app, AppState::Match);
    test::send_server(*ends, test::entry_message(test::hero_entry(5, 11)), app.now());
    test::send_server(*ends, test::chat("again"), app.now());
    app.frame();
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{2, 6}));
    EXPECT_EQ(app.requested(), std::nullopt);
    EXPECT_EQ(app.state(), AppState::Match);
    EXPECT_FALSE(app.net().kept_world.has_value());
    EXPECT_EQ(log.count("welcomed back into the same world: keeping it"), 1);
}

// A different world can't replace the one the match is showing, so the entry and what follows it
// wait while the lobby is requested.
TEST(NetPlugin, AnotherWorldIsHeldUntilTheLobby) {
    NetApp app;
    std::shared_ptr<net::TransportEnds> ends = rejoin(app, AppState::Match);
    // Another unit: another world.
    test::send_server(*ends, test::entry_message(test::hero_entry(5, 12)), app.now());
    test::send_server(*ends, test::chat("one"), app.now());
    app.frame();
    EXPECT_TRUE(app.published().events.empty());
    EXPECT_EQ(app.held().events.size(), 2u);
    EXPECT_EQ(app.requested(), AppState::Lobby);

    // Events that come later join the queue; in the lobby everything is released in order.
    test::send_server(*ends, test::chat("two"), app.now());
    app.frame();
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{2, 6, 6}));
    EXPECT_TRUE(app.held().events.empty());
    const auto& line = std::get<protocol::ChatLine>(
        std::get<protocol::ServerMessage>(app.published().events[2].payload));
    EXPECT_EQ(line.text, "two");
}

// No reconnect is involved here: an entry that arrives in the town or in a match is held for the
// lobby even with no kept world to compare it with.
TEST(NetPlugin, ANewWorldInAWorldGoesThroughTheLobby) {
    for (AppState state : {AppState::Town, AppState::Match}) {
        SCOPED_TRACE(static_cast<int>(state));
        NetApp app;
        std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
        app.go(state);
        app.published().events.clear();
        // Events before the entry are published at once; from the entry on they wait.
        test::send_server(*ends, test::chat("before"), app.now());
        test::send_server(*ends, test::entry_message(test::hero_entry(8, 3)), app.now());
        test::send_server(*ends, test::chat("after"), app.now());
        app.frame();
        // `before` is published, while the entry and `after` are held: one frame splits its
        // messages at the entry.
        EXPECT_EQ(app.published().kinds(), (std::vector<int>{6}));
        EXPECT_EQ(app.held().events.size(), 2u);
        EXPECT_EQ(app.requested(), AppState::Lobby);
        app.frame();
        EXPECT_EQ(app.state(), AppState::Lobby);
        EXPECT_EQ(app.published().kinds(), (std::vector<int>{6, 2, 6}));
        EXPECT_TRUE(app.held().events.empty());
    }
}

// Two entries are the same world when world, instance, town flag, map and seat agree; tick, value
// and practice flag may differ.
TEST(NetPlugin, SameWorldRule) {
    const protocol::server::EnterWorld kept = test::hero_entry(5, 11);
    struct Case {
        const char* name;
        std::function<void(protocol::server::EnterWorld&)> change;
        bool is_same;
    };
    const std::vector<Case> cases = {
        {"identical", [](auto&) {}, true},
        {"other tick, value and practice flag",
         [](auto& e) {
             e.tick = 999;
             e.value = 3;
             e.practice = true;
         },
         true},
        {"other world", [](auto& e) { e.world = 6; }, false},
        {"other instance", [](auto& e) { e.instance = 8; }, false},
        {"town", [](auto& e) { e.town = true; }, false},
        {"other map", [](auto& e) { e.map.value = 0; }, false},
        {"other unit",
         [](auto& e) {
             e.seat = protocol::HeroSeat{12, std::nullopt, {}};
         },
         false},
        {"watching",
         [](auto& e) {
             // The number 11 equals the hero's unit, so the kind of seat has to make the
             // difference, not the number.
             e.seat = protocol::BystanderSeat{11, {}};
         },
         false},
    };
    for (const Case& c : cases) {
        protocol::server::EnterWorld entry = kept;
        c.change(entry);
        EXPECT_EQ(is_same_world(entry, kept), c.is_same) << c.name;
    }
    // For watchers the crowd decides and the place doesn't: a spot moved from 1, 2 to 5, 5 is
    // still the same world, while crowd 4 instead of 3 is another.
    protocol::server::EnterWorld watching = kept;
    watching.seat = protocol::BystanderSeat{3, {1.0f, 2.0f}};
    protocol::server::EnterWorld other_place = watching;
    std::get<protocol::BystanderSeat>(other_place.seat).spot = {5.0f, 5.0f};
    EXPECT_TRUE(is_same_world(other_place, watching));
    std::get<protocol::BystanderSeat>(other_place.seat).crowd_id = 4;
    EXPECT_FALSE(is_same_world(other_place, watching));
}

// A leave can't be sent while there is no session, so the flag carries the wish over to the
// rejoined one, where it is used once.
TEST(NetPlugin, LeavingWhileReconnectingLeavesTheRejoinedWorld) {
    NetApp app;
    std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
    app.go(AppState::Match);
    test::drop_connection(*ends);
    app.frame();
    // The player leaves while the connection is being restored.
    app.net().leave_on_rejoin = true;
    app.go(AppState::Lobby);
    app.advance(1s);
    app.frame();
    ASSERT_TRUE(app.settle());
    std::shared_ptr<net::TransportEnds> again = app.script->newest();
    (void)test::take_reliable(*again);
    // The retry's Hello was taken off the queue just above, so that the leave is the one message
    // found at the end.
    app.published().events.clear();
    test::send_server(*again, test::welcome(), app.now());
    test::send_server(*again, test::entry_message(test::hero_entry(5, 11)), app.now());
    app.frame();
    // The entry is answered with a leave and never published.
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{1}));
    // Cleared with the first entry, or the next world the player enters would be left as well.
    EXPECT_FALSE(app.net().leave_on_rejoin);
    std::vector<std::vector<std::uint8_t>> sent = test::take_reliable(*again);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], protocol::encode_client_message(
                           protocol::ClientMessage{protocol::client::LeaveWorld{}}));
}

// Entering the lobby gives up the world but not the connection: the kept world is dropped while
// the status stays `Reconnecting`.
TEST(NetPlugin, TheLobbyForgetsTheKeptWorld) {
    NetApp app;
    std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
    test::send_server(*ends, test::entry_message(test::hero_entry(5, 11)), app.now());
    app.frame();
    app.go(AppState::Match);
    test::drop_connection(*ends);
    app.frame();
    ASSERT_TRUE(app.net().kept_world.has_value());
    app.go(AppState::Lobby);
    EXPECT_FALSE(app.net().kept_world.has_value());
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Reconnecting{}});
}

// While `Replaying` is set the driver publishes nothing from the connection. The chat line isn't
// lost: it waits and comes out in the first frame after the status returns to `Connected`.
TEST(NetPlugin, ReplayingStopsTheDriver) {
    NetApp app;
    std::shared_ptr<net::TransportEnds> ends = app.connect_welcomed();
    app.published().events.clear();
    app.net().status = status::Replaying{};
    test::send_server(*ends, test::chat("unseen"), app.now());
    app.frame();
    app.frame();
    EXPECT_TRUE(app.published().events.empty());
    app.net().status = status::Connected{net::TransportKind::WebSocket};
    app.frame();
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{6}));
}

// An action given without a session must not be thrown away: it stays in the intent, then moves
// into the session once there is one.
TEST(NetPlugin, AnActionWaitsForASession) {
    NetApp app;
    app.go(AppState::Town);
    app.intent().action = protocol::action::StopCasting{};
    app.frame();
    EXPECT_TRUE(app.intent().action.has_value());

    app.script->plan(Plan{});
    app.net().status = status::Idle{};
    start_game_connection(app.net(), NetApp::default_options(), test::test_content(), nullptr);
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(app.net().session.has_value());
    EXPECT_FALSE(app.intent().action.has_value());
    // Not in a world yet: the action waits in the session for the next input frame.
    EXPECT_TRUE(app.net().session->match.pending_action.has_value());
}

// Each field is first set to something other than its default, so that input left over from the
// town would show in the lobby.
TEST(NetPlugin, LeavingTheWorldResetsTheIntent) {
    NetApp app;
    app.go(AppState::Town);
    app.intent().move = sim::Vec2{1.0f, 0.0f};
    app.intent().jump = true;
    app.intent().target = 4;
    app.intent().action = protocol::action::StopCasting{};
    app.go(AppState::Lobby);
    EXPECT_EQ(app.intent().move.x, 0.0f);
    EXPECT_FALSE(app.intent().jump);
    EXPECT_FALSE(app.intent().target.has_value());
    EXPECT_FALSE(app.intent().action.has_value());
}

// Sign-in ends what the driver holds in either phase: first a live session with held events, then
// a pending attempt inside a reconnect window.
TEST(NetPlugin, TheSignInScreenClosesEverything) {
    NetApp app;
    std::shared_ptr<net::TransportEnds> ends = rejoin(app, AppState::Match);
    test::send_server(*ends, test::entry_message(test::hero_entry(9, 1)), app.now());
    app.frame();
    ASSERT_FALSE(app.held().events.empty());
    app.request(AppState::SignIn);
    app.frame();
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Idle{}});
    EXPECT_FALSE(app.net().session.has_value());
    EXPECT_TRUE(app.held().events.empty());
    // The closed connection's queue ended.
    std::variant<net::OutgoingMessage, net::ChannelPoll> polled;
    // Messages sent before the close may still come first. The loop drains them and stops at the
    // first poll result, which must be `Ended` and not merely nothing to read right now.
    do {
        polled = ends->outbound.try_receive();
    } while (std::holds_alternative<net::OutgoingMessage>(polled));
    EXPECT_EQ(std::get<net::ChannelPoll>(polled), net::ChannelPoll::Ended);

    // A running attempt and a reconnect deadline are dropped as well.
    NetApp other;
    std::shared_ptr<net::TransportEnds> first = other.connect_welcomed();
    test::drop_connection(*first);
    other.frame();
    other.script->plan(Plan{Plan::Kind::Accept, net::NetClosed{}, true});
    other.advance(1s);
    other.frame();
    ASSERT_TRUE(other.net().pending_connect.has_value());
    other.go(AppState::SignIn);
    EXPECT_FALSE(other.net().pending_connect.has_value());
    EXPECT_FALSE(other.net().reconnect_deadline.has_value());
    EXPECT_EQ(other.net().status, ConnectionStatus{status::Idle{}});
}

}  // namespace net_plugin_test
}  // namespace
}  // namespace vornhall::online
