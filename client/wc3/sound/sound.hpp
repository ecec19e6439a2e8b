#pragma once
// The model sound module: every sound of the client is asked for with one `SoundCue` naming a
// row of the manifest's sound table (`sound_names.hpp` says how names are formed). The chain
// of `Wc3Systems::Sound` in PostUpdate turns the frame's cues into sound entities that the
// audio output plays, keeps loops with their holders, hears from one listener, fades stopped
// sounds out and re-applies the player's volumes.
//
// Loudness. A sound's volume is the cue's volume (0..16) times its row's volume times the
// distance falloff; its sink carries that times the loading fade (and 4/3 when it is panned
// between the ears, so a centred sound keeps its volume). The channel's gain (its volume
// times the master, 0..1) is the output group of the channel under the output's master
// volume (`SoundChannels`), so a volume change reaches every sound of the channel at once.
// The row's linear near/far falloff is the only attenuation: the output adds none.
//
// The settings plugin keeps `SoundVolumes` equal to the player's volumes (clamped to 0..1);
// until the settings are applied it holds the starting values below. Two systems move
// `LoadingFade`: `count_down_loading_hold` at the start of each frame and
// `fade_loading_volume` first in the sound chain, so a frame's sounds play at that frame's
// level. The level is written only when it moves, so it is not marked changed while it
// rests at 0 or 1.
//
// Sections: resources · messages · components · helpers · systems

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/handle.hpp"
#include "engine/asset/server.hpp"
#include "engine/audio/audio_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/format/assets_plugin.hpp"

namespace vornhall::wc3 {

/// The volume channel a sound plays on; its gain is its `SoundVolumes` field times `master`.
enum class SoundChannel : std::uint8_t {
    Effects = 0,
    Voice = 1,
    Interface = 2,
    Ambience = 3,
    Music = 4,
};

/// Number of `SoundChannel` values.
inline constexpr std::size_t sound_channel_count = 5;

/// The fixed numbers of the sound player.
namespace sound_limits {
/// Most one-shot sounds playing at once; loops do not count.
inline constexpr std::size_t max_one_shots = 32;
/// Largest cue volume.
inline constexpr float max_cue_volume = 16.0f;
/// A cue quieter than this after its channel's gain is not played.
inline constexpr float audible = 0.005f;
/// Slowest playback speed.
inline constexpr float min_speed = 0.1f;
/// A cue of the same name this soon at the same place is a repeat (seconds).
inline constexpr double repeat_seconds = 0.05;
/// Cues closer than this (metres) are at the same place.
inline constexpr float repeat_distance = 1.0f;
/// The burst window of one name (seconds).
inline constexpr double burst_seconds = 0.08;
/// Volume of the third and fourth cue of a burst; later ones are dropped.
inline constexpr float burst_factor = 0.35f;
/// Sound rows measure distances in Warcraft III units, this many to the metre.
inline constexpr float units_per_metre = 64.0f;
/// The fade of a held sound whose holder stops it or is gone (seconds).
inline constexpr float held_fade_seconds = 0.15f;
/// Files of at most this many bytes are loaded by the one-time preload.
inline constexpr std::uint64_t max_preload_bytes = 524'288;
/// Gain that keeps a centred sound panned between two ears at its volume.
inline constexpr float spatial_gain = 4.0f / 3.0f;
}  // namespace sound_limits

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
    /// Asset path → a strong handle keeping every file played or preloaded loaded, so each
    /// file is loaded at most once per run.
    std::unordered_map<std::string, asset::Handle<audio::AudioSource>> handles;
    /// Xorshift state (shift left 13, right 7, left 17); its top 24 bits give a value in
    /// [0, 1) for sound variation.
    std::uint64_t random = 0x2545F4914F6CDD1DULL;
    /// Seconds: the frame time steps seen by the player (kept without marking the resource
    /// changed).
    double clock = 0.0;
    /// The one-time preload has run.
    bool preloaded = false;
};

/// The audio output's group of each channel, by `SoundChannel` value (resource). Made with
/// the output when the app is finished; every channel plays in the default group until then
/// or without an output.
struct SoundChannels {
    std::array<audio::GroupId, sound_channel_count> groups{};
    [[nodiscard]] audio::GroupId of(SoundChannel channel) const noexcept {
        return groups[static_cast<std::size_t>(channel)];
    }
};

// --- Messages ---

/// A request to play a sound by its name in the manifest's sound table. Cues written before
/// `play_sound_cues` runs in PostUpdate play in that frame, later ones in the next.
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

/// A request to stop the sounds held by `holder` (they fade out over 0.15 s).
struct StopHeld {
    ecs::Entity holder;
};

/// A request to load the files of a sound now (waits for the manifest).
struct PreloadSound {
    std::string name;
};

// --- Components ---

/// How a playing sound's volume follows the listener.
enum class SoundPlacement : std::uint8_t {
    /// At `position`; the volume follows the distance to the listener.
    Fixed = 0,
    /// Like `Fixed`, at `offset` from its holder.
    Following = 1,
    /// The volume was fixed when it started.
    Unplaced = 2,
};

/// Every sound entity the sound player spawns (component).
struct PlayingSound {
    SoundPlacement placement = SoundPlacement::Unplaced;
    /// Position relative to the holder (`Following` only).
    glm::vec3 offset{0.0f};
    /// World position (not read when `Unplaced`).
    glm::vec3 position{0.0f};
    /// The row's near distance, Warcraft III units: full volume up to it.
    float near = 0.0f;
    /// The row's far distance, Warcraft III units: silent from it on.
    float far = 0.0f;
    /// Cue volume (clamped) times row volume.
    float base_volume = 0.0f;
    /// Current volume after the distance falloff and, for one-shots, the burst factor;
    /// before the channel's gain and the loading fade.
    float volume = 0.0f;
    /// Plays once (else loops until stopped).
    bool one_shot = true;
    SoundChannel channel = SoundChannel::Effects;
    bool operator==(const PlayingSound&) const = default;
};

/// The holder of a held sound (component): the sound lives as long as it, and a placed one
/// moves with it.
struct HeldBy {
    ecs::Entity holder;
};

/// A sound fading out (component): insert it to stop a sound; it falls linearly to silence
/// over `total` seconds and is then despawned. Never resumed.
struct Stopping {
    /// Seconds of fade still to go.
    float left = 0.0f;
    /// Length of the fade in seconds.
    float total = 0.0f;
    bool operator==(const Stopping&) const = default;
};

/// Marks the one listener entity, "ears" (component).
struct Ears {};

/// The volume of a model's own animation-event sounds (component on a model instance;
/// without it they play at 1).
struct Hush {
    float volume = 1.0f;
};

/// A model whose own animation-event sounds are not played at all (component).
struct Silent {};

// --- Helpers ---

/// A channel's gain: its volume times the master, clamped to 0..1.
[[nodiscard]] float channel_gain(const SoundVolumes& volumes, SoundChannel channel) noexcept;

/// The distance falloff at `distance` metres of a row whose near and far distances are
/// `near` and `far` metres: 1 up to near, 0 from far on (or beyond near when near ≥ far),
/// linear between.
[[nodiscard]] float falloff(float distance, float near, float far) noexcept;

/// One xorshift64 step of `state`: a value in [0, 1) from its top 24 bits.
[[nodiscard]] float next_random(std::uint64_t& state) noexcept;

/// The volume of a playing sound's sink: its volume times the loading fade, times 4/3 when
/// panned (the channel's gain is its output group's).
[[nodiscard]] float sink_volume(const PlayingSound& sound, const LoadingFade& fade,
                                bool spatial) noexcept;

/// The volume at which a model's own animation-event sounds are cued: none for a `Silent`
/// model, else its `Hush` volume, 1 without one.
[[nodiscard]] std::optional<float> model_event_volume(const Hush* hush, bool silent) noexcept;

// --- Systems ---

/// First: lowers `LoadingFade::hold` by one while it is above zero.
void count_down_loading_hold(ecs::ResMut<LoadingFade> fade);

/// PostUpdate, first of the sound chain: moves `LoadingFade::level` toward 0 at 2 per
/// second while fading out, else toward 1 at 1/1.5 per second unless held.
void fade_loading_volume(ecs::Res<ecs::Time> time, ecs::ResMut<LoadingFade> fade);

/// Sound chain: keeps the "ears" entity (spawned the first time) at `Listener`'s position,
/// turned like the first active 3D camera; does nothing while `Listener` has no position.
void place_ears(ecs::Res<Listener> listener,
                ecs::Query<const render::Camera&, const transform::GlobalTransform&> cameras,
                ecs::Query<transform::Transform&, ecs::With<Ears>> ears, ecs::Commands cmds);

/// Sound chain: held sounds whose holder a `StopHeld` names, or whose holder is gone, lose
/// `HeldBy` and fade out over 0.15 s.
void stop_held_sounds(ecs::MessageReader<StopHeld> stops,
                      ecs::Query<ecs::Entity, const HeldBy&, ecs::Without<Stopping>> held,
                      ecs::Query<ecs::Entity> alive, ecs::Local<std::vector<ecs::Entity>> holders,
                      ecs::Commands cmds);

/// Where the sounds are found: the manifest and the asset server.
struct SoundCueFiles : ecs::ParamGroup {
    ecs::OptRes<ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<ManifestAsset>> manifests;
    ecs::Res<asset::AssetServer> server;
};

/// How the sounds are mixed: volumes, the loading fade, preloads, the listener and the
/// channels.
struct SoundMix : ecs::ParamGroup {
    ecs::Res<SoundVolumes> volumes;
    ecs::Res<LoadingFade> fade;
    ecs::Res<PreloadSounds> preload_all;
    ecs::Res<Listener> listener;
    ecs::Res<SoundChannels> channels;
};

/// The cues and preloads asked for, and the preloads still waiting.
struct SoundRequests : ecs::ParamGroup {
    ecs::MessageReader<SoundCue> cues;
    ecs::MessageReader<PreloadSound> preloads;
    ecs::Local<std::vector<std::string>> waiting_preloads;
};

/// Sound chain: loads preloads and plays the frame's cues (filters, limits, placement,
/// variants) as sound entities; drops the cues of frames without a loaded manifest.
void play_sound_cues(SoundRequests requests, SoundCueFiles files, ecs::Res<ecs::Time> time,
                     SoundMix mix, ecs::ResMut<SoundState> state,
                     ecs::Query<ecs::Entity, const PlayingSound&, ecs::Without<Stopping>> playing,
                     ecs::Commands cmds);

/// Sound chain: held sounds move with their holders; placed sounds follow the listener's
/// distance (silent while it has none).
void follow_playing_sounds(ecs::Res<Listener> listener, ecs::Res<LoadingFade> fade,
                           ecs::Query<PlayingSound&, const HeldBy*, transform::Transform*,
                                      audio::AudioSink*, ecs::Without<Stopping>>
                               sounds,
                           ecs::Query<const transform::GlobalTransform&> holders);

/// Sound chain: `Stopping` sounds fade toward silence and are despawned at its end (at once
/// when they have no sink yet).
void fade_out_stopping_sounds(
    ecs::Res<ecs::Time> time, ecs::Res<LoadingFade> fade,
    ecs::Query<ecs::Entity, Stopping&, const PlayingSound&, audio::AudioSink*> sounds,
    ecs::Commands cmds);

/// Sound chain, last: when `SoundVolumes` or `LoadingFade` changed, sets the output's master
/// and channel groups and every playing, non-stopping sound's sink.
void apply_sound_volumes(
    ecs::Res<SoundVolumes> volumes, ecs::Res<LoadingFade> fade, ecs::Res<SoundChannels> channels,
    ecs::OptRes<audio::AudioOutput> output,
    ecs::Query<const PlayingSound&, audio::AudioSink&, ecs::Without<Stopping>> sinks);

/// Makes the five channel groups on the audio output, when there is one, and sets their
/// volumes and the master from `SoundVolumes` (the model plugin's finish step).
void make_sound_channels(ecs::World& world);

}  // namespace vornhall::wc3
