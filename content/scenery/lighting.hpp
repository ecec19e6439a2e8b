#pragma once
// How an arena is lit: the `Lighting` of a scenery (one sun, one ambient light, an
// optional fog) and the `Light`, a point light that placed models, edge rings and light
// shafts may carry.
//
// Text forms:
//   lighting: (sun: (color: (1.0, 0.84, 0.62), illuminance: 6000, azimuth_degrees: 340,
//              elevation_degrees: 36), ambient: (brightness: 1100),
//              fog: Some((color: (0.8, 0.84, 0.9), visibility: 800)))
//   light: Some(Light(color: (1.0, 0.7, 0.4), intensity: 60000, flame: Some(1.5)))
// Every field of `Lighting`, `Sun` and `Ambient` has a default and defaults on its own, so
// `lighting: ()` and `lighting: (sun: (), ambient: ())` are the default lighting; a `Fog`
// needs both fields, a `Light` its colour and intensity.
//
// Light colours are display (sRGB-encoded) channels: whoever computes light from them
// decodes each channel to linear light first. Nothing is range-checked while reading.

#include <optional>

#include "engine/ron/reader.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// A point light.
struct Light {
    /// Its colour, sRGB (required).
    Color color;
    /// Luminous power, lumens (required).
    float intensity = 0.0f;
    /// Distance beyond which it lights nothing, metres (default 8).
    float range = 8.0f;
    /// Height above the base of what carries it, metres (default 1).
    float height = 1.0f;
    /// Scale of a burning-fire model shown at a placed model's light (default none: no
    /// fire); shafts ignore it.
    std::optional<float> flame{};

    bool operator==(const Light&) const = default;
};

/// Distance haze.
struct Fog {
    /// Colour of the haze, sRGB (required).
    Color color;
    /// Distance at which 5 % of an object's contrast is left, metres (required).
    float visibility = 0.0f;

    bool operator==(const Fog&) const = default;
};

/// The directional sun light.
struct Sun {
    /// Colour of the sunlight, sRGB (default (1, 1, 1)).
    Color color{1.0f, 1.0f, 1.0f};
    /// How strongly it lights a surface facing it, lux (default 9000).
    float illuminance = 9000.0f;
    /// Where it stands round the arena, degrees counter-clockwise from east (default 304).
    float azimuth_degrees = 304.0f;
    /// How high it stands over the horizon, degrees; 90 overhead (default 54).
    float elevation_degrees = 54.0f;

    bool operator==(const Sun&) const = default;
};

/// The sky's light that reaches every surface, shade included.
struct Ambient {
    /// Its colour, sRGB (default (1, 1, 1)).
    Color color{1.0f, 1.0f, 1.0f};
    /// How bright it makes a white surface, candela a square metre: on the scale of the
    /// sun's illuminance ÷ π (default 600).
    float brightness = 600.0f;

    bool operator==(const Ambient&) const = default;
};

/// The sun, the ambient light and the fog of a scenery.
struct Lighting {
    /// The sun (default the default `Sun`).
    Sun sun;
    /// The ambient light (default the default `Ambient`).
    Ambient ambient;
    /// Distance haze (default none).
    std::optional<Fog> fog;

    bool operator==(const Lighting&) const = default;
};

/// The lighting of a scenery that gives none, and of `lighting: ()`: a white sun of 9000
/// lux at azimuth 304° and elevation 54°, a white ambient light of 600, no fog.
inline constexpr Lighting default_lighting{};

/// Reads a `Light` record (name `Light` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Light& out);
/// Reads a `Fog` record (name `Fog` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Fog& out);
/// Reads a `Sun` record (name `Sun` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Sun& out);
/// Reads an `Ambient` record (name `Ambient` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Ambient& out);
/// Reads a `Lighting` record (name `Lighting` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Lighting& out);

}  // namespace vornhall::content::scenery
