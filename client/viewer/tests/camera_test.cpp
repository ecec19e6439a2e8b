// The viewer's camera keys and placement, and the circling models.

#include "client/viewer/camera.hpp"

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/camera.hpp"

#include "client/viewer/tests/viewer_fixture.hpp"

namespace vornhall::viewer {
namespace {
namespace camera_test {

using namespace std::chrono_literals;
using input::KeyCode;
using test::ViewerApp;

// Returns a copy of the first camera's transform, as the last frame left it. Without a camera it
// records a failure and returns a default transform, so the calling test runs on instead of
// stopping.
transform::Transform camera_at(ViewerApp& v) {
    for (const transform::Transform& at :
         v.world().query<const transform::Transform&, ecs::With<render::Camera>>()) {
        return at;
    }
    ADD_FAILURE() << "no camera";
    return {};
}

void expect_near(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ViewerCamera, FTogglesTheCloseUpDistanceWhateverTheWheelSet) {
    ViewerApp v;
    v.frame();
    // Each notch back multiplies the distance by 1.12: 9 becomes 10.08, then 11.2896.
    v.frame({}, 16ms, -1.0f);
    v.frame({}, 16ms, -1.0f);
    EXPECT_NEAR(v.res<Framing>().distance, 9.0f * 1.12f * 1.12f, 1e-5f);
    v.frame({KeyCode::KeyF});
    EXPECT_TRUE(v.res<CloseUp>().is_on);
    EXPECT_EQ(v.res<Framing>().distance, 4.0f);
    v.frame({KeyCode::KeyF});
    EXPECT_FALSE(v.res<CloseUp>().is_on);
    // The distance of 11.29 from before the close-up is not brought back; leaving the close-up
    // gives the default 9.
    EXPECT_EQ(v.res<Framing>().distance, 9.0f);
}

TEST(ViewerCamera, TheArrowsTiltWithinZeroAndEightyEightDegrees) {
    ViewerApp v;
    v.frame();
    for (int i = 0; i < 10; ++i) {
        v.frame({KeyCode::ArrowUp});
    }
    // Exact equality holds because the elevation stops at the limit itself, however far the
    // presses would have gone.
    EXPECT_EQ(v.res<Framing>().elevation, 88.0f);
    v.frame({KeyCode::ArrowUp, KeyCode::ArrowDown});
    EXPECT_EQ(v.res<Framing>().elevation, 88.0f) << "both together do nothing";
    // Starting from 56, eight presses have to cover the whole way to 0, which takes steps of at
    // least 7 degrees.
    v.res<Framing>().elevation = 56.0f;
    for (int i = 0; i < 8; ++i) {
        v.frame({KeyCode::ArrowDown});
    }
    EXPECT_EQ(v.res<Framing>().elevation, 0.0f);
    // Level with the target: the eye is the target moved back by the distance.
    expect_near(camera_at(v).translation, glm::vec3(0.0f, 0.8f, 9.0f));
    // A camera looks along its own −Z, so rotating that axis gives the view direction; at
    // elevation 0 it stays level.
    const glm::vec3 forward = camera_at(v).rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    expect_near(forward, glm::vec3(0.0f, 0.0f, -1.0f));
}

TEST(ViewerCamera, TheWheelCountsByItsSignAndStopsAtTheRange) {
    struct Case {
        float from;
        float wheel;
        float to;
    };
    // One step in gives 9 · 0.88 = 7.92 for a wheel value of 1 and of 120 alike, and −0.01 is
    // still a full step out to 10.08. The limits cut the rest: 29 · 1.12 = 32.48 becomes 30, and
    // 2.6 · 0.88 = 2.288 becomes 2.5.
    const Case cases[] = {
        {9.0f, 1.0f, 9.0f * 0.88f},  {9.0f, 120.0f, 9.0f * 0.88f}, {9.0f, -0.01f, 9.0f * 1.12f},
        {29.0f, -1.0f, 30.0f},       {2.6f, 3.0f, 2.5f},           {9.0f, 0.0f, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wheel);
        // A new viewer for each case keeps one case's distance and input out of the next.
        ViewerApp v;
        v.frame();
        v.res<Framing>().distance = c.from;
        v.frame({}, 16ms, c.wheel);
        EXPECT_NEAR(v.res<Framing>().distance, c.to, 1e-5f);
    }
    // Up and down within one frame count as the sign of their sum, in pixels as in lines.
    ViewerApp v;
    v.frame();
    input::InputState& input = v.res<input::InputState>();
    // The sum is 2 − 30 = −28, so this frame makes one step out to 10.08. Handling lines and
    // pixels one after the other would give 9 · 0.88 · 1.12 instead.
    input.scroll.lines.y = 2.0f;
    input.scroll.pixels.y = -30.0f;
    v.app.update();
    EXPECT_NEAR(v.res<Framing>().distance, 9.0f * 1.12f, 1e-5f);
}

TEST(ViewerCamera, TheCloseUpFollowsTabInTheSameFrameOnTheHeroesPageOnly) {
    ViewerApp v;
    v.frame();
    v.frame({KeyCode::KeyF});
    const glm::vec3 first = v.world().get<transform::Transform>(v.hero(0))->translation;
    // The camera aims 0.8 m above the hero's feet. At distance 4 and elevation 56° the eye is 4 ·
    // sin 56° ≈ 3.316 higher than that point and 4 · cos 56° ≈ 2.237 nearer along +Z; 0.017453292
    // turns degrees into radians.
    expect_near(camera_at(v).translation,
                first + glm::vec3(0.0f, 0.8f, 0.0f) +
                    glm::vec3(0.0f, 4.0f * std::sin(56.0f * 0.017453292f),
                              4.0f * std::cos(56.0f * 0.017453292f)));
    v.frame({KeyCode::Tab});
    const glm::vec3 second = v.world().get<transform::Transform>(v.hero(1))->translation;
    const glm::vec3 eye = camera_at(v).translation;
    // Hero 0 stands at x = −2.6 and hero 1 at x = 0, so a camera that followed one frame late
    // would show here.
    EXPECT_NEAR(eye.x, second.x, 1e-5f) << "the next hero is framed at once";
    EXPECT_NEAR(eye.z - second.z, 4.0f * std::cos(56.0f * 0.017453292f), 1e-4f);

    // A Spell page has no heroes: the stage's centre is framed, the close-up kept.
    v.frame({KeyCode::Digit2});
    EXPECT_TRUE(v.res<CloseUp>().is_on);
    EXPECT_EQ(v.res<Framing>(), Framing{});
    // With the framing back at distance 9 and elevation 56° the eye is at 0.8 + 9 · sin 56° ≈
    // 8.261 and 9 · cos 56° ≈ 5.033, although the close-up flag is still on.
    expect_near(camera_at(v).translation, glm::vec3(0.0f, 8.261338f, 5.032736f));
}

TEST(ViewerCamera, NothingIsWrittenWhileNothingMoves) {
    ViewerApp v;
    v.frame();
    v.frame({KeyCode::Digit2});
    // The clock stands still: the missile stays where it is and the camera is not touched.
    const ecs::FrameWrites idle = ecs::count_idle_writes(v.app, 2);
    EXPECT_EQ(idle.total, 0u) << idle.describe();
    v.clock->advance(std::chrono::milliseconds(16));
    const ecs::FrameWrites moving = ecs::count_idle_writes(v.app, 1);
    // A type that nobody wrote has no entry, hence `count` here. `at` on the next line throws
    // without an entry, so a missile that stood still would fail the test as well.
    EXPECT_EQ(moving.by_type.count("Framing"), 0u) << moving.describe();
    EXPECT_EQ(moving.by_type.at("Transform"), 1u) << "only the circling missile moves";
}

TEST(OrbitModels, CircleTheCentreFacingTheirWay) {
    ViewerApp v;
    v.frame();
    // The frame of 0 ms spawns the missile and places it without moving its angle on, so the start
    // position can be checked exactly.
    v.frame({KeyCode::Digit2}, 0ms);
    const ecs::Entity missile = v.with<Orbit>().at(0);
    EXPECT_EQ(*v.world().get<Orbit>(missile), (Orbit{3.0f, 1.2f, 1.6f, 0.0f}));
    expect_near(v.world().get<transform::Transform>(missile)->translation,
                glm::vec3(3.0f, 1.2f, 0.0f));
    v.frame({}, 250ms);
    const float angle = v.world().get<Orbit>(missile)->angle;
    // 1.6 rad/s over 0.25 s gives 0.4 rad.
    EXPECT_NEAR(angle, 0.4f, 1e-6f);
    const transform::Transform& at = *v.world().get<transform::Transform>(missile);
    expect_near(at.translation, glm::vec3(3.0f * std::cos(0.4f), 1.2f, 3.0f * std::sin(0.4f)));
    // The model's front is its +X axis. It points along the direction of travel, (−sin, cos),
    // which is the derivative of the position (cos, sin) on the circle.
    expect_near(at.rotation * glm::vec3(1.0f, 0.0f, 0.0f),
                glm::vec3(-std::sin(0.4f), 0.0f, std::cos(0.4f)));

    // The other way round the angle wraps below 0 into [0, 2π).
    v.world().get_mut<Orbit>(missile)->speed = -1.6f;
    // The first frame brings the angle from 0.4 back to about 0 and the second to −0.4, which is
    // stored as 2π − 0.4 ≈ 5.883.
    v.frame({}, 250ms);
    v.frame({}, 250ms);
    const float back = v.world().get<Orbit>(missile)->angle;
    EXPECT_GE(back, 0.0f);
    EXPECT_LT(back, 2.0f * std::numbers::pi_v<float>);
    EXPECT_NEAR(back, 2.0f * std::numbers::pi_v<float> - 0.4f, 1e-5f);
}

TEST(OrbitModels, FacingRotationHandlesTheTwoAxisDirections) {
    EXPECT_EQ(facing_rotation(glm::vec3(1.0f, 0.0f, 0.0f)), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // `glm::quat` takes w first, so this is a half turn about +Y. Between opposite directions the
    // axis of the turn is not determined by the directions themselves; the expected value settles
    // it as the vertical.
    EXPECT_EQ(facing_rotation(glm::vec3(-1.0f, 0.0f, 0.0f)), glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
    // At 3π/2 the missile travels along +X, at π/2 along −X.
    const float three_halves = 3.0f * std::numbers::pi_v<float> / 2.0f;
    // The float cosine of 3π/2 is a tiny number and not 0, yet the result has to be the exact
    // identity; the case at π/2 below checks the same for the half turn.
    EXPECT_EQ(facing_rotation(glm::vec3(-std::sin(three_halves), 0.0f, std::cos(three_halves))),
              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const float half = std::numbers::pi_v<float> / 2.0f;
    EXPECT_EQ(facing_rotation(glm::vec3(-std::sin(half), 0.0f, std::cos(half))),
              glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
    const glm::quat quarter = facing_rotation(glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(glm::length(quarter), 1.0f, 1e-6f);
    expect_near(quarter * glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace camera_test
}  // namespace
}  // namespace vornhall::viewer
