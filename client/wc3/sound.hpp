#pragma once
// The model sound module's records: the loudness of the sound channels, the fade of the
// world's sound behind the loading curtain, the player's bookkeeping and the messages that
// ask for sounds. The settings plugin keeps `SoundVolumes` equal to the player's volumes
// (clamped to 0..1); until the settings are applied it holds the starting values below.
//
// Two systems move `LoadingFade`: `count_down_loading_hold` at the start of each frame and
// `fade_loading_volume` first in the sound chain, so a frame's sounds play at that frame's
// level. The level is written only when it moves, so it is not marked changed while it
// rests at 0 or 1.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/handle.hpp"

namespace vornhall::wc3 {

// --- Resources ---

/// The channel volumes, 0 silent to 1 full, and the stereo switch (resource).
struct SoundVolumes {
    float master = 1.0f;
    float effects = 0.8f;
    float voice = 0.9f;
    float interface = 0.6f;
    float ambience = 0.35f;
    float music = 0.3f;
    /// False plays every sound centred (mono).
    bool stereo = true;
    bool operator==(const SoundVolumes&) const = default;
};

/// The fade level of the world's sound, by which every sound's volume is multiplied
/// (resource).
struct LoadingFade {
    /// 0 silent to 1 full volume (default 1).
    float level = 1.0f;
    /// Frames during which `level` does not rise; lowered by one at the start of each frame
    /// (default 0).
    std::uint8_t hold = 0;
    /// While set `level` falls toward 0, else it rises toward 1 (default false).
    bool fading_out = false;
    bool operator==(const LoadingFade&) const = default;
};

/// Whether every small sound file of the manifest is loaded once ahead of use (resource).
struct PreloadSounds {
    /// Default true.
    bool enabled = true;
    bool operator==(const PreloadSounds&) const = default;
};

/// Where the player hears from: a world position in metres, y up (resource; none at start).
struct Listener {
    std::optional<glm::vec3> position;
    bool operator==(const Listener&) const = default;
};

/// The sound player's memory (resource); its maps are keyed by text and never emptied.
struct SoundState {
    /// Sound name → the clock time it last played and where: the repeat filter.
    std::unordered_map<std::string, std::pair<double, std::optional<glm::vec3>>> last_played;
    /// Sound name → the file last chosen from its row.
    std::unordered_map<std::string, std::uint64_t> last_variant;
    /// Sound name → (window start, count): the burst limiter.
    std::unordered_map<std::string, std::pair<double, std::uint8_t>> bursts;
    /// Asset path → a strong handle keeping every file played or preloaded loaded.
    std::unordered_map<std::string, asset::UntypedHandle> handles;
    /// Xorshift state (shift left 13, right 7, left 17); its top 24 bits give a value in
    /// [0, 1) for sound variation.
    std::uint64_t random = 0x2545F4914F6CDD1DULL;
    /// Seconds: the frame time steps seen by the player.
    double clock = 0.0;
    /// The one-time preload has run.
    bool preloaded = false;
};

// --- Messages ---

/// The volume channel a sound plays on.
enum class SoundChannel : std::uint8_t {
    Effects = 0,
    Voice = 1,
    Interface = 2,
    Ambience = 3,
    Music = 4,
};

/// A request to play a sound by its name in the manifest's sound table.
struct SoundCue {
    std::string name;
    /// World position in metres, y up; none for sounds heard everywhere alike.
    std::optional<glm::vec3> position;
    /// Playback speed instead of the row's pitch and variance.
    std::optional<float> pitch;
    /// The holder: the sound lives as long as it and follows it.
    std::optional<ecs::Entity> held_by;
    /// Clamped to 0..16 before use (default 1).
    float volume = 1.0f;
    /// Loop until stopped, else play once.
    bool looping = false;
    SoundChannel channel = SoundChannel::Effects;
};

/// A request to stop the sounds held by `holder`.
struct StopHeld {
    ecs::Entity holder;
};

/// A request to load the files of a sound now.
struct PreloadSound {
    std::string name;
};

// --- Systems ---

/// First: lowers `LoadingFade::hold` by one while it is above zero.
void count_down_loading_hold(ecs::ResMut<LoadingFade> fade);

/// PostUpdate, first of the sound chain: moves `LoadingFade::level` toward 0 at 2 per
/// second while fading out, else toward 1 at 1/1.5 per second unless held.
void fade_loading_volume(ecs::Res<ecs::Time> time, ecs::ResMut<LoadingFade> fade);

}  // namespace vornhall::wc3
