// The scripted arena played over WebTransport through a lossy UDP relay: for each row of
// damage (loss, bursts, reordering, duplication, corruption, a lossy handshake, a blackout)
// and a few seeds, the connection stays open, the reliable tick events arrive once and in
// order, the clock stays synced and every unit keeps a shown position; a blackout longer than
// the (shortened) idle time-out ends the connection with one closed report.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net/connect.hpp"
#include "net/runtime.hpp"
#include "net/tests/udp_proxy.hpp"
#include "session/poll.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/proxied_route.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::scripted {
namespace {
namespace impairment_test {

using namespace std::chrono_literals;
using net::testing::Impairment;
using net::testing::ProxyOptions;
using net::testing::UdpProxy;

// Builds a new scenario on every call. The test hands one build to the server and play() takes the
// client's content from another, so both must come from the same pack and options.
std::shared_ptr<const Scenario> played_arena() {
    ArenaOptions options;
    // A row plays for as little as 3000 ms and must see at least one tick event, so the
    // preparation has to stay short against that.
    options.preparation = 30;
    std::expected<std::shared_ptr<const Scenario>, ScriptError> made =
        arena_scenario(builtin_pack(), options).build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

/// The WebTransport port the server's discovery answer names.
std::uint16_t discovered_port(const std::string& server) {
    // A missing answer is recorded as a failure and becomes port 0, so the caller goes on without
    // reading an empty optional.
    const std::optional<std::uint16_t> port = webtransport_port(server);
    EXPECT_TRUE(port.has_value());
    return port.value_or(0);
}

/// What one played row saw.
struct Played {
    // Set once the transport is up. While it is false the other fields hold nothing but their
    // defaults.
    bool connected = false;
    std::optional<std::string> close_reason;
    // Counts reports, not closures: a reason repeated by several polls raises it several times.
    int closed_events = 0;
    /// The distinct reasons of the closed events.
    std::set<std::string> closed_reasons;
    // Kept in order of arrival with repeats left in, so that the test can see a doubled or late
    // event.
    std::vector<std::uint64_t> event_ticks;
    std::uint64_t frames_checked = 0;
    // Counts frames, not units: a frame in which three units lack a position adds one.
    std::uint64_t frames_without_a_unit = 0;
    // Stays true once set, even if the clock synchronises again later.
    bool lost_sync = false;
    bool entered = false;
    session::SessionStats stats;
    // Index 0 is the way to the server and index 1 the way to the client, as the test unpacks
    // them.
    std::array<net::testing::DirectionCounts, 2> counts{};
    std::uint64_t bytes_received = 0;
    std::chrono::duration<double> played{0};
};

/// Plays the arena through `proxy` for `length` (the blackout, if any, switched by `during`).
Played play(GameServer& server, UdpProxy& proxy, std::chrono::milliseconds length,
            net::WebTransportConnectOptions options = {},
            const std::function<void(std::chrono::milliseconds)>& during = {}) {
    Played out;
    // Declared before the connection and the session, so it is destroyed after both of them.
    net::NetRuntime runtime("impaired game");
    // The address dialled below is still the server's own; the proxy's port comes in through these
    // connect options alone.
    const net::ConnectOptions connect = through_relay(proxy.port(), options);
    // The wait on the spawned task blocks this thread, so a slow handshake under loss delays the
    // start of play but takes nothing from its length.
    std::expected<net::ServerConnection, net::NetError> made =
        runtime
            .spawn(net::connect_to_server(server.address(), net::TransportChoice::WebTransportOnly,
                                          connect))
            .get();
    if (!made) {
        ADD_FAILURE() << net::describe_net_error(made.error());
        return out;
    }
    // Set before the session starts, so a session that fails to start shows as connected but not
    // entered.
    out.connected = true;
    std::expected<session::GameSession, net::NetError> started = session::start_session(
        std::move(made->connection), played_arena()->content, protocol::IdentityName{"Ana"},
        std::nullopt, net::Clock::now());
    if (!started) {
        ADD_FAILURE() << "the session did not start";
        return out;
    }
    session::GameSession& game = *started;
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> entered_at;
    bool was_synced = false;
    while (std::chrono::steady_clock::now() - start < length) {
        // Runs before the poll in each pass, so a blackout switches with the precision of one
        // pass, some 4 ms. An empty function counts as false and is skipped.
        if (during) {
            during(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start));
        }
        // The poll and the position lookup below share this one instant; a later reading would ask
        // for positions at a time the session was not polled for.
        const net::Clock::time_point now = net::Clock::now();
        for (session::SessionEvent& event :
             session::poll_session(game, now, session::InputState{})) {
            if (event.kind == session::event_kind::closed) {
                out.closed_events += 1;
                out.closed_reasons.insert(std::get<std::string>(event.payload));
            }
            if (event.kind == session::event_kind::tick_events) {
                const auto& message = std::get<protocol::ServerMessage>(event.payload);
                out.event_ticks.push_back(std::get<protocol::server::Events>(message).tick);
            }
        }
        // Entry needs both the roster, which names the units, and a snapshot, which places them.
        // The time is taken once and starts the grace second below.
        if (!entered_at && game.match.roster && !game.match.snapshots.empty()) {
            entered_at = std::chrono::steady_clock::now();
            out.entered = true;
        }
        // A clock that has not synchronised yet is no loss. Since was_synced is updated first,
        // lost_sync turns true only when a clock seen as synced is later found unsynced.
        if (entered_at) {
            was_synced = was_synced || game.clock.clock_synced;
            out.lost_sync = out.lost_sync || (was_synced && !game.clock.clock_synced);
        }
        // The first second after entry is left out while snapshots build up, and so are frames
        // after a close. With entry at 300 ms, a 3000 ms row checks from 1300 ms on: about 1700
        // ms, or at most some 425 frames of 4 ms.
        if (entered_at && std::chrono::steady_clock::now() - *entered_at > 1s &&
            !game.connection.close_reason) {
            out.frames_checked += 1;
            for (const protocol::RosterEntry& unit : game.match.roster->units) {
                if (!session::interpolated_unit_state(game, unit.unit, now)) {
                    out.frames_without_a_unit += 1;
                    break;
                }
            }
        }
        std::this_thread::sleep_for(4ms);
    }
    out.close_reason = game.connection.close_reason;
    out.stats = game.stats;
    out.bytes_received = game.connection.received_bytes;
    // Read while the proxy still runs, so the counts cover the handshake as well as the play.
    out.counts = proxy.counts();
    // The measured time and not `length`, since the last pass can overrun; the goodput is divided
    // by it.
    out.played = std::chrono::steady_clock::now() - start;
    return out;
}

/// One row of the table.
struct Row {
    // Becomes part of the gtest name, so it must be unique in the table and free of spaces and
    // dashes.
    const char* name;
    Impairment damage;
    // Each seed gets its own proxy and connection. A row with a single seed has nothing to compare
    // its ticks with, so that check is skipped for it.
    std::vector<std::uint64_t> seeds{1, 2};
    /// Blackout from and to, counted from the start of play.
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> blackout;
};

// Fills the damage of one direction; the test assigns the same value to both.
Impairment both(double loss, double reorder, double duplicate, double corrupt = 0.0) {
    Impairment damage;
    damage.loss = loss;
    damage.reorder = reorder;
    damage.duplicate = duplicate;
    damage.corrupt = corrupt;
    return damage;
}

// Built at the first call and kept until the program ends, so the references handed out stay valid
// and the naming callback finds a full table whenever it runs. A row's position is its test
// parameter.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = [] {
        std::vector<Row> made;
        made.push_back({"clean", {}, {1}, std::nullopt});
        made.push_back({"loss5", both(0.05, 0, 0), {1, 2}, std::nullopt});
        made.push_back({"loss30", both(0.30, 0, 0), {1, 2}, std::nullopt});
        // Plain loss stays at 0, so the drops in this row come from the bursts.
        Impairment bursts = both(0.0, 0, 0);
        bursts.burst = 0.02;
        bursts.burst_length = 8;
        made.push_back({"bursts", bursts, {1, 2}, std::nullopt});
        made.push_back({"reorder10", both(0, 0.10, 0), {1, 2}, std::nullopt});
        made.push_back({"duplicate10", both(0, 0, 0.10), {1, 2}, std::nullopt});
        made.push_back({"mix", both(0.05, 0.10, 0.10), {1, 2, 3}, std::nullopt});
        Impairment handshake = both(0.30, 0, 0);
        handshake.only_first = 30;
        made.push_back({"handshake_loss30", handshake, {1, 2}, std::nullopt});
        // The 1500 ms of silence end at 3500 ms, which leaves another 1500 ms of the 5000 ms
        // played to recover in.
        made.push_back({"blackout", {}, {1}, std::make_pair(2000ms, 3500ms)});
        made.push_back({"corrupt", both(0, 0, 0, 0.05), {1, 2}, std::nullopt});
        return made;
    }();
    return table;
}

class Impaired : public ::testing::TestWithParam<std::size_t> {};

TEST_P(Impaired, TheMatchKeepsPlaying) {
    const Row& row = rows()[GetParam()];
    // One server serves all seeds of the row, so its list of connections grows with each run and
    // the newest record is the last.
    GameServer server(ServerOptions{played_arena()});
    const std::uint16_t upstream = discovered_port(server.address());
    std::vector<std::uint64_t> first_ticks;
    for (const std::uint64_t seed : row.seeds) {
        SCOPED_TRACE(::testing::Message() << row.name << " seed " << seed);
        ProxyOptions options;
        options.seed = seed;
        options.to_server = row.damage;
        options.to_client = row.damage;
        options.max_time = 30s;
        UdpProxy proxy(upstream, options);
        std::function<void(std::chrono::milliseconds)> during;
        if (row.blackout) {
            // The window is copied and the proxy is referenced; the proxy outlives the call to
            // play(). The window is half open: 2000 ms is dark, 3500 ms is clear again.
            during = [&proxy, window = *row.blackout](std::chrono::milliseconds at) {
                proxy.set_blackout(at >= window.first && at < window.second);
            };
        }
        const Played played = play(server, proxy, row.blackout ? 5000ms : 3000ms, {}, during);
        ASSERT_TRUE(played.connected);
        EXPECT_FALSE(played.close_reason.has_value()) << played.close_reason.value_or("");
        EXPECT_EQ(played.closed_events, 0);
        ASSERT_TRUE(played.entered);
        EXPECT_FALSE(played.lost_sync);
        EXPECT_GT(played.frames_checked, 100u);
        EXPECT_EQ(played.frames_without_a_unit, 0u);
        // Reliable tick events: each once, in order, and the same ticks in every seed's run
        // wherever both ran.
        ASSERT_FALSE(played.event_ticks.empty());
        // Strictly rising ticks rule out a repeat and a swap in one check. A single event has no
        // predecessor, hence the start at 1.
        for (std::size_t i = 1; i < played.event_ticks.size(); ++i) {
            ASSERT_LT(played.event_ticks[i - 1], played.event_ticks[i]);
        }
        // What arrived is what the server sent, from the first on; only the newest (the last
        // second's, still under way when play stopped) may be missing.
        const std::vector<ConnectionRecord> records = server.connections();
        ASSERT_FALSE(records.empty());
        // A reference into `records`, which must therefore stay alive for the checks below.
        const std::vector<std::uint64_t>& sent = records.back().log.event_ticks;
        // Must come before std::equal, which reads as many elements of `sent` as have arrived.
        ASSERT_LE(played.event_ticks.size(), sent.size());
        EXPECT_TRUE(std::equal(played.event_ticks.begin(), played.event_ticks.end(), sent.begin()));
        for (std::size_t i = played.event_ticks.size(); i < sent.size(); ++i) {
            // Adding 30 on the left avoids an unsigned subtraction that could wrap. With 100 as
            // the last tick sent, a missing 70 is accepted and a missing 69 is not.
            EXPECT_GE(sent[i] + 30, sent.back()) << "tick " << sent[i] << " never arrived";
        }
        if (first_ticks.empty()) {
            first_ticks = played.event_ticks;
        } else {
            // Two runs stop at different ticks, so both lists are cut at the earlier end: if they
            // end at 90 and 96, ticks up to 90 are compared.
            const std::uint64_t last = std::min(first_ticks.back(), played.event_ticks.back());
            std::vector<std::uint64_t> a;
            std::vector<std::uint64_t> b;
            std::copy_if(first_ticks.begin(), first_ticks.end(), std::back_inserter(a),
                         [last](std::uint64_t t) { return t <= last; });
            std::copy_if(played.event_ticks.begin(), played.event_ticks.end(),
                         std::back_inserter(b), [last](std::uint64_t t) { return t <= last; });
            EXPECT_EQ(a, b);
        }
        const auto& [up, down] = played.counts;
        std::printf("  %s seed %llu: snapshots %llu missed %llu delta failures %llu; "
                    "to server %llu packets (%llu dropped, %llu held, %llu doubled, %llu "
                    "flipped), to client %llu packets (%llu dropped, %llu held, %llu doubled, "
                    "%llu flipped); goodput %.1f kB/s, rtt %.1f ms\n",
                    row.name, static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(played.stats.snapshots),
                    static_cast<unsigned long long>(played.stats.snapshots_missed),
                    static_cast<unsigned long long>(played.stats.delta_failures),
                    static_cast<unsigned long long>(up.packets),
                    static_cast<unsigned long long>(up.dropped),
                    static_cast<unsigned long long>(up.held),
                    static_cast<unsigned long long>(up.duplicated),
                    static_cast<unsigned long long>(up.corrupted),
                    static_cast<unsigned long long>(down.packets),
                    static_cast<unsigned long long>(down.dropped),
                    static_cast<unsigned long long>(down.held),
                    static_cast<unsigned long long>(down.duplicated),
                    static_cast<unsigned long long>(down.corrupted),
                    static_cast<double>(played.bytes_received) / 1000.0 / played.played.count(),
                    played.stats.rtt.value_or(0.0) * 1000.0);
    }
}

// The range is half open and must match the table's ten rows: a row beyond it would not run, and
// an index beyond the table would read past its end.
INSTANTIATE_TEST_SUITE_P(Rows, Impaired, ::testing::Range<std::size_t>(0, 10),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(rows()[info.param].name);
                         });

TEST(ImpairedBlackout, LongerThanTheIdleTimeOutEndsTheConnectionOnce) {
    GameServer server(ServerOptions{played_arena()});
    UdpProxy proxy(discovered_port(server.address()), ProxyOptions{});
    net::WebTransportConnectOptions options;
    options.session.quic.idle_timeout = 1500ms;
    // The silence starts at 1500 ms and lasts to the end at 4500 ms, so its 3000 ms are twice the
    // idle time-out.
    const Played played =
        play(server, proxy, 4500ms, options,
             [&proxy](std::chrono::milliseconds at) { proxy.set_blackout(at >= 1500ms); });
    ASSERT_TRUE(played.connected);
    ASSERT_TRUE(played.close_reason.has_value());
    // One reason, however often the polls repeat it.
    EXPECT_EQ(played.closed_reasons, std::set<std::string>{*played.close_reason});
    // The server serves the next connection once the way is clear again.
    proxy.set_blackout(false);
    const Played again = play(server, proxy, 1500ms, options);
    ASSERT_TRUE(again.connected);
    EXPECT_TRUE(again.entered);
    EXPECT_FALSE(again.close_reason.has_value());
}

}  // namespace impairment_test
}  // namespace
}  // namespace vornhall::scripted
