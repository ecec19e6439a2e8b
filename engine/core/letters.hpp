#pragma once
// Letters and numbers of every script, by the Unicode properties, for texts that must tell a
// word from punctuation (a chat command's word).

namespace vornhall {

/// Whether a code point is a letter or a number: Unicode's Alphabetic property, or a general
/// category of numbers (Nd, Nl, No). Values past U+10FFFF are neither.
[[nodiscard]] bool is_alphanumeric(char32_t code_point) noexcept;

}  // namespace vornhall
