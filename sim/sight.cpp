// Line-of-sight queries: the walkable region's edge, obstacles, closed gates and floors.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/core/stable_sort.hpp"

#include "sim/geometry.hpp"
#include "sim/geometry_internal.hpp"

namespace vornhall::sim {
namespace {

/// Sight slack: a segment must pass this far through a footprint to be blocked by it.
constexpr float sight_slack = 1e-6f;
/// Margin for the walkable-region cover test and the floor tops.
constexpr float cover_slack = 0.001f;

/// Whether the ground segment passes strictly through the obstacle's footprint.
bool passes_through(const CollisionShape& shape, Vec2 a, Vec2 b) {
    const Vec2 d = b - a;
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        const float len2 = length_squared(d);
        Vec2 nearest = a;
        if (!(len2 < 1e-6f)) {
            nearest = a + d * std::clamp(dot(circle->center - a, d) / len2, 0.0f, 1.0f);
        }
        return length(nearest - circle->center) < circle->radius - sight_slack;
    }
    const auto& polygon = std::get<CollisionPolygon>(shape);
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        if (t1 - t0 <= sight_slack) {
            return false;
        }
        const Vec2 normal = polygon.normals[i];
        const float den = dot(d, normal);
        const float num = dot(polygon.points[i] - a, normal);
        if (std::fabs(den) < sight_slack) {
            if (!(num > sight_slack)) {
                return false;
            }
            continue;
        }
        const float t = num / den;
        if (den < 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    return t1 - t0 > sight_slack;
}

/// Whether the ground segment is covered by the area and the rooms without a gap.
bool walkable_covers(const ZizorShapes& shapes, Vec2 a, Vec2 b) {
    std::vector<SegmentSpan> spans;
    spans.reserve(shapes.rooms.size() + 1);
    if (const std::optional<SegmentSpan> span = segment_interval(shapes.area, a, b, cover_slack)) {
        spans.push_back(*span);
    }
    for (const RoomShape& room : shapes.rooms) {
        if (const std::optional<SegmentSpan> span =
                segment_interval(room.shape, a, b, cover_slack)) {
            spans.push_back(*span);
        }
    }
    if (spans.empty()) {
        return false;
    }
    core::stable_sort(spans.begin(), spans.end(),
                      [](SegmentSpan x, SegmentSpan y) { return x.t0 < y.t0; });
    float reach = 0.0f;
    for (const SegmentSpan& span : spans) {
        if (span.t0 > reach + cover_slack) {
            return false;
        }
        reach = std::max(reach, span.t1);
    }
    return reach >= 0.999f;
}

/// Whether a floor's body cuts the 3D segment.
bool floor_blocks_sight(const FloorShape& floor, Vec3 from, Vec3 to) {
    const Vec2 a{from.x, from.y};
    const Vec2 b{to.x, to.y};
    const std::optional<SegmentSpan> span = segment_interval(floor.shape, a, b, 0.0f);
    if (!span || !(span->t0 < span->t1)) {
        return false;
    }
    const Vec2 d = b - a;
    const auto height_at = [&](float t) { return from.z + (to.z - from.z) * t; };
    const float h0 = height_at(span->t0);
    const float h1 = height_at(span->t1);
    const float low = std::min(h0, h1);
    if (const auto* slab = std::get_if<SlabUnderside>(&floor.underside)) {
        const float top = floor_height_at(floor, a + d * span->t0);
        return top - slab->thickness < std::max(h0, h1) && top > low;
    }
    if (const auto* flat = std::get_if<FlatHeight>(&floor.height)) {
        return flat->height - cover_slack > low;
    }
    const auto& ramp = std::get<RampHeight>(floor.height);
    const float u0 = detail::ramp_parameter(ramp, a + d * span->t0);
    const float u1 = detail::ramp_parameter(ramp, a + d * span->t1);
    if (h0 < detail::ramp_height(ramp, u0) - cover_slack ||
        h1 < detail::ramp_height(ramp, u1) - cover_slack) {
        return true;
    }
    // NOTE: the ramp's kinks at its two ends can poke above a segment that clears both of the
    // footprint's crossing points; test the segment where it passes over each end too.
    const auto under_at = [&](float u_end) {
        const float s = (u0 - u_end) / (u0 - u1);
        const float t = span->t0 + (span->t1 - span->t0) * s;
        return height_at(t) < detail::ramp_height(ramp, u_end) - cover_slack;
    };
    if (u0 * u1 < 0.0f && under_at(0.0f)) {
        return true;
    }
    if ((u0 - 1.0f) * (u1 - 1.0f) < 0.0f && under_at(1.0f)) {
        return true;
    }
    return false;
}

}  // namespace

bool obstacle_blocks_segment(Vec3 from, Vec3 to, const ObstacleShape& obstacle) {
    if (!obstacle.blocks_sight) {
        return false;
    }
    const Vec2 a{from.x, from.y};
    const Vec2 b{to.x, to.y};
    if (!passes_through(obstacle.shape, a, b)) {
        return false;
    }
    if (obstacle.bottom <= 0.0f && obstacle.top == std::numeric_limits<float>::infinity()) {
        return true;
    }
    const std::optional<SegmentSpan> span = segment_interval(obstacle.shape, a, b, 0.0f);
    if (!span) {
        return false;
    }
    const float h0 = from.z + (to.z - from.z) * span->t0;
    const float h1 = from.z + (to.z - from.z) * span->t1;
    return obstacle.bottom < std::max(h0, h1) && obstacle.top > std::min(h0, h1);
}

bool line_of_sight_clear(const ZizorShapes& shapes, Vec3 from, Vec3 to, bool gates_open) {
    if (!clear_of_walls(shapes, from, to, gates_open)) {
        return false;
    }
    return std::none_of(shapes.obstacles.begin(), shapes.obstacles.end(),
                        [&](const ObstacleShape& obstacle) {
                            return obstacle_blocks_segment(from, to, obstacle);
                        });
}

bool clear_of_walls(const ZizorShapes& shapes, Vec3 from, Vec3 to, bool gates_open) {
    const Vec2 a{from.x, from.y};
    const Vec2 b{to.x, to.y};
    // NOTE: an arena without rooms is one convex area, which cannot hide anything.
    if (!shapes.rooms.empty() && !walkable_covers(shapes, a, b)) {
        return false;
    }
    if (!gates_open) {
        for (const ObstacleShape& gate : shapes.gates) {
            if (obstacle_blocks_segment(from, to, gate)) {
                return false;
            }
        }
    }
    for (const FloorShape& floor : shapes.floors) {
        if (floor_blocks_sight(floor, from, to)) {
            return false;
        }
    }
    return true;
}

}  // namespace vornhall::sim
