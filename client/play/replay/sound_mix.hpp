#pragma once
// The sound of a saved video. While a video is saved the live sound is paused and the replay
// steps one video frame at a time, so the video's sound is mixed here instead: for each video
// frame the sound entities playing in the world at that moment are decoded, resampled to
// 48 kHz stereo, given their volume, channel volume, fades and a pan of their own by where
// they are heard from, summed and softly limited.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/audio/source.hpp"

namespace vornhall::play::replay {

/// Output frames a second of the mix.
inline constexpr std::uint32_t mix_rate = 48000;
/// The slowest speed a sound is resampled at.
inline constexpr float mix_speed_floor = 0.01f;
/// Values beyond this are bent softly toward ±1.
inline constexpr float soft_limit_knee = 0.8f;

/// One stereo frame, left then right.
struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
    bool operator==(const StereoFrame&) const = default;
};

/// Where a voice's data comes from: a decoded sound or an encoded file streamed.
struct MixSource {
    audio::Sound sound{};
    std::shared_ptr<const std::vector<std::byte>> encoded{};
};

/// One sound being mixed.
struct MixVoice {
    std::unique_ptr<audio::SampleSource> decoder;
    MixSource source;
    std::uint64_t channels = 1;
    /// Frames a second of the data, at least 1.
    double rate = 1.0;
    StereoFrame prev;
    StereoFrame next;
    /// Read position between `prev` (0) and `next` (1).
    double frac = 0.0;
    /// The data ran out and the sound does not loop.
    bool finished = false;
    /// The gains at the end of the last chunk.
    StereoFrame gains;
    /// Scratch for one source frame of any channel count.
    std::vector<float> scratch;
};

/// What one sound entity contributes to a chunk.
struct MixItem {
    ecs::Entity entity;
    StereoFrame gains;
    double speed = 1.0;
    bool loops = false;
    bool despawns = false;
    std::optional<double> live_seconds;
    MixSource source;
    /// The data is not loaded yet.
    bool waiting = false;
};

/// The state of one export's mix.
struct ReplayMixer {
    std::unordered_map<ecs::Entity, MixVoice> voices;
    /// Scratch of one chunk's mix, kept so that a chunk allocates nothing.
    std::vector<MixItem> items;
    std::vector<ecs::Entity> ended;
    /// Output frames handed out so far.
    std::uint64_t produced = 0;
    /// Video frames a second, at least 1.
    std::uint32_t fps = 1;
    /// No chunk was mixed yet.
    bool first = true;

    /// A mixer for `fps` video frames a second (0 counts as 1).
    explicit ReplayMixer(std::uint32_t fps_) : fps(fps_ == 0 ? 1 : fps_) {}
};

/// The output frames of video frame `frame` of a `fps` video, given `produced` so far: the
/// chunks of each second add up to 48,000.
[[nodiscard]] std::uint64_t chunk_frames(std::uint32_t frame, std::uint32_t fps,
                                         std::uint64_t produced);

/// A sample after the soft limit: unchanged within ±0.8, bent toward ±1 beyond.
[[nodiscard]] float soft_limit(float x);

/// The left and right gains of a sound of gain `g` panned by `p` (−1 left to 1 right).
[[nodiscard]] StereoFrame pan_gains(float g, float p);

/// The sound of video frame `frame` (from 0, asked in order): interleaved left and right
/// floats at 48 kHz. Despawns the entities of despawn-when-done sounds whose data ran out.
[[nodiscard]] std::vector<float> mix_replay_audio(ReplayMixer& mixer, ecs::World& world,
                                                  std::uint32_t frame);

/// `mix_replay_audio` into `out` (replacing what it holds), reusing its storage.
void mix_replay_audio(ReplayMixer& mixer, ecs::World& world, std::uint32_t frame,
                      std::vector<float>& out);

}  // namespace vornhall::play::replay
