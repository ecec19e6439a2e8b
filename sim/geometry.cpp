/*
 * Turns a map's outlines into collision shapes and answers containment, overlap, segment and
 * walkable-region queries on them. build_zizor_shapes comes first, because the polygon queries
 * read the edge normals it prepares. The central path is resolve_position, which repeatedly pushes
 * a unit out of obstacles, closed gates and wall-like floors and then clamps it into the area or a
 * room. position_is_clear runs the same checks on a single point without moving it. No state is
 * kept between calls; the order of the shapes in their lists is part of the result, since pushes
 * are applied one after another.
 */
#include "sim/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "sim/geometry_internal.hpp"

namespace vornhall::sim {
namespace {

/// Below this distance a push has no direction of its own.
constexpr float no_direction = 1e-6f;
/// How far `from` may be moved by a clamp and still count as standing in that part.
constexpr float start_tolerance = 0.001f;

using detail::closest_on_segment;

// The push points from the circle's centre to p and is as long as the overlap. With radius 2 at
// the origin, p at (2.5, 0) and r 1, the depth is 0.5 and p ends at (3, 0), just touching.
std::optional<Vec2> circle_penetration_circle(const CollisionCircle& circle, Vec2 p, float r) {
    const Vec2 delta = p - circle.center;
    const float dist = length(delta);
    const float depth = r + circle.radius - dist;
    if (!(depth > 0.0f)) {
        return std::nullopt;
    }
    if (dist > no_direction) {
        return delta / dist * depth;
    }
    // Coinciding centres have no direction to divide by, so a fixed one along +x keeps the result
    // finite and repeatable.
    return Vec2{depth, 0.0f};
}

std::optional<Vec2> circle_penetration_polygon(const CollisionPolygon& polygon, Vec2 p, float r) {
    const std::size_t n = polygon.points.size();
    if (n == 0) {
        return std::nullopt;
    }
    // Finds the edge with the greatest signed distance to p. If even that is not positive, p is
    // inside and this edge is the shortest way out.
    std::size_t best = 0;
    float best_s = dot(p - polygon.points[0], polygon.normals[0]);
    for (std::size_t i = 1; i < n; ++i) {
        const float s = dot(p - polygon.points[i], polygon.normals[i]);
        if (s > best_s) {
            best_s = s;
            best = i;
        }
    }
    if (best_s <= 0.0f) {
        // best_s is zero or negative here, so subtracting it adds the depth of the centre: 0.5
        // inside with r 1 gives a push of 1.5.
        return polygon.normals[best] * (r - best_s);
    }
    // Outside, the distance to an edge's line can be shorter than that to the outline. From (2, 2)
    // to a square with its corner at (1, 1) the lines are 1 away but the corner 1.41, so r 1.2
    // does not overlap.
    Vec2 nearest = polygon.points[0];
    float nearest_dist = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 q = closest_on_segment(polygon.points[i], polygon.points[(i + 1) % n], p);
        const float dist = length(p - q);
        if (dist < nearest_dist) {
            nearest_dist = dist;
            nearest = q;
        }
    }
    if (!(nearest_dist < r)) {
        return std::nullopt;
    }
    if (nearest_dist > no_direction) {
        return (p - nearest) / nearest_dist * (r - nearest_dist);
    }
    return polygon.normals[best] * (r - nearest_dist);
}

std::optional<SegmentSpan> segment_interval_circle(const CollisionCircle& circle, Vec2 a, Vec2 b,
                                                   float margin) {
    const Vec2 d = b - a;
    const Vec2 g = a - circle.center;
    const float grown = circle.radius + margin;
    const float k = length_squared(g) - grown * grown;
    const float len2 = length_squared(d);
    // NOTE: 2^-23, the f32 machine epsilon: shorter segments are treated as a point.
    if (len2 < 1.1920929e-7f) {
        if (k <= 0.0f) {
            return SegmentSpan{0.0f, 1.0f};
        }
        return std::nullopt;
    }
    // Solves for where the segment's line crosses the grown circle. From (-4, 0) to (4, 0) past a
    // circle of grown radius 2 at the origin, k is 12, len2 64, b_term -32 and root 16, giving the
    // span 0.25 to 0.75.
    const float b_term = dot(d, g);
    const float disc = b_term * b_term - k * len2;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    const float root = std::sqrt(disc);
    const float t1 = std::min(1.0f, (root - b_term) / len2);
    const float t0 = std::max(0.0f, (-b_term - root) / len2);
    // Clamping to the segment leaves t1 below t0 when the crossing lies wholly before a or beyond
    // b. The negated test rejects NaN as well.
    if (!(t1 >= t0)) {
        return std::nullopt;
    }
    return SegmentSpan{t0, t1};
}

std::optional<SegmentSpan> segment_interval_polygon(const CollisionPolygon& polygon, Vec2 a, Vec2 b,
                                                    float margin) {
    const Vec2 d = b - a;
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        if (t1 < t0) {
            return std::nullopt;
        }
        const Vec2 normal = polygon.normals[i];
        const float den = dot(d, normal);
        // The margin shifts each edge line outwards, so corners of the grown polygon stay sharp
        // and reach further than the margin itself.
        const float num = dot(polygon.points[i] - a, normal) + margin;
        if (std::fabs(den) < 1.1920929e-7f) {
            if (num < 0.0f) {
                return std::nullopt;
            }
            continue;
        }
        const float t = num / den;
        // Moving against an outward normal enters that edge's half-plane and raises t0; moving
        // along it leaves and lowers t1.
        if (den < 0.0f) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    // The check at the top of the loop has not seen the last edge's update, so it is repeated
    // here.
    if (t1 < t0) {
        return std::nullopt;
    }
    return SegmentSpan{t0, t1};
}

Vec2 clamp_into_circle(const CollisionCircle& circle, Vec2 p, float r) {
    const float room = std::max(circle.radius - r, 0.0f);
    const Vec2 delta = p - circle.center;
    const float dist = length(delta);
    // A point that already fits is returned bit for bit, which clamp_to_walkable relies on when it
    // compares with ==. If r exceeds the circle's radius, room is 0 and other points go to the
    // centre.
    if (!(dist > room)) {
        return p;
    }
    const Vec2 dir = delta / dist;
    if (!is_finite(dir) || is_zero(dir)) {
        return circle.center;
    }
    return circle.center + dir * room;
}

Vec2 clamp_into_polygon(const CollisionPolygon& polygon, Vec2 p, float r) {
    for (int pass = 0; pass < 3; ++pass) {
        bool moved = false;
        for (std::size_t i = 0; i < polygon.points.size(); ++i) {
            // Positive when p is closer than r to the edge's inner side. For an edge at x = 5
            // facing +x, p.x 4.8 and r 0.5 give 0.3, which moves p to 4.5. That shift can break an
            // edge already handled, hence the repeated passes.
            const float s = dot(p - polygon.points[i], polygon.normals[i]) + r;
            if (s > 0.0f) {
                p = p - polygon.normals[i] * s;
                moved = true;
            }
        }
        if (!moved) {
            break;
        }
    }
    return p;
}

/// Adds every push of the obstacles that count against the unit; true when any pushed.
bool push_out_of_obstacles(const std::vector<ObstacleShape>& obstacles, Vec2& w, float r, float z) {
    bool pushed = false;
    for (const ObstacleShape& obstacle : obstacles) {
        if (!obstacle_counts(obstacle, z)) {
            continue;
        }
        if (const std::optional<Vec2> push = circle_penetration(obstacle.shape, w, r)) {
            // The push takes effect at once, so the next obstacle is tested against the moved
            // position.
            w += *push;
            pushed = true;
        }
    }
    return pushed;
}

/// True when any counting obstacle overlaps the circle by more than `tolerance`.
bool any_obstacle_overlaps(const std::vector<ObstacleShape>& obstacles, Vec2 p, float r,
                           float tolerance, float z) {
    for (const ObstacleShape& obstacle : obstacles) {
        if (!obstacle_counts(obstacle, z)) {
            continue;
        }
        const std::optional<Vec2> push = circle_penetration(obstacle.shape, p, r);
        if (push && length(*push) > tolerance) {
            return true;
        }
    }
    return false;
}

}  // namespace

// --- Building ---

CollisionShape to_collision_shape(const Shape& shape) {
    if (const auto* circle = std::get_if<CircleShape>(&shape)) {
        return CollisionCircle{circle->center, circle->radius};
    }
    const auto& polygon = std::get<PolygonShape>(shape);
    CollisionPolygon out;
    out.points = polygon.points;
    const std::size_t n = out.points.size();
    out.normals.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 d = out.points[(i + 1) % n] - out.points[i];
        const float len = length(d);
        // NOTE: a repeated point would give a 0/0 normal; a zero normal makes that edge
        // neutral instead of poisoning every query with NaN.
        out.normals.push_back(len > 0.0f ? Vec2{d.y, -d.x} / len : Vec2{});
    }
    return out;
}

std::vector<ObstacleShape> obstacle_shapes(const std::vector<Obstacle>& obstacles) {
    std::vector<ObstacleShape> out;
    out.reserve(obstacles.size());
    for (const Obstacle& obstacle : obstacles) {
        out.push_back(ObstacleShape{
            .shape = to_collision_shape(obstacle.shape),
            .bottom = obstacle.bottom,
            .top = obstacle.top.value_or(std::numeric_limits<float>::infinity()),
            .blocks_sight = obstacle.blocks_sight,
        });
    }
    return out;
}

ZizorShapes build_zizor_shapes(const ZizorMap& map) {
    ZizorShapes shapes;
    shapes.area = to_collision_shape(map.area);
    shapes.rooms.reserve(map.rooms.size());
    for (const Room& room : map.rooms) {
        shapes.rooms.push_back(RoomShape{to_collision_shape(room.shape), room.exit});
    }
    shapes.obstacles = obstacle_shapes(map.obstacles);
    shapes.gates = obstacle_shapes(map.gates);
    shapes.floors.reserve(map.floors.size());
    // The order of the map's floors must be kept, because flush_velocity settles ties by it.
    for (const Floor& floor : map.floors) {
        shapes.floors.push_back(FloorShape{to_collision_shape(floor.shape), floor.height,
                                           floor.underside, floor.flush});
    }
    return shapes;
}

// --- Shape queries ---

bool shape_contains(const CollisionShape& shape, Vec2 point) {
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        return length(point - circle->center) <= circle->radius;
    }
    const auto& polygon = std::get<CollisionPolygon>(shape);
    // Without this an empty polygon would pass the loop untested and contain every point.
    if (polygon.points.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < polygon.points.size(); ++i) {
        if (!(dot(point - polygon.points[i], polygon.normals[i]) <= 0.0f)) {
            return false;
        }
    }
    return true;
}

std::optional<Vec2> circle_penetration(const CollisionShape& shape, Vec2 center, float r) {
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        return circle_penetration_circle(*circle, center, r);
    }
    return circle_penetration_polygon(std::get<CollisionPolygon>(shape), center, r);
}

std::optional<SegmentSpan> segment_interval(const CollisionShape& shape, Vec2 a, Vec2 b,
                                            float margin) {
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        return segment_interval_circle(*circle, a, b, margin);
    }
    return segment_interval_polygon(std::get<CollisionPolygon>(shape), a, b, margin);
}

// --- Walkable region and movement ---

Vec2 clamp_into(const CollisionShape& shape, Vec2 point, float r) {
    if (const auto* circle = std::get_if<CollisionCircle>(&shape)) {
        return clamp_into_circle(*circle, point, r);
    }
    return clamp_into_polygon(std::get<CollisionPolygon>(shape), point, r);
}

Vec2 clamp_to_walkable(const ZizorShapes& shapes, Vec2 from, Vec2 to, float r) {
    Vec2 best = clamp_into(shapes.area, to, r);
    if (best == to) {
        return to;
    }
    if (shapes.rooms.empty()) {
        return best;
    }
    bool inside = length(clamp_into(shapes.area, from, r) - from) <= start_tolerance;
    for (const RoomShape& room : shapes.rooms) {
        const Vec2 candidate = clamp_into(room.shape, to, r);
        if (candidate == to) {
            return to;
        }
        const bool starts_here = length(clamp_into(room.shape, from, r) - from) <= start_tolerance;
        const bool is_nearer = length(candidate - to) < length(best - to);
        // A part that holds the start beats one that does not, even if its point is further from
        // the target; between equals the nearer wins. This keeps a unit from being drawn through a
        // wall into a neighbouring part.
        if ((starts_here && !inside) || (starts_here == inside && is_nearer)) {
            best = candidate;
            inside = starts_here;
        }
    }
    return best;
}

bool obstacle_counts(const ObstacleShape& obstacle, float z) {
    // With feet at 0, an obstacle topping out at 0.3 is stepped over and one starting at 2.5 is
    // walked under.
    return obstacle.bottom < z + unit_height && obstacle.top > z + step_height;
}

Vec2 resolve_position(const ZizorShapes& shapes, Vec2 from, Vec2 to, float r, float z,
                      bool gates_open) {
    Vec2 w = to;
    for (int pass = 0; pass < 4; ++pass) {
        bool pushed = push_out_of_obstacles(shapes.obstacles, w, r, z);
        if (!gates_open) {
            // The call stands before the || so that gates are still resolved when an obstacle has
            // already pushed.
            pushed = push_out_of_obstacles(shapes.gates, w, r, z) || pushed;
        }
        for (const FloorShape& floor : shapes.floors) {
            if (!floor_is_wall(shapes.floors, floor, w, z)) {
                continue;
            }
            if (const std::optional<Vec2> push = circle_penetration(floor.shape, w, r)) {
                w += *push;
                pushed = true;
            }
        }
        // The clamp uses the original start, not w, so a push across a border does not change
        // which part the unit belongs to. Coming last, it also has the final say when the passes
        // run out.
        const Vec2 clamped = clamp_to_walkable(shapes, from, w, r);
        // A pass that pushed is followed by another while passes remain, since leaving one shape
        // may mean entering the next.
        if (clamped == w && !pushed) {
            return w;
        }
        w = clamped;
    }
    return w;
}

bool position_is_clear(const ZizorShapes& shapes, Vec2 point, float r, float tolerance, float z,
                       bool gates_open) {
    // Passing the point as both start and target makes the clamp measure how far it lies outside
    // the walkable region.
    if (length(clamp_to_walkable(shapes, point, point, r) - point) > tolerance) {
        return false;
    }
    if (any_obstacle_overlaps(shapes.obstacles, point, r, tolerance, z)) {
        return false;
    }
    if (!gates_open && any_obstacle_overlaps(shapes.gates, point, r, tolerance, z)) {
        return false;
    }
    for (const FloorShape& floor : shapes.floors) {
        if (!floor_is_wall(shapes.floors, floor, point, z)) {
            continue;
        }
        const std::optional<Vec2> push = circle_penetration(floor.shape, point, r);
        if (push && length(*push) > tolerance) {
            return false;
        }
    }
    return true;
}

// --- Quantisation ---

std::optional<QuantizedPosition> quantize_position(Vec3 point) {
    // NOTE: the height is judged after rounding: 327.67 m is 32767.002 cm in f32 and still
    // fits 16 bits as 32767, while 327.68 m rounds to 32768 and does not.
    const float z100 = std::round(point.z * 100.0f);
    if (!std::isfinite(z100) || std::fabs(z100) > 32767.0f) {
        return std::nullopt;
    }
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        return std::nullopt;
    }
    if (std::max(std::fabs(point.x), std::fabs(point.y)) > 10000.0f) {
        return std::nullopt;
    }
    const auto to_i32 = [](float v) {
        const float rounded = std::round(v * 100.0f);
        if (std::isnan(rounded)) {
            return std::int32_t{0};
        }
        // As a float this constant is 2147483648, so the test catches the first value that does
        // not fit. Casting such a value to an integer would be undefined.
        if (rounded >= 2147483647.0f) {
            return std::numeric_limits<std::int32_t>::max();
        }
        if (rounded <= -2147483648.0f) {
            return std::numeric_limits<std::int32_t>::min();
        }
        return static_cast<std::int32_t>(rounded);
    };
    // The height was limited to 32767 either way above, so this narrowing loses nothing.
    return QuantizedPosition{to_i32(point.x), to_i32(point.y), static_cast<std::int16_t>(z100)};
}

}  // namespace vornhall::sim
