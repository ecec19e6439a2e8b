#include "client/play/shared/clock.hpp"

#include <mutex>

#include "client/online/net_state.hpp"

namespace vornhall::play {
namespace {

struct HeldInstant {
    std::mutex mutex;
    std::optional<net::Clock::time_point> instant;
};

HeldInstant& held_instant() {
    static HeldInstant cell;
    return cell;
}

std::optional<net::Clock::time_point> read_held() {
    HeldInstant& cell = held_instant();
    const std::lock_guard lock(cell.mutex);
    return cell.instant;
}

}  // namespace

net::Clock::time_point clock_now(const online::NetState& net) {
    if (const std::optional<net::Clock::time_point> held = read_held()) {
        return *held;
    }
    return net.clocks.monotonic();
}

bool is_clock_overridden() { return read_held().has_value(); }

void set_clock_override(std::optional<net::Clock::time_point> instant) {
    HeldInstant& cell = held_instant();
    const std::lock_guard lock(cell.mutex);
    cell.instant = instant;
}

}  // namespace vornhall::play
