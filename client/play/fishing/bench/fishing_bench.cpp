// The fishing displays' frame costs: the catch bar's four marker evaluations (the marker and
// three trailing copies) at the worst tuning a bite may carry, alone and as a whole frame of
// the fishing app; and idle frames with the prompt and a catch card shown, which must write
// nothing (the "writes" counter).

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "client/play/fishing/tests/fishing_fixture.hpp"

namespace vornhall::play::fishing::test {
namespace {

namespace step = protocol::fishing;
namespace cf = content::fishing;

/// The shortest sweep and the most variation a received tuning may have, with the narrowest
/// zone of the fish text: every step bounces the marker about a hundred times.
constexpr step::BarTuning worst{0.07f, cf::min_sweep_seconds, 1.0f, 0xDEADBEEF};

/// Long enough after the hook that the walk takes all of its steps.
constexpr std::chrono::seconds long_after{600};

void BM_FourMarkerEvaluationsAtTheWorstTuning(benchmark::State& state) {
    const cf::BarTuning tuning{worst.zone, worst.sweep_seconds, worst.vary, worst.seed};
    const float e = std::chrono::duration<float>(long_after).count();
    for (auto _ : state) {
        float sum = cf::marker_position(tuning, e);
        for (const GhostTrail& ghost : ghost_trail) {
            sum += cf::marker_position(tuning, e - ghost.delay);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FourMarkerEvaluationsAtTheWorstTuning)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTheBarRunningAtTheWorstTuning(benchmark::State& state) {
    FishingApp f;
    f.enter_town();
    f.seat({0.0f, 19.0f});
    f.frame();
    f.press_jump();
    f.step(step::Landed{0, 2200});
    f.step(bite(worst));
    f.press_jump();
    f.frame(long_after);
    for (auto _ : state) {
        f.app().update();
    }
}
BENCHMARK(BM_FrameWithTheBarRunningAtTheWorstTuning)->Unit(benchmark::kMicrosecond);

/// Idle frames of an app showing `what`; counts the writes they make.
void idle_frames(benchmark::State& state, FishingApp& f) {
    f.frame();
    std::uint64_t writes = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const ecs::FrameWrites made = ecs::count_idle_writes(f.app());
        writes += made.total;
        ++frames;
    }
    state.counters["writes"] =
        benchmark::Counter(static_cast<double>(writes) / static_cast<double>(frames));
}

void BM_IdleFrameWithThePromptShown(benchmark::State& state) {
    FishingApp f;
    f.enter_town();
    f.seat({0.0f, 19.0f});
    idle_frames(state, f);
}
BENCHMARK(BM_IdleFrameWithThePromptShown)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameWithACatchCardShown(benchmark::State& state) {
    FishingApp f;
    f.enter_town();
    f.seat({0.0f, 19.0f});
    f.res<Haul>().catches.emplace();
    f.step(step::Caught{"abyssal_gulper", 2400});
    // NOTE: measured once the card has slid in; while it slides its colours change each frame.
    f.frame(300ms);
    // NOTE: the card stays 4 s of the test's clock, which idle frames do not move.
    idle_frames(state, f);
}
BENCHMARK(BM_IdleFrameWithACatchCardShown)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::fishing::test
