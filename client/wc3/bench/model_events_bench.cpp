// Model events: the per-frame cost of `play_model_events` for 100 instances of the placeholder
// figure standing still (one comparison each) and walking (every event searched each frame,
// a swish sound a cycle, the footprints left to the planted feet), and the material writes
// of one decal from its spawn to its end at 60 frames a second.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

#include "client/art/figure.hpp"
#include "client/wc3/bench/walkers.hpp"
#include "client/wc3/effects/decals.hpp"
#include "client/wc3/effects/model_events.hpp"
#include "client/wc3/format/assets_plugin.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

constexpr std::size_t stand = 0;

/// Sets up `app` with only the model events (or, for `fading`, the decal fade) and what they
/// read.
void add_event_systems(ecs::App& app, bool fading) {
    app.add_plugins(ecs::MinimalPlugins{}, asset::AssetPlugin{});
    add_wc3_asset_types(app);
    render::init_loaded_images(app);
    // The render world has to exist before the decal mesh is added to it just below.
    app.init_resource<render::RenderWorld>().add_message<SoundCue>();
    ecs::World& world = app.world();
    const render::Handle<render::Mesh> square =
        world.resource<render::RenderWorld>().meshes.add(make_decal_plane());
    app.insert_resource(DecalMesh{square});
    app.insert_resource(ManifestHandle{
        world.resource<asset::Assets<ManifestAsset>>().add(ManifestAsset{})});
    // One of the two systems is added, never both, so a measured frame does not carry the other's
    // cost.
    if (fading) {
        app.add_systems(ecs::PostUpdate, fade_decals);
    } else {
        app.add_systems(ecs::PostUpdate, play_model_events);
    }
}

void play_model_events_frame(benchmark::State& state) {
    const bool walking = state.range(0) != 0;
    ecs::App app;
    add_event_systems(app, false);
    // Update runs ahead of PostUpdate, so each frame's step is done by the time
    // `play_model_events` looks at the instances.
    app.add_systems(ecs::Update, bench::step_walks);
    ecs::World& world = app.world();
    ModelAsset figure = art::build_figure("figure", art::class_figures()[0].shape);
    // Event times lie on the model's whole timeline, not within a sequence, so the sound is placed
    // 500 after the walk's own start: a walk starting at 2000 would have it at 2500.
    const std::uint32_t start = figure.sequences[bench::figure_walk].start;
    figure.events.push_back(EventObject{0, "SNDswish", {start + 500}, std::nullopt,
                                        event_effect::Sound{"swish"}});
    // Read before the figure is moved into the asset store; the instances below need the count.
    const std::size_t nodes = figure.nodes.size();
    const asset::Handle<ModelAsset> model =
        world.resource<asset::Assets<ModelAsset>>().add(std::move(figure));
    for (int i = 0; i < 100; ++i) {
        const ecs::Entity root = world.spawn(transform::GlobalTransform{});
        ModelInstance instance;
        instance.model = model;
        instance.model_space = root;
        // Every node of an instance is the same root entity. That gives each node index a valid
        // placement without spawning a skeleton.
        instance.nodes.assign(nodes, root);
        Wc3Animation animation;
        animation.sequence = walking ? bench::figure_walk : stand;
        // Spreads the instances over the cycle so that their events do not fall in one frame: 0,
        // 37, 74 and so on, with instance 28 wrapping to 36. No two of the 100 share a time.
        animation.time = static_cast<float>(i * 37 % 1000);
        const ecs::Entity e = world.spawn(std::move(instance), animation, EventCursor{},
                                          transform::GlobalTransform{});
        if (walking) {
            world.insert(e, PlantedFeet{});
        }
    }
    // The first frame runs untimed, and since `first` is read after it, its cues are not counted
    // either.
    app.update();
    const ecs::Messages<SoundCue>& cues = world.resource<ecs::Messages<SoundCue>>();
    const std::uint64_t first = cues.next_id();
    std::int64_t frames = 0;
    for (auto _ : state) {
        app.update();
        ++frames;
    }
    // Message ids run on, so the difference between two `next_id` values is the number of cues
    // sent during the loop.
    state.counters["cues/frame"] =
        static_cast<double>(cues.next_id() - first) / static_cast<double>(frames);
}
BENCHMARK(play_model_events_frame)
    ->ArgName("walking")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// One iteration is a decal's whole life. The three phases add up to 4 s, which at 16,667
// microseconds a frame is about 240 frames.
void decal_material_writes_over_a_lifetime(benchmark::State& state) {
    ecs::App app;
    add_event_systems(app, true);
    ecs::ManualClock& clock = ecs::use_manual_clock(app);
    ecs::World& world = app.world();
    // A blood splat: 0.5 s birth through 16 cells, 2 s hold, 1.5 s decay fading out.
    Splat splat;
    splat.lifespan = 0.5f;
    splat.pause = 2.0f;
    splat.decay = 1.5f;
    splat.rows = 4;
    splat.columns = 4;
    // The 4 by 4 sheet has cells 0 to 15: the birth runs through them all and the decay stays on
    // the last.
    splat.lifespan_frames = {0, 15, 1};
    splat.decay_frames = {15, 15, 1};
    splat.colors = {255, 255, 255, 255, 200, 30, 20, 255, 120, 20, 10, 0};
    double writes = 0;
    double frames = 0;
    for (auto _ : state) {
        render::RenderWorld& stores = world.resource<render::RenderWorld>();
        const render::Handle<render::StandardMaterial> material =
            stores.materials.add(render::StandardMaterial{});
        const ecs::Entity decal = world.spawn(Decal{material, splat, 0.0f, {}});
        // Read after the material is added, so its creation does not count as a write.
        std::uint64_t revision = stores.materials.revision(material);
        // The loop ends when `fade_decals` despawns the decal; nothing else here stops it, so a
        // decal that never ends would hang the benchmark.
        while (world.is_alive(decal)) {
            clock.advance(std::chrono::microseconds(16667));
            app.update();
            frames += 1;
            const std::uint64_t now = stores.materials.revision(material);
            // Counts frames in which the revision moved, at most one a frame, however many writes
            // the frame made.
            writes += now != revision ? 1 : 0;
            revision = now;
        }
        // Each iteration adds a material of its own, so it is taken out again to keep the store
        // from growing.
        stores.materials.remove(material);
    }
    state.counters["writes/lifetime"] = writes / static_cast<double>(state.iterations());
    state.counters["frames/lifetime"] = frames / static_cast<double>(state.iterations());
}
BENCHMARK(decal_material_writes_over_a_lifetime)->Unit(benchmark::kMicrosecond);

}  // namespace
