/*
 * Builds the whole client with a real window and checks how it starts and how it ends. The first
 * test steps three frames by hand, inspects the live world and the log, then queues a window close
 * and lets run_client finish. The second queues a close or a quit from a startup system and counts
 * frames, to show that the run ends with the first one. Both tests end the program through SDL's
 * event queue and expect status 0.
 */
#include "client/shell/app.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "engine/core/log.hpp"
#include "client/base/states.hpp"
#include "client/base/launch_options.hpp"

namespace vornhall::client {
namespace {

/// Frames begun (resource of the close test).
struct FramesBegun {
    int count = 0;
};

void count_frame(ecs::ResMut<FramesBegun> frames) { ++frames->count; }

/// The close the window manager (or a quit) asks for: queued once the window exists, before
/// the first frame reads the window's events.
struct EarlyClose {
    bool is_quit = false;
};

void ask_to_close(ecs::Res<EarlyClose> close, ecs::Res<platform::PrimaryWindow> primary) {
    SDL_Event event{};
    if (close->is_quit) {
        event.type = SDL_QUIT;
    } else {
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        // A close event names its window by id. SDL window ids start at 1, so the fallback 0
        // matches no window.
        event.window.windowID = primary->window ? primary->window->id() : 0;
    }
    // SDL copies the event into its queue, so the local may go out of scope right after.
    SDL_PushEvent(&event);
}

TEST(BuildApp, OpensTheTitledWindowAndExitsCleanlyWhenItCloses) {
    VORNHALL_REQUIRE_DISPLAY();
    ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                        "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home;
    // Set before the app is built, because the log checked below is looked for under this folder.
    // Locals are destroyed in reverse order: the app first, then the folder, then the environment
    // scope.
    setenv("HOME", home.path().c_str(), 1);

    ecs::App app;
    build_app(app);
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    auto& primary = app.world().resource<platform::PrimaryWindow>();
    // Must stop the test on failure, since the lines below dereference the optional window.
    ASSERT_TRUE(primary.window.has_value());
    EXPECT_STREQ(SDL_GetWindowTitle(primary.window->sdl_window()), "Vornhall");
    EXPECT_TRUE(app.world().has_resource<base::LaunchOptions>());
    EXPECT_EQ(app.world().resource<ecs::State<base::AppState>>().get(), base::AppState::SignIn);
    const std::filesystem::path log = home / ".cache" / "vornhall" / "client.log";
    ASSERT_TRUE(std::filesystem::exists(log));
    // The built-in looks read and resolve against the built-in content: spells don't look plain.
    EXPECT_EQ(::vornhall::test::read_file(log).find("spell visuals"), std::string::npos)
        << ::vornhall::test::read_file(log);

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = primary.window->id();
    SDL_PushEvent(&close);
    EXPECT_EQ(run_client(app), 0);
    // Read again from disk, because the earlier read dates from before run_client and its exit
    // line.
    EXPECT_NE(::vornhall::test::read_file(log).find("exiting with status 0"), std::string::npos)
        << ::vornhall::test::read_file(log);
}

TEST(BuildApp, ACloseAskedForBeforeTheFirstFrameEndsTheProgramWithThatFrame) {
    VORNHALL_REQUIRE_DISPLAY();
    for (const bool is_quit : {false, true}) {
        SCOPED_TRACE(is_quit ? "quit" : "window close");
        ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                            "XDG_CONFIG_HOME", "HOME"};
        ::vornhall::test::TempDir home;
        setenv("HOME", home.path().c_str(), 1);

        ecs::App app;
        build_app(app, std::vector<std::string>{"vornhall", "--server", "http://127.0.0.1:9"});
        // The two systems added next take these resources as parameters, so both must be in the
        // world before the run starts.
        app.insert_resource(EarlyClose{is_quit}).init_resource<FramesBegun>();
        app.add_systems(ecs::Startup, ask_to_close);
        app.add_systems(ecs::First, count_frame);
        EXPECT_EQ(run_client(app), 0);
        // Exactly one: 0 would mean that no frame began, 2 that the close was acted on a frame
        // late.
        EXPECT_EQ(app.world().resource<FramesBegun>().count, 1);
        EXPECT_FALSE(app.world().resource<platform::PrimaryWindow>().window.has_value());
        // Nothing was drawn: the window was gone before the frame reached the renderer.
        EXPECT_FALSE(app.world().resource<render::RenderDevice>().renderer.has_value());
    }
}

}  // namespace
}  // namespace vornhall::client
