/*
 * Drives the particle and ribbon emitters of model instances, from their entities to the meshes
 * they show. Spawning makes one state per emitter in the model's own order, and the frame update
 * pairs states with emitters by that index. Each frame picks a camera, expresses it in the
 * instance's two spaces, steps the emitters, culls them by their bounds and uploads quads for the
 * rest. Instances share one particle budget: emitters read the cutoff while they step, and the
 * requests they leave are settled after the last instance, for the next frame. Removing the
 * effects frees their entities and meshes.
 */
#include "client/wc3/effects/particles.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"

#include "client/wc3/effects/emitters.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// The flag of a node whose emitter works in model space.
constexpr std::uint32_t model_space_flag = 0x80000;
constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15ULL;
constexpr std::string_view log_module = "wc3::particles";

/// The camera the emitters face this frame.
struct Viewer {
    glm::mat4 world{1.0f};
    // None when the size of the camera's target is unknown; nothing is culled then.
    std::optional<render::Frustum> frustum;
};

/// What the particle system writes besides the effect states.
struct EffectOutputs {
    Query<transform::Visibility&, With<EffectMesh>>& visibilities;
    Query<render::Mesh3d&, With<EffectMesh>>& shown;
    render::AssetStore<render::Mesh>& meshes;
    ParticleBudget& budget;
};

/// One instance's frame: its spaces, shared inputs and where its emitters show.
struct InstanceView {
    // Borrowed for one instance's turn in the frame loop, so a view must not outlive it.
    const ModelAsset& model;
    const ModelInstance& instance;
    InstanceFrame frame;
    glm::mat4 root{1.0f};
    EmitterSpace model_space;
    EmitterSpace world_space;
    ShowRule rule;
};

/// The six indices of every quad an emitter mesh can hold: quad q is 4q, 4q+1, 4q+2, 4q,
/// 4q+2, 4q+3.
const std::vector<std::uint16_t>& quad_indices();
const Node* node_at(const ModelAsset& model, std::uint16_t index) noexcept;
[[nodiscard]] std::optional<Viewer> pick_viewer(
    Query<const render::Camera&, const transform::GlobalTransform*>& cameras,
    const platform::PrimaryWindow* window);
/// The instance time of `animation` in `model` (the sequence's bounds, or 0 and 0).
[[nodiscard]] SampleTime instance_time(const ModelAsset& model, const Wc3Animation& animation);
[[nodiscard]] InstanceView view_instance(const ModelAsset& model, const ModelInstance& instance,
                                         const glm::mat4& root, const Viewer& viewer);
void update_particle_emitters(ModelEffects& effects, const InstanceView& view,
                              const Viewer& viewer, EffectOutputs& out, bool& faulty);
void update_ribbons(ModelEffects& effects, const InstanceView& view, const Viewer& viewer,
                    EffectOutputs& out, bool& faulty);
/// Hides an emitter entity that is not rebuilt this frame.
void hide_emitter(Entity entity, EffectOutputs& out);
void put_emitter_mesh(std::optional<render::Handle<render::Mesh>>& mesh, log::Once<>& warned,
                      Entity entity, ParticleBuffers buffers, ShowRule rule, EffectOutputs& out);
/// Whether an emitter with `bounds` is rebuilt: always for a rehearsal or without a frustum,
/// never when empty, else when in view.
[[nodiscard]] bool is_rebuilt(const std::optional<render::Aabb>& bounds, const glm::mat4& space,
                              const InstanceView& view, const Viewer& viewer) noexcept;

}  // namespace

// XOR with a constant gives different entities different seeds. It also turns entity bits of 0
// into a nonzero state, which matters because an xorshift generator never leaves 0.
std::uint64_t effect_seed(Entity instance) noexcept { return instance.to_bits() ^ golden_ratio; }

// --- Buffers and meshes ---

ParticleBuffers new_particle_buffers(std::size_t quads) {
    // Only capacity is set aside here; the buffers stay empty, and an empty buffer is what later
    // marks an emitter with nothing to show.
    const std::size_t vertices = 4 * std::min(quads, max_emitter_quads);
    ParticleBuffers buffers;
    buffers.positions.reserve(vertices);
    buffers.uvs.reserve(vertices);
    buffers.colors.reserve(vertices);
    return buffers;
}

render::Mesh new_particle_mesh(ParticleBuffers buffers) {
    render::Mesh mesh;
    // Counted before the positions are moved out below. Every quad owns four vertices in a row,
    // and the uvs and colours must match the positions in number.
    const std::size_t vertices = buffers.positions.size();
    mesh.normals.assign(vertices, glm::vec3(0.0f, 1.0f, 0.0f));
    mesh.positions = std::move(buffers.positions);
    mesh.uv0 = std::move(buffers.uvs);
    mesh.colors = std::move(buffers.colors);
    const std::vector<std::uint16_t>& table = quad_indices();
    // Twelve vertices make 3 quads and copy the first 18 indices of the shared table. Vertices
    // beyond the largest quad count get no indices and are not drawn.
    const std::size_t quads = std::min(vertices / 4, max_emitter_quads);
    mesh.indices = std::vector<std::uint16_t>(table.begin(), table.begin() + 6 * quads);
    mesh.aabb = render::compute_aabb(mesh.positions);
    mesh.is_dynamic = true;
    mesh.keep_cpu_copy = false;
    return mesh;
}

void upload_emitter_mesh(std::optional<render::Handle<render::Mesh>>& mesh, log::Once<>& warned,
                         Mut<transform::Visibility>& visibility, Mut<render::Mesh3d>& shown,
                         render::AssetStore<render::Mesh>& meshes, ParticleBuffers buffers,
                         ShowRule rule) {
    const bool has_vertices = !buffers.positions.empty();
    // A rehearsal follows its instance's visibility even with no particles alive; any other
    // emitter shows only while it has vertices.
    const bool is_shown = rule.rehearsal ? rule.instance_visible : has_vertices;
    visibility.set_if_neq(transform::Visibility{is_shown ? transform::Visibility::Mode::Inherited
                                                         : transform::Visibility::Mode::Hidden});
    // The earlier mesh stays in the store with its old contents, so the emitter can fill the same
    // handle again once it has particles.
    if (!has_vertices) {
        return;
    }
    // The entity is pointed at a mesh of its own on the first frame with vertices. Later frames
    // replace the contents behind the same handle, so the entity needs no further change.
    if (!mesh) {
        mesh = meshes.add(new_particle_mesh(std::move(buffers)));
        shown->mesh = *mesh;
        return;
    }
    render::Mesh* slot = meshes.get_mut(*mesh);
    if (slot == nullptr) {
        if (warned.first()) {
            log::warn(log_module, "an emitter's mesh is gone ({})",
                      fmt::format("slot {} generation {}", mesh->index, mesh->generation));
        }
        return;
    }
    *slot = new_particle_mesh(std::move(buffers));
}

bool emitter_in_view(const render::Aabb& box, const glm::mat4& space,
                     const render::Frustum& frustum) noexcept {
    const glm::vec3 centre(space * glm::vec4(box.center, 1.0f));
    // The columns carry the space's rotation and scale, so the box is tested as an oriented box
    // and need not be refitted to the world axes.
    const glm::vec3 axes[3] = {glm::vec3(space[0]), glm::vec3(space[1]), glm::vec3(space[2])};
    for (const glm::vec4& plane : frustum.planes) {
        const glm::vec3 normal(plane);
        // Half the box's extent along the plane's normal. With half extents (1, 2, 3), no rotation
        // and normal (1, 0, 0) it is 1: a centre 0.5 behind the plane still passes, one 1.5 behind
        // is rejected. The normal need not have unit length, as both sides of the test scale with
        // it. A box near a corner of the frustum can pass while outside, which costs a rebuild but
        // hides nothing visible.
        const float radius = box.half_extents.x * std::fabs(glm::dot(axes[0], normal)) +
                             box.half_extents.y * std::fabs(glm::dot(axes[1], normal)) +
                             box.half_extents.z * std::fabs(glm::dot(axes[2], normal));
        if (glm::dot(normal, centre) + plane.w + radius <= 0.0f) {
            return false;
        }
    }
    return true;
}

render::Handle<render::Mesh> shared_effect_mesh(ModelCache& cache,
                                                render::AssetStore<render::Mesh>& meshes) {
    // The cached handle can outlive its mesh, so the store is asked as well; if the mesh is gone,
    // a new one takes its place in the cache.
    if (cache.effect_mesh && meshes.get(*cache.effect_mesh) != nullptr) {
        return *cache.effect_mesh;
    }
    ParticleBuffers quad = new_particle_buffers(1);
    // All four corners coincide and have zero alpha, so the placeholder covers no area if it is
    // drawn.
    quad.positions.assign(4, glm::vec3(0.0f));
    quad.uvs.assign(4, glm::vec2(0.0f));
    quad.colors.assign(4, glm::vec4(0.0f));
    const render::Handle<render::Mesh> mesh = meshes.add(new_particle_mesh(std::move(quad)));
    cache.effect_mesh = mesh;
    return mesh;
}

// --- Building ---

ModelEffects spawn_model_emitters(EmitterContext& context, const ModelAsset& model,
                                  bool particles_follow) {
    ModelEffects effects;
    effects.instance = context.instance;
    effects.rng = effect_seed(context.instance);
    effects.particles.reserve(model.particle_emitters.size());
    // An emitter with a missing node still gets an entity and a state. Skipping it here would
    // shift every later state onto the wrong emitter, since the update pairs them by index.
    for (std::size_t i = 0; i < model.particle_emitters.size(); ++i) {
        const ParticleEmitter& emitter = model.particle_emitters[i];
        const Node* node = node_at(model, emitter.node);
        LookedUpTexture texture;
        // A nonzero replaceable id takes precedence, and the emitter's texture index is then not
        // read.
        if (emitter.replaceable_id != 0) {
            const Texture replaceable{texture_source::Replaceable{emitter.replaceable_id}};
            texture = lookup_texture(context.textures, &replaceable);
        } else {
            texture = lookup_texture(context.textures, texture_at(model, emitter.texture));
        }
        // The choice is fixed at spawn: it is stored in the state and later selects the space the
        // particles are simulated, culled and drawn in.
        const bool follows =
            particles_follow || (node != nullptr && (node->flags & model_space_flag) != 0);
        const Entity entity = spawn_emitter_entity(
            context, fmt::format("particles {}", node != nullptr ? node->name : std::string()),
            follows, texture, ParticlesOwner{i}, particle_blend_code(emitter.filter_mode));
        EmitterState state;
        state.entity = entity;
        state.model_space = follows;
        effects.particles.push_back(std::move(state));
    }
    effects.ribbons.reserve(model.ribbon_emitters.size());
    for (std::size_t i = 0; i < model.ribbon_emitters.size(); ++i) {
        const RibbonEmitter& ribbon = model.ribbon_emitters[i];
        const Node* node = node_at(model, ribbon.node);
        const Material* material =
            ribbon.material < model.materials.size() ? &model.materials[ribbon.material] : nullptr;
        // These defaults stand when the material index is out of range or the material has no
        // layers, so the ribbon still gets its entity and keeps its index.
        LookedUpTexture texture{context.textures.default_texture, TextureKind::OtherTexture, {}};
        std::uint32_t blend = blend_code::blend;
        if (material != nullptr && !material->layers.empty()) {
            const Layer& first = material->layers.front();
            texture = lookup_texture(context.textures, texture_at(model, first.texture));
            blend = ribbon_blend_code(first.filter_mode);
        }
        RibbonState state;
        // Ribbons are never parented to the model's space, because their points are placed by the
        // root's transform and stored in world space.
        state.entity = spawn_emitter_entity(
            context, fmt::format("ribbon {}", node != nullptr ? node->name : std::string()), false,
            texture, RibbonOwner{i}, blend);
        effects.ribbons.push_back(std::move(state));
    }
    return effects;
}

// --- The particle system ---

void update_model_effects(
    Res<Time> time, Res<asset::Assets<ModelAsset>> models,
    Query<const render::Camera&, const transform::GlobalTransform*> cameras,
    Query<const ModelInstance&, const Wc3Animation&, ModelEffects&, const Tint*, const Opacity*,
          const TowedParticles*, Has<Rehearsal>, const transform::InheritedVisibility*>
        instances,
    EffectMeshes meshes, EffectBudget limits) {
    const std::optional<Viewer> viewer =
        pick_viewer(cameras, limits.window ? &limits.window.get() : nullptr);
    // Without a camera the whole update stops: nothing ages, no times or positions are stored and
    // the budget keeps its last cutoff.
    if (!viewer) {
        return;
    }
    EffectOutputs out{meshes.visibilities, meshes.shown, limits.world->meshes, *limits.budget};
    const float delta = time->delta_secs();
    for (auto [instance, animation, effects, tint, opacity, towed, rehearsal, inherited] :
         instances) {
        const ModelAsset* model = models->get(instance.model);
        // With one pose per node, an index that node_at accepts is also valid for the poses; both
        // emitter loops rely on this.
        if (model == nullptr || instance.poses.size() != model->nodes.size()) {
            continue;
        }
        const auto root = meshes.places.get(instance.model_space);
        if (!root) {
            continue;
        }
        InstanceView view = view_instance(*model, instance, root->matrix, *viewer);
        view.frame.now = instance_time(*model, animation);
        const float dt = delta * animation.base_rate;
        // Particles cannot age backwards: a reversed animation gives 0 and so does a NaN or
        // infinite product. A frame of 0.016 s at rate 2 gives 0.032.
        view.frame.dt = std::isfinite(dt) ? std::max(dt, 0.0f) : 0.0f;
        const glm::vec3 tint_color = tint != nullptr ? tint->color : glm::vec3(1.0f);
        const float alpha = opacity != nullptr ? std::clamp(opacity->value, 0.0f, 1.0f) : 1.0f;
        view.frame.multiplier = glm::vec4(tint_color, alpha);
        view.frame.rehearsal = rehearsal;
        view.rule = ShowRule{rehearsal, inherited != nullptr && inherited->visible};

        ModelEffects& state = *effects;
        // The time fell back, so the sequence looped or another one began. The remembered burst
        // keys belong to the earlier pass and are forgotten before the emitters step; the stored
        // time may be replaced only after this test.
        if (state.last_time && view.frame.now.time < *state.last_time) {
            for (EmitterState& emitter : state.particles) {
                emitter.burst_key.reset();
            }
        }
        state.last_time = view.frame.now.time;
        const glm::vec3 position(root->matrix[3]);
        // The first frame has no earlier position and tows nothing. With factor 0.5, an instance
        // that moved 2 along x tows its particles by 1.
        if (towed != nullptr && state.last_position) {
            view.frame.tow = towed->factor * (position - *state.last_position);
        }
        // Stored for instances without a tow too, so that one gaining it later starts from the
        // last frame's move and not from a jump.
        state.last_position = position;

        bool faulty = false;
        update_particle_emitters(state, view, *viewer, out, faulty);
        update_ribbons(state, view, *viewer, out, faulty);
        if (faulty && limits.warned->first(instance.model.id())) {
            log::warn(log_module,
                      "model {} has emitters whose node, texture or material is not in the "
                      "model; they are left out",
                      model->name);
        }
    }
    // Runs after every instance has made its requests, so the cutoff used during this frame came
    // from earlier requests.
    settle_budget(*limits.budget);
}

// Works from the state that is about to go, the one place that lists the emitter entities and
// their meshes.
void despawn_world_effects(Trigger<OnRemove<ModelEffects>> trigger,
                           Query<const ModelEffects&> effects, Query<const EffectOf&> owners,
                           OptResMut<render::RenderWorld> stores, Commands cmds) {
    const Entity instance = trigger.target();
    const auto found = effects.get(instance);
    if (!found) {
        return;
    }
    const ModelEffects& state = *found;
    const auto despawn_if_ours = [&](Entity emitter) {
        const auto owner = owners.get(emitter);
        // The stored id may no longer lead to an emitter of this instance, so the owner record is
        // checked before anything is despawned.
        if (owner && owner->instance == instance) {
            cmds.entity(emitter).despawn();
        }
    };
    // NOTE: the emitters' own meshes go with the state whichever entity held them; the shared
    // placeholder stays for the next instance.
    const auto free_own = [&](const std::optional<render::Handle<render::Mesh>>& mesh) {
        if (mesh && stores) {
            stores.bypass_change_detection().meshes.remove(*mesh);
        }
    };
    for (const EmitterState& emitter : state.particles) {
        despawn_if_ours(emitter.entity);
        free_own(emitter.mesh);
    }
    for (const RibbonState& ribbon : state.ribbons) {
        despawn_if_ours(ribbon.entity);
        free_own(ribbon.mesh);
    }
}

namespace {

// Built on first use and kept; meshes copy a prefix of it. For quad 2 the base is 8 and the
// indices are 8, 9, 10, 8, 10, 11. The largest quad count must stay at or below 16384, or the
// 16-bit indices would wrap.
const std::vector<std::uint16_t>& quad_indices() {
    static const std::vector<std::uint16_t> table = [] {
        std::vector<std::uint16_t> indices;
        indices.reserve(6 * max_emitter_quads);
        for (std::size_t q = 0; q < max_emitter_quads; ++q) {
            const auto base = static_cast<std::uint16_t>(4 * q);
            for (const std::uint16_t corner : {0, 1, 2, 0, 2, 3}) {
                indices.push_back(static_cast<std::uint16_t>(base + corner));
            }
        }
        return indices;
    }();
    return table;
}

const Node* node_at(const ModelAsset& model, std::uint16_t index) noexcept {
    return index < model.nodes.size() ? &model.nodes[index] : nullptr;
}

std::optional<Viewer> pick_viewer(
    Query<const render::Camera&, const transform::GlobalTransform*>& cameras,
    const platform::PrimaryWindow* window) {
    const render::Camera* chosen = nullptr;
    glm::mat4 world(1.0f);
    for (auto [camera, placed] : cameras) {
        if (camera.kind != render::CameraKind::Camera3d || !camera.is_active) {
            continue;
        }
        // The lowest order wins, and between equal orders the camera met first stays.
        if (chosen == nullptr || camera.order < chosen->order) {
            chosen = &camera;
            world = placed != nullptr ? placed->matrix : camera.transform;
        }
    }
    if (chosen == nullptr) {
        return std::nullopt;
    }
    Viewer viewer{world, std::nullopt};
    glm::ivec2 size{0};
    // A viewport's size goes before the window's. A target that is neither leaves the size at 0,
    // as a window of zero size does; the aspect ratio is then undefined and the viewer gets no
    // frustum.
    if (chosen->viewport) {
        size = chosen->viewport->size;
    } else if (std::holds_alternative<render::WindowTarget>(chosen->target) && window != nullptr &&
               window->window) {
        size = window->window->physical_size();
    }
    if (size.x > 0 && size.y > 0) {
        const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
        // The inverse of the camera's world matrix is the view matrix, so the planes come out in
        // world space, where emitter_in_view tests them.
        viewer.frustum = render::frustum_from_matrix(
            render::projection_matrix(chosen->projection, aspect) * glm::inverse(world));
    }
    return viewer;
}

SampleTime instance_time(const ModelAsset& model, const Wc3Animation& animation) {
    SampleTime now;
    now.global_sequences = model.global_sequences;
    if (animation.sequence < model.sequences.size()) {
        now.start = model.sequences[animation.sequence].start;
        now.end = model.sequences[animation.sequence].end;
    }
    const double into = std::isfinite(animation.time) ? std::max(animation.time, 0.0f) : 0.0;
    // Summed in double, which holds every 32-bit time exactly, then held at the end: 250.7 into a
    // sequence from 1000 to 2000 gives 1250. Without a valid sequence both bounds are 0 and so is
    // the time.
    now.time = static_cast<std::uint32_t>(
        std::min(static_cast<double>(now.end), now.start + std::trunc(into)));
    // The cap lies just below 2^64, which keeps the cast to 64 bits defined for a huge clock.
    // Negative, NaN and infinite clocks give 0.
    now.global_time = animation.clock > 0.0 && std::isfinite(animation.clock)
                          ? static_cast<std::uint64_t>(std::min(animation.clock, 1.8e19))
                          : 0;
    return now;
}

InstanceView view_instance(const ModelAsset& model, const ModelInstance& instance,
                           const glm::mat4& root, const Viewer& viewer) {
    InstanceView view{model, instance, InstanceFrame{}, root, EmitterSpace{}, EmitterSpace{},
                      ShowRule{}};
    const glm::vec3 camera(viewer.world[3]);
    const glm::vec3 right = glm::normalize(glm::vec3(viewer.world[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(viewer.world[1]));
    // Directions need only the rotation and scale part, without the translation. Normalizing
    // afterwards takes the root's scale back out, so billboards keep unit axes. The root must be
    // invertible.
    const glm::mat3 into_model = glm::inverse(glm::mat3(root));

    EmitterSpace& inside = view.model_space;
    // The model's up axis is Z while the world's is Y, so only this space replaces the default
    // down.
    inside.down = glm::vec3(0.0f, 0.0f, -1.0f);
    inside.camera = glm::vec3(glm::inverse(root) * glm::vec4(camera, 1.0f));
    inside.right = glm::normalize(into_model * right);
    inside.up = glm::normalize(into_model * up);

    EmitterSpace& world = view.world_space;
    world.transform = root;
    world.camera = camera;
    world.right = right;
    world.up = up;
    // The model's own X and Y axes as they lie in the world, so flat quads turn with the instance.
    // In model space the defaults already are these axes.
    world.flat_right = glm::normalize(glm::vec3(root[0]));
    world.flat_up = glm::normalize(glm::vec3(root[1]));
    return view;
}

void update_particle_emitters(ModelEffects& effects, const InstanceView& view,
                              const Viewer& viewer, EffectOutputs& out, bool& faulty) {
    const ModelAsset& model = view.model;
    const glm::vec3 camera(viewer.world[3]);
    // The smaller count bounds the loop, so neither list is read past its end if the states and
    // the model differ in length.
    const std::size_t count = std::min(effects.particles.size(), model.particle_emitters.size());
    for (std::size_t i = 0; i < count; ++i) {
        const ParticleEmitter& emitter = model.particle_emitters[i];
        EmitterState& state = effects.particles[i];
        const Node* node = node_at(model, emitter.node);
        // A texture index counts only when no replaceable id is set. A faulty emitter is skipped
        // alone, and its flag leads to one warning for the model.
        if (node == nullptr ||
            (emitter.replaceable_id == 0 && emitter.texture >= model.textures.size())) {
            faulty = true;
            continue;
        }
        const glm::mat4& pose = view.instance.poses[emitter.node];
        const glm::mat4 placed = view.root * pose;
        const glm::vec3 pivot(node->pivot[0], node->pivot[1], node->pivot[2]);
        // Measured from the node's posed pivot in the world, for emitters of either space, so that
        // distances compare across instances.
        const float distance = glm::length(glm::vec3(placed * glm::vec4(pivot, 1.0f)) - camera);
        const DistanceFactors factors =
            view.frame.rehearsal ? DistanceFactors{}
                                 : distance_factors(distance, glm::length(glm::vec3(placed[0])),
                                                    emitter.segment_scaling, out.budget.cutoff);
        const EmitterSpace& space = state.model_space ? view.model_space : view.world_space;
        // Stepping comes before culling, so particles out of view keep ageing and moving and their
        // bounds are current for the test below. The emitters draw from one random state in turn,
        // so their order affects the numbers each one gets.
        const float rate = step_particle_emitter(state, emitter, *node, pose, space, view.frame,
                                                 factors, effects.rng);
        // Model-space bounds need the root to reach the world; world-space particles are there
        // already.
        const glm::mat4 placement = state.model_space ? view.root : glm::mat4(1.0f);
        if (!is_rebuilt(particle_bounds(state, emitter), placement, view, viewer)) {
            hide_emitter(state.entity, out);
            continue;
        }
        // Emitters that were culled have left the loop by now, so they take no share of the
        // budget. A rehearsal makes no request either and cannot push visible emitters past the
        // cutoff.
        if (!view.frame.rehearsal) {
            request(out.budget, distance, emitter.lifespan, rate, factors.detail,
                    state.live.size());
        }
        put_emitter_mesh(state.mesh, state.mesh_warned, state.entity,
                         build_particle_quads(state, emitter, *node, space, view.frame.multiplier),
                         view.rule, out);
    }
}

void update_ribbons(ModelEffects& effects, const InstanceView& view, const Viewer& viewer,
                    EffectOutputs& out, bool& faulty) {
    const ModelAsset& model = view.model;
    const std::size_t count = std::min(effects.ribbons.size(), model.ribbon_emitters.size());
    for (std::size_t i = 0; i < count; ++i) {
        const RibbonEmitter& ribbon = model.ribbon_emitters[i];
        RibbonState& state = effects.ribbons[i];
        const Node* node = node_at(model, ribbon.node);
        if (node == nullptr || ribbon.material >= model.materials.size()) {
            faulty = true;
            continue;
        }
        // The points are stepped even when the strip is then culled, so the trail is complete when
        // it comes back into view. Root times pose puts them in world space, which is why the
        // bounds are tested with an identity matrix.
        const std::optional<RibbonHead> head = step_ribbon(
            state, ribbon, *node, view.root * view.instance.poses[ribbon.node], view.frame);
        if (!is_rebuilt(ribbon_bounds(state, head), glm::mat4(1.0f), view, viewer)) {
            hide_emitter(state.entity, out);
            continue;
        }
        put_emitter_mesh(state.mesh, state.mesh_warned, state.entity,
                         build_ribbon_strip(state, ribbon, head, view.frame), view.rule, out);
    }
}

void hide_emitter(Entity entity, EffectOutputs& out) {
    if (auto visibility = out.visibilities.get(entity)) {
        visibility->set_if_neq(transform::Visibility{transform::Visibility::Mode::Hidden});
    }
}

void put_emitter_mesh(std::optional<render::Handle<render::Mesh>>& mesh, log::Once<>& warned,
                      Entity entity, ParticleBuffers buffers, ShowRule rule, EffectOutputs& out) {
    auto visibility = out.visibilities.get(entity);
    auto shown = out.shown.get(entity);
    // An entity that is gone or lacks either component drops this frame's buffers; the simulated
    // state is kept.
    if (!visibility || !shown) {
        return;
    }
    upload_emitter_mesh(mesh, warned, *visibility, *shown, out.meshes, std::move(buffers), rule);
}

bool is_rebuilt(const std::optional<render::Aabb>& bounds, const glm::mat4& space,
                const InstanceView& view, const Viewer& viewer) noexcept {
    // An empty emitter passes here too. It must still reach the upload, which sets its visibility
    // from the rehearsal rule or hides it for having no vertices.
    if (view.frame.rehearsal || !viewer.frustum) {
        return true;
    }
    return bounds && emitter_in_view(*bounds, space, *viewer.frustum);
}

}  // namespace

}  // namespace vornhall::wc3
