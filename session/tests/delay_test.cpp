/*
 * Checks two timing estimators against samples worked out by hand. The clock estimate turns ping
 * replies into a server time offset, a smoothed round trip and a ping, while the lateness estimate
 * turns snapshot arrivals into a delay target for interpolation. Both are plain structs changed by
 * free functions, so the order of the calls is the input and each case starts from a new struct.
 * Clock values are in seconds, lateness values in ticks.
 */
#include "session/delay.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "content/ticks.hpp"

namespace vornhall::session {
namespace {

TEST(ClockEstimate, WorldEntrySetsTheOffsetSeventyFiveMillisecondsAhead) {
    ClockEstimate clock;
    sync_clock_to_entry(clock, 3000, 10.0);
    EXPECT_TRUE(clock.clock_synced);
    // Tick 3000 at 30 ticks a second is 100 s of server time; less the local 10 s and plus 0.075 s
    // that gives 90.075.
    EXPECT_NEAR(clock.clock_offset, 90.075, 1e-9);
}

TEST(ClockEstimate, FirstSampleSetsOffsetAndRoundTrip) {
    ClockEstimate clock;
    // Ping sent at 1.0, pong taken in at 1.1 for server tick 300 with phase 0.5.
    add_clock_sample(clock, 1.0, 1.1, 300, 0.5f);
    EXPECT_TRUE(clock.clock_synced);
    EXPECT_TRUE(clock.has_rtt);
    // The first sample is taken whole. Blending it with the initial zero would make the round trip
    // far too short.
    EXPECT_NEAR(clock.srtt, 0.1, 1e-12);
    EXPECT_EQ(clock.rttvar, 0.0);
    // The pong left at server time 300.5 ticks and travelled for half the round trip, 0.05 s.
    // Taking off the local arrival time, 1.1, leaves the offset.
    EXPECT_NEAR(clock.clock_offset, 0.05 + 300.5 / content::ticks_per_second - 1.1, 1e-12);
    // The phase is clamped to 0..1.
    ClockEstimate clamped;
    add_clock_sample(clamped, 1.0, 1.1, 300, 7.0f);
    EXPECT_NEAR(clamped.clock_offset, 0.05 + 301.0 / content::ticks_per_second - 1.1, 1e-12);
}

TEST(ClockEstimate, SmoothsTheRoundTripLikeRfc6298) {
    ClockEstimate clock;
    add_clock_sample(clock, 0.0, 0.1, 0, 0.0f);
    add_clock_sample(clock, 1.0, 1.3, 30, 0.0f);
    // The variation is updated from the old round trip, 0.1, before that is smoothed; the other
    // order would give 0.175 / 4. It starts at 0 here, not at half the first sample as in the RFC.
    EXPECT_NEAR(clock.rttvar, 0.05, 1e-12);  // (|0.3 - 0.1| - 0) / 4
    EXPECT_NEAR(clock.srtt, 0.125, 1e-12);   // 0.1 + 0.2 / 8
}

TEST(ClockEstimate, NegativeAndNonFiniteRoundTripsAreIgnored) {
    ClockEstimate clock;
    add_clock_sample(clock, 2.0, 1.0, 30, 0.0f);
    // NaN compares false with everything, so a check for a negative round trip alone would let
    // this one through.
    add_clock_sample(clock, std::numeric_limits<double>::quiet_NaN(), 1.0, 30, 0.0f);
    EXPECT_FALSE(clock.clock_synced);
    EXPECT_FALSE(clock.has_rtt);
    EXPECT_TRUE(clock.samples.empty());
}

TEST(ClockEstimate, BestOfSixteenBlendsWhenNearAndJumpsWhenFar) {
    // The two shifts lie on either side of the 0.25 s limit: 0.2 is blended by a tenth to 5.02,
    // while 0.3 is taken at once as 5.3.
    for (const double shift : {0.2, 0.3}) {
        SCOPED_TRACE(shift);
        ClockEstimate clock;
        // 16 samples of round trip 0.1 whose offsets are all 5.0.
        for (int i = 0; i < 16; ++i) {
            const double now = 10.0 + i;
            const double server = 5.0 + now - 0.05;  // server time when the pong left
            // Server time is split into a whole tick and a phase. For i = 0 it is 14.95 s, which
            // is 448.5 ticks: tick 448, phase 0.5. The phase is a float, hence the loose tolerance
            // below.
            add_clock_sample(clock, now - 0.1, now,
                             static_cast<std::uint64_t>(server * content::ticks_per_second),
                             static_cast<float>(server * content::ticks_per_second -
                                                std::floor(server * content::ticks_per_second)));
        }
        ASSERT_EQ(clock.samples.size(), 16u);
        ASSERT_NEAR(clock.clock_offset, 5.0, 1e-5);
        // A 17th with a lower round trip and an offset `shift` away becomes the best.
        const double now = 40.0;
        const double server = 5.0 + shift + now - 0.025;
        add_clock_sample(clock, now - 0.05, now,
                         static_cast<std::uint64_t>(server * content::ticks_per_second),
                         static_cast<float>(server * content::ticks_per_second -
                                            std::floor(server * content::ticks_per_second)));
        // The window holds 16, so the new sample pushed the oldest out.
        EXPECT_EQ(clock.samples.size(), 16u);
        const double expected = shift <= 0.25 ? 5.0 + shift * 0.1 : 5.0 + shift;
        EXPECT_NEAR(clock.clock_offset, expected, 1e-5);
    }
}

TEST(ClockEstimate, PingSubtractsTheHoldTimeAndSmooths) {
    ClockEstimate clock;
    add_ping_sample(clock, 2.0, 1'900'000, 20'000);
    EXPECT_TRUE(clock.has_ping);
    // 2.0 s less the echoed 1.9 s less the 0.02 s hold is 0.08 s. The two integers are
    // microseconds.
    EXPECT_NEAR(clock.ping, 0.08, 1e-12);
    add_ping_sample(clock, 3.0, 2'800'000, 0);
    // The raw ping is 0.2 s, and an eighth of the difference from 0.08 is added, giving 0.095.
    EXPECT_NEAR(clock.ping, 0.08 + (0.2 - 0.08) * 0.125, 1e-12);
    add_ping_sample(clock, 3.0, 3'100'000, 0);  // negative: counts as 0
    EXPECT_NEAR(clock.ping, 0.095 - 0.095 * 0.125, 1e-12);
}

TEST(ClockEstimate, ResetKeepsOffsetAndPing) {
    ClockEstimate clock;
    add_clock_sample(clock, 0.0, 0.1, 0, 0.0f);
    add_ping_sample(clock, 0.1, 0, 0);
    const double offset = clock.clock_offset;
    reset_clock(clock);
    EXPECT_FALSE(clock.clock_synced);
    EXPECT_FALSE(clock.has_rtt);
    EXPECT_TRUE(clock.samples.empty());
    // Exact equality, because a reset leaves the offset alone and does not compute it again.
    EXPECT_EQ(clock.clock_offset, offset);
    EXPECT_TRUE(clock.has_ping);
}

/// Feeds snapshots 1, 2, ... whose lateness samples are the given values.
void feed(LatenessEstimate& lateness, std::uint64_t& tick, double sample, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint64_t previous = tick;
        ++tick;
        // Lateness is the arrival time in ticks less the previous snapshot's tick, so adding the
        // sample to the previous tick yields exactly that sample.
        add_lateness_sample(lateness, tick, true, static_cast<double>(previous) + sample);
    }
}

TEST(LatenessEstimate, TargetCoversAllButTheWorstArrival) {
    {
        LatenessEstimate lateness;
        std::uint64_t tick = 0;
        add_lateness_sample(lateness, tick, true, 0.0);  // the first only sets the tick
        feed(lateness, tick, 1.0, 29);
        // 29 samples are too few for a target; the 30th makes it valid.
        EXPECT_FALSE(lateness.delay_target_valid);
        feed(lateness, tick, 1.0, 1);
        ASSERT_TRUE(lateness.delay_target_valid);
        EXPECT_EQ(lateness.delay_target, 2.0);  // 1.25 raised to 2
    }
    {
        LatenessEstimate lateness;
        std::uint64_t tick = 0;
        add_lateness_sample(lateness, tick, true, 0.0);
        feed(lateness, tick, 4.5, 1);
        feed(lateness, tick, 1.0, 89);
        EXPECT_EQ(lateness.samples.size(), 90u);
        // The single 4.5 is the worst of 90 and is ignored. The next worst, 1.0, plus a margin of
        // 0.25 is raised to the minimum of 2.
        EXPECT_EQ(lateness.delay_target, 2.0);
        feed(lateness, tick, 4.5, 1);  // drops the oldest 4.5: still one
        EXPECT_EQ(lateness.delay_target, 2.0);
    }
    {
        LatenessEstimate lateness;
        std::uint64_t tick = 0;
        add_lateness_sample(lateness, tick, true, 0.0);
        feed(lateness, tick, 1.0, 88);
        feed(lateness, tick, 4.5, 2);
        // With two samples of 4.5 only one is ignored, so the other sets the target: 4.5 + 0.25.
        EXPECT_EQ(lateness.delay_target, 4.75);
        feed(lateness, tick, 9.0, 2);
        EXPECT_EQ(lateness.delay_target, 6.0);  // clamped
    }
}

TEST(LatenessEstimate, StaleTicksAndUncountedSamplesAddNothing) {
    LatenessEstimate lateness;
    add_lateness_sample(lateness, 10, true, 0.0);
    add_lateness_sample(lateness, 10, true, 11.0);
    add_lateness_sample(lateness, 9, true, 11.0);
    EXPECT_TRUE(lateness.samples.empty());
    add_lateness_sample(lateness, 11, false, 12.0);
    EXPECT_TRUE(lateness.samples.empty());
    // A sample that is not counted still moves the tick on, so the next lateness is measured from
    // it.
    EXPECT_EQ(lateness.last_snapshot_tick, 11u);
    add_lateness_sample(lateness, 12, true, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(lateness.samples.empty());
    add_lateness_sample(lateness, 13, true, 13.5);
    ASSERT_EQ(lateness.samples.size(), 1u);
    // 13.5 - 12: the infinite sample was dropped, but its tick 12 was kept.
    EXPECT_EQ(lateness.samples[0], 1.5);
}

}  // namespace
}  // namespace vornhall::session
