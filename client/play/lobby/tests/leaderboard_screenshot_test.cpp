// The leaderboard page over a test town, drawn for real under a display by the whole client
// and compared with a reference picture: fixture standings of 2v2 with the player's own row.
// No art is streamed, so the chips and the portrait slots stay empty.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/lobby/leaderboard.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {
namespace leaderboard_screenshot_test {

using namespace std::chrono_literals;

class LeaderboardScreenshot : public test::DrawnScreen {};

TEST_F(LeaderboardScreenshot, TheStandingsPageMatchesTheReference) {
    s.enter_town();
    content::scenery::Npc record;
    record.role = content::scenery::NpcRole::Leaderboard;
    record.name = "Standings Keeper";
    record.title = "Keeper of Ratings";
    test::talk_on_the_square(s, record);
    s.frames(2);
    // NOTE: the calls of the opening fail (no account server here); the fixture's standings
    // are filed after them.
    for (int i = 0; i < 300 && !s.world().resource<account::Board>().pending.empty(); ++i) {
        std::this_thread::sleep_for(10ms);
        s.frames(1);
    }
    const std::string me = s.world().resource<account::Session>().account.display_name;
    std::vector<account::LeaderboardEntry> entries = {
        {"Thrallson", "warrior", "arms", 2412, 212, 150},
        {"Jainna", "mage", "frost", 2380, 180, 121},
        {"Velen", "priest", "discipline", 2301, 96, 60},
        {me, "rogue", "subtlety", 2105, 40, 22},
        {"Muradin", "paladin", std::nullopt, 2010, 75, 38},
        {"Nobody", "bard", "lute", 1900, 0, 0},
    };
    account::Board& board = s.world().resource<account::Board>();
    account::file_result(board, {account::LeaderboardBracket::TwoVTwo, account::AllClasses{}},
                         entries);
    board.bracket = account::LeaderboardBracket::TwoVTwo;
    s.world().resource_mut<account::Board>().set_changed();
    const ecs::Entity panel = test::named(s, "npc dialog panel");
    ASSERT_FALSE(panel.is_null());
    ASSERT_TRUE(test::settle_appear(s, panel));
    s.frames(2);

    expect_reference("client/play/lobby/tests/data/leaderboard_page.png", 1);
}

}  // namespace leaderboard_screenshot_test
}  // namespace
}  // namespace vornhall::play
