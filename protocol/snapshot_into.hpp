// Applying a snapshot delta into a snapshot kept for reuse: a receiver that builds each new
// snapshot in the lists of the one it dropped last allocates nothing once the world's shape
// (units, auras, lists) holds still.

#pragma once

#include <expected>

#include "protocol/snapshot.hpp"

namespace vornhall::protocol {

/// As `apply_snapshot_delta`, building into `out`, whose lists (and each kept unit's lists)
/// are overwritten in place and keep their capacity. `baseline` must not be `out`. The checks
/// and their order are the same; on failure `out` is some valid snapshot that only the next
/// build into it may read.
[[nodiscard]] std::expected<void, DeltaError> apply_snapshot_delta_into(const SnapshotDelta& delta,
                                                                        const Snapshot* baseline,
                                                                        Snapshot& out);

}  // namespace vornhall::protocol
