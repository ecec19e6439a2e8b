#pragma once
// Test support for the replay analysis: arena matches played against the scripted game server
// with chosen combat events and recorded by its session outlet, and a headless app with the
// analysis plugin on the built-in content whose read slices run on a clock that moves 1 ms
// each time it is read, so a frame reads a known number of steps.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/net_content.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "session/replay.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play::replay::test {

/// The fixture match's units: Ana (1, the player, with her wolf 5) and Cleric (2) against
/// Bo (3); the gates open at `gates_tick`.
namespace units {
inline constexpr std::uint16_t ana = 1;
inline constexpr std::uint16_t cleric = 2;
inline constexpr std::uint16_t bo = 3;
inline constexpr std::uint16_t wolf = 5;
}  // namespace units
inline constexpr std::uint64_t gates_tick = 30;

/// An arena match of Ana, Cleric and Bo; `script` adds the fight, then the match ends at
/// `end_tick` and the world is left 10 ticks later.
inline scripted::ScenarioBuilder analysis_scenario(
    const std::function<void(scripted::ScenarioBuilder&)>& script, std::uint64_t end_tick = 200) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "analysis");
    b.arena("nagrand")
        .hero({units::ana, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({units::cleric, 0, "priest", "discipline", "Cleric", true})
        .hero({units::bo, 1, "mage", "frost", "Bo", true})
        .pet(units::wolf, units::ana, "hunter.wolf")
        .match(gates_tick)
        .ready_replies()
        .play_as(units::ana);
    if (script) {
        script(b);
    }
    b.end_match(end_tick, 0, 10);
    return b;
}

/// The recording that the scripted server's session outlet made of `scenario`.
inline std::shared_ptr<const session::Recording> record(scripted::ScenarioBuilder scenario) {
    std::expected<std::shared_ptr<const scripted::Scenario>, scripted::ScriptError> built =
        scenario.build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    if (!built) {
        return nullptr;
    }
    scripted::PlayOptions options;
    options.is_recording = true;
    options.on_frame = scripted::ready_on_entry;
    const scripted::SessionPlay played = scripted::play_with_session(*built, options);
    EXPECT_TRUE(played.recording.has_value());
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(played.recording.value_or(std::vector<std::uint8_t>{}));
    EXPECT_TRUE(read.has_value());
    if (!read) {
        return nullptr;
    }
    return std::make_shared<const session::Recording>(std::move(*read));
}

/// A headless app with the analysis plugin on the built-in content.
class AnalysisApp {
public:
    AnalysisApp() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_non_send_resource(online::NetState{});
        app.insert_resource(play::net_content(*scripted::builtin_pack()));
        app.insert_resource(Content{scripted::builtin_pack()});
        app.add_message<online::ServerEvent>();
        app.add_plugins(AnalysisPlugin{});
        world().resource<ReadThrough>().clock = [this] {
            now_ += tick;
            return now_;
        };
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    [[nodiscard]] const Analysis* analysis() { return world().get_resource<Analysis>(); }
    [[nodiscard]] bool is_reading() { return world().has_resource<Reading>(); }
    [[nodiscard]] ReadThrough& read() { return world().resource<ReadThrough>(); }

    /// Starts watching `recording` (the analysis sees the new `Watching`) and runs a frame.
    void watch(std::shared_ptr<const session::Recording> recording) {
        Watching watching;
        watching.recording = std::move(recording);
        world().insert_resource(std::move(watching));
        app.update();
    }
    /// Runs frames until the reading is through (at most `most`); the frames run.
    int read_through(int most = 100'000) {
        int frames = 0;
        while (!analysis() && frames < most) {
            app.update();
            ++frames;
        }
        return frames;
    }

    ecs::App app;
    /// How far the reading's clock moves each time it is read.
    std::chrono::nanoseconds tick = std::chrono::milliseconds(1);

private:
    std::chrono::steady_clock::time_point now_{};
};

}  // namespace vornhall::play::replay::test
