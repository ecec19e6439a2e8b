#pragma once
// Sound in the app: entities with an `AudioPlayer` play their sound (decoded, streamed, or a
// sound file asset once it has loaded) through the audio output, get an `AudioSink` to
// change volume, speed and pause while they play, follow
// their `GlobalTransform` between the ears of the `SpatialListener` when spatial, and are
// despawned (or lose their audio components) when a one-shot ends, as their settings say.
// No distance attenuation: callers put their own falloff into the sink's volume.

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/audio/audio_asset.hpp"
#include "engine/audio/audio_engine.hpp"
#include "engine/audio/loopback_device.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/spatial.hpp"

namespace vornhall::audio {

/// Where the plugin's output goes.
enum class AudioOutputKind : std::uint8_t {
    /// The sound card through OpenAL; `Silent` when none can be opened (logged once).
    SoundCard,
    /// A software mixer pulled by its owner (`AudioOutput::mixer`): tests, video tools.
    Loopback,
    /// A software mixer pulled by real time, its output dropped: sounds end on time unheard.
    Silent,
};

/// Plays `AudioPlayer` entities; needs `TransformPlugin` for spatial sounds.
struct AudioPlugin {
    /// The output (default the sound card).
    AudioOutputKind output = AudioOutputKind::SoundCard;
    /// Output frames per second of a software mixer (default 48000).
    std::uint32_t mixer_rate = 48000;

    void build(ecs::App& app) const;
};

/// The plugin's systems in PostUpdate, after transform propagation.
enum class AudioSystems : std::uint8_t {
    /// After it, new players have started, sink changes, listener and spatial positions
    /// have reached the output, and players that ended were despawned or cleared (by
    /// commands applied within the set).
    Play,
};

/// What happens when a player's sound ends.
enum class PlaybackMode : std::uint8_t {
    /// Play once and keep the entity and its components (the sink then plays nothing).
    Once,
    /// Start over at the end, until the sink or the entity goes.
    Loop,
    /// Play once, then despawn the entity.
    Despawn,
    /// Play once, then remove `AudioPlayer`, `PlaybackSettings` and `AudioSink`.
    Remove,
};

/// Plays a sound from its entity (component): `sound` when set, else `stream`, else `file`
/// once it has loaded; with none of them it waits until one is set. A file that failed to
/// load ends the player as the end of its sound would (a `Once` or `Loop` player loses its
/// `AudioPlayer`), and so does a stream that does not open (logged).
struct AudioPlayer {
    /// A decoded sound.
    Sound sound{};
    /// An encoded sound file; each start decodes its own stream of it while it plays.
    std::shared_ptr<const std::vector<std::byte>> stream{};
    /// A sound file asset (see `add_audio_assets`), played decoded or streamed as it loaded.
    asset::Handle<AudioSource> file{};
};

/// How an `AudioPlayer` starts (component; without one the defaults apply).
struct PlaybackSettings {
    /// Default `PlaybackMode::Once`.
    PlaybackMode mode = PlaybackMode::Once;
    /// Linear volume, may exceed 1 (default 1).
    float volume = 1.0f;
    /// Playback speed (default 1).
    float speed = 1.0f;
    /// Start paused (default off).
    bool paused = false;
    /// Pan by the entity's `GlobalTransform` between the listener's ears (default off).
    bool spatial = false;
    /// The output group whose volume applies (default group 0).
    GroupId group{};
};

/// The live sound of a started player (component, inserted by the plugin): write
/// `volume`, `speed` or `paused` to change it; removing it, or despawning the entity,
/// stops the sound.
struct AudioSink {
    /// The output's voice; `AudioOutput::engine` answers its position.
    VoiceId voice{};
    /// Linear volume (starts at the settings' volume).
    float volume = 1.0f;
    /// Playback speed (starts at the settings' speed).
    float speed = 1.0f;
    /// Held where it is (starts as the settings say).
    bool paused = false;
    /// Panned by the entity's `GlobalTransform` (fixed at start).
    bool spatial = false;
};

/// The listener (component, on an entity with a `GlobalTransform`; with several, the
/// first in query order hears): ear positions in the entity's own space.
struct SpatialListener {
    /// Default -0.5 on local x.
    glm::vec3 left_ear{-0.5f, 0.0f, 0.0f};
    /// Default +0.5 on local x.
    glm::vec3 right_ear{0.5f, 0.0f, 0.0f};
    /// Default `PanLaw::EarDistance`.
    PanLaw law = PanLaw::EarDistance;
};

/// The audio output (main-thread resource): a handle to the engine, which changes
/// behind it without marking the resource changed.
struct AudioOutput {
    /// The engine every sound plays on.
    std::unique_ptr<AudioEngine> engine;
    /// The software mixer of a `Loopback` or `Silent` output (owned by the engine); null
    /// on the sound card.
    LoopbackDevice* mixer = nullptr;
    /// The plugin pulls `mixer` by real time each frame (`Silent`).
    bool mixes_by_clock = false;
};

}  // namespace vornhall::audio
