// Layouts of the records that server messages carry, where their rules are easy to break.

#include <gtest/gtest.h>

#include "protocol/server_messages.hpp"
#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using test::hex;

// Compares the encoder's bytes with the pinned text, then decodes those same bytes and compares
// the value. The byte check is not fatal, so a changed layout still reports whether the message
// survives a round trip.
void expect_message(const ServerMessage& message, std::string_view expected) {
    const auto bytes = encode_server_message(message);
    EXPECT_EQ(hex(bytes), expected);
    const auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value()) << expected;
    EXPECT_TRUE(wire_equal(*decoded, message)) << expected;
}

TEST(ServerRecords, FriendPresence) {
    // Read as tag 09, one friend, the id behind its width header 06, the name's length and letter,
    // then presence flag 00. The second message turns that flag to 01 and appends the presence tag
    // 02 and one byte each for the bracket and the bool.
    expect_message(server::Friends{{Friend{1, "a", std::nullopt}}}, "09 01 06 01 01 61 00");
    expect_message(server::Friends{{Friend{1, "a", presence::Queued{Bracket::TwoVsTwo, true}}}},
                   "09 01 06 01 01 61 01 02 01 01");
}

TEST(ServerRecords, OptionalFieldsWriteOnlyTheirFlags) {
    // 5000 is 0x1388 and is stored low byte first as 88 13 behind its width header 04. The absent
    // value is the lone 00 before the closing 01.
    expect_message(LoginLine{3, 10, 5000, std::nullopt, true}, "1D 04 03 04 0A 04 88 13 00 01");
    // The three absent fields are the three 00 bytes between the name and the text.
    expect_message(
        ChatLine{ChatChannel::Team, "bob", std::nullopt, std::nullopt, std::nullopt, "hi"},
        "03 01 03 62 6F 62 00 00 00 02 68 69");
    expect_message(server::Events{0, {}}, "13 06 00 00");
}

TEST(ServerRecords, ShuffleProgressHasOneLayoutAloneAndInsideAResult) {
    const ShuffleProgress progress{1, 3, {ShuffleRecord{4, 2, 1, 0}}, false, 9};
    const auto alone = encode_server_message(progress);
    server::MatchOver over;
    over.result.shuffle = progress;
    const auto inside = encode_server_message(over);
    // Guards the span below: taking more trailing bytes than the encoding holds would be
    // undefined.
    ASSERT_GT(inside.size(), alone.size());
    // The result ends with the presence flag 01 and then the standing's own columns.
    const auto tail = std::span(inside).last(alone.size());
    // The first byte differs by design, a message tag when alone and a presence flag inside a
    // result, so the comparison starts at the second byte.
    EXPECT_EQ(tail[0], 0x01);
    EXPECT_EQ(hex(tail.subspan(1)), hex(std::span(alone).subspan(1)));
}

TEST(ServerRecords, InterruptKindsCarryTheirPayloads) {
    server::Events events;
    events.events = {event::Interrupted{1, 2, Payload<2, School>{School::Shadow}},
                     event::Interrupted{1, 2, Payload<3, std::uint16_t>{77}},
                     event::Interrupted{1, 2, Empty<6>{}}};
    const auto bytes = encode_server_message(events);
    const auto decoded = decode_server_message(bytes);
    ASSERT_TRUE(decoded.has_value());
    const auto& back = std::get<server::Events>(*decoded).events;
    ASSERT_EQ(back.size(), 3u);
    using SchoolKind = Payload<2, School>;
    using UnitKind = Payload<3, std::uint16_t>;
    EXPECT_EQ(std::get<SchoolKind>(std::get<event::Interrupted>(back[0]).how).value,
              School::Shadow);
    EXPECT_EQ(std::get<UnitKind>(std::get<event::Interrupted>(back[1]).how).value, 77);
    // This kind carries no value to compare, so its index in the variant is what proves that it
    // survived.
    EXPECT_EQ(std::get<event::Interrupted>(back[2]).how.index(), 6u);
}

TEST(ServerRecords, AttackWithoutSpellOrAura) {
    event::Damage hit;
    hit.source = 1;
    hit.target = 2;
    hit.amount = 10;
    // The spell and aura were left unset and must come back absent, not as a present zero.
    const auto decoded = decode_server_message(encode_server_message(server::Events{5, {hit}}));
    ASSERT_TRUE(decoded.has_value());
    const auto& back = std::get<event::Damage>(std::get<server::Events>(*decoded).events[0]);
    EXPECT_FALSE(back.spell.has_value());
    EXPECT_FALSE(back.aura.has_value());
    EXPECT_EQ(back.amount, 10u);
}

}  // namespace
}  // namespace vornhall::protocol
