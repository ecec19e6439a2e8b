#pragma once
// Test support: a hidden window with a current GL 3.3 core context, and image comparison.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "engine/tests/support/display.hpp"

namespace vornhall::render::test {

/// Opens a hidden 64×64 window whose GL context stays current for the test.
[[nodiscard]] std::optional<platform::Window> open_hidden_gl_window(std::string* why);

/// How two images differ.
struct ImageDifference {
    /// Largest difference of one channel (0..255).
    int max_channel_difference = 0;
    /// Pixels with some channel differing by more than the tolerance.
    std::size_t pixels_over_tolerance = 0;
    std::size_t pixels = 0;
    bool same_size = true;
};

/// Compares level 0 of two RGBA8 images channel by channel.
[[nodiscard]] ImageDifference compare_images(const Image& actual, const Image& expected,
                                             int tolerance);

/// The source tree's path of a test data file (from $VORNHALL_SOURCE_DIR).
[[nodiscard]] std::filesystem::path source_path(const std::string& relative);

/// Whether `actual` matches the reference picture at `relative` (below the source tree) within
/// `tolerance` per channel, allowing one pixel in 200 over it. With $VORNHALL_UPDATE_REFERENCES
/// set the reference is first rewritten from `actual`. A mismatch leaves `actual` beside the
/// tests as `<name>_actual.png` and says so.
[[nodiscard]] ::testing::AssertionResult matches_reference(const Image& actual,
                                                           const std::string& relative,
                                                           int tolerance);

/// RGBA of one pixel of level 0.
[[nodiscard]] glm::u8vec4 pixel_at(const Image& image, int x, int y);

}  // namespace vornhall::render::test
