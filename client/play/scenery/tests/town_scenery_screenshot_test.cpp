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

#include "client/base/states.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/scenery/tests/block_means.hpp"
#include "client/play/scenery/tests/town_client.hpp"

namespace vornhall::play::scenery {
namespace {
namespace town_scenery_screenshot_test {

using namespace std::chrono_literals;

using testing::block_means;
using testing::block_side;
using testing::state_of;
using testing::TownClient;

int scenery_count(ecs::World& world) {
    int n = 0;
    for ([[maybe_unused]] ecs::Entity e : world.query<ecs::Entity, ecs::With<MatchScenery>>()) {
        ++n;
    }
    return n;
}

TEST(TownScenery, TheClientShowsTheTownFromTheServersPackAndRemovesItInTheLobby) {
    VORNHALL_REQUIRE_DISPLAY();
    TownClient town;
    // NOTE: noon and dry: the town's day and weather would otherwise follow the wall clock.
    ASSERT_TRUE(town.start({"--hour", "0.5", "--rain", "0"}));
    ecs::App& app = town.app;
    EXPECT_GT(scenery_count(app.world()), 0);
    EXPECT_TRUE(app.world().resource<TownDay>().town.has_value());
    testing::hold_particles_still(app.world());
    testing::hold_poses_still(app.world());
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
    ASSERT_TRUE(client::test::update_until(app, [&] { return state_of(app) == AppState::Lobby; }));
    app.update();
    EXPECT_EQ(scenery_count(app.world()), 0);
    EXPECT_FALSE(app.world().resource<ScenerySpawned>().is_spawned);
}

}  // namespace town_scenery_screenshot_test
}  // namespace
}  // namespace vornhall::play::scenery
