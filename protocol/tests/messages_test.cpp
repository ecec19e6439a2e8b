#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/recording_record.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using test::hex;
using test::unhex;

/// Encodes, checks the bytes, decodes them back and checks the value and its re-encoding.
template <class T>
void expect_golden(const T& value, std::string_view expected) {
    const auto bytes = encode_compact(value);
    EXPECT_EQ(hex(bytes), expected);
    const auto decoded = decode_compact<T>(unhex(expected));
    ASSERT_TRUE(decoded.has_value()) << expected;
    EXPECT_TRUE(wire_equal(*decoded, value)) << expected;
    EXPECT_EQ(hex(encode_compact(*decoded)), expected);
}

TEST(ClientMessages, GoldenExamples) {
    expect_golden(ClientMessage{client::Ready{}}, "11");
    expect_golden(ClientMessage{client::Chat{"gg"}}, "12 02 67 67");
    expect_golden(ClientMessage{client::Hello{80, 0x0123456789ABCDEFULL,
                                              IdentityName{"Player"}, std::nullopt}},
                  "00 04 50 00 EF CD AB 89 67 45 23 01 01 06 50 6C 61 79 65 72 00");
    expect_golden(ClientMessage{client::LeaveQueue{}}, "02");
    expect_golden(ClientMessage{client::LeaveWorld{}}, "0F");
    expect_golden(ClientMessage{client::ListLiveMatches{}}, "18");
    EXPECT_EQ(hex(encode_client_message(client::Chat{"gg"})), "12 02 67 67");
}

TEST(ClientDatagrams, GoldenExamples) {
    expect_golden(ClientDatagram{client::Ping{9, 1234567}}, "01 04 09 02 87 D6 12 00");
    TickInput input;
    input.tick = 1003;
    input.move_x = 127;
    expect_golden(ClientDatagram{client::Input{1000, {input}}},
                  "00 01 04 E8 03 01 04 EB 03 7F 00 00 00 00 00");
    expect_golden(ClientDatagram{client::Input{std::nullopt, {}}}, "00 00 00");
    EXPECT_EQ(hex(encode_client_datagram(client::Ping{9, 1234567})), "01 04 09 02 87 D6 12 00");
}

TEST(ClientMessages, LayoutEdgeCases) {
    // The name's columns come before the action's tag; an absent duration writes flag 0 only.
    expect_golden(ClientMessage{client::Staff{"x", staff::Mute{std::nullopt, "r"}}},
                  "16 01 78 02 00 01 72");
    expect_golden(ClientMessage{client::Staff{"x", staff::Ban{60, "", true}}},
                  "16 01 78 04 01 06 3C 00 01");
    // Callout kind 1 writes its three i16 before its presence flag.
    expect_golden(ClientMessage{client::SendCallout{CalloutPointUnit<1>{1, -1, 2, 7}}},
                  "1D 01 01 00 FF FF 02 00 01 07 00");
    // The later callout kinds: 3 as 1, 4 a point, 5 and 6 nothing but the tag.
    expect_golden(ClientMessage{client::SendCallout{CalloutPointUnit<3>{1, -1, 2, 7}}},
                  "1D 03 01 00 FF FF 02 00 01 07 00");
    expect_golden(ClientMessage{client::SendCallout{CalloutPoint<4>{1, -1, 2}}},
                  "1D 04 01 00 FF FF 02 00");
    expect_golden(ClientMessage{client::SendCallout{Empty<5>{}}}, "1D 05");
    expect_golden(ClientMessage{client::SendCallout{Empty<6>{}}}, "1D 06");
    // A missing build still writes the loadout's length.
    expect_golden(ClientMessage{client::SetHeroBuild{std::nullopt, {}}}, "14 00 00");
    expect_golden(ClientMessage{client::Chat{std::string(255, 'a')}},
                  "12 FF 06 FF " + [] {
                      std::string tail;
                      for (int i = 0; i < 255; ++i) {
                          tail += i == 0 ? "61" : " 61";
                      }
                      return tail;
                  }());
}

TEST(RecordingRecords, GoldenExamples) {
    expect_golden(RecordingRecord{record::End{2'500'000'000}}, "03 02 00 F9 02 95");
    expect_golden(RecordingRecord{record::End{5'000'000}}, "03 02 40 4B 4C 00");
    expect_golden(RecordingRecord{record::Input{7, std::nullopt, std::nullopt}}, "01 06 07 00 00");
    expect_golden(RecordingRecord{record::Camera{1, 1.0F, -2.0F, 0.5F}},
                  "02 06 01 00 00 80 3F 00 00 00 C0 00 00 00 3F");
    expect_golden(RecordingRecord{record::Message{3, false, {0xAB, 0xCD}}},
                  "00 06 03 00 02 AB CD");
    RecordingHeader header;
    header.zizor.value = 5;
    const auto bytes = encode_recording_header(header);
    EXPECT_EQ(hex(std::span(bytes).first(2)), "04 50");
    ASSERT_TRUE(decode_recording_header(bytes).has_value());
    EXPECT_EQ(decode_recording_header(bytes)->zizor.value, 5);
}

TEST(ServerMessages, EmptyMatchResultLayout) {
    server::MatchOver over;
    over.result.match_id = 5;
    over.result.length = 90;
    expect_golden(ServerMessage{over}, "14 00 06 05 06 5A 00 00 00 00");
    // A heard callout carries the callout as its sender sent it.
    expect_golden(ServerMessage{server::TeamCallout{5, Empty<6>{}}}, "1E 05 00 06");
    expect_golden(ServerMessage{server::TeamCallout{5, CalloutPoint<4>{1, -1, 2}}},
                  "1E 05 00 04 01 00 FF FF 02 00");
}

TEST(ServerMessages, RosterStoresAllXThenAllY) {
    server::UnitRoster roster;
    for (std::uint16_t unit = 0; unit < 3; ++unit) {
        RosterEntry entry;
        entry.unit = unit;
        entry.x = 1.0F + unit;
        entry.y = -1.0F;
        roster.units.push_back(entry);
    }
    const auto bytes = encode_server_message(roster);
    // tag, count; units 0, 1, 2 (one-byte width, then five per byte); teams; class and second
    // flags; empty names; title flags; then x and y as two 12-byte float columns; owner, flag.
    EXPECT_EQ(hex(bytes),
              "12 03 02 08 15 0A 00 00 00 0A 00 00 "
              "00 00 80 00 00 00 00 00 40 3F 40 40 "
              "00 00 80 00 00 80 00 00 80 BF BF BF 00 00");
}

TEST(ServerMessages, LiveMatchTeamsShareOneLengthsColumn) {
    LiveMatch first;
    first.teams[0].resize(2);
    first.teams[1].resize(3);
    LiveMatch second;
    second.teams[0].resize(1);
    second.teams[1].resize(1);
    const auto bytes = encode_server_message(server::LiveMatches{{first, second}});
    // tag, match count, ids, kinds, brackets, then team lengths 2, 3, 1, 1 in one column
    // (header 06: four per byte: 2 + 4*3 + 16*1 + 64*1 = 0x5E), then seven players' names.
    EXPECT_EQ(hex(std::span(bytes).first(10)), "1A 02 06 00 00 00 00 06 5E 0A");
}

TEST(ServerMessages, KindsWithoutPayloadAreOneByte) {
    for (const std::uint8_t kind : {2, 15}) {
        const std::vector<std::uint8_t> alone{kind};
        const auto decoded = decode_server_message(alone);
        ASSERT_TRUE(decoded.has_value()) << int(kind);
        EXPECT_EQ(decoded->index(), kind);
        const std::vector<std::uint8_t> followed{kind, 0};
        EXPECT_FALSE(decode_server_message(followed).has_value()) << int(kind);
    }
}

TEST(ServerMessages, EnterWorldSeats) {
    server::EnterWorld bystander;
    bystander.map.value = 3;
    bystander.seat = BystanderSeat{7, {1.0F, 2.0F}};
    const auto bytes = encode_server_message(bystander);
    const auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(wire_equal(*decoded, ServerMessage{bystander}));

    server::EnterWorld hero;
    hero.seat = HeroSeat{4, std::nullopt, {}};
    // tag, map nibble, seat tag, hero unit raw, build flag 0, loadout length 0, tick, value,
    // practice and town flags, world, instance.
    EXPECT_EQ(hex(encode_server_message(hero)),
              "01 00 00 04 00 00 00 06 00 04 00 00 00 06 00 06 00");
}

}  // namespace
}  // namespace vornhall::protocol
