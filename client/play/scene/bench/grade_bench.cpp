// The world colour grade's cost: one steady frame with a world camera whose grading is
// already right (the grade computed, compared and left alone), the same app without the grade
// plugin as the floor, and the grade's arithmetic alone.

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {
namespace {

/// A headless app in a match with one world camera, with or without the grade.
void make_app(ecs::App& app, bool with_grade) {
    app.add_plugins(ecs::MinimalPlugins{});
    add_app_states(app);
    app.insert_resource(Settings{});
    if (with_grade) {
        app.add_plugins(GradePlugin{});
    }
    for (const AppState state : {AppState::Lobby, AppState::Match}) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    app.world().spawn(WorldCamera{}, ecs::DespawnOnExit<InWorld>{InWorld{}});
    app.world().resource<WorldGrade>() = WorldGrade{0.3f, 0.1f, -0.05f, 1.2f, 1.1f, 0.05f, 0.9f};
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
}

void BM_GradeSteadyFrame(benchmark::State& state) {
    ecs::App app;
    make_app(app, true);
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_GradeSteadyFrame)->Unit(benchmark::kMicrosecond);

void BM_GradeFloorFrame(benchmark::State& state) {
    ecs::App app;
    app.init_resource<WorldGrade>();
    make_app(app, false);
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_GradeFloorFrame)->Unit(benchmark::kMicrosecond);

void BM_WorldGrading(benchmark::State& state) {
    const WorldGrade grade{0.3f, 0.1f, -0.05f, 1.2f, 1.1f, 0.05f, 0.9f};
    const Mourning mourning{0.6f, -0.4f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(world_grading(grade, mourning, 1.2f));
    }
}
BENCHMARK(BM_WorldGrading);

}  // namespace
}  // namespace vornhall::play
