/*
 * Checks how ground tiles are read from RON and how an extent and a cell size become a square grid
 * of corners. The tile tests compare whole values or whole error messages. The grid tests first
 * build a `PaintedSquare` with `painted_square` and then pass it to the functions that turn a
 * column and line into a position or an index. Text rows count from the north and lines from the
 * south, so `grid_row_line` has to convert a row before it is used as a line.
 */
#include "content/scenery/ground.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;

// Names, field order, trailing commas, comments inside the record and an explicit `grass: None`
// make no difference: the four texts give one and the same tile.
TEST(SceneryTile, ReadsNamedUnnamedAndInAnyOrder) {
    const Tile plain{"dirt", "terrain/dirt.dds", std::nullopt};
    for (const char* text : {
             R"((id: "dirt", texture: "terrain/dirt.dds"))",
             R"(Tile(id: "dirt", texture: "terrain/dirt.dds",))",
             R"((texture: "terrain/dirt.dds", /* order is free */ id: "dirt"))",
             R"((id: "dirt", texture: "terrain/dirt.dds", grass: None))",
         }) {
        auto tile = read_text<Tile>(text);
        ASSERT_TRUE(tile) << text << ": " << tile.error().message;
        EXPECT_EQ(*tile, plain) << text;
    }

    auto grassy = read_text<Tile>(
        R"((id: "grass", texture: "terrain/grass.dds",
            grass: Some(Grass(color: (0.3, 0.5, 0.2), density: 4, height: 0.2))))");
    ASSERT_TRUE(grassy) << grassy.error().message;
    EXPECT_EQ(grassy->grass, (Grass{{0.3f, 0.5f, 0.2f}, 4.0f, 0.2f}));
}

TEST(SceneryTile, RefusesMalformedTiles) {
    struct Case {
        const char* text;
        const char* error;
    };
    // `grass` is optional, so a bare struct is refused until it is wrapped in `Some`. With both
    // `color` and `height` missing, `color` is the one named. An unquoted `dirt` is an identifier
    // and not a string.
    const Case cases[] = {
        // `id` is reported first even when `texture` is missing too.
        {"(grass: None)", "Unexpected missing field named `id` in `Tile`"},
        {R"((id: "dirt"))", "Unexpected missing field named `texture` in `Tile`"},
        {R"((id: "grass", texture: "t", grass: Some((color: (0.3, 0.5, 0.2), density: 4))))",
         "Unexpected missing field named `height` in `Grass`"},
        {R"((id: "grass", texture: "t", grass: Some((density: 4))))",
         "Unexpected missing field named `color` in `Grass`"},
        {R"((id: "dirt", texture: "t", grass: (color: (1, 1, 1), density: 1, height: 0.1)))",
         "Expected option, found `(`"},
        {R"((id: "dirt", texture: "t", colour: (1, 1, 1)))",
         "Unexpected field named `colour` in `Tile`, expected one of `id`, `texture`, `grass`"},
        {R"((id: "dirt", id: "dirt", texture: "t"))",
         "Unexpected duplicate field named `id` in `Tile`"},
        {R"(Grass(id: "dirt", texture: "t"))", "Expected struct `Tile` but found `Grass`"},
        {R"((id: dirt, texture: "t"))", "Expected string, found `dirt`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error<Tile>(c.text), c.error) << c.text;
    }
}

// The number of cells is twice the extent divided by the cell size, rounded up, and a side has one
// corner more than cells. For 69.828 and 2 that is 69.828 cells, rounded to 70, giving 71 corners
// and a half side of 70 × 2 / 2 = 70.
TEST(PaintedSquare, CornersReachTheExtentOnEverySide) {
    struct Case {
        float extent;
        float cell_size;
        std::uint32_t corners;
        float half;
    };
    // Extents of zero, below zero or NaN still give a single corner with half side 0, so the
    // corner count does not drop to 0.
    const Case cases[] = {
        {56.0f, 2.0f, 57, 56.0f},     // the town's 57 rows of 57 corners
        {69.828f, 2.0f, 71, 70.0f},   // the ring arena's square reaches 70 m
        {104.0f, 2.0f, 105, 104.0f},  // the hollow's 105 rows
        {1024.0f, 2.0f, 1025, 1024.0f}, {40.0f, 2.5f, 33, 40.0f},
        {0.0f, 2.0f, 1, 0.0f},          {-5.0f, 2.0f, 1, 0.0f},  // a negative quotient counts as 0
        {std::nanf(""), 2.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        const PaintedSquare square = painted_square(c.extent, c.cell_size);
        EXPECT_EQ(square.corners_per_side, c.corners) << c.extent << " / " << c.cell_size;
        EXPECT_EQ(half_side(square), c.half) << c.extent << " / " << c.cell_size;
    }
    // A quotient beyond 32 bits saturates instead of wrapping.
    EXPECT_EQ(painted_square(1.0e30f, 1.0f).corners_per_side,
              std::numeric_limits<std::uint32_t>::max());
    // A cell size of 0 makes the quotient infinite, which ends at the same upper limit. The extra
    // corner must not be added on top of a full count, or it would wrap to 0.
    EXPECT_EQ(painted_square(10.0f, 0.0f).corners_per_side,
              std::numeric_limits<std::uint32_t>::max());
}

TEST(PaintedSquare, GridRowsRunFromTheNorthAndLinesFromTheSouth) {
    // 56 cells of 2 m put the corners from -56 to 56 on both axes, with corner 28 of each at the
    // centre.
    const PaintedSquare square = painted_square(56.0f, 2.0f);
    // Line 0 and column 0 are the south-west corner.
    EXPECT_EQ(corner_position(square, 0, 0), (Vec2{-56.0f, -56.0f}));
    // The column comes first and the line second, here and in `corner_index`; swapping them would
    // mirror the ground about its diagonal.
    EXPECT_EQ(corner_position(square, 56, 0), (Vec2{56.0f, -56.0f}));
    EXPECT_EQ(corner_position(square, 28, 28), (Vec2{0.0f, 0.0f}));
    // Corners are stored line by line, so the index is line × corners per side + column: 2 × 57 +
    // 3 = 117.
    EXPECT_EQ(corner_index(square, 3, 2), 2u * 57u + 3u);

    // The grid's first text is the north line, so its first word is the north-west corner.
    const std::uint32_t north = grid_row_line(square, 0);
    EXPECT_EQ(north, 56u);
    EXPECT_EQ(corner_position(square, 0, north), (Vec2{-56.0f, 56.0f}));
    EXPECT_EQ(corner_index(square, 0, north), 56u * 57u);
    // The last text is the south line.
    EXPECT_EQ(grid_row_line(square, 56), 0u);

    // Odd cell counts stay centred: 71 corners of 2 m reach 70 m, past the 69.828 m extent.
    const PaintedSquare ring = painted_square(69.828f, 2.0f);
    // Positions are measured from the half side of the rounded-up square: 70 × 2 - 70 = 70.
    // Starting from the extent instead would shift the whole grid off centre by 0.172 m.
    EXPECT_EQ(corner_position(ring, 70, 70), (Vec2{70.0f, 70.0f}));
}

}  // namespace
}  // namespace vornhall::content::scenery
