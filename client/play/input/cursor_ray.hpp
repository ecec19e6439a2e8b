#pragma once
// Picking world things by the cursor's ray: the ray from the world camera through the mouse
// cursor, and how closely it passes points above a thing's base. The ready buttons and the
// town's NPCs are picked this way; the town's NPC pick is here, where the targeting asks it
// before a world click picks a unit, and the town's NPC feature asks it for the hover.

#include <optional>
#include <span>
#include <utility>

#include <glm/vec3.hpp>

#include "engine/render/camera.hpp"

#include "client/play/input/targeting.hpp"
#include "client/play/shared/town_npc.hpp"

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

/// The ray test of an NPC's body: the points 0.5, 1.3 and 2.1 × `scale` above its feet, those
/// in front of the ray's origin only; a hit, with the least distance of such a point to the
/// ray, when that is at most 0.9 × `scale`. `ray.direction` is a unit vector.
[[nodiscard]] std::optional<std::pair<ecs::Entity, float>> npc_ray_hit(const render::Ray& ray,
                                                                       ecs::Entity entity,
                                                                       const TownNpc& npc);

/// Whether an NPC can be talked to: any role but `Townsfolk`, and townsfolk with a greeting.
[[nodiscard]] bool can_talk_to(const TownNpc& npc) noexcept;

/// The NPC under the cursor: of the ones that can be talked to and that the ray hits, the one
/// passing closest to it (the first in query order on a tie); none without a cursor in the
/// window or a world camera.
[[nodiscard]] std::optional<ecs::Entity> pick_town_npc(
    const input::InputState& input, const ui::UiSurface* surface, const PickCameras& cameras,
    const ecs::Query<ecs::Entity, const TownNpc&>& npcs);

}  // namespace vornhall::play
