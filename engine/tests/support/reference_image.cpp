/*
 * Decides whether a drawn picture is close enough to a PNG kept in the source tree.
 * `matches_reference` resolves the path, rewrites the file if asked, reads it and passes both
 * images to `compare_images`, whose counts it turns into a test result. Environment variables are
 * read on each call, so no state is kept between comparisons.
 */
#include "engine/tests/support/reference_image.hpp"

#include <algorithm>
#include <cstdlib>
#include <expected>
#include <span>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/source_dir.hpp"

namespace vornhall::test {

ImageDifference compare_images(const render::Image& actual, const render::Image& expected,
                               int tolerance) {
    ImageDifference difference;
    // An image without pixel data is reported as a size mismatch as well, and the pixel counts
    // then stay 0.
    if (actual.width != expected.width || actual.height != expected.height || !actual.data ||
        !expected.data) {
        difference.same_size = false;
        return difference;
    }
    const std::span<const std::uint8_t> a = actual.level_bytes(0);
    const std::span<const std::uint8_t> b = expected.level_bytes(0);
    difference.pixels = a.size() / 4;
    for (std::size_t i = 0; i < a.size(); i += 4) {
        // A pixel is judged by its worst channel, alpha included, and counted once: with tolerance
        // 2, differences of 1, 0, 5 and 3 give a worst of 5 and add one pixel, not two.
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
    // NOTE: CTest sets the variable; a test binary started by hand falls back to the tree it was
    // built from.
    const char* root = std::getenv("VORNHALL_SOURCE_DIR");
    // An absolute `relative` would replace the root, as `operator/` of paths does.
    return std::filesystem::path(root != nullptr ? root : VORNHALL_SOURCE_DIR) / relative;
}

::testing::AssertionResult matches_reference(const render::Image& actual,
                                             const std::string& relative, int tolerance,
                                             std::optional<std::size_t> pixels_over) {
    const std::filesystem::path path = source_path(relative);
    // Only the variable's presence counts, so an empty value rewrites too. The comparison below
    // still runs, against the file just written.
    if (std::getenv("VORNHALL_UPDATE_REFERENCES") != nullptr) {
        if (std::expected<void, std::string> written = render::write_png(path, actual); !written) {
            return ::testing::AssertionFailure() << written.error();
        }
    }
    std::expected<render::Image, std::string> reference = render::read_png(path);
    if (!reference) {
        return ::testing::AssertionFailure() << reference.error();
    }
    const ImageDifference difference = compare_images(actual, *reference, tolerance);
    if (!difference.same_size) {
        return ::testing::AssertionFailure()
               << actual.width << "x" << actual.height << " against the reference's "
               << reference->width << "x" << reference->height;
    }
    // The default share is an integer division: a 64×64 picture has 4096 pixels, so 20 may be
    // over, while a picture of fewer than 200 pixels allows none. An explicit 0 is kept and allows
    // none either.
    if (difference.pixels_over_tolerance <= pixels_over.value_or(difference.pixels / 200)) {
        return ::testing::AssertionSuccess();
    }
    const std::string kept = path.stem().string() + "_actual.png";
    (void)render::write_png(kept, actual);
    return ::testing::AssertionFailure()
           << "largest channel difference " << difference.max_channel_difference << ", "
           << difference.pixels_over_tolerance << " of " << difference.pixels
           << " pixels over tolerance; see " << kept << " in the build dir";
}

}  // namespace vornhall::test
