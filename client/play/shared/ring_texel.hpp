#pragma once
// The ring that marks units and places on the ground, as a pure function of a texel's place:
// an opaque band between 0.68 and 0.88 of the half-width, white at its soft edges and grey
// inside with twelve dark ticks, a faint disc inside it and a glow fading out beyond it. The
// target marker, the ground rings and the target circle draw their images with it, so every
// ring of the program looks alike.

#include <cstdint>
#include <utility>
#include <vector>

namespace vornhall::play {

/// (brightness, alpha), both 0 to 1, of the ring at the normalised radius `d` (1 = half the
/// image's width) and angle `a` (radians, atan2 of the texel's offset from the centre).
/// Single precision. Every ring image of the program is drawn with it.
[[nodiscard]] std::pair<float, float> ring_shade(float d, float a) noexcept;

/// The ring's texel for the target marker's image: `ring_shade` of `r` and `theta`.
[[nodiscard]] inline std::pair<float, float> target_ring_texel(float r, float theta) noexcept {
    return ring_shade(r, theta);
}

/// The ring as grey RGBA bytes of a square image `side` texels wide, row 0 at the top: each
/// texel sampled at its centre, channels round(255 × value) clamped to 0..255.
[[nodiscard]] std::vector<std::uint8_t> ring_image_bytes(std::uint32_t side);

}  // namespace vornhall::play
