// A spell key pressed in a scripted arena match, through the whole app: the cast goes out in
// the next input datagram, the server's cast events settle the client's predictions, and a
// cast the script refuses shows the server's reason.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/play/input/cast_feedback.hpp"
#include "client/play/kit.hpp"
#include "client/play/net_content.hpp"
#include "client/play/shared.hpp"
#include "client/src/net/tests/net_fixture.hpp"
#include "content/pack/lookups.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

using namespace std::chrono_literals;
using online::test::NetApp;

constexpr std::uint16_t mage = 1;
constexpr std::uint16_t warrior = 2;

/// A frost mage (the player) against a warrior; the player's Ice Lance is refused as out of
/// range.
std::shared_ptr<const scripted::Scenario> duel() {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "duel");
    b.arena("nagrand")
        .match(30)
        .hero({mage, 0, "mage", "frost", "Ana", false})
        .hero({warrior, 1, "warrior", "arms", "Bo", false})
        .play_as(mage)
        .refuse_player_casts("mage.ice_lance", protocol::Empty<13>{});
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> built =
        b.build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    return built ? *built : nullptr;
}

class ScriptedCast : public ::testing::Test {
protected:
    ScriptedCast()
        : server(duel()),
          app(online::test::test_account(), NetApp::default_options(), false, [](ecs::App& made) {
              made.add_plugins(input::InputPlugin{})
                  .insert_resource(net_content(*scripted::builtin_pack()));
          }) {
        app.net().connector = server.connector();
    }

    void frame() {
        app.advance(16'666'667ns);
        server.step(app.now());
        app.frame();
    }
    /// Runs frames until `done` holds, at most `frames`; whether it held.
    bool frames_until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            frame();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    void key(input::KeyCode code, bool is_down) {
        app.app().world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, {}, is_down ? input::ButtonState::Pressed : input::ButtonState::Released});
    }
    /// The casts the server heard, in order.
    std::vector<protocol::action::CastSpell> heard_casts() {
        std::vector<protocol::action::CastSpell> out;
        if (server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& heard : server.newest()->run().log().heard) {
            const auto* action = std::get_if<protocol::Action>(&heard.request);
            const auto* cast =
                action != nullptr ? std::get_if<protocol::action::CastSpell>(action) : nullptr;
            if (cast != nullptr) {
                out.push_back(*cast);
            }
        }
        return out;
    }
    /// Whether the session plays in a match it can check casts in.
    bool ready_to_cast() {
        if (app.state() != AppState::Match || !app.net().session) {
            return false;
        }
        const session::GameSession& live = *app.net().session;
        return !live.match.snapshots.empty() && live.clock.clock_synced &&
               session::local_unit_state(live, app.now()).has_value() &&
               app.app().world().resource<Kit>().loadout->build.has_value();
    }
    [[nodiscard]] CastFeedback& feedback() {
        return app.app().world().resource<CastFeedback>();
    }
    [[nodiscard]] content::SpellId spell(std::string_view name) {
        return *content::find_spell_id(*scripted::builtin_pack(), name);
    }

    scripted::LocalServer server;
    NetApp app;
};

TEST_F(ScriptedCast, ASpellKeyIsSentSettledOrRefused) {
    app.go(AppState::Lobby);
    // NOTE: the connect attempt runs on the network's own thread; wait for it in real time.
    ASSERT_TRUE(app.settle());
    ASSERT_TRUE(frames_until([&] { return ready_to_cast(); }));
    app.app().world().resource<Target>() = Target{warrior};
    const std::vector<content::SpellId>& bar =
        std::get<protocol::HeroSeat>(app.net().session->match.world->seat).loadout;
    ASSERT_GE(bar.size(), 2u);
    ASSERT_EQ(bar[0], spell("mage.frostbolt"));
    ASSERT_EQ(bar[1], spell("mage.ice_lance"));

    // Frostbolt, a cast: predicted at once, sent in the next input datagram.
    key(input::KeyCode::Digit1, true);
    frame();
    key(input::KeyCode::Digit1, false);
    ASSERT_TRUE(feedback().casting.has_value());
    EXPECT_EQ(feedback().casting->spell, bar[0]);
    ASSERT_TRUE(frames_until([&] { return !heard_casts().empty(); }, 10));
    EXPECT_EQ(heard_casts().front().spell, bar[0]);
    EXPECT_EQ(heard_casts().front().target, std::optional<std::uint16_t>(warrior));
    // The server's cast start settles the predicted cast and global cooldown.
    ASSERT_TRUE(frames_until([&] { return !feedback().casting.has_value(); }, 30));
    EXPECT_FALSE(feedback().global_cooldown_at.has_value());
    EXPECT_FALSE(feedback().message.has_value());

    // Once the bolt went off and the global cooldown passed, Ice Lance: refused by the script.
    ASSERT_TRUE(frames_until(
        [&] {
            const protocol::Snapshot& newest = app.net().session->match.snapshots.back();
            const protocol::UnitState* me = protocol::find_snapshot_unit(newest, mage);
            return me != nullptr && !me->cast && newest.own &&
                   newest.own->gcd_end < newest.tick;
        },
        400));
    key(input::KeyCode::Digit2, true);
    frame();
    key(input::KeyCode::Digit2, false);
    ASSERT_TRUE(frames_until([&] { return feedback().message.has_value(); }, 30));
    EXPECT_EQ(feedback().message, "Out of range");
    EXPECT_EQ(heard_casts().size(), 2u);
    EXPECT_EQ(heard_casts().back().spell, bar[1]);
}

}  // namespace
}  // namespace vornhall::play
