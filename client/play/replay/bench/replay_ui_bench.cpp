// The replay interface's standing cost: a frame of a paused replay with a still cursor, with
// the bar, scrub row, lists, interface hiding and camera against the same app without them
// (the writes such a frame makes are counted too, expected none); and the replay camera over a
// 20-minute free track: a saved video's frame (the track sampled) and a watched frame in free
// flight (the track rewritten in its middle).

#include <chrono>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/replay/camera.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/hud.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::replay {
namespace {

using namespace std::chrono_literals;

/// A headless app in a match, its replay paused at 60 s of 300 (the recording stands in as
/// nothing: the length only scales the bar). With `replay_ui` the replay's interface plugins.
std::unique_ptr<ecs::App> paused_replay(bool replay_ui) {
    auto app = std::make_unique<ecs::App>();
    app->add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    ecs::use_manual_clock(*app);
    app->world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
    add_app_states(*app);
    add_interface_decoration(*app);
    app->configure_sets(ecs::Update,
                        ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
        .configure_sets(ecs::Update,
                        ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
    app->insert_non_send_resource(online::NetState{});
    app->add_plugins(ButtonPlugin{});
    if (replay_ui) {
        app->add_plugins(ControlsPlugin{}, ScrubPlugin{}, ListsPlugin{}, HudPlugin{},
                         CameraPlugin{});
    }
    Watching watching;
    watching.playback.time = 60.0;
    watching.paused = true;
    app->world().insert_resource(std::move(watching));
    for (const AppState state : {AppState::Lobby, AppState::Match}) {
        app->world().resource<ecs::NextState<AppState>>().set(state);
        app->update();
    }
    for (int i = 0; i < 5; ++i) {
        app->update();
    }
    return app;
}

void BM_PausedReplayFrame(benchmark::State& state) {
    log::set_console_enabled(false);
    std::unique_ptr<ecs::App> app = paused_replay(state.range(0) != 0);
    for (auto _ : state) {
        app->update();
    }
    std::size_t writes = 0;
    for (const auto& [name, count] : ecs::count_idle_writes(*app, 10).by_type) {
        writes += count;
    }
    state.counters["writes_per_10_frames"] = static_cast<double>(writes);
}
BENCHMARK(BM_PausedReplayFrame)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"replay_ui"})
    ->Unit(benchmark::kMicrosecond);

/// A watched replay in free flight with a 20-minute free track of one sample a frame.
std::unique_ptr<ecs::App> free_flight(bool saving) {
    auto app = std::make_unique<ecs::App>();
    app->add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{});
    ecs::use_manual_clock(*app);
    app->add_plugins(CameraPlugin{});
    Watching watching;
    watching.camera = CameraChoice{CameraMode::Free, 0};
    watching.playback.time = 600.0;
    app->world().insert_resource(std::move(watching));
    app->update();
    FreeTrack& track = app->world().resource<FreeTrack>();
    for (int i = 0; i < 20 * 60 * 60; ++i) {
        transform::Transform pose;
        pose.translation = {static_cast<float>(i) * 0.01f, 5.0f, 0.0f};
        pose.rotation = view_rotation(static_cast<float>(i) * 1e-4f, -0.3f);
        track.samples.push_back(FreeSample{i / 60.0, pose});
    }
    if (saving) {
        app->world().insert_resource(SavingVideo{});
    }
    return app;
}

void BM_ReplayCameraOnTwentyMinuteTrack(benchmark::State& state) {
    log::set_console_enabled(false);
    const bool saving = state.range(0) != 0;
    std::unique_ptr<ecs::App> app = free_flight(saving);
    double t = 600.0;
    for (auto _ : state) {
        // NOTE: playback moves on a frame each time, so free flight rewrites the stretch
        // just played in the middle of the track.
        t = t < 1100.0 ? t + 1.0 / 60.0 : 600.0;
        app->world().resource<Watching>().playback.time = t;
        app->update();
    }
    state.counters["samples"] =
        static_cast<double>(app->world().resource<FreeTrack>().samples.size());
}
BENCHMARK(BM_ReplayCameraOnTwentyMinuteTrack)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"saving_video"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vornhall::play::replay
