#pragma once
// Base64 in two forms, both decoded strictly so that every text has at most one reading:
// - base64url without padding (alphabet A-Z a-z 0-9 '-' '_'), as in links pasted by players;
// - standard base64 with '=' padding (alphabet A-Z a-z 0-9 '+' '/').
// Decoding refuses characters outside the form's alphabet (white space included), a length
// no encoding can have, misplaced or missing padding, and non-zero unused bits in the last
// character, so that encode(decode(text)) == text for every accepted text.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vornhall {

/// Base64url text of bytes, without padding.
[[nodiscard]] std::string encode_base64url(std::span<const std::uint8_t> bytes);

/// Base64url text of the bytes of a text, without padding.
[[nodiscard]] std::string encode_base64url(std::string_view bytes);

/// The bytes of a base64url text without padding, or why it is not one.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> decode_base64url(
    std::string_view text);

/// Standard base64 text of bytes, padded with '=' to a multiple of four characters.
[[nodiscard]] std::string encode_base64(std::span<const std::uint8_t> bytes);

/// Standard base64 text of the bytes of a text, padded with '='.
[[nodiscard]] std::string encode_base64(std::string_view bytes);

/// The bytes of a padded standard base64 text, or why it is not one.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> decode_base64(
    std::string_view text);

}  // namespace vornhall
