#pragma once
// The whole client (the play plugin with the input) playing a scripted duel over the
// socket-free outlet: a frost mage (the player, unit 1) against a warrior (unit 2), the
// player's Ice Lance refused by the script as out of range. The heroes start beyond the
// spells' ranges, so the cast attempt leaves targets to the server (the action bar's target
// rule is off) and the server's answers are what tests follow. Frames step the app's clock and
// the server together; keys go in as the platform layer would send them; what the server
// heard is read back from its log.
//
//     ScriptedDuel d;
//     ASSERT_TRUE(d.enter_match());
//     d.tap(input::KeyCode::Digit1);
//     ASSERT_TRUE(d.frames_until([&] { return !d.heard<protocol::action::CastSpell>().empty(); }));

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "content/pack/lookups.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play::test {

class ScriptedDuel {
public:
    static constexpr std::uint16_t mage = 1;
    static constexpr std::uint16_t warrior = 2;

    /// The duel's script.
    static std::shared_ptr<const scripted::Scenario> duel() {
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

    ScriptedDuel()
        : server(duel()),
          app(online::test::test_account(), online::test::NetApp::default_options(), false,
              [](ecs::App& made) {
                  made.add_plugins(input::InputPlugin{})
                      .insert_resource(net_content(*scripted::builtin_pack()));
              }) {
        app.net().connector = server.connector();
        app.app().world().resource<ActionBarLink>().resolve_target = nullptr;
    }

    /// One frame of 1/60 s; the server runs the ticks due by then first.
    void frame() {
        using namespace std::chrono_literals;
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
    /// Goes to the lobby, connects and plays frames until the player can cast in the match;
    /// the loading curtain, which a headless client keeps until its time-out, is then taken
    /// away as if it had lifted, so that the keys reach the match.
    [[nodiscard]] bool enter_match() {
        app.go(AppState::Lobby);
        // NOTE: the connect attempt runs on the network's own thread; wait for it in real time.
        const bool is_in = app.settle() && frames_until([&] { return ready_to_cast(); });
        warm_up::test::take_curtains_away(app.app().world());
        return is_in;
    }
    /// The platform layer's key event.
    void key(input::KeyCode code, bool is_down) {
        app.app().world().resource<input::PendingInput>().events.push_back(input::KeyboardInput{
            code, {}, is_down ? input::ButtonState::Pressed : input::ButtonState::Released});
    }
    /// Presses `code` for one frame and lets it go.
    void tap(input::KeyCode code) {
        key(code, true);
        frame();
        key(code, false);
    }
    /// The actions of kind `A` the server heard, in order.
    template <class A>
    std::vector<A> heard() {
        std::vector<A> out;
        if (server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& heard : server.newest()->run().log().heard) {
            const auto* action = std::get_if<protocol::Action>(&heard.request);
            const auto* wanted = action != nullptr ? std::get_if<A>(action) : nullptr;
            if (wanted != nullptr) {
                out.push_back(*wanted);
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
    /// The player's unit in the newest snapshot.
    const protocol::UnitState* me() {
        return protocol::find_snapshot_unit(app.net().session->match.snapshots.back(), mage);
    }
    [[nodiscard]] CastFeedback& feedback() {
        return app.app().world().resource<CastFeedback>();
    }
    template <class T>
    T& res() {
        return app.app().world().resource<T>();
    }
    [[nodiscard]] content::SpellId spell(std::string_view name) {
        return *content::find_spell_id(*scripted::builtin_pack(), name);
    }

    scripted::LocalServer server;
    online::test::NetApp app;
};

}  // namespace vornhall::play::test
