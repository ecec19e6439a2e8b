/*
 * Steps a hand-driven clock through frames and checks how virtual time follows real time when
 * paused, slowed, stalled or run at a fixed step. The first update in each test sets the starting
 * point and gives a zero delta.
 */
#include "engine/app/time.hpp"

#include <chrono>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

namespace vornhall::ecs {
namespace {
namespace time_test {

using namespace std::chrono_literals;

TEST(Time, VirtualTimePausesAndScalesWhileRealTimeGoesOn) {
    App app;
    app.add_plugins(TimePlugin{});
    ManualClock& clock = use_manual_clock(app);
    app.update();
    EXPECT_EQ(app.world().resource<Time>().delta(), 0ns);
    clock.advance(16ms);
    app.update();
    Time& time = app.world().resource<Time>();
    EXPECT_EQ(time.delta(), 16ms);
    time.pause();
    clock.advance(10ms);
    app.update();
    EXPECT_EQ(time.delta(), 0ns);
    EXPECT_EQ(time.elapsed(), 16ms);
    // Real time kept going through the pause: 16 ms + 10 ms = 26 ms.
    EXPECT_EQ(app.world().resource<RealTime>().elapsed, 26ms);
    time.unpause();
    time.set_relative_speed(0.5);
    clock.advance(20ms);
    app.update();
    // Half speed turns 20 ms into 10 ms.
    EXPECT_EQ(time.delta(), 10ms);
    // A stall is clamped to the maximum delta.
    time.set_relative_speed(1);
    clock.advance(5s);
    app.update();
    EXPECT_EQ(time.delta(), 250ms);
    EXPECT_EQ(app.world().resource<RealTime>().delta, 5s);
}

TEST(Time, FixedStepAdvancesExactlyPerFrameAndWritesNothing) {
    App app;
    app.add_plugins(TimePlugin{});
    use_manual_clock(app);
    // The cast drops the fraction, giving 33,333,333 ns; thirty such steps fall 10 ns short of a
    // second, well within the tolerance.
    app.world().resource<TimeStep>().fixed =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / 30.0));
    app.update();
    FrameWrites writes = count_frame_writes(app, 30);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
    EXPECT_NEAR(app.world().resource<Time>().elapsed_secs(), 1.0, 1e-6);
}

}  // namespace time_test
}  // namespace
}  // namespace vornhall::ecs
