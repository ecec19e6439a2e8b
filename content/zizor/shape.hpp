#pragma once
// Shapes of the arena's ground plane as the texts write them (`Shape`), their checked
// form (`ConvexShape`), and the two questions everything asks of a checked shape: the
// signed distance from a point and the outline points.
//
// Text forms: `Polygon([(0.0, 0.0), (4.0, 0.0), (0.0, 3.0)])`,
// `Circle(center: (13.0, 6.5), radius: 0.8)`,
// `Box(center: (0.0, -23.974), half_extents: (3.2, 0.35), rotation_degrees: 45.0)`
// (`rotation_degrees` defaults to 0). Coordinates are metres, x east, y north; angles
// degrees counter-clockwise from east.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/error.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content {

namespace shape {
/// Vertices in either winding; the checks require a convex polygon.
struct Polygon {
    std::vector<Vec2> points;
    bool operator==(const Polygon&) const = default;
};
/// A disc.
struct Circle {
    /// Centre (required).
    Vec2 center;
    /// Radius in metres (required).
    float radius = 0.0f;
    bool operator==(const Circle&) const = default;
};
/// A rectangle turned about its centre.
struct Box {
    /// Centre (required).
    Vec2 center;
    /// Half the width along the box's own x axis and half its length along its y (required).
    Vec2 half_extents;
    /// Turn counter-clockwise in degrees (default 0).
    float rotation_degrees = 0.0f;
    bool operator==(const Box&) const = default;
};
}  // namespace shape

/// An area of the ground plane as written: `Polygon`, `Circle` or `Box`, in that order.
using Shape = std::variant<shape::Polygon, shape::Circle, shape::Box>;

namespace convex {
/// At least three points, counter-clockwise, every corner turning strictly left.
struct Polygon {
    std::vector<Vec2> points;
    bool operator==(const Polygon&) const = default;
};
/// A disc with a finite radius above zero.
struct Circle {
    Vec2 center;
    float radius = 0.0f;
    bool operator==(const Circle&) const = default;
};
}  // namespace convex

/// A checked shape: every coordinate finite; a `Box` has become its four-corner polygon.
using ConvexShape = std::variant<convex::Polygon, convex::Circle>;

namespace shape {
/// Reads one `Shape` value (its variant name first).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Shape& out);
}  // namespace shape

/// For hand-written field loops, just after a field's name: the colon and one `Shape`.
[[nodiscard]] ron::Result<Shape> read_shape(ron::Reader& reader);

/// Checks a shape and gives its checked form, or the invalid error with `subject`.
/// Messages: "non-finite coordinate {}", "radius {}", the polygon messages of
/// `check_convex_polygon`, "box needs positive extents and a finite rotation".
[[nodiscard]] std::expected<ConvexShape, ContentError> check_shape(const Shape& shape,
                                                                   std::string_view subject);

/// The points counter-clockwise (reversed in place when written clockwise), or one of
/// "polygon has {} vertices; need at least 3", "polygon area {} is degenerate",
/// "duplicate vertex {}", "polygon is not strictly convex at {}".
[[nodiscard]] std::expected<std::vector<Vec2>, std::string> check_convex_polygon(
    std::vector<Vec2> points);

/// The point back, or the invalid error "non-finite coordinate {}" with `subject`.
[[nodiscard]] std::expected<Vec2, ContentError> check_finite_point(Vec2 point,
                                                                   std::string_view subject);

/// Signed distance from `point` to the shape: negative inside, zero on the boundary,
/// positive outside. A polygon without points gives minus infinity. Allocates nothing.
[[nodiscard]] float shape_distance(const ConvexShape& shape, Vec2 point) noexcept;

/// A circle's eight points at 45° steps from east, counter-clockwise; a polygon's points.
[[nodiscard]] std::vector<Vec2> shape_outline(const ConvexShape& shape);

/// The `ConvexShape` of a circle.
[[nodiscard]] ConvexShape make_circle(Vec2 center, float radius);

}  // namespace vornhall::content
