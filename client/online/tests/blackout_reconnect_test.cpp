// The whole client through a lossy UDP relay in front of the scripted game server: a blackout
// longer than the connection's idle time-out ends the WebTransport connection with one
// "disconnected" report, the client reconnects on its own, and once the way is clear again
// it is welcomed by the server on a new connection.

#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "net/tests/udp_proxy.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/proxied_route.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::online {
namespace {
namespace blackout_reconnect_test {

using namespace std::chrono_literals;
using base::AppState;

TEST(BlackoutReconnect, ALongBlackoutEndsTheConnectionOnceAndTheClientReconnects) {
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> scenario =
        scripted::arena_scenario(scripted::builtin_pack(), {}).build();
    ASSERT_TRUE(scenario.has_value());
    scripted::GameServer server(scripted::ServerOptions{*scenario});
    const std::optional<std::uint16_t> upstream = scripted::webtransport_port(server.address());
    ASSERT_TRUE(upstream.has_value());
    net::testing::UdpProxy relay(*upstream, net::testing::ProxyOptions{});

    base::LaunchOptions options = test::NetApp::default_options();
    options.server = server.address();
    options.transport = base::TransportChoice::WebTransport;
    test::NetApp app(test::test_account(server.address()), options, false);
    app.app().insert_resource(play::net_content(*scripted::builtin_pack()));
    app.net().clocks.monotonic = [] { return net::Clock::now(); };
    // NOTE: the idle time-out is shortened so the blackout outlasts it within the test.
    net::WebTransportConnectOptions transport;
    transport.session.quic.idle_timeout = 1500ms;
    app.net().connector = [port = relay.port(), transport](std::string address,
                                                         net::TransportChoice) {
        return net::connect_to_server(std::move(address), net::TransportChoice::WebTransportOnly,
                                      scripted::through_relay(port, transport));
    };
    ecs::LogCapture log;

    app.go(AppState::Lobby);
    ASSERT_TRUE(app.frame_until([&] { return app.state() == AppState::Match; }));
    EXPECT_EQ(app.net().status,
              ConnectionStatus{status::Connected{net::TransportKind::WebTransport}});

    // Nothing passes either way: the idle time-out ends the connection and the client starts
    // reconnecting, once.
    relay.set_blackout(true);
    ASSERT_TRUE(app.frame_until(
        [&] { return std::holds_alternative<status::Reconnecting>(app.net().status); }));
    EXPECT_EQ(log.count("disconnected: "), 1);

    // The way clears: a new connection is welcomed and the status is connected again.
    relay.set_blackout(false);
    ASSERT_TRUE(app.frame_until([&] {
        return std::holds_alternative<status::Connected>(app.net().status) &&
               log.count("reconnected") == 1;
    }));
    EXPECT_EQ(log.count("disconnected: "), 1);
    EXPECT_FALSE(app.net().reconnect_deadline.has_value());
    ASSERT_TRUE(server.wait_for([](const std::vector<scripted::ConnectionRecord>& records) {
        return records.size() == 2 && records[1].log.is_welcomed;
    }, 5s));
}

}  // namespace blackout_reconnect_test
}  // namespace
}  // namespace vornhall::online
