/*
 * Mixes the sound of one video frame at a time from the sound entities in the world. Each call
 * works out how many output frames are due, gathers an item per entity, pairs the items with the
 * voices kept in the mixer, and adds the resampled voices into the buffer before limiting the sum.
 * Voices keep their decoder and read position between calls, so calls must come in frame order on
 * the same mixer.
 */
#include "client/play/replay/sound_mix.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/asset/assets.hpp"
#include "engine/audio/audio_asset.hpp"
#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/sound/sound.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

// Decoded data is preferred over encoded; null means there was neither, or the stream couldn't be
// opened. advance loops a sound by calling this again for a fresh decoder instead of seeking.
std::unique_ptr<audio::SampleSource> open_decoder(const MixSource& source) {
    if (source.sound != nullptr) {
        return std::make_unique<audio::BufferSource>(source.sound);
    }
    if (source.encoded != nullptr) {
        auto stream = audio::open_sound_stream(source.encoded);
        if (stream) {
            return std::move(*stream);
        }
        log::warn("replay", "a sound of the video can't be read: {}", stream.error());
    }
    return nullptr;
}

/// Reads the voice's next source frame into `out`; false at the end of the data.
bool read_frame(MixVoice& voice, StereoFrame& out) {
    if (voice.decoder == nullptr) {
        return false;
    }
    voice.scratch.resize(voice.channels);
    if (voice.decoder->read(voice.scratch) == 0) {
        return false;
    }
    out.left = voice.scratch[0];
    out.right = voice.channels > 1 ? voice.scratch[1] : voice.scratch[0];
    return true;
}

/// Moves the voice on by one source frame: a looping voice starts its data again at its
/// end; another, or one whose data yields nothing even from the start, finishes.
void advance(MixVoice& voice, bool loops) {
    voice.prev = voice.next;
    if (read_frame(voice, voice.next)) {
        return;
    }
    if (loops) {
        voice.decoder = open_decoder(voice.source);
        if (read_frame(voice, voice.next)) {
            return;
        }
    }
    voice.next = StereoFrame{};
    voice.finished = true;
}

std::optional<MixVoice> make_voice(const MixItem& item) {
    MixVoice voice;
    voice.source = item.source;
    voice.decoder = open_decoder(voice.source);
    if (voice.decoder == nullptr) {
        // NOTE: data the decoders can't read plays as silence rather than being tried again
        // every chunk.
        voice.finished = true;
        voice.gains = item.gains;
        return voice;
    }
    // Set before the first read, since read_frame sizes its scratch by the channel count. The two
    // reads below fill both ends of the interpolation for the first output frame.
    voice.channels = std::max<std::uint64_t>(voice.decoder->channels(), 1);
    voice.rate = std::max(static_cast<double>(voice.decoder->sample_rate()), 1.0);
    if (!read_frame(voice, voice.prev)) {
        voice.prev = StereoFrame{};
    }
    if (!read_frame(voice, voice.next)) {
        voice.next = StereoFrame{};
    }
    voice.gains = item.gains;
    return voice;
}

/// The listener's place and turn, from the first entity with `Ears`.
std::optional<transform::Transform> listener_of(World& world) {
    for (const transform::Transform& placed :
         world.query<const transform::Transform&, With<wc3::Ears>>()) {
        return placed;
    }
    return std::nullopt;
}

// Only the direction counts: a sound 3 to the right and 4 ahead pans to 3 / 5 = 0.6, however far
// off it is. At the listener's own spot the direction is zero and the sound is centred.
float pan_of(const transform::Transform& listener, const glm::vec3& at) {
    glm::vec3 d = at - listener.translation;
    const float length = glm::length(d);
    d = length > 0.0f && std::isfinite(length) ? d / length : glm::vec3(0.0f);
    const glm::vec3 right = listener.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::clamp(glm::dot(d, right), -1.0f, 1.0f);
}

void gather_items(World& world, std::vector<MixItem>& items) {
    const wc3::SoundVolumes* found_volumes = world.get_resource<wc3::SoundVolumes>();
    const wc3::SoundVolumes volumes = found_volumes != nullptr ? *found_volumes
                                                               : wc3::SoundVolumes{};
    const wc3::LoadingFade* fade_found = world.get_resource<wc3::LoadingFade>();
    const float f_load = fade_found != nullptr ? fade_found->level : 1.0f;
    const std::optional<transform::Transform> listener = listener_of(world);
    const asset::Assets<audio::AudioSource>* files =
        world.get_resource<asset::Assets<audio::AudioSource>>();
    const audio::AudioOutput* output = world.get_resource<audio::AudioOutput>();

    items.clear();
    for (auto [e, player, settings, playing, stopping, placed, sink] :
         world.query<Entity, const audio::AudioPlayer&, const audio::PlaybackSettings&,
                     const wc3::PlayingSound&, const wc3::Stopping*, const transform::Transform*,
                     const audio::AudioSink*>()) {
        MixItem item;
        item.entity = e;
        float fade = 1.0f;
        if (stopping != nullptr) {
            // 1 s left of 4 gives 0.25. With 0 left of 0 the result is NaN, which clamp lets
            // through, so it is turned into silence below.
            fade = std::clamp(stopping->left / stopping->total, 0.0f, 1.0f);
            if (std::isnan(fade)) {
                fade = 0.0f;
            }
        }
        const float level = wc3::channel_gain(volumes, playing.channel);
        const float g = fade * (f_load * (playing.volume * level));
        float p = 0.0f;
        if (placed != nullptr && settings.spatial && listener) {
            p = pan_of(*listener, placed->translation);
        }
        item.gains = pan_gains(g, p);
        item.speed = std::max(static_cast<double>(settings.speed),
                              static_cast<double>(mix_speed_floor));
        // std::max keeps its first argument when the comparison is false, so a NaN speed gets past
        // the floor above.
        if (std::isnan(item.speed)) {
            item.speed = mix_speed_floor;
        }
        item.loops = settings.mode == audio::PlaybackMode::Loop;
        item.despawns = settings.mode == audio::PlaybackMode::Despawn;
        if (sink != nullptr && output != nullptr && output->engine != nullptr) {
            item.live_seconds = output->engine->position(sink->voice);
        }
        // The first source present wins, and an asset file may supply either kind of data. An item
        // left without data is marked waiting, gets no voice and is looked at again in the next
        // chunk.
        if (player.sound != nullptr) {
            item.source.sound = player.sound;
        } else if (player.stream != nullptr) {
            item.source.encoded = player.stream;
        } else if (const audio::AudioSource* file =
                       files != nullptr && !player.file.id().is_null() ? files->get(player.file)
                                                                       : nullptr) {
            item.source.sound = file->sound;
            item.source.encoded = file->encoded;
        }
        item.waiting = item.source.sound == nullptr && item.source.encoded == nullptr;
        items.push_back(std::move(item));
    }
}

}  // namespace

// Counts from the start of the video and subtracts what was handed out, so rounding doesn't build
// up. At 7 fps the first six chunks are 6,857 frames each and the seventh is 48,000 − 41,142 =
// 6,858. Asking for the same frame again gives 0.
std::uint64_t chunk_frames(std::uint32_t frame, std::uint32_t fps, std::uint64_t produced) {
    const std::uint64_t rate = fps == 0 ? 1 : fps;
    const std::uint64_t total = (static_cast<std::uint64_t>(frame) + 1) * mix_rate / rate;
    return total > produced ? total - produced : 0;
}

float soft_limit(float x) {
    const float magnitude = std::abs(x);
    if (!(magnitude > soft_limit_knee)) {
        return x;
    }
    const float k = 1.0f - soft_limit_knee;
    const float bent = soft_limit_knee + k * std::tanh((magnitude - soft_limit_knee) / k);
    return x < 0.0f ? -bent : bent;
}

StereoFrame pan_gains(float g, float p) {
    return StereoFrame{g * (1.0f - p / 3.0f), g * (1.0f + p / 3.0f)};
}

std::vector<float> mix_replay_audio(ReplayMixer& mixer, World& world, std::uint32_t frame) {
    std::vector<float> out;
    mix_replay_audio(mixer, world, frame, out);
    return out;
}

void mix_replay_audio(ReplayMixer& mixer, World& world, std::uint32_t frame,
                      std::vector<float>& out) {
    const std::uint64_t n = chunk_frames(frame, mixer.fps, mixer.produced);
    mixer.produced += n;

    std::vector<MixItem>& items = mixer.items;
    gather_items(world, items);
    out.assign(static_cast<std::size_t>(n) * 2, 0.0f);

    std::erase_if(mixer.voices, [&](const auto& entry) {
        return std::none_of(items.begin(), items.end(),
                            [&](const MixItem& item) { return item.entity == entry.first; });
    });

    std::vector<Entity>& ended = mixer.ended;
    ended.clear();
    for (const MixItem& item : items) {
        auto found = mixer.voices.find(item.entity);
        if (found == mixer.voices.end()) {
            if (item.waiting) {
                continue;
            }
            std::optional<MixVoice> made = make_voice(item);
            if (!made) {
                continue;
            }
            // A sound already playing live at the first chunk joins at its live position: 0.5 s at
            // 44,100 Hz skips 22,050 source frames, going round if it loops. Voices made in later
            // chunks start at their first frame.
            if (mixer.first && item.live_seconds && *item.live_seconds > 0.0 &&
                !made->finished) {
                const double skip = std::floor(*item.live_seconds * made->rate);
                for (double i = 0; i < skip && !made->finished; i += 1.0) {
                    advance(*made, item.loops);
                }
            }
            found = mixer.voices.emplace(item.entity, std::move(*made)).first;
        }
        MixVoice& voice = found->second;
        // Source frames per output frame: 44,100 Hz gives 0.91875 at speed 1 and 1.8375 at speed
        // 2, which is why one output frame may need more than one advance below.
        const double step = voice.rate / static_cast<double>(mix_rate) * item.speed;
        const double span = static_cast<double>(std::max<std::uint64_t>(n, 1));
        for (std::uint64_t i = 0; i < n && !voice.finished; ++i) {
            // Gains move in a straight line from the last chunk's to this one's, so a volume or
            // pan change makes no sudden step. Going from 0 to 0.8 over 1,600 frames, frame 800
            // gets 0.4; the next chunk begins at the target itself.
            const float t = static_cast<float>(static_cast<double>(i) / span);
            const float gain_l = voice.gains.left + t * (item.gains.left - voice.gains.left);
            const float gain_r = voice.gains.right + t * (item.gains.right - voice.gains.right);
            const auto f = static_cast<float>(voice.frac);
            const float left = voice.prev.left + f * (voice.next.left - voice.prev.left);
            const float right = voice.prev.right + f * (voice.next.right - voice.prev.right);
            out[i * 2] += gain_l * left;
            out[i * 2 + 1] += gain_r * right;
            voice.frac += step;
            while (voice.frac >= 1.0 && !voice.finished) {
                voice.frac -= 1.0;
                advance(voice, item.loops);
            }
        }
        voice.gains = item.gains;
        // A finished voice that doesn't despawn stays in the map; without it the next chunk would
        // take the entity for a new sound and play it again.
        if (voice.finished && item.despawns) {
            ended.push_back(item.entity);
        }
    }
    for (const Entity e : ended) {
        mixer.voices.erase(e);
        world.despawn(e);
    }
    mixer.first = false;
    for (float& x : out) {
        x = soft_limit(x);
    }
    // Lets go of the items' shared data while keeping the vector's capacity for the next chunk.
    items.clear();
}

}  // namespace vornhall::play::replay
