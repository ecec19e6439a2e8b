#include <algorithm>
#include <cmath>
#include <limits>

#include "video/video_internal.hpp"

namespace vornhall::video::detail {
namespace {

using Wide = unsigned __int128;

constexpr std::int64_t capped(Wide value) {
    constexpr Wide limit = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(value, limit));
}

// Whole microseconds of video frame `index`, truncated, in 100-nanosecond units.
Wide video_time(std::uint64_t index, std::uint32_t fps) {
    return static_cast<Wide>(index) * 1000000u / std::max<std::uint32_t>(fps, 1) * 10u;
}

Wide sound_time(Wide frames, std::uint32_t sample_rate) {
    return frames * 10000000u / std::max<std::uint32_t>(sample_rate, 1);
}

}  // namespace

SampleTime video_sample_time(std::uint64_t index, std::uint32_t fps) {
    const std::int64_t time = capped(video_time(index, fps));
    const std::int64_t end = capped(video_time(index + 1, fps));
    return {.time = time, .duration = end - time};
}

SampleTime sound_sample_time(std::uint64_t written, std::uint64_t count,
                             std::uint32_t sample_rate) {
    const std::int64_t time = capped(sound_time(written, sample_rate));
    const std::int64_t end = capped(sound_time(static_cast<Wide>(written) + count, sample_rate));
    return {.time = time, .duration = end - time};
}

std::uint64_t sound_frames_for(std::uint64_t frames, std::uint32_t fps,
                               std::uint32_t sample_rate) {
    const Wide micros = static_cast<Wide>(frames) * 1000000u / std::max<std::uint32_t>(fps, 1);
    const Wide wanted = micros * sample_rate / 1000000u;
    return static_cast<std::uint64_t>(
        std::min<Wide>(wanted, std::numeric_limits<std::uint64_t>::max()));
}

std::int16_t pcm16(float sample) {
    if (std::isnan(sample)) {
        return 0;
    }
    const float scaled = std::round(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

std::optional<std::uint16_t> next_gif_delay(GifClock& clock) {
    const std::uint64_t fps = std::max<std::uint64_t>(clock.fps, 1);
    const std::uint64_t n = clock.seen;
    ++clock.seen;
    const std::uint64_t start = (n * 100 + fps / 2) / fps;
    if (n > 0 && start < clock.delay_total) {
        return std::nullopt;
    }
    const std::uint64_t end = (n * 100 + fps / 2 + 100) / fps;
    std::uint64_t delay = end > clock.delay_total ? end - clock.delay_total : 0;
    // NOTE: viewers show shorter delays much slower than asked, so two hundredths is the floor.
    if (delay < 3) {
        delay = 2;
    }
    clock.delay_total += delay;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(delay, 65535));
}

}  // namespace vornhall::video::detail
