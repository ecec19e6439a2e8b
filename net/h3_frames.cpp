/*
 * Encodes and decodes the HTTP/3 pieces of a WebTransport connection: variable-length integers,
 * frames, settings, QPACK field sections, Huffman strings, and the prefixes of session streams and
 * datagrams. Encoders build byte vectors; decoders walk a span and report failure as an empty
 * optional or an error text. Field sections use the static table alone, in both directions, so
 * each one is coded without regard to those before it. The state that callers carry between calls
 * is the `FrameReader`, whose pending bytes hold a frame that has not fully arrived. `read_frames`
 * yields whole payloads, which is the form `parse_settings` and `decode_field_section` need, as
 * neither can resume a partial one.
 */
#include "net/h3_frames.hpp"

#include <array>
#include <unordered_map>

#include <fmt/format.h>

namespace vornhall::net::h3 {

namespace {

// --- QPACK field lines ---

// NOTE: the leading bits of a field line's first byte say its form (RFC 9204, section 4.5);
// the integer after them fills the remaining low bits ("prefix").
namespace field_line {
/// Indexed field line: 1, then T (the static table), then the index.
constexpr std::uint8_t indexed = 0x80;
// Together with `indexed` this fills the top two bits, so static entry 17 (`:method: GET`) goes
// out as the single byte 0xd1.
constexpr std::uint8_t indexed_static = 0x40;
constexpr int indexed_prefix = 6;
/// Literal field line with a name reference: 01, N, then T (the static table), then the index.
constexpr std::uint8_t name_ref = 0x40;
// Both top bits must be compared: 0x40 alone is also the static bit of an indexed line, so testing
// that one bit would mix up the two forms.
constexpr std::uint8_t name_ref_mask = 0xc0;
constexpr std::uint8_t name_ref_static = 0x10;
// Four bits hold an index up to 14; from 15 on, the index continues in the following bytes.
constexpr int name_ref_prefix = 4;
/// Literal field line with a literal name: 001, N, then H (Huffman), then the name's length.
constexpr std::uint8_t literal_name = 0x20;
constexpr std::uint8_t literal_name_mask = 0xe0;
// The flag sits directly above the 3-bit length prefix, whereas for a value it is the top bit of
// the byte. That is why `put_string` and `read_string` take the flag and the prefix as parameters.
constexpr std::uint8_t literal_name_huffman = 0x08;
constexpr int literal_name_prefix = 3;
/// A value: H (Huffman), then the value's length.
constexpr std::uint8_t value_huffman = 0x80;
constexpr int value_prefix = 7;
}  // namespace field_line

// --- QPACK static table ---

struct StaticEntry {
    std::string_view name;
    std::string_view value;
};

// The position of an entry is its index on the wire, fixed by the QPACK standard, so entries must
// not be reordered, removed or inserted. Several names occur more than once with different values,
// and not always side by side: `:status` starts at 24 and resumes at 63.
constexpr std::array<StaticEntry, 99> static_table = {{
    {":authority", ""},
    {":path", "/"},
    {"age", "0"},
    {"content-disposition", ""},
    {"content-length", "0"},
    {"cookie", ""},
    {"date", ""},
    {"etag", ""},
    {"if-modified-since", ""},
    {"if-none-match", ""},
    {"last-modified", ""},
    {"link", ""},
    {"location", ""},
    {"referer", ""},
    {"set-cookie", ""},
    {":method", "CONNECT"},
    {":method", "DELETE"},
    {":method", "GET"},
    {":method", "HEAD"},
    {":method", "OPTIONS"},
    {":method", "POST"},
    {":method", "PUT"},
    {":scheme", "http"},
    {":scheme", "https"},
    {":status", "103"},
    {":status", "200"},
    {":status", "304"},
    {":status", "404"},
    {":status", "503"},
    {"accept", "*/*"},
    {"accept", "application/dns-message"},
    {"accept-encoding", "gzip, deflate, br"},
    {"accept-ranges", "bytes"},
    {"access-control-allow-headers", "cache-control"},
    {"access-control-allow-headers", "content-type"},
    {"access-control-allow-origin", "*"},
    {"cache-control", "max-age=0"},
    {"cache-control", "max-age=2592000"},
    {"cache-control", "max-age=604800"},
    {"cache-control", "no-cache"},
    {"cache-control", "no-store"},
    {"cache-control", "public, max-age=31536000"},
    {"content-encoding", "br"},
    {"content-encoding", "gzip"},
    {"content-type", "application/dns-message"},
    {"content-type", "application/javascript"},
    {"content-type", "application/json"},
    {"content-type", "application/x-www-form-urlencoded"},
    {"content-type", "image/gif"},
    {"content-type", "image/jpeg"},
    {"content-type", "image/png"},
    {"content-type", "text/css"},
    {"content-type", "text/html; charset=utf-8"},
    {"content-type", "text/plain"},
    {"content-type", "text/plain;charset=utf-8"},
    {"range", "bytes=0-"},
    {"strict-transport-security", "max-age=31536000"},
    {"strict-transport-security", "max-age=31536000; includesubdomains"},
    {"strict-transport-security", "max-age=31536000; includesubdomains; preload"},
    {"vary", "accept-encoding"},
    {"vary", "origin"},
    {"x-content-type-options", "nosniff"},
    {"x-xss-protection", "1; mode=block"},
    {":status", "100"},
    {":status", "204"},
    {":status", "206"},
    {":status", "302"},
    {":status", "400"},
    {":status", "403"},
    {":status", "421"},
    {":status", "425"},
    {":status", "500"},
    {"accept-language", ""},
    {"access-control-allow-credentials", "FALSE"},
    {"access-control-allow-credentials", "TRUE"},
    {"access-control-allow-headers", "*"},
    {"access-control-allow-methods", "get"},
    {"access-control-allow-methods", "get, post, options"},
    {"access-control-allow-methods", "options"},
    {"access-control-expose-headers", "content-length"},
    {"access-control-request-headers", "content-type"},
    {"access-control-request-method", "get"},
    {"access-control-request-method", "post"},
    {"alt-svc", "clear"},
    {"authorization", ""},
    {"content-security-policy", "script-src 'none'; object-src 'none'; base-uri 'none'"},
    {"early-data", "1"},
    {"expect-ct", ""},
    {"forwarded", ""},
    {"if-range", ""},
    {"origin", ""},
    {"purpose", "prefetch"},
    {"server", ""},
    {"timing-allow-origin", "*"},
    {"upgrade-insecure-requests", "1"},
    {"user-agent", ""},
    {"x-forwarded-for", ""},
    {"x-frame-options", "deny"},
    {"x-frame-options", "sameorigin"},
}};

// --- Huffman code (HPACK, shared by QPACK): code and bit length per symbol, 256 = EOS ---

struct HuffmanCode {
    // Right-aligned: the code's last bit is bit 0, and leading zeros count only through `bits`.
    std::uint32_t code;
    std::uint8_t bits;
};

// Indexed by the byte value of the symbol. For example, `a` is 97 and has the code 0x3 in 5 bits,
// which is 00011.
constexpr std::array<HuffmanCode, 257> huffman_codes = {{
    {0x1ff8, 13},     {0x7fffd8, 23},   {0xfffffe2, 28},  {0xfffffe3, 28},  {0xfffffe4, 28},
    {0xfffffe5, 28},  {0xfffffe6, 28},  {0xfffffe7, 28},  {0xfffffe8, 28},  {0xffffea, 24},
    {0x3ffffffc, 30}, {0xfffffe9, 28},  {0xfffffea, 28},  {0x3ffffffd, 30}, {0xfffffeb, 28},
    {0xfffffec, 28},  {0xfffffed, 28},  {0xfffffee, 28},  {0xfffffef, 28},  {0xffffff0, 28},
    {0xffffff1, 28},  {0xffffff2, 28},  {0x3ffffffe, 30}, {0xffffff3, 28},  {0xffffff4, 28},
    {0xffffff5, 28},  {0xffffff6, 28},  {0xffffff7, 28},  {0xffffff8, 28},  {0xffffff9, 28},
    {0xffffffa, 28},  {0xffffffb, 28},  {0x14, 6},        {0x3f8, 10},      {0x3f9, 10},
    {0xffa, 12},      {0x1ff9, 13},     {0x15, 6},        {0xf8, 8},        {0x7fa, 11},
    {0x3fa, 10},      {0x3fb, 10},      {0xf9, 8},        {0x7fb, 11},      {0xfa, 8},
    {0x16, 6},        {0x17, 6},        {0x18, 6},        {0x0, 5},         {0x1, 5},
    {0x2, 5},         {0x19, 6},        {0x1a, 6},        {0x1b, 6},        {0x1c, 6},
    {0x1d, 6},        {0x1e, 6},        {0x1f, 6},        {0x5c, 7},        {0xfb, 8},
    {0x7ffc, 15},     {0x20, 6},        {0xffb, 12},      {0x3fc, 10},      {0x1ffa, 13},
    {0x21, 6},        {0x5d, 7},        {0x5e, 7},        {0x5f, 7},        {0x60, 7},
    {0x61, 7},        {0x62, 7},        {0x63, 7},        {0x64, 7},        {0x65, 7},
    {0x66, 7},        {0x67, 7},        {0x68, 7},        {0x69, 7},        {0x6a, 7},
    {0x6b, 7},        {0x6c, 7},        {0x6d, 7},        {0x6e, 7},        {0x6f, 7},
    {0x70, 7},        {0x71, 7},        {0x72, 7},        {0xfc, 8},        {0x73, 7},
    {0xfd, 8},        {0x1ffb, 13},     {0x7fff0, 19},    {0x1ffc, 13},     {0x3ffc, 14},
    {0x22, 6},        {0x7ffd, 15},     {0x3, 5},         {0x23, 6},        {0x4, 5},
    {0x24, 6},        {0x5, 5},         {0x25, 6},        {0x26, 6},        {0x27, 6},
    {0x6, 5},         {0x74, 7},        {0x75, 7},        {0x28, 6},        {0x29, 6},
    {0x2a, 6},        {0x7, 5},         {0x2b, 6},        {0x76, 7},        {0x2c, 6},
    {0x8, 5},         {0x9, 5},         {0x2d, 6},        {0x77, 7},        {0x78, 7},
    {0x79, 7},        {0x7a, 7},        {0x7b, 7},        {0x7ffe, 15},     {0x7fc, 11},
    {0x3ffd, 14},     {0x1ffd, 13},     {0xffffffc, 28},  {0xfffe6, 20},    {0x3fffd2, 22},
    {0xfffe7, 20},    {0xfffe8, 20},    {0x3fffd3, 22},   {0x3fffd4, 22},   {0x3fffd5, 22},
    {0x7fffd9, 23},   {0x3fffd6, 22},   {0x7fffda, 23},   {0x7fffdb, 23},   {0x7fffdc, 23},
    {0x7fffdd, 23},   {0x7fffde, 23},   {0xffffeb, 24},   {0x7fffdf, 23},   {0xffffec, 24},
    {0xffffed, 24},   {0x3fffd7, 22},   {0x7fffe0, 23},   {0xffffee, 24},   {0x7fffe1, 23},
    {0x7fffe2, 23},   {0x7fffe3, 23},   {0x7fffe4, 23},   {0x1fffdc, 21},   {0x3fffd8, 22},
    {0x7fffe5, 23},   {0x3fffd9, 22},   {0x7fffe6, 23},   {0x7fffe7, 23},   {0xffffef, 24},
    {0x3fffda, 22},   {0x1fffdd, 21},   {0xfffe9, 20},    {0x3fffdb, 22},   {0x3fffdc, 22},
    {0x7fffe8, 23},   {0x7fffe9, 23},   {0x1fffde, 21},   {0x7fffea, 23},   {0x3fffdd, 22},
    {0x3fffde, 22},   {0xfffff0, 24},   {0x1fffdf, 21},   {0x3fffdf, 22},   {0x7fffeb, 23},
    {0x7fffec, 23},   {0x1fffe0, 21},   {0x1fffe1, 21},   {0x3fffe0, 22},   {0x1fffe2, 21},
    {0x7fffed, 23},   {0x3fffe1, 22},   {0x7fffee, 23},   {0x7fffef, 23},   {0xfffea, 20},
    {0x3fffe2, 22},   {0x3fffe3, 22},   {0x3fffe4, 22},   {0x7ffff0, 23},   {0x3fffe5, 22},
    {0x3fffe6, 22},   {0x7ffff1, 23},   {0x3ffffe0, 26},  {0x3ffffe1, 26},  {0xfffeb, 20},
    {0x7fff1, 19},    {0x3fffe7, 22},   {0x7ffff2, 23},   {0x3fffe8, 22},   {0x1ffffec, 25},
    {0x3ffffe2, 26},  {0x3ffffe3, 26},  {0x3ffffe4, 26},  {0x7ffffde, 27},  {0x7ffffdf, 27},
    {0x3ffffe5, 26},  {0xfffff1, 24},   {0x1ffffed, 25},  {0x7fff2, 19},    {0x1fffe3, 21},
    {0x3ffffe6, 26},  {0x7ffffe0, 27},  {0x7ffffe1, 27},  {0x3ffffe7, 26},  {0x7ffffe2, 27},
    {0xfffff2, 24},   {0x1fffe4, 21},   {0x1fffe5, 21},   {0x3ffffe8, 26},  {0x3ffffe9, 26},
    {0xffffffd, 28},  {0x7ffffe3, 27},  {0x7ffffe4, 27},  {0x7ffffe5, 27},  {0xfffec, 20},
    {0xfffff3, 24},   {0xfffed, 20},    {0x1fffe6, 21},   {0x3fffe9, 22},   {0x1fffe7, 21},
    {0x1fffe8, 21},   {0x7ffff3, 23},   {0x3fffea, 22},   {0x3fffeb, 22},   {0x1ffffee, 25},
    {0x1ffffef, 25},  {0xfffff4, 24},   {0xfffff5, 24},   {0x3ffffea, 26},  {0x7ffff4, 23},
    {0x3ffffeb, 26},  {0x7ffffe6, 27},  {0x3ffffec, 26},  {0x3ffffed, 26},  {0x7ffffe7, 27},
    {0x7ffffe8, 27},  {0x7ffffe9, 27},  {0x7ffffea, 27},  {0x7ffffeb, 27},  {0xffffffe, 28},
    {0x7ffffec, 27},  {0x7ffffed, 27},  {0x7ffffee, 27},  {0x7ffffef, 27},  {0x7fffff0, 27},
    {0x3ffffee, 26},  {0x3fffffff, 30},
}};

// Maps a code and its length back to the symbol for `huffman_decode`. The table is built on the
// first call and then shared; initialization of a function-local static is thread-safe, and the
// map isn't changed afterwards.
const std::unordered_map<std::uint64_t, std::uint16_t>& huffman_lookup() {
    static const std::unordered_map<std::uint64_t, std::uint16_t> lookup = [] {
        std::unordered_map<std::uint64_t, std::uint16_t> made;
        for (std::size_t symbol = 0; symbol < huffman_codes.size(); ++symbol) {
            const HuffmanCode& c = huffman_codes[symbol];
            // The length is part of the key because the code's number alone is ambiguous: `0` is
            // coded as five zero bits, but three zero bits read so far also give the number 0 and
            // must not match yet.
            made.emplace((std::uint64_t{c.bits} << 32) | c.code,
                         static_cast<std::uint16_t>(symbol));
        }
        return made;
    }();
    return lookup;
}

/// Appends a QPACK prefixed integer: `flags` in the bits above the `prefix` low bits.
void put_prefixed(std::vector<std::uint8_t>& out, std::uint8_t flags, int prefix,
                  std::uint64_t value) {
    const std::uint64_t max = (std::uint64_t{1} << prefix) - 1;
    // Strictly less, because a prefix of all ones announces that more bytes follow. With a 6-bit
    // prefix, 62 fits in the first byte, but 63 is written as all ones followed by a zero byte.
    if (value < max) {
        out.push_back(static_cast<std::uint8_t>(flags | value));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(flags | max));
    value -= max;
    // The remainder goes out seven bits at a time, lowest first, with the top bit set on each byte
    // but the last. With a 6-bit prefix, 363 leaves 300 after subtracting 63, written as 0xac
    // 0x02.
    while (value >= 128) {
        out.push_back(static_cast<std::uint8_t>((value % 128) | 0x80));
        value /= 128;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

/// Reads a QPACK prefixed integer at `pos`, advancing it.
std::optional<std::uint64_t> read_prefixed(std::span<const std::uint8_t> bytes, std::size_t& pos,
                                           int prefix) {
    if (pos >= bytes.size()) {
        return std::nullopt;
    }
    const std::uint64_t max = (std::uint64_t{1} << prefix) - 1;
    // The mask drops the form and flag bits that share this byte, so a caller that needs them must
    // read them before `pos` moves on.
    std::uint64_t value = bytes[pos++] & max;
    if (value < max) {
        return value;
    }
    // At most nine continuation bytes are taken, which is 63 bits; even with the prefix value
    // added, the sum can't overflow 64 bits. A number that still continues after that is refused.
    for (int shift = 0; shift <= 56; shift += 7) {
        if (pos >= bytes.size()) {
            return std::nullopt;
        }
        const std::uint8_t b = bytes[pos++];
        value += std::uint64_t{b & 0x7fU} << shift;
        if ((b & 0x80) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

/// Appends a string literal whose length has a `prefix`-bit prefix and Huffman flag `h_flag`.
void put_string(std::vector<std::uint8_t>& out, std::uint8_t flags, std::uint8_t h_flag, int prefix,
                std::string_view text, bool huffman) {
    if (huffman) {
        std::vector<std::uint8_t> coded = huffman_encode(text);
        // Huffman is used only where it saves bytes; on a tie the plain text is sent. The choice
        // is made for each string, and the flag bit tells the reader which it was.
        if (coded.size() < text.size()) {
            put_prefixed(out, flags | h_flag, prefix, coded.size());
            out.insert(out.end(), coded.begin(), coded.end());
            return;
        }
    }
    put_prefixed(out, flags, prefix, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Reads one length-prefixed string and leaves `pos` just behind it. A length of zero is valid and
// gives an empty string.
std::expected<std::string, std::string> read_string(std::span<const std::uint8_t> bytes,
                                                    std::size_t& pos, std::uint8_t h_flag,
                                                    int prefix) {
    if (pos >= bytes.size()) {
        return std::unexpected("a field section ends inside a field");
    }
    // Must come before `read_prefixed`, which moves `pos` past the byte that holds the flag.
    const bool huffman = (bytes[pos] & h_flag) != 0;
    std::optional<std::uint64_t> length = read_prefixed(bytes, pos, prefix);
    // Compared with the bytes that remain, not as `pos + *length`, since the peer can name a
    // length large enough to make that addition wrap. `pos` never passes the end, so the
    // subtraction can't go below zero.
    if (!length || *length > bytes.size() - pos) {
        return std::unexpected("a field section ends inside a field");
    }
    std::span<const std::uint8_t> raw = bytes.subspan(pos, *length);
    pos += *length;
    if (huffman) {
        return huffman_decode(raw);
    }
    return std::string(raw.begin(), raw.end());
}

// Looks for the best static entry. An entry with both name and value wins and sets `exact`;
// otherwise the first entry with the name is returned, and without one the result is empty.
// `:status` with `200` gives 25 and exact, `:status` with `201` gives 24 and not exact. The
// comparison is case-sensitive.
std::optional<std::size_t> find_static(std::string_view name, std::string_view value, bool& exact) {
    std::optional<std::size_t> by_name;
    for (std::size_t i = 0; i < static_table.size(); ++i) {
        if (static_table[i].name != name) {
            continue;
        }
        if (static_table[i].value == value) {
            exact = true;
            return i;
        }
        if (!by_name) {
            by_name = i;
        }
    }
    exact = false;
    return by_name;
}

}  // namespace

// --- Integers and frames ---

void put_varint(std::vector<std::uint8_t>& out, std::uint64_t value) {
    // The top two bits of the first byte give the encoded size: 00, 01, 10 and 11 stand for 1, 2,
    // 4 and 8 bytes, the rest being the value in big-endian order. 300 is 0x12c and becomes 0x41
    // 0x2c.
    if (value < 64) {
        out.push_back(static_cast<std::uint8_t>(value));
    } else if (value < 16'384) {
        out.push_back(static_cast<std::uint8_t>(0x40 | (value >> 8)));
        out.push_back(static_cast<std::uint8_t>(value));
    } else if (value < 1'073'741'824) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            const std::uint8_t b = static_cast<std::uint8_t>(value >> shift);
            out.push_back(shift == 24 ? static_cast<std::uint8_t>(0x80 | b) : b);
        }
    } else {
        // The value must be below 2^62, because the size bits are ORed into the top two bits of
        // its first byte.
        for (int shift = 56; shift >= 0; shift -= 8) {
            const std::uint8_t b = static_cast<std::uint8_t>(value >> shift);
            out.push_back(shift == 56 ? static_cast<std::uint8_t>(0xc0 | b) : b);
        }
    }
}

// An empty result means that bytes are lacking, never that they are malformed: every first byte is
// a valid start. `read_frames` therefore waits for more, while `parse_settings`, which is given a
// complete payload, treats it as an error.
std::optional<Varint> read_varint(std::span<const std::uint8_t> bytes) noexcept {
    if (bytes.empty()) {
        return std::nullopt;
    }
    // 0x41 has 01 on top, so 1 is shifted once and the integer takes 2 bytes.
    const std::size_t size = std::size_t{1} << (bytes[0] >> 6);
    if (bytes.size() < size) {
        return std::nullopt;
    }
    std::uint64_t value = bytes[0] & 0x3fU;
    for (std::size_t i = 1; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return Varint{value, size};
}

void put_frame(std::vector<std::uint8_t>& out, std::uint64_t type,
               std::span<const std::uint8_t> payload) {
    put_varint(out, type);
    // The length counts the payload alone, without the type and length fields, which is why
    // `read_frames` adds the size of the head itself.
    put_varint(out, payload.size());
    out.insert(out.end(), payload.begin(), payload.end());
}

// Takes the next bytes of one stream, cut anywhere, and returns the frames they complete. Given 01
// 03 aa bb it returns none and keeps all four bytes; a following cc completes a frame of type 1
// with three payload bytes. Streams must not share a reader, or their bytes would be mixed.
std::expected<std::vector<Frame>, std::string> read_frames(FrameReader& reader,
                                                           std::span<const std::uint8_t> bytes) {
    reader.pending.insert(reader.pending.end(), bytes.begin(), bytes.end());
    std::vector<Frame> frames;
    std::size_t pos = 0;
    for (;;) {
        std::span<const std::uint8_t> rest = std::span(reader.pending).subspan(pos);
        std::optional<Varint> type = read_varint(rest);
        if (!type) {
            break;
        }
        std::optional<Varint> length = read_varint(rest.subspan(type->size));
        if (!length) {
            break;
        }
        // Checked before asking whether the payload is complete, so an oversized frame is refused
        // from its head and never gathered in memory. This also bounds what stays pending after a
        // successful call. On this error the frames already cut in the call are dropped and
        // `pending` isn't trimmed, so the next call would meet the same frame again.
        if (length->value > max_frame_payload) {
            return std::unexpected(
                fmt::format("an HTTP/3 frame of {} bytes is too large", length->value));
        }
        const std::size_t head = type->size + length->size;
        if (rest.size() - head < length->value) {
            break;
        }
        std::span<const std::uint8_t> payload = rest.subspan(head, length->value);
        // The payload is copied because `rest` points into `pending`, whose front is erased below.
        frames.push_back(Frame{type->value, {payload.begin(), payload.end()}});
        pos += head + length->value;
    }
    // Erased once after the loop rather than per frame, which would move the remaining bytes down
    // each time. What stays is the start of an incomplete frame, or nothing.
    reader.pending.erase(reader.pending.begin(),
                         reader.pending.begin() + static_cast<std::ptrdiff_t>(pos));
    return frames;
}

// --- Settings ---

std::vector<std::uint8_t> our_settings() {
    std::vector<std::uint8_t> payload;
    // The two QPACK zeros tell the peer to use no dynamic table, which `decode_field_section`
    // relies on: it refuses any reference to one. The result is the bare payload, with no frame
    // type or length.
    const std::array<std::pair<std::uint64_t, std::uint64_t>, 6> values = {{
        {setting::qpack_max_table_capacity, 0},
        {setting::qpack_blocked_streams, 0},
        {setting::enable_connect_protocol, 1},
        {setting::h3_datagram, 1},
        {setting::enable_webtransport, 1},
        {setting::webtransport_max_sessions, 1},
    }};
    for (const auto& [id, value] : values) {
        put_varint(payload, id);
        put_varint(payload, value);
    }
    return payload;
}

// Reads identifier and value pairs until the payload ends. Unknown identifiers are kept in the
// map, and an empty payload is valid and gives an empty map.
std::expected<std::map<std::uint64_t, std::uint64_t>, std::string> parse_settings(
    std::span<const std::uint8_t> payload) {
    std::map<std::uint64_t, std::uint64_t> settings;
    while (!payload.empty()) {
        std::optional<Varint> id = read_varint(payload);
        // A missing identifier leaves the value empty too, so the one check below covers a cut in
        // either of them.
        std::optional<Varint> value = id ? read_varint(payload.subspan(id->size)) : std::nullopt;
        if (!value) {
            return std::unexpected("the peer's settings are cut short");
        }
        // `emplace` doesn't replace an existing entry, so its failure reveals a repeated
        // identifier, even one repeated with the same value.
        if (!settings.emplace(id->value, value->value).second) {
            return std::unexpected(fmt::format("the peer repeated setting {:#x}", id->value));
        }
        payload = payload.subspan(id->size + value->size);
    }
    return settings;
}

std::expected<void, std::string> check_webtransport_support(
    const std::map<std::uint64_t, std::uint64_t>& settings, bool peer_is_server) {
    // A setting the peer left out counts as 0, the same as one it sent as 0.
    const auto value_of = [&settings](std::uint64_t id) -> std::uint64_t {
        auto found = settings.find(id);
        return found != settings.end() ? found->second : 0;
    };
    if (value_of(setting::h3_datagram) != 1) {
        return std::unexpected("the server doesn't support HTTP datagrams");
    }
    // Two settings can announce WebTransport, and either being non-zero is enough; `our_settings`
    // sends both.
    if (value_of(setting::enable_webtransport) == 0 &&
        value_of(setting::webtransport_max_sessions) == 0) {
        return std::unexpected("the server doesn't support WebTransport");
    }
    // Asked of servers alone: it is the server that announces extended CONNECT, to let the client
    // open a session with it.
    if (peer_is_server && value_of(setting::enable_connect_protocol) != 1) {
        return std::unexpected("the server doesn't support extended CONNECT");
    }
    return {};
}

// --- QPACK ---

std::vector<std::uint8_t> encode_field_section(std::span<const HeaderField> fields, bool huffman) {
    // NOTE: Required Insert Count 0 and Delta Base 0: no dynamic table is ever referenced.
    std::vector<std::uint8_t> out = {0x00, 0x00};
    namespace fl = field_line;
    for (const HeaderField& field : fields) {
        bool exact = false;
        std::optional<std::size_t> index = find_static(field.name, field.value, exact);
        // The forms are tried from shortest to longest. An exact match needs the index alone, so
        // `:status: 200` is the single byte 0xd9.
        if (index && exact) {
            put_prefixed(out, fl::indexed | fl::indexed_static, fl::indexed_prefix, *index);
        } else if (index) {
            // Just the name comes from the table. Without Huffman, `:path: /play` is 0x51 (name
            // reference, static, index 1), then 0x05 and the five bytes of the value.
            put_prefixed(out, fl::name_ref | fl::name_ref_static, fl::name_ref_prefix, *index);
            put_string(out, 0x00, fl::value_huffman, fl::value_prefix, field.value, huffman);
        } else {
            put_string(out, fl::literal_name, fl::literal_name_huffman, fl::literal_name_prefix,
                       field.name, huffman);
            put_string(out, 0x00, fl::value_huffman, fl::value_prefix, field.value, huffman);
        }
    }
    return out;
}

// Reverses `encode_field_section`, returning the fields in the order sent and keeping repeated
// names. One bad field fails the whole section; no partial list is returned.
std::expected<std::vector<HeaderField>, std::string> decode_field_section(
    std::span<const std::uint8_t> section) {
    std::size_t pos = 0;
    std::optional<std::uint64_t> insert_count = read_prefixed(section, pos, 8);
    // The base matters only for dynamic references, so it has to be present but its value isn't
    // used. The 7-bit prefix leaves out the sign bit above it.
    std::optional<std::uint64_t> base = read_prefixed(section, pos, 7);
    if (!insert_count || !base) {
        return std::unexpected("a field section ends inside its prefix");
    }
    if (*insert_count != 0) {
        return std::unexpected("a field section refers to the QPACK dynamic table");
    }
    std::vector<HeaderField> fields;
    namespace fl = field_line;
    // Every pass either consumes at least one byte or returns, so the loop ends on any input. A
    // section with nothing after its prefix gives an empty list.
    while (pos < section.size()) {
        const std::uint8_t first = section[pos];
        if ((first & fl::indexed) != 0 || (first & fl::name_ref_mask) == fl::name_ref) {
            const bool indexed = (first & fl::indexed) != 0;
            // The bit that marks the static table lies at a different place in each form: 0x40 in
            // an indexed line, 0x10 in a name reference.
            const bool is_static =
                indexed ? (first & fl::indexed_static) != 0 : (first & fl::name_ref_static) != 0;
            if (!is_static) {
                return std::unexpected("a field section refers to the QPACK dynamic table");
            }
            std::optional<std::uint64_t> index =
                read_prefixed(section, pos, indexed ? fl::indexed_prefix : fl::name_ref_prefix);
            // The index comes from the peer and can be far beyond the table, so this check has to
            // precede the lookup below; 98 is the last valid index.
            if (!index || *index >= static_table.size()) {
                return std::unexpected("a field section names a missing static entry");
            }
            const StaticEntry& entry = static_table[*index];
            // Starts as a copy of the whole entry; a name reference then replaces the value. For
            // 0x51 0x05 `/play`, entry 1 supplies `:path` and its `/` gives way to `/play`.
            HeaderField field{std::string(entry.name), std::string(entry.value)};
            if (!indexed) {
                std::expected<std::string, std::string> value =
                    read_string(section, pos, fl::value_huffman, fl::value_prefix);
                if (!value) {
                    return std::unexpected(value.error());
                }
                field.value = std::move(*value);
            }
            fields.push_back(std::move(field));
        } else if ((first & fl::literal_name_mask) == fl::literal_name) {
            std::expected<std::string, std::string> name =
                read_string(section, pos, fl::literal_name_huffman, fl::literal_name_prefix);
            if (!name) {
                return std::unexpected(name.error());
            }
            std::expected<std::string, std::string> value =
                read_string(section, pos, fl::value_huffman, fl::value_prefix);
            if (!value) {
                return std::unexpected(value.error());
            }
            fields.push_back(HeaderField{std::move(*name), std::move(*value)});
        } else {
            // What is left are first bytes starting with 000, the post-base forms, which can refer
            // to nothing but the dynamic table.
            return std::unexpected("a field section refers to the QPACK dynamic table");
        }
    }
    return fields;
}

std::vector<std::uint8_t> huffman_encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    std::uint64_t bits = 0;
    int count = 0;
    for (const char c : text) {
        // The cast matters where `char` is signed: a byte of 0x80 or more would otherwise be a
        // negative index.
        const HuffmanCode& code = huffman_codes[static_cast<std::uint8_t>(c)];
        bits = (bits << code.bits) | code.code;
        count += code.bits;
        // Fewer than 8 bits stay behind after this loop, so at most 37 are waiting once the
        // longest code is added. Bits already written remain above them in `bits`, and the
        // narrowing cast drops them.
        while (count >= 8) {
            count -= 8;
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    // `a` leaves the five bits 00011, which three ones fill up to 0x1f.
    if (count > 0) {
        // NOTE: padded with the most significant bits of EOS, which are all ones.
        out.push_back(static_cast<std::uint8_t>((bits << (8 - count)) | (0xffU >> count)));
    }
    return out;
}

std::expected<std::string, std::string> huffman_decode(std::span<const std::uint8_t> bytes) {
    const std::unordered_map<std::uint64_t, std::uint16_t>& lookup = huffman_lookup();
    std::string out;
    std::uint32_t code = 0;
    std::uint8_t bits = 0;
    for (const std::uint8_t byte : bytes) {
        for (int bit = 7; bit >= 0; --bit) {
            code = (code << 1) | ((byte >> bit) & 1U);
            ++bits;
            // Looked up after every bit. No code is the beginning of another, so the first match
            // is the symbol and no longer one needs to be tried.
            auto found = lookup.find((std::uint64_t{bits} << 32) | code);
            if (found != lookup.end()) {
                if (found->second == 256) {
                    return std::unexpected("a Huffman-coded field holds the end-of-string code");
                }
                out.push_back(static_cast<char>(found->second));
                code = 0;
                // The longest code has 30 bits, so more input can't turn this into a match.
                // Stopping here also keeps `code` within its 32 bits.
                bits = 0;
            } else if (bits >= 30) {
                return std::unexpected("a Huffman-coded field holds an unknown code");
            }
        }
    }
    // The leftover must be fewer than 8 bits and all ones. 0x1f decodes to `a` with 111 left,
    // which passes; 0x18 leaves 000 and fails. With nothing left over, both sides are 0 and the
    // check passes.
    if (bits > 7 || code != (1U << bits) - 1) {
        return std::unexpected("a Huffman-coded field has bad padding");
    }
    return out;
}

// --- WebTransport ---

std::vector<std::uint8_t> webtransport_stream_header(std::uint64_t session_id) {
    std::vector<std::uint8_t> header;
    // The signal has to come first, as it marks the stream as belonging to WebTransport; the
    // session identifier then says which session, and application bytes follow.
    put_varint(header, webtransport_bidi_signal);
    put_varint(header, session_id);
    return header;
}

std::vector<std::uint8_t> prefix_datagram(std::uint64_t session_id,
                                          std::span<const std::uint8_t> payload) {
    std::vector<std::uint8_t> datagram;
    // A varint takes at most 8 bytes, so the appends below don't reallocate.
    datagram.reserve(payload.size() + 8);
    // A session is named by its CONNECT stream, a client-opened bidirectional stream whose
    // identifier is a multiple of 4, so the division loses nothing. Session 8 is sent as 0x02.
    put_varint(datagram, session_id / 4);
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    return datagram;
}

// The result is a view into `datagram` and lasts no longer than those bytes. It is empty as an
// optional when the prefix is cut short or names another session; a datagram with a matching
// prefix and no payload gives an empty span instead.
std::optional<std::span<const std::uint8_t>> datagram_payload(
    std::uint64_t session_id, std::span<const std::uint8_t> datagram) noexcept {
    std::optional<Varint> quarter = read_varint(datagram);
    if (!quarter || quarter->value != session_id / 4) {
        return std::nullopt;
    }
    return datagram.subspan(quarter->size);
}

}  // namespace vornhall::net::h3
