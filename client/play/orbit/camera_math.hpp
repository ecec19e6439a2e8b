#pragma once
// The orbit camera's arithmetic as pure functions over plain values: angle wrapping, the
// mouse's turn rate, zoom, the swing behind the hero, smoothing and glides, the wall
// bisection, the distance limits and the blocker pull-in, the field of view, and the opening
// fly-over's state and curve. The systems only gather inputs and write the results. Internal to
// the orbit camera; the tests and benchmarks call it directly.
//
// Sections: Angles -- Zoom and smoothing -- Placement -- Projection -- Fly-over

#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/angles.hpp"
#include "content/zizor/shape.hpp"
#include "sim/vec2.hpp"

namespace vornhall::play::orbit {

// --- Angles ---

/// Radians per pixel of mouse motion: clamp(speed, 0.25, 2.5) × 0.005, 0.005 when the setting
/// is not finite.
[[nodiscard]] float turn_rate(float camera_speed) noexcept;

/// The angle of a direction, none when its squared length is at most 1e-4 or not finite.
[[nodiscard]] std::optional<float> heading_of(sim::Vec2 direction) noexcept;

/// Moves `yaw` toward `target` by the fraction 1 - e^(-3 dt) the shorter way round, wrapped.
[[nodiscard]] float swing_toward(float yaw, float target, float dt) noexcept;

// --- Zoom and smoothing ---

/// The zoom after `taps` presses (zoom in minus zoom out this frame) and `held` (zoom in held
/// minus zoom out held) over `dt`, clamped to 2 .. 28, or 2 .. 45 in the stands.
[[nodiscard]] float zoomed(float distance, int taps, int held, float dt, bool in_stands) noexcept;

/// The shown (yaw, pitch) one frame closer to (yaw, pitch) with a 7.5 ms time constant; the
/// angles themselves when nothing was shown yet.
[[nodiscard]] sim::Vec2 smooth_shown(std::optional<sim::Vec2> shown, float yaw, float pitch,
                                     float dt) noexcept;

/// Seconds a glide between subjects lasts.
inline constexpr float glide_seconds = 0.4f;

/// The point `blend_time` seconds into a glide from `from` to `to` (an ease-out cubic).
[[nodiscard]] glm::vec3 glide_point(glm::vec3 from, glm::vec3 to, float blend_time) noexcept;

// --- Placement ---

/// The farthest free horizontal distance up to `reach`: `reach` itself when `is_free` says so,
/// else 12 rounds of bisection on [0, reach] (the lower end).
[[nodiscard]] float free_distance(float reach, const std::function<bool(float)>& is_free);

/// The camera's distance limit: `far` within the free horizontal distance `wall` (none:
/// unlimited) at pitch `pitch`, and at most 1.5 below the look-at point; never negative.
[[nodiscard]] float distance_limit(float far, std::optional<float> wall, float pitch) noexcept;

/// A ray from the look-at point's far side back toward it: from `from` metres out along the
/// view direction, the distance to its first blocker, none without one.
using BackRay = std::function<std::optional<float>(float from)>;

/// Whether nothing blocks the view between `near` and `far`: false when `near` is not below
/// `far`; else the back ray from `far` hits nothing or hits at least `far - near` away.
[[nodiscard]] bool span_is_clear(const BackRay& back, float far, float near);

/// What one frame's reach settling reads.
struct ReachInputs {
    /// The reach of the last frame and the wanted distance.
    float reach = 10.0f;
    float distance = 10.0f;
    /// The distance limit of the walls and the lowest camera.
    float limit = 10.0f;
    float dt = 0.0f;
    /// A subject glide runs.
    bool blending = false;
    float block_hold = 0.0f;
    float settle_hold = 0.0f;
    /// The first blocker along the view from the look-at point, none without one.
    std::optional<float> blocker{};
};

/// The new reach and holds.
struct ReachResult {
    float reach = 10.0f;
    float block_hold = 0.0f;
    float settle_hold = 0.0f;
    bool operator==(const ReachResult&) const = default;
};

/// One frame of the camera's distance: jumps in to walls, pulls in before blockers at once or
/// at rate 30, holds 0.25 s after a blocker, softens pull-ins 0.3 s after a glide and drifts to
/// the wanted distance at rate 6.
[[nodiscard]] ReachResult settle_reach(const ReachInputs& in, const BackRay& back);

/// The look-at point is the focus raised by this much.
inline constexpr float look_height = 1.8f;
/// The camera stops this far in front of a blocker.
inline constexpr float blocker_margin = 0.3f;
/// The camera is never nearer the look-at point than this.
inline constexpr float nearest_distance = 0.1f;
/// The nearest zoom; nearer than this to the look-at point the camera would stand in its
/// subject's model, so where walls or blockers pull it in closer it rises over the subject
/// instead, or sinks under its head when the view is from below (`risen_offset`).
inline constexpr float nearest_view = 2.0f;
/// The steepest the risen camera looks down, radians: the mouse's highest tilt.
inline constexpr float steepest_rise = 1.45f;

/// The eye's offset from the look-at point for the unit view direction `view` settled at
/// `distance`: `view` times `distance` when that is at least `nearest_view`; nearer, the same
/// horizontal offset moved away from the horizontal on the view's own side until the eye is
/// `nearest_view` away: raised for a view from level or above, looking down at most
/// `steepest_rise` (so the camera never looks straight down, and the horizontal offset grows to
/// at least `nearest_view` cos `steepest_rise`, within the wall test's margin); lowered for a
/// view from below, at most 1.5 under the look-at point (the lowest camera), where the offset
/// keeps the horizontal room (at least the same least offset) and so ends nearer. The offset
/// follows `distance` continuously. Unchanged for a view without a horizontal part.
[[nodiscard]] glm::vec3 risen_offset(glm::vec3 view, float distance) noexcept;

// --- Projection ---

/// The vertical field of view in radians for a horizontal `setting` in degrees (70 .. 110,
/// 90 when not finite) at an aspect ratio clamped to 0.1 .. 16/9.
[[nodiscard]] float vertical_fov(float setting, float aspect) noexcept;

// --- Fly-over ---

/// Seconds the opening fly-over lasts unhurried.
inline constexpr float fly_seconds = 2.0f;

/// An arena's middle and radius as the fly-over sees it.
struct ArenaCircle {
    sim::Vec2 center;
    float radius = 0.0f;
    bool operator==(const ArenaCircle&) const = default;
};

/// A circle area's own; a polygon's mean point and its largest distance to a point (the
/// origin and 0 for a polygon without points).
[[nodiscard]] ArenaCircle arena_circle(const content::ConvexShape& area);

/// A camera pose in arena axes (x east, y north, height): where it is and what it looks at.
struct Pose {
    glm::vec3 eye{0.0f};
    glm::vec3 target{0.0f};
    bool operator==(const Pose&) const = default;
};

/// The fly-over's pose at progress `q` (0 start, 1 the normal pose) around `arena`, ending in
/// `normal`.
[[nodiscard]] Pose fly_over_pose(float q, const Pose& normal, const ArenaCircle& arena);

/// Advances the fly-over by one frame: `curtain` while the loading curtain shows, `decision`
/// the state an undecided fly-over takes when the curtain shows (waiting or done). The
/// progress (0 .. 1) to show, none for the normal pose.
[[nodiscard]] std::optional<float> step_fly_over(FlyOver& fly, bool curtain,
                                                 FlyOver::Stage decision, float dt) noexcept;

}  // namespace vornhall::play::orbit
