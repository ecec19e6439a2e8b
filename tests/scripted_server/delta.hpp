#pragma once
// The server's side of snapshot deltas: the delta that turns a baseline snapshot the client
// holds into the current one, carrying only what changed.

#include "protocol/snapshot.hpp"
#include "protocol/snapshot_delta.hpp"

namespace vornhall::scripted {

/// The delta from `baseline` (none: a delta that stands alone, every field present) to
/// `target`: changed unit fields, new units whole, removed ids, and the snapshot-level fields
/// that differ. Applying it to `baseline` gives `target` again.
[[nodiscard]] protocol::SnapshotDelta make_snapshot_delta(const protocol::Snapshot* baseline,
                                                          const protocol::Snapshot& target);

}  // namespace vornhall::scripted
