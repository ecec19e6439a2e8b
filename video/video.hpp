#pragma once
// The video writer: turns a stream of RGBA frames, and optionally interleaved float sound,
// into an MP4 (H.264 with optional AAC) or an animated GIF. Each video is encoded on a worker
// thread of its own ("kyr-video") that owns the encoder and the output file; the caller talks
// to it through a queue of at most six messages and gets frame buffers back for reuse.
//
//     check_settings(settings)                       // the recorder does not check
//     VideoRecorder::start(settings, path)           // blocks until the file is set up
//     recorder.push_frame(rgba); recorder.push_sound(samples); ...
//     VideoWorker worker = std::move(recorder).close();
//     ... poll worker.is_finished() ...
//     std::move(worker).join()                       // the SavedVideo or the error
//
// The file is written as a hidden temporary beside the chosen path and moved to the chosen
// name only after a successful finish, never replacing an existing file: a cancel or a
// failure leaves nothing under the video's name. Dropping a recorder that was not closed
// cancels the video without waiting for the worker.
//
// Sections: Settings · Errors · Recorder

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vornhall::video {

// --- Settings ---

/// The container: H.264 (and AAC) in MP4, or an animated GIF without sound.
enum class VideoFormat : std::uint8_t { Mp4 = 0, Gif = 1 };

/// The format's name in messages: "mp4" or "gif".
[[nodiscard]] std::string_view format_name(VideoFormat format);

/// The sound stream of an MP4.
struct SoundSettings {
    /// Samples a second per channel (default 48000).
    std::uint32_t sample_rate = 48000;
    /// Interleaved channels (default 2).
    std::uint16_t channels = 2;
};

/// Everything a video is started with; a plain value copied into the recorder and the worker.
struct VideoSettings {
    /// The container (default MP4).
    VideoFormat format = VideoFormat::Mp4;
    /// Pixels of every pushed frame; an MP4 drops an odd last column and row (default 0).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    /// Frames a second (default 30).
    std::uint32_t fps = 30;
    /// Frames the caller intends to push; only the bit-rate rule reads it (default 0).
    std::uint32_t frames = 0;
    /// The MP4's sound; none for a silent video (default none).
    std::optional<SoundSettings> sound{};
    /// A file size the video should stay under (default none).
    std::optional<std::uint64_t> target_bytes{};
};

/// The AAC rate, in bits a second, of an MP4 with a byte target; the bit-rate rule leaves it
/// out of the target's share for the picture.
inline constexpr std::uint32_t sound_bitrate_with_target = 128000;
/// The AAC rate without a byte target.
inline constexpr std::uint32_t sound_bitrate_without_target = 192000;

struct VideoError;

/// Checks the settings; the first failure is `BadSettings` with a worded reason.
[[nodiscard]] std::expected<void, VideoError> check_settings(const VideoSettings& settings);

/// Bits a second of the H.264 stream: a tenth of a bit per pixel per frame, lowered to fit a
/// byte target (90 % of it, less the sound's 128 kbit/s), between 100,000 and 60,000,000.
[[nodiscard]] std::uint32_t video_bitrate(const VideoSettings& settings);

// --- Errors ---

/// What went wrong; `message()` is the display text.
enum class VideoErrorKind : std::uint8_t {
    Unsupported,
    BadSettings,
    FrameSize,
    SoundChannels,
    Io,
    GifEncoding,
    Encode,
    Download,
    Stopped,
};

/// An error of the video writer. Which fields mean something depends on `kind`.
struct VideoError {
    VideoErrorKind kind = VideoErrorKind::Stopped;
    /// Unsupported, BadSettings, GifEncoding, Encode, Download: the reason.
    std::string text{};
    /// FrameSize: bytes received, bytes expected. SoundChannels: samples, channels.
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    /// Io: the operating system's error.
    std::error_code io{};

    [[nodiscard]] static VideoError unsupported(std::string text);
    [[nodiscard]] static VideoError bad_settings(std::string text);
    [[nodiscard]] static VideoError frame_size(std::uint64_t received, std::uint64_t expected);
    [[nodiscard]] static VideoError sound_channels(std::uint64_t samples, std::uint64_t channels);
    [[nodiscard]] static VideoError io_error(std::error_code error);
    /// `io_error` with an errno value.
    [[nodiscard]] static VideoError io_errno(int error);
    [[nodiscard]] static VideoError gif_encoding(std::string text);
    [[nodiscard]] static VideoError encode(std::string text);
    [[nodiscard]] static VideoError download(std::string text);
    [[nodiscard]] static VideoError stopped();

    /// The display text, a lower-case phrase ("frame has 3 bytes; expected 4").
    [[nodiscard]] std::string message() const;

    friend bool operator==(const VideoError&, const VideoError&) = default;
};

// --- Recorder ---

/// A finished video.
struct SavedVideo {
    /// The output path as display text.
    std::string path{};
    /// The file's size as read back after it was closed.
    std::uint64_t bytes = 0;
};

/// Deletes the hidden temporaries of unfinished videos (".{name}.XXXXXX.partial") in `folder`
/// that nothing has written to for `idle`: an export killed mid-way leaves one behind, while
/// one being written now is newer. Other files, folders and links stay. The names deleted.
[[nodiscard]] std::vector<std::filesystem::path> remove_stale_partial_videos(
    const std::filesystem::path& folder, std::chrono::seconds idle);

namespace detail {
struct RecorderShared;
struct RecorderAccess;
}  // namespace detail

/// The worker of a closed recorder: poll `is_finished`, then `join` for the result.
class VideoWorker {
public:
    VideoWorker() = default;
    VideoWorker(VideoWorker&&) noexcept = default;
    VideoWorker& operator=(VideoWorker&&) noexcept;
    ~VideoWorker();

    /// Whether the worker thread has ended (or there is none); never blocks.
    [[nodiscard]] bool is_finished() const;

    /// Waits for the worker and returns its result; `Stopped` for an empty handle.
    [[nodiscard]] std::expected<SavedVideo, VideoError> join() &&;

private:
    friend class VideoRecorder;
    std::shared_ptr<detail::RecorderShared> shared_;
    std::thread thread_;
};

/// The caller's handle of one video being written. Movable, not copyable; main thread only.
class VideoRecorder {
public:
    /// Starts the worker for the settings' format on a new thread and waits until it reports
    /// whether the output file and the encoder are set up. The settings are not checked here.
    [[nodiscard]] static std::expected<VideoRecorder, VideoError> start(
        const VideoSettings& settings, const std::filesystem::path& path);

    VideoRecorder(VideoRecorder&& other) noexcept;
    VideoRecorder& operator=(VideoRecorder&& other) noexcept;
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;
    /// Dropping a recorder that was not closed cancels the video: the worker finishes its
    /// queue, then deletes its temporary file.
    ~VideoRecorder();

    /// The settings the recorder was started with.
    [[nodiscard]] const VideoSettings& settings() const { return settings_; }

    /// Queues one frame of exactly width × height × 4 RGBA bytes; waits while six messages
    /// are queued. A worker that failed gives its error once, `Stopped` afterwards.
    [[nodiscard]] std::expected<void, VideoError> push_frame(std::span<const std::uint8_t> rgba);

    /// `push_frame` handing over the buffer itself, which spares the copy; the buffer is
    /// consumed whether or not the frame is queued.
    [[nodiscard]] std::expected<void, VideoError> push_frame(std::vector<std::uint8_t>&& rgba);

    /// Queues a run of interleaved float samples. Sends nothing for a GIF, a video without
    /// sound or an empty run; the count must split into the channels.
    [[nodiscard]] std::expected<void, VideoError> push_sound(std::span<const float> samples);

    /// Frames pushed and not yet taken in by the encoder.
    [[nodiscard]] std::uint32_t frames_in_flight() const;

    /// A frame buffer the worker gave back once its frame was encoded, for the caller to fill
    /// and hand over again with the moving `push_frame`, so that a stream of frames reuses a
    /// few buffers instead of allocating one a frame; empty when none is back.
    [[nodiscard]] std::vector<std::uint8_t> take_frame_buffer();

    /// Ends the input; the worker finishes the file after the queued messages.
    [[nodiscard]] VideoWorker close() &&;

private:
    friend struct detail::RecorderAccess;
    VideoRecorder() = default;
    [[nodiscard]] std::expected<void, VideoError> send_failed();
    [[nodiscard]] std::expected<void, VideoError> check_frame(std::size_t bytes) const;
    [[nodiscard]] std::expected<void, VideoError> send_frame(std::vector<std::uint8_t> buffer);

    VideoSettings settings_;
    std::shared_ptr<detail::RecorderShared> shared_;
    std::thread thread_;
    bool is_sending_ = false;
};

/// Waits up to `timeout` for every worker thread still running (cancelled recorders finishing
/// their queue) to end; true when none is left. Runs by itself at normal process exit with a
/// few seconds' bound, so that cancelled videos leave no temporary file behind.
bool wait_for_video_workers(std::chrono::milliseconds timeout);

}  // namespace vornhall::video
