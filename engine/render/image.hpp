#pragma once
// The engine's one image type, shared by the asset loaders, texture code and the renderer:
// size, layers, dimension, mip levels, pixel format and the pixel bytes (levels back to back,
// largest first), the sampler it asks for, which world needs its pixels, and whether a camera
// renders into it. The PNG loader makes these, `asset::Assets<Image>` stores them, and the
// renderer uploads RGBA8 2D images from its `RenderWorld::images`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

namespace vornhall::render {

/// Pixel formats the texture code tells apart.
enum class PixelFormat : std::uint8_t {
    Rgba8Unorm,      ///< 8-bit RGBA, linear
    Rgba8UnormSrgb,  ///< 8-bit RGBA, sRGB colour channels, linear alpha
    Rgba16Unorm,     ///< 16-bit RGBA
    Other,           ///< anything else a decoder may deliver
};

/// Dimension of a texture.
enum class TextureDimension : std::uint8_t { D1, D2, D3 };

/// Where an image's pixels are needed (bit flags).
enum class AssetUsage : std::uint8_t {
    MainWorld = 1,
    RenderWorld = 2,
    Both = 3,
};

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

/// An image with its pixel bytes. Level `n` is `max(1, width >> n)` × `max(1, height >> n)`;
/// for 8-bit RGBA each level's rows run top to bottom, 4 bytes a pixel.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth_or_layers = 1;
    TextureDimension dimension = TextureDimension::D2;
    std::uint32_t mip_level_count = 1;
    PixelFormat format = PixelFormat::Rgba8UnormSrgb;
    /// Every level back to back, largest first; absent for GPU-only images.
    std::optional<std::vector<std::uint8_t>> data;
    /// Own sampler; none means the renderer's default sampler.
    std::optional<Sampler> sampler;
    AssetUsage usage = AssetUsage::Both;
    /// Usable as a camera's render target (the renderer then owns its pixels on the GPU).
    bool is_render_target = false;

    bool operator==(const Image&) const = default;

    /// Whether the colour channels are sRGB-encoded.
    [[nodiscard]] bool is_srgb() const { return format == PixelFormat::Rgba8UnormSrgb; }
    /// Whether the format is 8-bit RGBA (linear or sRGB).
    [[nodiscard]] bool is_rgba8() const {
        return format == PixelFormat::Rgba8Unorm || format == PixelFormat::Rgba8UnormSrgb;
    }
    /// Width and height of a mip level (at least 1).
    [[nodiscard]] std::uint32_t level_width(std::uint32_t level) const;
    [[nodiscard]] std::uint32_t level_height(std::uint32_t level) const;
    /// The bytes of one 8-bit RGBA level, empty when the image has no such level.
    [[nodiscard]] std::span<const std::uint8_t> level_bytes(std::uint32_t level) const;
    [[nodiscard]] std::span<std::uint8_t> level_bytes(std::uint32_t level);
};

/// Bytes of one 8-bit RGBA 2D level of a `width`×`height` image.
[[nodiscard]] std::size_t rgba8_level_size(std::uint32_t width, std::uint32_t height,
                                           std::uint32_t level);

/// A `width`×`height` image filled with one colour (bytes), one level.
[[nodiscard]] Image make_solid_image(std::uint32_t width, std::uint32_t height, glm::u8vec4 rgba,
                                     PixelFormat format = PixelFormat::Rgba8UnormSrgb);

/// The 1×1 white image materials use when they have no texture.
[[nodiscard]] Image make_white_image();

/// An empty image of the given size that a camera renders into (sRGB colour).
[[nodiscard]] Image make_render_target_image(std::uint32_t width, std::uint32_t height);

/// Replaces every level below 0 with box-filtered levels down to 1×1 (level 0 must be
/// present). Averages in linear light for sRGB images. Only 8-bit RGBA 2D images.
void generate_mips(Image& image);

/// True when the image is one the renderer can use: an 8-bit RGBA 2D image of one layer whose
/// bytes match its size and level count, or a render target without bytes.
[[nodiscard]] bool is_well_formed(const Image& image);

}  // namespace vornhall::render
