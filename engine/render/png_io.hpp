#pragma once
// PNG files of RGBA8 images (screenshots, reference images in tests).

#include <expected>
#include <filesystem>
#include <span>
#include <string>

#include "engine/render/image.hpp"

namespace vornhall::render {

/// Writes level 0 of an RGBA8 image as a PNG file.
[[nodiscard]] std::expected<void, std::string> write_png(const std::filesystem::path& path,
                                                         const Image& image);

/// Reads a PNG file as an RGBA8 sRGB image (one level).
[[nodiscard]] std::expected<Image, std::string> read_png(const std::filesystem::path& path);

/// Decodes PNG bytes as an RGBA8 sRGB image (one level).
[[nodiscard]] std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace vornhall::render
