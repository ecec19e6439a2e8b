/*
 * Checks the HTTP client's byte-level functions without opening a socket: building and vetting
 * requests, parsing an answer's head, decoding chunked bodies and unpacking gzip. Most tests loop
 * over a table that pairs an input with the exact bytes, fields or error text expected, so a
 * changed message or header order fails here. The tests share no state; the chunked decoder alone
 * carries state from call to call, so its cases run both in one piece and one byte at a time. The
 * gzip tests make their own input with zlib and then probe damage, truncation and the size limit.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "net/http.hpp"

namespace vornhall::net {
namespace {

// std::get throws when the error holds another alternative, so an error of the wrong kind fails
// the test just as a wrong text does.
std::string connect_text(const NetError& error) { return std::get<NetConnect>(error).text; }

std::string gzip(std::string_view plain) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapper.
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after the init so that it fits these settings. With that much room a
    // single Z_FINISH call can complete the stream, which the Z_STREAM_END check relies on.
    std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Drops the unused room; otherwise zero bytes would trail the gzip data.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

TEST(HttpRequestBytes, TargetsHeadersAndBody) {
    struct Case {
        std::string address;
        HttpRequest request;
        std::string expected;
    };
    const std::string common =
        "Connection: close\r\nAccept: application/json\r\nAccept-Encoding: gzip\r\n"
        "User-Agent: kyr-client/0.1.0\r\n";
    // The base path's closing slash merges with the request path, so "/game/" and "/api/transport"
    // give "/game/api/transport". Host leaves out the scheme's default port (443 for https) but
    // keeps 8080. A missing body and an empty one differ: the Post without a body sends only
    // Content-Length: 0, while the Get with an empty string also sends Content-Type.
    const Case cases[] = {
        {"https://example.org/game/",
         {HttpMethod::Get, "/api/transport", {}, {}},
         "GET /game/api/transport HTTP/1.1\r\nHost: example.org\r\n" + common + "\r\n"},
        {"http://example.org",
         {HttpMethod::Delete, "/api/transport", {}, {}},
         "DELETE /api/transport HTTP/1.1\r\nHost: example.org\r\n" + common + "\r\n"},
        {"http://[::1]:8080",
         {HttpMethod::Post, "/a", std::string("tok"), {}},
         "POST /a HTTP/1.1\r\nHost: [::1]:8080\r\n" + common +
             "Authorization: Bearer tok\r\nContent-Length: 0\r\n\r\n"},
        {"https://h:443",
         {HttpMethod::Get, "/b", {}, std::string()},
         "GET /b HTTP/1.1\r\nHost: h\r\n" + common +
             "Content-Type: application/json\r\nContent-Length: 0\r\n\r\n"},
        {"http://h",
         {HttpMethod::Put, "/c", {}, std::string("{}")},
         "PUT /c HTTP/1.1\r\nHost: h\r\n" + common +
             "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
    };
    for (const Case& c : cases) {
        // The parsed address is dereferenced directly, so each address in this table has to be one
        // that parses.
        EXPECT_EQ(build_request(*parse_server_address(c.address), c.request, "application/json"),
                  c.expected);
    }
}

TEST(HttpRequestBytes, NothingThatBreaksALineIsSent) {
    struct Case {
        std::string address;
        HttpRequest request;
        std::string accept;
        // Empty when the request may be sent, otherwise the exact error text.
        std::optional<std::string> fault;
    };
    // Each refused row taints one part: token, target, host or Accept value. A line break in the
    // address's base path is reported as the target's, since that path becomes part of the target.
    // The token with a NUL is built with an explicit length, as a plain literal would end at the
    // NUL and pass for "t".
    const Case cases[] = {
        {"http://h/base", {HttpMethod::Get, "/api/a?x=1", std::string("t0k=="), {}}, "*/*",
         std::nullopt},
        {"http://h", {HttpMethod::Get, "/a", std::string("t\r\nX-Forged: 1"), {}}, "*/*",
         "its token holds a line break or NUL"},
        {"http://h", {HttpMethod::Get, "/a", std::string("t\nX: 1"), {}}, "*/*",
         "its token holds a line break or NUL"},
        {"http://h", {HttpMethod::Get, "/a", std::string("t\0u", 3), {}}, "*/*",
         "its token holds a line break or NUL"},
        {"http://h", {HttpMethod::Get, "/a HTTP/1.1\r\nX-Forged: 1\r\n", {}, {}}, "*/*",
         "its target holds a line break or NUL"},
        {"http://h/x\r\nX-Forged: 1", {HttpMethod::Get, "/a", {}, {}}, "*/*",
         "its target holds a line break or NUL"},
        {"http://h\r\nX-Forged/", {HttpMethod::Get, "/a", {}, {}}, "*/*",
         "its host holds a line break or NUL"},
        {"http://h", {HttpMethod::Get, "/a", {}, {}}, "text/plain\r\nX-Forged: 1",
         "its Accept value holds a line break or NUL"},
    };
    for (const Case& c : cases) {
        std::expected<ServerAddress, NetError> address = parse_server_address(c.address);
        // Addresses with line breaks do parse, which leaves check_request as the step that has to
        // refuse them.
        ASSERT_TRUE(address) << c.address;
        const std::expected<void, std::string> sendable =
            check_request(*address, c.request, c.accept);
        EXPECT_EQ(sendable.has_value(), !c.fault) << c.request.path;
        if (c.fault && !sendable) {
            EXPECT_EQ(sendable.error(), *c.fault) << c.request.path;
        }
    }
}

TEST(HttpRequestBytes, BearerTokensAreRfc6750Tokens) {
    // Equals signs may only close a token and need something before them, so "dG9r==" passes while
    // "==" and "ab=c" don't. The longest accepted length is 4096. The second row is a literal
    // string that covers the allowed punctuation, not a pattern.
    const std::pair<std::string, bool> cases[] = {
        {"abc", true},
        {"A-Za-z0-9-._~+/", true},
        {"dG9rZW4=", true},
        {"dG9r==", true},
        {std::string(4096, 'x'), true},
        {"", false},
        {"=", false},
        {"==", false},
        {"ab=c", false},
        {"a b", false},
        {"a\tb", false},
        {"a\r\nX-Forged: 1", false},
        {std::string("a\0b", 3), false},
        {"\x1b[31m", false},
        {"t\xc3\xa9", false},
        {"a:b", false},
        {std::string(4097, 'x'), false},
    };
    for (const auto& [token, is_token] : cases) {
        // Cut to 20 characters to keep the message short for the 4096-character rows.
        EXPECT_EQ(is_bearer_token(token), is_token) << token.substr(0, 20);
    }
}

TEST(AnswerHead, Parsing) {
    struct Case {
        std::string head;
        std::uint16_t status;
        BodyFraming framing;
        std::uint64_t length;
        bool gzip;
    };
    // Status 101, 204 and 304 mean no body whatever the headers say. Transfer-Encoding outranks
    // Content-Length, but gives chunked framing only when chunked is the last coding, counted
    // across repeated headers. Of two Content-Length headers the later wins: 1, then +536870912,
    // gives 536870912. A gzip Content-Encoding still counts when identity follows it, and a line
    // without a colon is skipped.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5", 200, BodyFraming::Length, 5, false},
        {"HTTP/1.0 200", 200, BodyFraming::ToClose, 0, false},
        {"HTTP/1.1 +201 Created", 201, BodyFraming::ToClose, 0, false},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 10", 204, BodyFraming::NoBody, 0, false},
        {"HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked", 304, BodyFraming::NoBody, 0,
         false},
        {"HTTP/1.1 101 Switching", 101, BodyFraming::NoBody, 0, false},
        {"HTTP/1.1 200 OK\r\ntransfer-encoding: gzip, Chunked\r\nContent-Length: 3", 200,
         BodyFraming::Chunked, 0, false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip", 200, BodyFraming::ToClose, 0,
         false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity", 200,
         BodyFraming::ToClose, 0, false},
        {"HTTP/1.1 200 OK\r\nContent-Encoding: GZIP\r\nContent-Encoding: identity", 200,
         BodyFraming::ToClose, 0, true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: +536870912", 200,
         BodyFraming::Length, 536'870'912, false},
        {"HTTP/1.1 200 OK\r\nno colon here\r\nX-Other: y", 200, BodyFraming::ToClose, 0, false},
        {"HTTP/1.1 65535 Weird", 65535, BodyFraming::ToClose, 0, false},
    };
    for (const Case& c : cases) {
        std::expected<AnswerHead, NetError> head = parse_answer_head(c.head);
        ASSERT_TRUE(head) << c.head << ": " << describe_net_error(head.error());
        EXPECT_EQ(head->status, c.status) << c.head;
        EXPECT_EQ(head->framing, c.framing) << c.head;
        // Length is compared for this framing alone; the 0 in the other rows is not checked.
        if (c.framing == BodyFraming::Length) {
            EXPECT_EQ(head->length, c.length) << c.head;
        }
        EXPECT_EQ(head->gzip, c.gzip) << c.head;
    }
}

TEST(AnswerHead, Refusals) {
    struct Case {
        std::string head;
        std::string reason;
    };
    // Two kinds of overflow are told apart: 18446744073709551616 is 2^64 and fits no 64-bit
    // integer, so it isn't a number, while 536870913 is read correctly and is one byte over the
    // body limit. Likewise 65536 is one past what the 16-bit status holds. An empty
    // Content-Encoding is refused like an unknown one.
    const Case cases[] = {
        {"HTTP/2 200", "it has no status"},
        {"HTTP/1.", "it has no status"},
        {"HTTP/1.1", "it has no status"},
        {"HTTP/1.1 abc", "it has no status"},
        {"HTTP/1.1 65536", "it has no status"},
        {"http/1.1 200", "it has no status"},
        {"HTTP/1.1 200\r\nX: \xFF", "its headers aren't text"},
        {"HTTP/1.1 200\r\nContent-Length: ", "its Content-Length isn't a number"},
        {"HTTP/1.1 200\r\nContent-Length: -1", "its Content-Length isn't a number"},
        {"HTTP/1.1 200\r\nContent-Length: 18446744073709551616",
         "its Content-Length isn't a number"},
        {"HTTP/1.1 200\r\nContent-Length: 536870913", "its body is too large"},
        {"HTTP/1.1 200\r\nContent-Encoding: br", "it's compressed some other way"},
        {"HTTP/1.1 200\r\nContent-Encoding:", "it's compressed some other way"},
    };
    for (const Case& c : cases) {
        std::expected<AnswerHead, NetError> head = parse_answer_head(c.head);
        ASSERT_FALSE(head) << c.head;
        EXPECT_EQ(connect_text(head.error()), "malformed HTTP answer: " + c.reason) << c.head;
    }
}

// With done false and error empty, the input ran out before the body ended.
struct ChunkedResult {
    bool done = false;
    std::string body;
    std::string error;
    std::string left;
};

/// Feeds `input` in pieces of `step` bytes.
ChunkedResult decode_in_steps(std::string_view input, std::size_t step) {
    ChunkedDecoder decoder;
    ChunkedResult result;
    std::string buffer;
    for (std::size_t at = 0; at < input.size() && !result.done; at += step) {
        // The buffer outlives each call: the decoder removes what it has used, and an unfinished
        // piece waits there for the next bytes.
        buffer.append(input.substr(at, step));
        std::expected<bool, std::string> r = decode_chunked(decoder, buffer, result.body);
        if (!r) {
            result.error = r.error();
            return result;
        }
        result.done = *r;
    }
    result.left = buffer;
    return result;
}

TEST(ChunkedDecoding, WholeAndByteByByte) {
    struct Case {
        std::string input;
        bool done;
        std::string body;
        std::string error;
    };
    // Sizes are hexadecimal, so "A" announces ten bytes. Extensions after a semicolon and trailer
    // lines are dropped. Body bytes are handed over before their chunk is complete, which is why
    // "hel" and the "hello" ahead of a bad ending are still expected. The size 1 with sixteen
    // zeros is 16^16 = 2^64, one more than 64 bits hold. The 4097 digits have no line end, so the
    // length alone must stop them.
    const Case cases[] = {
        {"5\r\nhello\r\n0\r\n\r\n", true, "hello", ""},
        {"5;name=value\r\nhello\r\n0\r\n\r\n", true, "hello", ""},
        {"A\r\n0123456789\r\n+1\r\n!\r\n0\r\nX-Trailer: 1\r\n\r\n", true, "0123456789!", ""},
        {" 5 \r\nhello\r\n0\r\n\r\n", true, "hello", ""},
        {"5\r\nhelloXY0\r\n\r\n", false, "hello", "a chunk doesn't end where its size says"},
        {"zz\r\n", false, "", "bad chunk size"},
        {"\r\n", false, "", "bad chunk size"},
        {"5\r\nhel", false, "hel", ""},
        {"10000000000000000\r\n", false, "", "bad chunk size"},
        {std::string(4097, '1'), false, "", "a chunk line is too long"},
    };
    for (const Case& c : cases) {
        // Single-byte steps split sizes, line ends and data at every position, and the outcome
        // must equal that of the whole input.
        for (std::size_t step : {c.input.size(), std::size_t{1}}) {
            ChunkedResult r = decode_in_steps(c.input, step);
            EXPECT_EQ(r.done, c.done) << c.input << " step " << step;
            EXPECT_EQ(r.body, c.body) << c.input << " step " << step;
            EXPECT_EQ(r.error, c.error) << c.input << " step " << step;
        }
    }
}

TEST(ChunkedDecoding, BytesAfterTheEndStayUnconsumed) {
    ChunkedDecoder decoder;
    std::string buffer = "1\r\na\r\n0\r\n\r\nextra";
    std::string body;
    // One call goes through the data chunk, the zero chunk and the closing blank line, then stops.
    std::expected<bool, std::string> r = decode_chunked(decoder, buffer, body);
    ASSERT_TRUE(r);
    EXPECT_TRUE(*r);
    EXPECT_EQ(body, "a");
    EXPECT_EQ(buffer, "extra");
    EXPECT_EQ(decoder.state, ChunkedDecoder::State::Done);
}

TEST(Gunzip, RoundTripDamageAndCut) {
    std::string plain;
    // The values repeat every 1000 rounds, giving 2890 digits a period and 289,000 in all.
    for (int i = 0; i < 100'000; ++i) {
        plain += std::to_string(i * 7919 % 1000);
    }
    const std::string packed = gzip(plain);
    std::expected<std::string, NetError> back = gunzip_body(packed);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, plain);

    std::string damaged = packed;
    damaged[packed.size() / 2] ^= 0x55;
    damaged[packed.size() / 2 + 1] ^= 0x55;
    // A gzip trailer is 8 bytes, so cutting 10 also removes the end of the compressed data.
    const std::string cut = packed.substr(0, packed.size() - 10);
    for (const std::string& bad : {damaged, cut, std::string("not gzip at all")}) {
        std::expected<std::string, NetError> r = gunzip_body(bad);
        ASSERT_FALSE(r);
        EXPECT_EQ(connect_text(r.error()), "malformed HTTP answer: its gzip is damaged");
    }
    // Packed empty text still has a header and trailer, and must unpack without an error.
    EXPECT_TRUE(gunzip_body(gzip("")));
}

TEST(Gunzip, OutputGrowsToExactlyTheLimit) {
    // About 5 MB of text from some 30 KB: the output outgrows its first room many times.
    std::string plain;
    for (int i = 0; plain.size() < 5'000'000; ++i) {
        plain += "entry " + std::to_string(i % 977) + ";";
    }
    const std::string packed = gzip(plain);
    // Guards the table below: at this ratio, three times the packed size lies far under the plain
    // size, so that row has to fail.
    ASSERT_LT(packed.size() * 50, plain.size());
    struct Case {
        const char* name;
        std::uint64_t limit;
        bool fits;
    };
    // The limit is inclusive: output of exactly that size fits, and one byte less room refuses it.
    const Case cases[] = {
        {"limit far above", limits::max_answer_body, true},
        {"limit at the size", plain.size(), true},
        {"limit one under", plain.size() - 1, false},
        {"limit at the first room", packed.size() * 3, false},
    };
    for (const Case& c : cases) {
        std::expected<std::string, NetError> back = gunzip_body(packed, c.limit);
        if (c.fits) {
            ASSERT_TRUE(back) << c.name;
            // Compared inside EXPECT_TRUE so that a failure doesn't print megabytes of text.
            EXPECT_TRUE(*back == plain) << c.name;
        } else {
            ASSERT_FALSE(back) << c.name;
            EXPECT_EQ(connect_text(back.error()), "malformed HTTP answer: its body is too large")
                << c.name;
        }
    }
}

TEST(Gunzip, RefusesOverTheBodyLimit) {
    // 512 MiB + 1 zero bytes, compressed piece by piece to about half a megabyte.
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    const std::string zeros(1 << 20, '\0');
    std::string packed(4 << 20, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    // Runs 513 rounds: 512 of 1 MiB, then one of a single byte, whose Z_FINISH closes the stream.
    // The output pointer is set once, so all of the packed data must fit the 4 MiB buffer.
    for (std::uint64_t left = limits::max_answer_body + 1; left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, zeros.size());
        left -= n;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(n);
        ASSERT_NE(deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH), Z_STREAM_ERROR);
    }
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    // No limit is passed, so this exercises the default one.
    std::expected<std::string, NetError> r = gunzip_body(packed);
    ASSERT_FALSE(r);
    EXPECT_EQ(connect_text(r.error()), "malformed HTTP answer: its body is too large");
}

}  // namespace
}  // namespace vornhall::net
