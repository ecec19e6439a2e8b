/*
 * Checks the marker's path as a pure function of a tuning and the seconds passed, and what a catch
 * attempt records from it. Reference points are compared bit by bit, other tests look at limits
 * and odd input. Two treatments of bad tunings are kept apart: marker_position still returns a
 * place on the bar from 0 to 1, while check_bar_tuning refuses them with a message. The flash
 * tests then tie the recorded position to the same function.
 */
#include "content/fishing/marker.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace vornhall::content::fishing {
namespace {
namespace marker_test {

using namespace std::chrono_literals;

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The argument order is not that of BarTuning: sweep and vary come first and the zone last, since
// the path does not depend on the zone.
BarTuning tuning(float sweep_seconds, float vary, std::uint32_t seed = 0, float zone = 0.2f) {
    return BarTuning{zone, sweep_seconds, vary, seed};
}

struct Vector {
    BarTuning tuning;
    float seconds;
    // The expected position as the bit pattern of a 32-bit float.
    std::uint32_t bits;
};

TEST(MarkerPath, MatchesTheWalkToTheBit) {
    // Worked out from the walk's definition in a separate implementation.
    const Vector vectors[] = {
        {{0.20f, 1.6f, 0.45f, 0u}, 0.5f, 0x3EB00A9Cu},
        {{0.20f, 1.6f, 0.45f, 0u}, 1.234f, 0x3F51E3F2u},
        {{0.16f, 1.4f, 0.6f, 7u}, 2.0f, 0x3F262269u},
        {{0.12f, 1.2f, 0.75f, 123456u}, 3.7f, 0x3F103008u},
        {{0.09f, 1.0f, 0.88f, 4294967295u}, 10.0f, 0x3EDEF7FCu},
        {{0.07f, 0.85f, 1.0f, 42u}, 0.9f, 0x3F657A19u},
        {{0.07f, 0.85f, 1.0f, 42u}, 59.999f, 0x3E78DCD0u},
        {{0.20f, 1.6f, 0.0f, 0u}, 0.8f, 0x3F000000u},
        {{0.20f, 1.6f, 0.0f, 0u}, 2.5f, 0x3EE00002u},
        {{0.50f, 0.5f, 0.3f, 99u}, 250.0f, 0x3CCA3A18u},
        {{0.07f, 0.85f, 1.0f, 3u}, 0.001f, 0x3AAE138Eu},
    };
    for (const Vector& v : vectors) {
        const float p = marker_position(v.tuning, v.seconds);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(p), v.bits)
            << "sweep " << v.tuning.sweep_seconds << " vary " << v.tuning.vary << " seed "
            << v.tuning.seed << " at " << v.seconds << " s: " << p;
    }
}

TEST(MarkerPath, StartsAtTheLeftEnd) {
    // Time that has not started, including negative and NaN, counts as the start of the walk.
    for (const float t : {0.0f, -1.0f, -infinity, nan}) {
        EXPECT_EQ(marker_position(tuning(1.6f, 0.45f, 5), t), 0.0f) << t;
    }
}

TEST(MarkerPath, TheZoneAndTheEarlierCallsDoNotMoveIt) {
    const BarTuning a = tuning(1.2f, 0.75f, 77, 0.12f);
    const float first = marker_position(a, 4.321f);
    // Calls with later and earlier times in between must leave no trace, so the same question
    // afterwards gives the identical float.
    for (const float t : {9.0f, 0.3f, 100.0f}) {
        (void)marker_position(a, t);
    }
    EXPECT_EQ(marker_position(a, 4.321f), first);
    EXPECT_EQ(marker_position(tuning(1.2f, 0.75f, 77, 0.9f), 4.321f), first);
    // The zone differs from the first tuning here as well, but the line above has shown that it
    // has no influence, which leaves the seed.
    EXPECT_NE(marker_position(tuning(1.2f, 0.75f, 78), 4.321f), first)
        << "the seed shapes the path";
}

TEST(MarkerPath, SteadyMarkerCrossesAtConstantSpeed) {
    // sweep_seconds is the time for one crossing: 1.6 s to the right end, 3.2 s back to the left.
    // The tolerance absorbs rounding, and the seed has no visible effect at vary 0.
    const BarTuning steady = tuning(1.6f, 0.0f, 12345);
    EXPECT_NEAR(marker_position(steady, 0.8f), 0.5f, 1e-5f);
    EXPECT_NEAR(marker_position(steady, 1.6f), 1.0f, 1e-5f);
    EXPECT_NEAR(marker_position(steady, 2.4f), 0.5f, 1e-5f);
    EXPECT_NEAR(marker_position(steady, 3.2f), 0.0f, 1e-5f);
    // A vary below 0 walks as 0, one above 1 as 1.
    EXPECT_EQ(marker_position(tuning(1.6f, -3.0f, 9), 2.0f),
              marker_position(tuning(1.6f, 0.0f, 9), 2.0f));
    EXPECT_EQ(marker_position(tuning(1.6f, 7.0f, 9), 2.0f),
              marker_position(tuning(1.6f, 1.0f, 9), 2.0f));
}

TEST(MarkerPath, StandsStillAfterAThousandSteps) {
    const BarTuning t = tuning(0.85f, 1.0f, 31);
    const float last = marker_position(t, 1e6f);
    // The walk has a last step, so later times, infinity included, give exactly the same resting
    // place, and an infinite time must not keep the function looping.
    EXPECT_EQ(marker_position(t, 1e7f), last);
    EXPECT_EQ(marker_position(t, infinity), last);
    EXPECT_GE(last, 0.0f);
    EXPECT_LE(last, 1.0f);
}

TEST(MarkerPath, AnyTuningEndsQuicklyInsideTheBar) {
    for (const float sweep : {0.0f, -0.0f, 1e-30f, 1e-3f, -1.0f, nan, infinity, 1e30f}) {
        for (const float t : {0.5f, 300.0f, infinity}) {
            const float p = marker_position(tuning(sweep, 1.0f, 4), t);
            EXPECT_GE(p, 0.0f) << sweep;
            EXPECT_LE(p, 1.0f) << sweep;
        }
    }
    // A sweep of zero or a tiny positive one is raised to min_sweep_seconds, so it walks the same
    // path as that minimum.
    EXPECT_EQ(marker_position(tuning(0.0f, 0.5f, 4), 30.0f),
              marker_position(tuning(min_sweep_seconds, 0.5f, 4), 30.0f));
    EXPECT_EQ(marker_position(tuning(1e-30f, 0.5f, 4), 30.0f),
              marker_position(tuning(min_sweep_seconds, 0.5f, 4), 30.0f));
    // Negative, NaN and infinite sweeps are not raised to the minimum; the marker stays at the
    // left end.
    EXPECT_EQ(marker_position(tuning(-1.0f, 0.5f, 4), 30.0f), 0.0f);
    EXPECT_EQ(marker_position(tuning(nan, 0.5f, 4), 30.0f), 0.0f);
    EXPECT_EQ(marker_position(tuning(infinity, 0.5f, 4), 30.0f), 0.0f);
}

TEST(MarkerPath, ReceivedTuningsAreCheckedBeforeUse) {
    EXPECT_TRUE(check_bar_tuning(tuning(0.85f, 1.0f, 1, 0.07f)));
    EXPECT_TRUE(check_bar_tuning(tuning(min_sweep_seconds, 0.0f, 1, 0.0f)));
    // A vary of 9 is accepted because the walk treats anything above 1 as 1; a vary that is NaN or
    // infinite is refused below.
    EXPECT_TRUE(check_bar_tuning(tuning(max_sweep_seconds, 9.0f, 1, 1.0f)));
    // One number is wrong in each tuning, with the others in range, so a refusal can be traced to
    // it.
    const BarTuning refused[] = {
        tuning(0.0f, 0.5f),          tuning(-1.0f, 0.5f),        tuning(1e-6f, 0.5f),
        tuning(infinity, 0.5f),      tuning(nan, 0.5f),          tuning(601.0f, 0.5f),
        tuning(1.0f, nan),           tuning(1.0f, infinity),     tuning(1.0f, 0.5f, 0, -0.1f),
        tuning(1.0f, 0.5f, 0, 1.5f), tuning(1.0f, 0.5f, 0, nan),
    };
    for (const BarTuning& t : refused) {
        EXPECT_FALSE(check_bar_tuning(t)) << t.sweep_seconds << " " << t.vary << " " << t.zone;
    }
    EXPECT_EQ(check_bar_tuning(tuning(0.0f, 0.5f)).error(),
              "a sweep of 0 s is not from 0.01 s to 600 s");
}

TEST(CatchFlash, RecordsTheMarkerAtTheAttempt) {
    // A fixed point on the steady clock, so the test does not depend on when it runs.
    const auto now = std::chrono::steady_clock::time_point{} + 10s;
    const BarTuning t = tuning(1.0f, 0.88f, 2024, 0.09f);
    bar::Flash flash;
    bar::record_flash(flash, t, 1.234f, now);
    ASSERT_TRUE(flash.until.has_value());
    EXPECT_EQ(*flash.until, now + 450ms);
    EXPECT_EQ(flash.tuning, t);
    EXPECT_EQ(flash.position, marker_position(t, 1.234f));
    // The zone is a full width centred on 0.5, so a zone of 0.09 reaches 0.045 to either side.
    EXPECT_EQ(flash.in_zone, std::fabs(flash.position - 0.5f) <= 0.045f);
}

TEST(CatchFlash, TheZonesEdgesCountAsInside) {
    const BarTuning base = tuning(1.4f, 0.6f, 555);
    const float p = marker_position(base, 2.345f);
    // Twice the distance from the centre is the width whose edge lies right on the marker: a
    // marker at 0.7 would need a zone of 0.4.
    const float edge = 2.0f * std::fabs(p - 0.5f);
    bar::Flash flash;
    BarTuning on_edge = base;
    on_edge.zone = edge;
    bar::record_flash(flash, on_edge, 2.345f, {});
    EXPECT_TRUE(flash.in_zone);
    BarTuning narrower = base;
    // The next smaller float is the narrowest possible step inwards, and it must already put the
    // marker outside. The flash is reused, so recording has to overwrite the earlier true.
    narrower.zone = std::nextafter(edge, 0.0f);
    bar::record_flash(flash, narrower, 2.345f, {});
    EXPECT_FALSE(flash.in_zone);

    // The zone comes first and the position second. 0.25, 0.5 and 0.75 are exact in binary, so
    // rounding cannot blur the edge, and a zone of width 0 still contains the centre.
    EXPECT_TRUE(bar::in_zone(0.5f, 0.25f));
    EXPECT_TRUE(bar::in_zone(0.5f, 0.75f));
    EXPECT_FALSE(bar::in_zone(0.5f, std::nextafter(0.75f, 1.0f)));
    EXPECT_TRUE(bar::in_zone(0.0f, 0.5f));
    // Comparisons with NaN are false, so a NaN zone contains nothing, not even the centre.
    EXPECT_FALSE(bar::in_zone(nan, 0.5f));
}

TEST(CatchFlash, AfterTheLastStepShowsTheFinalPosition) {
    const BarTuning t = tuning(0.85f, 1.0f, 8);
    bar::Flash flash;
    // 5000 s lies beyond the last step, so the flash must show the same resting place as a far
    // later time.
    bar::record_flash(flash, t, 5000.0f, {});
    EXPECT_EQ(flash.position, marker_position(t, 1e9f));
}

}  // namespace marker_test
}  // namespace
}  // namespace vornhall::content::fishing
