/*
 * Works through the two smoothing steps between simulation and screen: the blend between predicted
 * tick states with a correction offset, and the fade that hides a jump in the shown position.
 */
#include "session/display.hpp"

#include <gtest/gtest.h>

namespace vornhall::session {
namespace {

TEST(PredictionDisplay, BlendsTheTickStatesAndAddsTheOffset) {
    Prediction prediction = make_prediction(1, 0.5f, 7.0f).value();
    // Before the first tick there is no state to show, so the result is empty.
    EXPECT_FALSE(prediction_display(prediction, 0.5));
    sim::MoveState previous;
    sim::MoveState current;
    current.position = {1, 0};
    current.height = 0.5f;
    current.facing = {0, 1};
    prediction.previous = previous;
    prediction.current = current;
    prediction.offset = {0.25f, 0, 0};
    const DisplayState half = prediction_display(prediction, 0.5).value();
    // Halfway from 0 to 1 is 0.5, plus the offset of 0.25.
    EXPECT_FLOAT_EQ(half.position.x, 0.75f);
    EXPECT_FLOAT_EQ(half.height, 0.25f);
    EXPECT_EQ(half.facing, (sim::Vec2{0, 1}));
    // The blend factor is clamped to 0..1, so 3.0 shows the current state and -1.0 the previous
    // one.
    EXPECT_FLOAT_EQ(prediction_display(prediction, 3.0)->position.x, 1.25f);
    EXPECT_FLOAT_EQ(prediction_display(prediction, -1.0)->position.x, 0.25f);
    prediction.previous.reset();
    // Without a previous state the current one is shown whatever the factor.
    EXPECT_FLOAT_EQ(prediction_display(prediction, 0.0)->position.x, 1.25f);
}

TEST(VisualBlend, ThreeMetresFadeInAQuarterSecondFiveAreShownAtOnce) {
    VisualBlend blend;
    start_visual_blend(blend, DisplayState{{3, 0}, 0, {}}, DisplayState{{0, 0}, 0, {}}, 10.0);
    ASSERT_TRUE(blend.start);
    EXPECT_FLOAT_EQ(visual_blend_offset(blend, 10.0).x, 3.0f);
    EXPECT_FLOAT_EQ(visual_blend_offset(blend, 10.125).x, 1.5f);  // k = 0.5: 0.25 * 2
    EXPECT_EQ(visual_blend_offset(blend, 10.25).x, 0.0f);
    EXPECT_EQ(visual_blend_offset(blend, 11.0).x, 0.0f);
    start_visual_blend(blend, DisplayState{{5, 0}, 0, {}}, DisplayState{{0, 0}, 0, {}}, 10.0);
    // A jump that is too large also cancels the blend already running.
    EXPECT_FALSE(blend.start);
    EXPECT_EQ(visual_blend_offset(blend, 10.0).x, 0.0f);
}

}  // namespace
}  // namespace vornhall::session
