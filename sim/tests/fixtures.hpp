#pragma once
// Small map builders for the geometry and movement tests.

#include <optional>
#include <vector>

#include "sim/geometry.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::sim::test {

/// A counter-clockwise axis-aligned box polygon.
inline Shape box(float min_x, float min_y, float max_x, float max_y) {
    return PolygonShape{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}};
}

/// A circle outline.
inline Shape circle(float x, float y, float radius) { return CircleShape{{x, y}, radius}; }

/// An obstacle from the ground up without top.
inline Obstacle pillar(Shape shape, bool blocks_sight = true) {
    return Obstacle{std::move(shape), blocks_sight, 0.0f, std::nullopt};
}

/// A flat solid floor.
inline Floor flat_floor(Shape shape, float height) {
    return Floor{std::move(shape), FlatHeight{height}, SolidUnderside{}, std::nullopt};
}

/// A big open arena: a 100 m circle.
inline ZizorMap open_map() {
    ZizorMap map;
    map.area = circle(0.0f, 0.0f, 100.0f);
    return map;
}

}  // namespace vornhall::sim::test
