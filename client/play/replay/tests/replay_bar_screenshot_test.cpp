// The replay bar drawn for real under a display, as a watcher sees it: the ten buttons with
// their state labels, and the scrub row with the played part, the clip's span and both marks,
// the time under the cursor and the clock, compared with a reference picture. Art comes from
// small images made here, standing in for streamed art.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/skin.hpp"
#include "client/play/tests/toolkit_fixtures.hpp"

namespace vornhall::play::replay::test {
namespace {

constexpr glm::ivec2 screen_size{1280, 720};

TEST(ReplayBarScreenshot, TheBarAndScrubRowMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "replay bar test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    const auto add_art = [](ecs::App& app) {
        ecs::World& world = app.world();
        world.init_resource<render::RenderWorld>();
        auto icons = std::make_shared<::vornhall::play::test::TableIcons>();
        std::vector<::vornhall::play::test::StandInArt> art =
            ::vornhall::play::test::panel_stand_in_art();
        art.push_back({carved_art::background,
                       ::vornhall::play::test::make_tile(16, glm::u8vec4(120, 96, 80, 255),
                                                         glm::u8vec4(96, 76, 64, 255))});
        art.push_back({carved_art::border, ::vornhall::play::test::make_frame(
                                               12, glm::u8vec4(230, 200, 120, 255),
                                               glm::u8vec4(140, 60, 30, 255))});
        (void)::vornhall::play::test::add_stand_in_art(world, *icons, std::move(art));
        world.insert_resource(IconSource{icons});
        app.add_plugins(SkinPlugin{});
    };
    ReplayUiApp ui(300.0, true, add_art);
    ecs::World& world = ui.world();
    // A dark ground under the interface.
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    world.spawn(ground, ui::BackgroundColor{ui::hex(0x1c2228)});

    ui.watching().playback.time = 150.0;
    ui.watching().paused = true;
    ui.watching().speed = 2.0f;
    ui.watching().camera = CameraChoice{CameraMode::Free, 0};
    ui.choice().clip_start = 60.0;
    ui.choice().clip_end = 200.0;
    for (int i = 0; i < 3; ++i) {
        ui.step();
    }
    const ui::Rect bar = ui.rect(ui.only<Scrub>());
    ui.move_to({bar.min.x + 0.75f * (bar.max.x - bar.min.x), (bar.min.y + bar.max.y) / 2.0f});
    for (int i = 0; i < 6; ++i) {
        ui.step();
    }

    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    ASSERT_FALSE(pixels.ui.quads.empty());
    renderer->render(pixels, screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    // NOTE: kept in the build folder for a look.
    ASSERT_TRUE(render::write_png("replay_bar_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/replay/tests/data/replay_bar.png", 8));
}

}  // namespace
}  // namespace vornhall::play::replay::test
