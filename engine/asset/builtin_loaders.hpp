#pragma once
// The loaders `AssetPlugin` registers: PNG images ("png" → `Image`), fonts ("ttf", "otf" →
// `FontBytes`, whose bytes the UI layer takes over without copying) and raw bytes (any file
// requested as `RawBytes`).

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/image.hpp"
#include "engine/asset/loader.hpp"
#include "engine/asset/png.hpp"
#include "engine/asset/source.hpp"

namespace vornhall::asset {

/// A font file's bytes, shared: copies of a `FontBytes` share one buffer.
struct FontBytes {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

/// A whole file's bytes, shared.
struct RawBytes {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

/// Reads a PNG as a single-level 8-bit RGBA image with the request's settings.
[[nodiscard]] std::expected<Image, std::string> load_png_image(Reader& reader,
                                                               const ImageLoaderSettings& settings,
                                                               LoadContext& context);
/// Reads a TrueType or OpenType font (refuses files without a font signature).
[[nodiscard]] std::expected<FontBytes, std::string> load_font_bytes(Reader& reader,
                                                                    const NoSettings& settings,
                                                                    LoadContext& context);
/// Reads any file whole.
[[nodiscard]] std::expected<RawBytes, std::string> load_raw_bytes(Reader& reader,
                                                                  const NoSettings& settings,
                                                                  LoadContext& context);

}  // namespace vornhall::asset
