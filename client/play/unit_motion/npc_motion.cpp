/*
 * Moves patrolling NPCs along their loops and picks the model sequence that fits the motion, in
 * two systems run one after the other. The first turns the shared clock into a loop time, reads
 * the pose there, and stores position, height, facing, speed and action in `NpcMotion` before
 * writing the transform. The second reads those fields in the same frame to choose a sequence and
 * its rate. Both bypass change detection and mark the motion changed by hand, so an NPC at rest
 * does not look changed each frame.
 */
#include "client/play/unit_motion/npc_motion.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/angles.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
namespace scenery = content::scenery;

namespace {

void move_npcs(Res<Time> time, Res<NpcClock> clock, Res<NpcGround> ground,
               Query<NpcMotion&, transform::Transform&> npcs);
void play_npc_sequences(
    Res<Time> time, Res<asset::Assets<wc3::ModelAsset>> models,
    OptRes<content::visuals::Visuals> visuals,
    Query<NpcMotion&, const wc3::Wc3Model&, const wc3::ModelInstance&, wc3::Wc3Animation&> npcs);

constexpr float radians_per_degree = 0.017453292f;
/// Loop times this close to the clock agree, seconds.
constexpr double in_step = 0.05;
/// An NPC at most this far ahead of the clock waits for it at half speed, seconds.
constexpr double longest_wait_ahead = 2.0;
/// A move longer than this in one frame is shown as a jump, metres.
constexpr float longest_step = 3.0f;
/// The turn's time constant, seconds.
constexpr float turn_time = 0.2f;
/// The cross-fade given to an animation without one, milliseconds.
constexpr float npc_blend = 150.0f;

/// The fields of a motion that the moving changes, to tell whether it did.
struct Moved {
    std::optional<double> loop_time;
    std::optional<std::size_t> action;
    glm::vec2 position{0.0f};
    float height = 0.0f;
    float facing = 0.0f;
    float speed = 0.0f;
    bool walking = false;
    bool operator==(const Moved&) const = default;
};

Moved moved_of(const NpcMotion& motion);
/// `angle` wrapped into [−π, π).
/// The facing toward `look_at` when the NPC turns to it and it lies elsewhere.
std::optional<float> facing_toward(const NpcMotion& motion);
/// Turns `motion` toward `target` with the turn's time constant, or at once on a jump.
void turn_toward(NpcMotion& motion, float target, float dt, bool jump);
/// The loop time of this frame; none when the NPC stays where it is without a clock.
std::optional<double> loop_time_now(const NpcMotion& motion, const NpcClock& clock, float dt);
void place_transform(const NpcMotion& motion, Mut<transform::Transform>& at);
NpcSequences resolve_sequences(const NpcMotion& motion, const wc3::ModelAsset& model);
std::optional<std::size_t> named_sequence(const wc3::ModelAsset& model, const std::string& name);
std::optional<std::size_t> chosen_sequence(const NpcMotion& motion);

}  // namespace

void NpcMotionPlugin::build(App& app) const {
    // The chain matters: the sequences are chosen from `walking`, `speed` and `action`, which
    // would be a frame old if the order were reversed.
    app.init_resource<NpcClock>().init_resource<NpcGround>().add_systems(
        Update, chain(move_npcs, play_npc_sequences).in_set(NpcMotionSystems{}));
}

// Compares the two times by plain difference first and folds it into one loop only for catching
// up. The result stays on the clock's time line, so it can differ from `had` by whole loops while
// naming the same place.
double npc_loop_time(const scenery::PatrolPlan& plan, double had, double clock, float dt) {
    const double length = plan.loop_seconds;
    const double diff = clock - had;
    if (length <= 0.0 || !std::isfinite(diff) || std::abs(diff) <= in_step) {
        return clock;
    }
    // The clock itself gains a full `dt` a frame, so half speed closes the lead by `dt` / 2. At 1
    // s ahead the NPC needs about 2 s to fall back in step.
    if (diff >= -longest_wait_ahead && diff < 0.0) {
        return had + static_cast<double>(dt) * 0.5;
    }
    // `fmod` keeps the sign of `diff`, hence the correction. With a 60 s loop, `had` 10 and
    // `clock` 75, r is 5 and v is 70, the same place as 10. With `had` 20 and `clock` 15, r
    // becomes 55 and the NPC goes forward almost a whole loop, since it never walks backward.
    double r = std::fmod(diff, length);
    if (r < 0.0) {
        r += length;
    }
    // NOTE: v is the NPC's own place on the loop, written on the clock's time line; waits
    // cost nothing, walking at most two frames' worth.
    double v = clock - r;
    double budget = 2.0 * static_cast<double>(dt);
    // Each round ends at a leg's end, at the clock or with the budget spent, and the count bounds
    // the loop even if the plan's times never add up to the gap.
    for (std::size_t round = 0; round <= plan.legs.size(); ++round) {
        const double gap = clock - v;
        if (gap <= in_step) {
            return clock;
        }
        const std::optional<scenery::PatrolLegTime> at = scenery::patrol_leg_at(plan, v);
        if (!at) {
            return clock;
        }
        const scenery::PatrolLeg& leg = plan.legs[at->leg];
        // Rounding can put v on a leg's very end with nothing left of it; the small minimum makes
        // v move on into the next leg.
        const double left =
            std::max(static_cast<double>(scenery::leg_seconds(leg)) - at->seconds, 0.000001);
        if (std::holds_alternative<scenery::leg::Walk>(leg)) {
            const double step = std::min({gap, budget, left});
            v += step;
            budget -= step;
            if (budget <= 0.0) {
                return v;
            }
        } else {
            v += std::min(gap, left);
        }
    }
    return v;
}

// Plays the walk faster or slower so that it fits the ground covered. With `move_speed` 200,
// `scale` 1, `pace` 1 and `speed` 2.5 the rate is 160 / 200 = 0.8.
float npc_walk_rate(float move_speed, float scale, float pace, float speed) noexcept {
    const float m = move_speed * scale / pace;
    // Written as a negation so that a NaN, as from 0 / 0, also ends here.
    if (!(m > 0.0f)) {
        return 1.0f;
    }
    return std::clamp(64.0f * speed / m, 0.3f, 2.5f);
}

namespace {

void move_npcs(Res<Time> time, Res<NpcClock> clock, Res<NpcGround> ground,
               Query<NpcMotion&, transform::Transform&> npcs) {
    const float dt = time->delta_secs();
    for (auto [motion_ref, at] : npcs) {
        NpcMotion& motion = motion_ref.bypass_change_detection();
        const Moved before = moved_of(motion);
        // An NPC without a loop only turns, back to its home facing once nobody is there to look
        // at; its position is left alone.
        if (!motion.patrol) {
            turn_toward(motion, facing_toward(motion).value_or(motion.home_facing), dt, false);
        } else if (const std::optional<double> t = loop_time_now(motion, *clock, dt)) {
            // Must be read before `loop_time` is written: the first placement counts as a jump, so
            // the NPC takes its facing at once instead of turning into it.
            const bool placed = motion.loop_time.has_value();
            motion.loop_time = *t;
            const scenery::PatrolPose pose = scenery::patrol_position_at(*motion.patrol, *t);
            const bool talked_to = motion.look_at.has_value();
            motion.action = !pose.walking && !talked_to ? pose.waypoint : std::nullopt;
            const glm::vec2 spot(pose.position.x, pose.position.y);
            const glm::vec2 d = spot - motion.position;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            const bool jump = distance > longest_step || !placed;
            motion.walking = dt > 0.0f && !talked_to && pose.walking && !jump;
            // A jump gives a huge value here, which does no harm because `walking` is then false
            // and the walk rate is not computed.
            motion.speed = dt > 0.0f ? distance / dt : 0.0f;
            motion.position = spot;
            // Keeps the placement's offset from the floor. Placed at 5.2 over a floor at 5.0, the
            // NPC stands at 4.2 where the floor is at 4.0.
            motion.height = ground->height_at
                                ? ground->height_at(motion.position) + motion.home_height -
                                      ground->height_at(motion.home)
                                : motion.home_height;
            turn_toward(motion,
                        facing_toward(motion).value_or(pose.facing_degrees * radians_per_degree),
                        dt, jump);
        }
        if (moved_of(motion) != before) {
            motion_ref.set_changed();
        }
        place_transform(motion, at);
    }
}

void play_npc_sequences(
    Res<Time> time, Res<asset::Assets<wc3::ModelAsset>> models,
    OptRes<content::visuals::Visuals> visuals,
    Query<NpcMotion&, const wc3::Wc3Model&, const wc3::ModelInstance&, wc3::Wc3Animation&> npcs) {
    const float dt = time->delta_secs();
    for (auto [motion_ref, request, instance, animation_ref] : npcs) {
        const wc3::ModelAsset* model = models->get(instance.model);
        // Skipping before `talk_started` is read keeps a talk opened during loading pending until
        // the model is there.
        if (model == nullptr) {
            continue;
        }
        NpcMotion& motion = motion_ref.bypass_change_detection();
        // Resolved once and kept, so a missing named sequence is looked up, and warned about, once
        // per NPC rather than every frame.
        if (!motion.sequences) {
            motion.sequences = resolve_sequences(motion, *model);
        }
        const NpcSequences& sequences = *motion.sequences;
        wc3::Wc3Animation animation = animation_ref.get();
        bool restart = false;
        if (motion.talk_started) {
            motion.talk_started = false;
            motion.talking = sequences.talk.has_value();
            // Without a talk sequence the length is 0 and `talking` stays false, so the request is
            // used up without effect.
            motion.talk_left = sequences.talk_length;
            restart = motion.talking;
            motion_ref.set_changed();
        }
        if (motion.talking) {
            motion.talk_left -= dt;
            if (motion.talk_left <= 0.0f) {
                motion.talking = false;
            }
        }
        if (!(animation.blend > 0.0f)) {
            animation.blend = npc_blend;
        }
        if (const std::optional<std::size_t> chosen = chosen_sequence(motion)) {
            float rate = 1.0f;
            // When the model has no walk sequence a walking NPC shows another one, which keeps
            // rate 1.
            if (motion.walking && chosen == sequences.walk) {
                const float pace =
                    visuals ? content::visuals::walk_pace_of(*visuals, request.path) : 1.0f;
                rate = npc_walk_rate(model->sequences[*chosen].move_speed, motion.scale, pace,
                                     motion.speed);
            }
            animation.rate = rate;
            // A sequence that is already playing runs on untouched. `restart` covers a dialog
            // opened again during the talk, where the index alone shows no change.
            if (restart || animation.sequence != *chosen) {
                wc3::switch_sequence(animation, *chosen, 0.0f);
            }
        }
        animation_ref.set_if_neq(std::move(animation));
    }
}

Moved moved_of(const NpcMotion& motion) {
    return Moved{motion.loop_time, motion.action, motion.position, motion.height,
                 motion.facing,    motion.speed,  motion.walking};
}

std::optional<float> facing_toward(const NpcMotion& motion) {
    if (!motion.look_at || !motion.turns) {
        return std::nullopt;
    }
    const glm::vec2 d = *motion.look_at - motion.position;
    // At zero distance there is no direction, and `atan2` would turn the NPC to face east.
    if (d.x == 0.0f && d.y == 0.0f) {
        return std::nullopt;
    }
    return std::atan2(d.y, d.x);
}

// Closes a share of the remaining angle that depends on `dt` alone, so the turn looks the same at
// any frame rate: 0.2 s closes about 63 % of it.
void turn_toward(NpcMotion& motion, float target, float dt, bool jump) {
    if (jump) {
        motion.facing = target;
        return;
    }
    // Wrapping picks the shorter way round. From 3.0 to −3.0 the raw difference is −6, but the
    // turn made is about +0.28, across π.
    const float delta = wrap_angle(target - motion.facing);
    // The exponential approach would creep on for a long time; taking the target exactly lets the
    // motion compare equal and stop being marked changed.
    if (std::abs(delta) < 0.00001f) {
        motion.facing = target;
        return;
    }
    motion.facing = wrap_angle(motion.facing + delta * (1.0f - std::exp(-dt / turn_time)));
}

std::optional<double> loop_time_now(const NpcMotion& motion, const NpcClock& clock, float dt) {
    const std::optional<double>& had = motion.loop_time;
    // With the clock gone, a placed NPC holds its last loop time, while one never placed gets none
    // and is not moved onto its loop.
    if (!clock.seconds) {
        return had;
    }
    if (!had) {
        return clock.seconds;
    }
    // NOTE: an NPC stands still on its loop while someone talks to it.
    if (motion.look_at) {
        return had;
    }
    return npc_loop_time(*motion.patrol, *had, *clock.seconds, dt);
}

void place_transform(const NpcMotion& motion, Mut<transform::Transform>& at) {
    // The motion's y points north and render z points south, hence the sign; the rotation is
    // `facing` about the vertical axis.
    const glm::vec3 translation(motion.position.x, motion.height, -motion.position.y);
    const glm::quat rotation(std::cos(motion.facing / 2.0f), 0.0f, std::sin(motion.facing / 2.0f),
                             0.0f);
    const transform::Transform& now = at.get();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped. The cap at 1 keeps rounding from giving `acos` a value outside its domain.
    const float dot = std::min(std::abs(glm::dot(now.rotation, rotation)), 1.0f);
    const bool turned = 2.0f * std::acos(dot) > 0.00001f;
    if (now.translation != translation) {
        at->translation = translation;
    }
    if (turned) {
        at->rotation = rotation;
    }
}

NpcSequences resolve_sequences(const NpcMotion& motion, const wc3::ModelAsset& model) {
    const std::span<const wc3::Sequence> table(model.sequences);
    NpcSequences found;
    if (motion.idle) {
        found.stand = named_sequence(model, *motion.idle);
    }
    if (!found.stand) {
        // Later lookups run only when the earlier one found nothing: the record's own idle name,
        // then the plain name, then any sequence of the stand kind.
        found.stand = wc3::find_sequence(table, "stand");
    }
    if (!found.stand) {
        found.stand = wc3::find_sequence_for(table, wc3::AnimationKind::Stand, false);
    }
    found.walk = wc3::find_sequence_for(table, wc3::AnimationKind::Walk, false);
    if (motion.talk) {
        found.talk = named_sequence(model, *motion.talk);
        if (found.talk) {
            found.talk_length =
                static_cast<float>(wc3::sequence_length(model.sequences[*found.talk])) / 1000.0f;
        }
    }
    if (!motion.patrol) {
        return found;
    }
    // `actions` is indexed by waypoint, so it needs one slot more than the highest waypoint a
    // stand leg names. Stands at 0 and 3 give four slots; with only two names listed, slots 2 and
    // 3 stay empty.
    std::size_t count = 0;
    for (const scenery::PatrolLeg& leg : motion.patrol->legs) {
        if (const auto* stand = std::get_if<scenery::leg::Stand>(&leg); stand && stand->waypoint) {
            count = std::max(count, *stand->waypoint + 1);
        }
    }
    const std::vector<std::optional<std::string>>& names = motion.patrol->actions;
    for (std::size_t i = 0; i < count; ++i) {
        found.actions.push_back(i < names.size() && names[i] ? named_sequence(model, *names[i])
                                                             : std::nullopt);
    }
    return found;
}

std::optional<std::size_t> named_sequence(const wc3::ModelAsset& model, const std::string& name) {
    std::optional<std::size_t> found = wc3::find_sequence(model.sequences, name);
    if (!found) {
        log::warn("unit_motion", "{} has no sequence {} for its NPC", model.name, name);
    }
    return found;
}

// Needs `sequences` resolved. A state whose sequence the model lacks falls through to the next,
// and the result is empty only when there is no stand either.
std::optional<std::size_t> chosen_sequence(const NpcMotion& motion) {
    const NpcSequences& sequences = *motion.sequences;
    if (motion.talking && sequences.talk) {
        return sequences.talk;
    }
    if (motion.walking && sequences.walk) {
        return sequences.walk;
    }
    if (motion.action && *motion.action < sequences.actions.size() &&
        sequences.actions[*motion.action]) {
        return sequences.actions[*motion.action];
    }
    return sequences.stand;
}

}  // namespace

}  // namespace vornhall::play
