#include "engine/audio/audio_engine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace vornhall::audio {
namespace {

constexpr float min_speed = 1.0f / 64.0f;
constexpr float max_speed = 64.0f;

float clean_volume(float volume) noexcept {
    return std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
}

float clean_speed(float speed) noexcept {
    return std::isfinite(speed) ? std::clamp(speed, min_speed, max_speed) : 1.0f;
}

}  // namespace

AudioEngine::AudioEngine(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    assert(device_ != nullptr && "an audio engine needs a device");
    groups_[GroupId{}] = 1.0f;
}

AudioEngine::~AudioEngine() {
    for (const auto& [id, voice] : voices_) {
        device_->stop_voice(id);
    }
}

// --- Voices ---

VoiceId AudioEngine::play(Sound sound, const PlaySettings& settings) {
    assert(sound != nullptr && "play needs a sound");
    return play(std::make_unique<BufferSource>(std::move(sound)), settings);
}

VoiceId AudioEngine::play(std::unique_ptr<SampleSource> source, const PlaySettings& settings) {
    assert(source != nullptr && "play needs a source");
    const VoiceId id{next_voice_++};
    Voice voice{
        .volume = clean_volume(settings.volume),
        .speed = clean_speed(settings.speed),
        .paused = settings.paused,
        .looping = settings.looping,
        .group = groups_.contains(settings.group) ? settings.group : GroupId{},
        .position = settings.position,
        .sample_rate = std::max<std::uint32_t>(source->sample_rate(), 1),
    };
    device_->start_voice(id, std::move(source), mix_of(voice));
    voices_.emplace(id, voice);
    return id;
}

bool AudioEngine::stop(VoiceId id) {
    if (voices_.erase(id) == 0) {
        return false;
    }
    device_->stop_voice(id);
    return true;
}

bool AudioEngine::pause(VoiceId id) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->paused = true;
    push(id, *voice);
    return true;
}

bool AudioEngine::resume(VoiceId id) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->paused = false;
    push(id, *voice);
    return true;
}

bool AudioEngine::set_volume(VoiceId id, float volume) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->volume = clean_volume(volume);
    push(id, *voice);
    return true;
}

bool AudioEngine::set_speed(VoiceId id, float speed) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->speed = clean_speed(speed);
    push(id, *voice);
    return true;
}

bool AudioEngine::set_looping(VoiceId id, bool looping) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->looping = looping;
    push(id, *voice);
    return true;
}

bool AudioEngine::set_group(VoiceId id, GroupId group) {
    Voice* voice = find(id);
    if (voice == nullptr || !groups_.contains(group)) {
        return false;
    }
    voice->group = group;
    push(id, *voice);
    return true;
}

bool AudioEngine::set_position(VoiceId id, std::optional<glm::vec3> position) {
    Voice* voice = find(id);
    if (voice == nullptr) {
        return false;
    }
    voice->position = position;
    push(id, *voice);
    return true;
}

bool AudioEngine::is_playing(VoiceId id) const { return voices_.contains(id); }

bool AudioEngine::is_paused(VoiceId id) const {
    const auto it = voices_.find(id);
    return it != voices_.end() && it->second.paused;
}

std::optional<double> AudioEngine::position(VoiceId id) const {
    const auto it = voices_.find(id);
    if (it == voices_.end()) {
        return std::nullopt;
    }
    return device_->voice_progress(id).frames / it->second.sample_rate;
}

// --- Groups, master and listener ---

GroupId AudioEngine::create_group(float volume) {
    const GroupId id{next_group_++};
    groups_[id] = clean_volume(volume);
    return id;
}

bool AudioEngine::set_group_volume(GroupId group, float volume) {
    const auto it = groups_.find(group);
    if (it == groups_.end()) {
        return false;
    }
    it->second = clean_volume(volume);
    for (const auto& [id, voice] : voices_) {
        if (voice.group == group) {
            push(id, voice);
        }
    }
    return true;
}

std::optional<float> AudioEngine::group_volume(GroupId group) const {
    const auto it = groups_.find(group);
    if (it == groups_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void AudioEngine::set_master_volume(float volume) {
    master_ = clean_volume(volume);
    push_all();
}

void AudioEngine::set_listener(const Listener& listener) {
    listener_ = listener;
    for (const auto& [id, voice] : voices_) {
        if (voice.position) {
            push(id, voice);
        }
    }
}

// --- Frame upkeep ---

void AudioEngine::update() {
    device_->tick();
    for (auto it = voices_.begin(); it != voices_.end();) {
        if (!device_->voice_progress(it->first).finished) {
            ++it;
            continue;
        }
        device_->stop_voice(it->first);
        finished_.push_back(it->first);
        it = voices_.erase(it);
    }
}

std::vector<VoiceId> AudioEngine::take_finished() { return std::exchange(finished_, {}); }

// --- Helpers ---

VoiceMix AudioEngine::mix_of(const Voice& voice) const {
    const auto group = groups_.find(voice.group);
    const float gain = voice.volume * master_ * (group != groups_.end() ? group->second : 1.0f);
    EarGains ears{};
    if (voice.position) {
        ears = pan_gains(listener_, *voice.position);
    }
    return VoiceMix{
        .left = gain * ears.left,
        .right = gain * ears.right,
        .speed = voice.speed,
        .paused = voice.paused,
        .looping = voice.looping,
    };
}

void AudioEngine::push(VoiceId id, const Voice& voice) { device_->update_voice(id, mix_of(voice)); }

void AudioEngine::push_all() {
    for (const auto& [id, voice] : voices_) {
        push(id, voice);
    }
}

AudioEngine::Voice* AudioEngine::find(VoiceId id) {
    const auto it = voices_.find(id);
    return it == voices_.end() ? nullptr : &it->second;
}

}  // namespace vornhall::audio
