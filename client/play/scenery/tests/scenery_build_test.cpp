/*
 * Checks what a whole scenery build leaves in the world: sun, fog, ambient light, clear colour,
 * ground, sky, lightmapped materials and the entity that owns the build's assets. Most tests
 * change a small flat scenery, build it in a headless app and look the results up by entity name.
 * A Match build sets the world's shared lighting, while a warm-up build must leave that alone and
 * hide what it spawns. The last tests call the piece and material helpers directly, without a full
 * build.
 */
#include "client/play/scenery/scenery.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/state.hpp"
#include "engine/app/testing.hpp"

#include "client/base/states.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/shared/warm_up_stage.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_build_test {

using namespace vornhall::ecs;
using testing::flat_scenery;
using testing::SceneryApp;
using testing::wide_tiles;

void expect_direction_near(glm::vec3 got, glm::vec3 want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Azimuth turns from east (+x) towards north (−z) and elevation rises from the horizon, both in
// degrees. The expected vector is the way the light travels, so it points away from the sun.
TEST(SunDirection, FollowsAzimuthAndElevationWithItsUpVectorOverhead) {
    struct Case {
        float azimuth;
        float elevation;
        // Given apart from the direction because a direction alone leaves the roll around it open;
        // an up vector parallel to the light could not settle it.
        glm::vec3 travels;
        /// Where the sun entity's +Y points: the up vector's part across the light.
        glm::vec3 up;
    };
    // At 85° the light travels along about (−0.087, −0.996, 0). Taking that direction's part out
    // of (0, 1, 0) and normalizing leaves (−0.996, 0.087, 0), the expected up vector.
    const std::vector<Case> cases = {
        // Overhead: straight down, turned with up (0, 0, −1).
        {0.0f, 90.0f, {0, -1, 0}, {0, 0, -1}},
        // Just below the switch (sin 85° < 0.999): up (0, 1, 0).
        {0.0f, 85.0f, {-std::cos(glm::radians(85.0f)), -std::sin(glm::radians(85.0f)), 0},
         {-std::sin(glm::radians(85.0f)), std::cos(glm::radians(85.0f)), 0}},
        // In the east on the horizon: the light travels west.
        {0.0f, 0.0f, {-1, 0, 0}, {0, 1, 0}},
        // In the north: the light travels south (+z).
        {90.0f, 0.0f, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "azimuth " << c.azimuth << ", elevation " << c.elevation);
        expect_direction_near(sun_direction(c.azimuth, c.elevation), c.travels);
        const transform::Transform placed = sun_transform(c.azimuth, c.elevation);
        EXPECT_EQ(placed.translation, glm::vec3(0.0f));
        EXPECT_EQ(placed.scale, glm::vec3(1.0f));
        // The light travels along the entity's −Z.
        expect_direction_near(placed.rotation * glm::vec3(0, 0, -1), c.travels);
        expect_direction_near(placed.rotation * glm::vec3(0, 1, 0), c.up);
    }
}

// GoogleTest makes a new fixture object for each test, so a test may change the scenery and the
// world without affecting the others.
class SceneryBuild : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    /// A lit scenery on one wide tile, 3 corners a side.
    content::scenery::CheckedScenery scenery = flat_scenery(wide_tiles(1), 3);
    SceneryApp app;
};

TEST_F(SceneryBuild, SpawnsTheSunWithTheEnginesShadowSettings) {
    scenery.lighting.sun = {.color = {1.0f, 0.5f, 0.25f},
                            .illuminance = 7000.0f,
                            .azimuth_degrees = 0.0f,
                            .elevation_degrees = 0.0f};
    for (const bool shadows : {true, false}) {
        // Each setting gets its own app, so that exactly one entity named "sun" is found.
        SceneryApp built;
        built.build(scenery, {.sun_shadows = shadows});
        const std::vector<Entity> suns = built.named("sun");
        ASSERT_EQ(suns.size(), 1u);
        World& world = built.world();
        EXPECT_TRUE(world.has<Sun>(suns[0]));
        EXPECT_TRUE(world.has<MatchScenery>(suns[0]));
        const auto* light = world.get<render::DirectionalLight>(suns[0]);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->shadows_enabled, shadows);
        EXPECT_EQ(light->shadow_distance, 60.0f);
        EXPECT_EQ(light->shadow_map_size, 4096);
        EXPECT_EQ(light->shadow_depth_bias, 0.02f);
        EXPECT_EQ(light->shadow_normal_bias, 1.8f);
        EXPECT_EQ(light->illuminance, 7000.0f);
        // The light's colour has three components and srgb_color gives four, so it is widened with
        // an alpha of 1 to compare.
        EXPECT_EQ(glm::vec4(light->color, 1.0f), render::srgb_color(1.0f, 0.5f, 0.25f));
        expect_direction_near(
            world.get<transform::Transform>(suns[0])->rotation * glm::vec3(0, 0, -1), {-1, 0, 0});
    }
}

TEST_F(SceneryBuild, PutsFogOnEveryFogCameraAndTheClearColourBehindIt) {
    World& world = app.world();
    // The cameras exist before the build and are handed over by entity. The third is left out of
    // the options, to show that a build touches only the cameras it is given.
    const Entity first = world.spawn(render::Camera{});
    const Entity second = world.spawn(render::Camera{});
    const Entity other = world.spawn(render::Camera{});
    scenery.lighting.fog = content::scenery::Fog{{0.8f, 0.84f, 0.9f}, 800.0f};
    scenery.lighting.ambient = {.color = {0.5f, 0.6f, 0.7f}, .brightness = 1100.0f};
    app.build(scenery, {.fog_cameras = {first, second}});
    for (const Entity camera : {first, second}) {
        const auto* fog = world.get<render::DistanceFog>(camera);
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(fog->falloff, render::FogFalloffKind::ExponentialSquared);
        // For a fog distance of 800 the density is about 0.00216. It is inversely proportional to
        // the distance: 400 would give twice as much.
        EXPECT_FLOAT_EQ(fog->density, std::sqrt(2.9957323f / (800.0f * 800.0f)));
        EXPECT_EQ(fog->color, render::srgb_color(0.8f, 0.84f, 0.9f));
        EXPECT_EQ(fog->directional_light_color, glm::vec4(0.0f));
        EXPECT_EQ(fog->directional_light_exponent, 8.0f);
    }
    EXPECT_FALSE(world.has<render::DistanceFog>(other));
    EXPECT_EQ(app.render().settings.clear_color, render::srgb_color(0.8f, 0.84f, 0.9f));
    const auto& ambient = world.resource<render::AmbientLight>();
    EXPECT_EQ(glm::vec4(ambient.color, 1.0f), render::srgb_color(0.5f, 0.6f, 0.7f));
    EXPECT_EQ(ambient.brightness, 1100.0f);

    // The next arena has no fog: the cameras and the clear colour keep what they have.
    const glm::vec4 clear = app.render().settings.clear_color;
    // The two cameras show different things: the fresh one that no fog is added, the first one
    // that its old fog is not removed.
    const Entity fresh = world.spawn(render::Camera{});
    content::scenery::CheckedScenery clear_day = scenery;
    clear_day.lighting.fog.reset();
    app.build(clear_day, {.fog_cameras = {first, fresh}});
    EXPECT_FALSE(world.has<render::DistanceFog>(fresh));
    EXPECT_EQ(world.get<render::DistanceFog>(first)->density,
              std::sqrt(2.9957323f / (800.0f * 800.0f)));
    EXPECT_EQ(app.render().settings.clear_color, clear);
}

TEST_F(SceneryBuild, AWarmUpBuildLeavesAmbientAndClearColourButBuildsAndHidesTheRest) {
    World& world = app.world();
    // A brightness set by hand, which the build would replace if it wrote the scenery's ambient
    // light.
    world.insert_resource(render::AmbientLight{.color = glm::vec3(0.1f), .brightness = 5.0f});
    const glm::vec4 clear = app.render().settings.clear_color;
    // The fog colour is what a Match build takes as clear colour, so without fog the clear colour
    // check below would prove nothing.
    scenery.lighting.fog = content::scenery::Fog{{0.8f, 0.84f, 0.9f}, 800.0f};
    scenery.sky = content::scenery::Sky{std::string(art::scenery_sky_path)};
    app.build(scenery, {.purpose = PiecePurpose::WarmUp, .sun_shadows = false});
    EXPECT_EQ(world.resource<render::AmbientLight>().brightness, 5.0f);
    EXPECT_EQ(app.render().settings.clear_color, clear);
    // Only entities with a mesh are listed, in spawn order. The sun has none, so it appears in the
    // loop below but not here.
    EXPECT_EQ(app.mesh_names(),
              (std::vector<std::string>{"ground layer 0 (full)", "sky", "horizon haze"}));
    for (const char* name : {"sun", "ground layer 0 (full)", "sky", "horizon haze"}) {
        SCOPED_TRACE(name);
        const std::vector<Entity> found = app.named(name);
        ASSERT_EQ(found.size(), 1u);
        // Without the MatchScenery mark, code that looks for the match's scenery does not find
        // warm-up pieces. They leave with the Town state instead.
        EXPECT_FALSE(world.has<MatchScenery>(found[0]));
        EXPECT_EQ(world.get<transform::Visibility>(found[0])->mode,
                  transform::Visibility::Mode::Hidden);
        EXPECT_EQ(*world.get<render::RenderLayers>(found[0]), render::RenderLayers::layer(7));
        EXPECT_EQ(world.get<DespawnOnExit<AppState>>(found[0])->value, AppState::Town);
    }
}

TEST_F(SceneryBuild, WarmUpPiecesAreTheStagesPiecesInTheirInitialState) {
    World& world = app.world();
    app.build(scenery, {.purpose = PiecePurpose::WarmUp});
    for (const char* name : {"sun", "ground layer 0 (full)"}) {
        // The assert stops the test before the next line dereferences a missing component.
        ASSERT_NE(world.get<warm_up::Piece>(app.named(name).at(0)), nullptr) << name;
        EXPECT_EQ(*world.get<warm_up::Piece>(app.named(name).at(0)), warm_up::Piece{});
    }
}

TEST_F(SceneryBuild, ReturnsTheLightmappedMaterialsWithTheLightingLevel) {
    // The fixture arena has a ground lightmap: the layer's material carries it.
    const BakedSurfaces baked = app.build(scenery);
    EXPECT_NEAR(baked.exposure, 3464.79f, 0.01f);
    EXPECT_EQ(baked.exposure_cut, 0.0f);
    EXPECT_FALSE(baked.flat);
    const Entity layer = app.named("ground layer 0 (full)").at(0);
    ASSERT_EQ(baked.materials.size(), 1u);
    // The result refers to the very material the ground layer shows, not to a copy, so a change
    // made through the returned handle shows on the ground.
    EXPECT_EQ(baked.materials[0], app.world().get<render::MeshMaterial3d>(layer)->material);
    EXPECT_TRUE(app.material_of(layer).lightmap.is_valid());
    EXPECT_EQ(app.material_of(layer).lightmap_exposure, baked.exposure);

    // Another arena has none: no material, the exposure still set.
    SceneryApp elsewhere;
    // The lightmap lookup goes by the map's name. The scenery is unchanged, so the exposure must
    // come out the same without any lightmap.
    elsewhere.map.name = "Nowhere";
    const BakedSurfaces unbaked = elsewhere.build(scenery);
    EXPECT_TRUE(unbaked.materials.empty());
    EXPECT_NEAR(unbaked.exposure, 3464.79f, 0.01f);
    EXPECT_FALSE(
        elsewhere.material_of(elsewhere.named("ground layer 0 (full)").at(0)).lightmap.is_valid());
}

TEST_F(SceneryBuild, ItsMeshesAndMaterialsGoWithTheWorld) {
    // The observer has to be registered before the despawn below, as it is what releases the
    // assets.
    app.world().add_observer(release_scenery_assets);
    app.build(scenery);
    const Entity layer = app.named("ground layer 0 (full)").at(0);
    // The handles are copied out while the layer can still be asked for them. Holding them does
    // not keep the assets: both lookups must give null once the owner is gone.
    const render::Handle<render::Mesh> mesh = app.world().get<render::Mesh3d>(layer)->mesh;
    const render::Handle<render::StandardMaterial> material =
        app.world().get<render::MeshMaterial3d>(layer)->material;
    const Entity keep = app.named("scenery assets").at(0);
    EXPECT_TRUE(app.world().has<DespawnOnExit<InWorld>>(keep));
    // Despawned by hand, standing in for the state exit that the DespawnOnExit component ties it
    // to.
    app.world().despawn(keep);
    EXPECT_EQ(app.render().meshes.get(mesh), nullptr);
    EXPECT_EQ(app.render().materials.get(material), nullptr);
}

TEST(PieceContext, SpawnsALitPieceWithOrWithoutItsLightmap) {
    SceneryApp app;
    ASSERT_TRUE(app.is_manifest_loaded);
    std::vector<Entity> pieces;
    app.with_context([&](PieceContext& context, Commands& cmds) {
        // Both pieces share the mesh but need a material each, because the lightmap is set on the
        // material and would otherwise show on the unlit piece too.
        const auto material = add_material(context, {});
        const auto mesh = add_mesh(context, render::make_plane(1.0f));
        pieces.push_back(spawn_lit_piece(context, cmds, "lit", mesh, material,
                                         {content::scenery::LightmapPieceKind::Ground, 0}));
        // The fixture has no lightmap for the edge wall's inner face.
        pieces.push_back(spawn_lit_piece(context, cmds, "unlit", mesh, add_material(context, {}),
                                         {content::scenery::LightmapPieceKind::WallInner, 0}));
    });
    // Only the piece with a lightmap enters the baked list. The other is still a full piece: it
    // blocks the camera and belongs to the match.
    ASSERT_EQ(app.last_baked.size(), 1u);
    World& world = app.world();
    EXPECT_EQ(app.last_baked[0], world.get<render::MeshMaterial3d>(pieces[0])->material);
    for (const Entity piece : pieces) {
        EXPECT_TRUE(world.has<BlocksCamera>(piece));
        EXPECT_TRUE(world.has<MatchScenery>(piece));
    }
    EXPECT_FALSE(app.material_of(pieces[1]).lightmap.is_valid());
}

TEST(PieceContext, SurfaceMaterialTakesItsTextureOnlyWhenTheManifestListsIt) {
    SceneryApp app;
    ASSERT_TRUE(app.is_manifest_loaded);
    content::scenery::Surface surface;
    surface.side_texture = std::string(art::scenery_narrow_atlas_path);
    surface.top_texture = "missing/top.dds";
    surface.tint = {0.5f, 0.5f, 0.5f};
    render::StandardMaterial side;
    render::StandardMaterial top;
    app.with_context([&](PieceContext& context, Commands&) {
        // The side's roughness, reflectance and ior below are the values expected with this flag
        // set.
        context.wet = true;
        // Copied out of the store, so the checks after the run do not depend on what happens to
        // the stored materials.
        side = *app.render().materials.get(surface_material(context, surface, SurfaceFace::Side));
        top = *app.render().materials.get(surface_material(context, surface, SurfaceFace::Top));
    });
    EXPECT_TRUE(side.base_color_texture.is_valid());
    EXPECT_FALSE(top.base_color_texture.is_valid());
    EXPECT_EQ(side.base_color, render::srgb_color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(side.perceptual_roughness, 0.95f);
    EXPECT_EQ(side.reflectance, 0.1f);
    EXPECT_EQ(side.ior, 0.5f);
    // The exposure comes from the context and is set although this material has no lightmap.
    EXPECT_EQ(side.lightmap_exposure, 3464.79f);
}

TEST(TintMaterial, ChangesAMaterialOnlyWhenItsColourDiffers) {
    render::AssetStore<render::StandardMaterial> materials;
    const auto material = materials.add({});
    const std::uint64_t before = materials.revision(material);
    // The new material is already white, so this tint must not raise the revision; the grey one
    // after it must.
    tint_material(materials, material, glm::vec4(1.0f));
    EXPECT_EQ(materials.revision(material), before);
    tint_material(materials, material, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_NE(materials.revision(material), before);
    EXPECT_EQ(materials.get(material)->base_color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // A default handle refers to no material. Nothing is checked afterwards: the test passes if
    // the call simply returns.
    tint_material(materials, render::Handle<render::StandardMaterial>{}, glm::vec4(0.0f));
}

}  // namespace scenery_build_test
}  // namespace
}  // namespace vornhall::play::scenery
