/*
 * Moves one unit through a tick by updating its `MoveState` in place. `step_movement` and
 * `ride_flush` change the ground position, both through `advance`, which resolves collisions at
 * the height the state already holds. `vertical_step` then looks up the floor under the new
 * position and sets the height, so it has to run after them. The `air` field links the two halves:
 * `vertical_step` starts falls and lands the unit, while `step_movement` reads the field to choose
 * between walking and drifting.
 */
#include "sim/movement.hpp"

#include <cmath>
#include <cstdint>

#include <fmt/format.h>

namespace vornhall::sim {
namespace {

/// How far below the feet a fall's arc starts, and how high a jump rises.
constexpr float arc_rise = 1.1f;
/// The longest stretch of an arc that is followed; later ticks keep its height.
constexpr std::uint64_t arc_cap = 1024;

/// The vector scaled to length 1, or none when that is not finite or zero.
std::optional<Vec2> normalised(Vec2 v) {
    const float len = length(v);
    if (!std::isfinite(len) || len == 0.0f) {
        return std::nullopt;
    }
    const Vec2 out = v / len;
    if (!is_finite(out)) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

std::expected<void, std::string> check_unit_radius(float radius) {
    if (!std::isfinite(radius) || !(radius > 0.0f)) {
        return std::unexpected(fmt::format("a unit radius must be positive, not {}", radius));
    }
    return {};
}

std::uint32_t sub_step_count(Vec2 displacement, float radius) {
    // For radius 0.5, a displacement of 0.3 gives 0.3 / 0.25 = 1.2, so 2 sub-steps. The cap is
    // compared before the cast because converting a float too large for the integer is undefined;
    // a NaN count fails both comparisons and yields 1.
    const float count = std::ceil(length(displacement) / (0.5f * radius));
    // NOTE: the cap only bounds the work for absurd speeds; every real speed needs a few steps.
    if (count >= static_cast<float>(max_sub_steps)) {
        return max_sub_steps;
    }
    if (count > 1.0f) {
        return static_cast<std::uint32_t>(count);
    }
    return 1;
}

void advance(MoveState& state, const ZizorShapes& shapes, bool gates_open, Vec2 velocity) {
    const Vec2 d = velocity * tick_seconds;
    if (length_squared(d) == 0.0f) {
        return;
    }
    if (!check_unit_radius(state.radius) || !is_finite(d)) {
        return;
    }
    const std::uint32_t steps = sub_step_count(d, state.radius);
    const Vec2 step = d / static_cast<float>(steps);
    for (std::uint32_t i = 0; i < steps; ++i) {
        // Each sub-step starts from the resolved position of the one before, so a push from a wall
        // carries over while the step itself stays the same.
        state.position = resolve_position(shapes, state.position, state.position + step,
                                          state.radius, state.height, gates_open);
    }
}

Vec2 step_movement(MoveState& state, const ZizorShapes& shapes, bool gates_open,
                   MoveControl control, float speed, const StepInput& input) {
    if (state.air == Air::Grounded) {
        switch (control) {
            case MoveControl::Free: {
                const Vec2 v = input.move * speed;
                if (!is_zero(v)) {
                    advance(state, shapes, gates_open, v);
                }
                // An explicit facing wins over the move direction; with neither, the old facing
                // stays.
                if (input.facing) {
                    state.facing = *input.facing;
                } else if (const std::optional<Vec2> dir = normalised(input.move)) {
                    state.facing = *dir;
                }
                return v;
            }
            case MoveControl::Turn:
                if (input.facing) {
                    state.facing = *input.facing;
                }
                return {};
            case MoveControl::Locked:
                return {};
        }
        return {};
    }
    bool steered = false;
    // Leaving `AirborneStill` is what limits steering to once per flight: the next tick fails this
    // test.
    if (control == MoveControl::Free && state.air == Air::AirborneStill && !is_zero(input.move)) {
        state.air_velocity = input.move * (0.5f * speed);
        state.air = Air::AirborneMoving;
        steered = true;
    }
    // Drift ignores `control`, so a unit that is locked in mid-air still keeps its velocity.
    if (!is_zero(state.air_velocity)) {
        advance(state, shapes, gates_open, state.air_velocity);
    }
    if (input.facing && control != MoveControl::Locked) {
        state.facing = *input.facing;
    } else if (steered) {
        if (const std::optional<Vec2> dir = normalised(input.move)) {
            state.facing = *dir;
        }
    }
    return {};
}

Vec2 ride_flush(MoveState& state, const ZizorShapes& shapes, bool gates_open) {
    const Vec2 current = flush_velocity(shapes, state.position, state.height, gates_open);
    if (is_zero(current)) {
        return {};
    }
    advance(state, shapes, gates_open, current);
    const Vec2 dir = current / length(current);
    return is_finite(dir) ? dir : Vec2{};
}

float arc_height(float arc_base, std::uint32_t arc_ticks, std::uint64_t n) {
    if (n > arc_cap) {
        n = arc_cap;
    }
    // The operands are signed because the product turns negative once n passes `arc_ticks`. With
    // `arc_ticks` 9, n = 0 gives 4 * 81 = 324, hence `arc_base` + 1.1; n = 9 gives `arc_base`, and
    // n = 10 gives -76, about 0.26 below it.
    const auto half = static_cast<__int128>(arc_ticks);
    const auto ticks = static_cast<__int128>(n);
    // NOTE: a signed 64-bit product for every real arc; arcs longer than about 1.5e9 ticks
    // (only from a corrupt state) are computed without overflow instead of wrapping.
    const __int128 product = 4 * (half - ticks) * (half + ticks);
    float value = 0.0f;
    if (product >= INT64_MIN && product <= INT64_MAX) {
        value = static_cast<float>(static_cast<std::int64_t>(product));
    } else {
        value = static_cast<float>(static_cast<long double>(product));
    }
    return arc_base + value / 324.0f * arc_rise;
}

void vertical_step(MoveState& state, const ZizorShapes& shapes, std::uint64_t tick, Vec2 carry) {
    const float floor = sim_floor_height(shapes, state.position, state.height);
    if (state.air == Air::Grounded) {
        // The floor may also be lower by up to `step_height`, so walking down a small step snaps
        // to it instead of starting a fall.
        if (floor >= state.height - step_height) {
            state.height = floor;
            return;
        }
        state.arc_tick = tick + 1;
        state.air_velocity = carry;
        // Starting 1.1 below the feet puts the arc's apex at the current height, so the fall
        // begins without a jump. From height 2 the base is 0.9, and the next tick gives 0.9 + 320
        // / 324 * 1.1, about 1.99.
        state.arc_base = state.height - arc_rise;
        state.arc_ticks = default_arc_ticks;
        state.air = is_zero(carry) ? Air::AirborneStill : Air::AirborneMoving;
        return;
    }
    const std::uint64_t next = tick + 1;
    // The distance is taken in whichever order is not negative, since unsigned subtraction would
    // wrap. Ticks before `arc_tick` thus mirror those after it, which gives a jump its rise.
    const std::uint64_t n = next >= state.arc_tick ? next - state.arc_tick : state.arc_tick - next;
    const float arc = arc_height(state.arc_base, state.arc_ticks, n);
    if (floor >= arc) {
        state.height = floor;
        // `air_velocity` keeps its old value here; grounded movement does not read it, and the
        // next fall overwrites it.
        state.air = Air::Grounded;
        return;
    }
    state.height = arc;
}

}  // namespace vornhall::sim
