/*
 * Turns keys, the wheel and elapsed time into transforms for the viewer's cameras and circling
 * models. `steer_camera` updates `CloseUp` and `Framing` first, then finds the target with
 * `camera_target` and the placing with `framed_camera`, so a key press shows in the same frame.
 * `orbit_models` is independent of that: it advances the angle kept in `Orbit` and derives
 * position and facing from it.
 */
#include "client/viewer/camera.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/geometric.hpp>

namespace vornhall::viewer {

using namespace ecs;
using input::KeyCode;

namespace {

constexpr float close_up_distance = 4.0f;
constexpr float normal_distance = 9.0f;
constexpr float elevation_step = 8.0f;
constexpr float lowest_elevation = 0.0f;
// Kept short of 90, where the view direction would run along the up axis and leave the camera's
// roll undefined.
constexpr float highest_elevation = 88.0f;
constexpr float nearest_distance = 2.5f;
constexpr float farthest_distance = 30.0f;
/// The share of the distance one frame of wheel movement takes away or adds.
constexpr float zoom_share = 0.12f;
constexpr float degrees_to_radians = 0.017453292f;
constexpr float two_pi = 6.2831855f;
/// A direction this close to ±X counts as ±X.
constexpr float parallel = 0.99999976f;

/// The point the camera aims at this frame.
glm::vec3 camera_target(const Page& page, const Selection& selection, const CloseUp& close_up,
                        Query<const Displayed&, const transform::Transform&>& heroes);

}  // namespace

transform::Transform framed_camera(const Framing& framing, glm::vec3 target) {
    const float e = framing.elevation * degrees_to_radians;
    const glm::vec3 eye =
        target + glm::vec3(0.0f, framing.distance * std::sin(e), framing.distance * std::cos(e));
    return looking_at(eye, target);
}

transform::Transform looking_at(glm::vec3 eye, glm::vec3 target) {
    transform::Transform placed = transform::Transform::from_xyz(eye.x, eye.y, eye.z);
    placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, target)));
    return placed;
}

void steer_camera(Res<input::InputState> input, Res<Page> page, Res<Selection> selection,
                  ResMut<CloseUp> close_up, ResMut<Framing> framing,
                  Query<const Displayed&, const transform::Transform&> heroes,
                  Query<transform::Transform&, With<render::Camera>, Without<Displayed>> cameras) {
    const input::ButtonInput<KeyCode>& keys = input->keys;
    Framing next = framing.get();
    // The toggled state is read back at once to choose the distance, and a wheel movement in the
    // same frame then zooms from that distance.
    if (keys.just_pressed(KeyCode::KeyF)) {
        close_up->is_on = !close_up.get().is_on;
        next.distance = close_up.get().is_on ? close_up_distance : normal_distance;
    }
    const bool up = keys.just_pressed(KeyCode::ArrowUp);
    const bool down = keys.just_pressed(KeyCode::ArrowDown);
    const float step = up == down ? 0.0f : up ? elevation_step : -elevation_step;
    // NOTE: only the wheel's direction counts, in lines or pixels alike.
    const float wheel = input->scroll.lines.y + input->scroll.pixels.y;
    if (wheel != 0.0f) {
        const float sign = wheel > 0.0f ? 1.0f : -1.0f;
        // The step is proportional: from 9, a positive wheel gives 7.92 and a negative one 10.08.
        // In and out are not exact inverses, since 7.92 goes back out to about 8.87.
        next.distance = std::clamp(next.distance * (1.0f - zoom_share * sign), nearest_distance,
                                   farthest_distance);
    }
    next.elevation = std::clamp(next.elevation + step, lowest_elevation, highest_elevation);
    framing.set_if_neq(next);
    const transform::Transform placed = framed_camera(
        next, camera_target(page.get(), selection.get(), close_up.get(), heroes));
    for (Mut<transform::Transform> camera : cameras) {
        camera.set_if_neq(placed);
    }
}

void orbit_models(Res<Time> time, Query<Orbit&, transform::Transform&> orbiting) {
    const float dt = time->delta_secs();
    for (auto [orbit, at] : orbiting) {
        // `fmod` keeps the sign, so a negative speed can leave a negative angle, which a full turn
        // brings back: -0.5 becomes about 5.78. Wrapping also keeps the float small enough to stay
        // precise.
        float angle = std::fmod(orbit.get().angle + orbit.get().speed * dt, two_pi);
        if (angle < 0.0f) {
            angle += two_pi;
        }
        Orbit moved = orbit.get();
        moved.angle = angle;
        orbit.set_if_neq(moved);
        transform::Transform placed = at.get();
        placed.translation = glm::vec3(orbit.get().radius * std::cos(angle), orbit.get().height,
                                       orbit.get().radius * std::sin(angle));
        // The tangent of the circle for a growing angle: at angle 0 the model is at +X and faces
        // +Z.
        placed.rotation = facing_rotation(glm::vec3(-std::sin(angle), 0.0f, std::cos(angle)));
        at.set_if_neq(placed);
    }
}

glm::quat facing_rotation(glm::vec3 direction) noexcept {
    const glm::vec3 x(1.0f, 0.0f, 0.0f);
    const float d = glm::dot(x, direction);
    if (d > parallel) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    // For opposite directions the cross product vanishes and gives no axis, so a half turn about
    // +Y is used.
    if (d < -parallel) {
        return glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
    }
    // The quaternion (1 + d, cross product) points along the half-angle rotation, so normalizing
    // it is enough and no trigonometry is needed. For +Z, d is 0 and the axis is -Y: a quarter
    // turn.
    const glm::vec3 axis = glm::cross(x, direction);
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

namespace {

glm::vec3 camera_target(const Page& page, const Selection& selection, const CloseUp& close_up,
                        Query<const Displayed&, const transform::Transform&>& heroes) {
    if (!close_up.is_on || page.kind != PageKind::Heroes) {
        return stage_target;
    }
    for (auto [displayed, at] : heroes) {
        if (displayed.index == selection.index) {
            return at.translation + glm::vec3(0.0f, 0.8f, 0.0f);
        }
    }
    // No hero carries the selected index, so the stage's centre stands in.
    return stage_target;
}

}  // namespace

}  // namespace vornhall::viewer
