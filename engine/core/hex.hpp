#pragma once
// Lower-case hexadecimal text of bytes, as digests and fingerprints are written.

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

}  // namespace vornhall
