#pragma once
// Per-camera post-processing. A 3D camera with any of these draws its scene into a
// high-dynamic-range buffer of its viewport's size (multisampled with `Msaa`), then bloom,
// colour grading, tonemapping, the vignette and FXAA run in that order into its target. With a
// `ResolutionScale` below 1 all of that happens at the smaller size, and one scaling step at
// the end fills the viewport.
// In the app each is a component on the camera entity: insert it to turn the effect on,
// remove it to turn it off; the renderer frees the buffers a camera no longer needs.
// A post-processed camera always covers its viewport (`ClearKind::None` keeps nothing).

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace vornhall::render {

/// How bloom is added to the picture.
enum class BloomCompositeMode : std::uint8_t {
    /// Mixes the blur in, taking as much light away from the sharp picture as it adds.
    EnergyConserving,
    /// Adds the blur on top.
    Additive,
};

/// Light bleeding around bright areas: the picture is blurred through a chain of halved
/// copies and each level is mixed back with its own weight.
struct Bloom {
    /// Strength of the blur (0 for none).
    float intensity = 0.15f;
    /// Extra weight of the widest blur levels.
    float low_frequency_boost = 0.7f;
    /// How fast that extra weight falls off towards the narrow levels (0..1).
    float low_frequency_boost_curvature = 0.95f;
    /// Fraction of levels, from the narrowest, that contribute (1 for all).
    float high_pass_frequency = 1.0f;
    /// Light below this level does not bloom (0 for none).
    float prefilter_threshold = 0.0f;
    /// Width of the soft knee around the threshold, 0..1.
    float prefilter_threshold_softness = 0.0f;
    BloomCompositeMode composite_mode = BloomCompositeMode::EnergyConserving;
    /// Height in pixels of the largest blur level (others halve down from it).
    std::uint32_t max_mip_dimension = 512;
    /// Stretch of the blur along x and y.
    glm::vec2 scale{1.0f, 1.0f};

    friend bool operator==(const Bloom&, const Bloom&) = default;
};

/// Darkened (or tinted) edges.
struct Vignette {
    /// How strongly the edge colour replaces the picture at the edge (0..1).
    float intensity = 0.3f;
    /// Distance from the centre, relative to the half-diagonal, where the edge colour
    /// reaches full strength.
    float radius = 0.9f;
    /// Power of the falloff: higher keeps the middle clear longer.
    float smoothness = 4.0f;
    /// 1: round in pixels; 0: follows the viewport's shape.
    float roundness = 1.0f;
    /// Centre in viewport fractions from the top left.
    glm::vec2 center{0.5f, 0.5f};
    /// 1: a round vignette still reaches the corners of a wide viewport; 0: it reaches
    /// only as far as on a square one.
    float edge_compensation = 1.0f;
    /// Linear colour of the edge; alpha scales the intensity.
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};

    friend bool operator==(const Vignette&, const Vignette&) = default;
};

/// Global part of the colour grading.
struct ColorGradingGlobal {
    /// Stops: the picture is scaled by 2^exposure.
    float exposure = 0.0f;
    /// White balance: positive is warmer (more red, less blue).
    float temperature = 0.0f;
    /// White balance: positive is more magenta, negative more green.
    float tint = 0.0f;
    /// Hue rotation in radians.
    float hue = 0.0f;
    /// Saturation after tonemapping (1 unchanged, 0 grey).
    float post_saturation = 1.0f;
    /// Luminance levels splitting shadows, midtones and highlights.
    glm::vec2 midtones_range{0.2f, 0.7f};

    friend bool operator==(const ColorGradingGlobal&, const ColorGradingGlobal&) = default;
};

/// One tonal section: saturation, contrast about 18 % grey, then
/// out = (in × gain + lift)^(1 / gamma).
struct ColorGradingSection {
    float saturation = 1.0f;
    float contrast = 1.0f;
    float gamma = 1.0f;
    float gain = 1.0f;
    float lift = 0.0f;

    friend bool operator==(const ColorGradingSection&, const ColorGradingSection&) = default;
};

/// A camera's colour grading (neutral by default).
struct ColorGrading {
    ColorGradingGlobal global;
    ColorGradingSection shadows;
    ColorGradingSection midtones;
    ColorGradingSection highlights;

    friend bool operator==(const ColorGrading&, const ColorGrading&) = default;
};

/// Fast approximate anti-aliasing on the finished picture.
struct Fxaa {
    /// Smallest local contrast that counts as an edge (default 0.125).
    float edge_threshold = 0.125f;
    /// Contrast below this in dark areas is ignored (default 0.0312).
    float edge_threshold_min = 0.0312f;

    friend bool operator==(const Fxaa&, const Fxaa&) = default;
};

/// Quality presets of morphological anti-aliasing.
enum class SmaaPreset : std::uint8_t { Low, Medium, High, Ultra };

/// Morphological anti-aliasing. This renderer has no SMAA lookup textures, so a camera
/// asking for it gets FXAA with default settings instead.
struct Smaa {
    SmaaPreset preset = SmaaPreset::High;

    friend bool operator==(const Smaa&, const Smaa&) = default;
};

/// Multisampling of a camera's scene: 1 (off) or 4 samples; any count above 1 gives 4.
struct Msaa {
    std::uint32_t samples = 4;

    friend bool operator==(const Msaa&, const Msaa&) = default;
};

/// Draws the camera's 3D world at a fraction of its viewport's size in each direction: the
/// scene, the bloom chain, the grading and the anti-aliasing all run at that size, and one
/// filtered scaling step at the end fills the viewport. The viewport itself, and so picking and
/// what the interface draws over it, stay as they are. Clamped to 0.25..1 (1: full size).
struct ResolutionScale {
    float scale = 1.0f;

    friend bool operator==(const ResolutionScale&, const ResolutionScale&) = default;
};

}  // namespace vornhall::render
