#pragma once
// The three phases of the frame that every feature orders its systems against. Features
// order against `PlaySet` values, never against each other's functions.

#include <cstdint>

namespace vornhall::base {

/// The three chained phases of the update schedule. On the sign-in screen none runs; in
/// the lobby only `Session`; in the town and in a match all three, in this order.
enum class PlaySet : std::uint8_t {
    /// Player input becomes intent (runs while `InWorld`).
    Input = 0,
    /// The game session is polled and its events published (runs in `Lobby` or `InWorld`).
    Session = 1,
    /// The world and interface show the session's state (runs while `InWorld`).
    Present = 2,
};

}  // namespace vornhall::base
