// Exact bytes of recording records and the recording header: stored messages keep their bytes
// raw, absent parts write only their flags, and every value reads back unchanged.

#include "protocol/recording_record.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using test::hex;
using test::unhex;

void expect_record(const RecordingRecord& record, std::string_view expected) {
    const auto bytes = encode_replay_record(record);
    EXPECT_EQ(hex(bytes), expected);
    const auto decoded = decode_replay_record(unhex(expected));
    ASSERT_TRUE(decoded.has_value()) << expected;
    EXPECT_TRUE(wire_equal(*decoded, record)) << expected;
}

TEST(RecordingRecords, MessagesKeepTheirBytesRaw) {
    // tag 0; time 3 (header 6, one byte); reliable flag; length; the bytes.
    expect_record(record::Message{3, false, {}}, "00 06 03 00 00");
    expect_record(record::Message{3, true, {0xAB}}, "00 06 03 01 01 AB");
    expect_record(record::Message{3, false, {0xAB, 0xCD}}, "00 06 03 00 02 AB CD");
    // Three or more bytes are a byte column with its own header (1, 2, 3: four per byte).
    expect_record(record::Message{3, false, {1, 2, 3}}, "00 06 03 00 03 06 39");
}

TEST(RecordingRecords, InputWritesOnlyWhatItHolds) {
    expect_record(record::Input{7, std::nullopt, std::nullopt}, "01 06 07 00 00");

    // A frame without facing: move's two floats (low bytes, then high bytes), facing flag 0,
    // jump, unit flag and unit, then the action flag.
    InputFrame frame;
    frame.move = {0.5F, -1.0F};
    frame.jump = true;
    frame.unit = 300;
    expect_record(record::Input{7, frame, std::nullopt},
                  "01 06 07 01 00 00 00 00 00 80 3F BF 00 01 01 2C 01 00");

    frame.facing = std::array<float, 2>{1.0F, -2.0F};
    frame.jump = false;
    frame.unit.reset();
    expect_record(record::Input{7, frame, std::nullopt},
                  "01 06 07 01 00 00 00 00 00 80 3F BF 01 00 00 80 00 00 00 3F C0 00 00 00");
}

TEST(RecordingRecords, InputActions) {
    // Action tag (six variants, one per byte here), then only the taken variant's columns.
    expect_record(record::Input{7, std::nullopt, Action{action::CastSpell{42, std::nullopt}}},
                  "01 06 07 00 01 00 2A 00 00");
    expect_record(record::Input{7, std::nullopt, Action{action::StopCasting{}}},
                  "01 06 07 00 01 01");
    // A negative x takes the full width: x and y are signed, and one value never uses the
    // offset form.
    expect_record(
        record::Input{7, std::nullopt, Action{action::CastAt{5, -100, 200, std::nullopt}}},
        "01 06 07 00 01 05 05 00 00 9C FF FF FF 04 C8 00");
}

TEST(RecordingRecords, CameraAndEnd) {
    expect_record(record::Camera{1, 1.0F, -2.0F, 0.5F},
                  "02 06 01 00 00 80 3F 00 00 00 C0 00 00 00 3F");
    expect_record(record::End{5'000'000}, "03 02 40 4B 4C 00");
    expect_record(record::End{2'500'000'000}, "03 02 00 F9 02 95");
    expect_record(record::End{~std::uint64_t{0}}, "03 00 FF FF FF FF FF FF FF FF");
}

TEST(RecordingRecords, RefusedBytes) {
    const std::vector<std::vector<std::uint8_t>> refused = {
        {},                                          // no tag
        {0x03, 0x02, 0x40, 0x4B, 0x4C},              // time cut short
        {0x03, 0x06, 0x05, 0x00},                    // a byte left over
        {0x03, 0x07, 0x05},                          // no such width header for a 64-bit column
        {0x00, 0x06, 0x03, 0x00, 0x03, 0x0B, 0x00},  // byte header above 10
    };
    for (const auto& bytes : refused) {
        EXPECT_FALSE(decode_replay_record(bytes).has_value()) << hex(bytes);
    }
}

TEST(RecordingHeader, GoldenBytes) {
    RecordingHeader header;
    header.content_hash = 0x0123456789ABCDEFULL;
    header.version = "1.2";
    header.started_ms = 1'700'000'000'000ULL;
    header.zizor.value = 3;
    header.label = "ab";
    header.session_ns = 5'000'000;
    const std::string expected =
        "04 50 "                       // protocol 80
        "00 EF CD AB 89 67 45 23 01 "  // content hash, full width
        "03 31 2E 32 "                 // version
        "00 00 68 E5 CF 8B 01 00 00 "  // started_ms needs eight bytes
        "03 "                          // arena index, one nibble
        "02 61 62 "                    // label
        "02 40 4B 4C 00";              // session_ns
    EXPECT_EQ(hex(encode_recording_header(header)), expected);
    const auto decoded = decode_recording_header(unhex(expected));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(wire_equal(*decoded, header));

    // An arena nibble of 8 or more names no arena.
    auto bad = unhex(expected);
    bad[24] = 0x08;
    EXPECT_FALSE(decode_recording_header(bad).has_value());
}

}  // namespace
}  // namespace vornhall::protocol
