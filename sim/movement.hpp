#pragma once
// One tick of a unit's movement through the arena: walking with the move vector, drifting
// through the air after a jump or a fall, riding a floor's flush, and the vertical motion
// that lands, climbs and falls. Every step is exactly one tick (1/30 s). Horizontal motion
// goes through `resolve_position` in sub-steps no longer than half the unit's radius, so a
// unit never tunnels through a wall. Per tick: `step_movement`, `ride_flush`, `vertical_step`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "content/ticks.hpp"
#include "sim/geometry.hpp"
#include "sim/vec2.hpp"

namespace vornhall::sim {

/// One tick in seconds, as f32.
inline constexpr float tick_seconds = 1.0f / content::ticks_per_second;
/// Half-length in ticks of a jump's or a fall's arc.
inline constexpr std::uint32_t default_arc_ticks = 9;
/// Most sub-steps one horizontal move takes; only absurd speeds reach it.
inline constexpr std::uint32_t max_sub_steps = 1024;

/// Whether a unit is in the air and how.
enum class Air : std::uint8_t {
    /// Airborne with a fixed horizontal velocity.
    AirborneMoving = 0,
    /// Airborne without horizontal velocity; the player may still steer once.
    AirborneStill = 1,
    /// Standing on a floor or the ground.
    Grounded = 2,
};

/// The movement state of one unit.
struct MoveState {
    /// Ground position (metres).
    Vec2 position;
    /// Facing, a unit vector.
    Vec2 facing{1.0f, 0.0f};
    /// The tick of the air arc's reference point (a jump's apex, a fall's start).
    std::uint64_t arc_tick = 0;
    /// Horizontal velocity kept while airborne (metres a second).
    Vec2 air_velocity;
    /// The height the arc is measured from.
    float arc_base = 0.0f;
    /// The arc's half-length in ticks.
    std::uint32_t arc_ticks = default_arc_ticks;
    /// In the air or on the ground.
    Air air = Air::Grounded;
    /// Collision radius (positive).
    float radius = 0.5f;
    /// Height of the feet.
    float height = 0.0f;

    friend bool operator==(const MoveState&, const MoveState&) = default;
};

/// What the unit's auras allow this tick.
enum class MoveControl : std::uint8_t {
    /// Walk and turn.
    Free = 0,
    /// Turn only.
    Turn = 1,
    /// Neither.
    Locked = 2,
};

/// One tick's movement input.
struct StepInput {
    /// Move vector, length at most 1.
    Vec2 move;
    /// Facing to take, a unit vector.
    std::optional<Vec2> facing;
};

/// Refuses a collision radius that is not a positive finite number: sub-stepping by half the
/// radius would have no bound.
[[nodiscard]] std::expected<void, std::string> check_unit_radius(float radius);

/// How many sub-steps a displacement takes for a radius: ceil(|d| / (radius / 2)), at least
/// 1 and at most `max_sub_steps`.
[[nodiscard]] std::uint32_t sub_step_count(Vec2 displacement, float radius);

/// Moves the unit by velocity v for one tick in sub-steps through `resolve_position`.
/// Nothing moves when the state's radius is refused by `check_unit_radius`.
void advance(MoveState& state, const ZizorShapes& shapes, bool gates_open, Vec2 velocity);

/// Walks (grounded) or drifts (airborne) the unit for one tick; returns the ground velocity
/// the walking asked for (speed times move while grounded and free, else (0, 0)).
Vec2 step_movement(MoveState& state, const ZizorShapes& shapes, bool gates_open,
                   MoveControl control, float speed, const StepInput& input);

/// Moves the unit with the flush under it for one tick; returns the flush's direction.
Vec2 ride_flush(MoveState& state, const ZizorShapes& shapes, bool gates_open);

/// Lands, climbs, falls or follows the air arc for tick `tick`; `carry` is the horizontal
/// velocity a fall starting now keeps.
void vertical_step(MoveState& state, const ZizorShapes& shapes, std::uint64_t tick, Vec2 carry);

/// The height of an air arc n ticks from its reference point (n capped at 1024).
[[nodiscard]] float arc_height(float arc_base, std::uint32_t arc_ticks, std::uint64_t n);

}  // namespace vornhall::sim
