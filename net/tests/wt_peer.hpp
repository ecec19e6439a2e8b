/*
 * Runs a one-thread QUIC server whose socket, connections and hooks belong to an io_context, while
 * a test drives it from its own thread. Each UDP packet goes from the receive loop to the
 * connection of its sender's address, made on first contact, whose events lead through the CONNECT
 * stream to the game stream and then to the hooks or to the shared record. Calls from the test are
 * posted to the server's thread; the record is the state both threads touch, under a mutex. The
 * calls that name a peer take no lock and post nothing, so they belong in hooks or in work run on
 * the server's executor.
 */
#pragma once
// A loopback WebTransport game server for the tests and the benchmark, on ngtcp2's server API
// and the client's own HTTP/3 framing: it answers the extended CONNECT, reads the game stream
// (header, magic, frames) and datagrams, echoes them when asked, and lets a test write raw
// bytes, datagrams, the stream's end or a connection close. One thread, 127.0.0.1 only.
// Also: self-signed test certificates (EC P-256 or RSA, any validity) and their SHA-256.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <gnutls/gnutls.h>
#include <ngtcp2/ngtcp2_crypto_gnutls.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include "net/discovery.hpp"
#include "net/h3_frames.hpp"
#include "net/quic_core.hpp"
#include "net/webtransport.hpp"

namespace vornhall::net::testing {

// --- Test certificates ---

/// A self-signed server certificate as PEM texts, its DER bytes and their SHA-256.
struct WtCertificate {
    std::string cert_pem;
    std::string key_pem;
    CertificateHash hash{};
};

/// Makes a certificate for 127.0.0.1 valid from `not_before` to `not_after` seconds from now.
inline WtCertificate make_wt_certificate(bool rsa = false, long not_before = -3600,
                                         long not_after = 10L * 86400) {
    // WebTransport's check by certificate hash takes at most two weeks of validity and no RSA key.
    // The defaults pass, with P-256 and 10 days plus one hour; `rsa` or a longer span makes a
    // certificate for the refusal cases.
    EVP_PKEY* key = rsa ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // X.509 versions count from zero, so 2 means version 3, the one that may carry extensions such
    // as the alternative name below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), not_before);
    X509_gmtime_adj(X509_getm_notAfter(cert), not_after);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("webtransport test"), -1, -1,
                               0);
    // Issuer and subject are the same name, and the key signs its own certificate: that makes it
    // self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext =
        X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // The certificate takes a copy of the extension, so this one is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    // The signature covers all the fields above, so signing comes last; a field changed after it
    // would make the signature invalid.
    X509_sign(cert, key, EVP_sha256());

    WtCertificate made;
    // Copies the text out and then frees the BIO. The copy has to come first, because `data`
    // points into memory the BIO owns.
    const auto to_text = [](BIO* bio) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        return text;
    };
    BIO* cert_bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(cert_bio, cert);
    made.cert_pem = to_text(cert_bio);
    BIO* key_bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(key_bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    made.key_pem = to_text(key_bio);
    unsigned char* der = nullptr;
    // With a null `der`, OpenSSL allocates the output buffer itself, which is why it is released
    // with OPENSSL_free below.
    const int der_size = i2d_X509(cert, &der);
    unsigned int digest_size = 0;
    // The hash is taken over the DER bytes of the whole certificate, not over the PEM text or the
    // key alone, and fills the 32 bytes of a SHA-256.
    EVP_Digest(der, static_cast<std::size_t>(der_size), made.hash.data(), &digest_size,
               EVP_sha256(), nullptr);
    OPENSSL_free(der);
    X509_free(cert);
    EVP_PKEY_free(key);
    return made;
}

// --- The server ---

/// What the server saw; read with `WtServer::seen`.
struct WtSeen {
    // One record serves all connections: the fields and the magic show the latest arrival, while
    // the two lists grow across connections. Messages and datagrams that go to a hook are not
    // listed here.
    std::vector<h3::HeaderField> connect_fields;
    std::string magic;
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::vector<std::uint8_t>> datagrams;
    bool stream_finished = false;
    bool closed = false;
    std::string close_text;
};

/// A game played on each connection instead of the echo; every hook runs on the server's
/// thread, naming the connection by an id that is never reused.
struct WtGameHooks {
    /// The game stream opened and its magic arrived.
    std::function<void(std::uint64_t peer)> opened;
    /// One message of the game stream.
    std::function<void(std::uint64_t peer, std::vector<std::uint8_t> message)> message;
    /// One datagram of the session.
    std::function<void(std::uint64_t peer, std::vector<std::uint8_t> datagram)> datagram;
    /// The connection closed (or broke the stream framing and was closed).
    std::function<void(std::uint64_t peer)> closed;
};

/// The server; `echo` sends each frame and datagram back. Stops and joins on destruction.
class WtServer {
public:
    /// With `starve`, the game stream gets a 5-byte window that is never extended.
    explicit WtServer(WtCertificate certificate, bool echo = true, unsigned status = 200,
                      bool starve = false)
        : WtServer(std::move(certificate), WtGameHooks{}, echo, status, starve) {}

    /// Plays `hooks` on every connection (nothing is echoed).
    WtServer(WtCertificate certificate, WtGameHooks hooks)
        : WtServer(std::move(certificate), std::move(hooks), false, 200, false) {}

private:
    WtServer(WtCertificate certificate, WtGameHooks hooks, bool echo, unsigned status, bool starve)
        : certificate_(std::move(certificate)),
          hooks_(std::move(hooks)),
          echo_(echo),
          status_(status),
          starve_(starve),
          socket_(io_, {boost::asio::ip::address_v4::loopback(), 0}) {
        // A large kernel buffer holds bursts that arrive while the single thread is busy; packets
        // that overflow it would be lost and sent again, which would distort a benchmark.
        socket_.set_option(boost::asio::socket_base::receive_buffer_size(1'250'000));
        gnutls_certificate_allocate_credentials(&credentials_);
        // The two datums only point into the strings of `certificate_`; nothing is copied here.
        const gnutls_datum_t cert{reinterpret_cast<unsigned char*>(certificate_.cert_pem.data()),
                                  static_cast<unsigned>(certificate_.cert_pem.size())};
        const gnutls_datum_t key{reinterpret_cast<unsigned char*>(certificate_.key_pem.data()),
                                 static_cast<unsigned>(certificate_.key_pem.size())};
        gnutls_certificate_set_x509_key_mem(credentials_, &cert, &key, GNUTLS_X509_FMT_PEM);
        // The first receive is armed before the thread starts, since `io_.run()` returns at once
        // when there is no work. The thread comes last, when every member it touches is ready.
        receive();
        thread_ = std::thread([this] { io_.run(); });
    }

public:
    // The handlers and the thread capture `this`, so a server must stay at one address.
    WtServer(const WtServer&) = delete;
    WtServer& operator=(const WtServer&) = delete;
    ~WtServer() {
        // The order matters: the thread is joined first, so nothing else uses the connections;
        // they go next, because their TLS sessions refer to the credentials; the credentials are
        // freed last.
        stop();
        connections_.clear();
        gnutls_certificate_free_credentials(credentials_);
    }

    /// Stops the server's thread and waits for it: no hook runs after this returns.
    void stop() {
        // Handlers still queued are dropped, not run. The joinable check lets a test call this
        // before the destructor calls it again. It must not be called from a hook, where the
        // thread would wait for itself.
        io_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    [[nodiscard]] std::string url(std::string_view path = "/wt") const {
        // The socket was bound to port 0, so the system chose a free port and the real number has
        // to be read back from the socket.
        return "https://127.0.0.1:" + std::to_string(socket_.local_endpoint().port()) +
               std::string(path);
    }
    [[nodiscard]] const CertificateHash& hash() const { return certificate_.hash; }
    /// The server's thread, for timers of a game played through the hooks.
    [[nodiscard]] boost::asio::io_context::executor_type executor() { return io_.get_executor(); }

    /// Sends one game message to a connection (on the server's thread).
    void send_message_to(std::uint64_t peer, std::span<const std::uint8_t> message) {
        // An unknown id, or a peer whose game stream has not been recognised yet, drops the
        // message silently. The lookup walks `connections_` without a lock, hence the need for the
        // server's thread.
        if (Peer* found = peer_by_id(peer); found != nullptr && found->game_stream >= 0) {
            found->core->write(found->game_stream, frame_message(message));
        }
    }
    /// Sends one datagram to a connection (on the server's thread).
    void send_datagram_to(std::uint64_t peer, std::span<const std::uint8_t> datagram) {
        // A datagram needs only the session, not the game stream: it is prefixed with the session
        // stream's id so the client can tell which session it belongs to.
        if (Peer* found = peer_by_id(peer); found != nullptr && found->session_stream >= 0) {
            (void)found->core->send_datagram(
                h3::prefix_datagram(static_cast<std::uint64_t>(found->session_stream), datagram));
        }
    }
    /// Closes one connection with an application error code (on the server's thread).
    void close_peer(std::uint64_t peer, std::uint64_t code, std::string reason) {
        if (Peer* found = peer_by_id(peer)) {
            found->core->close(code, reason);
        }
    }

    /// A copy of what the server saw so far.
    [[nodiscard]] WtSeen seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    /// Waits up to `limit` until `done(seen)` holds.
    bool wait_for(const std::function<bool(const WtSeen&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        // The deadline is checked before the predicate, so a limit of zero returns false without
        // trying `done` at all.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            {
                // `done` runs with the mutex held, so it must look only at its argument; calling
                // `seen()` inside it would lock the same mutex twice. It is also run about once a
                // millisecond, so it should be cheap.
                std::lock_guard lock(mutex_);
                if (done(seen_)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    /// Writes raw bytes on the game stream (server to client).
    void send_stream(std::vector<std::uint8_t> bytes, bool fin = false) {
        // The write happens later, on the server's thread, to every connection that has a game
        // stream by then; with none, the bytes are dropped. A test therefore waits for the magic
        // first. The bytes go out without added framing, so broken or partial frames can be sent.
        boost::asio::post(io_, [this, bytes = std::move(bytes), fin] {
            for (auto& [endpoint, peer] : connections_) {
                if (peer->game_stream >= 0) {
                    peer->core->write(peer->game_stream, bytes, fin);
                }
            }
        });
    }
    /// Sends one datagram of the session.
    void send_datagram(std::vector<std::uint8_t> payload) {
        // Posted like the stream bytes: connections whose CONNECT stream has not been seen yet are
        // skipped.
        boost::asio::post(io_, [this, payload = std::move(payload)] {
            for (auto& [endpoint, peer] : connections_) {
                if (peer->session_stream >= 0) {
                    (void)peer->core->send_datagram(h3::prefix_datagram(
                        static_cast<std::uint64_t>(peer->session_stream), payload));
                }
            }
        });
    }
    /// Asks the client to stop sending on the game stream.
    void stop_game_stream(std::uint64_t code) {
        boost::asio::post(io_, [this, code] {
            for (auto& [endpoint, peer] : connections_) {
                if (peer->game_stream >= 0) {
                    peer->core->stop_reading(peer->game_stream, code);
                }
            }
        });
    }
    /// Closes every connection with an application error code.
    void close_all(std::uint64_t code, std::string reason) {
        boost::asio::post(io_, [this, code, reason = std::move(reason)] {
            for (auto& [endpoint, peer] : connections_) {
                peer->core->close(code, reason);
            }
        });
    }

private:
    // The state of one connection, used on the server's thread. It lives on the heap behind a
    // unique_ptr, so the raw pointers held by its core's callbacks stay valid when the pointer
    // moves into the map.
    struct Peer {
        std::uint64_t id = 0;
        // Set once the right magic has arrived and the `opened` hook is about to run; without it
        // neither `message` nor `closed` is called for this peer.
        bool is_open = false;
        bool is_closed = false;
        std::unique_ptr<QuicCore> core;
        bool h3_started = false;
        // Stream ids start at 0, which is a valid id, so -1 stands for "not seen yet" here and in
        // `game_stream`.
        std::int64_t session_stream = -1;
        h3::FrameReader session_frames;
        std::int64_t game_stream = -1;
        // The first bytes of each further bidirectional stream, kept until both numbers of its
        // header can be read, since they may arrive split over several packets.
        std::map<std::int64_t, std::vector<std::uint8_t>> heads;
        FrameSplitter splitter;
        std::string magic;
    };

    // One receive is pending at a time. `buffer_` and `from_` are reused, so the packet is handled
    // completely before the next receive is armed.
    void receive() {
        socket_.async_receive_from(boost::asio::buffer(buffer_), from_,
                                   [this](const boost::system::error_code& ec, std::size_t n) {
                                       if (ec) {
                                           return;
                                       }
                                       on_packet(from_, std::span(buffer_.data(), n));
                                       receive();
                                   });
    }

    static QuicAddress address_of(const boost::asio::ip::udp::endpoint& endpoint) {
        QuicAddress address;
        address.size = static_cast<socklen_t>(endpoint.size());
        std::memcpy(&address.storage, endpoint.data(), endpoint.size());
        return address;
    }

    void on_packet(const boost::asio::ip::udp::endpoint& from,
                   std::span<const std::uint8_t> packet) {
        auto found = connections_.find(from);
        // A closed connection keeps its map entry until the same address sends again; then a new
        // peer with a new id replaces it.
        if (found == connections_.end() || found->second->core->is_closed()) {
            std::unique_ptr<Peer> peer = accept(from, packet);
            if (!peer) {
                return;
            }
            found = connections_.insert_or_assign(from, std::move(peer)).first;
        }
        // The first packet is used twice: `accept` needs it to create the connection, and the new
        // core then has to process it like any later one. The events are already set by then.
        found->second->core->on_packet(packet);
    }

    std::unique_ptr<Peer> accept(const boost::asio::ip::udp::endpoint& from,
                                 std::span<const std::uint8_t> packet) {
        gnutls_session_t tls = nullptr;
        // QUIC does not use TLS's EndOfEarlyData message, so the session is told not to expect it.
        gnutls_init(&tls, GNUTLS_SERVER | GNUTLS_NO_END_OF_EARLY_DATA);
        ngtcp2_crypto_gnutls_configure_server_session(tls);
        // QUIC requires TLS 1.3 and forbids its middlebox compatibility mode, so older versions
        // and that mode are switched off.
        gnutls_priority_set_direct(tls, "NORMAL:-VERS-ALL:+VERS-TLS1.3:%DISABLE_TLS13_COMPAT_MODE",
                                   nullptr);
        gnutls_credentials_set(tls, GNUTLS_CRD_CERTIFICATE, credentials_);
        gnutls_datum_t alpn{reinterpret_cast<unsigned char*>(const_cast<char*>("h3")), 2};
        // Mandatory ALPN makes the handshake fail for a client that does not offer "h3".
        gnutls_alpn_set_protocols(tls, &alpn, 1, GNUTLS_ALPN_MANDATORY);
        auto peer = std::make_unique<Peer>();
        // Counting up first makes 1 the first id. A refused packet also uses up a number, which
        // keeps ids unique.
        peer->id = ++peer_ids_;
        // The callbacks live inside the core that the peer owns, so they hold a plain pointer; an
        // owning one would keep the peer alive through itself.
        Peer* raw = peer.get();
        auto core = QuicCore::make_server(
            io_.get_executor(), tls, address_of(socket_.local_endpoint()), address_of(from), packet,
            [this, from](std::span<const std::uint8_t> out) {
                // A failed send counts as a lost packet, which QUIC recovers from by itself.
                // `from` is captured by value, because `from_` changes with the next packet.
                boost::system::error_code ignored;
                socket_.send_to(boost::asio::buffer(out.data(), out.size()), from, 0, ignored);
            },
            QuicSettings{.stream_window = starve_ ? 5U : 1'250'000U});
        if (!core) {
            return nullptr;
        }
        peer->core = std::move(*core);
        peer->core->events.stream_data = [this, raw](std::int64_t id,
                                                     std::span<const std::uint8_t> data,
                                                     bool fin) { on_stream(*raw, id, data, fin); };
        peer->core->events.datagram = [this, raw](std::span<const std::uint8_t> datagram) {
            // A datagram can overtake the CONNECT request; with no session to match it against, it
            // is dropped, as datagrams may be.
            if (raw->session_stream < 0) {
                return;
            }
            auto payload =
                h3::datagram_payload(static_cast<std::uint64_t>(raw->session_stream), datagram);
            if (!payload) {
                return;
            }
            // With a datagram hook the payload goes only there: it is neither recorded nor echoed.
            if (hooks_.datagram) {
                hooks_.datagram(raw->id,
                                std::vector<std::uint8_t>(payload->begin(), payload->end()));
                return;
            }
            {
                std::lock_guard lock(mutex_);
                seen_.datagrams.emplace_back(payload->begin(), payload->end());
            }
            if (echo_) {
                (void)raw->core->send_datagram(
                    h3::prefix_datagram(static_cast<std::uint64_t>(raw->session_stream), *payload));
            }
        };
        peer->core->events.changed = [this, raw] {
            if (raw->core->is_closed()) {
                // `closed` pairs with `opened`: it is called once, and only for a peer that was
                // opened. It runs before the mutex is taken, so the hook may call `seen()`.
                if (raw->is_open && !raw->is_closed && hooks_.closed) {
                    hooks_.closed(raw->id);
                }
                raw->is_closed = true;
                std::lock_guard lock(mutex_);
                seen_.closed = true;
                seen_.close_text = raw->core->close_text();
                return;
            }
            // This event can come many times after the handshake, so the flag lets HTTP/3 start
            // once. The start is posted, so it runs after the core's callback has returned.
            if (raw->core->is_handshake_done() && !raw->h3_started) {
                raw->h3_started = true;
                boost::asio::post(io_, [raw] { start_h3(*raw); });
            }
        };
        return peer;
    }

    // Opens the server's control stream. HTTP/3 wants the stream type first and SETTINGS as the
    // first frame, and the stream has to stay open, so it is written without an end.
    static void start_h3(Peer& peer) {
        std::vector<std::uint8_t> control;
        h3::put_varint(control, h3::stream_type::control);
        h3::put_frame(control, h3::frame_type::settings, h3::our_settings());
        const std::int64_t id = peer.core->open_uni();
        if (id >= 0) {
            peer.core->write(id, control);
        }
    }

    void on_stream(Peer& peer, std::int64_t id, std::span<const std::uint8_t> data, bool fin) {
        // The low two bits of a stream id tell its kind: 0 is bidirectional and opened by the
        // client, so its streams are 0, 4, 8 and so on, while 2 is a client's one-way stream. With
        // the session on stream 0, stream 4 counts as "other".
        const bool is_other_bidi =
            (id & 0x3) == 0 && peer.session_stream >= 0 && id != peer.session_stream;
        if (!starve_ || !is_other_bidi) {
            // NOTE: a starved server opens the session stream's window wide at once.
            const bool opens_session = starve_ && (id & 0x3) == 0 && peer.session_stream < 0;
            // Consuming gives the client new window. When starved, the first 5 bytes of the
            // CONNECT stream return 1,000,005 bytes of credit, so the rest of the request fits;
            // the game stream gets none back and stalls after 5 bytes.
            peer.core->consume(id, data.size() + (opens_session ? 1'000'000 : 0));
        }
        if ((id & 0x3) != 0) {
            return;  // NOTE: the client's control and QPACK streams need nothing from the server.
        }
        // The first bidirectional stream to deliver data is taken as the CONNECT stream, and every
        // later one as a candidate for the game stream.
        if (peer.session_stream < 0 || peer.session_stream == id) {
            peer.session_stream = id;
            on_connect_stream(peer, data);
            return;
        }
        if (id != peer.game_stream) {
            std::vector<std::uint8_t>& head = peer.heads[id];
            head.insert(head.end(), data.begin(), data.end());
            std::optional<h3::Varint> signal = h3::read_varint(head);
            std::optional<h3::Varint> session =
                signal ? h3::read_varint(std::span(head).subspan(signal->size)) : std::nullopt;
            // Either number may still be incomplete; the bytes stay in `heads` and both are read
            // again from the start when more arrive.
            if (!session) {
                return;
            }
            if (signal->value != h3::webtransport_bidi_signal ||
                session->value != static_cast<std::uint64_t>(peer.session_stream)) {
                return;
            }
            // Set before the remaining bytes are handled, because an echo or a hook may write to
            // this stream at once.
            peer.game_stream = id;
            // The same packet may already carry game bytes: with a two-byte signal and a one-byte
            // session id, a head of 10 bytes leaves 7. They are copied out first, because `head`
            // refers into the map entry erased next.
            std::vector<std::uint8_t> rest(
                head.begin() + static_cast<long>(signal->size + session->size), head.end());
            peer.heads.erase(id);
            on_game_bytes(peer, rest, fin);
            return;
        }
        on_game_bytes(peer, data, fin);
    }

    void on_connect_stream(Peer& peer, std::span<const std::uint8_t> data) {
        // The reader in the peer keeps a partial frame between calls, so a request split over
        // packets is still read whole.
        auto frames = h3::read_frames(peer.session_frames, data);
        if (!frames) {
            return;
        }
        for (const h3::Frame& frame : *frames) {
            if (frame.type != h3::frame_type::headers) {
                continue;
            }
            auto fields = h3::decode_field_section(frame.payload);
            if (!fields) {
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                seen_.connect_fields = *fields;
            }
            const std::vector<h3::HeaderField> answer = {
                {":status", std::to_string(status_)},
                {"server", "vornhall webtransport test server"},
                // NOTE: browsers speaking the draft-02 protocol look for this answer header.
                {"sec-webtransport-http3-draft", "draft02"},
            };
            std::vector<std::uint8_t> out;
            h3::put_frame(out, h3::frame_type::headers, h3::encode_field_section(answer, true));
            // The answer is written without ending the stream, because the end of the CONNECT
            // stream would end the session. A status other than 2xx lets a test see how the client
            // takes a refusal.
            peer.core->write(peer.session_stream, out);
        }
    }

    void on_game_bytes(Peer& peer, std::span<const std::uint8_t> data, bool fin) {
        // The magic is taken byte by byte, as it may be split: "KY" in one packet and "R1" plus a
        // frame in the next fills it to four, and only the frame's bytes go on to the splitter.
        while (peer.magic.size() < 4 && !data.empty()) {
            peer.magic.push_back(static_cast<char>(data.front()));
            data = data.subspan(1);
            if (peer.magic.size() == 4) {
                {
                    std::lock_guard lock(mutex_);
                    seen_.magic = peer.magic;
                }
                // Another magic is recorded but never opens the peer, so its messages are dropped
                // at the check below.
                if (hooks_.opened && peer.magic == "KYR1") {
                    peer.is_open = true;
                    hooks_.opened(peer.id);
                }
            }
        }
        // The splitter keeps an unfinished frame in the peer, so one call may yield no message,
        // one or several.
        auto messages = split_frames(peer.splitter, data);
        if (hooks_.message) {
            if (!messages) {
                // The close is posted, so it runs after the core's stream callback has returned.
                // It carries the id instead of a reference, so a peer that is gone by then is
                // simply not found.
                boost::asio::post(
                    io_, [this, id = peer.id] { close_peer(id, 1, "a frame exceeds the limit"); });
                return;
            }
            for (std::vector<std::uint8_t>& message : *messages) {
                if (peer.is_open) {
                    hooks_.message(peer.id, std::move(message));
                }
            }
            return;
        }
        if (messages) {
            for (std::vector<std::uint8_t>& message : *messages) {
                if (echo_) {
                    // The echo has to come before the message is moved into the record, which
                    // leaves it empty.
                    peer.core->write(peer.game_stream, frame_message(message));
                }
                std::lock_guard lock(mutex_);
                seen_.messages.push_back(std::move(message));
            }
        }
        // Reached only without a message hook, so a game played through hooks does not see the
        // stream's end in the record.
        if (fin) {
            std::lock_guard lock(mutex_);
            seen_.stream_finished = true;
        }
    }

    // The map is keyed by address, so an id is found by walking it, which is fine for a few test
    // connections. The result is null once a newer connection has replaced the peer; the pointer
    // should not be kept.
    Peer* peer_by_id(std::uint64_t id) {
        for (auto& [endpoint, peer] : connections_) {
            if (peer->id == id) {
                return peer.get();
            }
        }
        return nullptr;
    }

    WtCertificate certificate_;
    WtGameHooks hooks_;
    std::uint64_t peer_ids_ = 0;
    bool echo_ = true;
    unsigned status_ = 200;
    bool starve_ = false;
    // Declared before the socket, which is built from it, and so destroyed after it.
    boost::asio::io_context io_;
    boost::asio::ip::udp::socket socket_;
    gnutls_certificate_credentials_t credentials_ = nullptr;
    // Larger than the biggest UDP payload over IPv4, 65,507 bytes, so no packet is cut short.
    std::array<std::uint8_t, 65'536> buffer_{};
    boost::asio::ip::udp::endpoint from_;
    // Touched without a lock on the server's thread, and by the destructor after the join.
    std::map<boost::asio::ip::udp::endpoint, std::unique_ptr<Peer>> connections_;
    // Guards `seen_` and nothing else; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    WtSeen seen_;
    std::thread thread_;
};

}  // namespace vornhall::net::testing
