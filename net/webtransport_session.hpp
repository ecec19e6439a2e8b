#pragma once
// The WebTransport client: a QUIC connection (ngtcp2, GnuTLS) to an "https://" URL, HTTP/3
// settings with datagrams, the extended CONNECT that opens the session, and the session's
// streams and datagrams. Server verification is either pinned to a certificate hash (the
// browsers' rule for server certificate hashes) or the usual chain and host name check against
// the system's roots (SSL_CERT_FILE / SSL_CERT_DIR when set).
// Does not: open more than one session per connection, use the QPACK dynamic table, accept
// server-opened streams, or send request headers beyond the pseudo-headers.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "net/discovery.hpp"
#include "net/net_error.hpp"
#include "net/quic_core.hpp"

namespace vornhall::net {

namespace detail {
struct WebTransportState;
}

/// Longest validity a pinned certificate may have: 14 days.
inline constexpr std::int64_t max_pinned_validity_seconds = 1'209'600;

/// How a read of a session stream failed.
struct StreamReadError {
    /// "stream reset (code: {})", "not connected" or "QUIC protocol error".
    std::string text;
};

/// An open WebTransport session; copies refer to the same session. Network runtime only.
class WebTransportSession {
public:
    explicit WebTransportSession(std::shared_ptr<detail::WebTransportState> state)
        : state_(std::move(state)) {}

    /// Opens a bidirectional stream of the session (its header is written first).
    /// Errors: "not connected", "opening stream refused".
    [[nodiscard]] boost::asio::awaitable<std::expected<std::int64_t, std::string>> open_stream()
        const;
    /// Reads 1 to `into.size()` bytes, 0 once the peer finished the stream, or the error.
    [[nodiscard]] boost::asio::awaitable<std::expected<std::size_t, StreamReadError>> read(
        std::int64_t stream, std::span<std::uint8_t> into) const;
    /// Writes all of `bytes`, waiting while flow control holds them; an error text on failure.
    [[nodiscard]] boost::asio::awaitable<std::expected<void, std::string>> write_all(
        std::int64_t stream, std::span<const std::uint8_t> bytes) const;
    /// Ends the stream's send half and waits until the peer has everything, stopped the
    /// stream, or the connection is gone.
    [[nodiscard]] boost::asio::awaitable<void> finish(std::int64_t stream) const;
    /// Queues one datagram of the session; an error text when it cannot be sent.
    [[nodiscard]] std::expected<void, std::string> send_datagram(
        std::span<const std::uint8_t> payload) const;
    /// The next datagram of the session, or the connection's failure text.
    [[nodiscard]] boost::asio::awaitable<std::expected<std::vector<std::uint8_t>, std::string>>
    receive_datagram() const;
    /// Closes the QUIC connection with an application error code and reason.
    void close(std::uint64_t code, std::string_view reason) const;

private:
    std::shared_ptr<detail::WebTransportState> state_;
};

/// Client settings (tests shorten the idle time-out).
struct WebTransportOptions {
    QuicSettings quic;
};

/// Opens a WebTransport session at `url` ("https://" only; port 443 by default), pinned to
/// `hash` when given. Every failure is `NetConnect` with the client's text.
[[nodiscard]] boost::asio::awaitable<std::expected<WebTransportSession, NetError>>
open_webtransport_session(std::string url, std::optional<CertificateHash> hash,
                          WebTransportOptions options = {});

/// The hash rule for a pinned certificate (its DER bytes) at time `now`: the SHA-256 matches,
/// `now` lies in its validity, the validity is at most 14 days and the key is EC P-256.
/// A refusal text when refused.
[[nodiscard]] std::expected<void, std::string> check_pinned_certificate(
    std::span<const std::uint8_t> der, const CertificateHash& hash, std::time_t now);

/// The ":authority" and ":path" of the CONNECT request for an "https://" URL.
struct ConnectTarget {
    std::string host;
    std::uint16_t port = 443;
    std::string authority;
    std::string path;
};
[[nodiscard]] std::expected<ConnectTarget, std::string> parse_webtransport_url(
    std::string_view url);

}  // namespace vornhall::net
