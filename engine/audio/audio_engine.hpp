#pragma once
// Plays sounds as voices on an output device: one-shot or looping, with a volume, a
// speed, pause and resume, a play position and a notice when a voice ends by itself.
// Voices belong to groups (sinks) whose volumes multiply theirs, under a master volume;
// spatial voices are panned between the listener's two ears. No distance attenuation:
// callers apply their own falloff through the volume.
//
// Everything runs on the thread that owns the engine (the main thread). Volumes are
// linear and may exceed 1 (a volume of 2 doubles the amplitude).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/device.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/source.hpp"
#include "engine/audio/spatial.hpp"

namespace vornhall::audio {

/// Names a voice group; the default group (0) always exists.
struct GroupId {
    std::uint32_t value = 0;

    friend bool operator==(GroupId, GroupId) = default;
    friend auto operator<=>(GroupId, GroupId) = default;
};

/// How a new voice plays.
struct PlaySettings {
    /// Start over at the end instead of finishing (default off).
    bool looping = false;
    /// Linear volume (default 1); negative or non-finite values play silent.
    float volume = 1.0f;
    /// Playback speed (default 1); clamped to 1/64 .. 64, non-finite values play at 1.
    float speed = 1.0f;
    /// Start paused (default off).
    bool paused = false;
    /// The group whose volume applies (default group 0); an unknown group counts as 0.
    GroupId group{};
    /// World position of a spatial voice; none plays the voice unpanned (default none).
    std::optional<glm::vec3> position{};
};

/// Voices on one output device, driven from the owning thread.
class AudioEngine {
public:
    /// Plays on `device`, which the engine owns from now on; it must not be null.
    explicit AudioEngine(std::unique_ptr<AudioDevice> device);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// The output device.
    [[nodiscard]] AudioDevice& device() noexcept { return *device_; }

    // --- Voices ---

    /// Starts a decoded sound (which must not be null); returns its voice.
    VoiceId play(Sound sound, const PlaySettings& settings = {});
    /// Starts a source, such as a `SoundStream` for music (must not be null); returns its voice.
    VoiceId play(std::unique_ptr<SampleSource> source, const PlaySettings& settings = {});
    /// Ends a voice now; it is not reported by `take_finished`. False when it is not playing.
    bool stop(VoiceId id);
    /// Holds a voice where it is. False when it is not playing.
    bool pause(VoiceId id);
    /// Lets a paused voice go on. False when it is not playing.
    bool resume(VoiceId id);
    /// Sets a voice's volume (see `PlaySettings::volume`). False when it is not playing.
    bool set_volume(VoiceId id, float volume);
    /// Sets a voice's speed (see `PlaySettings::speed`). False when it is not playing.
    bool set_speed(VoiceId id, float speed);
    /// Sets whether a voice loops. False when it is not playing.
    bool set_looping(VoiceId id, bool looping);
    /// Moves a voice to a group. False when the voice is not playing or the group is unknown.
    bool set_group(VoiceId id, GroupId group);
    /// Places a spatial voice, or makes it unpanned with none. False when it is not playing.
    bool set_position(VoiceId id, std::optional<glm::vec3> position);

    /// The voice exists: started, not stopped and not yet reported finished.
    [[nodiscard]] bool is_playing(VoiceId id) const;
    /// The voice exists and is paused.
    [[nodiscard]] bool is_paused(VoiceId id) const;
    /// Seconds of the sound played (within the current round of a loop); none when the
    /// voice does not exist.
    [[nodiscard]] std::optional<double> position(VoiceId id) const;
    /// Number of existing voices.
    [[nodiscard]] std::size_t voice_count() const noexcept { return voices_.size(); }

    // --- Groups, master and listener ---

    /// Makes a new group with a volume.
    GroupId create_group(float volume = 1.0f);
    /// Sets a group's volume. False when the group is unknown.
    bool set_group_volume(GroupId group, float volume);
    /// A group's volume; none when the group is unknown.
    [[nodiscard]] std::optional<float> group_volume(GroupId group) const;
    /// Sets the volume over every voice.
    void set_master_volume(float volume);
    /// The volume over every voice (default 1).
    [[nodiscard]] float master_volume() const noexcept { return master_; }
    /// Moves the listener's ears; every spatial voice is panned anew.
    void set_listener(const Listener& listener);
    /// The listener.
    [[nodiscard]] const Listener& listener() const noexcept { return listener_; }

    // --- Frame upkeep ---

    /// Once per frame: lets the device do its upkeep and collects the voices that ended
    /// by themselves since the last call.
    void update();
    /// The voices that ended by themselves (one-shots at their end), oldest first; the
    /// list is emptied. Such voices no longer exist.
    [[nodiscard]] std::vector<VoiceId> take_finished();

private:
    struct Voice {
        float volume = 1.0f;
        float speed = 1.0f;
        bool paused = false;
        bool looping = false;
        GroupId group{};
        std::optional<glm::vec3> position{};
        std::uint32_t sample_rate = 1;
    };

    [[nodiscard]] VoiceMix mix_of(const Voice& voice) const;
    void push(VoiceId id, const Voice& voice);
    void push_all();
    Voice* find(VoiceId id);

    std::unique_ptr<AudioDevice> device_;
    std::map<VoiceId, Voice> voices_;
    std::map<GroupId, float> groups_;
    std::vector<VoiceId> finished_;
    Listener listener_;
    float master_ = 1.0f;
    std::uint64_t next_voice_ = 1;
    std::uint32_t next_group_ = 1;
};

}  // namespace vornhall::audio
