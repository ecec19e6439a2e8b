// The stands drawn for real under a display, as a spectator sees them: the crowd of the
// scripted server's watching match (Ana, the local spectator, with her white name; Dee with a
// gold title; Eli) standing on a sandy floor as the class's placeholder figure, each with its
// floating name, the watcher count at the top right and the stands bar at the top centre
// with the spectator's queue. Compared with a reference picture and kept as
// "stands_screen.png" in the working folder.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/death/death.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/play/stands/crowd.hpp"
#include "client/play/stands/stands.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/tests/held_poses.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play {
namespace {
namespace stands_screenshot_test {

using namespace test;
using namespace std::chrono_literals;

constexpr glm::ivec2 stands_screen_size{960, 540};

/// What a session saw of the scripted watching match once its watchers stood still.
struct ScriptedCrowd {
    protocol::server::Onlookers list;
    protocol::Snapshot snapshot;
    session::UnitHistory history;
};

ScriptedCrowd scripted_crowd() {
    ScriptedCrowd seen;
    scripted::PlayOptions options;
    options.max_frames = 150;
    options.on_frame = [&](session::GameSession& session, std::span<const session::SessionEvent>,
                           session::InputState&) {
        if (session.match.crowd_roster && !session.match.snapshots.empty()) {
            seen.list = *session.match.crowd_roster;
            seen.snapshot = session.match.snapshots.back();
            seen.history = session.match.crowd_history;
        }
    };
    (void)scripted::play_with_session(
        *scripted::watching_scenario(scripted::builtin_pack()).build(), options);
    return seen;
}

TEST(StandsScreenshot, TheCrowdWithNamesTheCountAndTheStandsBarMatchTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "stands test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    ScriptedCrowd seen = scripted_crowd();
    ASSERT_EQ(seen.list.onlookers.size(), 3u);
    ASSERT_EQ(seen.snapshot.crowd.size(), 3u);
    seen.list.onlookers[1].title = protocol::Title{"the Patient", {255, 200, 60}};

    SceneApp s(SceneApp::Drawing::Extracted);
    ecs::App& app = s.app();
    app.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
    add_interface_decoration(app);
    app.world().insert_resource(ui::UiSurface{glm::vec2(stands_screen_size), 1.0f});
    app.init_resource<online::PlayerIntent>()
        .init_resource<LeaveRequested>()
        .init_resource<Spectating>()
        .init_resource<QueueState>()
        .init_resource<Social>()
        .add_plugins(StandsPlugin{}, CrowdPlugin{});

    // NOTE: the scripted spectator is crowd member 1; the render tick is the newest snapshot's.
    s.current().match.world->seat = protocol::BystanderSeat{1, {0.0f, 28.0f}};
    s.current().match.crowd_roster = seen.list;
    s.current().match.crowd_history = seen.history;
    s.current().match.snapshots.push(seen.snapshot);
    s.at_tick(static_cast<double>(seen.snapshot.tick) + s.current().interpolation_delay);
    s.sync();
    std::expected<art::AssetPack, std::vector<std::string>> pack =
        art::build_pack({.paths = {std::string(warrior_model)}});
    ASSERT_TRUE(pack.has_value());
    s.serve(*pack);
    s.frame();
    s.go(AppState::Match);
    s.frame();
    std::vector<ecs::Entity> bodies;
    for (const auto& [id, entity] : s.world().resource<CrowdEntities>().figures) {
        bodies.push_back(entity);
    }
    ASSERT_EQ(bodies.size(), 3u);
    ASSERT_TRUE(settle_unit_models(s, bodies));
    spawn_sand_floor(s);
    for (auto [marker, at] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *at = transform::Transform::from_xyz(0.0f, 2.6f, -22.0f);
        at->rotation = glm::quat_cast(
            glm::mat3(render::look_at(at->translation, glm::vec3(-1.0f, 1.2f, -28.0f))));
    }
    wc3::testing::hold_poses_still(s.world());
    s.world().resource<QueueState>().state =
        queue_state::Queued{s.now() - 5s, true, false, protocol::Bracket::TwoVsTwo};
    for (int i = 0; i < 20; ++i) {
        s.frame();
    }

    std::size_t shown_labels = 0;
    for (auto [name, visibility] :
         s.world().query<const CrowdName&, const transform::Visibility&>()) {
        shown_labels += visibility.mode != transform::Visibility::Mode::Hidden ? 1 : 0;
    }
    EXPECT_EQ(shown_labels, 3u);

    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    renderer->render(pixels, stands_screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("stands_screen.png", *actual).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*actual, "client/play/stands/tests/data/stands.png", 8));
}

}  // namespace stands_screenshot_test
}  // namespace
}  // namespace vornhall::play
