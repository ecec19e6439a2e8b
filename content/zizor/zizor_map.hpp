#pragma once
// The arena map record as its built-in RON text writes it, and its reader.
//
// An arena map is the gameplay geometry of one arena: the main walkable area (a circle of
// `radius` about the origin, or the shape `area`), rooms beside it, raised floors and
// ramps, obstacles, gates, spawn points, training dummies, fishing water, ready buttons
// and spectator stands. Positions are metres (x east, y north, origin at the centre),
// heights metres up from the ground, angles degrees counter-clockwise from east.
//
// Reading checks form only; `check_zizor_floors` (floors.hpp) checks the geometry.
//
// Sections: Rooms and floors -- Obstacles, gates and dummies -- Stands -- The map

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/error.hpp"
#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content {

// --- Rooms and floors ---

/// A further walkable place on the ground outside the main area (tunnel, start room, pipe).
struct Room {
    /// Names the room in messages ("room {}") and in the scenery (required).
    std::string name;
    /// Its ground plan (required).
    Shape shape;
    /// The point the room leads out to (default none).
    std::optional<Vec2> exit;
    bool operator==(const Room&) const = default;
};

namespace height {
/// `Flat(h)`: h metres everywhere.
struct Flat {
    float height = 0.0f;
    bool operator==(const Flat&) const = default;
};
/// `Ramp(from:, to:, low:, high:)`: rises from `low` at `from` to `high` at `to`,
/// clamped beyond either end; level across that direction.
struct Ramp {
    Vec2 from;
    Vec2 to;
    float low = 0.0f;
    float high = 0.0f;
    bool operator==(const Ramp&) const = default;
};
}  // namespace height

/// The height of a floor's walking surface.
using Height = std::variant<height::Flat, height::Ramp>;

namespace underside {
/// Solid from the ground up to the surface.
struct Solid {
    bool operator==(const Solid&) const = default;
};
/// `Slab(t)`: a slab t metres thick that units may walk under.
struct Slab {
    float thickness = 0.0f;
    bool operator==(const Slab&) const = default;
};
}  // namespace underside

/// What is under a floor's surface.
using Underside = std::variant<underside::Solid, underside::Slab>;

/// A surface raised above the ground: platform, bridge, landing, ramp, stairs, pipe bed.
struct Floor {
    /// Names the floor in messages ("floor {}") and in the scenery (required).
    std::string name;
    /// The part of the plane it covers (required).
    Shape shape;
    /// Its surface height (required).
    Height height = height::Flat{};
    /// What is under it (default `Solid`).
    Underside underside = underside::Solid{};
    /// A current: the velocity, metres a second, at which it carries units (default none).
    std::optional<Vec2> flush{};
    bool operator==(const Floor&) const = default;
};

// --- Obstacles, gates and dummies ---

/// A footprint nothing walks through.
struct Obstacle {
    /// Names it in messages ("obstacle {}") and in the scenery (required).
    std::string name;
    /// Its footprint (required).
    Shape shape;
    /// Whether it hides what lies behind it (default true).
    bool blocks_sight = true;
    /// Height of its base, metres (default 0).
    float bottom = 0.0f;
    /// Height of its top; none reaches up without limit (default none).
    std::optional<float> top;
    bool operator==(const Obstacle&) const = default;
};

/// A footprint closed while both sides prepare.
struct Gate {
    /// Names it in messages ("gate {}") and in the scenery (required).
    std::string name;
    /// Its footprint (required).
    Shape shape;
    bool operator==(const Gate&) const = default;
};

/// A training dummy.
struct Dummy {
    /// Where it stands (required).
    Vec2 position;
    /// The direction it faces, degrees counter-clockwise from east (required).
    float facing_degrees = 0.0f;
    /// True for a dummy on the players' own side (default false).
    bool friendly = false;
    bool operator==(const Dummy&) const = default;
};

// --- Stands ---

/// An opening cut out of the stands' ring.
struct Gap {
    /// Direction of the gap's middle, degrees (required).
    float angle_degrees = 0.0f;
    /// Full angular width, degrees (required).
    float width_degrees = 0.0f;
    bool operator==(const Gap&) const = default;
};

/// Where spectators watch from: a ring about the centre, or convex ledges.
struct Stands {
    /// Inner radius of the ring (default 0).
    float inner = 0.0f;
    /// Outer radius of the ring (default 0).
    float outer = 0.0f;
    /// Height of the deck (required).
    float elevation = 0.0f;
    /// Openings cut out of the ring (default none).
    std::vector<Gap> gaps{};
    /// The deck as convex pieces instead of a ring (default none).
    std::vector<Shape> ledges{};
    /// Where spectators arrive (required).
    std::vector<Vec2> spots{};
    bool operator==(const Stands&) const = default;
};

// --- The map ---

/// One arena's gameplay geometry as written.
struct ZizorMap {
    /// Display name, "Divodod Ivud" (required).
    std::string name;
    /// Radius of a round main area about the origin, used without `area` (default 0).
    float radius = 0.0f;
    /// The main walkable area when it is not a circle (default none).
    std::optional<Shape> area{};
    /// Walkable places outside the main area (default none).
    std::vector<Room> rooms{};
    /// Raised surfaces (default none).
    std::vector<Floor> floors{};
    /// Solid footprints (required; may be empty).
    std::vector<Obstacle> obstacles{};
    /// Footprints closed during the preparation (default none).
    std::vector<Gate> gates{};
    /// Per team in order, its spawn points (required).
    std::vector<std::vector<Vec2>> spawns{};
    /// Training dummies (default none).
    std::vector<Dummy> dummies{};
    /// Fishing waters; a water's index is its place here (default none).
    std::vector<Shape> fishing{};
    /// Team t's ready button is point t (default none).
    std::vector<Vec2> ready_buttons{};
    /// The spectators' stands (default none).
    std::optional<Stands> stands{};
    bool operator==(const ZizorMap&) const = default;
};

/// Reads a `Room` (record name `Room` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Room& out);
/// Reads a `Floor`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Floor& out);
/// Reads an `Obstacle`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Obstacle& out);
/// Reads a `Gate`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Gate& out);
/// Reads a `Dummy`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Dummy& out);
/// Reads a `Gap`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Gap& out);
/// Reads a `Stands` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Stands& out);
/// Reads a `ZizorMap` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ZizorMap& out);
namespace height {
/// Reads `Flat(h)` or `Ramp(...)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Height& out);
}  // namespace height
namespace underside {
/// Reads `Solid` or `Slab(t)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Underside& out);
}  // namespace underside

/// Reads one `Stands` record at the reader.
[[nodiscard]] ron::Result<Stands> read_stands(ron::Reader& reader);

/// Reads one whole arena map text (content reader options: nesting limit 128, extensions
/// only by the text's own attribute line). A failure is the parse-kind error with the
/// context "zizor map"; nothing of the record is kept.
[[nodiscard]] std::expected<ZizorMap, ContentError> read_zizor_map(std::string_view text);

}  // namespace vornhall::content
