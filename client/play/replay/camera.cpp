/*
 * Steers the camera of a watched replay. Each frame the playback time and the chosen mode become
 * one Directed value: angles sampled from the recording, a unit to follow, or a full pose from
 * free flight. Free flight also writes its pose into FreeTrack, sorted by playback time, and while
 * a video is being saved that track is sampled instead of flown. FreeCamera and FreeTrack carry
 * state between frames, and both are cleared when a Watching resource appears. Directed is settled
 * after the session has stepped and before the camera is placed.
 */
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "client/base/play_set.hpp"
#include "client/play/shared/action_lookups.hpp"
#include "client/play/replay/camera.hpp"
#include "client/play/replay/camera_internal.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/settings/settings_plugin.hpp"
#include "engine/input/input_state.hpp"

namespace vornhall::play::replay {

using namespace ecs;

// Pitch is applied first, about the camera's own X axis, then yaw about the vertical, so the
// horizon never tilts. With both at zero the view looks along -Z.
glm::quat view_rotation(float yaw, float pitch) {
    return glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
           glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
}

// Needs samples sorted by time and keeps them so. Flying over a stretch again replaces what was
// recorded there.
void record_free_view(FreeTrack& track, double time, const transform::Transform& pose) {
    double from = time;
    // Only a short step forward from the previous frame counts as one continuous flight. After a
    // jump back, a long jump ahead or a reset, `from` stays at `time` and just the sample at that
    // moment is replaced.
    if (track.last_time && *track.last_time <= time &&
        time - *track.last_time <= free_track_stretch) {
        from = *track.last_time;
    }
    // NOTE: the samples to go, those after `from` up to `time` and those at `time`, lie in
    // one run; the new sample takes the run's first place, so a frame in the middle of a long
    // track moves nothing.
    std::vector<FreeSample>& samples = track.samples;
    const auto by_time = [](const FreeSample& sample, double t) { return sample.time < t; };
    // The sample at `from` was written by the previous frame and must stay, hence upper_bound.
    // Going from 2.0 to 2.5 over samples at 2.0, 2.2, 2.5 and 3.0, the run is 2.2 and 2.5: one is
    // overwritten, the other erased. When time stands still, as in a pause, the search starts an
    // epsilon early so that the same sample is found again.
    const auto lo =
        from < time - free_track_epsilon
            ? std::upper_bound(samples.begin(), samples.end(), from,
                               [](double t, const FreeSample& sample) { return t < sample.time; })
            : std::lower_bound(samples.begin(), samples.end(), time - free_track_epsilon, by_time);
    const auto hi = std::upper_bound(
        lo, samples.end(), time + free_track_epsilon,
        [](double t, const FreeSample& sample) { return t < sample.time; });
    if (lo != hi) {
        *lo = FreeSample{time, pose};
        samples.erase(std::next(lo), hi);
    } else {
        samples.insert(lo, FreeSample{time, pose});
    }
    track.last_time = time;
}

// Gives nothing for an empty track and holds the first or last pose outside its ends. Samples must
// be sorted by time.
std::optional<transform::Transform> free_view_at(std::span<const FreeSample> samples, double time) {
    if (samples.empty()) {
        return std::nullopt;
    }
    const auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                        [](double t, const FreeSample& s) { return t < s.time; });
    // Index of the first sample later than `time`. For samples at 0, 1 and 2 and a time of 1.5, k
    // is 2, so the pose lies halfway between samples 1 and 2.
    const auto k = static_cast<std::size_t>(after - samples.begin());
    if (k == 0) {
        return samples.front().pose;
    }
    if (k == samples.size()) {
        return samples.back().pose;
    }
    const FreeSample& a = samples[k - 1];
    const FreeSample& b = samples[k];
    const double span = std::max(b.time - a.time, 1e-9);
    const auto t = static_cast<float>(std::clamp((time - a.time) / span, 0.0, 1.0));
    transform::Transform pose;
    pose.translation = a.pose.translation + t * (b.pose.translation - a.pose.translation);
    glm::quat from = a.pose.rotation;
    glm::quat to = b.pose.rotation;
    float dot = glm::dot(from, to);
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way round.
    if (dot < 0.0f) {
        to = -to;
        dot = -dot;
    }
    // For nearly equal rotations the sine below approaches zero and the division would break down,
    // so a normalized linear blend is used.
    if (dot > 0.9999999f) {
        pose.rotation = glm::normalize(from * (1.0f - t) + to * t);
    } else {
        // Spherical blend at constant turning speed. The angle is half the turn between the poses:
        // for a 90 degree turn it is 45 degrees, and at t = 0.5 both weights are sin 22.5 / sin
        // 45, about 0.54.
        const float angle = std::acos(dot);
        const float sin_angle = std::sin(angle);
        pose.rotation = from * (std::sin((1.0f - t) * angle) / sin_angle) +
                        to * (std::sin(t * angle) / sin_angle);
    }
    pose.scale = glm::vec3(1.0f);
    return pose;
}

void reset_free_camera(ResMut<FreeCamera> free, ResMut<FreeTrack> track) {
    *free = FreeCamera{};
    // Swapping with an empty track lets the old samples' memory go at the end of this function;
    // clear() would keep the capacity.
    FreeTrack empty;
    track->samples.swap(empty.samples);
    track->last_time.reset();
}

// Moves the free view by one frame of input, stores it in `free`, and records the pose at playback
// time `now`.
Directed fly_free_camera(const FreeInputs& in, FreeCamera& free, FreeTrack& track, double now,
                         const transform::Transform* world_camera) {
    FreeCamera::View view;
    if (free.view) {
        // The stored view wins; the world camera only gives the starting point of a flight, so
        // that entering free mode does not jump.
        view = *free.view;
    } else if (world_camera != nullptr) {
        view.position = world_camera->translation;
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
        // The YXZ order matches view_rotation, so yaw and pitch carry over directly. Roll is
        // dropped.
        glm::extractEulerAngleYXZ(glm::mat4_cast(world_camera->rotation), yaw, pitch, roll);
        view.yaw = yaw;
        view.pitch = pitch;
    }
    if (in.dragging) {
        view.yaw -= in.motion.x * free_turn_per_pixel;
        view.pitch = std::clamp(view.pitch - in.motion.y * free_turn_per_pixel, -free_pitch_limit,
                                free_pitch_limit);
    }
    const glm::quat rotation = view_rotation(view.yaw, view.pitch);
    // Forward and right ignore pitch, so moving ahead while looking down keeps the height.
    const glm::vec3 forward(-std::sin(view.yaw), 0.0f, -std::cos(view.yaw));
    const glm::vec3 right(std::cos(view.yaw), 0.0f, -std::sin(view.yaw));
    glm::vec3 direction(0.0f);
    direction += in.forward ? forward : glm::vec3(0.0f);
    direction -= in.back ? forward : glm::vec3(0.0f);
    direction += in.right ? right : glm::vec3(0.0f);
    direction -= in.left ? right : glm::vec3(0.0f);
    direction.y += (in.up ? 1.0f : 0.0f) - (in.down ? 1.0f : 0.0f);
    const float factor = in.fast ? free_fast : 1.0f;
    const float length = glm::length(direction);
    // Normalizing keeps diagonal flight as fast as straight flight. Opposite keys cancel to zero
    // length, which must not be divided by.
    const glm::vec3 velocity =
        length > 0.0f ? direction / length * free_speed * factor : glm::vec3(0.0f);
    const auto bit = [](bool on) { return on ? 1.0f : 0.0f; };
    // A held zoom scales with frame time, while a notch is a fixed distance however long the frame
    // took.
    const float zoom = in.dt * (bit(in.zoom_in_held) - bit(in.zoom_out_held)) * free_speed +
                       (bit(in.zoom_in_notched) - bit(in.zoom_out_notched)) * free_notch;
    const glm::vec3 sight = rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // The velocity already contains `factor`, so only the zoom is multiplied by it here.
    view.position += velocity * in.dt + sight * zoom * factor;
    free.view = view;

    transform::Transform pose;
    pose.translation = view.position;
    pose.rotation = rotation;
    record_free_view(track, now, pose);
    return Directed{pose, std::nullopt, std::nullopt, false};
}

// Chooses among the recorded or followed view, the saved free track and live free flight.
void direct_replay_camera(Res<Watching> watching, OptRes<SavingVideo> saving, ReplayCameras shots,
                          ReplayKeys controls, Res<RealTime> real,
                          Query<const transform::Transform&, With<WorldCamera>> cameras) {
    const input::InputState& frame_input = input_or_none(controls.input);
    const transform::Transform* world_camera = nullptr;
    for (const transform::Transform& camera : cameras) {
        world_camera = &camera;
        break;
    }
    const double now = watching->playback.time;
    Directed wanted;
    const CameraChoice choice = watching->camera;
    if (choice.mode != CameraMode::Free) {
        // Forgetting the last time keeps a later return to free flight from erasing samples of a
        // stretch played in another mode. The recorded samples themselves stay.
        if (shots.track.get().last_time) {
            shots.track->last_time.reset();
        }
        // Without a stored view, the next free flight starts from wherever the world camera then
        // is.
        if (shots.free.get().view) {
            shots.free->view.reset();
        }
        if (choice.mode == CameraMode::AsPlayed) {
            if (const auto view = session::sample_camera_track(watching->camera_track, now)) {
                wanted.angles = CameraAngles{view->angle, view->second_value, view->third_value};
            }
        } else {
            wanted.follow = choice.unit;
        }
        wanted.swing = true;
    } else if (saving) {
        // Saving reads the track without recording into it; an empty track leaves the camera where
        // it stands.
        if (const auto pose = free_view_at(shots.track.get().samples, now)) {
            wanted.pose = pose;
        } else if (world_camera != nullptr) {
            wanted.pose = *world_camera;
        }
    } else {
        static const KeyBindings default_keys = default_key_bindings();
        const KeyBindings& keys = controls.settings ? controls.settings->keys : default_keys;
        const input::ButtonInput<input::KeyCode>& held = frame_input.keys;
        const input::ButtonInput<input::MouseButton>& buttons = frame_input.mouse_buttons;
        const auto is_held = [&](BoundKind kind) {
            return action_held(keys, BoundAction{kind, 0}, held, buttons);
        };
        FreeInputs in;
        in.forward = is_held(BoundKind::MoveForward);
        in.back = is_held(BoundKind::MoveBack);
        in.left = is_held(BoundKind::MoveLeft);
        in.right = is_held(BoundKind::MoveRight);
        in.zoom_in_held = is_held(BoundKind::ZoomIn);
        in.zoom_out_held = is_held(BoundKind::ZoomOut);
        const Wheel no_wheel;
        for (const PressedAction& pressed : gather_action_bindings(
                 keys, inputs_of(frame_input, controls.wheel ? *controls.wheel : no_wheel))) {
            // Several presses in one frame still count as a single notch.
            in.zoom_in_notched = in.zoom_in_notched || pressed.action.kind == BoundKind::ZoomIn;
            in.zoom_out_notched = in.zoom_out_notched || pressed.action.kind == BoundKind::ZoomOut;
        }
        in.up = held.pressed(input::KeyCode::KeyE);
        in.down = held.pressed(input::KeyCode::KeyQ);
        in.fast =
            held.pressed(input::KeyCode::ShiftLeft) || held.pressed(input::KeyCode::ShiftRight);
        in.dragging = buttons.pressed(input::mouse_buttons::left) ||
                      buttons.pressed(input::mouse_buttons::right);
        in.motion = frame_input.mouse_motion;
        // Real time, not playback time, moves the camera, so it can fly while the replay is
        // paused.
        in.dt = real->delta_secs();
        wanted = fly_free_camera(in, *shots.free, *shots.track, now, world_camera);
    }
    // An unchanged result is not written again.
    shots.directed.set_if_neq(wanted);
}

void settle_camera_after_jump(MessageReader<Jumped> jumps, ResMut<Orbit> orbit) {
    if (jumps.read().empty()) {
        return;
    }
    // NOTE: kept, the distance a wall at the moment left pulled in would drift out at rate 6,
    // and a video saved from a clip after a pause there opened zoomed in on its hero.
    Orbit settled = orbit.get();
    // Settles a copy, so the resource is written only if that changed something.
    settle_orbit(settled);
    orbit.set_if_neq(std::move(settled));
}

void CameraPlugin::build(App& app) const {
    app.init_resource<FreeCamera>()
        .init_resource<FreeTrack>()
        .init_resource<Directed>()
        .init_resource<Orbit>()
        .add_message<Jumped>()
        .add_systems(Update, system(reset_free_camera).run_if(resource_added<Watching>()))
        .add_systems(Update, system(settle_camera_after_jump)
                                 .after(PlaySet::Session)
                                 .before(CameraPlaced{})
                                 .run_if(resource_exists<Watching>()))
        .add_systems(Update, system(direct_replay_camera)
                                 .after(PlaySet::Session)
                                 .before(CameraPlaced{})
                                 .run_if(resource_exists<Watching>()));
}

}  // namespace vornhall::play::replay
