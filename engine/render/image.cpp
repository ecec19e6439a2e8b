/*
 * Handles the CPU side of 8-bit RGBA images: building them, finding mip levels in their data,
 * generating those levels and checking the whole. Levels lie back to back from the largest down,
 * and the size and offset helpers define that layout for the rest. `generate_mips` appends levels
 * in it, `level_bytes` reads them back, and `is_well_formed` demands a data size that matches it
 * exactly.
 */
#include "engine/render/image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vornhall::render {
namespace {

// Decoding takes only 256 possible bytes, so the powers are computed once, on the first call, and
// looked up afterwards.
const std::array<float, 256>& srgb_to_linear_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 255.0f;
            values[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return values;
    }();
    return table;
}

// The clamp keeps the result within a byte. Linear 0.5 encodes to about 0.7354, which rounds to
// 188.
std::uint8_t linear_to_srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

/// One side of a mip level: halved per level, at least 1.
std::uint32_t level_side(std::uint32_t side, std::uint32_t level) {
    // Shifting a 32-bit value by 32 or more is undefined, hence the test. A side of 300 gives 75
    // at level 2 and, from level 9 on, 1.
    return level >= 32 ? 1 : std::max<std::uint32_t>(1, side >> level);
}

/// Byte offset of a level inside an 8-bit RGBA 2D image's data.
std::size_t level_offset(std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    std::size_t offset = 0;
    for (std::uint32_t l = 0; l < level; ++l) {
        // For a 4x4 image, level 2 starts after 64 + 16 = 80 bytes.
        offset += rgba8_level_size(width, height, l);
    }
    return offset;
}

}  // namespace

std::uint32_t Image::level_width(std::uint32_t level) const { return level_side(width, level); }

std::uint32_t Image::level_height(std::uint32_t level) const {
    return level_side(height, level);
}

// Returns an empty span for missing data, another pixel format, a level past the count or data too
// short to hold the level, so callers can test for emptiness.
std::span<const std::uint8_t> Image::level_bytes(std::uint32_t level) const {
    if (!data || !is_rgba8() || level >= mip_level_count) {
        return {};
    }
    const std::size_t offset = level_offset(width, height, level);
    const std::size_t size = rgba8_level_size(width, height, level);
    if (offset + size > data->size()) {
        return {};
    }
    return std::span<const std::uint8_t>(data->data() + offset, size);
}

std::span<std::uint8_t> Image::level_bytes(std::uint32_t level) {
    // `std::as_const` picks the const overload; without it this function would call itself
    // endlessly. Casting const away is valid because this image is not const.
    const std::span<const std::uint8_t> bytes = std::as_const(*this).level_bytes(level);
    return std::span<std::uint8_t>(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
}

std::size_t rgba8_level_size(std::uint32_t width, std::uint32_t height, std::uint32_t level) {
    // Widened before multiplying, so large sides do not wrap around in 32 bits.
    return std::size_t{level_side(width, level)} * level_side(height, level) * 4;
}

Image make_solid_image(std::uint32_t width, std::uint32_t height, glm::u8vec4 rgba,
                       PixelFormat format) {
    Image image;
    image.width = width;
    image.height = height;
    image.format = format;
    // The bytes are stored as given, with no conversion for `format`. A zero side gives empty
    // data, which `is_well_formed` rejects.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgba.r;
        pixels[i + 1] = rgba.g;
        pixels[i + 2] = rgba.b;
        pixels[i + 3] = rgba.a;
    }
    image.data = std::move(pixels);
    return image;
}

Image make_white_image() { return make_solid_image(1, 1, glm::u8vec4(255)); }

// Leaves `data` empty, which `is_well_formed` accepts only for render targets.
Image make_render_target_image(std::uint32_t width, std::uint32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.is_render_target = true;
    image.usage = AssetUsage::RenderWorld;
    return image;
}

void generate_mips(Image& image) {
    if (!image.data || !image.is_rgba8() || image.dimension != TextureDimension::D2 ||
        image.depth_or_layers != 1 || image.width == 0 || image.height == 0 ||
        image.data->size() < rgba8_level_size(image.width, image.height, 0)) {
        return;
    }
    std::vector<std::uint8_t>& bytes = *image.data;
    // Drops any levels after the first, so a repeated call rebuilds the chain instead of extending
    // it.
    bytes.resize(rgba8_level_size(image.width, image.height, 0));
    image.mip_level_count = 1;
    const bool srgb = image.is_srgb();
    const std::array<float, 256>& to_linear = srgb_to_linear_table();
    std::size_t src_offset = 0;
    std::size_t width = image.width;
    std::size_t height = image.height;
    while (width > 1 || height > 1) {
        // Halves each side, rounding down but not below 1: 5x3 goes to 2x1 and then 1x1, three
        // levels in all.
        const std::size_t next_w = std::max<std::size_t>(1, width / 2);
        const std::size_t next_h = std::max<std::size_t>(1, height / 2);
        const std::size_t dst_offset = bytes.size();
        // Growing the vector may move its storage, so the loops address pixels by offset and hold
        // no pointers into it.
        bytes.resize(dst_offset + next_w * next_h * 4);
        for (std::size_t y = 0; y < next_h; ++y) {
            for (std::size_t x = 0; x < next_w; ++x) {
                for (std::size_t c = 0; c < 4; ++c) {
                    float sum = 0.0f;
                    for (std::size_t dy = 0; dy < 2; ++dy) {
                        for (std::size_t dx = 0; dx < 2; ++dx) {
                            // The clamp matters once a side has reached 1: a 4x1 level then reads
                            // its single row twice, and the divisor stays 4.
                            const std::size_t sx = std::min(width - 1, x * 2 + dx);
                            const std::size_t sy = std::min(height - 1, y * 2 + dy);
                            const std::uint8_t byte = bytes[src_offset + (sy * width + sx) * 4 + c];
                            // sRGB colour is averaged as linear light, while alpha is linear
                            // already. Two black and two white texels average to 0.5 and encode to
                            // 188, where averaging the bytes would give a darker 128.
                            sum += (srgb && c < 3) ? to_linear[byte] : byte / 255.0f;
                        }
                    }
                    const float mean = sum / 4.0f;
                    bytes[dst_offset + (y * next_w + x) * 4 + c] =
                        (srgb && c < 3) ? linear_to_srgb_byte(mean)
                                        : static_cast<std::uint8_t>(std::lround(mean * 255.0f));
                }
            }
        }
        src_offset = dst_offset;
        width = next_w;
        height = next_h;
        ++image.mip_level_count;
    }
}

// Limits the sides before any size is computed, and lets `upload_image` pass the levels to GL
// without checks of its own.
bool is_well_formed(const Image& image) {
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384 ||
        !image.is_rgba8() || image.dimension != TextureDimension::D2 ||
        image.depth_or_layers != 1 || image.mip_level_count == 0) {
        return false;
    }
    // Counts the levels down to 1x1 along the longer side: 300x200 allows 9, from 300 through 150,
    // 75, 37, 18, 9, 4 and 2 to 1.
    std::uint32_t full_chain = 1;
    for (std::uint32_t side = std::max(image.width, image.height); side > 1; side /= 2) {
        ++full_chain;
    }
    if (image.mip_level_count > full_chain) {
        return false;
    }
    if (!image.data) {
        return image.is_render_target;
    }
    // The size must match exactly, so trailing bytes are refused as well as missing ones: 4x4 with
    // three levels needs 64 + 16 + 4 = 84.
    return image.data->size() ==
           level_offset(image.width, image.height, image.mip_level_count);
}

}  // namespace vornhall::render
