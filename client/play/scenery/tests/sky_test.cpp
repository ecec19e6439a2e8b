/*
 * Checks the sky dome and the horizon haze, first as bare meshes and then as the entities a
 * scenery build spawns. Both meshes are stacks of rings around the viewer, and the mesh tests pick
 * vertices by ring and step through at(). The Sky tests build a flat scenery with no sky, with a
 * missing texture and with a real one, then read the meshes, components and materials that result.
 */
#include "client/play/scenery/sky.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/app/testing.hpp"

#include "client/base/underlay/underlay.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"

namespace vornhall::play::scenery {
namespace {
namespace sky_test {

using namespace vornhall::ecs;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

/// Vertex k of ring `ring` of a mesh of 65-vertex rings.
[[nodiscard]] std::size_t at(std::size_t ring, std::size_t k) { return ring * 65 + k; }

TEST(SkyDomeMesh, MapsTheImageAroundTheViewerWithTheHorizonAcrossItsMiddle) {
    const render::Mesh dome = sky_dome_mesh();
    // A ring has 64 steps but 65 vertices, since the last repeats the first to close the seam. The
    // 24 bands between 25 rings give 24 * 64 * 6 = 9216 indices.
    ASSERT_EQ(dome.positions.size(), 25u * 65u);
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(dome.indices).size(), 9216u);
    EXPECT_TRUE(dome.normals.empty());
    for (std::size_t k = 0; k < 65; ++k) {
        EXPECT_FLOAT_EQ(dome.uv0[at(6, k)].y, 0.5f) << "horizon, vertex " << k;
        EXPECT_EQ(dome.uv0[at(0, k)].y, 1.0f) << "-60°, vertex " << k;
        // The image is used up by ring 19. From there to the zenith v stays at 0, so its top row
        // is drawn out over the rest of the dome.
        for (std::size_t ring = 19; ring < 25; ++ring) {
            EXPECT_EQ(dome.uv0[at(ring, k)].y, 0.0f) << "ring " << ring << ", vertex " << k;
        }
        // The top ring collapses onto the zenith.
        EXPECT_LT(glm::length(dome.positions[at(24, k)] - glm::vec3(0, 450, 0)), 0.01f);
        EXPECT_NEAR(glm::length(dome.positions[at(10, k)]), 450.0f, 0.01f);
    }
    struct Case {
        std::size_t k;
        float u;
    };
    // One image width spans 16 of the 64 steps: u falls from 0.9999 at vertex 0 through 0.49995 at
    // vertex 8 to 0.0001 at vertex 16, never quite touching either edge. Vertices 0 and 64 need
    // the same u as well as the same place, or the seam would show.
    for (const Case c :
         {Case{0, 0.9999f}, Case{64, 0.9999f}, Case{8, 0.49995f}, Case{16, 0.0001f}}) {
        EXPECT_NEAR(dome.uv0[at(6, c.k)].x, c.u, 2e-6f) << "vertex " << c.k;
    }
    EXPECT_LT(glm::length(dome.positions[at(6, 0)] - dome.positions[at(6, 64)]), 0.001f);
}

TEST(HorizonHazeMesh, IsOpaqueToTheHorizonAndClearFromTwelveDegrees) {
    const render::Mesh haze = horizon_haze_mesh();
    ASSERT_EQ(haze.positions.size(), 7u * 65u);
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(haze.indices).size(), 2304u);
    EXPECT_TRUE(haze.uv0.empty());
    // One alpha per ring from the bottom up. Ring 1 is the horizon, so the haze is opaque there
    // and below, then thins out to nothing at ring 6. The vertices stay white and carry just the
    // fade.
    const std::vector<float> alphas = {1.0f, 1.0f, 0.8f, 0.55f, 0.3f, 0.1f, 0.0f};
    for (std::size_t ring = 0; ring < alphas.size(); ++ring) {
        for (std::size_t k = 0; k < 65; ++k) {
            EXPECT_EQ(haze.colors[at(ring, k)], glm::vec4(1, 1, 1, alphas[ring])) << ring;
        }
    }
    // The radius of 405 keeps the haze inside the dome's 450, so it lies in front of the sky.
    EXPECT_NEAR(glm::length(haze.positions[at(3, 5)]), 405.0f, 0.01f);
    // The haze's ring at the horizon starts at +x, the dome's 45° round toward +z.
    EXPECT_NEAR(haze.positions[at(1, 0)].x, 405.0f, 0.01f);
}

class Sky : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }
    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 2);
    SceneryApp app;
};

TEST_F(Sky, NoSkyOrAMissingTextureSpawnsNeitherDomeNorHaze) {
    // Built before the sky is set below, so this app covers the scenery without one. The log
    // capture starts after this build and counts the message of the second build alone.
    app.build(scenery);
    SceneryApp missing;
    scenery.sky = content::scenery::Sky{"missing/sky.dds"};
    LogCapture log;
    missing.build(scenery);
    EXPECT_EQ(log.count("the sky's texture missing/sky.dds isn't in the assets"), 1);
    for (SceneryApp* built : {&app, &missing}) {
        // The ground being the one mesh left shows that a missing texture drops the haze along
        // with the dome, and that the rest of the scenery is still built.
        EXPECT_EQ(built->mesh_names(), (std::vector<std::string>{"ground layer 0 (full)"}));
    }
}

TEST_F(Sky, SpawnsAnUnlitDomeAndABlendedHazeInTheUnderlay) {
    scenery.sky = content::scenery::Sky{std::string(art::scenery_sky_path), {0.45f, 0.55f, 0.7f}};
    app.build(scenery);
    World& world = app.world();
    const Entity dome = app.named("sky").at(0);
    const auto* sky = world.get<SkyDome>(dome);
    ASSERT_NE(sky, nullptr);
    // The component holds the same material the dome is drawn with, so a new tint written through
    // it shows on the dome.
    EXPECT_EQ(sky->material, world.get<render::MeshMaterial3d>(dome)->material);
    EXPECT_EQ(sky->tint, glm::vec3(0.45f, 0.55f, 0.7f));
    EXPECT_EQ(sky->daylight_tint, glm::vec3(1.0f));
    const render::StandardMaterial& dome_material = app.material_of(dome);
    // The component keeps the tint as the scenery gives it, while the material gets it converted
    // by srgb_color. Mixing the two up would change the sky's brightness.
    EXPECT_EQ(dome_material.base_color, render::srgb_color(0.45f, 0.55f, 0.7f));
    EXPECT_TRUE(dome_material.base_color_texture.is_valid());
    EXPECT_TRUE(dome_material.unlit);
    EXPECT_FALSE(dome_material.fog_enabled);
    // The viewer stands inside the dome, where culling could remove the faces being looked at. The
    // haze needs the same setting.
    EXPECT_EQ(dome_material.cull_mode, render::CullMode::None);
    EXPECT_EQ(dome_material.alpha_mode.kind, render::AlphaModeKind::Opaque);

    const Entity haze = app.named("horizon haze").at(0);
    EXPECT_EQ(world.get<HorizonHaze>(haze)->material,
              world.get<render::MeshMaterial3d>(haze)->material);
    EXPECT_EQ(world.get<base::Underlay>(haze)->order, 0);
    const render::StandardMaterial& haze_material = app.material_of(haze);
    EXPECT_EQ(haze_material.base_color, glm::vec4(0, 0, 0, 1));
    EXPECT_FALSE(haze_material.base_color_texture.is_valid());
    EXPECT_TRUE(haze_material.unlit);
    EXPECT_FALSE(haze_material.fog_enabled);
    EXPECT_EQ(haze_material.cull_mode, render::CullMode::None);
    // The dome is opaque and the haze blends over it, which lets the ring alphas fade it into the
    // sky.
    EXPECT_EQ(haze_material.alpha_mode.kind, render::AlphaModeKind::Blend);
    for (const Entity e : {dome, haze}) {
        EXPECT_TRUE(world.has<render::NotShadowCaster>(e));
        EXPECT_TRUE(world.has<render::NotShadowReceiver>(e));
        EXPECT_TRUE(world.has<MatchScenery>(e));
        EXPECT_FALSE(world.has<BlocksCamera>(e));
        EXPECT_EQ(*world.get<transform::Transform>(e), transform::Transform{});
    }
}

}  // namespace sky_test
}  // namespace
}  // namespace vornhall::play::scenery
