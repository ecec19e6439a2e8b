#pragma once
// Test support: a hidden window with a current GL 3.3 core context, and the shared picture
// comparison.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"

namespace vornhall::render::test {

/// Opens a hidden 64×64 window whose GL context stays current for the test.
[[nodiscard]] std::optional<platform::Window> open_hidden_gl_window(std::string* why);

// NOTE: the picture comparison is shared by every test target.
using vornhall::test::compare_images;
using vornhall::test::ImageDifference;
using vornhall::test::matches_reference;
using vornhall::test::source_path;

/// RGBA of one pixel of level 0.
[[nodiscard]] glm::u8vec4 pixel_at(const Image& image, int x, int y);

}  // namespace vornhall::render::test
