#include "client/play/shared/gates_clock.hpp"

#include <variant>

#include "client/play/shared/answer_prompt.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"

namespace vornhall::play {

std::optional<double> gates_seconds_left(const session::GameSession& session,
                                         net::Clock::time_point now) {
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    if (newest == nullptr || !newest->phase) {
        return std::nullopt;
    }
    std::optional<std::uint64_t> gates;
    if (const auto* preparing = std::get_if<protocol::phase::Preparation>(&*newest->phase)) {
        gates = preparing->tick;
    } else if (const auto* open = std::get_if<protocol::phase::Open>(&*newest->phase)) {
        gates = open->tick;
    }
    const auto [is_synced, ticks] = session::server_tick_now(session, now);
    if (!gates || !is_synced) {
        return std::nullopt;
    }
    return gates_seconds_left(*gates, ticks);
}

double gates_seconds_left(std::uint64_t gates, double now) noexcept {
    return (static_cast<double>(gates) - now) / content::ticks_per_second;
}

std::uint64_t gates_seconds_shown(double seconds_left) noexcept {
    // NOTE: the timed prompts' rule; a float holds the seconds to a microsecond and the three
    // countdowns round the same value, so they still turn over together.
    return shown_seconds(static_cast<float>(seconds_left));
}

}  // namespace vornhall::play
