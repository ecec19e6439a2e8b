/*
 * Reads the time from a held instant while one is set, else from the monotonic source; setting
 * nullopt lets the time run again.
 */
#include "client/play/shared/clock.hpp"

#include "client/online/net_state.hpp"

namespace vornhall::play {

net::Clock::time_point clock_now(const online::NetState& net) {
    if (net.clocks.held) {
        return *net.clocks.held;
    }
    return net.clocks.monotonic();
}

bool is_clock_overridden(const online::NetState& net) { return net.clocks.held.has_value(); }

void set_clock_override(online::NetState& net, std::optional<net::Clock::time_point> instant) {
    net.clocks.held = instant;
}

}  // namespace vornhall::play
