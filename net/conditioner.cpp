#include "net/conditioner.hpp"

#include <atomic>
#include <cmath>

#include "net/connection.hpp"

namespace vornhall::net {

namespace {

std::atomic<std::uint64_t> install_count{0};

float duration_seconds(std::chrono::nanoseconds d) {
    const auto count = static_cast<std::uint64_t>(d.count());
    const float seconds = static_cast<float>(count / 1'000'000'000u);
    const float nanos = static_cast<float>(count % 1'000'000'000u);
    return seconds + nanos / 1e9f;
}

void hold(Conditioner& conditioner, ReceivedMessage message, Clock::time_point due) {
    conditioner.next_sequence += 1;
    conditioner.held.push(HeldMessage{std::move(message), due, conditioner.next_sequence});
}

}  // namespace

std::uint64_t conditioner_seed(std::uint64_t n) noexcept {
    std::uint64_t z = n + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z = z ^ (z >> 31);
    return z | 1u;
}

Conditioner make_conditioner(const ConditionerSettings& settings, std::uint64_t n) {
    Conditioner conditioner;
    conditioner.settings = settings;
    conditioner.state = conditioner_seed(n);
    return conditioner;
}

Connection install_conditioner(Connection connection, const ConditionerSettings& settings) {
    const std::uint64_t n = install_count.fetch_add(1, std::memory_order_relaxed);
    connection.conditioner = make_conditioner(settings, n);
    return connection;
}

float draw_fraction(Conditioner& conditioner) noexcept {
    std::uint64_t x = conditioner.state;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    conditioner.state = x;
    return static_cast<float>(x >> 40) * 5.9604645e-8f;
}

std::chrono::nanoseconds conditioner_delay(Conditioner& conditioner) noexcept {
    const float r = draw_fraction(conditioner);
    const float latency = duration_seconds(conditioner.settings.latency);
    const float jitter = duration_seconds(conditioner.settings.delay_jitter);
    float d = r * 2.0f;
    d = d + -1.0f;
    d = d * jitter;
    d = d + latency;
    if (d < 0.0f) {
        d = 0.0f;
    }
    return std::chrono::nanoseconds(
        static_cast<std::int64_t>(std::llround(static_cast<double>(d) * 1e9)));
}

bool hold_message(Conditioner& conditioner, ReceivedMessage message) {
    const Clock::time_point arrived = message.received_at;
    if (message.unreliable) {
        if (draw_fraction(conditioner) < conditioner.settings.loss) {
            return false;
        }
        if (draw_fraction(conditioner) < conditioner.settings.duplicate) {
            ReceivedMessage copy{message.bytes, true, arrived};
            hold(conditioner, std::move(copy), arrived + conditioner_delay(conditioner));
        }
        const Clock::time_point due = arrived + conditioner_delay(conditioner);
        hold(conditioner, std::move(message), due);
        return true;
    }
    Clock::time_point due = arrived + conditioner_delay(conditioner);
    if (conditioner.last_reliable_due && due < *conditioner.last_reliable_due) {
        due = *conditioner.last_reliable_due;
    }
    conditioner.last_reliable_due = due;
    hold(conditioner, std::move(message), due);
    return true;
}

std::optional<ReceivedMessage> release_due_message(Conditioner& conditioner,
                                                   Clock::time_point now) {
    if (conditioner.held.empty() || conditioner.held.top().due > now) {
        return std::nullopt;
    }
    // NOTE: priority_queue::top is const; the element is moved out right before it is popped.
    HeldMessage held = std::move(const_cast<HeldMessage&>(conditioner.held.top()));
    conditioner.held.pop();
    held.message.received_at = held.due;
    return std::move(held.message);
}

}  // namespace vornhall::net
