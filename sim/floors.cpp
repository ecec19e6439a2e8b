// Floor queries: heights, walls made by raised floors, what a unit stands on and flushes.

#include <cmath>
#include <cstddef>
#include <limits>

#include "sim/geometry.hpp"
#include "sim/geometry_internal.hpp"

namespace vornhall::sim {
namespace {

/// How far the edge point is moved towards the unit when looking for a floor to step from.
constexpr float edge_probe = 0.01f;
/// How far below the feet a flush still carries a unit: a fall's first drop plus a step.
constexpr float flush_reach = 1.45f;

/// The point of the floor's outline nearest to p (p itself when inside).
Vec2 nearest_point_of(const CollisionShape& shape, Vec2 p) {
    // A contained point comes back unchanged, which leaves floor_is_wall with a zero offset to the
    // edge and so no direction to probe in.
    if (shape_contains(shape, p)) {
        return p;
    }
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        const Vec2 delta = p - circle->center;
        const Vec2 dir = delta / length(delta);
        if (!is_finite(dir)) {
            return circle->center;
        }
        return circle->center + dir * circle->radius;
    }
    const auto& polygon = std::get<CollisionPolygon>(shape);
    const std::size_t n = polygon.points.size();
    // Starting from p covers a polygon without points, where the loop and its modulo by n never
    // run. It also covers NaN distances, which fail the comparison below.
    Vec2 nearest = p;
    float nearest_dist = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 q =
            detail::closest_on_segment(polygon.points[i], polygon.points[(i + 1) % n], p);
        const float dist = length(p - q);
        if (dist < nearest_dist) {
            nearest_dist = dist;
            nearest = q;
        }
    }
    return nearest;
}

}  // namespace

float floor_height_at(const FloorShape& floor, Vec2 point) {
    if (const auto* flat = std::get_if<FlatHeight>(&floor.height)) {
        return flat->height;
    }
    const auto& ramp = std::get<RampHeight>(floor.height);
    return detail::ramp_height(ramp, detail::ramp_parameter(ramp, point));
}

float floor_underside_at(const FloorShape& floor, Vec2 point) {
    if (const auto* slab = std::get_if<SlabUnderside>(&floor.underside)) {
        // The thickness comes off the local top, so the underside of a sloping slab runs parallel
        // to its ramp.
        return floor_height_at(floor, point) - slab->thickness;
    }
    return 0.0f;
}

bool floor_is_wall(const std::vector<FloorShape>& floors, const FloorShape& floor, Vec2 point,
                   float z) {
    const float top = floor_height_at(floor, point);
    const float under = floor_underside_at(floor, point);
    // The floor must cut the band from 0.35 to 2.5 above the feet. With feet at 0, a slab from 0.8
    // to 1.0 is in the way, while one from 2.7 to 3.0 passes overhead. The negated test also turns
    // a NaN height into "no wall".
    if (!(top > z + step_height && under < z + unit_height)) {
        return false;
    }
    Vec2 edge = nearest_point_of(floor.shape, point);
    const float edge_height = floor_height_at(floor, edge);
    // For a point inside the floor this is 0/0, which is not finite, so the edge stays where it
    // is. Otherwise the probe ends up just off this floor, on the ground the unit is coming from.
    const Vec2 toward = (point - edge) / length(point - edge);
    if (is_finite(toward)) {
        edge = edge + toward * edge_probe;
    }
    // NOTE: a unit standing on another floor that reaches within a step of this floor's edge
    // climbs onto it instead of bumping into it.
    for (const FloorShape& other : floors) {
        if (&other == &floor) {
            continue;
        }
        if (!shape_contains(other.shape, point)) {
            continue;
        }
        // Only a floor whose top is within a step of the feet, above or below, counts as the one
        // the unit stands on.
        if (!(std::fabs(floor_height_at(other, point) - z) <= step_height)) {
            continue;
        }
        if (!shape_contains(other.shape, edge)) {
            continue;
        }
        // With feet at 0.5 on a ramp that reaches 0.8 at the edge, a platform at 1.0 is too high
        // to step on from here (1.0 > 0.85). At the edge it is within reach (1.0 <= 1.15), so it
        // is no wall.
        if (edge_height <= floor_height_at(other, edge) + step_height) {
            return false;
        }
    }
    return true;
}

float sim_floor_height(const ZizorShapes& shapes, Vec2 point, float z) {
    bool found = false;
    float best = 0.0f;
    for (const FloorShape& floor : shapes.floors) {
        if (!shape_contains(floor.shape, point)) {
            continue;
        }
        const float h = floor_height_at(floor, point);
        if (!(h <= z + step_height)) {
            continue;
        }
        // Tracking found separately lets a floor below zero win over the ground: with a single
        // floor at -0.5 the result is -0.5, not 0.
        if (!found || h > best) {
            best = h;
            found = true;
        }
    }
    return found ? best : 0.0f;
}

std::optional<float> floor_top_containing(const ZizorShapes& shapes, Vec3 point, bool solid_only) {
    if (point.z <= 0.0f) {
        return 0.0f;
    }
    const Vec2 ground{point.x, point.y};
    std::optional<float> lowest;
    for (const FloorShape& floor : shapes.floors) {
        if (solid_only && std::holds_alternative<SlabUnderside>(floor.underside)) {
            continue;
        }
        if (!shape_contains(floor.shape, ground)) {
            continue;
        }
        const float top = floor_height_at(floor, ground);
        if (floor_underside_at(floor, ground) <= point.z && point.z <= top) {
            // Bodies may overlap. A point at 0.5 inside solid floors with tops 1.0 and 2.0 gives
            // 1.0.
            lowest = lowest ? std::min(*lowest, top) : top;
        }
    }
    return lowest;
}

Vec2 flush_velocity(const ZizorShapes& shapes, Vec2 point, float z, bool gates_open) {
    if (!gates_open) {
        return {};
    }
    const auto stands_on = [&](const FloorShape& floor) {
        return shape_contains(floor.shape, point) &&
               floor_height_at(floor, point) <= z + step_height;
    };
    const std::size_t count = shapes.floors.size();
    std::size_t first = count;
    for (std::size_t i = 0; i < count; ++i) {
        if (shapes.floors[i].flush && stands_on(shapes.floors[i])) {
            first = i;
            break;
        }
    }
    if (first == count) {
        return {};
    }
    std::size_t deciding = first;
    float deciding_height = floor_height_at(shapes.floors[first], point);
    // The search goes on from the first flush floor the unit stands on, through later floors with
    // or without a flush. A plain floor at 0.2 listed after a flush at 0 takes over and stops the
    // carrying, so the list order matters.
    for (std::size_t i = first + 1; i < count; ++i) {
        if (!stands_on(shapes.floors[i])) {
            continue;
        }
        const float h = floor_height_at(shapes.floors[i], point);
        // On equal heights the later floor wins.
        if (h >= deciding_height) {
            deciding = i;
            deciding_height = h;
        }
    }
    const std::optional<Flush>& flush = shapes.floors[deciding].flush;
    // A flush at height 0 still carries feet at 1.4, since 0 >= -0.05, but not feet at 1.5, since
    // 0 < 0.05.
    if (!flush || !flush->carries_units || !(deciding_height >= z - flush_reach)) {
        return {};
    }
    return flush->velocity;
}

}  // namespace vornhall::sim
