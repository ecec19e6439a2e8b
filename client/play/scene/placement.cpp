/*
 * Places units in three stages: the session's state is gathered once into a `Frame`, each unit's
 * motion fields are copied into a `Motion`, and the helpers advance that copy before it is written
 * back. The helpers build on one another: the smoothed velocity decides the facing, the facing
 * drives the turn, and the height above the floor drives the dip. The previous position must stay
 * untouched until the velocity has been taken from it. Working on copies lets the end of the run
 * compare old with new, so that unchanged components are not marked as changed.
 */
#include "client/play/scene/placement.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/online/net_state.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// Speed above which a resting unit counts as moving, and at or below which it stops.
constexpr float moving_on = 0.6f;
constexpr float moving_off = 0.35f;
/// Facing follows the motion between these ground speeds.
constexpr float follow_min = 0.5f;
constexpr float follow_max = 10.0f;
/// facing·motion below which a unit starts, and at or above which it stops, backpedalling.
constexpr float backpedal_on = -0.35f;
constexpr float backpedal_off = -0.2f;
/// Height above the floor from which a unit is airborne.
constexpr float airborne_above = 0.1f;
/// The dip of take-off and landing: its length in seconds and its depth in metres.
constexpr float bob_length = 0.18f;
constexpr float bob_depth = 0.07f;
/// Smoothing rates per second of the speed and of the size from auras.
constexpr float speed_rate = 30.0f;
constexpr float aura_rate = 6.0f;
/// Time constant of the turn toward the facing, seconds.
constexpr float yaw_time = 0.045f;
/// The pop-in after a model swap: its rate (1 / 0.25 s) and its starting size.
constexpr float pop_rate = 4.0f;
constexpr float pop_from = 0.8f;

/// Where the session says a unit is.
struct Whereabouts {
    // Ground coordinates of the session; its y axis becomes −z in the scene.
    glm::vec2 position{0.0f};
    float height = 0.0f;
    glm::vec2 facing{0.0f};
};

/// The fields of `ZizorUnit` that the placement keeps.
struct Motion {
    bool swap_pending = false;
    // Start of the pop-in, empty when none is running.
    std::optional<Instant> appear_at;
    glm::vec2 last_position{0.0f};
    // Empty until the first placement, which is how `smooth_velocity` knows that `last_position`
    // means nothing yet.
    std::optional<Instant> last_position_at;
    float speed = 0.0f;
    glm::vec2 velocity{0.0f};
    bool moving = false;
    bool backpedal = false;
    // Height above the floor plus the hover, without the dip.
    float lift = 0.0f;
    bool airborne = false;
    // Seconds left of the running dip, counting down to 0.
    float bob = 0.0f;
    float aura_scale = 1.0f;
    // The eased angle without the spin; empty until the first usable facing.
    std::optional<float> yaw;
    std::optional<Instant> spin_at;
    bool operator==(const Motion&) const = default;
};

/// What one run knows of the session.
struct Frame {
    const session::GameSession* session = nullptr;
    const content::Pack* pack = nullptr;
    // May be null, in which case auras leave the size at 1.
    const protocol::Snapshot* latest = nullptr;
    std::optional<std::pair<session::DisplayState, std::uint16_t>> local;
    // Empty while the clock is not synchronised, which leaves units other than the local one
    // without a position.
    std::optional<double> render_tick;
    Instant now{};
    float delta = 0.0f;
};

std::optional<Whereabouts> whereabouts(const Frame& frame, std::uint16_t unit);
void smooth_velocity(Motion& motion, const Frame& frame, glm::vec2 position);
glm::vec2 facing_from_motion(Motion& motion, glm::vec2 facing);
float dip_of(Motion& motion, const Frame& frame, const Whereabouts& at, float hover);
float aura_size_target(const Frame& frame, std::uint16_t unit);
float pop_of(Motion& motion, Instant now);
std::optional<float> turn(Motion& motion, glm::vec2 facing, float delta);
float spin_of(Motion& motion, Instant now, float length);
Motion motion_of(const ZizorUnit& unit);
void store_motion(Mut<ZizorUnit>& unit, const Motion& motion);
float seconds_between(Instant from, Instant to);
bool can_normalize(glm::vec2 v) noexcept;

}  // namespace

void place_units(NonSend<online::NetState> net, Res<Time> time, Res<Content> content,
                 Query<ZizorUnit&, transform::Transform&, Has<Outgoing>> units) {
    if (!net->session) {
        return;
    }
    Frame frame;
    frame.session = &*net->session;
    frame.pack = content->pack.get();
    frame.now = clock_now(*net);
    frame.delta = time->delta_secs();
    frame.latest = session::newest_snapshot(*frame.session);
    frame.local = session::local_unit_state(*frame.session, frame.now);
    if (frame.session->clock.clock_synced) {
        // Other units are shown a little in the past, where snapshots can lie on both sides of the
        // moment: at server tick 1000 with a delay of 3 they are sampled at 997.
        frame.render_tick = session::server_tick_now(*frame.session, frame.now).second -
                            frame.session->interpolation_delay;
    }

    for (auto [unit, placed, has_outgoing] : units) {
        Motion motion = motion_of(unit.get());
        // The pop-in waits until the outgoing model is gone. This comes before the position
        // lookup, so its time also runs for a unit that cannot be placed yet.
        if (motion.swap_pending && !has_outgoing) {
            motion.swap_pending = false;
            motion.appear_at = frame.now;
        }
        const std::optional<Whereabouts> at = whereabouts(frame, unit.get().unit);
        if (!at) {
            store_motion(unit, motion);
            continue;
        }
        // Must run before `last_position` is overwritten below, or the distance moved would be
        // zero.
        smooth_velocity(motion, frame, at->position);
        const glm::vec2 facing = facing_from_motion(motion, at->facing);
        motion.last_position = at->position;
        motion.last_position_at = frame.now;
        const float dip = dip_of(motion, frame, *at, unit.get().hover);

        // Starts from the current transform so that the old rotation stays when there is no facing
        // to turn to.
        transform::Transform next = placed.get();
        // Height goes to y and the session's y to −z: position (3, 5), height 2 and hover 0.5
        // without a dip give (3, 2.5, −5).
        next.translation =
            glm::vec3(at->position.x, at->height + unit.get().hover + dip, -at->position.y);
        const float target = aura_size_target(frame, unit.get().unit);
        // Covers a share of the remaining gap per frame, 0.1 at 60 frames a second, so 1 toward
        // 1.5 first gives 1.05. The cap keeps a frame longer than 1/6 s from overshooting.
        motion.aura_scale += (target - motion.aura_scale) * std::min(frame.delta * aura_rate, 1.0f);
        next.scale = glm::vec3(pop_of(motion, frame.now) * motion.aura_scale);
        if (const std::optional<float> yaw = turn(motion, facing, frame.delta)) {
            // The spin is added to the result and not to `motion.yaw`, so the easing toward the
            // facing never sees it.
            const float spin = spin_of(motion, frame.now, unit.get().spin_length);
            next.rotation = glm::angleAxis(*yaw + spin, glm::vec3(0.0f, 1.0f, 0.0f));
        }
        store_motion(unit, motion);
        placed.set_if_neq(next);
    }
}

namespace {

std::optional<Whereabouts> whereabouts(const Frame& frame, std::uint16_t unit) {
    // The predicted state needs no synchronised clock, so it is tried before the render tick is
    // looked at.
    if (frame.local && frame.local->second == unit) {
        const session::DisplayState& shown = frame.local->first;
        return Whereabouts{{shown.position.x, shown.position.y},
                           shown.height,
                           {shown.facing.x, shown.facing.y}};
    }
    if (!frame.render_tick) {
        return std::nullopt;
    }
    const std::optional<session::UnitSample> sample =
        session::sample_unit_at_tick(frame.session->match.unit_history, unit, *frame.render_tick);
    if (!sample) {
        return std::nullopt;
    }
    return Whereabouts{
        {sample->x, sample->y}, sample->height, {sample->facing_x, sample->facing_y}};
}

void smooth_velocity(Motion& motion, const Frame& frame, glm::vec2 position) {
    if (!motion.last_position_at) {
        return;
    }
    // Time since this unit's last placement, not the frame's delta: after frames without a
    // position, the distance is spread over the whole gap.
    const float dt = seconds_between(*motion.last_position_at, frame.now);
    if (!(dt > 0.0f)) {
        return;
    }
    const glm::vec2 moved = position - motion.last_position;
    const float s = glm::length(moved) / dt;
    // At 60 frames a second k is 0.5: a unit at rest that starts moving at 6 shows 3, then 4.5.
    // From 1/30 s upward k is 1 and the raw speed is taken.
    const float k = std::min(dt * speed_rate, 1.0f);
    motion.speed += (s - motion.speed) * k;
    // Between the two thresholds the state holds: at 0.5 a moving unit goes on moving and a
    // resting one goes on resting, so the animation does not flicker.
    motion.moving = motion.moving ? motion.speed > moving_off : motion.speed > moving_on;
    // Speed averages lengths while this averages vectors, so they part on a reversal: from (4, 0)
    // to (−4, 0) with k at 0.5 the velocity is 0 and the speed still 4.
    motion.velocity = k * moved / dt + (1.0f - k) * motion.velocity;
}

glm::vec2 facing_from_motion(Motion& motion, glm::vec2 facing) {
    const float pace = glm::length(motion.velocity);
    // Outside this range of pace, or without a usable direction, the session's facing is taken as
    // it is and backpedalling ends.
    if (can_normalize(facing) && can_normalize(motion.velocity) && pace >= follow_min &&
        pace < follow_max) {
        const glm::vec2 heading = motion.velocity / pace;
        const float d = glm::dot(glm::normalize(facing), heading);
        // Facing (1, 0) while moving along (−1, 0) gives d = −1: the unit backpedals and the
        // reversed heading keeps it facing (1, 0). Moving along (0, 1) gives 0 and turns it that
        // way. At −0.3 the previous state holds.
        motion.backpedal = motion.backpedal ? d < backpedal_off : d < backpedal_on;
        return motion.backpedal ? -heading : heading;
    }
    motion.backpedal = false;
    return facing;
}

float dip_of(Motion& motion, const Frame& frame, const Whereabouts& at, float hover) {
    const float floor = sim::sim_floor_height(frame.session->shapes,
                                              sim::Vec2{at.position.x, at.position.y}, at.height);
    const float above = std::max(at.height - floor, 0.0f);
    motion.lift = above + hover;
    // Judged without the hover, so a unit hovering over the ground does not count as airborne.
    const bool airborne = above > airborne_above;
    // Take-off and landing both restart the full dip, even while an earlier one is running. The
    // old flag must be read before it is replaced below.
    if (airborne != motion.airborne) {
        motion.bob = bob_length;
    }
    motion.bob = std::max(motion.bob - frame.delta, 0.0f);
    motion.airborne = airborne;
    // NOTE: the dip is zero at both ends; at rest it is exactly zero, so a standing unit keeps
    // its height to the last bit.
    if (motion.bob <= 0.0f) {
        return 0.0f;
    }
    // Half a sine wave downward: with 0.09 s left the sine is −1 and the unit sits 0.07 m lower.
    return std::sin(-std::numbers::pi_v<float> * (1.0f - motion.bob / bob_length)) * bob_depth;
}

float aura_size_target(const Frame& frame, std::uint16_t unit) {
    float target = 1.0f;
    const protocol::UnitState* state =
        frame.latest != nullptr ? protocol::find_snapshot_unit(*frame.latest, unit) : nullptr;
    if (state == nullptr) {
        return target;
    }
    for (const protocol::UnitAura& aura : state->auras) {
        // NOTE: an aura the content does not hold counts as one without modifiers.
        const content::AuraEntry* entry = content::find_aura(*frame.pack, aura.aura);
        if (entry == nullptr) {
            continue;
        }
        for (const content::Modifier& modifier : entry->modifiers) {
            if (const auto* scale = std::get_if<content::checked_modifier::Scale>(&modifier)) {
                // Factors multiply across auras and modifiers: 1.2 and 0.5 give 0.6.
                target *= scale->value;
            }
        }
    }
    return target;
}

float pop_of(Motion& motion, Instant now) {
    if (!motion.appear_at) {
        return 1.0f;
    }
    // A start later than `now` counts as just begun.
    const float e = std::max(seconds_between(*motion.appear_at, now), 0.0f) * pop_rate;
    if (e < 1.0f) {
        const float rest = 1.0f - e;
        // Cubic ease-out, fast at first: 0.8 at the start, 0.975 after 0.125 s and 1 at 0.25 s.
        return pop_from + (1.0f - pop_from) * (1.0f - rest * rest * rest);
    }
    motion.appear_at.reset();
    return 1.0f;
}

std::optional<float> turn(Motion& motion, glm::vec2 facing, float delta) {
    // No direction to turn to: the stored yaw stays, and the caller leaves the rotation alone.
    if (facing.x == 0.0f && facing.y == 0.0f) {
        return std::nullopt;
    }
    // Needs no sign change for the flipped axis: turning +x by a about +y gives (cos a, 0, −sin
    // a), which is where the session's (cos a, sin a) lands in the scene.
    float a = std::atan2(facing.y, facing.x);
    if (motion.yaw) {
        const float p = *motion.yaw;
        // Wrapping the difference takes the short way round: from 3.0 to −3.0 rad is about 0.28
        // onward, not 6 back.
        const float step = wrap_angle(a - p);
        // The exponential makes the turn independent of the frame rate, as two half steps equal
        // one whole. A frame of 1/60 s covers about 31 % of the gap. The first facing skips this
        // and is taken at once.
        a = wrap_angle(p + step * (1.0f - std::exp(-delta / yaw_time)));
    }
    motion.yaw = a;
    return a;
}

float spin_of(Motion& motion, Instant now, float length) {
    if (!motion.spin_at) {
        return 0.0f;
    }
    const float e = seconds_between(*motion.spin_at, now) / length;
    if (e < 1.0f) {
        const float rest = 1.0f - e;
        // One full turn that slows toward its end: at half the length it has done three quarters.
        // The 0 returned afterwards is the same angle as the full turn, so nothing jumps.
        return 2.0f * std::numbers::pi_v<float> * (1.0f - rest * rest);
    }
    motion.spin_at.reset();
    return 0.0f;
}

Motion motion_of(const ZizorUnit& unit) {
    // Filled by position, so the order must match the fields of `Motion`; two neighbours of the
    // same type would swap without an error.
    return Motion{unit.swap_pending, unit.appear_at, unit.last_position, unit.last_position_at,
                  unit.speed,        unit.velocity,  unit.moving,        unit.backpedal,
                  unit.lift,         unit.airborne,  unit.bob,           unit.aura_scale,
                  unit.yaw,          unit.spin_at};
}

void store_motion(Mut<ZizorUnit>& unit, const Motion& motion) {
    const Motion before = motion_of(unit.get());
    if (before == motion) {
        return;
    }
    Motion kept = motion;
    // With the old instant put back, the comparison below tells whether anything else changed.
    kept.last_position_at = before.last_position_at;
    // NOTE: the instant of the last placement is the placement's own bookkeeping; a unit that
    // stands still changes nothing else, so it is kept without marking a change.
    ZizorUnit& target = kept == before ? unit.bypass_change_detection() : *unit;
    // Each field of `Motion` needs its line here; one left out would be computed and then lost,
    // and would differ again on the next run.
    target.swap_pending = motion.swap_pending;
    target.appear_at = motion.appear_at;
    target.last_position = motion.last_position;
    target.last_position_at = motion.last_position_at;
    target.speed = motion.speed;
    target.velocity = motion.velocity;
    target.moving = motion.moving;
    target.backpedal = motion.backpedal;
    target.lift = motion.lift;
    target.airborne = motion.airborne;
    target.bob = motion.bob;
    target.aura_scale = motion.aura_scale;
    target.yaw = motion.yaw;
    target.spin_at = motion.spin_at;
}

float seconds_between(Instant from, Instant to) {
    // Negative when `to` lies before `from`. Subtracting before the conversion to float keeps
    // short spans precise.
    return std::chrono::duration<float>(to - from).count();
}

bool can_normalize(glm::vec2 v) noexcept {
    const float length = glm::length(v);
    // A NaN passes the test against zero, so the finite check is what rejects it.
    return length != 0.0f && std::isfinite(length);
}

}  // namespace

}  // namespace vornhall::play
