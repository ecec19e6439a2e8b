// The playback clock: once a frame it moves the replay forward by the real frame time times
// the speed, or to a jump's target, and publishes what the playback session made of the
// recorded messages; the program's clock and the virtual clock follow the replay.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/play/replay/replay_internal.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

/// Real frame time a frame may advance at most, seconds (before the speed).
constexpr double max_frame_step = 1.0;
/// A jump replays the last second before its target with everything, the part before it
/// without its chat, callouts and combat events.
constexpr double jump_lead = 1.0;
/// Seconds a refusal stays.
constexpr float refusal_seconds = 5.0f;

bool is_replaying(const online::NetState& state);
void jump(Watching& watching, online::NetState& state, const online::NetContent& content,
          double target, MessageWriter<online::ServerEvent>& out, Jumped& jumped);
void publish(std::vector<session::SessionEvent> events, bool is_skipping,
             MessageWriter<online::ServerEvent>& out, Jumped* jumped = nullptr);
double smaller_of(double a, double b);
void follow_with_virtual_clock(const Watching& watching, bool ended, Time& time);

}  // namespace

void end_stranded_replay(Res<Watching> watching, NonSendMut<online::NetState> net,
                         Res<State<AppState>> app, ResMut<NextState<AppState>> next,
                         MessageWriter<Toast> toasts, ResMut<Time> time,
                         OptResMut<Directed> directed, Commands cmds) {
    const Watching& replay = watching.get();
    if (!is_replaying(net.get())) {
        // NOTE: something else closed or replaced the playback session (signing out does);
        // a replay without it could never be left or watched again.
        log::warn(log_module, "the replay lost its playback session and ends");
        cmds.remove_resource<Watching>();
        restore_replay_clocks(*net, *time, directed ? &*directed : nullptr);
        return;
    }
    const bool ran_out = replay.playback.time >= session::replay_length(*replay.recording);
    if (replay.entered || app->get() != AppState::Lobby || !ran_out) {
        return;
    }
    // NOTE: a recording cut before its match began would leave the client in the lobby with
    // a playback session, where the network never reconnects; the lobby is entered again so
    // that it does.
    log::warn(log_module, "the recording ended before its match began");
    toasts.write(Toast{fmt::format("That recording can't be played: {}.",
                                   session::recording_error_text(session::RecordingError{})),
                       refusal_seconds, ToastKind::Bad});
    cmds.remove_resource<Watching>();
    restore_replay_clocks(*net, *time, directed ? &*directed : nullptr);
    online::close_locally(*net);
    next->set(AppState::Lobby);
}

void advance_replay(ResMut<Watching> watching, NonSendMut<online::NetState> net,
                    Res<online::NetContent> content, Res<State<AppState>> app, Res<RealTime> real,
                    ResMut<Time> time, MessageWriter<online::ServerEvent> out,
                    MessageWriter<Jumped> jumped) {
    Watching& replay = *watching;
    if (!replay.entered && app->get() != AppState::Lobby) {
        return;
    }
    online::NetState& state = *net;
    if (!state.session || !is_replaying(state)) {
        return;
    }
    const double length = session::replay_length(*replay.recording);
    const std::optional<double> request = std::exchange(replay.jump_to, std::nullopt);
    if (request && !std::isnan(*request)) {
        Jumped made;
        jump(replay, state, content.get(), std::clamp(*request, 0.0, length), out, made);
        jumped.write(std::move(made));
    } else {
        const double frame = std::chrono::duration<double>(real->delta).count();
        double step = replay.paused
                          ? 0.0
                          : std::min(frame, max_frame_step) * static_cast<double>(replay.speed);
        // NOTE: a speed that is not a number or negative moves nothing.
        if (!(step >= 0.0)) {
            step = 0.0;
        }
        const double target = smaller_of(replay.playback.time + step, length);
        publish(session::advance_playback(replay.playback, *state.session, target), false, out);
    }
    set_clock_override(state, session::playback_instant(replay.playback));
    const bool ended = replay.playback.time >= length;
    if (ended && !replay.paused) {
        replay.paused = true;
    }
    follow_with_virtual_clock(replay, ended, time.bypass_change_detection());
}

void forward_replay_event(session::SessionEvent event, MessageWriter<online::ServerEvent>& out) {
    switch (event.kind) {
        case session::event_kind::world_entered:
            log::info(log_module, "the replay's welcome");
            break;
        case session::event_kind::world_left:
        case session::event_kind::closed:
            return;
        default:
            break;
    }
    out.write(online::ServerEvent{std::move(event)});
}

namespace {

bool is_replaying(const online::NetState& state) {
    return std::holds_alternative<online::status::Replaying>(state.status);
}

/// Carries out a jump to `target` (within the recording): from the start again when it lies
/// behind, then up to a second before it quietly and the last second in full.
void jump(Watching& watching, online::NetState& state, const online::NetContent& content,
          double target, MessageWriter<online::ServerEvent>& out, Jumped& jumped) {
    if (watching.playback.time > target) {
        session::StartedPlayback started =
            session::start_playback(watching.recording, content.session, state.clocks.monotonic());
        watching.playback = std::move(started.playback);
        state.session = std::move(started.session);
    }
    publish(session::advance_playback(watching.playback, *state.session, target - jump_lead), true,
            out, &jumped);
    publish(session::advance_playback(watching.playback, *state.session, target), false, out);
}

/// Forwards `events`; while skipping, without chat lines, callouts and combat events, the
/// combat events kept in `jumped` instead.
void publish(std::vector<session::SessionEvent> events, bool is_skipping,
             MessageWriter<online::ServerEvent>& out, Jumped* jumped) {
    for (session::SessionEvent& event : events) {
        const bool is_quiet = event.kind == session::event_kind::chat_line ||
                              event.kind == session::event_kind::team_callout ||
                              event.kind == session::event_kind::tick_events;
        if (is_skipping && is_quiet) {
            if (jumped != nullptr && event.kind == session::event_kind::tick_events) {
                jumped->skipped.push_back(online::ServerEvent{std::move(event)});
            }
            continue;
        }
        forward_replay_event(std::move(event), out);
    }
}

/// The smaller of `a` and `b`, a value that is not a number giving way to the other.
double smaller_of(double a, double b) {
    if (std::isnan(a)) {
        return b;
    }
    if (std::isnan(b)) {
        return a;
    }
    return std::min(a, b);
}

/// The virtual clock stands while the replay is paused or at its end and runs at its speed;
/// each is written only when it differs.
void follow_with_virtual_clock(const Watching& watching, bool ended, Time& time) {
    const bool stands = watching.paused || ended;
    if (time.is_paused() != stands) {
        if (stands) {
            time.pause();
        } else {
            time.unpause();
        }
    }
    const float speed = watching.speed;
    const bool is_usable = std::isfinite(speed) && speed >= 0.0f;
    if (is_usable && std::abs(static_cast<float>(time.relative_speed()) - speed) >
                         std::numeric_limits<float>::epsilon()) {
        time.set_relative_speed(speed);
    }
}

}  // namespace

}  // namespace vornhall::play::replay
