#pragma once
// A two-component f32 vector for the arena's ground plane (x east, y north, metres).
// Every operation is plain f32 arithmetic in a fixed order, so results are the same on every
// build (the project compiles without contraction into fused multiply-adds).

#include <cmath>

namespace vornhall::sim {

/// A point or direction on the ground plane.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend constexpr bool operator==(Vec2 a, Vec2 b) noexcept = default;
};

[[nodiscard]] constexpr Vec2 operator+(Vec2 a, Vec2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
[[nodiscard]] constexpr Vec2 operator-(Vec2 a, Vec2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
[[nodiscard]] constexpr Vec2 operator*(Vec2 a, float k) noexcept { return {a.x * k, a.y * k}; }
[[nodiscard]] constexpr Vec2 operator/(Vec2 a, float k) noexcept { return {a.x / k, a.y / k}; }
constexpr Vec2& operator+=(Vec2& a, Vec2 b) noexcept {
    a = a + b;
    return a;
}

/// Dot product, x term first.
[[nodiscard]] constexpr float dot(Vec2 a, Vec2 b) noexcept { return a.x * b.x + a.y * b.y; }

/// Squared length.
[[nodiscard]] constexpr float length_squared(Vec2 a) noexcept { return dot(a, a); }

/// Length (square root of the squared length).
[[nodiscard]] inline float length(Vec2 a) noexcept { return std::sqrt(length_squared(a)); }

/// True when both components are finite.
[[nodiscard]] inline bool is_finite(Vec2 a) noexcept {
    return std::isfinite(a.x) && std::isfinite(a.y);
}

/// True when the vector is exactly (0, 0) (either zero sign).
[[nodiscard]] constexpr bool is_zero(Vec2 a) noexcept { return a.x == 0.0f && a.y == 0.0f; }

/// A three-component f32 point: ground x and y plus a height.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr bool operator==(Vec3 a, Vec3 b) noexcept = default;
};

}  // namespace vornhall::sim
