#pragma once
// A session on a real connection whose transport end the test holds: frames are put in
// with chosen arrival instants, and what the session sends is taken out and decoded.

#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "net/connection.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::session::test {

/// Content with two open arenas and two class bodies.
inline std::shared_ptr<const SessionContent> wired_content() {
    auto content = std::make_shared<SessionContent>();
    content->content_hash = 42;
    sim::ZizorMap open;
    open.area = sim::CircleShape{{0, 0}, 30};
    content->arenas = {open, open};
    content->classes = {ClassMovement{0.5f, 7.0f}};
    content->auras.auras = {{modifier::Control{ControlKind::Stun}}};
    return content;
}

/// A world entry seating the player as unit `unit` at `tick`.
inline protocol::server::EnterWorld hero_entry(std::uint64_t tick, std::uint16_t unit) {
    protocol::server::EnterWorld entry;
    entry.map.value = 1;
    entry.seat = protocol::HeroSeat{unit, std::nullopt, {}};
    entry.tick = tick;
    return entry;
}

/// One message the session sent.
struct Sent {
    std::vector<std::uint8_t> bytes;
    bool unreliable = false;
};

struct WiredSession {
    net::NewConnection made = net::new_connection();
    net::TransportEnds ends = std::move(made.ends);
    net::Clock::time_point epoch = net::Clock::time_point{} + std::chrono::hours(1);
    GameSession session = new_session(std::move(made.connection), wired_content(), epoch);

    net::Clock::time_point at(double t) const { return instant_at(session, t); }

    void send(const protocol::ServerMessage& message, double t) {
        ASSERT_TRUE(ends.inbound.send(
            net::ReceivedMessage{protocol::encode_server_message(message), false, at(t)}));
    }
    void send_datagram(const protocol::ServerDatagram& datagram, double t) {
        ASSERT_TRUE(ends.inbound.send(
            net::ReceivedMessage{protocol::encode_server_datagram(datagram), true, at(t)}));
    }

    /// Everything sent since the last call.
    std::vector<Sent> take_sent() {
        std::vector<Sent> out;
        for (;;) {
            std::variant<net::OutgoingMessage, net::ChannelPoll> polled =
                ends.outbound.try_receive();
            auto* message = std::get_if<net::OutgoingMessage>(&polled);
            if (message == nullptr) {
                return out;
            }
            net::release_budget(*ends.outbound_budget, message->bytes.size());
            out.push_back(Sent{std::move(message->bytes), message->unreliable});
        }
    }
};

}  // namespace vornhall::session::test
