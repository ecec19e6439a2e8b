#pragma once
// A unit's bow: the bend its model goes down to, holds and comes back up from, cycle by
// cycle. `Gesture` on a unit's entity drives the model's bend (`Bend`): `blend_gesture`
// starts a pose from wherever the bend is now, and `advance_gestures` steps every gesture
// through its segments each frame and removes it, with its bend, after the last cycle. The
// scene's animation cuts a gesture short while the unit moves or acts. Nothing here reads the
// game's session, so the model viewer steps its bows with the same system.
//
//     blend_gesture(cmds, entity, gesture, BOW);     // starts or restarts a bow
//     app.add_systems(Update, advance_gestures);    // once per app that shows gestures

#include <algorithm>
#include <cstdint>

#include <glm/vec2.hpp>

#include "engine/app/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"

namespace vornhall::wc3 {

/// The target pose and timing of a gesture, copied whole into the `Gesture` it drives.
struct GesturePose {
    /// Bend angle in radians at the bottom (positive bends the upper body forward).
    float angle = 0.0f;
    /// Second bend value at the bottom; used clamped to 0..1.
    float weight = 0.0f;
    /// Seconds down from rest to the bottom, at the bottom, and back up to rest.
    float down = 0.0f;
    float hold = 0.0f;
    float up = 0.0f;
    /// Down-hold-up cycles; 0 counts as 1.
    std::uint8_t repeats = 1;
    bool operator==(const GesturePose&) const = default;
};

/// The bow: 50 degrees down over 0.55 s, held 0.7 s, up over 0.6 s, once.
inline constexpr GesturePose BOW{0.87266463f, 0.0f, 0.55f, 0.7f, 0.6f, 1};

/// A unit's emote pose blend (component on a unit's entity).
struct Gesture {
    GesturePose pose;
    /// The bend value (angle, weight) the present segment starts from.
    glm::vec2 from{0.0f};
    /// Seconds spent in, and the length of, the present segment.
    float elapsed = 0.0f;
    float duration = 0.0f;
    /// Cycles still to play after the present one.
    std::uint8_t repeats_left = 0;
    /// 0 going down, 1 holding at the bottom, 2 coming back up.
    std::uint8_t phase = 0;
    bool operator==(const Gesture&) const = default;
};

/// The bottom value of a gesture: (angle, weight clamped to 0..1).
[[nodiscard]] inline glm::vec2 gesture_bottom(const GesturePose& pose) noexcept {
    return {pose.angle, std::clamp(pose.weight, 0.0f, 1.0f)};
}

/// The bend a gesture shows now: going down, `from` blended toward the bottom; holding, the
/// bottom; coming up, `from` blended toward rest (smoothstep of elapsed / duration, 1 when
/// the duration is not above 0).
[[nodiscard]] inline glm::vec2 gesture_value(const Gesture& gesture) noexcept {
    if (gesture.phase == 1) {
        return gesture_bottom(gesture.pose);
    }
    const float t =
        gesture.duration > 0.0f ? std::clamp(gesture.elapsed / gesture.duration, 0.0f, 1.0f) : 1.0f;
    const float s = t * t * (3.0f - 2.0f * t);
    const glm::vec2 target = gesture.phase == 0 ? gesture_bottom(gesture.pose) : glm::vec2(0.0f);
    return gesture.from + s * (target - gesture.from);
}

/// Starts `pose` on `entity` from its present bend. Without a `gesture` (the entity's own,
/// null when it has none) queues a new one going down from rest over the pose's `down`; with
/// one, its present value becomes `from` and the way down takes the remaining share of `down`
/// (all of it when the pose's angle is not above 0). The caller marks `gesture` changed.
void blend_gesture(ecs::Commands& cmds, ecs::Entity entity, Gesture* gesture,
                   const GesturePose& pose);

/// Sends a gesture that is coming up down again from its present bend, over the share of
/// its pose's `down` still to go; its cycles left stay. The caller marks it changed.
void turn_back_gesture(Gesture& gesture) noexcept;

/// Steps every gesture by the frame's time: at most one segment ends per frame (the time past
/// its end is dropped), and after the last cycle `Gesture` and `Bend` are removed
/// together; otherwise the gesture's present value is queued as the entity's `Bend`.
/// Every gesture is marked changed.
void advance_gestures(ecs::Res<ecs::Time> time, ecs::Query<ecs::Entity, Gesture&> gestures,
                      ecs::Commands cmds);

}  // namespace vornhall::wc3
