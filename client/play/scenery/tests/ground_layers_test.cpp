/*
 * Builds sceneries on the fixture's two tile atlases and checks the ground layers that come out:
 * which meshes exist, which atlas tile each cell shows, how layers stack, and what their materials
 * hold. On flat ground a cell is a quad of four vertices, so its tile can be read straight from
 * the quad's corners. On cliffs the cells are cut into smaller pieces, and there the tests measure
 * single triangles instead: how far a tile is drawn out, how much surface is covered, and whether
 * a triangle stays within one tile. Expected atlas places come from the same layout functions that
 * have a test of their own here.
 */
#include "client/play/scenery/ground_layers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/app/testing.hpp"

#include "client/base/underlay/underlay.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"

namespace vornhall::play::scenery {
namespace {
namespace ground_layers_test {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

/// The fixture's 512 × 256 atlas (8 columns) and 256 × 256 atlas (4 columns).
const TileAtlas wide = tile_atlas(512, 256);
// Both are 256 high and differ in width alone; only the wide one has columns 4 to 7.
const TileAtlas narrow = tile_atlas(256, 256);

/// The atlas tile each quad of a layer's mesh shows, keyed by the quad's south-west corner.
struct CellTile {
    content::Vec2 south_west;
    TileRect tile;
};
[[nodiscard]] std::vector<CellTile> cell_tiles(const render::Mesh& mesh) {
    std::vector<CellTile> cells;
    for (std::size_t i = 0; i + 3 < mesh.positions.size(); i += 4) {
        // Relies on the quad's vertex order: the first is the south-west corner and the third the
        // north-east. Texture v grows southwards, so the least v comes from the north-east vertex
        // and the greatest from the south-west one. World z is negated to get the scenery's y.
        cells.push_back({{mesh.positions[i].x, -mesh.positions[i].z},
                         {mesh.uv0[i].x, mesh.uv0[i + 2].y, mesh.uv0[i + 2].x, mesh.uv0[i].y}});
    }
    return cells;
}

/// Paints `tile` on the corner (line, column).
void paint(CheckedScenery& scenery, std::uint32_t line, std::uint32_t column, std::uint8_t tile) {
    scenery.corners[static_cast<std::size_t>(line) * scenery.ground.corners_per_side + column] =
        tile;
}

class GroundLayers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }
    SceneryApp app;
};

/// A crater whose cliffs rise some 24 m between its 6 m floor and its 20 m rim, painted out to
/// 12 m (13 corners of 2 m) in tile 0 of `tiles`, without variations: the painted square's
/// outer cells stand on the cliffs, some of them rising 8 m over their 2 m.
CheckedScenery cliff_scenery(std::size_t tiles) {
    CheckedScenery scenery = flat_scenery(wide_tiles(tiles), 13);
    // Without variations every full cell shows the atlas cell (3, 3), so a test can hold all
    // texture coordinates against that one tile.
    scenery.variations = 0.0f;
    content::scenery::CheckedOutskirts outskirts;
    outskirts.shape.extent = 30.0f;
    outskirts.shape.hill_rise = 10.0f;
    outskirts.shape.hill_size = 30.0f;
    outskirts.shape.crater = content::PreparedCrater{6.0f, 20.0f, 24.0f};
    // Set after the crater is in place, so the ground and the outskirts describe the same land.
    scenery.ground.outskirts = outskirts.shape;
    scenery.outskirts = outskirts;
    return scenery;
}

/// The triangle-list indices of a layer.
[[nodiscard]] const std::vector<std::uint32_t>& triangles(const render::Mesh& mesh) {
    // Throws if the mesh has no list of 32-bit indices, which ends the test with an error instead
    // of measuring nothing.
    return std::get<std::vector<std::uint32_t>>(mesh.indices);
}

/// How the texture of the triangle from index `first` lies on its surface: the metres of
/// surface one tile spans along its most and its least drawn-out direction (none for a sliver).
struct TileSpan {
    // On flat ground both are 2 m, the side of a cell.
    float longest = 0.0f;
    float shortest = 0.0f;
};
/// Slivers thinner than this (where a tile's edge passes by a corner) are too thin for their
/// corners' single-precision places to tell how their texture lies.
constexpr float thinnest_measured = 0.005f;
// Finds the linear map that takes tile coordinates to metres on the triangle's plane and returns
// its two stretches. The tile size comes from the wide atlas, so the result holds only for layers
// drawn with that one.
[[nodiscard]] std::optional<TileSpan> tile_span(const render::Mesh& mesh, std::size_t first) {
    const std::vector<std::uint32_t>& at = triangles(mesh);
    // One tile takes 42 / 512 of the width but 42 / 256 of the height. Dividing by this makes a
    // tile one unit long both ways, so the atlas's own shape doesn't count as stretching.
    const glm::vec2 tile_size(static_cast<float>(wide.inner) / static_cast<float>(wide.width),
                              static_cast<float>(wide.inner) / static_cast<float>(wide.height));
    const glm::vec3 p0 = mesh.positions[at[first]];
    const glm::vec3 e1 = mesh.positions[at[first + 1]] - p0;
    const glm::vec3 e2 = mesh.positions[at[first + 2]] - p0;
    const glm::vec2 t0 = mesh.uv0[at[first]] / tile_size;
    const glm::vec2 f1 = mesh.uv0[at[first + 1]] / tile_size - t0;
    const glm::vec2 f2 = mesh.uv0[at[first + 2]] / tile_size - t0;
    const float longest_edge = std::max({glm::length(e1), glm::length(e2), glm::length(e2 - e1)});
    // The cross product's length is the longest edge times the height above it, so the quotient is
    // the triangle's height. With a 2 m edge and a cross product of 0.008, the height is 0.004 and
    // the triangle is skipped.
    if (glm::length(glm::cross(e1, e2)) / longest_edge < thinnest_measured) {
        return std::nullopt;
    }
    // The triangle's edges in its own plane's coordinates, then the map from tiles to metres.
    const glm::vec3 x = glm::normalize(e1);
    // Taking away the part of the second edge that runs along x leaves the direction at right
    // angles to it, still in the triangle's plane.
    const glm::vec3 y = glm::normalize(e2 - glm::dot(e2, x) * x);
    const glm::mat2 surface(glm::vec2(glm::length(e1), 0.0f),
                            glm::vec2(glm::dot(e2, x), glm::dot(e2, y)));
    // The columns of both matrices are the same two edges, once in metres and once in tiles, so
    // metres = surface × inverse(tiles). The texture edges must not be parallel, or there is no
    // inverse.
    const glm::mat2 metres = surface * glm::inverse(glm::mat2(f1, f2));
    // The eigenvalues of this product are the squared stretches: their sum is the trace and their
    // product the squared determinant. For a tile spanning 2 m by 2.5 m the trace is 10.25, the
    // determinant 5 and the root 2.25, which gives √6.25 = 2.5 and √4 = 2.
    const glm::mat2 square = glm::transpose(metres) * metres;
    const float trace = square[0][0] + square[1][1];
    const float det = std::fabs(glm::determinant(metres));
    // For an evenly scaled tile the two terms are equal, and rounding could leave a tiny negative
    // number whose square root is not a number.
    const float root = std::sqrt(std::max(trace * trace - 4.0f * det * det, 0.0f));
    return TileSpan{std::sqrt((trace + root) / 2.0f),
                    std::sqrt(std::max(trace - root, 0.0f) / 2.0f)};
}

/// The summed area of a layer's triangles, square metres.
[[nodiscard]] float surface_area(const render::Mesh& mesh) {
    const std::vector<std::uint32_t>& at = triangles(mesh);
    float area = 0.0f;
    for (std::size_t i = 0; i + 2 < at.size(); i += 3) {
        const glm::vec3 p0 = mesh.positions[at[i]];
        area += glm::length(
                    glm::cross(mesh.positions[at[i + 1]] - p0, mesh.positions[at[i + 2]] - p0)) /
                2.0f;
    }
    return area;
}

/// The area of the two triangles (SW, SE, NE) and (SW, NE, NW) of the cell of 2 m from (x0, y0).
[[nodiscard]] float cell_area(const CheckedScenery& scenery, float x0, float y0) {
    const auto at = [&](float x, float y) {
        return glm::vec3(x, ground_height(scenery, x, y), -y);
    };
    const glm::vec3 sw = at(x0, y0);
    const glm::vec3 se = at(x0 + 2.0f, y0);
    const glm::vec3 ne = at(x0 + 2.0f, y0 + 2.0f);
    const glm::vec3 nw = at(x0, y0 + 2.0f);
    // The diagonal matters: on uneven ground the other one would give different triangles and
    // another area, so this split has to match the one the layers use.
    return (glm::length(glm::cross(se - sw, ne - sw)) + glm::length(glm::cross(ne - sw, nw - sw))) /
           2.0f;
}

/// Whether `uv` lies in `tile`.
[[nodiscard]] bool is_inside(glm::vec2 uv, const TileRect& tile) {
    // About 0.005 of a texel on the 512 wide atlas, enough for rounding but far less than the
    // padding round a tile.
    constexpr float slack = 1e-5f;
    return uv.x >= tile.min_u - slack && uv.x <= tile.max_u + slack && uv.y >= tile.min_v - slack &&
           uv.y <= tile.max_v + slack;
}

TEST(TileAtlas, SplitsATextureIntoFourRowsOfPaddedCells) {
    EXPECT_EQ(wide.columns, 8u);
    EXPECT_EQ(narrow.columns, 4u);
    EXPECT_EQ(wide.pad, 10u);
    EXPECT_EQ(wide.inner, 42u);
    const TileRect whole = atlas_tile(wide, 3, 3);
    // Cells repeat every 62 texels, the 42 inner ones plus 10 of padding on both sides. Cell 3
    // therefore starts its inner part at 3 × 62 + 10 = 196 and ends it at 238.
    EXPECT_FLOAT_EQ(whole.min_u, (3.0f * 62.0f + 10.0f) / 512.0f);
    EXPECT_FLOAT_EQ(whole.max_v, (3.0f * 62.0f + 10.0f + 42.0f) / 256.0f);
    // A texture too small for a tile still gives a usable (if empty) layout.
    EXPECT_EQ(tile_atlas(0, 0).pitch, 1u);
    // A draw below the chance of variation picks from the sixteen cells in columns 4 to 7, spread
    // over the range up to that chance: 0 gives the first, just under 0.25 the last. Otherwise the
    // cell is (3, 3), as it must be for every draw when the chance is 0.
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
    // The lowest layer carries no underlay order; the transitions above it do.
    EXPECT_FALSE(world.has<base::Underlay>(layer));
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
    // Five corners a side make 4 × 4 cells, and each has four vertices of its own because
    // neighbouring cells may show different atlas tiles and so can't share texture coordinates.
    EXPECT_EQ(mesh.positions.size(), 16u * 4u);
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
        EXPECT_EQ(mesh.positions[i].y, 0.0f);
        EXPECT_EQ(mesh.normals[i], glm::vec3(0, 1, 0));
        // The lightmap spans the painted square (half side 4 m).
        EXPECT_FLOAT_EQ(mesh.uv1[i].x, (mesh.positions[i].x + 4.0f) / 8.0f);
        // The second coordinate runs with world z, so 0 is the northern edge and 1 the southern.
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
    // The base keeps all 16 cells, the blended four included, so there is ground to see through
    // the transition's soft edges.
    EXPECT_EQ(app.mesh_of(app.named("ground layer 0 (full)").at(0)).positions.size(), 16u * 4u);
    const Entity blend = app.named("ground layer 1 (transitions)").at(0);
    World& world = app.world();
    // The order is the tile's number plus one, and the lift is one millimetre per tile number.
    EXPECT_EQ(world.get<base::Underlay>(blend)->order, 2);
    EXPECT_FLOAT_EQ(world.get<transform::Transform>(blend)->translation.y, 0.001f);
    EXPECT_EQ(app.material_of(blend).alpha_mode.kind, render::AlphaModeKind::Blend);
    struct Case {
        content::Vec2 south_west;
        std::uint32_t column;
        std::uint32_t row;
    };
    // Read as 4 × column + row, the pieces are 1, 2, 4 and 8, so each corner has its own bit:
    // north-east, north-west, south-east, south-west.
    const std::vector<Case> cases = {
        {{-2, -2}, 0, 1},  // its NE corner is the tile's
        {{0, -2}, 0, 2},   // its NW corner
        {{-2, 0}, 1, 0},   // its SE corner
        {{0, 0}, 2, 0},    // its SW corner
    };
    const std::vector<CellTile> cells = cell_tiles(app.mesh_of(blend));
    ASSERT_EQ(cells.size(), cases.size());
    // Comparing by index also fixes the order of the cells: row by row from the south, west before
    // east.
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
            // With a chance of 1 no cell may keep the whole tile (3, 3), and with a chance of 0 or
            // a narrow atlas all must.
            EXPECT_EQ(is_whole, !c.varies);
            EXPECT_EQ(cell.tile.min_u >= atlas_tile(atlas, 4, 0).min_u, c.varies);
        }
    }
}

TEST_F(GroundLayers, TilesPastSixteenWarnOnceAndStackInTileOrder) {
    CheckedScenery scenery = flat_scenery(wide_tiles(20), 5);
    paint(scenery, 2, 2, 19);
    // Has to exist before the build, since the warning is logged while building.
    LogCapture log;
    app.build(scenery);
    EXPECT_EQ(log.count("20 ground tiles: those past 16 rise above spell decals"), 1);
    const Entity top = app.named("ground layer 19 (transitions)").at(0);
    // The same rule as for low tiles goes on past sixteen: tile 19 gets order 20 and stands 19 mm
    // up.
    EXPECT_EQ(app.world().get<base::Underlay>(top)->order, 20);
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
        // This value alone tells wet ground from dry, so a change to either number has to keep the
        // two distinct.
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
    // The layer keeps the number of its tile, 1, although no layer 0 was spawned.
    EXPECT_EQ(app.mesh_names(), (std::vector<std::string>{"ground layer 1 (transitions)"}));
    EXPECT_EQ(cell_tiles(app.mesh_of(app.named("ground layer 1 (transitions)").at(0))).size(), 4u);
}

TEST_F(GroundLayers, TheOcclusionTextureOfTheCallerGoesOnEveryLayer) {
    // Set before the build, which puts the handle into the materials as it makes them.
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
        // Compared exactly, without tolerance: half the full cells may vary, and each must make
        // the same choice in both builds.
        EXPECT_EQ(first.positions, second.positions) << name;
        EXPECT_EQ(first.uv0, second.uv0) << name;
        EXPECT_EQ(first.indices, second.indices) << name;
    }
}

TEST_F(GroundLayers, TilesKeepTheirSizeOnTheSurfaceOfACliff) {
    const CheckedScenery scenery = cliff_scenery(1);
    app.build(scenery);
    // NOTE: drawn once over each cell, a tile spanned up to 10 m of the steepest cells' surface
    // one way and 2 m the other; a cell that rises no more than a quarter of its side keeps
    // its one tile, drawn out by at most 1.25.
    for (const char* name : {"ground layer 0 (full)", "outskirts"}) {
        const render::Mesh& ground = app.mesh_of(app.named(name).at(0));
        float longest = 0.0f;
        float most_drawn_out = 1.0f;
        for (std::size_t i = 0; i + 2 < triangles(ground).size(); i += 3) {
            if (const std::optional<TileSpan> span = tile_span(ground, i)) {
                longest = std::max(longest, span->longest);
                // A triangle whose tile shrinks to nothing one way gives an infinite ratio here
                // and fails the limit below.
                most_drawn_out = std::max(most_drawn_out, span->longest / span->shortest);
            }
        }
        // An uncut cell may draw its tile out to 1.25 × 2 m = 2.5 m, so the limits sit just above
        // that length and that ratio.
        EXPECT_LT(longest, 2.6f) << name;
        EXPECT_LT(most_drawn_out, 1.3f) << name;
    }
    const render::Mesh& mesh = app.mesh_of(app.named("ground layer 0 (full)").at(0));
    // The cut pieces cover the cells' surface once, each showing only its own tile.
    float cells = 0.0f;
    for (int r = 0; r < 12; ++r) {
        for (int k = 0; k < 12; ++k) {
            cells += cell_area(scenery, -12.0f + 2.0f * static_cast<float>(k),
                               -12.0f + 2.0f * static_cast<float>(r));
        }
    }
    // Holes would make the sum too small and overlapping pieces too large; the tolerance is one
    // part in ten thousand.
    EXPECT_NEAR(surface_area(mesh), cells, cells * 1e-4f);
    // Uncut, the 12 × 12 cells would have 576 vertices.
    EXPECT_GT(mesh.positions.size(), 144u * 4u) << "the cliffs' cells are cut";
    const TileRect whole = atlas_tile(wide, 3, 3);
    // A coordinate outside the tile would show its padding or a neighbouring tile on the cliff.
    EXPECT_TRUE(std::ranges::all_of(mesh.uv0, [&](glm::vec2 uv) { return is_inside(uv, whole); }));
}

TEST_F(GroundLayers, ATransitionUpACliffBlendsInTilesOfItsOwnSize) {
    CheckedScenery scenery = cliff_scenery(2);
    paint(scenery, 10, 6, 1);  // the corner at (0, 8), up the cliff
    app.build(scenery);
    const render::Mesh& mesh = app.mesh_of(app.named("ground layer 1 (transitions)").at(0));
    ASSERT_FALSE(mesh.positions.empty());
    std::vector<TileRect> pieces;
    for (std::uint32_t column = 0; column < 4; ++column) {
        for (std::uint32_t row = 0; row < 4; ++row) {
            // Cell (0, 0) would be the piece with no corner of the tile, which has nothing to
            // draw; the other fifteen are transitions.
            if (column + row > 0) {
                pieces.push_back(atlas_tile(wide, column, row));
            }
        }
    }
    std::vector<TileRect> shown;
    const std::vector<std::uint32_t>& at = triangles(mesh);
    for (std::size_t i = 0; i + 2 < at.size(); i += 3) {
        if (const std::optional<TileSpan> span = tile_span(mesh, i)) {
            EXPECT_LT(span->longest, 2.6f) << i;
            EXPECT_LT(span->longest / span->shortest, 1.3f) << i;
        }
        // A rectangle that holds all three corners holds the whole triangle. One reaching across
        // two pieces would smear unrelated parts of the atlas over the cliff.
        const auto piece = std::ranges::find_if(pieces, [&](const TileRect& tile) {
            return is_inside(mesh.uv0[at[i]], tile) && is_inside(mesh.uv0[at[i + 1]], tile) &&
                   is_inside(mesh.uv0[at[i + 2]], tile);
        });
        ASSERT_NE(piece, pieces.end()) << "triangle " << i << " shows a piece of one transition";
        if (std::ranges::find(shown, *piece) == shown.end()) {
            shown.push_back(*piece);
        }
    }
    EXPECT_GT(shown.size(), 1u) << "the cliff's cells show more than one piece each";
    // Only the four cells round the corner blend, and not all over.
    for (const glm::vec3& p : mesh.positions) {
        // The four cells round (0, 8) reach from −2 to 2 in x and from 6 to 10 in y, which is −z
        // in the world.
        EXPECT_LE(std::fabs(p.x), 2.0f + 1e-4f);
        EXPECT_GE(-p.z, 6.0f - 1e-4f);
        EXPECT_LE(-p.z, 10.0f + 1e-4f);
    }
    float cells = 0.0f;
    for (const float x0 : {-2.0f, 0.0f}) {
        for (const float y0 : {6.0f, 8.0f}) {
            cells += cell_area(scenery, x0, y0);
        }
    }
    // The full area would mean that cut pieces the tile doesn't reach were drawn as well.
    EXPECT_LT(surface_area(mesh), cells);
}

}  // namespace ground_layers_test
}  // namespace
}  // namespace vornhall::play::scenery
