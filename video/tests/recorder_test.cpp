/*
 * Tests the recorder's queue, errors, cancelling and buffer reuse without encoding a video, by
 * giving the worker a stub in place of a real sink. The open_sink hook builds that stub, the
 * worker feeds it what the test pushes, and a shared StubLog carries back what it saw. Failures
 * happen on the worker's thread, so tests either push until an error comes back or read it from
 * join. Values that are not atomic are read after the worker has ended.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tests/support/temp_dir.hpp"
#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {
namespace recorder_test {

using namespace std::chrono_literals;

// What a stub sink saw, shared with the test.
struct StubLog {
    // Atomic because the worker changes these while the test's thread may be reading them.
    std::atomic<int> frames{0};
    std::atomic<int> sound_runs{0};
    std::atomic<int> sound_samples{0};
    std::atomic<bool> is_finished{false};
    std::atomic<bool> is_abandoned{false};
    /// A hash of each frame written, in order (read after the worker ended).
    std::vector<std::uint64_t> frame_hashes;
};

std::uint64_t hash_of(std::span<const std::uint8_t> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : bytes) {
        // Mixing each byte in before the multiplication makes the result depend on the order of
        // the bytes as well as their values. The product wraps around, which is well defined for
        // unsigned numbers.
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

// A sink that counts what it is given; fails its `fail_on`-th frame write (1-based) when set.
class StubSink final : public detail::FrameSink {
public:
    // A `fail_on` of 0 never matches, because the count is raised to 1 before it is first
    // compared.
    StubSink(std::shared_ptr<StubLog> log, int fail_on, bool throws)
        : log_(std::move(log)), fail_on_(fail_on), throws_(throws) {}

    std::expected<void, VideoError> write_frame(std::span<const std::uint8_t> rgba) override {
        // Recorded before the failure check, so the frame that fails is counted and hashed too.
        log_->frame_hashes.push_back(hash_of(rgba));
        const int number = ++log_->frames;
        if (number == fail_on_) {
            if (throws_) {
                // An exception in place of a returned error, to show that the worker survives a
                // sink that throws.
                throw std::runtime_error("boom");
            }
            return std::unexpected(VideoError::encode("write number " + std::to_string(number)));
        }
        return {};
    }
    std::expected<void, VideoError> write_sound(std::span<const float> samples) override {
        ++log_->sound_runs;
        log_->sound_samples += static_cast<int>(samples.size());
        return {};
    }
    std::expected<SavedVideo, VideoError> finish() override {
        // Together with is_abandoned this shows which of the two endings the worker chose.
        log_->is_finished = true;
        return SavedVideo{.path = "stub", .bytes = 1};
    }
    void abandon() override { log_->is_abandoned = true; }

private:
    std::shared_ptr<StubLog> log_;
    int fail_on_;
    bool throws_;
};

detail::WorkerHooks stub(const std::shared_ptr<StubLog>& log, int fail_on = 0,
                         bool throws = false) {
    detail::WorkerHooks hooks;
    // The lambda holds its own share of the log, so a worker that outlives the recorder still has
    // somewhere to write.
    hooks.open_sink = [log, fail_on, throws](const VideoSettings&,
                                              const std::filesystem::path&) -> detail::SinkResult {
        return std::make_unique<StubSink>(log, fail_on, throws);
    };
    return hooks;
}

// 4 × 2 pixels of 4 bytes make a frame of 32 bytes, the size the tests below expect.
VideoSettings small_mp4() {
    return {.format = VideoFormat::Mp4,
            .width = 4,
            .height = 2,
            .fps = 30,
            .sound = SoundSettings{.sample_rate = 48000, .channels = 2}};
}

std::vector<std::uint8_t> frame_of(const VideoSettings& settings) {
    return std::vector<std::uint8_t>(std::size_t{settings.width} * settings.height * 4, 128);
}

TEST(VideoRecorder, RefusesBadPushesWithoutTouchingTheWorker) {
    auto log = std::make_shared<StubLog>();
    const VideoSettings settings = small_mp4();
    auto recorder = detail::RecorderAccess::start(settings, "unused.mp4", stub(log));
    ASSERT_TRUE(recorder.has_value()) << recorder.error().message();

    // One byte short of the 32 a frame needs.
    const std::vector<std::uint8_t> short_frame(31);
    const auto refused = recorder->push_frame(short_frame);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), VideoError::frame_size(31, 32));
    EXPECT_EQ(refused.error().message(), "frame has 31 bytes; expected 32");

    // An odd number of samples cannot be shared between two channels.
    const std::vector<float> odd(1001);
    const auto split = recorder->push_sound(odd);
    ASSERT_FALSE(split.has_value());
    EXPECT_EQ(split.error().message(), "1001 sound samples don't split into 2 channels");

    // Empty sound is accepted but not passed on: the log shows one run at the end, although two
    // sound pushes succeeded.
    EXPECT_TRUE(recorder->push_sound({}).has_value());
    ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    ASSERT_TRUE(recorder->push_sound(std::vector<float>(1600, 0.25f)).has_value());

    // The refused pushes must not have stopped the recorder, which still closes and finishes
    // normally.
    const auto saved = std::move(*recorder).close().join();
    ASSERT_TRUE(saved.has_value()) << saved.error().message();
    EXPECT_EQ(log->frames, 1);
    EXPECT_EQ(log->sound_runs, 1);
    EXPECT_EQ(log->sound_samples, 1600);
    EXPECT_TRUE(log->is_finished);
    EXPECT_FALSE(log->is_abandoned);
}

TEST(VideoRecorder, SoundIsNotSentForGifsOrSilentVideos) {
    VideoSettings as_gif = small_mp4();
    // The copied sound settings stay in place, so it is the format alone that makes the recorder
    // drop the sound.
    as_gif.format = VideoFormat::Gif;
    VideoSettings silent = small_mp4();
    silent.sound.reset();
    for (const VideoSettings& settings : {as_gif, silent}) {
        auto log = std::make_shared<StubLog>();
        auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
        ASSERT_TRUE(recorder.has_value());
        // Not even the channel check applies: nothing is sent.
        EXPECT_TRUE(recorder->push_sound(std::vector<float>(1001)).has_value());
        ASSERT_TRUE(std::move(*recorder).close().join().has_value());
        EXPECT_EQ(log->sound_runs, 0);
    }
}

TEST(VideoRecorder, FailedWorkerGivesItsErrorOnceThenStopped) {
    auto log = std::make_shared<StubLog>();
    const VideoSettings settings = small_mp4();
    auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log, 3));
    ASSERT_TRUE(recorder.has_value());
    const std::vector<std::uint8_t> frame = frame_of(settings);
    std::vector<VideoError> errors;
    // Pushes succeed until the worker has reached the third write, and how many that takes varies
    // from run to run. The loop therefore goes on until three errors are collected, with a limit
    // of 40 tries.
    for (int i = 0; i < 40 && errors.size() < 3; ++i) {
        if (auto pushed = recorder->push_frame(frame); !pushed) {
            errors.push_back(pushed.error());
        }
    }
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], VideoError::encode("write number 3"));
    EXPECT_EQ(errors[1], VideoError::stopped());
    EXPECT_EQ(errors[2], VideoError::stopped());
    // Sound pushed after the failure gets the same answer as frames do.
    EXPECT_EQ(recorder->push_sound(std::vector<float>(2)).error(), VideoError::stopped());
    EXPECT_TRUE(log->is_abandoned);
    EXPECT_FALSE(log->is_finished);
    // The error was given once: the closed worker has nothing more to say.
    EXPECT_EQ(std::move(*recorder).close().join().error(), VideoError::stopped());
}

TEST(VideoRecorder, ErrorOfTheLastFramesArrivesAtJoin) {
    auto log = std::make_shared<StubLog>();
    const VideoSettings settings = small_mp4();
    auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log, 2));
    ASSERT_TRUE(recorder.has_value());
    ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    // Cannot fail yet: the error arises while this very frame is being written, which is after it
    // has been accepted.
    ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    VideoWorker worker = std::move(*recorder).close();
    // Waits without joining, to show that the error is kept for join even when the worker ended
    // earlier.
    while (!worker.is_finished()) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(std::move(worker).join().error(), VideoError::encode("write number 2"));
}

TEST(VideoRecorder, PanicInTheWorkerBecomesAnError) {
    auto log = std::make_shared<StubLog>();
    const VideoSettings settings = small_mp4();
    auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log, 1, true));
    ASSERT_TRUE(recorder.has_value());
    ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    // The text "boom" is not passed on; an exception is reported with this fixed message.
    EXPECT_EQ(std::move(*recorder).close().join().error(),
              VideoError::encode("the video worker panicked"));

    detail::WorkerHooks hooks;
    hooks.open_sink = [](const VideoSettings&, const std::filesystem::path&) -> detail::SinkResult {
        throw std::runtime_error("set-up blew up");
    };
    const auto failed = detail::RecorderAccess::start(settings, "unused", hooks);
    // Start itself returns the error, so it has to wait for the worker's set-up before it answers.
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), VideoError::encode("the video worker panicked"));
}

TEST(VideoRecorder, SetUpErrorIsReportedByStart) {
    detail::WorkerHooks hooks;
    hooks.open_sink = [](const VideoSettings&, const std::filesystem::path&) -> detail::SinkResult {
        return std::unexpected(VideoError::gif_encoding("no"));
    };
    const auto failed = detail::RecorderAccess::start(small_mp4(), "unused", hooks);
    ASSERT_FALSE(failed.has_value());
    // An error returned by set-up reaches the caller unchanged, unlike a thrown one.
    EXPECT_EQ(failed.error(), VideoError::gif_encoding("no"));
}

TEST(VideoRecorder, DroppingCancelsAndTheWorkerAbandonsTheFile) {
    auto log = std::make_shared<StubLog>();
    const VideoSettings settings = small_mp4();
    {
        auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
        ASSERT_TRUE(recorder.has_value());
        ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    }
    // The recorder is gone and there is nothing left to join, so this is the way to know that the
    // log is final.
    ASSERT_TRUE(wait_for_video_workers(10s));
    // The frame accepted before the drop is still written; cancelling changes how the file ends,
    // not what was already queued.
    EXPECT_EQ(log->frames, 1);
    EXPECT_TRUE(log->is_abandoned);
    EXPECT_FALSE(log->is_finished);
}

// A frame of its own for each index.
std::vector<std::uint8_t> numbered_frame(const VideoSettings& settings, int index) {
    std::vector<std::uint8_t> frame = frame_of(settings);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // 31 is odd, so the first byte differs for every index from 0 to 255: index 1 starts at
        // 31, index 9 at 279 - 256 = 23. A lost or swapped frame thus shows up in the hashes.
        frame[i] = static_cast<std::uint8_t>(index * 31 + i);
    }
    return frame;
}

TEST(VideoRecorder, HandedOverFramesReachTheEncoderAsCopiedOnesDoInOrder) {
    const VideoSettings settings = small_mp4();
    constexpr int frames = 40;
    std::vector<std::uint64_t> expected;
    for (int i = 0; i < frames; ++i) {
        expected.push_back(hash_of(numbered_frame(settings, i)));
    }
    for (const bool is_moved : {false, true}) {
        SCOPED_TRACE(is_moved ? "moved" : "copied");
        auto log = std::make_shared<StubLog>();
        auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
        ASSERT_TRUE(recorder.has_value());
        for (int i = 0; i < frames; ++i) {
            std::vector<std::uint8_t> frame = numbered_frame(settings, i);
            // An rvalue vector is handed over whole, while a span makes push_frame copy. In the
            // copied round `frame` dies at the end of each pass, when the worker may not have
            // reached it yet, so the queue cannot rely on the caller's memory.
            const auto pushed = is_moved ? recorder->push_frame(std::move(frame))
                                         : recorder->push_frame(std::span(frame));
            ASSERT_TRUE(pushed.has_value()) << pushed.error().message();
        }
        ASSERT_TRUE(std::move(*recorder).close().join().has_value());
        // Safe to read without a lock only because join has returned. Equal vectors mean the same
        // frames in the same order, with none missing or doubled.
        EXPECT_EQ(log->frame_hashes, expected);
    }
}

TEST(VideoRecorder, HandedOverFramesKeepTheChecksTheErrorsAndTheCancel) {
    const VideoSettings settings = small_mp4();
    {
        // A wrong size is refused before anything is queued.
        auto log = std::make_shared<StubLog>();
        auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
        ASSERT_TRUE(recorder.has_value());
        // A temporary vector picks the overload that takes the buffer over, which must check the
        // size just as the copying one does.
        const auto refused = recorder->push_frame(std::vector<std::uint8_t>(31));
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(refused.error(), VideoError::frame_size(31, 32));
        // A refused frame leaves the recorder usable, and closing it without a single frame still
        // succeeds with this sink.
        ASSERT_TRUE(std::move(*recorder).close().join().has_value());
        EXPECT_EQ(log->frames, 0);
    }
    {
        // An encoder failing mid-way is reported to the next push, then `Stopped`; no hang.
        auto log = std::make_shared<StubLog>();
        auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log, 5));
        ASSERT_TRUE(recorder.has_value());
        std::vector<VideoError> errors;
        // Stops after two errors: the real one, then the Stopped that follows it.
        for (int i = 0; i < 60 && errors.size() < 2; ++i) {
            if (auto pushed = recorder->push_frame(numbered_frame(settings, i)); !pushed) {
                errors.push_back(pushed.error());
            }
        }
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_EQ(errors[0], VideoError::encode("write number 5"));
        EXPECT_EQ(errors[1], VideoError::stopped());
        EXPECT_TRUE(log->is_abandoned);
        EXPECT_FALSE(log->is_finished);
    }
    {
        // Dropped mid-way: the worker ends by itself and abandons the file.
        auto log = std::make_shared<StubLog>();
        {
            auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
            ASSERT_TRUE(recorder.has_value());
            for (int i = 0; i < 10; ++i) {
                ASSERT_TRUE(recorder->push_frame(numbered_frame(settings, i)).has_value());
            }
        }
        ASSERT_TRUE(wait_for_video_workers(10s));
        // Ten frames were accepted before the drop, and all ten reach the sink before the file is
        // abandoned.
        EXPECT_EQ(log->frames, 10);
        EXPECT_TRUE(log->is_abandoned);
        EXPECT_FALSE(log->is_finished);
    }
}

TEST(VideoRecorder, EncodedFramesGiveTheirBuffersBackToBeFilledAgain) {
    const VideoSettings settings = small_mp4();
    auto log = std::make_shared<StubLog>();
    auto recorder = detail::RecorderAccess::start(settings, "unused", stub(log));
    ASSERT_TRUE(recorder.has_value());
    // A capacity of 0 means that no buffer was available; size would not tell an empty buffer with
    // storage from none.
    EXPECT_EQ(recorder->take_frame_buffer().capacity(), 0u) << "nothing is back before a frame";
    // One buffer goes round: filled, handed over, encoded, given back, filled again.
    std::vector<std::uint8_t> buffer = numbered_frame(settings, 0);
    // Moving a vector keeps its storage at the same address, so seeing this pointer again proves
    // that the same allocation came back.
    const std::uint8_t* const storage = buffer.data();
    constexpr int frames = 12;
    std::vector<std::uint64_t> expected;
    for (int i = 0; i < frames; ++i) {
        if (i > 0) {
            // Once handed over, the vector has no storage left, so a capacity of 0 means the
            // buffer is still with the worker. Up to 5000 waits of 1 ms keep a lost buffer from
            // hanging the test.
            for (int wait = 0; wait < 5000 && buffer.capacity() == 0; ++wait) {
                buffer = recorder->take_frame_buffer();
                if (buffer.capacity() == 0) {
                    std::this_thread::sleep_for(1ms);
                }
            }
            ASSERT_EQ(buffer.data(), storage) << "frame " << i << " got another buffer";
            const std::vector<std::uint8_t> next = numbered_frame(settings, i);
            // Copies without resizing, so a returned buffer must still have the full size of a
            // frame and not just its capacity.
            std::copy(next.begin(), next.end(), buffer.begin());
        }
        // Hashed before the move, since the contents are out of reach afterwards.
        expected.push_back(hash_of(buffer));
        ASSERT_TRUE(recorder->push_frame(std::move(buffer)).has_value());
        buffer = {};
    }
    ASSERT_TRUE(std::move(*recorder).close().join().has_value());
    EXPECT_EQ(log->frame_hashes, expected) << "every frame as it was filled, in order";
}

TEST(VideoRecorder, FramesInFlightCountsUntilTheEncoderTakesThem) {
    // A sink that waits for the test's word before taking each frame.
    struct Gate {
        // Guards `allowed`, which the test raises and the worker lowers.
        std::mutex mutex;
        std::condition_variable opened;
        int allowed = 0;
    };
    auto gate = std::make_shared<Gate>();
    class GatedSink final : public detail::FrameSink {
    public:
        explicit GatedSink(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
        std::expected<void, VideoError> write_frame(std::span<const std::uint8_t>) override {
            std::unique_lock lock(gate_->mutex);
            // The condition is checked before sleeping and after each wake-up, so permits given
            // before the worker gets here are not missed and a stray wake-up does no harm.
            gate_->opened.wait(lock, [this] { return gate_->allowed > 0; });
            // Each frame uses up one permit, so three permits let exactly three writes through.
            --gate_->allowed;
            return {};
        }
        std::expected<void, VideoError> write_sound(std::span<const float>) override { return {}; }
        std::expected<SavedVideo, VideoError> finish() override { return SavedVideo{}; }
        void abandon() override {}

    private:
        std::shared_ptr<Gate> gate_;
    };
    detail::WorkerHooks hooks;
    hooks.open_sink = [gate](const VideoSettings&,
                             const std::filesystem::path&) -> detail::SinkResult {
        return std::make_unique<GatedSink>(gate);
    };
    const VideoSettings settings = small_mp4();
    auto recorder = detail::RecorderAccess::start(settings, "unused", hooks);
    ASSERT_TRUE(recorder.has_value());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(recorder->push_frame(frame_of(settings)).has_value());
    }
    // No write can end while there are no permits, so a frame the worker is already holding counts
    // as in flight too.
    EXPECT_EQ(recorder->frames_in_flight(), 3u);
    {
        // The lock is released at the end of this block, before the notification, so the woken
        // worker need not wait for it.
        std::lock_guard lock(gate->mutex);
        gate->allowed = 3;
    }
    gate->opened.notify_all();
    // The count falls on the worker's side some time after the permits are given, so it is polled
    // for at least 2 s before the check below.
    for (int i = 0; i < 2000 && recorder->frames_in_flight() != 0; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(recorder->frames_in_flight(), 0u);
    // The three frames are through by now, so closing does not leave the worker waiting for a
    // fourth permit.
    EXPECT_TRUE(std::move(*recorder).close().join().has_value());
}

}  // namespace recorder_test
}  // namespace
}  // namespace vornhall::video
