#pragma once
// The steps of the input chain (`InputSystems`), which the input plugin runs in
// `PlaySet::Input`: the features that order against a step (the orbit camera before the
// movement, the stands after the ghost walk, the spellbook before the action keys) name it
// here.

#include <cstdint>

namespace vornhall::play {

/// The steps of the input chain, chained in this order inside `PlaySet::Input`; none runs
/// while a video export runs. After the last, `PlayerIntent` holds this frame's requests.
enum class InputSystems : std::uint8_t {
    /// Movement keys and the auto-walk become the movement of `PlayerIntent`.
    Movement,
    /// A ground spell is aimed and sent at a point.
    GroundAim,
    /// Clicks, the next-target key and the unit keys choose `Target` and `Focus`.
    Targeting,
    /// Spell keys and bar clicks make at most one cast attempt.
    ActionKeys,
    /// The bot plays the hero when the launch options ask for it.
    Autoplay,
    /// A dead player's ghost walks.
    GhostWalk,
};

}  // namespace vornhall::play
