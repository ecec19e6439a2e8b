#pragma once
// The action bar's bottom bar, as other parts of the screen keep clear of it: the action bar
// marks both its boxes (the bar and the innate box) with `BottomBar`, and the micro menu
// rises above the visible ones.

namespace vornhall::play {

/// Marker of the action bar's bottom bar node.
struct BottomBar {
    bool operator==(const BottomBar&) const = default;
};

}  // namespace vornhall::play
