/*
 * Checks the pacer with made-up time points in place of the real clock, so nothing sleeps and the
 * results are exact. One pacer is carried through a list of frames, because later answers depend
 * on the frames before them.
 */
#include "engine/platform/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace vornhall::platform {
namespace {
namespace frame_pacer_test {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, PeriodFollowsTheRefreshRateAndIsSixtyHertzWhenUnknown) {
    EXPECT_EQ(FramePacer::period_for(0), FramePacer::period_for(60));
    EXPECT_EQ(FramePacer::period_for(-5), FramePacer::period_for(60));
    EXPECT_EQ(FramePacer::period_for(60), std::chrono::duration_cast<Clock::duration>(1s) / 60);
    EXPECT_EQ(FramePacer::period_for(144), std::chrono::duration_cast<Clock::duration>(1s) / 144);
}

TEST(FramePacer, KeepsACadenceThroughSmallDelaysAndStartsAgainAfterAStall) {
    const Clock::duration period = 10ms;
    const Clock::time_point t0 = Clock::time_point{} + 1h;
    FramePacer pacer;
    struct Step {
        Clock::duration now;
        Clock::duration end;
        const char* what;
    };
    // With a 10 ms period the frame due at 20 ms ends at 23, yet the next is still due at 30. The
    // one due at 40 comes 15 ms late, more than a period, so the cadence restarts: 55 + 10 = 65.
    const Step steps[] = {
        {0ms, 0ms, "the first frame does not wait"},
        {2ms, 10ms, "a quick frame waits for the period"},
        {23ms, 23ms, "a frame late by less than a period doesn't wait"},
        {24ms, 30ms, "and the cadence holds after it"},
        {55ms, 55ms, "a stall does not wait"},
        {56ms, 65ms, "and the next frame is spaced from the stall, not rushed"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(pacer.frame_end(t0 + step.now, period), t0 + step.end) << step.what;
    }
    // Without the reset the next frame would wait until 75 ms.
    pacer.reset();
    EXPECT_EQ(pacer.frame_end(t0 + 66ms, period), t0 + 66ms) << "a reset starts a new cadence";
}

}  // namespace frame_pacer_test
}  // namespace
}  // namespace vornhall::platform
