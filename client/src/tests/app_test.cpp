/*
 * Builds the whole client with a temporary home folder, runs a few updates and closes the window
 * through a synthetic SDL event. What happened is read from the app's resources and from the log
 * file.
 */
#include "client/src/app.hpp"

#include <filesystem>
#include <string>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/window_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/core/log.hpp"
#include "client/play/states.hpp"
#include "client/src/launch_options.hpp"

namespace vornhall::client {
namespace {

TEST(BuildApp, OpensTheTitledWindowAndExitsCleanlyWhenItCloses) {
    VORNHALL_REQUIRE_DISPLAY();
    test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                        "XDG_CONFIG_HOME", "HOME"};
    test::TempDir home;
    // Has to precede `build_app`, since the log file is expected under this folder.
    setenv("HOME", home.path().c_str(), 1);

    ecs::App app;
    build_app(app);
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    auto& primary = app.world().resource<platform::PrimaryWindow>();
    ASSERT_TRUE(primary.window.has_value());
    EXPECT_STREQ(SDL_GetWindowTitle(primary.window->sdl_window()), "Vornhall");
    EXPECT_TRUE(app.world().has_resource<LaunchOptions>());
    EXPECT_EQ(app.world().resource<ecs::State<play::AppState>>().get(), play::AppState::SignIn);
    const std::filesystem::path log = home / ".cache" / "vornhall" / "client.log";
    // Stops here without a log, because the checks below read it.
    ASSERT_TRUE(std::filesystem::exists(log));
    // The built-in looks read and resolve against the built-in content: spells don't look plain.
    EXPECT_EQ(test::read_file(log).find("spell visuals"), std::string::npos) << test::read_file(log);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event names the primary window, so it counts as closing that one.
    close.window.windowID = primary.window->id();
    SDL_PushEvent(&close);
    // The close event is already queued, which is what lets this call return.
    EXPECT_EQ(run_client(app), 0);
    EXPECT_NE(test::read_file(log).find("exiting with status 0"), std::string::npos)
        << test::read_file(log);
}

}  // namespace
}  // namespace vornhall::client
