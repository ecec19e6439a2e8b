#pragma once
// What the session reads of a full snapshot (the result of applying a delta to its
// baseline): the units' positions, facings, health and auras, the crowd, the server's record
// of the own unit and the match phase.

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/sim_types.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::session {

/// One unit of a full snapshot, as far as the session reads it.
struct UnitFacts {
    std::uint16_t id = 0;
    /// Position and height in hundredths of a metre.
    protocol::Point16 position;
    std::int16_t height = 0;
    /// Facing times 127.
    protocol::Facing facing;
    /// 0 when the unit is down.
    std::uint16_t health = 0;
    std::vector<protocol::UnitAura> auras;
};

/// One crowd member of a full snapshot.
struct CrowdFacts {
    std::uint16_t id = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    protocol::Facing facing;
};

/// A full snapshot as far as the session reads it.
struct SnapshotFacts {
    std::uint64_t tick = 0;
    /// Units sorted by strictly increasing id.
    std::vector<UnitFacts> units;
    /// Crowd members sorted by strictly increasing id.
    std::vector<CrowdFacts> crowd;
    /// The server's record of this client's own unit.
    std::optional<protocol::OwnState> own;
    /// The match phase.
    std::optional<protocol::MatchPhase> phase;
};

}  // namespace vornhall::session
