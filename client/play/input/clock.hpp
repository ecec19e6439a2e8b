#pragma once
// The program clock as the input features read it: the instant the cast feedback, the cast
// attempt and the HUD measure their times on.

#include "net/message.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// The program clock's reading: the network's monotonic clock (which tests replace).
// TODO: while a recording plays back, the replay holds this at the playback instant.
[[nodiscard]] net::Clock::time_point clock_now(const online::NetState& net);

}  // namespace vornhall::play
