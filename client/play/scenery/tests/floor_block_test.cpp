/*
 * Turns checked floors into block meshes and examines the triangles: how many there are, where
 * they lie, which way they face and how their textures run. build_floor_block gives two meshes,
 * the top and the sides, and a slab's underside belongs to the sides. Map points have y to the
 * north, which becomes -z in the world. The tiling chooses the texturing for each of the two
 * meshes: without a rectangle the top is mapped flat over 4 m, with one the surface is cut into
 * cells that each show the whole rectangle.
 */
#include "client/play/scenery/floor_block.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace vornhall::play::scenery {
namespace {

using content::Vec2;

constexpr float tolerance = 1e-5f;

// The corners run counter-clockwise from min, so min has to be the south-western corner and max
// the north-eastern; swapping one axis would reverse the winding. Leaving out the underside makes
// the floor solid.
[[nodiscard]] content::CheckedFloor square_floor(Vec2 min, Vec2 max, content::Height height,
                                                 std::optional<float> underside = std::nullopt) {
    content::CheckedFloor floor;
    floor.name = "deck";
    floor.shape = content::convex::Polygon{{min, {max.x, min.y}, max, {min.x, max.y}}};
    floor.height = height;
    floor.underside = underside;
    return floor;
}

// The meshes hold three positions of their own for each triangle and share none between triangles,
// so the count is a plain division.
[[nodiscard]] std::size_t triangle_count(const render::Mesh& mesh) {
    return mesh.positions.size() / 3;
}

/// Whether each triangle's corners run counter-clockwise round its stored normal.
void expect_wound_as_normals(const render::Mesh& mesh) {
    for (std::size_t t = 0; t + 2 < mesh.positions.size(); t += 3) {
        // The cross product points to the side from which the corners run counter-clockwise.
        // Demanding more than 0 also fails a triangle without area, while an empty mesh passes.
        const glm::vec3 turn = glm::cross(mesh.positions[t + 1] - mesh.positions[t],
                                          mesh.positions[t + 2] - mesh.positions[t]);
        EXPECT_GT(glm::dot(turn, mesh.normals[t]), 0.0f) << "triangle " << t / 3;
    }
}

TEST(FloorBlock, ACircleHas24SidesStartingDueEast) {
    // No underside is set, so the block is solid and the side count below holds nothing but the
    // wall: 24 quads of two triangles are 48. A fan over 24 corners needs 24 - 2 = 22.
    content::CheckedFloor floor;
    floor.shape = content::convex::Circle{{3.0f, -2.0f}, 1.0f};
    floor.height = content::height::Flat{2.0f};
    const std::vector<Vec2> outline = floor_outline(floor.shape);
    ASSERT_EQ(outline.size(), 24u);
    EXPECT_NEAR(outline[0].x, 4.0f, tolerance);
    EXPECT_NEAR(outline[0].y, -2.0f, tolerance);
    // Counter-clockwise: the next point lies north of the first.
    EXPECT_GT(outline[1].y, outline[0].y);
    const FloorBlock block = build_floor_block(floor, {});
    // 24 side quads, a fan of 22 triangles on top.
    EXPECT_EQ(triangle_count(block.sides), 48u);
    EXPECT_EQ(triangle_count(block.top), 22u);
    expect_wound_as_normals(block.sides);
}

TEST(FloorBlock, SolidAndSlabSquaresWithPlanarTextures) {
    struct Case {
        std::string what;
        std::optional<float> underside;
        float side_bottom;
        std::size_t side_triangles;
    };
    const std::vector<Case> cases = {
        {"solid: sides to the ground, no underside", std::nullopt, 0.0f, 8},
        {"slab: sides from 0.5 and an underside of two triangles", 0.5f, 0.5f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FloorBlock block = build_floor_block(
            square_floor({0, 0}, {4, 4}, content::height::Flat{1.0f}, c.underside), {});
        ASSERT_EQ(triangle_count(block.top), 2u);
        // World z is minus the map's y, so over this square v runs from 0 down to -1 while u runs
        // from 0 up to 1.
        for (std::size_t i = 0; i < block.top.positions.size(); ++i) {
            EXPECT_NEAR(block.top.positions[i].y, 1.0f, tolerance);
            EXPECT_NEAR(glm::distance(block.top.normals[i], glm::vec3(0, 1, 0)), 0.0f, tolerance);
            // Planar mapping: x and z over 4 m.
            EXPECT_NEAR(block.top.uv0[i].x, block.top.positions[i].x / 4.0f, tolerance);
            EXPECT_NEAR(block.top.uv0[i].y, block.top.positions[i].z / 4.0f, tolerance);
        }
        ASSERT_EQ(triangle_count(block.sides), c.side_triangles);
        // The centre of the square from (0, 0) to (4, 4) on the map, with its northward 2 turned
        // into z = -2.
        const glm::vec3 centre(2.0f, 0.5f, -2.0f);
        std::size_t downward = 0;
        for (std::size_t i = 0; i < block.sides.positions.size(); ++i) {
            const glm::vec3 p = block.sides.positions[i];
            EXPECT_TRUE(std::fabs(p.y - 1.0f) < tolerance ||
                        std::fabs(p.y - c.side_bottom) < tolerance)
                << p.y;
            const glm::vec3 n = block.sides.normals[i];
            // The underside shares the mesh with the walls and is told apart by its normal. Its
            // two triangles give the 6 downward corners counted at the end.
            if (n.y < -0.5f) {
                ++downward;
                EXPECT_NEAR(p.y, 0.5f, tolerance);
                continue;
            }
            // Every side faces out of the square.
            EXPECT_NEAR(n.y, 0.0f, tolerance);
            // Height is left out on both sides, so only the horizontal direction away from the
            // centre matters.
            EXPECT_GT(glm::dot(n, glm::vec3(p.x, 0, p.z) - glm::vec3(centre.x, 0, centre.z)), 0.0f);
        }
        EXPECT_EQ(downward, c.underside ? 6u : 0u);
        expect_wound_as_normals(block.sides);
        expect_wound_as_normals(block.top);
    }
}

TEST(FloorBlock, TileRectanglesCutTheTopIntoCellsAndTheSidesIntoSegmentsAndRows) {
    const TileRect tile{0.25f, 0.5f, 0.5f, 0.75f};
    const FloorBlock top =
        build_floor_block(square_floor({0, 0}, {4, 4}, content::height::Flat{1.0f}),
                          {.top = tile, .sides = std::nullopt});
    // The 4 m square is cut into 2 × 2 cells of two triangles each.
    ASSERT_EQ(triangle_count(top.top), 8u);
    // Each cell's two triangles span the whole rectangle.
    for (std::size_t cell = 0; cell < 4; ++cell) {
        // The bounds start at the opposite ends of the texture range, so the first corner replaces
        // both. The six corners of a cell lie together in the mesh, which is what the index range
        // relies on.
        glm::vec2 low(1.0f);
        glm::vec2 high(0.0f);
        for (std::size_t i = cell * 6; i < cell * 6 + 6; ++i) {
            low = glm::min(low, top.top.uv0[i]);
            high = glm::max(high, top.top.uv0[i]);
        }
        EXPECT_NEAR(low.x, 0.25f, tolerance);
        EXPECT_NEAR(low.y, 0.5f, tolerance);
        EXPECT_NEAR(high.x, 0.5f, tolerance);
        EXPECT_NEAR(high.y, 0.75f, tolerance);
    }
    // A 5 m edge of a 4.5 m high block: 3 segments of 3 rows, two triangles a cell.
    content::CheckedFloor tall = square_floor({0, 0}, {5, 1}, content::height::Flat{4.5f});
    // The two settings are independent: here only the sides are cut. Cells come out at 5 / 3,
    // about 1.67 m, by 4.5 / 3 = 1.5 m on the long edges, and 2 × 24 cells give 48 triangles.
    const FloorBlock sides = build_floor_block(tall, {.top = std::nullopt, .sides = tile});
    // South and north edges are 5 m (3 × 3 cells each), east and west 1 m (1 × 3 each).
    EXPECT_EQ(triangle_count(sides.sides), 2u * (9 + 3 + 9 + 3));
    expect_wound_as_normals(sides.sides);
}

TEST(FloorBlock, ARampRisesFromItsLowEndAndHoldsBeyondItsEnds) {
    const content::height::Ramp ramp{{0, -2}, {0, 2}, 0.0f, 4.0f};
    const content::CheckedFloor floor = square_floor({-1, -2}, {1, 2}, ramp);
    const FloorBlock block = build_floor_block(floor, {});
    for (const glm::vec3 p : block.top.positions) {
        // The top's corners lie at -2 and 2 on the map, exactly the ramp's ends, so each is either
        // fully low or fully high.
        const float arena_y = -p.z;
        EXPECT_NEAR(p.y, arena_y > 0.0f ? 4.0f : 0.0f, tolerance) << arena_y;
    }
    EXPECT_NEAR(floor_top_at(floor, {0, 3}), 4.0f, tolerance);
    EXPECT_NEAR(floor_top_at(floor, {0, -7}), 0.0f, tolerance);
    // The height depends only on how far along the ramp a point lies. This one is outside the
    // floor's outline but halfway along, so it gets 2, while the two points before it lie past the
    // ends and take the end heights.
    EXPECT_NEAR(floor_top_at(floor, {5, 0}), 2.0f, tolerance);
}

TEST(FloorBlock, FewerThanThreePointsGiveNoTopAndNoUnderside) {
    for (const std::size_t count : {0u, 2u}) {
        content::CheckedFloor floor;
        std::vector<Vec2> points = {{0, 0}, {3, 0}};
        // Cutting the list leaves either no point at all or a single edge from (0, 0) to (3, 0),
        // neither of which encloses an area.
        points.resize(count);
        floor.shape = content::convex::Polygon{points};
        floor.height = content::height::Flat{1.0f};
        // An underside is asked for on purpose: a floor with enough points would get downward
        // triangles from it.
        floor.underside = 0.5f;
        for (const FloorTiling tiling : {FloorTiling{}, FloorTiling{TileRect{}, TileRect{}}}) {
            const FloorBlock block = build_floor_block(floor, tiling);
            EXPECT_TRUE(block.top.positions.empty());
            // Walls may still be there for the single edge, so the sides need not be empty. Level
            // normals are enough to show that no underside was added.
            for (const glm::vec3 n : block.sides.normals) {
                EXPECT_NEAR(n.y, 0.0f, tolerance);
            }
        }
    }
}

}  // namespace
}  // namespace vornhall::play::scenery
