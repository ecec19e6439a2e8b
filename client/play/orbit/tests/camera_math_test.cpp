// The orbit camera's arithmetic: angles, smoothing, the wall bisection, the distance limits,
// the rise over the subject, the blocker pull-in and hold, the field of view and the opening
// fly-over.

#include "client/play/orbit/camera_math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

namespace vornhall::play::orbit {
namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float frame = 1.0f / 60.0f;

// The range is [-π, π), so π itself comes out as -π. For 1000, 159 full turns come off and about
// 0.97 is left.
TEST(WrapAngle, KeepsAnglesInTheHalfOpenRange) {
    const float cases[][2] = {{0.0f, 0.0f},
                              {pi, -pi},
                              {-pi, -pi},
                              {3.0f * pi, -pi},
                              {2.0f * pi, 0.0f},
                              {-2.5f * pi, -0.5f * pi},
                              {1000.0f, std::remainder(1000.0f, 2.0f * pi)}};
    for (const auto& [in, out] : cases) {
        const float got = wrap_angle(in);
        EXPECT_NEAR(got, out, 1e-3f) << in;
        // The tolerance above would let through a value just below -π; these two bounds do not.
        EXPECT_GE(got, -pi);
        EXPECT_LT(got, pi);
    }
}

TEST(SmoothShown, CrossesPiTheShortWay) {
    // With nothing shown before, the target is taken exactly, without easing in from some default.
    EXPECT_EQ(smooth_shown(std::nullopt, 3.1f, 0.2f, frame), (sim::Vec2{3.1f, 0.2f}));
    // The plain difference is -6.2; wrapped it is about +0.083, and that is the way the yaw must
    // go.
    const sim::Vec2 shown = smooth_shown(sim::Vec2{3.1f, 0.2f}, -3.1f, 0.2f, frame);
    // The short way from 3.1 to -3.1 passes through π: the shown yaw grows past 3.1 (or has
    // wrapped to just above -π), never sweeping back through 0.
    EXPECT_TRUE(shown.x > 3.1f || shown.x < -3.1f) << shown.x;
    // At most 0.083 is left to cover, and the result has to come back wrapped, near -3.1 rather
    // than 3.18.
    const sim::Vec2 settled = smooth_shown(shown, -3.1f, 0.2f, 0.2f);
    EXPECT_NEAR(settled.x, -3.1f, 1e-3f);
}

// The share covered is 1 - (1 - t / 0.4)³: at 0.2 s that is 1 - 0.125 = 0.875, so 8.75 of 10. Both
// ends must be hit exactly, and times past the end stay there.
TEST(GlidePoint, EasesOutOverFourTenths) {
    const glm::vec3 from{0.0f, 0.0f, 0.0f};
    const glm::vec3 to{10.0f, 0.0f, 2.0f};
    EXPECT_EQ(glide_point(from, to, 0.0f), from);
    EXPECT_NEAR(glide_point(from, to, 0.2f).x, 8.75f, 1e-4f);
    EXPECT_EQ(glide_point(from, to, 0.4f), to);
    EXPECT_EQ(glide_point(from, to, 3.0f), to);
}

TEST(FreeDistance, BisectsToTheLastFreeDistance) {
    int asked = 0;
    const float wall = 2.4f;
    // The callback says whether the camera fits at a distance. The full 10 is asked first; when
    // that fails, twelve halvings narrow the gap to 10 / 4096, about 0.0024.
    const float found = free_distance(10.0f, [&](float d) {
        ++asked;
        return d < wall;
    });
    EXPECT_EQ(asked, 13) << "one full test and twelve rounds";
    // The answer is the free end of the last interval, so it may fall short of the wall but not
    // pass it.
    EXPECT_LE(found, wall);
    EXPECT_NEAR(found, wall, 10.0f / 4096.0f);
    // A free full distance comes back exactly, where halving would only approach it; if nothing is
    // free, the lower end stays at 0.
    EXPECT_EQ(free_distance(10.0f, [](float) { return true; }), 10.0f);
    EXPECT_EQ(free_distance(10.0f, [](float) { return false; }), 0.0f);
}

TEST(DistanceLimit, WallsAndTheLowestCamera) {
    struct Case {
        float far;
        // Measured horizontally, so along a tilted view it allows wall / cos(pitch): 2 m at pitch
        // 1 gives about 3.7 m. Empty means no wall.
        std::optional<float> wall;
        float pitch;
        float expected;
    };
    const Case cases[] = {
        {10.0f, 2.4f, 0.0f, 2.4f},
        {10.0f, std::nullopt, 0.3f, 10.0f},
        {10.0f, 20.0f, 0.0f, 10.0f},
        {10.0f, 2.0f, 1.0f, 2.0f / std::cos(1.0f)},
        // From below, the camera stays within 1.5 under the look-at point.
        {10.0f, std::nullopt, -0.6f, 1.5f / std::sin(0.6f)},
        // Looking straight down, the horizontal wall limit says nothing.
        {10.0f, 0.0f, pi / 2.0f, 10.0f},
    };
    for (const Case& l : cases) {
        EXPECT_NEAR(distance_limit(l.far, l.wall, l.pitch), l.expected, 1e-4f) << l.pitch;
    }
    // The table repeats the formula; this pins the number itself, 1.5 / sin(0.6), or about 2.66.
    EXPECT_NEAR(distance_limit(10.0f, std::nullopt, -0.6f), 2.65f, 0.01f);
}

TEST(RisenOffset, NearerThanTheNearestViewTheCameraRisesOverTheSubject) {
    for (const float pitch : {0.0f, 0.35f, 1.0f, 1.45f}) {
        // The unit vector from the look-at point to the eye, with the heading along -x, so y has
        // to stay 0 throughout.
        const glm::vec3 view{-std::cos(pitch), 0.0f, std::sin(pitch)};
        for (const float distance : {0.1f, 0.5f, 1.0f, 1.9f, 2.0f, 5.0f}) {
            SCOPED_TRACE(::testing::Message() << "pitch " << pitch << ", distance " << distance);
            const glm::vec3 at = risen_offset(view, distance);
            // From the nearest view outwards the offset is the plain product, compared exactly.
            if (distance >= nearest_view) {
                EXPECT_EQ(at, view * distance) << "far enough: as settled";
                continue;
            }
            // Nearer in, the length is held at the nearest view: the walls fix the horizontal part
            // and the height makes up the rest.
            const float length = std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z);
            EXPECT_NEAR(length, nearest_view, 1e-4f);
            EXPECT_GT(at.z, 0.0f) << "over the subject";
            EXPECT_NEAR(at.y, 0.0f, 1e-6f) << "behind it along the view's heading";
            // The horizontal offset the walls allowed, but no nearer than the steepest rise
            // leaves, so the camera never looks straight down.
            const float allowed = distance * std::cos(pitch);
            EXPECT_NEAR(-at.x, std::max(allowed, nearest_view * std::cos(steepest_rise)), 1e-4f);
        }
    }
    // A vertical view has no horizontal part to take a heading from, so the offset stays the plain
    // product, even this near.
    const glm::vec3 down{0.0f, 0.0f, -1.0f};
    EXPECT_EQ(risen_offset(down, 0.5f), down * 0.5f) << "no heading to rise along";
}

TEST(RisenOffset, AViewFromBelowSinksUnderTheHeadNoLowerThanTheLowestCamera) {
    for (const float pitch : {-0.6f, -0.3f, -0.05f}) {
        const glm::vec3 view{-std::cos(pitch), 0.0f, std::sin(pitch)};
        for (const float distance : {0.1f, 0.5f, 1.0f, 1.5f, 1.9f}) {
            SCOPED_TRACE(::testing::Message() << "pitch " << pitch << ", distance " << distance);
            const glm::vec3 at = risen_offset(view, distance);
            const float allowed = distance * std::cos(pitch);
            EXPECT_LT(at.z, 0.0f) << "below the head, where the player looks up from";
            EXPECT_GE(at.z, -1.5f - 1e-4f) << "no lower than the lowest camera";
            EXPECT_NEAR(at.y, 0.0f, 1e-6f) << "behind it along the view's heading";
            const float length = std::sqrt(at.x * at.x + at.z * at.z);
            // With the horizontal room fixed and the depth capped at 1.5, the longest offset is
            // sqrt(allowed² + 1.5²). If that reaches the nearest view, the length is kept;
            // otherwise the depth stops at 1.5 and the eye comes closer than the nearest view.
            if (allowed * allowed + 1.5f * 1.5f >= nearest_view * nearest_view) {
                EXPECT_NEAR(length, nearest_view, 1e-4f);
                EXPECT_NEAR(-at.x, allowed, 1e-4f) << "the horizontal room kept";
            } else {
                EXPECT_NEAR(at.z, -1.5f, 1e-4f) << "at the lowest camera";
                // The same floor as for a rising eye keeps the offset from becoming vertical when
                // the walls leave hardly any room.
                EXPECT_NEAR(-at.x, std::max(allowed, nearest_view * std::cos(steepest_rise)),
                            1e-4f);
            }
        }
    }
}

TEST(RisenOffset, TheOffsetMovesOnlyALittleForALittleChangeOfDistance) {
    // Walked in from beyond the nearest view in steps of a millimetre, the eye never jumps:
    // not where the rise begins, not where a sinking eye reaches the lowest camera.
    for (const float pitch : {-0.6f, -0.3f, -0.05f, 0.0f, 0.35f, 1.0f, 1.45f}) {
        const glm::vec3 view{-std::cos(pitch), 0.0f, std::sin(pitch)};
        glm::vec3 last = risen_offset(view, 2.5f);
        float largest = 0.0f;
        for (float distance = 2.5f; distance > 0.0f; distance -= 0.001f) {
            const glm::vec3 at = risen_offset(view, distance);
            const glm::vec3 step = at - last;
            // The heading lies along x, so x and z hold the whole movement.
            largest = std::max(largest, std::sqrt(step.x * step.x + step.z * step.z));
            last = at;
        }
        // A bound near the millimetre walked would fail: at pitch 0 the height is
        // sqrt(nearest_view² - distance²), which climbs by about sqrt(0.002 * nearest_view) in the
        // first millimetre inside.
        EXPECT_LT(largest, 0.1f) << "pitch " << pitch;
    }
}

/// A pillar 5 m along the view, 1 m thick.
std::optional<float> pillar_back(float from) {
    // Returns the way from `from` back to the first surface nearer the subject. At 5 or less the
    // pillar lies beyond, so there is none.
    if (from <= 5.0f) {
        return std::nullopt;
    }
    // From 10 the far face at 6 is hit after 4; from 5.5, inside the pillar, the near face after
    // 0.5.
    return from > 6.0f ? from - 6.0f : from - 5.0f;
}
std::optional<float> nothing_back(float) { return std::nullopt; }

TEST(SettleReach, AWallJumpsInAtOnce) {
    // The limit of 2.4 is below the reach and neither a blend nor a hold is running, so one frame
    // goes all the way.
    const ReachInputs in{.reach = 10.0f, .distance = 10.0f, .limit = 2.4f, .dt = frame};
    EXPECT_FLOAT_EQ(settle_reach(in, nothing_back).reach, 2.4f);
}

TEST(SettleReach, APillarPullsInHoldsThenDriftsOut) {
    ReachInputs in{.reach = 10.0f, .distance = 10.0f, .limit = 10.0f, .dt = frame};
    // The goal is 0.3 before the blocker, so 4.7.
    in.blocker = 5.0f;
    ReachResult r = settle_reach(in, pillar_back);
    // The pillar's far side lies between: the pull-in is quick but not a jump.
    EXPECT_LT(r.reach, 10.0f);
    EXPECT_GT(r.reach, 4.7f);
    EXPECT_EQ(r.block_hold, 0.25f);
    // Half a second of frames. Reach and hold must be fed back each time, since settle_reach
    // remembers nothing.
    for (int i = 0; i < 30; ++i) {
        in.reach = r.reach;
        in.block_hold = r.block_hold;
        r = settle_reach(in, pillar_back);
    }
    EXPECT_NEAR(r.reach, 4.7f, 1e-3f) << "0.3 before the pillar";

    // The pillar has passed: the camera stays in for 0.25 s, then drifts out at rate 6.
    in.blocker.reset();
    float held = 0.0f;
    while (true) {
        in.reach = r.reach;
        in.block_hold = r.block_hold;
        r = settle_reach(in, nothing_back);
        held += frame;
        // Just above the settled 4.7, so that a leftover of the pull-in does not count as drifting
        // out.
        if (r.reach > 4.7001f) {
            break;
        }
        ASSERT_LT(held, 1.0f);
    }
    EXPECT_NEAR(held, 0.25f, 2.0f * frame);
    // The first frame after the hold covers 1 - exp(-0.1), about 0.095, of the 5.3 back to 10,
    // giving about 5.20.
    EXPECT_NEAR(r.reach, 4.7f + 5.3f * (1.0f - std::exp(-6.0f * frame)), 1e-3f);
}

TEST(SettleReach, AThinBlockerWithNothingBetweenJumps) {
    ReachInputs in{.reach = 10.0f, .distance = 10.0f, .limit = 10.0f, .dt = frame};
    in.blocker = 5.0f;
    // A surface without thickness at 5: between 10 and 5 nothing is hit, so the camera may jump
    // where the pillar made it glide.
    const auto plane = [](float from) { return std::optional<float>{from - 5.0f}; };
    EXPECT_FLOAT_EQ(settle_reach(in, plane).reach, 4.7f);
}

TEST(SettleReach, AfterASubjectChangePullInsAreSmooth) {
    ReachInputs in{.reach = 10.0f, .distance = 10.0f, .limit = 3.0f, .dt = frame};
    in.blending = true;
    ReachResult r = settle_reach(in, nothing_back);
    // A blending frame sets this hold, and pull-ins stay smooth until it has run out after the
    // blend.
    EXPECT_EQ(r.settle_hold, 0.3f);
    EXPECT_GT(r.reach, 9.0f) << "gliding, the zoom rate applies";
    in.blending = false;
    float passed = 0.0f;
    // Stops short of the 0.3 s hold: the 17th and last frame ends at about 0.283.
    while (passed < 0.28f) {
        in.reach = r.reach;
        in.settle_hold = r.settle_hold;
        r = settle_reach(in, nothing_back);
        passed += frame;
        ASSERT_GT(r.reach, 3.0f + 1e-4f) << "no jump within 0.3 s, at " << passed;
    }
    in.reach = r.reach;
    // Cleared by hand instead of waited out; the same pull-in then jumps to the limit.
    in.settle_hold = 0.0f;
    EXPECT_FLOAT_EQ(settle_reach(in, nothing_back).reach, 3.0f);
}

TEST(SpanIsClear, NearMustLieBelowFar) {
    // An empty span does not count as clear, even with nothing in the way.
    EXPECT_FALSE(span_is_clear(nothing_back, 5.0f, 5.0f));
    EXPECT_TRUE(span_is_clear(nothing_back, 8.0f, 5.0f));
    // Looking back from 8, the far face is hit at 6, inside the span down to 5.
    EXPECT_FALSE(span_is_clear(pillar_back, 8.0f, 5.0f));
}

TEST(VerticalFov, WideWindowsSeeMoreAtTheSides) {
    const float degrees = 180.0f / pi;
    struct Case {
        float setting;
        float aspect;
        float expected_degrees;
    };
    const float wide = 21.0f / 9.0f;
    const float normal = 16.0f / 9.0f;
    // The setting is the horizontal angle at 16:9: 90 gives 2 * atan(9 / 16), about 58.7
    // vertically, and a wider window keeps that. A square window keeps 90 across instead. Settings
    // are held to 70 to 110, NaN counts as 90, and the aspect is at least 0.1.
    const Case cases[] = {
        {90.0f, normal, 58.7155f},
        {90.0f, wide, 58.7155f},
        {130.0f, normal, vertical_fov(110.0f, normal) * degrees},
        {10.0f, normal, vertical_fov(70.0f, normal) * degrees},
        {std::numeric_limits<float>::quiet_NaN(), normal, 58.7155f},
        {90.0f, 1.0f, 90.0f},
        {90.0f, 0.01f, vertical_fov(90.0f, 0.1f) * degrees},
    };
    for (const Case& f : cases) {
        EXPECT_NEAR(vertical_fov(f.setting, f.aspect) * degrees, f.expected_degrees, 1e-2f)
            << f.setting << " at " << f.aspect;
    }
}

TEST(ArenaCircle, PolygonCentreIsTheMeanOfItsPoints) {
    const content::ConvexShape lopsided =
        content::convex::Polygon{{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 1.0f}, {9.0f, 2.0f}}};
    // The x mean is (0 + 10 + 10 + 9) / 4 = 7.25, and the radius runs to the farthest corner, here
    // (0, 0).
    const ArenaCircle got = arena_circle(lopsided);
    EXPECT_FLOAT_EQ(got.center.x, 7.25f) << "not the box's 5";
    EXPECT_FLOAT_EQ(got.center.y, 0.75f);
    EXPECT_NEAR(got.radius, std::hypot(7.25f, 0.75f), 1e-4f);
    // No points leave no mean to take, so the default circle comes back.
    EXPECT_EQ(arena_circle(content::convex::Polygon{}), ArenaCircle{});
    EXPECT_EQ(arena_circle(content::convex::Circle{{1.0f, 2.0f}, 30.0f}),
              (ArenaCircle{{1.0f, 2.0f}, 30.0f}));
}

TEST(FlyOverPose, StartsHighOverTheMiddleAndEndsInTheNormalPose) {
    const Pose normal{{-10.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.8f}};
    const ArenaCircle arena{{2.0f, 3.0f}, 30.0f};
    const Pose start = fly_over_pose(0.0f, normal, arena);
    EXPECT_NEAR(start.target.x, 2.0f, 1e-5f);
    EXPECT_NEAR(start.target.y, 3.0f, 1e-5f);
    EXPECT_NEAR(start.target.z, 1.0f, 1e-5f);
    // 45 m long at 0.85 rad up, so the eye starts about 33.8 m above its target.
    const glm::vec3 out = start.eye - start.target;
    EXPECT_NEAR(glm::length(out), 45.0f, 1e-3f) << "one and a half arena radii";
    EXPECT_NEAR(std::asin(out.z / glm::length(out)), 0.85f, 1e-4f);
    const Pose end = fly_over_pose(1.0f, normal, arena);
    EXPECT_NEAR(glm::length(end.eye - normal.eye), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(end.target - normal.target), 0.0f, 1e-5f);
}

TEST(StepFlyOver, FollowsItsStates) {
    using Stage = FlyOver::Stage;
    FlyOver fly;
    // The third argument is the stage to enter once the curtain is seen; until then it is ignored.
    EXPECT_EQ(step_fly_over(fly, false, Stage::Waiting, frame), std::nullopt);
    EXPECT_EQ(fly.stage, Stage::Undecided) << "no curtain yet";
    EXPECT_EQ(step_fly_over(fly, true, Stage::Waiting, frame), std::nullopt);
    EXPECT_EQ(step_fly_over(fly, true, Stage::Waiting, frame), std::nullopt);
    EXPECT_EQ(fly.stage, Stage::Waiting);
    // The frame that lifts the curtain shows the very start; its time is not counted.
    EXPECT_EQ(step_fly_over(fly, false, Stage::Waiting, frame), 0.0f);
    EXPECT_EQ(fly.stage, Stage::Flying);

    int frames = 0;
    // Tests whether a value is present, not whether it is zero. Steps of 0.125 add up exactly in
    // binary, so the 16th call lands on 2 s and returns none.
    while (step_fly_over(fly, false, Stage::Waiting, 0.125f)) {
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "the frame reaching 2 s shows the normal pose";
    EXPECT_EQ(fly.stage, Stage::Done);

    // Hurried, the third step stands at 0.375 s and the fourth passes 0.4.
    FlyOver hurried{Stage::Flying, true, 0.0f};
    frames = 0;
    while (step_fly_over(hurried, false, Stage::Waiting, 0.125f)) {
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "walking from its start: 0.4 s";

    FlyOver off;
    EXPECT_EQ(step_fly_over(off, true, Stage::Done, frame), std::nullopt);
    EXPECT_EQ(off.stage, Stage::Done);
    // A fly-over decided against does not start when the curtain lifts.
    EXPECT_EQ(step_fly_over(off, false, Stage::Done, frame), std::nullopt);
}

}  // namespace
}  // namespace vornhall::play::orbit
