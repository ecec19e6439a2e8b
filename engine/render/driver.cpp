/*
 * Reads the driver's identity strings from OpenGL, which needs a context current on the calling
 * thread, and recognises software renderers by name.
 */
#include "engine/render/driver.hpp"

#include <epoxy/gl.h>

namespace vornhall::render {

namespace {

std::string gl_text(GLenum name) {
    const GLubyte* text = glGetString(name);
    // `glGetString` returns null on failure, and a `std::string` must not be built from null.
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

RenderDriver current_render_driver() {
    return RenderDriver{.vendor = gl_text(GL_VENDOR), .renderer = gl_text(GL_RENDERER)};
}

bool is_software_renderer(std::string_view renderer) noexcept {
    return renderer.find("llvmpipe") != std::string_view::npos ||
           renderer.find("softpipe") != std::string_view::npos;
}

}  // namespace vornhall::render
