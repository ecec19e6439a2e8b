// The unit menu: its placement, the staff tables and the party rule on their own; then in the
// whole client in the scripted town and arena over the socket-free outlet, the menu each
// request opens, what its entries send as the server hears it, and how clicks on and around
// it close it or leave it open.

#include "client/play/inspect/unit_menu.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/chat/chat_menu.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/tests/social_client.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {

namespace presence = protocol::presence;
using Lines = std::vector<std::string>;

// --- Rules ---

TEST(MenuPlacement, OpensBesideTheCursorAndFlipsOnlyPastTheEdges) {
    struct Case {
        std::array<float, 2> anchor;
        std::array<float, 2> window;
        float height;
        std::array<float, 2> corner;
    };
    // The expected corners imply a menu 150 wide. At 1130 it ends at 1130 + 150 = 1280, exactly
    // the window's edge, and stays; at 1131 it would end at 1281, so it moves to the cursor's
    // other side, 1131 - 150 = 981. The axes are judged apart: the staff menu would end at 500 +
    // 360 = 860 of 800 and goes up to 140, while its x stays 400. In the last row flipping gives
    // 100 - 150 = -50 and 90 - 160 = -70, and both are held at 0.
    const Case cases[] = {
        {{1130.0f, 640.0f}, {1280.0f, 800.0f}, 160.0f, {1130.0f, 640.0f}},  // exact fit
        {{1131.0f, 641.0f}, {1280.0f, 800.0f}, 160.0f, {981.0f, 481.0f}},   // one pixel over
        {{400.0f, 500.0f}, {1280.0f, 800.0f}, 360.0f, {400.0f, 140.0f}},    // a staff menu
        {{100.0f, 90.0f}, {120.0f, 100.0f}, 160.0f, {0.0f, 0.0f}},          // never below 0
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.anchor[0] << ", " << test.anchor[1]);
        EXPECT_EQ(place_menu(test.anchor, test.window, unit_menu_look::width, test.height),
                  test.corner);
    }
}

TEST(MenuPlacement, AnchorsAtTheCursorInInterfaceUnitsOrAtTheCentre) {
    // The surface's factor 2 and the 1.25 passed below multiply to 2.5, so 1280 by 800 becomes 512
    // by 320, and a cursor at (500, 400) becomes (200, 160). The centre, used without a cursor, is
    // half of 512 by 320.
    const ui::UiSurface surface{{1280.0f, 800.0f}, 2.0f};
    struct Case {
        std::optional<glm::vec2> cursor;
        std::array<float, 2> anchor;
    };
    // A cursor outside the surface counts as none. The range is half open: 0 is still inside, 1280
    // already outside, and one coordinate out is enough to fall back to the centre on both axes.
    const Case cases[] = {
        {glm::vec2{500.0f, 400.0f}, {200.0f, 160.0f}},
        {std::nullopt, {256.0f, 160.0f}},
        {glm::vec2{1280.0f, 10.0f}, {256.0f, 160.0f}},  // the right edge is outside
        {glm::vec2{-1.0f, 10.0f}, {256.0f, 160.0f}},
        {glm::vec2{0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& test : cases) {
        const MenuAnchor placed = menu_anchor(surface, 1.25f, test.cursor);
        EXPECT_EQ(placed.window, (std::array<float, 2>{512.0f, 320.0f}));
        EXPECT_EQ(placed.anchor, test.anchor);
    }
}

TEST(StaffActions, EachRankHasItsFixedListAndHeight) {
    // Compares the underlying numbers, so the test pins the values of the actions as well as their
    // order.
    const auto listed = [](StaffRank::Level level) {
        std::vector<std::uint8_t> values;
        for (const StaffAction action : staff_actions_for(StaffRank{level})) {
            values.push_back(static_cast<std::uint8_t>(action));
        }
        return values;
    };
    EXPECT_EQ(listed(StaffRank::Level::Limited), (std::vector<std::uint8_t>{2, 3, 6, 7}));
    EXPECT_EQ(listed(StaffRank::Level::Full), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(listed(StaffRank::Level::None).empty());
    // From four actions to eight the height grows by 88, which is 22 a row. The first four add
    // 112, or 24 more than their rows.
    EXPECT_EQ(assumed_menu_height(0), 160.0f);
    EXPECT_EQ(assumed_menu_height(4), 272.0f);
    EXPECT_EQ(assumed_menu_height(8), 360.0f);
}

TEST(PartyInvitations, FollowLeadershipSizeMembershipAndPresence) {
    const std::vector<std::string> two = {"Ana", "Bo"};
    const std::vector<std::string> three = {"Ana", "Bo", "Cy"};
    const std::optional<protocol::Presence> online = presence::Online{};
    // `party` unset means no party at all, and `status` unset means offline.
    struct Case {
        const char* what;
        std::optional<PartyNames> party;
        std::string_view other;
        std::optional<protocol::Presence> status;
        bool may;
    };
    // The party rows keep the other player online, so membership, leadership and size decide
    // there. Three members are a full party. The leader is compared letter by letter: "ana"
    // doesn't count as "Ana", unlike the friend's name further down, where "bO" matches "Bo".
    const Case cases[] = {
        {"no party, online", std::nullopt, "Kai", online, true},
        {"no party, in town", std::nullopt, "Kai", presence::InTown{}, true},
        {"offline", std::nullopt, "Kai", std::nullopt, false},
        {"queued", std::nullopt, "Kai", presence::Queued{}, false},
        {"in a match", std::nullopt, "Kai", presence::InMatch{}, false},
        {"watching", std::nullopt, "Kai", presence::Watching{}, false},
        {"oneself", std::nullopt, "Ana", online, false},
        {"leading two", PartyNames{"Ana", two}, "Kai", online, true},
        {"leading three", PartyNames{"Ana", three}, "Kai", online, false},
        {"already a member", PartyNames{"Ana", two}, "Bo", online, false},
        {"led by another", PartyNames{"Bo", two}, "Kai", online, false},
        {"leader differs in case", PartyNames{"ana", two}, "Kai", online, false},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(can_invite_to_party(test.party, "Ana", test.other, test.status), test.may)
            << test.what;
    }
}

// --- In the town ---

class UnitMenuInTown : public ::testing::Test {
protected:
    static std::shared_ptr<const scripted::Scenario> scenario() {
        scripted::ScenarioBuilder b = scripted::town_scenario(scripted::builtin_pack());
        // A practice dummy (no class) and an infernal summoned by Bo (owned).
        b.dummy(9, 1, sim::Vec2{4.0f, 12.0f}).summon(7, 2, "warlock.infernal");
        auto built = b.build();
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }
    void SetUp() override { ASSERT_TRUE(s.enter_town()); }

    /// Puts the cursor at `at`, asks for the menu on the frame subject and lets it build.
    void open_on(FrameSubject subject, glm::vec2 at = {300.0f, 300.0f}) {
        // The cursor gets a frame of its own, so it is in place when the request is taken. The
        // request is then written straight into the resource, and two more frames take it and
        // build the menu. At the default (300, 300) a plain menu ends at (450, 460), far from the
        // edges, so it opens right there.
        s.send(input::CursorMoved{at});
        s.step();
        s.inspecting().frame_request = subject;
        s.step(2);
    }
    void open_on_target(std::uint16_t unit, glm::vec2 at = {300.0f, 300.0f}) {
        // The request names the target frame and not the unit; which unit that is gets read from
        // Target, so it has to be set first.
        s.world().resource<Target>().unit = unit;
        open_on(FrameSubject{FrameKind::Target, 0}, at);
    }
    void open_on_friend(std::uint64_t id) {
        s.send(input::CursorMoved{glm::vec2{300.0f, 300.0f}});
        s.step();
        s.inspecting().friend_request = id;
        s.step(2);
    }

    test::SocialClient s{scenario()};
};

TEST_F(UnitMenuInTown, EachUnitGetsTheEntriesThatFitIt) {
    struct Case {
        const char* what;
        FrameSubject subject;
        std::optional<std::uint16_t> target;
        std::optional<protocol::PartyInfo> party;
        std::vector<protocol::Friend> friends;
        /// The title, then the entries.
        Lines lines;
    };
    // Invitation, duel and friendship are offered for another player's hero, not for oneself or a
    // unit without a class. The party row loses the invitation, and a friend found by name in
    // another letter case turns Add Friend into Remove Friend. That friend is in a match, yet the
    // invitation stays: unlike a friend's menu, the unit's menu doesn't hold the friend's presence
    // against it.
    const Case cases[] = {
        {"the own frame", {FrameKind::Player, 0}, std::nullopt, std::nullopt, {},
         {"Ana", "Inspect", "Cancel"}},
        {"another player's hero", {FrameKind::Target, 0}, 2, std::nullopt, {},
         {"Bo", "Inspect", "Invite to Party", "Challenge to a Duel", "Add Friend", "Cancel"}},
        {"a member of the party", {FrameKind::Target, 0}, 2,
         protocol::PartyInfo{"Cleric", {"Cleric", "Bo", "Ana"}}, {},
         {"Bo", "Inspect", "Challenge to a Duel", "Add Friend", "Cancel"}},
        {"a friend by another letter case", {FrameKind::Target, 0}, 2, std::nullopt,
         {{40, "bO", presence::InMatch{}}},
         {"Bo", "Inspect", "Invite to Party", "Challenge to a Duel", "Remove Friend", "Cancel"}},
        {"a unit without a class", {FrameKind::Target, 0}, 9, std::nullopt, {},
         {"Training Dummy", "Inspect", "Cancel"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        s.seed_party(test.party);
        s.seed_friends(test.friends);
        s.world().resource<Target>().unit = test.target;
        open_on(test.subject);
        EXPECT_EQ(s.menu_lines(), test.lines);
        s.inspecting().menu.reset();
        s.step();
    }
    // A unit owned by another (Bo's infernal) is no player, whatever its name.
    open_on_target(7);
    const Lines lines = s.menu_lines();
    ASSERT_FALSE(lines.empty());
    // Compares from the second line on, as the title is not the point here; the ASSERT above keeps
    // begin() + 1 within the list.
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end()), (Lines{"Inspect", "Cancel"}));
    EXPECT_FALSE(s.inspecting().frame_request || s.inspecting().friend_request)
        << "every request is taken in the frame it is seen";
}

TEST_F(UnitMenuInTown, AFriendsMenuFollowsPresencePartyAndLeadership) {
    struct Case {
        const char* what;
        std::optional<protocol::Presence> status;
        std::optional<protocol::PartyInfo> party;
        Lines lines;
    };
    // A friend's menu has no unit, so there is no Inspect. The invitation and the duel both need
    // the friend online or in town; the invitation also needs oneself to be without a party or
    // leading one of fewer than three, so it can be missing while the duel stays.
    const Lines duel_only = {"Kai", "Challenge to a Duel", "Remove Friend", "Cancel"};
    const Lines neither = {"Kai", "Remove Friend", "Cancel"};
    const Lines both = {"Kai", "Invite to Party", "Challenge to a Duel", "Remove Friend",
                        "Cancel"};
    const Case cases[] = {
        {"offline", std::nullopt, std::nullopt, neither},
        {"online", presence::Online{}, std::nullopt, both},
        {"in town", presence::InTown{}, std::nullopt, both},
        {"queued", presence::Queued{protocol::Bracket::ThreeVsThree, true}, std::nullopt,
         neither},
        {"in a match", presence::InMatch{}, std::nullopt, neither},
        {"watching", presence::Watching{}, std::nullopt, neither},
        {"leading two", presence::Online{}, protocol::PartyInfo{"Ana", {"Ana", "Bo"}}, both},
        {"leading three", presence::Online{},
         protocol::PartyInfo{"Ana", {"Ana", "Bo", "Cleric"}}, duel_only},
        {"led by Bo", presence::Online{}, protocol::PartyInfo{"Bo", {"Ana", "Bo"}}, duel_only},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        s.seed_party(test.party);
        // Ann comes first in the list, so picking the first friend instead of looking up id 12
        // would show.
        s.seed_friends({{5, "Ann", presence::Online{}}, {12, "Kai", test.status}});
        open_on_friend(12);
        EXPECT_EQ(s.menu_lines(), test.lines);
        ASSERT_TRUE(s.inspecting().menu.has_value());
        EXPECT_FALSE(s.inspecting().menu->unit.has_value());
        EXPECT_EQ(s.inspecting().menu->friendship, Friendship{friendship::Befriended{12}});
        s.inspecting().menu.reset();
        s.step();
    }
    open_on_friend(99);
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "an id missing from the list opens nothing";
}

TEST_F(UnitMenuInTown, AFriendsMenuGetsTheStaffActionsOfTheRank) {
    s.seed_friends({{12, "Kai", std::nullopt}});
    s.world().insert_resource(StaffRank{StaffRank::Level::Limited});
    open_on_friend(12);
    ASSERT_TRUE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.inspecting().menu->staff_actions.size(), 4u);
    const Lines lines = s.menu_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Moderation"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Mute..."), lines.end());
    EXPECT_EQ(lines.back(), "Cancel");
    s.inspecting().menu.reset();
    s.step();
    s.world().insert_resource(StaffRank{});
    open_on_friend(12);
    ASSERT_TRUE(s.inspecting().menu.has_value());
    EXPECT_TRUE(s.inspecting().menu->staff_actions.empty()) << "no rank, no staff rows";
}

TEST_F(UnitMenuInTown, AUnitNotPlacedInTheWorldStillGetsItsMenu) {
    // Guards the premise: with an entity for 250 the fallback title "Unit 250" wouldn't be what is
    // tested. Nothing tells that such a unit is a player, so just Inspect is offered.
    ASSERT_FALSE(s.world().resource<UnitEntities>().units.contains(250));
    open_on_target(250);
    EXPECT_EQ(s.menu_lines(), (Lines{"Unit 250", "Inspect", "Cancel"}));
    ASSERT_TRUE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.inspecting().menu->unit, std::optional<std::uint16_t>(250));
}

TEST_F(UnitMenuInTown, AFrameRequestWinsOverAFriendRequestInTheSameFrame) {
    s.seed_friends({{12, "Kai", presence::Online{}}});
    s.inspecting().friend_request = 12;
    open_on(FrameSubject{FrameKind::Player, 0});
    EXPECT_EQ(s.menu_lines(), (Lines{"Ana", "Inspect", "Cancel"}));
    s.step(2);
    EXPECT_EQ(s.menu_lines(), (Lines{"Ana", "Inspect", "Cancel"})) << "the friend's is dropped";
}

TEST_F(UnitMenuInTown, ASubjectWithoutAUnitOpensNothing) {
    open_on(FrameSubject{FrameKind::Focus, 0});
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "no focus: no unit";
    open_on(FrameSubject{FrameKind::Party, 5});
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "no sixth teammate";
}

TEST_F(UnitMenuInTown, ARightClickOnTheOwnFrameOpensItsMenuAtThePointer) {
    ecs::Entity own;
    for (auto [entity, root] : s.world().query<ecs::Entity, const FrameRoot&>()) {
        if (root.subject.kind == FrameKind::Player) {
            own = entity;
        }
    }
    ASSERT_FALSE(own.is_null());
    // Read before the click, which lands on the frame's centre; the menu must open at that very
    // point. That holds while the frame leaves a menu's width and height free to the right and
    // below, or the menu would flip.
    const glm::vec2 at = s.rect(own).center();
    s.click(own, input::mouse_buttons::right);
    EXPECT_EQ(s.menu_lines(), (Lines{"Ana", "Inspect", "Cancel"}));
    ASSERT_TRUE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.inspecting().menu->position, (std::array<float, 2>{at.x, at.y}));
}

TEST_F(UnitMenuInTown, ALeftClickOnAnEntryPerformsItAndCloses) {
    // The friend is stored as "bo" while the unit is called "Bo", so the checks below show which
    // source is used: the name sent or shown is the unit's, the id is the friend's. A click on an
    // entry closes the menu, so every step opens it again first.
    s.seed_friends({{40, "bo", presence::Online{}}});
    open_on_target(2);
    s.click(s.text("Invite to Party"));
    EXPECT_FALSE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.count<MenuRoot>(), 0u);
    ASSERT_EQ(s.c.heard<protocol::client::InviteToParty>().size(), 1u);
    EXPECT_EQ(s.c.heard<protocol::client::InviteToParty>()[0].text, "Bo");

    open_on_target(2);
    s.click(s.text("Challenge to a Duel"));
    ASSERT_EQ(s.c.heard<protocol::client::ChallengeToDuel>().size(), 1u);
    EXPECT_EQ(s.c.heard<protocol::client::ChallengeToDuel>()[0].text, "Bo");

    open_on_target(2);
    s.click(s.text("Remove Friend"));
    EXPECT_EQ(s.world().resource<chat_menu::UnfriendAsked>(),
              (chat_menu::UnfriendAsked{40, "Bo"}))
        << "only asks for the confirmation, which the unfriend window takes over";
    EXPECT_FALSE(s.text("Remove Bo from your friends?").is_null());
    EXPECT_TRUE(s.c.heard<protocol::client::RemoveFriend>().empty());

    s.seed_friends({});
    open_on_target(2);
    s.click(s.text("Add Friend"));
    const auto added = s.c.heard<protocol::client::AddFriend>();
    ASSERT_EQ(added.size(), 1u);
    const auto* by_unit = std::get_if<protocol::FriendUnit>(&added[0].friend_ref);
    ASSERT_NE(by_unit, nullptr) << "a unit's friend request names the unit";
    EXPECT_EQ(by_unit->unit, 2);

    open_on_target(2);
    s.click(s.text("Inspect"));
    const auto asked = s.c.heard<protocol::client::Inspect>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].unit, 2);
    EXPECT_EQ(s.inspecting().pending, std::optional<std::uint16_t>{2});
    // Asked by the player, so a refusal would show its text; a refresh is the quiet kind.
    EXPECT_FALSE(s.inspecting().quiet);

    open_on_target(2);
    s.click(s.text("Cancel"));
    EXPECT_FALSE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.c.heard<protocol::client::InviteToParty>().size(), 1u) << "nothing more sent";
}

TEST_F(UnitMenuInTown, OtherButtonsOnAnEntryKeepItOpenAndClicksOutsideOnlyClose) {
    open_on_target(2);
    // The entity is remembered because a menu closed and opened again would look the same but be
    // another entity.
    const ecs::Entity root = s.first<MenuRoot>();
    s.click(s.text("Invite to Party"), input::mouse_buttons::middle);
    s.click(s.text("Invite to Party"), input::mouse_buttons::right);
    EXPECT_EQ(s.first<MenuRoot>(), root) << "the same menu stays";
    EXPECT_TRUE(s.c.heard<protocol::client::InviteToParty>().empty());

    // The heroes panel's fold button lies under the menu's full-window layer.
    const ecs::Entity fold = s.world().get<ecs::Parent>(s.first<FoldSign>())->entity;
    const bool was_folded = s.world().resource<Settings>().interface.heroes_folded;
    s.click(fold);
    EXPECT_FALSE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.count<MenuRoot>(), 0u);
    EXPECT_EQ(s.world().resource<Settings>().interface.heroes_folded, was_folded)
        << "the click closing the menu reaches nothing beneath it";

    open_on_target(2);
    s.click_at({20.0f, 780.0f}, input::mouse_buttons::right);
    EXPECT_FALSE(s.inspecting().menu.has_value()) << "a right-click outside closes it too";
}

TEST_F(UnitMenuInTown, ANewRequestReplacesTheOpenMenuAtTheNewPointer) {
    open_on_target(2);
    ASSERT_TRUE(s.inspecting().menu.has_value());
    EXPECT_EQ(s.inspecting().menu->position, (std::array<float, 2>{300.0f, 300.0f}));
    // 1200 + 150 = 1350 goes past 1280 and 780 + 160 = 940 past 800, so both axes flip: 1200 - 150
    // = 1050 and 780 - 160 = 620.
    open_on(FrameSubject{FrameKind::Player, 0}, {1200.0f, 780.0f});
    EXPECT_EQ(s.menu_lines(), (Lines{"Ana", "Inspect", "Cancel"}));
    EXPECT_EQ(s.inspecting().menu->position, (std::array<float, 2>{1050.0f, 620.0f}));
    EXPECT_EQ(s.count<MenuRoot>(), 1u);
    // The root is the full-window layer, so the panel to measure is its first child. Its laid-out
    // rectangle is checked as well as the record, to see that the position reaches the layout.
    const ecs::Entity panel = s.world().children_of(s.first<MenuRoot>()).front();
    const ui::Rect placed = s.rect(panel);
    EXPECT_FLOAT_EQ(placed.min.x, 1050.0f);
    EXPECT_FLOAT_EQ(placed.min.y, 620.0f);
}

// --- In a match ---

TEST(UnitMenuInAMatch, AnotherHeroOffersInspectAndFriendshipOnly) {
    auto built = scripted::arena_scenario(scripted::builtin_pack()).build();
    ASSERT_TRUE(built.has_value());
    test::SocialClient s{*built};
    ASSERT_TRUE(s.c.enter_match());
    // The roster and the placed units are awaited together, as the search below reads both.
    ASSERT_TRUE(s.c.play_until([&] {
        const UnitEntities* units = s.world().get_resource<UnitEntities>();
        return s.session().match.roster && units != nullptr && !units->units.empty();
    }));
    const std::optional<std::uint16_t> own = session::local_unit_id(s.session());
    const protocol::RosterEntry* other = nullptr;
    for (const protocol::RosterEntry& entry : s.session().match.roster->units) {
        // Looks for a hero other than oneself: the class rules out dummies, the missing owner
        // rules out summons, and the unit must have an entity. The first that fits will do.
        if (entry.class_id && !entry.owner && entry.unit != own &&
            s.world().resource<UnitEntities>().units.contains(entry.unit)) {
            other = &entry;
            break;
        }
    }
    ASSERT_NE(other, nullptr);
    s.world().resource<Target>().unit = other->unit;
    s.inspecting().frame_request = FrameSubject{FrameKind::Target, 0};
    s.step(2);
    // In town the same kind of hero also offers the party invitation and the duel; in a match
    // neither appears.
    EXPECT_EQ(s.menu_lines(), (Lines{other->name, "Inspect", "Add Friend", "Cancel"}));
}

}  // namespace
}  // namespace vornhall::play
