// The cooldown sweep's shape and the allocation-free comparison every timer uses with it.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "client/toolkit/cooldown_sweep.hpp"

namespace vornhall::toolkit {
namespace {

constexpr ui::Color tint = ui::srgba(0.0f, 0.0f, 0.0f, 0.7f);
// A full turn in radians, about 6.283; an angle divided by it gives a stop position from 0 to 1.
constexpr float turn = 2.0f * std::numbers::pi_v<float>;

// NaN fails every ordered comparison, so a check written as fraction <= 0 would let it through.
// The comparison has to accept the empty list for the same fractions, or the two functions would
// disagree about a finished timer.
TEST(CooldownSweep, NothingToCoolGivesNoGradient) {
    for (const float fraction : {0.0f, -0.5f, std::nanf("")}) {
        EXPECT_TRUE(cooldown_sweep_shape(fraction, tint).empty()) << fraction;
        EXPECT_TRUE(is_cooldown_sweep({}, fraction, tint)) << fraction;
    }
}

TEST(CooldownSweep, AFullOrOverfullTurnIsATintedDiscLedByTheEdgeAtTheTop) {
    for (const float fraction : {1.0f, 1.5f}) {
        const std::vector<ui::Gradient> shape = cooldown_sweep_shape(fraction, tint);
        ASSERT_EQ(shape.size(), 1u);
        const ui::Gradient& sweep = shape.front();
        EXPECT_EQ(sweep.kind, ui::Gradient::Kind::Conic);
        EXPECT_EQ(sweep.angle, 0.0f);
        EXPECT_EQ(sweep.center, glm::vec2(0.5f, 0.5f));
        // Nothing has elapsed, so the clear part has no width and three stops share position 0.
        // The edge blends into the tint over 0.06 radians, which is 0.06 / 6.283, about 0.0095 of
        // the turn.
        const std::vector<ui::ColorStop> stops{
            {ui::transparent, 0.0f, 0.5f},
            {ui::transparent, 0.0f, 0.5f},
            {sweep_look::edge, 0.0f, 0.5f},
            {tint, 0.06f / turn, 0.5f},
            {tint, 1.0f, 0.5f},
        };
        EXPECT_EQ(sweep.stops, stops) << fraction;
    }
    EXPECT_EQ(cooldown_sweep_shape(1.5f, tint), cooldown_sweep_shape(1.0f, tint));
}

// The fraction is the share left, not the share gone: 0.25 puts the edge at 1 - 0.25 = 0.75, and
// the full tint starts at about 0.7595.
TEST(CooldownSweep, AMiddleFractionClearsTheElapsedShareAndTintsTheRest) {
    const std::vector<ui::Gradient> shape = cooldown_sweep_shape(0.25f, tint);
    ASSERT_EQ(shape.size(), 1u);
    const std::vector<ui::ColorStop>& stops = shape.front().stops;
    ASSERT_EQ(stops.size(), 5u);
    EXPECT_EQ(stops[0].color, ui::transparent);
    EXPECT_FLOAT_EQ(*stops[1].position, 0.75f);
    EXPECT_EQ(stops[1].color, ui::transparent);
    EXPECT_FLOAT_EQ(*stops[2].position, 0.75f);
    EXPECT_EQ(stops[2].color, sweep_look::edge);
    EXPECT_FLOAT_EQ(*stops[3].position, (0.75f * turn + 0.06f) / turn);
    EXPECT_EQ(stops[3].color, tint);
    EXPECT_FLOAT_EQ(*stops[4].position, 1.0f);
    EXPECT_EQ(stops[4].color, tint);

    // NOTE: near the end of the turn the edge's blend stops at the full turn.
    EXPECT_FLOAT_EQ(*cooldown_sweep_shape(0.001f, tint).front().stops[3].position, 1.0f);
}

TEST(CooldownSweep, TheComparisonAgreesWithTheShape) {
    const std::vector<ui::Gradient> shown = cooldown_sweep_shape(0.4f, tint);
    EXPECT_TRUE(is_cooldown_sweep(shown, 0.4f, tint));
    // The edge would sit at 0.59 instead of 0.60, so any tolerance in the comparison has to be
    // finer than 0.01.
    EXPECT_FALSE(is_cooldown_sweep(shown, 0.41f, tint));
    EXPECT_FALSE(is_cooldown_sweep(shown, 0.4f, ui::srgba(0.0f, 0.0f, 0.0f, 0.42f)));
    EXPECT_FALSE(is_cooldown_sweep(shown, 0.0f, tint));
    EXPECT_FALSE(is_cooldown_sweep({}, 0.4f, tint));
    std::vector<ui::Gradient> twice = shown;
    twice.push_back(shown.front());
    EXPECT_FALSE(is_cooldown_sweep(twice, 0.4f, tint));
    std::vector<ui::Gradient> linear = shown;
    linear.front().kind = ui::Gradient::Kind::Linear;
    EXPECT_FALSE(is_cooldown_sweep(linear, 0.4f, tint));
}

TEST(CooldownSweep, WritingInPlaceGivesTheShapeWhateverWasThere) {
    // A poor starting point on purpose: two gradients instead of one, a linear kind, a colour
    // space set by hand and four stops instead of five. Updating just positions and colours would
    // leave some of this behind.
    std::vector<ui::Gradient> other_linear = cooldown_sweep_shape(0.9f, tint);
    other_linear.front().kind = ui::Gradient::Kind::Linear;
    other_linear.front().color_space = ui::InterpolationColorSpace::Srgb;
    other_linear.front().stops.pop_back();
    other_linear.push_back(other_linear.front());
    const std::vector<ui::Gradient> befores[] = {{}, cooldown_sweep_shape(0.3f, tint),
                                                 other_linear};
    for (const std::vector<ui::Gradient>& before : befores) {
        // From each of the three starting lists, 0 must empty the list, 0.25 must fit one gradient
        // into it and 1.5 must give the full turn.
        for (const float fraction : {0.0f, 0.25f, 1.5f}) {
            std::vector<ui::Gradient> written = before;
            write_cooldown_sweep(written, fraction, tint);
            EXPECT_EQ(written, cooldown_sweep_shape(fraction, tint))
                << before.size() << " before, fraction " << fraction;
        }
    }
}

}  // namespace
}  // namespace vornhall::toolkit
