// Checking the built-in maps (once per start) and the per-frame geometry queries.

#include <benchmark/benchmark.h>

#include "content/zizor/builtin_maps.hpp"
#include "content/zizor/floors.hpp"
#include "content/zizor/zizor_map.hpp"

namespace vornhall::content {
namespace {

void assemble_all_builtin_maps(benchmark::State& state) {
    for (auto _ : state) {
        auto maps = assemble_builtin_maps();
        benchmark::DoNotOptimize(maps);
    }
}
BENCHMARK(assemble_all_builtin_maps)->Unit(benchmark::kMillisecond);

void floor_queries_on_bladesedge(benchmark::State& state) {
    // Place 4 in pack order is "bladesedge". The map is read and checked before the timed loop, so
    // only the queries are measured; `value()` throws if either step fails.
    const ZizorGeometry map =
        check_zizor_floors(read_zizor_map(builtin_map_texts()[4].bytes).value()).value();
    const Vec2 points[] = {{-17, 0}, {0, 0}, {-17, -15.2f}, {12, 20}};
    for (auto _ : state) {
        for (const Vec2 p : points) {
            benchmark::DoNotOptimize(floor_at(map, p));
            benchmark::DoNotOptimize(floor_slope_at(map, p, 2.35f));
            benchmark::DoNotOptimize(is_walkable(map, p, 0.0f));
        }
    }
    // An item is one point with its three queries, so the reported rate is points per second. The
    // 4 is the size of `points` and has to change with it.
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(floor_queries_on_bladesedge);

}  // namespace
}  // namespace vornhall::content
