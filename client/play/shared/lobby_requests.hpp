#pragma once
// What the lobby acts on when a screen asks it to leave the current match or view, or to queue
// again. `LobbyPlugin` inserts both resources: in a match it carries out a leave request, and
// back in the town it queues again with the remembered choice.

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
