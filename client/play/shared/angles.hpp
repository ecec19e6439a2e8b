#pragma once
// Angle helpers shared by the features that turn things: the scene's unit facing, the orbit
// camera, town NPCs and the heroes' posture.

#include <cmath>
#include <numbers>

namespace vornhall::play {

/// Wraps an angle in radians into [−π, π).
[[nodiscard]] inline float wrap_angle(float radians) noexcept {
    constexpr float pi = std::numbers::pi_v<float>;
    float wrapped = std::fmod(radians + pi, 2.0f * pi);
    if (wrapped < 0.0f) {
        wrapped += 2.0f * pi;
    }
    wrapped -= pi;
    // NOTE: rounding can land exactly on π; the range is half-open.
    return wrapped >= pi ? -pi : wrapped;
}

}  // namespace vornhall::play
