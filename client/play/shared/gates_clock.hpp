#pragma once
// The one clock of the gates' countdowns: the seconds from the server time to the opening of
// the gates that the newest snapshot's phase names, and the whole seconds every countdown
// writes for them. The match corner's "Gates open in {}", the big 3, 2, 1 and the ready
// check's "Everyone is ready: the gates open in {}" all read these two, so they never show
// different numbers, also when the lever is pulled as the preparation runs out.

#include <cstdint>
#include <optional>

#include "net/message.hpp"

namespace vornhall::session {
struct GameSession;
}  // namespace vornhall::session

namespace vornhall::play {

/// Seconds from the server time at `now` to the gates' opening: to the end of the newest
/// snapshot's preparation, or since its fight began (negative then); none without a snapshot
/// in either phase, or while the session's clock is not synchronised.
[[nodiscard]] std::optional<double> gates_seconds_left(const session::GameSession& session,
                                                       net::Clock::time_point now);

/// The same from the fractional server tick `now` to the gates' tick `gates`.
[[nodiscard]] double gates_seconds_left(std::uint64_t gates, double now) noexcept;

/// The whole seconds a gates countdown shows `seconds_left` before the opening, as a timed
/// prompt's countdown (`shown_seconds`): rounded up, so the last second reads 1; 0 at and
/// after the opening and for a value that is not a number; the largest value for one too
/// large.
[[nodiscard]] std::uint64_t gates_seconds_shown(double seconds_left) noexcept;

}  // namespace vornhall::play
