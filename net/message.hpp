#pragma once
// The items that pass between a connection's session side and its transport side.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"

namespace vornhall::net {

/// Monotonic instants of arrivals and due times.
using Clock = MonotonicClock;

/// One message from the session to the transport.
struct OutgoingMessage {
    std::vector<std::uint8_t> bytes;
    bool unreliable = false;
};

/// One received message; `received_at` is when it was queued (or, conditioned, its due time).
struct ReceivedMessage {
    std::vector<std::uint8_t> bytes;
    bool unreliable = false;
    Clock::time_point received_at{};
};

/// A transport task's last word: why it ended.
struct ClosedReport {
    std::string reason;
};

}  // namespace vornhall::net
