// The social panel's lists: the status texts and the order on their own; then in the whole
// client in the scripted town over the socket-free outlet, the rows, buttons and crown the
// friends and the party give, what the buttons send as the server hears it, when the lists
// are rebuilt, the friend rows' right-click and the minimise button.

#include "client/play/lobby/social/social_panel.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/inspect/unit_menu.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/tests/social_client.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/scrollbar.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {
namespace {

namespace presence = protocol::presence;
using Lines = std::vector<std::string>;

// Checks the social panel at two levels. Its text and ordering functions are called directly with
// small lists; the rest runs against the built panel, where the tests change the friends or the
// party, step a frame and read the lists back. Fixture helpers flatten the row entities into lines
// of text, so a whole list compares as one value, and buttons are found by their label and clicked
// with the pointer. What a click did is read from the messages the server heard, the unit menu or
// the settings.
std::vector<std::string> ordered_names(const std::vector<Friend>& friends) {
    std::vector<std::string> names;
    for (const Friend* listed : panel_order(friends)) {
        names.push_back(listed->name);
    }
    return names;
}

TEST(SocialPanelTexts, EveryPresenceHasItsText) {
    struct Case {
        std::optional<FriendStatus> status;
        const char* text;
    };
    // No status at all means offline. In a queue only the unrated case is spelled out; a rated one
    // shows just the bracket.
    const Case cases[] = {
        {std::nullopt, "Offline"},
        {presence::Online{}, "Online"},
        {presence::InTown{}, "In town"},
        {presence::Queued{protocol::Bracket::ThreeVsThree, false}, "Queued 3v3 (unrated)"},
        {presence::Queued{protocol::Bracket::SoloShuffle, true}, "Queued Solo Shuffle"},
        {presence::Queued{protocol::Bracket::OneVsOne, true}, "Queued 1v1"},
        {presence::InMatch{}, "In a match"},
        {presence::Watching{}, "Watching a match"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(friend_status_text(test.status), test.text);
    }
    EXPECT_EQ(friends_count_text({}), "0 / 0 online");
    // Whoever has a presence counts as online, whatever it is: b is watching a match and counts, a
    // has none and does not.
    EXPECT_EQ(friends_count_text({{"a", 1, std::nullopt}, {"b", 2, presence::Watching{}}}),
              "1 / 2 online");
}

TEST(SocialPanelTexts, OnlineFriendsComeFirstThenByNameInAnyCase) {
    // Presence outranks the name: bob sorts before carl by name, but he is offline and so comes
    // last.
    EXPECT_EQ(ordered_names({{"bob", 1, std::nullopt},
                             {"Alice", 2, presence::Online{}},
                             {"carl", 3, presence::InTown{}}}),
              (Lines{"Alice", "carl", "bob"}));
    // Equal keys keep the server's order, both ways round.
    EXPECT_EQ(ordered_names({{"alice", 1, presence::Online{}}, {"Alice", 2, presence::Online{}}}),
              (Lines{"alice", "Alice"}));
    // Ignoring case, both names give the same key, so only a stable sort passes this pair and the
    // one above together.
    EXPECT_EQ(ordered_names({{"Alice", 2, presence::Online{}}, {"alice", 1, presence::Online{}}}),
              (Lines{"Alice", "alice"}));
    // The full mapping: "Émile" sorts by "émile", after every ASCII name.
    EXPECT_EQ(ordered_names({{"\u00c9mile", 1, std::nullopt}, {"zed", 2, std::nullopt}}),
              (Lines{"zed", "\u00c9mile"}));
}

class SocialPanelInTown : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(s.enter_town());
        s.world().resource<Settings>().interface.social_closed = false;
        s.step(2);
    }
    /// The friend rows' lines in order (name, status and any button label); the list's
    /// scroll indicators are no rows.
    std::vector<Lines> friend_rows() {
        std::vector<Lines> rows;
        for (const ecs::Entity row : s.world().children_of(s.first<FriendsList>())) {
            // Skipped because these sit in the list beside the rows and would otherwise add
            // entries that are no friends.
            if (s.world().has<toolkit::Thumb>(row) || s.world().has<toolkit::Fade>(row)) {
                continue;
            }
            rows.push_back(s.lines_under(row));
        }
        return rows;
    }
    /// The party list's rows in order; a row's lines follow one another.
    std::vector<Lines> party_rows() {
        std::vector<Lines> rows;
        for (const ecs::Entity row : s.world().children_of(s.first<PartyList>())) {
            // A text directly under the list, such as the "Party" header, becomes a row of one
            // line.
            if (const ui::Text* header = s.world().get<ui::Text>(row)) {
                rows.push_back({header->value});
                continue;
            }
            Lines lines;
            for (const ecs::Entity part : s.world().children_of(row)) {
                // The crown is recorded as the word "crown" at its place among the parts, so a
                // comparison also shows which row has it.
                if (s.world().get<PartyCrown>(part) != nullptr) {
                    lines.push_back("crown");
                } else if (const ui::Text* own = s.world().get<ui::Text>(part)) {
                    lines.push_back(own->value);
                } else {
                    // A part that is neither crown nor text is a container, such as a button; its
                    // labels join the same row.
                    for (const std::string& label : s.lines_under(part)) {
                        lines.push_back(label);
                    }
                }
            }
            rows.push_back(lines);
        }
        return rows;
    }
    /// The text of the party list's member named `name`, or null.
    ecs::Entity party_member(std::string_view name) {
        // Looks only at texts directly inside a row, so neither the header nor a button label can
        // be taken for a member. The result is the name's text entity, not the row.
        for (const ecs::Entity row : s.world().children_of(s.first<PartyList>())) {
            for (const ecs::Entity part : s.world().children_of(row)) {
                const ui::Text* text = s.world().get<ui::Text>(part);
                if (text != nullptr && text->value == name) {
                    return part;
                }
            }
        }
        return ecs::Entity::null();
    }
    std::string count_text() { return s.world().get<ui::Text>(s.first<FriendsCount>())->value; }

    test::SocialClient s;
};

TEST_F(SocialPanelInTown, WithoutFriendsTheCountIsZeroAndTheAddFriendAreaShows) {
    EXPECT_EQ(count_text(), "0 / 0 online");
    EXPECT_TRUE(friend_rows().empty());
    EXPECT_TRUE(party_rows().empty());
    EXPECT_EQ(s.world().get<ui::Node>(s.first<NoFriends>())->display, ui::Display::Flex);
}

TEST_F(SocialPanelInTown, InviteButtonsFollowThePartyAndThePresence) {
    // Covers each presence the panel knows, plus Bo, who is in the party in three of the cases.
    const std::vector<protocol::Friend> friends = {
        {1, "Kai", presence::Online{}},   {2, "Lu", presence::InTown{}},
        {3, "Mo", std::nullopt},          {4, "Ned", presence::Queued{}},
        {5, "Oz", presence::InMatch{}},   {6, "Pim", presence::Watching{}},
        {7, "Bo", presence::InTown{}},
    };
    struct Case {
        const char* what;
        std::optional<protocol::PartyInfo> party;
        Lines invited;
    };
    // Online and in-town friends can be invited; queued, playing, watching and offline ones
    // cannot. Leading two drops Bo, who is already a member. A party of three takes no more, and a
    // member who does not lead gets no buttons at all.
    const Case cases[] = {
        {"no party", std::nullopt, {"Bo", "Kai", "Lu"}},
        {"leading two", protocol::PartyInfo{"Ana", {"Ana", "Bo"}}, {"Kai", "Lu"}},
        {"leading three", protocol::PartyInfo{"Ana", {"Ana", "Bo", "Cleric"}}, {}},
        {"a member", protocol::PartyInfo{"Bo", {"Bo", "Ana"}}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        s.seed_friends(friends);
        s.seed_party(test.party);
        s.step();
        Lines invited;
        for (const Lines& row : friend_rows()) {
            // The third line exists only when the row has a button, so the size is checked before
            // row[2] is read.
            if (row.size() == 3 && row[2] == "Invite") {
                invited.push_back(row[0]);
            }
        }
        EXPECT_EQ(invited, test.invited);
    }
    // Mo is the only one of the seven without a presence.
    EXPECT_EQ(count_text(), "6 / 7 online");
}

TEST_F(SocialPanelInTown, TheLeaderGetsTheCrownAndOnlyTheLeadingPlayerTheButtons) {
    // The leader is deliberately not first in the list: the rows keep the member order and the
    // crown follows the leader's name.
    s.seed_party(protocol::PartyInfo{"Ana", {"Bo", "Ana", "Cleric"}});
    s.step();
    EXPECT_EQ(party_rows(), (std::vector<Lines>{{"Party"},
                                                {"Bo", "Promote", "Remove"},
                                                {"Ana", "crown"},
                                                {"Cleric", "Promote", "Remove"},
                                                {"Leave Party"}}));
    const ecs::Entity own = party_member("Ana");
    ASSERT_FALSE(own.is_null());
    // The player's own name is drawn in opaque white.
    EXPECT_EQ(s.world().get<ui::TextColor>(own)->color, ui::srgba(1.0f, 1.0f, 1.0f, 1.0f));

    s.seed_party(protocol::PartyInfo{"Bo", {"Bo", "Ana"}});
    s.step();
    EXPECT_EQ(party_rows(), (std::vector<Lines>{{"Party"}, {"Bo", "crown"}, {"Ana"},
                                                {"Leave Party"}}));
    // Members listed in the match roster show their class.
    std::size_t portraits = 0;
    for (const ClassPortrait& portrait :
         s.world().query<const ClassPortrait&>()) {
        const content::Pack& pack = *scripted::builtin_pack();
        EXPECT_TRUE(portrait.class_index == pack.class_ids.at("mage") ||
                    portrait.class_index == pack.class_ids.at("hunter"));
        ++portraits;
    }
    // The loop alone would pass with no portraits at all; the count demands one for Bo and one for
    // Ana.
    EXPECT_EQ(portraits, 2u);

    // Ana does not lead here, so leaving is open to an ordinary member too.
    s.click(s.text("Leave Party"));
    EXPECT_EQ(s.c.heard<protocol::client::LeaveParty>().size(), 1u);
}

TEST_F(SocialPanelInTown, PromoteAndRemoveSendTheMembersName) {
    s.seed_party(protocol::PartyInfo{"Ana", {"Ana", "Bo"}});
    s.step();
    // Ana's own row has no buttons, so these labels exist once and belong to Bo.
    s.click(s.text("Promote"));
    s.click(s.text("Remove"));
    // A fatal check, because the next line reads element 0.
    ASSERT_EQ(s.c.heard<protocol::client::PromoteInParty>().size(), 1u);
    EXPECT_EQ(s.c.heard<protocol::client::PromoteInParty>()[0].text, "Bo");
    ASSERT_EQ(s.c.heard<protocol::client::RemoveFromParty>().size(), 1u);
    EXPECT_EQ(s.c.heard<protocol::client::RemoveFromParty>()[0].text, "Bo");
}

TEST_F(SocialPanelInTown, AStatusChangeRebuildsBothListsInOneFrame) {
    s.seed_friends({{1, "Kai", presence::InTown{}}});
    s.seed_party(protocol::PartyInfo{"Ana", {"Ana", "Bo"}});
    s.step();
    // The first child of each list serves as a marker: a rebuild makes new entities, so the same
    // id later means the list was left alone.
    const ecs::Entity row = s.world().children_of(s.first<FriendsList>()).front();
    const ecs::Entity header = s.world().children_of(s.first<PartyList>()).front();
    s.step(3);
    EXPECT_EQ(s.world().children_of(s.first<FriendsList>()).front(), row)
        << "no change, no rebuild";

    // Only the friend changes, yet the party header below must be new as well: the two lists are
    // rebuilt together.
    s.social().friends[0].status = presence::InMatch{};
    s.step();
    EXPECT_NE(s.world().children_of(s.first<FriendsList>()).front(), row);
    EXPECT_NE(s.world().children_of(s.first<PartyList>()).front(), header);
    EXPECT_EQ(friend_rows(), (std::vector<Lines>{{"Kai", "In a match"}}));
    EXPECT_EQ(count_text(), "1 / 1 online");

    // Another queue is another view too.
    s.social().friends[0].status = presence::Queued{protocol::Bracket::TwoVsTwo, true};
    s.step();
    // Only the rated flag differs from the frame before, so comparing the kind of status or the
    // bracket alone would miss this change.
    s.social().friends[0].status = presence::Queued{protocol::Bracket::TwoVsTwo, false};
    s.step();
    EXPECT_EQ(friend_rows(), (std::vector<Lines>{{"Kai", "Queued 2v2 (unrated)"}}));

    s.social().friends[0].status = std::nullopt;
    s.step();
    EXPECT_EQ(count_text(), "0 / 1 online");
}

TEST_F(SocialPanelInTown, ARightClickOnAFriendOpensTheUnitMenuButNotOnItsButton) {
    s.seed_friends({{12, "Kai", presence::Online{}}});
    s.step();
    s.click(s.text("Kai"));
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "a left click does nothing";
    EXPECT_TRUE(s.c.heard<protocol::client::InviteToParty>().empty());

    // The right button is used on purpose: it triggers the invite button, and the row beneath must
    // not open its menu for the same click.
    s.click(s.text("Invite"), input::mouse_buttons::right);
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "the button keeps its click";
    ASSERT_EQ(s.c.heard<protocol::client::InviteToParty>().size(), 1u)
        << "a social button acts on any click";

    s.click(s.text("Kai"), input::mouse_buttons::right);
    ASSERT_TRUE(s.inspecting().menu.has_value());
    // Title first, then the entries in order. Comparing the whole list also catches an extra or
    // missing entry.
    EXPECT_EQ(s.menu_lines(), (Lines{"Kai", "Invite to Party", "Challenge to a Duel",
                                     "Remove Friend", "Cancel"}));
}

TEST_F(SocialPanelInTown, TheMinimiseButtonClosesThePanelForGood) {
    const ecs::Entity panel = s.first<SocialPanel>();
    ecs::Entity close;
    // Only a close button directly under this panel is taken, since other windows may have one of
    // their own.
    for (auto [entity, parent] : s.world().query<ecs::Entity, const ecs::Parent&>()) {
        if (parent.entity == panel && s.world().get<CloseX>(entity) != nullptr) {
            close = entity;
        }
    }
    s.click(close);
    EXPECT_TRUE(s.world().resource<Settings>().interface.social_closed);
    // The panel is hidden, not despawned, so the entity found at the start can still be read.
    EXPECT_EQ(s.world().get<ui::Node>(panel)->display, ui::Display::None);
}

}  // namespace
}  // namespace vornhall::play
