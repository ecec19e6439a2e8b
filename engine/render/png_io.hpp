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

/// Refuses PNG bytes with a chunk that claims more bytes than the file has left ("a PNG chunk
/// runs past the end of the file"): the decoder would reserve the claimed size before reading.
/// Anything else is left for the decoder to judge.
[[nodiscard]] std::expected<void, std::string> check_png_chunks(
    std::span<const std::uint8_t> bytes);

/// Decodes PNG bytes as an RGBA8 sRGB image (one level).
[[nodiscard]] std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace vornhall::render
