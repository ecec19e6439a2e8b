#pragma once
// Helpers shared by the collision query sources; not for use outside sim/.

#include <algorithm>
#include <cmath>

#include "sim/vec2.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::sim::detail {

/// Below this squared length an edge counts as its start point.
inline constexpr float degenerate_edge = 1e-6f;

/// The point of the segment a->b nearest to p (a for an edge shorter than 1e-3).
[[nodiscard]] inline Vec2 closest_on_segment(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    const float len2 = length_squared(d);
    if (len2 < degenerate_edge) {
        return a;
    }
    const float t = std::clamp(dot(p - a, d) / len2, 0.0f, 1.0f);
    return a + d * t;
}

/// The unclamped ramp parameter of a ground point: 0 at `from`, 1 at `to`. A ramp whose ends
/// coincide has no direction; every point then counts as its low end.
[[nodiscard]] inline float ramp_parameter(const RampHeight& ramp, Vec2 point) {
    const Vec2 axis = ramp.to - ramp.from;
    const float t = dot(point - ramp.from, axis) / length_squared(axis);
    return std::isfinite(t) ? t : 0.0f;
}

/// The ramp's height for a parameter, clamped to its ends.
[[nodiscard]] inline float ramp_height(const RampHeight& ramp, float t) {
    return ramp.low + (ramp.high - ramp.low) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace vornhall::sim::detail
