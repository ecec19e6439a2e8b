#pragma once
// Local movement prediction: the session runs the movement step for the player's own unit
// on every input frame it sends, keeps the frames the server has not acknowledged, and on
// every snapshot restarts from the server's state and replays them. The difference between
// the old and the new prediction becomes a visual offset that decays instead of a jump.
//
// Sections: Inputs -- Prediction -- Movement rules -- Operations

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "session/auras.hpp"
#include "session/ring.hpp"
#include "sim/geometry.hpp"
#include "sim/movement.hpp"

namespace vornhall::session {

// --- Inputs ---

/// Input frames kept until the server acknowledges them.
inline constexpr std::size_t pending_capacity = 128;
/// A correction longer than this counts in `corrections`.
inline constexpr float correction_threshold = 0.001f;
/// A visual offset longer than this is dropped: the unit visibly snaps.
inline constexpr float offset_snap = 2.0f;

/// A direction as two signed bytes, each component times 127.
struct Aim {
    std::int8_t x = 0;
    std::int8_t y = 0;
};

/// What one input frame says about movement (the fields of the wire's tick input that the
/// prediction reads).
struct MoveInput {
    /// The input's tick.
    std::uint64_t tick = 0;
    /// Move vector times 127.
    std::int8_t move_x = 0;
    std::int8_t move_y = 0;
    /// The facing the player aims at, when the player steers it.
    std::optional<Aim> facing;
    /// Whether a jump was pressed.
    bool jump = false;
};

/// The air arc of an airborne server state.
struct ServerArc {
    std::uint64_t arc_tick = 0;
    sim::Vec2 air_velocity;
    float arc_base = 0.0f;
    std::uint32_t arc_ticks = sim::default_arc_ticks;
};

/// The local unit's movement state as the server's record for this client gives it.
struct ServerMoveState {
    sim::Vec2 position;
    sim::Vec2 facing;
    float height = 0.0f;
    /// 0 or 1 airborne (moving, still), 2 grounded; any other value, or an airborne state
    /// without its arc, counts as grounded.
    std::uint8_t air = 2;
    /// Present while airborne.
    std::optional<ServerArc> arc;
};

/// This client's record in a snapshot, as far as the prediction reads it.
struct PlayerRecordView {
    /// The input acknowledgement: absent when the record carries none; present with the last
    /// applied input tick, or with none when no input was applied yet.
    std::optional<std::optional<std::uint64_t>> acked_input;
    /// The local unit's movement state.
    ServerMoveState state;
    /// The server turned the local prediction off.
    bool prediction_off = false;
};

/// What one snapshot says to the prediction.
struct SnapshotView {
    /// Whether the snapshot lists the local unit.
    bool lists_unit = false;
    /// The local unit's auras.
    std::vector<UnitAura> auras;
    /// The local unit's health (0 when down).
    std::uint16_t health = 0;
    /// This client's record, when the snapshot has one.
    std::optional<PlayerRecordView> player;
    /// Whether the gates are open, and the tick at which they open.
    bool gates_flag = false;
    std::uint64_t gates_tick = 0;
};

// --- Prediction ---

/// The prediction of the local unit's movement.
struct Prediction {
    /// Frames not yet acknowledged, strictly increasing ticks, oldest first.
    Ring<MoveInput> pending{pending_capacity};
    /// The local unit's auras as the last snapshot listed them.
    std::vector<UnitAura> auras;
    /// Gates flag and opening tick from the last snapshot (closed until told).
    bool gates_flag = false;
    std::uint64_t gates_tick = UINT64_MAX;
    /// While set, inputs are not applied and snapshots replace the state outright.
    bool disabled = false;
    /// The state after the newest input.
    std::optional<sim::MoveState> current;
    /// The state before the newest input.
    std::optional<sim::MoveState> previous;
    /// Reconciliations that moved the prediction by more than 0.001.
    std::uint64_t corrections = 0;
    /// Collision radius (positive) and ground speed (metres a second).
    float radius = 0.5f;
    float speed = 0.0f;
    /// The local unit's id.
    std::uint16_t unit_id = 0;
    /// The correction still to be shown (x, y, height).
    sim::Vec3 offset;
    /// Length of the last correction.
    float last_correction = 0.0f;
    /// Scratch list of active modifiers, reused between inputs.
    std::vector<Modifier> scratch;
};

/// A fresh prediction for a unit; refuses a radius that is not positive and finite.
[[nodiscard]] std::expected<Prediction, std::string> make_prediction(std::uint16_t unit_id,
                                                                     float radius, float speed);

// --- Movement rules ---

/// What the auras allow at a tick, and at what speed.
struct MoveRules {
    sim::MoveControl control = sim::MoveControl::Free;
    float speed = 0.0f;
};

/// The rules from active modifiers: locked by stun, incapacitate or disorient; turning only
/// when rooted; otherwise free at speed (1 + largest Speed) times (1 - largest Slow), a slow
/// ignored under ImmuneSlow.
[[nodiscard]] MoveRules movement_rules(std::span<const Modifier> active, float base_speed);

/// The unit's move vector from a frame: divided by 127 and scaled to length 1 when longer.
[[nodiscard]] sim::Vec2 frame_move(const MoveInput& frame);

/// The facing a frame asks for: the aim scaled to length 1, or none.
[[nodiscard]] std::optional<sim::Vec2> frame_facing(const MoveInput& frame);

// --- Operations ---

/// One tick of the local unit's movement for a frame.
void apply_input(Prediction& prediction, const AuraModifierTable& table,
                 const sim::ZizorShapes& shapes, sim::MoveState& state, const MoveInput& frame);

/// Appends a frame and advances the prediction by it; a frame whose tick is not above the
/// newest pending one is ignored.
void predict_input(Prediction& prediction, const AuraModifierTable& table,
                   const sim::ZizorShapes& shapes, const MoveInput& frame);

/// Corrects the prediction from a snapshot: drops acknowledged frames, restarts from the
/// server's state and replays the rest; the difference goes into the visual offset.
void reconcile_with_snapshot(Prediction& prediction, const AuraModifierTable& table,
                             const sim::ZizorShapes& shapes, const SnapshotView& snapshot);

/// Lets the visual offset fade over a frame of `dt` seconds (to 1/e in 0.1 s).
void decay_offset(Prediction& prediction, float dt);

/// The server's movement state for the unit, with the prediction's radius.
[[nodiscard]] sim::MoveState server_state(const ServerMoveState& server, float radius);

}  // namespace vornhall::session
