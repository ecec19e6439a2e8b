#pragma once
// What lies around and above an arena: the outskirts that carry the ground on to the
// horizon (rolling hills and a ridge, or a crater), groups of models strewn over a ring of
// that land, the sky dome, the picture's colour grade and the team colour of the
// scenery's own models.
//
// Text forms:
//   outskirts: Some(Outskirts(tile: "rock", extent: 90, hill_height: 0, hill_rise: 10,
//       hill_size: 30, crater: Some(Crater(floor: 22, rim: 45, height: 38))))
//   scatter: [Scatter(models: ["tuft_a.mdx", "tuft_b.mdx"], count: 160, inner: 32.5,
//       outer: 140, clear: 2, scale: (0.9, 1.6), seed: 1,
//       keep_out: [KeepOut(center: (0, 62), radius: 20)])]
//   sky: Some(Sky(texture: "lordaeronsummersky.dds")), grade: Some(Grade(saturation: 1.1))
// `Grade` is all defaults (the neutral grade); a `Sky` needs its texture; `Outskirts` its
// tile, extent and three hill numbers; a `Crater` its floor, rim and height (the walls
// default to `Cliffs`); a `Scatter` its models, count, ring and scale; a `KeepOut` both
// fields. `count` and `seed` are unsigned 32-bit: fractions and negatives fail while
// reading. Nothing is range-checked here.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/zizor/outskirts.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

// --- Grade and sky ---

/// The colour grade of the picture; every default leaves the picture as it is.
struct Grade {
    /// Exposure shift (default 0).
    float exposure = 0.0f;
    /// White balance: positive warms, negative cools (default 0).
    float temperature = 0.0f;
    /// White balance across green and magenta: negative turns green (default 0).
    float tint = 0.0f;
    /// Colour saturation factor (default 1).
    float saturation = 1.0f;
    /// Contrast factor (default 1).
    float contrast = 1.0f;
    /// Adjustment of the dark tones (default 0).
    float shadows = 0.0f;
    /// Factor of the bright tones (default 1).
    float highlights = 1.0f;

    bool operator==(const Grade&) const = default;
};

/// The sky dome's image.
struct Sky {
    /// Asset path of the sky's texture (required).
    std::string texture;
    /// Multiplies the image's colour (default (1, 1, 1)).
    Color tint{1.0f, 1.0f, 1.0f};

    bool operator==(const Sky&) const = default;
};

// --- Outskirts ---

/// A crater round the arena in place of hills: a flat floor, walls, a raised rim.
struct Crater {
    /// Radius of the flat floor about the origin, metres (required).
    float floor = 0.0f;
    /// Radius of the rim, metres (required).
    float rim = 0.0f;
    /// Height of the rim above the floor, metres (required).
    float height = 0.0f;
    /// How the walls rise (default `Cliffs`).
    CraterWalls walls = CraterWalls::Cliffs;

    bool operator==(const Crater&) const = default;
};

/// The land beyond the painted square, out to the horizon.
struct Outskirts {
    /// Id of the scenery tile covering it (required).
    std::string tile;
    /// Half the side of the outskirts square, metres (required).
    float extent = 0.0f;
    /// Height of the hills, metres; without a crater only (required).
    float hill_height = 0.0f;
    /// Distance over which the ground rises from the painted edge to the hills, metres;
    /// without a crater only (required).
    float hill_rise = 0.0f;
    /// Size of the ground's undulation, of hills or crater walls, metres (required).
    float hill_size = 0.0f;
    /// Height of the ridge along the outer edge, metres (default 0).
    float ridge_height = 0.0f;
    /// Width of that ridge, metres (default 1).
    float ridge_width = 1.0f;
    /// When present, the ground forms this crater instead of hills and ridge (default none).
    std::optional<Crater> crater;

    bool operator==(const Outskirts&) const = default;
};

// --- Scatter ---

/// A circle that a scatter group keeps clear of.
struct KeepOut {
    /// Its centre, metres (required).
    Vec2 center;
    /// Its radius, metres (required).
    float radius = 0.0f;

    bool operator==(const KeepOut&) const = default;
};

/// A group of models strewn at random over a ring about the arena's origin.
struct Scatter {
    /// Asset paths of the models; each one placed is one of them (required).
    std::vector<std::string> models;
    /// How many to place (required).
    std::uint32_t count = 0;
    /// Inner radius of the ring, metres (required).
    float inner = 0.0f;
    /// Outer radius of the ring, metres (required).
    float outer = 0.0f;
    /// Clearance every model keeps from the arena's area and rooms, metres (default 0).
    float clear = 0.0f;
    /// Circles where none stands (default none).
    std::vector<KeepOut> keep_out;
    /// Range of the models' uniform scale, smallest (x) to largest (y) (required).
    Vec2 scale;
    /// Seed of the placement: the same text always places the same (default 0).
    std::uint32_t seed = 0;

    bool operator==(const Scatter&) const = default;
};

/// The team colour of a scenery that gives none, sRGB.
inline constexpr Color default_team_color{0.25f, 0.25f, 0.28f};

/// Reads a `Grade` record (name `Grade` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Grade& out);
/// Reads a `Sky` record (name `Sky` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Sky& out);
/// Reads a `Crater` record (name `Crater` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Crater& out);
/// Reads an `Outskirts` record (name `Outskirts` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Outskirts& out);
/// Reads a `KeepOut` record (name `KeepOut` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, KeepOut& out);
/// Reads a `Scatter` record (name `Scatter` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Scatter& out);

}  // namespace vornhall::content::scenery
