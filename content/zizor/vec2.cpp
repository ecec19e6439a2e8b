/*
 * Holds the vector arithmetic that needs a square root or finiteness tests, the tuple readers for
 * points and colours, and the number printing for check messages. Both field helpers share one
 * template, which adds the colon and the optional comma around the matching read_value.
 */
#include "content/zizor/vec2.hpp"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/number.hpp"
#include "engine/ron/read.hpp"

namespace vornhall::content {

float length(Vec2 a) noexcept { return std::sqrt(dot(a, a)); }

bool is_finite(Vec2 a) noexcept { return std::isfinite(a.x) && std::isfinite(a.y); }

Vec2 unit_or_zero(Vec2 a) noexcept {
    // For (3, 4) the inverse is 0.2 and the result (0.6, 0.8). Length 0 gives an infinite inverse
    // and an infinite length gives 0, so both end as (0, 0), as does NaN.
    const float inverse = 1.0f / length(a);
    return std::isfinite(inverse) && inverse > 0.0f ? a * inverse : Vec2{};
}

ron::Status read_value(ron::Reader& reader, Vec2& out) {
    const auto expecting = [] { return std::string("a tuple of size 2"); };
    // Elements are stored as they are read, so a failure can leave out partly filled.
    return ron::read_fixed(reader, 2, expecting, [&](ron::Reader& r, std::size_t i) {
        return ron::read_value(r, i == 0 ? out.x : out.y);
    });
}

ron::Status read_value(ron::Reader& reader, Color& out) {
    const auto expecting = [] { return std::string("a tuple of size 3"); };
    return ron::read_fixed(reader, 3, expecting, [&](ron::Reader& r, std::size_t i) {
        return ron::read_value(r, i == 0 ? out.r : i == 1 ? out.g : out.b);
    });
}

namespace {

template <typename T>
ron::Result<T> next_field_value(ron::Reader& reader) {
    if (ron::Status s = reader.expect(':'); !s) {
        return std::unexpected(s.error());
    }
    T value{};
    // T selects the overload, Vec2 or Color.
    if (ron::Status s = read_value(reader, value); !s) {
        return std::unexpected(s.error());
    }
    // NOTE: one comma may follow the last element.
    (void)reader.consume(',');
    return value;
}

}  // namespace

ron::Result<Vec2> next_vec2_value(ron::Reader& reader) { return next_field_value<Vec2>(reader); }

ron::Result<Color> next_color_value(ron::Reader& reader) { return next_field_value<Color>(reader); }

std::string fmt_number(float value) { return format_f32(value); }

std::string fmt_point(Vec2 point) {
    return fmt::format("[{}, {}]", format_f32(point.x), format_f32(point.y));
}

}  // namespace vornhall::content
