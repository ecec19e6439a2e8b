// The real client watching a recorded Nagrand match with the camera following a hero whose back
// is to the start room's wall, with the development asset pack's scenery drawn in its window
// at 1280 × 720: the wall leaves the camera no room behind the hero, so it rises over the hero
// and looks down on it, never nearer the hero's head than the nearest zoom and never in the
// hero's model. The picture is kept in the working folder ("follow_camera_wall.png").

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/replay/store.hpp"
#include "client/play/scenery/tests/town_client.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "session/requests.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play::replay {
namespace {
namespace follow_camera_screenshot_test {

using namespace std::chrono_literals;
using scenery::testing::state_of;

/// The followed hero: Zed, standing with his back half a metre from the south room's back wall
/// (the room ends at y -40.75), facing north into the room.
constexpr std::uint16_t zed = 3;
constexpr sim::Vec2 zed_at{1.5f, -40.2f};
/// The window the picture is drawn at.
constexpr glm::ivec2 screen_size{1280, 720};

/// A Nagrand match with Ana at her spawn and Zed at the wall, recorded for five seconds of its
/// preparation (the player then leaves, so the recording holds no end of the match).
std::optional<std::vector<std::uint8_t>> record_match() {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "follow at a wall");
    b.arena("nagrand")
        .hero({1, 0, "hunter", "marksmanship", "Ana", false})
        .hero({zed, 1, "rogue", "subtlety", "Zed", true})
        .match(1800)
        .stand(zed, zed_at)
        .play_as(1);
    scripted::PlayOptions options;
    options.is_recording = true;
    std::uint32_t polls = 0;
    options.on_frame = [&polls](session::GameSession& session,
                                std::span<const session::SessionEvent>, session::InputState&) {
        if (++polls == 300) {
            session::leave_world(session);
        }
    };
    return scripted::play_with_session(*b.build(), options).recording;
}

/// The real client in the lobby of a scripted server that serves the development pack, with
/// the recording as the latest one it knows of.
struct ReplayWindow {
    client::test::TestHome home;
    std::optional<scripted::GameServer> server;
    ecs::App app;

    [[nodiscard]] ::testing::AssertionResult start(std::vector<std::uint8_t> recording) {
        std::expected<art::AssetPack, std::vector<std::string>> assets =
            art::build_development_pack();
        if (!assets || !art::write_pack(*assets, home.home.path() / "served")) {
            return ::testing::AssertionFailure() << "the development pack could not be served";
        }
        // NOTE: a lobby of its own, with no world: the world comes from the recording.
        scripted::ScenarioBuilder lobby(scripted::builtin_pack(), "lobby");
        server.emplace(scripted::ServerOptions{*lobby.build(), home.home.path() / "served"});
        client::test::keep_session(*server, "Ana");
        const std::vector<std::string> args = {"vornhall", "--server", server->address(),
                                               "--transport", "ws"};
        client::build_app(app, args);
        app.world().resource<warm_up::WarmUp>().warmed = true;
        app.world().resource<LastRecording>().bytes =
            std::make_shared<const std::vector<std::uint8_t>>(std::move(recording));
        return reached([&] { return state_of(app) == AppState::Lobby && is_welcomed(); },
                       "in the lobby");
    }

    /// Watches the recording, following Zed, until its scenery is drawn and the camera has
    /// settled behind him.
    [[nodiscard]] ::testing::AssertionResult watch_following_zed() {
        world().resource<WatchRequested>().is_requested = true;
        for (::testing::AssertionResult step :
             {reached(
                  [&] {
                      const Watching* watching = world().get_resource<Watching>();
                      return watching != nullptr && watching->entered &&
                             state_of(app) == AppState::Match;
                  },
                  "in the replayed match"),
              reached([&] { return world().resource<scenery::ScenerySpawned>().is_spawned; },
                      "with the scenery spawned"),
              reached([&] { return scenery::testing::is_settled(world()); }, "settled"),
              reached(
                  [&] {
                      return world().query<ecs::Entity, ecs::With<warm_up::Curtain>>().is_empty();
                  },
                  "without the curtain"),
              reached(
                  [&] { return world().resource<Orbit>().fly_over.stage == FlyOver::Stage::Done; },
                  "past the opening fly-over")}) {
            if (!step) {
                return step;
            }
        }
        Watching& watching = world().resource<Watching>();
        watching.camera = CameraChoice{CameraMode::Following, zed};
        watching.jump_to = 2.0;
        watching.paused = true;
        // NOTE: the glide to the new subject lasts 0.4 s of real time.
        const auto until = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < until) {
            app.update();
            std::this_thread::sleep_for(10ms);
        }
        const Orbit& orbit = world().resource<Orbit>();
        if (orbit.subject != Subject{SubjectKind::Unit, zed} || orbit.blend != Blend::None) {
            return ::testing::AssertionFailure() << "the camera never settled on Zed";
        }
        return ::testing::AssertionSuccess();
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// The world camera's place in arena axes (x east, y north, height).
    [[nodiscard]] std::optional<glm::vec3> eye() {
        for (const transform::Transform& placed :
             world().query<const transform::Transform&, ecs::With<WorldCamera>>()) {
            return glm::vec3(placed.translation.x, -placed.translation.z, placed.translation.y);
        }
        return std::nullopt;
    }

private:
    [[nodiscard]] bool is_welcomed() {
        const online::NetState& net = world().resource<online::NetState>();
        return net.session && net.session->welcome.has_value();
    }
    [[nodiscard]] ::testing::AssertionResult reached(const std::function<bool()>& done,
                                                     std::string_view what) {
        return client::test::update_until(app, done, 120s)
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "never " << what;
    }
};

TEST(FollowCameraScreenshot, AHeroAtTheStartRoomsWallIsSeenFromOverItNotFromInsideIt) {
    VORNHALL_REQUIRE_DISPLAY();
    std::optional<std::vector<std::uint8_t>> recording = record_match();
    ASSERT_TRUE(recording) << "the match was recorded";
    ReplayWindow replay;
    ASSERT_TRUE(replay.start(std::move(*recording)));
    ASSERT_TRUE(replay.watch_following_zed());

    const Orbit& orbit = replay.world().resource<Orbit>();
    ASSERT_TRUE(orbit.focus);
    const glm::vec3 feet = *orbit.focus;
    EXPECT_NEAR(feet.x, zed_at.x, 0.05f);
    EXPECT_NEAR(feet.y, zed_at.y, 0.05f);
    EXPECT_LT(orbit.reach, orbit::nearest_view) << "the wall pulls the camera in";
    const std::optional<glm::vec3> eye = replay.eye();
    ASSERT_TRUE(eye);
    const glm::vec3 head = feet + glm::vec3(0.0f, 0.0f, orbit::look_height);
    EXPECT_GE(glm::length(*eye - head), orbit::nearest_view - 1e-3f)
        << "as far from Zed's head as the nearest zoom";
    // Zed's model, with room to spare: a rogue's figure is under 2 m tall and half a metre wide.
    const bool is_in_zed = std::hypot(eye->x - feet.x, eye->y - feet.y) < 0.6f && eye->z > feet.z &&
                           eye->z < feet.z + 2.7f;
    EXPECT_FALSE(is_in_zed) << "the camera at " << eye->x << ", " << eye->y << ", " << eye->z;
    EXPECT_GT(eye->y, -40.75f) << "in the room, in front of its wall";

    auto& device = replay.world().resource<render::RenderDevice>();
    const platform::PrimaryWindow& window = replay.world().resource<platform::PrimaryWindow>();
    ASSERT_TRUE(window.window);
    EXPECT_EQ(window.window->physical_size(), screen_size);
    EXPECT_TRUE(render::save_screenshot(*device.renderer,
                                        replay.world().resource<render::RenderWorld>(),
                                        render::WindowTarget{}, "follow_camera_wall.png"));
}

}  // namespace follow_camera_screenshot_test
}  // namespace
}  // namespace vornhall::play::replay
