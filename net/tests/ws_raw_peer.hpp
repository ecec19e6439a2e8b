#pragma once
// A raw WebSocket peer for the frame-level tests: built on the scripted server of loopback.hpp
// (plain or TLS), it completes the upgrade by hand (or answers it wrongly on purpose), then
// writes crafted frames exactly as a case gives them (chopped into TCP writes and paced), and
// reads, unmasks and records every frame the client sends until the connection ends. It never
// repairs what it is told to write, so it can send what a well-behaved server never would.
//
// Sections: frames -- the upgrade -- the peer

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "net/tests/loopback.hpp"

namespace vornhall::net::testing {

// --- Frames ---

/// Frame opcodes (RFC 6455, 5.2).
namespace ws_op {
inline constexpr std::uint8_t continuation = 0x0;
inline constexpr std::uint8_t text = 0x1;
inline constexpr std::uint8_t binary = 0x2;
inline constexpr std::uint8_t close = 0x8;
inline constexpr std::uint8_t ping = 0x9;
inline constexpr std::uint8_t pong = 0xA;
}  // namespace ws_op

/// One frame as written on the wire; nothing is checked, so any field may be wrong on purpose.
struct WireFrame {
    std::uint8_t opcode = ws_op::binary;
    std::string payload;
    bool fin = true;
    /// The three reserved bits, RSV1 as 4, RSV2 as 2, RSV3 as 1.
    std::uint8_t rsv = 0;
    /// A mask key (servers must not mask; a test may).
    std::optional<std::array<std::uint8_t, 4>> mask;
};

/// The frame's bytes, with the shortest length form.
inline std::string encode_frame(const WireFrame& frame) {
    std::string out;
    out.push_back(static_cast<char>((frame.fin ? 0x80 : 0) | ((frame.rsv & 7) << 4) |
                                    (frame.opcode & 0x0F)));
    const std::uint8_t mask_bit = frame.mask ? 0x80 : 0;
    const std::uint64_t n = frame.payload.size();
    if (n < 126) {
        out.push_back(static_cast<char>(mask_bit | n));
    } else if (n <= 0xFFFF) {
        out.push_back(static_cast<char>(mask_bit | 126));
        out.push_back(static_cast<char>(n >> 8));
        out.push_back(static_cast<char>(n & 0xFF));
    } else {
        out.push_back(static_cast<char>(mask_bit | 127));
        for (int shift = 56; shift >= 0; shift -= 8) {
            out.push_back(static_cast<char>((n >> shift) & 0xFF));
        }
    }
    if (!frame.mask) {
        return out + frame.payload;
    }
    for (std::uint8_t byte : *frame.mask) {
        out.push_back(static_cast<char>(byte));
    }
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(static_cast<char>(frame.payload[i] ^ (*frame.mask)[i % 4]));
    }
    return out;
}

/// A close frame's payload: the code in network order, then the reason.
inline std::string close_payload(std::uint16_t code, std::string_view reason = {}) {
    std::string out;
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
    out.append(reason);
    return out;
}

/// One frame the client sent, unmasked.
struct ClientFrame {
    std::uint8_t opcode = 0;
    bool fin = true;
    std::uint8_t rsv = 0;
    bool is_masked = false;
    std::array<std::uint8_t, 4> key{};
    std::string payload;
};

/// Cuts the client's frames out of the bytes read so far.
class ClientFrameReader {
public:
    void append(std::string_view bytes) { buffer_.append(bytes); }

    /// The next whole frame, or nothing while it is incomplete.
    std::optional<ClientFrame> next() {
        if (buffer_.size() < 2) {
            return std::nullopt;
        }
        const auto byte = [this](std::size_t i) { return static_cast<std::uint8_t>(buffer_[i]); };
        ClientFrame frame;
        frame.fin = (byte(0) & 0x80) != 0;
        frame.rsv = (byte(0) >> 4) & 7;
        frame.opcode = byte(0) & 0x0F;
        frame.is_masked = (byte(1) & 0x80) != 0;
        std::uint64_t n = byte(1) & 0x7F;
        std::size_t at = 2;
        if (n == 126 || n == 127) {
            const std::size_t width = n == 126 ? 2 : 8;
            if (buffer_.size() < at + width) {
                return std::nullopt;
            }
            n = 0;
            for (std::size_t i = 0; i < width; ++i) {
                n = (n << 8) | byte(at + i);
            }
            at += width;
        }
        if (frame.is_masked) {
            if (buffer_.size() < at + 4) {
                return std::nullopt;
            }
            for (std::size_t i = 0; i < 4; ++i) {
                frame.key[i] = byte(at + i);
            }
            at += 4;
        }
        if (buffer_.size() < at + n) {
            return std::nullopt;
        }
        frame.payload = buffer_.substr(at, n);
        if (frame.is_masked) {
            for (std::size_t i = 0; i < n; ++i) {
                frame.payload[i] = static_cast<char>(frame.payload[i] ^ frame.key[i % 4]);
            }
        }
        buffer_.erase(0, at + n);
        return frame;
    }

private:
    std::string buffer_;
};

// --- The upgrade ---

/// The value of header `name` (case-insensitive) in a request or answer head; empty if absent.
inline std::string header_value(std::string_view head, std::string_view name) {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string_view::npos) {
        at += 2;
        const std::size_t colon = head.find(':', at);
        const std::size_t end = head.find("\r\n", at);
        if (colon == std::string_view::npos || end == std::string_view::npos || colon > end) {
            continue;
        }
        std::string_view field = head.substr(at, colon - at);
        if (std::equal(field.begin(), field.end(), name.begin(), name.end(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            std::string_view value = head.substr(colon + 1, end - colon - 1);
            while (!value.empty() && value.front() == ' ') {
                value.remove_prefix(1);
            }
            return std::string(value);
        }
    }
    return {};
}

/// The `Sec-WebSocket-Accept` answer to a request's key.
inline std::string websocket_accept(std::string_view key) {
    const std::string joined = std::string(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char encoded[64];
    const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(n));
}

/// The proper 101 answer to an upgrade request head, with `extra` header lines added.
inline std::string upgrade_answer(std::string_view request_head, std::string_view extra = {}) {
    return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Accept: " +
           websocket_accept(header_value(request_head, "Sec-WebSocket-Key")) + "\r\n" +
           std::string(extra) + "\r\n";
}

// --- The peer ---

/// One TCP write of a script: the bytes, cut into writes of `chunk` bytes (0: one write),
/// with `pause` after each piece (the peer reads meanwhile).
struct PeerWrite {
    std::string bytes;
    std::size_t chunk = 0;
    std::chrono::milliseconds pause{0};
};

/// What the peer does after its writes.
enum class PeerFinish : std::uint8_t {
    /// Wait for the echo of `probe`, then close with 1000 and wait for the client's close.
    ProbeThenClose,
    /// Only read: the client is expected to close (its writes may have sent a close).
    AwaitClient,
};

/// One connection's script.
struct PeerScript {
    std::vector<PeerWrite> writes;
    PeerFinish finish = PeerFinish::AwaitClient;
    /// The binary message the peer expects echoed before closing (`ProbeThenClose`).
    std::string probe;
    /// How many messages the client must have sent before the probe goes out.
    std::size_t messages_before_probe = 0;
    /// Keep TCP open after the closing handshake until the client closes its socket.
    bool is_holding_tcp = false;
    /// How long the peer waits before answering a close frame the client sent first.
    std::chrono::milliseconds answer_delay{0};
    /// How long the peer waits, at most, for the client's part.
    std::chrono::milliseconds limit{3000};
    /// Answers the upgrade request (its head given) instead of the proper answer; the peer
    /// then only waits for the end.
    std::function<std::string(std::string_view)> answer;
};

/// What the peer saw of one connection.
struct PeerRecord {
    std::string request_head;
    std::vector<ClientFrame> frames;
    /// Whole data messages from the client, opcode then payload.
    std::vector<std::pair<std::uint8_t, std::string>> messages;
    /// How many write pieces the peer had finished when the client's close frame arrived
    /// (none: no close frame).
    std::optional<std::size_t> close_after_piece;
    /// The client dropped TCP (the peer read its end).
    bool client_dropped_tcp = false;
    /// The client dropped TCP before the peer closed its side after a closing handshake.
    bool client_closed_tcp_first = false;
    /// The client dropped TCP while the peer delayed its answer to the client's close frame.
    bool client_left_before_answer = false;
    /// `is_holding_tcp`: how long after the closing handshake the client closed TCP.
    std::optional<std::chrono::milliseconds> held_for;
    /// The peer sent a close frame of its own (in its writes or at the end).
    bool peer_sent_close = false;
    /// The peer gave up waiting.
    bool timed_out = false;
    /// The client sent bytes that are not a frame sequence (an unparsable frame).
    bool is_garbled = false;

    /// The client's first close frame, if any.
    [[nodiscard]] const ClientFrame* close_frame() const {
        for (const ClientFrame& frame : frames) {
            if (frame.opcode == ws_op::close) {
                return &frame;
            }
        }
        return nullptr;
    }
    /// The client's close code (0: none or an empty close payload).
    [[nodiscard]] std::uint16_t close_code() const {
        const ClientFrame* close = close_frame();
        if (close == nullptr || close->payload.size() < 2) {
            return 0;
        }
        return static_cast<std::uint16_t>((static_cast<std::uint8_t>(close->payload[0]) << 8) |
                                          static_cast<std::uint8_t>(close->payload[1]));
    }
    /// The pong payloads in order.
    [[nodiscard]] std::vector<std::string> pongs() const {
        std::vector<std::string> out;
        for (const ClientFrame& frame : frames) {
            if (frame.opcode == ws_op::pong) {
                out.push_back(frame.payload);
            }
        }
        return out;
    }
};

/// A raw WebSocket server: each accepted connection runs the next queued script.
class RawWsPeer {
public:
    explicit RawWsPeer(SSL_CTX* tls = nullptr)
        : server_([this](PeerConnection& connection) { serve(connection); }, tls) {}

    /// Queues `script` for the next connection; the record comes when that connection ends.
    std::future<PeerRecord> expect(PeerScript script) {
        std::lock_guard lock(mutex_);
        scripts_.emplace_back(std::move(script), std::promise<PeerRecord>());
        return scripts_.back().second.get_future();
    }

    [[nodiscard]] std::string url(std::string_view scheme = "ws") const {
        return server_.url(scheme) + "/ws";
    }

private:
    /// The reading side of one connection, shared by the writes and the finish.
    struct Reading {
        PeerConnection& connection;
        PeerRecord& record;
        ClientFrameReader reader;
        std::size_t pieces = 0;
        bool ended = false;
        std::uint8_t message_opcode = 0;
        std::string message;

        /// Reads what arrives within `ms`; false once the client's end was read.
        bool pump(int ms) {
            if (ended) {
                return false;
            }
            char buffer[65536];
            const int n = connection.read_some(buffer, sizeof buffer, ms);
            if (n < 0) {
                ended = true;
                record.client_dropped_tcp = true;
                return false;
            }
            reader.append(std::string_view(buffer, static_cast<std::size_t>(n)));
            while (std::optional<ClientFrame> frame = reader.next()) {
                take(std::move(*frame));
            }
            return true;
        }

        void take(ClientFrame frame) {
            if (frame.opcode == ws_op::close && !record.close_after_piece) {
                record.close_after_piece = pieces;
            }
            if (frame.opcode == ws_op::text || frame.opcode == ws_op::binary) {
                message_opcode = frame.opcode;
                message = frame.payload;
            } else if (frame.opcode == ws_op::continuation) {
                message += frame.payload;
            }
            if ((frame.opcode < ws_op::close) && frame.fin) {
                record.messages.emplace_back(message_opcode, std::move(message));
                message.clear();
            }
            record.frames.push_back(std::move(frame));
        }
    };

    void serve(PeerConnection& connection) {
        std::optional<std::pair<PeerScript, std::promise<PeerRecord>>> next;
        {
            std::lock_guard lock(mutex_);
            if (scripts_.empty()) {
                return;
            }
            next.emplace(std::move(scripts_.front()));
            scripts_.pop_front();
        }
        const int one = 1;
        ::setsockopt(connection.native_handle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        PeerRecord record;
        run(connection, next->first, record);
        connection.close();
        next->second.set_value(std::move(record));
    }

    static void run(PeerConnection& connection, const PeerScript& script, PeerRecord& record) {
        record.request_head = connection.read_request_head();
        Reading reading{connection, record, {}, 0, false, 0, {}};
        const auto until = std::chrono::steady_clock::now() + script.limit;
        const auto wait = [&](const auto& done) {
            while (!done() && reading.pump(10)) {
                if (std::chrono::steady_clock::now() > until) {
                    record.timed_out = true;
                    return false;
                }
            }
            return done();
        };
        if (script.answer) {
            connection.write(script.answer(record.request_head));
            wait([] { return false; });
            return;
        }
        connection.write(upgrade_answer(record.request_head));
        for (const PeerWrite& write : script.writes) {
            if (record.close_frame() != nullptr || reading.ended) {
                break;
            }
            const std::size_t chunk = write.chunk == 0 ? write.bytes.size() : write.chunk;
            for (std::size_t at = 0; at < write.bytes.size(); at += chunk) {
                if (!connection.write(std::string_view(write.bytes).substr(at, chunk))) {
                    break;
                }
                if (write.pause.count() > 0) {
                    const auto pause_end = std::chrono::steady_clock::now() + write.pause;
                    while (std::chrono::steady_clock::now() < pause_end && reading.pump(1)) {
                    }
                } else {
                    reading.pump(0);
                }
            }
            if (write.bytes.size() >= 2 && (static_cast<std::uint8_t>(write.bytes[0]) & 0x0F) ==
                                               ws_op::close) {
                record.peer_sent_close = true;
            }
            ++reading.pieces;
        }
        if (script.finish == PeerFinish::ProbeThenClose && record.close_frame() == nullptr &&
            !reading.ended) {
            wait([&] {
                return record.close_frame() != nullptr ||
                       record.messages.size() >= script.messages_before_probe;
            });
            connection.write(encode_frame({ws_op::binary, script.probe, true, 0, std::nullopt}));
            const bool echoed = wait([&] {
                return record.close_frame() != nullptr ||
                       std::any_of(record.messages.begin(), record.messages.end(),
                                   [&](const auto& m) { return m.second == script.probe; });
            });
            if (echoed && record.close_frame() == nullptr) {
                connection.write(
                    encode_frame({ws_op::close, close_payload(1000), true, 0, std::nullopt}));
                record.peer_sent_close = true;
            }
        }
        wait([&] { return record.close_frame() != nullptr; });
        if (record.close_frame() != nullptr && !record.peer_sent_close && !reading.ended) {
            // NOTE: the client started the closing handshake: answer with its own code.
            const auto answer_at = std::chrono::steady_clock::now() + script.answer_delay;
            while (std::chrono::steady_clock::now() < answer_at && reading.pump(5)) {
            }
            record.client_left_before_answer = reading.ended;
            const std::string& payload = record.close_frame()->payload;
            connection.write(encode_frame(
                {ws_op::close, payload.size() >= 2 ? payload.substr(0, 2) : std::string(), true, 0,
                 std::nullopt}));
            record.peer_sent_close = true;
        }
        if (!script.is_holding_tcp) {
            // NOTE: give a client that drops TCP at once the chance to be seen doing so.
            reading.pump(20);
            record.client_closed_tcp_first = reading.ended;
            return;
        }
        // NOTE: the peer stays silent, so the client has nothing to read but the end.
        const auto held_from = std::chrono::steady_clock::now();
        if (wait([&] { return reading.ended; })) {
            record.held_for = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - held_from);
        }
    }

    std::mutex mutex_;
    std::deque<std::pair<PeerScript, std::promise<PeerRecord>>> scripts_;
    ScriptedServer server_;
};

}  // namespace vornhall::net::testing
