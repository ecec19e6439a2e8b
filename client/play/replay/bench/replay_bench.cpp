// The replay's costly moments, on arena matches recorded against the scripted game server:
// in a 10-minute match the frame that carries out a jump to the recording's end from its start
// (the whole match played in steps of 1/60 s), the frame that jumps back to 0 from the end (a
// restart), and the frame that jumps back ten seconds from the end (a restart and the match
// played again up to there); and keeping a recording of 10 and 30 minutes at a match's end (a
// copy and the atomic write) and reading it at start (the file and the reader).

#include <chrono>
#include <cstdlib>
#include <expected>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/net_content.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/prelude.hpp"
#include "content/ticks.hpp"
#include "session/replay.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"

namespace vornhall::play::replay {
namespace {

using namespace std::chrono_literals;

/// The recording of the stock arena played with a preparation of `minutes`.
std::vector<std::uint8_t> record_match(std::uint64_t minutes) {
    scripted::ArenaOptions options;
    options.preparation = minutes * 60 * content::tick_rate;
    scripted::PlayOptions play;
    play.is_recording = true;
    play.max_frames = static_cast<std::uint32_t>(minutes * 3600 + 1000);
    play.on_frame = scripted::ready_on_entry;
    scripted::SessionPlay played = scripted::play_with_session(
        *scripted::arena_scenario(scripted::builtin_pack(), options).build(), play);
    return played.recording.value_or(std::vector<std::uint8_t>{});
}

/// A match of 10 or 30 minutes, recorded once.
const std::vector<std::uint8_t>& match_recording(std::int64_t minutes = 10) {
    static const std::vector<std::uint8_t> ten = record_match(10);
    if (minutes == 10) {
        return ten;
    }
    static const std::vector<std::uint8_t> thirty = record_match(30);
    return thirty;
}

/// Points the cache folder at a private folder while it lives.
struct CacheFolder {
    CacheFolder() {
        unsetenv("XDG_CACHE_HOME");
        setenv("LOCALAPPDATA", folder.path().c_str(), 1);
    }
    vornhall::test::TempDir folder;
};

/// A headless client in the lobby watching the match recording, its match entered.
struct WatchingApp {
    WatchingApp() {
        log::set_console_enabled(false);
        app.add_plugins(ecs::MinimalPlugins{});
        clock = &ecs::use_manual_clock(app);
        base::LaunchOptions options;
        options.server = "http://127.0.0.1:9";
        app.insert_resource(options).add_plugins(PlayPlugin{});
        app.insert_resource(net_content(*scripted::builtin_pack()));
        online::NetState& net = app.world().resource<online::NetState>();
        net.connector = [](std::string,
                           net::TransportChoice) -> boost::asio::awaitable<online::ConnectOutcome> {
            co_return std::unexpected(net::NetError{net::NetConnect{"no server here"}});
        };
        app.world().resource<LastRecording>().bytes =
            std::make_shared<const std::vector<std::uint8_t>>(match_recording());
        app.world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
        app.update();
        app.world().resource<WatchRequested>().is_requested = true;
        frame();
        // NOTE: no lobby plugin takes the client into the match here; the replay is marked
        // entered so that it plays on in the lobby.
        watching().entered = true;
        frame();
    }
    Watching& watching() { return app.world().resource<Watching>(); }
    double length() { return session::replay_length(*watching().recording); }
    void frame() {
        clock->advance(16'666'667ns);
        app.update();
    }
    /// Runs the frame that jumps to `target`; its wall-clock time.
    double jump_frame(double target) {
        watching().jump_to = target;
        const auto start = std::chrono::steady_clock::now();
        frame();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    CacheFolder cache;
    ecs::App app;
    ecs::ManualClock* clock = nullptr;
};

void BM_JumpToTheEnd(benchmark::State& state) {
    WatchingApp client;
    for (auto _ : state) {
        (void)client.jump_frame(0.0);
        state.SetIterationTime(client.jump_frame(client.length()));
    }
    state.counters["match_s"] = client.length();
    state.counters["MB"] = static_cast<double>(match_recording().size()) / 1e6;
}
BENCHMARK(BM_JumpToTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_JumpBackToTheStart(benchmark::State& state) {
    WatchingApp client;
    for (auto _ : state) {
        (void)client.jump_frame(client.length());
        state.SetIterationTime(client.jump_frame(0.0));
    }
    state.counters["match_s"] = client.length();
}
BENCHMARK(BM_JumpBackToTheStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_JumpBackTenSeconds(benchmark::State& state) {
    WatchingApp client;
    for (auto _ : state) {
        (void)client.jump_frame(client.length());
        state.SetIterationTime(client.jump_frame(client.length() - 10.0));
    }
    state.counters["match_s"] = client.length();
}
BENCHMARK(BM_JumpBackTenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeepAtTheMatchsEnd(benchmark::State& state) {
    log::set_console_enabled(false);
    CacheFolder cache;
    const std::vector<std::uint8_t>& recorded = match_recording(state.range(0));
    for (auto _ : state) {
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(recorded);
        benchmark::DoNotOptimize(keep_recording(*bytes));
    }
    state.counters["MB"] = static_cast<double>(recorded.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * recorded.size()));
}
BENCHMARK(BM_KeepAtTheMatchsEnd)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReadAtStart(benchmark::State& state) {
    log::set_console_enabled(false);
    CacheFolder cache;
    const std::vector<std::uint8_t>& recorded = match_recording(state.range(0));
    (void)keep_recording(recorded);
    std::size_t entries = 0;
    for (auto _ : state) {
        const SharedBytes bytes = read_kept_recording();
        std::expected<session::Recording, session::RecordingError> read =
            session::read_recording(*bytes);
        entries = read ? read->entries.size() : 0;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["MB"] = static_cast<double>(recorded.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * recorded.size()));
}
BENCHMARK(BM_ReadAtStart)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace vornhall::play::replay
