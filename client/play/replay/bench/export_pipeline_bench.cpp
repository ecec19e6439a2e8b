// A whole export at 1920 × 1080 under a display, against the ffmpeg command line encoding the
// same frames with the writer's settings (x264 preset and threads, bit rate, keyframe spacing),
// in alternating runs with medians. The export takes the client's real path: the app's frame
// with the render plugin drawing into a window opened as the client opens its own (vsync asked
// for, so that frames are paced to the display where the driver refuses it), the driver, the
// world and interface drawn into the export image, read-backs through pixel buffers, the
// progress panel in the window, the writer's threads. The frames ffmpeg encodes are those the
// export read back, kept from a first run that is not timed. Each run counts the main thread's
// heap allocations per video frame in the steady state (frames 30 to 90), beside those of the
// same app's frames while the replay is only watched. The argument is the window's width (16:9).
//
//     xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" client_bench
//         --benchmark_filter=ExportFullHd
//
// The scene is light (a clear colour, two interface panels, one moving), so the figures show
// what the export costs beside the drawing, not an arena's frame. `ours_steady_fps` is the rate
// over frames 30 to 90, without the writer's start and the file's finish.
//
// ExportPipelineFullHd is the same pipeline given pictures already drawn (no display, no
// renderer): a returned buffer filled as a read-back fills it, handed over with its sound at
// most three frames ahead, the writer's threads, against ffmpeg on the same frames.
//
// Figures on the shared 16-core build machine under llvmpipe (other builds running, load 19 to
// 70; 120 frames at 30 fps; medians of fifteen runs, each alternating with ffmpeg, three
// invocations before and after taking each other's turns), before the read-backs went into
// reused buffers and after:
//   whole export, 1080p window: before 21.2 fps against ffmpeg's 71.6 (0.30x), 1,330
//   main-thread allocations a frame (watching alone: 1,060), the main thread's CPU 4.7 s a
//   run of the benchmark; after 22.8 fps against 72.8 (0.33x), 1,315 allocations (1,274 of
//   them the interface layout's, as in watching), the main thread's CPU 3.3 s. llvmpipe's
//   drawing takes most of the process's CPU time: the export is bound by the frame's drawing
//   (with LP_NUM_THREADS=8 one run gave 0.43x, with 4 threads 0.39x, against 0.30x with 16).
//   pipeline given drawn pictures: 62.2 fps against ffmpeg's 54.6 (1.14x), 65.9 fps steady,
//   no main-thread allocation a frame, 3,078 kB (with sound) against 3,072 kB (video only)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/counting/allocation_counter.hpp"
#include "engine/tests/support/display.hpp"

#include "client/play/replay/tests/export_fixture.hpp"
#include "video/bench/bench_frames.hpp"
#include "video/video_internal.hpp"

namespace vornhall::play::replay {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr FrameSize video_size{1920, 1080};
constexpr std::uint32_t video_fps = 30;
// NOTE: 4 s of replay at 30 fps: 120 frames.
constexpr double replay_seconds = 4.0;
constexpr int alternating_runs = 5;
constexpr std::uint32_t counted_from = 30;
constexpr std::uint32_t counted_to = 90;
constexpr int watching_frames = 40;

/// Where the read-back frames are appended, when they are kept (resource).
struct KeptFrames {
    std::ofstream* out = nullptr;
};

// NOTE: before the driver's collection, which takes the pictures out of the inbox.
void keep_frames(ecs::Res<render::ReadbackInbox> inbox, ecs::Res<KeptFrames> kept) {
    for (const render::ReadbackFinished& done : inbox->finished) {
        if (kept->out != nullptr && done.image.data) {
            kept->out->write(reinterpret_cast<const char*>(done.image.data->data()),
                             static_cast<std::streamsize>(done.image.data->size()));
        }
    }
}

/// A blue world behind a red HUD panel and a green panel moving across it, drawn into
/// `window`; with `keep`, every read-back frame is appended to it.
void stage(ecs::App& app, std::optional<platform::Window>& window, std::ofstream* keep) {
    app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{});
    app.insert_resource(KeptFrames{keep}).add_systems(ecs::PostUpdate,
                                                 ecs::system(keep_frames).before(store_readback));
    app.world().insert_resource(platform::PrimaryWindow{std::move(window)});
    test::paint_export_stage(app.world());
    test::add_sweeping_panel(app);
}

struct ExportRun {
    double seconds = -1.0;
    std::uint32_t frames = 0;
    std::uint64_t bytes = 0;
    /// Main thread, per video frame in the steady state.
    double allocations_per_frame = 0.0;
    /// The same app's frames while the replay is watched, before the export.
    double watching_allocations_per_frame = 0.0;
    /// Frames a second in the steady state (the same frames as the allocations), start-up
    /// and the file's finish left out.
    double steady_fps = 0.0;
};

/// One export of the light scene through `window` (lent to the app for the run); `keep` gets
/// the read-back frames.
ExportRun run_export(std::optional<platform::Window>& window, std::ofstream* keep) {
    test::ExportApp app(replay_seconds, true, video_size,
                        [&](ecs::App& made) { stage(made, window, keep); });
    app.ui.choice().fps = video_fps;
    ExportRun run;
    std::size_t watching_from = 0;
    for (int i = 0; i < watching_frames; ++i) {
        if (i == watching_frames / 2) {
            watching_from = ::vornhall::test::thread_allocations();
        }
        app.ui.step();
    }
    run.watching_allocations_per_frame =
        static_cast<double>(::vornhall::test::thread_allocations() - watching_from) /
        (watching_frames - watching_frames / 2);
    const Clock::time_point start = Clock::now();
    app.save();
    std::size_t allocations_at = 0;
    std::uint32_t done_at = 0;
    Clock::time_point steady_from = start;
    for (int i = 0; i < 20000 && app.exporting() != nullptr; ++i) {
        app.ui.step();
        const Exporting* exporting = app.exporting();
        if (exporting == nullptr) {
            break;
        }
        run.frames = exporting->total;
        if (done_at == 0 && exporting->done >= counted_from) {
            done_at = exporting->done;
            allocations_at = ::vornhall::test::thread_allocations();
            steady_from = Clock::now();
        } else if (done_at != 0 && run.steady_fps == 0.0 && exporting->done >= counted_to) {
            run.allocations_per_frame =
                static_cast<double>(::vornhall::test::thread_allocations() - allocations_at) /
                (exporting->done - done_at);
            run.steady_fps = (exporting->done - done_at) /
                             std::chrono::duration<double>(Clock::now() - steady_from).count();
        }
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // NOTE: the notice reaches the toasts in the next frame.
    app.ui.step();
    window = std::move(app.world().resource<platform::PrimaryWindow>().window);
    const std::vector<std::string> files = app.home.files();
    if (app.exporting() != nullptr || files.size() != 1 || app.toasts().empty() ||
        app.toasts().back().kind != ToastKind::Good) {
        run.seconds = -1.0;
        return run;
    }
    run.bytes = fs::file_size(app.home.folder() / files[0]);
    return run;
}

/// The export's writer settings for `frames` frames at the video's size.
video::VideoSettings export_settings(std::uint32_t frames) {
    video::VideoSettings settings;
    settings.width = video_size.width;
    settings.height = video_size.height;
    settings.fps = video_fps;
    settings.frames = frames;
    settings.sound = video::SoundSettings{};
    return settings;
}

/// The ffmpeg command line encoding the raw frames of `raw` (`loops` more times over) with the
/// writer's settings for `frames` frames.
std::string ffmpeg_command(const fs::path& raw, std::uint32_t frames, const fs::path& output,
                           int loops = 0) {
    const video::VideoSettings settings = export_settings(frames);
    const std::uint32_t rate = video::video_bitrate(settings);
    return fmt::format(
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s {}x{} -r {} -stream_loop {} "
        "-i '{}' "
        "-vf scale=out_color_matrix=bt709:out_range=tv -pix_fmt yuv420p -c:v libx264 "
        "-preset {} -threads {} -profile:v high -b:v {} -maxrate {} -bufsize {} -g {} "
        "-color_range tv -colorspace bt709 -color_primaries bt709 -color_trc bt709 -an '{}'",
        settings.width, settings.height, settings.fps, loops, raw.string(),
        video::detail::chosen_x264_preset, video::detail::chosen_x264_threads, rate, rate,
        2 * std::uint64_t{rate}, 2 * settings.fps, output.string());
}

/// Our export's runs and the ffmpeg command line's, taken by turns.
struct Alternation {
    std::vector<ExportRun> ours;
    std::vector<double> their_fps;
    std::uint64_t their_bytes = 0;
};

/// Runs `run_ours` and `command` (which writes `theirs`) by turns, `alternating_runs` times a
/// benchmark iteration; none, with the benchmark skipped, once either fails (`failed` names
/// ours).
template <class RunOurs>
std::optional<Alternation> alternate_with_ffmpeg(benchmark::State& state, RunOurs run_ours,
                                                 const std::string& command,
                                                 const fs::path& theirs, std::uint32_t frames,
                                                 const char* failed) {
    Alternation runs;
    for (auto _ : state) {
        for (int i = 0; i < alternating_runs; ++i) {
            ExportRun ours = run_ours();
            fs::remove(theirs);
            const double their_seconds = video::bench::timed_command(command);
            if (ours.seconds <= 0.0 || their_seconds <= 0.0) {
                state.SkipWithError(ours.seconds <= 0.0 ? failed : "ffmpeg failed");
                return std::nullopt;
            }
            std::error_code error;
            runs.their_bytes = fs::file_size(theirs, error);
            runs.their_fps.push_back(frames / their_seconds);
            runs.ours.push_back(ours);
        }
    }
    return runs;
}

/// The median of `field` over our runs.
double median_of(const Alternation& runs, double (*field)(const ExportRun&)) {
    std::vector<double> values;
    values.reserve(runs.ours.size());
    for (const ExportRun& run : runs.ours) {
        values.push_back(field(run));
    }
    return video::bench::median(values);
}

/// Sets the counters both benchmarks report and prints each run's pace and the files' sizes.
void report_alternation(benchmark::State& state, const Alternation& runs, std::uint32_t frames) {
    std::vector<double> our_fps;
    for (const ExportRun& run : runs.ours) {
        our_fps.push_back(frames / run.seconds);
    }
    const double ours_median = video::bench::median(our_fps);
    const double theirs_median = video::bench::median(runs.their_fps);
    state.counters["ours_fps"] = ours_median;
    state.counters["ffmpeg_fps"] = theirs_median;
    state.counters["ratio"] = ours_median / theirs_median;
    state.counters["ours_steady_fps"] =
        median_of(runs, [](const ExportRun& run) { return run.steady_fps; });
    state.counters["main_allocations_per_frame"] =
        median_of(runs, [](const ExportRun& run) { return run.allocations_per_frame; });
    fmt::print(stderr, "runs (ours / ffmpeg fps):");
    for (std::size_t i = 0; i < our_fps.size(); ++i) {
        fmt::print(stderr, " {:.1f}/{:.1f}", our_fps[i], runs.their_fps[i]);
    }
    fmt::print(stderr, "\nfile: ours {} bytes (with sound), ffmpeg {} bytes (video only)\n",
               runs.ours.empty() ? 0 : runs.ours.back().bytes, runs.their_bytes);
}

void BM_ExportFullHdVersusFfmpeg(benchmark::State& state) {
    if (!video::bench::has_ffmpeg()) {
        state.SkipWithError("ffmpeg is missing: run scripts/install-bench-tools.sh");
        return;
    }
    if (!::vornhall::test::ensure_display(nullptr)) {
        state.SkipWithError("no display to open a window on");
        return;
    }
    platform::WindowConfig config;
    config.title = "export bench";
    config.width = static_cast<int>(state.range(0));
    config.height = static_cast<int>(state.range(0)) * 9 / 16;
    std::expected<platform::Window, std::string> opened = platform::Window::open(config);
    if (!opened) {
        state.SkipWithError(opened.error().c_str());
        return;
    }
    std::optional<platform::Window> window(std::move(*opened));
    const fs::path folder = fs::temp_directory_path() / "vornhall-export-bench";
    fs::create_directories(folder);
    const fs::path raw = folder / "frames.rgba";
    const fs::path theirs = folder / "ffmpeg.mp4";
    std::uint32_t frames = 0;
    {
        std::ofstream keep(raw, std::ios::binary | std::ios::trunc);
        const ExportRun kept = run_export(window, &keep);
        frames = kept.frames;
        if (kept.seconds <= 0.0) {
            state.SkipWithError("the export that keeps the frames failed");
            return;
        }
    }
    const std::optional<Alternation> runs = alternate_with_ffmpeg(
        state, [&] { return run_export(window, nullptr); }, ffmpeg_command(raw, frames, theirs),
        theirs, frames, "the export failed");
    if (!runs) {
        return;
    }
    report_alternation(state, *runs, frames);
    state.counters["watching_allocations_per_frame"] =
        median_of(*runs, [](const ExportRun& run) { return run.watching_allocations_per_frame; });
    state.counters["frames"] = frames;
    fs::remove_all(folder);
}
// NOTE: the argument is the window's width (16:9): a player's 1080p window, and a small one that
// shows what drawing and presenting the window's progress panel costs under the export.
BENCHMARK(BM_ExportFullHdVersusFfmpeg)
    ->Arg(1920)
    ->Arg(320)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

/// The export's pipeline given pictures already drawn: what the driver and the renderer's
/// read-back do for each frame without the drawing. A buffer the writer gave back (else a new
/// one) gets the picture, as a read-back fills it; it is handed over with the frame's sound
/// once fewer than `max_frames_ahead` frames are in the writer; the recorder is closed and its
/// worker polled until the file is done.
ExportRun run_pipeline(const std::vector<std::vector<std::uint8_t>>& pictures,
                       std::uint32_t frames, const fs::path& path) {
    ExportRun run;
    run.frames = frames;
    fs::remove(path);
    const std::vector<float> sound(std::size_t{2} * 48000 / video_fps, 0.0f);
    const Clock::time_point start = Clock::now();
    auto recorder = video::VideoRecorder::start(export_settings(frames), path);
    if (!recorder) {
        return run;
    }
    std::size_t allocations_at = 0;
    Clock::time_point steady_from = start;
    for (std::uint32_t i = 0; i < frames; ++i) {
        if (i == counted_from) {
            allocations_at = ::vornhall::test::thread_allocations();
            steady_from = Clock::now();
        } else if (i == counted_to) {
            run.allocations_per_frame =
                static_cast<double>(::vornhall::test::thread_allocations() - allocations_at) /
                (counted_to - counted_from);
            run.steady_fps = (counted_to - counted_from) /
                             std::chrono::duration<double>(Clock::now() - steady_from).count();
        }
        const std::vector<std::uint8_t>& picture = pictures[i % pictures.size()];
        std::vector<std::uint8_t> buffer = recorder->take_frame_buffer();
        if (buffer.size() == picture.size()) {
            std::copy(picture.begin(), picture.end(), buffer.begin());
        } else {
            buffer = picture;
        }
        while (recorder->frames_in_flight() >= max_frames_ahead) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!recorder->push_frame(std::move(buffer)) || !recorder->push_sound(sound)) {
            return run;
        }
    }
    video::VideoWorker worker = std::move(*recorder).close();
    while (!worker.is_finished()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::expected<video::SavedVideo, video::VideoError> saved = std::move(worker).join();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!saved) {
        run.seconds = -1.0;
        return run;
    }
    run.bytes = saved->bytes;
    return run;
}

// NOTE: no display: the pictures are the writer benchmarks' game-like frames, looped.
void BM_ExportPipelineFullHdVersusFfmpeg(benchmark::State& state) {
    if (!video::bench::has_ffmpeg()) {
        state.SkipWithError("ffmpeg is missing: run scripts/install-bench-tools.sh");
        return;
    }
    constexpr int distinct = 30;
    constexpr std::uint32_t frames = 120;
    const auto pictures =
        video::bench::make_frames(video_size.width, video_size.height, distinct);
    const fs::path folder = fs::temp_directory_path() / "vornhall-export-pipeline-bench";
    fs::create_directories(folder);
    const fs::path raw = folder / "frames.rgba";
    const fs::path theirs = folder / "ffmpeg.mp4";
    video::bench::write_raw(raw, pictures);
    const std::string command =
        ffmpeg_command(raw, frames, theirs, static_cast<int>(frames) / distinct - 1);
    const std::optional<Alternation> runs = alternate_with_ffmpeg(
        state, [&] { return run_pipeline(pictures, frames, folder / "ours.mp4"); }, command,
        theirs, frames, "the writer failed");
    if (!runs) {
        return;
    }
    report_alternation(state, *runs, frames);
    fs::remove_all(folder);
}
BENCHMARK(BM_ExportPipelineFullHdVersusFfmpeg)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace vornhall::play::replay
