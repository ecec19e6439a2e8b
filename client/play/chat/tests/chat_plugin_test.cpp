// The chat plugin as a whole: the state it starts with (the time-stamp preference and the
// ignore list from their files), when its systems run, what leaving the world resets, and
// the order of its groups in the frame.

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/base/launch_options.hpp"
#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/play_plugin.hpp"

namespace vornhall::play {
namespace {
namespace chat_plugin_test {

using namespace ecs;
using protocol::ChatChannel;
using test::chat_line;

// Builds the chat plugin into an app and checks what it leaves there: resources, window entities
// and the order of its systems. Tests of the start write the config files or insert resources
// first and call start() afterwards, since the plugin takes its starting values while it is being
// added. Tests of the states start the app in SetUp, then move between sign-in, lobby and world,
// feeding in lines and running frames. The last test goes without the fixture and adds the whole
// play plugin instead.
class ChatPluginStart : public test::ChatWorld {};

TEST_F(ChatPluginStart, TheTimestampsFileMustSayOn) {
    struct Case {
        std::string bytes;
        bool is_on;
    };
    // White space around the word is dropped and the rest must be exactly "on" in lower case:
    // "\ton\r\n" counts, while "On", "on on" and a stray byte after the word do not.
    const std::vector<Case> cases = {
        {"on", true},      {"on\n", true},   {" on ", true},    {"\ton\r\n", true}, {"off", false},
        {"On", false},     {"ON", false},    {"yes", false},    {"1", false},       {"", false},
        {"\"on\"", false}, {"on on", false}, {"on\xff", false},
    };
    for (const Case& c : cases) {
        write_config("chat_timestamps", c.bytes);
        // Each case needs a new app, because the file is read when the plugin is added and a
        // Timestamps resource already present would be kept.
        App fresh;
        fresh.add_plugins(MinimalPlugins{});
        add_app_states(fresh);
        fresh.add_plugins(ChatPlugin{});
        EXPECT_EQ(fresh.world().resource<Timestamps>().is_on, c.is_on) << c.bytes;
    }
}

TEST_F(ChatPluginStart, ValuesAlreadyThereAreKeptAndTheirFilesNotRead) {
    write_config("chat_timestamps", "on");
    write_config("ignored", "[\"Ann\"]");
    // Both values contradict their files, false against "on" and Bo against Ann, so reading either
    // file would show. They have to be inserted before start().
    app.insert_resource(Timestamps{false}).insert_resource(Ignored{{"Bo"}});
    app.insert_resource(ChatTab{TabKind::Whispers, {}});
    start();
    EXPECT_FALSE(res<Timestamps>().is_on);
    EXPECT_EQ(res<Ignored>().names, (std::vector<std::string>{"Bo"}));
    EXPECT_EQ(res<ChatTab>().current, TabKind::Whispers);
}

TEST_F(ChatPluginStart, FilesAreReadAtStart) {
    write_config("chat_timestamps", "on\n");
    write_config("ignored", "[\"Ann\",\"Bo\"]");
    start();
    EXPECT_TRUE(res<Timestamps>().is_on);
    EXPECT_EQ(res<Ignored>().names, (std::vector<std::string>{"Ann", "Bo"}));
    // The mode, tab, scroll and typing state are not set up by this test, so they must come out at
    // their defaults.
    EXPECT_EQ(res<ChatMode>(), ChatMode::say());
    EXPECT_EQ(res<ChatTab>(), ChatTab{});
    EXPECT_EQ(res<ChatScroll>(), ChatScroll{});
    EXPECT_FALSE(res<Typing>().is_open);
}

TEST_F(ChatPluginStart, WithoutAConfigFolderTheChatStartsPlain) {
    unsetenv("APPDATA");
    // Capturing begins before start(), so that messages logged while the plugin is added are
    // counted too.
    ecs::LogCapture logs;
    start();
    EXPECT_FALSE(res<Timestamps>().is_on);
    EXPECT_TRUE(res<Ignored>().names.empty());
    go(AppState::Lobby);
    go(AppState::Town);
    EXPECT_EQ(all_with<ChatBox>().size(), 1u);
    EXPECT_EQ(logs.count("chat"), 0) << logs.text();
}

class ChatPluginStates : public test::ChatWorld {
protected:
    // Only starts the app; it stays on the sign-in screen until a test calls go().
    void SetUp() override { start(); }
};

TEST_F(ChatPluginStates, ALobbyLineIsThereWhenTheWorldIsEntered) {
    go(AppState::Lobby);
    from_server(chat_line(ChatChannel::Lobby, "Ann", "welcome"));
    frame();
    go(AppState::Town);
    EXPECT_EQ(logged_texts(), (std::vector<std::string>{"welcome"}));
    EXPECT_EQ(all_with<ChatBox>().size(), 1u);
}

TEST_F(ChatPluginStates, NothingIsTakenOnTheSignInScreen) {
    // One line comes from the client itself and one from the server, so both ways into the log are
    // covered.
    show(notice_line("too early"));
    from_server(chat_line(ChatChannel::Lobby, "Ann", "also too early"));
    frame();
    frame();
    // NOTE: the messages have lived their two frame updates; the lobby never sees them.
    go(AppState::Lobby);
    frame();
    EXPECT_TRUE(res<ChatLog>().lines.empty());
    // A counter still at zero shows that no line was ever numbered, which an empty list alone
    // would not prove.
    EXPECT_EQ(res<ChatLog>().next_seq, 0u);
}

TEST_F(ChatPluginStates, LeavingTheWorldResetsTheViewButKeepsTheLog) {
    go(AppState::Lobby);
    go(AppState::Town);
    for (int i = 0; i < 30; ++i) {
        from_server(chat_line(ChatChannel::Party, "Ann", std::to_string(i)));
    }
    frame();
    // Everything is moved away from its default first, so that a value found at its default after
    // leaving was really reset, and one that kept its setting really survived.
    res<Typing>().is_open = true;
    res<ChatScroll>() = ChatScroll{5, 7.0f, true};
    res<ChatTab>().current = TabKind::Party;
    res<ChatMode>() = ChatMode::whisper("Ann");
    res<Bubbles>().current[Speaker::unit(4)] = SpeechBubble{"hi", BubbleStyle::Group, {}};
    go(AppState::Lobby);
    EXPECT_TRUE(all_with<ChatBox>().empty());
    EXPECT_TRUE(all_with<TabButton>().empty());
    EXPECT_TRUE(res<Bubbles>().current.empty());
    EXPECT_FALSE(res<Typing>().is_open);
    EXPECT_EQ(res<ChatScroll>(), ChatScroll{});
    EXPECT_EQ(res<ChatLog>().lines.size(), 30u);

    go(AppState::Town);
    EXPECT_EQ(all_with<ChatBox>().size(), 1u);
    EXPECT_EQ(all_with<TabButton>().size(), 4u);
    EXPECT_EQ(res<ChatTab>().current, TabKind::Party) << "the tab and channel chosen last";
    EXPECT_EQ(res<ChatMode>(), ChatMode::whisper("Ann"));
    EXPECT_EQ(res<ChatScroll>().offset, 0u) << "the newest lines";
    // Town and Match are both in the world, so the old window has to go as the new one comes; a
    // count of 2 would mean it was left behind.
    go(AppState::Match);
    EXPECT_EQ(all_with<ChatBox>().size(), 1u) << "a move between worlds rebuilds one window";
}

/// Where each probe ran in the frame.
struct ProbeLog {
    // Names in the order the probes ran. It grows with every frame, so a test clears it just
    // before the frame it measures.
    std::vector<std::string> ran;
};

TEST_F(ChatPluginStates, GroupsRunInTheirPlaceInTheFrame) {
    // NOTE: the play phases as the play plugin chains them, with a probe in each.
    app.configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
        .configure_sets(Update,
                        sets(PlaySet::Input, PlaySet::Present).run_if(state_exists<InWorld>()));
    // The probes are added as present, bubbles, input, which is not the order expected below, so
    // the right result has to come from the sets and not from the order of adding.
    app.init_resource<ProbeLog>()
        .add_systems(Update, system([](ResMut<ProbeLog> log) { log->ran.push_back("present"); })
                                 .named("probe_present")
                                 .in_set(PlaySet::Present))
        .add_systems(Update, system([](ResMut<ProbeLog> log) { log->ran.push_back("bubbles"); })
                                 .named("probe_bubbles")
                                 .in_set(ChatSet::Bubbles))
        .add_systems(Update, system([](ResMut<ProbeLog> log) { log->ran.push_back("input"); })
                                 .named("probe_input")
                                 .in_set(PlaySet::Input));
    const std::vector<std::string> order = app.schedule_order(Update);
    // Gives the position of a system in the schedule, or order.size() for a name that is not
    // there.
    const auto at = [&](std::string_view name) {
        return std::ranges::find(order, name) - order.begin();
    };
    EXPECT_LT(at("take_chat_lines"), at("scroll_chat"));
    EXPECT_LT(at("probe_input"), at("scroll_chat"));
    EXPECT_LT(at("scroll_chat"), at("show_jump_to_newest"));
    EXPECT_LT(at("show_jump_to_newest"), at("color_tab_buttons"));
    EXPECT_LT(at("probe_present"), at("probe_bubbles"));
    // NOTE: the window's chain in its order, the input line after the play phase Input, and
    // the bubbles after the phase Present.
    const std::vector<std::pair<std::string_view, std::string_view>> before = {
        {"take_chat_lines", "track_chat_hover"}, {"track_chat_hover", "run_chat_input"},
        {"probe_input", "run_chat_input"},       {"run_chat_input", "scroll_chat"},
        {"scroll_chat", "show_chat_lines"},      {"show_chat_lines", "fade_chat_lines"},
        {"fade_chat_lines", "show_jump_to_newest"}, {"show_jump_to_newest", "show_gm_pin"},
        {"show_gm_pin", "color_tab_buttons"},    {"probe_present", "bubble_npc_says"},
        {"bubble_npc_says", "place_bubbles"},
    };
    for (const auto& [first, then] : before) {
        EXPECT_LT(at(first), at(then)) << first << " before " << then;
        // Needed because a missing second name gets the position order.size() and would pass the
        // comparison above. A missing first name fails there already, as no position is greater
        // than order.size().
        EXPECT_LT(at(then), static_cast<std::ptrdiff_t>(order.size())) << then << " is scheduled";
    }

    go(AppState::Lobby);
    go(AppState::Town);
    res<ProbeLog>().ran.clear();
    frame();
    EXPECT_EQ(res<ProbeLog>().ran, (std::vector<std::string>{"input", "present", "bubbles"}));
    go(AppState::Lobby);
    res<ProbeLog>().ran.clear();
    frame();
    // The run condition set in this test names only Input and Present, so the empty list also
    // shows that the Bubbles group stops by itself in the lobby.
    EXPECT_TRUE(res<ProbeLog>().ran.empty()) << "no bubbles outside the world";
}

TEST_F(ChatPluginStates, ALineTakenInAFrameIsShownInThatFrame) {
    go(AppState::Lobby);
    go(AppState::Town);
    // Enough lines to leave room for scrolling back, so the offset set below is not cut to zero.
    for (int i = 0; i < 12; ++i) {
        from_server(chat_line(ChatChannel::Lobby, "Ann", std::to_string(i)));
    }
    frame();
    res<ChatScroll>().offset = 1;
    frame();
    const Entity jump = all_with<JumpToNewest>().at(0);
    ASSERT_EQ(world().get<ui::Node>(jump)->display, ui::Display::Flex);

    // NOTE: the party line marks the Party tab and pushes the view back in one frame; the
    // tab colours and the bound of the scrolling already count it.
    from_server(chat_line(ChatChannel::Party, "Bo"));
    frame();
    // The view was one line above the newest; the party line is added below it, so the offset
    // grows from 1 to 2 and the same lines stay in view.
    EXPECT_EQ(res<ChatScroll>().offset, 2u);
    const ui::BorderColor* party = world().get<ui::BorderColor>(tab_button(TabKind::Party));
    ASSERT_NE(party, nullptr);
    // The border pulses, so its alpha is only required to be above zero, while its red part must
    // match the unread colour exactly.
    EXPECT_GT(party->left.a, 0.0f);
    EXPECT_EQ(party->left.r, chat_colors::unread_border.r);
}

TEST(ChatInThePlayPlugin, ThePlayPluginAddsTheChat) {
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    App app;
    app.add_plugins(MinimalPlugins{});
    app.insert_resource(base::LaunchOptions{});
    app.add_plugins(PlayPlugin{});
    EXPECT_TRUE(app.world().has_resource<ChatLog>());
    EXPECT_TRUE(app.world().has_resource<Ignored>());
    // The resources show that the plugin was added; finding one of its systems in Update shows
    // that the systems are scheduled as well. No frame is run for this.
    const std::vector<std::string> order = app.schedule_order(Update);
    EXPECT_NE(std::ranges::find(order, "take_chat_lines"), order.end());
}

}  // namespace chat_plugin_test
}  // namespace
}  // namespace vornhall::play
