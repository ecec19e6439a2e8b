/*
 * Opens a hidden window, builds a renderer in its GL context and keeps the two together, so a test
 * can draw a world and get the picture back as an image.
 */
#include "engine/tests/support/test_screen.hpp"

#include <optional>
#include <utility>

#include "engine/tests/support/gl_window.hpp"

namespace vornhall::test {

std::expected<render::Image, std::string> TestScreen::draw(render::RenderWorld& world,
                                                           glm::ivec2 size) {
    // Rendering has to come first, because the read-back takes what this call left in the window
    // target.
    renderer.render(world, size);
    return renderer.read_target(world, render::WindowTarget{});
}

std::expected<TestScreen, std::string> open_test_screen(const std::string& title) {
    std::string why;
    std::optional<platform::Window> window = open_hidden_gl_window(&why, title);
    if (!window) {
        return std::unexpected(std::move(why));
    }
    // NOTE: the window's context is current from here on, so the renderer is made in it.
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    if (!renderer) {
        return std::unexpected(std::move(renderer.error()));
    }
    // Members are destroyed in reverse order, so the renderer goes before the window whose context
    // it was made in.
    return TestScreen{std::move(*window), std::move(*renderer)};
}

}  // namespace vornhall::test
