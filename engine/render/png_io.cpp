/*
 * Converts RGBA8 images to and from PNG with libpng's simplified API, returning failures as text.
 * `read_png` loads the whole file and passes it to `decode_png`, which walks the chunk lengths
 * before libpng sees the bytes and checks the dimensions before allocating pixels.
 */
#include "engine/render/png_io.hpp"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <png.h>

namespace vornhall::render {

std::expected<void, std::string> write_png(const std::filesystem::path& path, const Image& image) {
    if (!image.data || !is_well_formed(image)) {
        return std::unexpected(
            fmt::format("can't write {}: the image has no valid pixels", path.string()));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The 0 after the pixels is the row stride, meaning tightly packed rows; a result of 0 means
    // failure.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.level_bytes(0).data(), 0, nullptr) ==
        0) {
        std::string error = fmt::format("can't write {}: {}", path.string(), png.message);
        png_image_free(&png);
        return std::unexpected(error);
    }
    return {};
}

std::expected<void, std::string> check_png_chunks(std::span<const std::uint8_t> bytes) {
    // NOTE: the signature, then chunks of a 4-byte length, a 4-byte type, the data and a 4-byte
    // check value.
    constexpr std::size_t signature = 8;
    std::size_t at = signature;
    // Input too short for one chunk header skips the loop and passes; libpng then rejects it.
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = (std::uint32_t{bytes[at]} << 24) |
                                     (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        const std::size_t left = bytes.size() - at - 8;
        // Testing `length > left` first keeps the unsigned subtraction from wrapping. In a 33-byte
        // file with one chunk of length 13, left is 33 - 8 - 8 = 17, and 17 - 13 = 4 just holds
        // the check value; `at` then moves by 25 to 33 and the loop ends.
        if (length > left || left - length < 4) {
            return std::unexpected(std::string("a PNG chunk runs past the end of the file"));
        }
        at += 12 + std::size_t{length};
    }
    return {};
}

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> bytes) {
    if (auto checked = check_png_chunks(bytes); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
        return std::unexpected(fmt::format("not a PNG image: {}", png.message));
    }
    // Set after the header is read, because that call fills in the file's own format. From here
    // libpng converts grey, palette or 16-bit input to 8-bit RGBA.
    png.format = PNG_FORMAT_RGBA;
    // NOTE: refuse absurd sizes before allocating for them.
    if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
        png_image_free(&png);
        return std::unexpected(
            fmt::format("PNG image of {}x{} is out of range", png.width, png.height));
    }
    Image image;
    image.width = png.width;
    image.height = png.height;
    // At the largest accepted size this is 16384 × 16384 × 4 = 2^30 bytes, which still fits 32-bit
    // arithmetic.
    image.data.emplace(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.data->data(), 0, nullptr) == 0) {
        std::string error = fmt::format("PNG image is damaged: {}", png.message);
        png_image_free(&png);
        return std::unexpected(error);
    }
    return image;
}

std::expected<Image, std::string> read_png(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::unexpected(fmt::format("can't open {}", path.string()));
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // gives no bytes and fails in `decode_png`.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    std::expected<Image, std::string> image = decode_png(bytes);
    if (!image) {
        // Adds the path, which `decode_png` doesn't know.
        return std::unexpected(fmt::format("{}: {}", path.string(), image.error()));
    }
    return image;
}

}  // namespace vornhall::render
