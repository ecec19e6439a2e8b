#pragma once
// Picking world things by the cursor's ray: the ray from the world camera through the mouse
// cursor, and how closely it passes points above a thing's base. The ready buttons and the
// town's NPCs are picked this way.

#include <optional>
#include <span>

#include <glm/vec3.hpp>

#include "engine/render/camera.hpp"

#include "client/play/input/targeting.hpp"

namespace vornhall::play {

/// The ray through the cursor from the world camera; none without a cursor in the window, a
/// surface or a single world camera.
[[nodiscard]] std::optional<render::Ray> ray_under_cursor(const input::InputState& input,
                                                          const ui::UiSurface* surface,
                                                          const PickCameras& cameras);

/// How closely `ray` passes the points `samples` above `base` (world axes): the least
/// distance from the ray to a sample in front of its origin; none when every sample lies
/// behind it.
[[nodiscard]] std::optional<float> ray_miss_distance(std::span<const float> samples,
                                                     const render::Ray& ray, glm::vec3 base);

}  // namespace vornhall::play
