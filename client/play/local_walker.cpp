#include "client/play/local_walker.hpp"

#include <cmath>

#include "sim/geometry.hpp"
#include "sim/movement.hpp"

namespace vornhall::play {

namespace {

/// Steps one frame may take at most: a long stall (a breakpoint, a suspended window) walks
/// no farther than this, the rest of the time is dropped.
constexpr int most_steps = 90;

}  // namespace

void walk_locally(LocalWalker& walker, const sim::ZizorShapes& shapes, float seconds,
                  sim::Vec2 move) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        seconds = 0.0f;
    }
    walker.step_time += seconds;
    if (walker.step_time > most_steps * sim::tick_seconds) {
        walker.step_time = most_steps * sim::tick_seconds;
    }
    const float length = std::sqrt(move.x * move.x + move.y * move.y);
    const bool is_moving = length > 0.0f && std::isfinite(length);
    while (walker.step_time > 0.0f) {
        walker.previous = walker.position;
        walker.previous_height = walker.height;
        sim::MoveState state;
        state.position = walker.position;
        state.facing = walker.facing;
        state.radius = walker.radius;
        state.height = walker.height;
        if (is_moving) {
            sim::advance(state, shapes, true,
                         sim::Vec2{move.x * walker.speed, move.y * walker.speed});
            walker.facing = sim::Vec2{move.x / length, move.y / length};
        }
        walker.position = state.position;
        walker.height = sim::sim_floor_height(shapes, walker.position, walker.height);
        walker.step_time -= sim::tick_seconds;
    }
}

}  // namespace vornhall::play
