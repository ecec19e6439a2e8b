#pragma once
// The action bar's bottom bar, as other parts of the screen keep clear of it: the action bar
// marks its bar node with `BottomBar`. Until the action bar does, no node carries it and
// nothing moves aside.

namespace vornhall::play {

/// Marker of the action bar's bottom bar node.
struct BottomBar {
    bool operator==(const BottomBar&) const = default;
};

}  // namespace vornhall::play
