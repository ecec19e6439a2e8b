/*
 * Checks the clipping of a polygon to a square cell 2 units on a side, given by its low corner:
 * what lies inside comes back unchanged, what lies outside comes back empty, and what crosses the
 * border is cut there.
 */
#include "client/play/shared/cell_clip.hpp"

#include <vector>

#include <gtest/gtest.h>

namespace vornhall::play {
namespace {

using content::Vec2;

TEST(CellClip, KeepsAPolygonInsideTheCellAsItIsAndDropsOneOutside) {
    const std::vector<Vec2> inside = {{2.5f, 4.5f}, {3.5f, 4.2f}, {3.0f, 5.5f}};
    EXPECT_EQ(clip_polygon_to_cell(inside, 2.0f, 4.0f), inside);
    const std::vector<Vec2> outside = {{5.0f, 5.0f}, {6.0f, 5.0f}, {6.0f, 6.0f}};
    EXPECT_TRUE(clip_polygon_to_cell(outside, 2.0f, 4.0f).empty());
    EXPECT_TRUE(clip_polygon_to_cell({}, 0.0f, 0.0f).empty());
}

TEST(CellClip, ALowEdgePointStaysAndAHighEdgePointLeavesForItsCrossing) {
    // A triangle whose corners sit exactly on x = 0 and on x = 2.
    const std::vector<Vec2> on_low = {{0.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 1.5f}};
    EXPECT_EQ(clip_polygon_to_cell(on_low, 0.0f, 0.0f), on_low);
    // The corner at x = 2 counts as outside this cell, while x = 0 above counts as inside, so a
    // cell takes in its low edge and not its high one.
    const std::vector<Vec2> on_high = {{1.0f, 0.5f}, {2.0f, 1.0f}, {1.0f, 1.5f}};
    const std::vector<Vec2> clipped = clip_polygon_to_cell(on_high, 0.0f, 0.0f);
    // The corner on x = 2 is replaced by the crossings of its two edges, both on the line.
    ASSERT_EQ(clipped.size(), 4u);
    EXPECT_EQ(clipped[0], (Vec2{1.0f, 0.5f}));
    EXPECT_EQ(clipped[1], (Vec2{2.0f, 1.0f}));
    EXPECT_EQ(clipped[2], (Vec2{2.0f, 1.0f}));
    EXPECT_EQ(clipped[3], (Vec2{1.0f, 1.5f}));
}

TEST(CellClip, CutsASquareOverlappingTheCellToTheOverlap) {
    const std::vector<Vec2> square = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    const std::vector<Vec2> clipped = clip_polygon_to_cell(square, 0.0f, 0.0f);
    ASSERT_EQ(clipped.size(), 4u);
    // The square runs from -1 to 1 and the cell from 0 to 2, so the overlap is 0 to 1.
    for (const Vec2 p : clipped) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 1.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 1.0f);
    }
}

}  // namespace
}  // namespace vornhall::play
