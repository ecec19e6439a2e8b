#pragma once
// What the game menu asks of other features, each behind a small resource that its owner
// inserts: the Solo Shuffle's leave prompt (`LeaveShuffle`) and the lobby's account actions
// (`AccountCommands`). While one is absent the menu leaves the part of a command that needs
// it out and says so in the log.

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

/// The lobby's one-shot systems that the town's account buttons run (resource, inserted by
/// the lobby once it has them). An empty slot runs nothing.
struct AccountCommands {
    /// Signs out and returns to the sign-in screen.
    std::optional<ecs::SystemId<void>> sign_out;
    /// Opens the form that saves a guest's progress as an account.
    std::optional<ecs::SystemId<void>> save_guest;
    /// Opens the account web page in the system's browser.
    std::optional<ecs::SystemId<void>> open_account_page;
};

}  // namespace vornhall::play::menu
