// The replay camera: as played from the recorded track, following a hero, free flight from
// the world camera's view (turning, speeds, Shift, the wheel, E and Q, the player's bindings),
// the free track's rewrite rules and its playback while a video is saved.

#include <chrono>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "client/play/replay/camera_internal.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"

namespace vornhall::play::replay::test {
namespace {
namespace camera_test {

using namespace std::chrono_literals;

transform::Transform pose_at(float x) {
    transform::Transform pose;
    pose.translation = {x, 0.0f, 0.0f};
    return pose;
}

std::vector<double> times(const FreeTrack& track) {
    std::vector<double> out;
    for (const FreeSample& sample : track.samples) {
        out.push_back(sample.time);
    }
    return out;
}

TEST(FreeTrack, RecordingRewritesOnlyTheStretchJustPlayed) {
    FreeTrack track;
    for (const double t : {1.0, 2.0, 3.0, 4.0, 5.0}) {
        track.last_time.reset();
        record_free_view(track, t, pose_at(static_cast<float>(t)));
    }
    track.last_time.reset();
    // Paused at 2 s: its one sample is replaced every frame, the last pose kept.
    record_free_view(track, 2.0, pose_at(20.0f));
    record_free_view(track, 2.0, pose_at(21.0f));
    EXPECT_EQ(times(track), (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}));
    EXPECT_EQ(track.samples[1].pose.translation.x, 21.0f);
    // Playing on from 2 s removes what playback passes.
    record_free_view(track, 2.4, pose_at(24.0f));
    record_free_view(track, 2.8, pose_at(28.0f));
    record_free_view(track, 3.2, pose_at(32.0f));
    EXPECT_EQ(times(track), (std::vector<double>{1.0, 2.0, 2.4, 2.8, 3.2, 4.0, 5.0}));
    // A jump of more than 0.5 s keeps the skipped stretch.
    record_free_view(track, 4.5, pose_at(45.0f));
    EXPECT_EQ(times(track), (std::vector<double>{1.0, 2.0, 2.4, 2.8, 3.2, 4.0, 4.5, 5.0}));
    // Scrubbing back replaces only the sample at the new time.
    record_free_view(track, 1.0 + 1e-10, pose_at(10.0f));
    EXPECT_EQ(track.samples.size(), 8u);
    EXPECT_EQ(track.samples[0].pose.translation.x, 10.0f);
}

TEST(FreeTrack, PlaybackHoldsTheEndsAndInterpolatesBetween) {
    EXPECT_FALSE(free_view_at({}, 1.0).has_value());
    FreeTrack track;
    transform::Transform a = pose_at(0.0f);
    transform::Transform b = pose_at(10.0f);
    b.rotation = view_rotation(std::numbers::pi_v<float> / 2.0f, 0.0f);
    track.samples = {{1.0, a}, {3.0, b}};
    EXPECT_EQ(free_view_at(track.samples, 0.0)->translation.x, 0.0f);
    EXPECT_EQ(free_view_at(track.samples, 9.0)->translation.x, 10.0f);
    const transform::Transform mid = *free_view_at(track.samples, 2.0);
    EXPECT_FLOAT_EQ(mid.translation.x, 5.0f);
    EXPECT_NEAR(glm::angle(mid.rotation), std::numbers::pi_v<float> / 4.0f, 1e-5f);
    // The shorter arc: a quaternion and its negation are one rotation.
    track.samples[1].pose.rotation = -b.rotation;
    EXPECT_NEAR(glm::angle(free_view_at(track.samples, 2.0)->rotation),
                std::numbers::pi_v<float> / 4.0f, 1e-5f);
    // Nearly equal rotations blend linearly and stay unit length.
    track.samples[1].pose.rotation = view_rotation(1e-5f, 0.0f);
    EXPECT_NEAR(glm::length(free_view_at(track.samples, 2.0)->rotation), 1.0f, 1e-6f);
}

TEST(FreeFlight, MovesAtItsSpeedsAndTurnsByDragging) {
    const auto fly = [](FreeInputs in, FreeCamera::View from) {
        FreeCamera free{from};
        FreeTrack track;
        (void)fly_free_camera(in, free, track, 0.0, nullptr);
        return *free.view;
    };
    FreeInputs in;
    in.dt = 1.0f;
    in.forward = true;
    EXPECT_NEAR(fly(in, {}).position.z, -9.0f, 1e-5f);
    in.right = true;
    EXPECT_NEAR(glm::length(fly(in, {}).position), 9.0f, 1e-5f);
    in.fast = true;
    EXPECT_NEAR(glm::length(fly(in, {}).position), 27.0f, 1e-4f);
    FreeInputs rise;
    rise.dt = 0.5f;
    rise.up = true;
    EXPECT_NEAR(fly(rise, {}).position.y, 4.5f, 1e-5f);
    rise.fast = true;
    EXPECT_NEAR(fly(rise, {}).position.y, 13.5f, 1e-5f);

    // Zoom goes along the line of sight, pitch included: a notch 1.5, held 9 a second.
    FreeInputs zoom;
    zoom.dt = 0.5f;
    zoom.zoom_in_notched = true;
    const FreeCamera::View looking_down{glm::vec3(0.0f), 0.0f, -std::numbers::pi_v<float> / 2.0f};
    EXPECT_NEAR(fly(zoom, looking_down).position.y, -1.5f, 1e-5f);
    zoom.zoom_in_notched = false;
    zoom.zoom_out_held = true;
    zoom.fast = true;
    EXPECT_NEAR(fly(zoom, looking_down).position.y, 0.5f * 9.0f * 3.0f, 1e-4f);

    // Dragging turns 0.004 rad a pixel and clamps the pitch; without a drag it is kept.
    FreeInputs drag;
    drag.motion = {100.0f, -50.0f};
    const FreeCamera::View steep{glm::vec3(0.0f), 0.0f, 1.55f};
    EXPECT_EQ(fly(drag, steep).pitch, 1.55f);
    drag.dragging = true;
    const FreeCamera::View turned = fly(drag, {});
    EXPECT_NEAR(turned.yaw, -0.4f, 1e-6f);
    EXPECT_NEAR(turned.pitch, 0.2f, 1e-6f);
    EXPECT_EQ(fly(drag, steep).pitch, 1.5f);
}

/// A watched replay with a world camera at a known place and the player's settings.
class ReplayCamera : public testing::Test {
protected:
    ReplayCamera() {
        transform::Transform start;
        start.translation = {1.0f, 5.0f, 8.0f};
        start.rotation = view_rotation(0.3f, -0.4f);
        camera = ui.world().spawn(WorldCamera{}, start);
        ui.world().insert_resource(Settings{});
    }
    const Directed& directed() { return ui.world().resource<Directed>(); }
    void hold(input::KeyCode key, bool down) {
        ui.send(input::KeyboardInput{key, {}, down ? input::ButtonState::Pressed
                                                   : input::ButtonState::Released});
    }

    ReplayUiApp ui;
    ecs::Entity camera;
};

TEST_F(ReplayCamera, AsPlayedFollowsTheTrackAndFollowingCirclesTheHero) {
    ui.watching().camera_track = {{1.0, 0.5f, 0.3f, 12.0f}, {2.0, 0.7f, 0.4f, 14.0f}};
    ui.watching().playback.time = 0.5;
    ui.step();
    EXPECT_EQ(directed(), (Directed{std::nullopt, std::nullopt, std::nullopt, true}));
    ui.watching().playback.time = 1.5;
    ui.step();
    ASSERT_TRUE(directed().angles.has_value());
    EXPECT_NEAR(directed().angles->yaw, 0.6f, 1e-5f);
    EXPECT_NEAR(directed().angles->distance, 13.0f, 1e-5f);
    EXPECT_TRUE(directed().swing);

    ui.watching().camera = CameraChoice{CameraMode::Following, 7};
    ui.step();
    EXPECT_EQ(directed(), (Directed{std::nullopt, std::nullopt, 7, true}));
}

TEST_F(ReplayCamera, AJumpSettlesTheOrbitCameraAndPlayingOnLeavesItBe) {
    Orbit pulled;
    pulled.distance = 10.0f;
    pulled.reach = 2.4f;
    pulled.block_hold = 0.2f;
    ui.world().insert_resource(pulled);
    ui.step();
    EXPECT_EQ(ui.world().resource<Orbit>(), pulled) << "no jump";
    ui.world().write_message(Jumped{});
    ui.step();
    Orbit settled = pulled;
    settle_orbit(settled);
    EXPECT_EQ(ui.world().resource<Orbit>(), settled);
    EXPECT_EQ(settled.reach, 10.0f);
}

TEST_F(ReplayCamera, FreeFlightStartsFromTheWorldCameraAndFollowsTheBindings) {
    ui.watching().camera = CameraChoice{CameraMode::Free, 0};
    ui.step(0ms);
    ASSERT_TRUE(directed().pose.has_value());
    const transform::Transform start = *ui.world().get<transform::Transform>(camera);
    EXPECT_NEAR(glm::distance(directed().pose->translation, start.translation), 0.0f, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(directed().pose->rotation, start.rotation)), 1.0f, 1e-5f);
    EXPECT_FALSE(directed().swing);

    // E raises whatever the bindings; a rebound forward key moves forward, W no longer does.
    action_binding(ui.world().resource<Settings>().keys, BoundAction{BoundKind::MoveForward, 0}) =
        Binding{bind_input::Keyboard{input::KeyCode::KeyI}};
    hold(input::KeyCode::KeyE, true);
    ui.step(1s);
    hold(input::KeyCode::KeyE, false);
    EXPECT_NEAR(directed().pose->translation.y, start.translation.y + 9.0f, 1e-3f);
    const glm::vec3 before = directed().pose->translation;
    hold(input::KeyCode::KeyW, true);
    ui.step(1s);
    hold(input::KeyCode::KeyW, false);
    EXPECT_NEAR(glm::distance(directed().pose->translation, before), 0.0f, 1e-4f);
    hold(input::KeyCode::KeyI, true);
    ui.step(1s);
    hold(input::KeyCode::KeyI, false);
    EXPECT_NEAR(glm::distance(directed().pose->translation, before), 9.0f, 1e-3f);
    const glm::vec3 moved = directed().pose->translation - before;
    EXPECT_NEAR(moved.x, -9.0f * std::sin(0.3f), 1e-3f);

    // Each frame recorded one sample at the paused time, holding the last pose.
    EXPECT_EQ(ui.world().resource<FreeTrack>().samples.size(), 1u);
    EXPECT_EQ(ui.world().resource<FreeTrack>().samples[0].pose.translation,
              directed().pose->translation);

    // Leaving free flight unsets the camera; choosing it again starts from the world camera.
    ui.watching().camera = CameraChoice{};
    ui.step();
    EXPECT_FALSE(ui.world().resource<FreeCamera>().view.has_value());
    EXPECT_FALSE(ui.world().resource<FreeTrack>().last_time.has_value());
}

TEST_F(ReplayCamera, ASavedVideoPlaysTheTrackOrStaysWhereTheCameraIs) {
    ui.watching().camera = CameraChoice{CameraMode::Free, 0};
    ui.world().insert_resource(SavingVideo{});
    ui.step();
    ASSERT_TRUE(directed().pose.has_value());
    EXPECT_EQ(*directed().pose, *ui.world().get<transform::Transform>(camera));
    EXPECT_TRUE(ui.world().resource<FreeTrack>().samples.empty());

    ui.world().resource<FreeTrack>().samples = {{1.0, pose_at(0.0f)}, {2.0, pose_at(4.0f)}};
    ui.watching().playback.time = 1.25;
    hold(input::KeyCode::KeyE, true);
    ui.step();
    EXPECT_FLOAT_EQ(directed().pose->translation.x, 1.0f);
    EXPECT_EQ(ui.world().resource<FreeTrack>().samples.size(), 2u);
}

TEST_F(ReplayCamera, ANewReplayStartsWithAnEmptyTrackAndAnUnsetCamera) {
    ui.watching().camera = CameraChoice{CameraMode::Free, 0};
    ui.step();
    ui.watching().playback.time = 1.0;
    ui.step();
    ASSERT_FALSE(ui.world().resource<FreeTrack>().samples.empty());
    ui.world().remove_resource<Watching>();
    ui.step();
    EXPECT_FALSE(ui.world().resource<FreeTrack>().samples.empty());
    Watching next;
    next.recording = recording_of(30.0);
    ui.world().insert_resource(std::move(next));
    ui.step();
    EXPECT_TRUE(ui.world().resource<FreeTrack>().samples.empty());
    EXPECT_FALSE(ui.world().resource<FreeCamera>().view.has_value());
}

}  // namespace camera_test
}  // namespace
}  // namespace vornhall::play::replay::test
