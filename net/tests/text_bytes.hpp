#pragma once
// The bytes of a text, as the transport tests send and expect payloads.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vornhall::net::testing {

/// The bytes of `text`, one a character.
[[nodiscard]] inline std::vector<std::uint8_t> bytes_of(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace vornhall::net::testing
