#include "client/play/input/pointer.hpp"

#include <cmath>

#include <glm/geometric.hpp>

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
    if (at.x < 0.0f || at.y < 0.0f || at.x >= surface.size.x || at.y >= surface.size.y) {
        return std::nullopt;
    }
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

std::optional<float> ray_miss_distance(std::span<const float> samples, const render::Ray& ray,
                                       glm::vec3 base) {
    std::optional<float> least;
    for (const float sample : samples) {
        const glm::vec3 v = base + glm::vec3(0.0f, sample, 0.0f) - ray.origin;
        const float t = glm::dot(v, ray.direction);
        if (!(t > 0.0f)) {
            continue;
        }
        const float miss = glm::length(v - t * ray.direction);
        if (!least || miss < *least) {
            least = miss;
        }
    }
    return least;
}

bool pointer_over_interface(const ui::HoverMap* hover) noexcept {
    return hover != nullptr && hover->is_over_interface;
}

}  // namespace vornhall::play
