// Decodes arbitrary bytes with both PNG decoders (the asset loader's, which streamed images go
// through, and the renderer's). A decoded image must hold exactly its width times height RGBA
// texels, within the largest side the loader allows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/asset/png.hpp"
#include "engine/render/png_io.hpp"

namespace {

/// Aborts unless `image` is one RGBA8 level of a size the loader allows.
void check_image(const vornhall::render::Image& image) {
    using namespace vornhall;
    if (image.width == 0 || image.height == 0 || image.width > asset::max_image_side ||
        image.height > asset::max_image_side || !image.data ||
        image.data->size() != std::size_t{image.width} * image.height * 4) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vornhall;
    const std::span<const std::uint8_t> file(data, size);
    if (auto image = asset::decode_png(file, asset::ImageLoaderSettings{})) {
        check_image(*image);
    }
    if (auto image = render::decode_png(file)) {
        check_image(*image);
    }
    return 0;
}
