// The scoreboard in the whole headless client against the scripted game server's socket-free
// outlet: the stock arena ends, the result is revealed and the table shown, "Add Friend" asks
// the server by unit for the live match and by name for a kept one, and leaving the world
// puts the scoreboard back.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/tests/support/world_lookup.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/button.hpp"
#include "tests/scripted_server/run.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::scoreboard {
namespace {

std::shared_ptr<const scripted::Scenario> scoreboard_arena() {
    return online::test::stock_arena(30);
}

class ScoreboardInTheClient : public ::testing::Test {
protected:
    ecs::World& world() { return client.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    void step() { client.step(); }
    bool play_until(const std::function<bool()>& done) { return client.play_until(done); }
    /// The add-friend requests the server heard, as "unit 3" or "name Kai".
    std::vector<std::string> friend_requests() {
        std::vector<std::string> found;
        for (const scripted::Heard& heard : server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
            const auto* add =
                message != nullptr ? std::get_if<protocol::client::AddFriend>(message) : nullptr;
            if (add == nullptr) {
                continue;
            }
            if (const auto* unit = std::get_if<protocol::FriendUnit>(&add->friend_ref)) {
                found.push_back("unit " + std::to_string(unit->unit));
            } else {
                found.push_back("name " + std::get<protocol::FriendName>(add->friend_ref).name);
            }
        }
        return found;
    }
    std::vector<ecs::Entity> friend_buttons() {
        std::vector<ecs::Entity> found;
        for (auto [entity, name] : world().query<ecs::Entity, const ecs::Name&>()) {
            if (name.value == "Add Friend") {
                found.push_back(entity);
            }
        }
        return found;
    }
    template <class Marker>
    ecs::Entity first() {
        return vornhall::test::first_with<Marker>(world());
    }

    online::test::ScriptedClient client{scoreboard_arena()};
    online::test::NetApp& app = client.app;
    scripted::LocalServer& server = client.server;
};

TEST_F(ScoreboardInTheClient, AMatchEndsWithTheScoreboardAndAddFriendReachesTheServer) {
    app.go(AppState::Lobby);
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Match; }));
    ASSERT_TRUE(play_until([&] { return res<FinalScore>().outcome.has_value(); }));
    EXPECT_EQ(res<Reveal>().outcome, reveal_outcome::victory);
    EXPECT_EQ(world().get<ui::Text>(first<BannerText>())->value, "VICTORY");
    EXPECT_EQ(world().get<ui::Text>(first<ScoreboardTitle>())->value, "Victory!");
    EXPECT_EQ(res<FinalScore>().outcome->heroes.size(), 5u) << "four heroes and the wolf";

    // Only the enemy mage is another player: the priest and the rogue are bots.
    const std::vector<ecs::Entity> buttons = friend_buttons();
    ASSERT_EQ(buttons.size(), 1u);
    world().trigger_target(Clicked{}, buttons[0]);
    step();
    step();
    EXPECT_EQ(friend_requests(), std::vector<std::string>{"unit 3"});

    // A match from the history names its heroes by name.
    {
        ecs::Mut<FinalScore> score = world().resource_mut<FinalScore>();
        score->kept =
            ScoreRoster{{RosterHero{"Kai", true, 0, 0, false, 1}}, std::nullopt, std::nullopt};
        score->outcome->heroes = {HeroTotals{0, 10}};
    }
    step();
    const std::vector<ecs::Entity> kept_buttons = friend_buttons();
    ASSERT_EQ(kept_buttons.size(), 1u);
    world().trigger_target(Clicked{}, kept_buttons[0]);
    step();
    step();
    EXPECT_EQ(friend_requests(), (std::vector<std::string>{"unit 3", "name Kai"}));

    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Lobby; }));
    app.frame();
    EXPECT_EQ(res<FinalScore>(), FinalScore{});
    EXPECT_EQ(res<Reveal>().outcome, reveal_outcome::none);
    EXPECT_EQ(first<ScoreboardRoot>(), ecs::Entity::null()) << "the window went with the world";
}

}  // namespace
}  // namespace vornhall::play::scoreboard
