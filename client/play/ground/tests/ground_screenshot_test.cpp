// Ground marks drawn for real under a display, seen from above as a player sees them: an
// enemy's armed trap, whose ring's HDR red blooms on a camera with the world's bloom beyond
// the ring's own band; and an ally's area dome seen from the side, drawn as it rises and at
// the top and the bottom of its breath. Kept as "ground_*.png" in the working folder for a look,
// and compared with the reference pictures.

#include <algorithm>
#include <expected>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/ground/dome.hpp"
#include "client/play/ground/tests/ground_world.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {
namespace {
namespace ground_screenshot_test {

using namespace test;

constexpr glm::ivec2 screen_size{480, 360};

/// The transform and render plugins, so that the marks reach the render world.
void drawn(ecs::App& app) { app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{}); }

/// A camera at `eye` looking at the origin with the world's bloom, over a dark floor.
void stage(GroundWorld& g, glm::vec3 eye) {
    render::Camera camera;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = render::srgb_color(0.08f, 0.09f, 0.1f, 1.0f);
    transform::Transform placed;
    placed.translation = eye;
    placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, glm::vec3(0.0f))));
    g.world().spawn(camera, world_bloom(), placed);
    render::RenderWorld& store = g.world().resource<render::RenderWorld>();
    render::StandardMaterial floor;
    floor.base_color = render::srgb_color(0.18f, 0.17f, 0.15f, 1.0f);
    floor.unlit = true;
    g.world().spawn(render::Mesh3d{store.meshes.add(render::make_plane(40.0f))},
                    render::MeshMaterial3d{store.materials.add(floor)}, transform::Transform{});
}

/// Draws the frame and keeps it as `file` in the working folder.
render::Image shot(vornhall::test::TestScreen& screen, GroundWorld& g, const std::string& file) {
    std::expected<render::Image, std::string> actual =
        screen.draw(g.world().resource<render::RenderWorld>(), screen_size);
    EXPECT_TRUE(actual.has_value()) << (actual ? "" : actual.error());
    if (!actual) {
        return {};
    }
    EXPECT_TRUE(render::write_png(file, *actual).has_value());
    return *actual;
}

glm::u8vec4 pixel(const render::Image& image, int x, int y) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

TEST(GroundScreenshot, AnEnemysArmedTrapRingBloomsRed) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("ground test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    const content::TrapId tar = trap_named("hunter.tar_trap");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(
                ground_item(61, protocol::ground::Trap{tar}, foe, 0.0f, 0.0f, run.server_tick()));
        });
    });
    GroundWorld g(
        scripted::SessionState{}.playing(me).hero(me, 0, "Ana").hero(foe, 1, "Bo").build(), {}, {},
        drawn);
    stage(g, glm::vec3(0.0f, 9.0f, 5.0f));
    g.receive(played.at(25));
    g.frame();
    const render::Image picture = shot(*screen, g, "ground_ring.png");
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(screen_size.x));

    // Across the ring's middle row: the band is bright red; just outside the glow the floor
    // still takes a red haze from the bloom; far off the floor is its own colour.
    const int row = screen_size.y / 2;
    const glm::u8vec4 far = pixel(picture, 5, row);
    int band_red = 0;
    int haze_red = 0;
    for (int x = screen_size.x / 2; x < screen_size.x - 5; ++x) {
        const glm::u8vec4 p = pixel(picture, x, row);
        band_red = std::max(band_red, int{p.r});
        if (band_red > 200 && p.r < band_red) {
            haze_red = std::max(haze_red, int{p.r} - int{far.r});
        }
    }
    EXPECT_GT(band_red, 230) << "the band is red at full strength";
    EXPECT_GT(haze_red, 10) << "the red spreads beyond the band";
    EXPECT_TRUE(vornhall::test::matches_reference(
        picture, "client/play/ground/tests/data/ground_ring.png", 8));
}

TEST(GroundScreenshot, AnAllysDomeRisesAndBreathes) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("ground test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    const content::AreaId zone = area_named("death_knight.anti_magic_zone");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(
                ground_item(62, protocol::ground::Area{zone}, me, 0.0f, 0.0f, run.server_tick()));
        });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook look;
    look.circle = false;
    look.dome = content::visuals::Dome{{0.65f, 0.35f, 1.0f}, 0.6f, 0.7f, std::nullopt};
    looks.areas[zone] = look;
    GroundWorld g(
        scripted::SessionState{}.playing(me).hero(me, 0, "Ana").hero(foe, 1, "Bo").build(), looks,
        {}, [](ecs::App& app) {
            drawn(app);
            app.add_plugins(DomePlugin{});
        });
    stage(g, glm::vec3(0.0f, 7.0f, 13.0f));
    g.receive(played.at(20));
    // NOTE: the dome ages from the frame after its spawn: 0.15 s, then 0.6 s and 1.8 s.
    g.frame(0.15);
    const render::Image rising = shot(*screen, g, "ground_dome_rising.png");
    for (int i = 0; i < 9; ++i) {
        g.frame(0.05);
    }
    const render::Image top = shot(*screen, g, "ground_dome_top.png");
    for (int i = 0; i < 24; ++i) {
        g.frame(0.05);
    }
    const render::Image bottom = shot(*screen, g, "ground_dome_bottom.png");

    // The dome's crown, over its centre, is violet; it glows more at the top of its breath.
    const int cx = screen_size.x / 2;
    const int cy = screen_size.y / 2 - 60;
    const glm::u8vec4 crown_top = pixel(top, cx, cy);
    const glm::u8vec4 crown_bottom = pixel(bottom, cx, cy);
    EXPECT_GT(crown_top.b, crown_top.g + 20) << "violet";
    EXPECT_GT(int{crown_top.b}, int{crown_bottom.b} + 3) << "brighter at the top of its breath";
    // Just under the risen dome's top the rising one still shows the floor.
    EXPECT_GT(int{pixel(top, cx, 65).b}, int{pixel(rising, cx, 65).b} + 40) << "lower as it rises";
    EXPECT_TRUE(vornhall::test::matches_reference(
        rising, "client/play/ground/tests/data/ground_dome_rising.png", 8));
    EXPECT_TRUE(vornhall::test::matches_reference(
        top, "client/play/ground/tests/data/ground_dome_top.png", 8));
    EXPECT_TRUE(vornhall::test::matches_reference(
        bottom, "client/play/ground/tests/data/ground_dome_bottom.png", 8));
}

}  // namespace ground_screenshot_test
}  // namespace
}  // namespace vornhall::play
