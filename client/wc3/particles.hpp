#pragma once
// The particle and ribbon emitters of a model instance as the instance is built: one hidden
// entity per emitter showing the shared placeholder mesh with the emitter's material, and the
// effect state (`ModelEffects`) that the particle system starts from. Also the emitters'
// vertex buffers and the mesh made from them, which the placeholder and every rebuilt emitter
// mesh share.
//
// A particle emitter follows the model (its entity hangs under "model space") when its node
// works in model space (flag 0x80000) or the instance carries `FollowingParticles`; every
// other emitter, ribbons included, stays in world space and names its instance with
// `EffectOf`. Such world-space entities are despawned with their instance.

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/mesh.hpp"

#include "client/wc3/cache.hpp"
#include "client/wc3/materials.hpp"
#include "client/wc3/model.hpp"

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

/// Empty arrays with room for four vertices per particle for min(`particles`, 4000).
[[nodiscard]] ParticleBuffers new_particle_buffers(std::size_t particles);

/// The triangle-list mesh of `buffers`: their positions, texture coordinates and colours, a
/// normal (0, 0, 1) per vertex, and 16-bit indices, two triangles per complete quad, for at
/// most 4000 quads.
[[nodiscard]] render::Mesh new_particle_mesh(ParticleBuffers buffers);

/// The placeholder mesh every emitter entity shows until it has particles: one quad of four
/// vertices at the origin. Made on the first call and kept in `cache` for the whole run.
[[nodiscard]] render::Handle<render::Mesh> shared_effect_mesh(ModelCache& cache,
                                                              render::AssetStore<render::Mesh>& meshes);

// --- Building ---

/// Queues the entity of every particle and ribbon emitter of `model`, in order (particle
/// emitters first), and returns their fresh effect state. `particles_follow`: every particle
/// emitter follows the model. Relies on the model checks: emitter node and material indices
/// are in range.
[[nodiscard]] ModelEffects spawn_model_emitters(EmitterContext& context, const ModelAsset& model,
                                                bool particles_follow);

/// Observer: when an instance's effect state goes (its entity is despawned), its world-space
/// emitter entities go with it.
void despawn_world_effects(ecs::Trigger<ecs::OnRemove<ModelEffects>> trigger,
                           ecs::Query<const ModelEffects&> effects,
                           ecs::Query<const EffectOf&> owners, ecs::Commands cmds);

}  // namespace vornhall::wc3
