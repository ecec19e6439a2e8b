#pragma once
// The coarse picture of a screenshot: the mean colour of each 40-pixel square, so that small
// moving things (walkers, swaying grass, rain streaks) do not decide a comparison.

#include <cstdint>
#include <span>

#include "engine/render/image.hpp"

namespace vornhall::play::scenery::testing {

/// Side of the blocks whose mean colours are compared, pixels.
inline constexpr std::uint32_t block_side = 40;

/// The mean colour of each `block_side` square of `image`, as an image of the blocks.
inline render::Image block_means(const render::Image& image) {
    const std::uint32_t columns = image.width / block_side;
    const std::uint32_t rows = image.height / block_side;
    render::Image blocks = render::make_solid_image(columns, rows, glm::u8vec4(0, 0, 0, 255),
                                                    render::PixelFormat::Rgba8UnormSrgb);
    const std::span<const std::uint8_t> from = image.level_bytes(0);
    std::span<std::uint8_t> to = blocks.level_bytes(0);
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
            for (int c = 0; c < 3; ++c) {
                std::uint64_t sum = 0;
                for (std::uint32_t y = row * block_side; y < (row + 1) * block_side; ++y) {
                    for (std::uint32_t x = column * block_side; x < (column + 1) * block_side;
                         ++x) {
                        sum += from[(static_cast<std::size_t>(y) * image.width + x) * 4 + c];
                    }
                }
                to[(static_cast<std::size_t>(row) * columns + column) * 4 + c] =
                    static_cast<std::uint8_t>(sum / (block_side * block_side));
            }
        }
    }
    return blocks;
}

}  // namespace vornhall::play::scenery::testing
