#include "session/input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/hash.hpp"

namespace vornhall::session {
namespace {

/// Settling time after a world entry or stall without a round trip, seconds.
constexpr double settle_without_rtt = 0.65;
/// Settling time added to the round trip, seconds.
constexpr double settle_after_rtt = 0.5;
/// Least time between two raises, seconds.
constexpr double raise_interval = 1.0;
/// Quiet time before a lowering, seconds.
constexpr double quiet_interval = 8.0;

std::int8_t to_byte(float component) {
    const float scaled = std::round(component * 127.0f);
    return static_cast<std::int8_t>(std::clamp(scaled, -127.0f, 127.0f));
}

}  // namespace

Aim quantize_direction(sim::Vec2 v) {
    if (!sim::is_finite(v)) {
        return {};
    }
    if (sim::length_squared(v) > 1.0f) {
        v = v / sim::length(v);
    }
    return Aim{to_byte(v.x), to_byte(v.y)};
}

std::uint64_t build_fingerprint(std::string_view revision, std::uint64_t content_hash) {
    Fnv1a64 hasher;
    hasher.state = fnv1a64_constants::offset_basis ^ content_hash;
    hasher.update(revision);
    return hasher.value();
}

void adapt_input_buffer(InputBuffer& buffer, const ClockEstimate& clock, std::uint32_t misses,
                        double t_now, double stall_mark) {
    const double settle = clock.has_rtt ? clock.srtt + settle_after_rtt : settle_without_rtt;
    if (t_now - stall_mark >= settle) {
        if (buffer.had_input_misses && misses > buffer.last_input_misses) {
            buffer.last_buffer_miss = t_now;
            if (t_now - buffer.last_buffer_raise >= raise_interval) {
                buffer.input_buffer = std::min(buffer.input_buffer + 1.0, max_input_buffer);
                buffer.last_buffer_raise = t_now;
            }
        } else if (t_now - buffer.last_buffer_miss >= quiet_interval &&
                   t_now - buffer.last_buffer_raise >= quiet_interval) {
            const double floor =
                std::max(std::ceil(2.0 * clock.rttvar / clock.tick_interval), min_input_buffer);
            if (buffer.input_buffer > floor) {
                buffer.input_buffer -= 1.0;
                buffer.last_buffer_miss = t_now;
            }
        }
    }
    buffer.had_input_misses = true;
    buffer.last_input_misses = misses;
}

}  // namespace vornhall::session
