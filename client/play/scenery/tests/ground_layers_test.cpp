#include "client/play/scenery/ground_layers.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/src/underlay/underlay.hpp"

namespace vornhall::play::scenery {
namespace {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

/// The fixture's 512 × 256 atlas (8 columns) and 256 × 256 atlas (4 columns).
const TileAtlas wide = tile_atlas(512, 256);
const TileAtlas narrow = tile_atlas(256, 256);

/// The atlas tile each quad of a layer's mesh shows, keyed by the quad's south-west corner.
struct CellTile {
    content::Vec2 south_west;
    TileRect tile;
};
[[nodiscard]] std::vector<CellTile> cell_tiles(const render::Mesh& mesh) {
    std::vector<CellTile> cells;
    for (std::size_t i = 0; i + 3 < mesh.positions.size(); i += 4) {
        cells.push_back({{mesh.positions[i].x, -mesh.positions[i].z},
                         {mesh.uv0[i].x, mesh.uv0[i + 2].y, mesh.uv0[i + 2].x, mesh.uv0[i].y}});
    }
    return cells;
}

/// Paints `tile` on the corner (line, column).
void paint(CheckedScenery& scenery, std::uint32_t line, std::uint32_t column, std::uint8_t tile) {
    scenery.corners[static_cast<std::size_t>(line) * scenery.ground.corners_per_side + column] = tile;
}

class GroundLayers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }
    SceneryApp app;
};

TEST(TileAtlas, SplitsATextureIntoFourRowsOfPaddedCells) {
    EXPECT_EQ(wide.columns, 8u);
    EXPECT_EQ(narrow.columns, 4u);
    EXPECT_EQ(wide.pad, 10u);
    EXPECT_EQ(wide.inner, 42u);
    const TileRect whole = atlas_tile(wide, 3, 3);
    EXPECT_FLOAT_EQ(whole.min_u, (3.0f * 62.0f + 10.0f) / 512.0f);
    EXPECT_FLOAT_EQ(whole.max_v, (3.0f * 62.0f + 10.0f + 42.0f) / 256.0f);
    // A texture too small for a tile still gives a usable (if empty) layout.
    EXPECT_EQ(tile_atlas(0, 0).pitch, 1u);
    EXPECT_EQ(full_cell(0.5f, 0.0f), (AtlasCell{3, 3}));
    EXPECT_EQ(full_cell(0.0f, 0.25f), (AtlasCell{4, 0}));
    EXPECT_EQ(full_cell(0.2499f, 0.25f), (AtlasCell{7, 3}));
}

TEST_F(GroundLayers, OneTileEverywhereIsOneOpaqueFullLayerOnTheGround) {
    CheckedScenery scenery = flat_scenery(wide_tiles(1), 5);
    scenery.ground_tint = {0.9f, 0.8f, 0.7f};
    app.build(scenery);
    EXPECT_EQ(app.mesh_names(), (std::vector<std::string>{"ground layer 0 (full)"}));
    const Entity layer = app.named("ground layer 0 (full)").at(0);
    World& world = app.world();
    EXPECT_FALSE(world.has<client::Underlay>(layer));
    EXPECT_TRUE(world.has<render::NotShadowCaster>(layer));
    EXPECT_TRUE(world.has<BlocksCamera>(layer));
    EXPECT_EQ(world.get<transform::Transform>(layer)->translation, glm::vec3(0.0f));
    const render::StandardMaterial& material = app.material_of(layer);
    EXPECT_EQ(material.alpha_mode.kind, render::AlphaModeKind::Opaque);
    EXPECT_EQ(material.base_color, render::srgb_color(0.9f, 0.8f, 0.7f));
    EXPECT_TRUE(material.base_color_texture.is_valid());
    EXPECT_FALSE(material.occlusion_texture.is_valid());
    EXPECT_EQ(material.perceptual_roughness, 1.0f);
    EXPECT_EQ(material.reflectance, 0.05f);
    EXPECT_EQ(material.ior, 1.5f);
    const render::Mesh& mesh = app.mesh_of(layer);
    EXPECT_EQ(mesh.positions.size(), 16u * 4u);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_EQ(mesh.positions[i].y, 0.0f);
        EXPECT_EQ(mesh.normals[i], glm::vec3(0, 1, 0));
        // The lightmap spans the painted square (half side 4 m).
        EXPECT_FLOAT_EQ(mesh.uv1[i].x, (mesh.positions[i].x + 4.0f) / 8.0f);
        EXPECT_FLOAT_EQ(mesh.uv1[i].y, (4.0f + mesh.positions[i].z) / 8.0f);
    }
}

TEST_F(GroundLayers, ATileOnOneInnerCornerBlendsOverFourCellsAboveTheBase) {
    CheckedScenery scenery = flat_scenery({std::string(art::scenery_narrow_atlas_path),
                                           std::string(art::scenery_wide_atlas_path)},
                                          5);
    paint(scenery, 2, 2, 1);  // the corner at (0, 0)
    app.build(scenery);
    EXPECT_EQ(app.mesh_names(), (std::vector<std::string>{"ground layer 0 (full)",
                                                          "ground layer 1 (transitions)"}));
    EXPECT_EQ(app.mesh_of(app.named("ground layer 0 (full)").at(0)).positions.size(), 16u * 4u);
    const Entity blend = app.named("ground layer 1 (transitions)").at(0);
    World& world = app.world();
    EXPECT_EQ(world.get<client::Underlay>(blend)->order, 2);
    EXPECT_FLOAT_EQ(world.get<transform::Transform>(blend)->translation.y, 0.001f);
    EXPECT_EQ(app.material_of(blend).alpha_mode.kind, render::AlphaModeKind::Blend);
    struct Case {
        content::Vec2 south_west;
        std::uint32_t column;
        std::uint32_t row;
    };
    const std::vector<Case> cases = {
        {{-2, -2}, 0, 1},  // its NE corner is the tile's
        {{0, -2}, 0, 2},   // its NW corner
        {{-2, 0}, 1, 0},   // its SE corner
        {{0, 0}, 2, 0},    // its SW corner
    };
    const std::vector<CellTile> cells = cell_tiles(app.mesh_of(blend));
    ASSERT_EQ(cells.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cells[i].south_west, cases[i].south_west) << i;
        EXPECT_EQ(cells[i].tile, atlas_tile(wide, cases[i].column, cases[i].row)) << i;
    }
}

TEST_F(GroundLayers, FullCellsVaryOnlyOnAWideAtlasWithAChance) {
    struct Case {
        std::string texture;
        float variations;
        bool varies;
    };
    const std::vector<Case> cases = {
        {std::string(art::scenery_wide_atlas_path), 0.0f, false},
        {std::string(art::scenery_narrow_atlas_path), 1.0f, false},
        {std::string(art::scenery_wide_atlas_path), 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture + " at " + std::to_string(c.variations));
        SceneryApp built;
        CheckedScenery scenery = flat_scenery({c.texture}, 9);
        scenery.variations = c.variations;
        built.build(scenery);
        const TileAtlas& atlas = c.texture == art::scenery_wide_atlas_path ? wide : narrow;
        for (const CellTile& cell :
             cell_tiles(built.mesh_of(built.named("ground layer 0 (full)").at(0)))) {
            const bool is_whole = cell.tile == atlas_tile(atlas, 3, 3);
            EXPECT_EQ(is_whole, !c.varies);
            EXPECT_EQ(cell.tile.min_u >= atlas_tile(atlas, 4, 0).min_u, c.varies);
        }
    }
}

TEST_F(GroundLayers, TilesPastSixteenWarnOnceAndStackInTileOrder) {
    CheckedScenery scenery = flat_scenery(wide_tiles(20), 5);
    paint(scenery, 2, 2, 19);
    LogCapture log;
    app.build(scenery);
    EXPECT_EQ(log.count("20 ground tiles: those past 16 rise above spell decals"), 1);
    const Entity top = app.named("ground layer 19 (transitions)").at(0);
    EXPECT_EQ(app.world().get<client::Underlay>(top)->order, 20);
    EXPECT_FLOAT_EQ(app.world().get<transform::Transform>(top)->translation.y, 0.019f);
}

TEST_F(GroundLayers, AWetGroundDiffersOnlyInItsIndexOfRefraction) {
    CheckedScenery scenery = flat_scenery(wide_tiles(2), 5);
    paint(scenery, 2, 2, 1);
    app.build(scenery);
    SceneryApp wet;
    scenery.wet = true;
    wet.build(scenery);
    for (const char* name : {"ground layer 0 (full)", "ground layer 1 (transitions)"}) {
        render::StandardMaterial dry_material = app.material_of(app.named(name).at(0));
        render::StandardMaterial wet_material = wet.material_of(wet.named(name).at(0));
        EXPECT_EQ(dry_material.ior, 1.5f) << name;
        EXPECT_EQ(wet_material.ior, 0.5f) << name;
        EXPECT_EQ(wet_material.base_color, dry_material.base_color) << name;
        EXPECT_EQ(wet_material.alpha_mode, dry_material.alpha_mode) << name;
        EXPECT_EQ(wet_material.perceptual_roughness, dry_material.perceptual_roughness) << name;
    }
}

TEST_F(GroundLayers, AMissingTileTextureLeavesAHoleThatHigherTransitionsStillCover) {
    CheckedScenery scenery =
        flat_scenery({"missing/dirt.dds", std::string(art::scenery_wide_atlas_path)}, 5);
    paint(scenery, 2, 2, 1);
    LogCapture log;
    app.build(scenery);
    EXPECT_EQ(log.count("tile texture missing/dirt.dds is not in the manifest"), 1);
    EXPECT_EQ(app.mesh_names(), (std::vector<std::string>{"ground layer 1 (transitions)"}));
    EXPECT_EQ(cell_tiles(app.mesh_of(app.named("ground layer 1 (transitions)").at(0))).size(), 4u);
}

TEST_F(GroundLayers, TheOcclusionTextureOfTheCallerGoesOnEveryLayer) {
    app.occlusion = app.render().images.add(render::make_solid_image(1, 1, glm::u8vec4(255)));
    CheckedScenery scenery = flat_scenery(wide_tiles(2), 5);
    paint(scenery, 2, 2, 1);
    app.build(scenery);
    for (const char* name : {"ground layer 0 (full)", "ground layer 1 (transitions)"}) {
        EXPECT_EQ(app.material_of(app.named(name).at(0)).occlusion_texture, *app.occlusion) << name;
    }
}

TEST_F(GroundLayers, TwoBuildsGiveTheSameMeshes) {
    CheckedScenery scenery = flat_scenery(wide_tiles(2), 17);
    scenery.variations = 0.5f;
    for (std::uint32_t i = 0; i < 17; i += 3) {
        paint(scenery, i, (i * 7) % 17, 1);
    }
    app.build(scenery);
    SceneryApp again;
    again.build(scenery);
    for (const char* name : {"ground layer 0 (full)", "ground layer 1 (transitions)"}) {
        const render::Mesh& first = app.mesh_of(app.named(name).at(0));
        const render::Mesh& second = again.mesh_of(again.named(name).at(0));
        EXPECT_EQ(first.positions, second.positions) << name;
        EXPECT_EQ(first.uv0, second.uv0) << name;
        EXPECT_EQ(first.indices, second.indices) << name;
    }
}

}  // namespace
}  // namespace vornhall::play::scenery
