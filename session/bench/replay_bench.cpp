// Reading and playing a 20-minute recording: a full 12-unit snapshot and a tick-events message
// every tick, an input record every frame at 60 frames a second. `BM_ReadRecording` times
// the reader over the whole file; `BM_PlayOneMinute` plays one minute through a playback
// session (the per-frame cost of a replay).

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/log.hpp"

#include "protocol/server_messages.hpp"
#include "session/recorder.hpp"
#include "session/replay.hpp"

namespace vornhall::session {
namespace {

// Record times are counted in nanoseconds, so one millisecond is 1,000,000 of them.
constexpr std::uint64_t ms = 1'000'000;

// The roster in `match_file` gives the own unit class 0, so the single class here has to sit at
// index 0 of `classes`.
std::shared_ptr<const SessionContent> bench_content() {
    auto content = std::make_shared<SessionContent>();
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 30};
    content->arenas = {map};
    content->classes = {ClassMovement{0.5f, 7.0f}};
    return content;
}

// No baseline is set and the lists are filled in even when empty, so each tick stands alone as a
// full snapshot instead of listing changes against an earlier one.
protocol::SnapshotDelta world_at(std::uint64_t tick) {
    protocol::SnapshotDelta delta;
    delta.tick = tick;
    delta.phase = protocol::MatchPhase{protocol::phase::Open{0}};
    delta.list_a = std::vector<protocol::EntryA>{};
    delta.ground = std::vector<protocol::GroundObject>{};
    protocol::OwnState own;
    own.unit = 7;
    // The subtraction is unsigned, so ticks up to 4 get no acknowledged input instead of wrapping
    // round. The recording's first snapshot, tick 1001, acknowledges input 997.
    own.last_input = tick > 4 ? std::optional<std::uint64_t>(tick - 4) : std::nullopt;
    delta.own = std::optional<protocol::OwnState>{own};
    for (std::uint16_t id = 0; id < 12; ++id) {
        protocol::UnitUpdate unit;
        unit.id = id;
        // Each unit moves 7 steps a tick and wraps at 2000, which keeps the sum within 16 bits:
        // unit 0 is at 7007 % 2000 = 1007 on tick 1001 and at 1014 on the next.
        unit.position =
            protocol::Point16{static_cast<std::int16_t>((tick * 7 + id * 100) % 2000), 0};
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
        delta.units.push_back(unit);
    }
    return delta;
}

/// The bytes of a recorded match of `minutes`.
const std::vector<std::uint8_t>& match_file(std::uint64_t minutes) {
    // The file of the first call is kept for the whole process and handed to later calls whatever
    // their `minutes`. Both benchmarks ask for 20, so the long build runs once.
    static std::vector<std::uint8_t> bytes;
    if (!bytes.empty()) {
        return bytes;
    }
    MatchRecorder recorder = new_recorder(protocol::RecordingHeader{}, net::Clock::time_point{});
    protocol::server::EnterWorld entry;
    // Unit 7 has to be the same in the entry, the roster below and the own state of `world_at`,
    // since together they describe one player.
    entry.seat = protocol::HeroSeat{7, std::nullopt, {}};
    entry.tick = 1000;
    protocol::RosterEntry seat;
    seat.unit = 7;
    seat.class_id = 0;
    record_entry(recorder,
                 protocol::record::Message{0, true, protocol::encode_server_message(entry)});
    record_entry(
        recorder,
        protocol::record::Message{
            0, true, protocol::encode_server_message(protocol::server::UnitRoster{{seat}})});
    // The six damage events are built once and reused; only the tick number changes from message
    // to message.
    protocol::server::Events ticks;
    for (std::uint16_t i = 0; i < 6; ++i) {
        ticks.events.push_back(protocol::event::Damage{i, 3, {}, 1, {}, 100, 0, 0, false});
    }
    // Sixty frames a second make 3600 a minute, so 20 minutes hold 72,000 inputs and 36,000 pairs
    // of events and snapshot.
    for (std::uint64_t frame = 1; frame <= minutes * 3600; ++frame) {
        // Multiplying before dividing keeps the rounding from adding up: frame 1 is at 16,666,666
        // and frame 60 at exactly 1,000,000,000.
        const std::uint64_t time = frame * 1000 * ms / 60;
        // Two frames make one tick. The tick's messages are stamped 1 ms before the frame's input,
        // so times never run backwards: frame 1's input is at 16.7 ms, the messages of tick 1001
        // at 32.3 ms and frame 2's input at 33.3 ms.
        if (frame % 2 == 0) {
            const std::uint64_t tick = 1000 + frame / 2;
            ticks.tick = tick;
            record_entry(recorder, protocol::record::Message{
                                       time - ms, true, protocol::encode_server_message(ticks)});
            record_entry(recorder,
                         protocol::record::Message{
                             time - ms, false, protocol::encode_server_datagram(world_at(tick))});
        }
        protocol::record::Input input{time, std::nullopt, std::nullopt};
        // Twice a second the input also carries a movement frame, whose direction flips between
        // (0.6, -0.8) at frame 30 and (0.6, 0.8) at frame 60, both of length 1.
        if (frame % 30 == 0) {
            const float y = frame % 60 == 0 ? 1.0f : -1.0f;
            input.frame = protocol::InputFrame{{0.6f, y * 0.8f}, std::nullopt, false, 3};
        }
        record_entry(recorder, input);
    }
    // The end lies `minutes` after the recorder's start time, which is exactly the time of the
    // last frame's input.
    end_recording(recorder, net::Clock::time_point{} + std::chrono::minutes(minutes));
    bytes = std::move(recorder.bytes);
    return bytes;
}

void BM_ReadRecording(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = match_file(20);
    std::size_t entries = 0;
    for (auto _ : state) {
        std::expected<Recording, RecordingError> read = read_recording(bytes);
        // A recording that fails to read shows up as 0 in the `entries` counter.
        entries = read ? read->entries.size() : 0;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadRecording)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlayOneMinute(benchmark::State& state) {
    log::set_console_enabled(false);
    const std::vector<std::uint8_t>& bytes = match_file(20);
    // The file is read once, outside the loop, and every iteration shares the result, so parsing
    // is not part of the measured time.
    const auto recording = std::make_shared<const Recording>(*read_recording(bytes));
    const auto minute = static_cast<double>(state.range(0));
    std::uint64_t snapshots = 0;
    for (auto _ : state) {
        // Playing moves the playback and its session forward, so each iteration needs new ones.
        // Starting them and catching up to the chosen minute happens with the clock stopped.
        state.PauseTiming();
        StartedPlayback played = start_playback(recording, bench_content(), net::Clock::now());
        (void)play_entries_until(played.playback, played.session, minute * 60.0);
        state.ResumeTiming();
        // The catch-up already reached `minute * 60`, so frames count from 1. For minute 19 they
        // run from 1140 s to 1200 s, the end of the recording.
        for (int frame = 1; frame <= 3600; ++frame) {
            benchmark::DoNotOptimize(
                advance_playback(played.playback, played.session, minute * 60.0 + frame / 60.0));
        }
        snapshots = played.session.stats.snapshots;
    }
    state.counters["snapshots"] = static_cast<double>(snapshots);
    // The inverted rate gives seconds per frame: an iteration of 36 ms over 3600 frames reports 10
    // microseconds.
    state.counters["per_frame"] = benchmark::Counter(
        3600.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The first and the last minute are compared to show whether the cost of a frame depends on the
// position in the recording.
BENCHMARK(BM_PlayOneMinute)->Arg(0)->Arg(19)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace vornhall::session
