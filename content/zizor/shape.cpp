/*
 * Turns shape text into the convex shapes that the geometry queries measure against. Reading only
 * yields a raw `Shape`; `check_shape` then refuses bad numbers and produces a circle or a
 * counterclockwise polygon, boxes included. `shape_distance` depends on that winding and on there
 * being no repeated corners, so a polygon has to pass the checks before it is measured.
 */
#include "content/zizor/shape.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/ron/enum.hpp"

namespace vornhall::content {

namespace shape {
namespace {

constexpr ron::Field<Circle> circle_fields[] = {
    ron::required<&Circle::center>("center"),
    ron::required<&Circle::radius>("radius"),
};
constexpr ron::RecordDesc<Circle> circle_desc{"Circle", circle_fields};

// The rotation is the one field with a default, so an unrotated box can leave it out.
constexpr ron::Field<Box> box_fields[] = {
    ron::required<&Box::center>("center"),
    ron::required<&Box::half_extents>("half_extents"),
    ron::with_default<&Box::rotation_degrees>("rotation_degrees"),
};
constexpr ron::RecordDesc<Box> box_desc{"Box", box_fields};

// `Polygon` maps straight to its list of points, while the other two go through their own field
// tables.
constexpr ron::VariantCase<Shape> shape_cases[] = {
    ron::value_case<&Polygon::points>("Polygon"),
    ron::struct_case<circle_desc>("Circle"),
    ron::struct_case<box_desc>("Box"),
};
constexpr ron::EnumDesc<Shape> shape_desc{"Shape", shape_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, Shape& out) {
    return ron::read_enum(reader, shape_desc, out);
}

}  // namespace shape

// Takes the colon itself, so the reader must stand just before it, after the field's name. The
// result has had no geometric checks yet.
ron::Result<Shape> read_shape(ron::Reader& reader) {
    if (ron::Status s = reader.expect(':'); !s) {
        return std::unexpected(s.error());
    }
    Shape out;
    if (ron::Status s = shape::read_value(reader, out); !s) {
        return std::unexpected(s.error());
    }
    return out;
}

namespace {

constexpr float degrees_to_radians = 0.017453292f;

std::expected<ConvexShape, ContentError> check_polygon(const shape::Polygon& polygon,
                                                       std::string_view subject) {
    // Must come before the convexity check, whose comparisons are all false for not-a-number
    // values and would let such points through.
    for (const Vec2 point : polygon.points) {
        if (auto finite = check_finite_point(point, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
    }
    auto points = check_convex_polygon(polygon.points);
    if (!points) {
        return std::unexpected(make_invalid(subject, points.error()));
    }
    return convex::Polygon{std::move(*points)};
}

std::expected<ConvexShape, ContentError> check_circle(const shape::Circle& circle,
                                                      std::string_view subject) {
    // The negated comparison refuses not-a-number along with zero and negative radii; infinity
    // needs the second test.
    if (!(circle.radius > 0.0f) || !std::isfinite(circle.radius)) {
        return std::unexpected(
            make_invalid(subject, fmt::format("radius {}", fmt_number(circle.radius))));
    }
    if (auto finite = check_finite_point(circle.center, subject); !finite) {
        return std::unexpected(std::move(finite.error()));
    }
    return convex::Circle{circle.center, circle.radius};
}

std::expected<ConvexShape, ContentError> check_box(const shape::Box& box,
                                                   std::string_view subject) {
    for (const Vec2 point : {box.center, box.half_extents}) {
        if (auto finite = check_finite_point(point, subject); !finite) {
            return std::unexpected(std::move(finite.error()));
        }
    }
    const Vec2 h = box.half_extents;
    if (!std::isfinite(box.rotation_degrees) || !(h.x > 0.0f) || !(h.y > 0.0f)) {
        return std::unexpected(
            make_invalid(subject, "box needs positive extents and a finite rotation"));
    }
    // The corners below are listed counterclockwise and a rotation keeps that order, so the box
    // needs no pass through `check_convex_polygon`. With half extents (2, 1) and 90 degrees, the
    // corner (2, 1) lands at about (-1, 2) from the centre.
    const float a = box.rotation_degrees * degrees_to_radians;
    const float c = std::cos(a);
    const float s = std::sin(a);
    const Vec2 corners[] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    convex::Polygon out;
    out.points.reserve(4);
    for (const Vec2 uv : corners) {
        out.points.push_back(box.center + Vec2{c * uv.x - s * uv.y, s * uv.x + c * uv.y});
    }
    return out;
}

}  // namespace

std::expected<ConvexShape, ContentError> check_shape(const Shape& shape, std::string_view subject) {
    if (const auto* polygon = std::get_if<shape::Polygon>(&shape)) {
        return check_polygon(*polygon, subject);
    }
    if (const auto* circle = std::get_if<shape::Circle>(&shape)) {
        return check_circle(*circle, subject);
    }
    return check_box(std::get<shape::Box>(shape), subject);
}

// Takes the points by value because it may reverse them; the caller gets back the counterclockwise
// list, not necessarily the order it passed in.
std::expected<std::vector<Vec2>, std::string> check_convex_polygon(std::vector<Vec2> points) {
    const std::size_t n = points.size();
    if (n < 3) {
        return std::unexpected(fmt::format("polygon has {} vertices; need at least 3", n));
    }
    float twice_area = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = points[i];
        const Vec2 b = points[(i + 1) % n];
        // Shoelace sum, positive for counterclockwise points: the square (0, 0), (1, 0), (1, 1),
        // (0, 1) adds up to 2, an area of 1.
        twice_area += a.x * b.y - b.x * a.y;
    }
    const float area = 0.5f * twice_area;
    if (std::fabs(area) < 0.01f) {
        return std::unexpected(fmt::format("polygon area {} is degenerate", fmt_number(area)));
    }
    // A clockwise list is accepted and turned round, so that the turn test below and the edge
    // sides in `shape_distance` each need to handle only one sign.
    if (area < 0.0f) {
        std::reverse(points.begin(), points.end());
    }
    // Runs to n inclusive so that f visits each corner once, starting at the second and ending
    // with the first, with neighbours wrapping round.
    for (std::size_t i = 1; i <= n; ++i) {
        const Vec2 e = points[i - 1];
        const Vec2 f = points[i % n];
        const Vec2 g = points[(i + 1) % n];
        // NOTE: a corner written twice makes the turn before it look straight; naming the
        // repeated corner is the useful message, so equal neighbours are looked for first.
        if (e == f || f == g) {
            return std::unexpected(fmt::format("duplicate vertex {}", fmt_point(f)));
        }
        const Vec2 d1 = f - e;
        const Vec2 d2 = g - f;
        // The cross product is positive for a left turn. Zero is refused as well, so a needless
        // corner on a straight edge, such as (1, 0) between (0, 0) and (2, 0), fails.
        if (d1.x * d2.y - d1.y * d2.x <= 0.0f) {
            return std::unexpected(
                fmt::format("polygon is not strictly convex at {}", fmt_point(f)));
        }
    }
    return points;
}

std::expected<Vec2, ContentError> check_finite_point(Vec2 point, std::string_view subject) {
    if (!is_finite(point)) {
        return std::unexpected(
            make_invalid(subject, fmt::format("non-finite coordinate {}", fmt_point(point))));
    }
    return point;
}

// Signed distance in metres: negative inside, 0 on the edge, positive outside. Callers compare it
// with a negative clearance to ask for a point well inside.
float shape_distance(const ConvexShape& shape, Vec2 p) noexcept {
    if (const auto* circle = std::get_if<convex::Circle>(&shape)) {
        return length(p - circle->center) - circle->radius;
    }
    const std::vector<Vec2>& v = std::get<convex::Polygon>(shape).points;
    // A polygon without points counts as holding everything, however deep a clearance is asked
    // for.
    if (v.empty()) {
        return -std::numeric_limits<float>::infinity();
    }
    // Two running values: the greatest signed distance to any edge's line, which tells inside from
    // outside, and the least distance to any edge itself.
    float side = -std::numeric_limits<float>::infinity();
    float segment = std::numeric_limits<float>::infinity();
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = v[i];
        const Vec2 l = v[(i + 1) % n] - a;
        const Vec2 ap = p - a;
        const float len = length(l);
        // Positive to the right of the edge, which is outside for counterclockwise corners; a
        // clockwise list would swap inside and outside. Equal neighbouring corners would make
        // `len` zero.
        const float s = (l.y * ap.x - l.x * ap.y) / len;
        const float t = std::clamp(dot(ap, l) / dot(l, l), 0.0f, 1.0f);
        const float g = length(p - (a + l * t));
        // NOTE: comparisons with a not-a-number are false, so such a term keeps the running value.
        if (s > side) {
            side = s;
        }
        if (g < segment) {
            segment = g;
        }
    }
    // Outside, the line distance is too short near a corner: for the unit square and p (2, 2) it
    // is 1, while the nearest edge point is 1.41 away. Inside, the nearest line is also the
    // nearest edge, so (0.5, 0.5) gives -0.5.
    return side > 0.0f ? segment : side;
}

// A circle is sampled every 45 degrees on its rim, so straight lines between the points cut inside
// it, by up to about 0.76 m for a radius of 10. A polygon gives its corners only, with no points
// along its edges.
std::vector<Vec2> shape_outline(const ConvexShape& shape) {
    if (const auto* circle = std::get_if<convex::Circle>(&shape)) {
        std::vector<Vec2> points;
        points.reserve(8);
        for (int k = 0; k < 8; ++k) {
            const float theta = static_cast<float>(k * 45) * degrees_to_radians;
            points.push_back(circle->center +
                             Vec2{std::cos(theta), std::sin(theta)} * circle->radius);
        }
        return points;
    }
    return std::get<convex::Polygon>(shape).points;
}

// Applies none of the checks in `check_circle`, so the caller must pass a finite centre and a
// positive, finite radius.
ConvexShape make_circle(Vec2 center, float radius) { return convex::Circle{center, radius}; }

}  // namespace vornhall::content
