#include "engine/render/image.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace vornhall::render {
namespace {

std::size_t level_bytes(int width, int height, int level) {
    const int w = std::max(1, width >> level);
    const int h = std::max(1, height >> level);
    return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
}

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

std::uint8_t linear_to_srgb_byte(float linear) {
    const float c = std::clamp(linear, 0.0f, 1.0f);
    const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

}  // namespace

Image make_solid_image(int width, int height, glm::u8vec4 rgba, ColorSpace color_space) {
    Image image;
    image.width = width;
    image.height = height;
    image.color_space = color_space;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = rgba.r;
        pixels[i + 1] = rgba.g;
        pixels[i + 2] = rgba.b;
        pixels[i + 3] = rgba.a;
    }
    image.mips.push_back(std::move(pixels));
    return image;
}

Image make_white_image() { return make_solid_image(1, 1, glm::u8vec4(255)); }

Image make_render_target_image(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.is_render_target = true;
    return image;
}

void generate_mips(Image& image) {
    if (image.mips.empty()) {
        return;
    }
    image.mips.resize(1);
    const bool srgb = image.color_space == ColorSpace::Srgb;
    const std::array<float, 256>& to_linear = srgb_to_linear_table();
    int width = image.width;
    int height = image.height;
    while (width > 1 || height > 1) {
        const int next_w = std::max(1, width / 2);
        const int next_h = std::max(1, height / 2);
        const std::vector<std::uint8_t>& src = image.mips.back();
        std::vector<std::uint8_t> dst(static_cast<std::size_t>(next_w) * next_h * 4);
        for (int y = 0; y < next_h; ++y) {
            for (int x = 0; x < next_w; ++x) {
                for (int c = 0; c < 4; ++c) {
                    float sum = 0.0f;
                    for (int dy = 0; dy < 2; ++dy) {
                        for (int dx = 0; dx < 2; ++dx) {
                            const int sx = std::min(width - 1, x * 2 + dx);
                            const int sy = std::min(height - 1, y * 2 + dy);
                            const std::uint8_t byte =
                                src[(static_cast<std::size_t>(sy) * width + sx) * 4 + c];
                            sum += (srgb && c < 3) ? to_linear[byte] : byte / 255.0f;
                        }
                    }
                    const float mean = sum / 4.0f;
                    dst[(static_cast<std::size_t>(y) * next_w + x) * 4 + c] =
                        (srgb && c < 3) ? linear_to_srgb_byte(mean)
                                        : static_cast<std::uint8_t>(std::lround(mean * 255.0f));
                }
            }
        }
        image.mips.push_back(std::move(dst));
        width = next_w;
        height = next_h;
    }
}

bool is_well_formed(const Image& image) {
    if (image.width <= 0 || image.height <= 0) {
        return false;
    }
    if (image.is_render_target && image.mips.empty()) {
        return true;
    }
    if (image.mips.empty()) {
        return false;
    }
    for (std::size_t level = 0; level < image.mips.size(); ++level) {
        if (image.mips[level].size() !=
            level_bytes(image.width, image.height, static_cast<int>(level))) {
            return false;
        }
    }
    return true;
}

}  // namespace vornhall::render
