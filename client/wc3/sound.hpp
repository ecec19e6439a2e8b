#pragma once
// The loudness of the sound channels, as the sound playback reads it. The settings plugin
// keeps it equal to the player's volumes (clamped to 0..1); until the settings are applied
// it holds the starting values below.

namespace vornhall::wc3 {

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

}  // namespace vornhall::wc3
