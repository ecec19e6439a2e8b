/*
 * Checks the wall and ceiling code on two levels: bare vertex data first, then spawned entities.
 * The mesh tests call the building functions directly with small shapes whose corners and texture
 * coordinates can be worked out by hand, and pass the results to expect_facing_their_normals,
 * since a wrongly wound triangle would not show in the counts. The WallPieces tests change a flat
 * scenery, run app.build on it and look the pieces up by name, so the scenery's fields must be set
 * before app.build.
 */
#include "client/play/scenery/walls.hpp"

#include <algorithm>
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
namespace walls_test {

using namespace vornhall::ecs;
using content::Vec2;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

constexpr float wall_tolerance = 1e-4f;

/// Every triangle of `lit` turns counter-clockwise about its corners' normal.
void expect_facing_their_normals(const LitMesh& lit) {
    for (std::size_t t = 0; t + 2 < lit.indices.size(); t += 3) {
        const glm::vec3 a = lit.positions[lit.indices[t]];
        const glm::vec3 b = lit.positions[lit.indices[t + 1]];
        const glm::vec3 c = lit.positions[lit.indices[t + 2]];
        // One corner's normal stands for the triangle: the builders give the corners of a quad or
        // fan the same normal.
        const glm::vec3 normal = lit.normals[lit.indices[t]];
        // An edge without length gets a zero normal, and the dot product could then not be above
        // zero whatever the winding.
        if (glm::length(normal) == 0.0f) {
            continue;
        }
        // The cross product points to the side from which a, b, c run counter-clockwise, so a
        // positive dot product means the normal is on that side. A triangle without area gives 0
        // and fails.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), normal), 0.0f) << "triangle " << t / 3;
    }
}

TEST(EdgeWall, OpeningsDropTheSegmentsWhoseMiddlesLieInside) {
    // There are 192 segments of 1.875°, so segment i has its middle at (i + 0.5) × 1.875°. The
    // first opening takes middles between 82° and 98°: segment 43 at 81.5625° stays, 44 at
    // 83.4375° to 51 at 96.5625° go, and 52 at 98.4375° stays.
    const std::vector<content::scenery::Opening> openings = {{90.0f, 16.0f}, {270.0f, 16.0f}};
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < edge_wall_segments; ++i) {
        if (is_segment_open(i, openings)) {
            open.push_back(i);
        }
    }
    std::vector<std::size_t> expected;
    for (std::size_t i = 44; i <= 51; ++i) {
        expected.push_back(i);
    }
    // Half a turn is 96 segments, so the opening at 270° drops the same eight shifted by 96: 44 +
    // 96 = 140 to 51 + 96 = 147.
    for (std::size_t i = 140; i <= 147; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(open, expected);
    // A middle exactly half a width from the opening keeps its segment: segment 0's middle
    // lies at 0.9375°.
    const std::vector<content::scenery::Opening> touching = {{0.9375f + 1.0f, 2.0f}};
    EXPECT_FALSE(is_segment_open(0, touching));
    // The shorter way from 359° to segment 0's middle leads across 0° and is 1.9375°, just under
    // the half width of 2°; a plain difference would be 358.0625° and leave the segment closed.
    const std::vector<content::scenery::Opening> wrapping = {{359.0f, 4.0f}};
    EXPECT_TRUE(is_segment_open(0, wrapping));

    content::scenery::Wall wall{.radius = 30.0f, .thickness = 2.0f, .height = 5.0f};
    wall.surface.side_repeat = {46.552f, 1.0f};
    const EdgeWallMeshes meshes = edge_wall_meshes(wall, openings);
    for (const LitMesh* mesh : {&meshes.inside, &meshes.outside, &meshes.top}) {
        EXPECT_EQ(mesh->indices.size(), 176u * 6);
        expect_facing_their_normals(*mesh);
    }
    const EdgeWallMeshes closed = edge_wall_meshes(wall, {});
    EXPECT_EQ(closed.inside.indices.size(), 192u * 6);
    const auto [low_u, high_u] =
        std::ranges::minmax(closed.inside.uv0, {}, [](glm::vec2 uv) { return uv.x; });
    // The coordinates follow the segment's number, so they start at 0 and the last segment ends at
    // 192 / 192 of the repeat instead of wrapping back to 0.
    EXPECT_EQ(low_u.x, 0.0f);
    EXPECT_NEAR(high_u.x, 46.552f, 1e-5f);
    const auto [low_l, high_l] =
        std::ranges::minmax(closed.inside.uv1, {}, [](glm::vec2 uv) { return uv.x; });
    EXPECT_EQ(low_l.x, 0.0f);
    EXPECT_EQ(high_l.x, 1.0f);
    // The inside faces the centre.
    EXPECT_NEAR(closed.inside.normals[0].x, -1.0f, 1e-3f);
}

TEST(WallRun, AStraightRunMeetsItsCapsWhichFaceOutward) {
    content::scenery::WallRun run{.points = {{0, 0}, {10, 0}}, .thickness = 1.0f, .height = 6.0f};
    run.surface.side_repeat = {3.0f, 2.0f};
    const WallRunMeshes meshes = wall_run_meshes(run, std::nullopt, std::nullopt);
    // Left face plus two caps.
    ASSERT_EQ(meshes.left.positions.size(), 12u);
    ASSERT_EQ(meshes.right.positions.size(), 4u);
    ASSERT_EQ(meshes.top.positions.size(), 4u);
    for (const LitMesh* mesh : {&meshes.left, &meshes.right, &meshes.top}) {
        expect_facing_their_normals(*mesh);
    }
    // The left face is the north one; it starts at the run's far end.
    EXPECT_NEAR(glm::distance(meshes.left.normals[0], glm::vec3(0, 0, -1)), 0.0f, wall_tolerance);
    EXPECT_NEAR(glm::distance(meshes.left.positions[0], glm::vec3(10, 0, -0.5f)), 0.0f,
                wall_tolerance);
    EXPECT_NEAR(meshes.left.uv0[0].x, 3.0f, wall_tolerance);
    EXPECT_NEAR(meshes.left.uv0[0].y, 2.0f, wall_tolerance);
    EXPECT_NEAR(glm::distance(meshes.right.normals[0], glm::vec3(0, 0, 1)), 0.0f, wall_tolerance);
    // The caps: west then east, their corners on the faces' ends, spanning rx × 1 / 10.
    const std::array<glm::vec3, 2> outward = {glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0)};
    for (std::size_t cap = 0; cap < 2; ++cap) {
        SCOPED_TRACE(cap);
        // Vertices 0 to 3 are the single segment's left face, so the start cap begins at 4 and the
        // end cap at 8.
        const std::size_t first = 4 + cap * 4;
        EXPECT_NEAR(glm::distance(meshes.left.normals[first], outward[cap]), 0.0f, wall_tolerance);
        float low = 1e9f;
        float high = -1e9f;
        for (std::size_t i = first; i < first + 4; ++i) {
            EXPECT_NEAR(std::fabs(meshes.left.positions[i].x), cap == 0 ? 0.0f : 10.0f,
                        wall_tolerance);
            EXPECT_NEAR(std::fabs(meshes.left.positions[i].z), 0.5f, wall_tolerance);
            // A cap has one lightmap column for its whole width, the one at its end of the run.
            EXPECT_EQ(meshes.left.uv1[i].x, cap == 0 ? 0.0f : 1.0f);
            low = std::min(low, meshes.left.uv0[i].x);
            high = std::max(high, meshes.left.uv0[i].x);
        }
        EXPECT_NEAR(high - low, 3.0f / 10.0f, wall_tolerance);
    }
}

TEST(WallRun, ATiledTopCutsEachSegmentIntoCells) {
    const TileRect tile{0.1f, 0.2f, 0.3f, 0.4f};
    content::scenery::WallRun run{.points = {{0, 0}, {4.1f, 0}, {4.1f, 1.0f}},
                                  .thickness = 1.0f,
                                  .height = 3.0f};
    // The cell count is the length times 0.5, rounded, and at least one: 4.1 m gives 2.05 and so
    // 2, while the 1 m segment and the 1 m thickness give 0.5, which std::round takes up to 1.
    const WallRunMeshes meshes = wall_run_meshes(run, std::nullopt, tile);
    // The 4.1 m segment: 2 × 1 cells; the 1 m one: 1 × 1.
    EXPECT_EQ(meshes.top.positions.size(), (2u + 1u) * 4);
    expect_facing_their_normals(meshes.top);
    for (const glm::vec2 uv : meshes.top.uv0) {
        // Each cell shows the whole tile, so a corner's u is one of the tile's two edges and
        // nothing between or beyond them.
        EXPECT_TRUE(uv.x == tile.min_u || uv.x == tile.max_u);
    }
}

TEST(Ceiling, AnUntexturedSquareIsOneSlab) {
    content::scenery::Ceiling ceiling{.outline = {{0, 0}, {6, 0}, {6, 6}, {0, 6}}, .height = 4.0f};
    const LitMesh slab = ceiling_slab(ceiling, std::nullopt);
    // Underside and top fans of two triangles, four side quads.
    EXPECT_EQ(slab.indices.size(), (2u + 2u + 8u) * 3);
    const auto [low, high] =
        std::ranges::minmax(slab.positions, {}, [](glm::vec3 p) { return p.y; });
    EXPECT_EQ(low.y, 4.0f);
    EXPECT_NEAR(high.y, 4.4f, 1e-6f);
    float side_u = 0.0f;
    // The first eight vertices are the four-cornered underside and top; the sides follow from 8. A
    // 6 m side at one repeat per 4 m ends at u = 1.5.
    for (std::size_t i = 8; i < slab.uv0.size(); ++i) {
        side_u = std::max(side_u, slab.uv0[i].x);
    }
    EXPECT_NEAR(side_u, 1.5f, 1e-6f);
    expect_facing_their_normals(slab);
    for (const glm::vec2 uv : slab.uv1) {
        EXPECT_EQ(uv, glm::vec2(0.0f));
    }
}

class WallPieces : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no WallPieces test builds
    // scenery without the manifest.
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 3);
    SceneryApp app;
};

TEST_F(WallPieces, RunsCeilingsAndModelsAreSpawnedWithTheirMarks) {
    content::scenery::WallRun run{.points = {{0, 0}, {10, 0}}, .thickness = 1.0f, .height = 4.0f};
    run.surface.top_texture = std::string(art::scenery_narrow_atlas_path);
    content::scenery::WallRun enclosure{.points = {{20, 0}, {24, 0}, {24, 4}, {20, 4}, {20, 0}},
                                        .thickness = 1.0f,
                                        .height = 3.0f};
    scenery.walls = {run, enclosure};
    scenery.ceilings = {content::scenery::Ceiling{
        .outline = {{19.5f, -0.5f}, {24.5f, -0.5f}, {24.5f, 4.5f}, {19.5f, 4.5f}},
        .height = 3.0f,
        .texture = std::string(art::scenery_narrow_atlas_path)}};
    content::scenery::Placement gate_model;
    gate_model.model = "doodads/gate.mdx";
    scenery.gates = {{.model = gate_model, .open_sequence = "death", .gate = 0}};
    content::scenery::Placement lever;
    lever.model = "doodads/lever.mdx";
    lever.elevation = 0.5f;
    // Team 300 does not fit the 8-bit team of ReadyButton; the check below expects it back as 255.
    scenery.ready_buttons = {
        {.model = lever, .press_sequence = "death", .team = 300, .point = {3, 4}}};
    content::scenery::Placement prop;
    prop.model = "doodads/crate.mdx";
    scenery.props = {prop};
    app.build(scenery);
    World& world = app.world();
    const std::vector<std::string> names = app.mesh_names();
    const std::vector<std::string> expected = {"wall run 0, left",  "wall run 0, right",
                                               "wall run 0, top",   "wall run 1, left",
                                               "wall run 1, right", "wall run 1, top",
                                               "ceiling 0"};
    const auto first = std::ranges::find(names, "wall run 0, left");
    ASSERT_NE(first, names.end());
    EXPECT_EQ(std::vector<std::string>(first, first + 7), expected);
    for (const std::string& name : expected) {
        EXPECT_TRUE(world.has<BlocksCamera>(app.named(name).at(0))) << name;
    }
    const Entity ceiling = app.named("ceiling 0").at(0);
    EXPECT_TRUE(world.has<Roof>(ceiling));
    EXPECT_NE(app.material_of(ceiling).base_color_texture, render::Handle<render::Image>{});
    EXPECT_EQ(app.material_of(ceiling).base_color, glm::vec4(1.0f));

    const Entity gate = app.named("doodads/gate.mdx").at(0);
    EXPECT_EQ(*world.get<GateModel>(gate), (GateModel{"death", false}));
    EXPECT_FALSE(world.has<BlocksCamera>(gate));
    EXPECT_FALSE(world.get<wc3::Wc3Animation>(gate)->repeat);
    const Entity button = app.named("doodads/lever.mdx").at(0);
    EXPECT_EQ(*world.get<ReadyButton>(button), (ReadyButton{"death", {3, 4}, 0.5f, 255}));
    EXPECT_FALSE(world.has<BlocksCamera>(button));
    const Entity crate = app.named("doodads/crate.mdx").at(0);
    EXPECT_TRUE(world.has<BlocksCamera>(crate));
    EXPECT_TRUE(world.get<wc3::Wc3Animation>(crate)->repeat);
    // The indices stand for the spawn order, which holds spawn_placed_models to gates, then
    // buttons, then props.
    EXPECT_LT(gate.index, button.index);
    EXPECT_LT(button.index, crate.index);
}

TEST_F(WallPieces, TheEdgeWallSpawnsItsThreeFacesWithTheirLightmapPieces) {
    content::scenery::Wall wall{.radius = 20.0f, .thickness = 1.0f, .height = 4.0f};
    scenery.edge_wall = wall;
    scenery.openings = {{90.0f, 16.0f}};
    app.build(scenery);
    for (const char* name : {"edge wall, inside", "edge wall, outside", "edge wall top"}) {
        SCOPED_TRACE(name);
        const Entity piece = app.named(name).at(0);
        EXPECT_TRUE(app.world().has<BlocksCamera>(piece));
        // One 16° opening drops eight of the 192 segments, which leaves 184 quads of six indices
        // for each face.
        EXPECT_EQ(render::draw_count(app.mesh_of(piece)), 184u * 6);
    }
}

}  // namespace walls_test
}  // namespace
}  // namespace vornhall::play::scenery
