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

}  // namespace
}  // namespace vornhall::play
