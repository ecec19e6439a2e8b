/*
 * Turns the cursor into a world ray and finds the talkable town NPC it passes closest to. The pick
 * builds one ray, skips NPCs that cannot be talked to, tests the others at three heights up the
 * body and keeps the smallest miss. Without a surface, a cursor position or a single camera there
 * is no ray, so nothing is picked.
 */
#include "client/play/input/cursor_ray.hpp"

#include <array>

#include <glm/geometric.hpp>

#include "client/play/input/pointer.hpp"

namespace vornhall::play {

std::optional<render::Ray> ray_under_cursor(const input::InputState& input,
                                            const ui::UiSurface* surface,
                                            const PickCameras& cameras) {
    if (surface == nullptr) {
        return std::nullopt;
    }
    const std::optional<ScreenCursor> at = screen_cursor(input, *surface);
    auto camera = cameras.get_single();
    if (!at || !camera) {
        return std::nullopt;
    }
    const auto [placed, lens] = *camera;
    return cursor_ray(lens, placed.to_matrix(), *at);
}

// Each sample is a height above `base`. The result is a true perpendicular distance only while
// `ray.direction` has unit length. None when `samples` is empty or no sample lies ahead of the
// origin.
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

std::optional<std::pair<ecs::Entity, float>> npc_ray_hit(const render::Ray& ray, ecs::Entity entity,
                                                         const TownNpc& npc) {
    const float s = npc.scale;
    const std::array<float, 3> samples = {0.5f * s, 1.3f * s, 2.1f * s};
    // Map y runs along negative world z; elevation becomes world y.
    const glm::vec3 feet(npc.point.x, npc.elevation, -npc.point.y);
    const std::optional<float> miss = ray_miss_distance(samples, ray, feet);
    // The reach grows with scale: at scale 2 the samples sit 1, 2.6 and 4.2 up, and a miss of 1.8
    // still hits.
    if (!miss || !(*miss <= 0.9f * s)) {
        return std::nullopt;
    }
    return std::pair{entity, *miss};
}

bool can_talk_to(const TownNpc& npc) noexcept {
    return npc.npc.role != content::scenery::NpcRole::Townsfolk || npc.npc.greeting.has_value();
}

std::optional<ecs::Entity> pick_town_npc(const input::InputState& input,
                                         const ui::UiSurface* surface, const PickCameras& cameras,
                                         const ecs::Query<ecs::Entity, const TownNpc&>& npcs) {
    const std::optional<render::Ray> ray = ray_under_cursor(input, surface, cameras);
    if (!ray) {
        return std::nullopt;
    }
    std::optional<std::pair<ecs::Entity, float>> best;
    for (auto [entity, npc] : npcs) {
        if (!can_talk_to(npc)) {
            continue;
        }
        const auto hit = npc_ray_hit(*ray, entity, npc);
        // Ranks by miss, not by distance from the camera; on a tie the NPC visited first stays.
        if (hit && (!best || hit->second < best->second)) {
            best = hit;
        }
    }
    return best ? std::optional(best->first) : std::nullopt;
}

}  // namespace vornhall::play
