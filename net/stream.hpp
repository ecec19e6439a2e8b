#pragma once
// Byte streams to a server over TCP, with a TLS client session when the address asks for it.
// Implements: resolving and connecting (one time-out), TLS 1.2/1.3 verified against the
// process's one root store (the built-in public roots plus the system's roots, or the
// certificates of SSL_CERT_FILE / SSL_CERT_DIR), the player-advice class of a failed handshake.
// Does not: pool or reuse connections (every HTTP request and WebSocket opens its own), or
// serve WebTransport, which has its own QUIC and TLS set-up.

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>

#include "net/address.hpp"
#include "net/net_error.hpp"

namespace vornhall::net {

/// Time-outs of opening a stream (tests shorten them).
struct StreamTimeouts {
    /// Resolving and connecting, together. Default 15 s.
    std::chrono::nanoseconds connect = std::chrono::seconds(15);
    /// The TLS handshake, counted from its start. Default 15 s.
    std::chrono::nanoseconds handshake = std::chrono::seconds(15);
};

/// The process's TLS client configuration, shared by every secure stream.
using TlsConfig = std::shared_ptr<boost::asio::ssl::context>;

/// A plain or TLS byte stream; dropping it closes the connection.
class NetStream {
public:
    using Tcp = boost::asio::ip::tcp::socket;
    using Secure = boost::asio::ssl::stream<Tcp>;

    explicit NetStream(Tcp socket) : stream_(std::move(socket)) {}
    NetStream(std::unique_ptr<Secure> secure, TlsConfig config)
        : stream_(std::move(secure)), config_(std::move(config)) {}

    /// Whether TLS runs over the connection.
    [[nodiscard]] bool is_secure() const noexcept { return stream_.index() == 1; }

    /// The TCP socket under the stream (to cancel or close it).
    [[nodiscard]] Tcp& socket();

    /// Reads some bytes; 0 with `ec` set at the end or on failure.
    boost::asio::awaitable<std::size_t> read_some(std::span<std::byte> into,
                                                  boost::system::error_code& ec);

    /// Writes all of `bytes`; `ec` set on failure.
    boost::asio::awaitable<void> write_all(std::span<const std::byte> bytes,
                                           boost::system::error_code& ec);

    /// Ends the stream politely (TLS close message, TCP send shutdown); errors are ignored.
    boost::asio::awaitable<void> shutdown();

private:
    std::variant<Tcp, std::unique_ptr<Secure>> stream_;
    TlsConfig config_;
};

/// The shared TLS configuration, made on the first call; a failure is kept and repeated
/// (`NetTls`, `Other`, "no TLS: {}").
[[nodiscard]] std::expected<TlsConfig, NetError> tls_client_config();

/// Opens a stream to `address` on the calling coroutine's executor (which needs timers and
/// network I/O). Errors are `NetConnect` or `NetTls`; nothing is left open on failure.
[[nodiscard]] boost::asio::awaitable<std::expected<NetStream, NetError>> open_stream(
    ServerAddress address, StreamTimeouts timeouts = {});

/// The player-advice class of a failed handshake's error (`verify_result` from the session).
[[nodiscard]] TlsProblem classify_handshake_error(const boost::system::error_code& ec,
                                                  long verify_result) noexcept;

}  // namespace vornhall::net
