/*
 * Samples outskirts_height_at at chosen points around a prepared ground and checks the shape of
 * the terrain: flat where people play, then hills, a ridge or crater walls, with pools cut into
 * it. Two builders give the hilly and the crater ground, and tests add a ridge or pools to their
 * own copy. As the hills are irregular, most checks compare heights with bounds or with the same
 * ground unedited.
 */
#include "content/zizor/outskirts.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace vornhall::content {
namespace {

/// A painted square of 21 corners a side, 2 m cells: its half side is 20 m.
PreparedGround hills() {
    PreparedGround ground{.corners_per_side = 21, .cell_size = 2.0f};
    ground.outskirts = PreparedOutskirts{.extent = 120.0f,
                                         .hill_height = 10.0f,
                                         .hill_rise = 15.0f,
                                         .hill_size = 12.0f,
                                         .ridge_height = 0.0f};
    return ground;
}

// The wall style is a parameter because the test holds both styles to the same conditions.
PreparedGround crater(CraterWalls walls) {
    PreparedGround ground{.corners_per_side = 21, .cell_size = 2.0f};
    ground.outskirts = PreparedOutskirts{.extent = 90.0f,
                                         .hill_height = 10.0f,
                                         .hill_rise = 15.0f,
                                         .hill_size = 1.0e6f,
                                         .crater = PreparedCrater{40.0f, 60.0f, 20.0f, walls}};
    return ground;
}

TEST(OutskirtsHeight, FlatWithoutOutskirts) {
    const PreparedGround ground{.corners_per_side = 21, .cell_size = 2.0f};
    // Without outskirts the height is 0 far beyond the painted square too, not only within it.
    for (const Vec2 p : {Vec2{0, 0}, Vec2{100, -3}, Vec2{-500, 500}}) {
        EXPECT_EQ(outskirts_height_at(ground, p), 0.0f);
    }
}

TEST(OutskirtsHeight, HillsRiseBeyondThePaintedSquare) {
    const PreparedGround ground = hills();
    EXPECT_EQ(outskirts_height_at(ground, {0, 0}), 0.0f);
    // This point and the next lie exactly on the border of the square, which still counts as flat.
    EXPECT_EQ(outskirts_height_at(ground, {20, 5}), 0.0f);
    EXPECT_EQ(outskirts_height_at(ground, {-7, -20}), 0.0f);
    // Each point is 15 m outside the square, the full hill_rise, so the hills have reached their
    // full size there: between 0.4 and 1 times hill_height.
    for (const Vec2 p : {Vec2{35, 0}, Vec2{-35, 12}, Vec2{3, 35}}) {
        const float h = outskirts_height_at(ground, p);
        EXPECT_GE(h, 4.0f - 1e-4f);
        EXPECT_LE(h, 10.0f + 1e-4f);
    }
    // The ridge adds its height over its last metres before the extent.
    PreparedGround ridge = hills();
    ridge.outskirts->ridge_height = 30.0f;
    ridge.outskirts->ridge_width = 10.0f;
    // At 35 m the ridge must add exactly nothing. With a width of 10 it only begins 110 m out.
    EXPECT_EQ(outskirts_height_at(ridge, {35, 0}), outskirts_height_at(ground, {35, 0}));
    EXPECT_GT(outskirts_height_at(ridge, {120, 0}), outskirts_height_at(ground, {120, 0}) + 10.0f);
}

TEST(OutskirtsHeight, CraterWalls) {
    for (const CraterWalls walls : {CraterWalls::Hills, CraterWalls::Cliffs}) {
        const PreparedGround ground = crater(walls);
        // The painted square plays no part: the floor is flat out to its wavy edge.
        EXPECT_EQ(outskirts_height_at(ground, {0, 0}), 0.0f);
        // Already 15 m outside the painted square, where hills() would be at least 4 m high.
        EXPECT_EQ(outskirts_height_at(ground, {35, 0}), 0.0f);
        // Higher than hill_height alone could make it, so the wall adds to the hills.
        const float rim = outskirts_height_at(ground, {0, 62});
        EXPECT_GT(rim, 10.0f);
        const float beyond = outskirts_height_at(ground, {0, 100});
        EXPECT_LT(beyond, rim);
        // Both distances are past the extent of 90, where the ground no longer changes.
        EXPECT_NEAR(outskirts_height_at(ground, {0, 200}), beyond, 1e-3f);
    }
}

TEST(OutskirtsHeight, PoolsLowerTheGround) {
    PreparedGround ground = hills();
    ground.pools.push_back(PreparedPool{make_circle({40, 0}, 4.0f), 2.0f, 1.5f});
    const float terrain = outskirts_height_at(hills(), {44, 0});
    // A pool only shows as a dip if the ground around it is above its level of 2, so the numbers
    // below depend on this.
    ASSERT_GT(terrain, 2.0f);
    // The middle lies at level minus depth: 2 - 1.5 = 0.5. At the rim the bed is just 0.12 under
    // the level.
    EXPECT_FLOAT_EQ(outskirts_height_at(ground, {40, 0}), 0.5f);
    EXPECT_FLOAT_EQ(outskirts_height_at(ground, {44, 0}), 1.88f);
    // One metre past the rim the terrain is untouched, bit for bit. Half a metre past it, the bank
    // still pulls it down.
    EXPECT_EQ(outskirts_height_at(ground, {45, 0}), outskirts_height_at(hills(), {45, 0}));
    EXPECT_LT(outskirts_height_at(ground, {44.5f, 0}), outskirts_height_at(hills(), {44.5f, 0}));

    // Two overlapping pools: the lower basin wins.
    ground.pools.push_back(PreparedPool{make_circle({43, 0}, 4.0f), 1.0f, 1.5f});
    // This point is in both pools, whose beds are at 0.5 and 1 - 1.5 = -0.5. The point at x = 38
    // is 1 m outside the second pool and keeps the first one's bed.
    EXPECT_FLOAT_EQ(outskirts_height_at(ground, {41.5f, 0}), -0.5f);
    EXPECT_FLOAT_EQ(outskirts_height_at(ground, {38.0f, 0}), 0.5f);
}

}  // namespace
}  // namespace vornhall::content
