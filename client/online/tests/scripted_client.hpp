#pragma once
// The whole headless client (`NetApp`, so the play plugin) playing against its own scripted
// game server over the socket-free outlet, with the frame clock and the network's clock both
// manual and stepped together by 1/60 s, the server stepped to the same instant.
//
//     ScriptedClient c(*scripted::arena_scenario(scripted::builtin_pack()).build());
//     ASSERT_TRUE(c.enter_match());
//     ASSERT_TRUE(c.play_until([&] { return c.app.state() == AppState::Lobby; }));

#include <chrono>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/base/states.hpp"
#include "client/online/tests/net_fixture.hpp"
#include "client/play/net_content.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenario.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::online::test {

class ScriptedClient {
public:
    /// `before_start` may add plugins and resources before the first frame; `latency` is the
    /// server's one-way delay; `options` and `account` are the client's launch options and
    /// signed-in account (none: it plays under the launch name).
    explicit ScriptedClient(std::shared_ptr<const scripted::Scenario> scenario,
                            const std::function<void(ecs::App&)>& before_start = {},
                            std::chrono::nanoseconds latency = std::chrono::nanoseconds{0},
                            base::LaunchOptions options = NetApp::default_options(),
                            std::optional<account::Session> account = test_account())
        : server(std::move(scenario), latency),
          app(std::move(account), std::move(options), false, [this, &before_start](ecs::App& made) {
              made.insert_resource(play::net_content(*scripted::builtin_pack()));
              // NOTE: a client started in the lobby (autoplay) connects in its first frame.
              made.world().resource<NetState>().connector = server.connector();
              clock = &ecs::use_manual_clock(made);
              if (before_start) {
                  before_start(made);
              }
          }) {
        app.net().connector = server.connector();
    }

    [[nodiscard]] ecs::World& world() { return app.app().world(); }

    /// One frame of 1/60 s: both clocks move on, the server steps to the new instant.
    void step() {
        app.advance(std::chrono::nanoseconds{16'666'667});
        clock->advance(std::chrono::nanoseconds{16'666'667});
        server.step(app.now());
        app.frame();
    }
    /// Steps until `done` holds, at most `frames` times (30 s of game time); whether it held.
    bool play_until(const std::function<bool()>& done, int frames = 1800) {
        for (int frame = 0; frame < frames; ++frame) {
            step();
            if (done()) {
                return true;
            }
        }
        return false;
    }
    /// Presses and releases `code`, a frame each (the app needs the input plugin).
    void tap(input::KeyCode code) {
        auto& pending = world().resource<input::PendingInput>().events;
        pending.push_back(input::KeyboardInput{code, {}, input::ButtonState::Pressed});
        step();
        world().resource<input::PendingInput>().events.push_back(
            input::KeyboardInput{code, {}, input::ButtonState::Released});
        step();
    }
    /// The reliable requests of type `M` the newest connection's server heard, in order.
    template <class M>
    std::vector<M> heard() {
        std::vector<M> out;
        if (server.newest() == nullptr) {
            return out;
        }
        for (const scripted::Heard& heard : server.newest()->run().log().heard) {
            const auto* message = std::get_if<protocol::ClientMessage>(&heard.request);
            if (const auto* wanted = message != nullptr ? std::get_if<M>(message) : nullptr) {
                out.push_back(*wanted);
            }
        }
        return out;
    }
    /// Enters the lobby, connects and plays until the world entry takes the client into the
    /// match.
    bool enter_match() {
        app.go(base::AppState::Lobby);
        return app.settle() && play_until([&] { return app.state() == base::AppState::Match; });
    }

    scripted::LocalServer server;
    ecs::ManualClock* clock = nullptr;
    NetApp app;
};

/// The stock arena whose gates open `preparation` ticks after its start.
inline std::shared_ptr<const scripted::Scenario> stock_arena(std::uint64_t preparation) {
    scripted::ArenaOptions options;
    options.preparation = preparation;
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> made =
        scripted::arena_scenario(scripted::builtin_pack(), options).build();
    EXPECT_TRUE(made.has_value());
    return made ? *made : nullptr;
}

}  // namespace vornhall::online::test
