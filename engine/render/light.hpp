#pragma once
// Lights in physical units: a directional light (lux) with an optional shadow map,
// point lights (lumens) with a range, ambient light (cd/m²) and distance fog.

#include <cstdint>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_layers.hpp"

namespace vornhall::render {

namespace lux {
inline constexpr float direct_sunlight = 100000.0f;
inline constexpr float full_daylight = 20000.0f;
inline constexpr float ambient_daylight = 10000.0f;
inline constexpr float overcast_day = 1000.0f;
}  // namespace lux

/// The sun: parallel light from one direction.
struct DirectionalLight {
    /// Linear colour (default white).
    glm::vec3 color{1.0f};
    /// Lux on a surface facing the light (default 10000, ambient daylight).
    float illuminance = lux::ambient_daylight;
    /// Direction the light travels (default straight down, slightly tilted).
    glm::vec3 direction{-0.3f, -1.0f, -0.2f};
    /// Default false.
    bool shadows_enabled = false;
    /// World units towards the light a receiver is moved before the shadow test (default 0.02).
    float shadow_depth_bias = 0.02f;
    /// Shadow-map texels along the normal a receiver is moved (default 1.8).
    float shadow_normal_bias = 1.8f;
    /// Shadows reach this far from the camera (default 40 m).
    float shadow_distance = 40.0f;
    /// Shadow-map width and height in texels (default 2048).
    int shadow_map_size = 2048;
    /// The cameras it lights: those that see one of these layers. Set directly in a render
    /// world it defaults to all; the extraction gives a light entity its render layers
    /// (its own or inherited, else layer 0).
    RenderLayers layers{0xFFFFFFFFu};
};

/// A light radiating from a point.
struct PointLight {
    glm::vec3 position{0.0f};
    /// Linear colour (default white).
    glm::vec3 color{1.0f};
    /// Luminous power in lumens (default 100000).
    float intensity = 100000.0f;
    /// Distance at which the light fades to nothing (default 20).
    float range = 20.0f;
    /// The cameras it lights, as `DirectionalLight::layers`.
    RenderLayers layers{0xFFFFFFFFu};
};

/// Light from everywhere.
struct AmbientLight {
    /// Linear colour (default white).
    glm::vec3 color{1.0f};
    /// Luminance in cd/m² (default 80).
    float brightness = 80.0f;
    /// Whether it also lights surfaces that carry a lightmap, on top of the lightmap
    /// (default false: a lightmap replaces the ambient light).
    bool lights_lightmapped = false;
};

/// How fog thickens with distance.
enum class FogFalloffKind : std::uint8_t { Linear, ExponentialSquared };

/// Distance fog of one camera.
struct DistanceFog {
    /// Linear colour; alpha scales the fog's strength (default light grey, 1).
    glm::vec4 color{0.6f, 0.65f, 0.7f, 1.0f};
    /// Colour looking towards the directional light (alpha 0 turns it off; default off).
    glm::vec4 directional_light_color{0.0f};
    /// Sharpness of the directional glow (default 8).
    float directional_light_exponent = 8.0f;
    FogFalloffKind falloff = FogFalloffKind::Linear;
    /// Linear: fog starts here (default 20 m) and is full at `end` (default 100 m).
    float start = 20.0f;
    float end = 100.0f;
    /// Exponential squared: visibility = exp(−(distance × density)²) (default 0.02).
    float density = 0.02f;
};

}  // namespace vornhall::render
