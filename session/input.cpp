/*
 * Turns the player's input and the build's identity into the form that is sent, and decides how
 * many ticks ahead inputs go out. The conversions keep no state; adapt_input_buffer works on an
 * InputBuffer that the caller keeps between calls, since it judges by the growth of the miss
 * counter from one call to the next.
 */
#include "session/input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/hash.hpp"

#include "protocol/texts.hpp"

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

}  // namespace

Aim quantize_direction(sim::Vec2 v) {
    const auto [x, y] = protocol::clamp_move_vector(v.x, v.y);
    return Aim{x, y};
}

MoveInput move_input_of(const protocol::TickInput& frame) {
    MoveInput input{frame.tick, frame.move_x, frame.move_y, std::nullopt, frame.jump};
    if (frame.facing) {
        input.facing = Aim{frame.facing->x, frame.facing->y};
    }
    return input;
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
        // The first call has no earlier counter to compare with and cannot raise. A miss within a
        // second of the last raise leaves the buffer alone but still restarts the quiet time.
        if (buffer.had_input_misses && misses > buffer.last_input_misses) {
            buffer.last_buffer_miss = t_now;
            if (t_now - buffer.last_buffer_raise >= raise_interval) {
                buffer.input_buffer = std::min(buffer.input_buffer + 1.0, max_input_buffer);
                buffer.last_buffer_raise = t_now;
            }
        } else if (t_now - buffer.last_buffer_miss >= quiet_interval &&
                   t_now - buffer.last_buffer_raise >= quiet_interval) {
            // With a jitter of 0.04 s and ticks of 0.05 s this is ceil(1.6) = 2 ticks. It only
            // stops a lowering; a smaller buffer is not lifted to it.
            const double floor =
                std::max(std::ceil(2.0 * clock.rttvar / clock.tick_interval), min_input_buffer);
            if (buffer.input_buffer > floor) {
                buffer.input_buffer -= 1.0;
                buffer.last_buffer_miss = t_now;
            }
        }
    }
    // Stored even while settling, so misses counted during a stall do not raise the buffer
    // afterwards.
    buffer.had_input_misses = true;
    buffer.last_input_misses = misses;
}

}  // namespace vornhall::session
