// The real client, built as the program builds it, against the scripted game server: a kept
// session the server issued signs in by itself, the lobby connects over the transport the
// command line forces, and a world entry takes the app into the arena.

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/shared.hpp"
#include "client/shell/app.hpp"
#include "client/tests/support/kept_session.hpp"
#include "client/tests/support/run_until.hpp"
#include "net/tests/loopback.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::client {
namespace {
namespace scripted_server_app_test {

using namespace std::chrono_literals;
using base::AppState;

using test::keep_session;
using test::TestHome;
using test::update_until;

AppState state_of(ecs::App& app) { return app.world().resource<ecs::State<AppState>>().get(); }

online::NetState& net_of(ecs::App& app) { return app.world().resource<online::NetState>(); }

TEST(ScriptedServerApp, TheRealClientSignsInConnectsOverEachTransportAndEntersTheArena) {
    VORNHALL_REQUIRE_DISPLAY();
    // NOTE: the WebTransport connect builds the process's one TLS configuration; with the test
    // authority in place first, later tests' secure servers are still trusted.
    (void)net::testing::test_ca();
    const TestHome test_home;
    const vornhall::test::TempDir& home = test_home.home;

    // The server streams the development asset pack.
    std::expected<art::AssetPack, std::vector<std::string>> assets = art::build_development_pack();
    ASSERT_TRUE(assets.has_value());
    ASSERT_TRUE(art::write_pack(*assets, home.path() / "served").has_value());
    scripted::ArenaOptions arena;
    arena.preparation = 3000;
    scripted::GameServer server(
        scripted::ServerOptions{*scripted::arena_scenario(scripted::builtin_pack(), arena).build(),
                                home.path() / "served"});

    keep_session(server, "Ana");

    struct Case {
        std::string transport;
        net::TransportKind kind;
    };
    for (const Case& c : {Case{"ws", net::TransportKind::WebSocket},
                          Case{"wt", net::TransportKind::WebTransport}}) {
        SCOPED_TRACE(c.transport);
        ecs::App app;
        const std::vector<std::string> args = {"vornhall", "--server", server.address(),
                                               "--transport", c.transport};
        build_app(app, args);

        ASSERT_TRUE(update_until(app, [&] { return state_of(app) == AppState::Lobby; }));
        ASSERT_TRUE(update_until(app, [&] {
            return std::holds_alternative<online::status::Connected>(net_of(app).status);
        }));
        EXPECT_EQ(net_of(app).status, online::ConnectionStatus{online::status::Connected{c.kind}});

        ASSERT_TRUE(update_until(app, [&] { return state_of(app) == AppState::Match; }));
        EXPECT_EQ(app.world().resource<play::MatchMap>().index, 0);
        ASSERT_TRUE(net_of(app).session.has_value());
        ASSERT_TRUE(update_until(app, [&] { return net_of(app).session->stats.snapshots > 0; }));
        const std::uint64_t arrived = net_of(app).session->stats.snapshots;
        ASSERT_TRUE(
            update_until(app, [&] { return net_of(app).session->stats.snapshots > arrived + 5; }));
        EXPECT_EQ(net_of(app).session->stats.delta_failures, 0u);
    }
    // The client asked for its account and streamed assets from the server.
    const std::vector<std::string> requests = server.http_log();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "GET /api/account 200"), requests.end());
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& line) {
        return line.starts_with("GET /assets/") && line.ends_with(" 200");
    }));
}

}  // namespace scripted_server_app_test
}  // namespace
}  // namespace vornhall::client
