/*
 * Checks the rain from its schedule down to the wet ground. The schedule tests call the slot and
 * time functions directly with chosen seconds, and the target test uses a clock that counts its
 * reads to show which source decided. The Weather tests build a RainWorld instead, change its
 * options, settings or state, run frames, and then read the level, the applied wetness and the
 * materials. A changed option needs frames before its check, because the level approaches its
 * target gradually.
 */
#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/state.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/core/hash.hpp"

#include "client/play/rain/rain.hpp"
#include "client/play/rain/tests/rain_world.hpp"

namespace vornhall::play::rain {
namespace {

using testing::RainWorld;

/// A clock that counts how often its wall time is read.
class CountingClock final : public ecs::ClockSource {
public:
    ecs::Duration monotonic() override { return {}; }
    // The instant is fixed, so a target taken from the clock can be compared exactly with
    // scheduled_rain at the same second.
    ecs::WallTime wall() override {
        ++reads;
        return ecs::WallTime{} + std::chrono::seconds(1'800'000'000);
    }
    int reads = 0;
};

TEST(RainSchedule, TheFirstSplitMixOutputOfTheSlotDecides) {
    for (std::int64_t slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slot_rains(slot), slot == 3 || slot == 10);
    }
    // The raw outputs are pinned beside the slots they decide: the rainy slots 3 and 10 draw low
    // values, the dry slot 0 a high one.
    EXPECT_NEAR(SplitMix64{3}.next_f64(), 0.113, 0.001);
    EXPECT_NEAR(SplitMix64{10}.next_f64(), 0.033, 0.001);
    EXPECT_NEAR(SplitMix64{0}.next_f64(), 0.883, 0.001);
    // NOTE: the neighbours of the extreme slots wrap instead of overflowing.
    EXPECT_GE(scheduled_rain(1e300), 0.0f);
}

TEST(RainSchedule, ALoneShowerFadesInAndOutOverAMinute) {
    // Slot 3 rains between the dry slots 2 and 4.
    struct Case {
        double s;
        float level;
    };
    // Seconds count from the start of slot 3. The fades lie inside the slot, so the shower is at
    // full strength from 60 to 540 and back at zero by 600.
    const Case cases[] = {{0, 0.0f},   {30, 0.5f},  {60, 1.0f},  {300, 1.0f},
                          {540, 1.0f}, {570, 0.5f}, {600, 0.0f}, {-1800, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_NEAR(scheduled_rain(3 * slot_seconds + c.s), c.level, 1e-5f);
    }
    // A quarter of the way into the fade, 3 * 0.25^2 - 2 * 0.25^3 = 0.15625, where a linear fade
    // would give 0.25.
    EXPECT_NEAR(scheduled_rain(3 * slot_seconds + 15), 0.15625f, 1e-5f) << "a smoothstep";
}

TEST(RainSchedule, RainySlotsInARowAreOneShower) {
    std::int64_t first = 0;
    // Looks for a run of exactly two rainy slots, dry on both sides, so that the fades at its ends
    // are known. The bound turns a schedule without such a run into a failure instead of an
    // endless loop.
    while (!(slot_rains(first) && slot_rains(first + 1) && !slot_rains(first - 1) &&
             !slot_rains(first + 2))) {
        ++first;
        ASSERT_LT(first, 100000);
    }
    const double start = static_cast<double>(first) * slot_seconds;
    EXPECT_NEAR(scheduled_rain(start + 30), 0.5f, 1e-5f);
    // A lone shower would be almost faded out at 590 and at zero at 600; here the level must hold
    // across the border between the slots.
    EXPECT_FLOAT_EQ(scheduled_rain(start + 590), 1.0f);
    EXPECT_FLOAT_EQ(scheduled_rain(start + 600), 1.0f);
    EXPECT_FLOAT_EQ(scheduled_rain(start + 610), 1.0f);
    EXPECT_NEAR(scheduled_rain(start + 1170), 0.5f, 1e-5f);
}

TEST(RainSchedule, AClockBefore1970IsSlotZeroWhichIsDry) {
    EXPECT_EQ(unix_seconds(ecs::WallTime{} - std::chrono::hours(24 * 365)), 0.0);
    EXPECT_DOUBLE_EQ(unix_seconds(ecs::WallTime{} + std::chrono::milliseconds(1500)), 1.5);
    EXPECT_EQ(scheduled_rain(0.0), 0.0f);
}

TEST(RainTarget, TheSettingThenTheCommandLineThenTheClock) {
    CountingClock clock;
    Settings settings;
    base::LaunchOptions options;
    options.rain = 0.8f;
    // With the weather switched off, even a command line rain of 0.8 yields 0.
    settings.graphics.weather = false;
    EXPECT_EQ(rain_target(settings, &options, clock), 0.0f);

    settings.graphics.weather = true;
    options.rain = 0.5f;
    EXPECT_EQ(rain_target(settings, &options, clock), 0.5f);
    EXPECT_EQ(clock.reads, 0) << "a fixed rain never reads the clock";

    EXPECT_EQ(rain_target(settings, nullptr, clock), scheduled_rain(1'800'000'000.0));
    EXPECT_EQ(clock.reads, 1);
}

TEST(Wetness, BelowTwoHundredthsTheGroundIsDry) {
    EXPECT_EQ(wetness(0.019f), 0.0f);
    EXPECT_FLOAT_EQ(wetness(0.02f), 0.014f);
    EXPECT_FLOAT_EQ(wetness(1.0f), 0.7f);
}

TEST(Weather, TheLevelApproachesItsTargetWithATimeConstantOf1point5Seconds) {
    RainWorld w;
    w.options().rain = 1.0f;
    // The remaining 90 frames add up to one time constant, so the level reaches 1 - 1/e, about
    // 0.632.
    w.frames(91);  // the first frame has no time step
    EXPECT_NEAR(w.weather().level, 0.632f, 0.005f);
    EXPECT_EQ(w.raining().level, w.weather().level);
}

TEST(Weather, FullRainWetsTheBakedGroundAndTheDryAgainPutsItBack) {
    RainWorld w;
    const auto ground = w.baked_material();
    w.options().rain = 1.0f;
    w.frames(600);
    // NOTE: the wetness moves in steps of 0.02, so it may rest up to a step short.
    EXPECT_NEAR(w.weather().applied_wetness, 0.7f, 0.02f);
    // Compared with the applied wetness, not with 0.7, since that may rest a step short.
    EXPECT_EQ(w.material(ground).ior, 1.5f - w.weather().applied_wetness);
    EXPECT_GT(w.weather().level, 0.99f);

    w.settings().graphics.weather = false;
    w.frames(600);
    // Zero is exact here: the level has decayed far below 0.02, where wetness() returns 0.
    EXPECT_EQ(w.weather().applied_wetness, 0.0f);
    EXPECT_EQ(w.material(ground).ior, 1.5f);
}

TEST(Weather, SmallDriftsTouchNoMaterialAndNewMaterialsWaitForTheNextStep) {
    RainWorld w;
    const auto ground = w.baked_material();
    w.options().rain = 0.5f;
    // Level and wetness start settled at 0.5 and 0.5 * 0.7 = 0.35, so no step is pending when the
    // revisions are taken.
    w.weather().level = 0.5f;
    w.weather().applied_wetness = 0.35f;
    w.frames(2);
    const std::uint64_t revision = w.revision(ground);
    const auto late = w.baked_material();
    const std::uint64_t late_revision = w.revision(late);

    w.options().rain = 0.5f + 0.02f;
    w.frames(600);
    EXPECT_EQ(w.revision(ground), revision) << "0.014 of wetness is no step";
    EXPECT_EQ(w.material(late).ior, 1.5f) << "a material added while steady stays dry";
    EXPECT_EQ(w.revision(late), late_revision);

    // Now the wetness aims at 0.6 * 0.7 = 0.42, which is 0.07 away and more than a step, so both
    // materials are written with the same value.
    w.options().rain = 0.6f;
    w.frames(600);
    const float wet = w.weather().applied_wetness;
    EXPECT_NEAR(wet, 0.42f, 0.02f);
    EXPECT_EQ(w.material(late).ior, 1.5f - wet);
    EXPECT_EQ(w.material(ground).ior, 1.5f - wet);
}

TEST(Weather, ArenasStayDryAndLeavingTheWorldResetsTheWeather) {
    RainWorld w(AppState::Match);
    w.options().rain = 1.0f;
    w.frames(30);
    EXPECT_EQ(w.weather().level, 0.0f);
    EXPECT_EQ(w.raining().level, 0.0f);

    w.go(AppState::Town);
    w.frames(60);
    // Without rain in the town first, the zeros checked after leaving would prove nothing.
    ASSERT_GT(w.raining().level, 0.0f);
    w.go(AppState::Lobby);
    EXPECT_EQ(w.raining().level, 0.0f);
    EXPECT_EQ(w.weather().level, 0.0f);
    EXPECT_FALSE(w.weather().entities.has_value());
}

}  // namespace
}  // namespace vornhall::play::rain
