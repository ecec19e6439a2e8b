// The connection life cycle end to end: the headless app with the net plugin connects over
// WebSocket to a loopback game server, is welcomed, receives a scripted event, and tries to
// reconnect after the server is killed until it gives up at the deadline; a server that falls
// silent is lost at the idle time-out and reconnected.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "net/connect.hpp"
#include "net/tests/ws_peer.hpp"

namespace vornhall::online {
namespace {
namespace net_loopback_test {

using namespace std::chrono_literals;
using base::AppState;

/// What the loopback server saw of the client.
struct ServerLog {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> hellos;
};

/// A reliable game frame: the kind byte 0, then the encoded message.
std::vector<std::uint8_t> reliable_frame(const protocol::ServerMessage& message) {
    std::vector<std::uint8_t> frame{0};
    const std::vector<std::uint8_t> bytes = protocol::encode_server_message(message);
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    return frame;
}

/// Reads the Hello, welcomes the client, sends one chat line and then reads until closed.
boost::asio::awaitable<void> game_script(std::shared_ptr<ServerLog> log,
                                         net::testing::ServerSocket& ws) {
    boost::beast::flat_buffer buffer;
    boost::system::error_code ec;
    co_await ws.async_read(buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    if (ec) {
        co_return;
    }
    const std::string first = boost::beast::buffers_to_string(buffer.data());
    buffer.consume(buffer.size());
    {
        std::lock_guard lock(log->mutex);
        log->hellos.emplace_back(first.begin(), first.end());
    }
    std::vector<std::uint8_t> welcome = reliable_frame(test::welcome());
    co_await net::testing::send_binary(ws, std::move(welcome));
    std::vector<std::uint8_t> line = reliable_frame(test::chat("hello from the server"));
    co_await net::testing::send_binary(ws, std::move(line));
    for (;;) {
        co_await ws.async_read(buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
        if (ec) {
            co_return;
        }
        buffer.consume(buffer.size());
    }
}

/// Reads the Hello and welcomes the client; then, on the first connection only, falls silent
/// as a stopped server does (TCP stays open, nothing is read or sent); later connections are
/// served as `game_script` serves them.
boost::asio::awaitable<void> falls_silent_once_script(std::shared_ptr<std::atomic<int>> count,
                                                      std::shared_ptr<ServerLog> log,
                                                      net::testing::ServerSocket& ws) {
    if (count->fetch_add(1) > 0) {
        co_await game_script(std::move(log), ws);
        co_return;
    }
    boost::beast::flat_buffer buffer;
    boost::system::error_code ec;
    co_await ws.async_read(buffer, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
    if (ec) {
        co_return;
    }
    std::vector<std::uint8_t> welcome = reliable_frame(test::welcome());
    co_await net::testing::send_binary(ws, std::move(welcome));
    boost::asio::steady_timer silence(ws.get_executor(), 30s);
    co_await silence.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ec));
}

TEST(NetLoopback, AServerThatFallsSilentIsLostAtTheIdleTimeOutAndReconnected) {
    // Over WebSocket as over WebTransport: a connection that brings nothing for the idle
    // time-out is lost ("the connection timed out"), and the client reconnects.
    auto connections = std::make_shared<std::atomic<int>>(0);
    auto server_log = std::make_shared<ServerLog>();
    net::testing::WsServer server([connections, server_log](net::testing::ServerSocket& ws) {
        return falls_silent_once_script(connections, server_log, ws);
    });
    server.set_discovery(200, R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})");

    base::LaunchOptions options = test::NetApp::default_options();
    options.server = server.http_url();
    test::NetApp app(test::test_account(options.server), options, false);
    app.net().clocks.monotonic = [] { return net::Clock::now(); };
    // NOTE: the idle time-out is shortened so the silence outlasts it within the test.
    constexpr std::chrono::milliseconds idle{500};
    app.net().connector = [idle](std::string address, net::TransportChoice choice) {
        net::ConnectOptions connect;
        connect.websocket.idle_timeout = idle;
        return net::connect_to_server(std::move(address), choice, std::move(connect));
    };
    ecs::LogCapture log;

    app.go(AppState::Lobby);
    ASSERT_TRUE(app.frame_until([&] { return app.net().session && app.net().session->welcome; }));
    const auto welcomed = std::chrono::steady_clock::now();
    app.go(AppState::Town);
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});

    ASSERT_TRUE(app.frame_until(
        [&] { return std::holds_alternative<status::Reconnecting>(app.net().status); }));
    EXPECT_GE(std::chrono::steady_clock::now() - welcomed, idle);
    EXPECT_EQ(log.count("disconnected: the connection timed out"), 1);
    EXPECT_EQ(log.count("disconnected: "), 1);
    EXPECT_EQ(app.state(), AppState::Town);

    // The server answers the next connection: the client is welcomed back.
    ASSERT_TRUE(app.frame_until([&] {
        return std::holds_alternative<status::Connected>(app.net().status) &&
               log.count("reconnected") == 1;
    }));
    EXPECT_EQ(connections->load(), 2);
    EXPECT_EQ(log.count("disconnected: "), 1);
}

TEST(NetLoopback, ConnectsIsWelcomedAndGivesUpAfterTheServerDies) {
    auto server_log = std::make_shared<ServerLog>();
    auto server = std::make_unique<net::testing::WsServer>(
        [server_log](net::testing::ServerSocket& ws) { return game_script(server_log, ws); });
    server->set_discovery(200,
                          R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})");

    base::LaunchOptions options = test::NetApp::default_options();
    options.server = server->http_url();
    test::NetApp app(test::test_account(options.server), options, false);
    // NOTE: the clock follows real time, so the transport's arrival instants fit it; the test
    // moves it on by adding to the offset.
    auto offset = std::make_shared<std::atomic<std::int64_t>>(0);
    app.net().clocks.monotonic = [offset] {
        return net::Clock::now() + std::chrono::nanoseconds(offset->load());
    };
    ecs::LogCapture log;

    // Connect from the lobby; the server's welcome and its chat line become `ServerEvent`s.
    app.go(AppState::Lobby);
    ASSERT_TRUE(app.frame_until([&] { return app.published().events.size() >= 2; }));
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Connected{net::TransportKind::WebSocket}});
    EXPECT_EQ(log.count("connected over WebSocket"), 1);
    EXPECT_EQ(app.published().kinds(), (std::vector<int>{1, 6}));
    const auto& line = std::get<protocol::ChatLine>(
        std::get<protocol::ServerMessage>(app.published().events[1].payload));
    EXPECT_EQ(line.text, "hello from the server");
    {
        std::lock_guard lock(server_log->mutex);
        ASSERT_EQ(server_log->hellos.size(), 1u);
        protocol::client::Hello hello;
        hello.build = session::build_fingerprint(session::build_revision(), 42);
        hello.identity = protocol::IdentityToken{"token-of-ana"};
        std::vector<std::uint8_t> expected{0};
        const std::vector<std::uint8_t> bytes =
            protocol::encode_client_message(protocol::ClientMessage{hello});
        expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_EQ(server_log->hellos[0], expected);
    }

    // The server dies while the player is in the town: the client starts reconnecting.
    app.go(AppState::Town);
    server.reset();
    ASSERT_TRUE(app.frame_until(
        [&] { return std::holds_alternative<status::Reconnecting>(app.net().status); }));
    EXPECT_EQ(log.count("disconnected: "), 1);
    // Its attempts find nobody listening.
    ASSERT_TRUE(
        app.frame_until([&] { return app.net().last_failure == net::FailureKind::Unreachable; }));
    EXPECT_GE(log.count("reconnecting"), 1);
    EXPECT_EQ(app.net().status, ConnectionStatus{status::Reconnecting{}});

    // At the deadline it gives up with the last attempt's failure and asks for the lobby.
    offset->store(std::chrono::nanoseconds(41s).count());
    ASSERT_TRUE(
        app.frame_until([&] { return std::holds_alternative<status::Failed>(app.net().status); }));
    EXPECT_EQ(log.count("couldn't reconnect in time"), 1);
    EXPECT_EQ(test::failed_text(app.net().status),
              "Can't reach the game server. Check your internet connection and try again.");
    EXPECT_FALSE(app.net().reconnect_deadline.has_value());
    EXPECT_EQ(app.requested(), AppState::Lobby);
    app.frame();
    EXPECT_EQ(app.state(), AppState::Lobby);
    // The lobby shows that failure, with its Reconnect action, and tries nothing by itself.
    app.frame();
    EXPECT_EQ(test::failed_text(app.net().status),
              "Can't reach the game server. Check your internet connection and try again.");
    EXPECT_FALSE(app.net().pending_connect.has_value());
}

TEST(NetLoopback, AnAttemptAtAStoppedServerIsCutWhenTheWindowEnds) {
    // A stopped server (its thread halted, as by SIGSTOP) still takes TCP connections but
    // answers nothing: the lost connection's reconnect attempt waits for the discovery answer
    // (30 s) while the window's 40 s run out, and the window ends on time all the same.
    auto server_log = std::make_shared<ServerLog>();
    net::testing::WsServer server(
        [server_log](net::testing::ServerSocket& ws) { return game_script(server_log, ws); });
    server.set_discovery(200, R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})");

    base::LaunchOptions options = test::NetApp::default_options();
    options.server = server.http_url();
    test::NetApp app(test::test_account(options.server), options, false);
    auto offset = std::make_shared<std::atomic<std::int64_t>>(0);
    app.net().clocks.monotonic = [offset] {
        return net::Clock::now() + std::chrono::nanoseconds(offset->load());
    };
    // NOTE: the idle time-out is shortened so the stopped server's connection is lost soon.
    app.net().connector = [](std::string address, net::TransportChoice choice) {
        net::ConnectOptions connect;
        connect.websocket.idle_timeout = 500ms;
        return net::connect_to_server(std::move(address), choice, std::move(connect));
    };
    ecs::LogCapture log;

    app.go(AppState::Lobby);
    ASSERT_TRUE(app.frame_until([&] { return app.net().session && app.net().session->welcome; }));
    app.go(AppState::Town);
    server.stop();
    ASSERT_TRUE(app.frame_until(
        [&] { return std::holds_alternative<status::Reconnecting>(app.net().status); }));
    EXPECT_EQ(log.count("disconnected: the connection timed out"), 1);
    ASSERT_TRUE(app.frame_until([&] { return app.net().pending_connect.has_value(); }));
    const net::Clock::time_point deadline = *app.net().reconnect_deadline;

    // The attempt hangs; the deadline comes.
    offset->fetch_add((deadline - app.net().clocks.monotonic()).count());
    app.frame();
    EXPECT_EQ(log.count("couldn't reconnect in time"), 1);
    EXPECT_EQ(test::failed_text(app.net().status), "Lost the connection to the server.");
    EXPECT_FALSE(app.net().pending_connect.has_value());
    EXPECT_EQ(app.requested(), AppState::Lobby);
    app.frame();
    app.frame();
    EXPECT_EQ(app.state(), AppState::Lobby);
    EXPECT_EQ(test::failed_text(app.net().status), "Lost the connection to the server.");
    EXPECT_FALSE(app.net().pending_connect.has_value());
}

}  // namespace net_loopback_test
}  // namespace
}  // namespace vornhall::online
