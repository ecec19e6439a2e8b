#pragma once
// From the 3D world to the interface: the world camera as the interface projects through it
// in one frame (its placement, its viewport in logical pixels) and an entity's world matrix
// computed on the spot, for interface nodes that follow units or things in the world
// (nameplates, off-screen arrows, the target marker, the ready plates).

#include <optional>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/floating_labels.hpp"

namespace vornhall::play {

/// The world camera as seen by the interface in one frame.
struct ScreenCamera {
    const render::Camera* camera = nullptr;
    /// Camera to world.
    glm::mat4 placement{1.0f};
    /// The camera's target in physical pixels.
    glm::ivec2 target{0};
    /// Physical pixels per logical pixel of the target: the window's scale factor, or the
    /// factor of the interface drawn into the target image (1 without one).
    float scale_factor = 1.0f;

    /// The viewport's size in logical pixels.
    [[nodiscard]] glm::vec2 viewport() const noexcept;
    /// Where `point` shows, logical pixels from the viewport's top left; none behind the
    /// camera or outside its depth range.
    [[nodiscard]] std::optional<glm::vec2> project(glm::vec3 point) const noexcept;
};

/// The camera placed at `placement` drawing into the window (`surface`) or into an image of
/// `stores`; none while the target's size is not known or is empty.
[[nodiscard]] std::optional<ScreenCamera> screen_camera(const render::Camera& camera,
                                                        const glm::mat4& placement,
                                                        const ui::UiSurface* surface,
                                                        const render::RenderWorld* stores);

/// An entity's world matrix computed now from its own and its ancestors' `Transform`s (the
/// stored `GlobalTransform` lags until the next propagation); none when the entity has no
/// `Transform`.
[[nodiscard]] std::optional<glm::mat4> fresh_world_matrix(
    ecs::Entity entity,
    const ecs::Query<const transform::Transform&, const ecs::Parent*>& transforms);

/// `value` snapped to whole physical pixels for `factor` logical pixels per physical pixel
/// (left as it is unless the factor is a positive normal number).
[[nodiscard]] glm::vec2 snap_to_pixels(glm::vec2 value, float factor) noexcept;

}  // namespace vornhall::play
