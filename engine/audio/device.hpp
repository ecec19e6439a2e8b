#pragma once
// The output device behind the audio engine: it renders voices the engine describes.
// Two implementations: `OpenAlDevice` (the sound card through OpenAL Soft) and
// `LoopbackDevice` (a software mixer pulled explicitly, for tests and video export).
// The engine owns its device; every call comes from the thread that owns the engine.

#include <cstdint>
#include <memory>

namespace vornhall::audio {

class SampleSource;

/// Names one voice for its whole life; 0 names none.
struct VoiceId {
    std::uint64_t value = 0;

    friend bool operator==(VoiceId, VoiceId) = default;
    friend auto operator<=>(VoiceId, VoiceId) = default;
};

/// How a device renders one voice right now.
struct VoiceMix {
    /// Linear gain on the left output channel (includes volume, group, master and pan).
    float left = 1.0f;
    /// Linear gain on the right output channel.
    float right = 1.0f;
    /// Playback speed; 1 plays at the source's own rate, 2 an octave up. Always > 0.
    float speed = 1.0f;
    /// The voice holds its position and makes no sound.
    bool paused = false;
    /// At the end of the source the voice starts over instead of finishing.
    bool looping = false;
};

/// Where a voice is.
struct VoiceProgress {
    /// Frames of the source played (fractional with speeds other than 1); a looping voice
    /// counts from the start of its current round.
    double frames = 0.0;
    /// The voice reached the end of a non-looping source (or could not play at all).
    bool finished = false;
};

/// An output device rendering voices. Mono sources feed both channels; of sources with
/// two or more channels the first goes left and the second right.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    /// Starts a voice reading `source`; `id` must not be in use.
    virtual void start_voice(VoiceId id, std::unique_ptr<SampleSource> source,
                             const VoiceMix& mix) = 0;
    /// Changes how a started voice sounds; unknown ids are ignored.
    virtual void update_voice(VoiceId id, const VoiceMix& mix) = 0;
    /// Ends a voice at once and forgets it; unknown ids are ignored.
    virtual void stop_voice(VoiceId id) = 0;
    /// The voice's progress; an unknown id reads as finished.
    [[nodiscard]] virtual VoiceProgress voice_progress(VoiceId id) const = 0;
    /// Regular upkeep from the owning thread (refills streamed buffers); once per frame.
    virtual void tick() = 0;
};

}  // namespace vornhall::audio
