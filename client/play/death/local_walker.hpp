#pragma once
// The locally simulated walker: a body that only this client moves, through the arena's
// geometry in fixed steps of 1/30 s: a dead player's ghost, or a spectator walking the
// stands. The death feature creates the ghost's; the ghost walk and the stands move it with
// `walk_locally`; the camera and the ghost's model read its two positions and heights, its
// unspent step time and its facing.

#include <cstdint>
#include <optional>

#include "sim/vec2.hpp"

namespace vornhall::sim {
struct ZizorShapes;
}  // namespace vornhall::sim

namespace vornhall::play {

/// How a walker's step moves it.
enum class WalkMode : std::uint8_t {
    /// A step moves by direction × speed.
    Plain,
};

/// A locally simulated walker (plain data; kept in `Spectating`).
struct LocalWalker {
    /// Ground position before the last step (x east, y north, metres).
    sim::Vec2 previous;
    /// Ground position after the last step.
    sim::Vec2 position;
    /// Facing, a unit vector (default east).
    sim::Vec2 facing{1.0f, 0.0f};
    /// How a step moves it (default plain).
    WalkMode mode = WalkMode::Plain;
    /// Collision radius, metres (default 0.5).
    float radius = 0.5f;
    /// Feet height after the last step, metres.
    float height = 0.0f;
    /// Feet height before the last step.
    float previous_height = 0.0f;
    /// Seconds not yet spent in steps; after the steps of a frame in (-1/30, 0].
    float step_time = 0.0f;
    /// Ground speed, metres a second.
    float speed = 0.0f;

    bool operator==(const LocalWalker&) const = default;
};

/// Moves `walker` through `shapes` by `move` (x east, y north; a longer vector is shortened
/// to length 1, a shorter one walks slower, one with a component that is not finite stands)
/// for `seconds` (at most 0.25; a negative time counts as 0), in whole steps of 1/30 s at
/// its speed. Each step keeps the body out of the shapes (their gates are no walls for it),
/// turns it to `facing` when given (a vector of no usable length counts as not given) or
/// else toward a nonzero move, lifts its feet at once onto a floor at most 0.35 m higher and
/// lets them fall at most 0.2 m. Afterwards its unspent step time lies in (-1/30, 0].
void walk_locally(LocalWalker& walker, const sim::ZizorShapes& shapes, float seconds,
                  sim::Vec2 move, std::optional<sim::Vec2> facing = std::nullopt);

}  // namespace vornhall::play
