/*
 * Builds a table of WebSocket conformance cases as plain data: nothing here opens a connection.
 * Each case pairs the bytes a peer writes, and how it splits or paces them, with the outcome the
 * client must show: still alive, failed with a code, or closed with a code, plus the echoes and
 * pongs expected on the way. Payloads pass through the frame helpers into peer writes, then
 * through one of three case builders into a vector that the category functions share and append
 * to. The expected reply to a large binary message comes from the same function that defines the
 * echo rule, so both ends of the test must agree on it.
 */
#include "net/tests/ws_conformance_cases.hpp"

#include <chrono>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "net/connection.hpp"
#include "net/websocket.hpp"

namespace vornhall::net::testing {

namespace {

using std::chrono::milliseconds;

/// A game frame: the reliable kind byte, then `text`.
std::string game(std::string_view text) { return std::string(1, '\0') + std::string(text); }

/// A game frame of `n` bytes in all (kind byte included), filled with a repeating pattern.
std::string game_of_size(std::size_t n) {
    // Byte 0 stays zero as the kind byte, so the pattern starts at index 1: a size of 4 gives a
    // zero byte, then "bcd". A size of 0 gives an empty string without a kind byte, which is not a
    // game frame.
    std::string out(n, '\0');
    for (std::size_t i = 1; i < n; ++i) {
        out[i] = static_cast<char>('a' + i % 26);
    }
    return out;
}

// Defaults describe an ordinary frame, final and with no reserved bits. Cases that need a
// malformed or unfinished frame override `fin` or `rsv`; nothing is checked here, so illegal
// combinations can be built on purpose.
std::string frame(std::uint8_t opcode, std::string payload, bool fin = true, std::uint8_t rsv = 0) {
    return encode_frame({opcode, std::move(payload), fin, rsv, std::nullopt});
}

/// `message` cut into frames of `size` bytes (the first with `opcode`, then continuations).
std::string fragmented(std::uint8_t opcode, const std::string& message, std::size_t size) {
    std::string out;
    // The `at == 0` test lets an empty message still yield one empty final frame. `size` must be
    // above zero, or `at` would never advance on a non-empty message.
    for (std::size_t at = 0; at < message.size() || at == 0; at += size) {
        // Using `>=` marks the last piece as final without a trailing empty frame: 8 bytes cut by
        // 4 give two frames, and 10 bytes cut by 4 give frames of 4, 4 and 2.
        const bool last = at + size >= message.size();
        out += frame(at == 0 ? opcode : ws_op::continuation, message.substr(at, size), last);
        if (last) {
            break;
        }
    }
    return out;
}

// These three helpers set how the same bytes reach the client: `whole` keeps the defaults,
// `chopped` sets a chunk size of one byte unless told otherwise, and `paced` leaves chunking at 0
// and sets a delay in milliseconds.
PeerWrite whole(std::string bytes) { return {std::move(bytes)}; }
PeerWrite chopped(std::string bytes, std::size_t chunk = 1) { return {std::move(bytes), chunk}; }
PeerWrite paced(std::string bytes, int ms = 5) { return {std::move(bytes), 0, milliseconds(ms)}; }

// Expects the connection to survive the writes, so the code is 0. An empty `echoes` or `pongs`
// states that none are expected, as with text messages, which get no echo.
WsCase alive(std::string id, int category, std::vector<PeerWrite> writes,
             std::vector<std::string> echoes = {}, std::vector<std::string> pongs = {}) {
    return {std::move(id), category, std::move(writes), WsOutcome::Alive, std::move(echoes),
            std::move(pongs), 0, std::nullopt, false};
}

// `code` is the close code the client should fail with. There is no pong parameter, so a ping
// placed after the bad frame shows that processing stopped there. `echoes` lists replies to
// messages completed before the failure.
WsCase fail(std::string id, int category, std::vector<PeerWrite> writes, std::uint16_t code,
            std::vector<std::string> echoes = {}) {
    return {std::move(id), category,   std::move(writes), WsOutcome::Fail, std::move(echoes), {},
            code,          std::nullopt, false};
}

// Differs from `fail` in the outcome alone: the peer starts a proper close, and `code` is the
// status it sent, or 0 when its Close frame carried none.
WsCase closing(std::string id, int category, std::vector<PeerWrite> writes, std::uint16_t code,
               std::vector<std::string> echoes = {}) {
    return {std::move(id), category,   std::move(writes), WsOutcome::Close, std::move(echoes), {},
            code,          std::nullopt, false};
}

// --- 1: framing ---

void add_framing(std::vector<WsCase>& cases) {
    // The sizes sit on the edges of the three length encodings of RFC 6455: up to 125 fits the
    // 7-bit field, 126 to 65535 takes a 16-bit length, and 65536 is the first to need the 64-bit
    // one.
    const std::size_t sizes[] = {0, 125, 126, 127, 128, 65535, 65536};
    int n = 1;
    for (const std::size_t size : sizes) {
        cases.push_back(alive(fmt::format("1.1.{}", n++), 1,
                              {whole(frame(ws_op::text, std::string(size, '*')))}));
    }
    // Repeats the largest size in pieces of 997 bytes, so the message has to be put together from
    // many writes.
    cases.push_back(
        alive("1.1.8", 1, {chopped(frame(ws_op::text, std::string(65536, '*')), 997)}));
    n = 1;
    for (const std::size_t size : sizes) {
        if (size == 0) {
            // NOTE: a game frame needs its kind byte; an empty binary message closes the game
            // connection as malformed, so this case is information only.
            WsCase empty = fail("1.2.1", 1, {whole(frame(ws_op::binary, ""))}, 0);
            // An information case records what happens without settling whether it is right; the
            // code of 0 names no particular close code.
            empty.is_info = true;
            cases.push_back(std::move(empty));
            // The `continue` skips the `n++` in the call below, so the counter is advanced here.
            // Without this the 125-byte case would take the id 1.2.1 again instead of 1.2.2.
            ++n;
            continue;
        }
        // `size` counts the kind byte, so the WebSocket payload is exactly the boundary length
        // being tested.
        const std::string message = game_of_size(size);
        cases.push_back(alive(fmt::format("1.2.{}", n++), 1,
                              {whole(frame(ws_op::binary, message))}, {echo_of(message)}));
    }
    const std::string big = game_of_size(65536);
    cases.push_back(alive("1.2.8", 1, {chopped(frame(ws_op::binary, big), 997)}, {echo_of(big)}));
}

// --- 2: ping and pong ---

void add_pings(std::vector<WsCase>& cases) {
    // The explicit length of 8 is needed because the literal starts with a zero byte; built from
    // the pointer alone, the string would be empty.
    const std::string bytes8 = std::string("\x00\xff\xfe\xfd\xfc\xfb\x00\xff", 8);
    // 125 bytes is the largest payload a control frame may carry, so 2.4 passes and the 126 bytes
    // of 2.5 must fail with 1002. The byte 0xfe never occurs in UTF-8, so these pings also show
    // that ping payloads are not checked as text.
    const std::string b125(125, '\xfe');
    cases.push_back(alive("2.1", 2, {whole(frame(ws_op::ping, ""))}, {}, {""}));
    cases.push_back(alive("2.2", 2, {whole(frame(ws_op::ping, "Hello, world!"))}, {},
                          {"Hello, world!"}));
    cases.push_back(alive("2.3", 2, {whole(frame(ws_op::ping, bytes8))}, {}, {bytes8}));
    cases.push_back(alive("2.4", 2, {whole(frame(ws_op::ping, b125))}, {}, {b125}));
    cases.push_back(fail("2.5", 2, {whole(frame(ws_op::ping, std::string(126, '\xfe')))}, 1002));
    cases.push_back(alive("2.6", 2, {chopped(frame(ws_op::ping, b125), 1)}, {}, {b125}));
    // An unsolicited pong is legal and gets no answer, hence the empty expectations here and in
    // 2.8. In 2.9 the ping that follows one must still be answered with its own payload.
    cases.push_back(alive("2.7", 2, {whole(frame(ws_op::pong, ""))}));
    cases.push_back(alive("2.8", 2, {whole(frame(ws_op::pong, "unsolicited pong payload"))}));
    cases.push_back(alive("2.9", 2,
                          {whole(frame(ws_op::pong, "unsolicited pong payload") +
                                 frame(ws_op::ping, "ping payload"))},
                          {}, {"ping payload"}));
    // Sends ten pings, back to back in 2.10 and 1 ms apart in 2.11. Each needs its own pong,
    // listed in sending order with the matching payload.
    for (const bool is_paced : {false, true}) {
        std::vector<PeerWrite> writes;
        std::vector<std::string> pongs;
        for (int i = 0; i < 10; ++i) {
            const std::string payload = fmt::format("payload-{}", i);
            writes.push_back(is_paced ? paced(frame(ws_op::ping, payload), 1)
                                      : whole(frame(ws_op::ping, payload)));
            pongs.push_back(payload);
        }
        cases.push_back(alive(is_paced ? "2.11" : "2.10", 2, std::move(writes), {}, pongs));
    }
}

// --- 3: reserved bits ---

void add_reserved_bits(std::vector<WsCase>& cases) {
    // With no extension negotiated, a set reserved bit is a protocol error, 1002. Between them,
    // the cases below use each nonzero `rsv` value from 1 to 7, on data and on control frames.
    const std::string hello = game("Hello, world!");
    const std::string ping = frame(ws_op::ping, "");
    cases.push_back(fail("3.1", 3, {whole(frame(ws_op::binary, hello, true, 4))}, 1002));
    cases.push_back(fail("3.1/text", 3, {whole(frame(ws_op::text, "Hello, world!", true, 4))},
                         1002));
    // The valid first message must still be echoed, then the bad frame fails the connection, and
    // the last ping goes unanswered. 3.3 sends the same sequence in one write and 3.4 byte by
    // byte, so the result must not depend on how the bytes arrive.
    cases.push_back(fail("3.2", 3,
                         {whole(frame(ws_op::binary, hello)),
                          whole(frame(ws_op::binary, hello, true, 2)), whole(ping)},
                         1002, {hello}));
    cases.push_back(fail("3.3", 3,
                         {whole(frame(ws_op::binary, hello) + frame(ws_op::binary, hello, true, 1) +
                                ping)},
                         1002, {hello}));
    cases.push_back(fail("3.4", 3,
                         {chopped(frame(ws_op::binary, hello) +
                                  frame(ws_op::binary, hello, true, 6) + ping)},
                         1002, {hello}));
    cases.push_back(fail("3.5", 3, {whole(frame(ws_op::binary, game_of_size(8), true, 5))}, 1002));
    cases.push_back(fail("3.6", 3, {whole(frame(ws_op::ping, "Hello, world!", true, 3))}, 1002));
    // Holds a valid code of 1000, yet the reserved bits must win: the result is a failure, not a
    // normal close.
    cases.push_back(fail("3.7", 3, {whole(frame(ws_op::close, close_payload(1000), true, 7))},
                         1002));
}

// --- 4: opcodes ---

void add_opcodes(std::vector<WsCase>& cases) {
    const std::string hello = game("Hello, world!");
    for (const int group : {1, 2}) {
        for (int i = 1; i <= 5; ++i) {
            // Group 1 covers the reserved data opcodes 3 to 7 and group 2 the reserved control
            // opcodes 11 to 15. For example, group 2 with `i` = 3 gives 13.
            const auto opcode = static_cast<std::uint8_t>(group == 1 ? 2 + i : 10 + i);
            const std::string id = fmt::format("4.{}.{}", group, i);
            const std::string payload = i % 2 == 0 ? "reserved opcode payload" : "";
            // The first two of each group send the bad frame alone. The other three put it between
            // a valid message, whose echo must still come back, and a ping that must get no pong.
            if (i <= 2) {
                cases.push_back(fail(id, 4, {whole(frame(opcode, payload))}, 1002));
                continue;
            }
            std::string bytes = frame(ws_op::binary, hello) + frame(opcode, payload) +
                                frame(ws_op::ping, "");
            // The fifth case of each group arrives one byte at a time.
            cases.push_back(fail(id, 4,
                                 {i == 5 ? chopped(std::move(bytes)) : whole(std::move(bytes))},
                                 1002, {hello}));
        }
    }
}

// --- 5: fragmentation ---

void add_fragmentation(std::vector<WsCase>& cases) {
    // Control frames may not be fragmented, so a ping or pong without the final bit fails with
    // 1002.
    cases.push_back(fail("5.1", 5,
                         {whole(frame(ws_op::ping, "fragment1", false) +
                                frame(ws_op::continuation, "fragment2"))},
                         1002));
    cases.push_back(fail("5.2", 5,
                         {whole(frame(ws_op::pong, "fragment1", false) +
                                frame(ws_op::continuation, "fragment2"))},
                         1002));
    // Valid fragmented messages, as text (skipped) and as a game frame (echoed whole).
    const std::string message = game("fragment1fragment2");
    for (const bool is_text : {false, true}) {
        const std::uint8_t opcode = is_text ? ws_op::text : ws_op::binary;
        // For the game frame the cut is at 10, not 9, because the kind byte comes first: 1 + 9
        // bytes take in "fragment1" and leave "fragment2" for the second frame.
        const std::string first = is_text ? "fragment1" : message.substr(0, 10);
        const std::string second = is_text ? "fragment2" : message.substr(10);
        const std::string suffix = is_text ? "/text" : "";
        const std::vector<std::string> echoes =
            is_text ? std::vector<std::string>{} : std::vector<std::string>{message};
        // `f1` opens the message and `f2` ends it. The cases below vary the timing and, from 5.6
        // on, put a ping between the two, which must be answered without disturbing the
        // half-received message.
        const std::string f1 = frame(opcode, first, false);
        const std::string f2 = frame(ws_op::continuation, second);
        const std::string ping = frame(ws_op::ping, "ping payload");
        cases.push_back(alive("5.3" + suffix, 5, {whole(f1 + f2)}, echoes));
        cases.push_back(alive("5.4" + suffix, 5, {paced(f1), whole(f2)}, echoes));
        cases.push_back(alive("5.5" + suffix, 5, {chopped(f1 + f2)}, echoes));
        cases.push_back(alive("5.6" + suffix, 5, {whole(f1 + ping + f2)}, echoes,
                              {"ping payload"}));
        cases.push_back(alive("5.7" + suffix, 5, {paced(f1), paced(ping), whole(f2)}, echoes,
                              {"ping payload"}));
        cases.push_back(alive("5.8" + suffix, 5, {chopped(f1 + ping + f2)}, echoes,
                              {"ping payload"}));
        std::string five;
        std::vector<PeerWrite> paced_five;
        std::vector<std::string> pongs;
        // Cut into pieces of 9 bytes below. The text has 45 bytes, five equal pieces. The game
        // frame has 39 with its kind byte, so its pieces hold 9, 9, 9, 9 and 3 bytes, the last
        // being "4fr".
        const std::string whole_message = is_text ? "fragment1fragment2fragment3fragment4fragment5"
                                                  : game("fragment1fragment2fragment3fragment4fr");
        for (int i = 0; i < 5; ++i) {
            // The last piece runs to the end of the string, so it takes whatever is left after 36
            // bytes.
            const std::string part = whole_message.substr(static_cast<std::size_t>(i) * 9,
                                                          i == 4 ? std::string::npos : 9);
            // The first piece carries the real opcode and the fifth has the final bit; those
            // between are unfinished continuations.
            const std::string f = frame(i == 0 ? opcode : ws_op::continuation, part, i == 4);
            const std::string p = frame(ws_op::ping, fmt::format("pongme {}!", i + 1));
            five += f;
            paced_five.push_back(paced(f, 10));
            // Pings go between fragments and not after the last one, so four pongs are expected,
            // "pongme 1!" to "pongme 4!".
            if (i < 4) {
                five += p;
                paced_five.push_back(paced(p, 10));
                pongs.push_back(fmt::format("pongme {}!", i + 1));
            }
        }
        const std::vector<std::string> five_echoes =
            is_text ? std::vector<std::string>{} : std::vector<std::string>{whole_message};
        // 5.19 sends each frame separately with a 10 ms delay. 5.20 sends the same frames joined
        // and cut every 7 bytes, so the cuts ignore frame boundaries.
        cases.push_back(alive("5.19" + suffix, 5, std::move(paced_five), five_echoes, pongs));
        cases.push_back(alive("5.20" + suffix, 5, {chopped(five, 7)}, five_echoes, pongs));
    }
    // Continuations without a start, and a new message inside a fragmented one.
    const std::string hello = game("Hello, world!");
    // A valid message placed after the faulty frame. These cases list no echo, so the client must
    // stop before it. The same fault is sent in one write, in two and byte by byte, first with a
    // final and then with an unfinished lone continuation.
    const std::string after = frame(ws_op::binary, hello);
    const std::string lone_final = frame(ws_op::continuation, "non-continuation payload");
    const std::string lone_open = frame(ws_op::continuation, "non-continuation payload", false);
    cases.push_back(fail("5.9", 5, {whole(lone_final + after)}, 1002));
    cases.push_back(fail("5.10", 5, {paced(lone_final), whole(after)}, 1002));
    cases.push_back(fail("5.11", 5, {chopped(lone_final + after)}, 1002));
    cases.push_back(fail("5.12", 5, {whole(lone_open + after)}, 1002));
    cases.push_back(fail("5.13", 5, {paced(lone_open), whole(after)}, 1002));
    cases.push_back(fail("5.14", 5, {chopped(lone_open + after)}, 1002));
    // The first two frames form a complete message that must be echoed. The third then continues
    // nothing, so it is the one that causes the failure.
    cases.push_back(fail("5.15", 5,
                         {whole(frame(ws_op::binary, game("fragment1"), false) +
                                frame(ws_op::continuation, "fragment2") +
                                frame(ws_op::continuation, "fragment3", false) +
                                frame(ws_op::binary, game("fragment4")))},
                         1002, {game("fragment1fragment2")}));
    // Its very first frame is a continuation with no message open, so the failure comes there and
    // the frames after it have no effect on the result.
    const std::string bad_start = frame(ws_op::continuation, "fragment1", false) +
                                  frame(ws_op::text, "fragment2", false) +
                                  frame(ws_op::continuation, "fragment3");
    cases.push_back(fail("5.16", 5, {whole(bad_start + bad_start)}, 1002));
    const std::string bad_final = frame(ws_op::continuation, "fragment1") +
                                  frame(ws_op::text, "fragment2", false) +
                                  frame(ws_op::continuation, "fragment3");
    cases.push_back(fail("5.17", 5, {whole(bad_final + bad_final)}, 1002));
    // A new data frame may not start while another message is unfinished. The first fragment is
    // discarded, so no echo is listed.
    cases.push_back(fail("5.18", 5,
                         {whole(frame(ws_op::binary, game("fragment1"), false) +
                                frame(ws_op::binary, game("fragment2")))},
                         1002));
    cases.push_back(fail("5.18/text", 5,
                         {whole(frame(ws_op::text, "fragment1", false) +
                                frame(ws_op::text, "fragment2"))},
                         1002));
}

// --- 6: UTF-8 ---

struct Utf8Sample {
    // Taken over unchanged as the id of the conformance case built from this sample.
    std::string id;
    std::string bytes;
    bool is_valid = false;
};

// Each sample is later sent as one complete text message, so a sequence that is cut short at its
// end counts as invalid, not as waiting for more.
std::vector<Utf8Sample> utf8_samples() {
    std::vector<Utf8Sample> out;
    const auto add = [&out](std::string id, std::string bytes, bool valid) {
        out.push_back({std::move(id), std::move(bytes), valid});
    };
    const std::string kosme = "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5";
    add("6.5.1", kosme, true);
    for (std::size_t n = 1; n <= kosme.size(); ++n) {
        // Prefixes are valid where a character ends. The characters take 2, 3, 2, 2 and 2 bytes,
        // so the ends fall at 2, 5, 7, 9 and 11; the prefix of 3 bytes ends in a lone 0xe1 and is
        // invalid.
        const bool boundary = n == 2 || n == 5 || n == 7 || n == 9 || n == 11;
        add(fmt::format("6.6.{}", n), kosme.substr(0, n), boundary);
    }
    // Built by count because a zero byte in a literal would end the string and leave it empty. The
    // next three are the lowest code points needing 2, 3 and 4 bytes: U+0080, U+0800 and U+10000.
    add("6.7.1", std::string(1, '\0'), true);
    add("6.7.2", "\xc2\x80", true);
    add("6.7.3", "\xe0\xa0\x80", true);
    add("6.7.4", "\xf0\x90\x80\x80", true);
    // Sequences of 5 and 6 bytes are not part of UTF-8, whatever value they would carry.
    add("6.8.1", "\xf8\x88\x80\x80\x80", false);
    add("6.8.2", "\xfc\x84\x80\x80\x80\x80", false);
    // The highest code points for 1, 2, 3 and 4 bytes: U+007F, U+07FF, U+FFFF and U+10FFFF. The
    // 6.10 samples that follow have longer forms or values beyond that range.
    add("6.9.1", "\x7f", true);
    add("6.9.2", "\xdf\xbf", true);
    add("6.9.3", "\xef\xbf\xbf", true);
    add("6.9.4", "\xf4\x8f\xbf\xbf", true);
    add("6.10.1", "\xf7\xbf\xbf\xbf", false);
    add("6.10.2", "\xfb\xbf\xbf\xbf\xbf", false);
    add("6.10.3", "\xfd\xbf\xbf\xbf\xbf\xbf", false);
    // U+D7FF and U+E000 are the valid neighbours on either side of the surrogate range. 6.11.4 is
    // the last code point, U+10FFFF, and 6.11.5 is the value just above it, so invalid.
    add("6.11.1", "\xed\x9f\xbf", true);
    add("6.11.2", "\xee\x80\x80", true);
    add("6.11.3", "\xef\xbf\xbd", true);
    add("6.11.4", "\xf4\x8f\xbf\xbf", true);
    add("6.11.5", "\xf4\x90\x80\x80", false);
    // Continuation bytes with no lead byte before them.
    const char* continuations[] = {"\x80", "\xbf", "\x80\xbf", "\x80\xbf\x80",
                                   "\x80\xbf\x80\xbf", "\x80\xbf\x80\xbf\x80",
                                   "\x80\xbf\x80\xbf\x80\xbf"};
    int n = 1;
    for (const char* bytes : continuations) {
        add(fmt::format("6.12.{}", n++), bytes, false);
    }
    std::string all_continuations;
    for (int b = 0x80; b <= 0xbf; ++b) {
        all_continuations.push_back(static_cast<char>(b));
    }
    // `n` has reached 8 after the seven samples above, so this one, holding all 64 continuation
    // bytes, becomes 6.12.8.
    add(fmt::format("6.12.{}", n), all_continuations, false);
    // Inclusive ranges of lead bytes for sequences of 2, 3, 4, 5 and 6 bytes. Each byte is
    // followed by a space where a continuation byte would have to be.
    const std::pair<int, int> lonely[] = {{0xc0, 0xdf}, {0xe0, 0xef}, {0xf0, 0xf7},
                                          {0xf8, 0xfb}, {0xfc, 0xfd}};
    n = 1;
    for (const auto& [from, to] : lonely) {
        std::string bytes;
        for (int b = from; b <= to; ++b) {
            bytes.push_back(static_cast<char>(b));
            bytes.push_back(' ');
        }
        add(fmt::format("6.13.{}", n++), bytes, false);
    }
    // Sequences that lack their last byte, for lengths 2 to 6: first with the lowest lead byte of
    // each length, then with the highest.
    const char* missing[] = {"\xc0",         "\xe0\x80",         "\xf0\x80\x80",
                             "\xf8\x80\x80\x80", "\xfc\x80\x80\x80\x80", "\xdf",
                             "\xef\xbf",     "\xf7\xbf\xbf",     "\xfb\xbf\xbf\xbf",
                             "\xfd\xbf\xbf\xbf\xbf"};
    n = 1;
    std::string concatenated;
    for (const char* bytes : missing) {
        add(fmt::format("6.14.{}", n++), bytes, false);
        // Also joined into one sample, where each broken sequence is followed directly by the next
        // lead byte instead of the end of the message.
        concatenated += bytes;
    }
    add("6.15.1", concatenated, false);
    add("6.16.1", "\xfe", false);
    add("6.16.2", "\xff", false);
    add("6.16.3", "\xfe\xfe\xff\xff", false);
    // Overlong forms in 2 to 6 bytes, invalid because a shorter encoding exists. This array spells
    // "/" and the third one U+0000. The middle one holds the largest value that is still overlong
    // at each length: 0xc1 0xbf would be U+007F, which fits in one byte.
    const char* overlong_slash[] = {"\xc0\xaf", "\xe0\x80\xaf", "\xf0\x80\x80\xaf",
                                    "\xf8\x80\x80\x80\xaf", "\xfc\x80\x80\x80\x80\xaf"};
    const char* overlong_max[] = {"\xc1\xbf", "\xe0\x9f\xbf", "\xf0\x8f\xbf\xbf",
                                  "\xf8\x87\xbf\xbf\xbf", "\xfc\x83\xbf\xbf\xbf\xbf"};
    const char* overlong_nul[] = {"\xc0\x80", "\xe0\x80\x80", "\xf0\x80\x80\x80",
                                  "\xf8\x80\x80\x80\x80", "\xfc\x80\x80\x80\x80\x80"};
    // The three arrays must keep five entries each, since the loop indexes them together.
    for (int i = 0; i < 5; ++i) {
        add(fmt::format("6.17.{}", i + 1), overlong_slash[i], false);
        add(fmt::format("6.18.{}", i + 1), overlong_max[i], false);
        add(fmt::format("6.19.{}", i + 1), overlong_nul[i], false);
    }
    // Surrogates, U+D800 to U+DFFF, may not be encoded in UTF-8, alone or, as in the 6.21 samples,
    // as a high and low pair.
    const char* surrogates[] = {"\xed\xa0\x80", "\xed\xad\xbf", "\xed\xae\x80", "\xed\xaf\xbf",
                                "\xed\xb0\x80", "\xed\xbe\x80", "\xed\xbf\xbf"};
    n = 1;
    for (const char* bytes : surrogates) {
        add(fmt::format("6.20.{}", n++), bytes, false);
    }
    const char* high[] = {"\xed\xa0\x80", "\xed\xad\xbf", "\xed\xae\x80", "\xed\xaf\xbf"};
    const char* low[] = {"\xed\xb0\x80", "\xed\xbf\xbf"};
    n = 1;
    // Four high times two low surrogates give 6.21.1 to 6.21.8.
    for (const char* h : high) {
        for (const char* l : low) {
            add(fmt::format("6.21.{}", n++), std::string(h) + l, false);
        }
    }
    // Noncharacters are valid UTF-8: U+FFFE, U+FFFF and the last two of every plane.
    add("6.22.1", "\xef\xbf\xbe", true);
    add("6.22.2", "\xef\xbf\xbf", true);
    // Starts at 3 because the two noncharacters of plane 0 were added by hand above. Sixteen
    // planes with two each bring the ids up to 6.22.34.
    n = 3;
    for (std::uint32_t plane = 1; plane <= 16; ++plane) {
        for (const std::uint32_t low_bits : {0xFFFEu, 0xFFFFu}) {
            // Encodes the code point by hand in four bytes, which suits every value from plane 1
            // to 16. For plane 1, U+1FFFE becomes f0 9f bf be; for plane 16, U+10FFFE becomes f4
            // 8f bf be.
            const std::uint32_t cp = (plane << 16) | low_bits;
            std::string bytes;
            bytes.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            add(fmt::format("6.22.{}", n++), bytes, true);
        }
    }
    add("6.23.1", "\xef\xbf\xb9\xef\xbf\xba\xef\xbf\xbb\xef\xbf\xbc\xef\xbf\xbd", true);
    return out;
}

void add_utf8(std::vector<WsCase>& cases) {
    cases.push_back(alive("6.1.1", 6, {whole(frame(ws_op::text, ""))}));
    // Empty fragments are legal, also as the first and the last frame of a message.
    cases.push_back(alive("6.1.2", 6,
                          {whole(frame(ws_op::text, "", false) +
                                 frame(ws_op::continuation, "", false) +
                                 frame(ws_op::continuation, ""))}));
    cases.push_back(alive("6.1.3", 6,
                          {whole(frame(ws_op::text, "", false) +
                                 frame(ws_op::continuation, "middle frame payload", false) +
                                 frame(ws_op::continuation, ""))}));
    const std::string hello =
        "Hello-\xc2\xb5@\xc3\x9f\xc3\xb6\xc3\xa4\xc3\xbc\xc3\xa0\xc3\xa1-UTF-8!!";
    cases.push_back(alive("6.2.1", 6, {whole(frame(ws_op::text, hello))}));
    // The cut after 7 bytes falls inside a character: "Hello-" takes 6, and the seventh is 0xc2,
    // whose second byte opens the next frame. Validation must therefore carry its state across
    // frames and not judge each frame alone.
    cases.push_back(alive("6.2.2", 6,
                          {whole(frame(ws_op::text, hello.substr(0, 7), false) +
                                 frame(ws_op::continuation, hello.substr(7)))}));
    cases.push_back(alive("6.2.3", 6, {chopped(frame(ws_op::text, hello))}));
    cases.push_back(alive(
        "6.2.4", 6, {chopped(frame(ws_op::text, "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5"))}));
    // Valid text, then an encoded surrogate, then "edited". The invalid part lies in the middle,
    // so the end of the message is not what reveals it.
    const std::string edited = "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5\xed\xa0\x80"
                               "\x65\x64\x69\x74\x65\x64";
    cases.push_back(fail("6.3.1", 6, {whole(frame(ws_op::text, edited))}, 1007));
    cases.push_back(fail("6.3.2", 6, {chopped(frame(ws_op::text, edited))}, 1007));
    // Failing fast: the client should fail as soon as the invalid bytes arrive, before the
    // message (or the frame) has ended.
    const std::string kosme = "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc\xce\xb5";
    {
        WsCase c = fail("6.4.1", 6,
                        {whole(frame(ws_op::text, kosme, false)),
                         paced(frame(ws_op::continuation, "\xf4\x90\x80\x80", false), 100),
                         whole(frame(ws_op::continuation, "edited"))},
                        1007);
        // The invalid bytes come with the second write, so the failure must not wait for the
        // third, which would finish the message.
        c.fail_by_piece = 2;
        cases.push_back(std::move(c));
    }
    {
        WsCase c = fail("6.4.2", 6,
                        {whole(frame(ws_op::text, kosme + "\xf4", false)),
                         paced(frame(ws_op::continuation, "\x90", false), 100),
                         whole(frame(ws_op::continuation, "\x80\x80" "edited"))},
                        1007);
        // The first write ends in 0xf4, so far a possible lead byte. The 0x90 after it already
        // rules out any valid character, because 0xf4 allows 0x80 to 0x8f there, so the failure
        // must not wait for the last two bytes.
        c.fail_by_piece = 2;
        cases.push_back(std::move(c));
    }
    {
        // The literal is split before "edited" because a hex escape takes in all hex digits that
        // follow, and "e" and "d" are such digits.
        const std::string one = frame(ws_op::text, kosme + "\xf4\x90\x80\x80" "edited");
        // The last 10 bytes are the 4 invalid ones and the 6 of "edited", so this is the offset of
        // the first invalid byte. Counting from the end avoids relying on the header's length. The
        // writes are then the header, the valid text with the invalid bytes, and the rest.
        const std::size_t head = one.size() - 10;
        WsCase c = fail("6.4.3", 6,
                        {whole(one.substr(0, head - kosme.size())),
                         paced(one.substr(head - kosme.size(), kosme.size() + 4), 100),
                         whole(one.substr(head + 4))},
                        1007);
        c.fail_by_piece = 2;
        cases.push_back(std::move(c));
    }
    {
        const std::string one = frame(ws_op::text, kosme + "\xf4\x90\x80\x80" "edited");
        // Offset of the 0xf4. The first write ends with that byte, the second is the lone 0x90
        // that makes the sequence invalid, and the third has the rest of the same frame, so the
        // client must fail inside a frame.
        const std::size_t bad = one.size() - 10;
        WsCase c = fail("6.4.4", 6,
                        {whole(one.substr(0, bad + 1)), paced(one.substr(bad + 1, 1), 100),
                         whole(one.substr(bad + 2))},
                        1007);
        c.fail_by_piece = 2;
        cases.push_back(std::move(c));
    }
    // Text gets no echo, so a valid sample is judged by the connection staying alive and an
    // invalid one by a failure with 1007.
    for (const Utf8Sample& sample : utf8_samples()) {
        std::vector<PeerWrite> writes{whole(frame(ws_op::text, sample.bytes))};
        cases.push_back(sample.is_valid ? alive(sample.id, 6, std::move(writes))
                                        : fail(sample.id, 6, std::move(writes), 1007));
    }
}

// --- 7: close handling ---

void add_close(std::vector<WsCase>& cases) {
    const std::string hello = game("Hello World!");
    const std::string close1000 = frame(ws_op::close, close_payload(1000));
    const std::string ping = frame(ws_op::ping, "");
    cases.push_back(closing("7.1.1", 7, {paced(frame(ws_op::binary, hello), 30), whole(close1000)},
                            1000, {hello}));
    // Whatever follows the Close frame must have no effect: a second Close, a ping or a message in
    // these cases. None of them lists a pong or an echo.
    cases.push_back(closing("7.1.2", 7, {whole(close1000 + close1000)}, 1000));
    cases.push_back(closing("7.1.3", 7, {whole(close1000 + ping)}, 1000));
    cases.push_back(closing("7.1.4", 7, {whole(close1000 + frame(ws_op::binary, hello))}, 1000));
    // The Close arrives between two fragments. It is honoured at once and the unfinished message
    // is dropped without an echo.
    cases.push_back(closing("7.1.5", 7,
                            {whole(frame(ws_op::binary, game("fragment1"), false) + close1000 +
                                   frame(ws_op::continuation, "fragment2"))},
                            1000));
    // One byte more than 256 KiB. The message precedes the Close, so its reply must still come
    // before the connection ends.
    const std::string large = game_of_size(262'145);
    cases.push_back(closing("7.1.6", 7, {whole(frame(ws_op::binary, large) + close1000 + ping)},
                            1000, {echo_of(large)}));
    // A Close frame may have no payload at all; with no status sent, the expected code is 0.
    WsCase empty = closing("7.3.1", 7, {whole(frame(ws_op::close, ""))}, 0);
    cases.push_back(std::move(empty));
    // A status code takes two bytes, so a payload of one byte is a protocol error.
    cases.push_back(fail("7.3.2", 7, {whole(frame(ws_op::close, "\x03"))}, 1002));
    cases.push_back(closing("7.3.3", 7, {whole(close1000)}, 1000));
    cases.push_back(closing("7.3.4", 7,
                            {whole(frame(ws_op::close, close_payload(1000, "Hello World!")))},
                            1000));
    // The code takes 2 bytes, so 123 bytes of reason fill the control frame limit of 125. One
    // more, in 7.3.6, makes 126 and must fail.
    cases.push_back(
        closing("7.3.5", 7,
                {whole(frame(ws_op::close, close_payload(1000, std::string(123, '*'))))}, 1000));
    cases.push_back(fail("7.3.6", 7,
                         {whole(frame(ws_op::close, close_payload(1000, std::string(124, '*'))))},
                         1002));
    // The close reason must be valid UTF-8 as well. This one holds an encoded surrogate, hence
    // 1007 although the code itself is fine.
    cases.push_back(fail("7.5.1", 7,
                         {whole(frame(ws_op::close,
                                      close_payload(1000, "\xce\xba\xe1\xbd\xb9\xcf\x83\xce\xbc"
                                                          "\xce\xb5\xed\xa0\x80\x65\x64\x69\x74"
                                                          "\x65\x64")))},
                         1007));
    const std::uint16_t valid[] = {1000, 1001, 1002, 1003, 1007, 1008, 1009,
                                   1010, 1011, 3000, 3999, 4000, 4999};
    int n = 1;
    for (const std::uint16_t code : valid) {
        cases.push_back(closing(fmt::format("7.7.{}", n++), 7,
                                {whole(frame(ws_op::close, close_payload(code)))}, code));
    }
    // Codes a peer may not send: values below 1000, ones reserved for local use such as 1005, 1006
    // and 1015, and unassigned ones up to 2999. The answer is 1002, not the code received.
    const std::uint16_t invalid[] = {0, 999, 1004, 1005, 1006, 1015, 1016, 1100, 2000, 2999};
    n = 1;
    for (const std::uint16_t code : invalid) {
        cases.push_back(fail(fmt::format("7.9.{}", n++), 7,
                             {whole(frame(ws_op::close, close_payload(code)))}, 1002));
    }
    // Codes registered after the protocol's publication, and codes past the defined ranges:
    // either answer is acceptable.
    const std::uint16_t unsettled[] = {1012, 1013, 1014, 5000, 65535};
    n = 1;
    for (const std::uint16_t code : unsettled) {
        WsCase c = closing(fmt::format("7.13.{}", n++), 7,
                           {whole(frame(ws_op::close, close_payload(code)))}, code);
        // Keeps the echoed code as the nominal expectation while marking the case as information,
        // since a failure would be acceptable too.
        c.is_info = true;
        cases.push_back(std::move(c));
    }
}

// --- 9: limits and performance ---

void add_limits(std::vector<WsCase>& cases) {
    const std::size_t sizes[] = {65536, 262144, 1 << 20, 4 << 20, 8 << 20, 16 << 20};
    int n = 1;
    for (const std::size_t size : sizes) {
        const std::string id = fmt::format("9.1.{}", n++);
        std::vector<PeerWrite> writes{whole(frame(ws_op::text, std::string(size, '*')))};
        // The expectation follows the configured limit, so changing that constant moves the cases
        // by itself. A message of exactly the limit is accepted, and one above it must fail with
        // 1009, message too big.
        cases.push_back(size <= websocket_message_limit ? alive(id, 9, std::move(writes))
                                               : fail(id, 9, std::move(writes), 1009));
    }
    n = 1;
    for (const std::size_t size : sizes) {
        const std::string id = fmt::format("9.2.{}", n++);
        const std::string message = game_of_size(size);
        std::vector<PeerWrite> writes{whole(frame(ws_op::binary, message))};
        cases.push_back(size <= websocket_message_limit
                            ? alive(id, 9, std::move(writes), {echo_of(message)})
                            : fail(id, 9, std::move(writes), 1009));
    }
    // Splits of one 4 MiB message, from 65536 frames of 64 bytes to a single frame. These cases
    // expect success without consulting the message limit, so that limit must stay at 4 MiB or
    // more.
    const std::size_t fragment_sizes[] = {64, 256, 1024, 4096, 16384, 65536, 262144, 1 << 20,
                                          4 << 20};
    const std::string text(4 << 20, '*');
    const std::string binary = game_of_size(4 << 20);
    n = 1;
    for (const std::size_t size : fragment_sizes) {
        cases.push_back(
            alive(fmt::format("9.3.{}", n), 9, {whole(fragmented(ws_op::text, text, size))}));
        cases.push_back(alive(fmt::format("9.4.{}", n), 9,
                              {whole(fragmented(ws_op::binary, binary, size))},
                              {echo_of(binary)}));
        ++n;
    }
    // One unfragmented frame of 1 MiB written in small chunks. At 64 bytes that is more than 16384
    // chunks, which puts the load on reassembling a frame, not on joining fragments.
    const std::size_t chops[] = {64, 128, 256, 512, 1024, 2048};
    const std::string text_1m(1 << 20, '*');
    const std::string binary_1m = game_of_size(1 << 20);
    n = 1;
    for (const std::size_t chop : chops) {
        cases.push_back(alive(fmt::format("9.5.{}", n), 9,
                              {chopped(frame(ws_op::text, text_1m), chop)}));
        cases.push_back(alive(fmt::format("9.6.{}", n), 9,
                              {chopped(frame(ws_op::binary, binary_1m), chop)},
                              {echo_of(binary_1m)}));
        ++n;
    }
    const std::size_t message_sizes[] = {0, 16, 64, 256, 1024, 4096};
    n = 1;
    for (const std::size_t size : message_sizes) {
        std::string texts;
        std::string binaries;
        std::vector<std::string> echoes;
        // One byte more than the text size, for the kind byte, so that size 0 still makes a valid
        // game frame.
        const std::string message = game_of_size(size + 1);
        // A thousand messages joined into one write. The binary ones must each be echoed, in
        // order. The largest has 4097 bytes and is expected back unchanged, so it must stay within
        // the verbatim threshold of `echo_of`.
        for (int i = 0; i < 1000; ++i) {
            texts += frame(ws_op::text, std::string(size, '*'));
            binaries += frame(ws_op::binary, message);
            echoes.push_back(message);
        }
        cases.push_back(alive(fmt::format("9.7.{}", n), 9, {whole(texts)}));
        cases.push_back(alive(fmt::format("9.8.{}", n), 9, {whole(binaries)}, echoes));
        ++n;
    }
}

// --- 10: auto-fragmentation ---

void add_auto_fragmentation(std::vector<WsCase>& cases) {
    // Cut by 1300 this gives 51 frames, the last with 536 bytes. The echo is expected to be the
    // message itself, so 65536 bytes must stay within the verbatim threshold of `echo_of`.
    const std::string message = game_of_size(65536);
    cases.push_back(alive("10.1.1", 10, {whole(fragmented(ws_op::binary, message, 1300))},
                          {message}));
    cases.push_back(alive("10.1.1/text", 10,
                          {whole(fragmented(ws_op::text, std::string(65536, '*'), 1300))}));
}

}  // namespace

// Gives the reply expected for a binary message. The side that answers must apply the same rule
// byte for byte, so the threshold, the hash and the text format can't be changed here alone.
std::string echo_of(const std::string& frame) {
    // The extra 1 is the kind byte, which the reliable message limit does not count. A frame of
    // exactly that size is still returned as it is.
    if (frame.size() <= 1 + limits::max_reliable_message) {
        return frame;
    }
    // Longer frames are answered with a 64-bit FNV-1a digest, since the full copy would exceed one
    // reliable message. The multiplication is meant to wrap modulo 2 to the 64th, which unsigned
    // arithmetic guarantees.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : frame) {
        // The cast matters where `char` is signed: a byte such as 0xfe would otherwise widen to a
        // negative value and alter the upper bits of the hash.
        hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    // The digest is itself a game frame. It holds the full size, kind byte included, and the hash
    // padded to 16 hex digits, so its length doesn't vary with leading zeros.
    return game(fmt::format("digest {} {:016x}", frame.size(), hash));
}

// Cases come out in category order, with none for category 8. Each call builds the table anew and
// holds payloads of up to 16 MiB in memory, so a caller does better to keep the result than to ask
// again.
std::vector<WsCase> conformance_cases() {
    std::vector<WsCase> cases;
    add_framing(cases);
    add_pings(cases);
    add_reserved_bits(cases);
    add_opcodes(cases);
    add_fragmentation(cases);
    add_utf8(cases);
    add_close(cases);
    add_limits(cases);
    add_auto_fragmentation(cases);
    return cases;
}

}  // namespace vornhall::net::testing
