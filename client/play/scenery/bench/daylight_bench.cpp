// The town's day and night: the cost of `apply_daylight` in one frame of the town (the table
// built, interpolated and written to a sun, a world camera's fog, a sky dome, the ambient, the
// grade and the lamp levels), run alone, with its heap allocations per frame as a counter.

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/daylight.hpp"
#include "client/wc3/tests/allocations.hpp"

namespace vornhall::play::scenery {
namespace {

void BM_ApplyDaylight(benchmark::State& state) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    add_app_states(app);
    app.init_resource<render::RenderWorld>()
        .init_resource<BakedSurfaces>()
        .init_resource<WorldGrade>()
        .init_resource<render::AmbientLight>()
        .add_plugins(DaylightPlugin{});
    app.world().resource<ecs::NextState<AppState>>().set(AppState::Town);
    app.update();
    ecs::World& world = app.world();
    world.spawn(Sun{}, render::DirectionalLight{}, transform::Transform{},
                ecs::DespawnOnExit<InWorld>{InWorld{}});
    world.spawn(WorldCamera{}, render::DistanceFog{});
    world.spawn(SkyDome{});
    TownLight town;
    town.lighting.fog = content::scenery::Fog{.color = {0.8f, 0.84f, 0.9f}, .visibility = 800.0f};
    world.resource<TownDay>().town = town;
    world.resource<TimeOfDayOverride>().phase.reset();  // the wall clock's phase
    (void)world.run_system_once(apply_daylight);
    const std::size_t before = wc3::testing::allocations();
    for (auto _ : state) {
        (void)world.run_system_once(apply_daylight);
    }
    state.counters["allocs"] = static_cast<double>(wc3::testing::allocations() - before) /
                               static_cast<double>(state.iterations());
}
BENCHMARK(BM_ApplyDaylight)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::scenery
