// The client's full world state at one server tick (`Snapshot`), built by applying a
// `SnapshotDelta` to an earlier snapshot, and the small readings of it that the session's
// movement prediction takes: the arena's gates and the own unit's air state.
//
// Applying a delta is a pure function: the baseline is only read, and a failure builds
// nothing. The session keeps the results in its ring and counts failures.

#pragma once

#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/ids.hpp"
#include "protocol/compact.hpp"
#include "protocol/sim_types.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::protocol {

// --- Snapshot ---

/// A unit of a stored snapshot: every field of `UnitUpdate`, always present.
struct UnitState {
    std::uint16_t id = 0;
    Point16 position;                  ///< hundredths of a metre
    std::int16_t height = 0;           ///< hundredths of a metre above the ground
    Facing facing;                     ///< components times 127
    std::uint16_t health = 0;          ///< 0 is a dead unit
    std::uint16_t max_health = 0;      ///< readers count 0 as 1
    std::uint32_t resource = 0;        ///< tenths
    std::vector<std::uint32_t> pools;  ///< tenths, in the class's pool order
    std::vector<Rune> runes;
    std::optional<Cast> cast;
    std::vector<UnitAura> auras;
    std::optional<std::uint32_t> twelfth;
    std::optional<std::uint16_t> target;
    bool in_combat = false;
    bool fifteenth = false;  ///< read by the scene when it picks the unit's animation
    std::vector<UtilityState> utilities;
};
// NOTE: not a wire type; the field list drives equality and the tests' random values.
constexpr auto wire_fields(std::type_identity<UnitState>) {
    return std::tuple{
        &UnitState::id,     &UnitState::position,   &UnitState::height,    &UnitState::facing,
        &UnitState::health, &UnitState::max_health, &UnitState::resource,  &UnitState::pools,
        &UnitState::runes,  &UnitState::cast,       &UnitState::auras,     &UnitState::twelfth,
        &UnitState::target, &UnitState::in_combat,  &UnitState::fifteenth, &UnitState::utilities};
}

/// The world state at one server tick, as the session keeps it.
struct Snapshot {
    std::optional<OwnState> own;
    std::vector<UnitState> units;  ///< strictly increasing ids
    std::vector<EntryA> list_a;
    std::vector<GroundObject> ground;
    std::vector<CrowdMember> crowd;    ///< strictly increasing ids
    std::vector<WatchedUnit> watched;  ///< strictly increasing units
    std::optional<MatchPhase> phase;
    std::uint64_t tick = 0;
};
// NOTE: not a wire type; the field list drives equality and the tests' random values.
constexpr auto wire_fields(std::type_identity<Snapshot>) {
    return std::tuple{&Snapshot::own,   &Snapshot::units,   &Snapshot::list_a, &Snapshot::ground,
                      &Snapshot::crowd, &Snapshot::watched, &Snapshot::phase,  &Snapshot::tick};
}

// --- Applying a delta ---

/// The id that `delta_error::Missing` names for a snapshot-level field.
inline constexpr std::uint16_t snapshot_field_id = 65535;

namespace delta_error {

/// The delta names a baseline and no snapshot of that tick was handed in.
struct NoBaseline {
    std::uint64_t baseline = 0;
    friend bool operator==(const NoBaseline&, const NoBaseline&) = default;
};
/// The snapshot handed in is of another tick than the one the delta names.
struct WrongBaseline {
    std::uint64_t held = 0;
    std::uint64_t named = 0;
    friend bool operator==(const WrongBaseline&, const WrongBaseline&) = default;
};
/// A new unit lacks a field, or a kept field is absent without a baseline
/// (`id` is then `snapshot_field_id`).
struct Missing {
    std::uint16_t id = 0;
    friend bool operator==(const Missing&, const Missing&) = default;
};
/// The unit ids of the delta are not strictly increasing at `id`.
struct UnitsOutOfOrder {
    std::uint16_t id = 0;
    friend bool operator==(const UnitsOutOfOrder&, const UnitsOutOfOrder&) = default;
};
/// The crowd ids of the delta are not strictly increasing at `id`.
struct CrowdOutOfOrder {
    std::uint16_t id = 0;
    friend bool operator==(const CrowdOutOfOrder&, const CrowdOutOfOrder&) = default;
};
/// The watched units of the delta are not strictly increasing at `unit`.
struct WatchedOutOfOrder {
    std::uint16_t unit = 0;
    friend bool operator==(const WatchedOutOfOrder&, const WatchedOutOfOrder&) = default;
};

}  // namespace delta_error

/// Why a delta could not be applied (kinds in this order; counted, never shown).
using DeltaError = std::variant<delta_error::NoBaseline, delta_error::WrongBaseline,
                                delta_error::Missing, delta_error::UnitsOutOfOrder,
                                delta_error::CrowdOutOfOrder, delta_error::WatchedOutOfOrder>;

/// The full snapshot that `delta` describes. `baseline` is the held snapshot whose tick the
/// delta names, or null when none is held; it is ignored for a delta that stands alone. The
/// first failure in the fixed order of the checks is returned and nothing is built.
[[nodiscard]] std::expected<Snapshot, DeltaError> apply_snapshot_delta(const SnapshotDelta& delta,
                                                                       const Snapshot* baseline);

/// As above, taking the delta's lists instead of copying them.
[[nodiscard]] std::expected<Snapshot, DeltaError> apply_snapshot_delta(SnapshotDelta&& delta,
                                                                       const Snapshot* baseline);

/// The unit with `id` by binary search of the sorted units, or null.
[[nodiscard]] const UnitState* find_snapshot_unit(const Snapshot& snapshot,
                                                  std::uint16_t id) noexcept;

/// Every field of `unit` as an update, as a unit new to the receiver is sent.
[[nodiscard]] UnitUpdate full_unit_update(const UnitState& unit);

// --- Readings for the movement prediction ---

/// The arena's gates: open for an input of tick t when `is_open` or t >= `opens_at`.
struct Gates {
    bool is_open = false;
    std::uint64_t opens_at = std::numeric_limits<std::uint64_t>::max();
};

/// The gates a snapshot's phase implies: closed until the preparation's tick, open once the
/// match is open or over, and open without a match (nothing holds anyone back).
[[nodiscard]] Gates gates_of(const std::optional<MatchPhase>& phase) noexcept;

/// Whether the gates are open for an input of `tick`.
[[nodiscard]] bool gates_open_at(const Gates& gates, std::uint64_t tick) noexcept;

/// A unit's air state, with the values of the movement step.
enum class AirState : std::uint8_t {
    AirborneMoving = 0,  ///< airborne with its horizontal velocity fixed
    AirborneStill = 1,   ///< airborne without horizontal velocity; may steer once
    Grounded = 2,
};

/// The own unit's air state: grounded without an arc, else the arc's kind.
[[nodiscard]] AirState own_air_state(const OwnState& own) noexcept;

}  // namespace vornhall::protocol
