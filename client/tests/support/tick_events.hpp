#pragma once
// A tick's simulation events as the game connection hands them to the world, for tests that
// play a match's events into an app.

#include <cstdint>
#include <utility>
#include <vector>

#include "client/online/net_plugin.hpp"

namespace vornhall::client::test {

/// The server event that carries `events`.
inline online::ServerEvent tick_event(protocol::server::Events events) {
    return online::ServerEvent{session::SessionEvent{
        session::event_kind::tick_events, protocol::ServerMessage{std::move(events)}}};
}

/// The server event that carries `events` of `tick`.
inline online::ServerEvent tick_event(std::uint64_t tick, std::vector<protocol::SimEvent> events) {
    return tick_event(protocol::server::Events{tick, std::move(events)});
}

}  // namespace vornhall::client::test
