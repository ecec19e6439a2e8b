// The analysis' and the graphs' costly moments: reading a 10-minute arena match recorded
// against the scripted game server through with the real clock (the frames it takes, its
// total wall time and the worst overshoot of a frame's slice past its 6 ms), and drawing the
// graphs' picture for 10 heroes of 2,400 samples each (a 20-minute match).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/core/log.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/net_content.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/graphs.hpp"
#include "client/play/shared/shared.hpp"
#include "content/ticks.hpp"
#include "session/replay.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play::replay {
namespace {

/// The stock arena with a preparation of ten minutes, recorded once.
const std::shared_ptr<const session::Recording>& ten_minutes() {
    // Built on the first call and kept for the whole process, so the match is played once; a null
    // from a failed recording is kept too and not tried again.
    static const std::shared_ptr<const session::Recording> made = [] {
        scripted::ArenaOptions options;
        // The preparation is given in ticks, so the 600 seconds are multiplied by the tick rate.
        options.preparation = 10 * 60 * content::tick_rate;
        scripted::PlayOptions play;
        play.is_recording = true;
        // The cap is 37,000 frames: ten minutes at 60 frames a second take 36,000, which leaves
        // 1,000 for what follows.
        play.max_frames = 10 * 3600 + 1000;
        play.on_frame = scripted::ready_on_entry;
        scripted::SessionPlay played = scripted::play_with_session(
            *scripted::arena_scenario(scripted::builtin_pack(), options).build(), play);
        // A play without a recording is read as empty bytes, so every failure comes out of this
        // one result and ends as null, which the benchmark checks.
        std::expected<session::Recording, session::RecordingError> read =
            session::read_recording(played.recording.value_or(std::vector<std::uint8_t>{}));
        return read ? std::make_shared<const session::Recording>(std::move(*read)) : nullptr;
    }();
    return made;
}

void BM_ReadTenMinutes(benchmark::State& state) {
    log::set_console_enabled(false);
    // Fetched before the timing loop, so playing the match is not part of any measured iteration.
    const std::shared_ptr<const session::Recording>& recording = ten_minutes();
    if (!recording) {
        state.SkipWithError("the match was not recorded");
        return;
    }
    // The frame count reported is the last iteration's, while the overshoot is the worst over all
    // of them.
    double frames = 0.0;
    double overshoot_ms = 0.0;
    for (auto _ : state) {
        // Each iteration needs a new app: `begin_reading` skips a recording that an existing
        // `Analysis` already describes, so a reused app would have nothing to read.
        ecs::App app;
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_non_send_resource(online::NetState{})
            .insert_resource(net_content(*scripted::builtin_pack()))
            .insert_resource(Content{scripted::builtin_pack()})
            .add_message<online::ServerEvent>()
            .add_plugins(AnalysisPlugin{});
        // This resource is what makes the plugin start the reading during the updates below; the
        // recording itself is shared, not copied.
        Watching watching;
        watching.recording = recording;
        app.world().insert_resource(std::move(watching));
        const auto start = std::chrono::steady_clock::now();
        int run = 0;
        // `Analysis` exists only once a reading has finished, so its presence ends the loop.
        while (!app.world().has_resource<Analysis>()) {
            const auto before = std::chrono::steady_clock::now();
            app.update();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                    .count();
            // The whole update is timed, not the slice alone: 7.5 ms counts as 1.5 ms over. The
            // 6.0 repeats `slice_budget` and must change with it.
            overshoot_ms = std::max(overshoot_ms, ms - 6.0);
            ++run;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        frames = run;
    }
    state.counters["frames"] = frames;
    state.counters["overshoot_ms"] = overshoot_ms;
    state.counters["match_s"] = session::replay_length(*recording);
}
// Manual time reports only what `SetIterationTime` was given, which leaves out building the app.
BENCHMARK(BM_ReadTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawGraph(benchmark::State& state) {
    constexpr std::size_t samples = 2400;
    std::vector<HeroSeries> heroes(10);
    for (std::size_t k = 0; k < heroes.size(); ++k) {
        HeroSeries& hero = heroes[k];
        hero.ally = k < 5;
        hero.own = k == 0;
        for (std::size_t n = 0; n < samples; ++n) {
            // Damage wraps below 100,000 instead of only growing: for k = 9, n = 270 gives 99,900
            // and n = 271 gives 270, a steep drop to draw.
            hero.damage.push_back(static_cast<float>(n * (k + 1) * 37 % 100'000));
            hero.healing.push_back(static_cast<float>(n * 11));
            // Health cycles through 0.00 to 0.99, shifted by hero: hero 1 starts at 0.97.
            hero.health.emplace_back(static_cast<float>((n + k * 97) % 100) / 100.0f);
        }
    }
    const auto choice = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scoreboard::plot_canvas(heroes, samples * 0.5, choice));
    }
}
BENCHMARK(BM_DrawGraph)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vornhall::play::replay
