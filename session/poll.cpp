/*
 * Drives a session by one step per call of poll_session: it reads what arrived, records the input,
 * checks for a close or silence, sends pings and either acknowledgements or input frames, then
 * steers the delay and releases events. Actions enter through queue_action and wait in the match
 * state until a frame takes them. Frames are made for due ticks, predicted, kept in the history
 * and repeated in later datagrams; an early frame is sent ahead of its tick but predicted only
 * when that tick is due. The helpers share the one GameSession, so the order of the steps matters.
 */
#include "session/poll.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "protocol/client_messages.hpp"
#include "session/input.hpp"
#include "session/receive.hpp"
#include "session/recorder.hpp"

namespace vornhall::session {
namespace {

/// Rate warp of the input clock at most, as a fraction.
constexpr double max_clock_warp = 0.05;
/// Beyond this many ticks the input clock jumps to its target.
constexpr double clock_jump_ticks = 8.0;
/// More than this many ticks ahead, the next input tick snaps back to the due tick.
constexpr std::uint64_t snap_back_ticks = 30;
/// At most this many of the newest due ticks get frames.
constexpr std::uint64_t catch_up_ticks = 4;
/// The server is assumed this far ahead before a round trip is known, seconds.
constexpr double default_lead = 0.075;
/// Interpolation delay steering, ticks a second up and down; the gap that starts a descent.
constexpr double delay_rise_rate = 0.5;
constexpr double delay_fall_rate = 0.2;
constexpr double delay_fall_gap = 0.5;

constexpr std::array<ControlKind, 3> jump_blocking_controls = {
    ControlKind::Stun, ControlKind::Incapacitate, ControlKind::Disorient};

// Rounds to the wire's steps, so that changes too small to be sent do not count as a new input in
// record_input.
RecordedInput quantized_input(const InputState& input) {
    RecordedInput q;
    q.move = quantize_direction(input.move);
    if (input.aim) {
        q.aim = quantize_direction(*input.aim);
    }
    q.target = input.target;
    q.jump = input.jump;
    return q;
}

// Needs a recorder in the session. Each call writes an entry; the input frame is in it only when
// the rounded input differs from the last one recorded, while the frame itself holds the unrounded
// vectors.
void record_input(GameSession& session, const InputState& input,
                  std::optional<protocol::Action> action, net::Clock::time_point now) {
    MatchRecorder& recorder = *session.recorder;
    protocol::record::Input entry;
    entry.time = record_time(recorder.started_at, now);
    const RecordedInput q = quantized_input(input);
    if (recorder.last_input != q) {
        protocol::InputFrame frame;
        frame.move = {input.move.x, input.move.y};
        if (input.aim) {
            frame.facing = std::array<float, 2>{input.aim->x, input.aim->y};
        }
        frame.jump = input.jump;
        frame.unit = input.target;
        entry.frame = frame;
        recorder.last_input = q;
    }
    entry.action = std::move(action);
    record_entry(recorder, entry);
}

void send_datagram(GameSession& session, const protocol::ClientDatagram& datagram) {
    // NOTE: a refused datagram is simply lost; the next poll sends again.
    (void)net::send_message(session.connection, true, protocol::encode_client_datagram(datagram));
}

std::optional<std::uint64_t> newest_snapshot_tick(const GameSession& session) {
    const protocol::Snapshot* newest = newest_snapshot(session);
    if (newest == nullptr) {
        return std::nullopt;
    }
    return newest->tick;
}

void send_ping(GameSession& session, double t_now) {
    if (t_now < session.match.next_ping_at) {
        return;
    }
    // The interval is chosen before the count is raised, so with a count from 0 the first
    // `fast_pings` pings are each followed by the short one. It runs from `t_now`: after a long
    // pause one ping goes out, not a burst.
    session.match.next_ping_at =
        t_now + (session.match.pings_sent < fast_pings ? fast_ping_interval : ping_interval);
    session.match.pings_sent += 1;
    const double us = std::floor(t_now * 1'000'000.0);
    // The literal is 2^64 as a double, so values that do not fit are caught before the cast;
    // negative times become 0. A time of 1.5 s is sent as 1500000.
    const std::uint64_t client_time = us >= 18446744073709551615.0
                                          ? std::numeric_limits<std::uint64_t>::max()
                                          : static_cast<std::uint64_t>(std::max(us, 0.0));
    send_datagram(session, protocol::client::Ping{session.match.pings_sent, client_time});
}

// Sends only when the newest tick has changed, so a new stand state or jump waits for the next
// snapshot. The jump flag is cleared after sending and so goes into one datagram.
void acknowledge_watching(GameSession& session) {
    const std::optional<std::uint64_t> newest = newest_snapshot_tick(session);
    if (!newest || session.match.acked_tick == newest) {
        return;
    }
    session.match.acked_tick = newest;
    send_datagram(session, protocol::client::Spectator{newest, session.stand_state,
                                                       session.match.stand_jump});
    session.match.stand_jump = false;
}

/// A frame for tick `tick` from the current input, without action or jump.
protocol::TickInput plain_frame(std::uint64_t tick, const InputState& input) {
    protocol::TickInput frame;
    frame.tick = tick;
    const Aim move = quantize_direction(input.move);
    frame.move_x = move.x;
    frame.move_y = move.y;
    if (input.aim) {
        const Aim aim = quantize_direction(*input.aim);
        frame.facing = protocol::Facing{aim.x, aim.y};
    }
    frame.unit = input.target;
    return frame;
}

/// Whether the local unit may jump now as the newest snapshot shows it.
bool can_note_jump(const GameSession& session) {
    const std::optional<std::uint16_t> unit = local_unit_id(session);
    const protocol::Snapshot* newest = newest_snapshot(session);
    if (!unit || newest == nullptr) {
        return false;
    }
    const auto& units = newest->units;
    const auto it =
        std::lower_bound(units.begin(), units.end(), *unit,
                         [](const protocol::UnitState& u, std::uint16_t id) { return u.id < id; });
    if (it == units.end() || it->id != *unit || it->health == 0) {
        return false;
    }
    if (!session.content) {
        return true;
    }
    return std::none_of(it->auras.begin(), it->auras.end(), [&](const protocol::UnitAura& a) {
        return aura_has_control(session.content->auras, a.aura, jump_blocking_controls);
    });
}

/// Notes, predicts and keeps one frame that is sent for its tick.
void take_frame(GameSession& session, const protocol::TickInput& frame,
                net::Clock::time_point now) {
    // Only the note is limited by `jump_note_gap`; the prediction and the history below get the
    // frame with its jump flag unchanged.
    if (frame.jump && can_note_jump(session) &&
        (!session.match.last_jump_tick ||
         frame.tick >= *session.match.last_jump_tick + jump_note_gap)) {
        session.match.last_jump_tick = frame.tick;
        session.match.last_jump_time = now;
    }
    if (session.match.prediction && session.content) {
        predict_input(*session.match.prediction, session.content->auras, session.shapes,
                      move_input_of(frame));
    }
    session.match.input_history.push(frame);
}

/// The frame of tick `tick`: the early frame made for it, else a fresh one that carries the
/// pending action and jump only for the newest due tick.
protocol::TickInput make_frame(GameSession& session, std::uint64_t tick, std::uint64_t due,
                               const InputState& input) {
    // The early frame has already been sent, so it must also serve for its tick; a fresh one could
    // differ from it. An action queued since then stays pending, and run_input_clock puts it into
    // the next early frame.
    if (session.match.early_frame && session.match.early_frame->tick == tick) {
        protocol::TickInput frame = std::move(*session.match.early_frame);
        session.match.early_frame.reset();
        return frame;
    }
    protocol::TickInput frame = plain_frame(tick, input);
    if (tick == due) {
        frame.action = std::exchange(session.match.pending_action, std::nullopt);
        frame.jump = std::exchange(session.match.jump_pending, false);
    }
    return frame;
}

/// Makes an early frame for the upcoming tick when an action or a jump is pending; true when
/// one was made.
bool make_early_frame(GameSession& session, const InputState& input) {
    if (session.match.early_frame ||
        (!session.match.pending_action && !session.match.jump_pending)) {
        return false;
    }
    protocol::TickInput frame = plain_frame(session.match.next_input_tick, input);
    frame.action = std::exchange(session.match.pending_action, std::nullopt);
    frame.jump = std::exchange(session.match.jump_pending, false);
    session.match.early_frame = std::move(frame);
    return true;
}

void send_input(GameSession& session) {
    protocol::client::Input datagram;
    datagram.newest_tick = newest_snapshot_tick(session);
    // A datagram holds at most 4 frames, oldest first, and repeats recent ones so that the next
    // datagram can make up for a lost one. With 10 in the history and an early frame, entries 7, 8
    // and 9 and then the early frame go out.
    const std::size_t room = session.match.early_frame ? catch_up_ticks - 1 : catch_up_ticks;
    const std::size_t n = session.match.input_history.size();
    for (std::size_t i = n > room ? n - room : 0; i < n; ++i) {
        datagram.inputs.push_back(session.match.input_history[i]);
    }
    if (session.match.early_frame) {
        datagram.inputs.push_back(*session.match.early_frame);
    }
    send_datagram(session, datagram);
}

void run_input_clock(GameSession& session, double t_now, float dt, net::Clock::time_point now,
                     const InputState& input) {
    const ClockEstimate& clock = session.clock;
    const double server_now = (t_now + clock.clock_offset) / clock.tick_interval;
    const double lead = clock.has_rtt ? clock.srtt / 2.0 : default_lead;
    // The server's tick when a frame sent now arrives, plus the buffer. With the server at 100, a
    // round trip of 0.1 s, ticks of 0.05 s and a buffer of 2 this is 100 + 1 + 2 = 103.
    const double target =
        server_now + lead / clock.tick_interval + session.match.input_buffer.input_buffer;
    if (session.match.input_clock_valid &&
        std::abs(target - session.match.input_clock) <= clock_jump_ticks) {
        // A tenth of the gap becomes the warp: 0.3 ticks behind runs the clock 3% fast, and from
        // half a tick on the limit of 5% holds.
        const double warp =
            std::clamp(0.1 * (target - session.match.input_clock), -max_clock_warp, max_clock_warp);
        session.match.input_clock += (1.0 + warp) * static_cast<double>(dt) / clock.tick_interval;
    } else {
        session.match.input_clock = target;
    }
    session.match.input_clock_valid = true;
    session.stats.input_lead = session.match.input_clock - server_now;

    const double floored = std::floor(session.match.input_clock);
    constexpr std::uint64_t last_tick = std::numeric_limits<std::uint64_t>::max();
    // NOTE: a server tick beyond 2^64 (never sent by a sound server) saturates.
    const std::uint64_t due = !(floored > 0.0) ? 0
                              : floored >= 18446744073709551615.0
                                  ? last_tick
                                  : static_cast<std::uint64_t>(floored);
    const std::uint64_t snap_limit =
        due > last_tick - snap_back_ticks ? last_tick : due + snap_back_ticks;
    // A `next_input_tick` of 0 means none is set, and testing it first keeps the subtraction from
    // wrapping. With 100 due the limit is 130: a next tick of 131 snaps back, 130 does not.
    if (session.match.next_input_tick == 0 || session.match.next_input_tick - 1 >= snap_limit) {
        session.match.next_input_tick = due;
    }
    // No tick is due yet. A waiting action or jump goes out right away in an early frame;
    // otherwise nothing is sent.
    if (session.match.next_input_tick > due) {
        if (make_early_frame(session, input)) {
            send_input(session);
        }
        return;
    }
    // After a gap the older ticks get no frame: with 100 due and 90 next, frames start at 97.
    const std::uint64_t oldest = due >= catch_up_ticks - 1 ? due - (catch_up_ticks - 1) : 0;
    session.match.next_input_tick = std::max(session.match.next_input_tick, oldest);
    // An early frame for a skipped tick would never be picked up by make_frame and would block new
    // ones.
    if (session.match.early_frame &&
        session.match.early_frame->tick < session.match.next_input_tick) {
        session.match.early_frame.reset();
    }
    // Ends by a break because `tick <= due` would hold forever if `due` were the largest 64-bit
    // value.
    for (std::uint64_t tick = session.match.next_input_tick;; ++tick) {
        const protocol::TickInput frame = make_frame(session, tick, due, input);
        take_frame(session, frame, now);
        if (tick == due) {
            break;
        }
    }
    // Advanced first, since make_early_frame builds its frame for this tick.
    session.match.next_input_tick = due + 1;
    make_early_frame(session, input);
    send_input(session);
}

void steer_interpolation_delay(GameSession& session, double t_now) {
    // The first call gives 0 and later ones at most 1 s, so a long pause cannot move the delay by
    // more than 0.5 ticks at once. The time is stored even without a target, so waiting for one
    // does not count.
    const double step =
        session.last_delay_step ? std::clamp(t_now - *session.last_delay_step, 0.0, 1.0) : 0.0;
    session.last_delay_step = t_now;
    if (!session.match.lateness.delay_target_valid) {
        return;
    }
    const double target = session.match.lateness.delay_target;
    double& delay = session.interpolation_delay;
    // A descent starts only when the target is more than 0.5 ticks lower, then runs until it gets
    // there, so small changes do not make the delay swing. From 3.0 with no descent running, a
    // target of 2.6 changes nothing, while 2.4 is reached after 3 s.
    if (target > delay) {
        session.match.delay_descending = false;
        delay = std::min(delay + delay_rise_rate * step, target);
    } else if (target < delay - delay_fall_gap || session.match.delay_descending) {
        delay = std::max(delay - delay_fall_rate * step, target);
        session.match.delay_descending = target < delay;
    }
}

void decay_correction(GameSession& session, float dt) {
    if (!session.match.prediction) {
        return;
    }
    decay_offset(*session.match.prediction, dt);
    const sim::Vec3 o = session.match.prediction->offset;
    session.stats.visual_offset = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
}

void copy_stats(GameSession& session) {
    session.stats.rtt = session.clock.has_rtt ? std::optional(session.clock.srtt) : std::nullopt;
    session.stats.ping = session.clock.has_ping ? std::optional(session.clock.ping) : std::nullopt;
    session.stats.jitter = session.clock.rttvar;
    session.stats.input_buffer = session.match.input_buffer.input_buffer;
    session.stats.interpolation_delay = session.interpolation_delay;
}

// Held-back events are flushed first so that the closed event comes after them.
void end_with_close(GameSession& session, std::string reason, std::vector<SessionEvent>& events) {
    flush_delayed_events(session, events);
    events.push_back(SessionEvent{event_kind::closed, std::move(reason)});
}

}  // namespace

// Keeps two copies, one for the next frame and one for the next poll's recording. A second action
// queued before they are taken replaces the first.
void queue_action(GameSession& session, protocol::Action action) {
    session.recorded_action = action;
    session.match.pending_action = std::move(action);
}

std::vector<SessionEvent> poll_session(GameSession& session, net::Clock::time_point now,
                                       const InputState& input) {
    std::vector<SessionEvent> events;
    const double t_now = seconds_since_epoch(session, now);
    // Zero on the first poll and when time runs backwards, so the input clock and the fading
    // offset get no negative step.
    const double gap = session.last_poll ? std::max(t_now - *session.last_poll, 0.0) : 0.0;
    const auto dt = static_cast<float>(gap);
    session.last_poll = t_now;
    const bool stalled = gap > stall_gap;
    if (stalled) {
        session.stall_mark = t_now;
    }

    receive_messages(session, t_now, stalled, events);

    // Cleared even when nothing records, so an old action cannot enter a recording started later.
    std::optional<protocol::Action> recorded = std::exchange(session.recorded_action, std::nullopt);
    if (is_recording(session)) {
        record_input(session, input, std::move(recorded), now);
    }

    net::pump_arrivals(session.connection);
    if (const std::optional<std::string>& reason = net::close_reason(session.connection)) {
        if (is_recording(session)) {
            end_recording(*session.recorder, now);
        }
        session.unrecorded_entry.clear();
        end_with_close(session, *reason, events);
        return events;
    }

    // Counted from the later of the last message and the last stall, so the client's own pause is
    // not taken for silence of the server.
    if (session.match.world && session.silence_timeout &&
        t_now - std::max(session.last_heard, session.stall_mark) > *session.silence_timeout) {
        net::close_connection(session.connection);
        end_with_close(
            session, fmt::format("nothing from the server for {:.0f} s", *session.silence_timeout),
            events);
        return events;
    }

    const MatchState state = match_state(session);
    if (state != MatchState::NotInWorld) {
        send_ping(session, t_now);
    }
    if (state == MatchState::Watching) {
        acknowledge_watching(session);
    } else if (state == MatchState::Playing) {
        // Held until a frame takes it, so a press shorter than a tick, or one made before the
        // clock is synced, is not lost.
        session.match.jump_pending = session.match.jump_pending || input.jump;
        if (session.clock.clock_synced) {
            run_input_clock(session, t_now, dt, now, input);
        }
    }

    decay_correction(session, dt);
    steer_interpolation_delay(session, t_now);

    // Asked for after the steering, so the session passed in already holds this poll's delay.
    const std::optional<double> render_tick = render_tick_at(session, t_now);
    release_delayed_events(session, render_tick.has_value(), render_tick.value_or(0.0), t_now,
                           events);

    copy_stats(session);
    return events;
}

}  // namespace vornhall::session
