#pragma once
// The particle and ribbon emitters of a model instance: as the instance is built, one hidden
// entity per emitter showing the shared placeholder mesh with the emitter's material, and the
// effect state (`ModelEffects`); every frame after, `update_model_effects` ages, emits and
// moves the particles and ribbon points (emitters.hpp) and rebuilds each shown emitter's own
// render-side mesh from the vertex buffers here, sparing emitters that are empty or out of
// view, and holds the frame to the particle budget.
//
// A particle emitter follows the model (its entity hangs under "model space") when its node
// works in model space (flag 0x80000) or the instance carries `FollowingParticles`; every
// other emitter, ribbons included, stays in world space and names its instance with
// `EffectOf`. Such world-space entities are despawned with their instance.

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log_once.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/effects/effects.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/materials.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::wc3 {

// --- Effect state ---

/// One live particle, in its emitter's space.
struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    /// Seconds since birth.
    float age = 0.0f;
    /// This particle's downward acceleration.
    float gravity = 0.0f;
    /// Length of the node's X axis in emitter space at birth.
    float scale = 1.0f;
    bool operator==(const Particle&) const = default;
};

/// The run-time state of one particle emitter.
struct EmitterState {
    /// The emitter's mesh entity.
    ecs::Entity entity;
    /// The emitter works in model space: its entity hangs under "model space".
    bool model_space = false;
    std::vector<Particle> live;
    /// The emitter's own mesh; none while it shows the shared placeholder.
    std::optional<render::Handle<render::Mesh>> mesh;
    /// The last emission-rate key that fired in squirt mode.
    std::optional<std::uint64_t> burst_key;
    /// The fraction of a particle carried from frame to frame.
    float carry = 0.0f;
    /// The loss of `mesh` has been logged.
    log::Once<> mesh_warned;
    bool operator==(const EmitterState&) const = default;
};

/// One stored point of a ribbon, in world space.
struct RibbonPoint {
    glm::vec3 above{0.0f};
    glm::vec3 below{0.0f};
    /// Seconds since it was added.
    float age = 0.0f;
    /// Metres per second.
    float fall_speed = 0.0f;
    bool operator==(const RibbonPoint&) const = default;
};

/// The run-time state of one ribbon emitter.
struct RibbonState {
    /// The ribbon's mesh entity.
    ecs::Entity entity;
    /// Newest first.
    std::deque<RibbonPoint> points;
    /// The ribbon's own mesh; none while it shows the shared placeholder.
    std::optional<render::Handle<render::Mesh>> mesh;
    /// Points added so far.
    std::uint64_t emitted = 0;
    /// The fraction of a point carried from frame to frame.
    float carry = 0.0f;
    /// The loss of `mesh` has been logged.
    log::Once<> mesh_warned;
    bool operator==(const RibbonState&) const = default;
};

/// The effect state of a model instance's emitters (component on the instance entity, made
/// with it beside an empty `EventCursor`).
struct ModelEffects {
    /// The instance entity.
    ecs::Entity instance;
    /// One per particle emitter, in the model's order.
    std::vector<EmitterState> particles;
    /// One per ribbon emitter, in the model's order.
    std::vector<RibbonState> ribbons;
    /// The animation time (ms) seen last frame.
    std::optional<std::uint32_t> last_time;
    /// The global time (ms) seen last frame.
    std::optional<std::uint32_t> last_global_time;
    /// The instance's xorshift random state.
    std::uint64_t rng = 0;
    /// The world position of "model space" last frame.
    std::optional<glm::vec3> last_position;
    /// What the effect systems keep per instance beyond the above; empty when built.
    std::unordered_map<std::uint64_t, std::uint64_t> kept;
    bool operator==(const ModelEffects&) const = default;
};

/// The seed of an instance's random state: its entity's bits XOR 0x9E3779B97F4A7C15.
[[nodiscard]] std::uint64_t effect_seed(ecs::Entity instance) noexcept;

// --- Buffers and meshes ---

/// Most quads an emitter's mesh holds.
inline constexpr std::size_t max_emitter_quads = 4000;

/// An emitter's vertex arrays, four vertices a quad.
struct ParticleBuffers {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    /// Linear RGBA.
    std::vector<glm::vec4> colors;
};

/// Empty arrays with room for four vertices per quad for min(`quads`, 4000).
[[nodiscard]] ParticleBuffers new_particle_buffers(std::size_t quads);

/// The render-side-only triangle-list mesh of `buffers`: their positions, texture coordinates
/// and colours, a normal (0, 1, 0) per vertex, and 16-bit indices from the shared quad table,
/// two triangles per complete quad, for at most 4000 quads.
[[nodiscard]] render::Mesh new_particle_mesh(ParticleBuffers buffers);

/// Whether an emitter entity shows its mesh: a rehearsal instance shows every emitter while
/// it is visible itself; any other shows an emitter while it has vertices.
struct ShowRule {
    bool rehearsal = false;
    /// The instance's inherited visibility (read for a rehearsal only).
    bool instance_visible = false;
};

/// Puts one emitter's rebuilt buffers in place: sets the entity's visibility by `rule` (written
/// only on a change) and, when there are vertices, replaces the emitter's own mesh asset, made
/// on its first non-empty frame and switched to from the placeholder. A mesh asset that has
/// gone is logged once ("an emitter's mesh is gone ({})") and tried again next frame.
void upload_emitter_mesh(std::optional<render::Handle<render::Mesh>>& mesh, log::Once<>& warned,
                         ecs::Mut<transform::Visibility>& visibility,
                         ecs::Mut<render::Mesh3d>& shown, render::AssetStore<render::Mesh>& meshes,
                         ParticleBuffers buffers, ShowRule rule);

/// Whether `box`, placed by `space`, lies at least partly inside `frustum` (near and far
/// planes included).
[[nodiscard]] bool emitter_in_view(const render::Aabb& box, const glm::mat4& space,
                                   const render::Frustum& frustum) noexcept;

/// The placeholder mesh every emitter entity shows until it has particles: one quad of four
/// vertices at the origin. Made on the first call and kept in `cache` for the whole run.
[[nodiscard]] render::Handle<render::Mesh> shared_effect_mesh(
    ModelCache& cache, render::AssetStore<render::Mesh>& meshes);

// --- Building ---

/// Queues the entity of every particle and ribbon emitter of `model`, in order (particle
/// emitters first), and returns their fresh effect state. `particles_follow`: every particle
/// emitter follows the model. Relies on the model checks: emitter node and material indices
/// are in range.
[[nodiscard]] ModelEffects spawn_model_emitters(EmitterContext& context, const ModelAsset& model,
                                                bool particles_follow);

// --- The particle system ---

/// Where things stand and the effect meshes shown.
struct EffectMeshes : ecs::ParamGroup {
    ecs::Query<const transform::GlobalTransform&> places;
    ecs::Query<transform::Visibility&, ecs::With<EffectMesh>> visibilities;
    ecs::Query<render::Mesh3d&, ecs::With<EffectMesh>> shown;
};

/// The render stores, the particle budget, the window and the models warned about.
struct EffectBudget : ecs::ParamGroup {
    ecs::ResMut<render::RenderWorld> world;
    ecs::ResMut<ParticleBudget> budget;
    ecs::OptRes<platform::PrimaryWindow> window;
    ecs::Local<log::Once<asset::AssetId<ModelAsset>>> warned;
};

/// PostUpdate, after transform propagation: for every built instance, through the camera
/// with the lowest order, tows, ages and emits its particles, advances its ribbons and rebuilds
/// the meshes of the emitters that are shown; then settles the particle budget that governs
/// the next frame. Without a camera nothing changes. The instance's second play rate
/// (`Wc3Animation::base_rate`) scales the frame's time for its particles and ribbons. Emitters
/// whose node, texture or material lies outside their model are skipped, logged once per model.
void update_model_effects(
    ecs::Res<ecs::Time> time, ecs::Res<asset::Assets<ModelAsset>> models,
    ecs::Query<const render::Camera&, const transform::GlobalTransform*> cameras,
    ecs::Query<const ModelInstance&, const Wc3Animation&, ModelEffects&, const Tint*,
               const Opacity*, const TowedParticles*, ecs::Has<Rehearsal>,
               const transform::InheritedVisibility*>
        instances,
    EffectMeshes meshes, EffectBudget limits);

/// Observer: when an instance's effect state goes (its entity is despawned), its world-space
/// emitter entities and every emitter's own mesh go with it.
void despawn_world_effects(ecs::Trigger<ecs::OnRemove<ModelEffects>> trigger,
                           ecs::Query<const ModelEffects&> effects,
                           ecs::Query<const EffectOf&> owners,
                           ecs::OptResMut<render::RenderWorld> stores, ecs::Commands cmds);

}  // namespace vornhall::wc3
