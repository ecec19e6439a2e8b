#pragma once
// Posture: a unit in the arena turns its upper body a little toward the unit it is busy with,
// the one it casts at or else the one it has targeted. The turn goes into the model's
// `wc3::Twist` (at most 0.35 rad, none for units more than 2 rad off to the side or behind)
// and follows its goal with a 0.15 s time constant; legs and facing stay as the scene sets them.

#include <cstdint>
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `turn_to_targets` to `PlaySet::Present`, with no run condition of its own. Needs the
/// network module and `UnitEntities`.
struct PosturePlugin {
    void build(ecs::App& app) const;
};

/// The largest turn of the upper body, radians; targets further off than `widest_bearing`
/// to either side get none.
inline constexpr float most_twist = 0.35f;
inline constexpr float widest_bearing = 2.0f;

/// The upper body's goal turn, radians counter-clockwise, for a unit at `own` (render x, z)
/// whose model faces along `rotation`'s +x, looking at `target` (render x, z): the bearing
/// off its facing, clamped to ±0.35, or 0 when the target is within 0.1 m or more than 2 rad
/// off to the side.
[[nodiscard]] float twist_goal(glm::vec2 own, glm::quat rotation, glm::vec2 target) noexcept;

}  // namespace vornhall::play
