// The particle system: one frame of `update_model_effects` in a stress scene of 40 effect
// models with 4 emitters each, 5 to 80 m from the camera (whole frame, and the CPU build of
// the quads alone, with the bytes a frame hands to the renderer); the scene's particle meshes
// drawn over the renderer's demo scene at 1280 × 720, rewritten before every frame or not, so
// that the difference is their GL upload; 20 ribbons at their full 1,000 points; settling a
// budget of 500 requests.

#include <chrono>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/bench/gl_bench.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/demo_scene.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/effects.hpp"
#include "client/wc3/effects/emitters.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/model/records.hpp"

namespace {

using namespace vornhall;
using namespace vornhall::wc3;

// With four emitters each, 40 models make 160 emitters.
constexpr int effect_models = 40;
constexpr int emitters_per_model = 4;

// An animated value without a track, so it stays the same at every time.
AnimatedFloat fixed(float value) { return AnimatedFloat{value, std::nullopt}; }

/// A spell effect's model: four emitters of 120 particles a second living 1.5 s, one of them
/// blended (sorted), one with tails.
ModelAsset effect_model() {
    ModelAsset model;
    Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    stand.looping = true;
    model.sequences.push_back(stand);
    model.textures.push_back(Texture{});
    for (int i = 0; i < emitters_per_model; ++i) {
        // Node and emitter are added in step, so emitter `i` sits on node `i`. The pivots are 8
        // units apart: 0, 8, 16 and 24.
        Node node;
        node.name = "emitter";
        node.pivot = {0.0F, static_cast<float>(i) * 8.0F, 40.0F};
        model.nodes.push_back(node);
        ParticleEmitter emitter;
        emitter.node = static_cast<std::uint16_t>(i);
        emitter.speed = fixed(60.0f);
        emitter.variation = fixed(0.3f);
        emitter.latitude = fixed(25.0f);
        emitter.gravity = fixed(-20.0f);
        emitter.lifespan = 1.5f;
        // At 120 a second and 1.5 s of life an emitter levels out near 180 live particles, so the
        // 160 emitters ask for about 28,800 before the budget cuts in.
        emitter.emission_rate = fixed(120.0f);
        emitter.width = fixed(20.0f);
        emitter.length = fixed(20.0f);
        emitter.filter_mode = i == 0 ? EmitterFilterMode::Blend : EmitterFilterMode::Additive;
        emitter.head_or_tail = i == 1 ? HeadOrTail::Both : HeadOrTail::Head;
        emitter.tail_length = 0.1f;
        emitter.rows = 2;
        emitter.columns = 2;
        emitter.time = 0.4f;
        // Nine floats are three colours of three channels, matching the three alphas and three
        // scales below.
        emitter.segment_colors = {1.0f, 0.7f, 0.3f, 1.0f, 0.4f, 0.1f, 0.5f, 0.1f, 0.0f};
        emitter.segment_alphas = {255, 180, 0};
        emitter.segment_scaling = {8.0f, 14.0f, 4.0f};
        emitter.head_frames = {0, 3, 1};
        emitter.head_decay_frames = {0, 3, 1};
        model.particle_emitters.push_back(emitter);
    }
    return model;
}

/// The particle system alone over hand-built instances, a camera and a 1280 × 720 viewport.
struct ParticleWorld {
    // `instances` must be at least 2: the spacing divides by `instances - 1`, and a single
    // instance would get a distance of 0 / 0, which is not a number.
    explicit ParticleWorld(int instances) {
        app.add_plugins(ecs::MinimalPlugins{});
        // Time moves by what `frame` adds and not by the wall clock, so the particle count does
        // not depend on the machine's speed.
        clock = &ecs::use_manual_clock(app);
        app.init_resource<render::RenderWorld>()
            .init_resource<asset::Assets<ModelAsset>>()
            .init_resource<ParticleBudget>()
            .add_systems(ecs::PostUpdate, update_model_effects);
        ecs::World& world = app.world();
        render::Camera camera;
        // Looks along +z from 2 m up, which puts the instances, at z 5 to 80, in front of the
        // camera.
        camera.transform =
            render::look_at(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, 80.0f));
        camera.viewport = render::Viewport{glm::ivec2(0), glm::ivec2(1280, 720)};
        world.spawn(camera);
        const ModelAsset model = effect_model();
        const asset::Handle<ModelAsset> handle =
            world.resource<asset::Assets<ModelAsset>>().add(model);
        // One empty mesh shared by all the emitter entities. `EmitterState::mesh` is left unset,
        // which readers of the state must check for.
        const render::Handle<render::Mesh> placeholder =
            world.resource<render::RenderWorld>().meshes.add(render::Mesh{});
        for (int i = 0; i < instances; ++i) {
            // The first instance is at 5 m and the last at 80 m; with 40 instances they stand
            // about 1.9 m apart in depth.
            const float distance = 5.0f + 75.0f * static_cast<float>(i) / (instances - 1);
            // Cycles through -2, -1, 0, 1 and 2 m, so that instances do not all stand in one line
            // behind each other.
            const float across = static_cast<float>(i % 5) - 2.0f;
            glm::mat4 root = glm::translate(glm::mat4(1.0f), glm::vec3(across, 0.0f, distance));
            // A point is scaled first, then turned, then moved. The turn takes the model's z axis
            // to world y: the model point (0, 8, 40) ends up 0.625 m high and 0.125 m nearer to
            // the camera than the instance's origin.
            root = glm::scale(glm::rotate(root, glm::radians(-90.0f), glm::vec3(1, 0, 0)),
                              glm::vec3(1.0f / 64.0f));
            ModelInstance instance;
            instance.model = handle;
            instance.model_space = world.spawn(transform::GlobalTransform{root});
            // One identity pose per node. No posing system is added to this app, so the poses are
            // filled in by hand and the emitters stand still.
            instance.poses.assign(model.nodes.size(), glm::mat4(1.0f));
            // The entity is spawned empty because its effects need its id, both as their
            // `instance` and for the random seed, before the components go in.
            const ecs::Entity entity = world.spawn_empty();
            ModelEffects effects;
            effects.instance = entity;
            effects.rng = effect_seed(entity);
            for (std::size_t k = 0; k < model.particle_emitters.size(); ++k) {
                EmitterState emitter;
                // `particles` must keep the order of the model's `particle_emitters`; the quad
                // benchmark pairs the two lists by index.
                emitter.entity = world.spawn(render::Mesh3d{placeholder}, EffectMesh{});
                effects.particles.push_back(emitter);
            }
            world.insert(entity, std::move(instance), Wc3Animation{}, std::move(effects),
                         transform::InheritedVisibility{true});
        }
    }
    void frame() {
        // The clock has to move before the update, or the frame would see no time pass.
        clock->advance(
            std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(1.0 / 60.0)));
        app.update();
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

/// Bytes of the vertex and index data in one particle mesh of `vertices` vertices.
std::uint64_t mesh_bytes(std::size_t vertices) {
    // A vertex takes 48 bytes (two vec3, a vec2 and a vec4), and each four vertices add six 16-bit
    // indices. One quad is 4 * 48 + 12 = 204 bytes.
    return vertices * (sizeof(glm::vec3) * 2 + sizeof(glm::vec2) + sizeof(glm::vec4)) +
           vertices / 4 * 6 * sizeof(std::uint16_t);
}

void update_model_effects_in_a_stress_scene(benchmark::State& state) {
    ParticleWorld w(effect_models);
    // NOTE: two lifespans of warm-up reach the steady state, the budget settled.
    for (int i = 0; i < 180; ++i) {
        w.frame();
    }
    for (auto _ : state) {
        w.frame();
    }
    // The figures below are read from the state after the last frame, so they describe one frame
    // and need no division by the iteration count.
    std::uint64_t live = 0;
    std::uint64_t bytes = 0;
    ecs::World& world = w.app.world();
    const render::AssetStore<render::Mesh>& meshes = world.resource<render::RenderWorld>().meshes;
    for (const ModelEffects& effects : world.query<const ModelEffects&>()) {
        for (const EmitterState& emitter : effects.particles) {
            live += emitter.live.size();
            // NOTE: a shown emitter was rebuilt this frame; a hidden one kept its mesh.
            const bool shown = world.get<transform::Visibility>(emitter.entity)->mode ==
                               transform::Visibility::Mode::Inherited;
            if (shown && emitter.mesh) {
                bytes += mesh_bytes(meshes.get(*emitter.mesh)->positions.size());
            }
        }
    }
    state.counters["live"] = static_cast<double>(live);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
    state.counters["cutoff_m"] = w.app.world().resource<ParticleBudget>().cutoff;
}
BENCHMARK(update_model_effects_in_a_stress_scene)->Unit(benchmark::kMicrosecond);

void build_quads_of_a_stress_scene(benchmark::State& state) {
    ParticleWorld w(effect_models);
    // 180 frames at 60 Hz are 3 s, twice the 1.5 s lifespan, so the copied particles come from a
    // scene at full load.
    for (int i = 0; i < 180; ++i) {
        w.frame();
    }
    // Built by the same function as the world's model, so emitter indices and nodes match those of
    // the copied states.
    const ModelAsset model = effect_model();
    std::vector<ModelEffects> scene;
    for (const ModelEffects& effects : w.app.world().query<const ModelEffects&>()) {
        // Copies, taken once: the world is not stepped in the loop, so no simulation is timed and
        // each round works on these states.
        scene.push_back(effects);
    }
    EmitterSpace space;
    // The same point the world's camera looks from; the rest of `space` keeps its defaults.
    space.camera = glm::vec3(0.0f, 2.0f, 0.0f);
    std::uint64_t vertices = 0;
    for (auto _ : state) {
        // Reset each round so that the counter ends as one round's vertices and not the sum of
        // all.
        vertices = 0;
        for (ModelEffects& effects : scene) {
            for (std::size_t i = 0; i < effects.particles.size(); ++i) {
                const ParticleEmitter& emitter = model.particle_emitters[i];
                ParticleBuffers buffers =
                    build_particle_quads(effects.particles[i], emitter,
                                         model.nodes[emitter.node], space, glm::vec4(1.0f));
                // Counted before the buffers are moved into the mesh on the next line. Visibility
                // is not checked here, so emitters the budget hid are built too.
                vertices += buffers.positions.size();
                render::Mesh mesh = new_particle_mesh(std::move(buffers));
                benchmark::DoNotOptimize(mesh);
            }
        }
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    // Taking the bytes of the total works because quads have four vertices each, so the
    // whole-number division by 4 loses nothing.
    state.counters["bytes_per_frame"] = static_cast<double>(mesh_bytes(vertices));
}
BENCHMARK(build_quads_of_a_stress_scene)->Unit(benchmark::kMicrosecond);

void stress_particles_drawn_at_1280x720(benchmark::State& state) {
    std::optional<render::bench::GlBench> gl = render::bench::open_gl_bench(state);
    // Without a GL bench the function leaves before its timing loop and before the warm-up.
    if (!gl) {
        return;
    }
    ParticleWorld w(effect_models);
    for (int i = 0; i < 180; ++i) {
        w.frame();
    }
    const render::AssetStore<render::Mesh>& built =
        w.app.world().resource<render::RenderWorld>().meshes;
    // A second render world holds what is drawn. The simulated one is not stepped again, so the
    // geometry stays the same for the whole run.
    render::RenderWorld world;
    render::build_demo_scene(world);
    // Relies on the demo scene having at least one camera, and gives it the viewpoint the particle
    // quads were built for.
    world.cameras[0].transform =
        render::look_at(glm::vec3(0.0f, 2.0f, 0.0f), glm::vec3(0.0f, 2.0f, 80.0f));
    render::StandardMaterial glow;
    glow.unlit = true;
    glow.alpha_mode.kind = render::AlphaModeKind::Add;
    // All the particle meshes share this additive material, those of the blended emitters
    // included.
    const render::Handle<render::StandardMaterial> material = world.materials.add(glow);
    std::vector<std::pair<render::Handle<render::Mesh>, render::Mesh>> meshes;
    for (const ModelEffects& effects : w.app.world().query<const ModelEffects&>()) {
        for (const EmitterState& emitter : effects.particles) {
            // The handle must be tested first, as there is nothing to look up without it. A hidden
            // emitter that kept a filled mesh from an earlier frame passes and is drawn.
            if (!emitter.mesh || built.get(*emitter.mesh)->positions.empty()) {
                continue;
            }
            const render::Mesh& mesh = *built.get(*emitter.mesh);
            const render::Handle<render::Mesh> handle = world.meshes.add(mesh);
            render::MeshItem item;
            item.mesh = handle;
            item.material = material;
            // Culling is off so that every mesh is drawn in every frame, and the draw count stays
            // the same with and without rewriting.
            item.no_frustum_culling = true;
            item.casts_shadows = false;
            item.receives_shadows = false;
            world.items.push_back(item);
            // This copy is the source for the rewrites, so the loop never reads from the store it
            // writes to.
            meshes.emplace_back(handle, mesh);
        }
    }
    const bool rewrite = state.range(0) != 0;
    // One frame before the loop takes the first upload of all the meshes, which would otherwise be
    // timed in both runs.
    gl->renderer.render(world, glm::ivec2(1280, 720));
    glFinish();
    for (auto _ : state) {
        if (rewrite) {
            // The data written is identical; the write itself is what makes the renderer upload
            // again. The copy into the store is timed with it.
            for (const auto& [handle, mesh] : meshes) {
                *world.meshes.get_mut(handle) = mesh;
            }
        }
        gl->renderer.render(world, glm::ivec2(1280, 720));
        // Waits for the GPU, so that a round covers the drawing and not just the queuing of
        // commands.
        glFinish();
    }
    state.counters["meshes"] = static_cast<double>(meshes.size());
}
BENCHMARK(stress_particles_drawn_at_1280x720)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void twenty_ribbons_at_full_length(benchmark::State& state) {
    RibbonEmitter ribbon;
    ribbon.height_above = fixed(10.0f);
    ribbon.height_below = fixed(10.0f);
    ribbon.alpha = fixed(1.0f);
    ribbon.color = {1.0f, 1.0f, 1.0f};
    // 1,000 points laid at 60 a second span about 16.7 s, well inside this lifespan.
    ribbon.lifespan = 100.0f;
    ribbon.emission_rate = 60;
    ribbon.gravity = 5.0f;
    ribbon.rows = 1;
    ribbon.columns = 1;
    std::vector<RibbonState> ribbons(20);
    for (RibbonState& r : ribbons) {
        for (std::size_t i = 0; i < max_ribbon_points; ++i) {
            // Points lie 1 cm apart along x, with edges at y 1 and 0, so a ribbon of 1,000 points
            // is about 10 m long and 1 m high.
            const float x = static_cast<float>(i) * 0.01f;
            r.points.push_back(RibbonPoint{glm::vec3(x, 1.0f, 0.0f), glm::vec3(x, 0.0f, 0.0f),
                                           static_cast<float>(i) / 60.0f, 0.0f});
        }
    }
    InstanceFrame frame;
    frame.dt = 1.0f / 60.0f;
    frame.now.end = 1000;
    float turn = 0.0f;
    for (auto _ : state) {
        // One round is one frame. At 0.05 rad a round, the placement turns full circle in about
        // 126 rounds.
        turn += 0.05f;
        const glm::mat4 placed = glm::rotate(glm::mat4(1.0f), turn, glm::vec3(0, 1, 0));
        for (RibbonState& r : ribbons) {
            // The step has to come first: it returns the head that the bounds and the strip are
            // both given, and may return none. The ribbons carry their points from round to round.
            const std::optional<RibbonHead> head = step_ribbon(r, ribbon, Node{}, placed, frame);
            benchmark::DoNotOptimize(ribbon_bounds(r, head));
            ParticleBuffers buffers = build_ribbon_strip(r, ribbon, head, frame);
            benchmark::DoNotOptimize(buffers);
        }
    }
    // Read after the loop, so it shows whether the ribbons kept their full length while being
    // stepped.
    state.counters["points"] = static_cast<double>(ribbons[0].points.size());
}
BENCHMARK(twenty_ribbons_at_full_length)->Unit(benchmark::kMicrosecond);

void settle_500_requests(benchmark::State& state) {
    std::vector<BudgetRequest> requests;
    // A fixed seed gives the same requests in every run, so timings and the cutoff can be
    // compared.
    std::uint64_t seed = 77;
    for (int i = 0; i < 500; ++i) {
        // A draw of 0.5 asks at 42.5 m. The counts cycle from 40 to 99, and the 500 requests add
        // up to 34,350 particles.
        requests.push_back(
            BudgetRequest{5.0f + 75.0f * next_draw(seed), static_cast<std::uint32_t>(40 + i % 60)});
    }
    ParticleBudget budget;
    for (auto _ : state) {
        // The list is filled in afresh each round, so every settling starts from all 500 requests
        // whatever the last one left behind. This copy is timed too.
        budget.requests = requests;
        settle_budget(budget);
        // NOTE: not `DoNotOptimize` on the float, which g++ may hand back as garbage.
        benchmark::ClobberMemory();
    }
    state.counters["cutoff_m"] = budget.cutoff;
}
BENCHMARK(settle_500_requests)->Unit(benchmark::kMicrosecond);

}  // namespace
