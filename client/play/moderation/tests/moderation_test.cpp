// Moderation: the staff rank as the titles message and the disconnection set it, the staff
// rows of the player menu, and the staff dialog in the whole client in the scripted town over
// the socket-free outlet: its presets, lengths, reason field and keys, and every staff action
// it sends compared byte for byte with the protocol's encoding of the expected message.

#include "client/play/moderation/moderation.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/play/chat/tests/chat_menu_client.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using Sent = std::vector<std::vector<std::uint8_t>>;
namespace staff = protocol::staff;
using Level = StaffRank::Level;

// --- Staff rank ---

TEST(StaffRankFromTitles, AbsentFalseAndTrueGiveNoneLimitedAndFull) {
    // An absent field and a false one differ: absent means no staff rank at all, while false is
    // still a rank, the limited one with four rows.
    EXPECT_EQ(staff_rank_from(std::nullopt).level, Level::None);
    EXPECT_EQ(staff_rank_from(false).level, Level::Limited);
    EXPECT_EQ(staff_rank_from(true).level, Level::Full);
}

/// The server event of a titles message with `staff`.
online::ServerEvent titles_event(std::optional<bool> staff) {
    // Only the staff field varies; the other two fields of the titles message stay empty, so the
    // rank is the one thing a test sets with it.
    return online::ServerEvent{session::SessionEvent{
        session::event_kind::titles, protocol::ServerMessage{protocol::Titles{{}, {}, staff}}}};
}

TEST(StaffRankInTheClient, FollowsTitlesInEveryStateAndClearsOnDisconnection) {
    test::ChatMenuClient s(test::ChatMenuClient::staff_town());
    s.step();
    ASSERT_EQ(s.c.app.state(), AppState::SignIn);
    s.world().write_message(titles_event(false));
    s.step();
    EXPECT_EQ(s.world().resource<StaffRank>().level, Level::Limited)
        << "also on the sign-in screen";
    ASSERT_TRUE(s.enter_town());
    EXPECT_EQ(s.world().resource<StaffRank>().level, Level::Full) << "as the staff server says";
    // Both messages wait for the same step and are read in the order written, so the absent field
    // that comes second clears the rank that true would give.
    s.world().write_message(titles_event(true));
    s.world().write_message(titles_event(std::nullopt));
    s.step();
    EXPECT_EQ(s.world().resource<StaffRank>().level, Level::None) << "the last one wins";
    // The titles and the closed event also share one step. The close was written last, so full
    // rank from the titles must not outlive it.
    s.world().write_message(titles_event(true));
    s.world().write_message(online::ServerEvent{
        session::SessionEvent{session::event_kind::closed, std::string("gone")}});
    s.step();
    EXPECT_EQ(s.world().resource<StaffRank>().level, Level::None);
}

TEST(StaffDialogOnTheSignInScreen, NothingRuns) {
    test::ChatMenuClient s;
    s.step();
    ASSERT_EQ(s.c.app.state(), AppState::SignIn);
    // The dialog is set straight on the resource, since no menu row is at hand here. Outside the
    // lobby and the world its systems do not run, so no widgets appear and Escape leaves the value
    // alone.
    s.dialog().open = OpenStaffDialog{"Bo", 1, StaffDialogKind::Mute};
    s.tap({input::KeyCode::Escape});
    EXPECT_TRUE(s.dialog().open.has_value()) << "the keys do nothing there";
    EXPECT_EQ(s.count<DialogRoot>(), 0u);
}

// --- Staff rows and the dialog ---

class StaffTools : public ::testing::Test {
protected:
    // Each test starts in the town with full rank, so all eight rows are on offer. A fatal failure
    // here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(s.enter_town());
        ASSERT_EQ(s.world().resource<StaffRank>().level, Level::Full);
    }
    /// Opens the menu for `name` and clicks the staff row `label`.
    void choose(const std::string& name, std::string_view label) {
        s.open_menu(name);
        s.click(s.row(label));
        s.step();
    }
    Sent staff_sent() { return s.heard_bytes<protocol::client::Staff>(); }
    static std::vector<std::uint8_t> staff_bytes(std::string name, protocol::StaffAction action) {
        return test::ChatMenuClient::bytes_of(protocol::client::Staff{std::move(name), action});
    }
    /// Whether each length button has the chosen colour, in button order.
    std::vector<bool> chosen_lengths() {
        // The query promises no button order, so each colour is kept with its index and sorted by
        // it. Found as (2, true), (0, false), (1, false), the result is false, false, true.
        std::vector<std::pair<std::uint64_t, bool>> found;
        for (auto [choice, background] :
             s.world().query<const LengthChoice&, const ui::BackgroundColor&>()) {
            // NOTE: the panel's pop-in fades the alpha for a moment; the colour tells.
            found.emplace_back(choice.index, glm::vec3(background.color) ==
                                                 glm::vec3(staff_dialog_look::chosen));
        }
        std::sort(found.begin(), found.end());
        std::vector<bool> out;
        for (const auto& [index, is_chosen] : found) {
            out.push_back(is_chosen);
        }
        return out;
    }
    bool is_hint_shown() {
        // Looks at the first hint alone and takes every mode but Hidden as shown. Without a dialog
        // there is no hint and the answer is false too, so a test that expects false needs an open
        // dialog.
        for (const transform::Visibility& visibility :
             s.world().query<const transform::Visibility&, ecs::With<ReasonHint>>()) {
            return visibility.mode != transform::Visibility::Mode::Hidden;
        }
        return false;
    }
    ecs::Entity confirm_label() { return s.first<ConfirmLabel>(); }

    test::ChatMenuClient s{test::ChatMenuClient::staff_town()};
};

TEST_F(StaffTools, SimpleRowsCloseTheMenuAndSendAtOnce) {
    choose("Bo", "Kick");
    EXPECT_EQ(s.count<chat_menu::MenuRoot>(), 0u);
    choose("Bo", "Info");
    choose("Bo", "Unmute");
    choose("Bo", "Grant Supporter");
    choose("Bo", "Revoke Supporter");
    s.step(3);
    // The expected messages stand in the order of the clicks, Kick first, not in the order of the
    // menu's rows.
    EXPECT_EQ(staff_sent(),
              (Sent{staff_bytes("Bo", staff::Kick{}), staff_bytes("Bo", staff::Info{}),
                    staff_bytes("Bo", staff::Unmute{}), staff_bytes("Bo", staff::GrantSupporter{}),
                    staff_bytes("Bo", staff::RevokeSupporter{})}));
    EXPECT_EQ(s.count<DialogRoot>(), 0u);
}

// The unit menu hands the shared staff rows a close function of its own, so closing is checked
// here apart from the chat menu that the other tests use.
TEST_F(StaffTools, TheUnitMenusStaffRowsCloseItBeforeTheyAct) {
    UnitMenu menu;
    menu.name = "Bo";
    menu.position = {200.0f, 100.0f};
    const std::span<const StaffAction> all = staff_actions_for(StaffRank{Level::Full});
    menu.staff_actions.assign(all.begin(), all.end());
    s.inspecting().menu = menu;
    s.step(2);
    ASSERT_FALSE(s.text("Moderation").is_null());
    s.click(s.row("Kick"));
    EXPECT_FALSE(s.inspecting().menu.has_value());
    // The click on Kick cleared the menu, so it is set again before the second row can be clicked.
    s.inspecting().menu = menu;
    s.step(2);
    s.click(s.row("Ban..."));
    EXPECT_FALSE(s.inspecting().menu.has_value());
    // Entry 3 of the ban lengths is "Perm". This row only opens the dialog, which is why Kick
    // remains the sole message sent below.
    EXPECT_EQ(s.dialog().open, (OpenStaffDialog{"Bo", 3, StaffDialogKind::Ban}));
    s.step(3);
    EXPECT_EQ(staff_sent(), (Sent{staff_bytes("Bo", staff::Kick{})}));
}

TEST_F(StaffTools, AStaffRowActsOnlyOnAPrimaryClick) {
    s.open_menu("Bo");
    const ecs::Entity root = s.first<chat_menu::MenuRoot>();
    s.click(s.row("Kick"), input::mouse_buttons::right);
    s.step(3);
    // Comparing the entity rather than a count also catches a menu that was closed and built again
    // by the click.
    EXPECT_EQ(s.first<chat_menu::MenuRoot>(), root) << "neither closed nor reached the layer";
    EXPECT_TRUE(staff_sent().empty());
}

TEST_F(StaffTools, KickWhileDisconnectedClosesAndSendsNothing) {
    s.open_menu("Bo");
    // Dropping the session after the menu is open leaves the row clickable with nothing to send
    // through. The menu still closes, because its closing is queued before the row acts.
    s.world().resource<online::NetState>().session.reset();
    s.click(s.row("Kick"));
    EXPECT_EQ(s.count<chat_menu::MenuRoot>(), 0u);
    EXPECT_TRUE(staff_sent().empty());
}

TEST_F(StaffTools, TheDialogRowsOpenItWithTheirPresetLengths) {
    struct Case {
        std::string_view row;
        OpenStaffDialog open;
        std::string_view title;
        std::vector<bool> chosen;
    };
    // The presets are indexes into each kind's own table: 1 is "1h" for a mute but "7d" for a ban
    // with IP, and 3 is "Perm" for a ban. The flags number five for a mute and four for the bans,
    // one per button.
    const Case cases[] = {
        {"Mute...", {"Bo", 1, StaffDialogKind::Mute}, "Mute Bo",
         {false, true, false, false, false}},
        {"Ban...", {"Bo", 3, StaffDialogKind::Ban}, "Ban Bo", {false, false, false, true}},
        {"Ban with IP...", {"Bo", 1, StaffDialogKind::BanWithIp}, "Ban with IP Bo",
         {false, true, false, false}},
    };
    for (const Case& test : cases) {
        choose("Bo", test.row);
        EXPECT_EQ(s.count<chat_menu::MenuRoot>(), 0u) << test.row;
        EXPECT_EQ(s.dialog().open, std::optional(test.open)) << test.row;
        EXPECT_FALSE(s.text(test.title).is_null()) << test.row;
        EXPECT_EQ(chosen_lengths(), test.chosen) << test.row;
        EXPECT_TRUE(s.world().resource<toolkit::menu::MenuState>().moderating);
        // Clearing the resource is enough to close the dialog; the steps after it let the widgets
        // go and the moderating flag fall before the next case opens its own.
        s.dialog().open.reset();
        s.step(2);
        EXPECT_EQ(s.count<DialogRoot>(), 0u);
        EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().moderating);
    }
}

TEST_F(StaffTools, ABlankReasonKeepsTheDialogOpenWithTheGreyLabelAndTip) {
    choose("Bo", "Mute...");
    s.type("   ");
    EXPECT_EQ(s.reason(), "   ");
    // Both ways to confirm are tried, the key and the button, and neither may close the dialog
    // while the reason is three spaces.
    s.tap({input::KeyCode::Enter});
    s.click(s.row("Mute"));
    ASSERT_TRUE(s.dialog().open.has_value());
    // The hint goes by whether the reason is blank, not by whether the field is empty, so it stays
    // over typed spaces.
    EXPECT_TRUE(is_hint_shown());
    EXPECT_EQ(glm::vec3(s.world().get<ui::TextColor>(confirm_label())->color),
              glm::vec3(staff_dialog_look::grey));
    // The label carries the colour, but the tooltip sits on the button, which is the label's
    // parent.
    const ecs::Entity confirm = s.world().get<ecs::Parent>(confirm_label())->entity;
    EXPECT_EQ(s.world().get<UiButton>(confirm)->disabled, std::optional(no_reason_tip));
    EXPECT_EQ(no_reason_tip, "Type a reason first.");

    // Typing appends, so the field now holds three spaces and "spam". One character that is not
    // blank is enough to hide the hint, turn the label gold and enable the button.
    s.type("spam");
    EXPECT_FALSE(is_hint_shown());
    EXPECT_EQ(glm::vec3(s.world().get<ui::TextColor>(confirm_label())->color),
              glm::vec3(staff_dialog_look::gold));
    EXPECT_FALSE(s.world().get<UiButton>(confirm)->disabled.has_value());
    s.step(3);
    EXPECT_TRUE(staff_sent().empty());
}

TEST_F(StaffTools, AMuteOfADaySendsItsSecondsAndTheTrimmedReason) {
    choose("Bo", "Mute...");
    s.type("  spam ");
    // "1d" is entry 2 of the mute lengths, 86400 seconds, and replaces the preset "1h".
    s.click(s.row("1d"));
    EXPECT_EQ(chosen_lengths(), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(s.reason(), "  spam ") << "choosing a length keeps the reason";
    s.type("x");
    EXPECT_EQ(s.reason(), "  spam x") << "typing goes on into the field after the click";
    s.tap({input::KeyCode::Enter});
    EXPECT_FALSE(s.dialog().open.has_value());
    EXPECT_EQ(s.count<DialogRoot>(), 0u);
    EXPECT_FALSE(s.world().resource<Typing>().is_open) << "the dialog took the Enter";
    s.step(3);
    // Trimming happens on sending and only at the ends: the field's "  spam x" goes out as "spam
    // x" with its inner space kept.
    EXPECT_EQ(staff_sent(), (Sent{staff_bytes("Bo", staff::Mute{86400, "spam x"})}));
}

TEST_F(StaffTools, BansSendNoDurationForPermAndTheNetworkFlagWithIp) {
    choose("Bo", "Ban...");
    s.type("cheat");
    s.click(s.row("Ban"));
    choose("Cy", "Ban with IP...");
    s.type("again");
    s.click(s.row("Ban with IP"));
    s.step(3);
    // No length was clicked, so the presets go out: "Perm" has no seconds and gives no duration,
    // while entry 1 for the ban with IP gives 604800.
    EXPECT_EQ(staff_sent(), (Sent{staff_bytes("Bo", staff::Ban{std::nullopt, "cheat", false}),
                                  staff_bytes("Cy", staff::Ban{604800, "again", true})}));
}

TEST_F(StaffTools, EscapeWinsOverEnterAndCancelSendsNothing) {
    choose("Bo", "Mute...");
    s.type("spam");
    // Both keys fall in the same frame with a reason that could be sent, so the order in which the
    // dialog checks them decides between closing and sending.
    s.tap({input::KeyCode::Escape, input::KeyCode::Enter});
    EXPECT_FALSE(s.dialog().open.has_value());
    EXPECT_FALSE(s.world().resource<toolkit::menu::MenuState>().open) << "the game menu stays shut";
    choose("Bo", "Mute...");
    s.type("spam");
    s.click(s.row("Cancel"));
    EXPECT_FALSE(s.dialog().open.has_value());
    // The steps come before the check so that a message from either closing, by Escape or by
    // Cancel, would have had time to go out.
    s.step(3);
    EXPECT_TRUE(staff_sent().empty());
}

TEST_F(StaffTools, ARightClickOnALengthChangesNothingAndTheFieldTakes120Characters) {
    choose("Bo", "Mute...");
    s.click(s.row("1d"), input::mouse_buttons::right);
    EXPECT_EQ(s.dialog().open->length, 1u);
    // One character over the limit: the field drops just the extra one and keeps the first 120.
    s.type(std::string(121, 'a'));
    EXPECT_EQ(s.reason(), std::string(120, 'a'));
}

TEST_F(StaffTools, AnotherPlayersBanRebuildsTheDialogAndTheSameOneKeepsIt) {
    choose("Bo", "Mute...");
    s.type("spam");
    const ecs::Entity root = s.first<DialogRoot>();
    // Only the length differs from the open dialog, moving from 1 to 4, so the widgets and the
    // typed reason must survive.
    s.dialog().open = OpenStaffDialog{"Bo", 4, StaffDialogKind::Mute};
    s.step(2);
    EXPECT_EQ(s.first<DialogRoot>(), root) << "the same player and kind keep the widgets";
    EXPECT_EQ(s.reason(), "spam");
    // Player and kind both change now, so a new root is built and the reason typed for the other
    // player does not carry over.
    s.dialog().open = OpenStaffDialog{"Cy", 3, StaffDialogKind::Ban};
    s.step(2);
    EXPECT_NE(s.first<DialogRoot>(), root);
    EXPECT_FALSE(s.text("Ban Cy").is_null());
    EXPECT_EQ(s.reason(), "");
    EXPECT_EQ(chosen_lengths(), (std::vector<bool>{false, false, false, true}));
}

TEST_F(StaffTools, ConfirmingWhileDisconnectedClosesAndSendsNothing) {
    choose("Bo", "Mute...");
    s.type("spam");
    s.world().resource<online::NetState>().session.reset();
    // Unlike a blank reason, a missing session does not keep the dialog open: it closes and the
    // action is dropped.
    s.tap({input::KeyCode::Enter});
    EXPECT_FALSE(s.dialog().open.has_value());
    EXPECT_TRUE(staff_sent().empty());
}

TEST_F(StaffTools, LeavingTheTownOrTheLobbyClosesTheDialog) {
    choose("Bo", "Mute...");
    // The state change is only requested here and takes effect in the steps that follow, where
    // leaving the town closes the dialog.
    s.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
    s.step(2);
    EXPECT_FALSE(s.dialog().open.has_value());
    EXPECT_EQ(s.count<DialogRoot>(), 0u);
    s.dialog().open = OpenStaffDialog{"Bo", 1, StaffDialogKind::Mute};
    s.step(2);
    EXPECT_EQ(s.count<DialogRoot>(), 1u) << "the dialog works in the lobby";
    s.world().resource<ecs::NextState<AppState>>().set(AppState::Town);
    s.step(2);
    EXPECT_FALSE(s.dialog().open.has_value());
    EXPECT_EQ(s.count<DialogRoot>(), 0u);
    // This value equals the one that leaving the lobby closed. If the dialog still remembered its
    // removed widgets, it would take them as present and build nothing.
    s.dialog().open = OpenStaffDialog{"Bo", 1, StaffDialogKind::Mute};
    s.step(2);
    EXPECT_EQ(s.count<DialogRoot>(), 1u) << "closing forgot the widgets it removed";
}

}  // namespace
}  // namespace vornhall::play
