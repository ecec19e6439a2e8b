#pragma once
// UI colours: sRGB with straight alpha, 0 to 1, as style sheets give them. The draw step
// converts them to linear light.

#include <cmath>
#include <cstdint>

#include <glm/vec4.hpp>

namespace vornhall::ui {

/// An sRGB colour with straight alpha.
using Color = glm::vec4;

/// An sRGB colour from 0..1 channels.
[[nodiscard]] constexpr Color srgba(float r, float g, float b, float a = 1.0f) noexcept {
    return Color(r, g, b, a);
}

/// An sRGB colour from 0xRRGGBB and an alpha.
[[nodiscard]] constexpr Color hex(std::uint32_t rgb, float a = 1.0f) noexcept {
    return Color(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(rgb & 0xFF) / 255.0f, a);
}

/// Fully transparent.
inline constexpr Color transparent{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};

/// One sRGB channel in linear light.
[[nodiscard]] inline float srgb_to_linear(float c) noexcept {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
/// One linear channel in sRGB.
[[nodiscard]] inline float linear_to_srgb(float c) noexcept {
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
/// The colour in linear light (alpha unchanged).
[[nodiscard]] inline glm::vec4 to_linear(Color c) noexcept {
    return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}

}  // namespace vornhall::ui
