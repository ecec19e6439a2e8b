/*
 * Plays each voice through an OpenAL source fed by a queue of short stereo buffers that are
 * refilled as they are played. `start_voice` fills and starts the queue; each `tick` takes played
 * buffers back, refills them from the `SampleSource` and restarts a source that ran dry, so it
 * must run more often than a queue lasts. Gain is split: the overall level goes to OpenAL and acts
 * at once, while the balance between left and right is multiplied into the samples as a buffer is
 * filled. Each voice counts the frames it has read over all loop rounds, and its reported position
 * derives from that count.
 */
#include "engine/audio/openal_device.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include "engine/audio/source.hpp"
#include "engine/core/log.hpp"

namespace vornhall::audio {

/// The OpenAL device and context; closes both when dropped.
struct OpenAlDevice::Context {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set for loopback devices only; `OpenAlDevice::render` takes null to mean that the device
    // cannot be pulled.
    LPALCRENDERSAMPLESSOFT render = nullptr;

    Context() = default;
    // Not copyable, since the destructor closes the handles and a copy would close them twice.
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    ~Context() {
        if (context != nullptr) {
            // A context must not be current when it is destroyed, and the device can close only
            // after its contexts are gone, hence this order.
            if (alcGetCurrentContext() == context) {
                alcMakeContextCurrent(nullptr);
            }
            alcDestroyContext(context);
        }
        if (device != nullptr) {
            alcCloseDevice(device);
        }
    }
};

/// One voice: an OpenAL source and the queue of buffers it plays.
struct OpenAlDevice::Voice {
    // Mirrors one buffer in the OpenAL queue, in the same order, so the front entry is the next
    // one to be unqueued.
    struct Queued {
        ALuint buffer = 0;
        /// Absolute source frame (over all loop rounds) of the buffer's first frame.
        std::uint64_t start = 0;
    };

    std::unique_ptr<SampleSource> source;
    VoiceMix mix;
    ALuint id = 0;
    // Every buffer name the voice owns, kept for deletion; at any time each is either in `free` or
    // in `queued`.
    std::vector<ALuint> buffers;
    std::vector<ALuint> free;
    std::deque<Queued> queued;
    /// Frames read from the source over all rounds.
    std::uint64_t read_total = 0;
    /// Frames the source gave in one round; known once it has wrapped or ended.
    std::uint64_t round_length = 0;
    // Frames read since the last wrap; still 0 when a read gives nothing means the source is
    // empty.
    std::uint64_t round_read = 0;
    // The source has ended for good. This is never cleared, so nothing more is queued, but buffers
    // already queued still play out.
    bool exhausted = false;
    /// OpenAL refused the voice; it reads as finished.
    bool failed = false;
};

namespace {

/// The gain OpenAL applies and the per-channel gains put into the samples.
struct SplitGain {
    float source = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
};

// Splits the two channel gains so that `source` times `left` or `right` gives back the wanted
// gain. Gains 0.25 and 0.5 with limit 1 become source 0.5, left 0.5, right 1. Above the limit the
// excess moves into the samples: 2 and 1 become source 1, left 2, right 1.
SplitGain split_gain(const VoiceMix& mix, float limit) noexcept {
    const float loudest = std::max(mix.left, mix.right);
    // Silence returns early, as the divisions below need a loudest gain above 0.
    if (!(loudest > 0.0f)) {
        return {};
    }
    const float in_samples = loudest > limit ? loudest / limit : 1.0f;
    return {.source = std::min(loudest, limit),
            .left = mix.left / loudest * in_samples,
            .right = mix.right / loudest * in_samples};
}

}  // namespace

OpenAlDevice::OpenAlDevice(OpenAlConfig config, std::unique_ptr<Context> context)
    : config_(std::move(config)), context_(std::move(context)) {
    config_.buffer_frames = std::max<std::uint32_t>(config_.buffer_frames, 64);
    // At least two buffers, so one can play while the other is refilled.
    config_.buffer_count = std::max<std::uint32_t>(config_.buffer_count, 2);
    make_current();
    // `VoiceMix` already holds the final gains, so OpenAL must not attenuate by distance on top.
    alDistanceModel(AL_NONE);
    has_float_ = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
    has_direct_channels_ = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    if (alIsExtensionPresent("AL_SOFT_gain_clamp_ex") == AL_TRUE) {
        gain_limit_ = std::max(alGetFloat(AL_GAIN_LIMIT_SOFT), 1.0f);
    }
    const ALCchar* name = alcGetString(context_->device, ALC_DEVICE_SPECIFIER);
    name_ = name != nullptr ? name : "";
}

OpenAlDevice::~OpenAlDevice() {
    make_current();
    // `stop_voice` erases the entry, so the loop takes the first one each time. The context is a
    // member and outlives this body, as the deletions need it.
    while (!voices_.empty()) {
        stop_voice(voices_.begin()->first);
    }
}

void OpenAlDevice::make_current() const {
    // NOTE: OpenAL calls act on the process's current context; another device may have
    // taken it since the last call.
    if (alcGetCurrentContext() != context_->context) {
        alcMakeContextCurrent(context_->context);
    }
}

// --- Voices ---

void OpenAlDevice::start_voice(VoiceId id, std::unique_ptr<SampleSource> source,
                               const VoiceMix& mix) {
    make_current();
    auto voice = std::make_unique<Voice>();
    voice->source = std::move(source);
    voice->mix = mix;
    // Clears an older error, so that the checks below report only the calls made here.
    alGetError();
    alGenSources(1, &voice->id);
    if (alGetError() != AL_NO_ERROR) {
        // Both refusals share this flag, so a device warns once however many voices fail.
        if (!std::exchange(logged_refusal_, true)) {
            log::warn("audio",
                      "openal refused a new sound source; sounds are skipped while it does");
        }
        // A failed voice is still stored: the id reads as finished until it is stopped. Its source
        // name 0 and empty buffer list tell `stop_voice` that there is nothing to delete.
        voice->failed = true;
        voices_[id] = std::move(voice);
        return;
    }
    voice->buffers.resize(config_.buffer_count);
    alGenBuffers(static_cast<ALsizei>(voice->buffers.size()), voice->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        if (!std::exchange(logged_refusal_, true)) {
            log::warn("audio", "openal refused sound buffers; sounds are skipped while it does");
        }
        alDeleteSources(1, &voice->id);
        // Reset after the deletion, or `stop_voice` would delete the same name again.
        voice->id = 0;
        voice->buffers.clear();
        voice->failed = true;
        voices_[id] = std::move(voice);
        return;
    }
    voice->free = voice->buffers;
    // Places the source on the listener, so OpenAL adds no panning of its own.
    alSourcei(voice->id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(voice->id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(voice->id, AL_ROLLOFF_FACTOR, 0.0f);
    // A source's maximum gain is 1 by default, which would cut off volumes that `split_gain`
    // leaves to OpenAL.
    alSourcef(voice->id, AL_MAX_GAIN, gain_limit_);
    // Direct channels send left and right straight to their speakers, without virtual speaker
    // processing that would blend them.
    if (has_direct_channels_) {
        alSourcei(voice->id, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    // Filled before `apply`, which starts playback only when something is queued. An empty source
    // queues nothing and reads as finished at once.
    refill(*voice);
    apply(*voice);
    voices_[id] = std::move(voice);
}

void OpenAlDevice::update_voice(VoiceId id, const VoiceMix& mix) {
    const auto it = voices_.find(id);
    if (it == voices_.end()) {
        return;
    }
    make_current();
    it->second->mix = mix;
    apply(*it->second);
}

void OpenAlDevice::stop_voice(VoiceId id) {
    const auto it = voices_.find(id);
    if (it == voices_.end()) {
        return;
    }
    make_current();
    Voice& voice = *it->second;
    if (voice.id != 0) {
        // The order matters: OpenAL refuses to detach the queue from a playing source, and to
        // delete buffers still attached to one.
        alSourceStop(voice.id);
        alSourcei(voice.id, AL_BUFFER, 0);
        alDeleteSources(1, &voice.id);
    }
    if (!voice.buffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(voice.buffers.size()), voice.buffers.data());
    }
    voices_.erase(it);
}

VoiceProgress OpenAlDevice::voice_progress(VoiceId id) const {
    const auto it = voices_.find(id);
    if (it == voices_.end() || it->second->failed) {
        return {.frames = 0.0, .finished = true};
    }
    const Voice& voice = *it->second;
    // The queue empties only when `tick` takes the last buffer back, so a voice reads as finished
    // after that tick and not the moment its sound stops.
    if (voice.queued.empty()) {
        const bool finished = voice.exhausted;
        return {.frames = finished ? static_cast<double>(voice.round_length) : 0.0,
                .finished = finished};
    }
    make_current();
    ALint state = 0;
    alGetSourcei(voice.id, AL_SOURCE_STATE, &state);
    ALint offset = 0;
    alGetSourcei(voice.id, AL_SAMPLE_OFFSET, &offset);
    // NOTE: a source that has stopped has played its whole queue, although the processed
    // buffers stay queued until the next tick and its offset reads 0.
    const std::uint64_t absolute =
        state == AL_STOPPED
            ? voice.read_total
            : std::min<std::uint64_t>(voice.queued.front().start + std::max(offset, 0),
                                      voice.read_total);
    double frames = static_cast<double>(absolute);
    // Reading runs ahead of playing, so the round length can be known while the first round is
    // still heard. With rounds of 10000 frames, frame 9000 stays 9000 and frame 10500 becomes 500.
    if (voice.round_length > 0 && absolute > voice.round_length) {
        frames = static_cast<double>(absolute % voice.round_length);
    }
    return {.frames = frames, .finished = false};
}

void OpenAlDevice::tick() {
    make_current();
    for (auto& [id, voice] : voices_) {
        if (voice->failed) {
            continue;
        }
        ALint processed = 0;
        alGetSourcei(voice->id, AL_BUFFERS_PROCESSED, &processed);
        // OpenAL hands buffers back in queue order, so popping the front of `queued` keeps both in
        // step.
        for (ALint i = 0; i < processed && !voice->queued.empty(); ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice->id, 1, &buffer);
            voice->queued.pop_front();
            voice->free.push_back(buffer);
        }
        // Refills first, so that `apply` finds buffers to play if the source had stopped.
        refill(*voice);
        apply(*voice);
    }
}

std::expected<std::vector<float>, std::string> OpenAlDevice::render(std::size_t frames) {
    if (context_->render == nullptr) {
        return std::unexpected(std::string("not a loopback device"));
    }
    make_current();
    // Two floats per frame, matching the stereo float format requested when the device was opened.
    std::vector<float> out(frames * 2, 0.0f);
    context_->render(context_->device, out.data(), static_cast<ALCsizei>(frames));
    return out;
}

// --- Helpers ---

void OpenAlDevice::apply(Voice& voice) const {
    if (voice.failed) {
        return;
    }
    alSourcef(voice.id, AL_GAIN, split_gain(voice.mix, gain_limit_).source);
    alSourcef(voice.id, AL_PITCH, voice.mix.speed);
    ALint state = 0;
    alGetSourcei(voice.id, AL_SOURCE_STATE, &state);
    // Leaves before the play call, so a voice started paused stays silent with its buffers queued
    // until an update unpauses it.
    if (voice.mix.paused) {
        if (state == AL_PLAYING) {
            alSourcePause(voice.id);
        }
        return;
    }
    // NOTE: a source that ran dry before the last refill has stopped; it starts again.
    if (state != AL_PLAYING && !voice.queued.empty()) {
        alSourcePlay(voice.id);
    }
}

void OpenAlDevice::refill(Voice& voice) {
    while (!voice.exhausted && !voice.free.empty()) {
        const ALuint buffer = voice.free.back();
        const std::uint64_t start = voice.read_total;
        fill(voice, buffer);
        // Nothing was read, so the source has ended; the buffer stays in `free`, as it was not
        // popped yet.
        if (voice.read_total == start) {
            break;
        }
        voice.free.pop_back();
        alSourceQueueBuffers(voice.id, 1, &buffer);
        voice.queued.push_back({.buffer = buffer, .start = start});
    }
}

// Fills one buffer, reading across loop ends so that a loop has no gap. A looping source of 100
// frames with buffers of 64 puts frames 0 to 63 in the first, then 64 to 99 and 0 to 27 of the
// next round in the second. A buffer is short only when the source ends, and untouched when no
// frame is left.
void OpenAlDevice::fill(Voice& voice, unsigned buffer) {
    const std::uint32_t channels = std::max<std::uint32_t>(voice.source->channels(), 1);
    const std::size_t capacity = config_.buffer_frames;
    scratch_.resize(capacity * channels);
    std::size_t frames = 0;
    while (frames < capacity && !voice.exhausted) {
        const std::size_t got = voice.source->read(
            std::span<float>(scratch_).subspan(frames * channels, (capacity - frames) * channels));
        frames += got;
        voice.round_read += got;
        // A read may give fewer frames than asked; only 0 means the end.
        if (got > 0) {
            continue;
        }
        voice.round_length = voice.round_read;
        // Without the test for an empty round, a looping source with no frames would seek and read
        // forever.
        if (!voice.mix.looping || voice.round_read == 0 || !voice.source->seek(0)) {
            voice.exhausted = true;
            break;
        }
        voice.round_read = 0;
    }
    if (frames == 0) {
        return;
    }
    voice.read_total += frames;
    // The balance is fixed here for this buffer; a later change of pan is heard from the next
    // buffer filled.
    const SplitGain gain = split_gain(voice.mix, gain_limit_);
    stereo_.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const float* at = scratch_.data() + i * channels;
        stereo_[2 * i] = at[0] * gain.left;
        // Mono goes to both sides; channels past the second are dropped.
        stereo_[2 * i + 1] = (channels > 1 ? at[1] : at[0]) * gain.right;
    }
    // Buffers keep the source's own rate, and OpenAL resamples to the output.
    const auto rate = static_cast<ALsizei>(voice.source->sample_rate());
    if (has_float_) {
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, stereo_.data(),
                     static_cast<ALsizei>(stereo_.size() * sizeof(float)), rate);
        return;
    }
    stereo16_.resize(stereo_.size());
    for (std::size_t i = 0; i < stereo_.size(); ++i) {
        // Clamped first, because gains above the limit can push samples past 1 and the cast would
        // overflow. 1 becomes 32767, -1 becomes -32767. The float path above keeps such samples as
        // they are.
        stereo16_[i] =
            static_cast<std::int16_t>(std::lround(std::clamp(stereo_[i], -1.0f, 1.0f) * 32767.0f));
    }
    alBufferData(buffer, AL_FORMAT_STEREO16, stereo16_.data(),
                 static_cast<ALsizei>(stereo16_.size() * sizeof(std::int16_t)), rate);
}

// --- Opening ---

std::expected<std::unique_ptr<OpenAlDevice>, std::string> open_openal_device(
    const OpenAlConfig& config) {
    // Owns the handles from here on, so each early return below closes what was opened so far.
    auto context = std::make_unique<OpenAlDevice::Context>();
    // A null name asks OpenAL for its default device.
    const char* name = config.device_name.empty() ? nullptr : config.device_name.c_str();
    std::vector<ALCint> attributes;
    if (config.loopback) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
            return std::unexpected(std::string("openal has no loopback devices"));
        }
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        context->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || context->render == nullptr) {
            return std::unexpected(std::string("openal has no loopback devices"));
        }
        context->device = open(name);
        // Pairs of name and value ended by 0. Channels and type must match what `render`
        // allocates, or the samples would be written in another layout.
        attributes = {ALC_FORMAT_CHANNELS_SOFT,
                      ALC_STEREO_SOFT,
                      ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,
                      ALC_FREQUENCY,
                      static_cast<ALCint>(config.loopback_rate),
                      0};
    } else {
        context->device = alcOpenDevice(name);
    }
    if (context->device == nullptr) {
        return std::unexpected(
            config.device_name.empty()
                ? std::string("no sound device could be opened")
                : fmt::format("the sound device {} could not be opened", config.device_name));
    }
    context->context =
        alcCreateContext(context->device, attributes.empty() ? nullptr : attributes.data());
    if (context->context == nullptr) {
        return std::unexpected(fmt::format("no openal context on the sound device: error {}",
                                           alcGetError(context->device)));
    }
    // Checked here, where a failure can still be returned; `make_current` ignores the result.
    if (alcMakeContextCurrent(context->context) != ALC_TRUE) {
        return std::unexpected(std::string("the openal context could not be made current"));
    }
    return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(config, std::move(context)));
}

}  // namespace vornhall::audio
