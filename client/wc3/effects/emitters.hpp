#pragma once
// The arithmetic of the particle and ribbon emitters, apart from the entities: the instance's
// random numbers, a particle's life stage, colour and texture cell, distance detail and the
// frame's particle budget, one particle emitter's frame (age, emit, spawn, quads) and one
// ribbon's frame (age, fall, add points, strip). The particle system (particles.hpp) feeds
// these with the instance's spaces and hands the buffers they fill to the mesh upload.
//
// Sections: Random numbers, Budget and distance detail, Spaces and frames, Particle
// emitters, Ribbon emitters.

#include <array>
#include <cstdint>
#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "client/wc3/animation/sample.hpp"
#include "client/wc3/effects/effects.hpp"
#include "client/wc3/effects/particles.hpp"
#include "client/wc3/format/model.hpp"

namespace vornhall::wc3 {

// --- Random numbers ---

/// Advances the xorshift64 state (shifts 13, 7, 17) and returns the top 24 bits of the new
/// state as a float in [0, 1).
[[nodiscard]] float next_draw(std::uint64_t& state) noexcept;

// --- Budget and distance detail ---

/// Emitters nearer than this always emit, whatever the budget's cutoff (metres).
inline constexpr float always_emit_within = 15.0f;
/// The frame's budget of wanted particles over every emitter.
inline constexpr std::uint32_t particle_budget = 10000;
/// Most live particles of one emitter.
inline constexpr std::size_t max_live_particles = 2000;

/// How much an emitter at some distance emits.
struct DistanceFactors {
    /// Distance detail, 0.15 to 1.
    float detail = 1.0f;
    /// What the emission is multiplied by: the detail, or 0 beyond the cutoff.
    float emission = 1.0f;
};

/// The factors of an emitter `distance` metres from the camera whose node's X axis is
/// `x_axis` metres long in the world, with the budget's `cutoff`.
[[nodiscard]] DistanceFactors distance_factors(float distance, float x_axis,
                                               const Vec3& segment_scaling, float cutoff) noexcept;

/// Appends the budget request of an emitter rebuilt this frame.
void request(ParticleBudget& budget, float distance, float lifespan, float rate, float detail,
             std::size_t live);

/// Sets the cutoff from the frame's requests (nearest first; +infinity while their sum stays
/// within the budget) and clears them.
void settle_budget(ParticleBudget& budget);

// --- Spaces and frames ---

/// One of an instance's two emitter spaces for the frame.
struct EmitterSpace {
    /// Applied after a node's matrix: identity in model space, the "model space" root's world
    /// transform in world space.
    glm::mat4 transform{1.0f};
    /// Unit down.
    glm::vec3 down{0.0f, -1.0f, 0.0f};
    /// The camera's position in this space.
    glm::vec3 camera{0.0f};
    /// Unit billboard axes: the camera's right and up in this space.
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    /// Unit axes of a quad that lies in the model's ground plane.
    glm::vec3 flat_right{1.0f, 0.0f, 0.0f};
    glm::vec3 flat_up{0.0f, 1.0f, 0.0f};
};

/// What every emitter of an instance shares in a frame.
struct InstanceFrame {
    /// The instance time (global sequences, global time, time in the sequence, its bounds).
    SampleTime now;
    /// Seconds this frame, scaled for the instance's particles.
    float dt = 0.0f;
    /// Tint red, green, blue and opacity.
    glm::vec4 multiplier{1.0f};
    /// How far world-space particles are towed this frame.
    glm::vec3 tow{0.0f};
    /// The hidden warm-up instance: full emission, no budget.
    bool rehearsal = false;
};

// --- Particle emitters ---

/// Ages, moves and drops the live particles, then emits this frame's new ones. `node_matrix`
/// is the node's model-space matrix; `detail` the budget's distance factors (both 1 for a
/// rehearsal). Returns the frame's rate for the budget request.
float step_particle_emitter(EmitterState& state, const ParticleEmitter& emitter, const Node& node,
                            const glm::mat4& node_matrix, const EmitterSpace& space,
                            const InstanceFrame& frame, const DistanceFactors& factors,
                            std::uint64_t& rng);

/// The box of the live particles grown by their largest radius; none without particles.
[[nodiscard]] std::optional<render::Aabb> particle_bounds(const EmitterState& state,
                                                          const ParticleEmitter& emitter);

/// Sorts blend-mode particles far to near from the camera, then appends every particle's
/// quads (head, tail or both) to fresh buffers.
[[nodiscard]] ParticleBuffers build_particle_quads(EmitterState& state,
                                                   const ParticleEmitter& emitter,
                                                   const Node& node, const EmitterSpace& space,
                                                   const glm::vec4& multiplier);

/// Life stage of a particle of `age`: whether it is in the first half, and the fraction f.
struct LifeStage {
    bool first_half = true;
    float fraction = 0.0f;
    /// Age over lifespan, 0 to 1.
    float t = 0.0f;
};
[[nodiscard]] LifeStage life_stage(const ParticleEmitter& emitter, float age) noexcept;

/// The texture cell of `intervals` (first, last, repeat) at `stage` in a rows × columns grid.
[[nodiscard]] std::uint32_t texture_cell(const std::array<std::uint32_t, 3>& intervals,
                                         float fraction, std::uint32_t rows,
                                         std::uint32_t columns) noexcept;

// --- Ribbon emitters ---

/// Most stored points of a ribbon.
inline constexpr std::size_t max_ribbon_points = 1000;

/// A ribbon's live head this frame: the current above and below points at the node.
struct RibbonHead {
    glm::vec3 above{0.0f};
    glm::vec3 below{0.0f};
};

/// Ages, lets fall and drops the stored points, then adds this frame's new ones at the node;
/// `placed` is the root's world transform times the node's matrix. Returns the live head
/// while the ribbon is visible.
std::optional<RibbonHead> step_ribbon(RibbonState& state, const RibbonEmitter& ribbon,
                                      const Node& node, const glm::mat4& placed,
                                      const InstanceFrame& frame);

/// The box of the strip (head first, then the stored points); none below two strip points.
[[nodiscard]] std::optional<render::Aabb> ribbon_bounds(const RibbonState& state,
                                                        const std::optional<RibbonHead>& head);

/// The strip's quads, one per neighbouring pair of strip points, newer first.
[[nodiscard]] ParticleBuffers build_ribbon_strip(const RibbonState& state,
                                                 const RibbonEmitter& ribbon,
                                                 const std::optional<RibbonHead>& head,
                                                 const InstanceFrame& frame);

}  // namespace vornhall::wc3
