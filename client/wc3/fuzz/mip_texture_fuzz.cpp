// Decodes arbitrary bytes as a mip-mapped texture: none may crash, and a decoded texture holds
// exactly the bytes of its full chain, each level half the one before and at least 1 texel.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "client/wc3/format/loaders.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    auto image = wc3::decode_mip_texture(std::span<const std::uint8_t>(data, size),
                                         wc3::ImageLoaderSettings{});
    if (!image) {
        return 0;
    }
    if (!image->data || image->mip_level_count == 0) {
        std::abort();
    }
    std::size_t expected = 0;
    std::uint32_t width = image->width;
    std::uint32_t height = image->height;
    for (std::uint32_t level = 0; level < image->mip_level_count; ++level) {
        expected += std::size_t{width} * height * 4;
        width = std::max<std::uint32_t>(width / 2, 1);
        height = std::max<std::uint32_t>(height / 2, 1);
    }
    if (image->data->size() != expected) {
        std::abort();
    }
    return 0;
}
