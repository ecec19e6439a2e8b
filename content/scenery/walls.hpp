#pragma once
// The built parts of an arena beyond its ground and the map's own items: wall runs along
// polylines, enclosures round a room of the map, and the models that stand in the map's
// gates and at its teams' ready buttons.
//
// Text forms:
//   WallRun(points: [(-4.0, -26.0), (-4.0, -40.0)], thickness: 1.0, height: 5.0, surface: ())
//   Enclosure(room: "south tunnel", height: 4.0, ceiling: true)
//   GateLook(gate: "south gate", model: "gate.mdx", open_sequence: "death")
//   ReadyButtonLook(team: 0, model: "lever.mdx", position: (1.5, 0.0), press_sequence: "death")
// Every field of a wall run is required; the others' required fields are the ones without
// a default below. Names refer to the arena map and are resolved by the checks; lines are
// kept exactly as written (a closed run repeats its first point at its end). A wall run's
// place in its list is its number, under which its baked light maps are found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/scenery/surface.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// A wall along a line of points.
struct WallRun {
    /// The wall's centre line, first to last, metres (required).
    std::vector<Vec2> points;
    /// Thickness, centred on the line, metres (required).
    float thickness = 0.0f;
    /// Height of its top, metres (required).
    float height = 0.0f;
    /// Its faces (required).
    Surface surface{};

    bool operator==(const WallRun&) const = default;
};

/// Walls, and optionally a ceiling, round a room of the arena map.
struct Enclosure {
    /// The room's name in the map (required).
    std::string room;
    /// Height of the walls, metres (required).
    float height = 0.0f;
    /// Thickness of the walls, standing outside the room's outline, metres (default 1).
    float thickness = 1.0f;
    /// The walls' faces (default the plain surface).
    Surface walls;
    /// Whether a ceiling covers the room at the walls' height (default false).
    bool ceiling = false;
    /// Asset path of the ceiling's texture (default none).
    std::optional<std::string> ceiling_texture;

    bool operator==(const Enclosure&) const = default;
};

/// The model standing in a gate of the arena map.
struct GateLook {
    /// The gate's name in the map (required).
    std::string gate;
    /// Asset path of the model (required).
    std::string model;
    /// Offset from the anchor of the gate's shape, metres (default (0, 0)).
    Vec2 position;
    /// Height of the model's base, metres (default 0).
    float elevation = 0.0f;
    /// Facing, degrees (default 0: east).
    float facing_degrees = 0.0f;
    /// Scale, 1 its own size (default 1).
    float scale = 1.0f;
    /// The sequence played when the gates open (required).
    std::string open_sequence;

    bool operator==(const GateLook&) const = default;
};

/// The model at a team's ready button; it stands on the floor at the map's button point.
struct ReadyButtonLook {
    /// The team: an index into the map's ready buttons, from 0 (required).
    std::uint64_t team = 0;
    /// Asset path of the model (required).
    std::string model;
    /// Offset from the map's ready-button point, metres (default (0, 0)).
    Vec2 position;
    /// Facing, degrees (default 0).
    float facing_degrees = 0.0f;
    /// Scale (default 1).
    float scale = 1.0f;
    /// The sequence played when the team presses its button (required).
    std::string press_sequence;

    bool operator==(const ReadyButtonLook&) const = default;
};

/// Reads a `WallRun` record (name `WallRun` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, WallRun& out);
/// Reads an `Enclosure` record (name `Enclosure` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Enclosure& out);
/// Reads a `GateLook` record (name `GateLook` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, GateLook& out);
/// Reads a `ReadyButtonLook` record (name `ReadyButtonLook` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ReadyButtonLook& out);

}  // namespace vornhall::content::scenery
