/*
 * Checks the geometry of a beam's ribbon on plain values, with no world running.
 * beam_ribbon_points turns two ends, a camera position, a width, an aspect, a scroll and an age
 * into pairs of edge points, and fill_beam_mesh turns those pairs into indexed triangles. The
 * expected numbers pin the taper, the spacing of the points, the texture coordinates and the turn
 * towards the camera. The age is an argument, so no result depends on a clock or on an earlier
 * test.
 */
#include "client/play/overlays/beam_ribbon.hpp"

#include <cmath>
#include <variant>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace vornhall::play::beam {
namespace {

constexpr glm::vec3 above{0.0f, 10.0f, 0.0f};

/// The ribbon's width at a point.
float width_at(const RibbonPoint& point) { return glm::distance(point.left, point.right); }

TEST(BeamRibbon, AOneMetreBeamHasSixSegmentsAndTapersOnlyNearItsEnds) {
    const float width = 0.5f;
    const std::vector<RibbonPoint> points =
        beam_ribbon_points({0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, above, width, 1.0f, 1.0f, 0.3f);
    ASSERT_EQ(points.size(), 7U);
    // Seven points over 1 m lie 1/6 m apart. The half widths below fit a smoothstep over the first
    // 0.35 m: at 1/6 m it gives 0.464, half of which is 0.232, and at 1/3 m it gives 0.993, half
    // of which is 0.497.
    EXPECT_NEAR(width_at(points[3]), width, 1e-5f) << "the middle, 0.5 m from each end, is full";
    EXPECT_NEAR(width_at(points[1]) / 2.0f, 0.232f * width, 0.001f) << "s = 1/6 m";
    EXPECT_NEAR(width_at(points[2]) / 2.0f, 0.497f * width, 0.001f) << "s = 1/3 m";
    EXPECT_NEAR(width_at(points[5]), width_at(points[1]), 1e-5f)
        << "the taper is the same at both ends";

    render::Mesh mesh;
    fill_beam_mesh(mesh, points);
    EXPECT_EQ(mesh.positions.size(), 14U);
    EXPECT_EQ(mesh.uv0.size(), 14U);
    ASSERT_EQ(mesh.normals.size(), 14U);
    EXPECT_EQ(mesh.normals[5], glm::vec3(0.0f, 1.0f, 0.0f));
    const auto& indices = std::get<std::vector<std::uint16_t>>(mesh.indices);
    ASSERT_EQ(indices.size(), 36U) << "12 triangles";
    // Each point adds its left vertex, then its right one, so segment 0 uses vertices 0 to 3. Both
    // its triangles must wind the same way.
    EXPECT_EQ((std::vector<std::uint16_t>(indices.begin(), indices.begin() + 6)),
              (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(mesh.positions[2], points[1].left);
    EXPECT_EQ(mesh.positions[3], points[1].right);
}

TEST(BeamRibbon, SegmentCountsFollowTheLengthWithinSixToFortyEight) {
    struct Case {
        float length;
        std::size_t points;
    };
    // The counts fit one segment per 0.4 m, with a fraction going up: 2.6 m is 6.5 steps, so 7
    // segments and 8 points. 0.5 m is raised to 6 segments and 30 m is held at 48.
    for (const Case c :
         {Case{0.5f, 7}, Case{2.6f, 8}, Case{3.8f, 11}, Case{19.2f, 49}, Case{30.0f, 49}}) {
        const std::vector<RibbonPoint> points = beam_ribbon_points(
            {0.0f, 0.0f, 0.0f}, {c.length, 0.0f, 0.0f}, above, 0.5f, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(points.size(), c.points) << c.length << " m";
    }
    const std::vector<RibbonPoint> long_beam =
        beam_ribbon_points({0.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, above, 0.5f, 1.0f, 1.0f, 0.0f);
    // With width 0.5 and aspect 1 the texture repeats every 0.5 m, so a difference in u times 0.5
    // is a length in metres.
    const float step = long_beam[11].left_uv.x - long_beam[10].left_uv.x;
    EXPECT_NEAR(step * 0.5f, 0.625f, 1e-4f) << "48 segments of 0.625 m";
}

TEST(BeamRibbon, ABeamUnderAMillimetreIsInvisible) {
    const std::vector<RibbonPoint> points = beam_ribbon_points(
        {1.0f, 1.0f, 1.0f}, {1.0005f, 1.0f, 1.0f}, above, 0.5f, 1.0f, 1.0f, 0.0f);
    EXPECT_TRUE(points.empty());
    render::Mesh mesh;
    // A position left over from an earlier fill, which an empty ribbon has to replace and not
    // keep.
    mesh.positions = {{5.0f, 5.0f, 5.0f}};
    fill_beam_mesh(mesh, points);
    ASSERT_EQ(mesh.positions.size(), 4U);
    for (const glm::vec3& position : mesh.positions) {
        EXPECT_EQ(position, glm::vec3(0.0f)) << "a degenerate strip at the origin";
    }
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(mesh.indices).size(), 6U);
}

TEST(BeamRibbon, BothEndsHaveNoWidthAndNoWobbleAtAnyAge) {
    const glm::vec3 start{-2.0f, 1.2f, 3.0f};
    const glm::vec3 end{4.0f, 2.0f, -1.0f};
    for (const float age : {0.0f, 0.37f, 1.9f, 12.5f}) {
        const std::vector<RibbonPoint> points =
            beam_ribbon_points(start, end, {0.0f, 8.0f, 8.0f}, 0.8f, 2.0f, 1.0f, age);
        ASSERT_FALSE(points.empty());
        for (const glm::vec3 edge : {points.front().left, points.front().right}) {
            EXPECT_NEAR(glm::distance(edge, start), 0.0f, 1e-5f) << age;
        }
        for (const glm::vec3 edge : {points.back().left, points.back().right}) {
            EXPECT_NEAR(glm::distance(edge, end), 0.0f, 1e-5f) << age;
        }
    }
}

TEST(BeamRibbon, TheTextureRepeatsEveryWidthTimesAspectAndScrollsTowardsTheEnd) {
    // Reads u at one end of a 4 m beam. Width 0.5 times aspect 4 makes one repeat 2 m long.
    const auto u_at = [](float scroll, float age, bool at_end) {
        const std::vector<RibbonPoint> points = beam_ribbon_points(
            {0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, above, 0.5f, 4.0f, scroll, age);
        return (at_end ? points.back() : points.front()).left_uv.x;
    };
    EXPECT_NEAR(u_at(1.0f, 0.0f, true) - u_at(1.0f, 0.0f, false), 2.0f, 1e-5f)
        << "one repeat spans 2 m of the 4 m beam";
    // At a fixed place u falls with age, so the texel seen there later is one that lay nearer the
    // start, and the pattern moves towards the end.
    const float shift = u_at(1.0f, 1.0f, false) - u_at(1.0f, 0.0f, false);
    EXPECT_NEAR(shift, -1.4f, 1e-5f) << "1.4 repeats a second, so 2.8 m a second towards the end";
    EXPECT_NEAR(u_at(-1.0f, 1.0f, false) - u_at(-1.0f, 0.0f, false), 1.4f, 1e-5f)
        << "inward: towards the start";
    const RibbonPoint point = beam_ribbon_points({0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, above,
                                                 0.5f, 4.0f, 1.0f, 0.0f)[3];
    EXPECT_EQ(point.left_uv.y, 0.0f);
    EXPECT_EQ(point.right_uv.y, 1.0f);
    EXPECT_EQ(point.left_uv.x, point.right_uv.x);
}

TEST(BeamRibbon, TheRibbonFacesTheCameraAndStandsUprightWhenTheCameraIsOnItsLine) {
    const std::vector<RibbonPoint> seen = beam_ribbon_points(
        {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {5.0f, 10.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 0.0f);
    // Point 24 of a 10 m beam lies 0.4 m before its end, past the taper, so the full width of 1 is
    // expected.
    const glm::vec3 across = seen[24].right - seen[24].left;
    EXPECT_NEAR(std::abs(across.z), 1.0f, 1e-4f)
        << "seen from above, it lies flat, across the view";
    EXPECT_NEAR(across.y, 0.0f, 1e-4f);

    // The camera lies on the beam's own line, where the beam and the view direction are parallel
    // and their cross product is zero. A fixed side has to stand in for it.
    const std::vector<RibbonPoint> along = beam_ribbon_points(
        {0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 0.0f);
    const glm::vec3 side = glm::normalize(along[24].right - along[24].left);
    EXPECT_NEAR(side.y, 1.0f, 1e-5f) << "side (0, 1, 0)";
}

}  // namespace
}  // namespace vornhall::play::beam
