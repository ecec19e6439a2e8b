// Starting and ending a replay: the watch request becomes a playback session in the
// network's session slot, and leaving the replayed match's world puts the live rules back.

#include <expected>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/play/replay/replay_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "protocol/client_messages.hpp"
#include "session/requests.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

/// Seconds a refusal stays.
constexpr float refusal_seconds = 5.0f;

SharedBytes bytes_to_watch(LastRecording& last, const online::NetState& state);
std::expected<session::Recording, std::string> playable_recording(
    std::span<const std::uint8_t> bytes, std::uint64_t content_hash);
session::Playback install_playback(online::NetState& state, AppState app,
                                   std::shared_ptr<const session::Recording> recording,
                                   std::shared_ptr<const session::SessionContent> content);
void refuse(MessageWriter<Toast>& toasts, std::string text);

}  // namespace

// The checks all come before install_playback, so a refused request leaves the current session in
// its slot and ends in a toast. Past that call the old session is gone and the steps no longer
// fail.
void start_watching(WatchRecording asked, NonSendMut<online::NetState> net,
                    Res<online::NetContent> content, WatchStates states,
                    MessageWriter<Toast> toasts, ResMut<Time> time, Commands cmds) {
    if (!asked.request.get().is_requested) {
        return;
    }
    // Cleared before any check, so that one request makes one attempt; a refusal would otherwise
    // repeat its toast on each run.
    asked.request->is_requested = false;
    if (asked.watching) {
        return;
    }
    const SharedBytes bytes = bytes_to_watch(*asked.last, net.get());
    if (!bytes) {
        refuse(toasts, std::string(nothing_recorded_text));
        return;
    }
    // Without session content a hash of 0 goes into the version check.
    const std::shared_ptr<const session::SessionContent>& session_content = content->session;
    std::expected<session::Recording, std::string> read =
        playable_recording(*bytes, session_content ? session_content->content_hash : 0);
    if (!read) {
        refuse(toasts, std::move(read.error()));
        return;
    }
    // Stored after the bytes were read successfully, so a recording that was refused does not
    // replace the last one here.
    asked.last->bytes = bytes;
    // One parsed recording is shared, read-only, by the playback session and by Watching.
    auto recording = std::make_shared<const session::Recording>(std::move(*read));
    log::info(log_module, "watching a replay: {} entries, {} s, recorded by {} on {}",
              recording->entries.size(), session::replay_length(*recording),
              recording->header.label, recording->header.version);
    Watching made;
    // A copy of the pointer goes into the playback, because camera_track still reads the recording
    // before the last move hands it to Watching.
    made.playback = install_playback(*net, states.app->get(), recording, session_content);
    made.camera_track = session::camera_track(*recording);
    made.recording = std::move(recording);
    cmds.insert_resource(std::move(made));
    // A pause or a changed speed from before would carry over into the replay, so it starts
    // running at normal speed.
    time->unpause();
    time->set_relative_speed(1.0);
    if (states.app->get() != AppState::Lobby) {
        states.next->set(AppState::Lobby);
    }
}

// Sets the flag that end_replay tests. Without a watched replay, as in a live match, it does
// nothing.
void mark_replay_entered(OptResMut<Watching> watching) {
    if (watching) {
        watching->entered = true;
    }
}

void end_replay(OptRes<Watching> watching, NonSendMut<online::NetState> net, ResMut<Time> time,
                OptResMut<Directed> directed, Commands cmds) {
    // NOTE: leaving a live match's world while a replay starts must not end that replay.
    if (!watching || !watching->entered) {
        return;
    }
    // The resource goes first, then the clocks, then the session. The playback sits in the same
    // slot as a live session, so the call that closes a connection ends it too.
    cmds.remove_resource<Watching>();
    restore_replay_clocks(*net, *time, directed ? &*directed : nullptr);
    online::close_locally(*net);
    log::info(log_module, "the replay ended");
}

// Undoes what a replay may have done to time: an empty override gives the session its own clock
// back. Directed may not exist, so it comes as a pointer that can be null.
void restore_replay_clocks(online::NetState& net, Time& time, Directed* directed) {
    set_clock_override(net, std::nullopt);
    time.unpause();
    time.set_relative_speed(1.0);
    if (directed != nullptr) {
        *directed = Directed{};
    }
}

namespace {

/// The live session's recording (kept first, unless it is already), else the latest one.
SharedBytes bytes_to_watch(LastRecording& last, const online::NetState& state) {
    // The result is null when there is no live recorder and nothing was kept earlier;
    // start_watching turns that into a refusal.
    if (!state.session || !state.session->recorder) {
        return last.bytes;
    }
    const session::MatchRecorder& recorder = *state.session->recorder;
    keep_if_new(last, recorder);
    // The bytes are copied because the recorder belongs to the live session, which
    // install_playback replaces while the replay still needs them.
    return std::make_shared<const std::vector<std::uint8_t>>(recorder.bytes);
}

/// The recording in `bytes` when this build can play it, else the refusal's text.
std::expected<session::Recording, std::string> playable_recording(
    std::span<const std::uint8_t> bytes, std::uint64_t content_hash) {
    std::expected<session::Recording, session::RecordingError> read =
        session::read_recording(bytes);
    if (!read) {
        return std::unexpected(fmt::format("That recording can't be played: {}.",
                                           session::recording_error_text(read.error())));
    }
    // A value here means a mismatch and names the other version; an empty result lets the
    // recording through.
    if (std::optional<std::string> other =
            session::recorded_version_if_other(*read, protocol::protocol_version, content_hash)) {
        return std::unexpected(
            fmt::format("That match was recorded on version {}. A replay "
                        "plays only on the version that recorded it.",
                        *other));
    }
    // The two expected types differ in their error, so the value itself is moved into a new
    // result.
    return std::move(*read);
}

/// Leaves a live match (its leave request goes out before the connection closes), closes
/// the connection and puts a playback session of `recording` in its place; its cursor.
session::Playback install_playback(online::NetState& state, AppState app,
                                   std::shared_ptr<const session::Recording> recording,
                                   std::shared_ptr<const session::SessionContent> content) {
    if (app == AppState::Match && state.session) {
        session::leave_world(*state.session);
    }
    // Closing has to come before the new session is stored, or it would close the playback instead
    // of the old connection.
    online::close_locally(state);
    session::StartedPlayback started =
        session::start_playback(std::move(recording), std::move(content), state.clocks.monotonic());
    state.session = std::move(started.session);
    state.status = online::status::Replaying{};
    return std::move(started.playback);
}

void refuse(MessageWriter<Toast>& toasts, std::string text) {
    // Logged before the text is moved into the toast.
    log::info(log_module, "a replay was refused: {}", text);
    toasts.write(Toast{std::move(text), refusal_seconds, ToastKind::Bad});
}

}  // namespace

}  // namespace vornhall::play::replay
