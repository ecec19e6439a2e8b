#pragma once
// The per-frame poll: runs the receive loop, keeps the connection alive with pings, closes it
// after a silence, runs the input clock that decides which game ticks need input, sends the
// per-tick input datagram, lets the correction offset decay, steers the interpolation delay
// toward its target and hands back the frame's events. Main thread only; never waits.

#include <cstdint>
#include <optional>
#include <vector>

#include "net/message.hpp"
#include "protocol/sim_types.hpp"
#include "session/session.hpp"
#include "sim/vec2.hpp"

namespace vornhall::session {

/// The player's input handed to every poll.
struct InputState {
    /// Where the player aims, when the player steers the facing.
    std::optional<sim::Vec2> aim;
    /// The player's current target.
    std::optional<std::uint16_t> target;
    /// Move direction (length up to 1).
    sim::Vec2 move;
    /// The jump key was pressed.
    bool jump = false;
};

/// Ping interval while fewer than 8 pings were sent, seconds.
inline constexpr double fast_ping_interval = 0.25;
/// Ping interval afterwards, seconds.
inline constexpr double ping_interval = 1.0;
/// Pings sent at the fast interval.
inline constexpr std::uint32_t fast_pings = 8;
/// A frame gap over this is a stall, seconds.
inline constexpr double stall_gap = 0.1;
/// Ticks between two jumps that are both noted.
inline constexpr std::uint64_t jump_note_gap = 18;

/// Queues the player's action for the next input frame (and the recording's copy of it).
void queue_action(GameSession& session, protocol::Action action);

/// Drives the session for one frame at `now` with the player's input; returns the frame's
/// events in the order they arose. Once the connection is closed every poll returns only a
/// closed event (kind 31) with the close reason.
[[nodiscard]] std::vector<SessionEvent> poll_session(GameSession& session,
                                                     net::Clock::time_point now,
                                                     const InputState& input);

}  // namespace vornhall::session
