/*
 * Converts the pointer from physical to logical pixels and links it with world space through the
 * camera. `screen_cursor` makes the `ScreenCursor` that `cursor_ray` and `project_to_screen` take,
 * and both hand the camera the same rounded view size, so the two directions agree.
 */
#include "client/play/input/pointer.hpp"

#include <cmath>

#include "engine/input/input_state.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

namespace vornhall::play {

namespace {

/// The view's size in whole logical pixels (at least 1 each way for a non-empty view).
glm::ivec2 view_size(const ScreenCursor& cursor) {
    return glm::ivec2(static_cast<int>(std::lround(cursor.size.x)),
                      static_cast<int>(std::lround(cursor.size.y)));
}

}  // namespace

std::optional<ScreenCursor> screen_cursor(const input::InputState& input,
                                          const ui::UiSurface& surface) {
    if (!input.cursor_physical) {
        return std::nullopt;
    }
    const glm::vec2 at = *input.cursor_physical;
    // The bounds are in physical pixels and half open: on a surface 1920 wide, x = 1919.5 is
    // inside and 1920 is outside.
    if (at.x < 0.0f || at.y < 0.0f || at.x >= surface.size.x || at.y >= surface.size.y) {
        return std::nullopt;
    }
    // A scale that is not above zero counts as 1, which avoids dividing by zero. At scale 2, the
    // physical point (800, 600) becomes (400, 300).
    const float scale = surface.scale_factor > 0.0f ? surface.scale_factor : 1.0f;
    return ScreenCursor{at / scale, surface.size / scale};
}

std::optional<render::Ray> cursor_ray(const render::Camera& camera,
                                      const glm::mat4& camera_to_world,
                                      const ScreenCursor& cursor) {
    return render::viewport_to_world(camera, camera_to_world, view_size(cursor),
                                     cursor.position);
}

std::optional<glm::vec2> project_to_screen(const render::Camera& camera,
                                           const glm::mat4& camera_to_world,
                                           const ScreenCursor& cursor, glm::vec3 point) {
    return render::world_to_viewport(camera, camera_to_world, view_size(cursor), point);
}

bool pointer_over_interface(const ui::HoverMap* hover) noexcept {
    return hover != nullptr && hover->is_over_interface;
}

}  // namespace vornhall::play
