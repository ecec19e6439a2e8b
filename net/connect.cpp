#include "net/connect.hpp"

#include <utility>

#include "engine/core/log.hpp"

#include "net/webtransport.hpp"

namespace vornhall::net {

WebTransportConnector default_webtransport_connector() { return webtransport_connector(); }

boost::asio::awaitable<std::expected<ServerConnection, NetError>> connect_to_server(
    std::string server, TransportChoice choice, ConnectOptions options) {
    std::expected<TransportInfo, NetError> info =
        co_await discover_transports(server, options.discovery);
    if (!info) {
        co_return std::unexpected(std::move(info.error()));
    }
    if (choice != TransportChoice::WebSocketOnly) {
        if (!info->webtransport) {
            if (choice == TransportChoice::WebTransportOnly) {
                co_return std::unexpected(connect_error("WebTransport is unavailable"));
            }
        } else {
            const WebTransportConnector connector =
                options.webtransport ? options.webtransport : default_webtransport_connector();
            std::optional<CertificateHash> hash = parse_certificate_hash(*info);
            if (hash && !may_pin_webtransport(server, *info->webtransport)) {
                log::warn("net",
                          "a plain discovery answer pins another host's certificate; the "
                          "WebTransport attempt checks it against the system's roots instead");
                hash.reset();
            }
            std::expected<Connection, NetError> connection =
                co_await connector(*info->webtransport, hash);
            if (connection) {
                co_return ServerConnection{std::move(*connection), TransportKind::WebTransport};
            }
            if (choice == TransportChoice::WebTransportOnly) {
                co_return std::unexpected(std::move(connection.error()));
            }
            log::warn("net", "WebTransport failed; falling back to WebSocket error={}",
                      describe_net_error(connection.error()));
        }
    }
    std::expected<std::string, NetError> url = websocket_url(server, info->websocket);
    if (!url) {
        co_return std::unexpected(std::move(url.error()));
    }
    std::expected<Connection, NetError> connection =
        co_await connect_websocket(std::move(*url), options.websocket);
    if (!connection) {
        co_return std::unexpected(std::move(connection.error()));
    }
    co_return ServerConnection{std::move(*connection), TransportKind::WebSocket};
}

}  // namespace vornhall::net
