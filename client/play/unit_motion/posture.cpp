/*
 * Eases each shown unit's `wc3::Twist` toward a goal angle that is worked out afresh every frame.
 * The newest snapshot says whom a unit looks at, while the angle comes from the transforms of the
 * two entities as drawn. Whatever link is absent, be it session, record, target or entity, gives
 * goal 0, so the upper body swings back smoothly instead of snapping.
 */
#include "client/play/unit_motion/posture.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/angles.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/model/records.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

using Posed = Query<Entity, const ZizorUnit&, const transform::Transform&, wc3::Twist*,
                    With<wc3::ModelInstance>>;
using Placed = Query<const transform::Transform&, With<ZizorUnit>>;

void turn_to_targets(NonSend<online::NetState> net, Res<Time> time, Res<UnitEntities> units,
                     Posed posed, Placed placed, Commands cmds);

/// The twist's time constant, seconds.
constexpr float twist_time = 0.15f;
/// A target nearer than this, metres, gives no turn.
constexpr float nearest_target = 0.1f;

/// The unit a snapshot's unit looks at: its cast's target, else its own target (never itself).
std::optional<std::uint16_t> looked_at(const protocol::UnitState& unit);
float goal_of(const protocol::Snapshot* latest, const UnitEntities& units, const ZizorUnit& shown,
              const transform::Transform& own, const Placed& placed);

}  // namespace

void PosturePlugin::build(App& app) const {
    app.add_systems(Update, system(turn_to_targets).in_set(PlaySet::Present));
}

// Render z points south, so z is negated in both angles to count counter-clockwise. Facing +x with
// the target at (1, −1) from the unit, the bearing is π/4, about 0.79, and the clamp makes it
// 0.35.
float twist_goal(glm::vec2 own, glm::quat rotation, glm::vec2 target) noexcept {
    const glm::vec2 d = target - own;
    if (std::sqrt(d.x * d.x + d.y * d.y) < nearest_target) {
        return 0.0f;
    }
    const glm::vec3 f = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const float bearing = std::atan2(-d.y, d.x);
    const float facing = std::atan2(-f.z, f.x);
    // Without wrapping, a facing of 3.0 and a bearing of −3.0 would differ by 6 and be rejected as
    // behind, though they lie only about 0.28 apart.
    const float off = wrap_angle(bearing - facing);
    if (std::abs(off) > widest_bearing) {
        return 0.0f;
    }
    return std::clamp(off, -most_twist, most_twist);
}

namespace {

void turn_to_targets(NonSend<online::NetState> net, Res<Time> time, Res<UnitEntities> units,
                     Posed posed, Placed placed, Commands cmds) {
    // The share of the gap closed this frame, free of the frame rate: after 0.15 s about 63 % is
    // closed.
    const float k = 1.0f - std::exp(-time->delta_secs() / twist_time);
    const protocol::Snapshot* latest =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    for (auto [entity, shown, own, twist] : posed) {
        if (!twist) {
            // The insert goes through the command queue, so the easing for this unit starts in a
            // later run, from angle 0.
            cmds.entity(entity).insert(wc3::Twist{0.0f});
            continue;
        }
        const float goal = goal_of(latest, *units, shown, own, placed);
        const float v = twist.get().angle;
        twist.set_if_neq(wc3::Twist{v + (goal - v) * k});
    }
}

std::optional<std::uint16_t> looked_at(const protocol::UnitState& unit) {
    // A cast on the unit itself does not settle the matter: the check falls through to its own
    // target, so it can keep looking at an enemy while it heals itself.
    if (unit.cast && unit.cast->target && *unit.cast->target != unit.id) {
        return unit.cast->target;
    }
    if (unit.target && *unit.target != unit.id) {
        return unit.target;
    }
    return std::nullopt;
}

float goal_of(const protocol::Snapshot* latest, const UnitEntities& units, const ZizorUnit& shown,
              const transform::Transform& own, const Placed& placed) {
    const protocol::UnitState* record =
        latest != nullptr ? protocol::find_snapshot_unit(*latest, shown.unit) : nullptr;
    const std::optional<std::uint16_t> other =
        record != nullptr ? looked_at(*record) : std::nullopt;
    if (!other) {
        return 0.0f;
    }
    const auto entity = units.units.find(*other);
    // A snapshot can name a unit that has no entity on this client.
    if (entity == units.units.end()) {
        return 0.0f;
    }
    const auto there = placed.get(entity->second);
    if (!there) {
        return 0.0f;
    }
    const glm::vec3 a = own.translation;
    const glm::vec3 b = (*there).translation;
    return twist_goal({a.x, a.z}, own.rotation, {b.x, b.z});
}

}  // namespace

}  // namespace vornhall::play
