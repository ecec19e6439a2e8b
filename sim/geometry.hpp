#pragma once
// The arena's collision shapes and every question asked of them: where a unit may stand,
// where it is pushed to, what it stands on and what it can see. Built once per arena from
// its `ZizorMap` and then only read; every query is a pure function of its arguments.
// All arithmetic is f32 in a fixed order so that the client and the server agree.
//
// Sections: Shapes -- Building -- Shape queries -- Walkable region and movement --
// Sight -- Floors -- Quantisation

#include <cstdint>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include "sim/vec2.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::sim {

// --- Shapes ---

/// Lowest climbable step and the top of a unit's body band, above its feet.
inline constexpr float step_height = 0.35f;
/// The height of a unit.
inline constexpr float unit_height = 2.5f;

/// A circle collision shape.
struct CollisionCircle {
    /// Centre.
    Vec2 center;
    /// Radius.
    float radius = 0.0f;
};

/// A convex counter-clockwise polygon with the outward unit normal of each edge; normal i
/// belongs to the edge from point i to point (i + 1) mod n.
struct CollisionPolygon {
    /// Corner points, counter-clockwise.
    std::vector<Vec2> points;
    /// Outward unit normals, one per point.
    std::vector<Vec2> normals;
};

/// A collision shape: circle or polygon.
using CollisionShape = std::variant<CollisionCircle, CollisionPolygon>;

/// A room of the walkable region.
struct RoomShape {
    /// Its outline.
    CollisionShape shape;
    /// The map's exit point, carried unread.
    std::optional<Vec2> exit;
};

/// An obstacle or gate.
struct ObstacleShape {
    /// Ground outline.
    CollisionShape shape;
    /// Height of its underside.
    float bottom = 0.0f;
    /// Height of its top (+infinity when the map gives none).
    float top = std::numeric_limits<float>::infinity();
    /// Whether it hides what lies behind it.
    bool blocks_sight = true;
};

/// A raised floor.
struct FloorShape {
    /// Ground outline.
    CollisionShape shape;
    /// Flat or ramp height.
    FloorHeight height = FlatHeight{};
    /// Solid to the ground, or a slab.
    Underside underside = SolidUnderside{};
    /// Its flush, if any.
    std::optional<Flush> flush;
};

/// The collision shapes of one arena.
struct ZizorShapes {
    /// Rooms; with the area they make the walkable region.
    std::vector<RoomShape> rooms;
    /// Obstacles.
    std::vector<ObstacleShape> obstacles;
    /// Gates, which block until the match's gates open.
    std::vector<ObstacleShape> gates;
    /// Raised floors.
    std::vector<FloorShape> floors;
    /// The main walkable area.
    CollisionShape area = CollisionCircle{};
};

/// The part (t0, t1) of a segment, 0 <= t0 <= t1 <= 1.
struct SegmentSpan {
    float t0 = 0.0f;
    float t1 = 0.0f;

    friend constexpr bool operator==(SegmentSpan a, SegmentSpan b) noexcept = default;
};

// --- Building ---

/// Converts one map outline: a circle is copied, a polygon gets its edge normals.
[[nodiscard]] CollisionShape to_collision_shape(const Shape& shape);

/// Converts obstacles or gates in order; an absent top becomes +infinity.
[[nodiscard]] std::vector<ObstacleShape> obstacle_shapes(const std::vector<Obstacle>& obstacles);

/// Builds the collision shapes of an arena.
[[nodiscard]] ZizorShapes build_zizor_shapes(const ZizorMap& map);

// --- Shape queries ---

/// Whether a ground point lies inside or on the shape.
[[nodiscard]] bool shape_contains(const CollisionShape& shape, Vec2 point);

/// The push that moves a circle (centre, radius r) out of the shape, or none when they do
/// not overlap.
[[nodiscard]] std::optional<Vec2> circle_penetration(const CollisionShape& shape, Vec2 center,
                                                     float r);

/// The part of the segment a->b inside the shape grown by `margin`, or none.
[[nodiscard]] std::optional<SegmentSpan> segment_interval(const CollisionShape& shape, Vec2 a,
                                                          Vec2 b, float margin);

// --- Walkable region and movement ---

/// Moves a point so that a circle of radius r around it lies inside the shape.
[[nodiscard]] Vec2 clamp_into(const CollisionShape& shape, Vec2 point, float r);

/// `to`, or the point it is drawn back to so that a circle of radius r lies in the walkable
/// region, preferring the part of the region in which `from` lies.
[[nodiscard]] Vec2 clamp_to_walkable(const ZizorShapes& shapes, Vec2 from, Vec2 to, float r);

/// Whether an obstacle or gate counts against a unit whose feet are at height z.
[[nodiscard]] bool obstacle_counts(const ObstacleShape& obstacle, float z);

/// Whether `floor` (one of `floors`) acts as a wall for a unit at `point` with feet at `z`.
[[nodiscard]] bool floor_is_wall(const std::vector<FloorShape>& floors, const FloorShape& floor,
                                 Vec2 point, float z);

/// Where a unit of radius r moving from `from` to `to` with feet at z ends (at most four
/// passes of obstacle, gate, floor and walkable-region resolution).
[[nodiscard]] Vec2 resolve_position(const ZizorShapes& shapes, Vec2 from, Vec2 to, float r, float z,
                                    bool gates_open);

/// Whether a unit of radius r fits at `point` with no overlap deeper than `tolerance`.
[[nodiscard]] bool position_is_clear(const ZizorShapes& shapes, Vec2 point, float r,
                                     float tolerance, float z, bool gates_open);

// --- Sight ---

/// Whether the obstacle blocks the 3D segment.
[[nodiscard]] bool obstacle_blocks_segment(Vec3 from, Vec3 to, const ObstacleShape& obstacle);

/// Whether the 3D segment is clear of the region's edge, obstacles, closed gates and floors.
[[nodiscard]] bool line_of_sight_clear(const ZizorShapes& shapes, Vec3 from, Vec3 to,
                                       bool gates_open);

/// Whether the 3D segment is clear of the region's edge, closed gates and floors: the line of
/// sight with the obstacles left out, for a view that leaves them to what is drawn of them.
[[nodiscard]] bool clear_of_walls(const ZizorShapes& shapes, Vec3 from, Vec3 to, bool gates_open);

// --- Floors ---

/// The height of a floor's top at a ground point (a ramp clamped to its ends).
[[nodiscard]] float floor_height_at(const FloorShape& floor, Vec2 point);

/// The height of a floor's underside at a ground point (0 for a solid floor).
[[nodiscard]] float floor_underside_at(const FloorShape& floor, Vec2 point);

/// The highest floor under the point at most 0.35 above z, or the ground (0).
[[nodiscard]] float sim_floor_height(const ZizorShapes& shapes, Vec2 point, float z);

/// The lowest top among floors whose body contains the point (0 for a point at or below the
/// ground; none when no floor contains it). `solid_only` passes over slabs.
[[nodiscard]] std::optional<float> floor_top_containing(const ZizorShapes& shapes, Vec3 point,
                                                        bool solid_only);

/// The velocity of the flush that carries a unit standing at the point, or (0, 0); flushes
/// carry nobody until the gates are open.
[[nodiscard]] Vec2 flush_velocity(const ZizorShapes& shapes, Vec2 point, float z, bool gates_open);

// --- Quantisation ---

/// A position in hundredths of a metre.
struct QuantizedPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int16_t z = 0;

    friend constexpr bool operator==(QuantizedPosition, QuantizedPosition) noexcept = default;
};

/// The position in centimetres; none when not finite, when |x| or |y| exceeds 10000 m, or
/// when the height in whole centimetres does not fit 16 bits.
[[nodiscard]] std::optional<QuantizedPosition> quantize_position(Vec3 point);

}  // namespace vornhall::sim
