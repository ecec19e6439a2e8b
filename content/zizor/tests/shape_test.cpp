/*
 * Follows a shape from content text to use: reading it, checking it into a convex form, then
 * measuring distances and drawing outlines. Reading judges only the syntax, so odd values such as
 * NaN get through and are refused by check_shape. Checking also normalises: boxes become polygons
 * and corners end up counter-clockwise, an order the later geometry can build on. Malformed text
 * and invalid shapes are tested by their exact messages, and unit_or_zero is tested at the limits
 * of float.
 */
#include "content/zizor/shape.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content {
namespace {

using testing::inf;
using testing::nan;

// "room r" is the label the checker puts into its messages; the cases below all expect it.
std::string check_error(const Shape& shape) {
    auto checked = check_shape(shape, "room r");
    return checked ? std::string("passes") : fmt_content_error(checked.error());
}

// Works for polygons and boxes, which both check into convex::Polygon. A circle would make
// std::get throw.
std::vector<Vec2> points_of(const ConvexShape& shape) {
    return std::get<convex::Polygon>(shape).points;
}

TEST(Shape, ReadsTheThreeForms) {
    // Trailing commas are accepted, both in the list and after it. The next forms show that fields
    // may come in any order, that whole numbers read as floats and that a missing rotation means
    // 0.
    EXPECT_EQ(
        read_content_text<Shape>("Polygon([(12.407, 9.593), (14.007, 8.007), (15.236, 12.421),])")
            .value(),
        Shape(shape::Polygon{{{12.407f, 9.593f}, {14.007f, 8.007f}, {15.236f, 12.421f}}}));
    EXPECT_EQ(read_content_text<Shape>("Circle(radius: 0.8, center: (13.0, 6.5),)").value(),
              Shape(shape::Circle{{13.0f, 6.5f}, 0.8f}));
    EXPECT_EQ(
        read_content_text<Shape>(
            "Box(center: (-20.647, -20.647), half_extents: (3.8, 2.5), rotation_degrees: 45.0)")
            .value(),
        Shape(shape::Box{{-20.647f, -20.647f}, {3.8f, 2.5f}, 45.0f}));
    EXPECT_EQ(read_content_text<Shape>("Box(center: (0, 0), half_extents: (1, 2))").value(),
              Shape(shape::Box{{0.0f, 0.0f}, {1.0f, 2.0f}, 0.0f}));
    const Shape nan_circle =
        read_content_text<Shape>("Circle(center: (NaN, 2), radius: inf)").value();
    // NaN never equals itself, so comparing the whole shape would fail even when it was read
    // correctly.
    EXPECT_TRUE(std::isnan(std::get<shape::Circle>(nan_circle).center.x));

    // read_shape starts right after a field's name and takes the colon itself, unlike
    // read_content_text above, which gets the bare value.
    ron::Reader field(" : Circle(center: (1, 2), radius: 3)");
    EXPECT_EQ(read_shape(field).value(), Shape(shape::Circle{{1.0f, 2.0f}, 3.0f}));
}

TEST(Shape, RefusesMalformedShapes) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Errors start with line and column. A missing field is reported at the closing parenthesis,
    // since only there is it known to be missing: column 17 in "Circle(radius: 1)". A duplicate or
    // unknown field is reported where its name begins. "Circle()" lacks both fields and names the
    // first. Variant names are case-sensitive.
    const Case cases[] = {
        {"Square(side: 1)",
         "1:1: unknown variant `Square` in `Shape`, expected one of `Polygon`, `Circle`, `Box`"},
        {"circle(center: (0, 0), radius: 1)",
         "1:1: unknown variant `circle` in `Shape`, expected one of `Polygon`, `Circle`, `Box`"},
        {"Polygon[(0, 0)]", "1:8: Expected opening `(`, found `[`"},
        {"Polygon([(0, 0)]", "1:17: Expected closing `)`, found end of text"},
        {"Circle(radius: 1)", "1:17: Unexpected missing field named `center` in `Circle`"},
        {"Circle()", "1:8: Unexpected missing field named `center` in `Circle`"},
        {"Circle(center: (0, 0))", "1:22: Unexpected missing field named `radius` in `Circle`"},
        {"Circle(center: (0, 0), radius: 1, radius: 2)",
         "1:35: Unexpected duplicate field named `radius` in `Circle`"},
        {"Circle(center: (0, 0), radius: 1, rotation_degrees: 2)",
         "1:35: Unexpected field named `rotation_degrees` in `Circle`, expected `center` or "
         "`radius`"},
        {"Box(center: (0, 0))", "1:19: Unexpected missing field named `half_extents` in `Box`"},
        {"Box(center: (0, 0), half_extents: (1, 1), angle: 3)",
         "1:43: Unexpected field named `angle` in `Box`, expected one of `center`, `half_extents`, "
         "`rotation_degrees`"},
        {"Circle(center: (1), radius: 1)", "1:16: invalid length 1, expected a tuple of size 2"},
        {"Circle(center: (1, 2, 3), radius: 1)", "1:23: Expected closing `)`, found `3`"},
    };
    for (const Case& c : cases) {
        auto read = read_content_text<Shape>(c.text);
        // Text that reads without error gives "reads", which matches no case, so wrongly accepted
        // input fails the test.
        EXPECT_EQ(read ? std::string("reads") : ron::to_string(read.error()), c.error) << c.text;
    }
}

TEST(Shape, CheckMessages) {
    struct Case {
        Shape shape;
        const char* error;
    };
    // Several rows would break more than one rule and so fix the order of the checks. Three points
    // in a line are reported as area 0, not as failing convexity, and an infinite box extent as a
    // non-finite coordinate, not as a bad extent. The sliver of 1 by 0.01 has an area of 0.005,
    // and is refused in either direction, with the sign kept in the message. Repeating the first
    // vertex at the end counts as a duplicate: outlines close by themselves. Strictly convex also
    // rules out a vertex in the middle of a straight side.
    const Case cases[] = {
        {shape::Circle{{0, 0}, 0.0f}, "invalid room r: radius 0"},
        {shape::Circle{{0, 0}, -0.0f}, "invalid room r: radius -0"},
        {shape::Circle{{0, 0}, -1.0f}, "invalid room r: radius -1"},
        {shape::Circle{{0, 0}, inf}, "invalid room r: radius inf"},
        {shape::Circle{{0, 0}, nan}, "invalid room r: radius NaN"},
        {shape::Circle{{nan, 2}, 1.0f}, "invalid room r: non-finite coordinate [NaN, 2]"},
        {shape::Polygon{{{0, 0}, {1, 0}}},
         "invalid room r: polygon has 2 vertices; need at least 3"},
        {shape::Polygon{{{0, 0}, {1, 0}, {2, 0}}}, "invalid room r: polygon area 0 is degenerate"},
        {shape::Polygon{{{0, 0}, {1, 0}, {0, 0.01f}}},
         "invalid room r: polygon area 0.005 is degenerate"},
        {shape::Polygon{{{0, 0}, {0, 0.01f}, {1, 0}}},
         "invalid room r: polygon area -0.005 is degenerate"},
        {shape::Polygon{{{0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}}},
         "invalid room r: duplicate vertex [2, 2]"},
        {shape::Polygon{{{0, 0}, {0, 0}, {2, 0}, {2, 2}, {0, 2}}},
         "invalid room r: duplicate vertex [0, 0]"},
        {shape::Polygon{{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
         "invalid room r: duplicate vertex [0, 0]"},
        {shape::Polygon{{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
         "invalid room r: polygon is not strictly convex at [1, 0]"},
        {shape::Polygon{{{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}},
         "invalid room r: polygon is not strictly convex at [1, 0.5]"},
        {shape::Polygon{{{0, 0}, {inf, 0}, {0, 2}}},
         "invalid room r: non-finite coordinate [inf, 0]"},
        {shape::Box{{0, 0}, {3.0f, 0.0f}, 0.0f},
         "invalid room r: box needs positive extents and a finite rotation"},
        {shape::Box{{0, 0}, {3.0f, 1.0f}, inf},
         "invalid room r: box needs positive extents and a finite rotation"},
        {shape::Box{{0, 0}, {-3.0f, 1.0f}, 0.0f},
         "invalid room r: box needs positive extents and a finite rotation"},
        {shape::Box{{0, 0}, {inf, 1.0f}, 0.0f}, "invalid room r: non-finite coordinate [inf, 1]"},
        {shape::Box{{0, nan}, {1.0f, 1.0f}, 0.0f},
         "invalid room r: non-finite coordinate [0, NaN]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(check_error(c.shape), c.error);
    }
}

TEST(Shape, CheckedForms) {
    // A clockwise triangle comes back reversed.
    auto triangle = check_shape(shape::Polygon{{{0, 0}, {0, 3}, {4, 0}}}, "s");
    ASSERT_TRUE(triangle);
    // The signed area of the input is -6. Reversing the whole list makes it +6, so the last vertex
    // given comes first.
    EXPECT_EQ(points_of(*triangle), (std::vector<Vec2>{{4, 0}, {0, 3}, {0, 0}}));

    auto box = check_shape(shape::Box{{0, 0}, {2, 1}, 0.0f}, "s");
    ASSERT_TRUE(box);
    // Corners start at the lower left and go counter-clockwise.
    EXPECT_EQ(points_of(*box), (std::vector<Vec2>{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}}));

    auto turned = check_shape(shape::Box{{0, 0}, {2, 1}, 90.0f}, "s");
    ASSERT_TRUE(turned);
    // A quarter turn takes the corner {-2, -1} to {1, -2}. Sine and cosine are rounded, so the
    // match is approximate.
    const Vec2 first = points_of(*turned)[0];
    EXPECT_NEAR(first.x, 1.0f, 1e-6f);
    EXPECT_NEAR(first.y, -2.0f, 1e-6f);

    auto circle = check_shape(shape::Circle{{1, 2}, 3}, "s");
    ASSERT_TRUE(circle);
    EXPECT_EQ(*circle, ConvexShape(convex::Circle{{1, 2}, 3}));

    EXPECT_EQ(fmt_content_error(check_finite_point({inf, 1}, "zizor x").error()),
              "invalid zizor x: non-finite coordinate [inf, 1]");
    EXPECT_EQ(check_finite_point({1, 2}, "zizor x").value(), (Vec2{1, 2}));
}

TEST(Shape, Distance) {
    const ConvexShape square = convex::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const ConvexShape unit_circle = convex::Circle{{0, 0}, 1};
    EXPECT_FLOAT_EQ(shape_distance(square, {0.5f, 0.5f}), -0.5f);
    EXPECT_FLOAT_EQ(shape_distance(square, {0.5f, 0.0f}), 0.0f);
    // Beyond a corner the distance is to the corner itself, the square root of 2, and not to the
    // line of either side, which would be 1.
    EXPECT_FLOAT_EQ(shape_distance(square, {2, 2}), std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(shape_distance(square, {0.5f, -3.0f}), 3.0f);
    // Inside, the nearest side decides: x = 1 is 0.1 away.
    EXPECT_FLOAT_EQ(shape_distance(square, {0.9f, 0.5f}), -0.1f);
    EXPECT_FLOAT_EQ(shape_distance(unit_circle, {3, 0}), 2.0f);
    EXPECT_FLOAT_EQ(shape_distance(unit_circle, {0, 0}), -1.0f);
    // With no sides to limit it, an empty polygon counts every point as infinitely deep inside.
    EXPECT_EQ(shape_distance(convex::Polygon{}, {0, 0}), -inf);
}

TEST(Shape, Outline) {
    const std::vector<Vec2> outline = shape_outline(convex::Circle{{1, 2}, 2});
    ASSERT_EQ(outline.size(), 8u);
    // Radius 2 at 45 degrees: both offsets are about 1.414. The eight points lie on the circle
    // itself, starting at +x and going counter-clockwise.
    const float d = 2.0f * std::sqrt(0.5f);
    const Vec2 expected[] = {{3, 2},  {1 + d, 2 + d}, {1, 4}, {1 - d, 2 + d},
                             {-1, 2}, {1 - d, 2 - d}, {1, 0}, {1 + d, 2 - d}};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(outline[i].x, expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(outline[i].y, expected[i].y, 1e-5f) << i;
    }
    const ConvexShape square = convex::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    // A polygon already is its outline, so its points come back unchanged.
    EXPECT_EQ(shape_outline(square), std::get<convex::Polygon>(square).points);
}

TEST(Vec2, UnitOrZero) {
    EXPECT_EQ(unit_or_zero({3, -4}), (Vec2{0.6f, -0.8f}));
    // No direction to keep: zero length, an infinite or a NaN coordinate.
    EXPECT_EQ(unit_or_zero({0, 0}), (Vec2{0, 0}));
    EXPECT_EQ(unit_or_zero({inf, 1}), (Vec2{0, 0}));
    EXPECT_EQ(unit_or_zero({nan, 1}), (Vec2{0, 0}));
    // A tiny vector keeps its direction; one whose squared length underflows has none.
    EXPECT_NEAR(unit_or_zero({1e-15f, 0}).x, 1.0f, 1e-6f);
    // Squared, 1e-30 would be 1e-60, far below the smallest float, so the length becomes 0. For
    // 1e-15 the square is 1e-30, which a float still holds.
    EXPECT_EQ(unit_or_zero({1e-30f, 0}), (Vec2{0, 0}));
}

}  // namespace
}  // namespace vornhall::content
