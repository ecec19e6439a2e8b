// Per-frame cost of the session across a simulated 20-minute match at 60 frames a second:
// received frames (tick events every tick, a pong every quarter second) through the receive
// loop, a 12-unit snapshot taken every tick, the local prediction fed every tick and the
// display queries of every frame. Each benchmark times one minute starting at the minute
// given; flat figures mean the work does not grow with the session's age.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.hpp"

#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace vornhall::session {
namespace {

// Builds the least content the loop refers to: one arena with a row of twelve round obstacles, one
// class for `class_id` 0 and one aura with id 0.
std::shared_ptr<const SessionContent> bench_content() {
    auto content = std::make_shared<SessionContent>();
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 30};
    for (int i = 0; i < 12; ++i) {
        const float x = -12.0f + 2.0f * static_cast<float>(i);
        map.obstacles.push_back(sim::Obstacle{sim::CircleShape{{x, 10}, 0.8f}, true, 0, {}});
    }
    content->arenas = {map};
    content->classes = {ClassMovement{0.5f, 7.0f}};
    content->auras.auras = {{modifier::Speed{0.2f}}};
    return content;
}

// Plays the server and the display for one session. `push` queues messages on the inbound end of
// the playback connection, and `receive_messages` takes them out on the session's end. Members are
// initialised in the order written, so `playback` and `epoch` must stay above `session`, which is
// built from both.
struct PollLoop {
    net::PlaybackConnection playback = net::new_playback_connection();
    net::Clock::time_point epoch = net::Clock::now();
    GameSession session = new_session(std::move(playback.connection), bench_content(), epoch);
    std::vector<SessionEvent> events;
    std::vector<std::uint8_t> tick_events_bytes;
    std::uint64_t frame = 0;
    std::uint64_t events_seen = 0;
    std::uint64_t tick = 1000;

    // Enters the world as unit 7, lists that unit in the roster and lets the session take in both
    // before the first frame. The same id must appear in the seat, the roster and `own.unit` of
    // the snapshots. `poll` dereferences the session's prediction from frame 2 on, so this setup
    // has to come first.
    PollLoop() {
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{7, std::nullopt, {}};
        entry.tick = tick;
        protocol::RosterEntry unit;
        unit.unit = 7;
        unit.class_id = 0;
        push(protocol::encode_server_message(entry), false);
        push(protocol::encode_server_message(protocol::server::UnitRoster{{unit}}), false);
        protocol::server::Events ticks;
        for (std::uint16_t i = 0; i < 6; ++i) {
            ticks.events.push_back(protocol::event::Damage{i, 3, {}, 1, {}, 100, 0, 0, false});
        }
        // Encoded once and copied on each tick, so encoding the events adds nothing to the timed
        // part.
        tick_events_bytes = protocol::encode_server_message(ticks);
        receive_messages(session, 0.0, false, events);
        session.match.pings_sent = 8;
    }

    // Arrival times come from the simulated frame time, not the real clock, so a run that goes
    // faster than real time still looks like 60 frames a second to the session.
    void push(std::vector<std::uint8_t> bytes, bool unreliable) {
        (void)playback.inbound.send(
            net::ReceivedMessage{std::move(bytes), unreliable, instant_at(session, t())});
    }
    double t() const { return static_cast<double>(frame) / 60.0; }

    /// This tick's snapshot: all 12 units moving, against the previous tick (the first whole).
    protocol::SnapshotDelta snapshot_delta() const {
        protocol::SnapshotDelta delta;
        delta.tick = tick;
        // Asks the session itself whether it holds a snapshot yet. Later deltas name the previous
        // tick as their baseline, which works because `poll` sends one for every tick without
        // gaps.
        const bool is_first = session.match.snapshots.empty();
        if (!is_first) {
            delta.baseline = tick - 1;
        } else {
            delta.phase = protocol::MatchPhase{protocol::phase::Open{0}};
            delta.list_a = std::vector<protocol::EntryA>{};
            delta.ground = std::vector<protocol::GroundObject>{};
        }
        protocol::OwnState own;
        own.unit = 7;
        // When the snapshot for tick T arrives, the newest predicted input is T + 1, so inputs T -
        // 3 to T + 1 are still newer than this one and the prediction has a few to replay.
        own.last_input = tick - 4;
        delta.own = std::optional<protocol::OwnState>{own};
        for (std::uint16_t id = 0; id < 12; ++id) {
            protocol::UnitUpdate unit;
            unit.id = id;
            // Moves x by 7 a tick and wraps below 2000, which fits 16 bits. Unit 3 at tick 1001
            // gets (7007 + 300) % 2000 = 1307.
            unit.position =
                protocol::Point16{static_cast<std::int16_t>((tick * 7 + id * 100) % 2000), 0};
            if (is_first) {
                unit.height = 0;
                unit.facing = protocol::Facing{127, 0};
                unit.health = 100;
                unit.max_health = 100;
                unit.resource = 0;
                unit.pools = std::vector<std::uint32_t>{};
                unit.runes = std::vector<protocol::Rune>{};
                unit.cast = std::optional<protocol::Cast>{};
                unit.auras = std::vector<protocol::UnitAura>{};
                unit.twelfth = std::optional<std::uint32_t>{};
                unit.target = std::optional<std::uint16_t>{};
                unit.in_combat = false;
                unit.fifteenth = false;
                unit.utilities = std::vector<protocol::UtilityState>{};
            }
            delta.units.push_back(unit);
        }
        return delta;
    }

    // One display frame: time moves on, messages due are queued, the session receives them, then
    // prediction and queries run on the fresh state. Every second frame is a tick, which makes 30
    // a second.
    void poll() {
        ++frame;
        const double t_now = t();
        const bool is_tick = frame % 2 == 0;
        if (is_tick) {
            // Must come before the snapshot is built, as `snapshot_delta` reads `tick` for both
            // its own number and its baseline.
            ++tick;
            push(tick_events_bytes, false);
            push(protocol::encode_server_datagram(snapshot_delta()), true);
        }
        if (frame % 15 == 0) {
            // Claims a round trip of 50 ms. The first pong falls on frame 15, at 0.25 s, so the
            // difference is positive before the unsigned cast.
            const auto sent_us = static_cast<std::uint64_t>((t_now - 0.05) * 1e6);
            push(protocol::encode_server_datagram(protocol::Pong{1, sent_us, tick, 0.5f, 1000}),
                 true);
        }
        events.clear();
        receive_messages(session, t_now, false, events);
        events_seen += events.size();
        if (is_tick) {
            // Turns the unit round every 30 ticks, once a second. The input is numbered two ticks
            // ahead of the snapshot just received.
            const auto y = static_cast<std::int8_t>(tick % 60 < 30 ? 100 : -100);
            predict_input(*session.match.prediction, session.content->auras, session.shapes,
                          MoveInput{tick + 2, 60, y, std::nullopt, false});
        }
        // Runs on every frame, not just on ticks, so its step is a sixtieth of a second.
        decay_offset(*session.match.prediction, 1.0f / 60.0f);
        const net::Clock::time_point now = instant_at(session, t_now);
        // `DoNotOptimize` keeps the compiler from dropping queries whose results nobody reads.
        benchmark::DoNotOptimize(local_unit_state(session, now));
        for (std::uint16_t id = 0; id < 12; ++id) {
            benchmark::DoNotOptimize(interpolated_unit_state(session, id, now));
        }
    }
};

void BM_PollCostByMinute(benchmark::State& state) {
    log::set_console_enabled(false);
    constexpr std::uint64_t frames_per_minute = 60 * 60;
    const auto minute = static_cast<std::uint64_t>(state.range(0));
    std::uint64_t events = 0;
    std::uint64_t snapshots = 0;
    for (auto _ : state) {
        // Each iteration ages a new session with the clock stopped, then times one minute. For
        // argument 19 that is 68400 untimed frames followed by 3600 timed ones.
        state.PauseTiming();
        PollLoop loop;
        for (std::uint64_t i = 0; i < minute * frames_per_minute; ++i) {
            loop.poll();
        }
        state.ResumeTiming();
        for (std::uint64_t i = 0; i < frames_per_minute; ++i) {
            loop.poll();
        }
        // Both totals run from the session's start, untimed minutes included, so they grow with
        // the argument. The last iteration's values are the ones reported.
        events = loop.events_seen;
        snapshots = loop.session.stats.snapshots;
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["snapshots"] = static_cast<double>(snapshots);
    // The inverted rate is time per frame: the measured time divided by 3600 frames for each
    // iteration.
    state.counters["per_poll"] = benchmark::Counter(
        static_cast<double>(frames_per_minute),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The arguments time the first, eleventh and twentieth minutes. The iteration count is fixed
// because the untimed lead-in makes each one long.
BENCHMARK(BM_PollCostByMinute)
    ->Arg(0)
    ->Arg(10)
    ->Arg(19)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace vornhall::session
