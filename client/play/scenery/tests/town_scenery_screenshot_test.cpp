// The real client, built as the program builds it, against the scripted game server, which
// streams the development asset pack and puts the player in the town: the town's scenery
// (ground, sky, props and the players' characters) is drawn in the window, kept as
// "town_scenery_screen.png" in the working folder, and its coarse picture (block means, so
// the walkers and the swaying grass do not count) compared with its reference; going back to
// the lobby removes the scenery.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/play/npc_motion.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scenery/tests/block_means.hpp"
#include "client/play/scenery/tests/settled.hpp"
#include "client/play/states.hpp"
#include "client/play/warm_up/stage.hpp"
#include "client/src/account/session.hpp"
#include "client/src/app.hpp"
#include "client/src/tests/support/kept_session.hpp"
#include "client/src/tests/support/run_until.hpp"
#include "net/tests/loopback.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::scenery {
namespace {

using namespace std::chrono_literals;

using client::test::keep_session;
using testing::block_means;
using testing::block_side;
using client::test::TestHome;
using client::test::update_until;
using testing::is_settled;

AppState state_of(ecs::App& app) { return app.world().resource<ecs::State<AppState>>().get(); }

/// Keeps every town NPC at its place: without its loop it stands home whatever the clock.
void hold_npcs_home(ecs::Query<NpcMotion&> npcs) {
    for (auto motion : npcs) {
        if (motion.get().patrol) {
            motion->patrol.reset();
        }
    }
}

int scenery_count(ecs::World& world) {
    int n = 0;
    for ([[maybe_unused]] ecs::Entity e : world.query<ecs::Entity, ecs::With<MatchScenery>>()) {
        ++n;
    }
    return n;
}

TEST(TownScenery, TheClientShowsTheTownFromTheServersPackAndRemovesItInTheLobby) {
    VORNHALL_REQUIRE_DISPLAY();
    (void)net::testing::test_ca();
    const TestHome test_home;
    const vornhall::test::TempDir& home = test_home.home;

    std::expected<art::AssetPack, std::vector<std::string>> assets = art::build_development_pack();
    ASSERT_TRUE(assets.has_value());
    ASSERT_TRUE(art::write_pack(*assets, home.path() / "served").has_value());
    scripted::GameServer server(scripted::ServerOptions{
        *scripted::town_scenario(scripted::builtin_pack()).build(), home.path() / "served"});
    keep_session(server, "Ana");

    ecs::App app;
    // NOTE: noon and dry: the town's day and weather would otherwise follow the wall clock.
    const std::vector<std::string> args = {"vornhall", "--server", server.address(), "--transport",
                                           "ws", "--hour", "0.5", "--rain", "0"};
    client::build_app(app, args);
    // NOTE: the NPCs walk on the server's clock; held home, the picture does not depend on
    // when it is taken.
    app.add_systems(ecs::Update, ecs::system(hold_npcs_home).before(NpcMotionSystems{}));
    // NOTE: as after an earlier stay in the town: the shader warm-up is done, so no stage note
    // shows and the curtain waits only for the town itself.
    app.world().resource<warm_up::WarmUp>().warmed = true;
    ASSERT_TRUE(update_until(app, [&] { return state_of(app) == AppState::Town; }));
    ASSERT_TRUE(update_until(app, [&] {
        return app.world().resource<ScenerySpawned>().is_spawned;
    }));
    EXPECT_GT(scenery_count(app.world()), 0);
    EXPECT_TRUE(app.world().resource<TownDay>().town.has_value());
    ASSERT_TRUE(update_until(app, [&] { return is_settled(app.world()); }));
    // NOTE: a model posed and a texture given to its material show from the next frames on.
    for (int frame = 0; frame < 10; ++frame) {
        app.update();
        std::this_thread::sleep_for(10ms);
    }

    auto& device = app.world().resource<render::RenderDevice>();
    ASSERT_TRUE(device.renderer.has_value());
    const std::filesystem::path shot = "town_scenery_screen.png";
    ASSERT_TRUE(render::save_screenshot(*device.renderer,
                                        app.world().resource<render::RenderWorld>(),
                                        render::WindowTarget{}, shot));
    std::expected<render::Image, std::string> image = render::read_png(shot);
    ASSERT_TRUE(image) << image.error();
    ASSERT_GE(image->width, block_side);
    ASSERT_GE(image->height, block_side);
    EXPECT_TRUE(vornhall::test::matches_reference(
        block_means(*image), "client/play/scenery/tests/data/town_scenery_blocks.png", 24));

    app.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    ASSERT_TRUE(update_until(app, [&] { return state_of(app) == AppState::Lobby; }));
    app.update();
    EXPECT_EQ(scenery_count(app.world()), 0);
    EXPECT_FALSE(app.world().resource<ScenerySpawned>().is_spawned);
}

}  // namespace
}  // namespace vornhall::play::scenery
