#pragma once
// Per-snapshot tables of where every unit (or crowd member) stood, and the sampling that
// turns them into smooth positions at a fractional render tick: cubic Hermite between two
// snapshots, a short extrapolation past the newest, and no smoothing across a jump.

#include <cstdint>
#include <optional>
#include <vector>

#include "session/ring.hpp"

namespace vornhall::session {

/// Snapshots kept in the histories.
inline constexpr std::size_t history_capacity = 64;

/// One unit's state in one snapshot, in metres and a unit facing.
struct UnitSample {
    float x = 0.0f;
    float y = 0.0f;
    float height = 0.0f;
    float facing_x = 1.0f;
    float facing_y = 0.0f;

    friend bool operator==(const UnitSample&, const UnitSample&) = default;
};

/// One unit of a history entry.
struct HistoryUnit {
    std::uint16_t id = 0;
    UnitSample sample;
};

/// The units of one snapshot, sorted by id (a snapshot's table is sorted already).
struct HistoryEntry {
    /// The snapshot's tick.
    double tick = 0.0;
    /// Units in increasing id order.
    std::vector<HistoryUnit> units;
};

/// The newest 64 entries, in increasing tick order.
struct UnitHistory {
    Ring<HistoryEntry> entries{history_capacity};
};

/// A unit's sample from wire values: centimetres and a facing times 127.
[[nodiscard]] UnitSample sample_from_wire(std::int16_t x_cm, std::int16_t y_cm,
                                          std::int16_t height_cm, std::int8_t facing_x,
                                          std::int8_t facing_y);

/// Starts a new entry for `tick` and returns its (emptied) unit list to fill in increasing id
/// order; none when the newest entry's tick is not below `tick` (nothing is added then).
[[nodiscard]] std::vector<HistoryUnit>* begin_history_entry(UnitHistory& history,
                                                            std::uint64_t tick);

/// The unit's state in one entry, or none.
[[nodiscard]] const UnitSample* find_unit(const HistoryEntry& entry, std::uint16_t id);

/// The unit's state at fractional tick `x`; none when the newest entry lacks it.
[[nodiscard]] std::optional<UnitSample> sample_unit_at_tick(const UnitHistory& history,
                                                            std::uint16_t id, double x);

}  // namespace vornhall::session
