#pragma once
// Whether the local player watches the current match from the arena's stands. The stands
// feature keeps it from the session once it is here; until then nothing inserts it, and
// readers take its absence as "not in the stands".

namespace vornhall::play {

/// The local player watches the current match from the stands (resource; false at start).
struct Stands {
    bool watching = false;
    bool operator==(const Stands&) const = default;
};

}  // namespace vornhall::play
