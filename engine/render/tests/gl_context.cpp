/*
 * Opens test windows through the shared support and reads single pixels.
 */
#include "engine/render/tests/gl_context.hpp"

#include <cstdint>

#include "engine/tests/support/gl_window.hpp"

namespace vornhall::render::test {

std::optional<platform::Window> open_hidden_gl_window(std::string* why) {
    return vornhall::test::open_hidden_gl_window(why, "render test");
}

glm::u8vec4 pixel_at(const Image& image, int x, int y) {
    // Rows are packed at 4 bytes a pixel: at width 64, (1, 2) starts at byte 516.
    const std::uint8_t* p = &(*image.data)[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return glm::u8vec4(p[0], p[1], p[2], p[3]);
}

}  // namespace vornhall::render::test
