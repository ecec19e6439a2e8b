// The real client in a Nagrand match of the scripted game server, with the development asset
// pack's scenery drawn in its window, walked by the keys as a player walks: from beside a pillar
// round it with the hero's back to the pillar, so that the camera behind the hero stands on the
// pillar's side. In every frame the view from the camera to the hero's head must be free of
// blocking scenery and the camera must stay out of the hero. Pictures before the walk and at
// its end are kept in the working folder ("arena_walk_{pillar,round}.png").

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/ray_cast.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/online/net_state.hpp"
#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/tests/town_client.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace arena_walk_camera_screenshot_test {

using namespace std::chrono_literals;
using scenery::testing::state_of;

/// The south-east pillar's middle and the radius the hero walks round it at (map metres).
constexpr sim::Vec2 pillar{6.983f, -6.983f};
constexpr float round_radius = 3.0f;
/// How close to the hero's head the camera may come, metres (the head is some 0.3 m wide).
constexpr float closest_camera = 1.0f;

/// The real client against a Nagrand match of the hero, standing south of the pillar, with a
/// bot far off; the gates open a second after the entry.
struct ArenaClient {
    client::test::TestHome home;
    std::optional<scripted::GameServer> server;
    ecs::App app;

    [[nodiscard]] ::testing::AssertionResult start() {
        std::expected<art::AssetPack, std::vector<std::string>> assets =
            art::build_development_pack();
        if (!assets || !art::write_pack(*assets, home.home.path() / "served")) {
            return ::testing::AssertionFailure() << "the development pack could not be served";
        }
        scripted::ScenarioBuilder b(scripted::builtin_pack(), "arena walk");
        b.arena("nagrand")
            .hero({1, 0, "hunter", "marksmanship", "Ana", false})
            .hero({2, 1, "mage", "frost", "Bo", true})
            .match(30)
            .stand(1, {pillar.x, pillar.y - round_radius})
            .play_as(1);
        server.emplace(scripted::ServerOptions{*b.build(), home.home.path() / "served"});
        client::test::keep_session(*server, "Ana");
        const std::vector<std::string> args = {"vornhall", "--server", server->address(),
                                               "--transport", "ws"};
        client::build_app(app, args);
        app.world().resource<warm_up::WarmUp>().warmed = true;
        const auto reached = [&](auto done, std::string_view what) {
            return client::test::update_until(app, done, 120s)
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "never " << what;
        };
        for (::testing::AssertionResult step :
             {reached([&] { return state_of(app) == AppState::Match; }, "in the match"),
              reached([&] { return app.world().resource<scenery::ScenerySpawned>().is_spawned; },
                      "with the scenery spawned"),
              reached([&] { return scenery::testing::is_settled(app.world()); }, "settled"),
              reached(
                  [&] {
                      return app.world()
                          .query<ecs::Entity, ecs::With<warm_up::Curtain>>()
                          .is_empty();
                  },
                  "without the curtain"),
              reached(
                  [&] {
                      return app.world().resource<Orbit>().fly_over.stage ==
                             FlyOver::Stage::Done;
                  },
                  "past the opening fly-over")}) {
            if (!step) {
                return step;
            }
        }
        return scenery::testing::pin_clock(app.world());
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }

    /// The hero's place on the map as drawn, none before it is known.
    [[nodiscard]] std::optional<sim::Vec2> hero() {
        const online::NetState& net = world().resource<online::NetState>();
        if (!net.session) {
            return std::nullopt;
        }
        const auto state = session::local_unit_state(*net.session, net::Clock::now());
        if (!state) {
            return std::nullopt;
        }
        return state->first.position;
    }

    void key(input::KeyCode code, bool down) {
        world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, {}, down ? input::ButtonState::Pressed : input::ButtonState::Released});
    }
};

/// What the camera showed in one frame.
struct View {
    glm::vec3 eye{0.0f};
    glm::vec3 look{0.0f};
    /// The first blocking mesh between the eye and the look-at point, its distance from the
    /// eye.
    std::optional<float> blocked;
};

/// The camera's view of the last frame: its eye, the hero's head and what blocks between.
std::optional<View> view_of(ecs::World& world) {
    const Orbit& orbit = world.resource<Orbit>();
    if (!orbit.focus) {
        return std::nullopt;
    }
    std::optional<View> seen;
    for (const transform::Transform& placed :
         world.query<const transform::Transform&, ecs::With<WorldCamera>>()) {
        View view;
        view.eye = placed.translation;
        view.look = orbit::to_render(*orbit.focus + glm::vec3(0.0f, 0.0f, orbit::look_height));
        seen = view;
    }
    if (!seen) {
        return std::nullopt;
    }
    world.run_system_once([&](render::RayCastTargets<Blocker> blockers,
                              ecs::Res<render::RenderWorld> stores) {
        const glm::vec3 to = seen->look - seen->eye;
        const float length = glm::length(to);
        if (!(length > 0.0f)) {
            return;
        }
        if (auto hit = render::cast_ray(stores.get(), blockers, render::Ray{seen->eye, to / length},
                                        length)) {
            seen->blocked = hit->distance;
        }
    });
    return seen;
}

/// Walks and checks every frame's view; keeps the pictures.
class ArenaWalk : public ::testing::Test {
protected:
    /// Holds `held` for up to `lasting` (or until `arrived` says so), the camera turned each
    /// frame by `yaw_of` the hero's place, as a drag would; checks every frame's view.
    void walk(const std::function<float(sim::Vec2 hero)>& yaw_of, input::KeyCode held,
              std::chrono::milliseconds lasting, std::string_view stretch,
              const std::function<bool(sim::Vec2 hero)>& arrived = {}) {
        arena.key(held, true);
        const auto until = std::chrono::steady_clock::now() + lasting;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<sim::Vec2> at = arena.hero();
            if (at && arrived && arrived(*at)) {
                break;
            }
            if (at) {
                arena.world().resource<Orbit>().yaw = yaw_of(*at);
            }
            arena.app.update();
            check_view(stretch);
        }
        arena.key(held, false);
        arena.app.update();
    }

    void check_view(std::string_view stretch) {
        const std::optional<View> view = view_of(arena.world());
        if (!view) {
            return;
        }
        ++frames_;
        const float distance = glm::distance(view->eye, view->look);
        const std::optional<sim::Vec2> at = arena.hero();
        const std::string where = at ? fmt::format("{} at ({:.2f}, {:.2f})", stretch, at->x, at->y)
                                     : std::string(stretch);
        if (view->blocked && failures_ < 5) {
            ++failures_;
            ADD_FAILURE() << where << ": scenery " << *view->blocked
                          << " m before the camera hides the hero's head";
        }
        if (distance < closest_camera && failures_ < 5) {
            ++failures_;
            ADD_FAILURE() << where << ": the camera is " << distance
                          << " m from the hero's head, inside the hero";
        }
    }

    void picture(const std::string& name) {
        for (int frame = 0; frame < 3; ++frame) {
            arena.app.update();
            std::this_thread::sleep_for(10ms);
        }
        auto& device = arena.world().resource<render::RenderDevice>();
        EXPECT_TRUE(render::save_screenshot(*device.renderer,
                                            arena.world().resource<render::RenderWorld>(),
                                            render::WindowTarget{},
                                            "arena_walk_" + name + ".png"));
    }

    ArenaClient arena;
    int frames_ = 0;
    int failures_ = 0;
};

/// The yaw from `from` toward `to`.
float heading(sim::Vec2 from, sim::Vec2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

TEST_F(ArenaWalk, TheCameraBehindTheHeroStaysClearRoundAPillar) {
    VORNHALL_REQUIRE_DISPLAY();
    ASSERT_TRUE(arena.start());
    using input::KeyCode;
    picture("pillar");
    // Round the pillar: the camera looks away from it, so it stands on the pillar's side, and
    // the hero steps sideways along the circle (turned a little inwards as it drifts out).
    const std::optional<sim::Vec2> south = arena.hero();
    ASSERT_TRUE(south);
    float swept = 0.0f;
    float last = heading(pillar, *south);
    walk(
        [&](sim::Vec2 at) {
            const float out = heading(pillar, at);
            swept += std::abs(std::remainder(out - last, 2.0f * std::numbers::pi_v<float>));
            last = out;
            const float drift = std::hypot(at.x - pillar.x, at.y - pillar.y) - round_radius;
            return out - std::clamp(0.1f + 0.3f * drift, -0.4f, 0.4f);
        },
        // NOTE: the hero is steered once a frame, so on a loaded machine, at a few frames a
        // second, the walk drifts wide and takes longer (over 30 s at a load of 40 on 16 cores,
        // some 120 s beside the end-to-end tests); it ends once it has gone round.
        KeyCode::KeyD, 300000ms, "round the pillar",
        [&](sim::Vec2) { return swept > std::numbers::pi_v<float> / 2.0f; });
    picture("round");
    EXPECT_GT(swept, std::numbers::pi_v<float> / 2.0f) << "the walk went round the pillar";
    EXPECT_GT(frames_, 10) << "frames were placed";
}

}  // namespace arena_walk_camera_screenshot_test
}  // namespace
}  // namespace vornhall::play
