/*
 * Builds small flat sceneries, most of them in the fixture's SceneryApp, then reads the spawned
 * grass patches back from the world and checks their meshes, bounds and materials. A patch mesh is
 * a plain run of triangles, three vertices to a blade with the tip last, and the blades of one
 * tuft share a lightmap point, which is how tufts are told apart and counted. The corner list
 * decides where grass may grow: tile 1 is the grassy one and a test paints it on the corners it
 * needs before it builds. The generator tests need no app and call the attempt count directly.
 */
#include "client/play/scenery/grass.hpp"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::play::scenery {
namespace {
namespace grass_test {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using content::scenery::Grass;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

/// Tile 0 bare, tile 1 grassy with `density`; `corners` a side, every corner bare.
CheckedScenery grass_scenery(std::uint32_t corners, float density) {
    CheckedScenery scenery = flat_scenery(wide_tiles(2), corners);
    // The last value bounds the blade height: with 0.3 here, the tips are expected between 0.15
    // and 0.3 above their feet.
    scenery.tile_grass[1] = Grass{{0.3f, 0.6f, 0.2f}, density, 0.3f};
    return scenery;
}

/// One tuft of a patch: its root (the blades' shared lightmap point) and its blade count.
using Tufts = std::map<std::pair<float, float>, int>;

[[nodiscard]] Tufts tufts_of(const render::Mesh& mesh) {
    Tufts tufts;
    // Three vertices make one blade, so the step reads a single lightmap point per blade. The key
    // is compared exactly, so blades count as one tuft only if their points are equal to the last
    // bit.
    for (std::size_t i = 0; i < mesh.uv1.size(); i += 3) {
        ++tufts[{mesh.uv1[i].x, mesh.uv1[i].y}];
    }
    return tufts;
}

class GrassPatches : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test builds scenery without the
    // manifest.
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    /// Every tuft of every patch.
    [[nodiscard]] Tufts all_tufts(SceneryApp& built) {
        Tufts all;
        for (const Entity patch : built.named("grass")) {
            // Merging moves over only the roots not yet present, so a root that turned up in two
            // patches would count once, with the blade count of the first.
            all.merge(tufts_of(built.mesh_of(patch)));
        }
        return all;
    }

    SceneryApp app;
};

TEST(GrassAttempts, AreTheDensityOverTheCellRoundedByTheFirstDraw) {
    for (std::uint32_t cell = 0; cell < 50; ++cell) {
        SplitMix64 generator = grass_generator(cell, 7);
        // A cell of 2 m at 5 tufts per square metre gives 2 × 2 × 5 = 20 with no fraction, so the
        // draw can't change the result.
        EXPECT_EQ(grass_attempts(2.0f, 5.0f, generator), 20u);
        // Drawing advances a generator, so the expected draw is taken from a fresh one with the
        // same seed. At density 5.1 the count is 20.4: a first draw of 0.7 reaches 1.1 and gives
        // 21, one of 0.5 reaches 0.9 and gives 20.
        SplitMix64 again = grass_generator(cell, 7);
        const float first = splitmix_draw(again);
        SplitMix64 fraction = grass_generator(cell, 7);
        EXPECT_EQ(grass_attempts(2.0f, 5.1f, fraction), first + 0.4f >= 1.0f ? 21u : 20u);
    }
    SplitMix64 generator = grass_generator(0, 0);
    // A negative density must end at zero before it becomes an unsigned count, where it would wrap
    // to a huge number.
    EXPECT_EQ(grass_attempts(2.0f, -3.0f, generator), 0u);
    // The generator's first state: ((column << 32) | row) XOR the golden-ratio step.
    EXPECT_EQ(grass_generator(3, 5).state, ((std::uint64_t{3} << 32) | 5u) ^ 0x9E3779B97F4A7C15ULL);
}

TEST_F(GrassPatches, NoGrassyTileSpawnsNoPatchAndNoMaterial) {
    app.build(flat_scenery(wide_tiles(2), 9));
    EXPECT_TRUE(app.named("grass").empty());
    const Entity keep = app.named("scenery assets").at(0);
    // Only tile 0 is painted, so the ground needs one material; a grass material would show up as
    // a second.
    EXPECT_EQ(app.world().get<SceneryKeep>(keep)->materials.size(), 1u);
}

TEST_F(GrassPatches, ACellOfEvenGrassKeepsEveryAttemptAsATuftOfFourToSevenBlades) {
    CheckedScenery scenery = grass_scenery(2, 5.0f);
    // Two corners a side make a single 2 m cell, and with all four grassy no attempt is turned
    // down: 4 m² × 5 = 20 tufts.
    scenery.corners.assign(4, 1);
    app.build(scenery);
    const std::vector<Entity> patches = app.named("grass");
    ASSERT_FALSE(patches.empty());
    const Tufts tufts = all_tufts(app);
    EXPECT_EQ(tufts.size(), 20u);
    for (const auto& [root, blades] : tufts) {
        EXPECT_GE(blades, 4);
        EXPECT_LE(blades, 7);
    }
}

TEST_F(GrassPatches, OneGrassyCornerThinsTheCellAwayFromIt) {
    CheckedScenery scenery = grass_scenery(2, 50.0f);
    scenery.corners = {1, 0, 0, 0};  // only the south-west corner is grassy
    app.build(scenery);
    const Tufts tufts = all_tufts(app);
    // 200 attempts, of which about a quarter pick the grassy corner.
    EXPECT_GT(tufts.size(), 20u);
    EXPECT_LT(tufts.size(), 100u);
    float u = 0.0f;
    float w = 0.0f;
    for (const auto& [root, blades] : tufts) {
        // The lightmap point of a tuft in the 2 m cell from (−1, −1) is ((x + 1) / 2, (1 − y) / 2).
        u += root.first;
        // The second lightmap coordinate falls towards the north, so it is turned round to make
        // both sums grow away from the south-west corner.
        w += 1.0f - root.second;
    }
    // An even spread would average 0.5 along both axes; a lower mean shows that tufts gather near
    // the grassy corner.
    EXPECT_LT(u / static_cast<float>(tufts.size()), 0.45f);
    EXPECT_LT(w / static_cast<float>(tufts.size()), 0.45f);
}

TEST_F(GrassPatches, TuftsKeepAMetreFromEveryPool) {
    CheckedScenery scenery = grass_scenery(9, 8.0f);
    scenery.corners.assign(81, 1);
    content::scenery::CheckedPool pool;
    pool.basin.shape = content::make_circle({1.0f, 1.0f}, 1.5f);
    pool.basin.surface = -0.2f;
    pool.basin.depth = 1.0f;
    scenery.pools.push_back(pool);
    app.build(scenery);
    std::size_t roots = 0;
    for (const Entity patch : app.named("grass")) {
        const render::Mesh& mesh = app.mesh_of(patch);
        for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
            // The first two vertices are the ends of the blade's base, so their midpoint is where
            // it stands. World z is the negated scenery y, hence the sign change before the
            // distance is taken.
            const glm::vec3 foot = (mesh.positions[i] + mesh.positions[i + 1]) / 2.0f;
            // The distance is measured from a blade's foot, not from its tuft's root, so the metre
            // gets 7 cm of slack.
            EXPECT_GE(content::shape_distance(pool.basin.shape, {foot.x, -foot.z}), 1.0f - 0.07f);
            ++roots;
        }
    }
    // Without this count the test would also pass if no grass at all had been built.
    EXPECT_GT(roots, 0u);
}

TEST_F(GrassPatches, BladesCarryTheirHeightInTheTipsAlpha) {
    CheckedScenery scenery = grass_scenery(5, 4.0f);
    scenery.corners.assign(25, 1);
    app.build(scenery);
    for (const Entity patch : app.named("grass")) {
        const render::Mesh& mesh = app.mesh_of(patch);
        ASSERT_EQ(mesh.positions.size() % 3, 0u);
        // There is no index list: the vertices are drawn in stored order, three at a time.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(mesh.indices));
        for (std::size_t i = 0; i < mesh.positions.size(); i += 3) {
            EXPECT_EQ(mesh.colors[i].a, 2.0f);
            EXPECT_EQ(mesh.colors[i + 1].a, 2.0f);
            // Alpha holds 2 at the base and 2 plus the blade's height at the tip, so a blade 0.2 m
            // tall ends at 2.2. The height read back must match the one in the positions.
            const float h = mesh.colors[i + 2].a - 2.0f;
            EXPECT_GE(h, 0.15f - 1e-6f);
            EXPECT_LE(h, 0.3f + 1e-6f);
            EXPECT_NEAR(mesh.positions[i + 2].y - mesh.positions[i].y, h, 1e-5f);
            EXPECT_EQ(mesh.normals[i], glm::vec3(0, 1, 0));
            EXPECT_EQ(mesh.uv0[i], glm::vec2(0.0f));
        }
    }
}

TEST_F(GrassPatches, GroupBladesInEightMetreSquaresHiddenUntilTheGrassSystemShowsThem) {
    CheckedScenery scenery = grass_scenery(17, 1.0f);
    scenery.corners.assign(17 * 17, 1);
    const BakedSurfaces baked = app.build(scenery);
    const std::vector<Entity> patches = app.named("grass");
    World& world = app.world();
    std::set<std::pair<float, float>> squares;
    for (const Entity patch : patches) {
        const GrassPatch* bounds = world.get<GrassPatch>(patch);
        ASSERT_NE(bounds, nullptr);
        EXPECT_TRUE(bounds->managed);
        EXPECT_EQ(bounds->max - bounds->min, glm::vec2(8.0f));
        EXPECT_EQ(world.get<transform::Visibility>(patch)->mode,
                  transform::Visibility::Mode::Hidden);
        EXPECT_TRUE(world.has<render::NotShadowCaster>(patch));
        EXPECT_TRUE(world.has<MatchScenery>(patch));
        for (const glm::vec3 p : app.mesh_of(patch).positions) {
            // Roots lie in the square; a blade may lean or stand a few centimetres past it.
            EXPECT_GE(p.x, bounds->min.x - 0.3f);
            // The second component of the bounds is world z, not the scenery's northward y.
            EXPECT_LE(p.z, bounds->max.y + 0.3f);
        }
        squares.emplace(bounds->min.x, bounds->min.y);
    }
    // A 32 m square of ground from −16 to 16 in x and z: 4 × 4 patches.
    EXPECT_EQ(squares.size(), 16u);
    // Sixteen different squares and sixteen patches together mean that no square has two patches.
    EXPECT_EQ(patches.size(), 16u);
    // One grass material for every patch, lit by the ground's lightmap.
    const render::Handle<render::StandardMaterial> material =
        world.get<render::MeshMaterial3d>(patches[0])->material;
    EXPECT_NE(std::ranges::find(baked.materials, material), baked.materials.end());
    const render::StandardMaterial& grass = app.material_of(patches[0]);
    EXPECT_TRUE(grass.lightmap.is_valid());
    // A blade is one flat triangle, so with back faces culled it would vanish when seen from
    // behind.
    EXPECT_EQ(grass.cull_mode, render::CullMode::None);
    EXPECT_EQ(grass.base_color, glm::vec4(1.0f));

    SceneryApp stage;
    // A warm-up build still spawns the patches but leaves them unmanaged.
    stage.build(scenery, {.purpose = PiecePurpose::WarmUp});
    const Entity staged = stage.named("grass").at(0);
    EXPECT_FALSE(stage.world().get<GrassPatch>(staged)->managed);
}

TEST_F(GrassPatches, TwoBuildsGiveTheSamePatchesBladeForBlade) {
    CheckedScenery scenery = grass_scenery(9, 3.0f);
    // With nine corners a line, every second index paints a chequerboard. Each cell then has two
    // grassy and two bare corners, so the choice of tufts is repeated too, not just their places.
    for (std::size_t i = 0; i < scenery.corners.size(); i += 2) {
        scenery.corners[i] = 1;
    }
    app.build(scenery);
    SceneryApp again;
    again.build(scenery);
    const std::vector<Entity> first = app.named("grass");
    const std::vector<Entity> second = again.named("grass");
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(app.mesh_of(first[i]).positions, again.mesh_of(second[i]).positions);
        EXPECT_EQ(app.mesh_of(first[i]).colors, again.mesh_of(second[i]).colors);
        EXPECT_EQ(*app.world().get<GrassPatch>(first[i]),
                  *again.world().get<GrassPatch>(second[i]));
    }
}

}  // namespace grass_test
}  // namespace
}  // namespace vornhall::play::scenery
