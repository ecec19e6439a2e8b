// The WebSocket client against a raw peer that writes crafted frames: the conformance case
// table over ws:// (and a subset over wss:// with the test CA), the masking of what the client
// sends, both closing handshakes, refused upgrade answers, and what the game connection
// reports for fragmented messages, protocol errors and close frames.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "net/connection.hpp"
#include "net/runtime.hpp"
#include "net/tests/ws_conformance_cases.hpp"
#include "net/tests/ws_peer.hpp"
#include "net/tests/ws_raw_peer.hpp"
#include "net/websocket.hpp"

namespace vornhall::net {
namespace {
namespace websocket_conformance_test {

using namespace std::chrono_literals;
using testing::ClientFrame;
using testing::PeerRecord;
using testing::PeerScript;
using testing::RawWsPeer;
using testing::WsCase;
using testing::WsGrade;
using testing::WsOutcome;
namespace ws_op = testing::ws_op;

/// The client's options in these tests: the game's, with a shorter closing wait.
WebSocketOptions test_options() {
    WebSocketOptions options;
    // Stays well under the 15 s that run_case grants the peer, since a peer waiting for TCP to end
    // may have to sit through this whole wait.
    options.close_timeout = 2s;
    return options;
}

std::expected<Connection, NetError> connect_to(NetRuntime& runtime, const std::string& url,
                                               WebSocketOptions options = test_options()) {
    // The connect runs on the runtime's side while the test thread blocks on the future, so an
    // attempt that hangs costs at most 20 s and is reported as an error value.
    std::future<std::expected<Connection, NetError>> result =
        runtime.spawn(connect_websocket(url, options));
    if (result.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "connecting did not finish";
        return std::unexpected(connect_error("test time-out"));
    }
    return result.get();
}

/// Echoes every received game frame (`echo_of`) until the connection has a close reason.
void echo_until_closed(Connection& connection, std::chrono::milliseconds limit = 15s) {
    // Running into the limit is not reported here: the function just returns with close_reason
    // still empty, and the callers judge by the peer's record or by their own checks.
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!connection.close_reason && std::chrono::steady_clock::now() < until) {
        bool took = false;
        // Drains everything that is due before looking at close_reason again, so messages queued
        // ahead of a close are still echoed.
        while (std::optional<ReceivedMessage> message = pop_due_messages(connection)) {
            took = true;
            // Puts back the channel byte that the received message carries as a flag, because
            // echo_of works on whole game frames. An unreliable "ab" becomes "\x01ab"; if the echo
            // is the same, it goes out as unreliable with the payload "ab".
            std::string frame(1, message->unreliable ? '\x01' : '\0');
            frame.append(message->bytes.begin(), message->bytes.end());
            const std::string echo = testing::echo_of(frame);
            // The result is dropped because the connection may close under the send, and the outer
            // loop's condition deals with that. Reading echo[0] needs a frame of at least the
            // channel byte.
            std::ignore = send_message(connection, echo[0] == '\x01',
                                       std::vector<std::uint8_t>(echo.begin() + 1, echo.end()));
        }
        // Sleeps only after a pass that found nothing, so that cases with many small messages are
        // not slowed down.
        if (!took) {
            std::this_thread::sleep_for(200us);
        }
    }
}

/// A case's grade and why it is not OK.
struct Graded {
    // The default is a pass, so `return {}` in grade() means OK with no reason given.
    WsGrade grade = WsGrade::Ok;
    std::string why;
};

bool is_prefix(const std::vector<std::string>& got, const std::vector<std::string>& of) {
    // The size check must come first: std::equal with three iterators would read past the end of a
    // shorter `of`. An empty `got` is a prefix of anything.
    return got.size() <= of.size() && std::equal(got.begin(), got.end(), of.begin());
}

/// Pongs are right when they answer every ping in order, or (a client may skip pongs for
/// pings it has not answered yet) when they are in order and answer the last one.
bool pongs_answer(const std::vector<std::string>& got, const std::vector<std::string>& pings) {
    // Also settles the case with no pings and no pongs. After it, an empty list on either side
    // means an unanswered ping or a pong nobody asked for.
    if (got == pings) {
        return true;
    }
    if (got.empty() || pings.empty() || got.back() != pings.back()) {
        return false;
    }
    // Walks both lists once. For pings a, b, c the pongs b, c match: the search skips a, takes b,
    // then takes c. The pongs a, a, c do not, since the second a finds no later ping to answer.
    std::size_t at = 0;
    for (const std::string& pong : got) {
        while (at < pings.size() && pings[at] != pong) {
            ++at;
        }
        // The increment uses up the matched ping, so one ping cannot justify two equal pongs.
        if (at++ >= pings.size()) {
            return false;
        }
    }
    return true;
}

// The checks run from general to specific: masking, reserved bits, time-out and message type apply
// to every case, informational ones too, before the case's own outcome is looked at. The first
// check that fails decides the grade.
Graded grade(const WsCase& c, const PeerRecord& record) {
    for (const ClientFrame& frame : record.frames) {
        if (!frame.is_masked) {
            return {WsGrade::Failed, "the client sent an unmasked frame"};
        }
        if (frame.rsv != 0) {
            return {WsGrade::Failed, "the client set a reserved bit"};
        }
    }
    if (record.timed_out) {
        return {WsGrade::Failed, "the connection did not end in time"};
    }
    std::vector<std::string> echoes;
    // The client's game messages are binary, so a text message is wrong whatever the case expects.
    for (const auto& [opcode, payload] : record.messages) {
        if (opcode != ws_op::binary) {
            return {WsGrade::Failed, "the client sent a text message"};
        }
        echoes.push_back(payload);
    }
    if (c.is_info) {
        return {WsGrade::Info, fmt::format("closed with {}", record.close_code())};
    }
    // The code is read before it is known that a close frame exists, so it means something only
    // after the close_frame() checks in the branches below.
    const std::uint16_t code = record.close_code();
    switch (c.outcome) {
    case WsOutcome::Alive: {
        std::vector<std::string> expected = c.echoes;
        // The probe follows the case's own frames, and its echo shows that the connection still
        // works after them.
        expected.push_back(testing::probe_message);
        if (echoes != expected) {
            return {WsGrade::Failed, fmt::format("{} echoes instead of {}", echoes.size(),
                                                 expected.size())};
        }
        if (!pongs_answer(record.pongs(), c.pongs)) {
            return {WsGrade::Failed, fmt::format("{} pongs, not the answers to {} pings",
                                                 record.pongs().size(), c.pongs.size())};
        }
        if (record.close_frame() == nullptr || code != 1000) {
            return {WsGrade::Failed, "the peer's close was not answered with 1000"};
        }
        return {};
    }
    case WsOutcome::Fail: {
        // A prefix is enough, because the client may fail the connection before all earlier echoes
        // are out. One echo too many or a different one means that bad data got through.
        if (!is_prefix(echoes, c.echoes)) {
            return {WsGrade::Failed, "the client passed on data it should have refused"};
        }
        if (record.close_frame() == nullptr && !record.client_dropped_tcp) {
            return {WsGrade::Failed, "the client did not fail the connection"};
        }
        // TCP was dropped without a close frame, or the check above would have returned. The
        // connection did fail, only less politely, so this is Non-Strict and not Failed.
        if (record.close_frame() == nullptr) {
            return {WsGrade::NonStrict, "the client dropped TCP without a close frame"};
        }
        if (code != c.code) {
            return {WsGrade::NonStrict, fmt::format("failed with {} instead of {}", code, c.code)};
        }
        // Asks for an early failure: with fail_by_piece at 1, a close frame seen after piece 3 is
        // too late. The dereference of close_after_piece relies on the peer recording it along
        // with the close frame, which the checks above have established.
        if (c.fail_by_piece && *record.close_after_piece > *c.fail_by_piece) {
            return {WsGrade::NonStrict, "failed only after the whole message"};
        }
        return {};
    }
    case WsOutcome::Close: {
        // Pongs count as well as echoes here: nothing that follows the peer's close frame may be
        // answered.
        if (!is_prefix(echoes, c.echoes) || !record.pongs().empty()) {
            return {WsGrade::Failed, "the client answered data after the close frame"};
        }
        if (record.close_frame() == nullptr) {
            return {WsGrade::Failed, "the client did not answer the close frame"};
        }
        // An expected code of 0 accepts either 0 or 1000 in the answer. Any other must match
        // exactly, so 1000 where 1001 was expected is Non-Strict.
        if (code != c.code && !(c.code == 0 && code == 1000)) {
            return {WsGrade::NonStrict, fmt::format("answered {} instead of {}", code, c.code)};
        }
        return {};
    }
    }
    // Each of the three outcomes returns inside the switch, so this is reached only by a value
    // outside them.
    return {WsGrade::Failed, "unknown outcome"};
}

/// One case run: the grade, the peer's record and the connection's close reason.
struct CaseRun {
    // If the connect fails or the peer never finishes, only `graded` has been filled in and the
    // record stays empty.
    Graded graded;
    PeerRecord record;
    std::optional<std::string> close_reason;
};

CaseRun run_case(RawWsPeer& peer, NetRuntime& runtime, const WsCase& c,
                 std::string_view scheme = "ws") {
    PeerScript script;
    script.writes = c.writes;
    // A connection that should survive is ended by the peer once the probe is done. In the other
    // outcomes the peer leaves the next move to the client, since how the client ends things is
    // what gets graded.
    script.finish = c.outcome == WsOutcome::Alive ? testing::PeerFinish::ProbeThenClose
                                                  : testing::PeerFinish::AwaitClient;
    script.probe = testing::probe_message;
    // Tells the peer how many echoes belong to the case, so that the probe's echo comes last,
    // where grade() expects it.
    script.messages_before_probe = c.echoes.size();
    script.limit = 10s;
    // The script must be queued before the client connects, so that the peer knows what to play
    // when the connection arrives.
    std::future<PeerRecord> recorded = peer.expect(std::move(script));
    CaseRun run;
    {
        // The inner scope releases the connection before the wait for the record. Held any longer,
        // it could keep TCP open and the peer waiting for its end.
        std::expected<Connection, NetError> connection = connect_to(runtime, peer.url(scheme));
        if (!connection) {
            run.graded = {WsGrade::Failed, describe_net_error(connection.error())};
            return run;
        }
        echo_until_closed(*connection);
        run.close_reason = connection->close_reason;
    }
    if (recorded.wait_for(15s) != std::future_status::ready) {
        run.graded = {WsGrade::Failed, "the peer never finished"};
        return run;
    }
    run.record = recorded.get();
    run.graded = grade(c, run.record);
    // The client's own close reason often tells more than the peer's view, so it is added to the
    // text of every case that is not OK.
    if (run.graded.grade != WsGrade::Ok && run.close_reason) {
        run.graded.why += fmt::format(" (closed: {})", *run.close_reason);
    }
    return run;
}

const char* grade_name(WsGrade grade) {
    switch (grade) {
    case WsGrade::Ok:
        return "OK";
    case WsGrade::NonStrict:
        return "Non-Strict";
    case WsGrade::Info:
        return "Info";
    case WsGrade::Failed:
        return "Failed";
    }
    return "?";
}

/// Runs `cases` and prints the count per category and grade and every case that is not OK.
void run_table(const std::vector<WsCase>& cases, SSL_CTX* tls, std::string_view scheme) {
    // Writing to a socket that the other side has closed raises SIGPIPE, which ends the process by
    // default. When ignored, it becomes an ordinary write error.
    std::signal(SIGPIPE, SIG_IGN);
    // One peer and one runtime serve the whole table. The cases run strictly one after another, so
    // each queued script meets its own connection.
    RawWsPeer peer(tls);
    NetRuntime runtime("ws-conformance");
    std::map<int, std::map<WsGrade, int>> counts;
    for (const WsCase& c : cases) {
        const CaseRun run = run_case(peer, runtime, c, scheme);
        counts[c.category][run.graded.grade] += 1;
        // Only Failed breaks the test. Non-Strict and Info cases are printed below and otherwise
        // let through.
        EXPECT_NE(run.graded.grade, WsGrade::Failed) << "case " << c.id << ": " << run.graded.why;
        if (run.graded.grade != WsGrade::Ok) {
            std::printf("  %s %s: %s\n", c.id.c_str(), grade_name(run.graded.grade),
                        run.graded.why.c_str());
        }
    }
    for (const auto& [category, grades] : counts) {
        std::string line = fmt::format("  category {}:", category);
        for (const auto& [g, n] : grades) {
            line += fmt::format(" {} {}", grade_name(g), n);
        }
        std::printf("%s\n", line.c_str());
    }
}

std::vector<WsCase> cases_of(std::initializer_list<int> categories) {
    std::vector<WsCase> out;
    // Moving cases out relies on conformance_cases() handing over a fresh table on each call; with
    // a shared one, the moves would empty it for later tests.
    for (WsCase& c : testing::conformance_cases()) {
        if (std::find(categories.begin(), categories.end(), c.category) != categories.end()) {
            out.push_back(std::move(c));
        }
    }
    return out;
}

// --- The case table ---

TEST(WebSocketConformance, FramingPingsReservedBitsAndOpcodes) {
    run_table(cases_of({1, 2, 3, 4}), nullptr, "ws");
}

TEST(WebSocketConformance, Fragmentation) { run_table(cases_of({5}), nullptr, "ws"); }

TEST(WebSocketConformance, Utf8) { run_table(cases_of({6}), nullptr, "ws"); }

TEST(WebSocketConformance, CloseHandling) { run_table(cases_of({7}), nullptr, "ws"); }

TEST(WebSocketConformance, LimitsAndAutoFragmentation) {
    run_table(cases_of({9, 10}), nullptr, "ws");
}

TEST(WebSocketConformance, SecureSubset) {
    // One case of each kind, over TLS with the test CA.
    const std::set<std::string> ids = {"1.2.6", "2.6",   "3.4",   "4.2.5", "5.8",
                                       "5.19",  "6.4.2", "6.3.2", "7.1.5", "7.3.6",
                                       "7.9.3", "9.2.3", "9.6.1", "10.1.1"};
    std::vector<WsCase> cases;
    for (WsCase& c : testing::conformance_cases()) {
        if (ids.contains(c.id)) {
            cases.push_back(std::move(c));
        }
    }
    // Guards against an id that no longer exists in the table: it would silently shrink the
    // subset, and here 14 cases must be found.
    ASSERT_EQ(cases.size(), ids.size());
    SSL_CTX* tls = testing::server_tls("IP:127.0.0.1");
    run_table(cases, tls, "wss");
    // The peer that used the context lives inside run_table and is gone by now.
    SSL_CTX_free(tls);
}

// --- What the client sends ---

TEST(WebSocketConformance, EveryFrameIsMaskedWithAFreshKey) {
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    std::vector<WsCase> cases = testing::conformance_cases();
    // This case is chosen for its volume: the statistics below need many client frames, and the
    // check for more than 1000 makes sure it still delivers them.
    const auto many = std::find_if(cases.begin(), cases.end(),
                                   [](const WsCase& c) { return c.id == "9.8.2"; });
    ASSERT_NE(many, cases.end());
    const CaseRun run = run_case(peer, runtime, *many);
    ASSERT_EQ(run.graded.grade, WsGrade::Ok) << run.graded.why;
    ASSERT_GT(run.record.frames.size(), 1000u);
    std::set<std::uint32_t> keys;
    std::set<std::uint32_t> steps;
    std::optional<std::uint32_t> last;
    for (const ClientFrame& frame : run.record.frames) {
        ASSERT_TRUE(frame.is_masked);
        // Packs the four key bytes with the first one highest: 1, 2, 3, 4 gives 0x01020304.
        // Widening before the shift matters, as a byte of 0x80 or more shifted by 24 as an int
        // would reach the sign bit.
        const std::uint32_t key = (std::uint32_t{frame.key[0]} << 24) |
                                  (std::uint32_t{frame.key[1]} << 16) |
                                  (std::uint32_t{frame.key[2]} << 8) | frame.key[3];
        keys.insert(key);
        if (last) {
            // The unsigned difference wraps, so a counter rolling over from 0xffffffff to 0 still
            // shows a step of 1.
            steps.insert(key - *last);
        }
        last = key;
    }
    // Neither constant nor a counter: nearly every key is new and the steps between them vary.
    EXPECT_GT(keys.size(), run.record.frames.size() * 99 / 100);
    // This is the check that catches a counter: its keys are all new but its steps are all alike.
    // For 2000 frames more than 1980 distinct steps are required, which leaves room for a few
    // chance repeats.
    EXPECT_GT(steps.size(), run.record.frames.size() * 99 / 100);
}

TEST(WebSocketConformance, AfterThePeersCloseTheClientWaitsBoundedForTcpToEnd) {
    std::signal(SIGPIPE, SIG_IGN);
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    // A peer that closes TCP at once: the client's answer echoes the code, and it does not
    // close TCP before the server does.
    for (const bool is_holding : {false, true}) {
        PeerScript script;
        script.finish = testing::PeerFinish::ProbeThenClose;
        script.probe = testing::probe_message;
        script.is_holding_tcp = is_holding;
        script.limit = 10s;
        std::future<PeerRecord> recorded = peer.expect(std::move(script));
        WebSocketOptions options = test_options();
        // Shortened so that the holding round ends soon; the bounds on held_for below are set
        // around this value.
        options.close_timeout = 500ms;
        {
            std::expected<Connection, NetError> connection =
                connect_to(runtime, peer.url(), options);
            ASSERT_TRUE(connection.has_value());
            // The echoing is needed here as well, because the peer sends a probe and closes after
            // it.
            echo_until_closed(*connection);
            EXPECT_EQ(connection->close_reason, "the peer closed the connection");
        }
        ASSERT_EQ(recorded.wait_for(15s), std::future_status::ready);
        const PeerRecord record = recorded.get();
        EXPECT_EQ(record.close_code(), 1000);
        if (!is_holding) {
            EXPECT_FALSE(record.client_closed_tcp_first);
            continue;
        }
        // A peer that keeps TCP open: the client closes it after its closing wait.
        ASSERT_TRUE(record.held_for.has_value());
        // Half of the 500 ms closing wait is the lower bound, which allows for the two sides
        // starting their clocks at different moments. The upper one only shows that the wait does
        // end.
        EXPECT_GE(*record.held_for, 250ms);
        EXPECT_LE(*record.held_for, 5s);
    }
}

TEST(WebSocketConformance, WhenTheClientClosesFirstItWaitsForThePeersClose) {
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    PeerScript script;
    // Shorter than the 2 s closing wait of test_options(), so a client that waits properly is
    // still there when the answer comes.
    script.answer_delay = 300ms;
    script.limit = 5s;
    std::future<PeerRecord> recorded = peer.expect(std::move(script));
    std::expected<Connection, NetError> connection = connect_to(runtime, peer.url());
    ASSERT_TRUE(connection.has_value());
    // The handle stays alive until the end of the test, so the closing handshake comes from this
    // call and not from the connection being destroyed.
    close_connection(*connection);
    ASSERT_EQ(recorded.wait_for(10s), std::future_status::ready);
    const PeerRecord record = recorded.get();
    ASSERT_NE(record.close_frame(), nullptr);
    EXPECT_TRUE(record.close_frame()->is_masked);
    EXPECT_FALSE(record.client_left_before_answer);
    EXPECT_TRUE(record.peer_sent_close);
    // The peer's close frame, arriving as the answer, must not replace the local reason.
    EXPECT_EQ(close_reason(*connection), "closed locally");
}

TEST(WebSocketConformance, AFailedConnectionStopsWaitingForASilentPeer) {
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    PeerScript script;
    // The reserved bits value of 4 is what breaks this otherwise complete frame, and the client
    // must fail with 1002. The explicit length of 2 is needed because the payload starts with a
    // zero byte, where a plain C string would end.
    script.writes = {testing::PeerWrite{
        testing::encode_frame({ws_op::binary, std::string("\0x", 2), true, 4, std::nullopt})}};
    // The peer neither answers the client's close frame nor ends TCP for a long while.
    script.answer_delay = 8s;
    script.limit = 10s;
    std::future<PeerRecord> recorded = peer.expect(std::move(script));
    WebSocketOptions options = test_options();
    // The client must give up after its own 300 ms, long before the peer's 8 s delay is over. The
    // 5 s allowed to wait_closed also lies below that delay, so the peer's answer cannot be what
    // ends the wait.
    options.close_timeout = 300ms;
    std::expected<Connection, NetError> connection = connect_to(runtime, peer.url(), options);
    ASSERT_TRUE(connection.has_value());
    EXPECT_TRUE(testing::wait_closed(*connection, 5s).has_value());
    ASSERT_EQ(recorded.wait_for(10s), std::future_status::ready);
    const PeerRecord record = recorded.get();
    EXPECT_EQ(record.close_code(), 1002);
    EXPECT_TRUE(record.client_left_before_answer);
}

// --- The upgrade ---

TEST(WebSocketConformance, UpgradeAnswersThatMustBeRefused) {
    // Starts from an answer that is right in every other way, so the added header is the only
    // ground for refusing it.
    const auto proper = [](std::string extra) {
        return [extra](std::string_view head) { return testing::upgrade_answer(head, extra); };
    };
    const auto fixed = [](std::string text) {
        // The text is captured by value because the returned function outlives this call and its
        // parameter.
        return [text](std::string_view) { return text; };
    };
    const std::string accept_line_missing_upgrade =
        "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n";
    struct Row {
        const char* what;
        std::function<std::string(std::string_view)> answer;
    };
    const std::vector<Row> rows = {
        {"a wrong accept key",
         fixed("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n")},
        {"no Upgrade header",
         [](std::string_view head) {
             // The accept key is worked out from the request's own key, as in a good answer, so
             // that the missing Upgrade header is the sole defect.
             return "HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " +
                    testing::websocket_accept(testing::header_value(head, "Sec-WebSocket-Key")) +
                    "\r\n\r\n";
         }},
        {"no Connection header",
         [](std::string_view head) {
             // The same holds here, with the Connection header as the one that is left out.
             return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                    "Sec-WebSocket-Accept: " +
                    testing::websocket_accept(testing::header_value(head, "Sec-WebSocket-Key")) +
                    "\r\n\r\n";
         }},
        {"status 200", fixed("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")},
        {"a redirect",
         fixed("HTTP/1.1 302 Found\r\nLocation: ws://127.0.0.1:1/ws\r\nContent-Length: 0\r\n\r\n")},
        {"an extension not offered", proper("Sec-WebSocket-Extensions: permessage-deflate\r\n")},
        {"a subprotocol not offered", proper("Sec-WebSocket-Protocol: chat\r\n")},
        {"an oversized header", proper("X-Filler: " + std::string(20000, 'a') + "\r\n")},
    };
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    for (const Row& row : rows) {
        PeerScript script;
        script.answer = row.answer;
        script.limit = 5s;
        std::future<PeerRecord> recorded = peer.expect(std::move(script));
        std::expected<Connection, NetError> connection = connect_to(runtime, peer.url());
        ASSERT_FALSE(connection.has_value()) << row.what;
        // TCP was up and the peer did answer, yet a refused upgrade still counts as a failed
        // connect and not as a lost connection.
        EXPECT_TRUE(std::holds_alternative<NetConnect>(connection.error())) << row.what;
        EXPECT_TRUE(describe_net_error(connection.error()).starts_with("could not connect: "))
            << row.what << ": " << describe_net_error(connection.error());
        // Nothing of the attempt remains: the stream is closed and no task writes.
        ASSERT_EQ(recorded.wait_for(10s), std::future_status::ready) << row.what;
        const PeerRecord record = recorded.get();
        EXPECT_TRUE(record.client_dropped_tcp) << row.what;
        EXPECT_TRUE(record.frames.empty()) << row.what;
    }
}

// --- What the game connection reports ---

TEST(WebSocketConformance, GameConnectionReportsFramesAsTheGameSeesThem) {
    // Builds one frame for the rows below. With fin false the message stays open for continuation
    // frames, and a nonzero rsv makes the frame invalid.
    const auto frame = [](std::uint8_t opcode, std::string payload, bool fin = true,
                          std::uint8_t rsv = 0) {
        return testing::encode_frame({opcode, std::move(payload), fin, rsv, std::nullopt});
    };
    struct Row {
        const char* what;
        std::string bytes;
        /// The game messages delivered before the end, in order.
        std::vector<std::string> delivered;
        /// The close reason; empty: the client's own text for a protocol error.
        std::string reason;
    };
    // In the first row "\0abc", "de" and "f" are joined and the leading zero, the channel byte, is
    // taken off, which leaves "abcdef"; the ping between the pieces does not disturb the message.
    // The rows that deliver "ok" show that a good message ahead of the bad frame is kept.
    const std::vector<Row> rows = {
        {"a fragmented binary message is one game message",
         frame(ws_op::binary, std::string("\0abc", 4), false) + frame(ws_op::ping, "p") +
             frame(ws_op::continuation, "de", false) + frame(ws_op::continuation, "f") +
             frame(ws_op::close, testing::close_payload(1000)),
         {"abcdef"},
         "the peer closed the connection"},
        {"a reserved bit",
         frame(ws_op::binary, std::string("\0ok", 3)) +
             frame(ws_op::binary, std::string("\0no", 3), true, 4),
         {"ok"},
         ""},
        {"a reserved opcode", frame(ws_op::binary, std::string("\0ok", 3)) + frame(3, ""), {"ok"},
         ""},
        {"invalid UTF-8 in a text message", frame(ws_op::text, "\xce\xba\xed\xa0\x80"), {}, ""},
        {"a close with a code and a reason",
         frame(ws_op::close, testing::close_payload(4000, "match over")),
         {},
         "the peer closed the connection"},
        {"a message over the limit",
         frame(ws_op::binary, std::string(websocket_message_limit + 1, '\0')),
         {},
         "the peer sent more than could be read in time"},
    };
    RawWsPeer peer;
    NetRuntime runtime("ws-conformance");
    for (const Row& row : rows) {
        PeerScript script;
        script.writes = {testing::PeerWrite{row.bytes}};
        script.limit = 5s;
        std::future<PeerRecord> recorded = peer.expect(std::move(script));
        std::expected<Connection, NetError> connection = connect_to(runtime, peer.url());
        ASSERT_TRUE(connection.has_value()) << row.what;
        // The wait for the close comes before any message is taken, so the check on `delivered`
        // also shows that a close does not discard what is still queued.
        const std::optional<std::string> reason = testing::wait_closed(*connection, 10s);
        ASSERT_TRUE(reason.has_value()) << row.what;
        if (row.reason.empty()) {
            // The exact wording of a protocol error is left open. It must only be present and
            // differ from the text for an orderly close.
            EXPECT_NE(*reason, "the peer closed the connection") << row.what;
            EXPECT_FALSE(reason->empty()) << row.what;
        } else {
            EXPECT_EQ(*reason, row.reason) << row.what;
        }
        std::vector<std::string> delivered;
        while (std::optional<ReceivedMessage> message = pop_due_messages(*connection)) {
            delivered.emplace_back(message->bytes.begin(), message->bytes.end());
            // The messages delivered in these rows start with a zero byte, which marks the
            // reliable channel.
            EXPECT_FALSE(message->unreliable);
        }
        EXPECT_EQ(delivered, row.delivered) << row.what;
        // Exactly one closed report while the session still holds the connection.
        std::this_thread::sleep_for(100ms);
        int reports = 0;
        for (;;) {
            // Empties the queue without blocking: other arrivals are passed over, and the first
            // ChannelPoll ends the loop.
            std::variant<Arrival, ChannelPoll> polled = connection->inbound.try_receive();
            if (Arrival* arrival = std::get_if<Arrival>(&polled)) {
                reports += std::holds_alternative<ClosedReport>(*arrival) ? 1 : 0;
                continue;
            }
            break;
        }
        // wait_closed has already used up the one proper report, so the right count here is zero,
        // not one.
        EXPECT_EQ(reports, 0) << row.what << ": a second closed report";
        // Assigning an error destroys the held Connection. This has to happen before the wait
        // below, since the peer may finish its record only once the client lets go of TCP.
        connection = std::unexpected(connect_error("released"));
        ASSERT_EQ(recorded.wait_for(10s), std::future_status::ready) << row.what;
    }
}

}  // namespace websocket_conformance_test
}  // namespace
}  // namespace vornhall::net
