/*
 * Reads strict decimal text into floats, prints floats back without an exponent, and converts them
 * to integers with clamping. Both parsers run one template, which peels off the sign, handles the
 * special words, checks the grammar and only then hands the digits to `std::from_chars`. When that
 * reports a value out of range, a second look at the literal decides between infinity and zero.
 * Printing takes the shortest digits from `std::to_chars` and moves the decimal point itself.
 * Nothing here keeps state between calls.
 */
#include "engine/core/number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vornhall {
namespace {

// Unlike `std::isdigit`, this ignores the locale and is defined for negative `char` values.
bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Only `text` is folded, and only A to Z, so `word` must be given in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view word) noexcept {
    if (text.size() != word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

// True when `body` (no sign) is digits[.digits][e[sign]digits] with at least one digit
// in the mantissa.
bool is_decimal_literal(std::string_view body) noexcept {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < body.size() && is_digit(body[i])) {
        ++i;
        ++mantissa_digits;
    }
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) {
            ++i;
            ++mantissa_digits;
        }
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "." and "e5" fail
    // here.
    if (mantissa_digits == 0) {
        return false;
    }
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            ++i;
        }
        std::size_t exponent_digits = 0;
        while (i < body.size() && is_digit(body[i])) {
            ++i;
            ++exponent_digits;
        }
        // "1e" and "1e+" end up here: an exponent mark needs at least one digit after it.
        if (exponent_digits == 0) {
            return false;
        }
    }
    // Anything left over, such as the second point in "1.2.3" or a trailing space, makes the whole
    // text invalid.
    return i == body.size();
}

// For a literal whose value is out of every floating type's range: true when it is
// too large (rather than too small). The first significant digit's decimal position
// plus the exponent decides.
bool is_overflow(std::string_view body) noexcept {
    long long position = 0;  // power of ten of the first significant digit
    bool found = false;
    bool after_point = false;
    long long digits_before_point = 0;
    long long zeros_after_point = 0;
    std::size_t i = 0;
    for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
        char c = body[i];
        if (c == '.') {
            after_point = true;
            continue;
        }
        // For "0.001" two zeros have been counted when the 1 arrives, so the position is -3,
        // matching 1e-3.
        if (!found && c != '0') {
            found = true;
            position = after_point ? -(zeros_after_point + 1) : 0;
        }
        if (!after_point) {
            if (found) {
                ++digits_before_point;
            }
        } else if (!found) {
            ++zeros_after_point;
        }
    }
    if (!found) {
        return false;  // zero is never out of range; treat as underflow
    }
    // With a non-zero integer part its length gives the position: "123.4" has three digits before
    // the point, so 2. Leading zeros were not counted.
    if (digits_before_point > 0) {
        position = digits_before_point - 1;
    }
    long long exponent = 0;
    if (i < body.size()) {
        ++i;
        bool negative = false;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) {
            negative = body[i] == '-';
            ++i;
        }
        for (; i < body.size(); ++i) {
            // NOTE: saturate; only the sign of position + exponent matters here.
            if (exponent < 1'000'000'000LL) {
                exponent = exponent * 10 + (body[i] - '0');
            }
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // "0.001e400" gives -3 + 400 = 397, too large; "1e-400" gives -400, too small. The sign is
    // enough because the caller asks only about literals already found out of range.
    return position + exponent > 0;
}

// The sign is removed first because `std::from_chars` takes no '+'. It is applied again at the end
// by multiplication, which also turns "-0" into -0.0.
template <typename Float>
std::optional<Float> parse_float(std::string_view text) noexcept {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const Float sign = negative ? Float(-1) : Float(1);
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return sign * std::numeric_limits<Float>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        // Copies the sign bit explicitly, since multiplying a NaN by -1 need not change its sign.
        return std::copysign(std::numeric_limits<Float>::quiet_NaN(), sign);
    }
    // `std::from_chars` alone would be too lenient: it stops quietly at the first character it
    // can't use, and it takes a '-' of its own, so "+-1" would pass once the '+' is gone.
    if (!is_decimal_literal(body)) {
        return std::nullopt;
    }
    Float value{};
    std::from_chars_result result = std::from_chars(body.data(), body.data() + body.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // A literal outside float's range may still fit a double: 1e-50 does, and narrows to 0.
        // For a double the second read fails the same way, and `is_overflow` picks the result, so
        // 1e400 becomes infinity.
        double wide{};
        std::from_chars_result wide_result =
            std::from_chars(body.data(), body.data() + body.size(), wide);
        if (wide_result.ec == std::errc{}) {
            value = static_cast<Float>(wide);
        } else {
            value = is_overflow(body) ? std::numeric_limits<Float>::infinity() : Float(0);
        }
    } else if (result.ec != std::errc{} || result.ptr != body.data() + body.size()) {
        return std::nullopt;
    }
    return sign * value;
}

template <typename Float>
std::string format_float(Float value, FloatStyle style) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // NOTE: the shortest digits come from scientific form and are then written out in
    // full, padded with zeros: 1e20f prints as "100000000000000000000", not as the exact
    // binary value "100000002004087734272".
    std::array<char, 64> buffer{};
    // The longest shortest-form double takes 24 characters, so the buffer can't run out and the
    // error code needs no check.
    std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                std::chars_format::scientific);
    std::string_view scientific(buffer.data(), result.ptr);
    std::size_t e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    int exponent = 0;
    // Steps over a '+' in the exponent, which `std::from_chars` would refuse; a '-' is read as
    // part of the number.
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);
    std::string text;
    if (mantissa.front() == '-') {
        text += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    // The value is 0.digits * 10^(exponent + 1).
    const int point = exponent + 1;
    // 0.00123 has digits "123" and exponent -3, so point is -2 and two zeros go between "0." and
    // the digits.
    if (point <= 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-point), '0');
        text += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        text += digits;
        text.append(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        text += digits.substr(0, static_cast<std::size_t>(point));
        text += '.';
        text += digits.substr(static_cast<std::size_t>(point));
    }
    // Only whole numbers get here without a point, since the other two branches wrote one.
    if (style == FloatStyle::WithPoint && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace

std::optional<float> parse_f32(std::string_view text) noexcept {
    return parse_float<float>(text);
}

std::optional<double> parse_f64(std::string_view text) noexcept {
    return parse_float<double>(text);
}

std::string format_f32(float value, FloatStyle style) {
    return format_float(value, style);
}

std::string format_f64(double value, FloatStyle style) {
    return format_float(value, style);
}

std::uint32_t saturating_u32(float value) noexcept {
    // NOTE: `!(value > 0)` also catches NaN; 2^32 is the first float past the range.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 4294967296.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    // The value is now above 0 and below 2^32, the range in which this cast is defined; 0.9
    // becomes 0.
    return static_cast<std::uint32_t>(value);
}

std::uint64_t saturating_u64(float value) noexcept {
    if (!(value > 0.0f)) {
        return 0;
    }
    // The bound is 2^64 because the largest 64-bit integer has no exact float and would round up
    // to it. The float just below 2^64 still fits the cast.
    if (value >= 18446744073709551616.0f) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(value);
}

}  // namespace vornhall
