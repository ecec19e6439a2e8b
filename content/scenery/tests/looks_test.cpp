/*
 * Checks the records that give obstacles and floors their appearance, and the anchor point from
 * which their models are placed. Looks are read from RON, alone or as a list, and compared as
 * whole values or by error message. A look refers to its obstacle or floor by name, and its models
 * carry offsets; the last test shows such an offset being added to `shape_anchor` to get a
 * position.
 */
#include "content/scenery/looks.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;

// The name is the one field a look cannot do without. Height, surface and models may be left out
// of an obstacle's look, and surface and models out of a floor's.
TEST(SceneryLooks, ReadObstacleAndFloorLooks) {
    auto obstacles = read_text<std::vector<ObstacleLook>>(R"([
        ObstacleLook(obstacle: "north pillar", height: 1.4,
                     surface: (side_texture: Some("rock.dds"), top_texture: Some("rock_top.dds"),
                               side_repeat: (4, 1), tint: (0.9, 0.85, 0.8)),
                     models: []),
        (obstacle: "tomb"),
        (obstacle: "tomb", height: 0),
    ])");
    ASSERT_TRUE(obstacles) << obstacles.error().message;
    // The count must be checked before the elements are indexed, because `operator[]` on a vector
    // does not check its range.
    ASSERT_EQ(obstacles->size(), 3u);
    EXPECT_EQ((*obstacles)[0],
              (ObstacleLook{"north pillar",
                            1.4f,
                            Surface{"rock.dds", "rock_top.dds", {4.0f, 1.0f}, {0.9f, 0.85f, 0.8f}},
                            {}}));
    // Only the name: height 0 and the plain surface. Two looks of one obstacle are both kept.
    EXPECT_EQ((*obstacles)[1], (ObstacleLook{"tomb", 0.0f, Surface{}, {}}));
    // An explicit `height: 0` equals a height left out, so the two cannot be told apart after
    // reading.
    EXPECT_EQ((*obstacles)[2], (*obstacles)[1]);

    auto floors = read_text<std::vector<FloorLook>>(
        R"([FloorLook(floor: "bridge", models: []), (surface: (), floor: "west ramp",)])");
    ASSERT_TRUE(floors) << floors.error().message;
    // An empty `models` list and an empty surface `()` read the same as leaving them out, so both
    // floors differ from the default in name alone.
    EXPECT_EQ(*floors,
              (std::vector<FloorLook>{{"bridge", Surface{}, {}}, {"west ramp", Surface{}, {}}}));
}

TEST(SceneryLooks, RefuseMalformedLooks) {
    // The two records look alike, but a written struct name has to match the type being read, even
    // when the fields inside would fit.
    EXPECT_EQ(read_error<ObstacleLook>(R"(FloorLook(obstacle: "tomb"))"),
              "Expected struct `ObstacleLook` but found `FloorLook`");
    EXPECT_EQ(read_error<ObstacleLook>("(height: 2, surface: ())"),
              "Unexpected missing field named `obstacle` in `ObstacleLook`");
    EXPECT_EQ(
        read_error<ObstacleLook>(R"((obstacle: "a", floor: "b"))"),
        "Unexpected field named `floor` in `ObstacleLook`, expected one of `obstacle`, `height`, "
        "`surface`, `models`");
    // A floor's look has no height, unlike an obstacle's; the field is refused rather than
    // ignored.
    EXPECT_EQ(read_error<FloorLook>(R"((floor: "bridge", height: 2))"),
              "Unexpected field named `height` in `FloorLook`, expected one of `floor`, `surface`, "
              "`models`");
    EXPECT_EQ(read_error<FloorLook>("(models: [])"),
              "Unexpected missing field named `floor` in `FloorLook`");
    EXPECT_EQ(read_error<FloorLook>(R"((floor: "a", surface: (), surface: ()))"),
              "Unexpected duplicate field named `surface` in `FloorLook`");
    // The error comes from the nested record and names `Placement`, not the look that contains it.
    EXPECT_EQ(read_error<ObstacleLook>(R"((obstacle: "a", models: [(model: "rock.mdx")]))"),
              "Unexpected missing field named `position` in `Placement`");
}

// Models keep the order of the text, and a placement inside a look accepts the same freedom in
// naming and field order as the look does.
TEST(SceneryLooks, ModelsAreReadInOrderAsOffsets) {
    auto look = read_text<ObstacleLook>(R"((obstacle: "north pillar", height: 1.4, models: [
        Placement(model: "rock_a.mdx", position: (0.5, -0.25), facing_degrees: 30),
        (position: (0, 0), model: "rock_b.mdx", scale: 0.8, bakes: false),
    ]))");
    ASSERT_TRUE(look) << look.error().message;
    ASSERT_EQ(look->models.size(), 2u);
    EXPECT_EQ(look->models[0].model, "rock_a.mdx");
    // The position is kept as written, negative parts included. Reading knows nothing of the
    // obstacle's place, so the anchor has to be added later.
    EXPECT_EQ(look->models[0].position, (Vec2{0.5f, -0.25f}));
    EXPECT_EQ(look->models[0].facing_degrees, 30.0f);
    EXPECT_EQ(look->models[1].scale, 0.8f);
    EXPECT_FALSE(look->models[1].bakes);

    auto floor = read_text<FloorLook>(
        R"((floor: "bridge", models: [(model: "plank.mdx", position: (0, 1.5)),]))");
    ASSERT_TRUE(floor) << floor.error().message;
    ASSERT_EQ(floor->models.size(), 1u);
    EXPECT_EQ(floor->models[0].model, "plank.mdx");
    EXPECT_EQ(floor->models[0].position, (Vec2{0.0f, 1.5f}));
}

TEST(SceneryLooks, ModelOffsetsStartAtTheShapesAnchor) {
    // The anchor is the mean of the corners: x = (0 + 4 + 4) / 3 = 2.667 and y = (0 + 0 + 2) / 3 =
    // 0.667. A model with offset (0, 0) stands exactly there, and not at the first corner or the
    // middle of the bounding box, (2, 1).
    const ConvexShape triangle = convex::Polygon{{{0, 0}, {4, 0}, {4, 2}}};
    const Vec2 model = shape_anchor(triangle) + Vec2{0.0f, 0.0f};
    EXPECT_NEAR(model.x, 2.667f, 0.001f);
    EXPECT_NEAR(model.y, 0.667f, 0.001f);

    // A circle's anchor is its centre, returned without arithmetic that could round it, so exact
    // comparison holds.
    EXPECT_EQ(shape_anchor(make_circle({6.983f, -6.983f}, 3.0f)), (Vec2{6.983f, -6.983f}));

    // A box is checked into its four turned corners; their mean is the box's centre.
    auto box = check_shape(shape::Box{{3.0f, -2.0f}, {1.0f, 2.5f}, 30.0f}, "obstacle box");
    ASSERT_TRUE(box);
    const Vec2 centre = shape_anchor(*box);
    // Turning the corners by 30° and averaging them leaves small rounding errors, hence the
    // tolerance. The turn itself must not move the centre.
    EXPECT_NEAR(centre.x, 3.0f, 1e-5f);
    EXPECT_NEAR(centre.y, -2.0f, 1e-5f);

    // A polygon without corners gives the origin; dividing a zero sum by a count of 0 would give
    // NaN and spoil every position built on it.
    EXPECT_EQ(shape_anchor(convex::Polygon{}), (Vec2{0.0f, 0.0f}));
}

}  // namespace
}  // namespace vornhall::content::scenery
