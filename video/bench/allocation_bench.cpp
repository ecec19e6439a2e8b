// Heap allocations per frame once the writer is warm, counted on every thread (our code,
// FFmpeg, x264 and giflib) by standing in for the C library's allocator in this program.
//
//     video_bench --benchmark_filter=Allocations

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "video/bench/bench_frames.hpp"
#include "video/video.hpp"

extern "C" {
// The entry points of glibc's own allocator. The replacements below forward to these, because
// calling malloc from within malloc would never end. free is not replaced: the blocks still come
// from glibc's heap.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

// Constant-initialized, so the replacements can read it even when something allocates before main.
std::atomic<bool> is_counting{false};
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> cpp_allocations{0};

// Runs inside every counted allocation on any thread, so it must not allocate or lock. Relaxed
// order is enough for a plain tally.
void count() {
    if (is_counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t count_of, std::size_t size) {
    count();
    return __libc_calloc(count_of, size);
}

// Counts each call, including those that resize a block in place.
void* realloc(void* pointer, std::size_t size) {
    count();
    return __libc_realloc(pointer, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    count();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr) {
        // posix_memalign reports failure by its return value, and `*result` is left as it was.
        return ENOMEM;
    }
    *result = pointer;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

}  // extern "C"

// C++ allocations (ours and the standard library's) are counted apart as well; the standard
// operator delete frees them.
void* operator new(std::size_t size) {
    if (is_counting.load(std::memory_order_relaxed)) {
        cpp_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    // Goes through the malloc above, so a C++ allocation is in both tallies: three calls to malloc
    // and five to new give 8 and 5.
    if (void* pointer = std::malloc(size)) {
        return pointer;
    }
    throw std::bad_alloc();
}

namespace vornhall::video {
namespace {

// Allocations per frame over `measured` frames after `warm` frames have gone through.
void measure(benchmark::State& state, const VideoSettings& settings, bool with_sound) {
    constexpr int warm = 90;
    constexpr int measured = 120;
    // Ten frames made up front and used in turn, so that making them is not counted.
    const auto frames = bench::make_frames(settings.width, settings.height, 10);
    // One frame's worth of sound, two floats per sample: 48000 Hz at 30 fps would give 1600 * 2 =
    // 3200. `settings.sound` is read only with sound on, so a silent format may leave it unset.
    const std::vector<float> sound(
        with_sound ? std::size_t{settings.sound->sample_rate} / settings.fps * 2 : 0, 0.1f);
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "vornhall-video-bench-allocations";
    std::uint64_t counted = 0;
    std::uint64_t cpp_counted = 0;
    for (auto _ : state) {
        std::filesystem::remove(path);
        auto recorder = VideoRecorder::start(settings, path);
        if (!recorder) {
            state.SkipWithError("the writer did not start");
            return;
        }
        for (int i = 0; i < warm + measured; ++i) {
            // The tallies are cleared before the flag goes up; the other way round, early counts
            // would be wiped.
            if (i == warm) {
                allocations = 0;
                cpp_allocations = 0;
                is_counting = true;
            }
            static_cast<void>(recorder->push_frame(frames[i % frames.size()]));
            if (with_sound) {
                static_cast<void>(recorder->push_sound(sound));
            }
        }
        // NOTE: let the queue drain so that counted frames were encoded, not just queued.
        while (recorder->frames_in_flight() > 0) {
            std::this_thread::yield();
        }
        // Lowered before closing, so that finishing the file is not charged to the frames.
        is_counting = false;
        counted = allocations.load();
        cpp_counted = cpp_allocations.load();
        static_cast<void>(std::move(*recorder).close().join());
    }
    std::filesystem::remove(path);
    state.counters["allocations_per_frame"] = static_cast<double>(counted) / measured;
    state.counters["cpp_allocations_per_frame"] = static_cast<double>(cpp_counted) / measured;
}

// The 210 frames announced here are the 90 warm and 120 measured ones of measure(); change them
// together.
void BM_AllocationsPerFrameMp4(benchmark::State& state) {
    measure(state,
            {.format = VideoFormat::Mp4,
             .width = 640,
             .height = 360,
             .fps = 30,
             .frames = 210,
             .sound = SoundSettings{}},
            true);
}
// One iteration is enough because the result is a count, not a time, and measure() keeps only the
// last iteration's tallies.
BENCHMARK(BM_AllocationsPerFrameMp4)->Iterations(1)->UseRealTime();

void BM_AllocationsPerFrameGif(benchmark::State& state) {
    measure(state, {.format = VideoFormat::Gif, .width = 320, .height = 180, .fps = 15}, false);
}
BENCHMARK(BM_AllocationsPerFrameGif)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace vornhall::video
