/*
 * Checks how obstacles and raised floors become meshes and entities. The first tests call the
 * outline, side and top builders directly and compare vertices, normals and UVs. The fixture tests
 * put two obstacles and a floor on a map, describe their looks in a scenery, build it in a
 * SceneryApp and then look the results up by name. Looks refer to obstacles and floors by their
 * index in the map, so the order in which SetUp adds them matters.
 */
#include "client/play/scenery/obstacles.hpp"

#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::scenery {
namespace {
namespace obstacles_test {

using namespace vornhall::ecs;
using content::Vec2;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

constexpr float obstacle_tolerance = 1e-5f;

// Counter-clockwise from the south-west corner, so its first edge is the south side and its
// perimeter is 8 m.
const std::vector<Vec2> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};

TEST(ObstacleSides, ACircleGoesRoundIn48QuadsEndingExactlyAtItsRepeat) {
    const content::ConvexShape circle = content::convex::Circle{{5.0f, 3.0f}, 1.0f};
    const std::vector<Vec2> outline = obstacle_outline(circle);
    ASSERT_EQ(outline.size(), 48u);
    // 7.3 has no exact float value, so a u summed up along the edges could miss it by a rounding
    // step.
    const float rx = 7.3f;
    const LitMesh sides = obstacle_sides(outline, 2.0f, {rx, 1.0f});
    // 48 points give 48 quads, because the last point is joined to the first. Quads share no
    // vertices, so quad q starts at vertex 4q.
    ASSERT_EQ(sides.positions.size(), 48u * 4);
    EXPECT_EQ(sides.indices.size(), 48u * 6);
    EXPECT_EQ(sides.uv0.front().x, 0.0f);
    // The last quad's far corners: exactly rx and exactly 1, not a perimeter's rounding.
    EXPECT_EQ(sides.uv0[47 * 4 + 1].x, rx);
    EXPECT_EQ(sides.uv1[47 * 4 + 1].x, 1.0f);
    // The near corner's u must grow from quad to quad, or the texture would stall or run backwards
    // somewhere on the way round.
    for (std::size_t q = 1; q < 48; ++q) {
        EXPECT_GT(sides.uv0[q * 4].x, sides.uv0[(q - 1) * 4].x);
    }
}

TEST(ObstacleSides, ASquaresFirstQuadFacesSouthWithItsRepeats) {
    const LitMesh sides = obstacle_sides(square, 1.4f, {4.0f, 0.6f});
    ASSERT_EQ(sides.positions.size(), 16u);
    EXPECT_NEAR(glm::distance(sides.normals[0], glm::vec3(0, 0, 1)), 0.0f, obstacle_tolerance);
    // A at (0, 0) on the ground, C at (2, 0) at the top.
    EXPECT_EQ(sides.positions[0], glm::vec3(0, 0, 0));
    // The u is spread by length: the first side is 2 m of 8 m and gets 4 × 2 / 8 = 1 repeat. The v
    // falls from 0.6 on the ground to 0 at the top.
    EXPECT_NEAR(sides.uv0[0].x, 0.0f, obstacle_tolerance);
    EXPECT_NEAR(sides.uv0[0].y, 0.6f, obstacle_tolerance);
    EXPECT_EQ(sides.positions[2], glm::vec3(2, 1.4f, 0));
    EXPECT_NEAR(sides.uv0[2].x, 1.0f, obstacle_tolerance);
    EXPECT_NEAR(sides.uv0[2].y, 0.0f, obstacle_tolerance);
    // The quad is wound to face its normal.
    const glm::vec3 turn = glm::cross(sides.positions[1] - sides.positions[0],
                                      sides.positions[2] - sides.positions[0]);
    EXPECT_GT(glm::dot(turn, sides.normals[0]), 0.0f);

    const LitMesh top = obstacle_top(square, content::convex::Polygon{square}, 1.4f);
    ASSERT_EQ(top.positions.size(), 4u);
    EXPECT_EQ(top.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    // The lightmap covers the top once with v flipped: the south-west corner has (0, 1), the
    // north-east one (1, 0).
    EXPECT_EQ(top.uv1[0], glm::vec2(0, 1));
    EXPECT_EQ(top.uv1[2], glm::vec2(1, 0));
    // The plan corner (2, 2) is world x = 2, z = −2, and a quarter per metre gives (0.5, −0.5).
    EXPECT_EQ(top.uv0[2], glm::vec2(0.5f, -0.5f));
}

TEST(ObstacleSides, ARepeatedPointGivesAZeroNormalQuadThatIsStillAdded) {
    // The second and third points are equal, so the edge between them has no length and no
    // direction to take a normal from.
    const std::vector<Vec2> repeated = {{0, 0}, {2, 0}, {2, 0}, {2, 2}};
    const LitMesh sides = obstacle_sides(repeated, 1.0f, {1.0f, 1.0f});
    ASSERT_EQ(sides.positions.size(), 16u);
    // Vertex 4 starts the second quad. An exact zero also shows that no division by the zero
    // length took place, as NaN would never compare equal.
    EXPECT_EQ(sides.normals[4], glm::vec3(0.0f));
    // All four quads are indexed, so the numbering of 4 vertices and 6 indices per edge holds for
    // repeated points too.
    EXPECT_EQ(sides.indices.size(), 24u);
}

class ObstacleLooks : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // manifest.
        ASSERT_TRUE(app.is_manifest_loaded);
        // The pillar becomes obstacle 0 and the pond stone obstacle 1; the looks below use these
        // numbers.
        app.map.obstacles.push_back({.name = "pillar", .shape = content::convex::Polygon{square}});
        app.map.obstacles.push_back(
            {.name = "pond stone", .shape = content::convex::Circle{{6, 6}, 1.0f}});
        content::CheckedFloor deck;
        deck.name = "deck";
        deck.shape = content::convex::Polygon{{{-6, -6}, {-2, -6}, {-2, -2}, {-6, -2}}};
        deck.height = content::height::Flat{1.0f};
        // The deck is floor 0, a 4 m square at height 1. The map must hold it before build is
        // called.
        app.map.floors.push_back(deck);
    }

    [[nodiscard]] content::scenery::Placement model(std::string path) const {
        content::scenery::Placement placed;
        placed.model = std::move(path);
        return placed;
    }

    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 3);
    SceneryApp app;
};

TEST_F(ObstacleLooks, AZeroHeightLookSpawnsOnlyItsModelsAndKeepsTheNextLooksNumber) {
    // The look at position 0 is for obstacle 1 and the next one for obstacle 0, so using a look's
    // position in place of its obstacle number would fail the checks below.
    content::scenery::CheckedObstacleLook flat;
    flat.obstacle = 1;
    flat.height = 0.0f;
    flat.models = {model("doodads/stone.mdx")};
    content::scenery::CheckedObstacleLook raised;
    raised.obstacle = 0;
    raised.height = 3.0f;
    // Only the sides get a texture; the top must then keep the empty image handle.
    raised.surface.side_texture = std::string(art::scenery_narrow_atlas_path);
    raised.models = {model("doodads/brazier.mdx")};
    scenery.obstacles = {flat, raised};
    app.build(scenery);
    const std::vector<std::string> names = app.mesh_names();
    EXPECT_EQ(std::ranges::count(names, "pond stone sides"), 0);
    EXPECT_EQ(std::ranges::count(names, "pillar sides"), 1);
    EXPECT_EQ(std::ranges::count(names, "pillar top"), 1);
    World& world = app.world();
    const Entity sides = app.named("pillar sides").at(0);
    EXPECT_TRUE(world.has<BlocksCamera>(sides));
    EXPECT_TRUE(world.has<MatchScenery>(sides));
    EXPECT_NE(app.material_of(sides).base_color_texture, render::Handle<render::Image>{});
    EXPECT_EQ(app.material_of(app.named("pillar top").at(0)).base_color_texture,
              render::Handle<render::Image>{});
    // Models carry their obstacle, block the camera and repeat their animation.
    for (const auto& [path, obstacle] : std::vector<std::pair<std::string, std::size_t>>{
             {"doodads/stone.mdx", 1}, {"doodads/brazier.mdx", 0}}) {
        // Using at(0) throws if nothing has that name, so a missing model fails the test instead
        // of reading past the end.
        const Entity placed = app.named(path).at(0);
        EXPECT_EQ(world.get<ObstacleVisual>(placed)->obstacle, obstacle);
        EXPECT_TRUE(world.has<BlocksCamera>(placed));
        EXPECT_TRUE(world.get<wc3::Wc3Animation>(placed)->repeat);
    }
}

TEST_F(ObstacleLooks, FloorsTileTerrainAtlasesTheManifestKnowsAndSpawnTopBeforeSides) {
    struct Case {
        std::string what;
        std::optional<std::string> top;
        std::optional<std::string> sides;
        bool top_tiled;
        bool sides_tiled;
    };
    // The second case has no side texture and the third no top texture, yet both faces must be
    // spawned in each.
    const std::vector<Case> cases = {
        {"a known atlas is tiled", std::string(art::scenery_narrow_atlas_path),
         std::string(art::scenery_narrow_atlas_path), true, true},
        {"an atlas missing from the manifest is not",
         std::string("fixtures/terrainart/missing.dds"), std::nullopt, false, false},
        {"a cliff is never tiled", std::nullopt, std::string(art::scenery_cliff_path), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own app, since names left from an earlier case would upset the
        // lookups.
        SceneryApp built;
        built.map.obstacles = app.map.obstacles;
        built.map.floors = app.map.floors;
        content::scenery::CheckedFloorLook look;
        look.floor = 0;
        look.surface.top_texture = c.top;
        look.surface.side_texture = c.sides;
        // A copy keeps the fixture's scenery unchanged from case to case.
        content::scenery::CheckedScenery dressed = scenery;
        dressed.floors = {look};
        built.build(dressed);
        const std::vector<std::string> names = built.mesh_names();
        const auto top_at = std::ranges::find(names, "floor deck top");
        const auto sides_at = std::ranges::find(names, "floor deck sides");
        // Both must be found before their order is compared, as a missing name would sit at the
        // end and could pass for a later one.
        ASSERT_NE(top_at, names.end());
        ASSERT_NE(sides_at, names.end());
        EXPECT_LT(top_at, sides_at);
        const Entity top = built.named("floor deck top").at(0);
        const Entity sides = built.named("floor deck sides").at(0);
        EXPECT_FALSE(built.world().has<BlocksCamera>(top));
        // A tiled face shows the atlas's plain tile, not planar metres.
        const TileRect plain = atlas_tile(tile_atlas(256, 256), 3, 3);
        const auto is_tiled = [&](const render::Mesh& mesh) {
            // all_of is true for an empty list, so a mesh without UVs would otherwise count as
            // tiled.
            EXPECT_FALSE(mesh.uv0.empty());
            // Testing u alone is enough for the top: the deck lies at x from −6 to −2, so planar
            // UVs would run from −1.5 to −0.5, outside an atlas rectangle.
            return std::ranges::all_of(mesh.uv0, [&](glm::vec2 uv) {
                return uv.x >= plain.min_u - obstacle_tolerance &&
                       uv.x <= plain.max_u + obstacle_tolerance;
            });
        };
        EXPECT_EQ(is_tiled(built.mesh_of(top)), c.top_tiled);
        EXPECT_EQ(is_tiled(built.mesh_of(sides)), c.sides_tiled);
    }
}

TEST_F(ObstacleLooks, AFloorLookWithoutASurfaceSpawnsOnlyItsModels) {
    content::scenery::CheckedFloorLook bridge;
    // The look names the deck but leaves its surface unset, so neither a top nor sides may appear.
    bridge.floor = 0;
    bridge.models = {model("doodads/bridge.mdx")};
    scenery.floors = {bridge};
    app.build(scenery);
    const std::vector<std::string> names = app.mesh_names();
    EXPECT_EQ(
        std::ranges::count_if(names, [](const std::string& n) { return n.starts_with("floor"); }),
        0);
    const Entity placed = app.named("doodads/bridge.mdx").at(0);
    // Unlike the models of an obstacle look, those of a floor look carry no obstacle number and do
    // not block the camera.
    EXPECT_FALSE(app.world().has<ObstacleVisual>(placed));
    EXPECT_FALSE(app.world().has<BlocksCamera>(placed));
}

}  // namespace obstacles_test
}  // namespace
}  // namespace vornhall::play::scenery
