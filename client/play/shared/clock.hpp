#pragma once
// The program's clock: the instant that the presenting features and the input take as "now".
// While a replay plays it holds the clock at the replay's instant, so that cast bars,
// cooldowns, refusal texts and the camera show the recorded match at its own time; otherwise
// it is the network's monotonic clock (which tests replace). The held instant lives in the
// app's connection record (`online::NetClocks::held`), so each app has its own.

#include <optional>

#include "net/message.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// The current instant: the held instant while a replay holds the clock, else the reading
/// of the network's monotonic clock.
[[nodiscard]] net::Clock::time_point clock_now(const online::NetState& net);

/// Whether a replay holds the clock.
[[nodiscard]] bool is_clock_overridden(const online::NetState& net);

/// Holds the clock at `instant`; none gives the monotonic clock back. The replay's playback
/// clock sets it once a frame and clears it when the replay ends.
void set_clock_override(online::NetState& net, std::optional<net::Clock::time_point> instant);

}  // namespace vornhall::play
