/*
 * Checks single numbers and converts seconds to ticks, giving back either the value or a message
 * that quotes the number. `seconds_to_ticks` sends its input through `check_non_negative` first,
 * so the arithmetic after it sees finite values only.
 */
#include "content/pack/values.hpp"

#include <cmath>

#include <fmt/format.h>

#include "content/zizor/vec2.hpp"

namespace vornhall::content {

Checked<float> check_positive(float value) {
    // Infinity is above zero, so the comparison alone would let it pass.
    if (std::isfinite(value) && value > 0.0f) {
        return value;
    }
    return std::unexpected(fmt::format("{} must be positive", fmt_number(value)));
}

Checked<float> check_non_negative(float value) {
    if (std::isfinite(value) && value >= 0.0f) {
        return value;
    }
    return std::unexpected(fmt::format("{} must be non-negative", fmt_number(value)));
}

Checked<Ticks> seconds_to_ticks(float seconds) {
    if (Checked<float> valid = check_non_negative(seconds); !valid) {
        return std::unexpected(std::move(valid.error()));
    }
    // NOTE: the product is taken in single precision, as the server does, so that both sides
    // agree on every duration's tick count.
    const float product = seconds * ticks_per_second;
    // Also catches a product that overflowed to infinity from very large but finite seconds.
    if (product >= 4294967296.0f) {
        return std::unexpected(fmt::format("{} s is too long", fmt_number(seconds)));
    }
    // 0.05 s gives 1.5 and so 2 ticks, while 0.01 s gives 0.3 and so 0 ticks.
    const float rounded = std::round(product);
    if (rounded <= 0.0f) {
        return Ticks{0};
    }
    if (rounded >= 4294967295.0f) {
        return Ticks{4294967295u};
    }
    return static_cast<Ticks>(rounded);
}

std::string prefixed(std::string_view prefix, std::string_view message) {
    return fmt::format("{}: {}", prefix, message);
}

}  // namespace vornhall::content
