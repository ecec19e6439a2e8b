// The toast column drawn for real under a display, over a dark ground in the lobby: a good
// rating change, a long patch notice that wraps within the toast's width and a refusal from
// the queue, stacked from 96 below the top and centred, once they have slid in. Compared with
// a reference picture and kept as "toasts_screen.png" in the working folder.

#include <chrono>
#include <expected>
#include <string>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::toolkit {
namespace {
namespace toast_screenshot_test {

using namespace ecs;

constexpr glm::ivec2 toast_screen_size{960, 400};

TEST(ToastScreenshot, ThreeKindsAndAWrappedNoticeMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("toasts test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    App app;
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    base::add_app_states(app);
    add_interface_decoration(app);
    app.world().init_resource<render::RenderWorld>();
    app.world().insert_resource(ui::UiSurface{glm::vec2(toast_screen_size), 1.0f});
    app.add_plugins(AppearPlugin{}, ToastPlugin{});
    test::use_fixed_step(app, std::chrono::milliseconds(16));
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    app.world().spawn(ground, ui::BackgroundColor{ui::hex(0x2a3038)});
    app.world().resource<NextState<base::AppState>>().set(base::AppState::Lobby);
    app.update();

    app.world().write_message(base::Toast{"Rating 1520 (+12)", 5.0f, base::ToastKind::Good});
    app.world().write_message(
        base::Toast{"The notes of patch 1.4 are on the notice board: new talents for every class "
                    "and two arenas reworked",
                    5.0f, base::ToastKind::Info});
    app.world().write_message(
        base::Toast{"The queue is closed for maintenance", 5.0f, base::ToastKind::Bad});
    // The fade-in takes 0.18 s.
    for (int i = 0; i < 20; ++i) {
        app.update();
    }

    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, toast_screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("toasts_screen.png", *actual).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*actual, "client/toolkit/tests/data/toasts.png", 8));
}

}  // namespace toast_screenshot_test
}  // namespace
}  // namespace vornhall::toolkit
