#pragma once
// Points and colours as the arena and scenery texts write them, and how check messages
// print numbers and points.
//
// A point is the tuple `(x, y)` of two numbers (metres, x east, y north); a colour the
// tuple `(red, green, blue)`. A trailing comma inside is allowed; fewer numbers fail with
// the reader's invalid-length error, more at the missing `)`.

#include <string>

#include "engine/ron/reader.hpp"

namespace vornhall::content {

/// A point or a vector in the arena's ground plane, metres (or metres a second).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr bool operator==(Vec2 a, Vec2 b) noexcept = default;
};

[[nodiscard]] constexpr Vec2 operator+(Vec2 a, Vec2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vec2 operator-(Vec2 a, Vec2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vec2 operator*(Vec2 a, float k) noexcept { return {a.x * k, a.y * k}; }
/// Dot product, x term first.
[[nodiscard]] constexpr float dot(Vec2 a, Vec2 b) noexcept { return a.x * b.x + a.y * b.y; }
/// Length.
[[nodiscard]] float length(Vec2 a) noexcept;
/// True when both coordinates are finite.
[[nodiscard]] bool is_finite(Vec2 a) noexcept;
/// `a` divided by its length, or (0, 0) when the inverse length is not a finite positive
/// number (a zero-length or non-finite vector).
[[nodiscard]] Vec2 unit_or_zero(Vec2 a) noexcept;

/// A colour: three channels as written, no range test.
struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    friend constexpr bool operator==(Color a, Color b) noexcept = default;
};

/// Reads a point `(x, y)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Vec2& out);
/// Reads a colour `(r, g, b)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Color& out);

/// For hand-written field loops, with the reader just after a field's name: the colon,
/// one point, then one optional comma.
[[nodiscard]] ron::Result<Vec2> next_vec2_value(ron::Reader& reader);
/// The same for a colour.
[[nodiscard]] ron::Result<Color> next_color_value(ron::Reader& reader);

/// A number in check messages: the shortest form that reads back as the same f32.
[[nodiscard]] std::string fmt_number(float value);
/// A point in check messages: "[x, y]".
[[nodiscard]] std::string fmt_point(Vec2 point);

}  // namespace vornhall::content
