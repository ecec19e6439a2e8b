#pragma once
// What the lobby needs of the social state, which the client does not have yet: the queue
// sizes (`QueueSizes`). Nothing inserts it until the social state exists, so a queue counts
// one player.

#include <array>
#include <cstdint>

namespace vornhall::play {

/// The players waiting in each matchmaking queue as the server last reported them, indexed
/// [bracket][rated] (resource, kept by the social state once it exists; absent: unknown,
/// which the lobby counts as one player, the player).
struct QueueSizes {
    std::array<std::array<std::uint16_t, 2>, 4> waiting{};
    bool operator==(const QueueSizes&) const = default;
};

}  // namespace vornhall::play
