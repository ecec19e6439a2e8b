/*
 * Steps the player's own unit ahead of the server and pulls it back when the two disagree. Live
 * input and replay both go through apply_input, so a replayed frame meets the same rules as a new
 * one. predict_input moves `current` on by one frame and queues that frame;
 * reconcile_with_snapshot trims the queue, rebuilds `current` from the server's record and adds
 * the shift to `offset`, which decay_offset shrinks with time. Auras and gate data come from the
 * last snapshot used, so they must be stored before the replay starts.
 */
#include "session/prediction.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "protocol/snapshot.hpp"

namespace vornhall::session {
namespace {

/// Controls that lock movement, turning and jumping.
constexpr std::array<ControlKind, 3> locking_controls = {
    ControlKind::Stun, ControlKind::Incapacitate, ControlKind::Disorient};
/// Controls under which the server alone moves the unit.
constexpr std::array<ControlKind, 2> unpredictable_controls = {ControlKind::Fear,
                                                               ControlKind::Horror};
/// Ticks from a jump to its apex.
constexpr std::uint64_t jump_apex_ticks = 9;
/// Time constant of the offset's decay, seconds.
constexpr float offset_decay_time = 0.1f;
/// Below this length the offset is gone.
constexpr float offset_floor = 0.0001f;

float length3(sim::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

std::expected<Prediction, std::string> make_prediction(std::uint16_t unit_id, float radius,
                                                       float speed) {
    // The radius is the one input that can be refused. The result has no `current` yet, so
    // predict_input merely queues frames until a snapshot supplies a state.
    if (std::expected<void, std::string> checked = sim::check_unit_radius(radius); !checked) {
        return std::unexpected(checked.error());
    }
    Prediction prediction;
    prediction.unit_id = unit_id;
    prediction.radius = radius;
    prediction.speed = speed;
    return prediction;
}

// Flags are collected over the whole list before a rule is chosen, so the order of the modifiers
// has no effect. Speeds and slows do not stack: base 7 with Speed 0.3 and 0.4 and Slow 0.5 gives 7
// * 1.4 * 0.5 = 4.9.
MoveRules movement_rules(std::span<const Modifier> active, float base_speed) {
    if (active.empty()) {
        return {sim::MoveControl::Free, base_speed};
    }
    bool is_locked = false;
    bool is_rooted = false;
    bool is_immune_to_slows = false;
    float speed_up = 0.0f;
    float slow = 0.0f;
    for (const Modifier& m : active) {
        if (const auto* control = std::get_if<modifier::Control>(&m)) {
            const ControlKind kind = control->kind;
            is_locked = is_locked || std::find(locking_controls.begin(), locking_controls.end(),
                                               kind) != locking_controls.end();
            is_rooted = is_rooted || kind == ControlKind::Root;
        } else if (const auto* boost = std::get_if<modifier::Speed>(&m)) {
            speed_up = std::max(speed_up, boost->value);
        } else if (const auto* slowed = std::get_if<modifier::Slow>(&m)) {
            slow = std::max(slow, slowed->value);
        } else if (std::holds_alternative<modifier::ImmuneSlow>(m)) {
            is_immune_to_slows = true;
        }
    }
    // Lock is tested before root, so a unit that is both stunned and rooted loses turning too.
    if (is_locked) {
        return {sim::MoveControl::Locked, base_speed};
    }
    if (is_rooted) {
        return {sim::MoveControl::Turn, base_speed};
    }
    const float kept = is_immune_to_slows ? 1.0f : 1.0f - slow;
    return {sim::MoveControl::Free, base_speed * (1.0f + speed_up) * kept};
}

sim::Vec2 frame_move(const MoveInput& frame) {
    sim::Vec2 m{static_cast<float>(frame.move_x) / 127.0f,
                static_cast<float>(frame.move_y) / 127.0f};
    // Bytes (127, 127) give (1, 1) with squared length 2 and are scaled to about (0.71, 0.71), so
    // a diagonal is no faster than a straight move. Shorter vectors keep their length.
    if (sim::length_squared(m) > 1.0f) {
        m = m / sim::length(m);
    }
    return m;
}

std::optional<sim::Vec2> frame_facing(const MoveInput& frame) {
    if (!frame.facing) {
        return std::nullopt;
    }
    const sim::Vec2 aim{static_cast<float>(frame.facing->x) / 127.0f,
                        static_cast<float>(frame.facing->y) / 127.0f};
    const float inverse = 1.0f / sim::length(aim);
    // An aim of (0, 0) has length 0 and an infinite inverse, which is not normal, so the frame
    // counts as having no facing instead of producing NaN.
    if (!std::isnormal(inverse)) {
        return std::nullopt;
    }
    return aim * inverse;
}

// The order matters: a jump sets the air state first, the horizontal step then runs with it, and
// the vertical step comes last because it needs the distance walked.
void apply_input(Prediction& prediction, const AuraModifierTable& table,
                 const sim::ZizorShapes& shapes, sim::MoveState& state, const MoveInput& frame) {
    const sim::Vec2 move = frame_move(frame);
    const std::optional<sim::Vec2> facing = frame_facing(frame);
    // Modifiers are taken at the frame's own tick rather than at the present, so a replayed frame
    // is judged by its own time. The scratch list is refilled here and read on the next line.
    active_modifiers(prediction.auras, table, frame.tick, prediction.scratch);
    const MoveRules rules = movement_rules(prediction.scratch, prediction.speed);
    // A jump needs ground contact and a unit that is not locked. A jump on tick 100 gets its apex
    // at tick 109.
    if (frame.jump && state.air == sim::Air::Grounded &&
        rules.control != sim::MoveControl::Locked) {
        // NOTE: the jump keeps the aura-modified speed; a rooted unit jumps straight up.
        state.arc_tick = frame.tick + jump_apex_ticks;
        state.air_velocity =
            rules.control == sim::MoveControl::Free ? move * rules.speed : sim::Vec2{};
        state.arc_base = state.height;
        state.arc_ticks = sim::default_arc_ticks;
        // A jump without horizontal velocity, from standing or while rooted, counts as still.
        state.air =
            sim::is_zero(state.air_velocity) ? sim::Air::AirborneStill : sim::Air::AirborneMoving;
    }
    // Comparing with the frame's tick lets a replay cross the opening: with gates_tick 500, frame
    // 499 meets closed gates and frame 500 open ones.
    const bool gates_open = prediction.gates_flag || frame.tick >= prediction.gates_tick;
    const sim::Vec2 walked =
        sim::step_movement(state, shapes, gates_open, rules.control, rules.speed, {move, facing});
    const sim::Vec2 flush = sim::ride_flush(state, shapes, gates_open);
    // NOTE: the part of the walk that works against the flush is not carried into a fall.
    const float against = std::min(sim::dot(walked, flush), 0.0f);
    // With walked (0.2, 0.1) and flush (-1, 0) the dot product is -0.2, so (0.2, 0) is taken away
    // and (0, 0.1) is carried. A walk along the flush has a dot product above 0, is clamped to 0
    // and stays whole.
    const sim::Vec2 carry = walked - flush * against;
    sim::vertical_step(state, shapes, frame.tick, carry);
}

void predict_input(Prediction& prediction, const AuraModifierTable& table,
                   const sim::ZizorShapes& shapes, const MoveInput& frame) {
    // Checked before the state is touched, so a repeated tick cannot move the unit twice or break
    // the queue's order.
    if (!prediction.pending.empty() && frame.tick <= prediction.pending.back().tick) {
        return;
    }
    if (prediction.current) {
        prediction.previous = prediction.current;
        if (!prediction.disabled) {
            apply_input(prediction, table, shapes, *prediction.current, frame);
        }
    }
    // Queued even when the frame was not applied, so a later reconciliation can still replay it.
    prediction.pending.push(frame);
}

sim::MoveState server_state(const ServerMoveState& server, float radius) {
    sim::MoveState state;
    state.position = server.position;
    state.facing = server.facing;
    state.height = server.height;
    state.radius = radius;
    state.air = sim::Air::Grounded;
    using protocol::AirState;
    const auto air = static_cast<AirState>(server.air);
    if ((air == AirState::AirborneMoving || air == AirState::AirborneStill) && server.arc) {
        state.air =
            air == AirState::AirborneMoving ? sim::Air::AirborneMoving : sim::Air::AirborneStill;
        state.arc_tick = server.arc->arc_tick;
        state.air_velocity = server.arc->air_velocity;
        state.arc_base = server.arc->arc_base;
        state.arc_ticks = server.arc->arc_ticks;
    }
    return state;
}

void reconcile_with_snapshot(Prediction& prediction, const AuraModifierTable& table,
                             const sim::ZizorShapes& shapes, const SnapshotView& snapshot) {
    // An acknowledgement that is present but holds no tick passes this test; a record without one
    // leaves the prediction as it is.
    if (!snapshot.lists_unit || !snapshot.player || !snapshot.player->acked_input) {
        return;
    }
    const PlayerRecordView& player = *snapshot.player;
    const std::uint64_t acked = player.acked_input->value_or(0);
    // With ticks 10, 11 and 12 pending and 11 acknowledged, 12 alone remains to be replayed.
    while (!prediction.pending.empty() && prediction.pending.front().tick <= acked) {
        prediction.pending.pop_front();
    }
    prediction.auras = snapshot.auras;
    const bool is_feared = std::any_of(
        prediction.auras.begin(), prediction.auras.end(),
        [&](const UnitAura& a) { return aura_has_control(table, a.aura, unpredictable_controls); });
    prediction.disabled = is_feared || player.prediction_off || snapshot.health == 0;
    prediction.gates_flag = snapshot.gates_flag;
    prediction.gates_tick = snapshot.gates_tick;
    const sim::MoveState server = server_state(player.state, prediction.radius);
    // The server's state is shown as it stands, with no correction counted or smoothed.
    // Unacknowledged frames stay queued for the time when prediction resumes.
    if (prediction.disabled) {
        prediction.current = server;
        prediction.previous = server;
        prediction.offset = {};
        prediction.last_correction = 0.0f;
        return;
    }
    sim::MoveState replayed = server;
    // Trails the replay by one frame. With nothing pending, `previous` and `current` both equal
    // the server's state.
    sim::MoveState before_last = server;
    for (std::size_t i = 0; i < prediction.pending.size(); ++i) {
        before_last = replayed;
        apply_input(prediction, table, shapes, replayed, prediction.pending[i]);
    }
    prediction.previous = before_last;
    sim::Vec3 correction;
    // Old minus new: going from x 5.0 to 4.7 gives +0.3, so the new state plus the offset is still
    // where the unit stood. The first snapshot has no old state and gives zero.
    if (prediction.current) {
        correction = {prediction.current->position.x - replayed.position.x,
                      prediction.current->position.y - replayed.position.y,
                      prediction.current->height - replayed.height};
    }
    prediction.last_correction = length3(correction);
    if (prediction.last_correction > correction_threshold) {
        ++prediction.corrections;
    }
    prediction.offset = {prediction.offset.x + correction.x, prediction.offset.y + correction.y,
                         prediction.offset.z + correction.z};
    // The sum is tested, not the single correction: 1.5 left over plus 0.8 in the same direction
    // makes 2.3, which is dropped.
    if (length3(prediction.offset) > offset_snap) {
        prediction.offset = {};
    }
    prediction.current = replayed;
}

void decay_offset(Prediction& prediction, float dt) {
    // The exponential makes the fade independent of frame rate: two frames of 0.05 s keep 0.607 *
    // 0.607 = 0.368, the same as one of 0.1 s.
    const float keep = std::exp(-dt / offset_decay_time);
    prediction.offset = {prediction.offset.x * keep, prediction.offset.y * keep,
                         prediction.offset.z * keep};
    // The decay alone would approach zero without a clear end, so a tiny remainder is cut off.
    if (length3(prediction.offset) < offset_floor) {
        prediction.offset = {};
    }
}

}  // namespace vornhall::session
