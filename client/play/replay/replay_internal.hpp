#pragma once
// The replay's systems and the routines they share; only the replay's own files and tests
// include this.

#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/toast.hpp"
#include "session/session.hpp"

namespace vornhall::play::replay {

/// The log module of the replay.
inline constexpr std::string_view log_module = "replay";

/// The refusal when nothing was recorded.
inline constexpr std::string_view nothing_recorded_text =
    "No match recorded yet. Your arena matches are recorded as you play them.";

// --- Recording store (store.cpp) ---

/// Asks the live session to record, labelled with the player's name and the game's version,
/// while `record_matches` is on and the session knows the name; otherwise asks it not to
/// (which ends a recording in progress). Nothing while a replay is watched.
void request_recording(ecs::NonSendMut<online::NetState> net, ecs::Res<Settings> settings,
                       ecs::OptRes<Watching> watching);

/// Adds the orbit camera's angles and zoom to the recording when they moved beyond the
/// session's thresholds (runs after `CameraPlaced`, in a match, while no replay is watched).
void record_camera(ecs::NonSendMut<online::NetState> net, ecs::OptRes<Orbit> orbit);

/// Keeps the session's recording once the match ended (its final score arrived) or the
/// recording was closed, unless that recording, as long as it is, was kept already.
void keep_finished_recording(ecs::MessageReader<online::ServerEvent> events,
                             ecs::NonSend<online::NetState> net, ecs::ResMut<LastRecording> last,
                             ecs::OptRes<Watching> watching);

/// Whether the recording of `recorder`, as long as it is now, is the one last kept: the same
/// recording (by its start) of the same length.
[[nodiscard]] bool is_kept(const LastRecording& last, const session::MatchRecorder& recorder);

/// Writes the recording of `recorder` as the kept file unless `is_kept`, and marks it kept
/// whether the write worked or not (a failing disk is not tried again every frame; the
/// recording's next state or the next match tries again).
void keep_if_new(LastRecording& last, const session::MatchRecorder& recorder);

// --- Watching (watching.cpp) ---

/// The app's state and the next.
struct WatchStates : ecs::ParamGroup {
    ecs::Res<ecs::State<AppState>> app;
    ecs::ResMut<ecs::NextState<AppState>> next;
};

/// The request to watch, the replay being watched and the last recording.
struct WatchRecording : ecs::ParamGroup {
    ecs::ResMut<WatchRequested> request;
    ecs::OptRes<Watching> watching;
    ecs::ResMut<LastRecording> last;
};

/// Starts a replay of the latest recording when one is asked for and none runs: checks it,
/// leaves the live match, closes the connection, installs the playback session and asks for
/// the lobby; a missing, unreadable or foreign recording is refused with a toast instead.
void start_watching(WatchRecording asked, ecs::NonSendMut<online::NetState> net,
                    ecs::Res<online::NetContent> content, WatchStates states,
                    ecs::MessageWriter<Toast> toasts, ecs::ResMut<ecs::Time> time,
                    ecs::Commands cmds);

/// Marks the replay entered (runs on entering `AppState::Match`).
void mark_replay_entered(ecs::OptResMut<Watching> watching);

/// Ends an entered replay (runs on leaving `InWorld`): the program's clock, the virtual
/// clock and the orbit camera go back to their own rules and the playback session is closed.
void end_replay(ecs::OptRes<Watching> watching, ecs::NonSendMut<online::NetState> net,
                ecs::ResMut<ecs::Time> time, ecs::OptResMut<Directed> directed, ecs::Commands cmds);

/// Puts back what a replay changed besides the playback session: the program's clock (held in
/// `net`), the virtual clock (running, speed 1) and `Directed` (nothing asked).
void restore_replay_clocks(online::NetState& net, ecs::Time& time, Directed* directed);

// --- Playback clock (playback_clock.cpp) ---

/// Ends a replay that cannot go on, before the clock advances it: one that lost its playback
/// session to something else, and one whose recording ran out before its match was entered
/// (with the damaged-recording toast; the lobby is entered again, so the client reconnects).
void end_stranded_replay(ecs::Res<Watching> watching, ecs::NonSendMut<online::NetState> net,
                         ecs::Res<ecs::State<AppState>> app,
                         ecs::ResMut<ecs::NextState<AppState>> next,
                         ecs::MessageWriter<Toast> toasts, ecs::ResMut<ecs::Time> time,
                         ecs::OptResMut<Directed> directed, ecs::Commands cmds);

/// Moves the playback by the real frame time times the speed, or carries out a jump;
/// publishes the played-back events; holds the program's clock at the replay's instant; pauses
/// at the end; mirrors pause and speed onto the virtual clock.
void advance_replay(ecs::ResMut<Watching> watching, ecs::NonSendMut<online::NetState> net,
                    ecs::Res<online::NetContent> content, ecs::Res<ecs::State<AppState>> app,
                    ecs::Res<ecs::RealTime> real, ecs::ResMut<ecs::Time> time,
                    ecs::MessageWriter<online::ServerEvent> out, ecs::MessageWriter<Jumped> jumped);

/// Publishes one played-back event as the network publishes live ones: the world entry is
/// logged as "the replay's welcome"; the world exit (kind 4) and the connection's end (kind
/// 31) are dropped.
void forward_replay_event(session::SessionEvent event,
                          ecs::MessageWriter<online::ServerEvent>& out);

}  // namespace vornhall::play::replay
