/*
 * Checks the helpers that build scenery geometry: loose facets with their own corners, indexed
 * quads with a second UV set for the lightmap, and the path test for terrain atlases. The tests
 * pass small shapes with known corners and compare positions, normals, winding and UVs with values
 * worked out by hand. World y points up, and a plan point (x, y) lies at world (x, height, −y),
 * which is why plan coordinates are read back with −z.
 */
#include "client/play/scenery/mesh_helpers.hpp"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

namespace vornhall::play::scenery {
namespace {

using content::Vec2;

constexpr float mesh_tolerance = 1e-5f;

// Compares one axis at a time, so a failure names the component that is off.
void expect_near(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, mesh_tolerance);
    EXPECT_NEAR(got.y, want.y, mesh_tolerance);
    EXPECT_NEAR(got.z, want.z, mesh_tolerance);
}

TEST(FacetMesh, DropsADegenerateTriangleAndFacesTheRestAwayFromTheInside) {
    FacetMesh facets;
    // Two corners coincide, so the triangle has no area and no normal to work out; nothing may be
    // added, not even its UVs.
    add_facet(facets, {glm::vec3(1, 0, 1), glm::vec3(1, 0, 1), glm::vec3(2, 0, 0)}, {},
              glm::vec3(0, -1, 0));
    EXPECT_TRUE(facets.positions.empty());
    EXPECT_TRUE(facets.uvs.empty());

    // Clockwise seen from above (y up): (0,0,0) → (0,0,−1) → (1,0,0), the inside below it.
    const std::array<glm::vec3, 3> clockwise{glm::vec3(0, 0, 0), glm::vec3(0, 0, -1),
                                             glm::vec3(1, 0, 0)};
    const std::array<glm::vec2, 3> uvs{glm::vec2(0, 0), glm::vec2(0, 1), glm::vec2(1, 0)};
    // The corners as given turn to (0, −1, 0), towards the inside point. The helper therefore
    // swaps the last two, after which the cross product is (0, 1, 0).
    add_facet(facets, clockwise, uvs, glm::vec3(0.3f, -1.0f, -0.3f));
    ASSERT_EQ(facets.positions.size(), 3u);
    ASSERT_EQ(facets.normals.size(), 3u);
    ASSERT_EQ(facets.uvs.size(), 3u);
    for (const glm::vec3 n : facets.normals) {
        expect_near(n, {0, 1, 0});
    }
    // Counter-clockwise from above now, each corner keeping its own UV.
    const glm::vec3 turn = glm::cross(facets.positions[1] - facets.positions[0],
                                      facets.positions[2] - facets.positions[0]);
    EXPECT_GT(turn.y, 0.0f);
    // The second and third corners have traded places, and their UVs must move with them or the
    // texture would be mirrored on the facet.
    EXPECT_EQ(facets.positions[1], clockwise[2]);
    EXPECT_EQ(facets.uvs[1], uvs[2]);
    EXPECT_EQ(facets.uvs[2], uvs[1]);
}

TEST(FacetMesh, PlanarUvsRunAlongAWallAQuarterPerMetreAndUpsideDownUpward) {
    FacetMesh facets;
    // A wall in the plane z = 0 facing +z (the inside behind it at z = −1).
    add_planar_facet(facets, {glm::vec3(0, 0, 0), glm::vec3(2, 0, 0), glm::vec3(0, 3, 0)},
                     glm::vec3(0.5f, 1.0f, -1.0f));
    ASSERT_EQ(facets.uvs.size(), 3u);
    std::vector<std::pair<glm::vec3, glm::vec2>> corners;
    for (std::size_t i = 0; i < 3; ++i) {
        corners.emplace_back(facets.positions[i], facets.uvs[i]);
    }
    // Finds a UV by its position, so the checks hold whichever way the helper has ordered the
    // corners.
    const auto uv_at = [&](glm::vec3 p) {
        for (const auto& [position, uv] : corners) {
            if (position == p) {
                return uv;
            }
        }
        // An ASSERT cannot be used in a lambda that returns a value, so this records the failure
        // and lets the test go on with a zero UV.
        ADD_FAILURE() << "no corner at that point";
        return glm::vec2(0.0f);
    };
    const glm::vec2 origin = uv_at({0, 0, 0});
    // 2 m × 0.25 = 0.5. The absolute value leaves open in which direction u runs along the wall.
    EXPECT_NEAR(std::abs(uv_at({2, 0, 0}).x - origin.x), 0.5f, mesh_tolerance);  // 2 m along
    EXPECT_NEAR(uv_at({2, 0, 0}).y, origin.y, mesh_tolerance);
    EXPECT_NEAR(uv_at({0, 3, 0}).y - origin.y, -0.75f, mesh_tolerance);  // 3 m up
    EXPECT_NEAR(uv_at({0, 3, 0}).x, origin.x, mesh_tolerance);

    // A floor maps world x and z.
    FacetMesh floor;
    // The inside point lies 1 m below, so the facet faces up. The corner (4, 1, 0) gets the UV (1,
    // 0) and (0, 1, −8) gets (0, −2).
    add_planar_facet(floor, {glm::vec3(0, 1, 0), glm::vec3(4, 1, 0), glm::vec3(0, 1, -8)},
                     glm::vec3(1, 0, -1));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(floor.uvs[i], glm::vec2(floor.positions[i].x, floor.positions[i].z) / 4.0f);
    }
}

TEST(FacetMesh, ATiledCapShowsTheWholeTileOncePerTwoMetreCell) {
    const TileRect tile{0.25f, 0.5f, 0.5f, 0.75f};
    // Caps the plan square at height 1, checks that no UV leaves the tile's rectangle, and
    // collects the 2 m cells the triangles lie in.
    const auto cells_of = [&](std::vector<Vec2> square) {
        FacetMesh facets;
        add_polygon_cap(facets, square, 1.0f, tile, glm::vec3(1, 0, -1));
        std::set<std::pair<int, int>> cells;
        for (std::size_t i = 0; i < facets.positions.size(); ++i) {
            const glm::vec3 p = facets.positions[i];
            EXPECT_EQ(p.y, 1.0f);
            EXPECT_GE(facets.uvs[i].x, tile.min_u - mesh_tolerance);
            EXPECT_LE(facets.uvs[i].x, tile.max_u + mesh_tolerance);
            EXPECT_GE(facets.uvs[i].y, tile.min_v - mesh_tolerance);
            EXPECT_LE(facets.uvs[i].y, tile.max_v + mesh_tolerance);
            // Runs once per triangle. The centre decides the cell because corners can lie on a
            // cell border, where floor would pick the neighbour: the corners (2, 0), (4, 0), (2,
            // 2) have their centre at (2.67, 0.67), which is cell (1, 0).
            if (i % 3 == 0) {
                const glm::vec3 centre =
                    (facets.positions[i] + facets.positions[i + 1] + facets.positions[i + 2]) /
                    3.0f;
                cells.emplace(static_cast<int>(std::floor(centre.x / 2.0f)),
                              static_cast<int>(std::floor(-centre.z / 2.0f)));
            }
        }
        return std::make_pair(cells, facets);
    };
    const auto [four, facets] = cells_of({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    EXPECT_EQ(four, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    // Each cell spans the whole rectangle: its south-west corner at (min u, max v), its
    // north-east corner at (max u, min v).
    for (std::size_t i = 0; i < facets.positions.size(); i += 3) {
        const glm::vec3 centre =
            (facets.positions[i] + facets.positions[i + 1] + facets.positions[i + 2]) / 3.0f;
        const float cell_x = 2.0f * std::floor(centre.x / 2.0f);
        const float cell_y = 2.0f * std::floor(-centre.z / 2.0f);
        for (std::size_t k = i; k < i + 3; ++k) {
            const glm::vec3 p = facets.positions[k];
            // Exact comparison works because the cell corners are small whole numbers. A triangle
            // that lacks this corner simply skips the check.
            if (p.x == cell_x && -p.z == cell_y) {
                EXPECT_EQ(facets.uvs[k], glm::vec2(tile.min_u, tile.max_v));
            }
            if (p.x == cell_x + 2.0f && -p.z == cell_y + 2.0f) {
                EXPECT_EQ(facets.uvs[k], glm::vec2(tile.max_u, tile.min_v));
            }
        }
    }
    // A 1 m square inside one cell is not cut further: two triangles, six unshared corners.
    const auto [one, small] = cells_of({{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}});
    EXPECT_EQ(one, (std::set<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(small.positions.size(), 6u);
}

TEST(LitMesh, ATiledWallStripOfFiveByThreeMetresHasThreeColumnsAndTwoRows) {
    LitMesh lit;
    const TileRect tile{0.0f, 0.0f, 1.0f, 1.0f};
    add_lit_wall_strip(lit, glm::vec3(0, 0, 0), glm::vec3(5, 0, 0), 0.0f, 1.0f, 3.0f,
                       glm::vec3(0, 0, 1), {}, tile);
    // Tiles are 2 m wide, so 5 m takes columns of 2, 2 and 1 m and 3 m takes rows of 2 and 1 m.
    // Each of the six pieces has four corners of its own, as the tile's UVs start anew in each.
    EXPECT_EQ(lit.positions.size(), 3u * 2u * 4u);
    EXPECT_EQ(lit.indices.size(), 3u * 2u * 6u);
    // The lightmap's v runs from 1 at the foot to 0 at the top, its u along the strip.
    for (std::size_t i = 0; i < lit.positions.size(); ++i) {
        // The lightmap covers the strip as a whole and does not restart per tile: a corner at x =
        // 4, y = 2 has u 0.8 and v 0.333.
        EXPECT_NEAR(lit.uv1[i].y, 1.0f - lit.positions[i].y / 3.0f, mesh_tolerance);
        EXPECT_NEAR(lit.uv1[i].x, lit.positions[i].x / 5.0f, mesh_tolerance);
    }
    // Without a rectangle one quad, with the plain UVs.
    LitMesh plain;
    add_lit_wall_strip(plain, glm::vec3(0, 0, 0), glm::vec3(5, 0, 0), 0.0f, 1.0f, 3.0f,
                       glm::vec3(0, 0, 1), {0.0f, 2.5f, 0.75f}, std::nullopt);
    ASSERT_EQ(plain.positions.size(), 4u);
    EXPECT_EQ(plain.uv0[1], glm::vec2(2.5f, 0.75f));
    // The third corner is the top of the far end, so both triangles share the diagonal from the
    // near foot to it.
    EXPECT_EQ(plain.positions[2], glm::vec3(5, 3, 0));
    EXPECT_EQ(plain.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(LitMesh, FinishesToNothingWithoutTrianglesAndToAnIndexedMeshWithThem) {
    // An empty mesh gives no value, so a caller can tell that there is nothing to draw.
    EXPECT_FALSE(finish_lit_mesh(LitMesh{}).has_value());
    LitMesh lit;
    // The corners go counter-clockwise seen from above, which agrees with the upward normal passed
    // along.
    add_lit_quad(lit,
                 {LitVertex{{0, 0}, {0, 0, 0}, {0, 1}}, LitVertex{{1, 0}, {1, 0, 0}, {1, 1}},
                  LitVertex{{1, 1}, {1, 0, -1}, {1, 0}}, LitVertex{{0, 1}, {0, 0, -1}, {0, 0}}},
                 glm::vec3(0, 1, 0));
    const std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(lit));
    ASSERT_TRUE(mesh.has_value());
    EXPECT_EQ(mesh->uv1.size(), 4u);
    EXPECT_EQ(render::check_mesh(*mesh), "");
    // std::get throws if the mesh holds another index type, so this also checks that the indices
    // are 32-bit.
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(mesh->indices).size(), 6u);
}

TEST(TerrainAtlas, OnlyTerrainArtOutsideCliffsIsMappedPerCell) {
    struct Case {
        std::string path;
        bool is_atlas;
    };
    // The folder must have something before it: a path that starts with terrainart is refused. A
    // cliff counts by the file name, as the first path shows; in the last one only a folder is
    // called cliffs, and it is still an atlas.
    const std::vector<Case> cases = {
        {"war3.w3mod/terrainart/lordaeronsummer/lords_cliff0.dds", false},
        {"war3.w3mod/terrainart/lordaeronsummer/lords_dirt.dds", true},
        {"war3.w3mod/textures/lords_dirt.dds", false},
        {"terrainart/lords_dirt.dds", false},
        {"war3.w3mod/terrainart/cliffs/lords_dirt.dds", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_terrain_tile_atlas(c.path), c.is_atlas) << c.path;
    }
}

}  // namespace
}  // namespace vornhall::play::scenery
