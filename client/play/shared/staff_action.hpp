#pragma once
// The rows of a player menu's "Moderation" section (`StaffAction`): the moderation builds
// them for a staff member, the unit menu keeps the rows it shows.

#include <cstdint>

namespace vornhall::play {

/// A row of a player menu's "Moderation" section, in the order a full rank lists them.
enum class StaffAction : std::uint8_t {
    Info = 0,
    Kick = 1,
    Mute = 2,
    Unmute = 3,
    Ban = 4,
    BanWithIp = 5,
    GrantSupporter = 6,
    RevokeSupporter = 7,
};

}  // namespace vornhall::play
