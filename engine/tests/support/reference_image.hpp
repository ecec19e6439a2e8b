#pragma once
// Test support: comparing a drawn picture with a reference picture kept in the source tree.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.hpp"

namespace vornhall::test {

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
[[nodiscard]] ImageDifference compare_images(const render::Image& actual,
                                             const render::Image& expected, int tolerance);

/// The source tree's path of a test data file (from $VORNHALL_SOURCE_DIR).
[[nodiscard]] std::filesystem::path source_path(const std::string& relative);

/// Whether `actual` matches the reference picture at `relative` (below the source tree) within
/// `tolerance` per channel, allowing `pixels_over` pixels over it (by default one in 200). With
/// $VORNHALL_UPDATE_REFERENCES set the reference is first rewritten from `actual`. A mismatch
/// leaves `actual` beside the tests as `<name>_actual.png` and says so.
[[nodiscard]] ::testing::AssertionResult matches_reference(
    const render::Image& actual, const std::string& relative, int tolerance,
    std::optional<std::size_t> pixels_over = std::nullopt);

}  // namespace vornhall::test
