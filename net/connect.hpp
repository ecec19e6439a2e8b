#pragma once
// The connect task: asks the server which transports it offers, then opens the game
// connection over WebTransport or WebSocket by the player's choice, falling back from
// WebTransport to WebSocket when the choice allows it. It sets no timer of its own: every wait
// is bounded by the step it calls (HTTP, stream, upgrade and QUIC idle time-outs).

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "net/connection.hpp"
#include "net/discovery.hpp"
#include "net/http.hpp"
#include "net/net_error.hpp"
#include "net/websocket.hpp"

namespace vornhall::net {

/// Opens a WebTransport game connection at `url` (pinned to `hash` when given): the session,
/// the game stream with its magic "KYR1", then the connection's tasks. Errors are `NetConnect`.
using WebTransportConnector =
    std::function<boost::asio::awaitable<std::expected<Connection, NetError>>(
        std::string url, std::optional<CertificateHash> hash)>;

/// The WebTransport connector used when `ConnectOptions::webtransport` is empty.
[[nodiscard]] WebTransportConnector default_webtransport_connector();

/// How `connect_to_server` reaches the server (tests shorten time-outs and swap transports).
struct ConnectOptions {
    /// Empty: `default_webtransport_connector()`.
    WebTransportConnector webtransport;
    WebSocketOptions websocket;
    HttpTimeouts discovery;
};

/// A live game connection and the transport that carries it.
struct ServerConnection {
    Connection connection;
    TransportKind kind = TransportKind::WebSocket;
};

/// Discovers the server's transports and connects by `choice`. With `Automatic`, a failed
/// WebTransport attempt is logged once as a warning and WebSocket is tried; when both fail
/// only the WebSocket error is returned. Runs on the network runtime; its connection's tasks
/// are already running when it returns.
[[nodiscard]] boost::asio::awaitable<std::expected<ServerConnection, NetError>> connect_to_server(
    std::string server, TransportChoice choice, ConnectOptions options = {});

}  // namespace vornhall::net
