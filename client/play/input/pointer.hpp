#pragma once
// The mouse pointer as the world's input reads it: the ray through the cursor from the world
// camera, and whether the pointer is over the interface (so a click belongs to it, not to
// the world). Ground aim, targeting, the hover ring and the ready check share these.

#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include "engine/render/camera.hpp"

namespace vornhall::input {
struct InputState;
}  // namespace vornhall::input

namespace vornhall::ui {
struct HoverMap;
struct UiSurface;
}  // namespace vornhall::ui

namespace vornhall::play {

/// The cursor on the window, in logical pixels, with the window's logical size.
struct ScreenCursor {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

/// The cursor inside the window: none without one, or when it lies below 0 or at or beyond
/// the window's physical width or height.
[[nodiscard]] std::optional<ScreenCursor> screen_cursor(const input::InputState& input,
                                                        const ui::UiSurface& surface);

/// The world ray through `cursor` of a camera placed at `camera_to_world`; none for an
/// empty view.
[[nodiscard]] std::optional<render::Ray> cursor_ray(const render::Camera& camera,
                                                    const glm::mat4& camera_to_world,
                                                    const ScreenCursor& cursor);

/// Where a world point shows in the view of `cursor`'s window (logical pixels); none behind
/// the camera.
[[nodiscard]] std::optional<glm::vec2> project_to_screen(const render::Camera& camera,
                                                         const glm::mat4& camera_to_world,
                                                         const ScreenCursor& cursor,
                                                         glm::vec3 point);

/// Whether the pointer is over an interface node; false without a hover map.
[[nodiscard]] bool pointer_over_interface(const ui::HoverMap* hover) noexcept;

}  // namespace vornhall::play
