#pragma once
// The session's snapshots: each arriving delta is applied to its baseline from the ring of
// the newest 64, and each applied snapshot is counted, adapts the input buffer, feeds the
// interpolation-delay estimate, is recorded in the unit and crowd histories and corrects the
// local prediction. Also the read-only queries of where units stand at the render tick.
//
// Sections: Applying -- Prediction readings -- Queries

#include <cstdint>
#include <optional>
#include <utility>

#include "protocol/snapshot.hpp"
#include "protocol/snapshot_delta.hpp"
#include "session/display.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"

namespace vornhall::session {

// --- Applying ---

/// Applies one arriving snapshot delta (`bytes` long; `arrival` is its arrival time when
/// known): ignored when not newer than the newest kept; counted in `delta_failures` and
/// dropped when its baseline is not kept or it does not fit it; else taken and kept. The
/// delta is only read, and the snapshot is built in the storage of the one the ring drops,
/// so nothing is allocated while the world's shape holds still.
void apply_snapshot(GameSession& session, const protocol::SnapshotDelta& delta, std::size_t bytes,
                    double t_now, std::optional<double> arrival);

/// Takes one full snapshot: ignored (false) when not newer than the newest kept; otherwise
/// counts it, adapts the input buffer, feeds the lateness estimate, records the histories,
/// corrects the prediction and keeps it in the ring.
bool take_snapshot(GameSession& session, protocol::Snapshot snapshot, std::size_t bytes,
                   double t_now, std::optional<double> arrival);

/// Hands the snapshot to the prediction and, when the prediction was switched off or on by
/// it, starts the short visual blend from the old drawn position to the new one.
void reconcile_prediction(GameSession& session, const protocol::Snapshot& snapshot);

// --- Prediction readings ---

/// The prediction's view of the own-unit record: the acknowledgement, the movement state and
/// the switch that turns the prediction off.
[[nodiscard]] PlayerRecordView player_record_view(const protocol::OwnState& own);

/// What a snapshot says to the prediction of `unit`.
[[nodiscard]] SnapshotView prediction_view(const protocol::Snapshot& snapshot, std::uint16_t unit);

// --- Queries ---

/// The local unit as drawn (the prediction's display state, or the server's interpolated
/// state while the prediction is off), without the visual blend; none unless playing with a
/// prediction.
[[nodiscard]] std::optional<DisplayState> raw_local_state(const GameSession& session,
                                                          net::Clock::time_point now);

/// The local unit as drawn, with the visual blend, and its id (the clock override, when
/// set, stands in for `now`).
[[nodiscard]] std::optional<std::pair<DisplayState, std::uint16_t>> local_unit_state(
    const GameSession& session, net::Clock::time_point now);

/// A unit's interpolated state at the render tick of `now`; none while the clock is not
/// synced or the history lacks the unit.
[[nodiscard]] std::optional<UnitSample> interpolated_unit_state(const GameSession& session,
                                                                std::uint16_t unit,
                                                                net::Clock::time_point now);

/// A unit's interpolated position (x, y, height) at the render tick of `now`.
[[nodiscard]] std::optional<sim::Vec3> unit_position_at_render(const GameSession& session,
                                                               std::uint16_t unit,
                                                               net::Clock::time_point now);

/// A crowd member's record in the newest snapshot with its interpolated state at the render
/// tick; none when the newest snapshot does not list it or the clock is not synced.
[[nodiscard]] std::optional<std::pair<protocol::CrowdMember, UnitSample>> crowd_member_at_render(
    const GameSession& session, std::uint16_t member, net::Clock::time_point now);

/// Whether a unit is moving: for the local unit under a running prediction, whether its last
/// two predicted tick positions differ; for any other unit, whether its ground position
/// differs between the two newest snapshots, when both list it.
[[nodiscard]] bool unit_is_moving(const GameSession& session, std::uint16_t unit);

}  // namespace vornhall::session
