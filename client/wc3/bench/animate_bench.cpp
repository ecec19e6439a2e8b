// Posing 300 instances of a model of 60 animated nodes and 4 drawn layers (two of them with
// an animated alpha, two sharing their model's material), all seen by the camera, at 20 m,
// 100 m and 150 m: the frame's cost and how many instances were stepped per frame (every
// frame, every second, every third). And a still scene of the same instances held on one
// frame: material uploads per steady frame (materials whose revision moved), which should
// be 0.

#include <chrono>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/art/builders.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

constexpr int instance_count = 300;
constexpr std::uint16_t node_count = 60;

/// 60 bones in a binary tree, each turning over a looping Stand; four boxes on four bones,
/// each showing one layer of the team colour, the last two with an animated alpha.
ModelAsset busy_model() {
    ModelAsset model;
    model.name = "busy.mdx";
    model.textures.push_back(art::replaceable_texture(1));
    for (std::uint16_t i = 0; i < node_count; ++i) {
        std::optional<std::uint16_t> parent;
        if (i > 0) {
            parent = static_cast<std::uint16_t>((i - 1) / 2);
        }
        Node node = art::bone("bone", parent, {0.0f, 0.0f, float(i)});
        art::TrackBuilder<Quat> turn;
        turn.add(0, art::euler(0.0f, 0.0f, 0.0f));
        turn.add(500, art::euler(0.0f, 10.0f + float(i % 7), 5.0f));
        turn.add(1000, art::euler(0.0f, 0.0f, 0.0f));
        node.rotation = turn.finish();
        model.nodes.push_back(std::move(node));
    }
    Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    for (std::uint16_t g = 0; g < 4; ++g) {
        Layer layer;
        layer.texture = 0;
        layer.alpha.value = 1.0f;
        if (g >= 2) {
            art::TrackBuilder<float> alpha;
            alpha.add(0, 1.0f);
            alpha.add(500, 0.5f);
            alpha.add(1000, 1.0f);
            layer.alpha.track = alpha.finish();
        }
        model.materials.push_back(Material{0, 0, {layer}});
        art::GeosetBuilder box(g);
        const std::uint16_t on = static_cast<std::uint16_t>(g * 15);
        box.add_box({-4.0f, -4.0f, float(on)}, {4.0f, 4.0f, float(on) + 8.0f}, on);
        model.geosets.push_back(std::move(box).finish(1));
    }
    return model;
}

/// The busy model's instances on a circle of `metres` round a camera, every layer seen.
struct Crowd {
    explicit Crowd(float metres) : layers(busy_model()) {
        ecs::World& world = layers.world();
        // NOTE: the frames that count their writes advance the clock by a fixed step.
        world.resource<ecs::TimeStep>().fixed = std::chrono::milliseconds(16);
        world.spawn(render::Camera{}, transform::Transform{});
        for (int i = 0; i < instance_count; ++i) {
            const ecs::Entity e = layers.spawn_instance(TeamColor{}.color);
            const float angle = 6.2831853f * float(i) / float(instance_count);
            world.insert(e, Wc3Animation{},
                         transform::Transform::from_xyz(metres * std::cos(angle), 0.0f,
                                                        metres * std::sin(angle)));
            for (const LayerPart& part : layers.instance(e).parts) {
                world.insert(part.entity, render::ViewVisibility{true});
            }
            crowd.push_back(e);
        }
        for (int i = 0; i < 10; ++i) {
            layers.app.frame();
        }
    }

    wc3::testing::LayerWorld layers;
    std::vector<ecs::Entity> crowd;
};

void pose_crowd(benchmark::State& state) {
    Crowd crowd(float(state.range(0)));
    double frames = 0;
    double node_writes = 0;
    for (auto _ : state) {
        const ecs::FrameWrites writes = ecs::count_frame_writes(crowd.layers.app.app, 1);
        frames += 1;
        const auto found = writes.by_type.find("Transform");
        node_writes += found != writes.by_type.end() ? double(found->second) : 0.0;
    }
    // NOTE: every node of a stepped instance moves, so node writes over 60 are its steps.
    state.counters["steps_per_frame"] = node_writes / node_count / frames;
    state.counters["share_stepped"] = node_writes / node_count / frames / instance_count;
}
BENCHMARK(pose_crowd)->Arg(20)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void steady_crowd_uploads(benchmark::State& state) {
    Crowd crowd(20.0f);
    ecs::World& world = crowd.layers.world();
    for (const ecs::Entity e : crowd.crowd) {
        world.get_mut<Wc3Animation>(e)->paused = true;
    }
    crowd.layers.app.frame();
    crowd.layers.app.frame();
    double frames = 0;
    double uploads = 0;
    std::vector<std::uint64_t> revisions;
    for (auto _ : state) {
        state.PauseTiming();
        const render::AssetStore<render::StandardMaterial>& materials =
            crowd.layers.render().materials;
        revisions.clear();
        for (const ecs::Entity e : crowd.crowd) {
            for (const LayerPart& part : crowd.layers.instance(e).parts) {
                revisions.push_back(materials.revision(part.material));
            }
        }
        state.ResumeTiming();
        crowd.layers.app.frame();
        state.PauseTiming();
        std::size_t at = 0;
        for (const ecs::Entity e : crowd.crowd) {
            for (const LayerPart& part : crowd.layers.instance(e).parts) {
                uploads += materials.revision(part.material) != revisions[at++] ? 1.0 : 0.0;
            }
        }
        frames += 1;
        state.ResumeTiming();
    }
    state.counters["material_uploads_per_frame"] = uploads / frames;
}
BENCHMARK(steady_crowd_uploads)->Unit(benchmark::kMillisecond);

}  // namespace
