// The small scenery pieces drawn for real under a display, seen from the east down a rock
// half-pipe trough closed at its west end with a cliff-stone rim round its open east mouth, a
// band decal, a ledge with a railing along it, and a pool of the fixture's water. The pool is
// drawn twice, 1.4 s apart on the frame clock: its water shows another frame while everything
// else stays the same. Kept as "small_pieces_screen.png" and "small_pieces_later.png" in the
// working folder; the first is compared with a reference picture.

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/scenery/pieces.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/scenery/tests/scenery_picture.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play::scenery {
namespace {
namespace small_pieces_screenshot_test {

using namespace vornhall::ecs;
using testing::flat_scenery;
using testing::Picture;
using testing::SceneryApp;
using testing::spawn_picture_camera;

constexpr glm::ivec2 small_pieces_screen_size{960, 540};
const glm::vec3 small_pieces_eye{3.0f, 6.5f, -3.0f};

/// The grass ground with the small pieces on it.
content::scenery::CheckedScenery small_pieces() {
    content::scenery::CheckedScenery scenery =
        flat_scenery({std::string(art::scenery_wide_atlas_path)}, 15);
    scenery.lighting.sun = {.color = {1.0f, 0.95f, 0.85f},
                            .illuminance = 9000.0f,
                            .azimuth_degrees = 300.0f,
                            .elevation_degrees = 50.0f};
    content::scenery::Tube tube;
    tube.from = {-9.0f, 3.0f};
    tube.to = {-2.0f, 3.0f};
    tube.elevation = 1.5f;
    tube.radius = 1.5f;
    tube.texture = std::string(art::scenery_narrow_atlas_path);
    tube.rim = content::scenery::Rim{0.5f, 1.2f, std::string(art::scenery_cliff_path)};
    scenery.tubes = {tube};
    scenery.decals = {{.shape = content::convex::Circle{{-6.0f, 8.0f}, 2.0f},
                       .texture = std::string(art::scenery_cliff_path),
                       .tint = {0.7f, 0.6f, 1.0f},
                       .elevation = 0.0f,
                       .band = 0.5f}};
    content::scenery::Ledge ledge;
    ledge.points = {{-13.0f, -4.0f}, {-13.0f, 9.0f}};
    ledge.width = 1.6f;
    ledge.bottom = 0.0f;
    ledge.top = 1.2f;
    ledge.surface.top_texture = std::string(art::scenery_narrow_atlas_path);
    ledge.surface.side_texture = std::string(art::scenery_cliff_path);
    scenery.ledges = {ledge};
    scenery.railings = {{.points = {{-12.6f, -3.5f}, {-12.6f, 8.5f}},
                         .elevation = 1.2f,
                         .height = 1.0f,
                         .spacing = 0.5f,
                         .color = {0.1f, 0.1f, 0.11f}}};
    content::scenery::CheckedPool pool;
    pool.basin = {content::convex::Circle{{-5.0f, -3.5f}, 2.2f}, 0.05f, 1.0f};
    for (int frame = 0; frame < 45; ++frame) {
        pool.frames.push_back(fmt::format("fixtures/water/water{:02}.dds", frame));
    }
    pool.tint = {0.55f, 0.8f, 0.85f};
    pool.opacity = 0.85f;
    scenery.pools = {pool};
    return scenery;
}

/// Sum over the square of half-side `half` round `centre` of the channels' absolute
/// differences, per pixel.
[[nodiscard]] float mean_difference(const render::Image& a, const render::Image& b,
                                    glm::ivec2 centre, int half) {
    float sum = 0.0f;
    int count = 0;
    for (int y = centre.y - half; y < centre.y + half; ++y) {
        for (int x = centre.x - half; x < centre.x + half; ++x) {
            const glm::u8vec4 p = client::test::pixel_at(a, x, y);
            const glm::u8vec4 q = client::test::pixel_at(b, x, y);
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(static_cast<float>(p[c]) - static_cast<float>(q[c]));
            }
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

TEST(SmallPiecesScreenshot, ATroughWithItsRimAndAPoolThatFlipsItsWater) {
    VORNHALL_REQUIRE_DISPLAY();
    SceneryApp app(true);
    ASSERT_TRUE(app.is_manifest_loaded);
    spawn_picture_camera(app, small_pieces_eye, glm::vec3(-7.0f, 0.5f, -3.0f));
    app.render().settings.clear_color = render::srgb_color(0.45f, 0.55f, 0.7f);
    app.build(small_pieces());
    ASSERT_TRUE(app.settle_textures());
    app.model.frame();
    app.world().run_system_once(animate_water);
    Picture picture(small_pieces_screen_size, "small scenery pieces test");
    ASSERT_TRUE(picture.is_open()) << picture.why();
    render::RenderWorld& pixels = app.render();
    const render::Image first = picture.draw(pixels, "small_pieces_screen.png");

    // 1.4 s later the water shows another frame.
    for (int i = 0; i < 7; ++i) {
        app.model.frame(0.2);
    }
    app.world().run_system_once(animate_water);
    app.model.frame(0.0);
    const render::Image later = picture.draw(pixels, "small_pieces_later.png");
    const auto project = [&](glm::vec3 p) { return picture.project(pixels, p); };
    // The trough's rock floor and the rim's cliff stone stand out from the grass beside them.
    const glm::vec3 grass = client::test::mean_rgb_around(first, project({-5.5f, 0.0f, 0.6f}), 3);
    const glm::vec3 trough =
        client::test::mean_rgb_around(first, project({-5.5f, 0.05f, -3.0f}), 3);
    const glm::vec3 rim = client::test::mean_rgb_around(first, project({-2.0f, 0.9f, -4.645f}), 2);
    EXPECT_GT(glm::length(trough - grass), 20.0f);
    EXPECT_GT(glm::length(rim - grass), 20.0f);
    // The pool's water changed between the two pictures; the trough did not.
    const glm::ivec2 pool = project({-5.0f, 0.05f, 3.5f});
    EXPECT_GT(mean_difference(first, later, pool, 20), 6.0f);
    EXPECT_LT(mean_difference(first, later, project({-5.5f, 0.05f, -3.0f}), 10), 0.5f);
    EXPECT_TRUE(vornhall::test::matches_reference(
        first, "client/play/scenery/tests/data/small_pieces.png", 8));
}

}  // namespace small_pieces_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
