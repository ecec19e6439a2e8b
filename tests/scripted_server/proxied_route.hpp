#pragma once
// Routing a game connection through a relay in front of the scripted server: the
// WebTransport port its discovery answer names, and connect options that dial the relay's
// port instead (for the lossy UDP relay of net/tests/udp_proxy.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "net/connect.hpp"
#include "net/discovery.hpp"
#include "net/runtime.hpp"
#include "net/webtransport.hpp"

namespace vornhall::scripted {

/// `url` ("https://127.0.0.1:{port}/...") with its port replaced.
inline std::string with_port(const std::string& url, std::uint16_t port) {
    const std::size_t host = url.find("://") + 3;
    const std::size_t colon = url.find(':', host);
    const std::size_t path = url.find('/', host);
    return url.substr(0, colon) + ":" + std::to_string(port) +
           (path == std::string::npos ? "" : url.substr(path));
}

/// The WebTransport port the discovery answer of `server` names; nothing when it names none.
inline std::optional<std::uint16_t> webtransport_port(const std::string& server) {
    std::expected<net::TransportInfo, net::NetError> info =
        net::block_on(net::discover_transports(server));
    if (!info || !info->webtransport) {
        return std::nullopt;
    }
    const std::string& url = *info->webtransport;
    const std::size_t colon = url.find(':', url.find("://") + 3);
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1)));
}

/// Connect options whose WebTransport attempts dial `relay_port` on the discovered host.
inline net::ConnectOptions through_relay(std::uint16_t relay_port,
                                         net::WebTransportConnectOptions options = {}) {
    net::ConnectOptions connect;
    connect.webtransport = [relay_port, options](std::string url,
                                                 std::optional<net::CertificateHash> hash) {
        return net::connect_webtransport(with_port(url, relay_port), std::move(hash), options);
    };
    return connect;
}

}  // namespace vornhall::scripted
