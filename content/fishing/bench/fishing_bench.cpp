// Reading the built-in fish text (three times per start) and the catch bar's marker path
// (once per frame while the bar runs, re-walked from the bar's start every call).

#include <benchmark/benchmark.h>

#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/fish_content.hpp"
#include "content/fishing/marker.hpp"

namespace vornhall::content::fishing {
namespace {

void read_builtin_fish(benchmark::State& state) {
    for (auto _ : state) {
        auto content = read_fish_file(builtin_fish_text());
        benchmark::DoNotOptimize(content);
    }
}
BENCHMARK(read_builtin_fish)->Unit(benchmark::kMillisecond);

void marker_after_seconds(benchmark::State& state) {
    const BarTuning legendary{0.07f, 0.85f, 1.0f, 12345};
    const auto seconds = static_cast<float>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(marker_position(legendary, seconds));
    }
}
// NOTE: 1000 s is past the walk's last step: the most a call can cost.
BENCHMARK(marker_after_seconds)->Arg(2)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void marker_at_the_shortest_sweep(benchmark::State& state) {
    const BarTuning hurried{0.07f, 0.0f, 1.0f, 7};
    for (auto _ : state) {
        benchmark::DoNotOptimize(marker_position(hurried, 1000.0f));
    }
}
BENCHMARK(marker_at_the_shortest_sweep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::fishing
