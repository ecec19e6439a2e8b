// Turning, tilting and zooming the orbit camera with the mouse and the zoom keys, and telling
// clicks from drags for every other feature.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/frame_subject.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

constexpr float steer_pi = std::numbers::pi_v<float>;

/// The local hero 1 facing north in an open match, with a first heading taken.
class SteerTest : public ::testing::Test {
protected:
    // The unit and the open phase are pushed before Match is entered, so the state change already
    // finds a local hero and takes the first heading from it. The tests below can therefore
    // dereference yaw without running a frame of their own.
    SteerTest() {
        c.play_as(1, {0.0f, 0.0f}, {0.0f, 1.0f});
        c.unit(1, 0, {0.0f, 0.0f});
        c.phase(protocol::phase::Open{900});
        c.push();
        c.go(AppState::Match);
    }
    void press(input::MouseButton button) { c.input().mouse_buttons.press(button); }
    void release(input::MouseButton button) { c.input().mouse_buttons.release(button); }
    // Replaces the pending motion rather than adding to it, and it counts for one frame, so a drag
    // over several frames sets it again before each.
    void move_mouse(float dx, float dy) { c.input().mouse_motion = {dx, dy}; }

    CameraApp c;
};

// A facing of (0, 1) is a quarter turn from the x axis, hence pi / 2. The camera's heading and the
// hero's facing start out equal, so there is no gap to swing across yet.
TEST_F(SteerTest, FirstHeadingIsTheHerosFacing) {
    ASSERT_TRUE(c.orbit().yaw);
    EXPECT_NEAR(*c.orbit().yaw, steer_pi / 2.0f, 1e-3f);
    EXPECT_EQ(c.orbit().facing, c.orbit().yaw);
    EXPECT_EQ(c.orbit().distance, 10.0f);
}

TEST_F(SteerTest, ThreePixelsAreAClickAndFourADragThatGrabsTheCursor) {
    press(input::mouse_buttons::left);
    c.frame();
    move_mouse(3.0f, 0.0f);
    c.frame();
    EXPECT_FALSE(c.orbit().grabbed);
    release(input::mouse_buttons::left);
    c.frame();
    EXPECT_TRUE(c.orbit().left_click);
    EXPECT_FALSE(c.orbit().grabbed);
    c.frame();
    EXPECT_FALSE(c.orbit().left_click) << "a click lasts one frame";

    press(input::mouse_buttons::left);
    c.frame();
    move_mouse(3.0f, 0.0f);
    c.frame();
    EXPECT_FALSE(c.orbit().grabbed);
    // Travel adds up over frames and axes: 3 across and then 1 down make 4. The straight line from
    // the press is only about 3.16 pixels long, so measuring that instead would fail here.
    move_mouse(0.0f, 1.0f);
    c.frame();
    EXPECT_TRUE(c.orbit().grabbed) << "hidden from the frame the total reaches 4";
    EXPECT_TRUE(c.orbit().left_dragged());
    release(input::mouse_buttons::left);
    c.frame();
    EXPECT_FALSE(c.orbit().left_click);
    EXPECT_FALSE(c.orbit().grabbed);
    EXPECT_FALSE(c.orbit().left_drag);
}

TEST_F(SteerTest, APressOverTheInterfaceNeitherTurnsNorClicks) {
    const ecs::Entity button = c.world().spawn(ui::Node{});
    c.world().insert_resource(ui::HoverMap{.hits = {button}, .is_over_interface = true});
    const float yaw = *c.orbit().yaw;
    press(input::mouse_buttons::left);
    c.frame();
    // The pointer leaves the interface while the button stays down. The press was judged when it
    // happened, so even 40 pixels of later motion must not become a drag.
    c.world().insert_resource(ui::HoverMap{});
    move_mouse(40.0f, 10.0f);
    c.frame();
    EXPECT_FALSE(c.orbit().left_drag);
    EXPECT_EQ(*c.orbit().yaw, yaw);
    release(input::mouse_buttons::left);
    c.frame();
    EXPECT_FALSE(c.orbit().left_click);
    EXPECT_FALSE(c.orbit().grabbed);
}

// Ten pixels with the right button would be a drag anywhere else; the PressedFrame resource alone
// has to hold it back.
TEST_F(SteerTest, APressedUnitFrameStartsNoDrag) {
    c.world().insert_resource(PressedFrame{FrameSubject{}});
    press(input::mouse_buttons::right);
    move_mouse(10.0f, 0.0f);
    c.frame();
    EXPECT_FALSE(c.orbit().right_drag);
}

// There is no mouse motion here, so the drag threshold plays no part: holding both buttons
// together is enough to cancel the click of each, whichever is released first.
TEST_F(SteerTest, TheOtherButtonSpoilsBothClicks) {
    press(input::mouse_buttons::left);
    c.frame();
    press(input::mouse_buttons::right);
    c.frame();
    release(input::mouse_buttons::right);
    c.frame();
    EXPECT_FALSE(c.orbit().right_click);
    release(input::mouse_buttons::left);
    c.frame();
    EXPECT_FALSE(c.orbit().left_click);
}

TEST_F(SteerTest, ZoomStaysWithinItsRange) {
    struct Case {
        float from;
        WheelStep step;
        bool in_stands;
        float expected;
    };
    // One step multiplies the distance by 0.88 or 1.12, then limits it. From 27, a step out gives
    // 30.24 and is cut to 28; in the stands the limit is 45, so 44 gives 49.28 and is cut to 45.
    // From 2, a step in would give 1.76 and stays at 2.
    const Case cases[] = {
        {2.0f, WheelStep::Up, false, 2.0f},     {27.0f, WheelStep::Down, false, 28.0f},
        {44.0f, WheelStep::Down, true, 45.0f},  {10.0f, WheelStep::Up, false, 8.8f},
        {10.0f, WheelStep::Down, false, 11.2f},
    };
    for (const Case& z : cases) {
        c.orbit().distance = z.from;
        c.spectating().in_stands = z.in_stands;
        c.res<Wheel>().step = z.step;
        c.frame();
        // Cleared by hand so that the step of one case cannot reach the next.
        c.res<Wheel>().step.reset();
        EXPECT_NEAR(c.orbit().distance, z.expected, 1e-4f) << z.from;
    }
}

// The distance grows exponentially while the key is held, so zooming feels equally fast near and
// far: 11.2 after the press, then times exp(0.6144), about 20.7, still below the limit of 28.
TEST_F(SteerTest, HoldingZoomChangesTheDistanceSmoothly) {
    Settings& settings = c.res<Settings>();
    settings.keys.zoom_out = Binding{bind_input::Keyboard{input::KeyCode::Minus}};
    c.input().keys.press(input::KeyCode::Minus);
    c.run_for(0.5f);
    // The press itself is one step out (12 %), then 32 frames of holding.
    EXPECT_NEAR(c.orbit().distance, 10.0f * 1.12f * std::exp(1.2f * 0.512f), 0.01f);
}

// At 0.005 radians a pixel each frame turns almost 5 radians, nearly 250 in all, so the heading
// has to wrap in every loop. The range includes -pi but not pi. Pitch does not wrap; it stops at
// its limits.
TEST_F(SteerTest, PitchAndYawStayInTheirRanges) {
    press(input::mouse_buttons::left);
    for (int i = 0; i < 50; ++i) {
        move_mouse(997.0f, 1000.0f);
        c.frame();
        ASSERT_GE(*c.orbit().yaw, -steer_pi);
        ASSERT_LT(*c.orbit().yaw, steer_pi);
    }
    EXPECT_FLOAT_EQ(c.orbit().pitch, 1.45f);
    for (int i = 0; i < 50; ++i) {
        move_mouse(-1003.0f, -1000.0f);
        c.frame();
        ASSERT_GE(*c.orbit().yaw, -steer_pi);
        ASSERT_LT(*c.orbit().yaw, steer_pi);
    }
    EXPECT_FLOAT_EQ(c.orbit().pitch, -0.6f);
}

TEST_F(SteerTest, RightDragTurnsTheHeroAndStopsTheSwing) {
    press(input::mouse_buttons::right);
    move_mouse(100.0f, 0.0f);
    c.frame();
    const float turned = steer_pi / 2.0f - 100.0f * 0.005f;
    EXPECT_NEAR(*c.orbit().yaw, turned, 1e-4f);
    EXPECT_EQ(c.orbit().facing, c.orbit().yaw);

    // The right button is still down while the hero walks, so the heading has to keep the value
    // the drag gave it.
    c.input().keys.press(input::KeyCode::KeyW);
    c.run_for(0.5f);
    EXPECT_NEAR(*c.orbit().yaw, turned, 1e-4f);
}

// The heading starts a quarter turn away from the hero's facing. At a rate of 3 per second about
// 0.05 of that gap is left after 0.992 seconds, which puts yaw near 1.49.
TEST_F(SteerTest, WalkingSwingsTheCameraBehindTheHero) {
    c.orbit().yaw = 0.0f;
    c.input().keys.press(input::KeyCode::KeyW);
    c.run_for(1.0f);
    // About 95 % of the gap closes in a second.
    EXPECT_NEAR(*c.orbit().yaw, steer_pi / 2.0f * (1.0f - std::exp(-3.0f * 0.992f)), 0.02f);
}

TEST_F(SteerTest, OpeningTheMenuFreesTheCursorAtOnce) {
    press(input::mouse_buttons::left);
    c.frame();
    move_mouse(10.0f, 0.0f);
    c.frame();
    ASSERT_TRUE(c.orbit().grabbed);
    c.world().init_resource<toolkit::menu::MenuState>();
    c.res<toolkit::menu::MenuState>().open = true;
    // This motion arrives in the same frame as the open menu and must be ignored, not applied as a
    // last piece of the drag.
    move_mouse(50.0f, 0.0f);
    const float yaw = *c.orbit().yaw;
    c.frame();
    EXPECT_FALSE(c.orbit().grabbed);
    EXPECT_FALSE(c.orbit().left_drag);
    EXPECT_EQ(*c.orbit().yaw, yaw);

    c.res<toolkit::menu::MenuState>().open = false;
    move_mouse(50.0f, 0.0f);
    c.frame();
    EXPECT_FALSE(c.orbit().left_drag) << "a held button resumes no drag";
}

// The setting scales the base rate of 0.005, limited to between a quarter and two and a half times
// it. Values that are not finite fall back to the base rate, infinity included, instead of taking
// the upper limit.
TEST(TurnRate, FollowsTheCameraSpeedSetting) {
    struct Case {
        float speed;
        float expected;
    };
    const Case cases[] = {{0.0f, 0.00125f},
                          {1.0f, 0.005f},
                          {10.0f, 0.0125f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.005f},
                          {std::numeric_limits<float>::infinity(), 0.005f}};
    for (const Case& t : cases) {
        // A new app for each case starts pitch at 0.35 again. Ten pixels add at most 0.125, far
        // from the upper limit of 1.45, so the difference shows the rate itself.
        CameraApp c;
        c.res<Settings>().controls.camera_speed = t.speed;
        c.play_as(1, {0.0f, 0.0f}, {1.0f, 0.0f});
        c.unit(1, 0, {0.0f, 0.0f});
        c.push();
        c.go(AppState::Match);
        c.input().mouse_buttons.press(input::mouse_buttons::left);
        c.input().mouse_motion = {0.0f, 10.0f};
        c.frame();
        EXPECT_NEAR(c.orbit().pitch, 0.35f + 10.0f * t.expected, 1e-6f) << t.speed;
    }
}

TEST(FirstHeading, FromTheStandsTakesTheWatchedUnitAndAFarZoom) {
    CameraApp c;
    c.watch_from_stands();
    c.unit(7, 0, {4.0f, 4.0f}, {-1.0f, 0.0f});
    c.push();
    c.go(AppState::Match);
    EXPECT_FALSE(c.orbit().yaw) << "not in the stands yet: no own unit";
    c.spectating().in_stands = true;
    c.spectating().watched = 7;
    c.frame();
    ASSERT_TRUE(c.orbit().yaw);
    // A facing of (-1, 0) lies where the range wraps, so rounding may give either sign of pi; both
    // mean the same direction.
    EXPECT_NEAR(std::abs(*c.orbit().yaw), steer_pi, 1e-3f);
    EXPECT_EQ(c.orbit().distance, 18.0f);
}

}  // namespace
}  // namespace vornhall::play

namespace vornhall::play {
namespace {

TEST(OrbitReset, LeavingTheWorldStartsTheCameraAfresh) {
    CameraApp c;
    c.play_as(1, {0.0f, 0.0f}, {0.0f, 1.0f});
    c.unit(1, 0, {0.0f, 0.0f});
    c.push();
    c.go(AppState::Match);
    c.input().mouse_buttons.press(input::mouse_buttons::left);
    c.frame();
    c.input().mouse_motion = {30.0f, 20.0f};
    c.res<Wheel>().step = WheelStep::Up;
    c.frame();
    // These checks make sure the state really differs from a new Orbit before the world is left;
    // otherwise the last comparison would prove nothing.
    ASSERT_TRUE(c.orbit().grabbed);
    ASSERT_NE(c.orbit().distance, 10.0f);
    c.go(AppState::Lobby);
    EXPECT_EQ(c.orbit(), Orbit{}) << "no heading, pitch 0.35, distance 10, no drag";
}

}  // namespace
}  // namespace vornhall::play
