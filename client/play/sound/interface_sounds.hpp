#pragma once
// The interface's sounds and the player's own misfortunes: a window opening and closing,
// targeting a unit and losing the target, a whisper arriving, and, against the player's hero
// in a match, its cast interrupted, its death and a loss of control landing (warned at most
// every 1.5 s). Each is an entry of the sounds' interface table, heard by the player alone.

#include "engine/app/app.hpp"

namespace vornhall::play {

/// Adds `play_window_sounds`, `play_target_sounds`, `play_whisper_sound` and
/// `play_alert_sounds` to Update, in every state. Needs the network module, `Target`,
/// `Content` and `ResolvedSounds` (without it every sound here is silent).
struct InterfaceSoundsPlugin {
    void build(ecs::App& app) const;
};

/// The shortest time between two loss-of-control warnings, seconds.
inline constexpr double control_warning_seconds = 1.5;

}  // namespace vornhall::play
