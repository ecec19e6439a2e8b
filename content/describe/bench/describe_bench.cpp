// Describing auras, once per tooltip request: every aura of the built-in content in one go,
// and the cost of one tooltip, as the median and the worst over every aura (each aura's own
// time is its fastest of the runs, so the figures leave out the machine's noise).

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "content/describe/aura.hpp"
#include "content/pack/build.hpp"

namespace vornhall::content::describe {
namespace {

const Pack& builtin_pack() {
    static const Pack pack = std::move(assemble_builtin_content().value());
    return pack;
}

void describe_every_builtin_aura(benchmark::State& state) {
    const Pack& pack = builtin_pack();
    for (auto _ : state) {
        for (std::size_t id = 0; id < pack.auras.size(); ++id) {
            benchmark::DoNotOptimize(describe_aura(pack, static_cast<AuraId>(id)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pack.auras.size()));
}
BENCHMARK(describe_every_builtin_aura)->Unit(benchmark::kMicrosecond);

void describe_one_builtin_aura(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const Pack& pack = builtin_pack();
    std::vector<double> fastest(pack.auras.size(), 1e300);
    for (auto _ : state) {
        for (std::size_t id = 0; id < pack.auras.size(); ++id) {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(describe_aura(pack, static_cast<AuraId>(id)));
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
    state.SetLabel(pack.auras[static_cast<std::size_t>(worst - fastest.begin())].id);
}
BENCHMARK(describe_one_builtin_aura)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::describe
