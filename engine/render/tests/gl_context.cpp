#include "engine/render/tests/gl_context.hpp"

#include <cstdlib>
#include <expected>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/gl_window.hpp"

namespace vornhall::render::test {

std::optional<platform::Window> open_hidden_gl_window(std::string* why) {
    return vornhall::test::open_hidden_gl_window(why, "render test");
}

ImageDifference compare_images(const Image& actual, const Image& expected, int tolerance) {
    ImageDifference difference;
    if (actual.width != expected.width || actual.height != expected.height || !actual.data ||
        !expected.data) {
        difference.same_size = false;
        return difference;
    }
    const std::span<const std::uint8_t> a = actual.level_bytes(0);
    const std::span<const std::uint8_t> b = expected.level_bytes(0);
    difference.pixels = a.size() / 4;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            worst = std::max(worst, std::abs(int{a[i + c]} - int{b[i + c]}));
        }
        difference.max_channel_difference = std::max(difference.max_channel_difference, worst);
        if (worst > tolerance) {
            ++difference.pixels_over_tolerance;
        }
    }
    return difference;
}

std::filesystem::path source_path(const std::string& relative) {
    const char* root = std::getenv("VORNHALL_SOURCE_DIR");
    return std::filesystem::path(root != nullptr ? root : ".") / relative;
}

::testing::AssertionResult matches_reference(const Image& actual, const std::string& relative,
                                             int tolerance) {
    const std::filesystem::path path = source_path(relative);
    if (std::getenv("VORNHALL_UPDATE_REFERENCES") != nullptr) {
        if (std::expected<void, std::string> written = write_png(path, actual); !written) {
            return ::testing::AssertionFailure() << written.error();
        }
    }
    std::expected<Image, std::string> reference = read_png(path);
    if (!reference) {
        return ::testing::AssertionFailure() << reference.error();
    }
    const ImageDifference difference = compare_images(actual, *reference, tolerance);
    if (!difference.same_size) {
        return ::testing::AssertionFailure()
               << actual.width << "x" << actual.height << " against the reference's "
               << reference->width << "x" << reference->height;
    }
    if (difference.pixels_over_tolerance <= difference.pixels / 200) {
        return ::testing::AssertionSuccess();
    }
    const std::string kept = path.stem().string() + "_actual.png";
    (void)write_png(kept, actual);
    return ::testing::AssertionFailure()
           << "largest channel difference " << difference.max_channel_difference << ", "
           << difference.pixels_over_tolerance << " of " << difference.pixels
           << " pixels over tolerance; see " << kept << " in the build dir";
}

glm::u8vec4 pixel_at(const Image& image, int x, int y) {
    const std::uint8_t* p = &(*image.data)[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

}  // namespace vornhall::render::test
