#include "client/play/frames/frame_columns.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {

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
    EXPECT_FLOAT_EQ(target_frame_margin(group, {}, 490.0f, 8.0f), 150.0f);
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&heroes, 1}, 490.0f, 8.0f),
                    150.0f - 228.0f)
        << "clear of the panel by 8 px";
    const ui::Rect above{{970.0f, 16.0f}, {1260.0f, 300.0f}};
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&above, 1}, 490.0f, 8.0f), 150.0f)
        << "a panel above them is no reason";
    EXPECT_FLOAT_EQ(target_frame_margin(group, {&heroes, 1}, 700.0f, 8.0f),
                    150.0f - 82.0f)
        << "no closer than 8 px to the player frame";
}

}  // namespace
}  // namespace vornhall::play
