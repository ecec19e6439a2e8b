#pragma once
// A RON writer: values are written in order and the writer puts the separators,
// line ends and indentation between them, in one of two exact layouts.
//
// Compact: no blanks anywhere, no trailing commas: `(a:1,b:[1,2],c:Some((1.5,2.0)))`.
// Pretty: records, lists and maps open a line per member at one more indentation, each
// member followed by ","; the closer stands on its own line at the opener's
// indentation; empty ones are `()`, `[]`, `{}`; a field's colon is followed by one
// space; tuples stay on one line as `(a, b)`; record names are never written (struct
// variants carry their variant name).
//
// Floats are the shortest text that reads back to the same value, never with an
// exponent, with ".0" on whole values; infinities are `inf` / `-inf`, not-a-number
// `NaN` (or `-NaN` with its sign bit set). Strings are quoted with `\"`, `\'`, `\\`,
// `\t`, `\n`, `\r`, `\0` and `\u{..}` for characters that are not printable.
//
// Sections: Options, Writer, value writers (`write_value` overloads).

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace vornhall::ron {

// --- Options ---

/// The layout a writer produces.
struct WriterOptions {
    /// Pretty layout with line ends and indentation; compact when false (default false).
    bool pretty = false;
    /// Line end of the pretty layout (default "\n"; the settings file uses "\r\n").
    std::string newline = "\n";
    /// One level of indentation of the pretty layout (default four spaces).
    std::string indent = "    ";
};

// --- Writer ---

/// Builds one RON text. Containers are opened and closed in nested order; inside a
/// record `field` comes before each value, inside lists, tuples and maps the values are
/// written one after another (a map alternates key and value).
class Writer {
public:
    /// A writer producing the layout of `options`.
    explicit Writer(WriterOptions options = {});

    // --- Scalars ---

    /// `true` or `false`.
    void write_bool(bool value);
    /// Decimal digits.
    void write_unsigned(std::uint64_t value);
    /// Decimal digits with a leading "-" when negative.
    void write_signed(std::int64_t value);
    /// Shortest round-trip text of a 32-bit float (see the header comment).
    void write_f32(float value);
    /// Shortest round-trip text of a 64-bit float.
    void write_f64(double value);
    /// A quoted, escaped string; `text` must be UTF-8.
    void write_string(std::string_view text);
    /// A quoted, escaped character.
    void write_char(char32_t value);
    /// A bare name: a unit variant or unit struct (`r#` added when the name needs it).
    void write_identifier(std::string_view name);
    /// `()`.
    void write_unit();
    /// `None`.
    void write_none();

    // --- Containers ---

    /// `Some(`; the one inner value follows, then `end_some`.
    void begin_some();
    /// `)` closing `begin_some`.
    void end_some();
    /// `(` of a record, or `name(` of a struct variant when `variant` is given.
    void begin_record(std::string_view variant = {});
    /// The name and colon of the record's next field; its value follows.
    void field(std::string_view name);
    /// `)` closing `begin_record`.
    void end_record();
    /// `[`.
    void begin_list();
    /// `]`.
    void end_list();
    /// `(` of a tuple, or `name(` of a tuple variant when `variant` is given.
    void begin_tuple(std::string_view variant = {});
    /// `)` closing `begin_tuple`.
    void end_tuple();
    /// `{`; keys and values follow alternately.
    void begin_map();
    /// `}`.
    void end_map();

    // --- Output ---

    /// The text written so far.
    [[nodiscard]] const std::string& text() const noexcept { return out_; }
    /// Moves the text out; the writer is left empty.
    [[nodiscard]] std::string take() noexcept;

private:
    enum class Frame : std::uint8_t { Record, List, Tuple, Map, Some };
    struct Open {
        Frame frame;
        std::uint32_t count = 0;
    };

    void before_value();
    void open(Frame frame, char bracket);
    void close(char bracket);
    void line_break(std::size_t level);

    WriterOptions options_;
    std::string out_;
    std::vector<Open> open_;
    std::size_t level_ = 0;
};

// --- Value writers ---

/// Writes a flag.
inline void write_value(Writer& writer, bool value) { writer.write_bool(value); }
/// Writes an unsigned integer.
inline void write_value(Writer& writer, std::uint8_t value) { writer.write_unsigned(value); }
/// Writes an unsigned integer.
inline void write_value(Writer& writer, std::uint16_t value) { writer.write_unsigned(value); }
/// Writes an unsigned integer.
inline void write_value(Writer& writer, std::uint32_t value) { writer.write_unsigned(value); }
/// Writes an unsigned integer.
inline void write_value(Writer& writer, std::uint64_t value) { writer.write_unsigned(value); }
/// Writes a signed integer.
inline void write_value(Writer& writer, std::int8_t value) { writer.write_signed(value); }
/// Writes a signed integer.
inline void write_value(Writer& writer, std::int16_t value) { writer.write_signed(value); }
/// Writes a signed integer.
inline void write_value(Writer& writer, std::int32_t value) { writer.write_signed(value); }
/// Writes a signed integer.
inline void write_value(Writer& writer, std::int64_t value) { writer.write_signed(value); }
/// Writes a 32-bit float.
inline void write_value(Writer& writer, float value) { writer.write_f32(value); }
/// Writes a 64-bit float.
inline void write_value(Writer& writer, double value) { writer.write_f64(value); }
/// Writes a string.
inline void write_value(Writer& writer, const std::string& value) { writer.write_string(value); }
/// Writes a character.
inline void write_value(Writer& writer, char32_t value) { writer.write_char(value); }

template <typename T>
void write_value(Writer& writer, const std::optional<T>& value);
template <typename T, typename A>
void write_value(Writer& writer, const std::vector<T, A>& value);
template <typename T, std::size_t N>
void write_value(Writer& writer, const std::array<T, N>& value);
template <typename A, typename B>
void write_value(Writer& writer, const std::pair<A, B>& value);
template <typename... T>
void write_value(Writer& writer, const std::tuple<T...>& value);
template <typename K, typename V, typename C, typename A>
void write_value(Writer& writer, const std::map<K, V, C, A>& value);

/// `None` or `Some(value)`.
template <typename T>
void write_value(Writer& writer, const std::optional<T>& value) {
    if (!value) {
        writer.write_none();
        return;
    }
    writer.begin_some();
    write_value(writer, *value);
    writer.end_some();
}

/// `[a, b]`.
template <typename T, typename A>
void write_value(Writer& writer, const std::vector<T, A>& value) {
    writer.begin_list();
    for (const T& element : value) {
        write_value(writer, element);
    }
    writer.end_list();
}

/// `(a, b, c)`.
template <typename T, std::size_t N>
void write_value(Writer& writer, const std::array<T, N>& value) {
    writer.begin_tuple();
    for (const T& element : value) {
        write_value(writer, element);
    }
    writer.end_tuple();
}

/// `(a, b)`.
template <typename A, typename B>
void write_value(Writer& writer, const std::pair<A, B>& value) {
    writer.begin_tuple();
    write_value(writer, value.first);
    write_value(writer, value.second);
    writer.end_tuple();
}

/// `(a, b, ...)`.
template <typename... T>
void write_value(Writer& writer, const std::tuple<T...>& value) {
    writer.begin_tuple();
    std::apply([&](const T&... element) { (write_value(writer, element), ...); }, value);
    writer.end_tuple();
}

/// `{key: value}` in key order.
template <typename K, typename V, typename C, typename A>
void write_value(Writer& writer, const std::map<K, V, C, A>& value) {
    writer.begin_map();
    for (const auto& [key, element] : value) {
        write_value(writer, key);
        write_value(writer, element);
    }
    writer.end_map();
}

/// The text of one value in the layout of `options`.
template <typename T>
[[nodiscard]] std::string write_document(const T& value, WriterOptions options = {}) {
    Writer writer(std::move(options));
    write_value(writer, value);
    return writer.take();
}

}  // namespace vornhall::ron
