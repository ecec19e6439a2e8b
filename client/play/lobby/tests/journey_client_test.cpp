// The whole headless client along the scripted journey over the socket-free outlet: the town,
// a queue joined with the enter button's one-shot, the found match accepted from the prompt's
// one-shot, the arena fought with the player's own casts, the final score with what everyone
// did, the scoreboard's leave, and the town again with the match in the history; and a hero
// switched by a click on its row in the heroes panel, which the town then seats.

#include <algorithm>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/tests/scripted_client.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/playing_as.hpp"
#include "content/pack/lookups.hpp"
#include "protocol/client_messages.hpp"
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

TEST(JourneyClient, AClickOnAHerosRowInTheTownSwitchesToItAndTheTownSeatsIt) {
    online::test::ScriptedClient c{
        quick_journey(), [](ecs::App& made) {
            made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
            made.world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        }};
    ecs::World& world = c.world();
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    world.insert_resource(test::roster_of({"warrior", "mage", "hunter"}, "hunter"));
    const auto row_of = [&](std::string_view class_name) {
        for (auto [entity, row] : world.query<ecs::Entity, const RowOf&>()) {
            if (row.class_name == class_name) {
                return entity;
            }
        }
        return ecs::Entity::null();
    };
    ASSERT_TRUE(c.play_until([&] {
        const ecs::Entity row = row_of("mage");
        return !row.is_null() && world.get<ui::ComputedNode>(row)->size.y > 0.0f;
    }));
    c.play_until([] { return false; }, 5);

    // The player's click: the pointer over the row's middle, the button down and up again.
    const glm::vec2 at = world.get<ui::ComputedNode>(row_of("mage"))->rect().center();
    const auto send = [&](input::InputEvent event) {
        world.resource<input::PendingInput>().events.push_back(std::move(event));
        c.step();
    };
    send(input::CursorMoved{at});
    c.step();
    send(input::MouseButtonInput{input::mouse_buttons::left, true});
    send(input::MouseButtonInput{input::mouse_buttons::left, false});
    const content::ClassId mage = scripted::builtin_pack()->class_ids.at("mage");
    ASSERT_TRUE(c.play_until([&] { return !c.heard<protocol::client::ChooseHero>().empty(); }, 30));
    EXPECT_EQ(c.heard<protocol::client::ChooseHero>().back().hero, mage);
    EXPECT_EQ(world.resource<Roster>().selected, "mage") << "the selection follows the click";

    // Past the roster's patience with a choice, the town has seated the mage.
    c.play_until([] { return false; }, 4 * 60);
    EXPECT_EQ(world.resource<Roster>().selected, "mage");
    EXPECT_EQ(world.resource<PlayingAs>().class_name, "mage");
    const session::GameSession* live = online::live_session(c.app.net());
    ASSERT_NE(live, nullptr);
    ASSERT_TRUE(live->match.roster.has_value());
    const auto* seat = std::get_if<protocol::HeroSeat>(&live->match.world->seat);
    ASSERT_NE(seat, nullptr);
    ASSERT_TRUE(seat->build.has_value());
    EXPECT_EQ(seat->build->class_id, mage) << "the seat's build is the mage's";
    const std::vector<protocol::RosterEntry>& units = live->match.roster->units;
    const auto own = std::ranges::find_if(
        units, [&](const protocol::RosterEntry& entry) { return entry.unit == seat->unit; });
    ASSERT_NE(own, units.end());
    EXPECT_EQ(own->class_id, std::optional<content::ClassId>{mage});
}

}  // namespace
}  // namespace vornhall::play
