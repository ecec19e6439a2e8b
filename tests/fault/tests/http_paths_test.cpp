// The HTTP client with each of its socket, name resolution and thread calls failing in turn,
// over plain TCP and TLS, against a loopback server answering with a chunked gzip body: every
// run ends in time with exactly one result, which is the whole body or a classified error, and
// nothing escapes.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "net/http.hpp"
#include "net/tests/gzip.hpp"
#include "net/tests/loopback.hpp"
#include "tests/fault/tests/injection_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

using net::testing::PeerConnection;
using net::testing::ScriptedServer;

std::string served_text() {
    std::string text;
    for (int line = 0; line < 400; ++line) {
        text += "line " + std::to_string(line * 7919 % 1000) + " of the served text\n";
    }
    return text;
}

/// Answers every request with `text`, gzip-encoded and chunked.
ScriptedServer::Script answer_gzip_chunked(std::string text) {
    return [answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                     "Transfer-Encoding: chunked\r\n\r\n" +
                     chunked(net::testing::gzip_file_bytes(text))](PeerConnection& c) {
        (void)c.read_request_head();
        c.write(answer);
    };
}

/// Runs one GET of `url` with each client call failing in turn.
void check_http_request(const std::string& url, const std::string& text) {
    net::HttpTimeouts timeouts;
    timeouts.read = std::chrono::seconds(2);
    timeouts.stream.connect = std::chrono::seconds(2);
    timeouts.stream.handshake = std::chrono::seconds(2);
    std::optional<std::optional<std::expected<net::HttpAnswer, net::NetError>>> result;
    int results = 0;
    const std::uint64_t calls = fail_each_call(
        // NOTE: allocations are left out: some end the program inside Boost 1.74's Asio, so
        // http_allocation_test.cpp fails them one per child process.
        network_calls,
        [&] {
            result.reset();
            results = 0;
            const net::HttpRequest request{net::HttpMethod::Get, "/text", {}, {}};
            const net::HttpProgress ignore = [](std::uint64_t, std::optional<std::uint64_t>) {};
            result = net::testing::run_bounded(
                net::http_request(url, request, "*/*", ignore, timeouts), std::chrono::seconds(20));
            ++results;
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            if (!injected.escaped.empty()) {
                return;
            }
            ASSERT_EQ(results, 1);
            ASSERT_TRUE(result && *result) << "the request did not end in time";
            const std::expected<net::HttpAnswer, net::NetError>& answer = **result;
            if (answer) {
                EXPECT_EQ(answer->status, 200);
                EXPECT_TRUE(answer->body == text) << "a wrong body of " << answer->body.size();
            } else {
                EXPECT_NE(net::describe_net_error(answer.error()), "");
                EXPECT_FALSE(std::holds_alternative<net::NetTooLarge>(answer.error()))
                    << net::describe_net_error(answer.error());
                if (injected.call == Call::Socket) {
                    // The socket that could not be made is told as such, not as a cancel.
                    const std::string told = net::describe_net_error(answer.error());
                    EXPECT_NE(told.find(std::strerror(EMFILE)), std::string::npos) << told;
                }
            }
            if (!injected.has_failed) {
                EXPECT_TRUE(answer.has_value()) << net::describe_net_error(answer.error());
            }
        },
        FaultPlan{.threads = ThreadScope::Region});
    EXPECT_GT(calls, 4u);
}

using HttpPaths = NetworkPaths;

TEST_F(HttpPaths, PlainChunkedGzip) {
    const std::string text = served_text();
    ScriptedServer server(answer_gzip_chunked(text));
    check_http_request(server.url() + "/", text);
}

TEST_F(HttpPaths, SecureChunkedGzip) {
    const std::string text = served_text();
    SSL_CTX* tls = net::testing::server_tls("DNS:localhost,IP:127.0.0.1");
    {
        ScriptedServer server(answer_gzip_chunked(text), tls);
        check_http_request(server.url("https"), text);
    }
    SSL_CTX_free(tls);
}

}  // namespace
}  // namespace vornhall::test::fault
