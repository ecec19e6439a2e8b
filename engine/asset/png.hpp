#pragma once
// PNG decoding and encoding of 8-bit RGBA images through libpng.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/asset/image.hpp"

namespace vornhall::asset {

/// The image-loader settings a texture request carries.
struct ImageLoaderSettings {
    bool is_srgb = true;                  ///< default true: colour channels are sRGB-encoded
    std::optional<Sampler> sampler;       ///< default: none, the renderer's default sampler
    AssetUsage usage = AssetUsage::Both;  ///< default: main and render world
};

/// Largest width or height a decoded image may have.
inline constexpr std::uint32_t max_image_side = 16384;

/// Decodes a PNG file into a single-level 8-bit RGBA 2D image (any PNG colour type or depth is
/// converted); the error is the decoder's text.
[[nodiscard]] std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> file,
                                                           const ImageLoaderSettings& settings);

/// Encodes level 0 of an 8-bit RGBA image as a PNG file; empty when the image is not one.
[[nodiscard]] std::vector<std::uint8_t> encode_png(const Image& image);

}  // namespace vornhall::asset
