/*
 * Checks how a client learns a server's transports, from the text of the discovery answer up to
 * whole requests against loopback servers. The first tests feed tables of cases to functions that
 * work on text alone: the answer is parsed, its certificate hash decoded, its WebSocket path
 * joined to the server's address, and a pin allowed or not. The later ones run discover_transports
 * through testing::run_bounded, so two layers are opened in order: the outer optional, then the
 * expected with the answer or the error. In tables with an error column, an empty error marks a
 * case that has to succeed.
 */
#include "net/discovery.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "net/failure.hpp"
#include "net/tests/loopback.hpp"
#include "net/tests/ws_peer.hpp"

namespace vornhall::net {
namespace {

// An answer may be an object or an array of exactly three values in the order webtransport,
// certificate_hash, websocket. The first two may be null, and an object may also leave them out;
// websocket has to be a string, though an empty one passes. Unknown keys are skipped with all they
// hold, so repeats among or inside them do no harm. A known key may come only once, even when both
// values are null.
TEST(TransportInfo, AnswerTable) {
    struct Case {
        std::string body;
        std::optional<std::string> webtransport;
        std::optional<std::string> hash;
        std::string websocket;
        std::string error;  // a part of the error text; empty when the answer is valid
    };
    // The rows also fix which error wins. `[{"a":1,"a":2},null,"/ws"]` fails on the type of its
    // first value, while the same map as a fourth value gives "invalid length 4", since the count
    // is what is wrong there. An unknown value still has to be well-formed JSON: `[1,}` under
    // "extra" fails although nobody reads it.
    const std::vector<Case> cases = {
        {R"({"websocket":"/ws"})", {}, {}, "/ws", ""},
        {R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})", {}, {}, "/ws", ""},
        {R"( {"webtransport":"https://h:4433/wt","certificate_hash":"ab","websocket":""} )",
         "https://h:4433/wt", "ab", "", ""},
        {R"({"extra":{"a":[1,2,{"b":null}]},"websocket":"/ws","other":7})", {}, {}, "/ws", ""},
        {R"({"region":"eu","websocket":"/ws","region":"us","region":{"x":1,"x":2}})",
         {},
         {},
         "/ws",
         ""},
        {R"({"extra":{"webtransport":"a","webtransport":"b"},"websocket":"/ws",)"
         R"("extra":[{"websocket":1,"websocket":2}]})",
         {},
         {},
         "/ws",
         ""},
        {R"([{"a":1,"a":2},null,"/ws"])", {}, {}, "", "invalid type: map"},
        {R"(["https://h/wt",null,"/ws",{"a":1,"a":2}])", {}, {}, "", "invalid length 4"},
        {R"({"websocket":"/ws","extra":{"a":[1,}})", {}, {}, "", "line 1"},
        {R"(["https://h/wt",null,"/game"])", "https://h/wt", {}, "/game", ""},
        {R"([null,null,"/ws"])", {}, {}, "/ws", ""},
        {R"({"webtransport":"https://h/wt"})", {}, {}, "", "missing field `websocket` at line 1"},
        {R"({"webtransport":"a","webtransport":"b","websocket":"/ws"})",
         {},
         {},
         "",
         "duplicate field `webtransport`"},
        {R"({"webtransport":null,"webtransport":null,"websocket":"/ws"})",
         {},
         {},
         "",
         "duplicate field `webtransport`"},
        {R"({"websocket":"/a","websocket":"/b"})", {}, {}, "", "duplicate field `websocket`"},
        {R"({"websocket":null})", {}, {}, "", "invalid type: null"},
        {R"({"webtransport":5,"websocket":"/ws"})", {}, {}, "", "invalid type: number"},
        {R"(["a",null])", {}, {}, "", "invalid length 2"},
        {R"(["a",null,"/ws","x"])", {}, {}, "", "invalid length 4"},
        {R"([null,null,null])", {}, {}, "", "invalid type: null"},
        {R"("text")", {}, {}, "", "invalid type: string"},
        {R"(42)", {}, {}, "", "invalid type: number"},
        {"", {}, {}, "", "line"},
        {R"({"websocket":"/ws"} x)", {}, {}, "", "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::expected<TransportInfo, std::string> info = parse_transport_info(c.body);
        if (!c.error.empty()) {
            // Reading error() of an expected that holds a value is undefined, so this has to be an
            // ASSERT; it also ends the test at the first such row.
            ASSERT_FALSE(info.has_value());
            // Only a part is looked for, which lets a row such as "line" accept any wording around
            // the position.
            EXPECT_NE(info.error().find(c.error), std::string::npos) << info.error();
            continue;
        }
        ASSERT_TRUE(info.has_value()) << info.error();
        EXPECT_EQ(info->webtransport, c.webtransport);
        EXPECT_EQ(info->certificate_hash, c.hash);
        EXPECT_EQ(info->websocket, c.websocket);
    }
}

// A hash is 64 hex digits, two for each of the 32 bytes, in upper or lower case. One digit fewer
// or more gives no hash at all, never a shortened or padded one.
TEST(TransportInfo, CertificateHashTable) {
    const std::string digits = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
    CertificateHash expected{};
    for (std::size_t i = 0; i < 32; ++i) {
        // Builds the bytes that `digits` spells: i = 1 gives 0x11, i = 10 gives 0xaa, and i = 16
        // starts again at 0x00. The second round is written with capitals in `digits`, so one row
        // covers both cases.
        expected[i] = static_cast<std::uint8_t>((i % 16) * 0x11);
    }
    struct Case {
        std::optional<std::string> text;
        std::optional<CertificateHash> hash;
    };
    // Each pair may be a plus sign and one digit, so 32 times "+0" has the right length and
    // decodes. A minus sign, or a plus sign in second place, is refused.
    std::string plus_zero;
    for (int i = 0; i < 32; ++i) {
        plus_zero += "+0";
    }
    std::string with_non_ascii = digits;
    // Two digits make room for the two bytes of one character, so the text is still 64 bytes long
    // and has to be refused for its content, not its length.
    with_non_ascii.replace(10, 2, "\xc3\xa9");
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {digits, expected},
        {plus_zero, CertificateHash{}},
        {digits.substr(1), std::nullopt},
        {digits + "0", std::nullopt},
        {std::string(62, 'a') + "g0", std::nullopt},
        {std::string(62, 'a') + "-1", std::nullopt},
        {std::string(62, 'a') + "0+", std::nullopt},
        {with_non_ascii, std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.value_or("(absent)"));
        TransportInfo info;
        info.certificate_hash = c.text;
        // An absent hash and a malformed one both come back as nullopt, so the result alone
        // doesn't tell them apart.
        EXPECT_EQ(parse_certificate_hash(info), c.hash);
    }
    TransportInfo upper;
    TransportInfo lower;
    upper.certificate_hash = std::string(64, 'A');
    lower.certificate_hash = std::string(64, 'a');
    EXPECT_EQ(parse_certificate_hash(upper), parse_certificate_hash(lower));
}

// https and wss addresses give wss, http gives ws. Trailing slashes and a default port are
// dropped, a base path is kept, and an empty websocket path adds nothing.
TEST(TransportInfo, WebSocketUrlIsAPathOnTheServerItself) {
    struct Case {
        std::string server;
        std::string websocket;
        std::string url;
    };
    // The first row, traced: the address loses its three slashes, keeps port 8443 because it isn't
    // the default, changes its scheme to wss and then takes "/ws". Non-ASCII bytes stay as they
    // are in the host but are encoded in the path. "?" passes through, so a query survives, while
    // "#" becomes %23 and can't start a fragment.
    const std::vector<Case> cases = {
        {"https://game.example:8443///", "/ws", "wss://game.example:8443/ws"},
        {"http://127.0.0.1:8080", "/ws", "ws://127.0.0.1:8080/ws"},
        {"wss://game.example/", "/ws", "wss://game.example/ws"},
        {"https://game.example:443", "/ws", "wss://game.example/ws"},
        {"http://[::1]:8080/", "/ws", "ws://[::1]:8080/ws"},
        {"https://game.example/base/", "/ws", "wss://game.example/base/ws"},
        {"https://game.example", "", "wss://game.example"},
        {"http://h\xc3\xa9/", "/ws", "ws://h\xc3\xa9/ws"},
        {"https://game.example", "/ws?room=2&x=a:b@c", "wss://game.example/ws?room=2&x=a:b@c"},
        // What a path can't carry as it is is percent-encoded; a good escape stays.
        {"https://game.example", "/a b#c\"%zz%41\xc3\xa9\\<>",
         "wss://game.example/a%20b%23c%22%25zz%41%C3%A9%5C%3C%3E"},
        {"https://game.example", "/ws%", "wss://game.example/ws%25"},
    };
    for (const Case& c : cases) {
        std::expected<std::string, NetError> url = websocket_url(c.server, c.websocket);
        ASSERT_TRUE(url.has_value()) << c.server << " " << describe_net_error(url.error());
        EXPECT_EQ(*url, c.url) << c.server;
    }
    EXPECT_EQ(transport_kind_name(TransportKind::WebTransport), "WebTransport");
    EXPECT_EQ(transport_kind_name(TransportKind::WebSocket), "WebSocket");
}

TEST(TransportInfo, HostileWebSocketTextsAreRefused) {
    // A discovery answer may name a path on the server, never another host or port, and may
    // not add lines to the upgrade request.
    struct Case {
        std::string server;
        std::string websocket;
        std::string error;
    };
    // The leading slash is what ends the host and port. Without it, "0:4444/ws" after an address
    // ending in ".1" would read as a host ending in ".10" on port 4444, and text starting with "@"
    // would turn the real host into user information.
    const std::string not_a_path = "could not connect: bad transport info: the websocket path ";
    const std::string control = "holds a control character";
    // The row with a NUL gives its length, 5, because a std::string made from the bare literal
    // would stop at the NUL and hold only "/ws", a valid path.
    const std::vector<Case> cases = {
        {"http://127.0.0.1", "0:4444/ws", not_a_path + "doesn't begin with \"/\""},
        {"http://127.0.0.1", ":4444/ws", not_a_path + "doesn't begin with \"/\""},
        {"https://game.example", ".evil.example/ws", not_a_path + "doesn't begin with \"/\""},
        {"https://game.example", "@evil.example/ws", not_a_path + "doesn't begin with \"/\""},
        {"https://game.example", "//evil.example/ws", not_a_path + "begins with \"//\""},
        {"https://game.example", "/ws\r\nX-Injected: yes", not_a_path + control},
        {"https://game.example", "/ws\n", not_a_path + control},
        {"https://game.example", std::string("/ws\0x", 5), not_a_path + control},
        {"https://game.example", "/ws\x7f", not_a_path + control},
        // An address that isn't one gives its own error, whatever the path.
        {"HTTPS://game.example", "/ws", "could not connect: HTTPS://game.example isn't"},
        {"game.example", "/ws", "could not connect: game.example isn't"},
        {"///", "/ws", "could not connect: /// isn't"},
    };
    for (const Case& c : cases) {
        std::expected<std::string, NetError> url = websocket_url(c.server, c.websocket);
        ASSERT_FALSE(url.has_value()) << c.websocket << " gave " << *url;
        // Only the start is compared, which is enough to tell a bad address from a bad path and to
        // tell the path errors from each other.
        EXPECT_TRUE(describe_net_error(url.error()).starts_with(c.error))
            << describe_net_error(url.error());
    }
}

// Plain HTTP doesn't prove who sent the answer, so a pin from it counts only when the WebTransport
// host is the server's own. An https server or a loopback one may name another host.
TEST(TransportInfo, APinFromAPlainAnswerHoldsOnlyForTheServersOwnHost) {
    struct Case {
        std::string server;
        std::string webtransport;
        bool may_pin;
    };
    const std::vector<Case> cases = {
        {"http://play.example", "https://evil.example:4433/wt", false},
        {"http://192.0.2.7:8080", "https://192.0.2.8/wt", false},
        {"http://play.example", "not an address", false},
        {"http://play.example", "https://PLAY.example:4433/wt", true},
        {"https://play.example", "https://wt.other.example/wt", true},
        {"http://127.0.0.1:9", "https://wt.other.example/wt", true},
        {"http://localhost", "https://wt.other.example/wt", true},
        {"not an address", "https://wt.other.example/wt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(may_pin_webtransport(c.server, c.webtransport), c.may_pin)
            << c.server << " " << c.webtransport;
    }
}

TEST(DiscoverTransports, StatusesAndBodies) {
    // One server serves the whole table, so set_discovery has to replace its answer before each
    // request.
    testing::WsServer server(testing::echo_script);
    struct Case {
        unsigned status;
        std::string body;
        std::string error;  // the whole error text; empty when valid
    };
    // Only the 200 rows get as far as the parser. 204 is refused by its status although it means
    // success, and 301 is reported, not followed.
    const std::vector<Case> cases = {
        {200, R"({"websocket":"/ws","webtransport":null})", ""},
        {503, R"({"websocket":"/ws"})", "/api/transport: HTTP 503"},
        {204, "", "/api/transport: HTTP 204"},
        {301, "", "/api/transport: HTTP 301"},
        {200, "", "could not connect: bad transport info: "},
        {200, R"({"webtransport":"x"})",
         "could not connect: bad transport info: missing field `websocket`"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.set_discovery(c.status, c.body);
        std::optional<std::expected<TransportInfo, NetError>> info =
            testing::run_bounded(discover_transports(server.http_url()));
        ASSERT_TRUE(info.has_value());
        if (c.error.empty()) {
            ASSERT_TRUE(info->has_value()) << describe_net_error(info->error());
            EXPECT_EQ((*info)->websocket, "/ws");
            continue;
        }
        ASSERT_FALSE(info->has_value());
        // The row ending in "bad transport info: " leaves the parser's own words open, as only the
        // beginning has to match.
        EXPECT_TRUE(describe_net_error(info->error()).starts_with(c.error))
            << describe_net_error(info->error());
    }
    // Whatever the status was, including the redirect, no other path may have been asked for.
    for (const std::string& target : server.plain_requests()) {
        EXPECT_EQ(target, "/api/transport");
    }

    // No server is started on this port, so the connection itself has to fail, and that has to
    // arrive as NetConnect.
    std::optional<std::expected<TransportInfo, NetError>> unreachable = testing::run_bounded(
        discover_transports("http://127.0.0.1:" + std::to_string(testing::free_port())));
    ASSERT_TRUE(unreachable.has_value());
    ASSERT_FALSE(unreachable->has_value());
    EXPECT_TRUE(std::holds_alternative<NetConnect>(unreachable->error()));
}

TEST(DiscoverTransports, ATooLargeAnswerIsTheServersFault) {
    // The header declares 500 MiB (500 × 1024 × 1024 bytes) but a single byte of body follows, so
    // the size has to be judged from the header.
    testing::ScriptedServer server([](testing::PeerConnection& peer) {
        (void)peer.read_request_head();
        (void)peer.write("HTTP/1.1 200 OK\r\nContent-Length: 524288000\r\n\r\n{");
    });
    std::optional<std::expected<TransportInfo, NetError>> info =
        testing::run_bounded(discover_transports(server.url()));
    ASSERT_TRUE(info.has_value());
    ASSERT_FALSE(info->has_value());
    EXPECT_EQ(failure_kind_of(info->error()), FailureKind::ServerError)
        << describe_net_error(info->error());
}

TEST(DiscoverTransports, ADrippingAnswerEndsAtTheWholeDeadline) {
    // Without a limit of its own, discovery is bounded as a whole like the account calls.
    EXPECT_EQ(discovery_timeouts({}).whole, std::chrono::nanoseconds(discovery_deadline));
    HttpTimeouts shortened;
    shortened.whole = std::chrono::milliseconds(400);
    // A whole limit set by the caller is kept; discovery_deadline only fills in when there is
    // none.
    EXPECT_EQ(discovery_timeouts(shortened).whole, shortened.whole);

    // Each byte arrives well within the read time-out; only the whole limit can end it.
    testing::ScriptedServer server([](testing::PeerConnection& peer) {
        (void)peer.read_request_head();
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n";
        // The head is 72 bytes and the body 100, so at 50 ms a byte the full answer would take
        // about 8.6 seconds. The 400 ms limit strikes after some eight bytes, still inside the
        // status line.
        for (const char c : answer + std::string(100, ' ')) {
            // A failed write means the client has hung up; returning here ends the script instead
            // of sleeping through the remaining bytes.
            if (!peer.write(std::string_view(&c, 1))) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    HttpTimeouts timeouts;
    // Far above the 50 ms gaps, so the read limit can't be what ends the call.
    timeouts.read = std::chrono::seconds(5);
    timeouts.whole = std::chrono::milliseconds(400);
    std::optional<std::expected<TransportInfo, NetError>> info =
        testing::run_bounded(discover_transports(server.url(), timeouts));
    ASSERT_TRUE(info.has_value());
    ASSERT_FALSE(info->has_value());
    // This wording belongs to the whole limit, which shows that the right limit fired; the
    // duration after "within" is left open.
    EXPECT_NE(describe_net_error(info->error()).find("the server didn't finish answering within"),
              std::string::npos)
        << describe_net_error(info->error());
}

}  // namespace
}  // namespace vornhall::net
