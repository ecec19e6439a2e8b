#pragma once
// What the game menu asks of the Solo Shuffle's leave prompt, behind a small resource that
// the prompt inserts (`LeaveShuffle`). While it is absent the menu leaves at once.

#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"

namespace vornhall::play::menu {

/// The leave that a running Solo Shuffle confirms first.
enum class ShuffleLeave : std::uint8_t {
    /// Leave the match.
    LeaveMatch = 0,
    /// Exit the game.
    ExitGame = 1,
};

/// The leave waiting for the Solo Shuffle's confirmation (resource, inserted by the Solo
/// Shuffle's leave prompt; none pending by default). Only the game menu sets a wish.
struct LeaveShuffle {
    std::optional<ShuffleLeave> wish;
    bool operator==(const LeaveShuffle&) const = default;
};

}  // namespace vornhall::play::menu
