#pragma once
// The receive loop: every frame the connection has taken in is decoded, and every server
// message kind does its part to the session (world entry and exit, rosters, tick events,
// pongs feeding the clock). What the rest of the client must hear comes back as
// `SessionEvent`s, in the order the messages arrived.

#include <cstdint>
#include <optional>
#include <vector>

#include "session/session.hpp"

namespace vornhall::session {

/// Drains the connection: decodes each frame due by `t_now` and handles it. `stalled` says
/// the frame gap exceeded 0.1 s, which keeps pongs out of the clock estimate.
void receive_messages(GameSession& session, double t_now, bool stalled,
                      std::vector<SessionEvent>& events);

/// Leaves the world and forgets everything of it (also used by the leave request).
void reset_match_state(GameSession& session);

/// (Re)starts the local unit's prediction from the match roster when the unit, its radius or
/// its speed changed.
void restart_prediction(GameSession& session);

/// Hands up every queued tick-events message, oldest first.
void flush_delayed_events(GameSession& session, std::vector<SessionEvent>& events);

/// Hands up queued tick-events messages whose time has come: all of them while the switch
/// is off; else from the oldest, up to the first that is still ahead of the render tick and
/// has waited less than 0.5 s.
void release_delayed_events(GameSession& session, bool synced, double render_tick, double t_now,
                            std::vector<SessionEvent>& events);

/// Whether a tick event names a unit (in the unit fields of its kind).
[[nodiscard]] bool tick_event_names_unit(const protocol::SimEvent& event, std::uint16_t unit);

/// The clock-synced flag and the estimated server tick at session time `t`.
[[nodiscard]] std::pair<bool, double> server_tick_at(const GameSession& session, double t);

/// The render tick at session time `t` (server tick minus the interpolation delay), or none
/// while the clock is not synced.
[[nodiscard]] std::optional<double> render_tick_at(const GameSession& session, double t);

/// The clock-synced flag and the estimated server tick at an instant.
[[nodiscard]] std::pair<bool, double> server_tick_now(const GameSession& session,
                                                      net::Clock::time_point now);

/// The render tick at an instant, or none while the clock is not synced.
[[nodiscard]] std::optional<double> render_tick_now(const GameSession& session,
                                                    net::Clock::time_point now);

}  // namespace vornhall::session
