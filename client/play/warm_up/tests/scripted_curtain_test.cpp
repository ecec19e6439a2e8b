// The curtain through the whole client against the scripted arena: entering the match raises
// it with "Preparing the arena…" and fills its team row with both sides of the 2v2 once the
// roster comes; it lifts with the ready line 1.5 s after the teams appeared, once the units'
// models and the scenery's camera blockers are done, and the sound's fade and preloading
// follow it. A connection lost while the town is being entered shows on the curtain; Escape
// leaves that curtain for the between screen, and a reconnect goes on entering the town.
// Otherwise Escape under a curtain reaches nothing beneath it.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/lobby/between_screen.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/warm_up/curtain/curtain.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"
#include "net/connection.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace scripted_curtain_test {

using namespace vornhall::ecs;

/// The headless client has no model files: every model request still loading is given up,
/// which the curtain counts as done, as it does a missing file.
void give_up_models(World& world) {
    std::vector<Entity> loading;
    for (auto [entity, request] :
         world.query<Entity, const wc3::Wc3Model&, Without<wc3::ModelInstance>,
                     Without<wc3::FailedModel>>()) {
        loading.push_back(entity);
    }
    for (const Entity entity : loading) {
        world.insert(entity, wc3::FailedModel{});
    }
}

/// The team row: the seats of each column and "vs" between them, as "2 vs 2".
std::string team_line(World& world) {
    std::string line;
    for (auto [row, teams] : world.query<Entity, const CurtainTeams&>()) {
        for (const Entity child : world.children_of(row)) {
            if (const ui::Text* text = world.get<ui::Text>(child)) {
                line += " " + text->value + " ";
            } else {
                line += std::to_string(world.children_of(child).size());
            }
        }
    }
    return line;
}

TEST(ScriptedCurtain, ShowsBothTeamsAndLiftsWithTheReadyLine) {
    LogCapture logs;
    online::test::ScriptedClient c(online::test::stock_arena(600), [](App& made) {
        made.world().init_resource<asset::Assets<wc3::ManifestAsset>>();
        toolkit::test::load_manifest(made.world(), wc3::ManifestAsset{});
    });
    ASSERT_TRUE(c.enter_match());
    World& world = c.world();
    const auto curtain = [&]() -> std::optional<Entity> {
        for (auto [entity, marker] : world.query<Entity, const Curtain&>()) {
            return entity;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(curtain().has_value());
    for (auto [marker, text] : world.query<const CurtainLine&, const ui::Text&>()) {
        EXPECT_EQ(text.value, arena_status);
    }
    EXPECT_TRUE(world.resource<wc3::LoadingFade>().fading_out);

    ASSERT_TRUE(c.play_until([&] { return team_line(world) == "2 vs 2"; }, 600))
        << team_line(world);
    const std::optional<float> teams_at = world.get<Curtain>(*curtain())->teams_at;
    ASSERT_TRUE(teams_at.has_value());
    // NOTE: the arena's scenery is built by the scenery feature; here one blocker stands in.
    world.spawn(scenery::BlocksCamera{});
    ASSERT_TRUE(c.play_until(
        [&] {
            give_up_models(world);
            return !curtain().has_value();
        },
        600));
    const float lifted = static_cast<float>(world.resource<RealTime>().elapsed_secs());
    EXPECT_GE(lifted - *teams_at, teams_hold_seconds - 0.02f);
    EXPECT_EQ(logs.count("the match is ready to show after"), 1) << logs.text();
    EXPECT_EQ(logs.count("though it isn't ready"), 0);
    EXPECT_TRUE(world.resource<wc3::PreloadSounds>().enabled);
    c.step();
    EXPECT_FALSE(world.resource<wc3::LoadingFade>().fading_out);
    ASSERT_TRUE(c.play_until(
        [&] { return find_named(world, "curtain") == Entity::null(); },
        60))
        << "the faded curtain goes";
}

/// The town's client: the whole client against the scripted town, with the input plugin.
std::unique_ptr<online::test::ScriptedClient> town_client() {
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> town =
        scripted::town_scenario(scripted::builtin_pack()).build();
    EXPECT_TRUE(town.has_value());
    return std::make_unique<online::test::ScriptedClient>(
        town ? *town : nullptr, [](App& made) { made.add_plugins(input::InputPlugin{}); });
}

/// The curtain's status line, or "<none>".
std::string curtain_line(World& world) {
    for (auto [marker, text] : world.query<const CurtainLine&, const ui::Text&>()) {
        return text.value;
    }
    return "<none>";
}

/// The curtain still up, if any.
std::optional<Entity> raised_curtain(World& world) {
    for (auto [entity, marker] : world.query<Entity, const Curtain&>()) {
        return entity;
    }
    return std::nullopt;
}

/// Enters the town from the lobby and loses the connection under the curtain: the server ends
/// it as an idle time-out does, and the line says so.
void lose_connection_entering_the_town(online::test::ScriptedClient& c) {
    c.app.go(AppState::Lobby);
    ASSERT_TRUE(c.app.settle());
    ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Town; }));
    ASSERT_TRUE(raised_curtain(c.world()).has_value());
    EXPECT_EQ(curtain_line(c.world()), town_status);
    c.server.newest()->drop(std::string(net::reason_timed_out));
    ASSERT_TRUE(
        c.play_until([&] { return curtain_line(c.world()) == online::reconnecting_text; }, 10));
    EXPECT_TRUE(std::holds_alternative<online::status::Reconnecting>(c.app.net().status));
    EXPECT_EQ(c.app.state(), AppState::Town);
    EXPECT_TRUE(raised_curtain(c.world()).has_value());
}

TEST(ScriptedCurtain, AConnectionLostEnteringTheTownShowsOnTheCurtainAndTheReconnectGoesOn) {
    LogCapture logs;
    std::unique_ptr<online::test::ScriptedClient> c = town_client();
    lose_connection_entering_the_town(*c);
    World& world = c->world();
    EXPECT_EQ(logs.count("disconnected: the connection timed out"), 1);

    // The server takes the player back: the curtain says the town is being entered again and
    // lifts once the town is ready.
    ASSERT_TRUE(c->play_until([&] { return curtain_line(world) == town_status; }, 300));
    EXPECT_EQ(logs.count("reconnected"), 1);
    EXPECT_EQ(c->app.state(), AppState::Town);
    // NOTE: the headless client has no scenery and no stage to warm up; a blocker and the
    // finished warm-up stand in.
    world.spawn(scenery::BlocksCamera{});
    world.resource<WarmUp>().warmed = true;
    ASSERT_TRUE(c->play_until(
        [&] {
            give_up_models(world);
            return !raised_curtain(world).has_value();
        },
        600));
    EXPECT_EQ(logs.count("the match is ready to show after"), 1) << logs.text();
    EXPECT_EQ(c->app.state(), AppState::Town);
}

TEST(ScriptedCurtain, EscapeLeavesTheTownsCurtainOverALostConnectionForTheLobby) {
    std::unique_ptr<online::test::ScriptedClient> c = town_client();
    lose_connection_entering_the_town(*c);
    World& world = c->world();

    // Escape leaves the curtain for the between screen, which goes on saying so; the game
    // menu does not open behind the curtain.
    c->tap(input::KeyCode::Escape);
    ASSERT_TRUE(c->play_until([&] { return c->app.state() == AppState::Lobby; }, 2));
    EXPECT_FALSE(world.resource<toolkit::menu::MenuState>().open);
    const auto between_line = [&] {
        for (auto [marker, text] : world.query<const BetweenLine&, const ui::Text&>()) {
            return text.value;
        }
        return std::string("<none>");
    };
    ASSERT_TRUE(c->play_until([&] { return between_line() == online::reconnecting_text; }, 2));

    // The reconnect that succeeds enters the town again, under a new curtain.
    ASSERT_TRUE(c->play_until([&] { return c->app.state() == AppState::Town; }, 600));
    EXPECT_TRUE(std::holds_alternative<online::status::Connected>(c->app.net().status));
    EXPECT_EQ(curtain_line(world), town_status);
}

TEST(ScriptedCurtain, EscapeUnderTheCurtainReachesNothingBeneathIt) {
    std::unique_ptr<online::test::ScriptedClient> c = town_client();
    World& world = c->world();
    c->app.go(AppState::Lobby);
    ASSERT_TRUE(c->app.settle());
    ASSERT_TRUE(c->play_until([&] { return c->app.state() == AppState::Town; }));
    ASSERT_TRUE(raised_curtain(world).has_value());
    ASSERT_EQ(curtain_line(world), town_status);

    // "Entering the town…" offers nothing: Escape opens no game menu hidden behind it, nor do
    // two more that one slow frame brings together.
    c->tap(input::KeyCode::Escape);
    c->step();
    EXPECT_FALSE(world.resource<toolkit::menu::MenuState>().open);
    auto& pending = world.resource<input::PendingInput>().events;
    for (int i = 0; i < 2; ++i) {
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Escape, {}, input::ButtonState::Pressed});
        pending.push_back(
            input::KeyboardInput{input::KeyCode::Escape, {}, input::ButtonState::Released});
    }
    for (int i = 0; i < 4; ++i) {
        c->step();
    }
    EXPECT_FALSE(world.resource<toolkit::menu::MenuState>().open);
    EXPECT_EQ(c->app.state(), AppState::Town);
    ASSERT_TRUE(raised_curtain(world).has_value());

    // Once the connection is lost, the first Escape leaves the curtain for the between screen.
    c->server.newest()->drop(std::string(net::reason_timed_out));
    ASSERT_TRUE(
        c->play_until([&] { return curtain_line(world) == online::reconnecting_text; }, 10));
    c->tap(input::KeyCode::Escape);
    ASSERT_TRUE(c->play_until([&] { return c->app.state() == AppState::Lobby; }, 2));
    EXPECT_FALSE(world.resource<toolkit::menu::MenuState>().open);
}

}  // namespace scripted_curtain_test
}  // namespace
}  // namespace vornhall::play::warm_up
