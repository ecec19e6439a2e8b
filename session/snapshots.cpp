/*
 * Turns arriving snapshot deltas into full snapshots and spreads each one through the session,
 * then answers where units stand at a given instant. A delta is built in the match's spare
 * snapshot against a baseline found in the ring, and the result goes through statistics, input
 * buffer, lateness estimate, histories and prediction before it is swapped into the ring as the
 * last step. The queries draw on two sources: the histories, sampled at the render tick, and the
 * local prediction, which takes over for the player's own unit while it is enabled. Ticks in the
 * ring rise strictly, because a snapshot no newer than the last is turned away before it changes
 * anything.
 */
#include "session/snapshots.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "protocol/snapshot_into.hpp"
#include "session/receive.hpp"

namespace vornhall::session {
namespace {

/// Pings that must have been sent before arrivals count for the delay estimate.
constexpr std::uint32_t lateness_min_pings = 8;

std::optional<DisplayState> display_of(const UnitSample& sample) {
    return DisplayState{{sample.x, sample.y}, sample.height, {sample.facing_x, sample.facing_y}};
}

// Both histories get an entry under the same tick, even when a list is empty. A null from
// `begin_history_entry` skips that history alone.
void record_histories(GameSession& session, const protocol::Snapshot& snapshot) {
    if (std::vector<HistoryUnit>* units =
            begin_history_entry(session.match.unit_history, snapshot.tick)) {
        for (const protocol::UnitState& unit : snapshot.units) {
            units->push_back(
                {unit.id, sample_from_wire(unit.position.x, unit.position.y, unit.height,
                                           unit.facing.x, unit.facing.y)});
        }
    }
    if (std::vector<HistoryUnit>* crowd =
            begin_history_entry(session.match.crowd_history, snapshot.tick)) {
        // Crowd members carry no height on the wire, so their samples are recorded at height 0.
        for (const protocol::CrowdMember& member : snapshot.crowd) {
            crowd->push_back({member.id, sample_from_wire(member.x, member.y, 0, member.facing.x,
                                                          member.facing.y)});
        }
    }
}

/// `take_snapshot` of a snapshot that is swapped into the ring: `snapshot` is left holding
/// the storage of the one the ring dropped (or an empty one), for the next build.
bool keep_snapshot(GameSession& session, protocol::Snapshot& snapshot, std::size_t bytes,
                   double t_now, std::optional<double> arrival) {
    // Read before the swap at the end, while the ring's back is still the previous snapshot.
    std::optional<std::uint64_t> newest;
    if (const protocol::Snapshot* kept = newest_snapshot(session)) {
        newest = kept->tick;
    }
    // An equal tick counts as old, so a duplicate changes no statistic and feeds no estimate. This
    // also keeps the subtraction below from wrapping.
    if (newest && *newest >= snapshot.tick) {
        return false;
    }
    SessionStats& stats = session.stats;
    stats.snapshots += 1;
    stats.snapshot_bytes += bytes;
    // Ticks skipped between two kept snapshots: after tick 10, tick 13 adds 13 - 10 - 1 = 2. The
    // first snapshot of a match has no predecessor and adds none.
    if (newest) {
        stats.snapshots_missed += snapshot.tick - *newest - 1;
    }
    // Needs both the own-unit record and at least one clock sample. The fill-in count replaces
    // `input_misses` rather than adding to it.
    if (snapshot.own && !session.clock.samples.empty()) {
        stats.input_misses = snapshot.own->fill_ins;
        adapt_input_buffer(session.match.input_buffer, session.clock, snapshot.own->fill_ins, t_now,
                           session.stall_mark);
        stats.input_buffer = session.match.input_buffer.input_buffer;
    }
    const bool counts = !session.clock.samples.empty() && arrival.has_value() &&
                        session.match.pings_sent >= lateness_min_pings;
    // The offset moves the arrival from session time to server time, and the division makes ticks
    // of it: arrival 10.0 s, offset 2.0 s and an interval of 1/30 s give tick 360. The 0.0 is a
    // filler for when `counts` is false.
    const double arrival_tick =
        counts ? (*arrival + session.clock.clock_offset) / session.clock.tick_interval : 0.0;
    add_lateness_sample(session.match.lateness, snapshot.tick, counts, arrival_tick);
    // The histories come before the prediction, so a display state interpolated during the
    // reconciliation can already draw on this snapshot.
    record_histories(session, snapshot);
    reconcile_prediction(session, snapshot);
    // Last, because the steps above still read `snapshot`, which holds the dropped slot's contents
    // afterwards. Until here `newest_snapshot` still returns the previous one.
    std::swap(session.match.snapshots.push_slot(), snapshot);
    return true;
}

/// `prediction_view` into `view`, whose aura list keeps its storage.
void fill_prediction_view(const protocol::Snapshot& snapshot, std::uint16_t unit,
                          SnapshotView& view) {
    // The list is moved out around the reset, so every other field returns to its default and
    // nothing of the last snapshot lingers, while the list's capacity survives.
    std::vector<UnitAura> auras = std::move(view.auras);
    auras.clear();
    view = SnapshotView{};
    view.auras = std::move(auras);
    if (const protocol::UnitState* facts = protocol::find_snapshot_unit(snapshot, unit)) {
        view.lists_unit = true;
        view.health = facts->health;
        view.auras.reserve(facts->auras.size());
        for (const protocol::UnitAura& aura : facts->auras) {
            view.auras.push_back(UnitAura{aura.start, aura.end, aura.aura, aura.stacks});
        }
    }
    // An own-unit record for some other unit is passed over, leaving `view.player` at its default.
    if (snapshot.own && snapshot.own->unit == unit) {
        view.player = player_record_view(*snapshot.own);
    }
    const protocol::Gates gates = protocol::gates_of(snapshot.phase);
    view.gates_flag = gates.is_open;
    view.gates_tick = gates.opens_at;
}

}  // namespace

PlayerRecordView player_record_view(const protocol::OwnState& own) {
    PlayerRecordView view;
    view.acked_input = own.last_input;
    view.state.position = {own.position[0], own.position[1]};
    view.state.facing = {own.facing[0], own.facing[1]};
    view.state.height = own.height;
    view.state.air = static_cast<std::uint8_t>(protocol::own_air_state(own));
    // Without an airborne part the arc keeps its default; the air state above is set either way.
    if (own.airborne) {
        view.state.arc = ServerArc{own.airborne->arc_tick,
                                   {own.airborne->velocity[0], own.airborne->velocity[1]},
                                   own.airborne->arc_base,
                                   own.airborne->arc_ticks};
    }
    view.prediction_off = own.prediction_off;
    return view;
}

SnapshotView prediction_view(const protocol::Snapshot& snapshot, std::uint16_t unit) {
    SnapshotView view;
    fill_prediction_view(snapshot, unit, view);
    return view;
}

void apply_snapshot(GameSession& session, const protocol::SnapshotDelta& delta, std::size_t bytes,
                    double t_now, std::optional<double> arrival) {
    // Checked before building, to spare the work on a late or repeated delta; such a delta is not
    // counted as a failure.
    if (const protocol::Snapshot* newest = newest_snapshot(session);
        newest != nullptr && newest->tick >= delta.tick) {
        return;
    }
    // Stays null both when the delta names no baseline and when the named tick has left the ring;
    // the build below is handed the delta as well and decides whether that fails.
    const protocol::Snapshot* baseline = nullptr;
    if (delta.baseline) {
        for (std::size_t i = 0; i < session.match.snapshots.size(); ++i) {
            if (session.match.snapshots[i].tick == *delta.baseline) {
                baseline = &session.match.snapshots[i];
                break;
            }
        }
    }
    // The spare lies outside the ring, so writing it cannot overwrite the baseline being read.
    // After a failed build its contents mean nothing and the ring is unchanged.
    protocol::Snapshot& built = session.match.spare_snapshot;
    if (!protocol::apply_snapshot_delta_into(delta, baseline, built)) {
        session.stats.delta_failures += 1;
        return;
    }
    keep_snapshot(session, built, bytes, t_now, arrival);
}

// Taken by value because the swap into the ring empties the argument of its contents; the caller's
// own snapshot stays as it was.
bool take_snapshot(GameSession& session, protocol::Snapshot snapshot, std::size_t bytes,
                   double t_now, std::optional<double> arrival) {
    return keep_snapshot(session, snapshot, bytes, t_now, arrival);
}

void reconcile_prediction(GameSession& session, const protocol::Snapshot& snapshot) {
    const net::Clock::time_point now = session.clock_override.value_or(net::Clock::now());
    // Must be read before the prediction is corrected. The same `now` serves both readings, so the
    // difference between them comes from the switch and not from time passing.
    const std::optional<DisplayState> before = raw_local_state(session, now);
    if (!session.match.prediction || !session.content) {
        return;
    }
    Prediction& prediction = *session.match.prediction;
    const bool was_disabled = prediction.disabled;
    fill_prediction_view(snapshot, prediction.unit_id, session.match.snapshot_view);
    reconcile_with_snapshot(prediction, session.content->auras, session.shapes,
                            session.match.snapshot_view);
    session.stats.last_correction = prediction.last_correction;
    session.stats.corrections = prediction.corrections;
    // Ordinary corrections end here; only a change of `disabled`, in either direction, swaps the
    // source of the drawn position and needs the blend.
    if (prediction.disabled == was_disabled) {
        return;
    }
    const std::optional<DisplayState> after = raw_local_state(session, now);
    if (before && after) {
        start_visual_blend(session.blend, *before, *after, seconds_since_epoch(session, now));
    }
}

std::optional<DisplayState> raw_local_state(const GameSession& session,
                                            net::Clock::time_point now) {
    if (match_state(session) != MatchState::Playing || !session.match.prediction) {
        return std::nullopt;
    }
    const Prediction& prediction = *session.match.prediction;
    // When the history yields no sample, the disabled prediction's own display state is used
    // instead.
    if (prediction.disabled) {
        if (const std::optional<UnitSample> sample =
                interpolated_unit_state(session, prediction.unit_id, now)) {
            return display_of(*sample);
        }
    }
    // How far the input clock has run past tick `next_input_tick - 1`: a clock of 100.4 with next
    // tick 101 gives 0.4. Converting before subtracting keeps a next tick of 0 from wrapping.
    // Without a valid clock the fraction stays 1.
    double fraction = 1.0;
    if (session.match.input_clock_valid) {
        fraction =
            session.match.input_clock - (static_cast<double>(session.match.next_input_tick) - 1.0);
        // Under an override the time since the last poll is added in ticks: 0.01 s at 1/30 s a
        // tick adds 0.3. An override earlier than the last poll adds nothing.
        if (session.clock_override && session.last_poll) {
            const double ahead =
                seconds_since_epoch(session, *session.clock_override) - *session.last_poll;
            fraction += std::max(ahead / session.clock.tick_interval, 0.0);
        }
    }
    return prediction_display(prediction, fraction);
}

std::optional<std::pair<DisplayState, std::uint16_t>> local_unit_state(const GameSession& session,
                                                                       net::Clock::time_point now) {
    const net::Clock::time_point at = session.clock_override.value_or(now);
    std::optional<DisplayState> state = raw_local_state(session, at);
    if (!state) {
        return std::nullopt;
    }
    const sim::Vec3 blend = visual_blend_offset(session.blend, seconds_since_epoch(session, at));
    state->position = {state->position.x + blend.x, state->position.y + blend.y};
    state->height += blend.z;
    // A state is returned only when a prediction exists, so the dereference needs no check of its
    // own.
    return std::pair{*state, session.match.prediction->unit_id};
}

std::optional<UnitSample> interpolated_unit_state(const GameSession& session, std::uint16_t unit,
                                                  net::Clock::time_point now) {
    const std::optional<double> tick = render_tick_at(session, seconds_since_epoch(session, now));
    if (!tick) {
        return std::nullopt;
    }
    return sample_unit_at_tick(session.match.unit_history, unit, *tick);
}

std::optional<sim::Vec3> unit_position_at_render(const GameSession& session, std::uint16_t unit,
                                                 net::Clock::time_point now) {
    const std::optional<UnitSample> sample = interpolated_unit_state(session, unit, now);
    if (!sample) {
        return std::nullopt;
    }
    return sim::Vec3{sample->x, sample->y, sample->height};
}

std::optional<std::pair<protocol::CrowdMember, UnitSample>> crowd_member_at_render(
    const GameSession& session, std::uint16_t member, net::Clock::time_point now) {
    const protocol::Snapshot* newest = newest_snapshot(session);
    if (newest == nullptr) {
        return std::nullopt;
    }
    // The binary search relies on the crowd being sorted by id. A member gone from the newest
    // snapshot yields none even if the history still holds it.
    const auto& crowd = newest->crowd;
    const auto it = std::lower_bound(
        crowd.begin(), crowd.end(), member,
        [](const protocol::CrowdMember& m, std::uint16_t id) { return m.id < id; });
    if (it == crowd.end() || it->id != member) {
        return std::nullopt;
    }
    const std::optional<double> tick = render_tick_at(session, seconds_since_epoch(session, now));
    if (!tick) {
        return std::nullopt;
    }
    const std::optional<UnitSample> sample =
        sample_unit_at_tick(session.match.crowd_history, member, *tick);
    if (!sample) {
        return std::nullopt;
    }
    return std::pair{*it, *sample};
}

bool unit_is_moving(const GameSession& session, std::uint16_t unit) {
    // A disabled prediction, or a unit that is not the local one, falls through to the snapshot
    // comparison.
    if (session.match.prediction && !session.match.prediction->disabled &&
        session.match.prediction->unit_id == unit && local_unit_id(session) == unit) {
        const Prediction& prediction = *session.match.prediction;
        return prediction.previous && prediction.current &&
               prediction.previous->position != prediction.current->position;
    }
    const Ring<protocol::Snapshot>& ring = session.match.snapshots;
    if (ring.size() < 2) {
        return false;
    }
    // These are the last two kept snapshots, however many ticks apart. Height is not compared, so
    // a jump on the spot does not count as moving.
    const protocol::UnitState* newest = protocol::find_snapshot_unit(ring[ring.size() - 1], unit);
    const protocol::UnitState* before = protocol::find_snapshot_unit(ring[ring.size() - 2], unit);
    if (newest == nullptr || before == nullptr) {
        return false;
    }
    return newest->position.x != before->position.x || newest->position.y != before->position.y;
}

}  // namespace vornhall::session
