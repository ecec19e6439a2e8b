// The scripted server's cost per tick in a crowded world: 64 heroes that all walk, each with
// an aura, the client acknowledging every snapshot. Measured whole (steps, movement, the
// snapshot, its delta and encoding) and by part.

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "protocol/client_messages.hpp"
#include "session/input.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/delta.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::scripted {
namespace {

constexpr std::uint16_t unit_count = 64;

std::shared_ptr<const Scenario> crowded_arena() {
    ScenarioBuilder b(builtin_pack(), "crowded");
    b.arena("nagrand");
    for (std::uint16_t unit = 1; unit <= unit_count; ++unit) {
        const auto team = static_cast<std::uint8_t>(unit % 2);
        b.hero({unit, team, "warrior", "arms", "W", unit != 1});
        // NOTE: back and forth along a short line for far longer than any run of the benchmark.
        std::vector<sim::Vec2> path;
        const float x = static_cast<float>(unit % 8) * 2.0f - 8.0f;
        const float y = static_cast<float>(unit / 8) * 2.0f - 8.0f;
        for (int leg = 0; leg < 4000; ++leg) {
            path.push_back(sim::Vec2{x + (leg % 2 == 0 ? 3.0f : 0.0f), y});
        }
        b.walk(unit, std::move(path)).aura(0, unit, "mage.chilled", 1);
    }
    b.play_as(1).match(30).combat(31, true);
    return *b.build();
}

/// A run past its welcome and entry, with the client acknowledging `acked`.
ScriptRun started_run() {
    ScriptRun run(crowded_arena());
    protocol::client::Hello hello;
    hello.build =
        session::build_fingerprint(session::build_revision(), builtin_pack()->content_hash);
    hello.identity = protocol::IdentityName{"Ana"};
    run.receive(protocol::encode_client_message(hello), false);
    (void)run.take_frames();
    return run;
}

void acknowledge(ScriptRun& run) {
    protocol::client::Input input;
    input.newest_tick = run.server_tick();
    input.inputs.push_back(protocol::TickInput{run.server_tick() + 1, 0, 0, {}, {}, false, {}});
    run.receive(protocol::encode_client_datagram(input), true);
}

void BM_ServerTick(benchmark::State& state) {
    ScriptRun run = started_run();
    std::size_t bytes = 0;
    for (auto _ : state) {
        acknowledge(run);
        run.tick();
        for (const Frame& frame : run.take_frames()) {
            bytes += frame.bytes.size();
        }
    }
    state.counters["bytes_per_tick"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["failures"] = static_cast<double>(run.log().failures.size());
}
BENCHMARK(BM_ServerTick);

void BM_Snapshot(benchmark::State& state) {
    ScriptRun run = started_run();
    for (int i = 0; i < 40; ++i) {
        run.tick();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.snapshot());
    }
}
BENCHMARK(BM_Snapshot);

void BM_DeltaAndEncoding(benchmark::State& state) {
    ScriptRun run = started_run();
    for (int i = 0; i < 40; ++i) {
        run.tick();
    }
    const protocol::Snapshot before = run.snapshot();
    run.tick();
    const protocol::Snapshot after = run.snapshot();
    for (auto _ : state) {
        const protocol::SnapshotDelta delta = make_snapshot_delta(&before, after);
        benchmark::DoNotOptimize(protocol::encode_server_datagram(protocol::ServerDatagram{delta}));
    }
}
BENCHMARK(BM_DeltaAndEncoding);

}  // namespace
}  // namespace vornhall::scripted
