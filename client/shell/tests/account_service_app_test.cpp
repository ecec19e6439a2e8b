// The real client, built as the program builds it, in the scripted town with the scripted
// server's account service: on entering the town it fetches the heroes, loads the synced
// settings and reads the catches from the service, and nothing it asks for is missing, neither
// a page of the service nor an asset of the development pack.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/tests/support/display.hpp"

#include "client/account/tests/support.hpp"
#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/base/states.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"
#include "client/shell/app.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::client {
namespace {
namespace account_service_app_test {

using namespace std::chrono_literals;
using base::AppState;

TEST(AccountServiceApp, TheTownFillsTheHeroesSettingsAndCatchesFromTheService) {
    VORNHALL_REQUIRE_DISPLAY();
    const test::TestHome test_home;
    std::expected<art::AssetPack, std::vector<std::string>> assets = art::build_development_pack();
    ASSERT_TRUE(assets.has_value());
    ASSERT_TRUE(art::write_pack(*assets, test_home.home.path() / "served").has_value());
    scripted::GameServer server(
        scripted::ServerOptions{*scripted::town_scenario(scripted::builtin_pack()).build(),
                                test_home.home.path() / "served"});
    test::keep_session(server, "Ana");
    ASSERT_TRUE(server.accounts().record_catch("Ana", "brown_mudfin", 1400, 1700000000));

    account::testing::LogCapture log;
    ecs::App app;
    const std::vector<std::string> args = {"vornhall", "--server", server.address(), "--transport",
                                           "ws"};
    build_app(app, args);
    ecs::World& world = app.world();
    ASSERT_TRUE(test::update_until(
        app, [&] { return world.resource<ecs::State<AppState>>().get() == AppState::Town; }));
    ASSERT_TRUE(test::update_until(app, [&] {
        const play::Roster* roster = world.get_resource<play::Roster>();
        const play::fishing::Haul* haul = world.get_resource<play::fishing::Haul>();
        const play::Sync* sync = world.get_resource<play::Sync>();
        return roster != nullptr && !roster->heroes.empty() && haul != nullptr &&
               haul->catches.has_value() && sync != nullptr && sync->loaded;
    }));
    // A few more seconds in the town, for the art that loads late.
    const auto until = std::chrono::steady_clock::now() + 3s;
    (void)test::update_until(app, [&] { return std::chrono::steady_clock::now() > until; });

    const play::Roster& roster = world.resource<play::Roster>();
    EXPECT_EQ(roster.heroes.size(), scripted::builtin_pack()->classes.size());
    EXPECT_TRUE(roster.fetch_error.empty()) << roster.fetch_error;
    const std::vector<account::CaughtFish>& catches =
        *world.resource<play::fishing::Haul>().catches;
    ASSERT_EQ(catches.size(), 1u);
    EXPECT_EQ(catches[0].id, "brown_mudfin");

    const std::vector<std::string> requests = server.http_log();
    for (const char* asked :
         {"GET /api/characters 200", "GET /api/settings 200", "GET /api/fishing 200"}) {
        EXPECT_NE(std::find(requests.begin(), requests.end(), asked), requests.end()) << asked;
    }
    const std::string text = log.text();
    for (const char* missing :
         {"No such page", "no such page", "is not in the asset manifest", "the assets have no"}) {
        EXPECT_EQ(text.find(missing), std::string::npos) << missing << " in:\n" << text;
    }
}

}  // namespace account_service_app_test
}  // namespace
}  // namespace vornhall::client
