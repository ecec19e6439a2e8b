// The lobby screen over the town, the build sheet's talents page and the between screen in
// the login line, drawn for real under a display by the whole client and compared with
// reference pictures. No art is streamed, so panels and buttons take the toolkit's plain
// looks, portraits are dark boxes and the micro menu shows only the built-in community icon.
// The heroes panel shows a roster of three heroes with ratings and a title, the mage
// selected; the build sheet shows a fire mage's talents page just saved.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>


#include "client/play/lobby/between_screen.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {
namespace lobby_screenshot_test {

using namespace std::chrono_literals;

/// The interface colours of the drawn heroes' classes.
ui::Color drawn_class_colour(std::string_view key) {
    if (key == "warrior") {
        return ui::srgba(0.78f, 0.61f, 0.43f, 1.0f);
    }
    if (key == "mage") {
        return ui::srgba(0.25f, 0.78f, 0.92f, 1.0f);
    }
    if (key == "priest") {
        return ui::srgba(0.95f, 0.95f, 0.95f, 1.0f);
    }
    return ui::srgba(0.6f, 0.6f, 0.6f, 1.0f);
}

class LobbyScreenshot : public test::DrawnScreen {};

TEST_F(LobbyScreenshot, TheLobbyScreenOverTheTownMatchesTheReference) {
    s.enter_town();
    ecs::World& world = s.world();
    const content::Pack& pack = *world.resource<Content>().pack;
    const content::ClassId mage = pack.class_ids.at("mage");
    std::uint8_t frost = 0;
    while (pack.classes[mage].specs[frost].id != "mage.frost") {
        ++frost;
    }
    Roster roster;
    roster.heroes = {test::hero_of("warrior"), test::hero_of("mage", "frost"),
                     test::hero_of("priest", "shadow")};
    roster.selected = "mage";
    world.insert_resource(std::move(roster));
    world.insert_resource(
        OwnRatings{{RatingEntry{3, 2, 1523, mage, frost, protocol::Bracket::TwoVsTwo},
                    RatingEntry{4, 1, 1461, mage, frost, protocol::Bracket::OneVsOne}}});
    world.insert_resource(
        OwnTitles{{OwnTitle{"duelist", "Duelist", {163, 53, 238}}}, "duelist", std::nullopt, {}});
    world.insert_resource(scoreboard::ClassColors{drawn_class_colour});
    // Three in the rated 2v2 queue the player waits in, ten in all queues.
    world.resource<Social>().online = 57;
    world.resource<Social>().queue_counts = {0, 0, 0, 3, 0, 0, 7, 0};
    queue_state::Queued queued;
    queued.bracket = protocol::Bracket::TwoVsTwo;
    queued.rated = true;
    queued.since = s.app.now() - 7s;
    world.resource<QueueState>() = QueueState{queued};
    // An opened social panel without friends, as the social panel will fill it.
    world.get_mut<ui::Node>(s.first<SocialPanel>())->display = ui::Display::Flex;
    world.get_mut<ui::Node>(s.first<NoFriends>())->display = ui::Display::Flex;
    world.get_mut<ui::Text>(s.first<OnlineLine>())->value = "57 online \u00b7 10 in queue";
    world.get_mut<ui::Text>(s.first<FriendsCount>())->value = "0 / 0 online";
    s.frames(6);
    expect_reference("client/play/lobby/tests/data/lobby_over_town.png");
}

TEST_F(LobbyScreenshot, TheTalentsPageMatchesTheReference) {
    s.enter_town();
    ecs::World& world = s.world();
    const content::Pack& pack = *world.resource<Content>().pack;
    const content::Spec& fire = pack.classes[pack.class_ids.at("mage")].specs[0];
    account::Character mage = test::hero_of("mage", fire.id);
    for (std::size_t row = 0; row < fire.talents.size(); ++row) {
        mage.talents.push_back(fire.talents[row][row * 2 % 3].id);
    }
    Roster roster;
    roster.heroes = {test::hero_of("warrior"), mage};
    roster.selected = "mage";
    roster.command = roster_command::OpenSheet{};
    world.insert_resource(std::move(roster));
    world.insert_resource(scoreboard::ClassColors{drawn_class_colour});
    s.frames(2);
    world.resource<Talents>().status = save_status::Saved{};
    // NOTE: a frame after the pause runs the sheet's opening animation to its end.
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    ASSERT_NE(s.text("Saved."), ecs::Entity::null());
    // NOTE: the current spec card's tagline keeps the pale its heading gives it over the card's
    // highlight and light (about 4.5 to 1, a hair either side from one rasteriser to another).
    expect_reference("client/play/lobby/tests/data/talents_page.png", 0, {fire.tagline});
}

TEST_F(LobbyScreenshot, TheBetweenScreenInTheLoginLineMatchesTheReference) {
    s.ends = s.app.connect();
    protocol::LoginLine line;
    line.position = 12;
    line.length = 40;
    line.estimate = 150;
    line.waited_ms = 65'000;
    line.full = true;
    online::test::send_server(*s.ends, protocol::ServerMessage{line}, s.app.now());
    s.frames(2);
    s.app.advance(2s);
    s.frames(6);
    ASSERT_TRUE(s.is_displayed(s.first<DiscordButton>()));
    expect_reference("client/play/lobby/tests/data/between_screen_in_line.png");
}

}  // namespace lobby_screenshot_test
}  // namespace
}  // namespace vornhall::play
