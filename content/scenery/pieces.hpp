#pragma once
// Set pieces a scenery adds to an arena, each a list of the `Scenery`: sharpened spikes,
// level tubes with an optional collar, decals laid over shapes, pools of (animated) water,
// slanting shafts of light, railings of posts and solid ledges along lines.
//
// Text forms:
//   Spike(position: (3, -2), elevation: 4.7, length: 4.5, radius: 0.4, point: 1.2,
//         lean_degrees: 14, facing_degrees: -135, texture: "log.dds")
//   Tube(from: (0, 30), to: (0, 24), elevation: 3.5, radius: 3.5, texture: "pipe.dds",
//        rim: Some(Rim(width: 0.5, depth: 6.6, texture: "brick.dds")))
//   Decal(shape: Circle(center: (0, 0), radius: 3), texture: "rune.dds")
//   Pool(shape: Circle(center: (2.45, 24.6), radius: 3.8), surface: -0.25, depth: 1.4,
//        texture: "water00.dds", frames: 45)
//   Shaft(at: (2.45, 24.6), azimuth_degrees: 264.3, elevation_degrees: 78, length: 18,
//         radius: 2.8, color: (0.62, 0.78, 1.0))
//   Railing(points: [(0, 31), (10, 29)], height: 1, spacing: 0.45, color: (0.1, 0.1, 0.11))
//   Ledge(points: [(0, 31), (10, 29)], width: 2.5, bottom: 10, top: 11, surface: ())
// The fields without a default below are required. Whole numbers (`frames`, `motes`) are
// unsigned 32-bit: a fraction or a negative number fails while reading. Nothing else is
// range-checked here: a spike's point as long as the spike, 0 frames or 300 motes read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/scenery/lighting.hpp"
#include "content/scenery/surface.hpp"
#include "content/zizor/shape.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// A sharpened post: it keeps its radius for `length` − `point` metres, then narrows to
/// the tip.
struct Spike {
    /// Where its foot stands, metres (required).
    Vec2 position{};
    /// Height of the foot above the ground, metres (default 0).
    float elevation = 0.0f;
    /// Foot to tip, metres (required).
    float length = 0.0f;
    /// The post's radius, metres (required).
    float radius = 0.0f;
    /// Length of the sharpened end, metres (required).
    float point = 0.0f;
    /// Tilt away from upright, degrees (default 0).
    float lean_degrees = 0.0f;
    /// Direction it leans toward, degrees counter-clockwise from east (default 0).
    float facing_degrees = 0.0f;
    /// Asset path of its texture (required).
    std::string texture;

    bool operator==(const Spike&) const = default;
};

/// A level tube along its axis from `from` to `to`.
struct Tube {
    /// One end of the axis, metres (required).
    Vec2 from;
    /// The other end, where the rim is (required).
    Vec2 to;
    /// Height of the axis, metres (required).
    float elevation = 0.0f;
    /// The tube's radius, metres (required).
    float radius = 0.0f;
    /// Asset path of the texture lining it (required).
    std::string texture;
    /// A collar round the `to` end (default none).
    std::optional<Rim> rim;

    bool operator==(const Tube&) const = default;
};

/// A texture laid flat over a shape.
struct Decal {
    /// Where it lies (required).
    Shape shape;
    /// Height of the surface it lies on, metres (default 0).
    float elevation = 0.0f;
    /// 0 covers the whole shape; above 0, only a strip this wide inside its outline,
    /// metres (default 0).
    float band = 0.0f;
    /// Asset path of its texture (required).
    std::string texture;
    /// Multiplies the texture's colour (default (1, 1, 1)).
    Color tint{1.0f, 1.0f, 1.0f};

    bool operator==(const Decal&) const = default;
};

/// Water filling a shape.
struct Pool {
    /// The water's outline (required).
    Shape shape;
    /// Height of the water's surface, metres; may lie below the ground (default 0).
    float surface = 0.0f;
    /// Depth below the surface, metres (required).
    float depth = 0.0f;
    /// Asset path of the texture; with several frames the path of frame 0, ending
    /// "00.dds" (required).
    std::string texture;
    /// How many textures the water's animation steps through (default 1).
    std::uint32_t frames = 1;
    /// Multiplies the texture's colour (default (1, 1, 1)).
    Color tint{1.0f, 1.0f, 1.0f};
    /// How opaque the surface is, 0 to 1 (default 0.8).
    float opacity = 0.8f;

    bool operator==(const Pool&) const = default;
};

/// A glowing beam rising from a foot toward the sky, widening as it goes. Its axis runs
/// from (at, elevation) along (cos e · cos a, cos e · sin a, sin e), a the azimuth and e
/// the elevation angle, for `length` metres.
struct Shaft {
    /// Its foot, metres (required).
    Vec2 at;
    /// Height of the foot, metres (default 0).
    float elevation = 0.0f;
    /// Direction it leans away from its foot, degrees counter-clockwise from east (required).
    float azimuth_degrees = 0.0f;
    /// Its angle over the horizon, degrees (required).
    float elevation_degrees = 0.0f;
    /// How far it reaches, metres (required).
    float length = 0.0f;
    /// Its radius at the foot, metres (required).
    float radius = 0.0f;
    /// Radius at the far end over radius at the foot (default 1.6).
    float spread = 1.6f;
    /// Colour of its glow (required).
    Color color;
    /// How strongly it glows, 0 to 1 (default 0.5).
    float strength = 0.5f;
    /// A point light with it (default none).
    std::optional<Light> light;
    /// Dust motes drifting in it (default 24).
    std::uint32_t motes = 24;

    bool operator==(const Shaft&) const = default;
};

/// Posts and rails along an open line.
struct Railing {
    /// The line, first to last, metres (required).
    std::vector<Vec2> points;
    /// Height of its foot, metres (default 0).
    float elevation = 0.0f;
    /// Height of its top above the foot, metres (required).
    float height = 0.0f;
    /// Distance between neighbouring posts, metres (required).
    float spacing = 0.0f;
    /// Colour of posts and rails (required).
    Color color;

    bool operator==(const Railing&) const = default;
};

/// A solid strip along a line, between a bottom and a top height.
struct Ledge {
    /// The centre line, metres; at least four points ending within 0.0001 m of the first
    /// make a closed loop (required).
    std::vector<Vec2> points;
    /// Width, half on each side of the line, metres (required).
    float width = 0.0f;
    /// Height of its lower edge, metres (required).
    float bottom = 0.0f;
    /// Height of its top face, metres (required).
    float top = 0.0f;
    /// Its faces (required).
    Surface surface;

    bool operator==(const Ledge&) const = default;
};

/// Reads a `Spike` record (name `Spike` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Spike& out);
/// Reads a `Tube` record (name `Tube` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Tube& out);
/// Reads a `Decal` record (name `Decal` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Decal& out);
/// Reads a `Pool` record (name `Pool` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Pool& out);
/// Reads a `Shaft` record (name `Shaft` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Shaft& out);
/// Reads a `Railing` record (name `Railing` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Railing& out);
/// Reads a `Ledge` record (name `Ledge` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Ledge& out);

}  // namespace vornhall::content::scenery
