// Foot planting: finding the plants of a walk once for a model of 100 nodes (72 poses of
// the whole model), and the per-frame cost of `plant_feet` for 64 and 500 walking figures
// whose plants are known, with the plants fired per frame.

#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/asset/assets.hpp"

#include "client/art/figure.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/bench/walkers.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;


/// The placeholder figure grown to 100 nodes: more bones under the pelvis that turn like the
/// left leg.
ModelAsset hundred_node_figure() {
    ModelAsset model = art::build_figure("figure", art::class_figures()[0].shape);
    const Node leg = model.nodes[8];
    while (model.nodes.size() < 100) {
        Node extra = leg;
        extra.name = "Bone_Extra_" + std::to_string(model.nodes.size());
        extra.pivot[1] += 0.5f * static_cast<float>(model.nodes.size() % 7);
        model.nodes.push_back(std::move(extra));
    }
    return model;
}

void find_plants_of_a_100_node_walk(benchmark::State& state) {
    const ModelAsset model = hundred_node_figure();
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<Plant> plants = find_plants(model, bench::figure_walk);
        found = plants.size();
        benchmark::DoNotOptimize(plants.data());
    }
    state.counters["plants"] = static_cast<double>(found);
}
BENCHMARK(find_plants_of_a_100_node_walk)->Unit(benchmark::kMillisecond);

void plant_feet_frame(benchmark::State& state) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.init_resource<asset::Assets<ModelAsset>>().init_resource<Plants>().add_message<FootPlant>();
    app.add_systems(ecs::Update, ecs::chain(bench::step_walks, plant_feet));
    ecs::World& world = app.world();
    const asset::Handle<ModelAsset> figure = world.resource<asset::Assets<ModelAsset>>().add(
        art::build_figure("figure", art::class_figures()[0].shape));
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        ModelInstance instance;
        instance.model = figure;
        Wc3Animation animation;
        animation.sequence = bench::figure_walk;
        animation.time = static_cast<float>(i * 37 % 1000);
        world.spawn(std::move(instance), animation, PlantedFeet{});
    }
    app.update();
    const ecs::Messages<FootPlant>& messages = world.resource<ecs::Messages<FootPlant>>();
    std::uint64_t first = messages.next_id();
    std::int64_t frames = 0;
    for (auto _ : state) {
        app.update();
        ++frames;
    }
    state.counters["plants/frame"] =
        static_cast<double>(messages.next_id() - first) / static_cast<double>(frames);
}
BENCHMARK(plant_feet_frame)->Arg(64)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
