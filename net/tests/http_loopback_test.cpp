// The HTTP client against real loopback peers: a private nginx for Content-Length, chunked
// and gzip answers, and scripted servers for the answers nginx never gives.

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "net/failure.hpp"
#include "net/http.hpp"
#include "net/tests/gzip.hpp"
#include "net/tests/loopback.hpp"

namespace vornhall::net {
namespace {

using testing::gzip_file_bytes;
using testing::Nginx;
using testing::PeerConnection;
using testing::run_bounded;
using testing::ScriptedServer;

// Keeps every progress call in order of arrival, so a test can check totals, that counts don't go
// back, or that no call came at all.
struct ProgressLog {
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> calls;
    HttpProgress callback() {
        // The callback holds a pointer to this log, so the log must stay in place and alive until
        // the request has ended.
        return [this](std::uint64_t n, std::optional<std::uint64_t> total) {
            calls.emplace_back(n, total);
        };
    }
};

// Runs one GET without token or body to its end and folds the two layers of result into one: the
// outer optional from run_bounded (empty when time ran out) becomes a test failure plus an
// ordinary error, so callers check a single expected.
std::expected<HttpAnswer, NetError> http_get(const std::string& address, const std::string& path,
                                             ProgressLog* log = nullptr,
                                             HttpTimeouts timeouts = {}) {
    // Stands in when the caller passes no log. It is static because the callback keeps a pointer
    // to it; nothing reads its entries.
    static ProgressLog ignored;
    ProgressLog& progress = log != nullptr ? *log : ignored;
    const HttpRequest request{HttpMethod::Get, path, {}, {}};
    const HttpProgress callback = progress.callback();
    std::optional<std::expected<HttpAnswer, NetError>> result =
        run_bounded(http_request(address, request, "*/*", callback, timeouts));
    // ADD_FAILURE marks the test as failed but lets the function return a value, which a fatal
    // ASSERT can't do outside a void function.
    if (!result) {
        ADD_FAILURE() << "the request did not end in time";
        return std::unexpected(connect_error("did not end in time"));
    }
    return std::move(*result);
}

// Makes any result comparable with an expected error text. An unexpected success reads as
// "success", which differs from the expected texts, so the comparison fails without touching a
// missing error.
std::string error_text(const std::expected<HttpAnswer, NetError>& result) {
    return result ? std::string("success") : describe_net_error(result.error());
}

// The fixed seed gives the same text on every run. Its lines repeat most of their words, so it
// compresses well; GzipAnswers needs that, as it expects fewer compressed bytes than text bytes.
std::string make_text(std::size_t size) {
    std::string text;
    std::mt19937 random(42);
    while (text.size() < size) {
        text += "line " + std::to_string(random() % 100000) + " of the served text\n";
    }
    // The loop stops up to one line past the size; the cut makes the length exact and may end the
    // text in the middle of a line.
    text.resize(size);
    return text;
}

// Seeded like make_text, but each byte is the low 8 bits of a random number. The 300,000 bytes
// served from it aren't valid text, which BasePathStatusAndJson relies on.
std::string make_binary(std::size_t size) {
    std::string data(size, '\0');
    std::mt19937 random(7);
    for (char& c : data) {
        c = static_cast<char>(random());
    }
    return data;
}

/// The raw answer head nginx gives for `path` (to check which framing a test exercises).
std::string raw_head(std::uint16_t port, const std::string& path) {
    // Uses a bare socket instead of the client under test, so the headers are seen as nginx sent
    // them, before any decoding.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // Bounds each receive to five seconds, so a silent server can't hang the test.
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        // An empty head contains no header, so the caller's framing check fails and shows the
        // problem there.
        return {};
    }
    PeerConnection connection(fd, nullptr);
    // nginx compresses only for a client that accepts gzip, so the request says so, as the
    // client's own requests do.
    connection.write("GET " + path +
                     " HTTP/1.1\r\nHost: x\r\nAccept-Encoding: gzip\r\nConnection: close\r\n\r\n");
    // The reader for request heads serves for an answer too, since both end at a blank line. The
    // cut then drops that line and any body bytes read with it.
    std::string head = connection.read_request_head();
    return head.substr(0, head.find("\r\n\r\n"));
}

// One nginx and one directory serve every test of the suite. The tests only read the files, so
// their order doesn't matter.
class NginxServed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        root_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                          ("vornhall-www-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*root_);
        // Each stream is a temporary that is flushed and closed at the end of its statement, so
        // the files are complete before nginx starts.
        std::ofstream(*root_ / "data.bin", std::ios::binary) << binary();
        std::ofstream(*root_ / "text.txt", std::ios::binary) << text();
        // The ready-made .gz lets nginx send a compressed answer whose length it knows beforehand;
        // see GzipAnswers.
        std::ofstream(*root_ / "text.txt.gz", std::ios::binary) << gzip_file_bytes(text());
        nginx_ = new Nginx(*root_);
    }
    static void TearDownTestSuite() {
        // The server goes before the directory it was given to serve.
        delete nginx_;
        std::filesystem::remove_all(*root_);
        delete root_;
    }
    // A fatal failure here keeps the test body from running, so the tests can use nginx_ without
    // checking it again.
    void SetUp() override { ASSERT_TRUE(nginx_->ready()) << "nginx did not start"; }

    // Built on first use and then shared, so the bytes written to disk and the bytes compared with
    // the answer are the same string.
    static const std::string& binary() {
        static const std::string data = make_binary(300'000);
        return data;
    }
    static const std::string& text() {
        static const std::string data = make_text(200'000);
        return data;
    }

    static inline std::filesystem::path* root_ = nullptr;
    static inline Nginx* nginx_ = nullptr;
};

TEST_F(NginxServed, ContentLengthBodyWithProgress) {
    // Checks the framing first: if nginx answered in chunks, the rest of the test would exercise
    // the wrong path.
    EXPECT_NE(raw_head(nginx_->port(), "/plain/data.bin").find("Content-Length: 300000"),
              std::string::npos);
    ProgressLog log;
    std::expected<HttpAnswer, NetError> answer = http_get(nginx_->url(), "/plain/data.bin", &log);
    ASSERT_TRUE(answer) << error_text(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, binary());
    ASSERT_FALSE(log.calls.empty());
    std::uint64_t last = 0;
    for (const auto& [n, total] : log.calls) {
        EXPECT_EQ(total, 300'000u) << "a Content-Length answer always reports its total";
        // A count may repeat but not go back, and the last one must reach the full 300,000.
        EXPECT_GE(n, last);
        last = n;
    }
    EXPECT_EQ(last, 300'000u);
}

TEST_F(NginxServed, ChunkedBody) {
    const std::string head = raw_head(nginx_->port(), "/chunked/text.txt");
    EXPECT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
    ProgressLog log;
    std::expected<HttpAnswer, NetError> answer = http_get(nginx_->url(), "/chunked/text.txt", &log);
    ASSERT_TRUE(answer) << error_text(answer);
    EXPECT_EQ(answer->body, text());
    for (const auto& call : log.calls) {
        EXPECT_FALSE(call.second) << "a chunked answer has no total";
    }
}

TEST_F(NginxServed, GzipAnswers) {
    struct Case {
        std::string path;
        std::string framing;
    };
    // The same text compressed in two ways: nginx compresses the first while sending, so it can't
    // state a length and uses chunks; the second comes from the finished .gz file with a known
    // length.
    const Case cases[] = {{"/gzip/text.txt", "Transfer-Encoding: chunked"},
                          {"/gzip_static/text.txt", "Content-Length: "}};
    for (const Case& c : cases) {
        const std::string head = raw_head(nginx_->port(), c.path);
        EXPECT_NE(head.find("Content-Encoding: gzip"), std::string::npos) << head;
        EXPECT_NE(head.find(c.framing), std::string::npos) << head;
        ProgressLog log;
        std::expected<HttpAnswer, NetError> answer = http_get(nginx_->url(), c.path, &log);
        ASSERT_TRUE(answer) << c.path << ": " << error_text(answer);
        // The body arrives already decompressed, whichever framing carried it.
        EXPECT_EQ(answer->body, text()) << c.path;
        ASSERT_FALSE(log.calls.empty());
        EXPECT_LT(log.calls.back().first, text().size()) << "progress counts compressed bytes";
    }
}

TEST_F(NginxServed, BasePathStatusAndJson) {
    // The address ends in a slash and the path begins with one; the join must still reach the
    // served file.
    std::expected<HttpAnswer, NetError> answer = http_get(nginx_->url() + "/plain/", "/data.bin");
    ASSERT_TRUE(answer) << error_text(answer);
    EXPECT_EQ(answer->body, binary());

    answer = http_get(nginx_->url(), "/plain/missing.json");
    ASSERT_TRUE(answer) << "the status is never judged: " << error_text(answer);
    EXPECT_EQ(answer->status, 404);

    // nginx refuses a POST to a static file with 405. The call must still count as a success,
    // carrying the status and the error page as its body.
    const HttpRequest post{HttpMethod::Post, "/plain/text.txt", std::string("tok"),
                           std::string("{\"a\":1}")};
    std::optional<std::expected<JsonAnswer, NetError>> json =
        run_bounded(post_json(nginx_->url(), post));
    // The outer check says that the call ended in time, the inner one that it succeeded.
    ASSERT_TRUE(json && *json);
    EXPECT_EQ((*json)->status, 405);
    EXPECT_NE((*json)->body.find("405"), std::string::npos);

    // The exchange itself works here; the error comes from the JSON call's demand that the body be
    // text, which random bytes don't meet.
    std::optional<std::expected<JsonAnswer, NetError>> binary_json = run_bounded(
        post_json(nginx_->url(), HttpRequest{HttpMethod::Get, "/plain/data.bin", {}, {}}));
    ASSERT_TRUE(binary_json && !*binary_json);
    EXPECT_EQ(describe_net_error(binary_json->error()), "could not connect: the answer isn't text");
}

/// A server that reads the request and then writes `answer` (and closes unless `stall`).
ScriptedServer::Script answer_with(std::string answer, std::string* request_seen = nullptr) {
    // The script owns its copy of the answer, but request_seen is a bare pointer whose target must
    // outlive the server.
    return [answer = std::move(answer), request_seen](PeerConnection& c) {
        // The request is read before the answer goes out, because closing a socket with unread
        // input can reset the connection and lose the answer.
        std::string request = c.read_request_head();
        if (request_seen != nullptr) {
            *request_seen = request;
        }
        c.write(answer);
    };
}

TEST(ScriptedAnswers, Bodies) {
    // An empty error marks a case that must succeed; only then are status and body compared, so
    // failing cases leave them at 0 and "".
    struct Case {
        const char* name;
        std::string answer;
        std::uint16_t status;
        std::string body;
        std::string error;
    };
    const std::string big(100'000, 'b');
    // The two large lengths stand on either side of the default limit of 512 MiB, or 536,870,912
    // bytes. One byte more is refused for its size, while the limit itself is accepted and fails
    // only because the body ends after "xyz". The successful cases also show what is dropped:
    // bytes past the declared length ("EXTRA"), a chunk extension (";x=y") and a trailer ("T: 1").
    const Case cases[] = {
        {"204 with a body", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\nhello", 204, "",
         ""},
        {"to-close body", "HTTP/1.1 200 OK\r\n\r\n" + big, 200, big, ""},
        {"head of version 1.0 without reason", "HTTP/1.0 200\r\nContent-Length: 2\r\n\r\nokEXTRA",
         200, "ok", ""},
        {"chunked with trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n0\r\nT: 1\r\n\r\n",
         200, "hello", ""},
        {"cut Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789", 0, "",
         "could not connect: the answer was cut short"},
        {"cut chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel", 0, "",
         "could not connect: the answer was cut short"},
        {"oversized Content-Length", "HTTP/1.1 200 OK\r\nContent-Length: 536870913\r\n\r\nx", 0, "",
         "could not connect: malformed HTTP answer: its body is too large"},
        {"largest Content-Length, cut", "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\n\r\nxyz",
         0, "", "could not connect: the answer was cut short"},
        {"closed before the head", "HTTP/1.1 200 OK\r\n", 0, "",
         "could not connect: malformed HTTP answer: it ended before its headers did"},
        {"not an answer", "SSH-2.0-OpenSSH\r\n\r\n", 0, "",
         "could not connect: malformed HTTP answer: it has no status"},
        {"bad gzip", "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", 0,
         "", "could not connect: malformed HTTP answer: its gzip is damaged"},
    };
    for (const Case& c : cases) {
        ScriptedServer server(answer_with(c.answer));
        ProgressLog log;
        std::expected<HttpAnswer, NetError> answer = http_get(server.url(), "/x", &log);
        if (c.error.empty()) {
            ASSERT_TRUE(answer) << c.name << ": " << error_text(answer);
            EXPECT_EQ(answer->status, c.status) << c.name;
            EXPECT_EQ(answer->body, c.body) << c.name;
            // A 204 has no body whatever its headers declare, so the five bytes after it must
            // reach neither the body nor the log.
            if (c.status == 204) {
                EXPECT_TRUE(log.calls.empty()) << "no progress for an answer without a body";
            }
        } else {
            EXPECT_EQ(error_text(answer), c.error) << c.name;
        }
    }
}

/// `size` bytes in which every 8-byte word differs from its neighbours, so a body with a
/// piece lost, doubled or moved by its growth compares unequal.
std::string make_counted(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Multiplies the index and keeps bits 13 to 20 of the product. Index 0 gives 0, index 1
        // gives 187 and index 2 gives 119, so neighbouring positions differ without any stored
        // table.
        data[i] = static_cast<char>((i * 2'654'435'761u) >> 13);
    }
    return data;
}

/// `body` as chunks of 1 to 99,999 bytes (sizes varying), then the last chunk.
std::string chunked_of(std::string_view body) {
    std::string out;
    std::size_t size = 1;
    while (!body.empty()) {
        // The last piece is whatever is left. It can't be empty inside the loop, which matters
        // because a chunk of size zero would end the body early.
        const std::size_t n = std::min(size, body.size());
        // Chunk sizes are written in hexadecimal without a prefix: 400 bytes are announced as
        // "190".
        out += fmt::format("{:x}\r\n", n);
        out += body.substr(0, n);
        out += "\r\n";
        body.remove_prefix(n);
        // The sizes run 1, 8, 57, 400, 2,801, 19,608, 37,258 and so on, so chunk borders fall at
        // irregular places. The remainder is at most 99,998, which keeps the size between 1 and
        // 99,999.
        size = size * 7 % 99'999 + 1;
    }
    return out + "0\r\n\r\n";
}

TEST(ScriptedAnswers, BodiesPastTheReservedRoomGrowAsTheyArrive) {
    // Room for a declared length is reserved only up to 64 MiB; these bodies pass that, and
    // to-close and chunked bodies have no length at all, so each is read while its room grows.
    const std::string body = make_counted((64u << 20) + 3'000'017);
    const std::string length = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    struct Case {
        const char* name;
        std::string head;
        bool is_chunked;
        // Number of 'x' bytes sent after the body; they must not show up in the answer.
        std::size_t extra;
        std::string error;
    };
    const Case cases[] = {
        {"declared length", "HTTP/1.1 200 OK\r\n" + length, false, 0, ""},
        {"more bytes than declared", "HTTP/1.1 200 OK\r\n" + length, false, 300'000, ""},
        {"to the close", "HTTP/1.1 200 OK\r\n", false, 0, ""},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n", true, 0, ""},
        {"a declared length far past what is sent",
         "HTTP/1.1 200 OK\r\nContent-Length: 536870912\r\n", false, 0,
         "could not connect: the answer was cut short"},
    };
    for (const Case& c : cases) {
        ScriptedServer server(answer_with(c.head + "\r\n" +
                                          (c.is_chunked ? chunked_of(body) : body) +
                                          std::string(c.extra, 'x')));
        ProgressLog log;
        std::expected<HttpAnswer, NetError> answer = http_get(server.url(), "/x", &log);
        if (!c.error.empty()) {
            EXPECT_EQ(error_text(answer), c.error) << c.name;
            continue;
        }
        ASSERT_TRUE(answer) << c.name << ": " << error_text(answer);
        // The size is compared first, and the contents through a plain bool, so a mismatch doesn't
        // print tens of megabytes.
        ASSERT_EQ(answer->body.size(), body.size()) << c.name;
        EXPECT_TRUE(answer->body == body) << c.name;
        ASSERT_FALSE(log.calls.empty()) << c.name;
        EXPECT_TRUE(
            std::ranges::is_sorted(log.calls, {}, [](const auto& call) { return call.first; }))
            << c.name << ": progress went back";
        // The count may not pass the body's size even when 300,000 more bytes follow, or when
        // chunk size lines travel along with the data.
        EXPECT_LE(log.calls.back().first, body.size()) << c.name;
    }
}

TEST(ScriptedAnswers, RequestAsSent) {
    std::string seen;
    ScriptedServer server([&seen](PeerConnection& c) {
        seen = c.read_request_head();
        char more[64];
        // The body may arrive after the head, so the script reads on, at most ten times, until the
        // whole "[1]" is there.
        for (int i = 0; i < 10 && !seen.ends_with("[1]"); ++i) {
            const int n = c.read_some(more, sizeof more, 100);
            if (n < 0) {
                break;
            }
            seen.append(more, static_cast<std::size_t>(n));
        }
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
    // A PUT through post_json: the method comes from the request, not from the function's name.
    const HttpRequest request{HttpMethod::Put, "/api/x", std::string("t0k"), std::string("[1]")};
    std::optional<std::expected<JsonAnswer, NetError>> result =
        run_bounded(post_json(server.url() + "/base/", request));
    ASSERT_TRUE(result && *result);
    // The script answers only after its last write to `seen`, so the text is complete once the
    // result is in. The comparison is exact: header order, a single slash where "/base/" meets
    // "/api/x", and a length of 3 for "[1]".
    EXPECT_EQ(seen,
              "PUT /base/api/x HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                  "\r\nConnection: close\r\nAccept: application/json\r\nAccept-Encoding: gzip\r\n"
                  "User-Agent: kyr-client/0.1.0\r\nAuthorization: Bearer t0k\r\n"
                  "Content-Type: application/json\r\nContent-Length: 3\r\n\r\n[1]");
}

TEST(ScriptedAnswers, ARequestThatWouldForgeAHeaderIsNeverSent) {
    // Counts the connections that reach the script; atomic because the script may run on another
    // thread than the test.
    std::atomic<int> connections = 0;
    ScriptedServer server([&connections](PeerConnection& c) {
        ++connections;
        (void)c.read_request_head();
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    });
    // The line break would end the Authorization header inside the token and turn the remainder
    // into a header of its own.
    const HttpRequest forged{HttpMethod::Get, "/api/account", std::string("t\r\nX-Forged: 1"), {}};
    std::optional<std::expected<JsonAnswer, NetError>> result =
        run_bounded(post_json(server.url(), forged));
    ASSERT_TRUE(result && !*result);
    EXPECT_EQ(describe_net_error(result->error()),
              "could not connect: refused to send a request: its token holds a line break or NUL");
    // The same rule for a line break in the address, here with an otherwise default request.
    result = run_bounded(post_json(server.url() + "/x\r\nX-Forged: 1", HttpRequest{}));
    ASSERT_TRUE(result && !*result);
    // Zero connections show that the refusal comes before the client connects, not merely before
    // it writes.
    EXPECT_EQ(connections.load(), 0);
}

TEST(ScriptedAnswers, StalledReadsTimeOut) {
    // One stall for each stage: before any byte, inside the head, inside a body of known length,
    // and inside a body that runs to the close.
    const std::string stalls[] = {
        "",
        "HTTP/1.1 200 OK\r\n",
        "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n012",
        "HTTP/1.1 200 OK\r\n\r\nto close",
    };
    for (const std::string& before_stall : stalls) {
        // The script refers to the server that is still being constructed. That works because the
        // reference is used only once a client connects, and the client needs the finished
        // server's url().
        ScriptedServer server([&before_stall, &server_ref = server](PeerConnection& c) {
            (void)c.read_request_head();
            c.write(before_stall);
            char sink[256];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            // Keeps the connection open, since a close would look like a cut answer instead of a
            // stall. The loop ends once the server is told to stop, or after ten seconds.
            while (!server_ref.stopping() && std::chrono::steady_clock::now() < until) {
                (void)c.read_some(sink, sizeof sink, 20);
            }
        });
        HttpTimeouts timeouts;
        timeouts.read = std::chrono::milliseconds(200);
        std::expected<HttpAnswer, NetError> answer =
            http_get(server.url(), "/x", nullptr, timeouts);
        EXPECT_EQ(error_text(answer), "could not connect: the server stopped answering")
            << before_stall;
        // The server was reached and then failed to answer, so this is its error and not an
        // unreachable address.
        EXPECT_EQ(failure_kind_of(answer.error()), FailureKind::ServerError) << before_stall;
    }
}

/// A server that reads the request, writes `first`, then drips `drip` one byte every 20 ms
/// until it is told to stop or the client has gone; it never ends the answer itself.
ScriptedServer::Script dripping(std::string first, std::string drip, const ScriptedServer& self) {
    // Holds the server by reference, so the script must not run beyond the server's life. `drip`
    // must not be empty, because its size is the divisor that picks the next byte.
    return [first = std::move(first), drip = std::move(drip), &self](PeerConnection& c) {
        (void)c.read_request_head();
        c.write(first);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The index wraps around `drip`: for "1\r\nx\r\n", steps 0 to 5 send one complete chunk
        // and step 6 begins the next.
        for (std::size_t i = 0; !self.stopping() && std::chrono::steady_clock::now() < until; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!c.write(std::string_view(drip).substr(i % drip.size(), 1))) {
                return;
            }
        }
    };
}

TEST(ScriptedAnswers, ADrippingAnswerEndsAtTheWholeDeadline) {
    struct Case {
        const char* name;
        std::string first;
        std::string drip;
    };
    // None of these answers can finish in time. The repeated head text contains no blank line,
    // 100,000 bytes at 20 ms each would take over half an hour, and the last two have no end at
    // all.
    const Case cases[] = {
        {"head", "", "HTTP/1.1 200 OK\r\nX-Pad: "},
        {"Content-Length body", "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x"},
        {"chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\nx\r\n"},
        {"body to the close", "HTTP/1.1 200 OK\r\n\r\n", "x"},
    };
    for (const Case& c : cases) {
        ScriptedServer server(dripping(c.first, c.drip, server));
        HttpTimeouts timeouts;
        // A byte every 20 ms keeps each single read far below 5 s, so only the 300 ms limit on the
        // whole exchange can end it.
        timeouts.read = std::chrono::seconds(5);
        timeouts.whole = std::chrono::milliseconds(300);
        const auto started = std::chrono::steady_clock::now();
        std::expected<HttpAnswer, NetError> answer =
            http_get(server.url(), "/x", nullptr, timeouts);
        EXPECT_EQ(error_text(answer),
                  "could not connect: the server didn't finish answering within 0.3 seconds")
            << c.name;
        EXPECT_EQ(failure_kind_of(answer.error()), FailureKind::ServerError) << c.name;
        // NOTE: each read alone would wait 5 s; the whole limit ended the exchange long before.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4)) << c.name;
    }

    // An answer complete within the limit is taken as usual.
    ScriptedServer quick(answer_with("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    HttpTimeouts timeouts;
    timeouts.whole = std::chrono::seconds(5);
    std::expected<HttpAnswer, NetError> answer = http_get(quick.url(), "/x", nullptr, timeouts);
    ASSERT_TRUE(answer) << error_text(answer);
    EXPECT_EQ(answer->body, "ok");
}

TEST(ScriptedAnswers, EachRequestNamesItsOwnBodyLimit) {
    // A request that accepts 1,000 bytes: every framing fails past them, without waiting for
    // the rest a lying or endless server would send (each read would wait 5 s).
    constexpr std::uint64_t limit = 1000;
    // Two bodies right at the border: 1,000 bytes must pass and 1,001 must fail.
    const std::string fits(limit, 'f');
    const std::string over(limit + 1, 'o');
    const std::string chunked_head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    struct Case {
        const char* name;
        std::string answer;
        // When set, the server holds the connection open after its answer, so the client must fail
        // on the bytes it already has and not because of a close.
        bool stall;
        std::string error;
    };
    // The chunk size "3e9" is 1,001 in hexadecimal. In the gzip case 100,000 equal letters
    // compress to far less than 1,000 bytes, so the limit must apply to the decompressed body.
    const Case cases[] = {
        {"declared length at the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + fits,
         false, ""},
        {"declared length over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1001\r\n\r\n", true,
         "its body is too large"},
        {"to the close, over", "HTTP/1.1 200 OK\r\n\r\n" + over, true, "its body is too large"},
        {"chunked, over", chunked_head + "3e9\r\n" + over + "\r\n", true, "its body is too large"},
        {"gzip growing over",
         "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\n" +
             gzip_file_bytes(std::string(100'000, 'z')),
         false, "its body is too large"},
    };
    for (const Case& c : cases) {
        ScriptedServer server([&c, &server_ref = server](PeerConnection& peer) {
            (void)peer.read_request_head();
            peer.write(c.answer);
            char sink[256];
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (c.stall && !server_ref.stopping() && std::chrono::steady_clock::now() < until) {
                if (peer.read_some(sink, sizeof sink, 20) < 0) {
                    return;
                }
            }
        });
        // The last field is the body limit. http_get builds its request without one, so this test
        // calls http_request itself.
        HttpRequest request{HttpMethod::Get, "/x", {}, {}, limit};
        HttpTimeouts timeouts;
        timeouts.read = std::chrono::seconds(5);
        const auto started = std::chrono::steady_clock::now();
        std::optional<std::expected<HttpAnswer, NetError>> answer =
            run_bounded(http_request(server.url(), request, "*/*", nullptr, timeouts));
        ASSERT_TRUE(answer) << c.name;
        if (c.error.empty()) {
            ASSERT_TRUE(*answer) << c.name << ": " << error_text(*answer);
            EXPECT_EQ((*answer)->body, fits) << c.name;
        } else {
            EXPECT_EQ(error_text(*answer), "could not connect: malformed HTTP answer: " + c.error)
                << c.name;
            // Less than the 5 s of a single read, so a client that waited for more data before
            // failing would be caught here.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4))
                << c.name;
        }
    }
}

TEST(ScriptedAnswers, HeadLimit) {
    // 65,537 bytes of head without its blank line end the answer; 65,536 are still waited on.
    const std::string line = "X-Pad: " + std::string(1000, 'p') + "\r\n";
    std::string head = "HTTP/1.1 200 OK\r\n";
    // Starting from the 17 bytes of the status line, 64 padding lines fit, which makes 64,593
    // bytes; a 65th would pass the target.
    while (head.size() + line.size() < 65'537) {
        head += line;
    }
    // Fills the remaining 944 bytes: 8 for "X-Last: " and 936 times 'q'. The subtraction is
    // unsigned, so changing the line length must leave at least 8 bytes here.
    head += "X-Last: " + std::string(65'537 - head.size() - 8, 'q');
    ASSERT_EQ(head.size(), 65'537u);
    ScriptedServer server([&head, &server_ref = server](PeerConnection& c) {
        (void)c.read_request_head();
        c.write(head);
        char sink[256];
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The connection stays open, so the error must come from the size of the head and not from
        // its early end.
        while (!server_ref.stopping() && std::chrono::steady_clock::now() < until) {
            (void)c.read_some(sink, sizeof sink, 20);
        }
    });
    HttpTimeouts timeouts;
    timeouts.read = std::chrono::seconds(5);
    std::expected<HttpAnswer, NetError> answer = http_get(server.url(), "/x", nullptr, timeouts);
    EXPECT_EQ(error_text(answer),
              "could not connect: malformed HTTP answer: its headers are too long");

    // A blank line within the limit is found even when the head is large.
    std::string fits = head.substr(0, 65'000) + "\r\n\r\nok";
    // The cut falls inside the 'q' padding, so the head stays well formed. It declares no length,
    // so "ok" is read up to the close.
    ScriptedServer fitting(answer_with(fits));
    answer = http_get(fitting.url(), "/x");
    ASSERT_TRUE(answer) << error_text(answer);
    EXPECT_EQ(answer->body, "ok");
}

TEST(ScriptedAnswers, UnreachableServer) {
    const std::uint16_t port = testing::free_port();
    std::expected<HttpAnswer, NetError> answer =
        http_get("http://127.0.0.1:" + std::to_string(port), "/x");
    ASSERT_FALSE(answer);
    // Only the beginning is compared, because the reason after it may differ between systems.
    const std::string prefix =
        "could not connect: failed to reach 127.0.0.1:" + std::to_string(port) + ": ";
    EXPECT_EQ(error_text(answer).substr(0, prefix.size()), prefix);
    EXPECT_EQ(failure_kind_of(answer.error()), FailureKind::Unreachable);

    // An unsupported scheme is refused with a message of its own that quotes the address.
    answer = http_get("ftp://127.0.0.1", "/x");
    EXPECT_EQ(error_text(answer),
              "could not connect: ftp://127.0.0.1 isn't an http(s):// or ws(s):// address");
}

}  // namespace
}  // namespace vornhall::net

namespace vornhall::net {
namespace {

/// Connects without waiting; true when the connection completed within 100 ms.
bool connect_completes(std::uint16_t port, std::vector<int>& fds) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Stored whether or not the connection completes, since a closed socket could free its place
    // in the queue. The caller closes them all.
    fds.push_back(fd);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    pollfd p{fd, POLLOUT, 0};
    // On a non-blocking socket connect returns at once, so its result says little; the socket
    // turning writable is what shows completion. Poll gives 0 when 100 ms pass without that.
    return ::poll(&p, 1, 100) > 0;
}

TEST(ScriptedAnswers, ServerThatNeverAcceptsDidNotAnswer) {
    // A listener that never accepts: once its queue is full, new connections wait forever.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero, so the system picks a free one; getsockname reads it back below.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::uint16_t port = ntohs(addr.sin_port);
    std::vector<int> fillers;
    bool full = false;
    // A backlog of 0 may still admit some connections, so the test keeps adding until one hangs,
    // with 16 tries as the bound.
    for (int i = 0; i < 16 && !full; ++i) {
        full = !connect_completes(port, fillers);
    }
    ASSERT_TRUE(full) << "the listener's queue never filled";

    HttpTimeouts timeouts;
    // Limits only the connecting phase, which is where this exchange gets stuck.
    timeouts.stream.connect = std::chrono::milliseconds(300);
    std::expected<HttpAnswer, NetError> answer =
        http_get("http://127.0.0.1:" + std::to_string(port), "/x", nullptr, timeouts);
    EXPECT_EQ(error_text(answer),
              "could not connect: 127.0.0.1:" + std::to_string(port) + " didn't answer");
    // The fillers are closed only after the request has ended, as they are what keeps the queue
    // full.
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

}  // namespace
}  // namespace vornhall::net
