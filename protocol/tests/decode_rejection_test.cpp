// Hostile and broken input: every row is refused (or, for its valid twin, accepted) without
// reading past the input or allocating what the input cannot back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/server_messages.hpp"
#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using test::unhex;

struct Row {
    std::string_view what;
    std::string_view bytes;
    bool valid = false;
};

// Some rows come in pairs that differ in one byte, which ties the refusal to that byte: event kind
// 1A, 26, passes and 1B, 27, does not. Text is checked one string at a time: C3 A9 is one
// character, but lengths 01 01 cut it in two. In the overflow row both lengths are 2^63, and their
// 64-bit sum wraps to 0, so a check on the wrapped sum alone would miss it.
constexpr Row server_message_rows[] = {
    {"empty frame", "", false},
    {"unknown kind 32", "20", false},
    {"unknown kind 255", "FF", false},
    {"kind without payload followed by a byte", "02 00", false},
    {"text cut short", "00 03 61 62", false},
    {"text whole", "00 03 61 62 63 00", true},
    {"flag column missing", "00 03 61 62 63", false},
    {"trailing byte", "00 03 61 62 63 00 00", false},
    {"32-bit header 5", "08 05 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
    {"32-bit header 4 with a queued array", "08 04 07 02 0A 00", true},
    {"64-bit header 7", "0E 00 07 00", false},
    {"64-bit offset minimum cut short", "0E 00 01 00 00 00", false},
    {"byte packing header 11", "06 03 0B 00 00 00", false},
    {"byte packing header 10", "06 03 0A 00 00 00", true},
    {"chat channel 9 of 10", "03 09 00 00 00 00 00", true},
    {"chat channel 10 of 10", "03 0A 00 00 00 00 00", false},
    {"chat channel filler nibble out of range", "03 F9 00 00 00 00 00", false},
    {"event kind 26 of 27", "13 06 00 01 1A 06 00", true},
    {"event kind 27 of 27", "13 06 00 01 1B 06 00", false},
    {"presence 4 of 5", "09 01 06 00 00 01 04", true},
    {"presence 5 of 5 (three per byte)", "09 01 06 00 00 01 05", false},
    {"refusal 10 of 11", "11 0A", true},
    {"refusal 11 of 11", "11 0B", false},
    {"queue refusal 9 of 9", "10 09", false},
    {"interrupt kind 7 of 7", "13 06 00 01 07 00 00 00 00 07", false},
    {"interrupt kind 3 with its unit", "13 06 00 01 07 00 00 00 00 03 05 00", true},
    {"text with a lone continuation byte", "00 02 C3 28 00", false},
    {"text with two-byte character", "00 02 C3 A9 00", true},
    {"text with an overlong form", "00 02 C0 AF 00", false},
    {"text with a surrogate", "00 03 ED A0 80 00", false},
    {"text past U+10FFFF", "00 04 F4 90 80 80 00", false},
    {"text boundary inside a character", "0C 01 00 02 01 01 C3 A9", false},
    {"two one-byte texts", "0C 01 00 02 01 01 61 62", true},
    {"list length 65535 without elements", "09 FF 04 FF FF", false},
    {"list length past 2^51", "09 FF 00 FF FF FF FF FF FF FF FF", false},
    {"lengths whose total overflows 64 bits",
     "0C 01 00 02 FF FF 00 00 00 00 00 00 00 00 80 00 00 00 00 00 00 00 80", false},
    {"lengths large-part header 7", "09 FF 07 00", false},
};

TEST(DecodeRejection, ServerMessageTable) {
    for (const Row& row : server_message_rows) {
        const auto bytes = unhex(row.bytes);
        const auto decoded = decode_server_message(bytes);
        EXPECT_EQ(decoded.has_value(), row.valid) << row.what;
        if (!decoded) {
            // Only Malformed fits this table; an input over the size limit reports TooLong and
            // needs a test of its own.
            EXPECT_EQ(decoded.error().kind, MessageError::Kind::Malformed) << row.what;
        } else {
            // An accepted row must also be exactly what the encoder writes, so a readable but
            // unusual form, such as an offset column with two values, cannot be added here as
            // valid.
            EXPECT_EQ(encode_server_message(*decoded), bytes) << row.what;
        }
    }
}

TEST(DecodeRejection, ServerDatagramTable) {
    const Row rows[] = {
        {"pong", "01 04 09 06 01 06 02 00 00 80 3F 04 05", true},
        {"pong cut short", "01 04 09 06 01 06 02 00 00 80", false},
        {"datagram kind 2", "02", false},
        {"empty delta", "00 06 00 00 00 00 00 00 00 00 00 00 00 00", true},
        {"delta with trailing byte", "00 06 00 00 00 00 00 00 00 00 00 00 00 00 00", false},
    };
    for (const Row& row : rows) {
        const auto decoded = decode_server_datagram(unhex(row.bytes));
        EXPECT_EQ(decoded.has_value(), row.valid) << row.what;
    }
}

TEST(DecodeRejection, MapTagEightOfEightIsRefused) {
    server::EnterWorld enter;
    enter.map.value = 7;
    auto bytes = encode_server_message(enter);
    // Byte 0 is the message kind and byte 1 the map tag. This check keeps the edit below from
    // silently hitting another field if the layout changes.
    ASSERT_EQ(bytes[1], 0x07);
    EXPECT_TRUE(decode_server_message(bytes).has_value());
    // The rest of the frame stays as encoded, so the tag is the one cause of the refusal.
    bytes[1] = 0x08;
    EXPECT_FALSE(decode_server_message(bytes).has_value());
}

/// A Welcome whose whole frame is `size` bytes (tag, FF 04 and a 2-byte length, name, flag).
std::vector<std::uint8_t> welcome_of_size(std::size_t size) {
    server::Welcome welcome;
    // The 6 bytes around the name are 1 + 2 + 2 + 1. This holds for names of 256 to 65535 bytes,
    // whose length takes header 04; a `size` below 6 would wrap around.
    welcome.name.assign(size - 6, 'n');
    auto bytes = encode_server_message(welcome);
    // `ASSERT_EQ` works only in functions returning void, so a mismatch is recorded here and the
    // bytes are still returned.
    EXPECT_EQ(bytes.size(), size);
    return bytes;
}

TEST(DecodeRejection, FrameSizeLimit) {
    const auto largest = welcome_of_size(65536);
    EXPECT_TRUE(decode_server_message(largest).has_value());

    // The encoder does not enforce the limit, so it can supply a frame one byte over; the refusal
    // comes from decoding.
    const auto too_large = welcome_of_size(65537);
    const auto refused = decode_server_message(too_large);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, MessageError::Kind::TooLong);
    EXPECT_EQ(refused.error().size, 65537u);
    EXPECT_EQ(message_error_text(refused.error()),
              "message of 65537 bytes exceeds the 65536-byte limit");

    const std::vector<std::uint8_t> huge_datagram(70000, 0);
    // This does not pin the datagram limit itself, only that 70000 bytes are over it and that the
    // error is TooLong rather than Malformed.
    const auto datagram = decode_server_datagram(huge_datagram);
    ASSERT_FALSE(datagram.has_value());
    EXPECT_EQ(datagram.error().kind, MessageError::Kind::TooLong);
}

TEST(DecodeRejection, MalformedText) {
    const auto refused = decode_server_message(unhex("20"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(message_error_text(refused.error()),
              "malformed message: the bytes are not a valid compact encoding");
}

TEST(DecodeRejection, NothingSurvivesAFailure) {
    // NOTE: a failure after a long valid prefix must still yield only the error.
    server::Friends friends;
    friends.friends.resize(1000);
    auto bytes = encode_server_message(friends);
    bytes.push_back(1);
    EXPECT_FALSE(decode_server_message(bytes).has_value());
    // Taking the extra byte off again shows that the 1000 entries before it were valid, so that
    // byte alone caused the refusal.
    bytes.pop_back();
    const auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(std::get<server::Friends>(*decoded).friends.size(), 1000u);
}

}  // namespace
}  // namespace vornhall::protocol
