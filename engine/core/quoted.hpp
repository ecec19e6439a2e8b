#pragma once
// Quoting text for debug notation and messages: in double quotes, with the characters that
// would break the line or the quotes escaped.

#include <cstdint>
#include <string>
#include <string_view>

namespace vornhall {

/// How `append_quoted` writes a NUL byte.
enum class NulEscape : std::uint8_t {
    /// `\0`.
    Short,
    /// `\u{0}`, like the other control characters.
    Code,
};

/// Appends `text` in double quotes: `"` and `\` behind a backslash, tab, line feed and
/// carriage return as `\t`, `\n` and `\r`, NUL as `nul` says, the other control characters
/// and DEL as `\u{hex}`, and every other byte as it is.
void append_quoted(std::string& out, std::string_view text, NulEscape nul);

}  // namespace vornhall
