#pragma once
// The network conditioner: holds every message that arrives from the server for a random
// delay, and drops or duplicates unreliable ones, so the game can be tried on a worse network.
// Sending is never conditioned. Main thread only, inside the connection's pump and pop.

#include <chrono>
#include <cstdint>
#include <optional>
#include <queue>
#include <vector>

#include "net/message.hpp"

namespace vornhall::net {

struct Connection;

/// How arrivals are conditioned.
struct ConditionerSettings {
    /// Centre of the added delay.
    std::chrono::nanoseconds latency{0};
    /// Half-width of the spread around `latency`.
    std::chrono::nanoseconds delay_jitter{0};
    /// Probability (0 to 1) that an unreliable arrival is dropped.
    float loss = 0.0f;
    /// Probability (0 to 1) that an unreliable arrival is delivered twice.
    float duplicate = 0.0f;
};

/// The settings the launch options' conditions flag installs: 75 ms ± 10 ms, 2 % loss.
inline constexpr ConditionerSettings conditions_preset{std::chrono::milliseconds(75),
                                                       std::chrono::milliseconds(10), 0.02f, 0.0f};

/// One arrival waiting for its due time.
struct HeldMessage {
    ReceivedMessage message;
    Clock::time_point due{};
    std::uint64_t sequence = 0;
};

/// Orders the held queue: earliest due first, then lowest sequence.
struct HeldLater {
    bool operator()(const HeldMessage& a, const HeldMessage& b) const noexcept {
        return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
};

/// A conditioner's state inside one connection.
struct Conditioner {
    std::priority_queue<HeldMessage, std::vector<HeldMessage>, HeldLater> held;
    ConditionerSettings settings;
    std::optional<Clock::time_point> last_reliable_due;
    std::uint64_t next_sequence = 0;
    /// xorshift64 state, never 0.
    std::uint64_t state = 1;
};

/// The generator state for the `n`-th installation: SplitMix64's first output, made odd.
[[nodiscard]] std::uint64_t conditioner_seed(std::uint64_t n) noexcept;

/// A fresh conditioner seeded as the `n`-th installation of the process.
[[nodiscard]] Conditioner make_conditioner(const ConditionerSettings& settings, std::uint64_t n);

/// Installs a conditioner (replacing and dropping an earlier one); seeded by the process-wide
/// installation count.
[[nodiscard]] Connection install_conditioner(Connection connection,
                                             const ConditionerSettings& settings);

/// The next uniform fraction in [0, 1) with 24 bits of resolution.
[[nodiscard]] float draw_fraction(Conditioner& conditioner) noexcept;

/// The next random delay: `latency` ± `delay_jitter`, never negative (32-bit float arithmetic).
[[nodiscard]] std::chrono::nanoseconds conditioner_delay(Conditioner& conditioner) noexcept;

/// Holds one arrival (already released from the inbound budget); false when `loss` dropped it.
[[nodiscard]] bool hold_message(Conditioner& conditioner, ReceivedMessage message);

/// The earliest held message whose due time is not later than `now`, with `received_at` set to
/// its due time; nothing otherwise.
[[nodiscard]] std::optional<ReceivedMessage> release_due_message(Conditioner& conditioner,
                                                                 Clock::time_point now);

}  // namespace vornhall::net
