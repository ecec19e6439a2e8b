/*
 * Checks how a unit's place is read between, before and after the snapshots in its history.
 * Histories are written as rows of tick and units and sampled at fractional ticks. The cases cover
 * curve interpolation, short extrapolation, jumps, holes where a unit is not listed, and the limit
 * on kept entries.
 */
#include "session/interpolate.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::session {
namespace {

// One history entry in shorthand: the tick and the units listed at it.
struct Row {
    std::uint64_t tick;
    std::vector<HistoryUnit> units;
};

UnitHistory history_of(const std::vector<Row>& rows) {
    UnitHistory history;
    for (const Row& row : rows) {
        // The returned pointer is the new entry's unit list, still to be filled. It is null when
        // the tick is not newer than the newest entry, so rows must be given in rising order.
        std::vector<HistoryUnit>* units = begin_history_entry(history, row.tick);
        EXPECT_NE(units, nullptr);
        if (units != nullptr) {
            *units = row.units;
        }
    }
    return history;
}

HistoryUnit at(std::uint16_t id, float x, float facing_x = 1.0f, float facing_y = 0.0f) {
    // Movement is along x only, with y and height at 0, so one number describes the path.
    return HistoryUnit{id, UnitSample{x, 0.0f, 0.0f, facing_x, facing_y}};
}

TEST(SampleUnitAtTick, ExtrapolatesAtMostSixTicks) {
    const UnitHistory history = history_of({{10, {at(1, 0)}}, {11, {at(1, 1)}}});
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 11.0)->x, 1.0f);
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 12.5)->x, 2.5f);
    // The last two entries give 1 m a tick. Tick 20 lies 9 ticks ahead but counts as 6, so 1 + 6 =
    // 7.
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 20.0)->x, 7.0f);
    // A single entry is held as it is.
    const UnitHistory single = history_of({{10, {at(1, 3)}}});
    EXPECT_FLOAT_EQ(sample_unit_at_tick(single, 1, 15.0)->x, 3.0f);
}

TEST(SampleUnitAtTick, JumpsAreNotSmoothedNorExtrapolated) {
    const UnitHistory history = history_of({{10, {at(1, 0)}}, {11, {at(1, 5)}}});
    // Five metres in one tick is a jump: a time between the entries shows the new place, and no
    // speed is derived from it afterwards.
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 10.5)->x, 5.0f);
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 13.0)->x, 5.0f);
}

TEST(SampleUnitAtTick, HermiteFollowsSteadyMotionAndBlendsFacing) {
    const UnitHistory history = history_of({
        {10, {at(1, 0.0f, 1, 0)}},
        {11, {at(1, 1.0f, 1, 0)}},
        {12, {at(1, 2.0f, 0, 1)}},
        {13, {at(1, 3.0f, 0, 1)}},
    });
    const std::optional<UnitSample> mid = sample_unit_at_tick(history, 1, 11.5);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->x, 1.5f, 1e-6f);
    // Halfway between (1, 0) and (0, 1) is (0.5, 0.5), which is brought back to unit length.
    EXPECT_NEAR(mid->facing_x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(mid->facing_y, std::sqrt(0.5f), 1e-6f);
    // Before the oldest entry: the oldest state.
    EXPECT_FLOAT_EQ(sample_unit_at_tick(history, 1, 2.0)->x, 0.0f);
}

TEST(SampleUnitAtTick, HermiteCurvesThroughChangingSpeed) {
    // Standing still, then walking 1 m a tick: the curve eases in instead of a corner.
    const UnitHistory history = history_of(
        {{10, {at(1, 0.0f)}}, {11, {at(1, 0.0f)}}, {12, {at(1, 1.0f)}}, {13, {at(1, 2.0f)}}});
    const float x = sample_unit_at_tick(history, 1, 11.5)->x;
    // P = h00*0 + h10*mA + h01*1 + h11*mB with s = 0.5, mA = (1-0)*1/2, mB = (2-0)*1/2.
    EXPECT_NEAR(x, 0.125f * 0.5f + 0.5f - 0.125f * 1.0f, 1e-6f);
}

TEST(SampleUnitAtTick, AUnitStandingStillSamplesToExactlyItsPlace) {
    // These decimals have no exact float form, so weights that add up to slightly more or less
    // than 1 would appear as jitter in the exact comparisons below.
    const HistoryUnit still{3, UnitSample{1.83f, -7.32f, 1.25f, 0.6f, -0.8f}};
    const UnitHistory history =
        history_of({{10, {still}}, {11, {still}}, {12, {still}}, {13, {still}}});
    // Facing is compared with the first sample and not with the input, since normalising may
    // change the last bit.
    const UnitSample first = *sample_unit_at_tick(history, 3, 11.0);
    for (int step = 0; step <= 64; ++step) {
        // Steps of 1/64 are exact in binary, so the tick itself adds no rounding.
        const double tick = 11.0 + step / 64.0;
        const std::optional<UnitSample> sample = sample_unit_at_tick(history, 3, tick);
        ASSERT_TRUE(sample.has_value());
        EXPECT_EQ(sample->x, 1.83f) << tick;
        EXPECT_EQ(sample->y, -7.32f) << tick;
        EXPECT_EQ(sample->height, 1.25f) << tick;
        EXPECT_EQ(sample->facing_x, first.facing_x) << tick;
        EXPECT_EQ(sample->facing_y, first.facing_y) << tick;
    }
}

TEST(SampleUnitAtTick, MissingUnits) {
    const UnitHistory history =
        history_of({{10, {at(1, 0), at(2, 0)}}, {11, {at(2, 1)}}, {12, {at(1, 2), at(2, 2)}}});
    // Missing from the newest: absent even for older ticks.
    const UnitHistory gone = history_of({{10, {at(1, 0)}}, {11, {at(2, 0)}}});
    EXPECT_FALSE(sample_unit_at_tick(gone, 1, 10.0));
    EXPECT_FALSE(sample_unit_at_tick(gone, 1, 10.5));
    EXPECT_FALSE(sample_unit_at_tick(history, 7, 11.0));
    // Missing from A: absent.
    EXPECT_FALSE(sample_unit_at_tick(history, 1, 11.5));
    // A hole after A is bridged to the next entry that lists the unit.
    const std::optional<UnitSample> bridged = sample_unit_at_tick(history, 1, 10.5);
    ASSERT_TRUE(bridged);
    // The hole at 11 makes 12 the next entry; 10.5 is a quarter of the way from 0 to 2.
    EXPECT_NEAR(bridged->x, 0.5f, 1e-6f);
    EXPECT_FALSE(sample_unit_at_tick(UnitHistory{}, 1, 1.0));
}

TEST(UnitHistory, KeepsTheNewestSixtyFourAndRefusesStaleTicks) {
    UnitHistory history;
    for (std::uint64_t tick = 1; tick <= 100; ++tick) {
        std::vector<HistoryUnit>* units = begin_history_entry(history, tick);
        ASSERT_NE(units, nullptr);
        units->push_back(at(1, static_cast<float>(tick)));
    }
    EXPECT_EQ(history.entries.size(), 64u);
    // With 100 ticks added and 64 kept, the oldest left is 100 - 64 + 1 = 37.
    EXPECT_EQ(history.entries.front().tick, 37.0);
    // The newest tick is refused a second time as well, and a refusal drops no entry.
    EXPECT_EQ(begin_history_entry(history, 100), nullptr);
    EXPECT_EQ(begin_history_entry(history, 50), nullptr);
    EXPECT_EQ(history.entries.size(), 64u);
}

TEST(UnitSample, FromWireValues) {
    const UnitSample s = sample_from_wire(150, -250, 35, 127, -127);
    // Wire lengths are hundredths of a metre: 150 is 1.5 m.
    EXPECT_FLOAT_EQ(s.x, 1.5f);
    EXPECT_FLOAT_EQ(s.y, -2.5f);
    EXPECT_FLOAT_EQ(s.height, 0.35f);
    // Facing is divided by 127, so the full byte gives exactly 1.
    EXPECT_EQ(s.facing_x, 1.0f);
    EXPECT_EQ(s.facing_y, -1.0f);
}

}  // namespace
}  // namespace vornhall::session
