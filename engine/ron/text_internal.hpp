#pragma once
// Character classes and UTF-8 helpers shared by the RON reader and writer; not for use
// outside engine/ron.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vornhall::ron::detail {

[[nodiscard]] constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

[[nodiscard]] constexpr bool is_ident_start(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

[[nodiscard]] constexpr bool is_ident_char(char c) noexcept { return is_ident_start(c) || is_digit(c); }

[[nodiscard]] constexpr bool is_raw_ident_char(char c) noexcept {
    return is_ident_char(c) || c == '.' || c == '+' || c == '-';
}

[[nodiscard]] constexpr bool is_blank(char c) noexcept {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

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

/// Length of the valid UTF-8 sequence at `text[i]`, or 0 when it is not one.
[[nodiscard]] inline std::size_t utf8_sequence_length(std::string_view text, std::size_t i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

inline void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

[[nodiscard]] inline char32_t decode_utf8(std::string_view bytes) noexcept {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) {
        return lead;
    }
    char32_t code = lead & (0x7F >> bytes.size());
    for (std::size_t k = 1; k < bytes.size(); ++k) {
        code = (code << 6) | (static_cast<unsigned char>(bytes[k]) & 0x3F);
    }
    return code;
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
    if (end == pos + 1 && text[pos] == 'r' && end < size && (text[end] == '"' || text[end] == '#')) {
        return std::nullopt;
    }
    return IdentifierScan{text.substr(pos, end - pos), end, false};
}

/// The digits of a number token without `_`, in `buffer` when short enough.
[[nodiscard]] inline std::string_view strip_underscores(std::string_view text, std::array<char, 96>& buffer,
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
