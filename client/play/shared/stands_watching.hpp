#pragma once
// Whether the local player watches the match from the stands (`Stands`): the stands keep it
// from the session; the ready check's prompt reads it.

namespace vornhall::play {

/// The local player watches the current match from the stands (resource; false at start,
/// kept from the session each frame).
struct Stands {
    bool watching = false;
    bool operator==(const Stands&) const = default;
};

}  // namespace vornhall::play
