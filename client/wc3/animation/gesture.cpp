/*
 * Plays a bend as a chain of timed segments (down, hold, up) kept in one `Gesture` component.
 * `blend_gesture` and `turn_back_gesture` both restart the way down from the bend showing now,
 * while `advance_gestures` adds the frame's time, lets `end_segment` move on to the next segment
 * and queues the resulting `Bend`. Whatever changes a segment must set `from`, `phase`, `elapsed`
 * and `duration` together, as `gesture_value` works from them.
 */
#include "client/wc3/animation/gesture.hpp"

#include <cmath>

#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// The share of `pose`'s way down still to go from `from`: 1 when its angle is not above 0.
float share_down(const GesturePose& pose, glm::vec2 from) {
    if (!(pose.angle > 0.0f)) {
        return 1.0f;
    }
    // With an angle of 0.8 and a start of 0.2 this gives 0.75, so a down time of 0.4 s shrinks to
    // 0.3 s. The cap holds a start that is bent backwards, or past twice the angle, to the full
    // time.
    return std::min(std::abs(pose.angle - from.x) / pose.angle, 1.0f);
}

std::uint8_t repeats_after_first(const GesturePose& pose) {
    // 0 is caught first, as 0 - 1 cast to eight bits would be 255 more cycles.
    return pose.repeats == 0 ? 0 : static_cast<std::uint8_t>(pose.repeats - 1);
}

/// Ends the present segment of `gesture`; false when its last cycle is over.
bool end_segment(Gesture& gesture) {
    switch (gesture.phase) {
        case 0:
            gesture.from = gesture_bottom(gesture.pose);
            gesture.phase = 1;
            gesture.duration = gesture.pose.hold;
            break;
        case 1:
            gesture.from = gesture_bottom(gesture.pose);
            gesture.phase = 2;
            gesture.duration = gesture.pose.up;
            break;
        default:
            if (gesture.repeats_left == 0) {
                return false;
            }
            --gesture.repeats_left;
            // The way up is over here, so this is the rest value and the next way down takes its
            // full time.
            gesture.from = gesture_value(gesture);
            gesture.phase = 0;
            gesture.duration = gesture.pose.down * share_down(gesture.pose, gesture.from);
            break;
    }
    gesture.elapsed = 0.0f;
    return true;
}

}  // namespace

void blend_gesture(Commands& cmds, Entity entity, Gesture* gesture, const GesturePose& pose) {
    if (gesture == nullptr) {
        cmds.entity(entity).insert(Gesture{.pose = pose,
                                           .from = glm::vec2(0.0f),
                                           .elapsed = 0.0f,
                                           .duration = pose.down,
                                           .repeats_left = repeats_after_first(pose),
                                           .phase = 0});
        return;
    }
    // Read before any field is replaced, since it depends on the old pose, phase and times; read
    // later, the bend would jump.
    const glm::vec2 value = gesture_value(*gesture);
    gesture->pose = pose;
    gesture->from = value;
    gesture->repeats_left = repeats_after_first(pose);
    gesture->phase = 0;
    gesture->elapsed = 0.0f;
    gesture->duration = pose.down * share_down(pose, value);
}

void turn_back_gesture(Gesture& gesture) noexcept {
    gesture.from = gesture_value(gesture);
    gesture.phase = 0;
    gesture.elapsed = 0.0f;
    gesture.duration = gesture.pose.down * share_down(gesture.pose, gesture.from);
}

void advance_gestures(Res<Time> time, Query<Entity, Gesture&> gestures, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, gesture_ref] : gestures) {
        Gesture& gesture = *gesture_ref;
        gesture.elapsed += dt;
        if (gesture.elapsed >= gesture.duration && !end_segment(gesture)) {
            cmds.entity(entity).remove<Gesture, Bend>();
            continue;
        }
        const glm::vec2 value = gesture_value(gesture);
        cmds.entity(entity).insert(Bend{value.x, value.y});
    }
}

}  // namespace vornhall::wc3
