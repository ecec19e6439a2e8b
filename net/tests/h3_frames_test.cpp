/*
 * Checks the byte formats under a WebTransport session over HTTP/3, from the bottom up:
 * variable-length integers, the frames built from them, the settings carried in a frame,
 * compressed header fields, and the prefixes of streams and datagrams. Most tests encode a value,
 * compare the bytes with known ones and decode them again. Others feed cut, repeated or oversized
 * input, which has to be refused.
 */
#include "net/h3_frames.hpp"

#include <gtest/gtest.h>

namespace vornhall::net::h3 {
namespace {

// Turns pairs of hex digits into bytes, "7bbd" into 0x7b 0xbd. The loop bound leaves out a lone
// last digit.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        out.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// The top two bits of the first byte give the length: 1, 2, 4 or 8 bytes. So 63 is the last value
// to fit one byte and 64 becomes 40 40. 15293 is 0x3bbd, and the two-byte mark 0x40 on its first
// byte makes it 7b bd.
TEST(H3Varint, EncodingsAndBoundaries) {
    struct Case {
        std::uint64_t value;
        std::string encoded;
    };
    // NOTE: the examples of RFC 9000, section A.1, plus each length's bounds.
    const std::vector<Case> cases = {
        {37, "25"},
        {15'293, "7bbd"},
        {494'878'333, "9d7f3e7d"},
        {151'288'809'941'952'652, "c2197c5eff14e88c"},
        {63, "3f"},
        {64, "4040"},
        {16'383, "7fff"},
        {16'384, "80004000"},
        {1'073'741'823, "bfffffff"},
        {1'073'741'824, "c000000040000000"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        put_varint(out, c.value);
        EXPECT_EQ(out, hex(c.encoded)) << c.value;
        std::optional<Varint> read = read_varint(out);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->value, c.value);
        EXPECT_EQ(read->size, out.size());
        // With its last byte missing, a number has to read as absent, not as a smaller value. For
        // the one-byte rows this is the empty input.
        EXPECT_FALSE(read_varint(std::span(out).first(out.size() - 1)).has_value());
    }
}

TEST(H3Frames, SplitAcrossReadsAndOversized) {
    std::vector<std::uint8_t> stream;
    put_frame(stream, frame_type::settings, our_settings());
    put_frame(stream, frame_type::headers, std::vector<std::uint8_t>{1, 2, 3});
    // The reader keeps the bytes of an unfinished frame between calls, so the same one has to be
    // used for the whole stream. Most calls here return no frame.
    FrameReader reader;
    std::vector<Frame> frames;
    for (const std::uint8_t byte : stream) {
        auto got = read_frames(reader, std::span(&byte, 1));
        ASSERT_TRUE(got.has_value());
        frames.insert(frames.end(), got->begin(), got->end());
    }
    ASSERT_EQ(frames.size(), 2U);
    EXPECT_EQ(frames[0].type, frame_type::settings);
    EXPECT_EQ(frames[1].payload, (std::vector<std::uint8_t>{1, 2, 3}));
    // After the last complete frame no bytes may be left waiting.
    EXPECT_TRUE(reader.pending.empty());

    std::vector<std::uint8_t> huge;
    put_varint(huge, frame_type::data);
    // Only the type and the length are sent. The frame has to be refused on its declared length,
    // before any payload is there to be stored.
    put_varint(huge, max_frame_payload + 1);
    FrameReader refusing;
    EXPECT_FALSE(read_frames(refusing, huge).has_value());
}

TEST(H3Settings, OursDeclareDatagramsAndWebTransport) {
    auto settings = parse_settings(our_settings());
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->at(setting::h3_datagram), 1U);
    EXPECT_EQ(settings->at(setting::enable_webtransport), 1U);
    EXPECT_EQ(settings->at(setting::enable_connect_protocol), 1U);
    EXPECT_EQ(settings->at(setting::qpack_max_table_capacity), 0U);
    EXPECT_TRUE(check_webtransport_support(*settings, true).has_value());

    // The session limit stands in for enable_webtransport here: either one is enough to show
    // support.
    std::map<std::uint64_t, std::uint64_t> draft7_only = {{setting::h3_datagram, 1},
                                                          {setting::webtransport_max_sessions, 4},
                                                          {setting::enable_connect_protocol, 1}};
    EXPECT_TRUE(check_webtransport_support(draft7_only, true).has_value());
    // The checks run in a fixed order: datagrams, WebTransport, extended CONNECT. These settings
    // lack extended CONNECT as well, but the first gap is the one reported.
    EXPECT_EQ(check_webtransport_support({{setting::enable_webtransport, 1}}, true).error(),
              "the server doesn't support HTTP datagrams");
    EXPECT_EQ(check_webtransport_support({{setting::h3_datagram, 1}}, true).error(),
              "the server doesn't support WebTransport");
    EXPECT_EQ(check_webtransport_support(
                  {{setting::h3_datagram, 1}, {setting::enable_webtransport, 1}}, true)
                  .error(),
              "the server doesn't support extended CONNECT");

    // The same identifier twice is refused even though both values agree.
    std::vector<std::uint8_t> repeated;
    for (int i = 0; i < 2; ++i) {
        put_varint(repeated, setting::h3_datagram);
        put_varint(repeated, 1);
    }
    EXPECT_FALSE(parse_settings(repeated).has_value());
    // A single byte is an identifier with no value after it.
    EXPECT_FALSE(parse_settings(std::vector<std::uint8_t>{0x33}).has_value());
}

TEST(Qpack, HuffmanMatchesTheKnownExamples) {
    // NOTE: examples of RFC 7541, sections C.4.1 to C.4.3.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"www.example.com", "f1e3c2e5f23a6ba0ab90f4ff"},
        {"no-cache", "a8eb10649cbf"},
        {"custom-value", "25a849e95bb8e8b4bf"},
    };
    for (const auto& [text, coded] : cases) {
        EXPECT_EQ(huffman_encode(text), hex(coded)) << text;
        EXPECT_EQ(huffman_decode(hex(coded)), text);
    }
    // Covers the codes of all 256 byte values, many of which the examples above never use.
    std::string every_byte;
    for (int c = 0; c < 256; ++c) {
        every_byte.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(huffman_decode(huffman_encode(every_byte)), every_byte);
    // Padding longer than 7 bits, padding not made of ones, and the end-of-string code.
    EXPECT_FALSE(huffman_decode(hex("f1e3c2e5f23a6ba0ab90f4ffff")).has_value());
    // The last byte goes from ff to fe, so only the final padding bit differs from the valid
    // example.
    EXPECT_FALSE(huffman_decode(hex("f1e3c2e5f23a6ba0ab90f4fe")).has_value());
    EXPECT_FALSE(huffman_decode(hex("ffffffff")).has_value());
}

TEST(Qpack, FieldSectionsWithoutADynamicTable) {
    const std::vector<HeaderField> fields = {
        {":method", "CONNECT"}, {":scheme", "https"},       {":protocol", "webtransport"},
        {":authority", "h:1"},  {":path", "/wt?x=1"},       {":status", "200"},
        {"server", "test"},     {"x-custom", "some value"}, {"content-type", "text/plain"},
    };
    for (const bool huffman : {false, true}) {
        const std::vector<std::uint8_t> section = encode_field_section(fields, huffman);
        // A section starts with the required insert count and the base; both are zero because no
        // dynamic table is used.
        EXPECT_EQ(section[0], 0);
        EXPECT_EQ(section[1], 0);
        auto decoded = decode_field_section(section);
        ASSERT_TRUE(decoded.has_value()) << decoded.error();
        EXPECT_EQ(*decoded, fields);
    }
    // ":method CONNECT" is static entry 15: one indexed byte.
    EXPECT_EQ(encode_field_section(std::vector<HeaderField>{{":method", "CONNECT"}}),
              (std::vector<std::uint8_t>{0x00, 0x00, 0xcf}));

    struct Bad {
        std::string name;
        std::vector<std::uint8_t> section;
    };
    // The first five rows are refused for what they refer to, the last two for ending early. 0xff
    // 0x30 is an index too large for its six bits: 63 + 48 = 111, past the static table's last
    // entry, 98. The cut literal announces a value of 5 bytes and brings one.
    const std::vector<Bad> bad = {
        {"required insert count", {0x01, 0x00, 0xd9}},
        {"dynamic indexed", {0x00, 0x00, 0x80}},
        {"dynamic name reference", {0x00, 0x00, 0x40, 0x00}},
        {"post-base index", {0x00, 0x00, 0x10}},
        {"static index out of range", {0x00, 0x00, 0xff, 0x30}},
        {"cut literal", {0x00, 0x00, 0x5f, 0x1d, 0x05, 'a'}},
        {"cut prefix", {0x00}},
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(decode_field_section(b.section).has_value()) << b.name;
    }
}

// 0x40 0x41 is the number 0x41 written in two bytes, as it is above 63; the session's stream id
// follows it.
TEST(WebTransportFraming, StreamHeaderAndDatagramPrefix) {
    EXPECT_EQ(webtransport_stream_header(0), (std::vector<std::uint8_t>{0x40, 0x41, 0x00}));
    EXPECT_EQ(webtransport_stream_header(4), (std::vector<std::uint8_t>{0x40, 0x41, 0x04}));
    const std::vector<std::uint8_t> payload = {9, 8};
    // The prefix is the stream id divided by four: 400 gives 100, which needs two bytes, 0x40 and
    // 100. Stream 404 would be 101, so the same datagram is refused for it below.
    const std::vector<std::uint8_t> datagram = prefix_datagram(400, payload);
    EXPECT_EQ(datagram, (std::vector<std::uint8_t>{0x40, 100, 9, 8}));
    auto back = datagram_payload(400, datagram);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(back->begin(), back->end()), payload);
    EXPECT_FALSE(datagram_payload(404, datagram).has_value());
    EXPECT_FALSE(datagram_payload(0, std::vector<std::uint8_t>{}).has_value());
    // A prefix with nothing after it is a valid empty payload, whereas a datagram without even the
    // prefix is refused.
    auto empty = datagram_payload(0, std::vector<std::uint8_t>{0});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace vornhall::net::h3
