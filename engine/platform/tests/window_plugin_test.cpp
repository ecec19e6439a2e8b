/*
 * Runs whole apps with the window plugin, mostly with a small hidden window, and drives them
 * through SDL's own event queue. The window is there after the first update, so a test updates
 * once before it reads the window's id, and events pushed after that are handled by the next
 * update. Results are read from the app's resources and from its exit code, which stays empty
 * while the app should go on.
 */
#include "engine/platform/window_plugin.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"

namespace vornhall::platform {
namespace {

WindowPlugin hidden_window_plugin() {
    WindowConfig config;
    config.width = 120;
    config.height = 80;
    config.visible = false;
    config.vsync = false;
    return WindowPlugin{.primary_window = config};
}

void push_window_event(std::uint32_t window, Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = window;
    event.window.event = kind;
    // SDL_PushEvent gives 1 only when the event was queued. A failed ASSERT_EQ returns from this
    // function alone, not from the test that calls it.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(WindowPlugin, OpensThePrimaryWindowAndForwardsInput) {
    VORNHALL_REQUIRE_DISPLAY();
    ecs::App app;
    app.add_plugins(input::InputPlugin{}, hidden_window_plugin());
    app.update();
    const PrimaryWindow& primary = app.world().resource<PrimaryWindow>();
    ASSERT_TRUE(primary.window.has_value());
    EXPECT_EQ(primary.window->physical_size(), glm::ivec2(120, 80));

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.windowID = primary.window->id();
    key.key.keysym.scancode = SDL_SCANCODE_SPACE;
    key.key.keysym.sym = SDLK_SPACE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    app.update();
    EXPECT_TRUE(app.world().resource<input::InputState>().keys.just_pressed(input::KeyCode::Space));
    EXPECT_FALSE(app.exit_code().has_value());
}

TEST(WindowPlugin, ClosingThePrimaryWindowEndsTheApp) {
    VORNHALL_REQUIRE_DISPLAY();
    ecs::App app;
    app.add_plugins(input::InputPlugin{}, hidden_window_plugin());
    app.update();
    // The id is read before the second update, because closing takes the window away.
    push_window_event(app.world().resource<PrimaryWindow>().window->id(), SDL_WINDOWEVENT_CLOSE);
    app.update();
    EXPECT_FALSE(app.world().resource<PrimaryWindow>().window.has_value());
    EXPECT_EQ(app.exit_code(), std::optional<int>(0));
}

TEST(WindowPlugin, AppCanKeepTheWindowWhenAskedToClose) {
    VORNHALL_REQUIRE_DISPLAY();
    ecs::App app;
    WindowPlugin plugin = hidden_window_plugin();
    // The request is now only passed on as a message, and the window and the app live on.
    plugin.close_when_requested = false;
    app.add_plugins(input::InputPlugin{}, plugin);
    app.update();
    push_window_event(app.world().resource<PrimaryWindow>().window->id(), SDL_WINDOWEVENT_CLOSE);
    app.update();
    EXPECT_TRUE(app.world().resource<PrimaryWindow>().window.has_value());
    EXPECT_FALSE(app.exit_code().has_value());
    EXPECT_EQ(app.world().resource<ecs::Messages<WindowCloseRequested>>().size(), 1u);
}

TEST(WindowPlugin, RunsWithoutAWindowWhenNoneIsConfigured) {
    ecs::App app;
    app.add_plugins(input::InputPlugin{}, WindowPlugin{.primary_window = std::nullopt});
    app.update();
    app.update();
    EXPECT_FALSE(app.world().resource<PrimaryWindow>().window.has_value());
    EXPECT_FALSE(app.exit_code().has_value());
}

TEST(WindowPlugin, WithoutADisplayTheAppSaysSoAndEndsWithFailure) {
    // The variables matter when SDL starts its video system, so changing them shows nothing once
    // it is running.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "the video system is already running in this process";
    }
    // NOTE: with no display SDL falls back to its offscreen driver, which shows nothing.
    test::ScopedEnvironment environment{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // Made before the app, so that it is in place when the error is logged.
    ecs::LogCapture log;
    ecs::App app;
    app.add_plugins(input::InputPlugin{}, hidden_window_plugin());
    app.update();
    EXPECT_FALSE(app.world().resource<PrimaryWindow>().window.has_value());
    // 1 tells this end apart from an ordinary close, which gives 0.
    EXPECT_EQ(app.exit_code(), std::optional<int>(1));
    EXPECT_EQ(log.count("error window: the game can't start without its window: there is no "
                        "display to show it on"),
              1)
        << log.text();
    // The failed start must not leave the video system running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
}  // namespace vornhall::platform
