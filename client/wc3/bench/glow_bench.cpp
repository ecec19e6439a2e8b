// The glows: building the weapon and body glows of a swordsman of about 2,000 vertices (the
// overlays made afresh each time, the stale ones despawned), and one steady weapon glow and
// one steady body glow tinted frame after frame at 60 Hz, with the material writes a second
// that their pulse and scroll cause.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/effects/weapon_glow.hpp"
#include "client/wc3/model/geoset_mesh.hpp"
#include "client/wc3/tests/glow_model.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

/// The swordsman with its body and blade cut into many boxes: 1,992 vertices.
ModelAsset dense_swordsman() {
    namespace n = wc3::testing::glow_nodes;
    ModelAsset model = wc3::testing::glow_model();
    art::GeosetBuilder body(0);
    for (int i = 0; i < 70; ++i) {
        const float z = 0.8f * static_cast<float>(i);
        body.add_box({-8.0F, -12.0F, z}, {8.0F, 12.0F, z + 0.8f}, i < 60 ? n::chest : n::head);
    }
    art::GeosetBuilder blade(1);
    for (int i = 0; i < 13; ++i) {
        const float z = 8.0f + 2.0f * static_cast<float>(i);
        blade.add_box({4.0F, -24.0F, z}, {8.0F, -20.0F, z + 2.0f}, n::sword);
    }
    model.geosets = {std::move(body).finish(2), std::move(blade).finish(2)};
    return model;
}

/// An app with the glow systems and one instance of the swordsman built by hand.
struct GlowWorld {
    GlowWorld() {
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        app.init_resource<render::RenderWorld>().init_resource<asset::Assets<ModelAsset>>();
        render::RenderWorld& world = app.world().resource<render::RenderWorld>();
        app.world().insert_resource(GlowNoise{world.images.add(make_glow_noise_image())});
        app.add_systems(ecs::Update, ecs::chain(build_weapon_glow, build_body_glows))
            .add_systems(ecs::PostUpdate, ecs::chain(tint_weapon_glow, update_body_glows))
            .add_observer(free_weapon_glow_layers)
            .add_observer(free_body_glow_parts);

        const ModelAsset model = dense_swordsman();
        ModelInstance instance;
        instance.model = app.world().resource<asset::Assets<ModelAsset>>().add(model);
        instance.model_space = app.world().spawn(transform::Transform{}, transform::Visibility{});
        for (std::size_t i = 0; i < model.nodes.size(); ++i) {
            instance.nodes.push_back(app.world().spawn(transform::Transform{}));
        }
        for (std::size_t g = 0; g < model.geosets.size(); ++g) {
            LayerPart part;
            part.geoset = g;
            part.material_index = model.geosets[g].material;
            part.entity = app.world().spawn(
                render::Mesh3d{world.meshes.add(build_geoset_mesh(model.geosets[g], 0, {}, g))},
                render::MeshMaterial3d{world.materials.add(render::StandardMaterial{})},
                transform::Visibility{});
            instance.parts.push_back(part);
        }
        unit = app.world().spawn(std::move(instance));
    }
    /// Runs one frame of 60 Hz.
    void frame() {
        clock->advance(
            std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(1.0 / 60.0)));
        app.update();
    }
    /// The sum of the revisions of `materials`.
    std::uint64_t revisions(
        const std::vector<render::Handle<render::StandardMaterial>>& materials) {
        std::uint64_t sum = 0;
        for (const auto handle : materials) {
            sum += app.world().resource<render::RenderWorld>().materials.revision(handle);
        }
        return sum;
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    ecs::Entity unit;
};

BodyGlow horned_glow() {
    BodyGlow glow;
    glow.color = {0.3f, 0.6f, 1.0f};
    glow.fade = 1.0f;
    glow.horns = HornKind::Demon;
    return glow;
}

void build_glows_of_a_2000_vertex_model(benchmark::State& state) {
    GlowWorld w;
    w.app.world().insert(w.unit, WeaponGlow{{0.2f, 1.0f, 0.3f}, 1.0f}, horned_glow());
    std::size_t overlays = 0;
    for (auto _ : state) {
        // NOTE: a new "model space" entity stands for a rebuilt instance: both glows build again.
        w.app.world().get_mut<ModelInstance>(w.unit)->model_space =
            w.app.world().spawn(transform::Transform{}, transform::Visibility{});
        w.frame();
        overlays = w.app.world().get<GlowLayers>(w.unit)->layers.size() +
                   w.app.world().get<BodyGlowParts>(w.unit)->shells.size();
    }
    state.counters["overlays"] = static_cast<double>(overlays);
}
BENCHMARK(build_glows_of_a_2000_vertex_model)->Unit(benchmark::kMicrosecond);

/// One steady glow tinted every frame; `writes/s` counts its material writes a second.
template <class Glow>
void steady_glow_frame(benchmark::State& state, Glow glow) {
    GlowWorld w;
    w.app.world().insert(w.unit, glow);
    w.frame();
    w.frame();
    std::vector<render::Handle<render::StandardMaterial>> materials;
    if (const GlowLayers* layers = w.app.world().get<GlowLayers>(w.unit)) {
        for (const GlowLayer& layer : layers->layers) {
            materials.push_back(layer.material);
        }
    }
    if (const BodyGlowParts* parts = w.app.world().get<BodyGlowParts>(w.unit)) {
        for (const GlowShell& shell : parts->shells) {
            materials.push_back(shell.material);
        }
    }
    const std::uint64_t before = w.revisions(materials);
    std::int64_t frames = 0;
    for (auto _ : state) {
        w.frame();
        ++frames;
    }
    const auto writes = static_cast<double>(w.revisions(materials) - before);
    state.counters["materials"] = static_cast<double>(materials.size());
    state.counters["writes/s"] = writes / (static_cast<double>(frames) / 60.0);
}

void steady_weapon_glow_frame(benchmark::State& state) {
    steady_glow_frame(state, WeaponGlow{{0.2f, 1.0f, 0.3f}, 1.0f});
}
BENCHMARK(steady_weapon_glow_frame)->Unit(benchmark::kMicrosecond)->Iterations(600);

void steady_body_glow_frame(benchmark::State& state) { steady_glow_frame(state, horned_glow()); }
BENCHMARK(steady_body_glow_frame)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
