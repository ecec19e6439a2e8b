// A whole scripted arena match through the headless app (play plugin and network module):
// over the socket-free outlet with a manual clock, and over a real WebSocket with the real
// connector. Both must see what a bare session sees of the same scenario.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/shared/shared.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::online {
namespace {
namespace scripted_match_test {

using namespace std::chrono_literals;
using base::AppState;

// Besides setting the script's gate time in short_arena, this shifts settled_tick, which comes to
// 1000 + 60 + 185 = 1245.
constexpr std::uint64_t preparation = 60;
// Nothing here passes this value to the scenario, so it has to agree with the tick the script
// itself starts from; otherwise settled_tick would point at another moment of the match.
constexpr std::uint64_t t0 = 1000;
/// A tick after the rogue died and before the match ended.
constexpr std::uint64_t settled_tick = t0 + preparation + 185;

// Each test builds one scenario and gives the same pointer to the reference play and to its
// server, so both sides run one script.
std::shared_ptr<const scripted::Scenario> short_arena() {
    scripted::ArenaOptions options;
    options.preparation = preparation;
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        scripted::arena_scenario(scripted::builtin_pack(), options).build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

/// A tick event as (server tick, tag).
using TickTag = std::pair<std::uint64_t, std::size_t>;

/// The tick events of `event` as (tick, tag); the ready events, whose tick follows the
/// client's request, go to `ready` as their tags alone.
void add_tick_tags(const session::SessionEvent& event, std::vector<TickTag>& out,
                   std::vector<std::size_t>& ready) {
    const auto* message = std::get_if<protocol::ServerMessage>(&event.payload);
    const auto* events =
        message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
    if (events == nullptr) {
        return;
    }
    for (const protocol::SimEvent& e : events->events) {
        // The tick of these events depends on when the ready request reached the server, which can
        // differ from run to run. Only their order is comparable, so the tick is dropped.
        if (std::holds_alternative<protocol::event::Ready>(e) ||
            std::holds_alternative<protocol::event::AllReady>(e)) {
            ready.push_back(e.index());
        } else {
            // The tag is the position of the event's type in the SimEvent variant, so reordering
            // that variant changes the tags. Events of one message share its tick and keep their
            // order.
            out.emplace_back(events->tick, e.index());
        }
    }
}

/// What the app saw of the match.
struct AppView {
    std::vector<TickTag> tags;
    std::vector<std::size_t> ready;
    std::vector<std::uint8_t> kinds;
    std::size_t roster_units = 0;
    std::uint64_t delta_failures = 0;
    std::uint64_t snapshots = 0;
    bool was_clock_synced = false;
    std::optional<protocol::Snapshot> settled;
    std::vector<AppState> states;
    std::uint8_t match_map = play::MatchMap::none;
};

/// Notes what the frame showed; sends the ready request once the world is entered.
void watch_frame(test::NetApp& app, AppView& view, std::size_t& published) {
    // `published` is the caller's cursor into a list that keeps growing. It starts at 0 and must
    // be the same variable on each call, or events would be noted twice.
    const std::vector<session::SessionEvent>& events = app.published().events;
    for (; published < events.size(); ++published) {
        const session::SessionEvent& event = events[published];
        view.kinds.push_back(event.kind);
        add_tick_tags(event, view.tags, view.ready);
        // The reference play answers the world entry through ready_on_entry; this is the app's
        // counterpart, so both runs produce ready events.
        if (event.kind == session::event_kind::world_entered && app.net().session) {
            session::send_ready(*app.net().session);
        }
        if (event.kind == session::event_kind::match_roster) {
            const auto& message = std::get<protocol::ServerMessage>(event.payload);
            view.roster_units = std::get<protocol::server::UnitRoster>(message).units.size();
        }
    }
    // Only changes are kept: frames showing Lobby, Lobby, Match, Match give {Lobby, Match}, which
    // lets a test compare the whole path whatever the number of frames.
    if (view.states.empty() || view.states.back() != app.state()) {
        view.states.push_back(app.state());
    }
    // Read only during the match, so the last index seen there survives the return to the lobby.
    if (app.state() == AppState::Match) {
        view.match_map = app.app().world().resource<play::MatchMap>().index;
    }
    // This exit has to stay below the steps above, because leaving the world and returning to the
    // lobby are noted in frames that may no longer have a world.
    if (!app.net().session || !app.net().session->match.world) {
        return;
    }
    const session::GameSession& live = *app.net().session;
    // Keeping the maximum means that a counter starting over at zero could not hide failures noted
    // earlier.
    view.delta_failures = std::max(view.delta_failures, live.stats.delta_failures);
    view.snapshots = std::max(view.snapshots, live.stats.snapshots);
    view.was_clock_synced = view.was_clock_synced || live.clock.clock_synced;
    // The whole history is searched each frame, so the wanted tick is found even when newer
    // snapshots arrived with it. It is copied because the session's own history moves on.
    for (std::size_t i = 0; i < live.match.snapshots.size(); ++i) {
        if (live.match.snapshots[i].tick == settled_tick) {
            view.settled = live.match.snapshots[i];
        }
    }
}

// Once true it stays true, since watch_frame only appends to `kinds`; both frame loops use it as
// their end condition.
bool left_the_world(const AppView& view) {
    return std::find(view.kinds.begin(), view.kinds.end(), session::event_kind::world_left) !=
           view.kinds.end();
}

std::vector<TickTag> session_tags(const scripted::SessionPlay& play) {
    std::vector<TickTag> tags;
    std::vector<std::size_t> ready;
    for (const session::SessionEvent& event : play.events) {
        add_tick_tags(event, tags, ready);
    }
    return tags;
}

/// Four heroes' ready events, then everyone is ready.
const std::vector<std::size_t> readied = {25, 25, 25, 25, 26};

/// The same scenario played by a bare session over the socket-free outlet.
scripted::SessionPlay reference_play(std::shared_ptr<const scripted::Scenario> scenario,
                                     std::optional<protocol::Snapshot>& settled) {
    scripted::PlayOptions options;
    // The captured references are used only while play_with_session runs, so `settled` is filled
    // by the time this function returns.
    options.on_frame = [&](session::GameSession& live,
                           std::span<const session::SessionEvent> events,
                           session::InputState& input) {
        scripted::ready_on_entry(live, events, input);
        for (std::size_t i = 0; i < live.match.snapshots.size(); ++i) {
            if (live.match.snapshots[i].tick == settled_tick) {
                settled = live.match.snapshots[i];
            }
        }
    };
    return scripted::play_with_session(std::move(scenario), options);
}

void expect_same_units(const protocol::Snapshot& a, const protocol::Snapshot& b) {
    // The sizes must match before the loop indexes both lists. Units are paired by position, so a
    // different order counts as a difference too.
    ASSERT_EQ(a.units.size(), b.units.size());
    for (std::size_t i = 0; i < a.units.size(); ++i) {
        EXPECT_TRUE(protocol::wire_equal(a.units[i], b.units[i])) << "unit " << a.units[i].id;
    }
}

TEST(ScriptedMatch, TheSocketFreeOutletGivesTheAppTheSessionsMatch) {
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena();
    std::optional<protocol::Snapshot> reference_settled;
    const scripted::SessionPlay reference = reference_play(scenario, reference_settled);

    scripted::LocalServer server(scenario);
    test::NetApp app(test::test_account(), test::NetApp::default_options(), false,
                     [](ecs::App& made) {
                         made.insert_resource(play::net_content(*scripted::builtin_pack()));
                     });
    app.net().connector = server.connector();
    AppView view;
    std::size_t published = 0;
    app.go(AppState::Lobby);
    // The limit is about 66.7 s of game time (4000 frames of 1/60 s), none of it waited for in
    // real time.
    for (int frame = 0; frame < 4000 && !left_the_world(view); ++frame) {
        // The order matters: the app's clock moves first, the server then catches up to that
        // instant, and the frame runs last so that it can read what the server has just sent.
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
        watch_frame(app, view, published);
    }
    ASSERT_TRUE(left_the_world(view));
    // The loop stops on the frame that publishes the world's end. One more frame lets the change
    // back to the lobby show before the states are compared.
    app.frame();
    watch_frame(app, view, published);

    EXPECT_EQ(view.tags, session_tags(reference));
    EXPECT_EQ(view.ready, readied);
    ASSERT_TRUE(view.settled.has_value());
    ASSERT_TRUE(reference_settled.has_value());
    expect_same_units(*view.settled, *reference_settled);
    EXPECT_EQ(view.delta_failures, 0u);
    EXPECT_EQ(view.roster_units, 5u);
    // The lobby took the app into the match and back to the lobby.
    EXPECT_EQ(view.states,
              (std::vector<AppState>{AppState::Lobby, AppState::Match, AppState::Lobby}));
    EXPECT_EQ(view.match_map, 0);
}

TEST(ScriptedMatch, PlaysTheArenaOverWebSocketWithTheRealConnector) {
    const std::shared_ptr<const scripted::Scenario> scenario = short_arena();
    std::optional<protocol::Snapshot> reference_settled;
    const scripted::SessionPlay reference = reference_play(scenario, reference_settled);

    scripted::GameServer server(scripted::ServerOptions{scenario});
    base::LaunchOptions options = test::NetApp::default_options();
    options.server = server.address();
    options.transport = base::TransportChoice::WebSocket;
    test::NetApp app(test::test_account(server.address()), options, false);
    app.app().insert_resource(play::net_content(*scripted::builtin_pack()));
    // Nothing advances a manual network clock in this test, so the network has to read the real
    // one, as the server and the socket run in real time.
    app.net().clocks.monotonic = [] { return net::Clock::now(); };
    AppView view;
    std::size_t published = 0;
    app.go(AppState::Lobby);
    // A match that gets stuck ends the loop after 40 s and fails the assertion below instead of
    // hanging the test run.
    const auto until = std::chrono::steady_clock::now() + 40s;
    while (!left_the_world(view) && std::chrono::steady_clock::now() < until) {
        app.frame();
        watch_frame(app, view, published);
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(left_the_world(view));
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});

    // Welcomed, into the world, the roster, the events in order; then out of the world.
    ASSERT_GE(view.kinds.size(), 3u);
    EXPECT_EQ(view.kinds[0], session::event_kind::welcome);
    EXPECT_EQ(view.kinds[1], session::event_kind::world_entered);
    EXPECT_EQ(view.roster_units, 5u);
    // Ticks come from the server's messages and not from arrival times, so even over a real socket
    // the list must equal the reference exactly.
    EXPECT_EQ(view.tags, session_tags(reference));
    EXPECT_EQ(view.ready, readied);
    EXPECT_TRUE(view.was_clock_synced);
    EXPECT_EQ(view.delta_failures, 0u);
    EXPECT_GT(view.snapshots, preparation);
    ASSERT_TRUE(view.settled.has_value());
    ASSERT_TRUE(reference_settled.has_value());
    expect_same_units(*view.settled, *reference_settled);
    // The session outlives the match: it is still there after the world is left, and only its
    // match state has changed.
    ASSERT_TRUE(app.net().session.has_value());
    EXPECT_EQ(session::match_state(*app.net().session), session::MatchState::NotInWorld);

    // The server saw the matching Hello, sent one full snapshot, then deltas on baselines.
    const std::vector<scripted::ConnectionRecord> records = server.connections();
    // A client that had dropped and connected again would leave a second record. The check also
    // guards the access to records[0].
    ASSERT_EQ(records.size(), 1u);
    const scripted::RunLog& log = records[0].log;
    ASSERT_TRUE(log.hello.has_value());
    // The fingerprint covers both the code revision and the content hash, so this holds only if
    // the app was given the same pack as the server, as net_content above does.
    EXPECT_EQ(log.hello->build, session::build_fingerprint(session::build_revision(),
                                                           scripted::builtin_pack()->content_hash));
    EXPECT_TRUE(log.is_welcomed);
    EXPECT_EQ(log.full_snapshots, 1u);
    ASSERT_FALSE(log.deltas.empty());
    EXPECT_TRUE(log.deltas.back().baseline.has_value());
    EXPECT_TRUE(log.failures.empty());
}

}  // namespace scripted_match_test
}  // namespace
}  // namespace vornhall::online
