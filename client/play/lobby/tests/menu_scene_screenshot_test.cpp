// The sign-in screen's menu scene drawn for real under a display: a small fixture model at the
// menu model's path, a box with one camera whose position, target and roll move over its
// Stand, held halfway through it. The lobby camera must stand where the model's camera track
// says, and the box must show in the middle of the picture against the clear colour at the
// edges. Compared with a reference picture, and kept as "menu_scene_screen.png" in the working
// folder for a look.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/node.hpp"

#include "client/art/fixtures.hpp"
#include "client/art/textures.hpp"
#include "client/base/states.hpp"
#include "client/play/lobby/menu_scene.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::play::lobby_scene {
namespace {

using wc3::testing::ModelApp;

constexpr glm::ivec2 screen{640, 400};

template <class T>
wc3::Track<T> linear_between(T from, T to) {
    wc3::Track<T> track;
    track.interpolation = wc3::Interpolation::Linear;
    track.keys.resize(2);
    track.keys[0].time = 0;
    track.keys[0].value = from;
    track.keys[1].time = 1000;
    track.keys[1].value = to;
    return track;
}

/// The minimal box (one metre, standing on the origin) with a camera in model units, z up:
/// over Stand's second it swings from (240, −320, 220) to (320, −240, 220), its target rises
/// from (0, 0, 32) to (0, 0, 40) and its roll turns from 0 to 0.3.
art::AssetPack menu_pack() {
    wc3::ModelAsset model = art::minimal_model(std::string(menu_model_path));
    wc3::Camera camera;
    camera.name = "Menu";
    camera.target = {0.0f, 0.0f, 32.0f};
    camera.field_of_view = 0.8f;
    camera.far_clip = 2000.0f;
    camera.near_clip = 8.0f;
    camera.position_track =
        linear_between<wc3::Vec3>({240.0f, -320.0f, 220.0f}, {320.0f, -240.0f, 220.0f});
    camera.target_track = linear_between<wc3::Vec3>({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 8.0f});
    camera.roll.track = linear_between(0.0f, 0.3f);
    model.cameras.push_back(camera);
    art::PackBuilder pack;
    const std::expected<void, std::string> added =
        pack.add_model(std::string(menu_model_path), std::move(model));
    EXPECT_TRUE(added.has_value()) << added.error();
    pack.add_texture(std::string(art::minimal_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch, .tint = {180, 120, 60}}));
    return std::move(pack).finish();
}

/// The pixel at (`x`, `y`) of an RGBA8 picture.
std::array<int, 3> pixel(const render::Image& image, std::uint32_t x, std::uint32_t y) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    const std::size_t at = (std::size_t{y} * image.width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

bool near_colour(std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::abs(a[i] - b[i]) > tolerance) {
            return false;
        }
    }
    return true;
}

class MenuSceneScreenshot : public wc3::testing::ModelRender {};

TEST_F(MenuSceneScreenshot, TheBoxShowsThroughTheModelsCameraHalfwayThroughItsPath) {
    ModelApp app;
    app.app.add_plugins(render::RenderPlugin{});
    app.add_plugin();
    add_app_states(app.app);
    app.world().insert_resource(ui::UiSurface{glm::vec2(screen), 1.0f});
    app.app.add_plugins(ScenePlugin{});
    app.serve(menu_pack());
    ASSERT_TRUE(app.settle_manifest());

    ecs::World& world = app.world();
    const auto first = [&]<class Marker>() {
        for (const ecs::Entity e : world.query<ecs::Entity, ecs::With<Marker>>()) {
            return e;
        }
        return ecs::Entity::null();
    };
    const ecs::Entity scene = first.operator()<MenuScene>();
    const ecs::Entity camera = first.operator()<LobbyCamera>();
    ASSERT_NE(scene, ecs::Entity::null());
    ASSERT_NE(camera, ecs::Entity::null());
    ASSERT_TRUE(asset::testing::update_until(app.app, [&] {
        return world.has<wc3::ModelInstance>(scene) || world.has<wc3::FailedModel>(scene);
    }));
    ASSERT_TRUE(world.has<wc3::ModelInstance>(scene));
    asset::AssetServer& server = world.resource<asset::AssetServer>();
    ASSERT_TRUE(asset::testing::update_until(app.app, [&] {
        return std::ranges::all_of(world.resource<wc3::ModelCache>().cached_textures,
                                   [&](const auto& cached) {
                                       return server.is_loaded(cached.second.image_handle);
                                   });
    }));
    wc3::Wc3Animation& held = *world.get_mut<wc3::Wc3Animation>(scene);
    held.time = 500.0f;
    held.paused = true;
    for (int i = 0; i < 3; ++i) {
        app.frame();
    }

    // Halfway: the camera at (280, −280, 220) looking at (0, 0, 36), a metre being 64 units
    // and model space putting (x, y, z) at (x, z, −y).
    const glm::vec3 eye = glm::vec3(280.0f, 220.0f, 280.0f) / 64.0f;
    const glm::vec3 target = glm::vec3(0.0f, 36.0f, 0.0f) / 64.0f;
    const transform::Transform& placed = *world.get<transform::Transform>(camera);
    EXPECT_NEAR(glm::distance(placed.translation, eye), 0.0f, 1e-4f);
    const glm::vec3 ahead = placed.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(glm::dot(glm::normalize(ahead), glm::normalize(target - eye)), 1.0f, 1e-5f);
    // NOTE: rolled 0.15 about the viewing axis, the camera's right rises out of the ground
    // plane by the sine of the roll times the cosine of the downward look.
    const glm::vec3 forward = glm::normalize(target - eye);
    const glm::vec3 right = placed.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(right.y, std::sin(0.15f) * std::sqrt(1.0f - forward.y * forward.y), 1e-4f);

    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    ASSERT_EQ(pixels.cameras.size(), 1u);
    pixels.time = 0.0f;
    renderer->render(pixels, screen);
    std::expected<render::Image, std::string> image =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(image.has_value()) << image.error();
    ASSERT_TRUE(render::write_png("menu_scene_screen.png", *image).has_value());

    const std::array<int, 3> clear = pixel(*image, 4, 4);
    EXPECT_TRUE(near_colour(clear, {13, 15, 20}, 3)) << "the corner shows the clear colour";
    EXPECT_TRUE(near_colour(pixel(*image, screen.x - 5, screen.y - 5), clear, 2));
    const std::array<int, 3> middle = pixel(*image, screen.x / 2, screen.y / 2);
    EXPECT_FALSE(near_colour(middle, clear, 20)) << "the box stands in the middle";
    EXPECT_GT(middle[0], middle[2]) << "in its warm swatch colour";
    EXPECT_TRUE(vornhall::test::matches_reference(
        *image, "client/play/lobby/tests/data/menu_scene.png", 8));
}

}  // namespace
}  // namespace vornhall::play::lobby_scene
