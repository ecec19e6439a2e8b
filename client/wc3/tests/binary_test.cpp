/*
 * Pins the compact binary layout down by comparing hand-written payload bytes with what the
 * decoder and encoder make of them. Small records each expose one member through a wire_fields
 * overload, so a payload holds just that member's lengths and columns. Golden vectors go through
 * expect_golden in both directions, while the other tests look at single rules: header choice,
 * long lengths, damaged payloads, base-3 limits and repeated map keys. Failure cases name their
 * target type by number, which decodes turns into a decode_payload call.
 */
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/wc3/format/binary_read.hpp"
#include "client/wc3/format/binary_write.hpp"
#include "client/wc3/format/model_layout.hpp"

namespace vornhall::wc3 {

// Small records whose payload is exactly one column (or a few), to pin the layout down.
struct TenU32 {
    std::array<std::uint32_t, 10> values{};
    bool operator==(const TenU32&) const = default;
};
struct U16List {
    std::vector<std::uint16_t> values;
    bool operator==(const U16List&) const = default;
};
struct OneText {
    std::string text;
    bool operator==(const OneText&) const = default;
};
// Presence is written first as a bit mask, and only the values that are present follow as a 32-bit
// column.
struct ThreeOptionals {
    std::array<std::optional<std::uint32_t>, 3> values{};
    bool operator==(const ThreeOptionals&) const = default;
};
struct TwoFloats {
    std::array<float, 2> values{};
    bool operator==(const TwoFloats&) const = default;
};
struct SevenTernary {
    std::array<HeadOrTail, 7> values{};
    bool operator==(const SevenTernary&) const = default;
};
struct Bytes {
    std::vector<std::uint8_t> values;
    bool operator==(const Bytes&) const = default;
};
struct TextMap {
    std::map<std::string, std::uint32_t> map;
    bool operator==(const TextMap&) const = default;
};
// Its payload can be read back as a TextMap, but a vector can hold the same key twice and in any
// order, which a std::map cannot.
struct TextPairs {
    std::vector<std::pair<std::string, std::uint32_t>> entries;
};
struct Sources {
    std::vector<TextureSource> sources;
};

// The type_identity parameter selects the overload by record type, so no record object is needed.
// The tuple holds pointers to the members that go on the wire.
constexpr auto wire_fields(std::type_identity<TenU32>) {
    return std::tuple{&TenU32::values};
}
constexpr auto wire_fields(std::type_identity<U16List>) {
    return std::tuple{&U16List::values};
}
constexpr auto wire_fields(std::type_identity<OneText>) {
    return std::tuple{&OneText::text};
}
constexpr auto wire_fields(std::type_identity<ThreeOptionals>) {
    return std::tuple{&ThreeOptionals::values};
}
constexpr auto wire_fields(std::type_identity<TwoFloats>) {
    return std::tuple{&TwoFloats::values};
}
constexpr auto wire_fields(std::type_identity<SevenTernary>) {
    return std::tuple{&SevenTernary::values};
}
constexpr auto wire_fields(std::type_identity<Bytes>) {
    return std::tuple{&Bytes::values};
}
constexpr auto wire_fields(std::type_identity<TextMap>) {
    return std::tuple{&TextMap::map};
}
constexpr auto wire_fields(std::type_identity<TextPairs>) {
    return std::tuple{&TextPairs::entries};
}
constexpr auto wire_fields(std::type_identity<Sources>) {
    return std::tuple{&Sources::sources};
}

namespace {

using ByteList = std::vector<std::uint8_t>;

/// Decodes `payload` as T, expects `expected`, and expects the encoder to give `payload` back.
template <class T>
void expect_golden(const ByteList& payload, const T& expected) {
    const auto decoded = decode_payload<T>(payload);
    // Stops here before the empty optional is dereferenced. ASSERT returns from this helper only,
    // so the calling test still goes on to its next vector.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, expected);
    // The bytes are compared with the literal payload because a plain round trip would still pass
    // if both directions changed their layout together.
    EXPECT_EQ(encode_payload(expected), payload);
}

TEST(CompactBinary, GoldenVectorsDecodeAndEncodeByteForByte) {
    TenU32 ten;
    for (std::uint32_t i = 0; i < 10; ++i) {
        ten.values[i] = 1000 + i;
    }
    // Header 03 is followed by the minimum 1000 (0x3E8, low byte first), then a byte column of the
    // differences 0 to 9. That column's own header 02 packs two values into a byte, low half
    // first, so 0x10 holds 0 and 1.
    expect_golden(ByteList{0x03, 0xE8, 0x03, 0x00, 0x00, 0x02, 0x10, 0x32, 0x54, 0x76, 0x98}, ten);

    // A length of 300 does not fit the one-byte form: FF announces a 64-bit column, whose header
    // 04 leaves two bytes, 2C 01. The values then nest: 02 turns the 16-bit column into a byte
    // column, and 09 gives a minimum of 7 followed by one bit per value.
    ByteList sevens{0xFF, 0x04, 0x2C, 0x01, 0x02, 0x09, 0x07};
    // 300 difference bits take 37.5 bytes, rounded up to 38. They are zero because each value
    // equals the minimum.
    sevens.resize(sevens.size() + 38, 0x00);
    expect_golden(sevens, U16List{std::vector<std::uint16_t>(300, 7)});

    expect_golden(ByteList{0x03, 'a', 'b', 'c'}, OneText{"abc"});
    // Mask 02 has only bit 1 set, so one value follows. Header 04 narrows the 32-bit column to
    // bytes, and a single byte needs no further header.
    expect_golden(ByteList{0x02, 0x04, 0x05}, ThreeOptionals{{std::nullopt, 5U, std::nullopt}});
    // 1.0 is 3F800000 and -2.0 is C0000000. The low three bytes of each float come first, low byte
    // first, and the two top bytes 3F and C0 are gathered at the end.
    expect_golden(ByteList{0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x3F, 0xC0},
                  TwoFloats{{1.0F, -2.0F}});
    using H = HeadOrTail;
    // Five base-3 digits share a byte, the first value in the lowest digit: 0 + 1*3 + 2*9 + 2*27 +
    // 1*81 = 156 = 0x9C. The last two values are Head, digit 0, and fill the second byte.
    expect_golden(ByteList{0x9C, 0x00},
                  SevenTernary{{H::Head, H::Tail, H::Both, H::Both, H::Tail, H::Head, H::Head}});
    // An empty list is its zero length alone; no column header follows.
    expect_golden(ByteList{0x00}, Bytes{});
}

TEST(CompactBinary, SmallColumnsHaveNoHeader) {
    // A 16-bit column of one value is two plain bytes; a 32-bit column of one value has a header.
    EXPECT_EQ(encode_payload(U16List{{0x1234}}), (ByteList{0x01, 0x34, 0x12}));
    // Header 02 narrows the value to a 16-bit column, which for a single value is the two plain
    // bytes.
    EXPECT_EQ(encode_payload(std::array<std::uint32_t, 1>{0x1234}), (ByteList{0x02, 0x34, 0x12}));
    // Mask 07 marks three values present. Header 06 of the nested byte column packs two bits per
    // value: 1 + 2*4 + 3*16 = 0x39.
    EXPECT_EQ(encode_payload(ThreeOptionals{{1U, 2U, 3U}}), (ByteList{0x07, 0x04, 0x06, 0x39}));
    // Byte columns of 1 or 2 values are plain; with 3 values there is always a header.
    EXPECT_EQ(encode_payload(Bytes{{9, 9}}), (ByteList{0x02, 0x09, 0x09}));
    // Header 0A packs one bit per value with no minimum; bits 0 and 2 give 0x05.
    EXPECT_EQ(encode_payload(Bytes{{1, 0, 1}}), (ByteList{0x03, 0x0A, 0x05}));
}

TEST(CompactBinary, LongTextsUseTheLongLengthColumn) {
    const std::string long_text(300, 'x');
    const ByteList payload = encode_payload(OneText{long_text});
    // The slice below reads four bytes, so a shorter payload must stop the test first.
    ASSERT_GE(payload.size(), 4U);
    EXPECT_EQ((ByteList{payload.begin(), payload.begin() + 4}), (ByteList{0xFF, 0x04, 0x2C, 0x01}));
    EXPECT_EQ(decode_payload<OneText>(payload)->text, long_text);
}

struct FailureCase {
    const char* name;
    ByteList payload;
    int record;  // which record type to read: see `decodes`
};

// The record type is a template argument and so cannot be stored in the table; this switch maps
// the number to it. The fixed-size arrays carry no length, so their payload starts directly with
// the column header or the plain values.
bool decodes(const FailureCase& c) {
    switch (c.record) {
        case 0:
            return decode_payload<OneText>(c.payload).has_value();
        case 1:
            return decode_payload<std::array<std::uint8_t, 3>>(c.payload).has_value();
        case 2:
            return decode_payload<std::array<std::uint16_t, 2>>(c.payload).has_value();
        case 3:
            return decode_payload<std::array<std::uint32_t, 1>>(c.payload).has_value();
        case 4:
            return decode_payload<std::array<std::uint64_t, 1>>(c.payload).has_value();
        case 5:
            return decode_payload<std::array<EmitterFilterMode, 1>>(c.payload).has_value();
        case 6:
            return decode_payload<std::array<FilterMode, 1>>(c.payload).has_value();
        case 7:
            return decode_payload<std::array<NodeKind, 1>>(c.payload).has_value();
        case 8:
            return decode_payload<std::array<std::string, 2>>(c.payload).has_value();
        case 9:
            return decode_payload<Bytes>(c.payload).has_value();
        case 10:
            return decode_payload<std::array<std::vector<std::uint8_t>, 2>>(c.payload).has_value();
        default:
            return decode_payload<std::array<std::uint8_t, 1>>(c.payload).has_value();
    }
}

}  // namespace

namespace {

TEST(CompactBinary, FailureTable) {
    const auto u64 = [](std::uint64_t v) {
        ByteList out;
        binary::append_le(v, 8, out);
        return out;
    };
    const auto cat = [](std::initializer_list<ByteList> parts) {
        ByteList out;
        for (const ByteList& part : parts) {
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    };
    // Each payload breaks one rule. The two-text cases begin with two length bytes: in 01 01 C3 A9
    // the boundary splits a two-byte character, although the joined text is valid. In C3 28 the
    // second byte is no continuation byte, and ED A0 80 would encode U+D800. The overflow case
    // adds 2^63 twice, which wraps to 0 in 64 bits, so a sum without an overflow check would look
    // harmless.
    const std::vector<FailureCase> cases{
        {"empty payload", {}, 0},
        {"text shorter than its length", {0x03, 'a', 'b'}, 0},
        {"one byte left over", {0x03, 'a', 'b', 'c', 0x00}, 0},
        {"byte column header 11", {0x0B, 0x00, 0x00}, 1},
        {"byte column minimum missing", {0x09}, 1},
        {"16-bit column header 3", {0x03, 0x00, 0x00, 0x00, 0x00}, 2},
        {"32-bit column header 5", {0x05, 0x00, 0x00, 0x00, 0x00}, 3},
        {"64-bit column header 7", cat({{0x07}, u64(0)}), 4},
        {"32-bit column minimum cut short", {0x01, 0x00, 0x00}, 3},
        {"5-variant enum holding 5", {0x05}, 5},
        {"7-variant enum holding 7", {0x07}, 6},
        {"9-variant enum holding 9", {0x09}, 7},
        {"text boundary inside a character", {0x01, 0x01, 0xC3, 0xA9}, 8},
        {"invalid UTF-8", {0x02, 0x00, 0xC3, 0x28}, 8},
        {"surrogate in UTF-8", {0x03, 0x00, 0xED, 0xA0, 0x80}, 8},
        {"length total above 2^51 - 2", cat({{0xFF, 0x00}, u64((std::uint64_t{1} << 51) - 1)}), 9},
        {"length total overflows",
         cat({{0xFF, 0xFF, 0x00}, u64(std::uint64_t{1} << 63), u64(std::uint64_t{1} << 63)}), 10},
        {"list longer than its bytes", cat({{0xFF, 0x00}, u64(1000)}), 9},
    };
    for (const FailureCase& c : cases) {
        EXPECT_FALSE(decodes(c)) << c.name;
    }
    // Sanity: the neighbours of the failing headers are accepted.
    EXPECT_TRUE(decodes({"byte column header 10", {0x0A, 0x05}, 1}));
    // Two values behind header 02 form a byte column of two, which is plain, so 01 02 are the
    // values themselves.
    EXPECT_TRUE(decodes({"16-bit column header 2", {0x02, 0x01, 0x02}, 2}));
    EXPECT_TRUE(decodes({"32-bit column header 4", {0x04, 0x01}, 3}));
    EXPECT_TRUE(decodes({"64-bit column header 6", {0x06, 0x01}, 4}));
    EXPECT_TRUE(decodes({"9-variant enum holding 8", {0x08}, 7}));
    EXPECT_TRUE(decodes({"texts split between characters", {0x02, 0x01, 0xC3, 0xA9, 'a'}, 8}));
}

TEST(CompactBinary, Base3ColumnsWithPayloadsRefuseBytesAbove242WhenLong) {
    // 499 and 500 are 0x01F3 and 0x01F4, so both lengths take two bytes and index 4 is the first
    // variant byte in both payloads.
    for (const std::size_t count : {499U, 500U}) {
        ByteList payload =
            encode_payload(Sources{std::vector<TextureSource>(count, texture_source::Path{})});
        // The length column is FF, 04 and two bytes; the variant column follows.
        ASSERT_EQ(payload[0], 0xFF);
        // Five base-3 digits reach at most 3^5 - 1 = 242, so 243 has no proper five-digit reading.
        // The decoder takes it at 499 entries and refuses it at 500.
        payload[4] = 243;
        const auto decoded = decode_payload<Sources>(payload);
        EXPECT_EQ(decoded.has_value(), count == 499) << count;
    }
    // A base-3 enum without payloads reads such a byte digit by digit at any length.
    std::array<HeadOrTail, 5> five{};
    // 243 is 3^5, whose five lowest base-3 digits are all 0, so it reads as five Head values, the
    // same as the value-initialised array.
    ByteList unit{243};
    const auto unit_decoded = decode_payload<std::array<HeadOrTail, 5>>(unit);
    ASSERT_TRUE(unit_decoded.has_value());
    EXPECT_EQ(*unit_decoded, five);
}

TEST(CompactBinary, MapKeepsTheLaterOfTwoEqualKeysInByteOrder) {
    const ByteList payload =
        encode_payload(TextPairs{{{"b", 1}, {"a", 2}, {"b", 3}, {"\xC3\xA9", 4}, {"B", 5}}});
    const auto decoded = decode_payload<TextMap>(payload);
    ASSERT_TRUE(decoded.has_value());
    const std::vector<std::pair<std::string, std::uint32_t>> entries(decoded->map.begin(),
                                                                     decoded->map.end());
    // std::string compares chars as unsigned bytes, so "B" (0x42) sorts before "a" (0x61), and the
    // key starting with 0xC3 comes last.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, std::uint32_t>>{
                           {"B", 5}, {"a", 2}, {"b", 3}, {"\xC3\xA9", 4}}));
}

}  // namespace
}  // namespace vornhall::wc3
