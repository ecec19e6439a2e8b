/*
 * Takes the program's time from the monotonic clock held in the network state.
 */
#include "client/play/input/clock.hpp"

#include "client/src/net/net_state.hpp"

namespace vornhall::play {

net::Clock::time_point clock_now(const online::NetState& net) { return net.clocks.monotonic(); }

}  // namespace vornhall::play
