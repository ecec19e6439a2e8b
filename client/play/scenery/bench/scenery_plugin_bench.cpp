// A stay in a built-in arena with the development asset pack and the manifest loaded: the
// frame that enters the world, from the state request to the end of the first frame that
// shows the scenery (the frames it took are a counter), once with the arena's text still to
// read and check ("first stay") and once with its parse kept from an earlier stay ("later
// stay"), for the town and for Ashamane. Leaving the world between stays is not timed.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "client/art/development.hpp"
#include "client/play/scenery/tests/scenery_world.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play::scenery {
namespace {

using testing::SceneryWorld;

const art::AssetPack& development_pack() {
    static const art::AssetPack pack = [] {
        auto built = art::build_development_pack();
        return built ? std::move(*built) : art::AssetPack{};
    }();
    return pack;
}

std::shared_ptr<const content::Pack> builtin_maps_pack() {
    auto pack = std::make_shared<content::Pack>();
    auto maps = content::assemble_builtin_maps();
    if (maps) {
        pack->maps = std::move(*maps);
    }
    return pack;
}

void run_stays(benchmark::State& state, std::uint8_t arena, bool is_first) {
    SceneryWorld s({.texts = {}, .pack = builtin_maps_pack(), .assets = &development_pack()});
    if (!s.is_manifest_loaded || s.world().resource<Content>().pack->maps.size() <= arena) {
        state.SkipWithError("the development pack or the built-in maps did not load");
        return;
    }
    // A first stay warms the caches the later ones share.
    s.enter(AppState::Town, arena);
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        s.leave();
        s.frames(1);
        if (is_first) {
            s.scenery() = WorldScenery{};
        }
        state.ResumeTiming();
        s.enter(AppState::Town, arena);
        int taken = 1;
        while (!s.world().resource<ScenerySpawned>().is_spawned && taken < 100) {
            s.frames(1);
            ++taken;
        }
        frames += taken;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void BM_TownFirstStay(benchmark::State& state) { run_stays(state, town_arena, true); }
void BM_TownLaterStay(benchmark::State& state) { run_stays(state, town_arena, false); }
void BM_AshamaneFirstStay(benchmark::State& state) { run_stays(state, 6, true); }
void BM_AshamaneLaterStay(benchmark::State& state) { run_stays(state, 6, false); }

BENCHMARK(BM_TownFirstStay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TownLaterStay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AshamaneFirstStay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AshamaneLaterStay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::play::scenery
