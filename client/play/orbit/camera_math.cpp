/*
 * Turns plain inputs into the camera's zoom, distance, eye offset, field of view and fly-over
 * pose, keeping nothing between calls. What must last from frame to frame comes in as an argument
 * and goes back in the result, except that `step_fly_over` edits the `FlyOver` it is given. For
 * the distance, the horizontal room found by `free_distance` is what `distance_limit` takes as its
 * wall, and that limit feeds `settle_reach`, whose reach `risen_offset` can turn into an eye
 * position. Time-based easing uses exponentials of dt, so the pace does not depend on the frame
 * rate.
 */
#include "client/play/orbit/camera_math.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

namespace vornhall::play::orbit {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
/// Base turn rate, radians per pixel.
constexpr float base_turn = 0.005f;
/// Zoom clamps.
constexpr float nearest_zoom = nearest_view;
constexpr float farthest_zoom = 28.0f;
constexpr float farthest_stands_zoom = 45.0f;
/// The camera stays at most this far below the look-at point.
constexpr float lowest_camera = 1.5f;
constexpr float settle_seconds = 0.3f;
constexpr float block_seconds = 0.25f;
constexpr float pull_in_rate = 30.0f;
constexpr float zoom_rate = 6.0f;
constexpr int wall_rounds = 12;

// Closes a fixed share of the gap per unit of time and cannot overshoot while rate and dt are not
// negative. At rate 6 and dt 1/60 the share is 1 - e^-0.1, about 0.095.
float approach(float from, float to, float rate, float dt) noexcept {
    return from + (to - from) * (1.0f - std::exp(-rate * dt));
}

}  // namespace

float turn_rate(float camera_speed) noexcept {
    // Clamping does not stop a NaN, which would then spread into each angle computed from this
    // rate.
    if (!std::isfinite(camera_speed)) {
        return base_turn;
    }
    return std::clamp(camera_speed, 0.25f, 2.5f) * base_turn;
}

std::optional<float> heading_of(sim::Vec2 direction) noexcept {
    const float squared = direction.x * direction.x + direction.y * direction.y;
    // The threshold is on the squared length, so directions up to 0.01 long count as none; their
    // angle would be mostly noise.
    if (!std::isfinite(squared) || squared <= 1e-4f) {
        return std::nullopt;
    }
    return std::atan2(direction.y, direction.x);
}

float swing_toward(float yaw, float target, float dt) noexcept {
    // The inner wrap picks the shorter way: from 3.0 to -3.0 the raw difference -6.0 becomes about
    // +0.28, so the yaw crosses π instead of turning back through zero. The outer wrap brings the
    // sum back into range after such a crossing.
    return wrap_angle(yaw + wrap_angle(target - yaw) * (1.0f - std::exp(-3.0f * dt)));
}

float zoomed(float distance, int taps, int held, float dt, bool in_stands) noexcept {
    // Without input the distance is not clamped either: a zoom of 40 from the stands stays 40
    // outside them until the next zoom input brings it to 28 or less.
    if (taps == 0 && held == 0) {
        return distance;
    }
    const float farthest = in_stands ? farthest_stands_zoom : farthest_zoom;
    // Taps add up before they scale: two at distance 10 give 0.76 × 10 = 7.6. Nine or more make
    // the factor negative, which the clamp below turns into the nearest zoom.
    const float scaled = std::exp(-1.2f * static_cast<float>(held) * dt) *
                         (1.0f - 0.12f * static_cast<float>(taps)) * distance;
    return std::clamp(scaled, nearest_zoom, farthest);
}

sim::Vec2 smooth_shown(std::optional<sim::Vec2> shown, float yaw, float pitch, float dt) noexcept {
    if (!shown) {
        return sim::Vec2{yaw, pitch};
    }
    // At dt 1/60 this is about 0.89, so the shown angles trail by little more than a frame. Only
    // the yaw needs wrapping.
    const float k = 1.0f - std::exp(-dt / 0.0075f);
    return sim::Vec2{wrap_angle(shown->x + wrap_angle(yaw - shown->x) * k),
                     shown->y + (pitch - shown->y) * k};
}

glm::vec3 glide_point(glm::vec3 from, glm::vec3 to, float blend_time) noexcept {
    // Halfway through, at 0.2 s, q is 0.5 and the point has covered 0.875 of the way. Past the end
    // the result is exactly `to`, so a target that moves during the glide is still met.
    const float q = 1.0f - std::clamp(blend_time / glide_seconds, 0.0f, 1.0f);
    const float e = 1.0f - q * q * q;
    return to * e + from * (1.0f - e);
}

float free_distance(float reach, const std::function<bool(float)>& is_free) {
    if (is_free(reach)) {
        return reach;
    }
    // Bisection relies on `is_free` being true up to some distance and false beyond it. `lo` only
    // moves to distances that tested free, so the result errs toward the look-at point, by at most
    // 10 / 4096, about 2.4 mm, for a reach of 10; it is 0 when no tested midpoint is free.
    double lo = 0.0;
    double hi = reach;
    for (int round = 0; round < wall_rounds; ++round) {
        const double mid = (lo + hi) / 2.0;
        if (is_free(static_cast<float>(mid))) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return static_cast<float>(lo);
}

float distance_limit(float far, std::optional<float> wall, float pitch) noexcept {
    float limit = far;
    const float cos_pitch = std::cos(pitch);
    // The wall distance is horizontal while the limit runs along the tilted view: a wall at 3 with
    // pitch 1.0 allows 3 / 0.54, about 5.55. Near the vertical the division would blow up, and
    // walls hardly matter there.
    if (wall && cos_pitch > 0.001f) {
        limit = std::min(far, *wall / cos_pitch);
    }
    if (pitch < 0.0f) {
        // The sine is negative here, so the quotient is positive: pitch -0.5 allows about 3.13.
        limit = std::min(limit, -lowest_camera / std::sin(pitch));
    }
    return std::max(limit, 0.0f);
}

glm::vec3 risen_offset(glm::vec3 view, float distance) noexcept {
    const glm::vec3 straight = view * distance;
    const float across = std::hypot(view.x, view.y);
    if (distance >= nearest_view || !(across > 1e-4f)) {
        return straight;
    }
    const float horizontal = across * std::max(distance, 0.0f);
    // Keeps the horizontal offset and solves for the height on a circle of radius `nearest_view`:
    // a level view at distance 1 gives a tilt of acos(0.5), an offset of 1 and a height of 1.73.
    // At distance `nearest_view` this equals the straight offset, so nothing jumps at the switch.
    const float tilt =
        std::min(std::acos(std::min(horizontal / nearest_view, 1.0f)), steepest_rise);
    float out = nearest_view * std::cos(tilt);
    float height = nearest_view * std::sin(tilt);
    // NOTE: a view from below the look-at point stays below it, sinking as the view over it
    // rises; where the nearest view would take it lower than the lowest camera, it stays at
    // that depth with the horizontal room it has.
    if (view.z < 0.0f) {
        if (height > lowest_camera) {
            height = lowest_camera;
            out = std::max(horizontal, nearest_view * std::cos(steepest_rise));
        }
        height = -height;
    }
    return glm::vec3(view.x * out / across, view.y * out / across, height);
}

bool span_is_clear(const BackRay& back, float far, float near) {
    if (!(near < far)) {
        return false;
    }
    const std::optional<float> hit = back(far);
    // Distances count from `far` inward: with far 10 and near 4, a hit at 6 is the known blocker
    // itself, while a hit at 5 is something in between.
    return !hit || *hit >= far - near;
}

ReachResult settle_reach(const ReachInputs& in, const BackRay& back) {
    enum class Mode { Hard, Soft, Blending };
    ReachResult out;
    // Refilled during the whole glide, so the soft period starts counting down only once the glide
    // has ended.
    out.settle_hold = in.blending ? settle_seconds : std::max(in.settle_hold - in.dt, 0.0f);
    Mode mode = Mode::Hard;
    // Hard mode starts from the already limited reach, which is what makes the camera jump in to a
    // wall. The other modes start from the last reach so that they can ease from it.
    float current = std::min(in.reach, in.limit);
    if (in.blending) {
        mode = Mode::Blending;
        current = in.reach;
    } else if (out.settle_hold > 0.0f) {
        mode = Mode::Soft;
        current = in.reach;
    }

    float limit = in.limit;
    bool has_hit = false;
    if (in.blocker && limit > *in.blocker - blocker_margin) {
        limit = std::max(*in.blocker - blocker_margin, 0.0f);
        has_hit = true;
        // A camera pulled in at once must have a clear span behind the blocker. With more blockers
        // in that span, or the camera already in front of this one, the pull-in is eased.
        if (!in.blending && !span_is_clear(back, current, *in.blocker)) {
            mode = Mode::Soft;
        }
    }

    float next = approach(current, std::min(in.distance, limit), zoom_rate, in.dt);
    // With current 10, limit 3.7 and dt 1/60, Soft moves to about 7.5 while Hard lands on 3.7.
    // Blending keeps the slower zoom rate from above, even beyond the limit.
    if (current > limit) {
        if (mode == Mode::Hard) {
            next = limit;
        } else if (mode == Mode::Soft) {
            next = approach(current, limit, pull_in_rate, in.dt);
        }
    }
    if (mode == Mode::Soft && has_hit && *in.blocker < next) {
        // NOTE: when nothing lies between the smoothed place and the blocker, the camera
        // would sit inside the blocker's shadow: take the limit at once.
        const std::optional<float> second = back(next);
        if (!second || *second >= next - *in.blocker) {
            next = limit;
        }
    }

    out.block_hold =
        has_hit && !in.blending ? block_seconds : std::max(in.block_hold - in.dt, 0.0f);
    // For a short while after a blocker is gone the reach may shrink but not grow, so a row of
    // posts does not pump the camera in and out.
    if (!has_hit && out.block_hold > 0.0f) {
        next = std::min(next, in.reach);
    }
    out.reach = next;
    return out;
}

float vertical_fov(float setting, float aspect) noexcept {
    const float half =
        std::isfinite(setting) ? std::clamp(setting, 70.0f, 110.0f) * pi / 360.0f : pi / 4.0f;
    const float a = std::isfinite(aspect) ? std::clamp(aspect, 0.1f, 16.0f / 9.0f) : 16.0f / 9.0f;
    // The setting is horizontal, so 90 degrees at 16/9 gives about 1.02 radians vertically.
    // Screens wider than 16/9 keep that vertical angle and see more at the sides.
    return 2.0f * std::atan(std::tan(half) / a);
}

ArenaCircle arena_circle(const content::ConvexShape& area) {
    if (const auto* circle = std::get_if<content::convex::Circle>(&area)) {
        return ArenaCircle{sim::Vec2{circle->center.x, circle->center.y}, circle->radius};
    }
    const auto& polygon = std::get<content::convex::Polygon>(area);
    // Guards the division by the point count below.
    if (polygon.points.empty()) {
        return ArenaCircle{};
    }
    double sum_x = 0.0;
    double sum_y = 0.0;
    for (const content::Vec2& point : polygon.points) {
        sum_x += point.x;
        sum_y += point.y;
    }
    const auto count = static_cast<double>(polygon.points.size());
    const sim::Vec2 center{static_cast<float>(sum_x / count), static_cast<float>(sum_y / count)};
    float radius = 0.0f;
    for (const content::Vec2& point : polygon.points) {
        radius = std::max(radius, std::hypot(point.x - center.x, point.y - center.y));
    }
    return ArenaCircle{center, radius};
}

Pose fly_over_pose(float q, const Pose& normal, const ArenaCircle& arena) {
    const glm::vec3 offset = normal.eye - normal.target;
    // The floor keeps the division for `sigma` defined when eye and target coincide.
    const float length =
        std::max(std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z),
                 nearest_distance);
    const float sigma = std::clamp(offset.z / length, -1.0f, 1.0f);
    const float bearing = std::atan2(offset.y, offset.x);
    const float x = std::clamp(q, 0.0f, 1.0f);
    // This curve has zero speed and acceleration at both ends. `u` is the share of the opening
    // view left: at 0 each blend below reduces to the normal pose, so the fly-over hands over
    // without a jump.
    const float s = x * x * x * (10.0f - 15.0f * x + 6.0f * x * x);
    const float u = 1.0f - s;
    const glm::vec3 center =
        normal.target * s + glm::vec3(arena.center.x, arena.center.y, 1.0f) * u;
    const float turned = bearing - 1.75f * u;
    const float rise = std::asin(sigma);
    const float elevation = rise + (0.85f - rise) * u;
    // Starts at 1.5 arena radii, or at the normal length if that is larger: a radius of 40 and
    // length 10 run from 60 down to 10.
    const float radius = std::max(1.5f * arena.radius - length, 0.0f) * u + length;
    const glm::vec3 out{std::cos(turned) * std::cos(elevation),
                        std::sin(turned) * std::cos(elevation), std::sin(elevation)};
    return Pose{center + out * radius, center};
}

std::optional<float> step_fly_over(FlyOver& fly, bool curtain, FlyOver::Stage decision,
                                   float dt) noexcept {
    using Stage = FlyOver::Stage;
    switch (fly.stage) {
        case Stage::Undecided:
            if (curtain) {
                fly.stage = decision;
            }
            return std::nullopt;
        case Stage::Waiting:
            // The flight starts on the first frame without the curtain, at progress 0 and without
            // counting that frame's dt, so a long loading frame skips none of it.
            if (!curtain) {
                fly = FlyOver{Stage::Flying, false, 0.0f};
                return 0.0f;
            }
            return std::nullopt;
        case Stage::Flying: {
            // Hurrying speeds up only the time still to fly, so the progress stays continuous; a
            // flight hurried from its start takes 0.4 s.
            const float flown = fly.fly_time + dt * (fly.hurry ? 5.0f : 1.0f);
            if (flown >= fly_seconds) {
                fly = FlyOver{Stage::Done, false, 0.0f};
                return std::nullopt;
            }
            fly.fly_time = flown;
            return flown / fly_seconds;
        }
        case Stage::Done:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vornhall::play::orbit
