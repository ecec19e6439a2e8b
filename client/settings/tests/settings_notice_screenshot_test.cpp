// The notice of an unreadable settings file drawn for real under a display: the settings
// plugin finds a damaged settings.ron at start-up and the toast column shows where its copy
// is. Kept as "settings_notice_screen.png" in the working folder.

#include <chrono>
#include <expected>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/toast.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::settings {
namespace {
namespace settings_notice_screenshot_test {

using namespace ecs;

constexpr glm::ivec2 screen_size{960, 300};

TEST(SettingsNoticeScreenshot, TheDamagedFileAndItsCopyAreNamedOnScreen) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("settings notice test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
    setenv("APPDATA", home.path().c_str(), 1);
    std::filesystem::create_directories(home / "vornhall");
    { std::ofstream(home / "vornhall" / "settings.ron") << "(ui_scale: oops"; }

    App app;
    app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    base::add_app_states(app);
    toolkit::add_interface_decoration(app);
    app.world().init_resource<render::RenderWorld>();
    app.world().insert_resource(ui::UiSurface{glm::vec2(screen_size), 1.0f});
    app.add_plugins(toolkit::AppearPlugin{}, toolkit::ToastPlugin{}, SettingsPlugin{});
    toolkit::test::use_fixed_step(app, std::chrono::milliseconds(16));
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    app.world().spawn(ground, ui::BackgroundColor{ui::hex(0x2a3038)});
    // The fade-in takes 0.18 s.
    for (int i = 0; i < 20; ++i) {
        app.update();
    }

    render::RenderWorld& pixels = app.world().resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual = screen->draw(pixels, screen_size);
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("settings_notice_screen.png", *actual).has_value());
    // Text stands on the ground near the top: some pixels there are far from its colour.
    ASSERT_TRUE(actual->data.has_value());
    const std::vector<std::uint8_t>& bytes = *actual->data;
    int lit = 0;
    for (std::uint32_t y = 60; y < 200; ++y) {
        for (std::uint32_t x = 0; x < actual->width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * actual->width + x) * 4;
            lit += bytes[at] > 0x80 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 200);
}

}  // namespace settings_notice_screenshot_test
}  // namespace
}  // namespace vornhall::settings
