#include "client/play/death/local_walker.hpp"

#include <algorithm>
#include <cmath>

#include "sim/geometry.hpp"
#include "sim/movement.hpp"

namespace vornhall::play {

namespace {

/// The longest frame a walker spends in steps, seconds: a long stall (a breakpoint, a
/// suspended window) walks no farther than this, the rest of the time is dropped.
constexpr float longest_frame = 0.25f;
/// How far the feet fall in one step at most, metres.
constexpr float fall_per_step = 0.2f;

/// `move` made safe: (0, 0) when a component is not finite, shortened to length 1 when
/// longer, shorter ones kept for a slow walk.
sim::Vec2 safe_direction(sim::Vec2 move) noexcept {
    if (!std::isfinite(move.x) || !std::isfinite(move.y)) {
        return {};
    }
    const float squared = move.x * move.x + move.y * move.y;
    if (squared > 1.0f) {
        const float length = std::sqrt(squared);
        return {move.x / length, move.y / length};
    }
    return move;
}

/// `facing` as a unit vector, or none when it has no usable length.
std::optional<sim::Vec2> unit_facing(std::optional<sim::Vec2> facing) noexcept {
    if (!facing) {
        return std::nullopt;
    }
    const float inverse = 1.0f / std::sqrt(facing->x * facing->x + facing->y * facing->y);
    if (!(inverse > 0.0f) || !std::isfinite(inverse)) {
        return std::nullopt;
    }
    return sim::Vec2{facing->x * inverse, facing->y * inverse};
}

}  // namespace

void walk_locally(LocalWalker& walker, const sim::ZizorShapes& shapes, float seconds,
                  sim::Vec2 move, std::optional<sim::Vec2> facing) {
    // NOTE: written so that a frame time that is not a number counts as 0.
    const float frame = seconds > 0.0f ? std::min(seconds, longest_frame) : 0.0f;
    walker.step_time += frame;
    const sim::Vec2 direction = safe_direction(move);
    const std::optional<sim::Vec2> faced = unit_facing(facing);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    const bool is_moving = length > 0.0f;
    while (walker.step_time > 0.0f) {
        walker.step_time -= sim::tick_seconds;
        walker.previous = walker.position;
        walker.previous_height = walker.height;
        sim::MoveState state;
        state.position = walker.position;
        state.facing = walker.facing;
        state.radius = walker.radius;
        state.height = walker.height;
        if (is_moving) {
            sim::advance(state, shapes, true,
                         sim::Vec2{direction.x * walker.speed, direction.y * walker.speed});
        }
        if (faced) {
            walker.facing = *faced;
        } else if (is_moving) {
            walker.facing = sim::Vec2{direction.x / length, direction.y / length};
        }
        walker.position = state.position;
        const float floor = sim::sim_floor_height(shapes, walker.position, walker.height);
        if (walker.height > floor) {
            walker.height = std::max(walker.height - fall_per_step, floor);
        } else if (walker.height <= floor) {
            walker.height = floor;
        } else {
            walker.height -= fall_per_step;
        }
    }
}

}  // namespace vornhall::play
