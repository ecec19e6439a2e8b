#pragma once
// The moment a replay shows can be left all at once: a jump takes the replay to another time,
// and the events that would end what the moment left showed lie in the stretch jumped over.
// What eases out by the game's clock would stay, as that clock stands while the replay is
// paused. `MomentLeft` says, for one frame, that the moment shown was left, so that the
// features whose looks ease by the game's clock stand them at once at the new moment's.

namespace vornhall::play {

/// The moment shown was left in this frame (resource, set by the replay in `PlaySet::Session`
/// for the frame of each jump and false in every other frame): what eases by the game's clock
/// stands at its end at once.
struct MomentLeft {
    bool is_left = false;

    bool operator==(const MomentLeft&) const = default;
};

/// Whether the moment shown was left in this frame; false without the resource.
[[nodiscard]] inline bool is_moment_left(const MomentLeft* moment) noexcept {
    return moment != nullptr && moment->is_left;
}

}  // namespace vornhall::play
