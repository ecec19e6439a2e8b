#pragma once
// Replays: every match played is recorded (unless the player switched `record_matches` off)
// and the latest recording is kept on disk. Watching it swaps the live game session for a
// playback session over the recording: the recorded server messages are fed through it and
// its events are published as `ServerEvent` messages, so the match is shown by the same
// systems that show a live one, at the replay's own time (`clock_now` holds the program's
// clock at the replay's instant). Leaving the replayed match's world ends the replay and the
// client connects again.
//
// Index: Plugin · Watching · Messages

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/replay/export_choice.hpp"
#include "client/play/replay/store.hpp"
#include "session/replay.hpp"

namespace vornhall::play::replay {

// --- Plugin ---

/// Reads the kept recording into `LastRecording`; creates `WatchRequested`, `ExportChoice`
/// and `Directed`; registers `Jumped` and `Toast`. In `PlaySet::Session`: asking the session
/// to record, keeping finished recordings, starting a watch and the playback clock; after
/// `CameraPlaced` in a match: recording the camera; on entering `AppState::Match`: marking
/// the replay entered; on leaving `InWorld`: ending it. Adds the replay's interface: the
/// controls, scrub row, lists, interface hiding and camera. Needs the network plugin.
struct ReplayPlugin {
    void build(ecs::App& app) const;
};

// --- Watching ---

/// A request to watch the latest recording (resource): the scoreboard's watch button and the
/// game menu's "Watch Last Match" set it; the watcher clears it in the frame it is seen.
struct WatchRequested {
    bool is_requested = false;
};

/// How the replay's camera is steered.
enum class CameraMode : std::uint16_t {
    /// The recorded player's camera.
    AsPlayed = 0,
    /// Following one unit (`CameraChoice::unit`).
    Following = 1,
    /// Flown freely.
    Free = 2,
};

/// The replay's camera choice.
struct CameraChoice {
    CameraMode mode = CameraMode::AsPlayed;
    /// The followed unit's id (only `Following` uses it).
    std::uint16_t unit = 0;

    bool operator==(const CameraChoice&) const = default;
};

/// A replay being set up or watched (resource; present exactly that long). Its playback
/// session is the network's session, in the `Replaying` status.
struct Watching {
    /// A jump target, replay seconds, carried out and cleared by the playback clock.
    std::optional<double> jump_to;
    /// The recorded player's camera, in recording order.
    std::vector<session::CameraSample> camera_track;
    /// The playback cursor; `playback.time` is the replay's time in seconds.
    session::Playback playback;
    /// The recording being watched.
    std::shared_ptr<const session::Recording> recording;
    /// The camera choice (default: as played).
    CameraChoice camera{};
    /// The playback speed factor (default 1).
    float speed = 1.0f;
    /// The replayed match has entered `AppState::Match`.
    bool entered = false;
    /// The playback is paused (also set at the recording's end).
    bool paused = false;
    /// The HUD is shown (default true).
    bool interface_shown = true;
};

// --- Messages ---

/// The replay jumped (message, written by the playback clock for every jump carried out).
struct Jumped {
    /// The tick events the jump went past without showing them, in order (a jump back plays
    /// from the start): for those who keep counts of the match so far.
    std::vector<online::ServerEvent> skipped;
};

}  // namespace vornhall::play::replay
