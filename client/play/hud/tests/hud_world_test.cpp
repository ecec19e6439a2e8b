// The HUD in the whole headless client against the scripted game server's socket-free
// outlet: the stock arena's gates countdown, the big countdown, the match clock, the combat
// log's sentences and the result, and the log emptied once the world is left.

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/ui_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/hud/hud.hpp"
#include "client/play/shared/prelude.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::hud {
namespace {

std::shared_ptr<const scripted::Scenario> arena_with_countdown() {
    // Five seconds of preparation, so the last three are counted down.
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        scripted::arena_scenario(scripted::builtin_pack(), {.preparation = 150}).build();
    EXPECT_TRUE(made.has_value());
    return *made;
}

class HudInTheClient : public ::testing::Test {
protected:
    ecs::World& world() { return client.world(); }
    template <class T>
    T& res() {
        return world().resource<T>();
    }
    template <class Marker>
    std::string text() {
        for (const ui::Text& text : world().query<const ui::Text&, ecs::With<Marker>>()) {
            return text.value;
        }
        return "(none)";
    }
    bool play_until(const std::function<bool()>& done) { return client.play_until(done); }

    online::test::ScriptedClient client{arena_with_countdown()};
    online::test::NetApp& app = client.app;
};

TEST_F(HudInTheClient, FollowsTheStockArenaFromTheGatesToTheResult) {
    ASSERT_TRUE(client.enter_match());
    ASSERT_TRUE(play_until([&] { return text<PhaseText>().starts_with("Gates open in "); }));
    EXPECT_EQ(text<StatusText>(), "") << "a welcomed, talking connection has no status";

    // Every text the countdown and the phase line show up to a minute of the fight.
    std::set<std::string> countdown;
    std::set<std::string> phases;
    ASSERT_TRUE(play_until([&] {
        countdown.insert(text<Countdown>());
        phases.insert(text<PhaseText>());
        return text<PhaseText>() == "0:03";
    }));
    EXPECT_EQ(countdown, (std::set<std::string>{"", "3", "2", "1", "Fight!"}));
    for (const char* shown : {"Gates open in 3", "Gates open in 1", "0:00", "0:01", "0:02"}) {
        EXPECT_TRUE(phases.contains(shown)) << shown;
    }

    ASSERT_TRUE(play_until([&] { return text<PhaseText>() == "Victory!"; }));
    const std::deque<std::string>& lines = res<CombatLog>().lines;
    const auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("The gates open!"));
    EXPECT_TRUE(has("Bo's Frostbolt hits Ana for 1500"));
    EXPECT_TRUE(has("Ana gains Chilled"));
    EXPECT_TRUE(has("Bo's Polymorph is interrupted"));
    EXPECT_TRUE(has("Ana's attack hits Shade for 2500"));
    EXPECT_TRUE(has("Cleric's Penance heals Ana for 1200"));
    EXPECT_TRUE(has("Shade dies"));

    // The world exit takes the client to the lobby and empties the log.
    ASSERT_TRUE(play_until([&] { return app.state() == AppState::Lobby; }));
    app.frame();
    EXPECT_TRUE(res<CombatLog>().lines.empty());
    EXPECT_EQ(text<PhaseText>(), "(none)") << "the HUD went with the world";
}

}  // namespace
}  // namespace vornhall::play::hud
