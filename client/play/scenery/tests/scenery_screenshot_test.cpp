// An arena's ground, sky and light drawn for real under a display, as a player standing at
// its south edge sees them: grass painted over the west third of a rock square with a blended
// border, a red ground decal on that border, two raised slabs on the east side (the north one
// wet, the south one dry) with the sun's shadows, and the sky dome with its horizon haze in a
// fog that sets the clear colour. The camera has no tone curve, so the unlit haze shows the
// clear colour exactly. Compared with a reference picture, and kept as
// "scenery_ground_screen.png" in the working folder for a look.

#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/scenery/ground_layers.hpp"
#include "client/play/scenery/mesh_helpers.hpp"
#include "client/play/scenery/sky.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/scenery/tests/scenery_picture.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_screenshot_test {

using namespace vornhall::ecs;
using testing::flat_scenery;
using testing::Picture;
using testing::SceneryApp;
using testing::spawn_picture_camera;

constexpr glm::ivec2 scenery_screen_size{960, 540};
const glm::vec3 scenery_eye{0.0f, 5.5f, 13.0f};

/// Rock with grass on every corner west of x = −2, a sky and fog.
content::scenery::CheckedScenery painted_arena() {
    content::scenery::CheckedScenery scenery = flat_scenery(
        {std::string(art::scenery_narrow_atlas_path), std::string(art::scenery_wide_atlas_path)},
        9);
    for (std::uint32_t line = 0; line < 9; ++line) {
        for (std::uint32_t column = 0; column <= 3; ++column) {
            scenery.corners[line * 9 + column] = 1;
        }
    }
    scenery.variations = 0.3f;
    scenery.sky = content::scenery::Sky{std::string(art::scenery_sky_path)};
    scenery.lighting.fog = content::scenery::Fog{{0.42f, 0.47f, 0.55f}, 160.0f};
    return scenery;
}

/// A slab 0.3 m high over the arena square from `min` to `max`, its top wet or dry.
void spawn_slab(PieceContext& context, Commands& cmds, content::Vec2 min, content::Vec2 max,
                bool wet, const char* name) {
    content::scenery::Surface surface;
    surface.top_texture = std::string(art::scenery_narrow_atlas_path);
    context.wet = wet;
    const render::Handle<render::StandardMaterial> top =
        surface_material(context, surface, SurfaceFace::Top);
    FacetMesh facets;
    const std::vector<content::Vec2> square = {min, {max.x, min.y}, max, {min.x, max.y}};
    // NOTE: a terrain atlas shows its whole tile once per 2 m cell.
    add_polygon_cap(facets, square, 0.3f, atlas_tile(tile_atlas(256, 256), 3, 3),
                    glm::vec3((min.x + max.x) / 2, 0.0f, -(min.y + max.y) / 2));
    cmds.spawn(Name{name}, render::Mesh3d{add_mesh(context, finish_facets(std::move(facets)))},
               render::MeshMaterial3d{top});
}

TEST(SceneryScreenshot, GroundSkyHazeAndAWetPatchMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    SceneryApp app(true);
    ASSERT_TRUE(app.is_manifest_loaded);
    // NOTE: without a tone curve the unlit haze shows the clear colour exactly.
    const Entity viewer = spawn_picture_camera(app, scenery_eye, glm::vec3(0.0f, 2.6f, 0.0f));
    SceneryOptions options;
    options.fog_cameras.push_back(viewer);
    const content::scenery::CheckedScenery arena = painted_arena();
    app.build(arena, options);
    app.with_context([&](PieceContext& context, Commands& cmds) {
        spawn_slab(context, cmds, {2.5f, 1.0f}, {6.5f, 5.0f}, true, "wet slab");
        spawn_slab(context, cmds, {2.5f, -5.0f}, {6.5f, -1.0f}, false, "dry slab");
        // A spell decal lying on the grass border, below the lifted transitions.
        render::StandardMaterial decal;
        decal.base_color = glm::vec4(0.9f, 0.05f, 0.05f, 0.85f);
        decal.unlit = true;
        decal.alpha_mode.kind = render::AlphaModeKind::Blend;
        render::Mesh square = render::make_plane(1.0f);
        cmds.spawn(Name{"decal"}, render::Mesh3d{add_mesh(context, std::move(square))},
                   render::MeshMaterial3d{add_material(context, decal)},
                   transform::Transform::from_xyz(-1.6f, 0.0005f, 3.0f));
    });
    app.follow_sky();
    World& world = app.world();
    ASSERT_TRUE(app.settle_textures());
    app.model.frame();
    Picture picture(scenery_screen_size, "scenery test");
    ASSERT_TRUE(picture.is_open()) << picture.why();
    render::Renderer& renderer = picture.renderer();

    render::RenderWorld& pixels = app.render();
    const render::Image actual = picture.draw(pixels, "scenery_ground_screen.png");
    const auto project = [&](glm::vec3 p) { return picture.project(pixels, p); };
    const auto box_at = [&](glm::vec3 p, int half) {
        return client::test::mean_rgb_around(actual, project(p), half);
    };
    // The grass border blends: between the pure grass and the pure rock.
    const glm::vec3 grass = box_at({-5.0f, 0.0f, 0.0f}, 6);
    const glm::vec3 rock = box_at({1.0f, 0.0f, 0.0f}, 6);
    const glm::vec3 border = box_at({-1.0f, 0.0f, -5.0f}, 4);
    const auto greenness = [](glm::vec3 c) { return c.g / (c.r + c.b + 1.0f); };
    EXPECT_GT(greenness(grass), greenness(rock));
    EXPECT_GT(greenness(border), greenness(rock));
    EXPECT_LT(greenness(border), greenness(grass));
    // The decal lies over the lifted transitions: the underlays go first.
    const glm::vec3 decal = box_at({-1.6f, 0.0f, 3.0f}, 3);
    EXPECT_GT(decal.r, 1.5f * decal.g);
    // Level wet faces are darker than dry ones: the wet slab seen from above, then dried.
    const glm::vec3 wet_slab{4.5f, 0.3f, -3.0f};
    const Entity slab = app.named("wet slab").at(0);
    render::Camera& view = pixels.cameras[0];
    const glm::mat4 player_view = view.transform;
    view.transform = render::look_at(wet_slab + glm::vec3(0.0f, 8.0f, 0.5f), wet_slab);
    const glm::ivec2 middle = scenery_screen_size / 2;
    const float wet =
        glm::dot(client::test::mean_rgb(client::test::draw(renderer, pixels, scenery_screen_size),
                                        middle - 40, middle + 40),
                 glm::vec3(1.0f));
    pixels.materials.get_mut(world.get<render::MeshMaterial3d>(slab)->material)->ior = 1.5f;
    const float dry =
        glm::dot(client::test::mean_rgb(client::test::draw(renderer, pixels, scenery_screen_size),
                                        middle - 40, middle + 40),
                 glm::vec3(1.0f));
    EXPECT_LT(wet, dry);
    view.transform = player_view;
    // Just below the horizon, past the ground, the haze shows the clear colour.
    const glm::ivec2 horizon = project(scenery_eye + glm::vec3(0.0f, 0.0f, -300.0f));
    const glm::vec3 below =
        client::test::mean_rgb(actual, horizon + glm::ivec2(-20, 6), horizon + glm::ivec2(20, 10));
    const glm::vec3 above = client::test::mean_rgb(actual, horizon + glm::ivec2(-20, -90),
                                                   horizon + glm::ivec2(20, -80));
    const glm::vec4 clear = pixels.settings.clear_color;
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(below[c], client::test::srgb_byte(clear[c]), 3.0f) << "channel " << c;
    }
    EXPECT_GT(glm::length(above - below), 8.0f);
    EXPECT_TRUE(vornhall::test::matches_reference(
        actual, "client/play/scenery/tests/data/scenery_ground.png", 8));
}

}  // namespace scenery_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
