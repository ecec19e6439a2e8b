#pragma once
// Character classes and UTF-8 helpers shared by the RON reader and writer; not for use
// outside engine/ron.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hex.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ron/error.hpp"

namespace vornhall::ron {
class Reader;
}  // namespace vornhall::ron

namespace vornhall::ron::detail {

/// Reads and drops one value, held to the value tree's grammar (defined beside it).
[[nodiscard]] Status skip_checked_value(Reader& reader);

[[nodiscard]] constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool is_ident_start(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

[[nodiscard]] constexpr bool is_ident_char(char c) noexcept {
    return is_ident_start(c) || is_digit(c);
}

[[nodiscard]] constexpr bool is_raw_ident_char(char c) noexcept {
    return is_ident_char(c) || c == '.' || c == '+' || c == '-';
}

[[nodiscard]] constexpr bool is_blank(char c) noexcept {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

/// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one.
[[nodiscard]] inline std::size_t utf8_sequence_length(std::string_view text,
                                                      std::size_t i) noexcept {
    const Utf8Step step = vornhall::decode_utf8(text, i);
    return step.is_valid ? step.length : 0;
}

using vornhall::append_utf8;

/// The code point of one whole, valid UTF-8 sequence.
[[nodiscard]] inline char32_t decode_utf8(std::string_view bytes) noexcept {
    return vornhall::decode_utf8(bytes, 0).code_point;
}

struct IdentifierScan {
    std::string_view name;
    std::size_t end = 0;
    bool raw = false;
};

/// The identifier at `pos`: a plain one, or `r#` and raw identifier characters.
[[nodiscard]] inline std::optional<IdentifierScan> scan_identifier(std::string_view text,
                                                           std::size_t pos) noexcept {
    const std::size_t size = text.size();
    if (pos >= size) {
        return std::nullopt;
    }
    if (text[pos] == 'r' && pos + 2 < size && text[pos + 1] == '#' &&
        is_raw_ident_char(text[pos + 2])) {
        std::size_t end = pos + 2;
        while (end < size && is_raw_ident_char(text[end])) {
            ++end;
        }
        return IdentifierScan{text.substr(pos + 2, end - pos - 2), end, true};
    }
    if (!is_ident_start(text[pos])) {
        return std::nullopt;
    }
    std::size_t end = pos + 1;
    while (end < size && is_ident_char(text[end])) {
        ++end;
    }
    // NOTE: `r"..."` and `r#"..."#` are raw strings, not the identifier `r`.
    if (end == pos + 1 && text[pos] == 'r' && end < size &&
        (text[end] == '"' || text[end] == '#')) {
        return std::nullopt;
    }
    return IdentifierScan{text.substr(pos, end - pos), end, false};
}

/// The digits of a number token without `_`, in `buffer` when short enough.
[[nodiscard]] inline std::string_view strip_underscores(std::string_view text,
                                                        std::array<char, 96>& buffer,
                                                        std::string& spill) {
    if (text.find('_') == std::string_view::npos) {
        return text;
    }
    std::size_t n = 0;
    if (text.size() <= buffer.size()) {
        for (char c : text) {
            if (c != '_') {
                buffer[n++] = c;
            }
        }
        return std::string_view(buffer.data(), n);
    }
    spill.clear();
    for (char c : text) {
        if (c != '_') {
            spill += c;
        }
    }
    return spill;
}

}  // namespace vornhall::ron::detail
