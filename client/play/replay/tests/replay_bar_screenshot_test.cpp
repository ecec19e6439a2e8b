// The replay bar drawn for real under a display, as a watcher sees it: the ten buttons with
// their state labels, and the scrub row with the played part, the clip's span and both marks,
// the time under the cursor between the rows and the clock; and a button's tooltip open below
// the bar. Each is compared with a reference picture. Art comes from small images made here,
// standing in for streamed art.

#include <string>

#include <gtest/gtest.h>

#include "client/play/replay/tests/replay_picture_fixture.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::replay::test {
namespace {

constexpr glm::ivec2 bar_screen_size{1280, 720};

TEST(ReplayBarScreenshot, TheBarAndScrubRowMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    ReplayPainter painter;
    ASSERT_TRUE(painter.open(&why)) << why;
    ReplayUiApp ui(300.0, true, add_replay_art);
    ecs::World& world = ui.world();
    spawn_dark_ground(world);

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
    // NOTE: kept in the build folder for a look.
    painter.expect_picture(world, bar_screen_size, "replay_bar_screen.png",
                           "client/play/replay/tests/data/replay_bar.png");
}

TEST(ReplayBarScreenshot, AButtonsTooltipOpensBelowTheBarLeavingTheClockInSight) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    ReplayPainter painter;
    ASSERT_TRUE(painter.open(&why)) << why;
    ReplayUiApp ui(300.0, true, [](ecs::App& app) {
        add_replay_art(app);
        app.world().init_resource<toolkit::menu::MenuState>();
        app.add_plugins(TooltipPlugin{}, AppearPlugin{});
    });
    ecs::World& world = ui.world();
    spawn_dark_ground(world);
    ui.watching().playback.time = 150.0;
    ui.watching().paused = true;
    ui.move_to(ui.centre(ui.bar_button("Leave Replay")));
    // NOTE: long enough for the tooltip's fade-in to end.
    for (int i = 0; i < 12; ++i) {
        ui.step();
    }
    painter.expect_picture(world, bar_screen_size, "replay_bar_tooltip_screen.png",
                           "client/play/replay/tests/data/replay_bar_tooltip.png");
}

}  // namespace
}  // namespace vornhall::play::replay::test
