// The player menu: its drafts, rows and assumed height on their own; then in the whole client
// in the scripted town, the menu a right-click opens, where it is placed, how clicks and
// Escape close it, what its rows do as the server hears it, and how leaving the town resets it.

#include "client/play/chat/chat_menu.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/ui_plugin.hpp"

#include "client/play/chat/tests/chat_fixture.hpp"
#include "client/play/chat/tests/chat_menu_client.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using chat_menu::MenuAction;
using chat_menu::MenuFacts;
using chat_menu::UnfriendAsked;
namespace menu_action = chat_menu::menu_action;
using ChatMenuRoot = chat_menu::MenuRoot;
using ChatMenuEntry = chat_menu::MenuEntry;
using Lines = std::vector<std::string>;
using Sent = std::vector<std::vector<std::uint8_t>>;

// --- Rules ---

TEST(ChatMenuRules, DraftsQuoteANameWithASpace) {
    // The draft ends in a space so that the message can be typed straight after the name.
    EXPECT_EQ(chat_menu::draft_for("/w", "Ann"), "/w Ann ");
    EXPECT_EQ(chat_menu::draft_for("/report", "Ann"), "/report Ann ");
    // The quotes keep a name of two words together as one argument of the command.
    EXPECT_EQ(chat_menu::draft_for("/w", "Ann Lee"), "/w \"Ann Lee\" ");
    EXPECT_EQ(chat_menu::draft_for("/report", "Ann Lee"), "/report \"Ann Lee\" ");
}

TEST(ChatMenuRules, RowsFollowPartyFriendshipIgnoringAndTheMatch) {
    const auto labels = [](const MenuFacts& facts) {
        Lines out;
        for (const ChatMenuEntry& entry : chat_menu::menu_entries("Ann", facts)) {
            out.emplace_back(entry.label);
        }
        return out;
    };
    struct Case {
        const char* what;
        /// Party member, friend id, ignored, in a match.
        MenuFacts facts;
        // Party membership and a running match each remove the invitation. A friend id turns "Add
        // Friend" into "Remove Friend", and being ignored turns "Ignore" into "Unignore". The
        // other rows and their order stay as they are.
        Lines rows;
    };
    const Case cases[] = {
        {"a stranger",
         {false, std::nullopt, false, false},
         {"Whisper", "Invite to Party", "Add Friend", "Ignore", "Report"}},
        {"a party member",
         {true, std::nullopt, false, false},
         {"Whisper", "Add Friend", "Ignore", "Report"}},
        {"in a match",
         {false, std::nullopt, false, true},
         {"Whisper", "Add Friend", "Ignore", "Report"}},
        {"a friend",
         {false, 41, false, false},
         {"Whisper", "Invite to Party", "Remove Friend", "Ignore", "Report"}},
        {"ignored",
         {false, std::nullopt, true, false},
         {"Whisper", "Invite to Party", "Add Friend", "Unignore", "Report"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(labels(test.facts), test.rows) << test.what;
    }
    const std::vector<ChatMenuEntry> befriended =
        chat_menu::menu_entries("Ann", MenuFacts{false, 41, false, false});
    // The friend's id travels with the action, so the removal can name the friend by id. Index 2
    // holds because the invitation row is present with these facts.
    EXPECT_EQ(befriended[2].action, (MenuAction{menu_action::RemoveFriend{"Ann", 41}}));
    // Whisper and Report only fill in a command for the player to finish; they send nothing
    // themselves.
    EXPECT_EQ(befriended[0].action, MenuAction{menu_action::Draft{"/w Ann "}});
    EXPECT_EQ(befriended[4].action, MenuAction{menu_action::Draft{"/report Ann "}});
}

TEST(ChatMenuRules, AssumedHeightCountsRowsCancelAndTheStaffSection) {
    // One row counts 22, the difference between five rows and four (162 - 140). The five rows and
    // Cancel make 6 * 22 = 132, and a fixed 30 makes 162. A staff section adds 22 per action and
    // 24 once for its header: 162 + 4 * 22 + 24 = 274, and with eight actions 162 + 176 + 24 =
    // 362. An empty section adds no header.
    EXPECT_EQ(chat_menu::assumed_height(5, 0), 162.0f);
    EXPECT_EQ(chat_menu::assumed_height(4, 0), 140.0f);
    EXPECT_EQ(chat_menu::assumed_height(5, 4), 274.0f);
    EXPECT_EQ(chat_menu::assumed_height(5, 8), 362.0f);
}

// --- In the town ---

class PlayerMenu : public ::testing::Test {
protected:
    // GoogleTest skips the test's body when this fails, so the tests can count on being in the
    // town.
    void SetUp() override { ASSERT_TRUE(s.enter_town()); }
    /// The UI units per physical pixel's inverse: physical pixels per interface unit.
    float per_unit() {
        // Positions of the pointer and of laid-out rectangles are divided by this to get interface
        // units, and interface positions are multiplied by it before they are sent as pointer
        // moves. With a scale factor of 2 and a UI scale of 1.5 it is 3, so a pointer at 300
        // pixels is at 100 units.
        return s.world().resource<ui::UiSurface>().scale_factor *
               s.world().resource<ui::UiScale>().value;
    }
    test::ChatMenuClient s;
};

TEST_F(PlayerMenu, ARightClickOnAPlayersLineOpensItsMenuAtThePointer) {
    const ecs::Entity line = s.say("Bo");
    ASSERT_FALSE(line.is_null());
    s.click(line, input::mouse_buttons::right);
    EXPECT_EQ(s.shown_menu(), (Lines{"Bo", "Whisper", "Invite to Party", "Add Friend", "Ignore",
                                     "Report", "Cancel"}));
    ASSERT_TRUE(s.menu().open.has_value());
    const ui::Rect clicked = s.rect(line);
    const float unit = per_unit();
    // The rectangle is in physical pixels and the menu's place in interface units, hence the
    // division.
    EXPECT_NEAR(s.menu().open->at[0], clicked.center().x / unit, 0.01f);
    // Opening takes the name out of `pending`; left there, it would ask for the menu again.
    EXPECT_FALSE(s.menu().pending.has_value());
}

TEST_F(PlayerMenu, OpensForNobodyWhenItIsOneselfOrWithoutASession) {
    s.open_menu("ANA");
    EXPECT_FALSE(s.menu().open.has_value()) << "one's own name in other letter case";
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    // Without a session the name is still taken, so the menu cannot pop up later for a click made
    // long before.
    s.world().resource<online::NetState>().session.reset();
    s.open_menu("Bo");
    EXPECT_FALSE(s.menu().open.has_value());
    EXPECT_FALSE(s.menu().pending.has_value()) << "the name is consumed";
}

TEST_F(PlayerMenu, FriendsPartyAndIgnoreListShapeTheRows) {
    // The spellings differ on purpose. Friend "ann" matches the menu's "Ann", while party member
    // "ann" does not, so "Invite to Party" stays in the first menu. "Cy" matches the party exactly
    // and the ignored "CY" regardless of case, so the second menu has no invitation and offers
    // "Unignore".
    s.seed_friends({{41, "ann", protocol::presence::Online{}}});
    s.seed_party(protocol::PartyInfo{"Ana", {"Ana", "ann", "Cy"}});
    s.world().resource<Ignored>().names = {"CY"};
    s.open_menu("Ann");
    EXPECT_EQ(s.shown_menu(), (Lines{"Ann", "Whisper", "Invite to Party", "Remove Friend",
                                     "Ignore", "Report", "Cancel"}))
        << "the friend check ignores letter case, the party check does not";
    ASSERT_TRUE(s.menu().open.has_value());
    // The action carries the name as the menu was asked for it, "Ann", together with the id of the
    // friend it matched, not the spelling in the friend list.
    EXPECT_EQ(s.menu().open->entries[2].action,
              (MenuAction{menu_action::RemoveFriend{"Ann", 41}}));
    s.open_menu("Cy");
    EXPECT_EQ(s.shown_menu(), (Lines{"Cy", "Whisper", "Add Friend", "Unignore", "Report",
                                     "Cancel"}));
}

TEST_F(PlayerMenu, TheStaffRankGivesTheModerationSection) {
    struct Case {
        StaffRank::Level level;
        Lines section;
    };
    const Case cases[] = {
        {StaffRank::Level::None, {}},
        {StaffRank::Level::Limited,
         {"Moderation", "Mute...", "Unmute", "Grant Supporter", "Revoke Supporter"}},
        {StaffRank::Level::Full,
         {"Moderation", "Info", "Kick", "Mute...", "Unmute", "Ban...", "Ban with IP...",
          "Grant Supporter", "Revoke Supporter"}},
    };
    for (const Case& test : cases) {
        s.world().resource<StaffRank>() = StaffRank{test.level};
        // The previous case's menu is closed, and a frame runs, so that the next one is built from
        // nothing with the new rank.
        s.menu().open.reset();
        s.step();
        s.open_menu("Bo");
        Lines expected = {"Bo", "Whisper", "Invite to Party", "Add Friend", "Ignore", "Report"};
        // The section stands between the player's own rows and Cancel, which stays last.
        expected.insert(expected.end(), test.section.begin(), test.section.end());
        expected.push_back("Cancel");
        EXPECT_EQ(s.shown_menu(), expected) << static_cast<int>(test.level);
    }
}

TEST_F(PlayerMenu, FlipsAtTheFarEdgesClampsAtZeroAndCentresWithoutThePointer) {
    const float unit = per_unit();
    const glm::vec2 size = test::SocialClient::surface / unit;
    struct Case {
        const char* what;
        std::optional<glm::vec2> pointer;  // interface units; none: outside the window
        StaffRank::Level level;
        glm::vec2 window;                  // physical pixels
        // The menu opens at the pointer when it fits. Too close to the right edge it goes to the
        // left by its width of 150, so size.x - 100 becomes size.x - 250; too close to the bottom
        // it goes up by its assumed height. Without a pointer it opens at the middle of the
        // window.
        std::array<float, 2> at;
    };
    // In the small window of 200 by 300 units a pointer at (100, 100) has no room either way.
    // Flipping gives 100 - 150 = -50 and 100 - 362 = -262, and both are raised to 0.
    const Case cases[] = {
        {"room on both sides", glm::vec2{200, 100}, StaffRank::Level::None,
         test::SocialClient::surface, {200, 100}},
        {"100 from the right", glm::vec2{size.x - 100, 100}, StaffRank::Level::None,
         test::SocialClient::surface, {size.x - 250, 100}},
        {"50 from the bottom", glm::vec2{200, size.y - 50}, StaffRank::Level::None,
         test::SocialClient::surface, {200, size.y - 50 - 162}},
        {"a full rank's 362", glm::vec2{200, size.y - 300}, StaffRank::Level::Full,
         test::SocialClient::surface, {200, size.y - 300 - 362}},
        {"a small window", glm::vec2{100, 100}, StaffRank::Level::Full,
         glm::vec2{200, 300} * unit, {0, 0}},
        {"outside", std::nullopt, StaffRank::Level::None, test::SocialClient::surface,
         {size.x / 2, size.y / 2}},
    };
    for (const Case& test : cases) {
        // Only the window's size changes. The scale factor is carried over, because `unit` was
        // worked out from it before the loop.
        s.world().insert_resource(ui::UiSurface{test.window, 1.0f * s.world()
                                                                    .resource<ui::UiSurface>()
                                                                    .scale_factor});
        s.world().resource<StaffRank>() = StaffRank{test.level};
        // The pointer's position is sent in physical pixels. One at (-5, -5) lies outside the
        // window and stands for having no pointer.
        s.send(input::CursorMoved{test.pointer ? *test.pointer * unit : glm::vec2{-5, -5}});
        s.step();
        // The previous case's menu is still open here; asking again replaces it at the new place,
        // even for the same name.
        s.open_menu("Bo");
        ASSERT_TRUE(s.menu().open.has_value()) << test.what;
        EXPECT_NEAR(s.menu().open->at[0], test.at[0], 0.01f) << test.what;
        EXPECT_NEAR(s.menu().open->at[1], test.at[1], 0.01f) << test.what;
    }
}

TEST_F(PlayerMenu, EscapeInTheFrameOfTheRightClickShowsNothing) {
    // The name is set directly because open_menu runs frames of its own. This way the first frame
    // of tap sees the waiting name and the Escape together, as when both happen at once.
    s.menu().pending = "Bo";
    s.tap({input::KeyCode::Escape});
    // A few more frames would bring up a menu that had merely been delayed.
    s.step(3);
    EXPECT_FALSE(s.menu().open.has_value());
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    s.open_menu("Bo");
    ASSERT_EQ(s.count<ChatMenuRoot>(), 1u);
    s.tap({input::KeyCode::Escape});
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u) << "Escape closes an open menu";
    EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().open) << "and takes the key";
}

TEST_F(PlayerMenu, AClickOutsideOnlyClosesAndASecondRightClickOpensTheNext) {
    ASSERT_FALSE(s.say("Bo").is_null());
    ASSERT_FALSE(s.say("Cy").is_null());
    // The lines are looked up again after both have arrived, since a new line rebuilds the older
    // ones and the entity returned by the first say no longer counts.
    s.click(s.line_of("Bo"), input::mouse_buttons::right);
    ASSERT_EQ(s.shown_menu(), (Lines{"Bo", "Whisper", "Invite to Party", "Add Friend", "Ignore",
                                     "Report", "Cancel"}));
    // While a menu is open, a layer over the whole window takes the click, so the line beneath
    // neither gets it nor leaves a name in `pending`. Opening the next menu takes a second click.
    s.click(s.line_of("Cy"), input::mouse_buttons::right);
    EXPECT_TRUE(s.shown_menu().empty()) << "the click lands on the full-window layer";
    EXPECT_FALSE(s.menu().pending.has_value());
    s.click(s.line_of("Cy"), input::mouse_buttons::right);
    ASSERT_FALSE(s.shown_menu().empty());
    EXPECT_EQ(s.shown_menu().front(), "Cy");
}

TEST_F(PlayerMenu, OnlyAPrimaryClickOnARowActsAndCancelOnlyCloses) {
    s.open_menu("Bo");
    const ecs::Entity root = s.first<ChatMenuRoot>();
    s.click(s.row("Invite to Party"), input::mouse_buttons::right);
    s.click(s.row("Invite to Party"), input::mouse_buttons::middle);
    s.click(s.text("Bo"));  // the title, on the panel
    // The same root entity shows that the menu was neither closed nor closed and built again.
    EXPECT_EQ(s.first<ChatMenuRoot>(), root) << "nothing closed or rebuilt the menu";
    EXPECT_TRUE(s.c.heard<protocol::client::InviteToParty>().empty());
    s.click(s.row("Cancel"));
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    EXPECT_FALSE(s.world().resource<ChatDraft>().text.has_value());
    EXPECT_TRUE(s.c.heard<protocol::client::InviteToParty>().empty());
    EXPECT_TRUE(s.c.heard<protocol::client::AddFriend>().empty());
}

TEST_F(PlayerMenu, TheRowsSendTheirRequestsAndDraftTheirCommands) {
    s.open_menu("Bo");
    s.click(s.row("Invite to Party"));
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    s.open_menu("Bo");
    s.click(s.row("Add Friend"));
    // The requests need some frames to get from the client to the server before they can be read
    // there.
    s.step(3);
    // Comparing encodings checks what really goes out to the server, not just the fields of a
    // message.
    EXPECT_EQ(s.heard_bytes<protocol::client::InviteToParty>(),
              (Sent{s.bytes_of(protocol::client::InviteToParty{"Bo"})}));
    EXPECT_EQ(s.heard_bytes<protocol::client::AddFriend>(),
              (Sent{s.bytes_of(protocol::client::AddFriend{protocol::FriendName{"Bo"}})}));

    // The space in the name carries the quoting through to the input line.
    s.open_menu("Bo Lee");
    s.click(s.row("Whisper"));
    s.step(2);
    EXPECT_TRUE(s.world().resource<Typing>().is_open) << "the input line opens with the draft";
    std::string field;
    for (const ui::TextInput& input :
         s.world().query<const ui::TextInput&, ecs::With<ChatInput>>()) {
        // Without an input line the loop does not run and `field` stays empty, which fails the
        // comparison below.
        field = input.value;
    }
    EXPECT_EQ(field, "/w \"Bo Lee\" ");
}

TEST_F(PlayerMenu, IgnoringAnswersInTheChat) {
    auto& ignored = s.world().resource<Ignored>();
    // A hundred names fill the list to its limit, so ignoring Bo is refused with the first notice.
    for (int i = 0; i < 100; ++i) {
        ignored.names.push_back("p" + std::to_string(i));
    }
    s.open_menu("Bo");
    s.click(s.row("Ignore"));
    // The list is emptied after the click has been handled; doing it earlier would leave room for
    // Bo and lose the refusal.
    ignored.names.clear();
    s.open_menu("Bo");
    // The menu was opened while Bo was not ignored, so it still offers "Ignore". The click has to
    // look at the list again, and does so regardless of letter case, which gives the second notice
    // instead of a duplicate entry.
    ignored.names.push_back("bO");  // typed meanwhile, in other letter case
    s.click(s.row("Ignore"));
    s.open_menu("Bo");
    // The reopened menu finds "bO" and offers "Unignore"; choosing it removes that entry although
    // the spelling differs.
    s.click(s.row("Unignore"));
    s.step(2);
    const std::vector<std::string> notices = test::notice_texts(s.world().resource<ChatLog>());
    // The log may hold earlier notices, so the last three are compared. This check keeps end() - 3
    // inside the list.
    ASSERT_GE(notices.size(), 3u);
    EXPECT_EQ(std::vector(notices.end() - 3, notices.end()),
              (std::vector<std::string>{"You can ignore at most 100 players.",
                                        "You are already ignoring Bo.",
                                        "You are no longer ignoring Bo."}));
    EXPECT_TRUE(ignored.names.empty());
}

TEST_F(PlayerMenu, ARowLightsUpWhileThePointerIsOverIt) {
    // The staff rank adds rows from the moderation section, so an ordinary row ("Whisper") and a
    // staff row ("Unmute") can both be tried.
    s.world().resource<StaffRank>() = StaffRank{StaffRank::Level::Limited};
    s.open_menu("Bo");
    const auto background = [&](std::string_view label) {
        // NOTE: the panel's pop-in fades the alpha for a moment; the colour tells.
        return glm::vec3(s.world().get<ui::BackgroundColor>(s.row(label))->color);
    };
    for (const std::string_view label : {"Whisper", "Unmute"}) {
        s.send(input::CursorMoved{s.rect(s.row(label)).center()});
        s.step(2);
        EXPECT_EQ(background(label), glm::vec3(menu_row_look::hovered)) << label;
        // This point near the window's corner must lie off both rows for the plain colour to
        // return.
        s.send(input::CursorMoved{{5.0f, 5.0f}});
        s.step(2);
        EXPECT_EQ(background(label), glm::vec3(menu_row_look::plain)) << label;
    }
}

TEST_F(PlayerMenu, RowsWithoutASessionOnlyClose) {
    s.open_menu("Bo");
    // The session goes after the menu has opened, so the row is there to be clicked but has nobody
    // to send its request to.
    s.world().resource<online::NetState>().session.reset();
    s.click(s.row("Invite to Party"));
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    EXPECT_TRUE(s.c.heard<protocol::client::InviteToParty>().empty());
}

TEST_F(PlayerMenu, AnOpenMenuCostsNoWorkOnIdleFrames) {
    s.open_menu("Bo");
    const ecs::Entity root = s.first<ChatMenuRoot>();
    const std::size_t rows = s.shown_menu().size();
    const auto changed = [&] {
        // The tick is read from the resource's slot rather than through menu(), which hands out a
        // reference that can be written to.
        return s.world().resource_slot(ecs::type_id<ChatMenu>())->ticks.changed;
    };
    const auto before = changed();
    s.step(5);
    EXPECT_EQ(s.first<ChatMenuRoot>(), root);
    EXPECT_EQ(s.shown_menu().size(), rows);
    EXPECT_EQ(changed(), before) << "nothing wrote the menu";
}

TEST_F(PlayerMenu, LeavingTheTownClosesTheMenuAndDropsWhatWaitsButNotTheDraft) {
    s.open_menu("Bo");
    // No frame runs between this and the change of state, so the name is still waiting when the
    // town is left.
    s.menu().pending = "Cy";
    s.asked() = UnfriendAsked{41, "Cy"};
    s.world().resource<ChatDraft>().text = "/w Cy ";
    s.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    s.step(2);
    ASSERT_EQ(s.c.app.state(), AppState::Lobby);
    // Comparing with a fresh ChatMenu covers the open menu and the waiting name at once.
    EXPECT_EQ(s.menu(), ChatMenu{});
    EXPECT_FALSE(s.asked().friend_name.has_value());
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u);
    EXPECT_EQ(s.world().resource<ChatDraft>().text, std::optional<std::string>("/w Cy "));

    s.open_menu("Bo");
    EXPECT_EQ(s.count<ChatMenuRoot>(), 1u) << "the menu works in the lobby";
    s.tap({input::KeyCode::Escape});
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u) << "and closes on Escape there";
    EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().open) << "which the menu took";
    s.open_menu("Bo");
    // Leaving the lobby closes the menu just as leaving the town does, so a menu does not carry
    // over between the two in either direction.
    s.world().resource<ecs::NextState<AppState>>().set(AppState::Town);
    s.step(2);
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u) << "and closes when the lobby is left";
}

// --- The unfriend window ---

class UnfriendWindow : public PlayerMenu {
protected:
    void SetUp() override {
        // The town comes first, and the friends are seeded into it.
        PlayerMenu::SetUp();
        s.seed_friends({{41, "Ann", protocol::presence::Online{}},
                        {42, "Bo", protocol::presence::Online{}}});
    }
    /// Chooses "Remove Friend" in the menu for `name`.
    void ask_about(const std::string& name) {
        s.open_menu(name);
        // This row exists only for names on the friend list, so `name` must be one of those
        // seeded.
        s.click(s.row("Remove Friend"));
        s.step();
    }
    std::size_t windows() { return s.count<chat_menu::UnfriendWindow>(); }
    Sent removals() { return s.heard_bytes<protocol::client::RemoveFriend>(); }
    static std::vector<std::uint8_t> removal(std::uint64_t id) {
        return test::ChatMenuClient::bytes_of(protocol::client::RemoveFriend{id});
    }
};

TEST_F(UnfriendWindow, AsksByNameAndCancelKeepsTheFriend) {
    ask_about("Ann");
    EXPECT_EQ(s.count<ChatMenuRoot>(), 0u) << "the menu closed";
    ASSERT_EQ(windows(), 1u);
    EXPECT_FALSE(s.text("Remove Ann from your friends?").is_null());
    // The row is found by its label; the menu has closed by now, so this Cancel is the window's.
    s.click(s.row("Cancel"));
    EXPECT_EQ(windows(), 0u);
    EXPECT_FALSE(s.asked().friend_name.has_value());
    // These frames give a removal sent by mistake the time to reach the server before the list is
    // checked.
    s.step(3);
    EXPECT_TRUE(removals().empty());
}

TEST_F(UnfriendWindow, RemoveAndEnterSendOneRemovalByIdAndEscapeDismisses) {
    ask_about("Ann");
    s.click(s.row("Remove"));
    EXPECT_EQ(windows(), 0u);
    s.step(3);
    EXPECT_EQ(removals(), (Sent{removal(41)}));

    ask_about("Bo");
    // Enter answers the question like the Remove button. The window must also use the key up, or
    // the same press would open the chat's input line.
    s.tap({input::KeyCode::Enter});
    EXPECT_EQ(windows(), 0u);
    EXPECT_FALSE(s.world().resource<Typing>().is_open) << "the window took the Enter";
    s.step(3);
    // The server's list grows through the whole test, so the first removal is still in front of
    // the second.
    EXPECT_EQ(removals(), (Sent{removal(41), removal(42)}));

    ask_about("Ann");
    s.tap({input::KeyCode::Escape});
    EXPECT_EQ(windows(), 0u);
    EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().open)
        << "the window took the Escape";
    s.step(3);
    // The count stays at two, so Escape sent no third removal.
    EXPECT_EQ(removals().size(), 2u);
}

TEST_F(UnfriendWindow, ANewQuestionReplacesTheWindowAndTheSameOneChangesNothing) {
    ask_about("Ann");
    const ecs::Entity first = s.first<chat_menu::UnfriendWindow>();
    // Asking about the same friend again sets an equal question, which leaves the window's entity
    // in place. A different friend brings a new window, as the comparison further down shows.
    ask_about("Ann");
    EXPECT_EQ(s.first<chat_menu::UnfriendWindow>(), first) << "the same question twice";
    ask_about("Bo");
    ASSERT_EQ(windows(), 1u);
    EXPECT_NE(s.first<chat_menu::UnfriendWindow>(), first);
    EXPECT_FALSE(s.text("Remove Bo from your friends?").is_null());
    s.click(s.row("Remove"));
    s.step(3);
    EXPECT_EQ(removals(), (Sent{removal(42)})) << "only Bo goes";
}

TEST_F(UnfriendWindow, TheInspectWindowsRequestWinsOverTheMenusInOneFrame) {
    // Both requests are set before a single frame, so that one frame has to choose. The inspect
    // window's is moved out of its own place and written over the menu's, which leaves one
    // question and one window.
    s.asked() = UnfriendAsked{41, "Ann"};
    s.inspecting().unfriend = Unfriend{42, "Bo"};
    s.step();
    EXPECT_FALSE(s.inspecting().unfriend.has_value()) << "taken out";
    EXPECT_EQ(s.asked(), (UnfriendAsked{42, "Bo"}));
    EXPECT_FALSE(s.text("Remove Bo from your friends?").is_null());
}

TEST_F(UnfriendWindow, AClickBesideThePanelLeavesItOpen) {
    ask_about("Ann");
    // Unlike the player menu, which closes on a click outside it, this window waits for an answer.
    // The point has to lie beside the panel.
    s.click_at({20.0f, 20.0f});
    EXPECT_EQ(windows(), 1u);
}

TEST_F(UnfriendWindow, AFriendWhoLeftTheListIsNotRemoved) {
    ask_about("Ann");
    // The list changes while the window is open. Remove checks the friend against the current
    // list, so id 41 is no longer found: nothing is sent, yet the window closes.
    s.seed_friends({{42, "Bo", protocol::presence::Online{}}});
    s.click(s.row("Remove"));
    s.step(3);
    EXPECT_TRUE(removals().empty());
    EXPECT_EQ(windows(), 0u);
}

TEST(UnfriendInTheLobby, AQuestionAskedThereIsNeverShownAndDroppedOnLeaving) {
    // The test has a client of its own because the fixture's SetUp would enter the town, and this
    // one has to begin in the lobby.
    test::ChatMenuClient s;
    s.c.app.go(AppState::Lobby);
    ASSERT_TRUE(s.c.app.settle());
    ASSERT_EQ(s.c.app.state(), AppState::Lobby);
    s.asked() = UnfriendAsked{41, "Ann"};
    s.step(3);
    EXPECT_EQ(s.count<chat_menu::UnfriendWindow>(), 0u);
    ASSERT_TRUE(s.c.play_until([&] { return s.c.app.state() == AppState::Town; }));
    s.step(3);
    // The question is dropped on leaving the lobby; if it were kept, its window would appear as
    // soon as the town is reached.
    EXPECT_FALSE(s.asked().friend_name.has_value());
    EXPECT_EQ(s.count<chat_menu::UnfriendWindow>(), 0u);
}

}  // namespace
}  // namespace vornhall::play
