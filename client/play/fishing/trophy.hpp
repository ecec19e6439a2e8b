#pragma once
// Trophy swimmers: while a hero carries the Well Fed aura of a Legendary fish, a small model of
// that fish circles the hero at chest height, one lap every 3.5 s, bobbing twice a lap, turned
// along its path and leaving a trail of faint glowing blue bubbles. Every hero in the world
// gets one, as the auras come from the server's newest snapshot.

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"

namespace vornhall::play::fishing {

/// Runs `sync_trophy_swimmers` and then `move_trophy_swimmers` in `PlaySet::Present`.
struct TrophyPlugin {
    void build(ecs::App& app) const;
};

/// Seconds a swimmer takes for one lap around its hero.
inline constexpr float lap_seconds = 3.5f;
/// A swimmer is drawn this much larger than its family's leaping fish.
inline constexpr float swimmer_growth = 1.14f;

/// A fish circling its hero (component).
struct Swimmer {
    /// Where on the circle it started, radians.
    float start_angle = 0.0f;
    /// When it was spawned (frame clock, seconds).
    float spawned_at = 0.0f;
    /// The unit id of the hero it circles.
    std::uint16_t owner = 0;
    bool operator==(const Swimmer&) const = default;
};

/// Where the swimmer of unit `unit` starts on its circle: the golden angle times the id, less
/// whole turns, radians; so heroes with nearby ids start well apart.
[[nodiscard]] float swimmer_start_angle(std::uint16_t unit) noexcept;

/// The swimmer's place at angle `a` relative to its hero's feet: a circle of 1 m, 1.2 m up,
/// rising and falling 0.15 m twice a lap.
[[nodiscard]] glm::vec3 swimmer_circle_point(float a) noexcept;

}  // namespace vornhall::play::fishing
