// The social screens over the town, drawn for real under a display by the whole client and
// compared with reference pictures, without art (plain panels, dark portrait cells): the
// social panel with four friends of every presence and a party the player leads, the unit
// menu open beside a friend's row, and the party invitation prompt half-way to its deadline.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "client/play/inspect/unit_menu.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/social/invite_prompt.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/play/shared/clock.hpp"
#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {
namespace social_screenshot_test {

using namespace std::chrono_literals;
namespace presence = protocol::presence;

class SocialScreenshot : public test::DrawnScreen {
protected:
    /// The town with the panel open on four friends and a party of two that Ana leads.
    void fill_panel() {
        s.enter_town();
        ecs::World& world = s.world();
        world.resource<Settings>().interface.social_closed = false;
        Social& social = world.resource<Social>();
        social.friends = {{"bob", 4, std::nullopt},
                          {"Alice", 1, presence::Online{}},
                          {"Dain", 3, presence::Queued{protocol::Bracket::ThreeVsThree, false}},
                          {"carl", 2, presence::InTown{}}};
        social.party = Party{"Ana", {"Ana", "Alice"}};
        social.online = 57;
        social.queue_counts = {1, 2, 3, 0, 0, 0, 0, 4};
        s.frames(4);
    }
};

TEST_F(SocialScreenshot, ThePanelWithFriendsAndAPartyMatchesTheReference) {
    fill_panel();
    ASSERT_NE(s.text("Queued 3v3 (unrated)"), ecs::Entity::null());
    expect_reference("client/play/lobby/social/tests/data/social_panel.png");
}

TEST_F(SocialScreenshot, TheUnitMenuBesideAFriendMatchesTheReference) {
    fill_panel();
    UnitMenu menu;
    menu.name = "carl";
    menu.friendship = friendship::Befriended{2};
    menu.position = {240.0f, 120.0f};
    menu.can_invite = true;
    menu.can_duel = true;
    s.world().resource<Inspecting>().menu = menu;
    s.frames(2);
    ASSERT_TRUE(test::settle_appear(s, s.world().children_of(s.first<MenuRoot>()).front()));
    expect_reference("client/play/lobby/social/tests/data/unit_menu.png");
}

TEST_F(SocialScreenshot, TheInvitePromptMatchesTheReference) {
    fill_panel();
    s.world().resource<Social>().invite =
        Invite{"Alice", clock_now(s.world().resource<online::NetState>()) + 30s};
    s.frames(3);
    ASSERT_TRUE(test::settle_appear(s, s.first<InvitePrompt>()));
    ASSERT_NE(s.text("Answer within 30 s."), ecs::Entity::null());
    expect_reference("client/play/lobby/social/tests/data/invite_prompt.png");
}

}  // namespace social_screenshot_test
}  // namespace
}  // namespace vornhall::play
