/*
 * Builds game sessions and answers basic questions about their seat and clock. `new_session` sets
 * up the local state without sending anything, and `start_session` adds the hello that introduces
 * the client. Session times are seconds counted from `epoch`, which the two conversion functions
 * map to and from clock instants.
 */
#include "session/session.hpp"

#include <algorithm>
#include <chrono>

#include "engine/core/log.hpp"

#ifndef VORNHALL_REVISION
#define VORNHALL_REVISION "0000000000000000000000000000000000000000"
#endif

namespace vornhall::session {

// Derived from the world's seat on each call, so there is no separate state to keep in step.
MatchState match_state(const GameSession& session) {
    if (!session.match.world) {
        return MatchState::NotInWorld;
    }
    return std::holds_alternative<protocol::HeroSeat>(session.match.world->seat)
               ? MatchState::Playing
               : MatchState::Watching;
}

std::optional<std::uint16_t> local_unit_id(const GameSession& session) {
    if (!session.match.world) {
        return std::nullopt;
    }
    if (const auto* hero = std::get_if<protocol::HeroSeat>(&session.match.world->seat)) {
        return hero->unit;
    }
    return std::nullopt;
}

// Instants at or before the epoch give 0, so the result is not negative; 1500 ms after it gives
// 1.5.
double seconds_since_epoch(const GameSession& session, net::Clock::time_point at) {
    if (at <= session.epoch) {
        return 0.0;
    }
    return std::chrono::duration<double>(at - session.epoch).count();
}

net::Clock::time_point instant_at(const GameSession& session, double t) {
    // NOTE: saturates at the clock's last instant; replayed times can be anything.
    const net::Clock::duration room = net::Clock::time_point::max() - session.epoch;
    const std::chrono::duration<double> wanted(std::max(t, 0.0));
    // The negated comparison also catches NaN, which `std::max` lets through. Stopping at half the
    // room keeps the cast below clear of overflow.
    if (!(wanted < std::chrono::duration<double>(room) * 0.5)) {
        return session.epoch + room;
    }
    return session.epoch + std::chrono::duration_cast<net::Clock::duration>(wanted);
}

std::string_view build_revision() { return VORNHALL_REVISION; }

GameSession new_session(net::Connection connection, std::shared_ptr<const SessionContent> content,
                        net::Clock::time_point epoch) {
    GameSession session;
    session.connection = std::move(connection);
    session.content = std::move(content);
    session.epoch = epoch;
    // Shapes come from the first arena; without content or arenas they keep their default.
    if (session.content && !session.content->arenas.empty()) {
        session.shapes = sim::build_zizor_shapes(session.content->arenas.front());
    }
    session.stats.input_buffer = session.match.input_buffer.input_buffer;
    session.stats.interpolation_delay = session.interpolation_delay;
    return session;
}

std::expected<GameSession, net::NetError> start_session(
    net::Connection connection, std::shared_ptr<const SessionContent> content,
    protocol::Identity identity, std::optional<std::uint8_t> kept_hero,
    net::Clock::time_point epoch) {
    // Must be read before `content` is moved from on the next line; null content counts as hash 0.
    const std::uint64_t content_hash = content ? content->content_hash : 0;
    GameSession session = new_session(std::move(connection), std::move(content), epoch);
    protocol::client::Hello hello;
    hello.build = build_fingerprint(build_revision(), content_hash);
    hello.identity = std::move(identity);
    hello.kept_hero = kept_hero;
    std::vector<std::uint8_t> bytes =
        protocol::encode_client_message(protocol::ClientMessage{hello});
    // On failure the local session, and the connection it took over, is destroyed and the caller
    // gets just the error.
    if (std::optional<net::NetError> error =
            net::send_message(session.connection, false, std::move(bytes))) {
        return std::unexpected(std::move(*error));
    }
    return session;
}

std::optional<double> time_since_heard(const GameSession& session, net::Clock::time_point now) {
    if (!session.match.world) {
        return std::nullopt;
    }
    // Counts from the later of the two marks: at 12.0 with `last_heard` 9.0 and `stall_mark` 10.5
    // the result is 1.5. A mark ahead of `now` gives 0.
    const double since =
        seconds_since_epoch(session, now) - std::max(session.last_heard, session.stall_mark);
    return std::max(since, 0.0);
}

}  // namespace vornhall::session
