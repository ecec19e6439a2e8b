// The video writer's encoder stage against the ffmpeg command-line encoder on the same raw
// frames and settings (install it with scripts/install-bench-tools.sh), alternating runs and
// reporting medians; the x264 thread-count and preset sweeps behind the writer's choices; the
// peak memory of a 4K video with the queue full; GIF encoding against ffmpeg's
// palettegen/paletteuse with a palette per frame.
//
//     video_bench --benchmark_filter=Versus
//
// Figures on the shared 16-core build machine (2.6 GHz, other builds running; medians of five
// alternating runs, 120 frames at 60 fps, video only, superfast):
//   1280 × 720, 4 threads:  ours 152 fps, ffmpeg 122 fps (1.25×), size +1.2 %
//   1920 × 1080, 4 threads: ours 73 fps, ffmpeg 65 fps (1.12×), size +0.1 %
//   1080p thread sweep (ours / ffmpeg fps): 1: 40 / 37, 2: 73 / 66, 8: 134 / 110,
//   auto: 133 / 100 (the machine's load moves these by up to a third between runs)
//   presets at 1080p60, 4 threads (fps, kB, luma PSNR), pixel rule's rate / 10 MB-in-30 s rate:
//   ultrafast 79 fps; superfast 37–63 fps, 3022 kB 46.8 dB / 487 kB 45.4 dB; veryfast 17–19 fps,
//   3398 kB 46.9 dB / 623 kB 43.8 dB (over the byte target); faster 13–17 fps, 47.0 dB;
//   fast and medium 12 fps
//   4K with the queue full: about 890 MB above the process's baseline at its peak (x264's
//   frames for four threads and its look-ahead, and seven 33 MB frame buffers of ours)
//   GIF, a palette per frame (ffmpeg dithers with paletteuse's default): 480 × 270 ours 33 fps,
//   ffmpeg 5.9 fps, 2054 kB against 2962 kB; 960 × 540 ours 9.3 fps, ffmpeg 2.1 fps,
//   6828 kB against 10411 kB

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "video/bench/bench_frames.hpp"
#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {

constexpr int alternating_runs = 5;
constexpr int distinct_frames = 30;
constexpr int video_frames = 120;
constexpr std::uint32_t video_fps = 60;

struct Run {
    double seconds = -1.0;
    std::uint64_t bytes = 0;
};

std::filesystem::path scratch() {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vornhall-video-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

Run run_ours(const VideoSettings& settings, const std::vector<std::vector<std::uint8_t>>& frames,
             int total, const std::filesystem::path& path, detail::WorkerHooks hooks) {
    std::filesystem::remove(path);
    const auto start = std::chrono::steady_clock::now();
    auto recorder = detail::RecorderAccess::start(settings, path, std::move(hooks));
    if (!recorder) {
        return {};
    }
    for (int i = 0; i < total; ++i) {
        if (!recorder->push_frame(frames[static_cast<std::size_t>(i) % frames.size()])) {
            return {};
        }
    }
    const auto saved = std::move(*recorder).close().join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!saved) {
        return {};
    }
    return {.seconds = seconds, .bytes = saved->bytes};
}

Run run_command(const std::string& command, const std::filesystem::path& output) {
    std::filesystem::remove(output);
    Run run;
    run.seconds = bench::timed_command(command);
    std::error_code error;
    run.bytes = std::filesystem::file_size(output, error);
    return run;
}

std::string ffmpeg_mp4_command(const VideoSettings& settings, const std::filesystem::path& raw,
                               int loops, const std::string& preset, int threads,
                               const std::filesystem::path& output) {
    const std::uint32_t rate = video_bitrate(settings);
    return fmt::format(
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s {}x{} -r {} -stream_loop {} "
        "-i '{}' -vf scale=out_color_matrix=bt709:out_range=tv -pix_fmt yuv420p -c:v libx264 "
        "-preset {} -threads {} -profile:v high -b:v {} -maxrate {} -bufsize {} -g {} "
        "-color_range tv -colorspace bt709 -color_primaries bt709 -color_trc bt709 -an '{}'",
        settings.width, settings.height, settings.fps, loops, raw.string(), preset, threads, rate,
        rate, 2 * std::uint64_t{rate}, 2 * settings.fps, output.string());
}

// Runs ours and ffmpeg's alternately, `alternating_runs` times each, and reports the median
// frames a second, their ratio and the last runs' file sizes.
void compare(benchmark::State& state, int frames, const std::function<Run()>& ours,
             const std::function<Run()>& theirs) {
    std::vector<double> our_fps;
    std::vector<double> their_fps;
    Run our_run;
    Run their_run;
    for (auto _ : state) {
        for (int i = 0; i < alternating_runs; ++i) {
            our_run = ours();
            their_run = theirs();
            if (our_run.seconds <= 0.0 || their_run.seconds <= 0.0) {
                state.SkipWithError(our_run.seconds <= 0.0 ? "our encoder failed"
                                                           : "ffmpeg failed");
                return;
            }
            our_fps.push_back(frames / our_run.seconds);
            their_fps.push_back(frames / their_run.seconds);
        }
    }
    state.counters["ours_fps"] = bench::median(our_fps);
    state.counters["ffmpeg_fps"] = bench::median(their_fps);
    state.counters["speed_ratio"] = bench::median(our_fps) / bench::median(their_fps);
    state.counters["ours_kB"] = static_cast<double>(our_run.bytes) / 1000.0;
    state.counters["ffmpeg_kB"] = static_cast<double>(their_run.bytes) / 1000.0;
    state.counters["size_diff_pct"] =
        100.0 * (static_cast<double>(our_run.bytes) / static_cast<double>(their_run.bytes) - 1.0);
}

// Ours and ffmpeg's, alternating, at one size and thread count.
void BM_Mp4VersusFfmpeg(benchmark::State& state) {
    if (!bench::has_ffmpeg()) {
        state.SkipWithError("ffmpeg is not installed (scripts/install-bench-tools.sh)");
        return;
    }
    const VideoSettings settings{.format = VideoFormat::Mp4,
                                 .width = static_cast<std::uint32_t>(state.range(0)),
                                 .height = static_cast<std::uint32_t>(state.range(1)),
                                 .fps = video_fps,
                                 .frames = video_frames};
    const int threads = static_cast<int>(state.range(2));
    const auto frames = bench::make_frames(settings.width, settings.height, distinct_frames);
    const std::filesystem::path folder = scratch();
    const std::filesystem::path raw = folder / "frames.rgba";
    bench::write_raw(raw, frames);
    detail::WorkerHooks hooks;
    hooks.x264_threads = threads;
    const std::string command =
        ffmpeg_mp4_command(settings, raw, video_frames / distinct_frames - 1,
                           std::string(detail::chosen_x264_preset), threads, folder / "theirs.mp4");
    compare(
        state, video_frames,
        [&] { return run_ours(settings, frames, video_frames, folder / "ours.mp4", hooks); },
        [&] { return run_command(command, folder / "theirs.mp4"); });
    std::filesystem::remove(raw);
}
BENCHMARK(BM_Mp4VersusFfmpeg)
    ->ArgNames({"w", "h", "threads"})
    ->Args({1280, 720, detail::chosen_x264_threads})
    ->Args({1920, 1080, detail::chosen_x264_threads})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 8})
    ->Args({1920, 1080, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The mean luma PSNR of an encoded video against the raw frames (looped), measured by ffmpeg's
// psnr filter on BT.709 limited-range pictures; 0 when it could not be measured.
double luma_psnr(const VideoSettings& settings, const std::filesystem::path& encoded,
                 const std::filesystem::path& raw, int loops) {
    const std::string command = fmt::format(
        "ffmpeg -nostdin -i '{}' -f rawvideo -pix_fmt rgba -s {}x{} -r {} -stream_loop {} -i '{}' "
        "-lavfi '[1:v]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[ref];"
        "[0:v][ref]psnr' -f null - 2>&1",
        encoded.string(), settings.width, settings.height, settings.fps, loops, raw.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return 0.0;
    }
    std::string output;
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) {
        output += chunk.data();
    }
    ::pclose(pipe);
    const std::size_t at = output.find(" y:");
    return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + 3);
}

// Our encoder's speed, size and luma PSNR at 1080p60 with each x264 preset, at the pixel
// rule's rate (target 0) and at the rate of a 10 MB clip of 30 s with sound (target 1).
void BM_Mp4Preset(benchmark::State& state) {
    static const char* const presets[] = {"ultrafast", "superfast", "veryfast", "faster",
                                          "fast",      "medium"};
    const std::string preset = presets[state.range(0)];
    VideoSettings settings{.format = VideoFormat::Mp4,
                           .width = 1920,
                           .height = 1080,
                           .fps = video_fps,
                           .frames = video_frames};
    if (state.range(1) != 0) {
        // NOTE: the rate of 10,000,000 bytes over 30 s with sound: 2,272,000 bits a second.
        settings.frames = 30 * video_fps;
        settings.target_bytes = 10000000;
        settings.sound = SoundSettings{};
    }
    const auto frames = bench::make_frames(settings.width, settings.height, distinct_frames);
    detail::WorkerHooks hooks;
    hooks.x264_preset = preset;
    std::vector<double> fps;
    Run run;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            run = run_ours(settings, frames, video_frames, scratch() / "preset.mp4", hooks);
            fps.push_back(video_frames / run.seconds);
        }
    }
    state.SetLabel(preset);
    if (bench::has_ffmpeg()) {
        const std::filesystem::path raw = scratch() / "frames.rgba";
        bench::write_raw(raw, frames);
        state.counters["psnr_y"] = luma_psnr(settings, scratch() / "preset.mp4", raw,
                                             video_frames / distinct_frames - 1);
        std::filesystem::remove(raw);
    }
    state.counters["fps"] = bench::median(fps);
    state.counters["kB"] = static_cast<double>(run.bytes) / 1000.0;
}
BENCHMARK(BM_Mp4Preset)
    ->ArgNames({"preset", "target"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Peak resident memory while 4K frames are pushed faster than they are encoded, so the queue
// stays full; VmHWM is reset first.
std::uint64_t status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stoull(line.substr(std::string(field).size()));
        }
    }
    return 0;
}

void BM_PeakMemory4K(benchmark::State& state) {
    const VideoSettings settings{.format = VideoFormat::Mp4,
                                 .width = 3840,
                                 .height = 2160,
                                 .fps = 60,
                                 .frames = 60,
                                 .sound = SoundSettings{}};
    const auto frames = bench::make_frames(settings.width, settings.height, 2);
    std::uint64_t baseline = 0;
    std::uint64_t peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";
        baseline = status_kib("VmRSS:");
        const Run run = run_ours(settings, frames, 60, scratch() / "4k.mp4", {});
        if (run.seconds <= 0.0) {
            state.SkipWithError("the encoder failed");
            return;
        }
        peak = status_kib("VmHWM:");
    }
    state.counters["frames_held_MB"] = 2 * 3840.0 * 2160 * 4 / 1e6;
    state.counters["baseline_MB"] = static_cast<double>(baseline) / 1024.0;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["writer_MB"] = static_cast<double>(peak - baseline) / 1024.0;
}
BENCHMARK(BM_PeakMemory4K)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// GIF: ours (NeuQuant, a palette per frame) against palettegen/paletteuse with a palette per
// frame, alternating.
void BM_GifVersusFfmpeg(benchmark::State& state) {
    if (!bench::has_ffmpeg()) {
        state.SkipWithError("ffmpeg is not installed (scripts/install-bench-tools.sh)");
        return;
    }
    constexpr int distinct = 15;
    constexpr int total = 45;
    const VideoSettings settings{.format = VideoFormat::Gif,
                                 .width = static_cast<std::uint32_t>(state.range(0)),
                                 .height = static_cast<std::uint32_t>(state.range(1)),
                                 .fps = 15,
                                 .frames = total};
    const auto frames = bench::make_frames(settings.width, settings.height, distinct);
    const std::filesystem::path folder = scratch();
    const std::filesystem::path raw = folder / "frames.rgba";
    bench::write_raw(raw, frames);
    const std::string command = fmt::format(
        "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s {}x{} -r {} -stream_loop {} "
        "-i '{}' -vf 'split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1' "
        "-loop 0 '{}'",
        settings.width, settings.height, settings.fps, total / distinct - 1, raw.string(),
        (folder / "theirs.gif").string());
    compare(
        state, total, [&] { return run_ours(settings, frames, total, folder / "ours.gif", {}); },
        [&] { return run_command(command, folder / "theirs.gif"); });
    std::filesystem::remove(raw);
}
BENCHMARK(BM_GifVersusFfmpeg)
    ->ArgNames({"w", "h"})
    ->Args({480, 270})
    ->Args({960, 540})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace vornhall::video
