// The fishing displays' frame costs: the catch bar's four marker evaluations (the marker and
// three trailing copies) at the worst tuning a bite may carry, alone and as a whole frame of
// the fishing app; idle frames with the prompt and a catch card shown, which must write
// nothing (the "writes" counter); and a frame of a crowded water, none or 20 anglers' lines out
// and 64 heroes checked for trophy swimmers, with its heap allocations once they are out.

#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "client/play/fishing/lines.hpp"
#include "client/play/fishing/tests/fishing_fixture.hpp"
#include "client/play/fishing/trophy.hpp"
#include "client/wc3/tests/allocations.hpp"
#include "content/pack/lookups.hpp"
#include "session/snapshots.hpp"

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

/// Heroes in the crowded town.
constexpr std::uint16_t crowd_heroes = 64;

/// A frame of the crowded town with `state.range(0)` anglers' lines out.
void BM_FrameWithLinesAnd64HeroesCheckedForSwimmers(benchmark::State& state) {
    const auto crowd_anglers = static_cast<std::uint16_t>(state.range(0));
    FishingApp f([](ecs::App& app) { app.add_plugins(transform::TransformPlugin{}); });
    f.enter_town();
    // NOTE: away from the water, so the prompt (which formats its text each frame) is hidden.
    f.seat({0.0f, 0.0f});
    // NOTE: every other hero has eaten the Crater King; the rest carry a Common fish's aura.
    const content::Pack& pack = *f.res<Content>().pack;
    const content::AuraId king =
        *content::find_aura_by_name(pack, "zizor.well_fed_the_crater_king");
    const content::AuraId carp = *content::find_aura_by_name(pack, "zizor.well_fed_barrens_carp");
    protocol::Snapshot crowd;
    crowd.tick = 1'000'000;
    for (std::uint16_t unit = 1; unit <= crowd_heroes; ++unit) {
        const float x = static_cast<float>(unit % 8) * 1.5f - 3.0f;
        const float y = 14.0f + static_cast<float>(unit / 8) * 1.5f;
        f.angler(unit, {x, 0.0f, -y});
        protocol::UnitState hero;
        hero.id = unit;
        hero.health = 100;
        protocol::UnitAura fed;
        fed.aura = unit % 2 == 0 ? king : carp;
        hero.auras.push_back(fed);
        crowd.units.push_back(std::move(hero));
    }
    (void)session::take_snapshot(*f.net().session, std::move(crowd), 0, 0.0, std::nullopt);
    for (std::uint16_t unit = 1; unit <= crowd_anglers; ++unit) {
        f.send(fishing_event(unit, step::Landed{static_cast<std::int16_t>(unit * 20), 2300}));
    }
    // NOTE: past the throw, so every bobber floats and every swimmer is out.
    for (int i = 0; i < 60; ++i) {
        f.frame();
    }
    std::size_t allocated = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const std::size_t before = wc3::testing::allocations();
        f.frame();
        allocated += wc3::testing::allocations() - before;
        ++frames;
    }
    state.counters["lines"] = static_cast<double>(f.res<Lines>().units.size());
    state.counters["swimmers"] = static_cast<double>(f.world().query<const Swimmer&>().count());
    state.counters["allocations/frame"] =
        benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(frames));
}
// NOTE: with no lines the frame's allocations are those of the swimmers and the rest of the
// fishing app; with 20 the ripple rings add their splash models, one every 2.8 s a bobber.
BENCHMARK(BM_FrameWithLinesAnd64HeroesCheckedForSwimmers)
    ->Arg(0)
    ->Arg(20)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::fishing::test
