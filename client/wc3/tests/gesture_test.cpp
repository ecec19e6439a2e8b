// The gesture stepper on its own: an app with nothing but the frame clock and
// `advance_gestures`, as the model viewer runs it.

#include "client/wc3/animation/gesture.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/wc3/model/records.hpp"

namespace vornhall::wc3 {
namespace {
namespace gesture_test {

using namespace ecs;
using namespace std::chrono_literals;

// The angle `BOW` reaches at the end of its way down; the expected angles below are this value or
// half of it.
constexpr float bottom = 0.87266463f;

class Gestures : public ::testing::Test {
protected:
    // The closing update runs before any gesture exists, so the app's first frame takes no time
    // from one.
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.add_systems(Update, advance_gestures);
        bowing = app.world().spawn(Name{"hero"});
        app.update();
    }
    /// Starts `pose` on the hero as a system would (its commands applied at once).
    void blend(const GesturePose& pose) {
        World& world = app.world();
        Commands cmds(world, queue);
        Mut<Gesture> running = world.get_mut<Gesture>(bowing);
        // Passing the running gesture lets the new one go on from its current place; null starts
        // from rest. The pointer leads into the world, so it is used before the queue is applied.
        blend_gesture(cmds, bowing, running ? &*running : nullptr, pose);
        queue.apply(world);
    }
    /// One frame of `by`; the frame clock takes at most 250 ms a frame.
    void step(std::chrono::milliseconds by) {
        // A fatal assertion in a helper leaves just the helper: a step that is too long is
        // reported and not taken, but the calling test runs on.
        ASSERT_LE(by, 250ms);
        clock->advance(by);
        app.update();
    }
    void steps(std::vector<std::chrono::milliseconds> frames) {
        for (const std::chrono::milliseconds by : frames) {
            step(by);
        }
    }
    // Looked up afresh on each call; null means the hero no longer has the component, which is how
    // the tests see that a gesture has ended.
    const Gesture* gesture() { return app.world().get<Gesture>(bowing); }
    const Bend* bend() { return app.world().get<Bend>(bowing); }

    App app;
    ManualClock* clock = nullptr;
    Entity bowing;
    CommandQueue queue;
};

// The stages last 0.55 s, 0.7 s and 0.6 s. After 275 ms the bow is half way down; at 575 ms the
// first stage is over and its extra 25 ms are lost. The hold needs three frames of 250 ms, since
// two reach just 500 ms, and 300 ms more is half way up.
TEST_F(Gestures, ABowGoesDownHoldsComesUpAndLeavesWithItsBend) {
    blend(BOW);
    ASSERT_NE(gesture(), nullptr);
    EXPECT_EQ(gesture()->duration, 0.55f);
    EXPECT_EQ(gesture()->repeats_left, 0);
    // Half way down the smoothstep is at half the bend.
    steps({250ms, 25ms});
    ASSERT_NE(bend(), nullptr);
    EXPECT_NEAR(bend()->angle, bottom / 2.0f, 1e-4f);
    EXPECT_EQ(bend()->rest_weight, 0.0f);
    steps({250ms, 50ms});
    EXPECT_EQ(gesture()->phase, 1);
    EXPECT_EQ(gesture()->elapsed, 0.0f) << "the time past the way down is dropped";
    EXPECT_NEAR(bend()->angle, bottom, 1e-6f);
    steps({250ms, 250ms, 250ms});
    EXPECT_EQ(gesture()->phase, 2);
    steps({250ms, 50ms});
    EXPECT_NEAR(bend()->angle, bottom / 2.0f, 1e-4f);
    steps({250ms, 250ms});
    EXPECT_EQ(gesture(), nullptr);
    EXPECT_EQ(bend(), nullptr) << "the last cycle takes the bend with it";
}

TEST_F(Gestures, ABowStartedAgainGoesOnFromWhereTheBendIs) {
    struct Case {
        std::string what;
        std::vector<std::chrono::milliseconds> before;
        std::uint8_t phase_before;
        // The length of the way down expected after the restart, which is 0.55 s times the share
        // of the angle still to go.
        float duration;
    };
    const std::vector<Case> cases = {
        // Half way down (value 0.436): the rest of the way takes half of 0.55 s.
        {"going down", {250ms, 25ms}, 0, 0.275f},
        // At the bottom there is nothing left to go down: the next step holds a fresh 0.7 s.
        {"holding", {250ms, 250ms, 100ms, 100ms}, 1, 0.0f},
        // Half way up: down again over half the time.
        {"coming up", {250ms, 250ms, 100ms, 250ms, 250ms, 250ms, 250ms, 50ms}, 2, 0.275f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, so that the first `blend` starts from rest and not
        // from a running bow.
        app.world().remove<Gesture, Bend>(bowing);
        blend(BOW);
        steps(c.before);
        ASSERT_EQ(gesture()->phase, c.phase_before);
        const float angle = bend()->angle;
        blend(BOW);
        EXPECT_EQ(gesture()->phase, 0);
        EXPECT_NEAR(gesture()->from.x, angle, 1e-5f);
        EXPECT_NEAR(gesture()->duration, c.duration, 1e-3f);
        EXPECT_EQ(gesture()->elapsed, 0.0f);
        if (c.phase_before == 1) {
            step(10ms);
            EXPECT_EQ(gesture()->phase, 1);
            EXPECT_EQ(gesture()->duration, 0.7f);
            EXPECT_NEAR(bend()->angle, bottom, 1e-6f);
        }
    }
}

// The way down is normally shortened by the share of the angle still missing. A pose with angle 0
// has no such share, so restarting it half way, at weight 0.5, keeps the full 0.4 s.
TEST_F(Gestures, APoseWithoutAnAngleNeverShortensTheWayDown) {
    const GesturePose flat{0.0f, 1.0f, 0.4f, 0.2f, 0.3f, 1};
    blend(flat);
    step(200ms);
    EXPECT_NEAR(bend()->rest_weight, 0.5f, 1e-4f);
    blend(flat);
    EXPECT_EQ(gesture()->duration, 0.4f);
    // A weight above 1 is used as 1.
    blend(GesturePose{0.0f, 3.0f, 0.0f, 0.2f, 0.3f, 1});
    step(10ms);
    EXPECT_EQ(bend()->rest_weight, 1.0f);
}

// `repeats_left` counts the cycles after the current one, so 2 repeats start at 1 and both 0 and 1
// start at 0. Each 100 ms step exactly fills a stage, so three steps finish a cycle.
TEST_F(Gestures, RepeatsPlayFurtherCyclesAndZeroCountsAsOne) {
    blend(GesturePose{0.5f, 0.0f, 0.1f, 0.1f, 0.1f, 2});
    EXPECT_EQ(gesture()->repeats_left, 1);
    for (int i = 0; i < 3; ++i) {
        step(100ms);
    }
    ASSERT_NE(gesture(), nullptr);
    EXPECT_EQ(gesture()->phase, 0) << "the second cycle goes down again";
    EXPECT_EQ(gesture()->repeats_left, 0);
    EXPECT_NEAR(gesture()->duration, 0.1f, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        step(100ms);
    }
    EXPECT_EQ(gesture(), nullptr);

    blend(GesturePose{0.5f, 0.0f, 0.1f, 0.1f, 0.1f, 0});
    EXPECT_EQ(gesture()->repeats_left, 0);
}

// A stage of no length still takes a frame of its own, so the whole gesture needs three updates.
// The frame that ends the hold already shows the rise, whose end is angle 0.
TEST_F(Gestures, AStageOfNoLengthEndsInItsFirstFrame) {
    blend(GesturePose{0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 1});
    step(1ms);
    EXPECT_EQ(gesture()->phase, 1) << "down at once";
    EXPECT_EQ(bend()->angle, 0.5f);
    step(1ms);
    EXPECT_EQ(gesture()->phase, 2);
    EXPECT_EQ(bend()->angle, 0.0f) << "a stage of no length shows its end (t = 1): rest";
    step(1ms);
    EXPECT_EQ(gesture(), nullptr);
}

TEST_F(Gestures, ABowTurnedBackWhileRisingGoesDownFromWhereItIsAndKeepsItsCycles) {
    blend(GesturePose{bottom, 0.0f, 0.55f, 0.7f, 0.6f, 3});
    // 600 ms finish the way down, 750 ms finish the hold and 300 ms reach the middle of the rise,
    // so about half the angle is left to cover and the new way down takes about 0.275 s.
    steps({250ms, 250ms, 100ms, 250ms, 250ms, 250ms, 250ms, 50ms});
    ASSERT_EQ(gesture()->phase, 2);
    ASSERT_EQ(gesture()->repeats_left, 2);
    const float angle = bend()->angle;
    // Works on a copy, so the hero's own gesture stays as it was.
    Gesture turned = *gesture();
    turn_back_gesture(turned);
    EXPECT_EQ(turned.phase, 0);
    EXPECT_EQ(turned.elapsed, 0.0f);
    EXPECT_NEAR(turned.from.x, angle, 1e-6f);
    EXPECT_NEAR(turned.duration, 0.55f * (bottom - angle) / bottom, 1e-6f);
    EXPECT_EQ(turned.repeats_left, 2) << "the cycles left stay";
}

}  // namespace gesture_test
}  // namespace
}  // namespace vornhall::wc3
