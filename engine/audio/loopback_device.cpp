#include "engine/audio/loopback_device.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/source.hpp"

namespace vornhall::audio {
namespace {

constexpr std::size_t read_chunk_frames = 1024;
// NOTE: consumed frames are dropped from the window in batches, not per frame.
constexpr std::uint64_t window_keep_frames = 4096;

}  // namespace

/// One voice: its source and a window of source frames around the read cursor.
struct LoopbackDevice::Voice {
    std::unique_ptr<SampleSource> source;
    VoiceMix mix;
    std::uint32_t channels = 1;
    /// Source frames read so far, interleaved; `window[0]` is frame `window_start`.
    std::vector<float> window;
    /// Absolute frame number (counted over all loop rounds) of the window's first frame.
    std::uint64_t window_start = 0;
    /// Absolute play position in source frames.
    double cursor = 0.0;
    /// Frames the source gave in one round; known once it has wrapped or ended.
    std::uint64_t round_length = 0;
    /// Frames read in the current round.
    std::uint64_t round_read = 0;
    /// The source has nothing more to give.
    bool exhausted = false;
    bool finished = false;

    [[nodiscard]] std::uint64_t window_end() const noexcept {
        return window_start + window.size() / channels;
    }

    /// Reads until frame `last` is in the window or the source is exhausted.
    void fill_to(std::uint64_t last) {
        while (!exhausted && window_end() <= last) {
            const std::size_t old = window.size();
            window.resize(old + read_chunk_frames * channels);
            const std::size_t got = source->read(std::span<float>(window).subspan(old));
            window.resize(old + got * channels);
            round_read += got;
            if (got > 0) {
                continue;
            }
            if (!mix.looping || round_read == 0 || !source->seek(0)) {
                round_length = round_read;
                exhausted = true;
                break;
            }
            round_length = round_read;
            round_read = 0;
        }
    }

    /// Drops window frames the cursor has passed.
    void trim() {
        const auto first = static_cast<std::uint64_t>(cursor);
        if (first < window_start + window_keep_frames) {
            return;
        }
        const std::uint64_t drop = std::min(first - window_start, window_end() - window_start);
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(drop * channels));
        window_start += drop;
    }

    /// Left and right samples of absolute frame `frame`, silence past the end.
    [[nodiscard]] std::pair<float, float> sample(std::uint64_t frame) const noexcept {
        if (frame < window_start || frame >= window_end()) {
            return {0.0f, 0.0f};
        }
        const float* at = window.data() + (frame - window_start) * channels;
        return {at[0], channels > 1 ? at[1] : at[0]};
    }

    void render(std::span<float> out, std::uint32_t output_rate) {
        const double step = static_cast<double>(mix.speed) * source->sample_rate() / output_rate;
        const std::size_t frames = out.size() / 2;
        for (std::size_t i = 0; i < frames; ++i) {
            const auto whole = static_cast<std::uint64_t>(cursor);
            fill_to(whole + 1);
            if (exhausted && whole >= window_end()) {
                finished = true;
                return;
            }
            const float fraction = static_cast<float>(cursor - static_cast<double>(whole));
            const auto [l0, r0] = sample(whole);
            const auto [l1, r1] = sample(whole + 1);
            out[2 * i] += (l0 + (l1 - l0) * fraction) * mix.left;
            out[2 * i + 1] += (r0 + (r1 - r0) * fraction) * mix.right;
            cursor += step;
        }
        // NOTE: a voice that played its last frame in this block ends now, not one block late.
        const auto next = static_cast<std::uint64_t>(cursor);
        fill_to(next);
        if (exhausted && next >= window_end()) {
            finished = true;
        }
        trim();
    }
};

LoopbackDevice::LoopbackDevice(LoopbackConfig config) : config_(config) {
    assert(config_.sample_rate > 0 && "a loopback device needs a sample rate");
}

LoopbackDevice::~LoopbackDevice() = default;

void LoopbackDevice::start_voice(VoiceId id, std::unique_ptr<SampleSource> source,
                                 const VoiceMix& mix) {
    auto voice = std::make_unique<Voice>();
    voice->channels = std::max<std::uint32_t>(source->channels(), 1);
    voice->source = std::move(source);
    voice->mix = mix;
    voices_[id] = std::move(voice);
}

void LoopbackDevice::update_voice(VoiceId id, const VoiceMix& mix) {
    if (auto it = voices_.find(id); it != voices_.end()) {
        it->second->mix = mix;
    }
}

void LoopbackDevice::stop_voice(VoiceId id) { voices_.erase(id); }

VoiceProgress LoopbackDevice::voice_progress(VoiceId id) const {
    const auto it = voices_.find(id);
    if (it == voices_.end()) {
        return {.frames = 0.0, .finished = true};
    }
    const Voice& voice = *it->second;
    double frames = voice.cursor;
    if (voice.finished) {
        frames = static_cast<double>(voice.round_length);
    } else if (voice.round_length > 0 && voice.mix.looping) {
        frames = std::fmod(voice.cursor, static_cast<double>(voice.round_length));
    }
    return {.frames = frames, .finished = voice.finished};
}

void LoopbackDevice::tick() {}

std::vector<float> LoopbackDevice::mix(std::size_t frames) {
    std::vector<float> out(frames * 2, 0.0f);
    mix_into(out);
    return out;
}

void LoopbackDevice::mix_into(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    for (auto& [id, voice] : voices_) {
        if (voice->finished || voice->mix.paused) {
            continue;
        }
        voice->render(out, config_.sample_rate);
    }
}

}  // namespace vornhall::audio
