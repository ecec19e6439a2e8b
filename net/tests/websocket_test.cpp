#include "net/websocket.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include "net/failure.hpp"
#include "net/runtime.hpp"
#include "net/tests/loopback.hpp"
#include "net/tests/text_bytes.hpp"
#include "net/tests/ws_peer.hpp"

namespace vornhall::net {
namespace {

using testing::ServerSocket;
using testing::wait_closed;
using testing::wait_message;
using testing::WsServer;

using testing::bytes_of;

/// Connects on `runtime`, waiting at most 20 s.
std::expected<Connection, NetError> connect_websocket_on(NetRuntime& runtime, std::string url,
                                                         WebSocketOptions options = {}) {
    // The coroutine runs on the runtime while this thread blocks on the future, which lets the
    // tests below read as plain sequential code.
    std::future<std::expected<Connection, NetError>> result =
        runtime.spawn(connect_websocket(std::move(url), options));
    // A time-out is recorded with ADD_FAILURE because gtest's fatal assertions need a function
    // that returns void. The failure stands even in a test that expects connecting to fail, so a
    // hang can't pass for the expected error.
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "connecting did not finish";
        return std::unexpected(connect_error("test time-out"));
    }
    return result.get();
}

// Pauses a server script without blocking the thread it runs on, so the socket's other work can go
// on. The timer's error code is dropped: if the wait is cancelled, the pause just ends early
// instead of throwing into the script.
boost::asio::awaitable<void> sleep_for(ServerSocket& ws, std::chrono::milliseconds time) {
    boost::asio::steady_timer timer(ws.get_executor(), time);
    boost::system::error_code ignored;
    co_await timer.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
}

// Everything is sent before anything is read back, so the echo also shows that order, payload and
// kind survive the round trip.
TEST(WebSocket, MessagesBothWaysWithTheirKindAndAPlainUpgrade) {
    WsServer server(testing::echo_script);
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, server.url("/ws?x=1"));
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());

    // Both kinds appear with an empty payload, which leaves just the kind byte to send. The last
    // entry, 70,000 bytes, is more than a 16-bit frame length can state (65,535), so it needs the
    // longer length form or several frames.
    const std::vector<std::pair<std::string, bool>> sent = {{"hello", false},
                                                            {"", false},
                                                            {"tick", true},
                                                            {"", true},
                                                            {std::string(70'000, 'z'), false}};
    for (const auto& [text, unreliable] : sent) {
        // The optional holds an error, so an empty one means the message was accepted.
        ASSERT_FALSE(send_message(*connection, unreliable, bytes_of(text)).has_value());
    }
    for (const auto& [text, unreliable] : sent) {
        std::optional<ReceivedMessage> got = wait_message(*connection);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(std::string(got->bytes.begin(), got->bytes.end()), text);
        EXPECT_EQ(got->unreliable, unreliable);
    }

    // One connection must make exactly one upgrade request. It keeps the query string, names the
    // port in Host, and carries neither a User-Agent nor a subprotocol header.
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_TRUE(requests[0].starts_with("GET /ws?x=1 HTTP/1.1\r\n")) << requests[0];
    EXPECT_NE(requests[0].find(fmt::format("Host: 127.0.0.1:{}", server.port())),
              std::string::npos);
    EXPECT_EQ(requests[0].find("User-Agent"), std::string::npos) << requests[0];
    EXPECT_EQ(requests[0].find("Sec-WebSocket-Protocol"), std::string::npos);

    close_connection(*connection);
    // The local reason can be read at once, without waiting for the peer to answer the close.
    EXPECT_EQ(close_reason(*connection), "closed locally");
}

// In each case the server sends things to be skipped, then two good messages, then a malformed
// one, then another good one. The client must deliver just the two before the malformed message
// and close with the reason of the case.
TEST(WebSocket, MalformedFramesCloseAndOtherMessagesAreSkipped) {
    struct Case {
        std::string name;
        std::vector<std::uint8_t> last;
        std::string reason;
    };
    // The first case has no kind byte at all. The other two start with a byte that is neither 0
    // nor 1: 2 is the first value past the known kinds and 255 the last a byte can hold, and the
    // payload that follows makes no difference.
    const std::vector<Case> cases = {
        {"empty message", {}, "the peer sent a malformed message"},
        {"kind byte 2", {2, 'x'}, "the peer sent a malformed message"},
        {"kind byte 255", {255}, "the peer sent a malformed message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsServer server([&c](ServerSocket& ws) -> boost::asio::awaitable<void> {
            boost::system::error_code ec;
            // The text message, the ping and the pong must leave no trace at the client: the first
            // message it delivers below is the empty one sent after them.
            ws.text(true);
            co_await ws.async_write(boost::asio::buffer(std::string("text is ignored")),
                                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            co_await ws.async_ping({}, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            co_await ws.async_pong({}, boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            // An empty payload still has its kind byte, which makes this a valid message, unlike
            // the "empty message" case where nothing is sent at all.
            co_await testing::send_binary(ws, testing::frame_of(0, ""));
            co_await testing::send_binary(ws, testing::frame_of(1, "u"));
            co_await testing::send_binary(ws, c.last);
            // Well formed, but it comes after the malformed message, so it must not be delivered.
            // The last check of the loop looks for it.
            co_await testing::send_binary(ws, testing::frame_of(0, "n"));
            // Keeps the script going so that the client's judgement of the malformed message ends
            // the connection, and not the end of the script.
            co_await sleep_for(ws, std::chrono::milliseconds(500));
        });
        NetRuntime runtime("ws-test");
        std::expected<Connection, NetError> connection =
            connect_websocket_on(runtime, server.url());
        ASSERT_TRUE(connection.has_value());
        std::optional<ReceivedMessage> empty = wait_message(*connection);
        ASSERT_TRUE(empty.has_value());
        EXPECT_TRUE(empty->bytes.empty());
        EXPECT_FALSE(empty->unreliable);
        std::optional<ReceivedMessage> datagram = wait_message(*connection);
        ASSERT_TRUE(datagram.has_value());
        EXPECT_EQ(datagram->bytes, bytes_of("u"));
        EXPECT_TRUE(datagram->unreliable);
        // Waiting for the close before looking at the queue again makes the last check meaningful:
        // by then a wrongly accepted "n" has had its chance to arrive.
        EXPECT_EQ(wait_closed(*connection), c.reason);
        EXPECT_FALSE(pop_due_messages(*connection).has_value());
    }
}

// A proper close frame and a bare loss of the socket must look the same to the caller, in the
// close reason as well as in the error of a later send.
TEST(WebSocket, PeerCloseAndDroppedConnectionReadAsPeerClosed) {
    for (const bool with_close_frame : {true, false}) {
        SCOPED_TRACE(with_close_frame ? "close frame" : "dropped");
        WsServer server([with_close_frame](ServerSocket& ws) -> boost::asio::awaitable<void> {
            co_await testing::send_binary(ws, testing::frame_of(0, "a"));
            boost::system::error_code ec;
            if (with_close_frame) {
                co_await ws.async_close(
                    boost::beast::websocket::close_code::going_away,
                    boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            } else {
                // Closes the layer beneath the WebSocket, so the client sees the stream end with
                // no close frame before it.
                ws.next_layer().close(ec);
            }
        });
        NetRuntime runtime("ws-test");
        std::expected<Connection, NetError> connection =
            connect_websocket_on(runtime, server.url());
        ASSERT_TRUE(connection.has_value());
        EXPECT_EQ(wait_closed(*connection), "the peer closed the connection");
        // The message came in before the close and is popped after it: closing must not throw away
        // what has already been received.
        std::optional<ReceivedMessage> got = pop_due_messages(*connection);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->bytes, bytes_of("a"));
        const std::optional<NetError> late = send_message(*connection, false, bytes_of("late"));
        ASSERT_TRUE(late.has_value());
        // A send on a closed connection fails with a fixed prefix followed by the reason the
        // connection closed for.
        EXPECT_EQ(describe_net_error(*late),
                  "the connection is closed: the peer closed the connection");
    }
}

// Closes right after queueing 50 messages, with no wait between, to show that a local close lets
// the queue drain first. The server logs what it reads and the test compares the log entry by
// entry.
TEST(WebSocket, LocalCloseSendsWhatWasQueuedThenTheCloseFrame) {
    // Declared before the server because the script holds a reference to it, and locals are
    // destroyed in reverse order.
    std::promise<std::vector<std::string>> seen;
    WsServer server([&seen](ServerSocket& ws) -> boost::asio::awaitable<void> {
        std::vector<std::string> got;
        boost::beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code ec;
            co_await ws.async_read(buffer,
                                   boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            // Beast reports this error when the closing handshake has been done. Another error,
            // such as a connection cut short, is logged with its text, so the comparison at the
            // end fails and shows the cause.
            if (ec == boost::beast::websocket::error::closed) {
                got.push_back("close");
                break;
            }
            if (ec) {
                got.push_back("error " + ec.message());
                break;
            }
            got.push_back(boost::beast::buffers_to_string(buffer.data()));
            // The read appends to the buffer, so without this the next entry would begin with the
            // message before it.
            buffer.consume(buffer.size());
        }
        seen.set_value(std::move(got));
    });
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection = connect_websocket_on(runtime, server.url());
    ASSERT_TRUE(connection.has_value());
    // Odd numbers go out as unreliable and even ones as ordinary, so the log also shows that the
    // two kinds keep one common order.
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(
            send_message(*connection, i % 2 == 1, bytes_of(std::to_string(i))).has_value());
    }
    close_connection(*connection);
    std::future<std::vector<std::string>> result = seen.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::vector<std::string> got = result.get();
    // 50 messages and the "close" entry. This must be a fatal check, since the lines below index
    // up to got[50].
    ASSERT_EQ(got.size(), 51U);
    for (int i = 0; i < 50; ++i) {
        // The expected entry is the kind byte and then the number as text: for i = 7 it is byte 1
        // followed by "7", for i = 8 byte 0 followed by "8". The count-and-character constructor
        // is used because a zero byte would end a string literal.
        EXPECT_EQ(got[i], std::string(1, static_cast<char>(i % 2)) + std::to_string(i));
    }
    EXPECT_EQ(got[50], "close");
    EXPECT_EQ(close_reason(*connection), "closed locally");
}

// The server's script just sleeps and reads nothing, so what the client sends piles up, first in
// the system's socket buffers and then in its own queue, until a send is refused.
TEST(WebSocket, PeerThatStopsReadingFillsTheBudget) {
    std::atomic<bool> release{false};
    WsServer server([&release](ServerSocket& ws) -> boost::asio::awaitable<void> {
        while (!release) {
            co_await sleep_for(ws, std::chrono::milliseconds(20));
        }
    });
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection = connect_websocket_on(runtime, server.url());
    ASSERT_TRUE(connection.has_value());
    std::optional<NetError> refused;
    // At most 200 sends of 262,144 bytes, 50 MiB in all, which has to be more than the socket
    // buffers and the send budget hold together. The short pause gives the runtime time to write,
    // so the refusal comes from the peer not reading rather than from the speed of this loop.
    for (int i = 0; i < 200 && !refused; ++i) {
        refused = send_message(*connection, false, std::vector<std::uint8_t>(262'144, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Set before the fatal check: a failed ASSERT leaves the test at once, and the script would
    // otherwise keep looping while the server is torn down.
    release = true;
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(describe_net_error(*refused), "the connection is closed: the connection is gone");
    // The refusal is more than the loss of one message: the connection itself is now closed, with
    // the same reason.
    EXPECT_EQ(close_reason(*connection), "the connection is gone");
}

// The server sends six messages of 1 MiB each while the test pops none of them, so they add up to
// 6,291,462 bytes with their kind bytes and must overrun the inbound budget.
TEST(WebSocket, InboundBudgetOverflowClosesTheConnection) {
    WsServer server([](ServerSocket& ws) -> boost::asio::awaitable<void> {
        std::vector<std::uint8_t> big(1 + 1'048'576, 7);
        // The vector is filled with 7, so the first byte must be set to 0 afterwards. Left as 7 it
        // would not be a known kind, and the connection would be judged by that instead of by the
        // budget.
        big[0] = 0;
        for (int i = 0; i < 6; ++i) {
            co_await testing::send_binary(ws, big);
        }
        // Holds the socket open so that the overflow, and not the peer's leaving, is what closes
        // the connection.
        co_await sleep_for(ws, std::chrono::milliseconds(1000));
    });
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection = connect_websocket_on(runtime, server.url());
    ASSERT_TRUE(connection.has_value());
    EXPECT_EQ(wait_closed(*connection), "the peer sent more than could be read in time");
}

// The peer accepts the connection and reads the request but sends no answer, so the client's own
// upgrade time-out has to end the attempt.
TEST(WebSocket, UpgradeThatNeverCompletesTimesOut) {
    testing::ScriptedServer silent([](testing::PeerConnection& peer) {
        (void)peer.read_request_head();
        std::this_thread::sleep_for(std::chrono::seconds(2));
    });
    NetRuntime runtime("ws-test");
    WebSocketOptions options;
    options.upgrade_timeout = std::chrono::milliseconds(300);
    const auto started = std::chrono::steady_clock::now();
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, silent.url("ws") + "/ws", options);
    ASSERT_FALSE(connection.has_value());
    // The peer holds the connection for 2 s, so finishing sooner shows that the 300 ms time-out
    // ended the attempt and not the peer hanging up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(describe_net_error(connection.error()),
              fmt::format("could not connect: 127.0.0.1:{} didn't finish the WebSocket upgrade",
                          silent.port()));
}

TEST(WebSocket, APeerThatFallsSilentForTheIdleTimeOutIsLost) {
    // NOTE: a stopped server keeps TCP open and sends nothing; whatever it sent before, the
    // connection ends once nothing has arrived for the idle time-out, and no sooner.
    constexpr std::chrono::milliseconds idle{400};
    // Well below the idle time-out, so as long as the peer is still sending, the gaps between
    // arrivals are too short to count as silence.
    constexpr std::chrono::milliseconds pace{100};
    struct Case {
        std::string name;
        /// Game messages, then pings, one each `pace`, before the peer falls silent.
        int messages = 0;
        int pings = 0;
    };
    // Ten sends spaced 100 ms apart last about 1,000 ms, far beyond the 400 ms time-out. An idle
    // clock that started at the upgrade and wasn't reset by arrivals would therefore cut these
    // connections off early; the last case shows that pings count as arrivals too.
    const std::vector<Case> cases = {
        {"silent from the upgrade", 0, 0},
        {"silent after messages for longer than the time-out", 10, 0},
        {"silent after pings of its own for longer than the time-out", 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WsServer server([&c](ServerSocket& ws) -> boost::asio::awaitable<void> {
            for (int i = 0; i < c.messages; ++i) {
                co_await testing::send_binary(ws, testing::frame_of(1, "pong"));
                co_await sleep_for(ws, pace);
            }
            for (int i = 0; i < c.pings; ++i) {
                boost::system::error_code ec;
                co_await ws.async_ping({},
                                       boost::asio::redirect_error(boost::asio::use_awaitable, ec));
                co_await sleep_for(ws, pace);
            }
            // Far longer than the time-out, so the peer is still silent and still connected when
            // the client gives up.
            co_await sleep_for(ws, std::chrono::seconds(30));
        });
        NetRuntime runtime("ws-test");
        WebSocketOptions options;
        options.idle_timeout = idle;
        const auto started = std::chrono::steady_clock::now();
        std::expected<Connection, NetError> connection =
            connect_websocket_on(runtime, server.url(), options);
        ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
        EXPECT_EQ(wait_closed(*connection), "the connection timed out");
        // The first send comes at once, so ten of them span nine paces: 900 ms, which with the 400
        // ms of silence makes at least 1,300 ms. The max keeps the case with no sends at 0 instead
        // of -1 paces.
        const auto lively = pace * std::max(c.messages + c.pings - 1, 0);
        // The clock was started before connecting, so a slow machine can only lengthen the
        // measured time and this lower bound holds regardless of load.
        EXPECT_GE(std::chrono::steady_clock::now() - started, lively + idle);
        int delivered = 0;
        // Messages that arrived before the time-out can still be popped after it, one for each
        // call. Pings are not handed out, so the third case must count 0.
        while (pop_due_messages(*connection)) {
            ++delivered;
        }
        EXPECT_EQ(delivered, c.messages);
        const std::optional<NetError> late = send_message(*connection, false, bytes_of("late"));
        ASSERT_TRUE(late.has_value());
        EXPECT_EQ(describe_net_error(*late), "the connection is closed: the connection timed out");
    }
}

TEST(WebSocket, AQuietPeerThatAnswersKeepAlivesStaysAndOneThatStopsIsLost) {
    // A server that reads (so its WebSocket answers each ping with a pong) but sends nothing,
    // as a finished match's server does: the client's keep-alive pings keep the connection
    // for four idle time-outs (60 s at the program's 15 s); once the server stops answering
    // (its thread halted, TCP left open) the connection is lost within the idle time-out and
    // one keep-alive interval (20 s at 15 s). The idle time-out is shortened to keep the test
    // short; the keep-alive interval is its own third, as in the program.
    auto pings = std::make_shared<std::atomic<int>>(0);
    // Counts everything that isn't a ping: other control frames and data messages. Both counters
    // are atomic because the server's script raises them while the test thread reads them.
    auto others = std::make_shared<std::atomic<int>>(0);
    WsServer server([pings, others](ServerSocket& ws) -> boost::asio::awaitable<void> {
        // Beast calls this for control frames while a read is in progress, and its answering pongs
        // depend on reading as well, so the read loop below has to stay pending although no
        // message is expected.
        ws.control_callback([pings, others](boost::beast::websocket::frame_type kind,
                                            boost::beast::string_view) {
            ++*(kind == boost::beast::websocket::frame_type::ping ? pings : others);
        });
        boost::beast::flat_buffer buffer;
        for (;;) {
            boost::system::error_code ec;
            co_await ws.async_read(buffer,
                                   boost::asio::redirect_error(boost::asio::use_awaitable, ec));
            if (ec) {
                co_return;
            }
            ++*others;
            buffer.consume(buffer.size());
        }
    });
    NetRuntime runtime("ws-test");
    WebSocketOptions options;
    options.idle_timeout = std::chrono::milliseconds(900);
    const std::chrono::nanoseconds keep_alive = keep_alive_interval(options.idle_timeout);
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, server.url(), options);
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());

    // With the time-out at 900 ms this waits 3.6 s, during which the pongs are all that arrives at
    // the client.
    std::this_thread::sleep_for(4 * options.idle_timeout);
    pump_arrivals(*connection);
    // The streamed text is evaluated just when the check fails, which is when there is a reason to
    // dereference.
    EXPECT_FALSE(close_reason(*connection).has_value()) << *close_reason(*connection);
    EXPECT_FALSE(pop_due_messages(*connection).has_value());
    // About one ping a third of the time-out: 12 in four time-outs, each answered.
    EXPECT_GE(pings->load(), 8);
    EXPECT_LE(pings->load(), 13);
    EXPECT_EQ(others->load(), 0) << "nothing but pings went out";

    server.stop();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(wait_closed(*connection), "the connection timed out");
    const auto lost_after = std::chrono::steady_clock::now() - stopped;
    // The last pong may have come up to one keep-alive interval before the stop, and the idle time
    // counts from that arrival. With an interval of 300 ms the loss may therefore show after 600
    // ms, and the check below allows up to 1,500 ms.
    EXPECT_GE(lost_after, options.idle_timeout - keep_alive);
    // The watch looks every 100 ms; 200 ms more for a loaded machine.
    EXPECT_LE(lost_after, options.idle_timeout + keep_alive + std::chrono::milliseconds(300));
}

// An HTTP answer other than the upgrade and an address with an upper-case scheme must both come
// back as connect errors, not as transport or TLS ones.
TEST(WebSocket, RefusedUpgradeAndBadAddresses) {
    testing::ScriptedServer refusing([](testing::PeerConnection& peer) {
        (void)peer.read_request_head();
        (void)peer.write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> refused =
        connect_websocket_on(runtime, refusing.url("ws") + "/ws");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(std::holds_alternative<NetConnect>(refused.error()));
    EXPECT_TRUE(describe_net_error(refused.error())
                    .starts_with("could not connect: the WebSocket upgrade with"))
        << describe_net_error(refused.error());

    std::expected<Connection, NetError> unparsable =
        connect_websocket_on(runtime, "WS://127.0.0.1/ws");
    ASSERT_FALSE(unparsable.has_value());
    EXPECT_TRUE(std::holds_alternative<NetConnect>(unparsable.error()));
}

TEST(WebSocket, SecureWebSocketReachesTlsAndReportsItsErrors) {
    // NOTE: a TLS server that does not trust-chain (self-signed) is refused as a TLS error,
    // which shows the wss:// address took the secure path.
    // NOTE: the shared TLS configuration is made once; the test authority must be in place first.
    (void)testing::test_ca();
    const testing::TestIdentity self = testing::make_identity("self", "", -3600, 86400, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // The context takes its own references to the certificate and the key, so the test still owns
    // its two and frees them at the end.
    SSL_CTX_use_certificate(ctx, self.cert);
    SSL_CTX_use_PrivateKey(ctx, self.key);
    // The script is empty because the client is expected to give up in the TLS handshake, before
    // it sends a request.
    testing::ScriptedServer tls([](testing::PeerConnection&) {}, ctx);
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> refused =
        connect_websocket_on(runtime, tls.url("wss") + "/ws");
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(std::holds_alternative<NetTls>(refused.error()))
        << describe_net_error(refused.error());
    SSL_CTX_free(ctx);
    X509_free(self.cert);
    EVP_PKEY_free(self.key);
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

/// Runs `command` through the shell; true when it exited with 0.
bool run_quietly(const std::string& command) { return std::system(command.c_str()) == 0; }

/// A folder with Node's `ws` package, installed from npm on first use; none without node/npm
/// or when the install fails (no registry reachable).
std::optional<std::filesystem::path> node_ws_folder() {
    // Both tools must be on the path: npm to install the package and node to run the server. A
    // missing one leads to a skipped test, not a failed one.
    if (!run_quietly("command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1")) {
        return std::nullopt;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "vornhall-test-data" / "node-ws";
    // The folder has a fixed name, so a later run finds the package there and needs neither npm's
    // registry nor the wait.
    if (std::filesystem::exists(folder / "node_modules" / "ws" / "package.json")) {
        return folder;
    }
    std::filesystem::create_directories(folder);
    // The time limit keeps an unreachable registry from hanging the tests. `--prefix .` makes npm
    // install into this folder instead of a parent folder that already looks like a project, and
    // the existence check above relies on that place.
    const std::string install = "cd '" + folder.string() +
                                "' && timeout 120 npm install --no-audit --no-fund --silent "
                                "--prefix . ws@8 >/dev/null 2>&1";
    if (!run_quietly(install)) {
        return std::nullopt;
    }
    return folder;
}

// NOTE: an independent peer: Node's `ws` server greets with an unreliable message, echoes
// binary messages and exits when the client has closed (or after 20 s at the latest).
constexpr std::string_view node_server_script = R"(
const { WebSocketServer } = require('ws');
const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
setTimeout(() => process.exit(3), 20000);
server.on('listening', () => { console.log(server.address().port); });
server.on('connection', (socket, request) => {
  socket.send(Buffer.from([1, 104, 105]));
  socket.on('message', (data, isBinary) => { socket.send(data, { binary: isBinary }); });
  socket.on('close', (code) => {
    console.log('closed ' + code + ' ' + (request.headers['user-agent'] === undefined));
    process.exit(0);
  });
});
)";

TEST(WebSocketNodePeer, MessagesBothWaysAndClose) {
    std::optional<std::filesystem::path> folder = node_ws_folder();
    if (!folder) {
        GTEST_SKIP() << "node, npm or the ws package from npm is not available";
    }
    {
        // The inner scope closes the stream, which flushes the script to disk before node is
        // started on it.
        std::ofstream script(*folder / "echo_server.js");
        script << node_server_script;
    }
    const std::string command = "cd '" + folder->string() + "' && node echo_server.js";
    FILE* server = ::popen(command.c_str(), "r");
    ASSERT_NE(server, nullptr);
    char line[128] = {};
    // Blocks until the script prints its port, which it does once it is listening, so the connect
    // below can't come too early. The script asks for port 0, so the system picks a free one and
    // the number has to be read from here.
    ASSERT_NE(std::fgets(line, sizeof line, server), nullptr);
    // atoi gives 0 for a line that isn't a number, which the next check turns into a failure.
    const int port = std::atoi(line);
    ASSERT_GT(port, 0);

    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, fmt::format("ws://127.0.0.1:{}/game", port));
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    std::optional<ReceivedMessage> greeting = testing::wait_message(*connection);
    ASSERT_TRUE(greeting.has_value());
    // The script greets with the bytes 1, 104, 105: kind 1, then "hi".
    EXPECT_EQ(greeting->bytes, bytes_of("hi"));
    EXPECT_TRUE(greeting->unreliable);
    ASSERT_FALSE(send_message(*connection, false, bytes_of("ping")).has_value());
    ASSERT_FALSE(send_message(*connection, true, bytes_of("")).has_value());
    // The echoes must come back in the order they were sent, the ordinary message first and the
    // empty unreliable one second.
    std::optional<ReceivedMessage> first = testing::wait_message(*connection);
    std::optional<ReceivedMessage> second = testing::wait_message(*connection);
    ASSERT_TRUE(first.has_value() && second.has_value());
    EXPECT_EQ(first->bytes, bytes_of("ping"));
    EXPECT_FALSE(first->unreliable);
    EXPECT_TRUE(second->bytes.empty());
    EXPECT_TRUE(second->unreliable);

    close_connection(*connection);
    std::string closing(128, '\0');
    // Waits for the line the script prints from its close handler, so it returns after Node has
    // seen the client's close.
    ASSERT_NE(std::fgets(closing.data(), static_cast<int>(closing.size()), server), nullptr);
    // NOTE: 1005: the close frame carried no status code; true: no User-Agent was sent.
    EXPECT_EQ(std::string(closing.c_str()), "closed 1005 true\n");
    // A clean exit from the close handler gives 0. Had the script's own 20 s limit ended it, the
    // exit code 3 would make this status non-zero.
    EXPECT_EQ(::pclose(server), 0);
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

/// The RFC 6455 answer key for a request's Sec-WebSocket-Key.
std::string accept_key(const std::string& head) {
    const std::string marker = "Sec-WebSocket-Key: ";
    const std::size_t at = head.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    // The key runs from the end of the marker to the end of its line. With the marker (19
    // characters) at 100 and the line break at 143, that is 143 - 100 - 19 = 24 characters, the
    // length of 16 bytes in Base64. RFC 6455 fixes the text appended to it.
    const std::size_t end = head.find("\r\n", at);
    const std::string key = head.substr(at + marker.size(), end - at - marker.size()) +
                            "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[20];
    unsigned int size = 0;
    EVP_Digest(key.data(), key.size(), digest, &size, EVP_sha1(), nullptr);
    // 20 digest bytes become 28 Base64 characters, and EVP_EncodeBlock adds a terminating zero, so
    // 64 bytes are ample and the result can be read as a C string.
    unsigned char encoded[64] = {};
    EVP_EncodeBlock(encoded, digest, 20);
    return reinterpret_cast<const char*>(encoded);
}

// Does the upgrade by hand over TLS with a certificate the client accepts, then checks that a
// message gets through and that the request has the same form as over plain ws.
TEST(WebSocket, SecureWebSocketCarriesMessages) {
    (void)testing::test_ca();
    std::promise<std::string> request;
    SSL_CTX* tls = testing::server_tls("IP:127.0.0.1");
    // NOTE: the context outlives the server, which is stopped before the end of the test.
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> held(tls, SSL_CTX_free);
    testing::ScriptedServer server(
        [&request](testing::PeerConnection& peer) {
            const std::string head = peer.read_request_head();
            // A promise can be set just once, so this script suits a single connection.
            request.set_value(head);
            (void)peer.write(
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                accept_key(head) + "\r\n\r\n");
            // NOTE: one unmasked binary frame from the server: kind 1, then "hi".
            (void)peer.write(std::string("\x82\x03\x01hi", 5));
            char buffer[64];
            (void)peer.read_some(buffer, sizeof buffer, 2000);
        },
        tls);
    NetRuntime runtime("ws-test");
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, server.url("wss") + "/secure/ws");
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    std::optional<ReceivedMessage> got = testing::wait_message(*connection);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->bytes, bytes_of("hi"));
    EXPECT_TRUE(got->unreliable);
    // The message received above was sent after the promise was set, so this get doesn't wait.
    const std::string head = request.get_future().get();
    EXPECT_TRUE(head.starts_with("GET /secure/ws HTTP/1.1\r\n")) << head;
    EXPECT_EQ(head.find("User-Agent"), std::string::npos);
}

// The idle time-out must work over TLS as it does over a plain socket. The upgrade is completed,
// and then the peer sends nothing more.
TEST(WebSocket, ASecureWebSocketThatFallsSilentIsLost) {
    (void)testing::test_ca();
    SSL_CTX* tls = testing::server_tls("IP:127.0.0.1");
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> held(tls, SSL_CTX_free);
    testing::ScriptedServer server(
        [](testing::PeerConnection& peer) {
            const std::string head = peer.read_request_head();
            (void)peer.write(
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                accept_key(head) + "\r\n\r\n");
            // Five times the idle time-out of 300 ms, so the client has given up long before the
            // peer goes away, and the reason can't be that the peer closed.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        },
        tls);
    NetRuntime runtime("ws-test");
    WebSocketOptions options;
    options.idle_timeout = std::chrono::milliseconds(300);
    std::expected<Connection, NetError> connection =
        connect_websocket_on(runtime, server.url("wss") + "/ws", options);
    ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
    EXPECT_EQ(wait_closed(*connection), "the connection timed out");
}

TEST(WebSocket, ADamagedRecordFromTheServerIsALostConnection) {
    // A record the server's side mangled (what a TLS write that fails half-way leaves behind):
    // the client's decryption fails. The server was reached over TLS, so in the upgrade's
    // answer it is a lost connection, not a failed connect; after the upgrade it ends the
    // connection with the record's failure, which the game reads as a lost connection too.
    (void)testing::test_ca();
    SSL_CTX* tls = testing::server_tls("IP:127.0.0.1");
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> held(tls, SSL_CTX_free);
    const auto send_damaged_record = [](testing::PeerConnection& peer) {
        // Built from a list of characters so that the zero byte is kept. The last one, 0x40, is
        // 64, the number of filler bytes appended next, so the two must change together.
        std::string record = {'\x17', '\x03', '\x03', '\x00', '\x40'};
        // The filler goes straight to the socket, past the TLS layer, so it was not encrypted with
        // the session's keys and can't pass the client's integrity check.
        record += std::string(64, '\x5a');
        (void)::send(peer.native_handle(), record.data(), record.size(), MSG_NOSIGNAL);
        // Leaves the client time to read the record before the connection closes; otherwise the
        // close could be what it reports.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    NetRuntime runtime("ws-test");
    {
        SCOPED_TRACE("in the upgrade's answer");
        testing::ScriptedServer server(
            [&](testing::PeerConnection& peer) {
                (void)peer.read_request_head();
                (void)peer.write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n");
                // The answer so far lacks the blank line that ends the headers, so the client is
                // still reading it when the record arrives.
                send_damaged_record(peer);
            },
            tls);
        std::expected<Connection, NetError> connection =
            connect_websocket_on(runtime, server.url("wss") + "/ws");
        ASSERT_FALSE(connection.has_value());
        const std::string text = describe_net_error(connection.error());
        EXPECT_TRUE(std::holds_alternative<NetTransport>(connection.error())) << text;
        EXPECT_EQ(failure_kind_of(connection.error()), FailureKind::ConnectionLost) << text;
        EXPECT_TRUE(text.starts_with(fmt::format(
            "transport error: the connection with 127.0.0.1:{} was lost during the WebSocket "
            "upgrade: ",
            server.port())))
            << text;
    }
    {
        SCOPED_TRACE("after the upgrade");
        testing::ScriptedServer server(
            [&](testing::PeerConnection& peer) {
                const std::string head = peer.read_request_head();
                (void)peer.write(
                    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                    "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                    accept_key(head) + "\r\n\r\n");
                (void)peer.write(std::string("\x82\x03\x00hi", 5));
                // Here the answer is complete and an ordinary message "hi" goes ahead of the
                // record. Its delivery below shows that the connection was up and that the damage
                // costs nothing received before it.
                send_damaged_record(peer);
            },
            tls);
        std::expected<Connection, NetError> connection =
            connect_websocket_on(runtime, server.url("wss") + "/ws");
        ASSERT_TRUE(connection.has_value()) << describe_net_error(connection.error());
        std::optional<ReceivedMessage> got = testing::wait_message(*connection);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->bytes, bytes_of("hi"));
        const std::optional<std::string> reason = wait_closed(*connection);
        ASSERT_TRUE(reason.has_value());
        // A damaged record must be told apart from a peer that simply closed, so the reason has to
        // carry OpenSSL's own text for the failed integrity check.
        EXPECT_NE(*reason, "the peer closed the connection");
        EXPECT_NE(reason->find("bad record mac"), std::string::npos) << *reason;
    }
}

}  // namespace
}  // namespace vornhall::net
