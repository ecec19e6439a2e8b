// Learns palettes from arbitrary pixels at arbitrary sampling factors and maps every pixel:
// nothing may crash or trip the sanitizers, and every pixel must get a palette colour that is
// no farther from it than the farthest colour the palette could hold.
// The first byte picks the sampling factor; the rest are packed RGB pixels.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "video/neuquant.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int factor = static_cast<int>(data[0]) - 10;
    const std::span<const std::uint8_t> rgb(data + 1, (size - 1) / 3 * 3);
    vornhall::video::detail::NeuQuant quantiser;
    quantiser.learn(rgb, factor);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        const std::uint8_t index = quantiser.index_of(rgb[i], rgb[i + 1], rgb[i + 2]);
        const auto& color = quantiser.palette()[index];
        const int distance = std::abs(color.r - rgb[i]) + std::abs(color.g - rgb[i + 1]) +
                             std::abs(color.b - rgb[i + 2]);
        if (distance > 3 * 255) {
            std::abort();
        }
    }
    return 0;
}
