// The chat log and how lines come in: the 200-line ring with its sequence numbers, the
// ignore filter, unread tabs, the steady scrolled-back view, the last whisperer, the pinned
// announcement, the order of server and local lines and their UTC time of day.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/chat/tests/chat_fixture.hpp"

namespace vornhall::play {
namespace {
namespace chat_log_test {

using namespace ecs;
using protocol::ChatChannel;
using test::chat_line;

// Checks the log at two levels. The plain tests push lines into a bare ChatLog and read the ring
// and the time of day directly. The fixture's tests run the app in the Lobby state, hand lines in
// through from_server and show, and let one frame take them in. That frame filters, logs, marks
// tabs, moves the scroll offset and notes whisperers and announcements, so the resources are read
// after it.
class ChatLogLines : public test::ChatWorld {
protected:
    void SetUp() override {
        start();
        go(AppState::Lobby);
    }
    void ignore(std::vector<std::string> names) { res<Ignored>().names = std::move(names); }
};

TEST(ChatLogRing, The201stLineDropsTheFirstAndNumbersRunOn) {
    ChatLog log;
    for (int i = 0; i < 201; ++i) {
        push_chat_line(log, notice_line(std::to_string(i)), Duration{i}, WallTime{});
    }
    ASSERT_EQ(log.lines.size(), 200u);
    // Numbers start at 0 and match the texts, so 201 lines carry 0 to 200. The ring holds 200,
    // which drops number 0 and leaves 1 at the front, while next_seq is already 201.
    EXPECT_EQ(log.lines.front().seq, 1u);
    EXPECT_EQ(log.lines.front().line.text, "1");
    EXPECT_EQ(log.lines.back().seq, 200u);
    EXPECT_EQ(log.next_seq, 201u);

    // NOTE: past two full turns of the ring the order and the numbers still run on.
    for (int i = 201; i < 650; ++i) {
        push_chat_line(log, notice_line(std::to_string(i)), Duration{i}, WallTime{});
    }
    // After 650 lines in all, the oldest one kept is 650 - 200 = 450.
    std::uint64_t expected = 450;
    for (const LogEntry& entry : log.lines) {
        EXPECT_EQ(entry.seq, expected);
        EXPECT_EQ(entry.line.text, std::to_string(expected));
        EXPECT_EQ(entry.arrived, Duration{static_cast<std::int64_t>(expected)});
        ++expected;
    }
    // This also proves that the loop saw exactly 200 entries, from 450 to 649; an empty log would
    // pass the loop without a single check.
    EXPECT_EQ(expected, 650u);
}

TEST(ChatLogRing, TimeOfDayIsUtcMinutesOfTheDay) {
    using namespace std::chrono;
    const sys_days day = 2026y / March / 14;
    // Seconds are cut off, not rounded: 23:59:30 stays 23:59.
    EXPECT_EQ(utc_time_of_day(day + 23h + 59min + 30s), (TimeOfDay{23, 59}));
    EXPECT_EQ(utc_time_of_day(day + 24h + 10s), (TimeOfDay{0, 0}));
    EXPECT_EQ(utc_time_of_day(day + 9h + 5min + 59s + 999ms), (TimeOfDay{9, 5}));
    // Times before the epoch give 00:00 rather than wrapping back into the previous day, which
    // would make this 23:58.
    EXPECT_EQ(utc_time_of_day(WallTime{} - 90s), (TimeOfDay{0, 0})) << "before 1970";
}

TEST_F(ChatLogLines, LinesAreStampedWithTheRunsClockReadings) {
    using namespace std::chrono;
    // Taking off the monotonic reading puts 23:59:30 at the present moment. The 40 s added later
    // then cross midnight to about 00:00:10, so the third line reads 00:00.
    clock->set_wall(sys_days{2026y / March / 14} + 23h + 59min + 30s - clock->monotonic());
    from_server(chat_line(ChatChannel::Lobby, "Ann", "late"));
    show(notice_line("later"));
    frame();
    clock->advance(40s);
    from_server(chat_line(ChatChannel::Lobby, "Ann", "next day"));
    frame();
    const LogRing& lines = res<ChatLog>().lines;
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].arrived, lines[1].arrived) << "one reading per run";
    EXPECT_EQ((TimeOfDay{lines[0].hour, lines[0].minute}), (TimeOfDay{23, 59}));
    EXPECT_EQ((TimeOfDay{lines[2].hour, lines[2].minute}), (TimeOfDay{0, 0}));
    // The time of day wraps at midnight but the arrival time does not, so ages and order have to
    // come from `arrived`.
    EXPECT_GT(lines[2].arrived, lines[1].arrived);
}

TEST_F(ChatLogLines, IgnoredSendersAreDroppedOnlyOnPlayersChannels) {
    ignore({"Ann"});
    struct Case {
        ChatChannel channel;
        std::string sender;
        // A line is dropped when its channel is one players speak on and its sender equals an
        // ignored name in any letter case. The whole name must match, so "Anna" passes, as does an
        // empty sender. Notices, announcements and the player's own outgoing whispers pass even
        // with the ignored name on them.
        bool is_logged;
    };
    const std::vector<Case> cases = {
        {ChatChannel::Lobby, "aNN", false},       {ChatChannel::Team, "ANN", false},
        {ChatChannel::Party, "Ann", false},       {ChatChannel::Spectators, "ann", false},
        {ChatChannel::WhisperFrom, "ANn", false}, {ChatChannel::Plain, "Ann", false},
        {ChatChannel::Notice, "Ann", true},       {ChatChannel::Notice2, "Ann", true},
        {ChatChannel::Announcement, "Ann", true}, {ChatChannel::WhisperTo, "Ann", true},
        {ChatChannel::Lobby, "Anna", true},       {ChatChannel::Lobby, "", true},
        {ChatChannel::Notice, "", true},
    };
    for (const Case& c : cases) {
        // Earlier cases leave their lines in the log, so growth is measured rather than size. That
        // works while the log is below 200 lines; a full ring would not grow.
        const std::size_t before = res<ChatLog>().lines.size();
        from_server(chat_line(c.channel, c.sender));
        frame();
        EXPECT_EQ(res<ChatLog>().lines.size(), before + (c.is_logged ? 1 : 0))
            << static_cast<int>(c.channel) << " from " << c.sender;
    }
    // NOTE: a dropped line marks no tab and leaves the whisperer alone.
    res<ChatTab>() = ChatTab{};
    from_server(chat_line(ChatChannel::WhisperFrom, "ann"));
    // The filter covers lines shown locally too, not only those from the server.
    show(chat_line(ChatChannel::Party, "ANN"));
    frame();
    EXPECT_TRUE(res<ChatTab>().unread.empty());
    // The outgoing whisper logged among the cases above did not set the name either; only the
    // incoming one from Bob does so below.
    EXPECT_EQ(res<LastWhisper>().name, std::nullopt);
    from_server(chat_line(ChatChannel::WhisperFrom, "Bob"));
    frame();
    EXPECT_EQ(res<LastWhisper>().name, "Bob");
}

TEST_F(ChatLogLines, TheNewestAnnouncementIsPinnedAndBothAreLogged) {
    from_server(chat_line(ChatChannel::Announcement, "Gm", "first"));
    from_server(chat_line(ChatChannel::Announcement, "Gm", "second"));
    frame();
    ASSERT_TRUE(res<PinnedGm>().line.has_value());
    EXPECT_EQ(res<PinnedGm>().line->text, "second");
    EXPECT_EQ(logged_texts(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ChatLogLines, ServerLinesComeBeforeTheFramesLocalLines) {
    // The calls are mixed on purpose. "local 1" is handed in first but is logged third, because
    // the frame takes the server's lines before the local ones; within each source the order
    // stays.
    show(notice_line("local 1"));
    from_server(chat_line(ChatChannel::Lobby, "Ann", "server 1"));
    show(notice_line("local 2"));
    from_server(chat_line(ChatChannel::Lobby, "Bo", "server 2"));
    // NOTE: other server events pass by.
    world().write_message(online::ServerEvent{session::SessionEvent{31, std::string("gone")}});
    frame();
    EXPECT_EQ(logged_texts(),
              (std::vector<std::string>{"server 1", "server 2", "local 1", "local 2"}));
}

TEST_F(ChatLogLines, OtherTabsThatTakeALineAreMarkedUnread) {
    struct Case {
        TabKind current;
        ChatChannel channel;
        // Each tab that takes the line is marked, except the current one. All takes every chat
        // channel used here, Party takes party and team lines, Whispers takes both directions, and
        // Combat takes none. So an outgoing whisper seen from the Party tab marks All and
        // Whispers.
        TabSet unread;
    };
    const auto set = [](std::initializer_list<TabKind> tabs) {
        TabSet s;
        for (TabKind tab : tabs) {
            s.insert(tab);
        }
        return s;
    };
    const std::vector<Case> cases = {
        {TabKind::All, ChatChannel::Party, set({TabKind::Party})},
        {TabKind::All, ChatChannel::Team, set({TabKind::Party})},
        {TabKind::All, ChatChannel::Lobby, set({})},
        {TabKind::Party, ChatChannel::Lobby, set({TabKind::All})},
        {TabKind::Party, ChatChannel::Party, set({TabKind::All})},
        {TabKind::Party, ChatChannel::WhisperTo, set({TabKind::All, TabKind::Whispers})},
        {TabKind::Whispers, ChatChannel::WhisperFrom, set({TabKind::All})},
        {TabKind::Combat, ChatChannel::Team, set({TabKind::All, TabKind::Party})},
        {TabKind::Combat, ChatChannel::Notice, set({TabKind::All})},
    };
    for (const Case& c : cases) {
        // Marks add up from line to line, so each case starts with an empty set.
        res<ChatTab>() = ChatTab{c.current, {}};
        from_server(chat_line(c.channel, "Bo"));
        frame();
        EXPECT_EQ(res<ChatTab>().unread, c.unread)
            << "tab " << static_cast<int>(c.current) << ", channel " << static_cast<int>(c.channel);
        EXPECT_EQ(res<ChatTab>().current, c.current);
    }
}

TEST_F(ChatLogLines, AScrolledBackViewStaysOnItsLines) {
    struct Case {
        TabKind current;
        std::uint64_t offset;
        ChatChannel channel;
        // The offset counts lines up from the newest. When the view is scrolled back and the
        // current tab takes the new line, one more line lies below the view, so 5 becomes 6. At 0
        // the view follows the newest line, and a line the tab does not take changes nothing.
        std::uint64_t after;
    };
    const std::vector<Case> cases = {
        {TabKind::Party, 5, ChatChannel::Party, 6},
        {TabKind::Party, 5, ChatChannel::Lobby, 5},
        {TabKind::All, 5, ChatChannel::Lobby, 6},
        {TabKind::All, 0, ChatChannel::Lobby, 0},
        {TabKind::Combat, 5, ChatChannel::Team, 5},
        {TabKind::Whispers, 2, ChatChannel::WhisperTo, 3},
    };
    for (const Case& c : cases) {
        res<ChatTab>().current = c.current;
        res<ChatScroll>().offset = c.offset;
        from_server(chat_line(c.channel, "Bo"));
        frame();
        EXPECT_EQ(res<ChatScroll>().offset, c.after)
            << "tab " << static_cast<int>(c.current) << ", channel " << static_cast<int>(c.channel);
    }
}

TEST_F(ChatLogLines, AQuietFrameWritesNothing) {
    // The line comes first so that the quiet frames run with a filled log and a marked tab, not
    // just with the empty start.
    from_server(chat_line(ChatChannel::Party, "Bo"));
    frame();
    const FrameWrites idle = count_idle_writes(app, 5);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace chat_log_test
}  // namespace
}  // namespace vornhall::play
