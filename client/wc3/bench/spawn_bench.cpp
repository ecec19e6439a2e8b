// Spawning 100 instances of the placeholder figure in one frame, its model already loaded
// and cached (the frame of the requests, the spawns and the transform propagation of their
// entities), with the render stores' growth per 100 instances: meshes, inverse bind poses and
// images should not grow, materials only by the figure's own (animated) layers, and the
// model's cache entry should hold one mesh per geoset and texture-coordinate set and one
// material per static layer, emitter and team colour.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "client/art/fixtures.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

constexpr int instances = 100;

/// Slots ever used in each render store, and in the model's cache entry.
struct Sizes {
    double meshes = 0;
    double materials = 0;
    double bindposes = 0;
    double images = 0;
};

Sizes sizes_of(ecs::World& world) {
    const render::RenderWorld& render = world.resource<render::RenderWorld>();
    return {double(render.meshes.capacity()), double(render.materials.capacity()),
            double(render.inverse_bindposes.capacity()), double(render.images.capacity())};
}

void spawn_100_figures(benchmark::State& state) {
    testing::ModelApp app;
    app.add_plugin();
    app.serve(art::figure_pack());
    if (!app.settle_manifest()) {
        state.SkipWithError("the manifest did not load");
        return;
    }
    ecs::World& world = app.world();
    const std::string path(art::figure_model_path);
    const ecs::Entity first = world.spawn(Wc3Model{path});
    if (!asset::testing::update_until(app.app, [&] { return world.has<ModelInstance>(first); })) {
        state.SkipWithError("the figure did not spawn");
        return;
    }
    const Sizes before = sizes_of(world);
    Sizes grown;
    bool measured = false;
    std::vector<ecs::Entity> spawned;
    spawned.reserve(instances);
    for (auto _ : state) {
        state.PauseTiming();
        spawned.clear();
        for (int i = 0; i < instances; ++i) {
            spawned.push_back(world.spawn(Wc3Model{path}));
        }
        state.ResumeTiming();
        app.app.update();
        state.PauseTiming();
        for (const ecs::Entity e : spawned) {
            if (!world.has<ModelInstance>(e)) {
                state.SkipWithError("an instance did not spawn in the frame of its request");
                return;
            }
        }
        if (!measured) {
            const Sizes after = sizes_of(world);
            grown = {after.meshes - before.meshes, after.materials - before.materials,
                     after.bindposes - before.bindposes, after.images - before.images};
            measured = true;
        }
        for (const ecs::Entity e : spawned) {
            world.despawn(e);
        }
        app.app.update();
        state.ResumeTiming();
    }
    const ModelInstance& one = *world.get<ModelInstance>(first);
    const CachedModel& entry = world.resource<ModelCache>().cached_models.at(one.model.id());
    const ModelAsset& model = *world.resource<asset::Assets<ModelAsset>>().get(one.model);
    std::size_t own_layers = 0;
    for (const LayerPart& part : one.parts) {
        own_layers += part.shared ? 0 : 1;
    }
    state.counters["meshes_per_100"] = grown.meshes;
    state.counters["materials_per_100"] = grown.materials;
    state.counters["bindposes_per_100"] = grown.bindposes;
    state.counters["images_per_100"] = grown.images;
    state.counters["drawn_layers"] = double(one.parts.size());
    state.counters["own_layers"] = double(own_layers);
    state.counters["geosets"] = double(model.geosets.size());
    state.counters["emitters"] =
        double(model.particle_emitters.size() + model.ribbon_emitters.size());
    state.counters["cached_meshes"] = double(entry.geoset_meshes.size());
    state.counters["shared_materials"] = double(entry.shared_materials.size());
    // NOTE: the despawned instances' own materials were freed, so the slots are reused.
    state.counters["material_slots_before"] = before.materials;
    state.counters["material_slots_at_end"] = double(sizes_of(world).materials);
}
BENCHMARK(spawn_100_figures)->Unit(benchmark::kMillisecond);

}  // namespace
