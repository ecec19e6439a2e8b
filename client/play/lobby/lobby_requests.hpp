#pragma once
// What the lobby acts on when a screen asks it to leave the current match or view, or to queue
// again. The lobby inserts both resources and serves them; until it does, nothing inserts
// them, and a button that would set them writes nothing and its observer's missing resource is
// logged as a warning.

#include <optional>

namespace vornhall::play {

/// Queue again as soon as the lobby may (resource).
struct QueueAgain {
    /// The lobby queues again with `rated` and clears this.
    bool again = false;
    /// The rated (true) or unrated (false) choice of the player's last queue; none when no
    /// queue was recorded, and then there is nothing to queue again for.
    std::optional<bool> rated;

    bool operator==(const QueueAgain&) const = default;
};

/// The player asked to leave the current match or view (resource); the lobby acts on it.
struct LeaveRequested {
    bool is_requested = false;

    bool operator==(const LeaveRequested&) const = default;
};

}  // namespace vornhall::play
