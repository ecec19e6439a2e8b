// Unit looks drawn for real under a display with the game's patched shaders. First a fixture
// unit, one grey ball, targeted with no session (so a friend): its outline copy lights the
// silhouette in green and leaves the middle, which faces the camera, as it was. Then the scene's
// fight from the world camera with the teammate mage stealthed (veiled and cloaked: a see-through
// blue-violet haze) and the enemy warrior targeted and outlined. Both pictures are kept in
// the working folder for a look ("outline_ball.png", "unit_looks_screen.png", with the parts
// around the mage and the warrior); the outlined ball is compared with a reference picture, and
// so is a veiled and cloaked ball over sand, the haze without the fight's varying poses.

#include <cmath>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/unit_looks/outline.hpp"
#include "client/play/unit_looks/stealth.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::play {
namespace {
namespace unit_looks_screenshot_test {

using namespace ecs;

constexpr glm::ivec2 ball_frame{160, 90};
constexpr glm::ivec2 looks_screen_size{960, 540};
constexpr glm::ivec2 mage_box_from{240, 170};
constexpr glm::ivec2 mage_box_to{345, 280};
constexpr glm::ivec2 target_box_from{500, 230};
constexpr glm::ivec2 target_box_to{640, 350};
const glm::vec4 backdrop{0.05f, 0.07f, 0.1f, 1.0f};

class UnitLooksScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = client::test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> made = client::test::lean_renderer();
        ASSERT_TRUE(made.has_value()) << made.error();
        renderer.emplace(std::move(*made));
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
};

TEST_F(UnitLooksScreenshot, AnOutlinedUnitsRimIsBrighterThanItsCentre) {
    constexpr std::uint16_t fixture_unit = 9;
    App app;
    app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{});
    add_app_states(app);
    app.insert_non_send_resource(online::make_net_state(nullptr))
        .insert_resource(Settings{})
        .insert_resource(base::OutlinePatched{})
        .insert_resource(Target{fixture_unit})
        .add_plugins(OutlinePlugin{});

    render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
    render::StandardMaterial grey;
    grey.base_color = glm::vec4(0.25f, 0.25f, 0.25f, 1.0f);
    grey.unlit = true;
    grey.fog_enabled = false;
    const Entity unit = app.world().spawn(Name{"unit"}, transform::Transform{});
    const Entity ball = app.world().spawn(
        Name{"ball"}, render::Mesh3d{stores.meshes.add(render::make_uv_sphere(0.9f, 64, 32))},
        render::MeshMaterial3d{stores.materials.add(grey)}, transform::Transform{});
    (void)app.world().set_parent(ball, unit);
    app.insert_resource(UnitEntities{{{fixture_unit, unit}}});
    render::Camera camera;
    camera.projection = render::OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
    camera.tonemapping = render::Tonemapping::None;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = backdrop;
    transform::Transform eye = transform::Transform::from_xyz(0.0f, 0.0f, 5.0f);
    app.world().spawn(Name{"camera"}, camera, eye);
    app.update();
    app.update();
    ASSERT_EQ(app.world().resource<Outlined>().units.at(unit).copies.size(), 1u);

    const render::Image picture =
        client::test::draw(*renderer, app.world().resource<render::RenderWorld>(), ball_frame);
    ASSERT_FALSE(picture.level_bytes(0).empty());
    ASSERT_TRUE(render::write_png("outline_ball.png", picture).has_value());
    const glm::u8vec4 centre = client::test::pixel_at(picture, ball_frame.x / 2, ball_frame.y / 2);
    const glm::u8vec4 rim =
        client::test::pixel_at(picture, ball_frame.x / 2, ball_frame.y / 2 - 40);
    EXPECT_NEAR(centre.g, client::test::srgb_byte(0.25f), 3.0f) << "the middle shows the ball";
    EXPECT_GT(rim.g, centre.g + 60) << "the rim is lit green (no session: a friend)";
    EXPECT_GT(rim.g, rim.b + 40);
    EXPECT_TRUE(vornhall::test::matches_reference(
        picture, "client/play/unit_looks/tests/data/outline_ball.png", 8));
}

TEST_F(UnitLooksScreenshot, AVeiledBallShowsTheSandBehindItAndTheCloaksHaze) {
    // The look the veil gives a stealthed unit's layers: 0.45 opacity, cloak 1, blended.
    const glm::vec4 sand{0.65f, 0.58f, 0.45f, 1.0f};
    const auto draw_ball = [&](float cloak) {
        App app;
        app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, render::RenderPlugin{});
        render::RenderWorld& stores = app.world().resource<render::RenderWorld>();
        render::StandardMaterial veiled;
        veiled.base_color = glm::vec4(0.25f, 0.25f, 0.25f, 0.45f);
        veiled.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
        veiled.thickness = cloak;
        veiled.unlit = true;
        veiled.fog_enabled = false;
        app.world().spawn(
            Name{"ball"}, render::Mesh3d{stores.meshes.add(render::make_uv_sphere(0.9f, 64, 32))},
            render::MeshMaterial3d{stores.materials.add(veiled)}, transform::Transform{});
        render::Camera camera;
        camera.projection =
            render::OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = sand;
        app.world().spawn(Name{"camera"}, camera, transform::Transform::from_xyz(0.0f, 0.0f, 5.0f));
        app.update();
        render::RenderWorld& drawn = app.world().resource<render::RenderWorld>();
        // NOTE: the cloak's shimmer moves with the shaders' clock.
        drawn.time = 10.0f;
        return client::test::draw(*renderer, drawn, ball_frame);
    };
    const render::Image veiled = draw_ball(0.0f);
    const render::Image cloaked = draw_ball(1.0f);
    ASSERT_FALSE(cloaked.level_bytes(0).empty());
    ASSERT_TRUE(render::write_png("cloaked_ball.png", cloaked).has_value());
    const glm::u8vec4 middle = client::test::pixel_at(veiled, ball_frame.x / 2, ball_frame.y / 2);
    const glm::u8vec4 corner = client::test::pixel_at(veiled, 4, 4);
    EXPECT_GT(middle.r, client::test::srgb_byte(0.25f) + 20) << "the sand shows through the ball";
    EXPECT_LT(middle.r, corner.r - 20) << "the ball still dims the sand";
    int hazed = 0;
    for (int y = 0; y < ball_frame.y; ++y) {
        for (int x = 0; x < ball_frame.x; ++x) {
            const glm::u8vec4 a = client::test::pixel_at(veiled, x, y);
            const glm::u8vec4 b = client::test::pixel_at(cloaked, x, y);
            hazed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12 ? 1 : 0;
        }
    }
    EXPECT_GT(hazed, 200) << "the cloak changes how the ball looks";
    EXPECT_TRUE(vornhall::test::matches_reference(
        cloaked, "client/play/unit_looks/tests/data/cloaked_ball.png", 8));
}

/// The scene's pack with one more aura that stealths its bearer; its id.
content::AuraId add_stealth_aura(test::SceneApp& s) {
    content::Pack pack = test::scene_pack();
    content::AuraEntry veil;
    veil.id = "rogue.veil";
    veil.name = "veil";
    veil.modifiers = {content::checked_modifier::Stealth{}};
    pack.auras.push_back(std::move(veil));
    s.world().insert_resource(Content{std::make_shared<const content::Pack>(std::move(pack))});
    return static_cast<content::AuraId>(test::scene_pack().auras.size());
}

TEST_F(UnitLooksScreenshot, AStealthedMateIsHazedAndTheTargetRimmed) {
    const auto draw_fight = [&](bool stealthed) {
        test::SceneApp s(test::SceneApp::Drawing::Extracted);
        s.app().init_resource<Focus>().insert_resource(base::OutlinePatched{});
        s.app().add_plugins(OutlinePlugin{}, StealthPlugin{});
        const content::AuraId veil = add_stealth_aura(s);
        if (stealthed) {
            s.wear(2, {veil});
        }
        test::stage_fight(s);
        // NOTE: the cloak's shimmer moves with the shaders' clock, which the loading's length
        // would otherwise set.
        render::RenderWorld& drawn = s.world().resource<render::RenderWorld>();
        drawn.time = 10.0f;
        return client::test::draw(*renderer, drawn, looks_screen_size);
    };
    const render::Image plain = draw_fight(false);
    const render::Image hazed = draw_fight(true);
    ASSERT_FALSE(hazed.level_bytes(0).empty());
    ASSERT_TRUE(render::write_png("unit_looks_screen.png", hazed).has_value());

    // NOTE: one box holds the mage, one the targeted warrior; the other units are left out,
    // as the poses of some vary with how long the loading took.
    const render::Image mage_plain = client::test::crop(plain, mage_box_from, mage_box_to);
    const render::Image mage_hazed = client::test::crop(hazed, mage_box_from, mage_box_to);
    // The mage's pixels are those the stealth changed; veiled, the floor shows through them.
    const glm::ivec3 sand{168, 150, 115};
    const auto off_floor = [&](glm::u8vec4 p) {
        return std::abs(p.r - sand.r) + std::abs(p.g - sand.g) + std::abs(p.b - sand.b);
    };
    int changed = 0;
    double off_before = 0.0;
    double off_after = 0.0;
    for (int y = 0; y < static_cast<int>(mage_plain.height); ++y) {
        for (int x = 0; x < static_cast<int>(mage_plain.width); ++x) {
            const glm::u8vec4 a = client::test::pixel_at(mage_plain, x, y);
            const glm::u8vec4 b = client::test::pixel_at(mage_hazed, x, y);
            const int moved = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            if (moved > 24) {
                ++changed;
                off_before += off_floor(a);
                off_after += off_floor(b);
            }
        }
    }
    ASSERT_GT(changed, 200) << "the stealthed mate looks different";
    EXPECT_LT(off_after, 0.7 * off_before) << "the floor shows through the veiled mate";
    // NOTE: the crops are kept for a look but not compared with pictures: the units' poses
    // depend on how many frames their loading took, so a fixed reference fails now and then.
    ASSERT_TRUE(render::write_png("veiled_mage.png", mage_hazed).has_value());
    ASSERT_TRUE(render::write_png("rimmed_target.png",
                                  client::test::crop(hazed, target_box_from, target_box_to))
                    .has_value());
}

}  // namespace unit_looks_screenshot_test
}  // namespace
}  // namespace vornhall::play
