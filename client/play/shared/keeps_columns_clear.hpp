#pragma once
// Parts of the HUD that others give way to where they share a band of the screen: the
// teammate and enemy frame columns keep clear of the boxes marked `KeepsColumnsClear` (the
// chat, the bottom bars, the micro menu), the chat's lines get shorter under a box marked
// `KeepsChatClear` (the player frame and what hangs under it), and the connection's status
// line stands below the panels marked `KeepsStatusClear` (the town's social panel and the
// lobby's bar) that its place at the top left would cover.

namespace vornhall::play {

/// Marker of a HUD box the frame columns keep clear of.
struct KeepsColumnsClear {
    bool operator==(const KeepsColumnsClear&) const = default;
};

/// Marker of a HUD box the chat keeps below.
struct KeepsChatClear {
    bool operator==(const KeepsChatClear&) const = default;
};

/// Marker of a panel the connection's status line stands below, where it would cover it.
struct KeepsStatusClear {
    bool operator==(const KeepsStatusClear&) const = default;
};

}  // namespace vornhall::play
