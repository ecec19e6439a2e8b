#pragma once
// The sRGB transfer curve, as the render tests work out what a pixel should read.

#include <algorithm>
#include <cmath>

namespace vornhall::render::test {

/// The linear value of an sRGB-encoded channel in 0..1.
[[nodiscard]] inline float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

/// The sRGB encoding of a linear channel, clamped to 0..1 first.
[[nodiscard]] inline float linear_to_srgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

}  // namespace vornhall::render::test
