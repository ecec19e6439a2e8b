// Transport discovery with each of its socket, name resolution and close calls failing in
// turn, over plain TCP and TLS and by name: every run ends in time with the server's answer or
// a connect or secure-connection error (never a status or a bad body, which the server did not
// send), and asks the server at most once.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "net/discovery.hpp"
#include "tests/fault/tests/injection_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

constexpr std::string_view offered =
    R"({"webtransport":"https://127.0.0.1:1/wt","certificate_hash":null,"websocket":"/ws"})";

AnsweringServer::Answers transport_answers() {
    return {{std::string(net::transport_path), whole_answer(200, std::string(offered))}};
}

/// Runs discovery against `url` with each call of `calls` failing in turn.
void check_discovery(AnsweringServer& server, const std::string& url, CallMask calls) {
    net::HttpTimeouts timeouts;
    timeouts.read = std::chrono::seconds(2);
    timeouts.stream.connect = std::chrono::seconds(2);
    timeouts.stream.handshake = std::chrono::seconds(2);
    std::optional<std::expected<net::TransportInfo, net::NetError>> result;
    bool is_in_time = false;
    const std::uint64_t made = fail_each_call(
        calls,
        [&] {
            server.reset_counts();
            result.reset();
            std::optional<std::expected<net::TransportInfo, net::NetError>> ended =
                net::testing::run_bounded(net::discover_transports(url, timeouts),
                                          std::chrono::seconds(20));
            is_in_time = ended.has_value();
            result = std::move(ended);
            server.wait_until_idle();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            ASSERT_TRUE(is_in_time) << "discovery did not end in time";
            EXPECT_LE(server.requests(net::transport_path), 1);
            if (*result) {
                EXPECT_EQ((*result)->websocket, "/ws");
                EXPECT_EQ((*result)->webtransport, "https://127.0.0.1:1/wt");
                return;
            }
            const net::NetError& error = result->error();
            const std::string text = net::describe_net_error(error);
            // NOTE: a read that fails once the answer has begun is a lost connection.
            EXPECT_TRUE(std::holds_alternative<net::NetConnect>(error) ||
                        std::holds_alternative<net::NetTls>(error) ||
                        std::holds_alternative<net::NetTransport>(error))
                << text;
            EXPECT_EQ(text.find("bad transport info"), std::string::npos) << text;
            EXPECT_TRUE(injected.has_failed) << "failed unharmed: " << text;
        },
        FaultPlan{.threads = ThreadScope::Region});
    EXPECT_GT(made, 4u);
}

using Discovery = NetworkPaths;

TEST_F(Discovery, OverPlainTcp) {
    AnsweringServer server(transport_answers());
    check_discovery(server, server.url(), network_calls);
}

TEST_F(Discovery, OverTls) {
    SSL_CTX* tls = net::testing::server_tls("DNS:localhost,IP:127.0.0.1");
    {
        AnsweringServer server(transport_answers(), tls);
        check_discovery(server, server.url("https"), network_calls);
    }
    SSL_CTX_free(tls);
}

TEST_F(Discovery, ByName) {
    AnsweringServer server(transport_answers());
    // NOTE: a name goes through the resolver, whose worker thread Boost 1.74's Asio starts
    // inside a call that may not throw: a thread that can't start ends the program there, so
    // thread creation is left out of this run.
    check_discovery(server, server.url("http", "localhost"),
                    network_calls & ~mask_of(Call::Thread));
}

}  // namespace
}  // namespace vornhall::test::fault
