#pragma once
// The ghost: a dead local player walks through the arena as the model of his hero's class,
// tinted pale blue and half transparent, hovering a little above the ground and bobbing
// slowly; only this client shows it. It appears 1.5 s after the death at the walker of
// `Spectating`, fades in over 1.2 s, turns smoothly toward where it goes (facing away from
// its motion when the player backs off) and plays its stand or its walk, the walk at a rate
// that matches its speed (backwards in reverse).

#include <cstddef>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"

#include "client/play/scene/zizor_unit.hpp"

namespace vornhall::play {

/// Adds `keep_ghost_model`, `move_ghost_model` and `animate_ghost_model`, chained in this
/// order in `PlaySet::Present` after `DeathSet`. Needs the network module, `Content`, the
/// visuals record, the model assets and `Spectating`.
struct GhostPlugin {
    void build(ecs::App& app) const;
};

/// The ghost entity's state (component, on the ghost only).
struct GhostModel {
    /// The sequence the ghost last switched to.
    std::optional<std::size_t> playing;
    /// `stand` and `walk` have been looked up in the loaded model.
    bool is_resolved = false;
    /// The model's standing sequence.
    std::optional<std::size_t> stand;
    /// The model's walking sequence.
    std::optional<std::size_t> walk;
    /// The current facing, radians counter-clockwise from east; none before the first turn.
    std::optional<float> yaw;
    /// When the ghost entity was spawned.
    Instant spawned{};
    /// Smoothed ground velocity, metres a second (x east, y north).
    glm::vec2 velocity{0.0f};
    /// The ground position seen in the previous frame.
    std::optional<glm::vec2> last_position;
    /// The ghost walks backwards.
    bool backwards = false;
    /// The class whose model it shows.
    std::uint8_t class_id = 0;
    bool operator==(const GhostModel&) const = default;
};

/// Seconds after the death at which the ghost appears.
inline constexpr float ghost_delay_seconds = 1.5f;
/// Seconds the ghost takes to fade in.
inline constexpr float ghost_fade_seconds = 1.2f;
/// The ghost's opacity once faded in.
inline constexpr float ghost_opacity = 0.5f;
/// How high the ghost hovers over the walker's ground, metres, and its bob.
inline constexpr float ghost_hover = 0.35f;
inline constexpr float ghost_bob = 0.08f;

/// The rate at which the ghost plays its walk at `speed` m/s for a sequence that covers
/// `stride` (its move speed × model scale ÷ walk pace): 64 × speed ÷ stride within [0.3,
/// 2.5], negated when backwards; 1 for a stride of 0 or less.
[[nodiscard]] float ghost_walk_rate(float speed, float stride, bool backwards) noexcept;

}  // namespace vornhall::play
