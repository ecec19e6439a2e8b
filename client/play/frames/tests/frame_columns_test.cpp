/*
 * Checks the arithmetic that places frame columns and the target frames, using plain rectangles
 * and numbers with no app or world. One test covers how a column is scaled into its space, one how
 * far the target frames shift to clear a panel, and the last how shifting, stacking and shrinking
 * combine. Expected values are written as sums where that shows the steps.
 */
#include "client/play/frames/frame_columns.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {

// The scale is the space divided by the height, held between 0.3 and 1. For the shorter space that
// is (552 - 160) / 490 = 0.8; 30 / 400 and a negative space both end at 0.3. An empty column keeps
// scale 1, and top and bottom come back unchanged in each case.
TEST(FitColumn, AColumnStandsInItsSpaceAndShrinksToFitAShorterOne) {
    struct Case {
        std::string what;
        float top;
        float below;
        float height;
        ColumnFit fit;
    };
    const std::vector<Case> cases = {
        {"room to spare", 230.0f, 1072.0f, 330.0f, {230.0f, 1072.0f, 1.0f}},
        {"an exact fit", 230.0f, 560.0f, 330.0f, {230.0f, 560.0f, 1.0f}},
        {"a shorter space", 160.0f, 552.0f, 490.0f, {160.0f, 552.0f, 0.8f}},
        {"never smaller than 0.3", 230.0f, 260.0f, 400.0f, {230.0f, 260.0f, 0.3f}},
        {"a space turned over", 230.0f, 100.0f, 100.0f, {230.0f, 100.0f, 0.3f}},
        {"an empty column stays put", 230.0f, 200.0f, 0.0f, {230.0f, 200.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const ColumnFit fit = fit_column(c.top, c.below, c.height);
        EXPECT_FLOAT_EQ(fit.top, c.fit.top) << c.what;
        EXPECT_FLOAT_EQ(fit.bottom, c.fit.bottom) << c.what;
        EXPECT_FLOAT_EQ(fit.scale, c.fit.scale) << c.what;
    }
}


TEST(FrameColumns, TheTargetFramesMoveTowardsTheMiddleToClearAPanelBesideThem) {
    // The target frame and its target's frame beside it, 790 to 1190 px across, 400 to 470
    // down, as at 150 px right of the middle of a window 1,280 px wide; the player frame ends
    // at 490 px.
    const ui::Rect group{{790.0f, 400.0f}, {1190.0f, 470.0f}};
    const ui::Rect heroes{{970.0f, 16.0f}, {1260.0f, 638.0f}};
    // The margin is the group's left edge measured from the window's middle: 790 - 640 = 150.
    EXPECT_FLOAT_EQ(target_frame_margin(group, {}, 490.0f, 8.0f), 150.0f);
    // The group must end at 970 - 8 = 962, so it moves left by 1190 - 962 = 228. Its left edge
    // lands at 562, still clear of the player frame.
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&heroes, 1}, 490.0f, 8.0f),
                    150.0f - 228.0f)
        << "clear of the panel by 8 px";
    const ui::Rect above{{970.0f, 16.0f}, {1260.0f, 300.0f}};
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&above, 1}, 490.0f, 8.0f), 150.0f)
        << "a panel above them is no reason";
    // The player frame wins over the panel: the left edge stops at 700 + 8 = 708, a shift of 82,
    // although the group then still reaches under the panel.
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&heroes, 1}, 700.0f, 8.0f),
                    150.0f - 82.0f)
        << "no closer than 8 px to the player frame";
}

TEST(FrameColumns,
     TheTargetsTargetFrameGoesOverTheTargetFrameAndBothShrinkWhereBesideThereIsNoRoom) {
    // The target frame 790 to 1014 px across and 384 to 449 down, as at 150 px right of the
    // middle of a window 1,280 px wide, its target's frame 169 by 48 px beside it 24 px off.
    const ui::Rect target{{790.0f, 384.0f}, {1014.0f, 449.0f}};
    const glm::vec2 other{169.0f, 48.0f};
    // The enemies' frame at the target frame's height with its utility cells, from 961 px.
    const ui::Rect enemy{{961.0f, 372.0f}, {1264.0f, 438.0f}};
    struct Case {
        std::string what;
        std::vector<ui::Rect> panels;
        // A zero size means there is no target's target, and the place then still counts as
        // beside.
        glm::vec2 other;
        float player_right;
        TargetGroupPlace wanted;
    };
    // The enemy panel allows a right edge of 953. Beside each other the two frames end at 1207,
    // and moving them 254 left would put the target frame at 536, short of the 559 the player
    // frame allows; alone it moves 61. With a pet's frame to 743, the space runs from 751 to 953,
    // 202 px for a frame of 224. Shrinking draws in both sides equally, so half the lost width is
    // also taken off the margin to bring the visible left edge to 751.
    const std::vector<Case> cases = {
        {"nothing beside them", {}, other, 551.0f, {150.0f, true, 1.0f}},
        {"no target's target: the target frame alone moves",
         {enemy},
         glm::vec2(0.0f),
         551.0f,
         {150.0f - 61.0f, true, 1.0f}},
        {"beside, no room: over the target frame, moved clear",
         {enemy},
         other,
         551.0f,
         {150.0f - 61.0f, false, 1.0f}},
        {"beside, room enough: they stay beside",
         {ui::Rect{{1400.0f, 372.0f}, {1500.0f, 438.0f}}},
         other,
         551.0f,
         {150.0f, true, 1.0f}},
        {"a pet's frame to 743 px: over it and shrunk to the 202 px left",
         {enemy},
         other,
         743.0f,
         {150.0f - 39.0f - 224.0f * (1.0f - 202.0f / 224.0f) * 0.5f, false, 202.0f / 224.0f}},
        {"no target's target beside a pet's frame: the target frame alone shrunk",
         {enemy},
         glm::vec2(0.0f),
         743.0f,
         {150.0f - 39.0f - 224.0f * (1.0f - 202.0f / 224.0f) * 0.5f, true, 202.0f / 224.0f}},
        {"never smaller than 0.75",
         {ui::Rect{{850.0f, 372.0f}, {1264.0f, 438.0f}}},
         other,
         743.0f,
         {150.0f - 39.0f - 224.0f * 0.25f * 0.5f, false, 0.75f}},
    };
    for (const Case& c : cases) {
        const TargetGroupPlace got =
            place_target_group(target, c.other, 24.0f, c.panels, c.player_right, 8.0f);
        // The expected margins and scales are themselves float sums and quotients, so they are
        // compared with a small tolerance.
        EXPECT_NEAR(got.margin, c.wanted.margin, 0.01f) << c.what;
        EXPECT_EQ(got.is_beside, c.wanted.is_beside) << c.what;
        EXPECT_NEAR(got.scale, c.wanted.scale, 0.001f) << c.what;
    }
}

}  // namespace
}  // namespace vornhall::play
