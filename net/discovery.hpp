#pragma once
// Transport discovery: the server's "/api/transport" answer (`TransportInfo`), the pinned
// certificate hash and the WebSocket URL made from it. The connect task that uses them is in
// `connect.hpp`.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "net/http.hpp"
#include "net/net_error.hpp"

namespace vornhall::net {

/// The player's transport choice.
enum class TransportChoice : std::uint8_t {
    /// WebTransport when offered; WebSocket when not, or after a failed WebTransport attempt.
    Automatic = 0,
    /// WebTransport or nothing.
    WebTransportOnly = 1,
    /// WebSocket only, even when WebTransport is offered.
    WebSocketOnly = 2,
};

/// The transport of a finished connection.
enum class TransportKind : std::uint8_t { WebTransport = 0, WebSocket = 1 };

/// "WebTransport" or "WebSocket".
[[nodiscard]] std::string_view transport_kind_name(TransportKind kind) noexcept;

/// The server's discovery answer.
struct TransportInfo {
    /// The WebTransport endpoint's complete URL; absent when not offered.
    std::optional<std::string> webtransport;
    /// The SHA-256 of the endpoint's certificate as 64 hexadecimal digits; may be absent.
    std::optional<std::string> certificate_hash;
    /// The WebSocket endpoint's path on the server, normally "/ws" (see `websocket_url`).
    std::string websocket;
};

/// A pinned certificate's SHA-256 digest.
using CertificateHash = std::array<std::uint8_t, 32>;

/// The discovery request's path.
inline constexpr std::string_view transport_path = "/api/transport";

/// Reads a discovery answer body: an object with the three fields (other keys skipped with
/// their values, nested or not, and free to repeat; one of the three given twice refused) or
/// an array of exactly the three values in field order. The error is the reader's
/// description, e.g. "missing field `websocket` at line 1, column 2".
[[nodiscard]] std::expected<TransportInfo, std::string> parse_transport_info(std::string_view body);

/// The pinned hash: 32 groups of two hexadecimal digits (or "+" and one digit); none when
/// absent or malformed (the attempt then runs unpinned).
[[nodiscard]] std::optional<CertificateHash> parse_certificate_hash(const TransportInfo& info);

/// The WebSocket URL: the server's own scheme ("wss://" for a TLS address, else "ws://"),
/// host, port and base path (trailing "/" removed), then `websocket` as a path on it. The
/// path must be empty or begin with one "/" and hold no control character; bytes a path
/// can't carry as they are (blanks, "#", quotes, non-ASCII, a "%" not followed by two
/// hexadecimal digits) are percent-encoded. So a discovery answer can't name another host
/// or port, nor add lines to the upgrade request. Errors: the address's own, or `NetConnect`
/// "bad transport info: the websocket path {}".
[[nodiscard]] std::expected<std::string, NetError> websocket_url(std::string_view server,
                                                                 std::string_view websocket);

/// Whether a certificate hash from `server`'s discovery answer may pin the WebTransport
/// endpoint at `webtransport`: the answer came over TLS or from this machine, or the
/// endpoint is on the server's own host. A pin from a plain answer for another host is
/// anyone's, so such an attempt runs against the system's roots instead.
[[nodiscard]] bool may_pin_webtransport(std::string_view server, std::string_view webtransport);

/// The longest discovery may take, from connecting to the answer's last byte.
inline constexpr std::chrono::seconds discovery_deadline{30};

/// `timeouts` with the whole exchange limited to `discovery_deadline` when they set no limit.
[[nodiscard]] HttpTimeouts discovery_timeouts(HttpTimeouts timeouts) noexcept;

/// Asks `server` which transports it offers, within `discovery_timeouts`. HTTP errors pass
/// unchanged; a status outside 200..299 (or 204) is `NetHttp` with "/api/transport"; a bad
/// body is `NetConnect` "bad transport info: {}".
[[nodiscard]] boost::asio::awaitable<std::expected<TransportInfo, NetError>> discover_transports(
    std::string server, HttpTimeouts timeouts = {});

}  // namespace vornhall::net
