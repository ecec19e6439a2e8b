/*
 * Runs the WebTransport client end to end against a loopback server in the same process, and
 * checks frame splitting and URL parsing on their own with tables. The network tests share one
 * path: a `WtServer` with a fresh certificate, a `NetRuntime` that does the client's work in the
 * background, and a `Connection` obtained through `connect_webtransport_on`. From there the test
 * thread sends, polls for arrivals or a close reason, and compares them with the server's record
 * from `seen()`. A server made with `false` as its second argument doesn't echo, so what the
 * client receives is only what the test tells the server to send. Since both ends run
 * concurrently, tests wait for a recorded event before they rely on it.
 */
#include "net/webtransport.hpp"

#include <future>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "net/runtime.hpp"
#include "net/tests/loopback.hpp"
#include "net/tests/text_bytes.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/tests/wt_peer.hpp"

namespace vornhall::net {
namespace {

using testing::bytes_of;
using testing::WtServer;

// Turns the asynchronous connect into a blocking call: the work is spawned on the runtime and its
// future is awaited here. A stalled attempt becomes both a test failure and an ordinary connect
// error, so callers handle it through their usual `has_value` check.
std::expected<Connection, NetError> connect_webtransport_on(
    NetRuntime& runtime, std::string url, std::optional<CertificateHash> hash,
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
    // The query must reach the server and the fragment must not: the `:path` expected below is
    // "/wt?room=7".
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url("/wt?room=7#frag"), server.hash());
    // gtest evaluates the streamed text only when the assertion fails, so `error()` isn't called
    // on a result that holds a connection.
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());

    // Empty messages are sent in both modes because they must still arrive as messages. The
    // 70,000-byte one is larger than any UDP datagram can be, so its frame has to be put together
    // from many packets.
    const std::vector<std::pair<std::string, bool>> sent = {{"hello", false},
                                                            {"", false},
                                                            {"tick", true},
                                                            {"", true},
                                                            {std::string(70'000, 'z'), false}};
    for (const auto& [text, unreliable] : sent) {
        // `send_message` returns an optional error, so no value means the message was accepted.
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
    // Items 0, 1 and 4 are the reliable ones, and they must come back in that order. For the
    // datagrams only the number is checked.
    EXPECT_EQ(reliable, (std::vector<std::pair<std::string, bool>>{sent[0], sent[1], sent[4]}));
    EXPECT_EQ(unreliable.size(), 2U);

    const testing::WtSeen seen = server.seen();
    EXPECT_EQ(seen.magic, "KYR1");
    // The port is the number after the last colon. `std::stoi` stops at the first character that
    // isn't a digit, so a path after the port would do no harm.
    const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
    // Comparing whole vectors checks the order of the fields too, and that no further field was
    // sent.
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
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    // The messages are queued without a pause and the close follows at once, so the close has to
    // let the writer finish its queue. A close that dropped queued frames would leave fewer than
    // 100 at the server.
    for (int i = 0; i < 100; ++i) {
        ASSERT_FALSE(send_message(*connection, false, bytes_of(std::to_string(i))).has_value());
    }
    close_connection(*connection);
    ASSERT_TRUE(server.wait_for([](const testing::WtSeen& seen) { return seen.closed; }));
    // The snapshot is taken only after the server has recorded the close, so no more messages can
    // be on their way.
    const testing::WtSeen seen = server.seen();
    ASSERT_EQ(seen.messages.size(), 100U);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen.messages[static_cast<std::size_t>(i)], bytes_of(std::to_string(i)));
    }
    EXPECT_TRUE(seen.stream_finished);
    // The two ends describe the same close differently: the server sees code 0 with the text
    // "closed", while the client records that it closed locally.
    EXPECT_EQ(seen.close_text, "the peer closed the connection (code 0: closed)");
    EXPECT_EQ(close_reason(*connection), "closed locally");
}

TEST(WebTransport, AQuietPeerThatAnswersKeepAlivesStaysAndOneThatStopsIsLost) {
    // A server that sends nothing, as a finished match's server does, but whose QUIC still
    // acknowledges: the client's PINGs keep the connection for four idle time-outs (60 s at
    // the program's 15 s); once the server stops (its thread halted) the connection is lost
    // within the idle time-out and one keep-alive interval (20 s at 15 s). The idle time-out
    // is shortened to keep the test short; the keep-alive interval is its own third.
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    WebTransportConnectOptions options;
    // With 900 ms the keep-alive interval is 300 ms, so the quiet period of 3.6 s below spans
    // about twelve PINGs.
    const std::chrono::nanoseconds idle = std::chrono::milliseconds(900);
    options.session.quic.idle_timeout = idle;
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash(), options);
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());

    std::this_thread::sleep_for(4 * idle);
    pump_arrivals(*connection);
    EXPECT_FALSE(close_reason(*connection).has_value()) << *close_reason(*connection);
    // Keep-alives are QUIC traffic and must not show up as messages.
    EXPECT_FALSE(pop_due_messages(*connection).has_value());
    EXPECT_FALSE(server.seen().closed);

    server.stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(testing::wait_closed(*connection), "the connection timed out");
    const auto lost_after = std::chrono::steady_clock::now() - stopped;
    // The last acknowledgement may have come up to one interval before the stop, so the loss can
    // show after 900 - 300 = 600 ms.
    EXPECT_GE(lost_after, idle - keep_alive_interval(idle));
    // A PING sent after the stop can restart the idle timer once, up to 300 ms late, which gives
    // 1,200 ms. The other 300 ms are slack for scheduling.
    EXPECT_LE(lost_after, idle + keep_alive_interval(idle) + std::chrono::milliseconds(300));
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

// Encodes a frame's length prefix, low byte first; each cast keeps the lowest 8 bits. For example
// 262,145 is 0x00040001 and gives 01 00 04 00.
std::vector<std::uint8_t> le32(std::uint32_t n) {
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
            static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
}

std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const std::vector<std::uint8_t>& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Feeds each case's reads to one splitter and compares what each read completes. This covers
// frames cut at awkward places and the length limit without any network.
TEST(FrameSplitter, Table) {
    struct Case {
        std::string name;
        std::vector<std::vector<std::uint8_t>> reads;
        // A refused read returns an error in place of messages, so its entry here is only a
        // placeholder and isn't compared.
        std::vector<std::vector<std::string>> messages;  // per read
        std::optional<std::uint64_t> refused;            // on the last read
    };
    // Seven bytes: 3, 0, 0, 0, then "abc". The first case cuts them after 2 and after 5, so
    // neither the length nor the payload arrives whole.
    const std::vector<std::uint8_t> abc = concat({le32(3), bytes_of("abc")});
    const std::vector<Case> cases = {
        {"split inside the length",
         {{abc[0], abc[1]}, {abc[2], abc[3], abc[4]}, {abc[5], abc[6]}},
         {{}, {}, {"abc"}},
         std::nullopt},
        {"several frames in one read",
         {concat({abc, le32(0), abc})},
         {{"abc", "", "abc"}},
         std::nullopt},
        {"largest length accepted", {le32(262'144)}, {{}}, std::nullopt},
        {"over the limit before its payload", {concat({abc, le32(262'145)})}, {{}}, 262'145},
        {"over the limit split", {{0x01, 0x00}, {0x04, 0x00}}, {{}, {}}, 262'145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One splitter serves all reads of a case, because it carries the unfinished frame from
        // one read to the next. A new one for each read would lose the first bytes.
        FrameSplitter splitter;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            auto got = split_frames(splitter, c.reads[i]);
            // Only the last read of a case may be refused; earlier ones must succeed. In the split
            // case the read 01 00 yields nothing, and 04 00 then completes the length 262,145,
            // which is refused with no payload byte present.
            if (c.refused && i + 1 == c.reads.size()) {
                ASSERT_FALSE(got.has_value());
                EXPECT_EQ(got.error().length, *c.refused);
                continue;
            }
            ASSERT_TRUE(got.has_value());
            std::vector<std::string> texts;
            for (const auto& message : *got) {
                texts.emplace_back(message.begin(), message.end());
            }
            EXPECT_EQ(texts, c.messages[i]) << "read " << i;
        }
    }
    // The sending side must produce what the splitter takes apart. An empty message is still a
    // frame, made of four zero bytes.
    EXPECT_EQ(frame_message(bytes_of("abc")), abc);
    EXPECT_EQ(frame_message({}), le32(0));
}

TEST(WebTransport, FramesSplitAcrossReadsAndTheEndOfTheStream) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    ASSERT_FALSE(send_message(*connection, false, bytes_of("start")).has_value());
    // Once the server has read a message it has the client's stream, so `send_stream` has
    // something to write to.
    ASSERT_TRUE(
        server.wait_for([](const testing::WtSeen& seen) { return !seen.messages.empty(); }));

    // The "hello" frame takes bytes 0 to 8, the empty frame 9 to 12, the last length 13 to 16, and
    // the payload of the largest permitted size runs up to 262,161 bytes in total.
    const std::vector<std::uint8_t> stream =
        concat({le32(5), bytes_of("hello"), le32(0), le32(262'144),
                std::vector<std::uint8_t>(262'144, 9)});
    // NOTE: pieces with pauses between them arrive as separate reads.
    const std::vector<std::size_t> cuts = {1, 3, 6, 9, 13, 14, 100, 70'000};
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        server.send_stream(
            {stream.begin() + static_cast<long>(from), stream.begin() + static_cast<long>(cut)});
        from = cut;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.send_stream({stream.begin() + static_cast<long>(from), stream.end()});
    std::optional<ReceivedMessage> hello = testing::wait_message(*connection);
    std::optional<ReceivedMessage> empty = testing::wait_message(*connection);
    std::optional<ReceivedMessage> large = testing::wait_message(*connection);
    // A wait that runs out gives no value, so all three are checked before they are dereferenced.
    ASSERT_TRUE(hello && empty && large);
    EXPECT_EQ(hello->bytes, bytes_of("hello"));
    EXPECT_TRUE(empty->bytes.empty());
    EXPECT_FALSE(empty->unreliable);
    EXPECT_EQ(large->bytes.size(), 262'144U);

    // A partial frame pending when the peer finishes the stream is dropped.
    server.send_stream({7, 0, 0}, true);
    // The three bytes sent last are only part of a four-byte length, so the end of the stream
    // leaves a frame that can't be completed. It is reported as a plain close by the peer, not as
    // a framing error.
    EXPECT_EQ(testing::wait_closed(*connection), "the peer closed the connection");
    EXPECT_FALSE(pop_due_messages(*connection).has_value());
}

TEST(WebTransport, OversizedLengthEndsTheConnectionBeforeItsPayload) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    ASSERT_FALSE(send_message(*connection, false, bytes_of("start")).has_value());
    ASSERT_TRUE(
        server.wait_for([](const testing::WtSeen& seen) { return !seen.messages.empty(); }));
    // A complete frame and the oversized length go out in one call of 10 bytes, so that they can
    // arrive in a single read. No payload follows, so the client has to refuse on the length
    // alone.
    server.send_stream(concat({le32(2), bytes_of("ok"), le32(262'145)}));
    EXPECT_EQ(testing::wait_closed(*connection),
              "a 262145-byte frame exceeds the 262144-byte limit");
    // "ok" isn't delivered either: as in the splitter table, complete frames ahead of a refused
    // length in the same read are lost with it.
    EXPECT_FALSE(pop_due_messages(*connection).has_value());
}

TEST(WebTransport, DatagramsBothWaysIncludingEmptyOnes) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    ASSERT_FALSE(send_message(*connection, true, bytes_of("up")).has_value());
    ASSERT_FALSE(send_message(*connection, true, {}).has_value());
    // A QUIC datagram can't be split over packets, so its size has to fit in one. QUIC requires
    // paths to carry UDP payloads of at least 1,200 bytes, which leaves about 100 here for
    // headers.
    ASSERT_FALSE(send_message(*connection, true, std::vector<std::uint8_t>(1'100, 3)).has_value());
    ASSERT_TRUE(
        server.wait_for([](const testing::WtSeen& seen) { return seen.datagrams.size() == 3; }));
    const testing::WtSeen seen = server.seen();
    EXPECT_EQ(seen.datagrams[0], bytes_of("up"));
    EXPECT_TRUE(seen.datagrams[1].empty());
    EXPECT_EQ(seen.datagrams[2].size(), 1'100U);

    server.send_datagram({});
    server.send_datagram(bytes_of("down"));
    std::optional<ReceivedMessage> first = testing::wait_message(*connection);
    std::optional<ReceivedMessage> second = testing::wait_message(*connection);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->unreliable && second->unreliable);
    // NOTE: datagrams keep no order.
    if (!first->bytes.empty()) {
        // Puts the empty datagram first whichever way the two arrived, so the checks below hold
        // for both orders.
        std::swap(first, second);
    }
    EXPECT_TRUE(first->bytes.empty());
    EXPECT_EQ(second->bytes, bytes_of("down"));
    EXPECT_FALSE(close_reason(*connection).has_value());
}

TEST(WebTransport, ServerClosingEndsTheConnection) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    server.close_all(7, "bye");
    const std::optional<std::string> reason = testing::wait_closed(*connection);
    ASSERT_TRUE(reason.has_value());
    // Either text passes, so the test doesn't depend on how the client comes to notice the close.
    // Code that reads the reason can't count on finding the server's code and text in it.
    EXPECT_TRUE(*reason == "not connected" ||
                *reason == "the peer closed the connection (code 7: bye)")
        << *reason;
    // Sending on a closed connection has to report an error at once instead of queueing a message
    // that nobody will write.
    const std::optional<NetError> late = send_message(*connection, false, bytes_of("late"));
    ASSERT_TRUE(late.has_value());
}

TEST(WebTransportConnect, CertificatePinningTable) {
    struct Case {
        std::string name;
        bool rsa;
        // Both limits are seconds relative to now, so -3600 means valid since an hour ago.
        long not_before;
        long not_after;
        int hash;  // 0 none, 1 the certificate's, 2 another
        // A piece of the expected error text; empty means the connection must succeed.
        std::string error;
    };
    const long day = 86'400;
    // The validity limit applies to the whole span, not to the time left: from -3600 to 14 days -
    // 3600 is exactly 14 days and passes. A matching hash isn't enough by itself, as the rows with
    // hash 1 and an error show. Without a hash the ordinary chain check applies, which a
    // self-signed certificate can't pass.
    const std::vector<Case> cases = {
        {"matching hash", false, -3600, 10 * day, 1, ""},
        {"exactly 14 days", false, -3600, 14 * day - 3600, 1, ""},
        {"other hash", false, -3600, 10 * day, 2, "doesn't match the pinned hash"},
        {"valid for 15 days", false, -3600, 15 * day, 1, "valid for more than 14 days"},
        {"expired", false, -10 * day, -day, 1, "outside its validity"},
        {"not yet valid", false, day, 5 * day, 1, "outside its validity"},
        {"RSA key", true, -3600, 10 * day, 1, "key isn't EC P-256"},
        {"self-signed without a hash", false, -3600, 10 * day, 0, "the TLS handshake failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WtServer server(testing::make_wt_certificate(c.rsa, c.not_before, c.not_after));
        NetRuntime runtime("wt-test");
        std::optional<CertificateHash> hash;
        if (c.hash == 1) {
            hash = server.hash();
        } else if (c.hash == 2) {
            // A second certificate is generated just for its hash, so the value is well formed but
            // belongs to a different certificate.
            hash = testing::make_wt_certificate().hash;
        }
        WebTransportConnectOptions options;
        // Keeps a handshake that stalls well within the 20 s that `connect_webtransport_on` waits.
        options.session.quic.idle_timeout = std::chrono::seconds(3);
        std::expected<Connection, NetError> connection =
            connect_webtransport_on(runtime, server.url(), hash, options);
        if (c.error.empty()) {
            EXPECT_TRUE(connection.has_value()) << describe_net_error(connection.error());
            continue;
        }
        ASSERT_FALSE(connection.has_value());
        ASSERT_TRUE(std::holds_alternative<NetConnect>(connection.error()));
        const std::string text = describe_net_error(connection.error());
        EXPECT_TRUE(text.starts_with("could not connect: the TLS handshake failed")) << text;
        // For the row without a hash the expected piece is already part of the common prefix, so
        // no further detail is checked there.
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
    }
}

TEST(WebTransportConnect, RefusalsAndTimeOut) {
    // The one runtime serves all the attempts in turn, so a failed one must leave it usable for
    // the next.
    NetRuntime runtime("wt-test");
    {
        // The server completes the handshake but answers the session request with status 404.
        WtServer refusing(testing::make_wt_certificate(), true, 404);
        std::expected<Connection, NetError> refused =
            connect_webtransport_on(runtime, refusing.url(), refusing.hash());
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(describe_net_error(refused.error()),
                  "could not connect: the server refused the WebTransport session (HTTP 404)");
    }
    {
        // Here the session is accepted with 200 and the failure comes later, when the server
        // doesn't take the magic. Only `magic_timeout` is shortened, so it is the limit under
        // test, and the bound of 5 s below shows that the attempt didn't wait for something
        // longer.
        WtServer starving(testing::make_wt_certificate(), true, 200, true);
        WebTransportConnectOptions options;
        options.magic_timeout = std::chrono::milliseconds(300);
        const auto started = std::chrono::steady_clock::now();
        std::expected<Connection, NetError> stalled =
            connect_webtransport_on(runtime, starving.url(), starving.hash(), options);
        ASSERT_FALSE(stalled.has_value());
        EXPECT_EQ(describe_net_error(stalled.error()),
                  "could not connect: the server didn't take the stream magic in time");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    // The scheme is refused with its own message, so a wrong URL can't be mistaken for an
    // unreachable server.
    std::expected<Connection, NetError> plain =
        connect_webtransport_on(runtime, "http://127.0.0.1:1/wt", std::nullopt);
    ASSERT_FALSE(plain.has_value());
    EXPECT_EQ(describe_net_error(plain.error()),
              "could not connect: http://127.0.0.1:1/wt isn't an https:// URL");

    // NOTE: a bound UDP socket that never answers: only the idle time-out ends the attempt.
    boost::asio::io_context io;
    // Port 0 lets the system pick a free port. The socket has to stay open during the attempt,
    // since packets to a closed port could be answered with an ICMP error.
    boost::asio::ip::udp::socket silent(io, {boost::asio::ip::address_v4::loopback(), 0});
    WebTransportConnectOptions options;
    options.session.quic.idle_timeout = std::chrono::milliseconds(400);
    const auto started = std::chrono::steady_clock::now();
    std::expected<Connection, NetError> timed_out = connect_webtransport_on(
        runtime, fmt::format("https://127.0.0.1:{}/wt", silent.local_endpoint().port()),
        testing::make_wt_certificate().hash, options);
    ASSERT_FALSE(timed_out.has_value());
    EXPECT_EQ(describe_net_error(timed_out.error()), "could not connect: the connection timed out");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Checks how a URL is divided into the host and port to connect to and the authority and path to
// send in the request.
TEST(WebTransportConnect, UrlTable) {
    struct Case {
        std::string url;
        // The host is the bare name or address, while the authority keeps the brackets of an IPv6
        // address and a port that was written out: "[::1]:9" has the host "::1".
        std::string host;
        std::uint16_t port;
        std::string authority;
        std::string path;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"https://game.example/wt", "game.example", 443, "game.example", "/wt", true},
        {"https://game.example:4433/wt?x=1&y=2#f", "game.example", 4433, "game.example:4433",
         "/wt?x=1&y=2", true},
        {"HTTPS://[::1]:9/", "::1", 9, "[::1]:9", "/", true},
        {"https://user@h", "h", 443, "h", "/", true},
        {"https://h?q", "h", 443, "h", "/?q", true},
        {"https://h:443/a", "h", 443, "h:443", "/a", true},
        {"http://h/wt", "", 0, "", "", false},
        {"wss://h/wt", "", 0, "", "", false},
        {"https:///wt", "", 0, "", "", false},
        {"https://h:0/", "", 0, "", "", false},
        {"https://h:70000/", "", 0, "", "", false},
        {"https://h:x/", "", 0, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::expected<ConnectTarget, std::string> target = parse_webtransport_url(c.url);
        ASSERT_EQ(target.has_value(), c.ok);
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(target->host, c.host);
        EXPECT_EQ(target->port, c.port);
        EXPECT_EQ(target->authority, c.authority);
        EXPECT_EQ(target->path, c.path);
    }
}

// Runs the same automatic choice twice, with the advertised WebTransport address first working and
// then leading nowhere; the second run must end on WebSocket.
TEST(ConnectToServerOverWebTransport, AutomaticUsesWebTransportAndFallsBackWhenItIsDown) {
    WtServer wt(testing::make_wt_certificate());
    testing::WsServer ws(testing::echo_script);
    std::string hex;
    for (const std::uint8_t b : wt.hash()) {
        // Two digits for each byte, with a leading zero where needed: 0x0A gives "0A". Without the
        // padding the bytes couldn't be told apart again.
        hex += fmt::format("{:02X}", b);
    }
    NetRuntime runtime("wt-test");
    for (const bool is_up : {true, false}) {
        SCOPED_TRACE(is_up ? "up" : "down");
        // In the second run only the URL changes, to a port that no server of this test uses; the
        // hash and the WebSocket path stay the same.
        const std::string url =
            is_up ? wt.url() : fmt::format("https://127.0.0.1:{}/wt", testing::free_port());
        ws.set_discovery(
            200, fmt::format(R"({{"webtransport":"{}","certificate_hash":"{}","websocket":"/ws"}})",
                             url, hex));
        ConnectOptions options;
        WebTransportConnectOptions quick;
        // Nothing answers in the second run, so the idle time-out decides when the fallback
        // starts; 500 ms keeps it short.
        quick.session.quic.idle_timeout = std::chrono::milliseconds(500);
        options.webtransport = webtransport_connector(quick);
        std::future<std::expected<ServerConnection, NetError>> result = runtime.spawn(
            connect_to_server(ws.http_url(), TransportChoice::Automatic, std::move(options)));
        ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        std::expected<ServerConnection, NetError> connected = result.get();
        ASSERT_TRUE(connected.has_value()) << describe_net_error(connected.error());
        EXPECT_EQ(connected->kind, is_up ? TransportKind::WebTransport : TransportKind::WebSocket);
        // Both servers echo, so a round trip shows that the chosen connection carries messages,
        // beyond having the right kind.
        ASSERT_FALSE(send_message(connected->connection, false, bytes_of("x")).has_value());
        std::optional<ReceivedMessage> echoed = testing::wait_message(connected->connection);
        ASSERT_TRUE(echoed.has_value());
        EXPECT_EQ(echoed->bytes, bytes_of("x"));
    }
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

TEST(WebTransport, InboundBudgetOverflowEndsTheStreamReader) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    ASSERT_FALSE(send_message(*connection, false, bytes_of("start")).has_value());
    ASSERT_TRUE(
        server.wait_for([](const testing::WtSeen& seen) { return !seen.messages.empty(); }));
    // NOTE: nothing is taken from the connection, so 17 frames of 256 KiB overflow 4 MiB.
    for (int i = 0; i < 17; ++i) {
        // Sixteen payloads make 16 x 262,144 = 4,194,304 bytes, exactly 4 MiB, so the seventeenth
        // is certain to go over.
        server.send_stream(frame_message(std::vector<std::uint8_t>(262'144, 1)));
    }
    // If no overflow is noticed, the loop ends after 10 s and the comparison below fails instead
    // of the test hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!close_reason(*connection) && std::chrono::steady_clock::now() < until) {
        // NOTE: `pump_arrivals` moves arrivals into the inbox without releasing their budget.
        pump_arrivals(*connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(close_reason(*connection), "the peer sent more than could be read in time");
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

/// A certificate for 127.0.0.1 issued by the process's test authority (in SSL_CERT_FILE).
testing::WtCertificate ca_issued_certificate(const std::string& alt_names) {
    // The certificate is valid from an hour ago until a day from now and signed by the test
    // authority. `alt_names` decides which hosts it matches, which is what the two callers vary.
    const testing::TestIdentity leaf =
        testing::make_identity("webtransport test", alt_names, -3600, 86'400, &testing::test_ca());
    testing::WtCertificate made;
    // Takes ownership of the BIO. The data pointer refers to the BIO's own buffer, so the text has
    // to be copied before `BIO_free`.
    const auto to_text = [](BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return text;
    };
    BIO* cert = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cert, leaf.cert);
    made.cert_pem = to_text(cert);
    BIO* key = BIO_new(BIO_s_mem());
    // With no cipher given, the key is written unencrypted, so reading it back takes no password.
    PEM_write_bio_PrivateKey(key, leaf.key, nullptr, nullptr, 0, nullptr, nullptr);
    made.key_pem = to_text(key);
    // The certificate and key are released here because `made` holds only their text. Its `hash`
    // isn't filled in, as the callers connect without pinning.
    X509_free(leaf.cert);
    EVP_PKEY_free(leaf.key);
    return made;
}

// The authority is set up before anything else because OpenSSL looks at SSL_CERT_FILE when it
// loads the default trusted certificates; set later, it could be missed.
TEST(WebTransportConnect, WithoutAHashTheChainAndHostAreChecked) {
    (void)testing::test_ca();
    NetRuntime runtime("wt-test");
    {
        WtServer trusted(ca_issued_certificate("IP:127.0.0.1"));
        std::expected<Connection, NetError> connection =
            connect_webtransport_on(runtime, trusted.url(), std::nullopt);
        EXPECT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    }
    {
        // The same authority signs this one, so the chain still holds and the name alone makes the
        // handshake fail.
        WtServer other_host(ca_issued_certificate("DNS:elsewhere.example"));
        std::expected<Connection, NetError> connection =
            connect_webtransport_on(runtime, other_host.url(), std::nullopt);
        ASSERT_FALSE(connection.has_value());
        EXPECT_TRUE(describe_net_error(connection.error())
                        .starts_with("could not connect: the TLS handshake failed"))
            << describe_net_error(connection.error());
    }
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

TEST(WebTransport, PeerStoppingTheStreamEndsTheWriterWhichClosesTheConnection) {
    WtServer server(testing::make_wt_certificate(), false);
    NetRuntime runtime("wt-test");
    std::expected<Connection, NetError> connection =
        connect_webtransport_on(runtime, server.url(), server.hash());
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    ASSERT_FALSE(send_message(*connection, false, bytes_of("first")).has_value());
    ASSERT_TRUE(
        server.wait_for([](const testing::WtSeen& seen) { return !seen.messages.empty(); }));
    // The server asks the client to stop sending on the game stream, with code 9, while the
    // session itself stays open.
    server.stop_game_stream(9);
    // Gives the stop time to reach the client before the next message is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The send is still accepted, because it only queues the message. The failure comes later,
    // when the writer tries to put it on the stopped stream and then closes the connection.
    ASSERT_FALSE(send_message(*connection, false, bytes_of("refused")).has_value());
    ASSERT_TRUE(server.wait_for([](const testing::WtSeen& seen) { return seen.closed; }));
    // The close comes from the client with its usual code 0; the server's 9 isn't sent back.
    EXPECT_EQ(server.seen().close_text, "the peer closed the connection (code 0: closed)");
    // Only "first" was received, so the message that was accepted after the stop is lost.
    EXPECT_EQ(server.seen().messages.size(), 1U);
    EXPECT_TRUE(testing::wait_closed(*connection).has_value());
}

}  // namespace
}  // namespace vornhall::net
