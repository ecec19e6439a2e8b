#pragma once
// The edge of a round arena: an optional ring wall about the origin, rings of models at
// equal steps along it (banners, torches, fence pieces), and openings that cut both.
//
// Text form:
//   edge: Some(Edge(
//       wall: Some(Wall(radius: 23.276, thickness: 1.2, height: 4.0, surface: ())),
//       rings: [Ring(models: ["banner.mdx"], radius: 24.5, count: 16,
//       angle_offset_degrees: 11.25)], openings: [Opening(angle_degrees: 90.0,
//       width_degrees: 16.0)],
//   ))
// Nothing in `Edge` is required; a `Wall` needs all four fields, a `Ring` its `models`,
// `radius` and `count`, an `Opening` both of its fields. A ring's `light` is carried by
// every model of the ring.
//
// Slot i of a ring stands at bearing i × 360 ÷ count + angle_offset_degrees and faces the
// origin; a slot (or a wall segment, by its middle bearing) inside any opening is left
// empty. Bearings are degrees counter-clockwise from east.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/scenery/lighting.hpp"
#include "content/scenery/surface.hpp"

namespace vornhall::content::scenery {

/// The ring wall: it stands on the ground from `radius` out to `radius` + `thickness`.
struct Wall {
    /// Inner radius about the origin, metres (required).
    float radius = 0.0f;
    /// Metres outward from `radius` (required).
    float thickness = 0.0f;
    /// Height of its top, metres (required).
    float height = 0.0f;
    /// Its faces; the side texture's x repeat counts once round the circle (required).
    Surface surface{};

    bool operator==(const Wall&) const = default;
};

/// `count` models at equal steps on a circle about the origin.
struct Ring {
    /// Model asset paths; slot i shows model i modulo their number (required).
    std::vector<std::string> models;
    /// Radius of the circle, metres (required).
    float radius = 0.0f;
    /// Slots round the full circle, before openings remove some (required).
    std::uint32_t count = 0;
    /// Scale of every model (default 1).
    float scale = 1.0f;
    /// Height of every model's base, metres (default 0).
    float elevation = 0.0f;
    /// Added to every model's facing; 0 faces the origin (default 0).
    float facing_offset_degrees = 0.0f;
    /// Bearing of slot 0 (default 0: due east).
    float angle_offset_degrees = 0.0f;
    /// A light carried by every model of the ring (default none).
    std::optional<Light> light{};

    bool operator==(const Ring&) const = default;
};

/// A gap in the wall and in every ring, centred on a bearing.
struct Opening {
    /// Bearing of the gap's middle, degrees (required).
    float angle_degrees = 0.0f;
    /// The gap's full width, degrees (required).
    float width_degrees = 0.0f;

    bool operator==(const Opening&) const = default;
};

/// The arena's round edge.
struct Edge {
    /// The ring wall (default none).
    std::optional<Wall> wall;
    /// Rings of models (default none).
    std::vector<Ring> rings;
    /// Gaps in the wall and the rings (default none).
    std::vector<Opening> openings;

    bool operator==(const Edge&) const = default;
};

/// Reads a `Wall` record (name `Wall` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Wall& out);
/// Reads a `Ring` record (name `Ring` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Ring& out);
/// Reads an `Opening` record (name `Opening` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Opening& out);
/// Reads an `Edge` record (name `Edge` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Edge& out);

/// Reads the parenthesised fields of an `Edge`, its name (if any) already read.
[[nodiscard]] ron::Result<Edge> visit_edge(ron::Reader& reader);
/// Reads a bare `Edge` record: the optional name `Edge`, then its fields.
[[nodiscard]] ron::Result<Edge> read_edge(ron::Reader& reader);

/// Whether the bearing `angle_degrees` lies inside `opening`: strictly nearer its middle
/// than half its width, measured the short way round (so it wraps through 0). A bearing
/// exactly half a width away is outside; an opening of width 0 or NaN holds nothing.
[[nodiscard]] bool inside_opening(float angle_degrees, const Opening& opening) noexcept;

/// Whether the bearing lies inside any of `openings`.
[[nodiscard]] bool inside_openings(float angle_degrees, std::span<const Opening> openings) noexcept;

/// The bearing of slot `slot` of `ring`, degrees: slot × 360 ÷ count + angle_offset_degrees
/// in f32, in that order.
[[nodiscard]] float ring_slot_angle(const Ring& ring, std::uint32_t slot) noexcept;

}  // namespace vornhall::content::scenery
