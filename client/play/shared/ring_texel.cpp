/*
 * Computes the ring as a formula over radius and angle and rasterises it into bytes.
 * `ring_image_bytes` turns each texel's centre into polar coordinates, asks `ring_shade` for
 * brightness and alpha, and quantises both with `byte_of`. No state is kept, so equal sides give
 * equal bytes, and a side of 0 gives an empty vector.
 */
#include "client/play/shared/ring_texel.hpp"

#include <algorithm>
#include <cmath>

namespace vornhall::play {
namespace {

/// The cubic smoothstep of `w` clamped to 0..1.
float smooth(float w) noexcept;
std::uint8_t byte_of(float value) noexcept;

}  // namespace

std::pair<float, float> ring_shade(float r, float theta) noexcept {
    float glow = 0.0f;
    // The glow starts at 0.55 and falls quadratically: at r = 0.94, t is 0.5 and the glow 0.1375.
    // From r = 1 on it is 0, which leaves the corners transparent.
    if (r > 0.88f) {
        const float t = std::max(0.0f, 1.0f - (r - 0.88f) / 0.12f);
        glow = 0.55f * t * t;
    }
    // One smoothstep rises over 0.668 to 0.692 and the other falls over 0.868 to 0.892, so the
    // band is half opaque at 0.68 and 0.88.
    const float band = smooth((r - 0.668f) / 0.024f) * (1.0f - smooth((r - 0.868f) / 0.024f));
    const float inner = r < 0.68f ? 0.14f : 0.0f;
    // Measures the distance to the nearer edge, so the ticks reach full strength only between
    // 0.715 and 0.845.
    const float core = smooth(std::max(std::min(r - 0.68f, 0.88f - r), 0.0f) / 0.035f);
    float k = std::fmod(theta / 6.2831855f * 12.0f, 1.0f);
    // `atan2` gives negative angles for half the image and `fmod` keeps the sign: -0.25 must
    // become 0.75, or that whole half would count as tick.
    if (k < 0.0f) {
        k += 1.0f;
    }
    const float tick = k < 0.06f ? 0.35f : 0.72f;
    const float alpha = band + (1.0f - band) * std::max(glow, inner);
    const float brightness = band * (core * tick + (1.0f - core)) + (1.0f - band);
    return {brightness, alpha};
}

std::vector<std::uint8_t> ring_image_bytes(std::uint32_t side) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{side} * side * 4);
    const float half = static_cast<float>(side) / 2.0f;
    for (std::uint32_t row = 0; row < side; ++row) {
        for (std::uint32_t column = 0; column < side; ++column) {
            const float x = static_cast<float>(column) + 0.5f - half;
            const float y = static_cast<float>(row) + 0.5f - half;
            const auto [brightness, alpha] =
                ring_shade(std::sqrt(x * x + y * y) / half, std::atan2(y, x));
            const std::uint8_t grey = byte_of(brightness);
            bytes.insert(bytes.end(), {grey, grey, grey, byte_of(alpha)});
        }
    }
    return bytes;
}

namespace {

std::uint8_t byte_of(float value) noexcept {
    // The clamp has to come before the cast, since converting a float outside the byte's range is
    // undefined.
    return static_cast<std::uint8_t>(std::clamp(std::round(value * 255.0f), 0.0f, 255.0f));
}

float smooth(float w) noexcept {
    const float c = std::clamp(w, 0.0f, 1.0f);
    return c * c * (3.0f - 2.0f * c);
}

}  // namespace

}  // namespace vornhall::play
