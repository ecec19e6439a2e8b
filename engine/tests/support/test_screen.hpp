#pragma once
// Test support: a hidden window with the renderer of the built-in shaders, for tests that draw
// a render world for real and look at the picture.

#include <expected>
#include <string>

#include <glm/vec2.hpp>

#include "engine/platform/window.hpp"
#include "engine/render/image.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/renderer.hpp"

namespace vornhall::test {

struct TestScreen {
    platform::Window window;
    render::Renderer renderer;

    /// Draws `world` (its cameras and interface) at `size` and reads back what the window
    /// would show.
    [[nodiscard]] std::expected<render::Image, std::string> draw(render::RenderWorld& world,
                                                                 glm::ivec2 size);
};

/// Opens the hidden window titled `title` and makes its renderer; the error says why not (no
/// display, no GL context, a renderer that can't be made). Call `VORNHALL_REQUIRE_DISPLAY()`
/// first, so that a machine without a display skips the test.
[[nodiscard]] std::expected<TestScreen, std::string> open_test_screen(const std::string& title);

}  // namespace vornhall::test
