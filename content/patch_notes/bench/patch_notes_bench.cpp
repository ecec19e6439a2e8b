// Reading the built-in patch notes: once when the application is built for the town's notes
// board, and once more at start-up for the game's version text.

#include <benchmark/benchmark.h>

#include "content/patch_notes/patch_notes.hpp"

namespace vornhall::content {
namespace {

void read_builtin_patch_notes(benchmark::State& state) {
    for (auto _ : state) {
        auto notes = read_patch_notes();
        benchmark::DoNotOptimize(notes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(builtin_patch_notes_text().size()));
}
BENCHMARK(read_builtin_patch_notes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::content
