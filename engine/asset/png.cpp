/*
 * Converts between PNG bytes and 8-bit RGBA images through libpng's simplified API. Decoding goes
 * from a chunk check to the header, the size limit and then the pixels, and reports failure as
 * text. Encoding reports failure as an empty vector.
 */
#include "engine/asset/png.hpp"

#include <utility>

#include <png.h>

#include "engine/render/png_io.hpp"

namespace vornhall::asset {

std::expected<Image, std::string> decode_png(std::span<const std::uint8_t> file,
                                             const ImageLoaderSettings& settings) {
    if (auto checked = render::check_png_chunks(file); !checked) {
        return std::unexpected(std::move(checked.error()));
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, file.data(), file.size()) == 0) {
        std::string message = png.message;
        png_image_free(&png);
        return std::unexpected(message);
    }
    // Only the header has been read here, so an oversized image is refused before its pixels are
    // allocated. At the limit, 16384 x 16384 x 4 bytes is 1 GiB.
    if (png.width == 0 || png.height == 0 || png.width > max_image_side ||
        png.height > max_image_side) {
        png_image_free(&png);
        return std::unexpected(std::string("image is too large"));
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from it; it also makes
    // libpng convert the file's own format.
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr) == 0) {
        std::string message = png.message;
        png_image_free(&png);
        return std::unexpected(message);
    }
    return Image{
        .width = png.width,
        .height = png.height,
        .depth_or_layers = 1,
        .dimension = TextureDimension::D2,
        .mip_level_count = 1,
        .format = settings.is_srgb ? PixelFormat::Rgba8UnormSrgb : PixelFormat::Rgba8Unorm,
        .data = std::move(pixels),
        .sampler = settings.sampler,
        .usage = settings.usage,
    };
}

std::vector<std::uint8_t> encode_png(const Image& image) {
    if (!image.is_rgba8() || !image.data ||
        image.data->size() < std::size_t{image.width} * image.height * 4) {
        return {};
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only computes the size, which the second call needs as its
    // capacity.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, image.data->data(), 0, nullptr) == 0) {
        return {};
    }
    std::vector<std::uint8_t> file(size);
    if (png_image_write_to_memory(&png, file.data(), &size, 0, image.data->data(), 0, nullptr) ==
        0) {
        return {};
    }
    // The second call stores the number of bytes it really wrote in size.
    file.resize(size);
    return file;
}

}  // namespace vornhall::asset
