/*
 * Opens and runs a WebTransport session over HTTP/3 and QUIC, using Boost.Asio coroutines to wait
 * and GnuTLS to check the server. Opening goes in a fixed order: URL, name lookup, socket, QUIC
 * handshake, HTTP/3 settings, then the CONNECT request. A receive loop hands UDP packets to the
 * QuicCore, whose event callbacks fill one shared WebTransportState, and the session's operations
 * take their data from it. Coroutines wait by testing a condition on that state, awaiting `wait`
 * and testing again, as `wake` rouses all waiters at any change. No lock guards the state, so
 * callbacks and coroutines must run one at a time.
 */
#include "net/webtransport_session.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <new>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <gnutls/crypto.h>
#include <gnutls/x509.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include "engine/core/clock.hpp"

#include "net/h3_frames.hpp"

namespace vornhall::net {

namespace asio = boost::asio;
using asio::ip::udp;

namespace detail {

/// Received datagrams kept for the datagram reader at most.
constexpr std::size_t max_queued_datagrams = 8'192;

/// Received bytes of one of our bidirectional streams.
struct InStream {
    // Bytes before `read_pos` are already handed out; the buffer is emptied only once the reader
    // has caught up with its end.
    std::vector<std::uint8_t> data;
    std::size_t read_pos = 0;
    // The peer has ended the stream. `read` reports this only after the buffered bytes are used
    // up.
    bool fin = false;
    // The peer's reset code. `read` looks at it first, so bytes still buffered at a reset are no
    // longer handed out.
    std::optional<std::uint64_t> reset;
};

/// A unidirectional stream the server opened.
struct UniStream {
    // Empty until the whole type varint at the start of the stream has arrived.
    std::optional<std::uint64_t> type;
    // Bytes gathered while the type is still incomplete; emptied as soon as it is known.
    std::vector<std::uint8_t> head;
    // Parsing state kept between calls, because a frame may arrive split over several pieces of
    // data. Only a control stream uses it.
    h3::FrameReader frames;
};

/// Everything one session holds; shared by the session's handles and its receive loop.
struct WebTransportState {
    explicit WebTransportState(const asio::any_io_executor& executor) : socket(executor) {}
    // The core goes first: its TLS session refers to the credentials without owning them, and its
    // send callback holds a plain pointer to `socket`, which is a member and so outlives this
    // body.
    ~WebTransportState() {
        core.reset();
        if (credentials != nullptr) {
            gnutls_certificate_free_credentials(credentials);
        }
    }

    udp::socket socket;
    // Kept in the dual-stack form, so that it compares equal to the sender address of packets
    // received on the IPv6 socket.
    udp::endpoint remote;
    gnutls_certificate_credentials_t credentials = nullptr;
    // Null until `make_quic_core` succeeds; `is_closed` counts a null core as closed.
    std::unique_ptr<QuicCore> core;
    std::string host;
    std::optional<CertificateHash> pinned;
    // The id of the CONNECT stream, or -1 before it is opened. Stream ids are never negative, so
    // no incoming data matches it until then.
    std::int64_t session_id = -1;
    std::map<std::int64_t, UniStream> uni;
    // Set once, from the first frame on the server's control stream; empty means the opening
    // coroutine still has to wait.
    std::optional<std::map<std::uint64_t, std::uint64_t>> peer_settings;
    std::string h3_error;
    h3::FrameReader connect_frames;
    // The HTTP status of the server's answer to the CONNECT request. Datagrams are dropped for as
    // long as it is empty.
    std::optional<unsigned> status;
    bool session_ended = false;
    std::map<std::int64_t, InStream> streams;
    std::deque<std::vector<std::uint8_t>> datagrams;
    // One timer for each suspended `wait`, shared with the coroutine that sleeps on it.
    std::vector<std::shared_ptr<asio::steady_timer>> waiters;

    void wake() {
        // The list is taken away before the timers are cancelled, so a waiter that goes back to
        // waiting joins a new list and isn't lost. The clear afterwards gives the moved-from
        // vector a definite state.
        std::vector<std::shared_ptr<asio::steady_timer>> woken = std::move(waiters);
        waiters.clear();
        for (const std::shared_ptr<asio::steady_timer>& timer : woken) {
            timer->cancel();
        }
    }

    /// Waits until the next `wake` (any change of the connection).
    asio::awaitable<void> wait() {
        // The timer never expires by itself; its cancellation is the signal. The resulting error
        // is redirected into `ignored`, so a wake-up doesn't surface as an exception.
        auto timer = std::make_shared<asio::steady_timer>(socket.get_executor(),
                                                          asio::steady_timer::time_point::max());
        // A wake isn't remembered for later waiters. Callers must test their condition and call
        // this with no suspension in between, or they could sleep through the change they wait
        // for.
        waiters.push_back(timer);
        boost::system::error_code ignored;
        co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ignored));
    }

    [[nodiscard]] bool is_closed() const { return !core || core->is_closed(); }
    // The core's closing text comes before our own. The result is empty when the core is open and
    // no error was recorded; the opening code then uses a fallback text.
    [[nodiscard]] std::string failure() const {
        if (core && core->is_closed()) {
            return core->close_text();
        }
        return h3_error;
    }

    void protocol_error(std::string text) {
        // The first error is kept, so a follow-up error can't hide the cause.
        if (h3_error.empty()) {
            h3_error = std::move(text);
        }
        core->close(h3::error_code::general_protocol_error, "");
    }

    // The type varint may arrive in pieces. For a type sent as 0x40 0x00, delivered one byte at a
    // time, the first call stores 0x40 and returns; the second completes the two-byte varint with
    // value 0, and bytes after it go on as the stream's body.
    void on_uni_data(std::int64_t id, std::span<const std::uint8_t> data) {
        UniStream& stream = uni[id];
        if (!stream.type) {
            stream.head.insert(stream.head.end(), data.begin(), data.end());
            std::optional<h3::Varint> type = h3::read_varint(stream.head);
            if (!type) {
                return;
            }
            stream.type = type->value;
            // Copied out, because a span into `head` would dangle after the clear below.
            std::vector<std::uint8_t> rest(stream.head.begin() + static_cast<long>(type->size),
                                           stream.head.end());
            stream.head.clear();
            on_uni_body(stream, rest);
            return;
        }
        on_uni_body(stream, data);
    }

    void on_uni_body(UniStream& stream, std::span<const std::uint8_t> data) {
        // Only the control stream is interpreted. Bytes of other stream types are dropped here,
        // and the caller still reports them as consumed.
        if (*stream.type != h3::stream_type::control) {
            return;
        }
        std::expected<std::vector<h3::Frame>, std::string> frames =
            h3::read_frames(stream.frames, data);
        if (!frames) {
            protocol_error(frames.error());
            return;
        }
        for (const h3::Frame& frame : *frames) {
            // HTTP/3 requires SETTINGS as the first frame of the control stream. Once the settings
            // are stored, later frames pass through this loop without effect.
            if (!peer_settings) {
                if (frame.type != h3::frame_type::settings) {
                    protocol_error("the server's control stream doesn't begin with SETTINGS");
                    return;
                }
                auto settings = h3::parse_settings(frame.payload);
                if (!settings) {
                    protocol_error(settings.error());
                    return;
                }
                peer_settings = std::move(*settings);
            }
        }
    }

    // Takes the status from the first HEADERS frame on the CONNECT stream. Other frames, and
    // HEADERS after that one, are skipped, so the status can't change once it is set.
    void on_connect_stream(std::span<const std::uint8_t> data, bool fin) {
        std::expected<std::vector<h3::Frame>, std::string> frames =
            h3::read_frames(connect_frames, data);
        if (!frames) {
            protocol_error(frames.error());
            return;
        }
        for (const h3::Frame& frame : *frames) {
            if (frame.type != h3::frame_type::headers || status) {
                continue;
            }
            auto fields = h3::decode_field_section(frame.payload);
            if (!fields) {
                protocol_error(fields.error());
                return;
            }
            for (const h3::HeaderField& field : *fields) {
                if (field.name == ":status") {
                    // Text that isn't a number becomes 0, which lies outside 200 to 299 and is
                    // therefore refused when the session is opened.
                    status = static_cast<unsigned>(std::strtoul(field.value.c_str(), nullptr, 10));
                }
            }
            if (!status) {
                protocol_error("the server's answer has no status");
                return;
            }
        }
        // Recorded even when no status came, so that the opening coroutine stops waiting for an
        // answer.
        if (fin) {
            session_ended = true;
        }
    }

    void on_stream_data(std::int64_t id, std::span<const std::uint8_t> data, bool fin) {
        // The two low bits of a QUIC stream id tell who opened it and its kind: bit 0 is set for
        // the server, bit 1 for unidirectional. So 3, 7 and 11 are the server's unidirectional
        // streams, and 0, 4 and 8 are our bidirectional ones.
        const bool server_uni = (id & 0x3) == 0x3;
        const bool client_bidi = (id & 0x3) == 0x0;
        if (server_uni) {
            on_uni_data(id, data);
            // These bytes were fully handled during the call, so they are reported as consumed at
            // once.
            core->consume(id, data.size());
        } else if (id == session_id) {
            on_connect_stream(data, fin);
            core->consume(id, data.size());
        } else if (client_bidi) {
            // Nothing is consumed here: the bytes wait in the buffer, and `read` reports them to
            // the core at the reader's pace.
            InStream& stream = streams[id];
            stream.data.insert(stream.data.end(), data.begin(), data.end());
            stream.fin = stream.fin || fin;
        } else {
            // Data on streams nobody reads, such as the server's bidirectional streams 1, 5 and 9,
            // is dropped but still counted as consumed.
            core->consume(id, data.size());
        }
    }

    void on_datagram(std::span<const std::uint8_t> datagram) {
        // Before the server has answered there is no session that a datagram could belong to.
        if (!status) {
            return;
        }
        // NOTE: datagrams may be lost anyway; a reader that stopped taking them must not let
        // the queue grow without bound while the connection winds down.
        if (datagrams.size() >= max_queued_datagrams) {
            // With the queue full the newcomer is dropped, and the older datagrams keep their
            // order.
            return;
        }
        if (std::optional<std::span<const std::uint8_t>> payload =
                h3::datagram_payload(static_cast<std::uint64_t>(session_id), datagram)) {
            datagrams.emplace_back(payload->begin(), payload->end());
        }
    }
};

}  // namespace detail

namespace {

using detail::WebTransportState;

// In bytes. This is only a request: the system may grant a different size, and a refusal is
// ignored.
constexpr int datagram_receive_buffer = 1'250'000;

// QUIC works only with TLS 1.3 and forbids its middlebox compatibility mode. The string starts
// from NORMAL, removes all versions, ciphers and groups, and adds back just the ones listed.
constexpr const char* tls_priority =
    "NORMAL:-VERS-ALL:+VERS-TLS1.3:-CIPHER-ALL:+AES-128-GCM:+AES-256-GCM:+CHACHA20-POLY1305:"
    "-GROUP-ALL:+GROUP-X25519:+GROUP-SECP256R1:+GROUP-SECP384R1:%DISABLE_TLS13_COMPAT_MODE";

// The characters go through `unsigned char` because `std::tolower` is undefined for negative
// values.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

/// The certificate check run inside the handshake (pinned hash or chain and host name).
/// Running out of memory refuses the certificate: no exception may cross the TLS library.
int verify_server(gnutls_session_t tls) noexcept {
    // Called by GnuTLS, which passes only the session, so the core is found again through it.
    // `make_quic_core` sets `verify_peer` before the handshake starts.
    QuicCore* core = QuicCore::from_tls(tls);
    if (!core->verify_peer) {
        return 0;
    }
    try {
        if (std::expected<void, std::string> accepted = core->verify_peer(); !accepted) {
            // The callback can return only a number, so the readable reason is left with the core.
            core->set_tls_failure(std::move(accepted.error()));
            return GNUTLS_E_CERTIFICATE_ERROR;
        }
    } catch (const std::exception&) {
        return GNUTLS_E_CERTIFICATE_ERROR;
    }
    return 0;
}

// `rv` tells whether the check could run at all, `status` whether the certificate passed. Both
// must be looked at, since a refused certificate still gives a successful `rv`.
std::expected<void, std::string> verify_chain(gnutls_session_t tls, const std::string& host) {
    unsigned status = 0;
    const int rv = gnutls_certificate_verify_peers3(tls, host.c_str(), &status);
    if (rv < 0) {
        return std::unexpected(
            fmt::format("the server certificate couldn't be checked: {}", gnutls_strerror(rv)));
    }
    if (status == 0) {
        return {};
    }
    // GnuTLS allocates this text, so it is copied into a string and then freed here.
    gnutls_datum_t text{};
    gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0);
    std::string refusal(reinterpret_cast<const char*>(text.data), text.size);
    gnutls_free(text.data);
    return std::unexpected(std::move(refusal));
}

// Only the first certificate, the server's own, is compared. The rest of the chain and the host
// name play no part when a hash is pinned.
std::expected<void, std::string> verify_pinned(gnutls_session_t tls, const CertificateHash& hash) {
    unsigned count = 0;
    const gnutls_datum_t* certificates = gnutls_certificate_get_peers(tls, &count);
    if (certificates == nullptr || count == 0) {
        return std::unexpected("the server sent no certificate");
    }
    return check_pinned_certificate(std::span(certificates[0].data, certificates[0].size), hash,
                                    WallClock::to_time_t(WallClock::now()));
}

// The credentials are stored in the state because the session only refers to them and must not
// outlive them. On a failure the state's destructor frees them, while the session is freed here.
std::expected<gnutls_session_t, std::string> make_client_tls(WebTransportState& state) {
    if (gnutls_certificate_allocate_credentials(&state.credentials) < 0) {
        return std::unexpected("TLS set-up failed");
    }
    // A pinned hash replaces the chain check, so no roots are loaded for it. Otherwise the file
    // wins over the directory, and a variable set to an empty text counts as unset.
    if (!state.pinned) {
        // NOTE: SSL_CERT_FILE and SSL_CERT_DIR name the system's roots when set. Roots that can't
        // be loaded show as a refused certificate in the handshake.
        const char* file = std::getenv("SSL_CERT_FILE");
        const char* dir = std::getenv("SSL_CERT_DIR");
        if (file != nullptr && *file != '\0') {
            (void)gnutls_certificate_set_x509_trust_file(state.credentials, file,
                                                         GNUTLS_X509_FMT_PEM);
        } else if (dir != nullptr && *dir != '\0') {
            (void)gnutls_certificate_set_x509_trust_dir(state.credentials, dir,
                                                        GNUTLS_X509_FMT_PEM);
        } else {
            (void)gnutls_certificate_set_x509_system_trust(state.credentials);
        }
    }
    gnutls_session_t tls = nullptr;
    // QUIC doesn't use TLS's EndOfEarlyData message, hence the second flag.
    if (gnutls_init(&tls, GNUTLS_CLIENT | GNUTLS_NO_END_OF_EARLY_DATA) < 0) {
        return std::unexpected("TLS set-up failed");
    }
    // The length 2 leaves out the terminating zero. As the protocol is set as mandatory below, a
    // server that doesn't agree on "h3" fails the handshake.
    gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>("h3")), 2};
    // The TLS server name extension carries DNS names only. A host that parses as an address
    // leaves `ip_ec` clear and the name is skipped; a host name sets `ip_ec` and is sent.
    boost::system::error_code ip_ec;
    // NOTE: only the error code is read: whether the host is an IP address.
    (void)asio::ip::make_address(state.host, ip_ec);
    if (ngtcp2_crypto_gnutls_configure_client_session(tls) != 0 ||
        gnutls_priority_set_direct(tls, tls_priority, nullptr) < 0 ||
        gnutls_credentials_set(tls, GNUTLS_CRD_CERTIFICATE, state.credentials) < 0 ||
        gnutls_alpn_set_protocols(tls, &alpn, 1, GNUTLS_ALPN_MANDATORY) < 0 ||
        (ip_ec &&
         gnutls_server_name_set(tls, GNUTLS_NAME_DNS, state.host.data(), state.host.size()) < 0)) {
        gnutls_deinit(tls);
        return std::unexpected("TLS set-up failed");
    }
    gnutls_session_set_verify_function(tls, verify_server);
    return tls;
}

QuicAddress quic_address(const udp::endpoint& endpoint) {
    QuicAddress address;
    address.size = static_cast<socklen_t>(endpoint.size());
    std::memcpy(&address.storage, endpoint.data(), endpoint.size());
    return address;
}

asio::awaitable<void> receive_loop(std::shared_ptr<WebTransportState> state) {
    // NOTE: however the loop ends, also when Asio destroys it unfinished (running out of memory
    // while it hands a packet on), the connection is closed and whoever waits on it is woken:
    // nothing else reads its packets any more.
    struct CloseOnEnd {
        // The reference stays valid because the coroutine's own `state` parameter is destroyed
        // after its local variables.
        WebTransportState& state;
        ~CloseOnEnd() {
            try {
                if (!state.is_closed()) {
                    state.core->close(h3::error_code::no_error, "");
                }
                state.wake();
            } catch (const std::exception&) {
                // NOTE: a destructor throws nothing; the connection then ends at its idle
                // timeout.
            }
        }
    } close_on_end{*state};
    // Larger than any UDP payload, so no packet is cut short.
    std::vector<std::uint8_t> buffer(65'536);
    while (!state->is_closed()) {
        udp::endpoint from;
        boost::system::error_code ec;
        const std::size_t n = co_await state->socket.async_receive_from(
            asio::buffer(buffer), from, asio::redirect_error(asio::use_awaitable, ec));
        // This is also the normal way out: when the connection closes, the `changed` event closes
        // the socket and the pending receive completes with an error.
        if (ec) {
            break;
        }
        // The socket isn't connected, so packets from other senders can arrive too; they are
        // skipped.
        if (state->core && from == state->remote) {
            state->core->on_packet(std::span(buffer.data(), n));
        }
    }
}

}  // namespace

// --- Session operations ---

asio::awaitable<std::expected<std::int64_t, std::string>> WebTransportSession::open_stream() const {
    if (state_->is_closed()) {
        co_return std::unexpected("not connected");
    }
    const std::int64_t id = state_->core->open_bidi();
    if (id < 0) {
        co_return std::unexpected("opening stream refused");
    }
    // Creates the empty buffer now. Without it, a `read` before the first data arrives would
    // report "not connected" instead of waiting.
    state_->streams[id];
    // The header ties the stream to this session, so it has to be written ahead of the caller's
    // bytes.
    const std::vector<std::uint8_t> header =
        h3::webtransport_stream_header(static_cast<std::uint64_t>(state_->session_id));
    state_->core->write(id, header);
    co_return id;
}

// The order of the checks matters: a reset comes first, then buffered bytes, then the end of the
// stream, and only then a closed connection. Data that arrived before the connection closed can
// thus still be read. A result of 0 marks the end of the stream.
asio::awaitable<std::expected<std::size_t, StreamReadError>> WebTransportSession::read(
    std::int64_t stream, std::span<std::uint8_t> into) const {
    for (;;) {
        // Looked up anew on each pass, so nothing found before a suspension is relied on after it.
        auto found = state_->streams.find(stream);
        if (found == state_->streams.end()) {
            co_return std::unexpected(StreamReadError{"not connected"});
        }
        detail::InStream& in = found->second;
        if (in.reset) {
            co_return std::unexpected(
                StreamReadError{fmt::format("stream reset (code: {})", *in.reset)});
        }
        // With 10 bytes buffered and room for 4 in `into`, three calls give 4, 4 and 2 bytes. The
        // third brings `read_pos` to 10, and the buffer is emptied.
        const std::size_t available = in.data.size() - in.read_pos;
        if (available > 0) {
            const std::size_t n = std::min(available, into.size());
            std::memcpy(into.data(), in.data.data() + in.read_pos, n);
            in.read_pos += n;
            if (in.read_pos == in.data.size()) {
                in.data.clear();
                in.read_pos = 0;
            }
            // Buffered bytes are still handed out after the connection has closed, but a closed
            // core is no longer told about them.
            if (!state_->is_closed()) {
                state_->core->consume(stream, n);
            }
            co_return n;
        }
        if (in.fin) {
            co_return std::size_t{0};
        }
        if (state_->is_closed()) {
            // Callers can tell a protocol violation from an ordinary loss of the connection only
            // by this text, so the core's longer message is reduced to a fixed one.
            const bool is_protocol_error =
                state_->core && state_->core->close_text().starts_with("QUIC protocol error");
            co_return std::unexpected(
                StreamReadError{is_protocol_error ? "QUIC protocol error" : "not connected"});
        }
        co_await state_->wait();
    }
}

// Completes once the core has nothing unsent left on the stream. That isn't a confirmation of
// delivery, which only `finish` waits for.
asio::awaitable<std::expected<void, std::string>> WebTransportSession::write_all(
    std::int64_t stream, std::span<const std::uint8_t> bytes) const {
    if (state_->is_closed()) {
        co_return std::unexpected("not connected");
    }
    if (state_->core->is_send_closed(stream)) {
        co_return std::unexpected("the peer stopped the stream");
    }
    state_->core->write(stream, bytes);
    while (!state_->is_closed() && !state_->core->is_send_closed(stream) &&
           state_->core->unsent(stream) > 0) {
        co_await state_->wait();
    }
    // The loop ends for three reasons, so the two failures are ruled out before success is
    // reported.
    if (state_->is_closed()) {
        co_return std::unexpected("not connected");
    }
    if (state_->core->is_send_closed(stream)) {
        co_return std::unexpected("the peer stopped the stream");
    }
    co_return std::expected<void, std::string>{};
}

// Ends the stream and waits until the core reports it delivered. A connection that closes
// meanwhile also ends the wait, and as there is no result, the caller can't tell the two apart.
asio::awaitable<void> WebTransportSession::finish(std::int64_t stream) const {
    if (state_->is_closed()) {
        co_return;
    }
    state_->core->write(stream, {}, true);
    while (!state_->is_closed() && !state_->core->is_delivered(stream)) {
        co_await state_->wait();
    }
}

// Doesn't wait: the core either takes the prefixed datagram at once or refuses it.
std::expected<void, std::string> WebTransportSession::send_datagram(
    std::span<const std::uint8_t> payload) const {
    if (state_->is_closed()) {
        return std::unexpected("not connected");
    }
    if (!state_->core->send_datagram(
            h3::prefix_datagram(static_cast<std::uint64_t>(state_->session_id), payload))) {
        return std::unexpected("the datagram is too large for the peer");
    }
    return {};
}

asio::awaitable<std::expected<std::vector<std::uint8_t>, std::string>>
WebTransportSession::receive_datagram() const {
    for (;;) {
        // The queue is looked at before the connection, so datagrams received before the close can
        // still be taken.
        if (!state_->datagrams.empty()) {
            std::vector<std::uint8_t> payload = std::move(state_->datagrams.front());
            state_->datagrams.pop_front();
            co_return payload;
        }
        if (state_->is_closed()) {
            co_return std::unexpected(state_->failure());
        }
        co_await state_->wait();
    }
}

void WebTransportSession::close(std::uint64_t code, std::string_view reason) const {
    // Before the core exists there is nothing to close. Data already received stays in the state
    // for its readers.
    if (state_->core) {
        state_->core->close(code, reason);
    }
}

// --- Opening a session ---

std::expected<ConnectTarget, std::string> parse_webtransport_url(std::string_view url) {
    if (ascii_lower(url.substr(0, 8)) != "https://") {
        return std::unexpected(fmt::format("{} isn't an https:// URL", url));
    }
    std::string_view rest = url.substr(8);
    // With no path, query or fragment the search finds nothing, and the minimum turns that into
    // "up to the end".
    const std::size_t end = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, end);
    // User information isn't part of the host: "user@host:443" becomes "host:443", also in the
    // `:authority` sent later.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    ConnectTarget target;
    target.authority = std::string(authority);
    std::string_view port_text;
    // An IPv6 address contains colons itself, so the port is looked for only after the closing
    // bracket. The host loses its brackets for the resolver, while `target.authority` keeps them.
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::unexpected(fmt::format("{} has a bad host", url));
        }
        target.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (after.starts_with(':')) {
            port_text = after.substr(1);
        } else if (!after.empty()) {
            return std::unexpected(fmt::format("{} has a bad host", url));
        }
    } else {
        const std::size_t colon = authority.find(':');
        target.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            port_text = authority.substr(colon + 1);
        }
    }
    if (target.host.empty()) {
        return std::unexpected(fmt::format("{} has no host", url));
    }
    // The second test catches "host:", where a port is announced but missing. Without any colon
    // the port keeps the default value of `ConnectTarget`.
    if (!port_text.empty() || authority.ends_with(':')) {
        unsigned port = 0;
        for (const char c : port_text) {
            // Checking the range before each digit keeps `port` from overflowing: in "999999" the
            // value is 99999 after five digits and the sixth is refused. "65536" gets through the
            // loop and fails the check after it.
            if (c < '0' || c > '9' || port > 65'535) {
                return std::unexpected(fmt::format("{} has a bad port", url));
            }
            port = port * 10 + static_cast<unsigned>(c - '0');
        }
        if (port_text.empty() || port == 0 || port > 65'535) {
            return std::unexpected(fmt::format("{} has a bad port", url));
        }
        target.port = static_cast<std::uint16_t>(port);
    }
    // The fragment is never sent to a server, and a request path must begin with a slash: "/a?b#c"
    // gives "/a?b", "?b" gives "/?b", and an empty rest gives "/".
    std::string_view path = rest.substr(end);
    path = path.substr(0, path.find('#'));
    target.path =
        path.empty() || path.starts_with('?') ? "/" + std::string(path) : std::string(path);
    return target;
}

// The hash is compared first, so the later refusals speak about the very certificate that was
// pinned. Its dates and key are then checked as well, as a matching hash alone isn't enough.
std::expected<void, std::string> check_pinned_certificate(std::span<const std::uint8_t> der,
                                                          const CertificateHash& hash,
                                                          std::time_t now) {
    CertificateHash digest{};
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, der.data(), der.size(), digest.data()) < 0 ||
        digest != hash) {
        return std::unexpected("the server certificate doesn't match the pinned hash");
    }
    gnutls_x509_crt_t certificate = nullptr;
    gnutls_x509_crt_init(&certificate);
    const gnutls_datum_t data{const_cast<unsigned char*>(der.data()),
                              static_cast<unsigned>(der.size())};
    // Holds the reason instead of returning at once, so that the certificate is freed in one place
    // below.
    std::optional<std::string> refusal;
    if (gnutls_x509_crt_import(certificate, &data, GNUTLS_X509_FMT_DER) < 0) {
        refusal = "the server certificate can't be read";
    } else {
        const std::time_t not_before = gnutls_x509_crt_get_activation_time(certificate);
        const std::time_t not_after = gnutls_x509_crt_get_expiration_time(certificate);
        gnutls_ecc_curve_t curve = GNUTLS_ECC_CURVE_INVALID;
        gnutls_datum_t x{};
        gnutls_datum_t y{};
        // The curve is asked for only if the key is an EC key. Otherwise `x` and `y` stay empty,
        // and freeing them does nothing.
        const bool is_ec =
            gnutls_x509_crt_get_pk_algorithm(certificate, nullptr) == GNUTLS_PK_ECDSA &&
            gnutls_x509_crt_get_pk_ecc_raw(certificate, &curve, &x, &y) >= 0;
        gnutls_free(x.data);
        gnutls_free(y.data);
        if (now < not_before || now > not_after) {
            refusal = "the pinned server certificate is outside its validity";
        } else if (not_after - not_before > max_pinned_validity_seconds) {
            refusal = "the pinned server certificate is valid for more than 14 days";
        } else if (!is_ec || curve != GNUTLS_ECC_CURVE_SECP256R1) {
            refusal = "the pinned server certificate's key isn't EC P-256";
        }
    }
    gnutls_x509_crt_deinit(certificate);
    if (refusal) {
        return std::unexpected(std::move(*refusal));
    }
    return {};
}

namespace {

/// A dual-stack UDP socket on any free port, with room for bursts of datagrams.
std::expected<void, std::string> open_udp_socket(udp::socket& socket) {
    boost::system::error_code ec;
    // Each step runs only if the one before left `ec` clear, so the message at the end names the
    // first failure. IPv4 has to be allowed before the bind, which fixes how the socket is used.
    socket.open(udp::v6(), ec);
    if (!ec) {
        socket.set_option(asio::ip::v6_only(false), ec);
    }
    if (!ec) {
        socket.bind(udp::endpoint(asio::ip::address_v6::any(), 0), ec);
    }
    if (!ec) {
        // NOTE: room for bursts of datagrams (lost ones are never sent again); best effort.
        boost::system::error_code ignored;
        socket.set_option(asio::socket_base::receive_buffer_size(datagram_receive_buffer),
                          ignored);
    }
    if (ec) {
        return std::unexpected(fmt::format("couldn't open a UDP socket: {}", ec.message()));
    }
    return {};
}

/// `endpoint` as the dual-stack socket addresses it (IPv4 as v4-mapped IPv6).
udp::endpoint dual_stack(udp::endpoint endpoint) {
    if (endpoint.address().is_v4()) {
        return udp::endpoint(
            asio::ip::make_address_v6(asio::ip::v4_mapped, endpoint.address().to_v4()),
            endpoint.port());
    }
    return endpoint;
}

/// The QUIC connection over the state's socket, with its TLS session checking the server.
std::expected<void, std::string> make_quic_core(const std::shared_ptr<WebTransportState>& state,
                                                const asio::any_io_executor& executor,
                                                const QuicSettings& settings) {
    std::expected<gnutls_session_t, std::string> tls = make_client_tls(*state);
    if (!tls) {
        return std::unexpected(std::move(tls.error()));
    }
    // The callback gets a plain pointer, because a shared one would make the state own itself
    // through its core. The pointer stays valid since the state destroys the core before the
    // socket.
    udp::socket* socket = &state->socket;
    const udp::endpoint remote = state->remote;
    std::expected<std::unique_ptr<QuicCore>, std::string> core = QuicCore::make_client(
        executor, *tls, quic_address(state->socket.local_endpoint()), quic_address(remote),
        [socket, remote](std::span<const std::uint8_t> packet) {
            boost::system::error_code ignored;
            // A failed send is treated like a lost packet, which QUIC has to cope with anyway.
            socket->send_to(asio::buffer(packet.data(), packet.size()), remote, 0, ignored);
        },
        settings);
    if (!core) {
        return std::unexpected(std::move(core.error()));
    }
    state->core = std::move(*core);
    WebTransportState* raw = state.get();
    // Must be set before the core is started, as the handshake calls it through `verify_server`.
    // The plain pointer is enough because the state owns the core that holds this function.
    state->core->verify_peer = [raw]() -> std::expected<void, std::string> {
        if (raw->pinned) {
            return verify_pinned(raw->core->tls(), *raw->pinned);
        }
        return verify_chain(raw->core->tls(), raw->host);
    };
    return {};
}

/// Routes the connection's events to the state, for as long as the state lives.
void follow_core_events(const std::shared_ptr<WebTransportState>& state) {
    // The state owns the core and the core owns these callbacks, so a shared pointer here would
    // keep all of them alive for good. Locking it keeps the state alive while a callback runs.
    std::weak_ptr<WebTransportState> weak = state;
    state->core->events.stream_data = [weak](std::int64_t id, std::span<const std::uint8_t> data,
                                             bool fin) {
        if (auto held = weak.lock()) {
            held->on_stream_data(id, data, fin);
        }
    };
    state->core->events.stream_reset = [weak](std::int64_t id, std::uint64_t code) {
        if (auto held = weak.lock()) {
            // Creates the entry if the stream has none yet, so the code is kept even without
            // earlier data.
            held->streams[id].reset = code;
        }
    };
    state->core->events.datagram = [weak](std::span<const std::uint8_t> datagram) {
        if (auto held = weak.lock()) {
            held->on_datagram(datagram);
        }
    };
    state->core->events.changed = [weak] {
        if (auto held = weak.lock()) {
            held->wake();
            // Closing the socket ends the pending receive, which ends `receive_loop` and gives up
            // its hold on the state.
            if (held->core && held->core->is_closed()) {
                boost::system::error_code ignored;
                held->socket.close(ignored);
            }
        }
    };
}

/// Opens HTTP/3's control stream (with our settings) and the two QPACK streams; false when the
/// server allows none.
bool open_control_streams(QuicCore& core) {
    std::vector<std::uint8_t> control;
    // The stream type must come first and SETTINGS must be the first frame, the same order that
    // `on_uni_body` demands of the server.
    h3::put_varint(control, h3::stream_type::control);
    h3::put_frame(control, h3::frame_type::settings, h3::our_settings());
    const std::int64_t control_id = core.open_uni();
    const std::int64_t encoder_id = core.open_uni();
    const std::int64_t decoder_id = core.open_uni();
    // All three ids are checked before anything is written, so a refusal leaves no half-written
    // set of streams.
    if (control_id < 0 || encoder_id < 0 || decoder_id < 0) {
        return false;
    }
    core.write(control_id, control);
    // The QPACK streams carry just their type. Both types are below 64, so their varints are a
    // single byte and can be written directly.
    const std::vector<std::uint8_t> encoder = {
        static_cast<std::uint8_t>(h3::stream_type::qpack_encoder)};
    const std::vector<std::uint8_t> decoder = {
        static_cast<std::uint8_t>(h3::stream_type::qpack_decoder)};
    core.write(encoder_id, encoder);
    core.write(decoder_id, decoder);
    return true;
}

/// The extended CONNECT that asks for the WebTransport session on stream `session_id`.
void send_connect_request(QuicCore& core, std::int64_t session_id, const ConnectTarget& target) {
    const std::vector<h3::HeaderField> fields = {
        {":method", "CONNECT"},        {":scheme", "https"},
        {":protocol", "webtransport"}, {":authority", target.authority},
        {":path", target.path},
    };
    std::vector<std::uint8_t> request;
    h3::put_frame(request, h3::frame_type::headers, h3::encode_field_section(fields));
    // Written without ending the stream: the session lasts only as long as its CONNECT stream
    // stays open.
    core.write(session_id, request);
}

}  // namespace

// The parameters are taken by value because the coroutine may still need them after the caller's
// own objects are gone. Failures that it reports itself come back through `connect_error`; an
// unfinished attempt is closed by the guard below.
asio::awaitable<std::expected<WebTransportSession, NetError>> open_webtransport_session(
    std::string url, std::optional<CertificateHash> hash, WebTransportOptions options) {
    // Resolve the server and open a socket toward it.
    std::expected<ConnectTarget, std::string> target = parse_webtransport_url(url);
    if (!target) {
        co_return std::unexpected(connect_error(std::move(target.error())));
    }
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    udp::resolver resolver(executor);
    boost::system::error_code ec;
    const udp::resolver::results_type resolved = co_await resolver.async_resolve(
        target->host, std::to_string(target->port), asio::redirect_error(asio::use_awaitable, ec));
    if (ec || resolved.empty()) {
        co_return std::unexpected(connect_error(fmt::format(
            "failed to resolve {}: {}", target->host, ec ? ec.message() : "no address")));
    }
    auto state = std::make_shared<WebTransportState>(executor);
    state->host = target->host;
    state->pinned = hash;
    if (std::expected<void, std::string> opened = open_udp_socket(state->socket); !opened) {
        co_return std::unexpected(connect_error(std::move(opened.error())));
    }
    // The first address found is used; the others aren't tried.
    state->remote = dual_stack(resolved.begin()->endpoint());

    // The QUIC handshake.
    if (std::expected<void, std::string> made = make_quic_core(state, executor, options.quic);
        !made) {
        co_return std::unexpected(connect_error(std::move(made.error())));
    }
    // Has to come after the core is made and before it starts, so that no early event is missed.
    follow_core_events(state);
    try {
        asio::co_spawn(executor, receive_loop(state), asio::detached);
    } catch (const std::bad_alloc&) {
        // NOTE: nothing was sent yet; the state and its socket go with this frame.
        co_return std::unexpected(connect_error("couldn't start receiving: out of memory"));
    }
    // NOTE: an attempt that is abandoned (its task destroyed while waiting), fails or throws
    // closes the connection, which ends the receive loop and releases everything.
    struct CloseUnlessOpened {
        std::shared_ptr<WebTransportState> state;
        bool is_opened = false;
        ~CloseUnlessOpened() {
            if (!is_opened && state->core) {
                state->core->close(h3::error_code::no_error, "");
            }
        }
    } guard{state};
    // Started last, when the callbacks, the receive loop and the guard are all in place to handle
    // an answer or a failure.
    state->core->start();

    const auto failed = [&state](std::string fallback) {
        // The text is read before the close, because afterwards `failure` could give the text of
        // our own close instead of the cause.
        std::string text = state->failure();
        state->core->close(h3::error_code::no_error, "");
        return std::unexpected(connect_error(text.empty() ? std::move(fallback) : std::move(text)));
    };
    // A connection that closes also ends this loop, hence the check that follows it.
    while (!state->core->is_handshake_done() && !state->is_closed()) {
        co_await state->wait();
    }
    if (state->is_closed()) {
        co_return failed("the QUIC handshake failed");
    }

    // HTTP/3 settings: ours out, the server's in, with WebTransport among them.
    if (!open_control_streams(*state->core)) {
        co_return failed("the server allows no HTTP/3 control streams");
    }
    // Ends when the settings arrive, the connection closes or an HTTP/3 error is recorded. Testing
    // `peer_settings` afterwards tells success from the other two.
    while (!state->peer_settings && !state->is_closed() && state->h3_error.empty()) {
        co_await state->wait();
    }
    if (!state->peer_settings) {
        co_return failed("the server sent no HTTP/3 settings");
    }
    if (std::expected<void, std::string> supported =
            h3::check_webtransport_support(*state->peer_settings, true);
        !supported) {
        // Stored in the state too, so that `failure` finds it while the connection is still open.
        state->h3_error = supported.error();
        co_return failed(supported.error());
    }

    // The session request and the server's answer.
    state->session_id = state->core->open_bidi();
    if (state->session_id < 0) {
        co_return failed("opening stream refused");
    }
    send_connect_request(*state->core, state->session_id, *target);
    // The server may also end the stream without answering, which `session_ended` covers.
    while (!state->status && !state->is_closed() && !state->session_ended &&
           state->h3_error.empty()) {
        co_await state->wait();
    }
    if (!state->status) {
        co_return failed("the server didn't answer the WebTransport request");
    }
    // Any 2xx status opens the session; 199 and 300 are both refused.
    if (*state->status < 200 || *state->status > 299) {
        state->h3_error =
            fmt::format("the server refused the WebTransport session (HTTP {})", *state->status);
        co_return failed("");
    }
    // From here on the session's handles decide when to close. The guard keeps its own pointer, so
    // it must be told before it is destroyed, or it would close the new session on the way out.
    guard.is_opened = true;
    co_return WebTransportSession(std::move(state));
}

}  // namespace vornhall::net
