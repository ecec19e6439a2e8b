#pragma once
// The open state of the windows over the world that the game menu closes and several features
// open or check: a town NPC's dialog (`WorldDialog`) and the hero sheet (`SheetPanel`). The
// game menu inserts both.

#include <cstdint>

namespace vornhall::play::menu {

/// A town NPC dialog's state (resource): `open` non-zero while one is open; setting
/// `close_request` to 1 asks it to close.
struct WorldDialog {
    std::uint8_t open = 0;
    std::uint8_t close_request = 0;
    bool operator==(const WorldDialog&) const = default;
};

/// The hero sheet's state (resource): `open` non-zero while it is open; setting
/// `close_request` to 1 asks it to close.
struct SheetPanel {
    std::uint8_t open = 0;
    std::uint8_t close_request = 0;
    bool operator==(const SheetPanel&) const = default;
};

}  // namespace vornhall::play::menu
