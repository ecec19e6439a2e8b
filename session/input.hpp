#pragma once
// The session's input helpers: quantising the move and aim vectors into the wire's signed
// bytes, the build fingerprint that the Hello presents, and the adaptive input buffer that
// keeps the player's inputs arriving at the server a little ahead of its tick.

#include <cstdint>
#include <limits>
#include <string_view>

#include "protocol/client_messages.hpp"
#include "session/delay.hpp"
#include "session/prediction.hpp"
#include "sim/vec2.hpp"

namespace vornhall::session {

/// A move or aim vector as two signed bytes: (0, 0) when a component is not finite; scaled
/// to length 1 when longer; each component times 127, rounded half away from zero.
[[nodiscard]] Aim quantize_direction(sim::Vec2 v);

/// What the prediction reads of one tick's input as sent: tick, move, aim ("facing" on the
/// wire) and jump.
[[nodiscard]] MoveInput move_input_of(const protocol::TickInput& frame);

/// FNV-1a 64 over the build's revision text, started from the offset basis XOR the content
/// hash: another build, or other content, presents another fingerprint.
[[nodiscard]] std::uint64_t build_fingerprint(std::string_view revision,
                                              std::uint64_t content_hash);

/// Input-buffer bounds, ticks.
inline constexpr double min_input_buffer = 1.0;
inline constexpr double max_input_buffer = 8.0;
/// The input buffer a session starts with, ticks.
inline constexpr double initial_input_buffer = 2.0;

/// How many ticks ahead of the server the inputs are sent, and its adaptation memory.
struct InputBuffer {
    /// Current buffer, ticks (1 to 8).
    double input_buffer = initial_input_buffer;
    /// When the buffer was last raised.
    double last_buffer_raise = -std::numeric_limits<double>::infinity();
    /// When the server last reported a miss (or the buffer was last lowered).
    double last_buffer_miss = 0.0;
    /// Whether a previous snapshot carried the miss counter, and its value.
    bool had_input_misses = false;
    std::uint32_t last_input_misses = 0;
};

/// Adapts the buffer to the server's miss counter from a snapshot's record for this client
/// (call only when the snapshot has that record and a clock sample exists). After settling
/// since `stall_mark`, a grown counter raises the buffer by a tick (at most one a second, at
/// most 8); 8 quiet seconds lower it by a tick, never below twice the jitter nor below 1.
void adapt_input_buffer(InputBuffer& buffer, const ClockEstimate& clock, std::uint32_t misses,
                        double t_now, double stall_mark);

}  // namespace vornhall::session
