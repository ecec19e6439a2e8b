// A fixture arena's solid pieces drawn for real under a display, seen from its south side: a
// dressed pillar (rock sides and top), the round edge wall with openings to the north and
// south, a wall run, a leaning spike and a light shaft with its glow, in the sun. Compared
// with a reference picture, and kept as "scenery_pieces_screen.png" in the working folder.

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

#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/scenery/tests/scenery_picture.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_pieces_screenshot_test {

using namespace vornhall::ecs;
using testing::flat_scenery;
using testing::Picture;
using testing::SceneryApp;
using testing::spawn_picture_camera;

constexpr glm::ivec2 pieces_screen_size{960, 540};
const glm::vec3 eye{0.0f, 9.0f, 19.0f};

[[nodiscard]] content::scenery::Surface rock_surface(content::Vec2 repeat) {
    content::scenery::Surface surface;
    surface.side_texture = std::string(art::scenery_cliff_path);
    surface.top_texture = std::string(art::scenery_narrow_atlas_path);
    surface.side_repeat = repeat;
    return surface;
}

/// The grass ground with the pieces on it.
content::scenery::CheckedScenery dressed_arena() {
    content::scenery::CheckedScenery scenery =
        flat_scenery({std::string(art::scenery_wide_atlas_path)}, 15);
    scenery.lighting.sun = {.color = {1.0f, 0.95f, 0.85f},
                            .illuminance = 9000.0f,
                            .azimuth_degrees = 300.0f,
                            .elevation_degrees = 40.0f};
    scenery.obstacles = {{.obstacle = 0, .height = 3.0f, .surface = rock_surface({4.0f, 1.0f})}};
    scenery.edge_wall = content::scenery::Wall{
        .radius = 12.0f, .thickness = 1.0f, .height = 2.5f, .surface = rock_surface({24.0f, 1.0f})};
    scenery.openings = {{90.0f, 40.0f}, {270.0f, 40.0f}};
    scenery.walls = {{.points = {{3.0f, -4.0f}, {8.0f, -2.0f}},
                      .thickness = 0.6f,
                      .height = 1.6f,
                      .surface = rock_surface({2.0f, 1.0f})}};
    scenery.spikes = {{.position = {-1.0f, 4.0f},
                       .length = 2.6f,
                       .radius = 0.18f,
                       .point = 0.7f,
                       .lean_degrees = 20.0f,
                       .facing_degrees = 200.0f,
                       .texture = std::string(art::scenery_narrow_atlas_path)}};
    content::scenery::CheckedShaft shaft;
    shaft.at = {4.5f, 3.0f};
    shaft.direction = {0.5f, 0.0f, 0.8660254f};
    shaft.length = 9.0f;
    shaft.radius = 0.8f;
    shaft.color = {1.0f, 0.9f, 0.6f};
    shaft.strength = 0.6f;
    shaft.motes = 12;
    scenery.shafts = {shaft};
    return scenery;
}

TEST(SceneryPiecesScreenshot, APillarWallsASpikeAndAShaftMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    SceneryApp app(true);
    ASSERT_TRUE(app.is_manifest_loaded);
    app.map.obstacles.push_back(
        {.name = "pillar",
         .shape = content::convex::Polygon{
             {{-5.0f, -1.0f}, {-3.0f, -1.0f}, {-3.0f, 1.0f}, {-5.0f, 1.0f}}}});
    spawn_picture_camera(app, eye, glm::vec3(0.0f, 1.0f, 0.0f));
    app.render().settings.clear_color = render::srgb_color(0.45f, 0.55f, 0.7f);
    app.build(dressed_arena());
    ASSERT_TRUE(app.settle_textures());
    app.model.frame();
    Picture picture(pieces_screen_size, "scenery pieces test");
    ASSERT_TRUE(picture.is_open()) << picture.why();
    render::RenderWorld& pixels = app.render();
    const render::Image actual = picture.draw(pixels, "scenery_pieces_screen.png");
    const auto project = [&](glm::vec3 p) { return picture.project(pixels, p); };
    const glm::vec3 clear(client::test::srgb_byte(pixels.settings.clear_color.r),
                          client::test::srgb_byte(pixels.settings.clear_color.g),
                          client::test::srgb_byte(pixels.settings.clear_color.b));
    // The north opening shows the sky's clear colour past the ground; the wall beside it does not.
    const glm::vec3 opening =
        client::test::mean_rgb_around(actual, project({0.0f, 1.2f, -13.5f}), 3);
    const glm::vec3 wall = client::test::mean_rgb_around(actual, project({-9.0f, 1.2f, -8.8f}), 3);
    EXPECT_LT(glm::length(opening - clear), 12.0f);
    EXPECT_GT(glm::length(wall - clear), 30.0f);
    // The pillar's lit top stands out from the grass beside it.
    const glm::vec3 top = client::test::mean_rgb_around(actual, project({-4.0f, 3.0f, 0.0f}), 3);
    const glm::vec3 grass = client::test::mean_rgb_around(actual, project({-7.0f, 0.0f, 3.0f}), 3);
    EXPECT_GT(glm::length(top - grass), 20.0f);
    // The shaft brightens the ground behind it.
    const glm::vec3 beam = client::test::mean_rgb_around(actual, project({5.3f, 1.0f, -3.0f}), 2);
    const glm::vec3 beside = client::test::mean_rgb_around(actual, project({2.0f, 0.0f, -5.0f}), 2);
    EXPECT_GT(beam.r + beam.g + beam.b, beside.r + beside.g + beside.b);
    EXPECT_TRUE(vornhall::test::matches_reference(
        actual, "client/play/scenery/tests/data/scenery_pieces.png", 8));
}

}  // namespace scenery_pieces_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
