/*
 * Checks ground paint entries in two stages: reading them from text, and laying them on a table of
 * corner tiles. The reading tests compare whole values or exact error messages. The laying tests
 * hand lay_paint a tile index, an optional index for the tile a scatter is limited to, a
 * PaintedSquare and the corner table, which it changes in place. Entries laid one after another on
 * the same table build on each other, so their order matters. Partial scatters are checked by
 * working out the picks again from corner_hash or paint_selects.
 */
#include "content/scenery/paint.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;

// Named fields may come in any order, and a trailing comma is accepted after a field, after the
// lone value of a Fill and after the last entry of the list.
TEST(SceneryPaint, ReadsEveryKind) {
    auto list = read_text<std::vector<Paint>>(R"([
        Fill("dirt"),
        Circle(tile: "rough", center: (6.983, 6.983), radius: 3.026),
        Ring(outer: 92.0, inner: 30.682, center: (0.0, 0.0), tile: "grass",),
        Rect(tile: "flagstones", min: (-3.491, -31.423), max: (3.491, -15.129)),
        Scatter(tile: "rough", share: 0.07, seed: 11, on: Some("grass")),
        Scatter(tile: "rough", share: 0.5, seed: 18446744073709551615),
        Scatter(tile: "rough", share: 0.5, seed: 0, on: None),
        Fill("dirt",),
    ])");
    ASSERT_TRUE(list) << list.error().message;
    // Values here follow the declared order of the structs, not the text: the ring is written with
    // outer 92 first and its tile last, yet is expected as tile, centre, inner 30.682, outer 92.
    // Leaving out `on` and writing `on: None` both give nullopt. The seed 18446744073709551615 is
    // the largest 64-bit value and would lose digits if it were read through a double.
    const std::vector<Paint> expected = {
        paint::Fill{"dirt"},
        paint::Circle{"rough", {6.983f, 6.983f}, 3.026f},
        paint::Ring{"grass", {0.0f, 0.0f}, 30.682f, 92.0f},
        paint::Rect{"flagstones", {-3.491f, -31.423f}, {3.491f, -15.129f}},
        paint::Scatter{"rough", 0.07f, 11, "grass"},
        paint::Scatter{"rough", 0.5f, std::numeric_limits<std::uint64_t>::max(), std::nullopt},
        paint::Scatter{"rough", 0.5f, 0, std::nullopt},
        paint::Fill{"dirt"},
    };
    EXPECT_EQ(*list, expected);
    EXPECT_EQ(paint_tile((*list)[3]), "flagstones");
    EXPECT_EQ(paint_tile((*list)[0]), "dirt");

    auto empty = read_text<std::vector<Paint>>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

TEST(SceneryPaint, RefusesMalformedEntries) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A text with several faults reports one. `Circle(center: (0, 0))` lacks tile and radius, and
    // the message names tile, the first in declared order. The circle with `outer` lacks radius
    // too, but the unknown field is what gets reported. Kind names are case-sensitive, so `fill`
    // is not `Fill`.
    const Case cases[] = {
        {R"(Fill(tile: "dirt"))", "Expected string, found `tile`"},
        {"Fill", "Expected opening `(`, found end of text"},
        {R"(Circle(tile: "rough", center: (0, 0)))",
         "Unexpected missing field named `radius` in `Circle`"},
        {"Circle(center: (0, 0))", "Unexpected missing field named `tile` in `Circle`"},
        {R"(Ring(tile: "g", center: (0, 0), outer: 2))",
         "Unexpected missing field named `inner` in `Ring`"},
        {R"(Rect(tile: "g", max: (1, 1)))", "Unexpected missing field named `min` in `Rect`"},
        {R"(Scatter(tile: "g", share: 0.5))", "Unexpected missing field named `seed` in `Scatter`"},
        {R"(Scatter(tile: "g", share: 0.5, seed: -1))",
         "Integer is out of bounds, found `-1`, expected u64"},
        {R"(Scatter(tile: "g", share: 0.5, seed: 1.5))",
         "invalid type: floating point `1.5`, expected u64"},
        {R"(Scatter(tile: "g", share: 0.5, seed: 1, on: "grass"))",
         "Expected option, found a string"},
        {R"(Circle(tile: "g", center: (0, 0), radius: 1, radius: 1))",
         "Unexpected duplicate field named `radius` in `Circle`"},
        {R"(Circle(tile: "g", center: (0, 0), outer: 1))",
         "Unexpected field named `outer` in `Circle`, expected one of `tile`, `center`, `radius`"},
        {R"(Rect(tile: "g", min: (0, 0), max: (1, 1), seed: 3))",
         "Unexpected field named `seed` in `Rect`, expected one of `tile`, `min`, `max`"},
        {R"(Disc(tile: "g"))",
         "unknown variant `Disc` in `Paint`, expected one of `Fill`, `Circle`, `Ring`, `Rect`, "
         "`Scatter`"},
        {R"(fill("g"))",
         "unknown variant `fill` in `Paint`, expected one of `Fill`, `Circle`, `Ring`, `Rect`, "
         "`Scatter`"},
        {R"(Circle(tile: "g", center: 3, radius: 1))", "Expected opening `(`, found `3`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_error<Paint>(c.text), c.error) << c.text;
    }
}

TEST(SceneryPaint, CornerHashMatchesKnownValues) {
    // The arguments are seed, column and line. Scatter picks rest on these values, so a different
    // hash would move scattered tiles although no entry changed. Seed 11 gives corner (0, 0) about
    // 0.2046: a share of 0.5 takes it, a share of 0.2 does not.
    EXPECT_NEAR(corner_hash(11, 0, 0), 0.20463324f, 1e-7f);
    EXPECT_NEAR(corner_hash(11, 3, 5), 0.57716978f, 1e-7f);
    EXPECT_NEAR(corner_hash(0, 1, 0), 0.8833108f, 1e-7f);
    // Column and line are not interchangeable, and the seed changes everything.
    EXPECT_NE(corner_hash(11, 5, 3), corner_hash(11, 3, 5));
    EXPECT_NE(corner_hash(12, 3, 5), corner_hash(11, 3, 5));
}

/// A 5 × 5 corner table over x and y from -2 to 2 (cells of 1 m), all tile `base`.
struct SmallSquare {
    PaintedSquare square = painted_square(2.0f, 1.0f);
    // The length must match `square`: 5 corners per side make 25 entries, and corner_index works
    // from the square without seeing this vector.
    std::vector<std::uint8_t> corners = std::vector<std::uint8_t>(25, 0);

    std::uint8_t at(float x, float y) const {
        return corners[corner_index(square, static_cast<std::uint32_t>(x + 2.0f),
                                    static_cast<std::uint32_t>(y + 2.0f))];
    }
    int count(std::uint8_t tile) const {
        int n = 0;
        for (const std::uint8_t c : corners) {
            n += c == tile ? 1 : 0;
        }
        return n;
    }
};

TEST(SceneryPaint, ShapesSelectCornersWithInclusiveBounds) {
    struct Case {
        const char* what;
        Paint paint;
        int selected;
    };
    // With corners 1 m apart, a radius of 1.5 takes the centre, four neighbours at 1 m and four
    // diagonal ones at about 1.414 m, but not those at 2 m. The rect from (-1, -1) to (1, 0)
    // covers 3 columns by 2 lines, hence 6. Inverted or NaN bounds select nothing rather than
    // being swapped or reported.
    const Case cases[] = {
        {"fill", paint::Fill{"t"}, 25},
        // Inner 0 makes a ring a full disc: the 9 corners within 1.5 m of the centre.
        {"ring from 0", paint::Ring{"t", {0, 0}, 0.0f, 1.5f}, 9},
        {"disc", paint::Circle{"t", {0, 0}, 1.5f}, 9},
        // Bounds are inclusive: exactly 1 m away counts.
        {"ring of 1 m", paint::Ring{"t", {0, 0}, 1.0f, 1.0f}, 4},
        {"ring inner above outer", paint::Ring{"t", {0, 0}, 2.0f, 1.0f}, 0},
        {"circle of 0 on a corner", paint::Circle{"t", {1, -1}, 0.0f}, 1},
        {"circle of 0 between corners", paint::Circle{"t", {0.5f, 0}, 0.0f}, 0},
        {"rect", paint::Rect{"t", {-1, -1}, {1, 0}}, 6},
        {"rect on one corner", paint::Rect{"t", {2, 2}, {2, 2}}, 1},
        {"inverted rect", paint::Rect{"t", {1, 1}, {-1, -1}}, 0},
        {"circle off the square", paint::Circle{"t", {10, 10}, 3.0f}, 0},
        {"NaN radius", paint::Circle{"t", {0, 0}, std::nanf("")}, 0},
        {"NaN rect", paint::Rect{"t", {std::nanf(""), -2}, {2, 2}}, 0},
        {"scatter of all", paint::Scatter{"t", 1.0f, 7, std::nullopt}, 25},
        {"scatter of none", paint::Scatter{"t", 0.0f, 7, std::nullopt}, 0},
    };
    for (const Case& c : cases) {
        // A fresh table for each case keeps the count from including corners painted by the case
        // before.
        SmallSquare ground;
        // Corners store the index 1; the name "t" inside the paint plays no part in the result.
        // With nullopt for the last tile limit, a scatter may take corners of any tile.
        lay_paint(c.paint, 1, std::nullopt, ground.square, ground.corners);
        EXPECT_EQ(ground.count(1), c.selected) << c.what;
    }

    // Every corner starts as the first tile: filling with it lays the same ground as no paint.
    SmallSquare first;
    lay_paint(paint::Fill{"first"}, 0, std::nullopt, first.square, first.corners);
    EXPECT_EQ(first.corners, SmallSquare{}.corners);

    SmallSquare ground;
    lay_paint(paint::Circle{"t", {1, -1}, 0.0f}, 3, std::nullopt, ground.square, ground.corners);
    EXPECT_EQ(ground.at(1, -1), 3);
    // Covers x from -1 to 1 and y from -1 to 0, so it includes the corner (1, -1) just painted
    // with 3. The corners (1, 1) and (2, 0) lie one step outside in y and in x.
    lay_paint(paint::Rect{"t", {-1, -1}, {1, 0}}, 2, std::nullopt, ground.square, ground.corners);
    EXPECT_EQ(ground.at(-1, -1), 2);
    EXPECT_EQ(ground.at(1, 0), 2);
    EXPECT_EQ(ground.at(1, -1), 2);  // the later entry wins
    EXPECT_EQ(ground.at(1, 1), 0);
    EXPECT_EQ(ground.at(2, 0), 0);
    // A later fill overwrites everything laid before it.
    lay_paint(paint::Fill{"t"}, 4, std::nullopt, ground.square, ground.corners);
    EXPECT_EQ(ground.count(4), 25);
}

TEST(SceneryPaint, ScatterTakesItsShareOfTheOnTileOnly) {
    SmallSquare ground;
    // Two full lines of 5 corners become tile 1, which leaves 15 corners of tile 0 for the
    // scatters below to leave alone or pick from.
    lay_paint(paint::Rect{"t", {-2, -2}, {2, -1}}, 1, std::nullopt, ground.square, ground.corners);
    ASSERT_EQ(ground.count(1), 10);

    // Share 1 with `on` turns every corner of that tile, and nothing else.
    SmallSquare all = ground;
    // The index 1 passed beside the paint stands for its `on` name "one"; lay_paint is given no
    // table of names to look it up in.
    lay_paint(paint::Scatter{"t", 1.0f, 3, "one"}, 2, std::uint8_t{1}, all.square, all.corners);
    EXPECT_EQ(all.count(2), 10);
    EXPECT_EQ(all.count(0), 15);
    // Share 0 changes nothing.
    SmallSquare none = ground;
    lay_paint(paint::Scatter{"t", 0.0f, 3, "one"}, 2, std::uint8_t{1}, none.square, none.corners);
    EXPECT_EQ(none.corners, ground.corners);

    // A partial share picks exactly the candidates whose hash is below it.
    SmallSquare half = ground;
    lay_paint(paint::Scatter{"t", 0.5f, 11, "zero"}, 2, std::uint8_t{0}, half.square, half.corners);
    for (std::uint32_t line = 0; line < 5; ++line) {
        for (std::uint32_t column = 0; column < 5; ++column) {
            const std::size_t i = corner_index(half.square, column, line);
            // Judged from `ground`, because in `half` the picked corners already hold 2 and would
            // no longer look like candidates.
            const bool candidate = ground.corners[i] == 0;
            // The comparison is strict, so a share of 0 can take no corner whose hash is 0 or
            // more.
            const bool picked = candidate && corner_hash(11, column, line) < 0.5f;
            EXPECT_EQ(half.corners[i], picked ? 2 : ground.corners[i]) << column << ", " << line;
        }
    }
}

TEST(SceneryPaint, LayingDoesNotDependOnTheOrderCornersAreVisited) {
    // A scatter that turns tile 0 into tile 1 "on" tile 0: painted in place, a corner
    // changed early must not change how a later corner is judged.
    const PaintedSquare square = painted_square(20.0f, 1.0f);
    const std::size_t n = square.corners_per_side;
    std::vector<std::uint8_t> start(n * n, 0);
    // Every third corner gets a tile the scatter must not touch, so the table mixes candidates
    // with corners to be left as they are.
    for (std::size_t i = 0; i < start.size(); i += 3) {
        start[i] = 2;
    }
    const Paint entry = paint::Scatter{"one", 0.6f, 99, "zero"};

    std::vector<std::uint8_t> in_place = start;
    lay_paint(entry, 1, std::uint8_t{0}, square, in_place);

    // Visit the corners backwards, judging each against the table as it was at the start.
    std::vector<std::uint8_t> backwards = start;
    // The test comes before the decrement, so the body sees the last line down to 0 and the
    // unsigned counter is never used after wrapping.
    for (std::uint32_t line = square.corners_per_side; line-- > 0;) {
        for (std::uint32_t column = square.corners_per_side; column-- > 0;) {
            const std::size_t i = corner_index(square, column, line);
            // Reads `start`, not `backwards`: the last argument says whether the corner held the
            // `on` tile before this entry was laid.
            if (paint_selects(entry, square, column, line, start[i] == 0)) {
                backwards[i] = 1;
            }
        }
    }
    EXPECT_EQ(in_place, backwards);
    // Without this, a scatter that picked nothing would leave both tables equal to the start and
    // pass the comparison above.
    EXPECT_NE(in_place, start);
}

}  // namespace
}  // namespace vornhall::content::scenery
