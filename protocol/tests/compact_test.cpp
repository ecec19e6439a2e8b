/*
 * Pins the exact bytes of the compact encoding and which byte strings its decoder accepts. The
 * column tests go through `expect_column`, which encodes an array, compares the bytes with a hex
 * string, decodes them and compares the values with `wire_equal`. The decoding tests start from
 * handwritten bytes instead, so they can reach inputs the encoder does not produce. The small
 * local types describe their fields through `wire_fields`, and the tests share no state.
 */
#include "protocol/compact.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using test::hex;
using test::unhex;

struct Idle {};
struct Walk {
    std::uint8_t speed = 0;
};
constexpr auto wire_fields(std::type_identity<Walk>) {
    return std::tuple{&Walk::speed};
}
struct Run {};

struct Example {
    std::uint16_t id = 0;
    std::string name;
    std::vector<std::uint8_t> hits;
    std::variant<Idle, Walk, Run> mode;
    std::optional<std::uint32_t> extra;
    bool ok = false;
};
constexpr auto wire_fields(std::type_identity<Example>) {
    return std::tuple{&Example::id,   &Example::name,  &Example::hits,
                      &Example::mode, &Example::extra, &Example::ok};
}

TEST(CompactEncoding, WorkedRecordIsThirteenBytes) {
    const Example value{300, "abc", {1, 2, 3, 0}, Walk{5}, std::nullopt, true};
    const auto bytes = encode_compact(value);
    // Field by field: 300 is 2C 01, the name is length 03 plus its text, and the hits are length
    // 04 plus 06 39. 39 holds four 2-bit values, lowest first: 1 + 4*2 + 16*3 + 64*0 = 57. Then
    // come tag 01 and speed 05 for `Walk`, 00 for the absent option and 01 for `ok`.
    EXPECT_EQ(hex(bytes), "2C 01 03 61 62 63 04 06 39 01 05 00 01");
    const auto decoded = decode_compact<Example>(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(wire_equal(*decoded, value));
}

// Each row is one column alone: a fixed array of N values owns exactly one column of N entries.
template <class T, std::size_t N>
void expect_column(const std::array<T, N>& values, std::string_view expected) {
    const auto bytes = encode_compact(values);
    EXPECT_EQ(hex(bytes), expected);
    const auto decoded = decode_compact<std::array<T, N>>(bytes);
    ASSERT_TRUE(decoded.has_value()) << expected;
    EXPECT_TRUE(wire_equal(*decoded, values)) << expected;
}

TEST(CompactEncoding, ColumnExamples) {
    // Header 03 stores the minimum, 1000, in four bytes, and the offsets follow as a column of
    // their own with header 04. Offsets 0 1 3 2 0 5 go three per byte in base 6: 0 + 6*1 + 36*3 =
    // 0x72 and 2 + 6*0 + 36*5 = 0xB6.
    expect_column(std::array<std::uint32_t, 6>{1000, 1001, 1003, 1002, 1000, 1005},
                  "03 E8 03 00 00 04 72 B6");
    expect_column(std::array<std::uint64_t, 1>{5}, "06 05");
    expect_column(std::array<std::uint64_t, 1>{70000}, "02 70 11 01 00");
    expect_column(std::array<std::int16_t, 1>{-3}, "FD FF");
    expect_column(std::array<std::uint16_t, 2>{300, 301}, "00 2C 01 2D 01");
    expect_column(std::array<std::int16_t, 6>{-3, -1, 0, 2, 1, -2}, "01 FD FF 04 78 41");
    expect_column(std::array<std::int8_t, 2>{-1, 1}, "FF 01");
    expect_column(std::array<std::int8_t, 3>{-127, 0, 127}, "00 81 00 7F");
    expect_column(std::array<bool, 9>{true, false, true, true, false, false, false, false, true},
                  "0D 01");
}

TEST(CompactEncoding, RecordingColumnExamples) {
    expect_column(std::array<std::uint8_t, 3>{1, 0, 1}, "0A 05");
    expect_column(std::array<std::uint8_t, 2>{1, 0}, "01 00");
    expect_column(std::array<std::uint32_t, 6>{1000, 1001, 1002, 1003, 1004, 1005},
                  "03 E8 03 00 00 04 4E CF");
    // Offset form would take 8 bytes here, but five values are one too few for it, so each is
    // written in two bytes after header 02.
    expect_column(std::array<std::uint32_t, 5>{1000, 1001, 1002, 1003, 1004},
                  "02 E8 03 E9 03 EA 03 EB 03 EC 03");
    // Floats are split: the three low bytes of each value come first, 00 00 80 and 00 00 00, then
    // the top bytes 3F and C0 together.
    expect_column(std::array<float, 2>{1.0F, -2.0F}, "00 00 80 00 00 00 3F C0");
}

TEST(CompactEncoding, LengthsColumnSplitsAt255) {
    const std::array<std::string, 2> texts{"abc", std::string(300, 'x')};
    const auto bytes = encode_compact(texts);
    EXPECT_EQ(hex(std::span(bytes).first(5)), "03 FF 04 2C 01");
    EXPECT_EQ(bytes.size(), 5u + 303u);
    EXPECT_TRUE((decode_compact<std::array<std::string, 2>>(bytes).has_value()));

    // A length below 255 is its own byte. From 255 on, that byte is FF and the full length, not
    // the excess, follows with a header as in a 64-bit column: 06 for one byte, 04 for two.
    const std::array<std::pair<std::size_t, std::string_view>, 3> cases{{
        {254, "FE"}, {255, "FF 06 FF"}, {256, "FF 04 00 01"}}};
    for (const auto& [length, head] : cases) {
        const std::array<std::string, 1> one{std::string(length, 'a')};
        const auto encoded = encode_compact(one);
        const std::size_t head_size = encoded.size() - length;
        EXPECT_EQ(hex(std::span(encoded).first(head_size)), head) << length;
        const auto decoded = decode_compact<std::array<std::string, 1>>(encoded);
        ASSERT_TRUE(decoded.has_value()) << length;
        EXPECT_EQ((*decoded)[0].size(), length);
    }
}

TEST(CompactEncoding, RawRuleAndOffsetThreshold) {
    // NOTE: three bytes get a header, offset form needs six values even where it is narrower.
    expect_column(std::array<std::uint8_t, 3>{200, 201, 202}, "00 C8 C9 CA");
    expect_column(std::array<std::uint8_t, 6>{200, 201, 202, 200, 201, 203}, "05 C8 24 0D");
    expect_column(std::array<std::uint32_t, 1>{7}, "04 07");
    expect_column(std::array<std::int16_t, 6>{-300, -301, -302, -303, -304, -305},
                  "01 CF FE 04 89 08");
    expect_column(std::array<std::uint64_t, 1>{std::numeric_limits<std::uint64_t>::max()},
                  "00 FF FF FF FF FF FF FF FF");
}

TEST(CompactEncoding, ManyVariantsTakeOneByteEachAndSevenTakeTwoPerByte) {
    using Wide = std::array<Choice<17>, 3>;
    expect_column(Wide{Choice<17>{16}, Choice<17>{0}, Choice<17>{9}}, "10 00 09");
    using Seven = std::array<Choice<7>, 3>;
    expect_column(Seven{Choice<7>{6}, Choice<7>{1}, Choice<7>{3}}, "16 03");
}

TEST(CompactEncoding, EmptyOptionalsAndSequencesStillWriteFlagsAndLengths) {
    const std::array<std::optional<std::vector<std::uint16_t>>, 2> value{
        std::vector<std::uint16_t>{}, std::nullopt};
    // 01 holds the two presence bits, 1 then 0. 00 is the single length, since an absent vector
    // writes none.
    EXPECT_EQ(hex(encode_compact(value)), "01 00");
}

}  // namespace
}  // namespace vornhall::protocol

namespace vornhall::protocol {
namespace {

TEST(CompactDecoding, PackedTagDigitsAreCheckedOneByOne) {
    // Five variants pack three tags per byte in base 6: digit 5 exists in the packing only.
    using Three = std::array<Choice<5>, 3>;
    const auto valid = decode_compact<Three>(test::unhex("94"));  // 4 + 6*0 + 36*4
    ASSERT_TRUE(valid.has_value());
    EXPECT_EQ((*valid)[0].value, 4);
    EXPECT_EQ((*valid)[2].value, 4);
    EXPECT_FALSE(decode_compact<Three>(test::unhex("B2")).has_value());  // 4 + 6*5 + 36*4
    // A filler digit of a partial byte is a tag too.
    using Two = std::array<Choice<5>, 2>;
    EXPECT_TRUE(decode_compact<Two>(test::unhex("0A")).has_value());   // 4 + 6*1, filler 0
    // 0xCA is 202 = 4 + 6*3 + 36*5: both real tags are in range, and only the unused third digit
    // is not.
    EXPECT_FALSE(decode_compact<Two>(test::unhex("CA")).has_value());  // filler digit 5
    // Base 3 can only express digits below 3, whatever the byte.
    EXPECT_TRUE((decode_compact<std::array<Choice<3>, 5>>(test::unhex("FF")).has_value()));
    // Seven variants pack two per byte in nibbles; 7 to 15 are refused.
    EXPECT_TRUE((decode_compact<std::array<Choice<7>, 2>>(test::unhex("66")).has_value()));
    EXPECT_FALSE((decode_compact<std::array<Choice<7>, 2>>(test::unhex("76")).has_value()));
    EXPECT_FALSE((decode_compact<std::array<Choice<7>, 2>>(test::unhex("67")).has_value()));
}

TEST(CompactDecoding, HeadersOutsideTheirTables) {
    // The allowed headers depend on the element width: 03 is refused for 16-bit values but is the
    // offset form for 32-bit ones.
    EXPECT_FALSE((decode_compact<std::array<std::uint8_t, 3>>(test::unhex("0B 00")).has_value()));
    EXPECT_FALSE(
        (decode_compact<std::array<std::uint16_t, 2>>(test::unhex("03 00 00")).has_value()));
    EXPECT_FALSE((decode_compact<std::array<std::uint32_t, 1>>(test::unhex("05 00")).has_value()));
    EXPECT_FALSE((decode_compact<std::array<std::uint64_t, 1>>(test::unhex("07 00")).has_value()));
    // Offset form with fewer than six values is never written but reads fine.
    const auto offset = decode_compact<std::array<std::uint16_t, 2>>(test::unhex("01 10 00 01 02"));
    // Minimum 16 plus offsets 1 and 2 gives 17 and 18. The offsets take two bytes in all, so they
    // carry no header.
    ASSERT_TRUE(offset.has_value());
    EXPECT_EQ((*offset)[0], 17);
    EXPECT_EQ((*offset)[1], 18);
}

}  // namespace
}  // namespace vornhall::protocol
