/*
 * Turns bytes into base64 text and back for two alphabets, with one encoder and one decoder shared
 * by both. The public functions choose the alphabet and the padding; the decoding ones also check
 * the length and strip any padding first, because `decode_unpadded` relies on that. Refused text
 * comes back as a message, with the offset when a character is at fault. The only shared data are
 * constant tables.
 */
#include "engine/core/base64.hpp"

#include <array>
#include <cstddef>

#include <fmt/format.h>

namespace vornhall {
namespace {

// A character's position is the six-bit value it stands for, so the order is part of the format.
// The two alphabets differ only at 62 and 63.
constexpr std::string_view url_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view standard_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Real values end at 63, so this marker can't be mistaken for one.
constexpr std::uint8_t not_in_alphabet = 0xff;

using DecodeTable = std::array<std::uint8_t, 256>;

constexpr DecodeTable make_decode_table(std::string_view alphabet) {
    DecodeTable table{};
    // A zero left in the table would read as 'A', so every byte outside the alphabet needs the
    // marker.
    table.fill(not_in_alphabet);
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        // The cast keeps the index within 0 to 255 where `char` is signed.
        table[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
    }
    return table;
}

constexpr DecodeTable url_table = make_decode_table(url_alphabet);
constexpr DecodeTable standard_table = make_decode_table(standard_alphabet);

std::string encode(std::span<const std::uint8_t> bytes, std::string_view alphabet, bool pad) {
    const std::size_t full_groups = bytes.size() / 3;
    const std::size_t rest = bytes.size() % 3;
    // One left-over byte needs two characters and two bytes need three; padding rounds either up
    // to four. Five bytes thus give 7 characters, or 8 when padded.
    const std::size_t tail = rest == 0 ? 0 : (pad ? 4 : rest + 1);
    // Starting from '=' puts the padding in place already; the code below overwrites only the
    // positions that carry data.
    std::string text(full_groups * 4 + tail, '=');
    char* out = text.data();
    const std::uint8_t* in = bytes.data();
    for (std::size_t g = 0; g < full_groups; ++g, in += 3, out += 4) {
        // Three bytes form 24 bits, cut into four indexes from the top: 0x4d 0x61 0x6e gives 19,
        // 22, 5, 46, which is "TWFu".
        const std::uint32_t group =
            (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        out[2] = alphabet[(group >> 6) & 63];
        out[3] = alphabet[group & 63];
    }
    if (rest != 0) {
        // Missing bytes count as zero, which leaves the unused bits zero as the decoder demands.
        // `in[1]` is read only when it exists: with one byte left it would lie past the end.
        const std::uint32_t group =
            (std::uint32_t{in[0]} << 16) | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[(group >> 12) & 63];
        if (rest == 2) {
            out[2] = alphabet[(group >> 6) & 63];
        }
    }
    return text;
}

// The span points into the text's own memory, so it must not outlive that text.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decodes unpadded characters; `text.size() % 4` must not be 1.
std::expected<std::vector<std::uint8_t>, std::string> decode_unpadded(std::string_view text,
                                                                      const DecodeTable& table) {
    std::vector<std::uint8_t> bytes;
    // The 2 covers the bytes of an incomplete last group, so the vector never has to grow: 7
    // characters reserve 5 bytes and yield 5.
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    int filled = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::uint8_t value = table[static_cast<std::uint8_t>(text[i])];
        if (value == not_in_alphabet) {
            const auto byte = static_cast<std::uint8_t>(text[i]);
            // Only printable ASCII is quoted as it is; control characters and parts of multi-byte
            // characters are shown in hex to keep the message readable.
            if (byte >= 0x20 && byte < 0x7f) {
                return std::unexpected(
                    fmt::format("invalid character '{}' at offset {}", text[i], i));
            }
            return std::unexpected(fmt::format("invalid byte 0x{:02x} at offset {}", byte, i));
        }
        group = (group << 6) | value;
        if (++filled == 4) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            filled = 0;
        }
    }
    // NOTE: two trailing characters carry one byte and 4 unused bits, three carry two bytes
    // and 2 unused bits; the unused bits must be zero or two texts would decode alike.
    if (filled == 2) {
        // For "TQ" the group is 0x4d0: the low four bits are zero and the byte is 0x4d. "TR" gives
        // 0x4d1 and is refused.
        if ((group & 0xf) != 0) {
            return std::unexpected("non-zero unused bits in the last character");
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (filled == 3) {
        if ((group & 0x3) != 0) {
            return std::unexpected("non-zero unused bits in the last character");
        }
        // Of the 18 bits, the top 8 are the first byte and the next 8 the second: "TWE" gives
        // 0x13584, so 0x4d and 0x61.
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return bytes;
}

}  // namespace

std::string encode_base64url(std::span<const std::uint8_t> bytes) {
    return encode(bytes, url_alphabet, false);
}

std::string encode_base64url(std::string_view bytes) {
    return encode(as_bytes(bytes), url_alphabet, false);
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64url(std::string_view text) {
    // A single left-over character holds six bits, less than a byte. `decode_unpadded` has no
    // branch for it and would drop it silently.
    if (text.size() % 4 == 1) {
        return std::unexpected(fmt::format("a length of {} characters is impossible", text.size()));
    }
    return decode_unpadded(text, url_table);
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
    return encode(bytes, standard_alphabet, true);
}

std::string encode_base64(std::string_view bytes) {
    return encode(as_bytes(bytes), standard_alphabet, true);
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
    // Taking at most two '=' from a multiple of 4 leaves a remainder of 0, 3 or 2, never the 1
    // that `decode_unpadded` excludes.
    if (text.size() % 4 != 0) {
        return std::unexpected(
            fmt::format("a length of {} characters is not a multiple of 4", text.size()));
    }
    std::size_t padding = 0;
    // The size check matters for empty text, which has no last character to look at and decodes to
    // no bytes.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    // NOTE: any '=' left in the body (a third one, or one in the middle) is refused by the
    // alphabet check below.
    return decode_unpadded(text.substr(0, text.size() - padding), standard_table);
}

}  // namespace vornhall
