#pragma once
// What the session takes from each applied snapshot, and the work it does with it: the
// statistics, the input buffer, the interpolation-delay estimate, the unit and crowd
// histories and the local prediction. `SnapshotFacts` is read from a full snapshot (the
// result of applying a delta to its baseline); this file also reads the wire's own-unit
// state and match phase into what the prediction needs.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/sim_types.hpp"
#include "protocol/snapshot_delta.hpp"
#include "session/prediction.hpp"
#include "session/session.hpp"
#include "session/snapshot_types.hpp"

namespace vornhall::session {

/// The gates from the match phase: closed until its tick while preparing, open from its tick
/// once open, open when over; closed for ever without a phase.
[[nodiscard]] std::pair<bool, std::uint64_t> gates_from_phase(
    const std::optional<protocol::MatchPhase>& phase);

/// The prediction's view of the own-unit record: the acknowledgement, the movement state
/// (airborne with its arc when the record has one; its flag set means the unit may still
/// steer once) and the switch that turns the prediction off.
[[nodiscard]] PlayerRecordView player_record_view(const protocol::OwnState& own);

/// What a snapshot says to the local unit's prediction.
[[nodiscard]] SnapshotView prediction_view(const SnapshotFacts& snapshot, std::uint16_t unit);

/// The unit with that id (binary search), or none.
[[nodiscard]] const UnitFacts* find_unit_facts(const SnapshotFacts& snapshot, std::uint16_t id);

/// Takes one applied snapshot: ignored when not newer than the newest taken; otherwise counts
/// it (`bytes` of datagram), adapts the input buffer, feeds the lateness estimate (`arrival`
/// is its arrival time, when known), records the unit and crowd histories and corrects the
/// prediction. Returns whether it was taken.
bool take_snapshot(GameSession& session, const SnapshotFacts& snapshot, std::size_t bytes,
                   double t_now, std::optional<double> arrival);

/// Hands the snapshot to the prediction and, when the prediction was switched off or on by
/// it, starts the short visual blend from the old drawn position to the new one.
void reconcile_prediction(GameSession& session, const SnapshotFacts& snapshot);

/// The local unit as drawn (the prediction's display state, or the server's interpolated
/// state while the prediction is off), without the visual blend; none unless playing with a
/// prediction.
[[nodiscard]] std::optional<DisplayState> raw_local_state(const GameSession& session,
                                                          net::Clock::time_point now);

/// The local unit as drawn, with the visual blend, and its id.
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

/// Whether a unit is moving: for the local unit under a running prediction, whether its last
/// two predicted tick positions differ; for any other unit, whether its ground position
/// differs between the two newest snapshots that both list it.
[[nodiscard]] bool unit_is_moving(const GameSession& session, std::uint16_t unit);

}  // namespace vornhall::session
