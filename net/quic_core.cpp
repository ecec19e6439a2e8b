/*
 * Drives one ngtcp2 connection over GnuTLS: packets arrive through `on_packet`, time through a
 * single timer, and finished packets leave through `send_`. Stream data and datagrams are queued
 * first; `flush` packs them and then arms the timer for ngtcp2's next deadline. While a packet is
 * being read, ngtcp2's callbacks update the stream records and inform the layer above through
 * `events`, and any write or close asked for then waits until the read is over. Nothing here is
 * locked, so calls and timer handlers must not overlap.
 */
#include "net/quic_core.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <gnutls/crypto.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>

#include "engine/core/clock.hpp"

namespace vornhall::net {

namespace {

// Fits QUIC version 1, which allows ids of at most 20 bytes and wants at least 8 for the first
// destination id a client makes up.
constexpr std::size_t cid_size = 18;
// Size of the one buffer in which outgoing packets are built, above any UDP payload; the writes
// themselves are held to the path's smaller current limit.
constexpr std::size_t packet_capacity = 65'536;
/// Stream limits offered to the peer.
constexpr std::uint64_t max_streams = 100;
constexpr std::uint64_t max_datagram_frame = 65'535;
/// The loss-recovery timer granularity (1 ms): how soon an idle connection's timer fires at
/// the earliest.
constexpr std::uint64_t timer_granularity_ns = 1'000'000;
/// Chunks of one stream offered to ngtcp2 per packet write.
constexpr std::size_t max_write_vecs = 16;

// Every time handed to ngtcp2 here comes from this clock, and `arm_timer` compares ngtcp2's expiry
// with it; a second clock would make the deadlines meaningless.
std::uint64_t now_ns() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          MonotonicClock::now().time_since_epoch())
                                          .count());
}

ngtcp2_cid random_cid() {
    ngtcp2_cid cid{};
    cid.datalen = cid_size;
    // NOTE: the random source fails only when the library is broken; an id is still made.
    (void)gnutls_rnd(GNUTLS_RND_RANDOM, cid.data, cid.datalen);
    return cid;
}

void fill_defaults(ngtcp2_settings& settings, ngtcp2_transport_params& params,
                   const QuicSettings& quic) {
    // The defaults overwrite the whole structure, so they must come before the single fields are
    // set; the same holds for the transport parameters below.
    ngtcp2_settings_default(&settings);
    settings.initial_ts = now_ns();
    settings.initial_rtt = 333 * NGTCP2_MILLISECONDS;
    ngtcp2_transport_params_default(&params);
    params.initial_max_streams_bidi = max_streams;
    params.initial_max_streams_uni = max_streams;
    params.initial_max_stream_data_bidi_local = quic.stream_window;
    params.initial_max_stream_data_bidi_remote = quic.stream_window;
    params.initial_max_stream_data_uni = quic.stream_window;
    // The connection-wide window is the largest value QUIC can encode, so in practice the
    // per-stream windows above are what hold a fast peer back.
    params.initial_max_data = NGTCP2_MAX_VARINT;
    params.max_idle_timeout = static_cast<ngtcp2_duration>(quic.idle_timeout.count());
    params.max_datagram_frame_size = max_datagram_frame;
}

// The path only points into the two addresses, which must outlive its use. The casts are needed
// because ngtcp2's address structure holds non-const pointers.
ngtcp2_path path_of(const QuicAddress& local, const QuicAddress& remote) {
    ngtcp2_path path{};
    path.local.addr =
        const_cast<ngtcp2_sockaddr*>(reinterpret_cast<const ngtcp2_sockaddr*>(&local.storage));
    path.local.addrlen = local.size;
    path.remote.addr =
        const_cast<ngtcp2_sockaddr*>(reinterpret_cast<const ngtcp2_sockaddr*>(&remote.storage));
    path.remote.addrlen = remote.size;
    return path;
}

QuicCore* self_of(void* user_data) { return static_cast<QuicCore*>(user_data); }

/// Set when a callback of ours threw while the library read a packet on this thread.
thread_local bool has_callback_thrown = false;

/// A callback of ours as the library calls it. An exception (the layer above running out of
/// memory) must not cross the library's C frames, which would leave the connection half
/// updated and the packet still being read; it becomes the callback's failure instead, which
/// fails the packet and so closes the connection.
template <auto callback>
struct Guarded;

// Takes the callback's argument types apart so that `call` has exactly the signature ngtcp2
// expects and can be stored in its callback table.
template <class... Args, int (*callback)(Args...)>
struct Guarded<callback> {
    static int call(Args... args) noexcept {
        try {
            return callback(args...);
        } catch (const std::exception&) {
            has_callback_thrown = true;
            return NGTCP2_ERR_CALLBACK_FAILURE;
        }
    }
};

}  // namespace

// Takes over `tls`, which the destructor frees. The session keeps a pointer to `conn_ref_` inside
// this object, so the object must stay at one address; the factories hand it out in a unique_ptr.
QuicCore::QuicCore(boost::asio::any_io_executor executor, gnutls_session_t tls, SendPacket send)
    : executor_(std::move(executor)),
      tls_(tls),
      send_(std::move(send)),
      packet_(packet_capacity),
      timer_(executor_) {
    conn_ref_.get_conn = conn_of;
    conn_ref_.user_data = this;
    gnutls_session_set_ptr(tls_, &conn_ref_);
}

// A timer handler may already be queued when the wait is cancelled, so it checks the shared
// `alive_` flag before touching the object. `conn_` is still null when a factory gave up before
// ngtcp2 made the connection.
QuicCore::~QuicCore() {
    *alive_ = false;
    timer_.cancel();
    if (conn_ != nullptr) {
        ngtcp2_conn_del(conn_);
    }
    gnutls_deinit(tls_);
}

// Reads `conn_` at the time of the call, which lets the constructor register the reference before
// the connection exists.
ngtcp2_conn* QuicCore::conn_of(ngtcp2_crypto_conn_ref* ref) {
    return static_cast<QuicCore*>(ref->user_data)->conn_;
}

ngtcp2_callbacks QuicCore::callbacks(bool is_client) {
    ngtcp2_callbacks made{};
    if (is_client) {
        made.client_initial = ngtcp2_crypto_client_initial_cb;
        made.recv_retry = ngtcp2_crypto_recv_retry_cb;
    } else {
        made.recv_client_initial = ngtcp2_crypto_recv_client_initial_cb;
    }
    made.recv_crypto_data = ngtcp2_crypto_recv_crypto_data_cb;
    made.encrypt = ngtcp2_crypto_encrypt_cb;
    made.decrypt = ngtcp2_crypto_decrypt_cb;
    made.hp_mask = ngtcp2_crypto_hp_mask_cb;
    made.update_key = ngtcp2_crypto_update_key_cb;
    made.delete_crypto_aead_ctx = ngtcp2_crypto_delete_crypto_aead_ctx_cb;
    made.delete_crypto_cipher_ctx = ngtcp2_crypto_delete_crypto_cipher_ctx_cb;
    made.get_path_challenge_data = ngtcp2_crypto_get_path_challenge_data_cb;
    made.version_negotiation = ngtcp2_crypto_version_negotiation_cb;
    // This callback and the next never call into the layer above, so they go without the guard
    // that the ones reaching `events` need.
    made.rand = on_rand;
    made.get_new_connection_id = on_new_connection_id;
    made.recv_stream_data = Guarded<on_recv_stream_data>::call;
    made.acked_stream_data_offset = Guarded<on_acked>::call;
    made.stream_close = Guarded<on_stream_close>::call;
    made.stream_reset = Guarded<on_stream_reset>::call;
    made.recv_datagram = Guarded<on_datagram>::call;
    made.stream_stop_sending = Guarded<on_stop_sending>::call;
    made.handshake_completed = Guarded<on_handshake_completed>::call;
    made.extend_max_stream_data = Guarded<on_extend_max_stream_data>::call;
    return made;
}

std::expected<std::unique_ptr<QuicCore>, std::string> QuicCore::make_client(
    boost::asio::any_io_executor executor, gnutls_session_t tls, const QuicAddress& local,
    const QuicAddress& remote, SendPacket send, QuicSettings settings) {
    // Made before anything can fail, so that an early return also frees the TLS session through
    // the destructor.
    std::unique_ptr<QuicCore> core(new QuicCore(std::move(executor), tls, std::move(send)));
    ngtcp2_settings quic_settings;
    ngtcp2_transport_params params;
    fill_defaults(quic_settings, params, settings);
    // A client has to invent the server's first id; the server picks its own in its answer.
    const ngtcp2_cid dcid = random_cid();
    const ngtcp2_cid scid = random_cid();
    const ngtcp2_path path = path_of(local, remote);
    const ngtcp2_callbacks made = callbacks(true);
    const int rv = ngtcp2_conn_client_new(&core->conn_, &dcid, &scid, &path, NGTCP2_PROTO_VER_V1,
                                          &made, &quic_settings, &params, nullptr, core.get());
    if (rv != 0) {
        return std::unexpected(fmt::format("QUIC set-up failed: {}", ngtcp2_strerror(rv)));
    }
    // ngtcp2's crypto callbacks reach the TLS session through this handle, so it must be set
    // before the first packet is written or read.
    ngtcp2_conn_set_tls_native_handle(core->conn_, tls);
    // NOTE: a client connection sends a PING once it has been quiet for a third of the idle
    // time-out, so that a live server's acknowledgement arrives well inside it and only a
    // server that stopped answering is lost. This departs from a QUIC client without
    // keep-alives: the game itself can be quiet for minutes (a finished match's scoreboard).
    ngtcp2_conn_set_keep_alive_timeout(
        core->conn_, static_cast<ngtcp2_duration>(keep_alive_interval(settings.idle_timeout).count()));
    return core;
}

std::expected<std::unique_ptr<QuicCore>, std::string> QuicCore::make_server(
    boost::asio::any_io_executor executor, gnutls_session_t tls, const QuicAddress& local,
    const QuicAddress& remote, std::span<const std::uint8_t> packet, SendPacket send,
    QuicSettings settings) {
    std::unique_ptr<QuicCore> core(new QuicCore(std::move(executor), tls, std::move(send)));
    ngtcp2_pkt_hd header{};
    // Only the packet's header is examined here. The handshake starts when the same bytes are
    // given to `on_packet`.
    if (ngtcp2_accept(&header, packet.data(), packet.size()) != 0) {
        return std::unexpected("not a QUIC Initial packet");
    }
    ngtcp2_settings quic_settings;
    ngtcp2_transport_params params;
    fill_defaults(quic_settings, params, settings);
    // The client compares this transport parameter with the first destination id it used and drops
    // the handshake if they differ.
    params.original_dcid = header.dcid;
    const ngtcp2_cid scid = random_cid();
    const ngtcp2_path path = path_of(local, remote);
    const ngtcp2_callbacks made = callbacks(false);
    const int rv = ngtcp2_conn_server_new(&core->conn_, &header.scid, &scid, &path, header.version,
                                          &made, &quic_settings, &params, nullptr, core.get());
    if (rv != 0) {
        return std::unexpected(fmt::format("QUIC set-up failed: {}", ngtcp2_strerror(rv)));
    }
    ngtcp2_conn_set_tls_native_handle(core->conn_, tls);
    return core;
}

// Valid only for a session that was given to a `QuicCore`, whose constructor stored the pointer
// read here; the cast can't detect any other.
QuicCore* QuicCore::from_tls(gnutls_session_t tls) {
    auto* ref = static_cast<ngtcp2_crypto_conn_ref*>(gnutls_session_get_ptr(tls));
    return static_cast<QuicCore*>(ref->user_data);
}

// For a client this writes the Initial packet. Until then nothing is sent and no timer runs.
void QuicCore::start() { flush(); }

void QuicCore::on_packet(std::span<const std::uint8_t> packet) {
    if (closed_) {
        return;
    }
    // A copy of the connection's current path: each packet counts as having arrived on it,
    // whatever address it came from.
    ngtcp2_path path = *ngtcp2_conn_get_path(conn_);
    ngtcp2_pkt_info info{};
    // ngtcp2 must not be asked to write from inside its own callbacks. While this is set, `flush`
    // returns at once and `close` only records the request.
    reading_ = true;
    has_callback_thrown = false;
    const int rv =
        ngtcp2_conn_read_pkt(conn_, &path, &info, packet.data(), packet.size(), now_ns());
    reading_ = false;
    if (has_callback_thrown) {
        has_callback_thrown = false;
        // `close` ends in `fail`, which stores a general text, so the specific reason has to be
        // assigned after it. The other error paths in this file keep the same order.
        close(no_error_code, "");
        close_text_ = "the connection ran out of memory";
        return;
    }
    // A close asked for by a callback is carried out only after a clean read; on an error the
    // branches below end the connection with their own reason.
    if (pending_close_ && rv == 0) {
        auto [code, reason] = *std::move(pending_close_);
        pending_close_.reset();
        close(code, reason);
        return;
    }
    if (rv != 0) {
        // The peer has already ended the connection, so no close packet is sent back; its code and
        // reason go into our text.
        if (rv == NGTCP2_ERR_DRAINING || rv == NGTCP2_ERR_CLOSING) {
            ngtcp2_connection_close_error error{};
            ngtcp2_conn_get_connection_close_error(conn_, &error);
            const std::string reason(reinterpret_cast<const char*>(error.reason), error.reasonlen);
            fail(fmt::format("the peer closed the connection (code {}{}{})", error.error_code,
                             reason.empty() ? "" : ": ", reason));
            return;
        }
        // Prefers the stored description of the TLS failure; the bare alert number is the
        // fallback.
        if (rv == NGTCP2_ERR_CRYPTO) {
            const std::string text =
                !tls_failure_.empty()
                    ? tls_failure_
                    : fmt::format("TLS alert {}", ngtcp2_conn_get_tls_alert(conn_));
            close(no_error_code, "");
            close_text_ = fmt::format("the TLS handshake failed: {}", text);
            return;
        }
        if (rv == NGTCP2_ERR_DROP_CONN) {
            fail("the connection was dropped");
            return;
        }
        close(no_error_code, "");
        close_text_ = fmt::format("QUIC protocol error: {}", ngtcp2_strerror(rv));
        return;
    }
    // Sends what the read made due, such as acknowledgements, together with whatever the callbacks
    // queued while `flush` was held off.
    flush();
}

// Gives -1 when the connection is closed or the peer's stream limit leaves no room; the caller may
// try again once the peer allows more.
std::int64_t QuicCore::open_bidi() {
    std::int64_t id = -1;
    if (closed_ || ngtcp2_conn_open_bidi_stream(conn_, &id, nullptr) != 0) {
        return -1;
    }
    // Creates the record at once, because `is_send_closed` takes an id without one for a closed
    // stream.
    streams_[id];
    return id;
}

std::int64_t QuicCore::open_uni() {
    std::int64_t id = -1;
    if (closed_ || ngtcp2_conn_open_uni_stream(conn_, &id, nullptr) != 0) {
        return -1;
    }
    streams_[id];
    return id;
}

void QuicCore::write(std::int64_t stream, std::span<const std::uint8_t> bytes, bool fin) {
    if (closed_) {
        return;
    }
    // Also creates the record of a stream the peer opened, on our first write to it.
    SendStream& s = streams_[stream];
    if (s.fin_queued) {
        return;
    }
    // Empty bytes add no chunk, so an empty write with `fin` just ends the stream. Writing 3 bytes
    // and then nothing with `fin` leaves `queued` at 3 and the end mark pending.
    if (!bytes.empty()) {
        s.chunks.emplace_back(bytes.begin(), bytes.end());
        s.queued += bytes.size();
    }
    s.fin_queued = fin;
    flush();
}

// Received bytes use up the peer's window until they are reported here. A reader that doesn't
// report them stalls the stream once `stream_window` bytes have arrived.
void QuicCore::consume(std::int64_t stream, std::size_t n) {
    if (closed_ || n == 0) {
        return;
    }
    // NOTE: a stream that is gone needs no more credit.
    (void)ngtcp2_conn_extend_max_stream_offset(conn_, stream, n);
    ngtcp2_conn_extend_max_offset(conn_, n);
    flush();
}

void QuicCore::stop_reading(std::int64_t stream, std::uint64_t code) {
    if (closed_) {
        return;
    }
    // NOTE: a stream that is gone is already stopped.
    (void)ngtcp2_conn_shutdown_stream_read(conn_, stream, code);
    flush();
}

// Counts bytes not yet put into a packet, not those awaiting acknowledgement: with 5000 queued and
// 3000 sent it gives 2000, even if none of the 3000 has been confirmed.
std::uint64_t QuicCore::unsent(std::int64_t stream) const {
    auto found = streams_.find(stream);
    if (found == streams_.end() || found->second.closed) {
        return 0;
    }
    return found->second.queued - found->second.sent;
}

bool QuicCore::is_send_closed(std::int64_t stream) const {
    auto found = streams_.find(stream);
    return closed_ || found == streams_.end() || found->second.closed;
}

// True means there is nothing left to wait for, which isn't proof of receipt: a closed connection
// or an unknown or closed stream gives true as well.
bool QuicCore::is_delivered(std::int64_t stream) const {
    auto found = streams_.find(stream);
    if (closed_ || found == streams_.end() || found->second.closed) {
        return true;
    }
    const SendStream& s = found->second;
    return s.fin_sent && s.acked >= s.queued;
}

// True means queued, not delivered. With a peer limit of 1200 a payload of 1191 bytes passes (1191
// + 9 = 1200) and one of 1192 is refused. A peer without datagram support announces 0, which
// refuses even an empty payload.
bool QuicCore::send_datagram(std::vector<std::uint8_t> datagram) {
    if (closed_) {
        return false;
    }
    // Null until the peer's parameters have arrived in the handshake, so datagrams are refused
    // before that.
    const ngtcp2_transport_params* remote = ngtcp2_conn_get_remote_transport_params(conn_);
    // NOTE: a DATAGRAM frame needs a type byte and a length beside the payload.
    if (remote == nullptr || remote->max_datagram_frame_size < datagram.size() + 9) {
        return false;
    }
    datagrams_.push_back(std::move(datagram));
    flush();
    return true;
}

void QuicCore::close(std::uint64_t code, std::string_view reason) {
    if (closed_) {
        return;
    }
    if (reading_) {
        // If several closes are asked for during one read, the last one wins.
        pending_close_.emplace(code, std::string(reason));
        return;
    }
    ngtcp2_connection_close_error error{};
    ngtcp2_connection_close_error_set_application_error(
        &error, code, reinterpret_cast<const std::uint8_t*>(reason.data()), reason.size());
    ngtcp2_path_storage path;
    ngtcp2_path_storage_zero(&path);
    ngtcp2_pkt_info info{};
    const ngtcp2_ssize n = ngtcp2_conn_write_connection_close(
        conn_, &path.path, &info, packet_.data(),
        ngtcp2_conn_get_path_max_tx_udp_payload_size(conn_), &error, now_ns());
    // The peer is told once, without a repeat if the packet is lost; the connection counts as
    // closed here even when no packet could be written.
    if (n > 0) {
        send_(std::span(packet_.data(), static_cast<std::size_t>(n)));
    }
    fail("closed locally");
}

void QuicCore::fail(std::string text) {
    if (closed_) {
        return;
    }
    // Set before `notify`, so that calls the listener makes back into this object find it closed
    // and return. The check above keeps the first reason and prevents a second notification.
    closed_ = true;
    close_text_ = std::move(text);
    timer_.cancel();
    notify();
}

void QuicCore::notify() {
    if (events.changed) {
        events.changed();
    }
}

void QuicCore::flush() {
    // `send_` or a listener may call back into `write` while the loop runs. That inner flush
    // returns here, and the running loop picks up the new data in a later round.
    if (closed_ || flushing_ || reading_) {
        return;
    }
    flushing_ = true;
    ngtcp2_path_storage path;
    ngtcp2_path_storage_zero(&path);
    // Streams that can't go on in this flush. The set starts empty each time, so a stream out of
    // window is tried again by the next flush.
    std::set<std::int64_t> blocked;
    const std::size_t max_size = ngtcp2_conn_get_path_max_tx_udp_payload_size(conn_);
    for (int round = 0; round < 100'000 && !closed_; ++round) {
        const std::uint64_t now = now_ns();
        if (!datagrams_.empty() && flush_datagram(path, now)) {
            continue;
        }
        std::int64_t stream_id = -1;
        std::array<ngtcp2_vec, max_write_vecs> vecs{};
        std::size_t vec_count = 0;
        bool fin = false;
        SendStream* chosen = nullptr;
        // Takes one stream per round: the first that has unsent bytes or an unsent end mark and
        // isn't blocked. If none is found, `stream_id` stays -1 and the write below completes an
        // open packet or sends control frames.
        for (auto& [id, s] : streams_) {
            const bool has_data = s.sent < s.queued || (s.fin_queued && !s.fin_sent);
            if (s.closed || !has_data || blocked.contains(id)) {
                continue;
            }
            stream_id = id;
            chosen = &s;
            // NOTE: several queued chunks go in one call, so small writes share a packet.
            std::uint64_t offset = s.next_chunk_base;
            std::uint64_t unsent = 0;
            for (std::size_t i = s.next_chunk; i < s.chunks.size() && vec_count < vecs.size();
                 ++i) {
                const std::vector<std::uint8_t>& chunk = s.chunks[i];
                // Only the first chunk can be partly sent. With chunks of 1000 and 500 bytes, a
                // base of 0 and 600 sent, the pieces are the last 400 bytes of the first chunk and
                // all 500 of the second.
                const std::size_t skip =
                    vec_count == 0 ? static_cast<std::size_t>(s.sent - offset) : 0;
                vecs[vec_count].base = const_cast<std::uint8_t*>(chunk.data()) + skip;
                vecs[vec_count].len = chunk.size() - skip;
                unsent += vecs[vec_count].len;
                ++vec_count;
                offset += chunk.size();
            }
            // The end mark may go along only if the gathered pieces reach the end of the queue:
            // 600 sent + 900 gathered = 1500 queued. When more chunks wait than fit in `vecs`, it
            // is left to a later round.
            fin = s.fin_queued && s.sent + unsent == s.queued;
            break;
        }
        ngtcp2_ssize written = -1;
        ngtcp2_pkt_info info{};
        // Lets ngtcp2 keep a packet open while there is room, so that the next round can add
        // another stream's data or a datagram to it.
        std::uint32_t flags = NGTCP2_WRITE_STREAM_FLAG_MORE;
        if (fin) {
            flags |= NGTCP2_WRITE_STREAM_FLAG_FIN;
        }
        const ngtcp2_ssize n = ngtcp2_conn_writev_stream(
            conn_, &path.path, &info, packet_.data(), max_size, &written, flags, stream_id,
            vec_count > 0 ? vecs.data() : nullptr, vec_count, now);
        // Must come before the error checks: `NGTCP2_ERR_WRITE_MORE` is negative although bytes
        // were accepted. `written` stays -1 when no stream frame was made, and is 0 for an end
        // mark alone.
        if (chosen != nullptr && written >= 0) {
            chosen->sent += static_cast<std::uint64_t>(written);
            // Moves past fully sent chunks without freeing them. ngtcp2 keeps pointers to the data
            // for retransmission, so `on_acked` releases them.
            while (chosen->next_chunk < chosen->chunks.size() &&
                   chosen->next_chunk_base + chosen->chunks[chosen->next_chunk].size() <=
                       chosen->sent) {
                chosen->next_chunk_base += chosen->chunks[chosen->next_chunk].size();
                ++chosen->next_chunk;
            }
            // If the packet took only part of the data, the end mark wasn't sent with it and is
            // offered again with the rest.
            if (fin && chosen->sent == chosen->queued) {
                chosen->fin_sent = true;
            }
        }
        if (n < 0) {
            if (n == NGTCP2_ERR_WRITE_MORE) {
                continue;
            }
            if (stream_id >= 0 && n == NGTCP2_ERR_STREAM_DATA_BLOCKED) {
                blocked.insert(stream_id);
                continue;
            }
            if (stream_id >= 0 &&
                (n == NGTCP2_ERR_STREAM_SHUT_WR || n == NGTCP2_ERR_STREAM_NOT_FOUND)) {
                // NOTE: the peer stopped the stream: what is queued can never be sent.
                chosen->closed = true;
                chosen->chunks.clear();
                blocked.insert(stream_id);
                notify();
                continue;
            }
            flushing_ = false;
            close(no_error_code, "");
            close_text_ =
                fmt::format("QUIC protocol error: {}", ngtcp2_strerror(static_cast<int>(n)));
            return;
        }
        // Nothing is left to write, or congestion control or pacing forbids it for now; the timer
        // or the next packet resumes the work.
        if (n == 0) {
            break;
        }
        send_(std::span(packet_.data(), static_cast<std::size_t>(n)));
    }
    flushing_ = false;
    arm_timer();
}

// True tells `flush` to go for another round, not that the datagram was sent. The queue must not
// be empty.
bool QuicCore::flush_datagram(ngtcp2_path_storage& path, std::uint64_t now) {
    ngtcp2_vec vec{datagrams_.front().data(), datagrams_.front().size()};
    int accepted = 0;
    ngtcp2_pkt_info info{};
    const ngtcp2_ssize n =
        ngtcp2_conn_writev_datagram(conn_, &path.path, &info, packet_.data(),
                                    ngtcp2_conn_get_path_max_tx_udp_payload_size(conn_), &accepted,
                                    NGTCP2_WRITE_DATAGRAM_FLAG_MORE, 0, &vec, 1, now);
    // Removed once accepted, or when ngtcp2 rejects it outright: kept at the front, such a
    // datagram would be retried forever and block those behind it.
    if (accepted != 0 || n == NGTCP2_ERR_INVALID_ARGUMENT || n == NGTCP2_ERR_INVALID_STATE) {
        datagrams_.pop_front();
    }
    if (n == NGTCP2_ERR_WRITE_MORE || n == NGTCP2_ERR_INVALID_ARGUMENT ||
        n == NGTCP2_ERR_INVALID_STATE) {
        return true;
    }
    if (n < 0) {
        return false;
    }
    // A packet can be finished without the datagram fitting in. It is sent anyway, and the
    // datagram, still at the front, is tried in the next round.
    if (n > 0) {
        send_(std::span(packet_.data(), static_cast<std::size_t>(n)));
        return true;
    }
    // NOTE: nothing could be written now (congestion): the datagram waits for the next flush.
    return false;
}

// Uses the same test as `flush` for waiting stream data, and counts streams held back by flow
// control too.
bool QuicCore::has_unsent() const {
    if (!datagrams_.empty()) {
        return true;
    }
    return std::ranges::any_of(streams_, [](const auto& entry) {
        const SendStream& s = entry.second;
        return !s.closed && (s.sent < s.queued || (s.fin_queued && !s.fin_sent));
    });
}

void QuicCore::arm_timer() {
    if (closed_) {
        return;
    }
    std::uint64_t expiry = ngtcp2_conn_get_expiry(conn_);
    if (expiry == UINT64_MAX) {
        return;
    }
    const std::uint64_t now = now_ns();
    // NOTE: with nothing waiting to be sent, the timer fires no sooner than the loss-recovery
    // timer granularity. On a fast path ngtcp2 asks to be woken a few microseconds after each
    // packet arrives, only to acknowledge it (its acknowledgement delay is an eighth of the
    // round trip): a timer syscall and a wake-up per message. An acknowledgement that waits
    // goes out with our next packet, or at the latest here, its frame carrying the real delay
    // (well inside the advertised maximum). Pacing keeps its exact times.
    if (!has_unsent()) {
        // With `now` at 5,000,000 and an expiry of 5,020,000, the timer is set for 6,000,000.
        expiry = std::max(expiry, now + timer_granularity_ns);
    }
    // NOTE: the expiry moves later with almost every packet sent; re-arming each time would
    // cost a timer syscall per packet, so a timer that fires no later than needed is kept (it
    // handles nothing if early and arms again for the real expiry).
    if (expiry >= armed_expiry_) {
        return;
    }
    armed_expiry_ = expiry;
    // Setting a new time cancels the earlier wait, whose handler then gets an error code and does
    // nothing. An expiry already past fires at once.
    timer_.expires_after(std::chrono::nanoseconds(expiry > now ? expiry - now : 0));
    timer_.async_wait([this, alive = alive_, expiry](const boost::system::error_code& ec) {
        if (!ec && *alive) {
            // A replaced wait may have completed before it could be cancelled. Its older expiry no
            // longer matches, so it leaves the newer one recorded.
            if (armed_expiry_ == expiry) {
                armed_expiry_ = UINT64_MAX;
            }
            on_timer();
        }
    });
}

void QuicCore::on_timer() {
    if (closed_) {
        return;
    }
    const int rv = ngtcp2_conn_handle_expiry(conn_, now_ns());
    // An idle time-out ends the connection silently, without a close packet.
    if (rv == NGTCP2_ERR_IDLE_CLOSE) {
        fail(std::string(reason_timed_out));
        return;
    }
    if (rv != 0) {
        close(no_error_code, "");
        close_text_ = fmt::format("QUIC protocol error: {}", ngtcp2_strerror(rv));
        return;
    }
    flush();
}

// --- ngtcp2 callbacks ---

int QuicCore::on_recv_stream_data(ngtcp2_conn*, std::uint32_t flags, std::int64_t stream,
                                  std::uint64_t, const std::uint8_t* data, std::size_t size,
                                  void* self, void*) {
    QuicCore* core = self_of(self);
    if (core->events.stream_data) {
        // The span is valid only during this call, so the listener must copy what it keeps. No
        // window is given back here; that takes a later `consume`.
        core->events.stream_data(stream, std::span(data, size),
                                 (flags & NGTCP2_STREAM_DATA_FLAG_FIN) != 0);
    }
    core->notify();
    return 0;
}

int QuicCore::on_acked(ngtcp2_conn*, std::int64_t stream, std::uint64_t offset, std::uint64_t size,
                       void* self, void*) {
    QuicCore* core = self_of(self);
    auto found = core->streams_.find(stream);
    if (found == core->streams_.end()) {
        return 0;
    }
    SendStream& s = found->second;
    s.acked = std::max(s.acked, offset + size);
    // Frees chunks that are acknowledged in full. With chunks of 1000 and 500 bytes and 1200
    // acknowledged, the first goes, `chunk_base` becomes 1000 and the second stays whole.
    while (!s.chunks.empty() && s.chunk_base + s.chunks.front().size() <= s.acked) {
        s.chunk_base += s.chunks.front().size();
        s.chunks.pop_front();
        // NOTE: an acknowledged chunk was sent, so it lies before the next one to send.
        if (s.next_chunk > 0) {
            --s.next_chunk;
        }
    }
    core->notify();
    return 0;
}

int QuicCore::on_stream_close(ngtcp2_conn*, std::uint32_t, std::int64_t stream, std::uint64_t,
                              void* self, void*) {
    QuicCore* core = self_of(self);
    auto found = core->streams_.find(stream);
    if (found != core->streams_.end()) {
        // The record stays, marked closed, so that later questions about this stream still get an
        // answer and `flush` passes it over.
        found->second.closed = true;
        found->second.chunks.clear();
    }
    core->notify();
    return 0;
}

int QuicCore::on_stream_reset(ngtcp2_conn*, std::int64_t stream, std::uint64_t, std::uint64_t code,
                              void* self, void*) {
    QuicCore* core = self_of(self);
    // A reset ends only the peer's sending direction, so our own queue for the stream is left
    // alone.
    if (core->events.stream_reset) {
        core->events.stream_reset(stream, code);
    }
    core->notify();
    return 0;
}

int QuicCore::on_stop_sending(ngtcp2_conn* conn, std::int64_t stream, std::uint64_t code,
                              void* self, void*) {
    QuicCore* core = self_of(self);
    auto found = core->streams_.find(stream);
    // The peer won't read any more, so queued data is dropped and our direction is shut with the
    // peer's own code.
    if (found != core->streams_.end()) {
        found->second.closed = true;
        found->second.chunks.clear();
    }
    // NOTE: a stream that is gone is already stopped.
    (void)ngtcp2_conn_shutdown_stream_write(conn, stream, code);
    core->notify();
    return 0;
}

int QuicCore::on_datagram(ngtcp2_conn*, std::uint32_t, const std::uint8_t* data, std::size_t size,
                          void* self) {
    QuicCore* core = self_of(self);
    if (core->events.datagram) {
        core->events.datagram(std::span(data, size));
    }
    core->notify();
    return 0;
}

int QuicCore::on_handshake_completed(ngtcp2_conn*, void* self) {
    QuicCore* core = self_of(self);
    // Set before `notify`, so that the listener already sees the handshake as done.
    core->handshake_done_ = true;
    core->notify();
    return 0;
}

int QuicCore::on_extend_max_stream_data(ngtcp2_conn*, std::int64_t, std::uint64_t, void* self,
                                        void*) {
    // Sends nothing itself: the flush at the end of `on_packet` retries the stream that was out of
    // window.
    self_of(self)->notify();
    return 0;
}

void QuicCore::on_rand(std::uint8_t* dest, std::size_t size, const ngtcp2_rand_ctx*) {
    // NOTE: the random source fails only when the library is broken; the callback has no error.
    (void)gnutls_rnd(GNUTLS_RND_RANDOM, dest, size);
}

int QuicCore::on_new_connection_id(ngtcp2_conn*, ngtcp2_cid* cid, std::uint8_t* token,
                                   std::size_t size, void*) {
    cid->datalen = size;
    // A failed random source is reported here, since a guessable reset token would let others end
    // the connection.
    if (gnutls_rnd(GNUTLS_RND_RANDOM, cid->data, size) != 0 ||
        gnutls_rnd(GNUTLS_RND_RANDOM, token, NGTCP2_STATELESS_RESET_TOKENLEN) != 0) {
        return NGTCP2_ERR_CALLBACK_FAILURE;
    }
    return 0;
}

}  // namespace vornhall::net
