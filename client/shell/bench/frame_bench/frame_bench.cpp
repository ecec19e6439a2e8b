// The whole-program frame benchmark: the client as `build_app` builds it, every plugin, signed
// in against the scripted game server on loopback and drawing into its real window (run it
// under Xvfb for the software renderer). One world a run:
//
//     frame_bench --world arena|town|sign-in [--frames N] [--preparation TICKS]
//                 [--assets DIR] [--keep-programs yes|no] [--port N] [--draw-log FILE]
//                 [--finish-passes yes|no]
//
// It prints, as "key value" lines: the world entry time (entering the world to the curtain
// gone), the median and 95th percentile frame time over N frames after it, or over those before
// the client left the world when it left sooner (the frame profile's
// work time, the pacing's sleep left out), the cores the process kept busy meanwhile, and the
// profile's top systems and passes. The sign-in screen reports its frames and cores only.
// The home and cache folders are the caller's (HOME, XDG_CACHE_HOME): a fresh cache folder
// gives a cold shader cache, the same one again a warm one. The client keeps the streamed
// assets by the server's address, so the scripted server listens on a port of the cache
// folder's own (`--port` to choose one): a run in the same folder again finds its assets kept,
// as a player's start does. `--draw-log` writes each distinct draw state once (see
// draw_state_log.hpp). `--finish-passes yes` has each render pass wait for its drawing, so that on
// the software renderer each pass's CPU time is its own cost (the frames are slower).
// `scripts/frame-bench.sh` runs it.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <sys/resource.h>

#include "engine/app/app.hpp"
#include "engine/app/profile.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/art/development.hpp"
#include "client/art/pack.hpp"
#include "client/base/log_file.hpp"
#include "client/base/states.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/shell/app.hpp"
#include "client/shell/bench/frame_bench/draw_state_log.hpp"
#include "client/tests/support/kept_session.hpp"
#include "tests/scripted_server/game_server.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace {

using namespace vornhall;
using base::AppState;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string world = "arena";
    int frames = 300;
    /// Ticks before the arena's gates open. The stock fight after them lasts about six
    /// seconds, a few dozen frames on a software renderer; the default keeps every unit on
    /// the field for five minutes before it, so the frames measured are all the arena's.
    std::uint64_t preparation = 9000;
    std::optional<std::filesystem::path> assets;
    /// Whether the renderer keeps its programs between runs (as the client does).
    bool keeps_programs = true;
    /// The scripted server's port (none: one of the cache folder's own).
    std::optional<std::uint16_t> port;
    /// Where the draw states go (none: not logged).
    std::optional<std::filesystem::path> draw_log;
    /// Each render pass waits for its drawing before the next begins.
    bool finishes_passes = false;
};

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--world") {
            options.world = value;
        } else if (name == "--frames") {
            options.frames = std::max(1, std::atoi(value.c_str()));
        } else if (name == "--preparation") {
            options.preparation = std::strtoull(value.c_str(), nullptr, 10);
        } else if (name == "--assets") {
            options.assets = value;
        } else if (name == "--keep-programs") {
            options.keeps_programs = value != "no";
        } else if (name == "--port") {
            options.port = static_cast<std::uint16_t>(std::atoi(value.c_str()));
        } else if (name == "--draw-log") {
            options.draw_log = value;
        } else if (name == "--finish-passes") {
            options.finishes_passes = value == "yes";
        } else {
            return std::nullopt;
        }
    }
    if (options.world != "arena" && options.world != "town" && options.world != "sign-in") {
        return std::nullopt;
    }
    return options;
}

double cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// One frame of the app, counted in the draw-state log.
void step(ecs::App& app) {
    app.update();
    bench::next_draw_state_frame();
}

/// The scripted server's port for runs in `cache`: one of 20000 to 39999 taken from the
/// folder's name, so that runs in the same folder find the same server address.
std::uint16_t port_of(const std::optional<std::filesystem::path>& cache) {
    std::uint64_t hash = 1469598103934665603ull;
    for (const char c : cache ? cache->string() : std::string()) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::uint16_t>(20000 + hash % 20000);
}

/// The asset requests the server has answered so far.
std::size_t asset_fetches(const scripted::GameServer& server) {
    std::size_t count = 0;
    for (const std::string& line : server.http_log()) {
        count += line.starts_with("GET /assets/") ? 1 : 0;
    }
    return count;
}

AppState state_of(ecs::App& app) { return app.world().resource<ecs::State<AppState>>().get(); }

bool has_curtain(ecs::App& app) {
    return !app.world().query<ecs::Entity, ecs::With<play::warm_up::Curtain>>().is_empty();
}

/// Runs frames until `done` holds or `limit` passes; whether it held.
template <class F>
bool run_until(ecs::App& app, F done, std::chrono::seconds limit) {
    const Clock::time_point until = Clock::now() + limit;
    while (Clock::now() < until) {
        step(app);
        if (app.exit_code()) {
            return false;
        }
        if (done()) {
            return true;
        }
    }
    return false;
}

/// Runs `frames` frames, or fewer when `stays` stops holding, and prints their figures under
/// `prefix`.
template <class F>
void measure_frames(ecs::App& app, int frames, const std::string& prefix, F stays) {
    ecs::FrameProfiler& profiler = app.world().resource<ecs::FrameProfiler>();
    profiler.flush();
    const double cpu_before = cpu_seconds();
    const Clock::time_point start = Clock::now();
    int ran = 0;
    for (; ran < frames; ++ran) {
        step(app);
        if (app.exit_code()) {
            break;
        }
        if (!stays()) {
            // NOTE: the frames after it (a lobby standing still) would pass for the world's.
            fmt::print(stderr, "the client left the {} after {} of {} frames\n", prefix, ran + 1,
                       frames);
            ++ran;
            break;
        }
    }
    const double wall = seconds_since(start);
    const double cpu = cpu_seconds() - cpu_before;
    const ecs::ProfileReport report = app.world().resource<ecs::FrameProfiler>().report();
    fmt::print("{}_frames {}\n", prefix, report.frames);
    fmt::print("{}_frame_median_ms {:.2f}\n", prefix, report.frame_median_ms);
    fmt::print("{}_frame_p95_ms {:.2f}\n", prefix, report.frame_p95_ms);
    fmt::print("{}_frame_mean_ms {:.2f}\n", prefix, report.frame_mean_ms);
    fmt::print("{}_interval_ms {:.2f}\n", prefix, ran > 0 ? wall * 1000.0 / ran : 0.0);
    fmt::print("{}_cores {:.2f}\n", prefix, wall > 0.0 ? cpu / wall : 0.0);
    for (const std::string& line : ecs::format_profile(report, 10)) {
        fmt::print("# {}\n", line);
    }
    std::fflush(stdout);
}

int run(const Options& options) {
    // The server streams the development asset pack.
    const vornhall::test::TempDir served;
    std::filesystem::path assets;
    if (options.assets) {
        assets = *options.assets;
    } else {
        std::expected<art::AssetPack, std::vector<std::string>> pack =
            art::build_development_pack();
        if (!pack || !art::write_pack(*pack, served.path())) {
            fmt::print(stderr, "the development asset pack could not be written\n");
            return 1;
        }
        assets = served.path();
    }
    std::shared_ptr<const scripted::Scenario> scenario;
    if (options.world == "town") {
        scenario = *scripted::town_scenario(scripted::builtin_pack()).build();
    } else {
        scripted::ArenaOptions arena;
        arena.preparation = options.preparation;
        scenario = *scripted::arena_scenario(scripted::builtin_pack(), arena).build();
    }
    // NOTE: a port taken by another program leaves the server any free one, and the run's
    // asset cache cold.
    const std::uint16_t port = options.port.value_or(port_of(base::cache_dir()));
    std::optional<scripted::GameServer> listening;
    try {
        listening.emplace(
            scripted::ServerOptions{.scenario = scenario, .assets = assets, .port = port});
    } catch (const std::exception& error) {
        fmt::print(stderr, "port {} is taken ({}), so the server listens on another\n", port,
                   error.what());
        listening.emplace(scripted::ServerOptions{.scenario = scenario, .assets = assets});
    }
    scripted::GameServer& server = *listening;
    if (options.world != "sign-in") {
        client::test::keep_session(server, "Bench");
    }

    ecs::App app;
    const std::vector<std::string> args = {"vornhall", "--server", server.address(), "--transport",
                                           "ws"};
    client::build_app(app, args);
    if (!options.keeps_programs) {
        app.world().remove_resource<render::ProgramCache>();
    }
    ecs::FrameProfiler::Options profile;
    profile.window_seconds = 1e9;
    profile.on_window = [](const ecs::ProfileReport&) {};
    profile.finish_passes = options.finishes_passes;
    app.insert_resource(ecs::FrameProfiler(std::move(profile)));
    if (options.draw_log) {
        // NOTE: the first frame opens the window and its GL context.
        step(app);
        if (std::expected<void, std::string> started =
                bench::start_draw_state_log(*options.draw_log);
            !started) {
            fmt::print(stderr, "no draw-state log: {}\n", started.error());
            return 1;
        }
    }

    if (options.world == "sign-in") {
        // NOTE: the first frames load the fonts and the screen; the screen then stands.
        run_until(
            app, [] { return false; }, std::chrono::seconds(3));
        measure_frames(app, options.frames, "sign_in", [] { return true; });
        return 0;
    }
    const AppState wanted = options.world == "town" ? AppState::Town : AppState::Match;
    if (!run_until(
            app, [&] { return state_of(app) == wanted; }, std::chrono::seconds(120))) {
        fmt::print(stderr, "the client never entered the {}\n", options.world);
        return 1;
    }
    const Clock::time_point entered = Clock::now();
    app.world().resource<ecs::FrameProfiler>().flush();
    if (!run_until(
            app, [&] { return !has_curtain(app); }, std::chrono::seconds(180))) {
        fmt::print(stderr, "the curtain never lifted in the {}\n", options.world);
        return 1;
    }
    fmt::print("{}_entry_s {:.2f}\n", options.world, seconds_since(entered));
    fmt::print("{}_asset_fetches {}\n", options.world, asset_fetches(server));
    // NOTE: the frames behind the curtain, where the entry's time went.
    const ecs::ProfileReport entry = app.world().resource<ecs::FrameProfiler>().report();
    fmt::print("{}_entry_frames {}\n", options.world, entry.frames);
    for (const std::string& line : ecs::format_profile(entry, 10)) {
        fmt::print("#entry {}\n", line);
    }
    measure_frames(app, options.frames, options.world,
                   [&] { return state_of(app) == wanted; });
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        fmt::print(stderr,
                   "usage: frame_bench --world arena|town|sign-in [--frames N] "
                   "[--preparation TICKS] [--assets DIR] [--keep-programs yes|no] [--port N] "
                   "[--draw-log FILE] [--finish-passes yes|no]\n");
        return 2;
    }
    return run(*options);
}
