/*
 * Gets a display first and only then opens a small invisible window with vsync off, handing the
 * failing step's error text back through `why`.
 */
#include "engine/tests/support/gl_window.hpp"

#include <expected>
#include <utility>

#include "engine/tests/support/display.hpp"

namespace vornhall::test {

std::optional<platform::Window> open_hidden_gl_window(std::string* why, const std::string& title) {
    // `ensure_display` has already filled `why` when it returns false.
    if (!ensure_display(why)) {
        return std::nullopt;
    }
    platform::WindowConfig config;
    config.title = title;
    config.width = 64;
    config.height = 64;
    config.visible = false;
    config.vsync = false;
    std::expected<platform::Window, std::string> window = platform::Window::open(config);
    if (!window) {
        *why = window.error();
        return std::nullopt;
    }
    return std::move(*window);
}

}  // namespace vornhall::test
