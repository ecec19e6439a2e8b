// The assembled client in its two modes, from a given command line, under a display.

#include <fcntl.h>
#include <unistd.h>

#include <SDL.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/shader_store.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/loopback_listener.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/config_files.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/base/states.hpp"
#include "client/base/underlay/underlay.hpp"
#include "client/play/play_plugin.hpp"
#include "client/settings/settings_file.hpp"
#include "client/shell/app.hpp"
#include "client/tests/support/x_window.hpp"
#include "client/viewer/viewer_plugin.hpp"

namespace vornhall::client {
namespace {

/// A private home whose saved settings ask for a borderless full-screen window.
class AppModes : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        setenv("HOME", home.path().c_str(), 1);
        settings::Settings settings;
        settings.graphics.screen = settings::Screen::Borderless;
        ASSERT_TRUE(
            base::write_config_file("settings", settings::write_settings(settings)).has_value());
    }

    /// Builds from `args`, runs three frames and gives back the open primary window.
    platform::Window& start(std::vector<std::string> args) {
        args.insert(args.begin(), "vornhall");
        build_app(app, args);
        for (int i = 0; i < 3; ++i) {
            app.update();
        }
        auto& primary = app.world().resource<platform::PrimaryWindow>();
        EXPECT_TRUE(primary.window.has_value());
        return *primary.window;
    }

    /// Closes the window as the user would and runs the app to its end.
    int close_and_run(platform::Window& window) {
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = window.id();
        SDL_PushEvent(&close);
        return app.run();
    }

    ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "APPDATA",
                                                    "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir home;
    ecs::App app;
};

TEST_F(AppModes, TheViewerIsAWindowedVornhallWindowShowingItsStageWithoutTheGame) {
    // A server named on the command line is not the viewer's business: nothing connects to it.
    const ::vornhall::test::LoopbackListener server = ::vornhall::test::listen_on_loopback(4);
    ASSERT_GE(server.fd, 0);
    const std::optional<std::filesystem::path> settings_file = base::config_file_path("settings");
    ASSERT_TRUE(settings_file.has_value());
    const std::string saved = ::vornhall::test::read_file(*settings_file);
    const auto saved_time = std::filesystem::last_write_time(*settings_file);

    platform::Window& window =
        start({"--server", fmt::format("http://127.0.0.1:{}", server.port), "--viewer"});
    EXPECT_NE(test::x_window_property(window.sdl_window(), "WM_NAME").find("\"Vornhall\""),
              std::string::npos);
    EXPECT_EQ(window.mode(), platform::WindowMode::Windowed) << "the saved settings are not read";
    EXPECT_FALSE(app.world().has_resource<base::LaunchOptions>());
    EXPECT_FALSE(app.world().has_resource<ecs::State<base::AppState>>());
    EXPECT_FALSE(app.world().has_resource<settings::Settings>());
    EXPECT_FALSE(app.world().has_resource<base::GrainPatched>());
    EXPECT_TRUE(app.world().has_resource<base::Underlays>());
    // The shader patches belong to the game: the viewer draws with the renderer's own.
    const render::ShaderStore builtin = render::ShaderStore::with_builtin_shaders();
    EXPECT_EQ(app.world().resource<render::ShaderStore>().get(base::lean_patches::fragment_module),
              builtin.get(base::lean_patches::fragment_module));
    EXPECT_TRUE(std::filesystem::exists(home / ".cache" / "vornhall" / "client.log"));

    // The stage is up: the viewer's camera, lights, ground and pillars, the overlay and the
    // first page's heroes, on the stage's dark background.
    ecs::World& world = app.world();
    EXPECT_EQ(world.resource<render::RenderWorld>().settings.clear_color,
              viewer::stage_clear_color());
    EXPECT_EQ(world.resource<viewer::Page>(), viewer::Page::heroes());
    EXPECT_EQ(world.query<const render::Camera&>().count(), 1u);
    EXPECT_EQ(world.query<const render::DirectionalLight&>().count(), 1u);
    int stage_pieces = 0;
    for (const ecs::Name& name : world.query<const ecs::Name&, ecs::With<render::Mesh3d>>()) {
        stage_pieces += name.value == "viewer ground" || name.value == "viewer pillar";
    }
    EXPECT_EQ(stage_pieces, 5);
    EXPECT_EQ(world.query<const viewer::Overlay&>().count(), 1u);
    EXPECT_EQ(world.query<const viewer::Displayed&>().count(), 10u);

    EXPECT_EQ(close_and_run(window), 0);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int flags = ::fcntl(server.fd, F_GETFL);
    ::fcntl(server.fd, F_SETFL, flags | O_NONBLOCK);
    EXPECT_LT(::accept(server.fd, reinterpret_cast<sockaddr*>(&peer), &length), 0)
        << "the viewer opened a connection";
    ::close(server.fd);
    EXPECT_EQ(::vornhall::test::read_file(*settings_file), saved);
    EXPECT_EQ(std::filesystem::last_write_time(*settings_file), saved_time)
        << "the settings file is not written";
}

TEST_F(AppModes, TheGameWithAutoplayStartsInTheLobby) {
    platform::Window& window = start({"--autoplay", "5", "--name", "Tester"});
    EXPECT_NE(test::x_window_property(window.sdl_window(), "WM_NAME").find("\"Vornhall\""),
              std::string::npos);
    // The window opens in the saved mode where the window system carries it out; where not
    // (no window manager, as on the test display) it opens as a window, and the record, the
    // game's, says so.
    const std::optional<platform::WindowFrame> frame =
        platform::window_system_frame(window.sdl_window());
    ASSERT_TRUE(frame.has_value()) << "the test display is an X server";
    SDL_Rect screen{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    const bool is_full_screen = frame->width >= screen.w && frame->height >= screen.h;
    EXPECT_EQ(window.physical_size(), glm::ivec2(frame->width, frame->height));
    EXPECT_EQ(window.mode(), is_full_screen ? platform::WindowMode::BorderlessFullscreen
                                            : platform::WindowMode::Windowed);
    ASSERT_TRUE(app.world().has_resource<settings::Settings>());
    EXPECT_EQ(app.world().resource<settings::Settings>().graphics.screen,
              is_full_screen ? settings::Screen::Borderless : settings::Screen::Windowed)
        << "the record names the mode the window was opened in";
    ASSERT_TRUE(app.world().has_resource<base::LaunchOptions>());
    EXPECT_EQ(app.world().resource<base::LaunchOptions>().autoplay, 5.0f);
    EXPECT_EQ(app.world().resource<base::LaunchOptions>().name, "Tester");
    EXPECT_EQ(app.world().resource<ecs::State<base::AppState>>().get(), base::AppState::Lobby);
    EXPECT_TRUE(app.world().has_resource<base::GrainPatched>());
    EXPECT_TRUE(app.world().has_resource<base::OutlinePatched>());
    EXPECT_EQ(app.world().resource<render::RenderWorld>().settings.clear_color,
              play::clear_color());
    EXPECT_EQ(close_and_run(window), 0);
}

TEST_F(AppModes, AnAutoplayThatIsNotANumberStartsOnTheSignInScreen) {
    ecs::LogCapture log;
    platform::Window& window = start({"--autoplay", "soon"});
    EXPECT_FALSE(app.world().resource<base::LaunchOptions>().autoplay.has_value());
    EXPECT_EQ(log.count("warning client: ignoring --autoplay \"soon\""), 1) << log.text();
    EXPECT_EQ(app.world().resource<ecs::State<base::AppState>>().get(), base::AppState::SignIn);
    EXPECT_EQ(close_and_run(window), 0);
}

}  // namespace
}  // namespace vornhall::client
