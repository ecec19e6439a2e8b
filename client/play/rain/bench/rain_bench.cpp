// The rain's cost at full rain: one frame of the drops' simulation and the two meshes' build
// (counters: the bytes the two meshes upload and the heap allocations per frame), and one
// whole frame of a headless town app with a session and a camera, against the same app dry.

#include <chrono>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/rain/rain.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/wc3/tests/allocations.hpp"

namespace vornhall::play::rain {
namespace {

/// The bytes a rain mesh uploads: four attributes a vertex and 32-bit indices.
std::size_t upload_bytes(const render::Mesh& mesh) {
    const std::size_t vertex = sizeof(glm::vec3) * 2 + sizeof(glm::vec2) + sizeof(glm::vec4);
    return mesh.positions.size() * vertex +
           std::get<std::vector<std::uint32_t>>(mesh.indices).size() * sizeof(std::uint32_t);
}

void BM_RainStepAndMeshes(benchmark::State& state) {
    const sim::ZizorShapes floors{};
    Weather weather;
    QuadBuffer streaks;
    QuadBuffer splashes;
    const RainFrame frame{.floors = floors,
                          .camera = {0.0f, 4.0f, 0.0f},
                          .centre = {0.0f, -5.0f},
                          .dt = 1.0f / 60.0f,
                          .level = 1.0f};
    for (int i = 0; i < 120; ++i) {
        step_rain(weather, frame);
        build_rain_meshes(weather, frame, streaks, splashes);
    }
    const std::size_t before = wc3::testing::allocations();
    std::size_t bytes = 0;
    for (auto _ : state) {
        step_rain(weather, frame);
        build_rain_meshes(weather, frame, streaks, splashes);
        bytes += upload_bytes(streaks.mesh) + upload_bytes(splashes.mesh);
        benchmark::DoNotOptimize(streaks.mesh.positions.data());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["upload_bytes"] = static_cast<double>(bytes) / frames;
    state.counters["allocs"] =
        static_cast<double>(wc3::testing::allocations() - before) / frames;
    state.counters["splashes"] = static_cast<double>(weather.splashes.size());
}
BENCHMARK(BM_RainStepAndMeshes)->Unit(benchmark::kMicrosecond);

/// A headless town app with a session and one world camera, raining at `level`.
void make_town(ecs::App& app, float level) {
    app.add_plugins(ecs::MinimalPlugins{});
    app.insert_resource(ecs::TimeStep{std::chrono::nanoseconds(16'666'667)});
    add_app_states(app);
    base::LaunchOptions options;
    options.rain = level;
    app.insert_resource(Settings{})
        .insert_resource(options)
        .init_resource<render::RenderWorld>()
        .init_resource<scenery::BakedSurfaces>()
        .init_resource<online::NetState>()
        .add_plugins(RainPlugin{});
    app.world().resource<online::NetState>().session.emplace();
    for (const AppState s : {AppState::Lobby, AppState::Town}) {
        app.world().resource<ecs::NextState<AppState>>().set(s);
        app.update();
    }
    app.world().spawn(WorldCamera{}, transform::Transform::from_xyz(0.0f, 4.0f, 0.0f));
    app.world().resource<Weather>().level = level;
    for (int i = 0; i < 120; ++i) {
        app.update();
    }
}

void BM_RainTownFrame(benchmark::State& state) {
    ecs::App app;
    make_town(app, state.range(0) == 0 ? 0.0f : 1.0f);
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_RainTownFrame)->Arg(0)->Arg(1)->ArgName("raining")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::rain
