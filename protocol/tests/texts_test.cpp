/*
 * Pins the exact output of the helpers that turn floats into small wire integers, clean or cut
 * incoming text, and build the wording and paths shown or requested by a client. The tests share
 * no state, so they can run in any order. Expected strings are compared whole, so a change of
 * wording, rounding or limit has to be made here too.
 */
#include "protocol/texts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace vornhall::protocol {
namespace {

TEST(ProtocolTexts, QuantizeHundredths) {
    struct Case {
        float x, y;
        std::int16_t qx, qy;
    };
    // Halves round away from zero: 0.125 gives 12.5, then 13, and -0.125 gives -13. Finite values
    // out of range saturate, so -400 (-40000 hundredths) becomes -32768, but infinities become 0
    // instead of the nearest limit. A NaN zeroes its own component only: y still gives 250.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.125F, -400.0F, 13, -32768}, {-0.125F, 0.0F, -13, 0}, {nan, 2.5F, 0, 250},
        {327.67F, 400.0F, 32767, 32767}, {inf, -inf, 0, 0},      {0.004F, -0.005F, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantize_hundredths(c.x, c.y),
                  (std::pair<std::int16_t, std::int16_t>{c.qx, c.qy}))
            << c.x << ", " << c.y;
    }
}

TEST(ProtocolTexts, ClampMoveVector) {
    struct Case {
        float x, y;
        std::int8_t qx, qy;
    };
    // Vectors longer than 1 are scaled to length 1 before the step to 127ths: (3, 4) becomes (0.6,
    // 0.8), then 76.2 and 101.6, so 76 and 102. Shorter ones keep their length, as 0.3 gives 38.
    // The square of 1e30 overflows a float, so a length computed that way would be infinite and
    // yield 0 instead of 127.
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {3.0F, 4.0F, 76, 102}, {0.3F, 0.0F, 38, 0},      {inf, 0.0F, 0, 0},
        {0.0F, -1.0F, 0, -127}, {1e30F, 0.0F, 127, 0},   {-0.5F, 0.5F, -64, 64},
        {0.0F, std::nanf(""), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clamp_move_vector(c.x, c.y), (std::pair<std::int8_t, std::int8_t>{c.qx, c.qy}))
            << c.x << ", " << c.y;
    }
}

TEST(ProtocolTexts, Brackets) {
    EXPECT_EQ(parse_bracket("shuffle"), Bracket::SoloShuffle);
    EXPECT_EQ(parse_bracket("2v2"), Bracket::TwoVsTwo);
    // Keys match exactly: case matters and stray spaces aren't trimmed.
    for (const std::string_view bad : {"Shuffle", "shuffle ", "solo", "", "1V1"}) {
        EXPECT_FALSE(parse_bracket(bad).has_value()) << bad;
    }
    EXPECT_EQ(bracket_name(Bracket::SoloShuffle), "Solo Shuffle");
    EXPECT_EQ(bracket_name(Bracket::ThreeVsThree), "3v3");
    EXPECT_EQ(bracket_key(Bracket::SoloShuffle), "shuffle");
    EXPECT_EQ(bracket_key(Bracket::OneVsOne), "1v1");
}

TEST(ProtocolTexts, LeaderboardPath) {
    EXPECT_EQ(leaderboard_path(Bracket::TwoVsTwo, std::nullopt, std::nullopt),
              "/api/leaderboard/2v2");
    // A spec without a class is left out of the query.
    EXPECT_EQ(leaderboard_path(Bracket::OneVsOne, std::nullopt, "fire"), "/api/leaderboard/1v1");
    EXPECT_EQ(leaderboard_path(Bracket::SoloShuffle, "mage", std::nullopt),
              "/api/leaderboard/shuffle?class=mage");
    EXPECT_EQ(leaderboard_path(Bracket::ThreeVsThree, "mage", "fire"),
              "/api/leaderboard/3v3?class=mage&spec=fire");
}

TEST(ProtocolTexts, RoundRecord) {
    // The third number appears only when it isn't zero; the separator is an en dash, not a hyphen.
    EXPECT_EQ(round_record_text({3, 1, 0}), "3\u20131");
    EXPECT_EQ(round_record_text({2, 2, 1}), "2\u20132\u20131");
}

TEST(ProtocolTexts, CountReady) {
    server::ReadyAnswers answers;
    EXPECT_EQ(count_ready(answers), 0u);
    // Two true seats and one true mark make 3; both lists count towards the total.
    answers.seats = {{1, true}, {2, false}, {3, true}};
    answers.marks = {true, false};
    EXPECT_EQ(count_ready(answers), 3u);
}

TEST(ProtocolTexts, CleanChatText) {
    EXPECT_EQ(clean_chat_text("  hello  "), "hello");
    // Bidirectional controls vanish without a gap, whereas tabs, line separators and other control
    // characters below become a space.
    EXPECT_EQ(clean_chat_text("a\u202Eb"), "ab");
    EXPECT_EQ(clean_chat_text("a\u2066b\u2069c"), "abc");
    EXPECT_EQ(clean_chat_text("a\tb"), "a b");
    EXPECT_EQ(clean_chat_text("a\u2028b\x7F" "c\u0085d"), "a b c d");
    EXPECT_EQ(clean_chat_text("\u3000x\u00A0"), "x");
    EXPECT_FALSE(clean_chat_text("     ").has_value());
    EXPECT_FALSE(clean_chat_text("").has_value());
    EXPECT_FALSE(clean_chat_text("\n\t\r").has_value());

    std::string multi;
    for (int i = 0; i < 200; ++i) {
        multi += i % 2 == 0 ? "\u00E9" : "x";
    }
    EXPECT_EQ(clean_chat_text(" " + multi + " "), multi);
    EXPECT_FALSE(clean_chat_text(multi + "y").has_value());
    EXPECT_FALSE(clean_chat_text(std::string(201, 'a')).has_value());
}

TEST(ProtocolTexts, ClipText) {
    EXPECT_EQ(clip_text(std::string(50, 'k'), 40, false), std::string(40, 'k'));
    // The last argument keeps line feeds and tabs; the carriage return goes either way. When it's
    // false they are removed with no space in their place.
    EXPECT_EQ(clip_text("a\r\nb\tc", 100, true), "a\nb\tc");
    EXPECT_EQ(clip_text("a\r\nb\tc", 100, false), "abc");
    // Control characters are dropped before the limit applies, or nothing of "abc" would be left.
    // The literal is split because a hex escape would otherwise swallow the letters after it.
    EXPECT_EQ(clip_text("\x01\x02" "abc", 2, false), "ab");
    EXPECT_EQ(clip_text("\u00E9\u00E9\u00E9", 2, false), "\u00E9\u00E9");
    // A byte that isn't valid UTF-8 becomes the replacement character.
    EXPECT_EQ(clip_text("a\xFF" "b", 10, false), "a\uFFFDb");
}

TEST(ProtocolTexts, ClampCrashReport) {
    CrashReport report;
    report.version = std::string(50, 'v');
    report.platform = "linux\x1B";
    report.kind = std::string(50, 'k');
    report.message = "line one\r\nline two";
    report.detail = std::string(13000, 'd');
    // Longer than the 40 that version and kind are cut to, yet expected back unchanged.
    report.at = std::string(60, 'a');
    const CrashReport clamped = clamp_crash_report(report);
    EXPECT_EQ(clamped.version, std::string(40, 'v'));
    EXPECT_EQ(clamped.platform, "linux");
    EXPECT_EQ(clamped.kind, std::string(40, 'k'));
    EXPECT_EQ(clamped.message, "line one\nline two");
    EXPECT_EQ(clamped.detail, std::string(12000, 'd'));
    EXPECT_EQ(clamped.at, report.at);
}

TEST(ProtocolTexts, ReasonTexts) {
    // The refusal's own data goes into the text: the number here, and the whole sentence for
    // `ServerText`.
    EXPECT_EQ(server_refusal_text(refusal::OldProtocol{81}),
              "the server speaks protocol 81; update the client");
    EXPECT_EQ(server_refusal_text(refusal::BadName{}),
              "names must be 1 to 24 printable characters");
    EXPECT_EQ(server_refusal_text(refusal::ServerText{"Maintenance."}), "Maintenance.");
    EXPECT_EQ(server_refusal_text(refusal::AwayWhileFull{}),
              "you were logged out for being away while the server was full and others were "
              "waiting");
    EXPECT_EQ(server_refusal_text(refusal::TooManyConnections{}),
              "there are too many connections from your network; close another game and try again");
    EXPECT_EQ(queue_refusal_text(QueueRefusal::ShuffleNeedsAccount),
              "Solo Shuffle is rated: sign in to queue for it");
    EXPECT_EQ(queue_refusal_text(QueueRefusal::NoSuchClass), "there's no such class");
    EXPECT_EQ(leave_reason_text(LeaveReason::Declined),
              "you declined the match, and left the queue");
    EXPECT_EQ(watch_refusal_text(WatchRefusal::Unavailable), "you can't watch right now");
}

}  // namespace
}  // namespace vornhall::protocol
