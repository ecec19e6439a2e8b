// The battlemaster's dialog over a test town, drawn for real under a display by the whole
// client and compared with a reference picture. No art is streamed, so the panel, the
// parchment and the buttons take the toolkit's plain looks and the portrait badge is a dark
// disc in its gold ring. Then a click on a card's name reaches the card.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/lobby/battlemaster.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {
namespace npc_dialog_screenshot_test {

using namespace std::chrono_literals;

class NpcDialogScreenshot : public test::DrawnScreen {
protected:
    /// A battlemaster 3 m north of the player, who stands on the square's middle, talked to.
    ecs::Entity talk_to_battlemaster() {
        content::scenery::Npc record;
        record.role = content::scenery::NpcRole::Battlemaster;
        record.name = "Samuro";
        record.title = "Zizor Battlemaster";
        record.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnheroblademaster.dds";
        return test::talk_on_the_square(s, std::move(record));
    }
};
TEST_F(NpcDialogScreenshot, TheBattlemasterDialogMatchesTheReferenceAndItsLabelsPassClicksOn) {
    s.enter_town();
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    // NOTE: a frame after the pause runs the panel's opening animation to its end.
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    ASSERT_NE(s.text("Join Rated"), ecs::Entity::null());

    expect_reference("client/play/lobby/npcs/tests/data/battlemaster_dialog.png");

    // NOTE: the name text lies over its card; the click is the card's.
    ecs::Entity name = ecs::Entity::null();
    for (auto [entity, card_name] : s.world().query<ecs::Entity, const CardName&>()) {
        name = card_name.bracket == protocol::Bracket::ThreeVsThree ? entity : name;
    }
    ASSERT_FALSE(name.is_null());
    s.click(name);
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, protocol::Bracket::ThreeVsThree);
    EXPECT_EQ(s.count<NpcDialog>(), 1u) << "the click stays in the window";
}

TEST_F(NpcDialogScreenshot, APartyOfTwoCanNotJoinTheOneVsOneItHasChosen) {
    s.enter_town();
    s.world().insert_resource(test::roster_of({"mage"}, "mage"));
    s.world().resource<ChosenBracket>().bracket = protocol::Bracket::OneVsOne;
    s.world().resource<Social>().party = Party{"Ann", {"Ann", "Dee"}};
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    const ecs::Entity label = s.text("Join Rated");
    ASSERT_NE(label, ecs::Entity::null());
    const ecs::Entity button = s.world().get<ecs::Parent>(label)->entity;
    constexpr std::string_view too_many = "Your party has too many players for this bracket.";
    EXPECT_EQ(s.world().get<UiButton>(button)->disabled, too_many)
        << "the chosen card grown too big refuses the join";
    EXPECT_EQ(s.world()
                  .get<UiButton>(s.world().get<ecs::Parent>(s.text("Join Unrated"))->entity)
                  ->disabled,
              too_many);

    expect_reference("client/play/lobby/npcs/tests/data/battlemaster_dialog_party_of_two.png");

    (void)online::test::take_reliable(*s.ends);
    s.click(label);
    s.frames(2);
    EXPECT_TRUE(online::test::take_reliable(*s.ends).empty()) << "no join is sent";
    EXPECT_TRUE(s.world().resource<QueueState>().is_idle());
}

}  // namespace npc_dialog_screenshot_test
}  // namespace
}  // namespace vornhall::play
