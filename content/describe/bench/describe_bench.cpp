// Describing auras and spells, once per tooltip request: every aura or spell of the built-in
// content in one go, and the cost of one tooltip, as the median and the worst over every aura
// or spell (each one's own time is its fastest of the runs, so the figures leave out the
// machine's noise).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/describe/aura.hpp"
#include "content/describe/spell.hpp"
#include "content/pack/build.hpp"

namespace vornhall::content::describe {
namespace {

const Pack& builtin_pack() {
    static const Pack pack = std::move(assemble_builtin_content().value());
    return pack;
}

/// Times `describe(id)` for every id below `count` in one go.
template <typename Describe>
void time_all(benchmark::State& state, std::size_t count, Describe describe) {
    for (auto _ : state) {
        for (std::size_t id = 0; id < count; ++id) {
            benchmark::DoNotOptimize(describe(id));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void describe_every_builtin_aura(benchmark::State& state) {
    const Pack& pack = builtin_pack();
    time_all(state, pack.auras.size(),
             [&](std::size_t id) { return describe_aura(pack, static_cast<AuraId>(id)); });
}
BENCHMARK(describe_every_builtin_aura)->Unit(benchmark::kMicrosecond);

/// Times `describe(id)` for every id below `count` as the fastest of the runs, and reports the
/// median, the worst and the worst one's name.
template <typename Describe, typename Name>
void time_each(benchmark::State& state, std::size_t count, Describe describe, Name name) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> fastest(count, 1e300);
    for (auto _ : state) {
        for (std::size_t id = 0; id < count; ++id) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(describe(id));
            const std::chrono::duration<double, std::micro> took = Clock::now() - start;
            fastest[id] = std::min(fastest[id], took.count());
        }
    }
    const auto worst = std::max_element(fastest.begin(), fastest.end());
    std::vector<double> sorted = fastest;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    state.counters["median_us"] = sorted[sorted.size() / 2];
    state.counters["worst_us"] = *worst;
    state.SetLabel(name(static_cast<std::size_t>(worst - fastest.begin())));
}

void describe_one_builtin_aura(benchmark::State& state) {
    const Pack& pack = builtin_pack();
    time_each(
        state, pack.auras.size(),
        [&](std::size_t id) { return describe_aura(pack, static_cast<AuraId>(id)); },
        [&](std::size_t id) { return pack.auras[id].id; });
}
BENCHMARK(describe_one_builtin_aura)->Unit(benchmark::kMicrosecond);

void describe_every_builtin_spell(benchmark::State& state) {
    const Pack& pack = builtin_pack();
    time_all(state, pack.spells.size(),
             [&](std::size_t id) { return describe_spell_by_id(pack, static_cast<SpellId>(id)); });
}
BENCHMARK(describe_every_builtin_spell)->Unit(benchmark::kMicrosecond);

void describe_one_builtin_spell(benchmark::State& state) {
    const Pack& pack = builtin_pack();
    time_each(
        state, pack.spells.size(),
        [&](std::size_t id) { return describe_spell_by_id(pack, static_cast<SpellId>(id)); },
        [&](std::size_t id) { return pack.spells[id].id; });
}
BENCHMARK(describe_one_builtin_spell)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::describe
