/*
 * Judges whether video settings can be recorded, works out the video bit rate for them, and builds
 * and words the errors. check_settings stops at the first broken rule and returns it as a
 * BadSettings error, with GIF and MP4 taking separate paths that share check_fps. video_bitrate
 * does not count on that check having run: zero or extreme settings still give a rate within its
 * limits. The VideoError builders fill just the fields their kind needs, and message() reads those
 * same fields back, so a builder and its case must change together.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "video/video.hpp"
#include "video/video_internal.hpp"

namespace vornhall::video {
namespace {

constexpr std::uint32_t gif_max_side = 65535;
constexpr std::uint32_t mp4_max_side = 8192;
// check_fps spells this range out as literal digits in its error text, so a new bound has to be
// changed there too. The sample rate and channel messages in check_settings repeat their bounds in
// the same way.
constexpr std::uint32_t min_fps = 1;
constexpr std::uint32_t max_fps = 240;
constexpr std::uint32_t min_sample_rate = 8000;
constexpr std::uint32_t max_sample_rate = 192000;
constexpr std::uint16_t max_channels = 8;
constexpr std::uint64_t min_bitrate = 100000;
// video_bitrate narrows its result to 32 bits after clamping to this value, so the limit must stay
// below 2^32.
constexpr std::uint64_t max_bitrate = 60000000;

VideoError too_small(std::uint32_t width, std::uint32_t height, VideoFormat format) {
    return VideoError::bad_settings(
        fmt::format("{}\u00d7{} is too small for {}", width, height, format_name(format)));
}

VideoError too_large(std::uint32_t width, std::uint32_t height, VideoFormat format,
                     std::uint32_t limit) {
    return VideoError::bad_settings(
        fmt::format("{}\u00d7{} is too large for {} (at most {} a side)", width, height,
                    format_name(format), limit));
}

std::expected<void, VideoError> check_fps(std::uint32_t fps) {
    if (fps < min_fps || fps > max_fps) {
        return std::unexpected(VideoError::bad_settings(
            fmt::format("{} frames a second is out of range (1 to 240)", fps)));
    }
    return {};
}

}  // namespace

// Any value other than Gif is named "mp4", so a third format would need its own case here.
std::string_view format_name(VideoFormat format) {
    return format == VideoFormat::Gif ? "gif" : "mp4";
}

std::expected<void, VideoError> check_settings(const VideoSettings& settings) {
    if (settings.format == VideoFormat::Gif) {
        if (settings.width == 0 || settings.height == 0) {
            return std::unexpected(too_small(settings.width, settings.height, settings.format));
        }
        if (settings.width > gif_max_side || settings.height > gif_max_side) {
            return std::unexpected(
                too_large(settings.width, settings.height, settings.format, gif_max_side));
        }
        // Sound settings are not looked at for a GIF, so a sample rate that an MP4 would be
        // refused for passes here.
        return check_fps(settings.fps);
    }
    // An MP4 is judged by its evened size, because that is the size video_bitrate counts and the
    // file ends up with: the MP4 tests ask for 65 × 65 and read back 64 × 64.
    const std::uint32_t width = detail::even(settings.width);
    const std::uint32_t height = detail::even(settings.height);
    if (width == 0 || height == 0) {
        // Reports the size the caller asked for, since the evened one may be just 0.
        return std::unexpected(too_small(settings.width, settings.height, settings.format));
    }
    if (width > mp4_max_side || height > mp4_max_side) {
        return std::unexpected(too_large(width, height, settings.format, mp4_max_side));
    }
    if (auto fps = check_fps(settings.fps); !fps) {
        return fps;
    }
    if (settings.sound) {
        const SoundSettings& sound = *settings.sound;
        if (sound.sample_rate < min_sample_rate || sound.sample_rate > max_sample_rate) {
            return std::unexpected(VideoError::bad_settings(
                fmt::format("{} samples a second is out of range (8000 to 192000)",
                            sound.sample_rate)));
        }
        if (sound.channels < 1 || sound.channels > max_channels) {
            return std::unexpected(VideoError::bad_settings(
                fmt::format("{} sound channels is out of range (1 to 8)", sound.channels)));
        }
    }
    return {};
}

double detail::smaller_rate(double pixel_rate, double target_rate) {
    // NOTE: written as "less than" so that a not-a-number target keeps the pixel rate.
    if (target_rate < pixel_rate) {
        return target_rate;
    }
    return pixel_rate;
}

// Starts from a tenth of a bit per pixel per frame: 640 × 480 at 30 fps gives 30 × 307,200 × 0.1 =
// 921,600 bits a second. A target file size can lower that rate but never raise it, and the result
// is held between min_bitrate and max_bitrate.
std::uint32_t video_bitrate(const VideoSettings& settings) {
    const bool is_mp4 = settings.format == VideoFormat::Mp4;
    const double width = is_mp4 ? detail::even(settings.width) : settings.width;
    const double height = is_mp4 ? detail::even(settings.height) : settings.height;
    const double fps = settings.fps == 0 ? 1.0 : settings.fps;
    double rate = fps * (width * height) * 0.1;
    // A zero frame count or frame rate gives no usable length in seconds, so the target size is
    // then ignored.
    if (settings.target_bytes && settings.frames != 0 && settings.fps != 0) {
        const double seconds = static_cast<double>(settings.frames) / settings.fps;
        // Bytes become bits, and a tenth of the budget is held back. With 1,000,000 bytes and 300
        // frames at 30 fps the video lasts 10 s, so the target is 8,000,000 × 0.9 / 10 = 720,000
        // bits a second.
        double target = static_cast<double>(*settings.target_bytes) * 8.0 * 0.9 / seconds;
        if (is_mp4 && settings.sound) {
            // Sound shares the same byte budget. For a very small target the difference can go
            // below zero; the check further down turns that into 0 and the clamp raises it to
            // min_bitrate.
            target -= sound_bitrate_with_target;
        }
        rate = detail::smaller_rate(rate, target);
    }
    // The negated test catches not-a-number as well as negative values; converting either to an
    // unsigned integer would be undefined.
    if (!(rate >= 0.0)) {
        rate = 0.0;
    }
    rate = std::round(rate);
    // NOTE: 2^64 is exactly representable; anything at or above it saturates.
    constexpr double limit = 18446744073709551616.0;
    // The comparison must come before the cast, because converting a double of 2^64 or more to 64
    // bits is undefined.
    const std::uint64_t whole = rate >= limit ? std::numeric_limits<std::uint64_t>::max()
                                              : static_cast<std::uint64_t>(rate);
    return static_cast<std::uint32_t>(std::clamp(whole, min_bitrate, max_bitrate));
}

// --- Errors ---

VideoError VideoError::unsupported(std::string text) {
    return {.kind = VideoErrorKind::Unsupported, .text = std::move(text)};
}
VideoError VideoError::bad_settings(std::string text) {
    return {.kind = VideoErrorKind::BadSettings, .text = std::move(text)};
}
// message() prints `first` and then `second`, so the order here decides which number is called
// received and which expected.
VideoError VideoError::frame_size(std::uint64_t received, std::uint64_t expected) {
    return {.kind = VideoErrorKind::FrameSize, .first = received, .second = expected};
}
VideoError VideoError::sound_channels(std::uint64_t samples, std::uint64_t channels) {
    return {.kind = VideoErrorKind::SoundChannels, .first = samples, .second = channels};
}
VideoError VideoError::io_error(std::error_code error) {
    return {.kind = VideoErrorKind::Io, .io = error};
}
VideoError VideoError::io_errno(int error) {
    // Comparing two error codes compares their categories as well as their numbers, so an errno
    // value wrapped in another category would not equal one made here.
    return io_error(std::error_code(error, std::generic_category()));
}
VideoError VideoError::gif_encoding(std::string text) {
    return {.kind = VideoErrorKind::GifEncoding, .text = std::move(text)};
}
VideoError VideoError::encode(std::string text) {
    return {.kind = VideoErrorKind::Encode, .text = std::move(text)};
}
VideoError VideoError::download(std::string text) {
    return {.kind = VideoErrorKind::Download, .text = std::move(text)};
}
VideoError VideoError::stopped() { return {.kind = VideoErrorKind::Stopped}; }

std::string VideoError::message() const {
    // With no default label, a compiler can warn when a new kind has no case. Stopped leaves the
    // switch for the shared return below.
    switch (kind) {
        case VideoErrorKind::Unsupported:
            return fmt::format("{} isn't supported here", text);
        case VideoErrorKind::BadSettings:
            return fmt::format("bad video settings: {}", text);
        case VideoErrorKind::FrameSize:
            return fmt::format("frame has {} bytes; expected {}", first, second);
        case VideoErrorKind::SoundChannels:
            return fmt::format("{} sound samples don't split into {} channels", first, second);
        case VideoErrorKind::Io:
            return fmt::format("couldn't write the video: {}", io.message());
        case VideoErrorKind::GifEncoding:
            return fmt::format("GIF encoding failed: {}", text);
        case VideoErrorKind::Encode:
            return fmt::format("video encoding failed: {}", text);
        case VideoErrorKind::Download:
            return fmt::format("couldn't download the video: {}", text);
        case VideoErrorKind::Stopped:
            break;
    }
    return "the encoder stopped after an earlier error";
}

}  // namespace vornhall::video
