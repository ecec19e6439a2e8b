/*
 * Builds sceneries with a flat painted square in the middle and a wider ground around it, then
 * checks the mesh, material and components that come out. `with_outskirts` prepares the scenery,
 * `SceneryApp::build` turns it into entities, and the tests read those back by name. The first
 * test checks the grid arithmetic alone; the test on variation uses the same functions to predict
 * each quad of a built mesh. A scenery carries the outskirts' shape in two places, and both have
 * to agree before it is built.
 */
#include "client/play/scenery/outskirts.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"

namespace vornhall::play::scenery {
namespace {
namespace outskirts_test {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

/// `scenery` with flat outskirts of tile `tile` reaching `extent` metres.
CheckedScenery with_outskirts(CheckedScenery scenery, float extent, std::uint8_t tile = 0) {
    content::scenery::CheckedOutskirts outskirts;
    outskirts.tile = tile;
    outskirts.shape.extent = extent;
    outskirts.shape.hill_rise = 10.0f;
    outskirts.shape.hill_size = 30.0f;
    // The ground and the outskirts each hold a copy of the shape, so a test that alters it after
    // this call has to write both, as the crater test does.
    scenery.ground.outskirts = outskirts.shape;
    scenery.outskirts = outskirts;
    return scenery;
}

/// The south-west corners of the quads of a mesh.
[[nodiscard]] std::vector<content::Vec2> quad_corners(const render::Mesh& mesh) {
    std::vector<content::Vec2> corners;
    // Each quad has four vertices of its own with the south-west one first, so steps of 4 visit
    // every quad once. The mesh's z is the plan's −y, hence the sign below.
    for (std::size_t i = 0; i < mesh.positions.size(); i += 4) {
        corners.push_back({mesh.positions[i].x, -mesh.positions[i].z});
    }
    return corners;
}

class Outskirts : public ::testing::Test {
protected:
    // A fatal failure here skips the test's body, so no test reads meshes from an app without its
    // manifest.
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }
    SceneryApp app;
};

// An extent of 160 m gives 320 ÷ 2 = 160 cells a side. On each axis the centres from −69 to 69, 70
// of them, fall within the half side of 70.
TEST(OutskirtsGrid, LeavesOutTheCellsWhoseCentresLieOnThePaintedSquare) {
    const OutskirtsGrid grid = outskirts_grid(160.0f, 2.0f);
    EXPECT_EQ(grid.cells, 160u);
    EXPECT_EQ(grid.start, -160.0f);
    std::uint32_t left_out = 0;
    for (std::uint32_t r = 0; r < grid.cells; ++r) {
        for (std::uint32_t k = 0; k < grid.cells; ++k) {
            left_out += is_painted_cell(grid.start + 2.0f * static_cast<float>(k),
                                        grid.start + 2.0f * static_cast<float>(r), 2.0f, 70.0f)
                            ? 1
                            : 0;
        }
    }
    EXPECT_EQ(left_out, 70u * 70u);
    EXPECT_TRUE(is_painted_cell(68.0f, -70.0f, 2.0f, 70.0f));   // centre (69, −69)
    EXPECT_FALSE(is_painted_cell(70.0f, 0.0f, 2.0f, 70.0f));    // centre 71
    // A negative extent gives zero cells; in an unsigned count a negative number would wrap to a
    // huge one.
    EXPECT_EQ(outskirts_grid(-5.0f, 2.0f).cells, 0u);
}

TEST_F(Outskirts, CoverTheirSquareAroundThePaintedGroundInOneMesh) {
    // 71 corners of 2 m: half side 70; outskirts out to 160.
    app.build(with_outskirts(flat_scenery(wide_tiles(1), 71), 160.0f));
    const std::vector<Entity> outskirts = app.named("outskirts");
    ASSERT_EQ(outskirts.size(), 1u);
    const render::Mesh& mesh = app.mesh_of(outskirts[0]);
    // 25600 − 4900 = 20700 quads, so 82800 vertices: quads share none.
    EXPECT_EQ(mesh.positions.size(), (160u * 160u - 70u * 70u) * 4u);
    World& world = app.world();
    EXPECT_TRUE(world.has<BlocksCamera>(outskirts[0]));
    EXPECT_TRUE(world.has<render::NotShadowCaster>(outskirts[0]));
    // The positions are already in world coordinates, so the entity must not move them.
    EXPECT_EQ(*world.get<transform::Transform>(outskirts[0]), transform::Transform{});
    // The lightmap spans the outskirts' square, and the fixture arena has one.
    EXPECT_FLOAT_EQ(mesh.uv1[0].x, (mesh.positions[0].x + 160.0f) / 320.0f);
    const render::StandardMaterial& material = app.material_of(outskirts[0]);
    EXPECT_TRUE(material.lightmap.is_valid());
    EXPECT_EQ(material.ior, 1.5f);
    EXPECT_EQ(material.reflectance, 0.05f);
}

TEST_F(Outskirts, AnOddDifferenceOverlapsThePaintedEdgeByHalfACell) {
    // Half side 4 m (5 corners), outskirts of 5 m: five cells a side from −5 m.
    app.build(with_outskirts(flat_scenery(wide_tiles(1), 5), 5.0f));
    const std::vector<content::Vec2> corners =
        quad_corners(app.mesh_of(app.named("outskirts").at(0)));
    // The centres on each axis are −4, −2, 0, 2 and 4. Only −2, 0 and 2 count as painted, since a
    // centre exactly on the edge is outside, which leaves out 3 × 3 cells.
    EXPECT_EQ(corners.size(), 25u - 9u);
    // The west column (centres on x = −4, the painted edge) is drawn from −5 to −3.
    EXPECT_NE(std::ranges::find(corners, content::Vec2{-5.0f, -1.0f}), corners.end());
    // The cell starting at x = −3 has its centre at (−2, 0), inside the painted square.
    EXPECT_EQ(std::ranges::find(corners, content::Vec2{-3.0f, -1.0f}), corners.end());
}

TEST_F(Outskirts, VaryApartFromThePaintedGroundOfTheSameTile) {
    CheckedScenery scenery = with_outskirts(flat_scenery(wide_tiles(1), 3), 12.0f);
    scenery.variations = 0.5f;
    app.build(scenery);
    const render::Mesh& mesh = app.mesh_of(app.named("outskirts").at(0));
    const TileAtlas atlas = tile_atlas(512, 256);
    const OutskirtsGrid grid = outskirts_grid(12.0f, 2.0f);
    // Advances only for cells that are drawn, so it stays in step with the mesh, which holds its
    // quads row by row without gaps.
    std::size_t quad = 0;
    std::size_t same_as_painted_seed = 0;
    for (std::uint32_t r = 0; r < grid.cells; ++r) {
        for (std::uint32_t k = 0; k < grid.cells; ++k) {
            const float x0 = grid.start + 2.0f * static_cast<float>(k);
            const float y0 = grid.start + 2.0f * static_cast<float>(r);
            if (is_painted_cell(x0, y0, 2.0f, 2.0f)) {
                continue;
            }
            // The two seeds differ only in their second argument, 100 here and 0 for the painted
            // layer, which is what keeps the patterns apart.
            const AtlasCell want = full_cell(cell_random(k, ground_row_seed(r, 100)), 0.5f);
            const AtlasCell painted = full_cell(cell_random(k, ground_row_seed(r, 0)), 0.5f);
            const TileRect tile = atlas_tile(atlas, want.column, want.row);
            EXPECT_EQ(mesh.uv0[4 * quad], glm::vec2(tile.min_u, tile.max_v)) << r << ", " << k;
            same_as_painted_seed += want == painted ? 1 : 0;
            ++quad;
        }
    }
    EXPECT_EQ(quad * 4, mesh.positions.size());
    // Two seeds can pick the same atlas cell by chance, so some matches are allowed, but not a
    // match on every quad.
    EXPECT_LT(same_as_painted_seed, quad);
}

TEST_F(Outskirts, WithACraterTheGroundCastsShadows) {
    CheckedScenery scenery = with_outskirts(flat_scenery(wide_tiles(1), 5), 30.0f);
    scenery.outskirts->shape.crater = content::PreparedCrater{6.0f, 20.0f, 10.0f};
    // `with_outskirts` copied the shape before the crater was set, so the ground needs it again.
    scenery.ground.outskirts = scenery.outskirts->shape;
    app.build(scenery);
    for (const char* name : {"outskirts", "ground layer 0 (full)"}) {
        EXPECT_FALSE(app.world().has<render::NotShadowCaster>(app.named(name).at(0))) << name;
    }
    // The painted ground follows the crater's walls where it reaches past its floor.
    const render::Mesh& ground = app.mesh_of(app.named("ground layer 0 (full)").at(0));
    EXPECT_TRUE(std::ranges::all_of(ground.positions, [](glm::vec3 p) { return p.y >= 0.0f; }));
}

TEST_F(Outskirts, AreLeftOutSilentlyWithoutTheirTilesTexture) {
    struct Case {
        std::string name;
        std::vector<std::string> textures;
        std::uint8_t tile;
        /// The ground layers' own warning about the tile.
        int warnings;
    };
    const std::vector<Case> cases = {
        {"missing texture", {std::string(art::scenery_wide_atlas_path), "missing/rock.dds"}, 1, 1},
        {"tile past the tiles", wide_tiles(1), 3, 0},
    };
    for (const Case& c : cases) {
        // Each case builds in its own app, so entities of one case can't be found in the next.
        SceneryApp built;
        LogCapture log;
        built.build(with_outskirts(flat_scenery(c.textures, 3), 10.0f, c.tile));
        EXPECT_TRUE(built.named("outskirts").empty()) << c.name;
        // The count is exact: a second warning, from the outskirts themselves, would make it 2 in
        // the first case.
        EXPECT_EQ(log.count("missing/rock.dds"), c.warnings) << c.name;
    }
}

}  // namespace outskirts_test
}  // namespace
}  // namespace vornhall::play::scenery
