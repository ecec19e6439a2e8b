#pragma once
// Strict decimal number reading and shortest round-trip number printing.
//
// Reading accepts exactly: an optional '+' or '-', digits with an optional '.' and
// fraction (either part may be empty but not both), an optional exponent ('e' or 'E',
// optional sign, digits), or one of the words "inf", "infinity", "nan" in any letter
// case (also signed). No white space. A literal too large for the type gives an
// infinity of its sign; one too small gives zero or the nearest subnormal.
//
// Printing never uses an exponent: 1e20 prints as "100000000000000000000".
//
// Float-to-integer conversion saturates instead of being undefined out of range: the
// value is truncated toward zero, negative values and NaN give 0, and values too large
// for the type (and +inf) give its largest value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vornhall {

/// The nearest 32-bit float to a strict decimal literal, or nothing when `text` is not one.
[[nodiscard]] std::optional<float> parse_f32(std::string_view text) noexcept;

/// The nearest 64-bit float to a strict decimal literal, or nothing when `text` is not one.
[[nodiscard]] std::optional<double> parse_f64(std::string_view text) noexcept;

/// How a whole number is printed by `format_f32` / `format_f64`.
enum class FloatStyle {
    /// Shortest form: 3.0 prints as "3".
    Shortest,
    /// Always with a decimal point: 3.0 prints as "3.0" (the record printers' form).
    WithPoint,
};

/// Shortest text that reads back to exactly `value`, in plain notation.
/// Infinities print as "inf" and "-inf", not-a-number as "NaN"; -0.0 prints as "-0" / "-0.0".
[[nodiscard]] std::string format_f32(float value, FloatStyle style = FloatStyle::Shortest);

/// Shortest text that reads back to exactly `value`, in plain notation (see `format_f32`).
[[nodiscard]] std::string format_f64(double value, FloatStyle style = FloatStyle::Shortest);

/// `value` truncated toward zero, saturating: negative and NaN give 0, 2^32 and more the
/// largest 32-bit value.
[[nodiscard]] std::uint32_t saturating_u32(float value) noexcept;

/// `value` truncated toward zero, saturating: negative and NaN give 0, 2^64 and more the
/// largest 64-bit value.
[[nodiscard]] std::uint64_t saturating_u64(float value) noexcept;

}  // namespace vornhall
