#pragma once
// The value checks every content check shares: positive numbers, non-negative numbers and
// times in seconds turned into simulation ticks, and the one way content messages print
// numbers. A check gives the value that passed or a bare message naming the number
// ("-3 must be positive"); the calling check puts its own prefix in front ("radius: {}").

#include <expected>
#include <string>

#include "content/ticks.hpp"

namespace vornhall::content {

/// A check's result: the value that passed, or the message that names the offending number.
template <typename T>
using Checked = std::expected<T, std::string>;

/// `value` as content messages print it: the shortest decimal that reads back as the same
/// 32-bit float, never in exponent form ("0.05", "-3", "1e20" written out), "inf", "-inf",
/// "NaN" and "-0". (The same function the arena map checks print with.)
[[nodiscard]] std::string fmt_number(float value);

/// `value` when it is finite and above zero, else "{} must be positive".
[[nodiscard]] Checked<float> check_positive(float value);

/// `value` when it is finite and not below zero (-0 passes), else "{} must be non-negative".
[[nodiscard]] Checked<float> check_non_negative(float value);

/// `seconds` in ticks: times 30 in single precision, rounded to the nearest tick with halves
/// away from zero. Fails with "{} must be non-negative" (negative, infinite or NaN), then
/// "{} s is too long" (2^32 ticks or more); both name the seconds. Zero seconds give zero ticks.
[[nodiscard]] Checked<Ticks> seconds_to_ticks(float seconds);

/// `message` behind a field prefix: "{prefix}: {message}".
[[nodiscard]] std::string prefixed(std::string_view prefix, std::string_view message);

}  // namespace vornhall::content
