#pragma once
// The image as the texture code sees it: size, layers, dimension, mip levels, pixel format and
// the pixel bytes (levels back to back, largest first), plus what the renderer needs to sample it.
// TODO: use the engine's image type once the render service provides one.

#include <cstdint>
#include <optional>
#include <vector>

namespace vornhall::wc3 {

/// Pixel formats the texture code tells apart.
enum class PixelFormat : std::uint8_t {
    Rgba8Unorm,      ///< 8-bit RGBA, linear
    Rgba8UnormSrgb,  ///< 8-bit RGBA, sRGB colour channels, linear alpha
    Rgba16Unorm,     ///< 16-bit RGBA
    Other,           ///< anything else the decoder may deliver
};

/// Dimension of a texture.
enum class TextureDimension : std::uint8_t { D1, D2, D3 };

/// Where an image's pixels are needed (bit flags).
enum class AssetUsage : std::uint8_t {
    MainWorld = 1,
    RenderWorld = 2,
    Both = 3,
};

/// How the renderer samples an image.
struct SamplerDescription {
    bool repeat_u = false;  ///< default false: clamp to edge
    bool repeat_v = false;  ///< default false: clamp to edge
    bool linear = true;     ///< default true: linear filtering and mip blending
    bool operator==(const SamplerDescription&) const = default;
};

/// An image with its pixel bytes.
struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth_or_layers = 1;
    TextureDimension dimension = TextureDimension::D2;
    std::uint32_t mip_level_count = 1;
    PixelFormat format = PixelFormat::Rgba8UnormSrgb;
    std::optional<std::vector<std::uint8_t>> data;  ///< absent for GPU-only images
    SamplerDescription sampler;
    AssetUsage usage = AssetUsage::Both;
    bool operator==(const Image&) const = default;
};

}  // namespace vornhall::wc3
