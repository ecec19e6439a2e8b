// Reading and checking the built-in sounds text, once per start while the application is
// built, against the built-in pack; and reading it alone, to tell the two costs apart.

#include <benchmark/benchmark.h>

#include "content/pack/build.hpp"
#include "content/sounds/builtin_sounds.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::content::sounds {
namespace {

void parse_builtin_sounds(benchmark::State& state) {
    const Pack pack = assemble_builtin_content().value();
    for (auto _ : state) {
        auto sounds = parse_sounds(builtin_sounds_text(), pack);
        benchmark::DoNotOptimize(sounds);
    }
}
BENCHMARK(parse_builtin_sounds)->Unit(benchmark::kMicrosecond);

void read_builtin_sounds(benchmark::State& state) {
    for (auto _ : state) {
        auto sounds = read_sounds_text(builtin_sounds_text());
        benchmark::DoNotOptimize(sounds);
    }
}
BENCHMARK(read_builtin_sounds)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::content::sounds
