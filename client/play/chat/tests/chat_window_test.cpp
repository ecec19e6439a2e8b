// The chat window's frame and direct controls: where it stands and what it shows at spawn,
// the tab buttons with their colours and clicks, the jump button, and scrolling with the
// wheel and the Page keys.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/play/chat/chat_internal.hpp"
#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {
namespace chat_window_test {

using namespace ecs;
using protocol::ChatChannel;
using test::chat_line;

// Gives the window tests a log to fill and a wheel to turn. Lines logged here go directly into the
// log, while tests about unread tabs send theirs as server messages.
class ChatWindow : public test::ChatWorld {
protected:
    void SetUp() override { start_in_town(); }
    /// Logs `count` lines of a channel.
    void log_lines(int count, ChatChannel channel = ChatChannel::Lobby) {
        for (int i = 0; i < count; ++i) {
            // The text is the loop index, so the lines of one call can be told apart.
            push_chat_line(res<ChatLog>(), chat_line(channel, "Bo", std::to_string(i)), Duration{0},
                           WallTime{});
        }
    }
    void wheel(input::ScrollUnit unit, float amount) {
        // Positive amounts scroll back towards older lines and negative ones towards the newest.
        // The frame that follows applies the event, so the offset can be read at once.
        send(input::MouseWheel{unit, glm::vec2(0.0f, amount)});
        frame();
    }
    // Counts lines back from the newest, so 0 means the view is at the bottom of the log.
    std::uint64_t offset() { return res<ChatScroll>().offset; }
};

TEST_F(ChatWindow, TheFrameStandsInTheBottomLeftCornerWithItsTabs) {
    const Entity box = only(all_with<ChatBox>());
    const ui::ComputedNode& node = computed(box);
    EXPECT_FLOAT_EQ(node.top_left().x, 16.0f);
    // The screen is 720 px high and y grows downwards, so the lower edge ends 16 px above the
    // bottom, the same gap as on the left.
    EXPECT_FLOAT_EQ(node.top_left().y + node.size.y, 720.0f - 16.0f);
    EXPECT_FLOAT_EQ(node.size.x, 400.0f);
    EXPECT_EQ(world().get<HudMovable>(box)->part, HudPart::Chat);

    const std::vector<std::pair<TabKind, std::string>> labels = {
        {TabKind::All, "All /s"},
        {TabKind::Party, "Party /p"},
        {TabKind::Whispers, "Whispers /w"},
        {TabKind::Combat, "Combat Log"},
    };
    // Each button has to lie further right than the one before it, which checks the order without
    // fixing any button's width.
    float left = 0.0f;
    for (const auto& [tab, text] : labels) {
        const Entity button = tab_button(tab);
        ASSERT_FALSE(button.is_null());
        EXPECT_EQ(shown_text(first_child(button)), text);
        EXPECT_GT(computed(button).position.x, left) << "tabs stand left to right";
        left = computed(button).position.x;
    }
    // The hint, such as "/s", is a child of the label's text, which is why it is two levels below
    // the button and has its own size and colour.
    const Entity hint = first_child(first_child(tab_button(TabKind::All)));
    EXPECT_EQ(world().get<ui::TextFont>(hint)->font_size, 11.0f);
    EXPECT_LT(world().get<ui::TextColor>(hint)->color.a, 1.0f) << "the hint is dimmer";

    EXPECT_FALSE(computed(only(all_with<GmPin>())).is_visible);
    EXPECT_FALSE(computed(only(all_with<JumpToNewest>())).is_visible);
    const Entity input_row = only(all_with<InputRow>());
    // Visibility hides the row but keeps its room in the layout. The jump button uses
    // Display::None instead and takes no room while it is hidden.
    EXPECT_EQ(world().get<transform::Visibility>(input_row)->mode,
              transform::Visibility::Mode::Hidden);
    EXPECT_FALSE(computed(input_row).is_visible);
    EXPECT_GT(computed(input_row).size.y, 0.0f) << "hidden, yet laid out";
    EXPECT_FLOAT_EQ(computed(only(all_with<ChatLines>())).size.y, 220.0f);
}

TEST_F(ChatWindow, TabColoursFollowTheCurrentAndUnreadTabs) {
    // The top side stands for the whole border, since one side is enough to tell the tab's states
    // apart.
    const auto colours = [&](TabKind tab) {
        const Entity button = tab_button(tab);
        return std::pair{world().get<ui::BackgroundColor>(button)->color,
                         world().get<ui::BorderColor>(button)->top};
    };
    EXPECT_EQ(colours(TabKind::All),
              std::pair(chat_colors::current_tab, chat_colors::current_border));
    EXPECT_EQ(colours(TabKind::Party), std::pair(chat_colors::other_tab, ui::transparent));

    from_server(chat_line(ChatChannel::Party, "Ann"));
    frame();
    const auto [fill, border] = colours(TabKind::Party);
    EXPECT_EQ(fill, chat_colors::other_tab);
    // Colour and alpha are checked apart, because the alpha of an unread tab's border changes with
    // time while its red, green and blue stay fixed.
    EXPECT_EQ(glm::vec3(border), glm::vec3(chat_colors::unread_border));
    // The expected alpha is worked out from the same clock the frame used, so the check holds
    // whatever time has passed since the start.
    EXPECT_FLOAT_EQ(border.a, unread_pulse(static_cast<float>(res<Time>().elapsed_secs())));
    EXPECT_EQ(colours(TabKind::Whispers), std::pair(chat_colors::other_tab, ui::transparent));

    // Picking the tab makes it current and clears its unread mark, so its border goes from the
    // pulse to the steady current colour.
    click(tab_button(TabKind::Party));
    EXPECT_EQ(res<ChatTab>().current, TabKind::Party);
    EXPECT_TRUE(res<ChatTab>().unread.empty());
    EXPECT_EQ(colours(TabKind::Party),
              std::pair(chat_colors::current_tab, chat_colors::current_border));
    EXPECT_EQ(colours(TabKind::All), std::pair(chat_colors::other_tab, ui::transparent));
}

TEST(ChatTabPulse, SwingsBetweenATenthAndFull) {
    // The three points fit 0.55 + 0.45 * sin(5t): the middle at 0, the top where 5t is a quarter
    // turn, and the bottom where it is three quarters. The alpha never reaches 0, so an unread
    // border does not vanish.
    EXPECT_FLOAT_EQ(unread_pulse(0.0f), 0.55f);
    EXPECT_FLOAT_EQ(unread_pulse(std::numbers::pi_v<float> / 10.0f), 1.0f);
    EXPECT_NEAR(unread_pulse(3.0f * std::numbers::pi_v<float> / 10.0f), 0.1f, 1e-6f);
}

TEST_F(ChatWindow, ARightClickOnATabDoesNothing) {
    // The mark is set first so that a right click treated as a pick would show up as a cleared
    // mark, besides the changed tab and channel.
    res<ChatTab>().unread.insert(TabKind::Party);
    click(tab_button(TabKind::Party), input::mouse_buttons::right);
    EXPECT_EQ(res<ChatTab>().current, TabKind::All);
    EXPECT_TRUE(res<ChatTab>().unread.contains(TabKind::Party));
    EXPECT_EQ(res<ChatMode>(), ChatMode::say());
}

TEST_F(ChatWindow, PickingATabPointsTheInputLineAtItsChannel) {
    struct Case {
        std::string name;
        std::vector<protocol::ChatLine> logged;
        std::optional<std::string> last_whisper;
        ChatMode before;
        TabKind picked;
        ChatMode after;
    };
    // For the whispers tab the newest logged whisper with a name wins, whichever way it went.
    // Without one the last whisperer is used, and without that the channel stays as it was. In the
    // first case Ann beats Bob because her line is newer, though Bob is the last whisperer.
    const std::vector<Case> cases = {
        {"newest whisper partner, also one whispered to",
         {chat_line(ChatChannel::WhisperFrom, "Bob"), chat_line(ChatChannel::Lobby, "Cy"),
          chat_line(ChatChannel::WhisperTo, "Ann"), chat_line(ChatChannel::Party, "Di")},
         "Bob",
         ChatMode::say(),
         TabKind::Whispers,
         ChatMode::whisper("Ann")},
        {"a whisper without a name is passed over",
         {chat_line(ChatChannel::WhisperFrom, "Bob"), chat_line(ChatChannel::WhisperTo, "")},
         std::nullopt,
         ChatMode::say(),
         TabKind::Whispers,
         ChatMode::whisper("Bob")},
        {"no whisper logged: the last whisperer",
         {chat_line(ChatChannel::Lobby, "Cy")},
         "Bob",
         ChatMode::party(),
         TabKind::Whispers,
         ChatMode::whisper("Bob")},
        {"nobody at all: the channel stays",
         {},
         std::nullopt,
         ChatMode::party(),
         TabKind::Whispers,
         ChatMode::party()},
        {"combat log keeps the channel",
         {},
         std::nullopt,
         ChatMode::whisper("Ann"),
         TabKind::Combat,
         ChatMode::whisper("Ann")},
        {"all after a whisper",
         {},
         std::nullopt,
         ChatMode::whisper("Ann"),
         TabKind::All,
         ChatMode::say()},
        {"party", {}, std::nullopt, ChatMode::say(), TabKind::Party, ChatMode::party()},
    };
    for (const Case& c : cases) {
        // Log, last whisperer, channel and tab are all set afresh, so no case depends on the one
        // before it.
        res<ChatLog>() = ChatLog{};
        for (const protocol::ChatLine& line : c.logged) {
            push_chat_line(res<ChatLog>(), line, Duration{0}, WallTime{});
        }
        res<LastWhisper>().name = c.last_whisper;
        res<ChatMode>() = c.before;
        res<ChatTab>() = ChatTab{};
        res<ChatTab>().unread.insert(c.picked);
        // The click is triggered on the button directly and checked without a frame, so the
        // results come from the click's observer alone.
        world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{ui::PointerButton::Primary}},
                               tab_button(c.picked));
        EXPECT_EQ(res<ChatMode>(), c.after) << c.name;
        EXPECT_EQ(res<ChatTab>().current, c.picked) << c.name;
        EXPECT_FALSE(res<ChatTab>().unread.contains(c.picked)) << c.name;
    }
}

TEST_F(ChatWindow, PickingTheSameChannelAgainDoesNotChangeIt) {
    res<ChatMode>() = ChatMode::whisper("Ann");
    res<LastWhisper>().name = "Ann";
    // Adds up the world's write counts for one type name. This tells a resource written with an
    // equal value from one left alone, which comparing values cannot do.
    const auto writes = [&](std::string_view type) {
        std::uint64_t count = 0;
        for (const auto& [name, n] : world().write_counts()) {
            count += name == type ? n : 0;
        }
        return count;
    };
    const std::uint64_t mode_before = writes("ChatMode");
    const std::uint64_t tab_before = writes("ChatTab");
    // The log has no whispers, so the pick falls back to the last whisperer, Ann. That is the
    // channel already set, so it must not be written again and count as a change.
    world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{}}, tab_button(TabKind::Whispers));
    EXPECT_EQ(writes("ChatMode"), mode_before);
    EXPECT_EQ(writes("ChatTab"), tab_before + 1) << "the tab counts as changed all the same";
    world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{}}, tab_button(TabKind::Whispers));
    EXPECT_EQ(writes("ChatTab"), tab_before + 2) << "also when it was current already";
}

TEST_F(ChatWindow, TheJumpButtonShowsWhileScrolledBackAndTakesUsBack) {
    log_lines(25);
    const Entity jump = only(all_with<JumpToNewest>());
    // One line back is the smallest offset that counts as scrolled back, so the button must show
    // here already.
    res<ChatScroll>().offset = 1;
    frame();
    frame();
    EXPECT_EQ(world().get<ui::Node>(jump)->display, ui::Display::Flex);
    EXPECT_TRUE(computed(jump).is_visible);
    EXPECT_GT(computed(jump).size.x, 0.0f);
    std::size_t lines = 0;
    for (auto [shown, laid_out] : world().query<const ShownLine&, const ui::ComputedNode&>()) {
        // An overlap counts only if it is more than half a pixel both ways, so edges that merely
        // touch or are rounded do not fail.
        const ui::Rect under = laid_out.rect().intersect(computed(jump).rect());
        EXPECT_FALSE(under.size().x > 0.5f && under.size().y > 0.5f)
            << "the button lies over line " << shown.seq;
        ++lines;
    }
    EXPECT_EQ(lines, chat_lines_in_view) << "the full area still holds ten lines";

    // The click sets the offset at once, but the button's display follows in the next frame.
    click(jump);
    EXPECT_EQ(offset(), 0u);
    frame();
    EXPECT_EQ(world().get<ui::Node>(jump)->display, ui::Display::None);
    EXPECT_FALSE(computed(jump).is_visible);
    EXPECT_EQ(computed(jump).size, glm::vec2(0.0f)) << "it takes no room";
}

// Starts with 25 lines logged. Ten fit in the view, so the furthest the view can scroll back is
// 15, the bound behind most numbers below.
class ChatScrolling : public ChatWindow {
protected:
    void SetUp() override {
        ChatWindow::SetUp();
        log_lines(25);
        // Set by hand because the wheel does nothing while this flag is false, as the cases on
        // keys and pointer below show.
        res<ChatScroll>().has_lines = true;
    }
    /// The pointer rests over the window's middle, or far from it (taken in the next frame).
    void hover(bool on) {
        const Entity box = only(all_with<ChatBox>());
        send(input::CursorMoved{on ? computed(box).position : glm::vec2(1200.0f, 80.0f)});
    }
};

TEST_F(ChatScrolling, PixelWheelGathersTwentyPixelsALine) {
    hover(true);
    // Pixels add up until they make 20. Here 15 is too few, then 15 + 10 = 25 scrolls one line and
    // leaves 5. Turning back drops the 5 and starts at -3, and -53 makes two lines down with -13
    // left over, though the offset stops at 0.
    wheel(input::ScrollUnit::Pixel, 15.0f);
    EXPECT_EQ(offset(), 0u);
    EXPECT_FLOAT_EQ(res<ChatScroll>().pixels, 15.0f);
    wheel(input::ScrollUnit::Pixel, 10.0f);
    EXPECT_EQ(offset(), 1u);
    EXPECT_FLOAT_EQ(res<ChatScroll>().pixels, 5.0f);
    wheel(input::ScrollUnit::Pixel, -3.0f);
    EXPECT_EQ(offset(), 1u);
    EXPECT_FLOAT_EQ(res<ChatScroll>().pixels, -3.0f) << "a turn back clears what was gathered";
    wheel(input::ScrollUnit::Pixel, -50.0f);
    EXPECT_EQ(offset(), 0u);
    EXPECT_FLOAT_EQ(res<ChatScroll>().pixels, -13.0f);
}

TEST_F(ChatScrolling, LineWheelScrollsTwoLinesPerStartedStep) {
    struct Case {
        std::uint64_t from;
        float steps;
        std::uint64_t to;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // Steps round up to whole ones, away from zero, and then count double: 0.25 moves 2 lines, and
    // -1.5 counts as two steps and takes 6 to 2. From 10, three steps would reach 16 but stop at
    // 15. Steps that are zero, infinite or not a number move nothing, and huge ones stop at a
    // bound rather than overflow.
    const std::vector<Case> cases = {
        {0, 1.0f, 2}, {0, 0.25f, 2}, {6, -1.5f, 2}, {10, 3.0f, 15}, {1, -0.1f, 0},
        {4, nan, 4},  {4, inf, 4},   {4, 0.0f, 4},  {0, 1e30f, 15}, {15, -1e30f, 0},
    };
    hover(true);
    for (const Case& c : cases) {
        res<ChatScroll>().offset = c.from;
        wheel(input::ScrollUnit::Line, c.steps);
        EXPECT_EQ(offset(), c.to) << c.from << " by " << c.steps;
    }
}

TEST_F(ChatScrolling, PageKeysStayWithinTheMatchingLines) {
    struct Case {
        std::uint64_t from;
        input::KeyCode key;
        std::uint64_t to;
    };
    hover(true);
    // A page is 9 lines, one less than the view holds, so one line stays in sight as an anchor.
    // From 10, page up would reach 19 and stops at 15; from 5, page down stops at 0 instead of
    // wrapping below it.
    for (const Case& c : std::vector<Case>{{10, input::KeyCode::PageUp, 15},
                                           {0, input::KeyCode::PageUp, 9},
                                           {5, input::KeyCode::PageDown, 0},
                                           {15, input::KeyCode::PageDown, 6}}) {
        res<ChatScroll>().offset = c.from;
        tap({c.key});
        EXPECT_EQ(offset(), c.to) << c.from;
    }
    // NOTE: the bound counts only the tab's lines: 3 party lines never scroll.
    log_lines(3, ChatChannel::Party);
    // Three matching lines are fewer than the view holds, so the bound is 0, although the log has
    // 28 lines in all.
    res<ChatTab>().current = TabKind::Party;
    res<ChatScroll>().offset = 0;
    tap({input::KeyCode::PageUp});
    EXPECT_EQ(offset(), 0u);
    // NOTE: an offset past the bound (the tab changed under it) is pulled back.
    res<ChatScroll>().offset = 12;
    frame();
    EXPECT_EQ(offset(), 0u);
}

TEST_F(ChatScrolling, PageUpAppliesBeforePageDownInOneFrame) {
    hover(true);
    res<ChatScroll>().offset = 12;
    // Page down is named first, yet up must win: 12 + 9 stops at 15, and 15 - 9 gives 6. The other
    // way round it would be 3 and then 12.
    tap({input::KeyCode::PageDown, input::KeyCode::PageUp});
    EXPECT_EQ(offset(), 6u) << "up to the bound of 15, then down by 9";
}

TEST_F(ChatScrolling, KeysNeedThePointerOverTheWindowOrTheInputLineOpen) {
    struct Case {
        bool is_over;
        bool has_lines;
        bool is_typing;
        std::uint64_t after_wheel;
        std::uint64_t after_key;
    };
    // The wheel needs both the pointer over the window and lines to scroll. The page keys need
    // either the pointer over it or the input line open, and ignore the lines flag. In the first
    // case the wheel moves 2 and the key adds 9, which makes 11.
    const std::vector<Case> cases = {
        {true, true, false, 2, 11}, {false, true, true, 0, 9}, {false, true, false, 0, 0},
        {true, false, false, 0, 9}, {true, false, true, 0, 9},
    };
    for (const Case& c : cases) {
        hover(c.is_over);
        res<ChatScroll>() = ChatScroll{0, 0.0f, c.has_lines};
        res<Typing>().is_open = c.is_typing;
        wheel(input::ScrollUnit::Line, 1.0f);
        EXPECT_EQ(offset(), c.after_wheel) << c.is_over << c.has_lines << c.is_typing;
        tap({input::KeyCode::PageUp});
        EXPECT_EQ(offset(), c.after_key) << c.is_over << c.has_lines << c.is_typing;
    }
}

TEST_F(ChatScrolling, TheCombatLogAndAnOpenMenuScrollNothing) {
    hover(true);
    // NOTE: a change of tab scrolls back to the newest lines, so the offset is set after the
    // window has seen the tab.
    res<ChatTab>().current = TabKind::Combat;
    frame();
    // 50 is well past the bound of 15, so even a pass that only pulled the offset back into range
    // would be noticed.
    res<ChatScroll>().offset = 50;
    wheel(input::ScrollUnit::Line, 1.0f);
    tap({input::KeyCode::PageDown});
    EXPECT_EQ(offset(), 50u) << "not even bounded";

    res<ChatTab>().current = TabKind::All;
    frame();
    res<ChatScroll>().offset = 50;
    toolkit::menu::MenuState open_menu;
    open_menu.open = true;
    // With a menu open the wheel, the keys and the pull back to the bound are all held off, so the
    // offset stays at 50 even on a tab that scrolls.
    world().insert_resource(open_menu);
    wheel(input::ScrollUnit::Line, -1.0f);
    tap({input::KeyCode::PageDown});
    EXPECT_EQ(offset(), 50u);
    res<toolkit::menu::MenuState>().open = false;
    // Typing in the chat is also kept in the menu state but must not block scrolling. A plain
    // frame then brings 50 back to 15.
    res<toolkit::menu::MenuState>().chat_typing = true;
    frame();
    EXPECT_EQ(offset(), 15u) << "only the open menu stops the scrolling";
}

TEST_F(ChatScrolling, IdleFramesWriteNothing) {
    hover(true);
    // Scrolled back and with an unread party tab, the window has its jump button and its pulse on
    // show, so the idle frames cover more than its resting state.
    res<ChatScroll>().offset = 3;
    from_server(chat_line(ChatChannel::Party, "Ann"));
    // These frames take in the new line and the offset first, so that their writes are not counted
    // as idle ones.
    frame();
    frame();
    // NOTE: the frame clock moves on by itself while nothing else happens.
    world().insert_resource(TimeStep{std::chrono::milliseconds(16)});
    const FrameWrites idle = count_idle_writes(app, 5);
    // NOTE: only the unread tab's pulsing border changes while nothing happens.
    EXPECT_EQ(idle.by_type.size(), 1u) << idle.describe();
    EXPECT_EQ(idle.by_type.count("BorderColor"), 1u) << idle.describe();
}

/// The window in the town with a box standing over its band of the screen, as the player
/// frame does on a small window, so that its lines area is shortened to the least.
class ChatUnderAFrame : public ChatScrolling {
protected:
    void SetUp() override {
        ChatScrolling::SetUp();
        ui::Node layer_node;
        layer_node.position_type = ui::PositionType::Absolute;
        const Entity layer = world().spawn(layer_node);
        ui::Node frame_node;
        frame_node.position_type = ui::PositionType::Absolute;
        frame_node.left = ui::px(0);
        frame_node.top = ui::px(0);
        frame_node.width = ui::px(300);
        frame_node.height = ui::px(650);
        // The marker is what makes the window give way to the box. The box ends at 650 px and the
        // window at 704, which leaves little room between them.
        ASSERT_TRUE(world().set_parent(world().spawn(frame_node, KeepsChatClear{}), layer));
        // The 25 lines from the base class go. Numbering starts again from 0, so in the tests
        // below line i has seq i.
        res<ChatLog>() = ChatLog{};
        // NOTE: every third line is long enough to wrap.
        for (int i = 0; i < 30; ++i) {
            std::string text = "line " + std::to_string(i);
            if (i % 3 == 0) {
                text +=
                    " is a long one that says a great deal more than fits on one row of "
                    "the chat window, so that it wraps";
            }
            push_chat_line(res<ChatLog>(), chat_line(ChatChannel::Lobby, "Bo", text),
                           clock->monotonic(), WallTime{});
        }
        settle();
        // NOTE: the pointer goes over the window once it has been shortened.
        hover(true);
        settle();
    }
    void settle() {
        // Which lines are shown depends on the measured layout, and the layout on the lines shown,
        // so one frame is not enough for the two to agree.
        for (int i = 0; i < 4; ++i) {
            frame();
        }
    }
    /// The lines shown wholly inside the lines area and clear of the jump button, by `seq`.
    std::vector<std::uint64_t> lines_in_sight() {
        const ui::Rect area = computed(only(all_with<ChatLines>())).rect();
        const ui::ComputedNode& jump = computed(only(all_with<JumpToNewest>()));
        std::vector<std::uint64_t> seen;
        for (auto [shown, laid_out] : world().query<const ShownLine&, const ui::ComputedNode&>()) {
            const ui::Rect line = laid_out.rect();
            const ui::Rect under = line.intersect(jump.rect());
            const bool is_covered =
                jump.is_visible && under.size().x > 0.5f && under.size().y > 0.5f;
            // Lines cut off at the top or bottom do not count. Half a pixel of slack allows for
            // rounding in the layout.
            if (line.min.y >= area.min.y - 0.5f && line.max.y <= area.max.y + 0.5f && !is_covered) {
                seen.push_back(shown.seq);
            }
        }
        // The query gives no order by age. Sorted, the front is the oldest line in sight and the
        // back the newest.
        std::ranges::sort(seen);
        return seen;
    }
    /// Turns the wheel one notch over the window and lets the view follow.
    void notch(float way) {
        wheel(input::ScrollUnit::Line, way);
        settle();
    }
    std::size_t lines_shown() { return all_with<ShownLine>().size(); }
};

TEST_F(ChatUnderAFrame, EveryLineScrollsIntoSightWhileTheLinesAreaIsShort) {
    const Entity area = only(all_with<ChatLines>());
    const ChatLinesRoom& room = res<ChatLinesRoom>();
    // The 8 px are the area's inner gaps, 4 above and 4 below the lines. The strip is kept for the
    // jump button on top of the three rows.
    ASSERT_NEAR(computed(area).size.y, 3.0f * room.row + 8.0f + room.strip, 0.5f)
        << "the lines area is at its least: three rows and the jump button's strip";
    EXPECT_EQ(lines_in_sight().size(), lines_shown()) << "the view holds what the area shows";
    EXPECT_EQ(lines_in_sight().back(), 29u) << "the newest line is in sight";

    // Starting one off the offset lets the loop run at least once. It ends when a page up no
    // longer moves the view, which means the limit is reached without the test having to know it.
    for (std::uint64_t before = offset() + 1; before != offset();) {
        before = offset();
        tap({input::KeyCode::PageUp});
        settle();
    }
    const std::vector<std::uint64_t> top = lines_in_sight();
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), 0u) << "scrolled back to the limit, the oldest line is in sight";
    EXPECT_EQ(top.size(), lines_shown());

    // NOTE: walking the view down from the limit, every line comes into sight on the way.
    std::vector<bool> seen(30, false);
    // The test and decrement in one step let an unsigned counter include 0 without wrapping: from
    // an offset of 2 the body runs with 2, 1 and 0.
    for (std::uint64_t back = offset() + 1; back-- > 0;) {
        res<ChatScroll>().offset = back;
        settle();
        // A line that is shown but cut off or covered would make the two counts differ, so at each
        // offset the view must hold just what fits.
        EXPECT_EQ(lines_in_sight().size(), lines_shown()) << "at " << back;
        for (const std::uint64_t seq : lines_in_sight()) {
            seen[seq] = true;
        }
    }
    for (std::size_t seq = 0; seq < seen.size(); ++seq) {
        EXPECT_TRUE(seen[seq]) << "line " << seq << " never came into sight";
    }
}

TEST_F(ChatUnderAFrame, OneNotchAtATimeEveryLineComesIntoSightClearOfTheJumpButton) {
    // NOTE: at the least height, scrolled back, the button takes a row: the view holds fewer
    // lines than a notch would otherwise move.
    std::vector<bool> seen(30, false);
    const auto look = [&] {
        for (const std::uint64_t seq : lines_in_sight()) {
            seen[seq] = true;
        }
    };
    // The lines in sight before the first notch count too, as no later notch on the way up has to
    // show them again.
    look();
    for (std::uint64_t before = offset() + 1; before != offset();) {
        before = offset();
        notch(1.0f);
        // An empty view would mean that the room was given to the button, or to a line too tall
        // for it, with nothing readable left.
        EXPECT_FALSE(lines_in_sight().empty()) << "at " << offset();
        look();
    }
    // The limit is the number of lines less those in view at this point, so the loop must not have
    // stopped early.
    EXPECT_EQ(offset(), 30u - res<ChatScroll>().in_view) << "the notches reach the limit";
    for (std::size_t seq = 0; seq < seen.size(); ++seq) {
        EXPECT_TRUE(seen[seq]) << "line " << seq << " was passed by a notch unseen";
    }
    // Back down to the newest, again a notch at a time.
    std::fill(seen.begin(), seen.end(), false);
    look();
    while (res<ChatScroll>().is_back()) {
        notch(-1.0f);
        look();
    }
    for (std::size_t seq = 0; seq < seen.size(); ++seq) {
        EXPECT_TRUE(seen[seq]) << "line " << seq << " was passed by a notch down unseen";
    }
}

TEST_F(ChatUnderAFrame, ALineTallerThanTheAreaShowsEveryRowOnTheWay) {
    res<ChatLog>() = ChatLog{};
    std::string long_text;
    // The phrase is 19 characters long, so the loop stops at 209, enough to wrap into more rows
    // than the short area can hold.
    while (long_text.size() < 200) {
        long_text += "a word or two more ";
    }
    for (int i = 0; i < 6; ++i) {
        push_chat_line(
            res<ChatLog>(),
            chat_line(ChatChannel::Lobby, "Bo", i == 2 ? long_text : "line " + std::to_string(i)),
            clock->monotonic(), WallTime{});
    }
    settle();
    // The line is followed by its seq, because the entity that shows it need not stay the same
    // from one notch to the next.
    const std::uint64_t tall = res<ChatLog>().lines[2].seq;
    const auto tall_line = [&]() -> std::optional<ui::Rect> {
        for (auto [shown, laid_out] : world().query<const ShownLine&, const ui::ComputedNode&>()) {
            if (shown.seq == tall) {
                // NOTE: what of it is drawn, inside the clip the area leaves its lines.
                const ui::ComputedNode& jump = computed(only(all_with<JumpToNewest>()));
                // Without a clip the whole box counts as drawn. With one, only the part inside it
                // can lie under the button.
                const ui::Rect drawn =
                    laid_out.clip ? laid_out.rect().intersect(*laid_out.clip) : laid_out.rect();
                const ui::Rect under = drawn.intersect(jump.rect());
                EXPECT_FALSE(jump.is_visible && under.size().x > 0.5f && under.size().y > 0.5f)
                    << "the long line is drawn under the jump button";
                // The full box is returned and not the clipped one, so that the caller can measure
                // from the line's own top even while that is out of sight.
                return laid_out.rect();
            }
        }
        return std::nullopt;
    };
    // NOTE: the stretches of the line (from its top) in sight between the area's top and the
    // jump button, one a notch.
    std::vector<std::pair<float, float>> seen;
    const auto look = [&] {
        const std::optional<ui::Rect> line = tall_line();
        // The line is not among those shown at each step, for example while the view is still
        // below it or already past it.
        if (!line) {
            return;
        }
        const ui::ComputedNode& area = computed(only(all_with<ChatLines>()));
        const ui::ComputedNode& jump = computed(only(all_with<JumpToNewest>()));
        const float top = area.rect().min.y + 4.0f;
        const float bottom = jump.is_visible ? jump.rect().min.y : area.rect().max.y - 4.0f;
        // If the line fitted into the room it would be seen whole at once, and the test would
        // prove nothing about its single rows.
        EXPECT_GT(line->size().y, bottom - top) << "the line is taller than the room";
        // Turns screen positions into distances from the line's top. A line from 100 to 180 in a
        // room from 120 to 160 gives the stretch 20 to 60.
        const float from = std::max(line->min.y, top) - line->min.y;
        const float to = std::min(line->max.y, bottom) - line->min.y;
        if (to > from) {
            seen.emplace_back(from, to);
        }
    };
    // The view is recorded before each turn, so the starting position is included. Notches past
    // the limit only add stretches already seen, which the check below tolerates.
    for (int notches = 0; notches < 40; ++notches) {
        look();
        notch(1.0f);
    }
    ASSERT_GE(res<ChatLinesRoom>().heights.at(tall).rows, 4u) << "the long line wraps";
    // Sorted by where they begin, the stretches can be joined in one pass. 0 to 40 and then 30 to
    // 70 leaves no gap, but 0 to 40 and then 45 to 80 fails, as 45 is past 40.5.
    std::ranges::sort(seen);
    float reached = 0.0f;
    for (const auto& [from, to] : seen) {
        EXPECT_LE(from, reached + 0.5f) << "rows from " << reached << " px never came into sight";
        reached = std::max(reached, to);
    }
    EXPECT_GE(reached, res<ChatLinesRoom>().height_of(tall) - 0.5f) << "nor its last rows";
    ASSERT_FALSE(seen.empty());
    EXPECT_NEAR(seen.front().first, 0.0f, 0.5f) << "its first row, with the sender's name";
}

TEST_F(ChatUnderAFrame, TheLimitFollowsTheLinesTheAreaHolds) {
    // NOTE: the short area holds fewer lines than ten, and the limit is the matching lines
    // less what it holds (at its full height the other tests' limit stays 25 less ten).
    EXPECT_LT(res<ChatScroll>().in_view, chat_lines_in_view);
    EXPECT_GE(res<ChatScroll>().in_view, 1u);
    // 40 is more than the 30 lines logged, so the next frame has to pull it back to the limit for
    // the short area.
    res<ChatScroll>().offset = 40;
    frame();
    EXPECT_EQ(offset(), 30u - res<ChatScroll>().in_view);
}

}  // namespace chat_window_test
}  // namespace
}  // namespace vornhall::play
