// The unit frames' cost in a 3v3: six heroes, a pet each, 30 auras on every unit (periodic
// damage, absorb shields and plain ones), every frame and cast bar shown, the target's cast
// running. One measured frame is the whole headless app's update, the frame and cast bar
// systems doing their work beside the engine's own; the same app in the town is the floor.
// The aura rows alone: their three systems in turn over the same match, with the server time
// held (a steady frame) and running a sixtieth of a second a frame (countdowns, sweeps and
// blinks rewritten), reporting heap allocations per frame.
//
//     client_bench --benchmark_filter=Frames --benchmark_repetitions=5

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "client/play/frames/frame_auras.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/wc3/tests/allocations.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::test {
namespace {

constexpr int auras_per_unit = 30;

/// A 3v3 around the hero (unit 1): allies 3 and 5, enemies 2, 6 and 8, a pet for each hero.
void fill_three_versus_three(FramesMatch& m) {
    MatchFixture& match = m.match;
    const content::AuraId dot =
        match.add_aura({content::checked_modifier::Periodic{30, 40.0f}}, "burning");
    const content::AuraId plain = match.add_aura({}, "blessing");
    // NOTE: the burning is a debuff, so every unit fills both of its aura rows.
    match.pack.auras[dot].harmful = true;
    match.add_unit(3, {2.0f, 0.0f}, 0, classes::warrior);
    match.add_unit(5, {2.0f, 2.0f}, 0, classes::rogue);
    match.add_unit(2, {9.0f, 0.0f}, 1, classes::rogue);
    match.add_unit(6, {9.0f, 2.0f}, 1, classes::mage);
    match.add_unit(8, {9.0f, 4.0f}, 1, classes::knight);
    const std::uint16_t heroes[] = {1, 3, 5, 2, 6, 8};
    std::uint16_t next_pet = 20;
    for (const std::uint16_t hero : heroes) {
        match.add_unit(next_pet, {1.0f, 1.0f}, hero == 2 || hero == 6 || hero == 8 ? 1 : 0);
        match.roster.units.back().owner = protocol::RosterOwner{hero, 0, false};
        ++next_pet;
    }
    for (protocol::UnitState& unit : match.newest.units) {
        for (int i = 0; i < auras_per_unit; ++i) {
            protocol::UnitAura aura;
            aura.aura = i % 3 == 0 ? dot : plain;
            aura.source = heroes[i % 6];
            aura.start = 1000;
            aura.fourth = 1000;
            aura.end = 1000 + static_cast<std::uint32_t>(content::tick_rate * (i + 1));
            aura.sixth = i % 3 == 1 ? static_cast<std::uint16_t>(100 + i) : 0;
            aura.eighth = i % 3 == 0 ? 15 : 0;
            unit.auras.push_back(aura);
        }
    }
    match.newest.tick = 1000;
    m.start();
    m.target(2);
}

void BM_FramesPresent3v3(benchmark::State& state) {
    FramesMatch m;
    fill_three_versus_three(m);
    for (int i = 0; i < 10; ++i) {
        m.frame();
    }
    std::int64_t frames = 0;
    for (auto _ : state) {
        // NOTE: health moves every frame, so the bars and texts really change.
        m.match.unit(2).health = static_cast<std::uint16_t>(400 + frames % 500);
        m.frame();
        ++frames;
    }
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_FramesPresent3v3)->Unit(benchmark::kMicrosecond);

void BM_FramesSteady3v3(benchmark::State& state) {
    FramesMatch m;
    fill_three_versus_three(m);
    for (int i = 0; i < 10; ++i) {
        m.frame();
    }
    for (auto _ : state) {
        m.frame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramesSteady3v3)->Unit(benchmark::kMicrosecond);

void BM_FramesAuraRows3v3(benchmark::State& state) {
    const bool is_ticking = state.range(0) != 0;
    FramesMatch m;
    fill_three_versus_three(m);
    for (int i = 0; i < 10; ++i) {
        m.frame();
    }
    ecs::World& world = m.world();
    const std::array systems{world.register_system(grow_aura_lines),
                             world.register_system(update_aura_icons),
                             world.register_system(update_aura_overlays)};
    for (const auto& system : systems) {
        (void)world.run_system(system);
    }
    const net::Clock::time_point start = m.match.now;
    std::size_t frame = 0;
    const std::size_t before = wc3::testing::allocations();
    for (auto _ : state) {
        if (is_ticking) {
            // NOTE: five seconds of play, then back to where it began.
            frame = frame == 300 ? 0 : frame + 1;
            m.match.now = start + std::chrono::duration_cast<net::Clock::duration>(
                                      std::chrono::duration<double>(frame / 60.0));
        }
        for (const auto& system : systems) {
            benchmark::DoNotOptimize(world.run_system(system));
        }
    }
    const std::size_t allocated = wc3::testing::allocations() - before;
    state.counters["allocs/frame"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(is_ticking ? "ticking" : "steady");
}
BENCHMARK(BM_FramesAuraRows3v3)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::test
