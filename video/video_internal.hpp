#pragma once
// Internals of the video writer shared by the recorder, the MP4 and GIF writers and the
// tests: the worker's sink interface, the queue between the two threads, the fault hooks and
// the pure timing and sample rules.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "video/video.hpp"

namespace vornhall::video::detail {

/// `value` rounded down to even: the MP4's frame sides.
[[nodiscard]] constexpr std::uint32_t even(std::uint32_t value) { return value & ~1u; }

/// The smaller of the pixel rule's rate and a byte target's; a not-a-number target keeps the
/// pixel rate.
[[nodiscard]] double smaller_rate(double pixel_rate, double target_rate);

// --- Sample rules ---

/// One sample's start and length in 100-nanosecond units.
struct SampleTime {
    std::int64_t time = 0;
    std::int64_t duration = 0;
};

/// Video frame `index` at `fps`: whole microseconds, truncated, times ten.
[[nodiscard]] SampleTime video_sample_time(std::uint64_t index, std::uint32_t fps);

/// A run of `count` sound frames after `written` ones at `sample_rate`.
[[nodiscard]] SampleTime sound_sample_time(std::uint64_t written, std::uint64_t count,
                                           std::uint32_t sample_rate);

/// Sound frames the video's sound must reach when `frames` video frames were written:
/// the video's length in whole microseconds times the rate.
[[nodiscard]] std::uint64_t sound_frames_for(std::uint64_t frames, std::uint32_t fps,
                                             std::uint32_t sample_rate);

/// A float sample as signed 16-bit: not-a-number is 0, otherwise clamped to -1..1, times
/// 32767, halves away from zero.
[[nodiscard]] std::int16_t pcm16(float sample);

/// The GIF's frame clock: which frames are written and how long each is shown.
struct GifClock {
    std::uint64_t fps = 1;
    /// Frames received so far, written or skipped.
    std::uint64_t seen = 0;
    /// Hundredths of a second of delay written so far.
    std::uint64_t delay_total = 0;
};

/// Advances the clock by one frame: its delay in hundredths of a second, or none when the
/// frame is skipped because its rounded start lies before the time already written.
[[nodiscard]] std::optional<std::uint16_t> next_gif_delay(GifClock& clock);

// --- Worker ---

/// What a worker writes into: the MP4 and GIF writers, and stubs in tests. Worker thread only.
/// Destroying a sink that was neither finished nor abandoned deletes its partial file.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    /// Encodes one RGBA frame of the settings' size.
    [[nodiscard]] virtual std::expected<void, VideoError> write_frame(
        std::span<const std::uint8_t> rgba) = 0;
    /// Encodes a run of interleaved float samples (ignored without a sound stream).
    [[nodiscard]] virtual std::expected<void, VideoError> write_sound(
        std::span<const float> samples) = 0;
    /// Finishes the file and moves it to its name; on failure nothing is left behind.
    [[nodiscard]] virtual std::expected<SavedVideo, VideoError> finish() = 0;
    /// Deletes the partial file.
    virtual void abandon() = 0;
};

using SinkResult = std::expected<std::unique_ptr<FrameSink>, VideoError>;

/// Test hooks handed to a worker: stubs and injected faults. Empty in production.
struct WorkerHooks {
    /// Opens the sink in place of the format's writer.
    std::function<SinkResult(const VideoSettings&, const std::filesystem::path&)> open_sink;
    /// Makes the AAC encoder's set-up fail.
    bool fail_sound_setup = false;
    /// Bytes of output after which every write fails with "no space left on device".
    std::optional<std::uint64_t> fail_writes_after;
    /// The x264 preset and thread count in place of the chosen ones (benchmark sweeps).
    std::optional<std::string> x264_preset;
    std::optional<int> x264_threads;
};

// NOTE: chosen by video/bench/encoder_bench.cpp (BM_Mp4Preset, BM_Mp4VersusFfmpeg; figures
// there). superfast is two to three times as fast as veryfast at 1080p60 with the same luma
// PSNR, and stays under a byte target that veryfast overshoots by a tenth on short clips.
// Four threads keep 1080p60 above real time while the replay renders, and leave a typical
// player's machine cores for the game and the colour helpers.
/// The x264 preset of every MP4.
inline constexpr std::string_view chosen_x264_preset = "superfast";
/// x264's encoding threads for every MP4.
inline constexpr int chosen_x264_threads = 4;

/// Opens the MP4 writer (H.264, and AAC when the settings ask for sound). A sound set-up that
/// fails with anything but `Io` is retried once without sound, after a warning.
[[nodiscard]] SinkResult open_mp4_writer(const VideoSettings& settings,
                                         const std::filesystem::path& path,
                                         const WorkerHooks& hooks);

/// Opens the GIF writer.
[[nodiscard]] SinkResult open_gif_writer(const VideoSettings& settings,
                                         const std::filesystem::path& path,
                                         const WorkerHooks& hooks);

/// A frame or a run of sound on its way to the worker.
struct FrameMessage {
    std::vector<std::uint8_t> rgba;
};
struct SoundMessage {
    std::vector<float> samples;
};
using VideoMessage = std::variant<FrameMessage, SoundMessage>;

/// The bounded single-producer, single-consumer queue to the worker. `send` waits while it is
/// full and fails once the receiver is closed; `receive` waits while it is empty and gives
/// none once the sender is closed and nothing is left.
class MessageQueue {
public:
    static constexpr std::size_t capacity = 6;

    [[nodiscard]] bool send(VideoMessage message);
    [[nodiscard]] std::optional<VideoMessage> receive();
    void close_sender();
    /// Drops whatever is queued and wakes a waiting sender.
    void close_receiver();

private:
    std::mutex mutex_;
    std::condition_variable not_full_;
    std::condition_variable not_empty_;
    std::array<std::optional<VideoMessage>, capacity> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    bool is_sender_closed_ = false;
    bool is_receiver_closed_ = false;
};

/// Buffers the worker hands back for reuse (never waits); frame buffers beyond
/// `kept_frames` are freed.
class BufferPool {
public:
    /// Frame buffers kept at most: a full queue's and the one being encoded.
    static constexpr std::size_t kept_frames = MessageQueue::capacity + 1;

    void give_frame(std::vector<std::uint8_t> buffer);
    void give_sound(std::vector<float> buffer);
    /// A returned buffer, or an empty one when none is there.
    [[nodiscard]] std::vector<std::uint8_t> take_frame();
    [[nodiscard]] std::vector<float> take_sound();

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> frames_;
    std::vector<std::vector<float>> sounds_;
};

/// What the recorder, its worker and the closed worker's handle share.
struct RecorderShared {
    MessageQueue queue;
    BufferPool pool;
    std::atomic<std::uint32_t> in_flight{0};
    std::atomic<bool> is_cancelled{false};
    std::atomic<bool> is_finished{false};
    /// The worker's result; written by the worker before `is_finished`, read after a join.
    std::optional<std::expected<SavedVideo, VideoError>> result;
};

/// Starts a recorder whose worker uses the given hooks.
struct RecorderAccess {
    [[nodiscard]] static std::expected<VideoRecorder, VideoError> start(
        const VideoSettings& settings, const std::filesystem::path& path, WorkerHooks hooks);
};

}  // namespace vornhall::video::detail
