#pragma once
// One QUIC connection on ngtcp2 with GnuTLS crypto, driven on one Asio executor: packets in
// and out, the loss and idle timer, stream send buffers kept until acknowledged, datagrams and
// connection close. The HTTP/3 and WebTransport layers above it (the WebTransport client and
// the loopback test server) get stream data and datagrams through `QuicEvents`.
// Does not: migrate, resume sessions, send early data, retry or do version negotiation.

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2.h>
#include <ngtcp2/ngtcp2_crypto.h>
#include <sys/socket.h>

#include "net/connection.hpp"

namespace vornhall::net {

/// The application error code of a close with nothing to report (the game's own close, and a
/// connection given up after a local failure whose text is kept in `close_text`).
inline constexpr std::uint64_t no_error_code = 0;

/// Transport settings of a QUIC connection.
struct QuicSettings {
    /// Closes a connection on which nothing arrived for this long. Default
    /// `connection_idle_timeout` (15 s).
    std::chrono::nanoseconds idle_timeout = connection_idle_timeout;
    /// Receive window per stream before the layer above takes bytes. Default 1,250,000.
    std::uint64_t stream_window = 1'250'000;
};

/// What the connection tells the layer above; each may be empty. Called on the executor.
struct QuicEvents {
    /// Bytes of a stream in order; `fin` once the peer has finished it.
    std::function<void(std::int64_t, std::span<const std::uint8_t>, bool)> stream_data;
    /// The peer reset a stream with an application error code.
    std::function<void(std::int64_t, std::uint64_t)> stream_reset;
    /// One received datagram.
    std::function<void(std::span<const std::uint8_t>)> datagram;
    /// Any change waiting callers may care about (handshake, acknowledgements, close, credit).
    std::function<void()> changed;
};

/// A socket address as ngtcp2 takes it.
struct QuicAddress {
    sockaddr_storage storage{};
    socklen_t size = 0;
};

/// One QUIC connection. Owns its TLS session; all calls on one executor.
class QuicCore {
public:
    using SendPacket = std::function<void(std::span<const std::uint8_t>)>;

    /// A client connection; `tls` is configured for the client (ALPN, verification). Once
    /// quiet for `keep_alive_interval` of its idle time-out it sends a PING.
    [[nodiscard]] static std::expected<std::unique_ptr<QuicCore>, std::string> make_client(
        boost::asio::any_io_executor executor, gnutls_session_t tls, const QuicAddress& local,
        const QuicAddress& remote, SendPacket send, QuicSettings settings);

    /// A server connection for the client whose first Initial packet is `packet`.
    [[nodiscard]] static std::expected<std::unique_ptr<QuicCore>, std::string> make_server(
        boost::asio::any_io_executor executor, gnutls_session_t tls, const QuicAddress& local,
        const QuicAddress& remote, std::span<const std::uint8_t> packet, SendPacket send,
        QuicSettings settings);

    QuicCore(const QuicCore&) = delete;
    QuicCore& operator=(const QuicCore&) = delete;
    ~QuicCore();

    QuicEvents events;
    /// Checks the peer's certificate during the handshake: a refusal text when refused.
    std::function<std::expected<void, std::string>()> verify_peer;

    /// The connection whose TLS session this is (inside TLS callbacks).
    [[nodiscard]] static QuicCore* from_tls(gnutls_session_t tls);

    /// Starts the handshake (client) by sending what is due.
    void start();
    /// Feeds one received UDP payload, then sends what is due.
    void on_packet(std::span<const std::uint8_t> packet);

    /// Opens a stream; -1 when the peer allows no more now.
    [[nodiscard]] std::int64_t open_bidi();
    [[nodiscard]] std::int64_t open_uni();
    /// Queues bytes (and the end, with `fin`) on a stream and sends what flow control allows.
    void write(std::int64_t stream, std::span<const std::uint8_t> bytes, bool fin = false);
    /// Gives the peer credit for `n` more bytes of the stream (call after taking them).
    void consume(std::int64_t stream, std::size_t n);
    /// Asks the peer to stop sending on a stream (STOP_SENDING with `code`).
    void stop_reading(std::int64_t stream, std::uint64_t code);
    /// Bytes queued on the stream that ngtcp2 has not yet taken into packets.
    [[nodiscard]] std::uint64_t unsent(std::int64_t stream) const;
    /// Whether the peer stopped the stream or it is gone (nothing more can be sent on it).
    [[nodiscard]] bool is_send_closed(std::int64_t stream) const;
    /// Whether the stream's end was sent and all its data acknowledged (or the stream is gone).
    [[nodiscard]] bool is_delivered(std::int64_t stream) const;
    /// Queues one datagram; false when the peer takes none of this size.
    [[nodiscard]] bool send_datagram(std::vector<std::uint8_t> datagram);

    /// Closes with an application error code and reason; nothing more is sent or received.
    void close(std::uint64_t code, std::string_view reason);

    [[nodiscard]] bool is_handshake_done() const noexcept { return handshake_done_; }
    [[nodiscard]] bool is_closed() const noexcept { return closed_; }
    /// Why the connection closed (empty while open).
    [[nodiscard]] const std::string& close_text() const noexcept { return close_text_; }
    /// Records a TLS refusal text shown if the handshake then fails.
    void set_tls_failure(std::string text) { tls_failure_ = std::move(text); }
    /// The TLS session (for certificate checks during the handshake).
    [[nodiscard]] gnutls_session_t tls() const noexcept { return tls_; }

private:
    struct SendStream {
        std::deque<std::vector<std::uint8_t>> chunks;
        std::uint64_t chunk_base = 0;
        /// The chunk holding the first unsent byte, and its offset in the stream.
        std::size_t next_chunk = 0;
        std::uint64_t next_chunk_base = 0;
        std::uint64_t queued = 0;
        std::uint64_t sent = 0;
        std::uint64_t acked = 0;
        bool fin_queued = false;
        bool fin_sent = false;
        bool closed = false;
    };

    QuicCore(boost::asio::any_io_executor executor, gnutls_session_t tls, SendPacket send);

    static ngtcp2_callbacks callbacks(bool is_client);
    static ngtcp2_conn* conn_of(ngtcp2_crypto_conn_ref* ref);
    static int on_recv_stream_data(ngtcp2_conn*, std::uint32_t flags, std::int64_t stream,
                                   std::uint64_t, const std::uint8_t* data, std::size_t size,
                                   void* self, void*);
    static int on_acked(ngtcp2_conn*, std::int64_t stream, std::uint64_t offset, std::uint64_t size,
                        void* self, void*);
    static int on_stream_close(ngtcp2_conn*, std::uint32_t, std::int64_t stream, std::uint64_t,
                               void* self, void*);
    static int on_stream_reset(ngtcp2_conn*, std::int64_t stream, std::uint64_t, std::uint64_t code,
                               void* self, void*);
    static int on_stop_sending(ngtcp2_conn* conn, std::int64_t stream, std::uint64_t code,
                               void* self, void*);
    static int on_datagram(ngtcp2_conn*, std::uint32_t, const std::uint8_t* data, std::size_t size,
                           void* self);
    static int on_handshake_completed(ngtcp2_conn*, void* self);
    static int on_extend_max_stream_data(ngtcp2_conn*, std::int64_t, std::uint64_t, void* self,
                                         void*);
    static void on_rand(std::uint8_t* dest, std::size_t size, const ngtcp2_rand_ctx*);
    static int on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* cid, std::uint8_t* token,
                                    std::size_t size, void*);

    void flush();
    bool flush_datagram(ngtcp2_path_storage& path, std::uint64_t now);
    /// Whether stream bytes, a stream's end or a datagram wait to be sent.
    [[nodiscard]] bool has_unsent() const;
    void arm_timer();
    void on_timer();
    void fail(std::string text);
    void notify();

    boost::asio::any_io_executor executor_;
    gnutls_session_t tls_ = nullptr;
    SendPacket send_;
    ngtcp2_conn* conn_ = nullptr;
    ngtcp2_crypto_conn_ref conn_ref_{};
    std::map<std::int64_t, SendStream> streams_;
    std::deque<std::vector<std::uint8_t>> datagrams_;
    std::vector<std::uint8_t> packet_;
    boost::asio::steady_timer timer_;
    /// When the armed timer fires (`UINT64_MAX` while none is armed). A later expiry leaves it
    /// armed: firing early only re-arms.
    std::uint64_t armed_expiry_ = UINT64_MAX;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool handshake_done_ = false;
    bool closed_ = false;
    bool flushing_ = false;
    /// Inside `ngtcp2_conn_read_pkt`: sending and closing wait until it returns.
    bool reading_ = false;
    std::optional<std::pair<std::uint64_t, std::string>> pending_close_;
    std::string close_text_;
    std::string tls_failure_;
};

}  // namespace vornhall::net
