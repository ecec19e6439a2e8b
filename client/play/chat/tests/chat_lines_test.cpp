// The window's lines area: which lines the current tab shows (scrolled back, on the idle All
// tab only the young ones), how they fade, keep fresh while hovered, carry time stamps and the
// sender for the player menu, the combat log's view, and when the area is rebuilt.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/hud/hud.hpp"

namespace vornhall::play {
namespace {
namespace chat_lines_test {

using namespace ecs;
using namespace std::chrono_literals;
using protocol::ChatChannel;
using test::chat_line;

// Drives the lines area through whole frames and reads back what it shows. A test logs lines
// straight into ChatLog or sets resources such as ChatTab, ChatScroll, Typing and Timestamps, runs
// a frame, then looks at the children of the single ChatLines entity. The clock is shared:
// log_line stamps a line with the same monotonic reading that wait later moves on, so the
// difference is the age the fades work with. A rebuild may replace the line entities, so the
// helpers look them up afresh at each call.
class ChatLinesArea : public test::ChatWorld {
protected:
    void SetUp() override { start_in_town(); }
    Duration now() { return clock->monotonic(); }
    /// Logs a line that arrived now, at a UTC time of day.
    void log_line(protocol::ChatLine line, WallTime wall = WallTime{}) {
        // push_chat_line is handed the log but neither the ignore list nor the tabs, so a line
        // logged this way meets no ignore filter and marks no tab unread.
        push_chat_line(res<ChatLog>(), std::move(line), now(), wall);
    }
    void log_lines(int count, ChatChannel channel = ChatChannel::Lobby) {
        for (int i = 1; i <= count; ++i) {
            log_line(chat_line(channel, "Bo", std::to_string(i)));
        }
    }
    Entity area() { return only(all_with<ChatLines>()); }
    std::vector<Entity> line_entities() {
        // An area without children may have no Children component at all; the null becomes an
        // empty list, so "nothing shown" can be compared like any other result. The list is a copy
        // and outlives later changes to the children.
        const Children* children = world().get<Children>(area());
        return children == nullptr ? std::vector<Entity>{}
                                   : std::vector<Entity>(children->begin(), children->end());
    }
    /// The shown lines' whole texts, top to bottom.
    std::vector<std::string> shown_lines() {
        std::vector<std::string> out;
        for (Entity line : line_entities()) {
            out.push_back(shown_text(line));
        }
        return out;
    }
    /// The message texts of the shown chat lines (after "[Lobby] Bo: ").
    std::vector<std::string> shown_messages() {
        std::vector<std::string> out;
        for (const std::string& line : shown_lines()) {
            // The last ": " ends the sender, so "[Lobby] Bo: 7" gives "7". Messages used with this
            // helper must not contain ": " themselves, and each shown line needs one: without it
            // rfind gives npos, and adding 2 wraps round to position 1.
            out.push_back(line.substr(line.rfind(": ") + 2));
        }
        return out;
    }
    /// Moves time on by `by` (less one frame) and runs a frame.
    void wait(Duration by) {
        // The frame itself accounts for the remaining 16 ms, so `by` must be at least that long or
        // the clock is asked to go backwards.
        clock->advance(by - 16ms);
        frame();
    }
    float alpha_of(Entity e) { return world().get<ui::TextColor>(e)->color.a; }
};

TEST_F(ChatLinesArea, TheViewIsTheNewestTenBelowTheScrolledBackLines) {
    struct Case {
        int logged;
        std::uint64_t offset;
        int first;
        int last;
    };
    // NOTE: the scrolling bounds the offset by the lines beyond the ten in view.
    for (const Case& c :
         {Case{11, 0, 2, 11}, Case{11, 1, 1, 10}, Case{20, 3, 8, 17}, Case{4, 0, 1, 4}}) {
        // A fresh log for each case lets the texts start at "1" again and keeps the previous
        // case's lines out of the count.
        res<ChatLog>() = ChatLog{};
        log_lines(c.logged);
        res<ChatScroll>().offset = c.offset;
        frame();
        frame();
        std::vector<std::string> wanted;
        for (int i = c.first; i <= c.last; ++i) {
            wanted.push_back(std::to_string(i));
        }
        EXPECT_EQ(shown_messages(), wanted) << c.logged << " lines, offset " << c.offset;
    }
}

TEST_F(ChatLinesArea, AnIdleAllTabFadesLinesFromTwentyFiveSeconds) {
    log_line(chat_line(ChatChannel::Lobby, "Bo", "fading"));
    frame();
    ASSERT_EQ(line_entities().size(), 1u);
    const Entity line = line_entities()[0];
    const Entity message = (*world().get<Children>(line))[1];
    // The frame above already took 16 ms, so this lands on an age of exactly 25 s, the last moment
    // at full strength.
    wait(25s - 16ms);
    EXPECT_FLOAT_EQ(alpha_of(line), 1.0f);
    // The fade runs over the 2.5 s from 25 s to 27.5 s: at 26 s the factor is 1 - 1 / 2.5 = 0.6.
    wait(1s);
    EXPECT_NEAR(alpha_of(line), 0.6f, 1e-4f);
    EXPECT_NEAR(alpha_of(message), 0.6f, 1e-4f) << "the spans fade with the line";
    // The shadow has an alpha of 0.9 of its own, which the fade scales rather than replaces: 0.9 *
    // 0.6 = 0.54.
    EXPECT_NEAR(world().get<ui::TextShadow>(line)->color.a, 0.9f * 0.6f, 1e-4f);
    // BaseColor keeps the unfaded colour, so a fade can be worked out from it without compounding
    // on an already faded one.
    EXPECT_EQ(world().get<BaseColor>(message)->color, line_colors::lobby);
    // This brings the age to 27.5 s, where the line leaves the area; `line` and `message` must not
    // be read after it.
    wait(1500ms);
    EXPECT_TRUE(line_entities().empty()) << "past 27.5 s the line is no longer shown";
    EXPECT_FALSE(res<ChatScroll>().has_lines);
    EXPECT_EQ(world().get<ui::BackgroundColor>(area())->color, ui::transparent);
}

TEST_F(ChatLinesArea, TheHoveredWindowKeepsYoungLinesFreshButBringsNoOldOneBack) {
    log_line(chat_line(ChatChannel::Lobby, "Bo", "old"));
    wait(10s);
    log_line(chat_line(ChatChannel::Lobby, "Bo", "young"));
    // The old line is now 30 s old and already gone, while the young one, at 20 s, is still shown.
    // The pointer comes only after that, so hovering has one line to keep and one it must not
    // revive.
    wait(20s);
    send(input::CursorMoved{computed(only(all_with<ChatBox>())).position});
    frame();
    EXPECT_TRUE(res<ChatHover>().is_over);
    // Steps of ten seconds stay below the 25 s at which fading starts, so freshness can be renewed
    // from frame to frame. At the end the young line arrived about 80 s ago.
    for (int i = 0; i < 6; ++i) {
        wait(10s);
    }
    EXPECT_EQ(shown_messages(), std::vector<std::string>{"young"});
    EXPECT_FLOAT_EQ(alpha_of(line_entities()[0]), 1.0f);
}

TEST_F(ChatLinesArea, TypingShowsEveryLineOfTheTabWithTheBackground) {
    EXPECT_EQ(world().get<ui::BackgroundColor>(area())->color, ui::transparent);
    res<Typing>().is_open = true;
    frame();
    EXPECT_EQ(world().get<ui::BackgroundColor>(area())->color, ui::srgba(0.0f, 0.0f, 0.0f, 0.45f))
        << "even with nothing logged";
    EXPECT_EQ(world().get<ui::Node>(area())->padding, ui::UiRect::all(ui::px(4)));
    res<Typing>().is_open = false;
    log_lines(3);
    // Forty seconds is past the 27.5 s limit of the idle All tab, so it is the open input that
    // brings the three lines back below, at full alpha.
    wait(40s);
    EXPECT_TRUE(line_entities().empty());
    res<Typing>().is_open = true;
    frame();
    EXPECT_EQ(shown_messages(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FLOAT_EQ(alpha_of(line_entities()[0]), 1.0f);
}

TEST_F(ChatLinesArea, ThePartyTabKeepsItsOldLines) {
    log_line(chat_line(ChatChannel::Party, "Bo", "party"));
    log_line(chat_line(ChatChannel::Lobby, "Bo", "lobby"));
    log_line(chat_line(ChatChannel::Team, "Bo", "team"));
    res<ChatTab>().current = TabKind::Party;
    wait(60s);
    // The Party tab takes team lines as well as party lines but no lobby lines, and after 60 s
    // neither has faded.
    EXPECT_EQ(shown_messages(), (std::vector<std::string>{"party", "team"}));
    EXPECT_FLOAT_EQ(alpha_of(line_entities()[0]), 1.0f);
}

TEST_F(ChatLinesArea, TheCombatTabShowsTheLastTwelveCombatLines) {
    hud::CombatLog combat;
    for (int i = 1; i <= 15; ++i) {
        combat.lines.push_back("hit " + std::to_string(i));
    }
    world().insert_resource(combat);
    // The combat tab reads hud::CombatLog, not ChatLog, so these two lobby lines must not appear
    // until the tab changes.
    log_lines(2);
    res<ChatTab>().current = TabKind::Combat;
    frame();
    std::vector<std::string> wanted;
    // Twelve of fifteen lines are kept, so the first one shown is 15 - 12 + 1 = 4.
    for (int i = 4; i <= 15; ++i) {
        wanted.push_back("hit " + std::to_string(i));
    }
    EXPECT_EQ(shown_lines(), wanted);
    EXPECT_EQ(world().get<ui::BackgroundColor>(area())->color, ui::srgba(0.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(world().get<ui::TextFont>(line_entities()[0])->font_size, 14.0f);

    // The All tab is marked unread beforehand to show that the switch made by typing clears the
    // mark, as opening the tab should.
    res<ChatTab>().unread.insert(TabKind::All);
    res<Typing>().is_open = true;
    frame();
    EXPECT_EQ(res<ChatTab>().current, TabKind::All) << "typing leaves the combat log";
    EXPECT_FALSE(res<ChatTab>().unread.contains(TabKind::All));
    EXPECT_EQ(shown_messages(), (std::vector<std::string>{"1", "2"}));
}

TEST_F(ChatLinesArea, ChangingTabsScrollsBackToTheNewest) {
    log_lines(30);
    // Thirty lines leave twenty beyond the ten in view, so an offset of 5 is within the scrolling
    // bound.
    res<ChatScroll>().offset = 5;
    frame();
    res<ChatTab>().current = TabKind::Whispers;
    frame();
    EXPECT_EQ(res<ChatScroll>().offset, 0u);
}

TEST_F(ChatLinesArea, TimeStampsLeadTheLineAndToggleARebuild) {
    const WallTime at = WallTime{} + std::chrono::hours(24 * 365) + 9h + 5min;
    log_line(chat_line(ChatChannel::Lobby, "Bo", "hi"), at);
    frame();
    EXPECT_EQ(shown_lines(), std::vector<std::string>{"[Lobby] Bo: hi"});
    // The entry got its hour and minute when it was logged, so switching the stamps on shows 09:05
    // for a line that is already there. No new line arrives, so the switch alone must cause the
    // rebuild.
    res<Timestamps>().is_on = true;
    frame();
    ASSERT_EQ(shown_lines(), std::vector<std::string>{"[09:05] [Lobby] Bo: hi"});
    // With stamps on, the line entity's own text is the stamp and the rest follows it, so child
    // positions found with stamps off need not hold here.
    EXPECT_EQ(world().get<ui::Text>(line_entities()[0])->value, "[09:05] ");
    EXPECT_EQ(world().get<ui::TextColor>(line_entities()[0])->color,
              ui::srgba(0.75f, 0.72f, 0.65f, 0.8f));
    res<Timestamps>().is_on = false;
    frame();
    EXPECT_EQ(shown_lines(), std::vector<std::string>{"[Lobby] Bo: hi"});
}

TEST_F(ChatLinesArea, OnlyPlayersLinesNameTheirSenderAndLinksMakeALinePickable) {
    struct Case {
        std::string name;
        protocol::ChatLine line;
        std::optional<std::string> said_by;
        // A line with a SaidBy can be picked, and so can an announcement with a link; a notice
        // cannot, even when its text has a link.
        bool is_pickable;
    };
    const std::string link = test::link_of(test::warrior(0));
    const std::vector<Case> cases = {
        {"notice with a link", chat_line(ChatChannel::Notice, "", "see " + link), std::nullopt,
         false},
        {"announcement", chat_line(ChatChannel::Announcement, "Gm", "hi"), std::nullopt, false},
        {"announcement with a link", chat_line(ChatChannel::Announcement, "Gm", link), std::nullopt,
         true},
        {"whisper", chat_line(ChatChannel::WhisperFrom, "Cy", "psst"), "Cy", true},
        {"emote", chat_line(ChatChannel::Plain, "Di", "waves"), "Di", true},
        {"nameless", chat_line(ChatChannel::Lobby, "", "?"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        log_line(c.line);
        frame();
        ASSERT_FALSE(line_entities().empty()) << c.name;
        // The cases pile up in one log, so the line just logged is the last child. The check above
        // keeps back() from being called on an empty list.
        const Entity line = line_entities().back();
        const SaidBy* said = world().get<SaidBy>(line);
        EXPECT_EQ(said ? std::optional<std::string>(said->name) : std::nullopt, c.said_by)
            << c.name;
        EXPECT_EQ(world().get<ui::Pickable>(line)->is_hoverable, c.is_pickable) << c.name;
    }
}

TEST_F(ChatLinesArea, ARightClickOnAWhisperAsksForThePlayerMenu) {
    log_line(chat_line(ChatChannel::WhisperFrom, "Cy", "psst"));
    log_line(chat_line(ChatChannel::Notice, "", "a notice"));
    frame();
    const std::vector<Entity> lines = line_entities();
    ASSERT_EQ(lines.size(), 2u);
    // The two clicks that must do nothing come first, while `pending` is still empty; after the
    // right click on the whisper a name waits there.
    click(lines[1], input::mouse_buttons::right);
    EXPECT_EQ(res<ChatMenu>().pending, std::nullopt) << "a notice has nobody to ask about";
    click(lines[0]);
    EXPECT_EQ(res<ChatMenu>().pending, std::nullopt) << "a left click does nothing here";
    click(lines[0], input::mouse_buttons::right);
    EXPECT_EQ(res<ChatMenu>().pending, std::optional<std::string>("Cy"));
}

TEST_F(ChatLinesArea, TwoLinesAreasAreNeitherOfThemBuilt) {
    world().spawn(ui::Node{}, ChatLines{}, ui::BackgroundColor{}, ui::Pickable::ignore());
    log_lines(2);
    frame();
    // With two areas there is no single one for area() to return, so the loop visits both.
    for (Entity lines : all_with<ChatLines>()) {
        EXPECT_EQ(world().get<Children>(lines), nullptr);
    }
}

TEST_F(ChatLinesArea, IdleFramesSpawnNothing) {
    log_lines(3);
    frame();
    const std::vector<Entity> before = line_entities();
    ASSERT_EQ(before.size(), 3u);
    const FrameWrites idle = count_idle_writes(app, 5);
    // A rebuild would spawn new entities, so equal lists show that the lines were left alone. They
    // are far too young to fade, so their colours have no reason to be written either.
    EXPECT_EQ(line_entities(), before);
    EXPECT_EQ(idle.total, 0u) << idle.describe();
}

TEST_F(ChatLinesArea, TheHoverTestFollowsTheRoundedCorners) {
    const Entity box = only(all_with<ChatBox>());
    world().insert(box, ui::BorderRadius::all(ui::px(20)));
    frame();
    const ui::Rect rect = computed(box).rect();
    struct Case {
        std::string name;
        glm::vec2 at;
        bool is_over;
    };
    // With a radius of 20 the corner's circle is centred at (20, 20) from the corner. The point
    // (2, 2) lies about 25.5 from that centre and is cut off; (8, 8) lies about 17 from it and is
    // inside.
    const std::vector<Case> cases = {
        {"middle", rect.center(), true},
        {"top edge's middle", glm::vec2(rect.center().x, rect.min.y + 1.0f), true},
        {"cut corner", rect.min + glm::vec2(2.0f, 2.0f), false},
        {"inside the corner's curve", rect.min + glm::vec2(8.0f, 8.0f), true},
        {"beside the box", glm::vec2(rect.max.x + 5.0f, rect.center().y), false},
        {"outside the window", glm::vec2(-5.0f, rect.center().y), false},
    };
    for (const Case& c : cases) {
        send(input::CursorMoved{c.at});
        frame();
        EXPECT_EQ(res<ChatHover>().is_over, c.is_over) << c.name;
    }
}

}  // namespace chat_lines_test
}  // namespace
}  // namespace vornhall::play
