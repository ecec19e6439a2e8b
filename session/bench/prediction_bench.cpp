// Worst-case reconciliation: 128 pending frames replayed from an airborne server state in an
// arena of about fifty collision shapes. And the per-tick cost of the session's estimators
// and prediction, early and late in a simulated 20-minute match.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/ticks.hpp"
#include "session/delay.hpp"
#include "session/interpolate.hpp"
#include "session/prediction.hpp"
#include "sim/geometry.hpp"

namespace vornhall::session {
namespace {

// Lists the corners anticlockwise from the lower left, given that each minimum is below its
// maximum.
sim::Shape box(float min_x, float min_y, float max_x, float max_y) {
    return sim::PolygonShape{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}};
}

/// An arena of 51 shapes: area, 4 rooms, 24 obstacles, 2 gates, 20 floors.
sim::ZizorShapes busy_arena() {
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0, 0}, 30};
    map.rooms = {{box(-40, -3, -28, 3), sim::Vec2{-26, 0}},
                 {box(28, -3, 40, 3), std::nullopt},
                 {box(-3, -40, 3, -28), std::nullopt},
                 {box(-3, 28, 3, 40), std::nullopt}};
    for (int i = 0; i < 16; ++i) {
        // The step is close to a sixteenth of a full turn, so the pillars stand evenly on a circle
        // of radius 18. Pillar 4 is at about (0, 18).
        const float a = static_cast<float>(i) * 0.3927f;
        map.obstacles.push_back(sim::Obstacle{
            sim::CircleShape{{18.0f * std::cos(a), 18.0f * std::sin(a)}, 1.2f}, true, 0, {}});
    }
    for (int i = 0; i < 8; ++i) {
        // Eight boxes 1.5 wide start 4 apart, from x = -14 to x = 14, which leaves gaps of 2.5
        // between them.
        const float x = -14.0f + 4.0f * static_cast<float>(i);
        map.obstacles.push_back(sim::Obstacle{box(x, 8, x + 1.5f, 9.5f), true, 0.0f, 3.0f});
    }
    // Each gate fills the metre of its room that is nearest the arena's centre.
    map.gates = {{box(-29, -3, -28, 3), true, 0, {}}, {box(28, -3, 29, 3), true, 0, {}}};
    for (int i = 0; i < 20; ++i) {
        // Strips 1.8 wide start 2 apart along x, with flat heights that cycle through 0, 0.3, 0.6
        // and 0.9.
        const float x = -20.0f + 2.0f * static_cast<float>(i);
        sim::Floor floor{box(x, -6, x + 1.8f, -2),
                         sim::FlatHeight{0.3f * static_cast<float>(i % 4)}, sim::SolidUnderside{},
                         std::nullopt};
        // Floors 0, 5, 10 and 15 become ramps that rise from 0 to 1 across their depth, so the
        // replay meets sloping ground as well as steps.
        if (i % 5 == 0) {
            floor.height = sim::RampHeight{{x, -6}, {x, -2}, 0.0f, 1.0f};
        }
        if (i % 7 == 0) {
            floor.flush = sim::Flush{{0.5f, 0}, true};
        }
        map.floors.push_back(floor);
    }
    return sim::build_zizor_shapes(map);
}

AuraModifierTable bench_table() {
    AuraModifierTable table;
    // The position in this list is the aura id. `airborne_snapshot` lists ids 0, 1 and 2, so the
    // two must change together.
    table.auras = {{modifier::Speed{0.3f}}, {modifier::Slow{0.2f}}, {modifier::FadingSlow{0.5f}}};
    return table;
}

SnapshotView airborne_snapshot(std::uint64_t acked) {
    SnapshotView view;
    view.lists_unit = true;
    view.health = 100;
    // All three auras run from tick 0 to 100000, so they are active on each of the 128 replayed
    // ticks and their modifiers have to be resolved every time.
    view.auras = {{0, 100000, 0, 1}, {0, 100000, 1, 1}, {0, 100000, 2, 1}};
    ServerMoveState state{{-15, -4}, {1, 0}, 1.0f, 0, ServerArc{acked + 5, {5, 1}, 1.0f, 9}};
    view.player = PlayerRecordView{acked, state, false};
    view.gates_flag = true;
    return view;
}

// Builds the arena and the pending inputs once, outside the timed loop. The snapshot acknowledges
// input 0 while the inputs are numbered from 1, so none of them is confirmed and each pass has the
// whole run to replay.
void BM_WorstCaseReconcile(benchmark::State& state) {
    const sim::ZizorShapes shapes = busy_arena();
    const AuraModifierTable table = bench_table();
    Prediction prediction = make_prediction(1, 0.5f, 7.0f).value();
    for (std::uint64_t tick = 1; tick <= 128; ++tick) {
        // Zig-zag east with jumps: collisions with pillars, low walls and floors.
        const auto y = static_cast<std::int8_t>(tick % 8 < 4 ? 90 : -90);
        // The direction flips every 4 ticks, and ticks 20, 40 and so on up to 120 add six jumps.
        predict_input(prediction, table, shapes,
                      MoveInput{tick, 90, y, Aim{127, 0}, tick % 20 == 0});
    }
    const SnapshotView snapshot = airborne_snapshot(0);
    for (auto _ : state) {
        reconcile_with_snapshot(prediction, table, shapes, snapshot);
        benchmark::DoNotOptimize(prediction.current);
    }
    // Reported so that a reader can check how many inputs were still waiting after the timed
    // passes.
    state.counters["pending"] = static_cast<double>(prediction.pending.size());
}
BENCHMARK(BM_WorstCaseReconcile)->Unit(benchmark::kMicrosecond);

/// The session's per-tick estimator and prediction work, without wire decoding.
struct TickLoop {
    // All state lives as long as the loop, so an estimator or history that grew with age would
    // show up as a slower `step` in later minutes.
    sim::ZizorShapes shapes = busy_arena();
    AuraModifierTable table = bench_table();
    Prediction prediction = make_prediction(1, 0.5f, 7.0f).value();
    ClockEstimate clock;
    LatenessEstimate lateness;
    UnitHistory history;
    std::uint64_t tick = 0;

    // Does the work of one tick in order: predict the input, feed the estimators, store the units,
    // then reconcile and sample. The history entry has to be filled before sampling, and the input
    // predicted before the snapshot that trails it.
    void step() {
        ++tick;
        const double t_now = static_cast<double>(tick) / content::ticks_per_second;
        const auto y = static_cast<std::int8_t>(tick % 60 < 30 ? 100 : -100);
        predict_input(prediction, table, shapes, MoveInput{tick, 60, y, std::nullopt, false});
        if (tick % 8 == 0) {
            add_clock_sample(clock, t_now - 0.05, t_now, tick, 0.5f);
        }
        // A null result means there is no entry to fill for this tick, so the units are skipped.
        if (std::vector<HistoryUnit>* units = begin_history_entry(history, tick)) {
            for (std::uint16_t id = 0; id < 12; ++id) {
                units->push_back({id, UnitSample{static_cast<float>(id), 0, 0, 1, 0}});
            }
        }
        add_lateness_sample(lateness, tick, true, static_cast<double>(tick) + 1.0);
        SnapshotView snapshot;
        snapshot.lists_unit = true;
        snapshot.health = 100;
        // The server trails by four inputs: at tick 100 it has confirmed 96, which leaves 97 to
        // 100. The test keeps the unsigned subtraction from wrapping in the first ticks.
        snapshot.player = PlayerRecordView{tick > 4 ? tick - 4 : 0,
                                           ServerMoveState{{0, 0}, {1, 0}, 0, 2, {}}, false};
        snapshot.gates_flag = true;
        reconcile_with_snapshot(prediction, table, shapes, snapshot);
        // Samples three ticks in the past, where the history already has entries once the loop has
        // run for a few ticks.
        benchmark::DoNotOptimize(sample_unit_at_tick(history, 5, static_cast<double>(tick) - 3.0));
        decay_offset(prediction, 1.0f / 60.0f);
    }
};

/// Times one simulated minute of ticks starting at the minute given as the argument.
void BM_TickCostByMinute(benchmark::State& state) {
    constexpr std::uint64_t ticks_per_minute = 60 * content::tick_rate;
    const auto minute = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        // Ageing the new loop to the wanted minute is not timed; only the minute after it is.
        state.PauseTiming();
        TickLoop loop;
        for (std::uint64_t i = 0; i < minute * ticks_per_minute; ++i) {
            loop.step();
        }
        state.ResumeTiming();
        for (std::uint64_t i = 0; i < ticks_per_minute; ++i) {
            loop.step();
        }
    }
    // Divides the measured time by the ticks of all iterations, which gives the time per tick.
    state.counters["per_tick_us"] = benchmark::Counter(
        static_cast<double>(ticks_per_minute),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Compare the three ages with each other: a figure that rises from 0 to 19 means the work grows as
// the match goes on.
BENCHMARK(BM_TickCostByMinute)
    ->Arg(0)
    ->Arg(10)
    ->Arg(19)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace vornhall::session
