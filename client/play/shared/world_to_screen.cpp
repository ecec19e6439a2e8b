/*
 * Turns world positions into logical pixels for interface nodes. `screen_camera` settles the
 * target's size and scale once and refuses unusable ones, so that `ScreenCamera` can divide by the
 * scale without checking. `fresh_world_matrix` and `snap_to_pixels` stand alone and keep no state.
 */
#include "client/play/shared/world_to_screen.hpp"

#include <cmath>
#include <variant>

namespace vornhall::play {

using namespace vornhall::ecs;

glm::vec2 ScreenCamera::viewport() const noexcept {
    const render::Viewport cut = render::effective_viewport(*camera, target);
    return glm::vec2(cut.size) / scale_factor;
}

std::optional<glm::vec2> ScreenCamera::project(glm::vec3 point) const noexcept {
    const std::optional<glm::vec2> at =
        render::world_to_viewport(*camera, placement, target, point);
    if (!at) {
        return std::nullopt;
    }
    return *at / scale_factor;
}

std::optional<ScreenCamera> screen_camera(const render::Camera& camera,
                                          const glm::mat4& placement,
                                          const ui::UiSurface* surface,
                                          const render::RenderWorld* stores) {
    // Keeps a pointer to the caller's camera, so the result must not outlive it.
    ScreenCamera made{&camera, placement};
    if (std::holds_alternative<render::WindowTarget>(camera.target)) {
        // The negated comparison also turns away a NaN scale, which `<= 0` would let through.
        if (surface == nullptr || !(surface->scale_factor > 0.0f)) {
            return std::nullopt;
        }
        made.target = glm::ivec2(glm::round(surface->size));
        made.scale_factor = surface->scale_factor;
    } else {
        const render::Image* image =
            stores != nullptr ? stores->images.get(std::get<render::Handle<render::Image>>(
                                    camera.target))
                              : nullptr;
        if (image == nullptr) {
            return std::nullopt;
        }
        made.target = glm::ivec2(static_cast<int>(image->width), static_cast<int>(image->height));
        // NOTE: the interface drawn into the same image (a video being saved) is laid out at
        // the image's own scale; the camera's logical pixels are that interface's, as a window
        // camera's are the window's.
        const render::Handle<render::Image> drawn_into =
            std::get<render::Handle<render::Image>>(camera.target);
        // If several lists draw into this image, the last one with a positive scale wins; with
        // none the factor stays 1.
        for (const render::UiTargetDrawList& part : stores->ui_targets) {
            if (part.target == drawn_into && part.scale_factor > 0.0f) {
                made.scale_factor = part.scale_factor;
            }
        }
    }
    const render::Viewport cut = render::effective_viewport(camera, made.target);
    if (cut.size.x <= 0 || cut.size.y <= 0) {
        return std::nullopt;
    }
    return made;
}

std::optional<glm::mat4> fresh_world_matrix(
    Entity entity, const Query<const transform::Transform&, const Parent*>& transforms) {
    auto own = transforms.get(entity);
    if (!own) {
        return std::nullopt;
    }
    auto [placed, parent] = *own;
    glm::mat4 matrix = placed.to_matrix();
    // NOTE: entity trees are shallow (a unit and its model parts), so the walk is short.
    const Parent* up = parent;
    while (up != nullptr) {
        auto above = transforms.get(up->entity);
        if (!above) {
            break;
        }
        auto [above_placed, above_parent] = *above;
        // Each ancestor multiplies from the left, so the entity's own transform applies to a point
        // first and the root's last. An ancestor without a `Transform` ends the climb, and nothing
        // above it counts.
        matrix = above_placed.to_matrix() * matrix;
        up = above_parent;
    }
    return matrix;
}

glm::vec2 snap_to_pixels(glm::vec2 value, float factor) noexcept {
    if (!(factor > 0.0f) || !std::isnormal(factor)) {
        return value;
    }
    // Halves go up on both sides of zero, which `std::round` would not do: with factor 0.5, 1.25
    // becomes 1.5 and -1.25 becomes -1.0. Steps therefore stay even for a node crossing zero.
    return glm::vec2(std::floor(value.x / factor + 0.5f) * factor,
                     std::floor(value.y / factor + 0.5f) * factor);
}

}  // namespace vornhall::play
