// The town NPCs' frame: 30 NPCs wandering their loops with loaded models (every one moved,
// turned and animated each frame) in step with the clock, the same 30 catching up with a
// clock 10 s ahead, and the app without NPCs, the frame's floor.

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/unit_motion/npc_motion.hpp"
#include "client/wc3/model/records.hpp"
#include "content/scenery/patrol.hpp"

namespace vornhall::play {
namespace {

constexpr int npcs = 30;
constexpr double frame_seconds = 1.0 / 60.0;

/// An app with the NPC motion and `count` wandering NPCs on a grid, their models loaded.
void make_town(ecs::App& app, int count) {
    app.add_plugins(ecs::MinimalPlugins{}, NpcMotionPlugin{});
    app.world().insert_resource(ecs::TimeStep{
        std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(frame_seconds))});
    app.world().init_resource<asset::Assets<wc3::ModelAsset>>();
    wc3::ModelAsset model;
    model.name = "Peasant";
    for (const char* name : {"Stand - 1", "Stand - 2", "Walk", "Attack - 1", "Talk"}) {
        wc3::Sequence sequence;
        sequence.name = name;
        sequence.end = 1000;
        sequence.move_speed = std::string(name) == "Walk" ? 180.0f : 0.0f;
        model.sequences.push_back(sequence);
    }
    const asset::Handle<wc3::ModelAsset> loaded =
        app.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(model));
    content::scenery::NpcWalk walk =
        content::scenery::walk::Wander{.radius = 6.0f, .rest = {1.0f, 2.0f}, .speed = std::nullopt};
    for (int i = 0; i < count; ++i) {
        const content::Vec2 home{static_cast<float>(i % 6) * 15.0f,
                                 static_cast<float>(i / 6) * 15.0f};
        NpcMotion motion;
        motion.patrol = content::scenery::build_patrol_plan(
            home, 0.0f, walk, content::scenery::patrol_seed("npc", home));
        motion.home = {home.x, home.y};
        motion.position = motion.home;
        motion.turns = true;
        wc3::ModelInstance instance;
        instance.model = loaded;
        app.world().spawn(
            motion, transform::Transform{},
            wc3::Wc3Model{.path = "peasant.mdx", .scale = 1.0f, .texture_scale = 1.0f},
            std::move(instance), wc3::Wc3Animation{});
    }
    app.world().insert_resource(NpcGround{[](glm::vec2 p) { return 0.01f * p.x; }});
    app.world().resource<NpcClock>().seconds = 100.0;
    app.update();
}

void BM_WalkingNpcsFrame(benchmark::State& state) {
    ecs::App app;
    make_town(app, npcs);
    double clock = 100.0;
    for (auto _ : state) {
        clock += frame_seconds;
        app.world().resource<NpcClock>().seconds = clock;
        app.update();
    }
    state.SetItemsProcessed(state.iterations() * npcs);
}
BENCHMARK(BM_WalkingNpcsFrame)->Unit(benchmark::kMicrosecond);

void BM_CatchingUpNpcsFrame(benchmark::State& state) {
    ecs::App app;
    make_town(app, npcs);
    for (auto _ : state) {
        state.PauseTiming();
        // NOTE: every NPC 10 s behind, so each frame walks the catch-up.
        for (auto motion : app.world().query<NpcMotion&>()) {
            motion->loop_time = 90.0;
        }
        state.ResumeTiming();
        app.update();
    }
    state.SetItemsProcessed(state.iterations() * npcs);
}
BENCHMARK(BM_CatchingUpNpcsFrame)->Unit(benchmark::kMicrosecond);

void BM_NoNpcsFrame(benchmark::State& state) {
    ecs::App app;
    make_town(app, 0);
    for (auto _ : state) {
        app.update();
    }
}
BENCHMARK(BM_NoNpcsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play
