#include "net/webtransport.hpp"

#include <future>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "net/runtime.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/tests/wt_peer.hpp"

namespace vornhall::net {
namespace {

using testing::WtServer;

std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::expected<Connection, NetError> connect_on(NetRuntime& runtime, std::string url,
                                               std::optional<CertificateHash> hash,
                                               WebTransportConnectOptions options = {}) {
    std::future<std::expected<Connection, NetError>> result =
        runtime.spawn(connect_webtransport(std::move(url), hash, options));
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "connecting did not finish";
        return std::unexpected(connect_error("test time-out"));
    }
    return result.get();
}

TEST(WebTransport, RequestMagicAndMessagesBothWays) {
    WtServer server(testing::make_wt_certificate());
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_on(runtime, server.url("/wt?room=7#frag"), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());

    const std::vector<std::pair<std::string, bool>> sent = {{"hello", false},
                                                            {"", false},
                                                            {"tick", true},
                                                            {"", true},
                                                            {std::string(70'000, 'z'), false}};
    for (const auto& [text, unreliable] : sent) {
        ASSERT_FALSE(send_message(*connection, unreliable, bytes_of(text)).has_value());
    }
    std::vector<std::pair<std::string, bool>> got;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        std::optional<ReceivedMessage> message = testing::wait_message(*connection);
        ASSERT_TRUE(message.has_value()) << i;
        got.emplace_back(std::string(message->bytes.begin(), message->bytes.end()),
                         message->unreliable);
    }
    // NOTE: datagrams and stream frames keep no order between them; each kind keeps its own.
    std::vector<std::pair<std::string, bool>> reliable;
    std::vector<std::pair<std::string, bool>> unreliable;
    for (const auto& item : got) {
        (item.second ? unreliable : reliable).push_back(item);
    }
    EXPECT_EQ(reliable, (std::vector<std::pair<std::string, bool>>{sent[0], sent[1], sent[4]}));
    EXPECT_EQ(unreliable.size(), 2U);

    const testing::WtSeen seen = server.seen();
    EXPECT_EQ(seen.magic, "KYR1");
    const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
    EXPECT_EQ(seen.connect_fields, (std::vector<h3::HeaderField>{
                                       {":method", "CONNECT"},
                                       {":scheme", "https"},
                                       {":protocol", "webtransport"},
                                       {":authority", fmt::format("127.0.0.1:{}", port)},
                                       {":path", "/wt?room=7"},
                                   }));
}

TEST(WebTransport, LocalCloseWritesQueuedFramesThenClosesWithCodeZero) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(send_message(*connection, false, bytes_of(std::to_string(i))).has_value());
    }
    close_connection(*connection);
    ASSERT_TRUE(server.wait_for([](const testing::WtSeen& seen) { return seen.closed; }));
    const testing::WtSeen seen = server.seen();
    ASSERT_EQ(seen.messages.size(), 100U);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen.messages[static_cast<std::size_t>(i)], bytes_of(std::to_string(i)));
    }
    EXPECT_TRUE(seen.stream_finished);
    EXPECT_EQ(seen.close_text, "the peer closed the connection (code 0: closed)");
    EXPECT_EQ(close_reason(*connection), "closed locally");
}

}  // namespace
}  // namespace vornhall::net
