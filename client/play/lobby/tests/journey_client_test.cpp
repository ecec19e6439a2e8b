// The whole headless client along the scripted journey over the socket-free outlet: the town,
// a queue joined with the enter button's one-shot, the found match accepted from the prompt's
// one-shot, the arena fought with the player's own casts, the final score with what everyone
// did, the scoreboard's leave, and the town again with the match in the history.

#include <algorithm>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "client/online/net_plugin.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "content/pack/lookups.hpp"
#include "tests/scripted_server/journey.hpp"

namespace vornhall::play {
namespace {

std::shared_ptr<const scripted::Scenario> quick_journey() {
    scripted::JourneyOptions options;
    options.preparation = 150;
    options.bot_power = 0.05f;
    auto built = scripted::journey_scenario(scripted::builtin_pack(), options).build();
    EXPECT_TRUE(built.has_value());
    return built ? *built : nullptr;
}

TEST(JourneyClient, GoesFromTheTownThroughAQueuedMatchToTheScoreAndBackWithTheHistoryEntry) {
    online::test::ScriptedClient c{quick_journey()};
    ecs::World& world = c.world();
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    world.insert_resource(test::roster_of({"hunter"}, "hunter"));
    world.resource<ChosenBracket>().bracket = protocol::Bracket::TwoVsTwo;

    // The enter button's join, answered by the queue; the found match accepted from the prompt.
    ASSERT_TRUE(world.run_system_once(enter_zizor<true>).has_value());
    ASSERT_TRUE(c.play_until(
        [&] {
            return std::holds_alternative<queue_state::Queued>(world.resource<QueueState>().state);
        },
        60));
    ASSERT_TRUE(c.play_until(
        [&] {
            return std::holds_alternative<queue_state::MatchFound>(
                world.resource<QueueState>().state);
        },
        300));
    ASSERT_TRUE(world.run_system_once(queue::accept).has_value());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Match; }, 600));
    EXPECT_TRUE(world.resource<QueueState>().is_idle()) << "the match began";

    // The fight: Arcane Shot at the nearest standing opponent until the match is decided.
    const content::SpellId shot =
        *content::find_spell_id(*scripted::builtin_pack(), "hunter.arcane_shot");
    scripted::LocalLink* link = c.server.newest();
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(c.play_until(
        [&] {
            if (world.resource<scoreboard::FinalScore>().outcome) {
                return true;
            }
            scripted::ScriptRun& run = link->run();
            for (const std::uint16_t id : {std::uint16_t{3}, std::uint16_t{4}}) {
                const protocol::UnitState* state = run.unit(id);
                if (state != nullptr && state->health > 0) {
                    online::PlayerIntent& intent = world.resource<online::PlayerIntent>();
                    intent.target = id;
                    intent.action = protocol::action::CastSpell{shot, id};
                    break;
                }
            }
            return false;
        },
        60 * 240));

    // The final score carries what each unit did, and the match is in the history.
    const scoreboard::MatchOutcome& outcome = *world.resource<scoreboard::FinalScore>().outcome;
    EXPECT_EQ(outcome.winner, std::optional<std::uint8_t>{0});
    ASSERT_EQ(outcome.heroes.size(), 4u);
    EXPECT_GT(outcome.heroes[0].damage, 0u);
    EXPECT_EQ(outcome.heroes[0].killing_blows, 2u);
    EXPECT_FALSE(outcome.ratings.empty());
    ASSERT_TRUE(
        c.play_until([&] { return !world.resource<scoreboard::History>().matches.empty(); }, 60));
    const scoreboard::MatchRecord& kept = world.resource<scoreboard::History>().matches.front();
    EXPECT_EQ(kept.winner, std::optional<std::uint8_t>{kept.team});
    EXPECT_TRUE(kept.rated);

    // The scoreboard stays up until the player leaves; then the town, and the next queue.
    c.play_until([] { return false; }, 300);
    EXPECT_EQ(c.app.state(), AppState::Match);
    EXPECT_TRUE(world.resource<scoreboard::FinalScore>().outcome.has_value());
    world.resource<LeaveRequested>().is_requested = true;
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }, 300));
    EXPECT_EQ(world.resource<scoreboard::History>().matches.size(), 1u);
    world.insert_resource(test::roster_of({"hunter"}, "hunter"));
    ASSERT_TRUE(world.run_system_once(enter_zizor<true>).has_value());
    EXPECT_TRUE(c.play_until(
        [&] {
            return std::holds_alternative<queue_state::Queued>(world.resource<QueueState>().state);
        },
        60));
}

}  // namespace
}  // namespace vornhall::play
