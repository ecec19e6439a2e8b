// Heap allocations and time of one 64-unit snapshot datagram through the session's receive
// loop, the way 30 of them arrive every second of a match: each delta moves every unit and
// changes its health and auras against the tick before. Counters: allocations per datagram
// for the whole path (decode, apply, keep), for the decode alone (a repeated datagram is
// decoded and then ignored as not newer) and with a pong between every two snapshots.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.hpp"
#include "engine/tests/counting/allocation_counter.hpp"

#include "content/ticks.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"

namespace vornhall::session {
namespace {

constexpr std::uint16_t unit_count = 64;
constexpr std::uint64_t first_tick = 5000;
constexpr std::uint16_t own_unit = 1;
/// Datagrams made ahead of each run (one run's iterations).
constexpr std::int64_t datagrams_per_run = 6000;
/// Datagrams received before the counting starts: enough to fill the ring of 64 snapshots
/// (whose dropped ones lend their storage to the next) even with a pong between every two.
constexpr std::int64_t warm_up_datagrams = 160;

std::shared_ptr<const SessionContent> bench_content() {
    auto content = std::make_shared<SessionContent>();
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 60};
    content->arenas = {map};
    content->classes = {ClassMovement{0.5f, 7.0f}};
    return content;
}

std::vector<protocol::UnitAura> auras_at(std::uint64_t tick, std::uint16_t id) {
    std::vector<protocol::UnitAura> auras;
    for (std::uint16_t a = 0; a < 3; ++a) {
        auras.push_back(protocol::UnitAura{
            static_cast<std::uint16_t>(100 + a + id % 7),
            static_cast<std::uint16_t>(1 + (id + a) % 12), static_cast<std::uint32_t>(tick - 30), 0,
            static_cast<std::uint32_t>(tick + 300 + a), 0, static_cast<std::uint8_t>(1 + a), 0});
    }
    return auras;
}

/// The moving part of a unit at `tick`: position, facing, health and auras.
protocol::UnitUpdate moving_unit(std::uint64_t tick, std::uint16_t id) {
    protocol::UnitUpdate unit;
    unit.id = id;
    unit.position = protocol::Point16{static_cast<std::int16_t>((tick * 7 + id * 97) % 6000),
                                      static_cast<std::int16_t>((tick * 3 + id * 61) % 6000)};
    unit.facing = protocol::Facing{static_cast<std::int8_t>(tick % 255 - 127), 40};
    unit.health = static_cast<std::uint16_t>(20000 + (tick * 13 + id) % 20000);
    unit.auras = auras_at(tick, id);
    return unit;
}

protocol::OwnState own_at(std::uint64_t tick) {
    protocol::OwnState own;
    own.unit = own_unit;
    own.last_input = tick - 3;
    own.position = {12.5F, -3.25F};
    own.cooldowns = {{101, static_cast<std::uint32_t>(tick + 90)}, {140, 0}};
    return own;
}

/// The first snapshot: every field of every unit.
protocol::SnapshotDelta whole_delta() {
    protocol::SnapshotDelta delta;
    delta.tick = first_tick;
    delta.phase = protocol::MatchPhase{protocol::phase::Open{first_tick - 600}};
    delta.list_a = std::vector<protocol::EntryA>(6);
    delta.ground = std::vector<protocol::GroundObject>{};
    delta.own = std::optional<protocol::OwnState>(own_at(first_tick));
    for (std::uint16_t id = 1; id <= unit_count; ++id) {
        protocol::UnitUpdate unit = moving_unit(first_tick, id);
        unit.height = 0;
        unit.max_health = 40000;
        unit.resource = 500;
        unit.pools = std::vector<std::uint32_t>{20};
        unit.runes = std::vector<protocol::Rune>{};
        unit.cast = std::optional<protocol::Cast>{};
        unit.twelfth = std::optional<std::uint32_t>{};
        unit.target = std::optional<std::uint16_t>{static_cast<std::uint16_t>(1 + id % 12)};
        unit.in_combat = true;
        unit.fifteenth = false;
        unit.utilities = std::vector<protocol::UtilityState>{{900, std::nullopt}, {901, 5200}};
        delta.units.push_back(unit);
    }
    return delta;
}

/// The delta of `tick` against the tick before: the same fields every tick.
protocol::SnapshotDelta moving_delta(std::uint64_t tick) {
    protocol::SnapshotDelta delta;
    delta.tick = tick;
    delta.baseline = tick - 1;
    delta.own = std::optional<protocol::OwnState>(own_at(tick));
    for (std::uint16_t id = 1; id <= unit_count; ++id) {
        delta.units.push_back(moving_unit(tick, id));
    }
    return delta;
}

/// A session in a world that has taken the first snapshot.
struct Receiver {
    net::PlaybackConnection playback = net::new_playback_connection();
    GameSession session =
        new_session(std::move(playback.connection), bench_content(), net::Clock::now());
    std::vector<SessionEvent> events;
    double t_now = 1.0;

    /// In the world; `is_predicting` also sends the roster that starts the own unit's
    /// prediction, which every snapshot then corrects.
    explicit Receiver(bool is_predicting = false) {
        log::set_console_enabled(false);
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{own_unit, std::nullopt, {}};
        entry.tick = first_tick;
        push(protocol::encode_server_message(entry), false);
        if (is_predicting) {
            protocol::RosterEntry own;
            own.unit = own_unit;
            own.class_id = 0;
            push(protocol::encode_server_message(protocol::server::UnitRoster{{own}}), false);
        }
        push(protocol::encode_server_datagram(whole_delta()), true);
        receive();
    }

    void push(std::vector<std::uint8_t> bytes, bool unreliable) {
        (void)playback.inbound.send(
            net::ReceivedMessage{std::move(bytes), unreliable, instant_at(session, t_now)});
    }
    void receive() {
        events.clear();
        receive_messages(session, t_now, false, events);
        t_now += 1.0 / content::ticks_per_second;
    }
};

/// Receives `datagrams` in turn, the first `warm_up` before the run, counting the
/// allocations of the receive loop alone.
void run_receive(benchmark::State& state, Receiver& receiver,
                 const std::vector<std::vector<std::uint8_t>>& datagrams, std::size_t warm_up) {
    std::size_t next = 0;
    for (; next < warm_up; ++next) {
        receiver.push(datagrams[next], true);
        receiver.receive();
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        receiver.push(datagrams[next++ % datagrams.size()], true);
        const std::size_t before = test::thread_allocations();
        receiver.receive();
        allocations += test::thread_allocations() - before;
    }
    state.counters["allocs_per_datagram"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["snapshots"] = static_cast<double>(receiver.session.stats.snapshots);
    state.counters["bytes"] = static_cast<double>(datagrams.front().size());
}

/// One run's moving deltas, each against the one before, the warm-up ones first.
std::vector<std::vector<std::uint8_t>> moving_datagrams() {
    std::vector<std::vector<std::uint8_t>> datagrams;
    for (std::int64_t i = 1; i <= datagrams_per_run + warm_up_datagrams; ++i) {
        datagrams.push_back(protocol::encode_server_datagram(
            moving_delta(first_tick + static_cast<std::uint64_t>(i))));
    }
    return datagrams;
}

void BM_ReceiveSnapshotDatagram64(benchmark::State& state) {
    Receiver receiver;
    run_receive(state, receiver, moving_datagrams(), static_cast<std::size_t>(warm_up_datagrams));
}

void BM_ReceiveSnapshotDatagram64Predicting(benchmark::State& state) {
    Receiver receiver(true);
    run_receive(state, receiver, moving_datagrams(), static_cast<std::size_t>(warm_up_datagrams));
}

// NOTE: the same datagram again and again: decoded, then ignored as not newer than the newest
// snapshot, so only the decoding (and the loop around it) is counted.
void BM_ReceiveRepeatedSnapshotDatagram64(benchmark::State& state) {
    Receiver receiver;
    const std::vector<std::uint8_t> newest = protocol::encode_server_datagram(whole_delta());
    run_receive(state, receiver, {newest}, 0);
}

// NOTE: a pong between every two snapshots; the pong must not cost the snapshot its kept
// capacity.
void BM_ReceiveSnapshotsAndPongs64(benchmark::State& state) {
    Receiver receiver;
    std::vector<std::vector<std::uint8_t>> datagrams;
    std::uint64_t tick = first_tick;
    for (std::int64_t i = 1; i <= datagrams_per_run + warm_up_datagrams; ++i) {
        if (i % 2 == 0) {
            datagrams.push_back(
                protocol::encode_server_datagram(protocol::Pong{1, 900'000, tick, 0.5f, 800}));
        } else {
            datagrams.push_back(protocol::encode_server_datagram(moving_delta(++tick)));
        }
    }
    run_receive(state, receiver, datagrams, static_cast<std::size_t>(warm_up_datagrams));
}

BENCHMARK(BM_ReceiveSnapshotDatagram64)->Iterations(datagrams_per_run);
BENCHMARK(BM_ReceiveSnapshotDatagram64Predicting)->Iterations(datagrams_per_run);
BENCHMARK(BM_ReceiveRepeatedSnapshotDatagram64);
BENCHMARK(BM_ReceiveSnapshotsAndPongs64)->Iterations(datagrams_per_run);

}  // namespace
}  // namespace vornhall::session
