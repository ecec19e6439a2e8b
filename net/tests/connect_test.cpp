#include "net/connect.hpp"

#include <future>
#include <mutex>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/core/log.hpp"

#include "net/runtime.hpp"
#include "net/tests/loopback.hpp"
#include "net/tests/ws_peer.hpp"

namespace vornhall::net {
namespace {

constexpr std::string_view fallback_line = "WebTransport failed; falling back to WebSocket";
const std::string good_hash(64, 'a');

/// A WebTransport stand-in that records its calls and fails or succeeds as told.
struct FakeWebTransport {
    struct Call {
        std::string url;
        std::optional<CertificateHash> hash;
    };
    bool succeeds = false;
    std::mutex mutex;
    std::vector<Call> calls;

    WebTransportConnector connector() {
        return [this](std::string url, std::optional<CertificateHash> hash)
                   -> boost::asio::awaitable<std::expected<Connection, NetError>> {
            {
                std::lock_guard lock(mutex);
                calls.push_back({url, hash});
            }
            if (!succeeds) {
                co_return std::unexpected(connect_error("the handshake failed"));
            }
            co_return new_connection().connection;
        };
    }
};

/// Counts the log lines that contain a text while alive.
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        log::add_sink(sink_);
    }
    ~LogCapture() { log::remove_sink(sink_); }
    int count(std::string_view text) const {
        int n = 0;
        for (const std::string& line : sink_->last_formatted()) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::string last() const {
        std::vector<std::string> lines = sink_->last_formatted();
        return lines.empty() ? std::string() : lines.back();
    }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

std::expected<ServerConnection, NetError> connect_server_on(NetRuntime& runtime, std::string server,
                                                            TransportChoice choice,
                                                            FakeWebTransport& fake) {
    ConnectOptions options;
    options.webtransport = fake.connector();
    std::future<std::expected<ServerConnection, NetError>> result =
        runtime.spawn(connect_to_server(std::move(server), choice, std::move(options)));
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "connecting did not finish";
        return std::unexpected(connect_error("test time-out"));
    }
    return result.get();
}

TEST(ConnectToServer, ChoiceAndFallbackTable) {
    const std::string offered =
        R"({"webtransport":"https://127.0.0.1:1/wt?room=2","certificate_hash":")" + good_hash +
        R"(","websocket":"/ws"})";
    struct Case {
        std::string name;
        std::string answer;
        TransportChoice choice;
        bool webtransport_works;
        std::size_t attempts;  // WebTransport attempts expected
        int warnings;
        std::optional<TransportKind> kind;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"only websocket offered, automatic", R"({"websocket":"/ws"})", TransportChoice::Automatic,
         true, 0, 0, TransportKind::WebSocket, ""},
        {"nulls, automatic", R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})",
         TransportChoice::Automatic, true, 0, 0, TransportKind::WebSocket, ""},
        {"only websocket offered, webtransport only", R"({"websocket":"/ws"})",
         TransportChoice::WebTransportOnly, true, 0, 0, std::nullopt,
         "could not connect: WebTransport is unavailable"},
        {"webtransport offered, websocket only", offered, TransportChoice::WebSocketOnly, true, 0,
         0, TransportKind::WebSocket, ""},
        {"webtransport works, automatic", offered, TransportChoice::Automatic, true, 1, 0,
         TransportKind::WebTransport, ""},
        {"webtransport works, webtransport only", offered, TransportChoice::WebTransportOnly, true,
         1, 0, TransportKind::WebTransport, ""},
        {"webtransport fails, automatic", offered, TransportChoice::Automatic, false, 1, 1,
         TransportKind::WebSocket, ""},
        {"webtransport fails, webtransport only", offered, TransportChoice::WebTransportOnly, false,
         1, 0, std::nullopt, "could not connect: the handshake failed"},
        {"discovery refused", offered, TransportChoice::Automatic, true, 0, 0, std::nullopt,
         "/api/transport: HTTP 503"},
        {"missing websocket even for webtransport only", R"({"webtransport":"https://h/wt"})",
         TransportChoice::WebTransportOnly, true, 0, 0, std::nullopt,
         "could not connect: bad transport info: missing field `websocket`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WsServer server(testing::echo_script);
        server.set_discovery(c.error.ends_with("503") ? 503 : 200, c.answer);
        NetRuntime runtime("connect-test");
        FakeWebTransport fake;
        fake.succeeds = c.webtransport_works;
        LogCapture log_lines;
        std::expected<ServerConnection, NetError> connected =
            connect_server_on(runtime, server.http_url() + "/", c.choice, fake);
        EXPECT_EQ(fake.calls.size(), c.attempts);
        EXPECT_EQ(log_lines.count(fallback_line), c.warnings);
        if (c.warnings > 0) {
            EXPECT_NE(log_lines.last().find("error=could not connect: the handshake failed"),
                      std::string::npos)
                << log_lines.last();
        }
        if (!c.kind) {
            ASSERT_FALSE(connected.has_value());
            EXPECT_EQ(describe_net_error(connected.error()).substr(0, c.error.size()), c.error);
            continue;
        }
        ASSERT_TRUE(connected.has_value()) << describe_net_error(connected.error());
        EXPECT_EQ(connected->kind, *c.kind);
        if (!fake.calls.empty()) {
            EXPECT_EQ(fake.calls[0].url, "https://127.0.0.1:1/wt?room=2");
            CertificateHash pinned{};
            pinned.fill(0xaa);
            EXPECT_EQ(fake.calls[0].hash, pinned);
        }
        if (c.kind == TransportKind::WebSocket) {
            ASSERT_FALSE(send_message(connected->connection, false, {1, 2, 3}).has_value());
            std::optional<ReceivedMessage> echoed = testing::wait_message(connected->connection);
            ASSERT_TRUE(echoed.has_value());
            EXPECT_EQ(echoed->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
            ASSERT_EQ(server.requests().size(), 1U);
            EXPECT_TRUE(server.requests()[0].starts_with("GET /ws HTTP/1.1"));
        }
    }
}

TEST(ConnectToServer, MalformedHashRunsUnpinned) {
    testing::WsServer server(testing::echo_script);
    server.set_discovery(200, R"({"webtransport":"https://h/wt","certificate_hash":")" +
                                  std::string(63, 'a') + R"(","websocket":"/ws"})");
    NetRuntime runtime("connect-test");
    FakeWebTransport fake;
    fake.succeeds = true;
    std::expected<ServerConnection, NetError> connected =
        connect_server_on(runtime, server.http_url(), TransportChoice::Automatic, fake);
    ASSERT_TRUE(connected.has_value());
    ASSERT_EQ(fake.calls.size(), 1U);
    EXPECT_FALSE(fake.calls[0].hash.has_value());
}

TEST(ConnectToServer, BothFailingGivesTheWebSocketError) {
    // NOTE: this server answers every request, the upgrade included, with the discovery JSON,
    // so the WebSocket upgrade fails after the WebTransport stand-in did.
    const std::string body = R"({"webtransport":"https://h/wt","websocket":"/ws"})";
    testing::ScriptedServer server([&body](testing::PeerConnection& peer) {
        (void)peer.read_request_head();
        (void)peer.write(fmt::format(
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
            "Connection: close\r\n\r\n{}",
            body.size(), body));
    });
    NetRuntime runtime("connect-test");
    FakeWebTransport fake;
    LogCapture log_lines;
    std::expected<ServerConnection, NetError> connected =
        connect_server_on(runtime, server.url(), TransportChoice::Automatic, fake);
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(fake.calls.size(), 1U);
    EXPECT_EQ(log_lines.count(fallback_line), 1);
    EXPECT_TRUE(describe_net_error(connected.error())
                    .starts_with("could not connect: the WebSocket upgrade with"))
        << describe_net_error(connected.error());
}

TEST(ConnectToServer, AHostileWebSocketTextAddsNoLinesToTheUpgrade) {
    // The server answers discovery with a websocket text that holds a line break and keeps the
    // head of every other request it gets.
    const std::string body = R"({"websocket":"/ws\r\nX-Injected: yes"})";
    std::mutex mutex;
    std::vector<std::string> heads;
    testing::ScriptedServer server([&](testing::PeerConnection& peer) {
        const std::string head = peer.read_request_head();
        if (head.starts_with("GET /api/transport ")) {
            (void)peer.write(fmt::format(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
                "Connection: close\r\n\r\n{}",
                body.size(), body));
            return;
        }
        std::lock_guard lock(mutex);
        heads.push_back(head);
    });
    NetRuntime runtime("connect-test");
    FakeWebTransport fake;
    std::expected<ServerConnection, NetError> connected =
        connect_server_on(runtime, server.url(), TransportChoice::WebSocketOnly, fake);
    ASSERT_FALSE(connected.has_value());
    EXPECT_EQ(describe_net_error(connected.error()),
              "could not connect: bad transport info: the websocket path holds a control "
              "character");
    std::lock_guard lock(mutex);
    EXPECT_TRUE(heads.empty()) << heads.front();
}

TEST(ConnectToServer, TheWebSocketPathArrivesEncodedOnTheServersOwnPort) {
    testing::WsServer server(testing::echo_script);
    server.set_discovery(200, R"({"websocket":"/game ws/\u00e9"})");
    NetRuntime runtime("connect-test");
    FakeWebTransport fake;
    std::expected<ServerConnection, NetError> connected =
        connect_server_on(runtime, server.http_url(), TransportChoice::Automatic, fake);
    ASSERT_TRUE(connected.has_value()) << describe_net_error(connected.error());
    ASSERT_EQ(server.requests().size(), 1U);
    EXPECT_TRUE(server.requests()[0].starts_with("GET /game%20ws/%C3%A9 HTTP/1.1"))
        << server.requests()[0];
}

}  // namespace
}  // namespace vornhall::net
