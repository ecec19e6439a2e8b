#pragma once
// CPU images: RGBA8 pixels in sRGB or linear encoding, an optional CPU-built mip chain
// uploaded as given, and the sampler each image asks for.

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

namespace vornhall::render {

/// How a colour channel's bytes are to be read.
enum class ColorSpace : std::uint8_t { Srgb, Linear };

/// Texel filter.
enum class FilterMode : std::uint8_t { Nearest, Linear };

/// What sampling outside 0..1 reads.
enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat };

/// How an image is sampled.
struct Sampler {
    /// Default Linear.
    FilterMode mag_filter = FilterMode::Linear;
    /// Default Linear.
    FilterMode min_filter = FilterMode::Linear;
    /// Filter between mip levels (default Linear; unused without mips).
    FilterMode mipmap_filter = FilterMode::Linear;
    /// Default Repeat.
    AddressMode address_u = AddressMode::Repeat;
    AddressMode address_v = AddressMode::Repeat;
    /// Maximum anisotropy, 1 for none (default 1).
    float anisotropy = 1.0f;

    friend bool operator==(const Sampler&, const Sampler&) = default;
};

/// An RGBA8 image. `mips[0]` is the full image; each further level halves the size
/// (at least 1) and must hold exactly that level's bytes.
struct Image {
    int width = 0;
    int height = 0;
    ColorSpace color_space = ColorSpace::Srgb;
    /// Level 0 first; RGBA8 rows top to bottom.
    std::vector<std::vector<std::uint8_t>> mips;
    /// Own sampler; none means the renderer's default sampler.
    std::optional<Sampler> sampler;
    /// Usable as a camera's render target (the renderer then owns its pixels on the GPU).
    bool is_render_target = false;
};

/// A `width`×`height` image filled with one colour (bytes), no mips.
[[nodiscard]] Image make_solid_image(int width, int height, glm::u8vec4 rgba,
                                     ColorSpace color_space = ColorSpace::Srgb);

/// The 1×1 white image materials use when they have no texture.
[[nodiscard]] Image make_white_image();

/// An empty image of the given size that a camera renders into (sRGB colour).
[[nodiscard]] Image make_render_target_image(int width, int height);

/// Appends box-filtered mip levels down to 1×1 (level 0 must be present).
/// Averages in linear light for sRGB images.
void generate_mips(Image& image);

/// True when the image's sizes and byte counts are consistent.
[[nodiscard]] bool is_well_formed(const Image& image);

}  // namespace vornhall::render
