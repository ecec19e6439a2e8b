#pragma once
// Internal to the scenery checks: the number tests they share and how their messages print
// points and colours. Not for use outside content/scenery.
//
// Every test is false for NaN, so a NaN fails wherever it stands.

#include <cmath>
#include <expected>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/number.hpp"

#include "content/error.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery::detail {

/// The invalid error "invalid {what}: {needs}" as an unexpected value.
[[nodiscard]] inline std::unexpected<ContentError> invalid(std::string_view what,
                                                           std::string_view needs) {
    return std::unexpected(make_invalid(what, needs));
}

/// Over 0 and finite.
[[nodiscard]] inline bool is_positive(float value) noexcept {
    return value > 0.0f && std::isfinite(value);
}

/// 0 (either sign) or more, and finite.
[[nodiscard]] inline bool is_non_negative(float value) noexcept {
    return value >= 0.0f && std::isfinite(value);
}

/// From `low` to `high`, both included.
[[nodiscard]] inline bool is_within(float value, float low, float high) noexcept {
    return value >= low && value <= high;
}

/// Every channel from `low` to `high`, both included.
[[nodiscard]] inline bool is_within(Color color, float low, float high) noexcept {
    return is_within(color.r, low, high) && is_within(color.g, low, high) &&
           is_within(color.b, low, high);
}

/// A point in a what text: "(2.0, 0.5)", each number with a decimal point.
[[nodiscard]] inline std::string fmt_decimal_point(Vec2 point) {
    return fmt::format("({}, {})", format_f32(point.x, FloatStyle::WithPoint),
                       format_f32(point.y, FloatStyle::WithPoint));
}

/// A colour in a needs text: "[1.0, 0.5, NaN]", each channel with a decimal point.
[[nodiscard]] inline std::string fmt_decimal_color(Color color) {
    return fmt::format("[{}, {}, {}]", format_f32(color.r, FloatStyle::WithPoint),
                       format_f32(color.g, FloatStyle::WithPoint),
                       format_f32(color.b, FloatStyle::WithPoint));
}

}  // namespace vornhall::content::scenery::detail
