#pragma once
// The arena geometry that the collision shapes are built from: exactly the fields of an
// arena map record that the simulation reads. The arena-map content reader converts its own
// checked records into this type (a box already as a counter-clockwise polygon); it may
// later replace this type with its own as long as the fields keep these meanings.

#include <optional>
#include <variant>
#include <vector>

#include "sim/vec2.hpp"

namespace vornhall::sim {

/// A circle on the ground plane.
struct CircleShape {
    /// Centre (metres).
    Vec2 center;
    /// Radius (metres).
    float radius = 0.0f;
};

/// A convex polygon; its points run counter-clockwise (the map checker guarantees it).
struct PolygonShape {
    /// Corner points, counter-clockwise.
    std::vector<Vec2> points;
};

/// One ground outline of the map: a circle or a convex counter-clockwise polygon.
using Shape = std::variant<CircleShape, PolygonShape>;

/// A room beside the main area (a tunnel or starting room).
struct Room {
    /// Its walkable outline.
    Shape shape;
    /// The point the room leads out to; carried only, never read by the simulation.
    std::optional<Vec2> exit;
};

/// An obstacle or gate: a prism standing on the ground outline `shape`.
struct Obstacle {
    /// Ground outline.
    Shape shape;
    /// Whether it hides what is behind it.
    bool blocks_sight = true;
    /// Height of its underside (metres, default 0).
    float bottom = 0.0f;
    /// Height of its top; absent means unbounded.
    std::optional<float> top;
};

/// A floor of one height everywhere.
struct FlatHeight {
    /// Height of the floor's top (metres).
    float height = 0.0f;
};

/// A floor rising linearly from `low` at `from` to `high` at `to` (clamped beyond them).
struct RampHeight {
    /// Ground point of the low end.
    Vec2 from;
    /// Ground point of the high end.
    Vec2 to;
    /// Height at `from` and before it.
    float low = 0.0f;
    /// Height at `to` and beyond it.
    float high = 0.0f;
};

/// How high a floor's top is.
using FloorHeight = std::variant<FlatHeight, RampHeight>;

/// A floor whose body reaches down to the ground.
struct SolidUnderside {};

/// A floor whose body is a slab of this thickness below its top.
struct SlabUnderside {
    /// Thickness in metres.
    float thickness = 0.0f;
};

/// What lies below a floor's top.
using Underside = std::variant<SolidUnderside, SlabUnderside>;

/// A floor's current (water, conveyor): moves what stands on it.
struct Flush {
    /// Velocity in metres a second.
    Vec2 velocity;
    /// Whether it carries units.
    bool carries_units = false;
};

/// A raised floor, ramp or bridge.
struct Floor {
    /// Ground outline.
    Shape shape;
    /// How high its top is.
    FloorHeight height = FlatHeight{};
    /// What lies under its top (default solid down to the ground).
    Underside underside = SolidUnderside{};
    /// Its flush, if any.
    std::optional<Flush> flush{};
};

/// The geometry of one arena as the simulation reads it.
struct ZizorMap {
    /// The main walkable area.
    Shape area = CircleShape{};
    /// Further walkable rooms.
    std::vector<Room> rooms;
    /// Pillars and walls.
    std::vector<Obstacle> obstacles;
    /// Gates: obstacles until the match's gates open.
    std::vector<Obstacle> gates;
    /// Raised floors and ramps.
    std::vector<Floor> floors;
};

}  // namespace vornhall::sim
