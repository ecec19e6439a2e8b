#pragma once
// Mip-mapped textures: full mip chains for 8-bit RGBA images and Lanczos down-sizing, both in
// linear light with premultiplied alpha so that transparent pixels' colours never bleed in.
// All functions are pure and may run on any thread; the shared sRGB tables are built once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/asset/image.hpp"

namespace vornhall::wc3 {

using asset::AssetUsage;
using asset::Image;
using asset::PixelFormat;
using asset::Sampler;
using asset::TextureDimension;

/// The sRGB conversion tables shared by every mip and resample operation.
struct SrgbTables {
    std::array<float, 256> to_linear{};         ///< sRGB byte to linear light in 0..1
    std::array<std::uint8_t, 16385> to_srgb{};  ///< linear light i/16384 to an sRGB byte
};

/// The process-wide tables; the first caller builds them, later callers only read.
[[nodiscard]] const SrgbTables& srgb_tables();

/// Adds every smaller level to a single-level 8-bit RGBA 2D image of one layer, in place.
/// Leaves every other image (other formats, several levels or layers, 1x1, a byte count other
/// than width x height x 4) unchanged. Cannot fail.
void build_mip_chain(Image& image);

/// One output index of the Lanczos filter: weight j applies to source index start + j.
struct LanczosTaps {
    std::size_t start = 0;
    std::vector<float> weights;
};

/// Lanczos-3 weights for down-sizing `source` samples to `target` (at least 1).
[[nodiscard]] std::vector<LanczosTaps> lanczos_weights(std::uint32_t source, std::uint32_t target);

/// A new W x H image of level 0 of `image` (Lanczos-3, separable); nothing for a size of 0, a
/// size above the source's, another pixel format or too few pixel bytes.
[[nodiscard]] std::optional<Image> resample_image(const Image& image, std::uint32_t width,
                                                  std::uint32_t height);

}  // namespace vornhall::wc3
