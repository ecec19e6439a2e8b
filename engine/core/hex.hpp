#pragma once
// Lower-case hexadecimal text of bytes, as digests and fingerprints are written, and the
// value of one hexadecimal digit as readers take them.

#include <cstdint>
#include <span>
#include <string>

namespace vornhall {

/// Two lower-case hexadecimal digits per byte, in order, with no prefix or separator.
[[nodiscard]] inline std::string to_hex(std::span<const std::uint8_t> bytes) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0xf]);
    }
    return text;
}

/// The value of one hexadecimal digit of either case, or -1 for any other character.
[[nodiscard]] constexpr int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace vornhall
