#include "content/scenery/queries.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::points_near;

TEST(SceneryQueries, LightmapPaths) {
    struct Case {
        std::string_view arena;
        LightmapPiece piece;
        std::string_view expected;
    };
    const Case cases[] = {
        {"Ruins of Lordaeron",
         {LightmapPieceKind::RunLeft, 3},
         "lightmaps/ruins-of-lordaeron/run3-left"},
        {"Nagrand", {LightmapPieceKind::Ground, 7}, "lightmaps/nagrand/ground"},
        {"Nagrand", {LightmapPieceKind::OutskirtsGround}, "lightmaps/nagrand/outskirts"},
        {"Blade's Edge",
         {LightmapPieceKind::ObstacleSides, 12},
         "lightmaps/blade-s-edge/obstacle12-sides"},
        {"Dalaran 2", {LightmapPieceKind::ObstacleTop, 0}, "lightmaps/dalaran-2/obstacle0-top"},
        // One "-" per character, however many bytes it takes; runs are kept, nothing trimmed.
        {"Caf\u00e9  Ar\u00e8ne ",
         {LightmapPieceKind::WallInner},
         "lightmaps/caf---ar-ne-/wall-inner"},
        {"x", {LightmapPieceKind::WallOuter}, "lightmaps/x/wall-outer"},
        {"x", {LightmapPieceKind::WallTop}, "lightmaps/x/wall-top"},
        {"x", {LightmapPieceKind::RunRight, 1}, "lightmaps/x/run1-right"},
        {"x", {LightmapPieceKind::RunTop, 10}, "lightmaps/x/run10-top"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lightmap_path(c.arena, c.piece), c.expected);
    }
}

TEST(SceneryQueries, OutlinesOfOpenLines) {
    const std::vector<Vec2> straight = {{0, 0}, {4, 0}};
    const SideOutlines wall = outline_points(straight, 2.0f);
    EXPECT_TRUE(points_near(wall.left, std::vector<Vec2>{{0, 1}, {4, 1}}));
    EXPECT_TRUE(points_near(wall.right, std::vector<Vec2>{{0, -1}, {4, -1}}));

    // A left turn: the mitred corner and square ends.
    const std::vector<Vec2> corner = {{0, 0}, {1, 0}, {1, 1}};
    const SideOutlines bent = outline_points(corner, 1.0f);
    EXPECT_TRUE(points_near(bent.left, std::vector<Vec2>{{0, 0.5f}, {0.5f, 0.5f}, {0.5f, 1}}));
    EXPECT_TRUE(points_near(bent.right, std::vector<Vec2>{{0, -0.5f}, {1.5f, -0.5f}, {1.5f, 1}}));

    const SideOutlines none = outline_points({}, 1.0f);
    EXPECT_TRUE(none.left.empty());
    EXPECT_TRUE(none.right.empty());
}

TEST(SceneryQueries, OutlinesOfClosedLinesMitreTheirEnds) {
    // Five points, the last repeating the first: closed, so both ends are mitred corners.
    const std::vector<Vec2> closed = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    const SideOutlines ring = outline_points(closed, 1.0f);
    EXPECT_TRUE(points_near(
        ring.left,
        std::vector<Vec2>{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 0.5f}}));
    EXPECT_TRUE(points_near(
        ring.right,
        std::vector<Vec2>{
            {-0.5f, -0.5f}, {2.5f, -0.5f}, {2.5f, 2.5f}, {-0.5f, 2.5f}, {-0.5f, -0.5f}}));

    // The same square without the repeat is open: its ends are square.
    const std::vector<Vec2> open = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const SideOutlines cup = outline_points(open, 1.0f);
    EXPECT_TRUE(points_near(std::vector<Vec2>{cup.left.front(), cup.left.back()},
                            std::vector<Vec2>{{0, 0.5f}, {0, 1.5f}}));
}

TEST(SceneryQueries, HairpinMitresStayWithinFourHalfWidths) {
    const float half = 0.5f;
    for (const float degrees : {150.0f, 170.0f, 179.0f, 180.0f}) {
        const float turn = (180.0f - degrees) * 0.017453292f;
        // Out along +x, then back at `degrees` from the way in.
        const std::vector<Vec2> hairpin = {
            {0, 0}, {5, 0}, {5 - 5 * std::cos(turn), 5 * std::sin(turn)}};
        const SideOutlines sides = outline_points(hairpin, 2.0f * half);
        const float reach = length(sides.left[1] - hairpin[1]);
        EXPECT_LE(reach, 4.0f * half + 1e-5f) << degrees;
        EXPECT_TRUE(std::isfinite(reach)) << degrees;
    }
    // A plain right angle is far from the limit: √2 half widths.
    const std::vector<Vec2> square_corner = {{0, 0}, {5, 0}, {5, 5}};
    EXPECT_NEAR(length(outline_points(square_corner, 1.0f).left[1] - Vec2{5, 0}),
                std::sqrt(2.0f) * 0.5f, 1e-5f);
}

TEST(SceneryQueries, PolylineFractions) {
    const std::vector<Vec2> line = {{0, 0}, {1, 0}, {3, 0}};
    const std::vector<float> fractions = polyline_fractions(line);
    ASSERT_EQ(fractions.size(), 3u);
    EXPECT_EQ(fractions[0], 0.0f);
    EXPECT_FLOAT_EQ(fractions[1], 1.0f / 3.0f);
    EXPECT_EQ(fractions[2], 1.0f);
    EXPECT_EQ(polyline_fractions(std::vector<Vec2>{{5, 5}}), (std::vector<float>{1.0f}));
    // The last is exactly 1 even where the sum of lengths rounds.
    const std::vector<Vec2> uneven = {{0, 0}, {0.1f, 0}, {0.3f, 0.05f}, {0.7f, 0.3f}};
    EXPECT_EQ(polyline_fractions(uneven).back(), 1.0f);
}

TEST(SceneryQueries, DayPhase) {
    struct Case {
        double seconds;
        float phase;
    };
    const Case cases[] = {
        {0.0, 0.0f},    {450.0, 0.25f}, {1200.0, 0.5f},   {1950.0, 0.75f},          {2400.0, 0.0f},
        {1800.0, 0.7f}, {-600.0, 0.7f}, {2175.0, 0.875f}, {4800.0 + 225.0, 0.125f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(day_phase(c.seconds), c.phase, 1e-6f) << c.seconds;
    }
    EXPECT_EQ(day_phase(-600.0), day_phase(1800.0));
    // The last moment before midnight stays below 1.
    EXPECT_LT(day_phase(2399.9999), 1.0f);
    EXPECT_TRUE(std::isnan(day_phase(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace vornhall::content::scenery
