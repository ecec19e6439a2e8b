// The world colour grade drawn for real under a display: four coloured tiles (red, green,
// blue, yellow) on a grey ground seen by a world camera. The neutral grade draws the same
// picture as no grading at all; a fully mourning player sees the same tiles darker and far
// less coloured. Kept as "grade_plain_screen.png" and "grade_mourning_screen.png" in the
// working folder for a look.

#include <algorithm>
#include <expected>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {
namespace {

constexpr glm::ivec2 grade_screen_size{320, 180};

/// A pixel's saturation (max − min over max of its channels) and brightness (its largest
/// channel, 0 to 1).
std::pair<double, double> saturation_and_brightness(const render::Image& image, std::size_t pixel) {
    const std::uint8_t* p = &(*image.data)[pixel * 4];
    const int high = std::max({p[0], p[1], p[2]});
    const int low = std::min({p[0], p[1], p[2]});
    return {high > 0 ? static_cast<double>(high - low) / high : 0.0, high / 255.0};
}

/// The mean saturation and brightness of the tiles: the pixels that are coloured in `plain`,
/// read in `picture`.
std::pair<double, double> tiles_colour(const render::Image& plain, const render::Image& picture) {
    double saturation = 0.0;
    double brightness = 0.0;
    std::size_t tiles = 0;
    const std::size_t pixels = plain.data->size() / 4;
    for (std::size_t at = 0; at < pixels; ++at) {
        if (saturation_and_brightness(plain, at).first < 0.3) {
            continue;
        }
        const auto [s, b] = saturation_and_brightness(picture, at);
        saturation += s;
        brightness += b;
        ++tiles;
    }
    return tiles > 0 ? std::pair{saturation / tiles, brightness / tiles} : std::pair{0.0, 0.0};
}

/// The grade's app: the states in a match, the settings, the renderer's extraction, a world
/// camera over the tiles.
class GradeStage {
public:
    GradeStage() {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{},
                        render::RenderPlugin{});
        add_app_states(app);
        app.insert_resource(Settings{}).add_plugins(GradePlugin{});
        render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
        stores.settings.clear_color = glm::vec4(0.2f, 0.2f, 0.2f, 1.0f);
        const render::Handle<render::Mesh> tile =
            stores.meshes.add(render::make_cuboid(glm::vec3(1.6f, 0.1f, 1.6f)));
        const glm::vec3 colours[] = {{0.8f, 0.08f, 0.06f},
                                     {0.1f, 0.7f, 0.12f},
                                     {0.08f, 0.15f, 0.85f},
                                     {0.85f, 0.75f, 0.05f}};
        for (int n = 0; n < 4; ++n) {
            render::StandardMaterial paint;
            paint.unlit = true;
            paint.base_color = glm::vec4(colours[n], 1.0f);
            app.world().spawn(render::Mesh3d{tile},
                              render::MeshMaterial3d{stores.materials.add(std::move(paint))},
                              transform::Transform::from_xyz(-2.7f + 1.8f * n, 0.0f, 0.0f));
        }
        render::Camera lens;
        lens.tonemapping = render::Tonemapping::None;
        transform::Transform eye = transform::Transform::from_xyz(0.0f, 5.0f, 3.0f);
        eye.rotation = glm::quat_cast(glm::mat3(render::look_at(eye.translation, glm::vec3(0.0f))));
        app.world().spawn(WorldCamera{}, lens, eye);
        for (const AppState state : {AppState::Lobby, AppState::Match}) {
            app.world().resource<ecs::NextState<AppState>>().set(state);
            app.update();
        }
        app.update();
    }
    render::RenderWorld& pixels() { return app.world().resource<render::RenderWorld>(); }

    ecs::App app;
};

TEST(GradeScreenshot, ANeutralGradeDrawsLikeNoneAndMourningTakesTheColourAway) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("grade test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    GradeStage g;

    ASSERT_EQ(g.pixels().cameras.size(), 1u);
    ASSERT_TRUE(g.pixels().cameras[0].color_grading.has_value()) << "graded from the start";
    EXPECT_EQ(*g.pixels().cameras[0].color_grading, render::ColorGrading{});
    std::expected<render::Image, std::string> neutral = screen->draw(g.pixels(), grade_screen_size);
    ASSERT_TRUE(neutral.has_value()) << neutral.error();
    g.pixels().cameras[0].color_grading.reset();
    std::expected<render::Image, std::string> plain = screen->draw(g.pixels(), grade_screen_size);
    ASSERT_TRUE(plain.has_value()) << plain.error();
    const vornhall::test::ImageDifference same =
        vornhall::test::compare_images(*neutral, *plain, 2);
    EXPECT_TRUE(same.same_size);
    EXPECT_EQ(same.pixels_over_tolerance, 0u)
        << "largest difference " << same.max_channel_difference;

    g.app.world().resource<Mourning>() = Mourning{0.2f, -0.8f};
    g.app.update();
    std::expected<render::Image, std::string> mourning =
        screen->draw(g.pixels(), grade_screen_size);
    ASSERT_TRUE(mourning.has_value()) << mourning.error();
    ASSERT_TRUE(render::write_png("grade_plain_screen.png", *plain).has_value());
    ASSERT_TRUE(render::write_png("grade_mourning_screen.png", *mourning).has_value());
    const auto [saturation_before, brightness_before] = tiles_colour(*plain, *plain);
    const auto [saturation_after, brightness_after] = tiles_colour(*plain, *mourning);
    EXPECT_GT(saturation_before, 0.6) << "the tiles are colourful";
    EXPECT_LT(saturation_after, saturation_before * 0.5);
    EXPECT_LT(brightness_after, brightness_before);
}

}  // namespace
}  // namespace vornhall::play
