#pragma once
// A streaming RON reader: a cursor over the text from which record readers pull tokens
// one at a time, so nothing but the values asked for is built and every error carries
// the exact line and column where it was found.
//
// Sections: Options, Reader (position and errors, blanks and punctuation, identifiers,
// scalars, nesting, skipping).
//
// Every token reader first skips blanks: white space, `//` comments to the end of the
// line and `/* */` comments, which may nest. Nesting is counted per opened `(`, `[`,
// `{` and `Some(`; a text deeper than the limit is refused, so no input can recurse
// without bound.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ron/error.hpp"

namespace vornhall::ron {

// --- Options ---

/// RON extensions, switched on by the reader's options or by a text's
/// `#![enable(...)]` attribute line at its head.
struct Extensions {
    /// A bare value stands for `Some(value)` where an optional value is read (default off).
    bool implicit_some = false;
    /// Recorded for readers that support it; the shared readers ignore it (default off).
    bool unwrap_newtypes = false;
    /// Recorded for readers that support it; the shared readers ignore it (default off).
    bool unwrap_variant_newtypes = false;
};

/// How a reader is set up.
struct ReaderOptions {
    /// Deepest nesting of parentheses, brackets, braces and `Some(` (default 128).
    std::uint32_t max_depth = 128;
    /// Extensions in force before the text's own attribute line (default none).
    Extensions extensions{};
};

// --- Reader ---

/// A cursor over one RON text. The text must outlive the reader.
class Reader {
public:
    /// A reader at the start of `text`.
    explicit Reader(std::string_view text, ReaderOptions options = {}) noexcept;

    // --- Position and errors ---

    /// Byte offset of the cursor in the text.
    [[nodiscard]] std::size_t offset() const noexcept { return pos_; }
    /// The whole text.
    [[nodiscard]] std::string_view text() const noexcept { return text_; }
    /// The extensions in force.
    [[nodiscard]] const Extensions& extensions() const noexcept { return extensions_; }
    /// An error at byte `offset` of the text.
    [[nodiscard]] Error error_at(std::size_t offset, std::string message) const;
    /// An error at the next token (blanks skipped), ready to return from a reader.
    [[nodiscard]] std::unexpected<Error> fail(std::string message);
    /// An error at byte `offset`, ready to return from a reader.
    [[nodiscard]] std::unexpected<Error> fail_at(std::size_t offset, std::string message) const;
    /// "{message}, found {next token}" at the next token: the error of a token that is not
    /// there ("Expected colon, found `1.0`").
    [[nodiscard]] std::unexpected<Error> fail_found(std::string_view message);
    /// "expected {what}, found {next token}" at the next token.
    [[nodiscard]] std::unexpected<Error> fail_expected(std::string_view what);
    /// The error where a group closed by `close` holds neither `,` nor `close` after an
    /// element: "Expected closing `)`" (or its bracket) before another closing bracket or at
    /// the end of the text, else "Expected comma", then what was found.
    [[nodiscard]] std::unexpected<Error> fail_between(char close);
    /// A short description of the next token for error texts ("`foo`", "`)`", "end of text").
    [[nodiscard]] std::string describe_next();

    // --- Blanks, text head and end, punctuation ---

    /// Skips white space and comments.
    void skip_blanks() noexcept;
    /// Reads `#![enable(...)]` attribute lines at the head of the text and switches their
    /// extensions on; an unknown extension name is an error.
    [[nodiscard]] Status read_attributes();
    /// True when only blanks remain.
    [[nodiscard]] bool at_end() noexcept;
    /// Refuses anything but blanks after the top value.
    [[nodiscard]] Status expect_end();
    /// The next non-blank byte without consuming it, or '\0' at the end of the text.
    [[nodiscard]] char peek() noexcept;
    /// Consumes `c` if it is the next non-blank byte.
    [[nodiscard]] bool consume(char c) noexcept;
    /// Consumes `c` or fails with the text that wants it (`wanted_text`), then ", found ...".
    [[nodiscard]] Status expect(char c);
    /// What a missing `c` is called in errors: "Expected colon", "Expected comma", "Expected
    /// opening `(`", "Expected closing `)`" and so for the other brackets; "expected `c`" for
    /// any other character.
    [[nodiscard]] static std::string wanted_text(char c);

    // --- Identifiers ---

    /// True when an identifier (or raw identifier `r#name`) stands next.
    [[nodiscard]] bool next_is_identifier() noexcept;
    /// The next identifier without consuming it (raw identifiers without their `r#`).
    [[nodiscard]] std::optional<std::string_view> peek_identifier() noexcept;
    /// Consumes the next identifier, or fails with "expected an identifier".
    [[nodiscard]] Result<std::string_view> read_identifier();
    /// True when an identifier followed by `:` stands next (a field name); consumes nothing.
    [[nodiscard]] bool next_is_field_name() noexcept;
    /// Consumes the identifier `word` if it stands next as a whole word.
    [[nodiscard]] bool consume_word(std::string_view word) noexcept;

    // --- Scalars ---

    /// `true` or `false`.
    [[nodiscard]] Result<bool> read_bool();
    /// A string in double quotes with escapes, or a raw string `r"..."` / `r#"..."#`.
    [[nodiscard]] Result<std::string> read_string();
    /// Like `read_string`, appending the text to `out` (which is cleared first).
    [[nodiscard]] Status read_string_into(std::string& out);
    /// A character literal such as `'a'` or `'\n'`.
    [[nodiscard]] Result<char32_t> read_char();
    /// An integer literal (decimal, `0x`, `0o`, `0b`, `_` between digits) in [0, max];
    /// `type_name` ("u8") names the type in errors. No number: "Expected integer"; one outside
    /// the range: "Integer is out of bounds"; a fraction or exponent is refused.
    [[nodiscard]] Result<std::uint64_t> read_unsigned(std::uint64_t max,
                                                      std::string_view type_name);
    /// An integer literal in [min, max]; `type_name` ("i32") names the type in errors.
    [[nodiscard]] Result<std::int64_t> read_signed(std::int64_t min, std::int64_t max,
                                                   std::string_view type_name);
    /// A float literal (an integer literal in decimal included, `inf`, `-inf`, `NaN`),
    /// rounded to the nearest 32-bit float.
    [[nodiscard]] Result<float> read_f32();
    /// A float literal, rounded to the nearest 64-bit float.
    [[nodiscard]] Result<double> read_f64();

    // --- Nesting ---

    /// Takes one nesting level, failing at the next token when the limit is reached.
    [[nodiscard]] Status enter();
    /// Gives back the level taken by `enter`.
    void leave() noexcept;
    /// Levels in use.
    [[nodiscard]] std::uint32_t depth() const noexcept { return depth_; }

    // --- Skipping ---

    /// Reads and drops one value of any form, held to the same grammar as reading it into
    /// a `Value` tree: `(a: 1, 2)`, `Some()` or `Some(1, 2)` are refused like any malformed
    /// value.
    [[nodiscard]] Status skip_value();

    /// The scanned form of a number literal (used by the value tree).
    struct NumberToken {
        std::size_t start = 0;
        std::string_view text;     // the whole literal, sign included
        std::string_view digits;   // digits after sign and base prefix (with `_`)
        bool negative = false;
        bool is_float = false;     // has a fraction, an exponent, or is `inf` / `NaN`
        unsigned base = 10;
    };
    /// Consumes a number literal and classifies it, or fails with `wanted` and what was found
    /// ("expected a number, found `x`").
    [[nodiscard]] Result<NumberToken> read_number_token(
        std::string_view wanted = "expected a number");
    /// The magnitude of an integer token, failing when it exceeds `max` or the digits
    /// are malformed.
    [[nodiscard]] Result<std::uint64_t> integer_magnitude(const NumberToken& token,
                                                          std::string_view type_name) const;
    /// The value of a float-capable token as a 64-bit float (hex integers refused).
    [[nodiscard]] Result<double> float_value(const NumberToken& token) const;

private:
    [[nodiscard]] Status read_escape(std::string& out, bool in_char);

    std::string_view text_;
    std::size_t pos_ = 0;
    std::uint32_t depth_ = 0;
    std::uint32_t max_depth_ = 128;
    Extensions extensions_{};
    // NOTE: an unterminated block comment leaves the cursor at the end of the text; its
    // start is kept so that the next "expected ..." error can name the real cause.
    std::optional<std::size_t> open_comment_;
};

}  // namespace vornhall::ron
