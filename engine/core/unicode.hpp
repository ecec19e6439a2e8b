#pragma once
// UTF-8 text helpers: validation, code-point decoding and iteration, Unicode White_Space
// tests and trimming, full case mapping, ASCII case-blind comparison and counting of scalar
// values.
//
// Ill-formed UTF-8 never stops the helpers: each maximal ill-formed subpart (the longest
// start of a well-formed sequence, or one stray byte) decodes as one invalid step standing
// for U+FFFD, the way the Unicode Standard recommends replacing it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vornhall {

/// The code point that stands for an ill-formed sequence.
inline constexpr char32_t replacement_character = U'\uFFFD';

/// One decoding step: a code point, or an ill-formed subpart, at `offset` in the text.
struct Utf8Step {
    /// The decoded scalar value, or `replacement_character` when `is_valid` is false.
    char32_t code_point = replacement_character;
    /// Byte offset of the step in the text.
    std::size_t offset = 0;
    /// Number of bytes the step covers (1 to 4; never 0).
    std::size_t length = 1;
    /// False for an ill-formed subpart.
    bool is_valid = false;
};

/// Decodes the step at `offset`; `offset` must be below `text.size()`.
[[nodiscard]] Utf8Step decode_utf8(std::string_view text, std::size_t offset) noexcept;

/// Forward iterator over the decoding steps of a text (see `code_points`).
class Utf8Iterator {
public:
    using value_type = Utf8Step;
    using difference_type = std::ptrdiff_t;

    Utf8Iterator() = default;
    Utf8Iterator(std::string_view text, std::size_t offset) noexcept;

    [[nodiscard]] const Utf8Step& operator*() const noexcept { return step_; }
    [[nodiscard]] const Utf8Step* operator->() const noexcept { return &step_; }
    Utf8Iterator& operator++() noexcept;
    Utf8Iterator operator++(int) noexcept;
    [[nodiscard]] bool operator==(const Utf8Iterator& other) const noexcept {
        return step_.offset == other.step_.offset;
    }

private:
    std::string_view text_;
    Utf8Step step_;
};

/// The decoding steps of a text, for range-for: `for (const Utf8Step& s : code_points(t))`.
struct Utf8Range {
    /// The text being walked; it must outlive the range.
    std::string_view text;

    [[nodiscard]] Utf8Iterator begin() const noexcept { return {text, 0}; }
    [[nodiscard]] Utf8Iterator end() const noexcept { return {text, text.size()}; }
};

/// Walks a text code point by code point.
[[nodiscard]] inline Utf8Range code_points(std::string_view text) noexcept {
    return Utf8Range{text};
}

/// True when the whole text is well-formed UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view text) noexcept;

/// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
/// U+10FFFF), for texts read out of binary data.
[[nodiscard]] bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept;

/// Byte offset of the first ill-formed sequence, or nothing for well-formed UTF-8.
[[nodiscard]] std::optional<std::size_t> find_invalid_utf8(std::string_view text) noexcept;

/// The text with each ill-formed subpart replaced by U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view text);

/// Appends the UTF-8 form of a scalar value; surrogates and values past U+10FFFF append U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

/// Number of decoding steps: scalar values, each ill-formed subpart counting as one.
[[nodiscard]] std::size_t count_scalar_values(std::string_view text) noexcept;

/// The text cut to at most `max_steps` decoding steps, for a place that shows only so much:
/// unchanged when it fits, else its first `max_steps - 1` steps without trailing White_Space,
/// then "…" (U+2026). Never cuts inside a code point; reads no further than it keeps.
/// A `max_steps` of 0 gives an empty text.
[[nodiscard]] std::string cut_with_ellipsis(std::string_view text, std::size_t max_steps);

/// The text as it may be shown on screen when it came from outside: every control character,
/// bidirectional formatting character (`is_bidi_control`) and line or paragraph separator
/// (U+2028, U+2029) replaced by `placeholder`, and each ill-formed part by U+FFFD.
[[nodiscard]] std::string replace_unshowable(std::string_view text,
                                             std::string_view placeholder = "\uFFFD");

/// Whether a code point is a control character: C0 (U+0000 to U+001F), DEL (U+007F) or C1
/// (U+0080 to U+009F).
[[nodiscard]] constexpr bool is_control_character(char32_t code_point) noexcept {
    return code_point <= 0x1F || (code_point >= 0x7F && code_point <= 0x9F);
}

/// Whether a code point is one of Unicode's bidirectional formatting characters (the marks
/// U+200E, U+200F and U+061C, the embeddings and overrides U+202A to U+202E, the isolates
/// U+2066 to U+2069): invisible, they reorder the text around them, so a name holding one
/// can make a line read other than it is.
[[nodiscard]] constexpr bool is_bidi_control(char32_t code_point) noexcept {
    return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

/// True for code points with the Unicode White_Space property (U+0009..U+000D, U+0020,
/// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
[[nodiscard]] bool is_white_space(char32_t code_point) noexcept;

/// The text without leading and trailing White_Space code points.
[[nodiscard]] std::string_view trim_white_space(std::string_view text) noexcept;

/// The text without leading White_Space code points.
[[nodiscard]] std::string_view trim_white_space_start(std::string_view text) noexcept;

/// The text without trailing White_Space code points.
[[nodiscard]] std::string_view trim_white_space_end(std::string_view text) noexcept;

/// True when the text is empty or holds only White_Space code points.
[[nodiscard]] bool is_blank(std::string_view text) noexcept;

/// Full Unicode upper-case mapping in the root locale ("ß" gives "SS", "i" gives "I" with no
/// Turkish dotted capital). Ill-formed subparts become U+FFFD first.
[[nodiscard]] std::string to_upper(std::string_view text);

/// Full Unicode lower-case mapping in the root locale (final sigma included).
/// Ill-formed subparts become U+FFFD first.
[[nodiscard]] std::string to_lower(std::string_view text);

/// True when the texts have the same length in bytes and every byte is equal once the
/// letters A to Z are mapped to a to z; no other letter is folded ("Ã" stays apart
/// from "Ã©"). Player names compare this way.
[[nodiscard]] bool equals_ascii_case_blind(std::string_view a, std::string_view b) noexcept;

}  // namespace vornhall
