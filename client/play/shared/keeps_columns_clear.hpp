#pragma once
// Parts of the HUD that others give way to where they share a band of the screen: the
// teammate and enemy frame columns keep clear of the boxes marked `KeepsColumnsClear` (the
// chat, the bottom bars, the micro menu), and the chat's lines get shorter
// under a box marked `KeepsChatClear` (the player frame and what hangs under it).

namespace vornhall::play {

/// Marker of a HUD box the frame columns keep clear of.
struct KeepsColumnsClear {
    bool operator==(const KeepsColumnsClear&) const = default;
};

/// Marker of a HUD box the chat keeps below.
struct KeepsChatClear {
    bool operator==(const KeepsChatClear&) const = default;
};

}  // namespace vornhall::play
