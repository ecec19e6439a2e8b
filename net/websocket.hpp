#pragma once
// The game connection over a WebSocket (RFC 6455, Boost.Beast) on a plain or TLS `NetStream`.
// One binary message per game message, led by a kind byte: 0 reliable, 1 unreliable.
// Implements: the upgrade (bounded by a time-out, no added header, no extension or subprotocol
// offered or taken), a reader and a writer task per connection, and a watch that pings a
// quiet connection (`keep_alive_interval`) and ends one on which nothing, not even the pong,
// arrived for the idle time-out ("the connection timed out", as QUIC's idle time-out does over
// WebTransport). Received messages are bounded by the inbound budget
// (`websocket_message_limit`; a larger one fails with close code 1009).
// Does not: send text or unasked pong messages of its own, or compress.

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "net/connection.hpp"
#include "net/net_error.hpp"
#include "net/stream.hpp"

namespace vornhall::net {

/// Kind bytes leading each game frame.
namespace websocket_kind {
inline constexpr std::uint8_t reliable = 0;
inline constexpr std::uint8_t unreliable = 1;
}  // namespace websocket_kind

/// The largest message the client reads, kind byte included: one more than the inbound budget
/// could ever admit.
inline constexpr std::uint64_t websocket_message_limit = limits::inbound_max_bytes + 1;

/// Time-outs of opening a WebSocket (tests shorten them).
struct WebSocketOptions {
    /// The upgrade exchange, counted from its start. Default 15 s.
    std::chrono::nanoseconds upgrade_timeout = std::chrono::seconds(15);
    /// The closing handshake: waiting for the peer's close frame, then for the peer to end
    /// TCP. Default 15 s.
    std::chrono::nanoseconds close_timeout = std::chrono::seconds(15);
    /// An open connection on which no message (nor ping, pong or close frame) arrived for this
    /// long is cut and reported as timed out; a third of it quiet sends a ping
    /// (`keep_alive_interval`). Default `connection_idle_timeout` (15 s).
    std::chrono::nanoseconds idle_timeout = connection_idle_timeout;
    /// Reaching the server and the TLS handshake.
    StreamTimeouts stream;
};

/// Opens a WebSocket to a ws:// or wss:// `url` and starts its reader and writer on the
/// calling coroutine's executor (the network runtime). Address and stream errors come back
/// unchanged; a failed or timed-out upgrade is `NetConnect` with the WebSocket client's text.
[[nodiscard]] boost::asio::awaitable<std::expected<Connection, NetError>> connect_websocket(
    std::string url, WebSocketOptions options = {});

}  // namespace vornhall::net
