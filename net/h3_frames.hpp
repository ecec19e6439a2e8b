#pragma once
// The small part of HTTP/3 and WebTransport over HTTP/3 that the game connection needs, shared
// by the client and the loopback test server: QUIC variable-length integers, HTTP/3 frames and
// SETTINGS, QPACK field sections without a dynamic table (static table and literals, Huffman
// decoding), the WebTransport stream header and the datagram prefix. Pure: no I/O.
//
// Sections: integers and frames; settings; QPACK; WebTransport.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall::net::h3 {

// --- Integers and frames ---

/// Appends `value` (below 2^62) as a QUIC variable-length integer.
void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value);

/// A decoded integer and the bytes it took; none when `bytes` ends inside it.
struct Varint {
    std::uint64_t value = 0;
    std::size_t size = 0;
};
[[nodiscard]] std::optional<Varint> read_varint(std::span<const std::uint8_t> bytes) noexcept;

/// HTTP/3 frame types used here.
namespace frame_type {
inline constexpr std::uint64_t data = 0x00;
inline constexpr std::uint64_t headers = 0x01;
inline constexpr std::uint64_t settings = 0x04;
inline constexpr std::uint64_t goaway = 0x07;
}  // namespace frame_type

/// HTTP/3 error codes a connection is closed with.
namespace error_code {
/// H3_NO_ERROR: nothing went wrong (an attempt given up or failed by this side).
inline constexpr std::uint64_t no_error = 0x0100;
/// H3_GENERAL_PROTOCOL_ERROR: the peer broke the HTTP/3 rules.
inline constexpr std::uint64_t general_protocol_error = 0x0101;
}  // namespace error_code

/// Unidirectional stream types.
namespace stream_type {
inline constexpr std::uint64_t control = 0x00;
inline constexpr std::uint64_t qpack_encoder = 0x02;
inline constexpr std::uint64_t qpack_decoder = 0x03;
/// A WebTransport unidirectional stream (unused by the game, refused).
inline constexpr std::uint64_t webtransport = 0x54;
}  // namespace stream_type

/// Appends one frame: type, length, payload.
void put_frame(std::vector<std::uint8_t>& out, std::uint64_t type,
               std::span<const std::uint8_t> payload);

/// One whole HTTP/3 frame.
struct Frame {
    std::uint64_t type = 0;
    std::vector<std::uint8_t> payload;
};

/// Largest frame payload accepted on control and request streams.
inline constexpr std::uint64_t max_frame_payload = 65'536;

/// Cuts frames out of a stream's bytes as they arrive.
struct FrameReader {
    std::vector<std::uint8_t> pending;
};

/// Appends `bytes` and gives every whole frame; an error text for an oversized frame.
[[nodiscard]] std::expected<std::vector<Frame>, std::string> read_frames(
    FrameReader& reader, std::span<const std::uint8_t> bytes);

// --- Settings ---

// NOTE: the codepoints follow RFC 9114 and RFC 9204 (QPACK), RFC 9220 (extended CONNECT),
// RFC 9297 (HTTP datagrams) and draft-ietf-webtrans-http3-02 for WebTransport, whose
// ENABLE_WEBTRANSPORT setting current browsers still send; the later drafts' MAX_SESSIONS
// setting is sent as well and either one is accepted from a peer.
namespace setting {
inline constexpr std::uint64_t qpack_max_table_capacity = 0x01;
inline constexpr std::uint64_t qpack_blocked_streams = 0x07;
inline constexpr std::uint64_t enable_connect_protocol = 0x08;
inline constexpr std::uint64_t h3_datagram = 0x33;
inline constexpr std::uint64_t enable_webtransport = 0x2b603742;
inline constexpr std::uint64_t webtransport_max_sessions = 0xc671706a;
}  // namespace setting

/// The SETTINGS frame payload this program sends: zero QPACK table, extended CONNECT,
/// HTTP datagrams and WebTransport.
[[nodiscard]] std::vector<std::uint8_t> our_settings();

/// Reads a SETTINGS payload; a repeated identifier is an error.
[[nodiscard]] std::expected<std::map<std::uint64_t, std::uint64_t>, std::string> parse_settings(
    std::span<const std::uint8_t> payload);

/// Whether peer settings allow a WebTransport session with datagrams (for a server, also
/// extended CONNECT); what is missing when they do not.
[[nodiscard]] std::expected<void, std::string> check_webtransport_support(
    const std::map<std::uint64_t, std::uint64_t>& settings, bool peer_is_server);

// --- QPACK ---

/// One header field.
struct HeaderField {
    std::string name;
    std::string value;

    friend bool operator==(const HeaderField&, const HeaderField&) = default;
};

/// Encodes a field section with static-table references and literals only (no dynamic table);
/// values are Huffman-coded when `huffman` is set and it makes them shorter.
[[nodiscard]] std::vector<std::uint8_t> encode_field_section(std::span<const HeaderField> fields,
                                                             bool huffman = false);

/// Decodes a field section that uses no dynamic table (anything else is an error).
[[nodiscard]] std::expected<std::vector<HeaderField>, std::string> decode_field_section(
    std::span<const std::uint8_t> section);

/// HPACK/QPACK Huffman coding of a string.
[[nodiscard]] std::vector<std::uint8_t> huffman_encode(std::string_view text);
[[nodiscard]] std::expected<std::string, std::string> huffman_decode(
    std::span<const std::uint8_t> bytes);

// --- WebTransport ---

/// The signal value that opens a WebTransport bidirectional stream.
inline constexpr std::uint64_t webtransport_bidi_signal = 0x41;

/// The header of a WebTransport bidirectional stream of the session `session_id` (the CONNECT
/// request's stream id).
[[nodiscard]] std::vector<std::uint8_t> webtransport_stream_header(std::uint64_t session_id);

/// A datagram of the session: the quarter stream id, then the payload.
[[nodiscard]] std::vector<std::uint8_t> prefix_datagram(std::uint64_t session_id,
                                                        std::span<const std::uint8_t> payload);

/// The payload of a datagram of the session `session_id`; none for another session or a
/// malformed prefix.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> datagram_payload(
    std::uint64_t session_id, std::span<const std::uint8_t> datagram) noexcept;

}  // namespace vornhall::net::h3
