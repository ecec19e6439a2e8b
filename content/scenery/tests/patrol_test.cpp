/*
 * Checks how walking props are validated and how a walk becomes a timed loop. check_npc_walk
 * returns the first fault in a fixed order, compared here as text. build_patrol_plan turns home,
 * facing, walk and seed into standing and walking legs, and patrol_leg_at and patrol_position_at
 * wrap a time into that loop to find the leg or the pose. A wanderer's stops come from a random
 * sequence seeded by patrol_seed, so the same name and place give the same path.
 */
#include "content/scenery/patrol.hpp"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/hash.hpp"

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;

using content::testing::inf;
using content::testing::nan;

// Points lie 1 m apart from (0, 1) along x, with no wait, facing or action. Speed and rest keep
// their defaults, so a test changes just the value it is about.
walk::Patrol patrol_of(std::size_t waypoints) {
    walk::Patrol patrol;
    for (std::size_t i = 0; i < waypoints; ++i) {
        patrol.points.push_back(Waypoint{{static_cast<float>(i), 1.0f}, 0.0f, {}, {}});
    }
    return patrol;
}

// One waypoint at (3, 4) from home (0, 0): rest 2 at home, wait 1 there, 2 m/s.
walk::Patrol one_stop_patrol() {
    // The speed stays at its default. The distance from home is 5 m (a 3-4-5 triangle), which
    // gives the 2.5 s walks expected below.
    walk::Patrol patrol;
    patrol.points = {Waypoint{{3.0f, 4.0f}, 1.0f, {}, {}}};
    patrol.rest = 2.0f;
    return patrol;
}

// The label is placed after "invalid " in the message, which is why each expected error starts
// with the prop's name.
std::string walk_outcome(const NpcWalk& walk) {
    return outcome(check_npc_walk(walk, "prop grunt.mdx"));
}

TEST(NpcWalk, ChecksSpeedWaypointsAndRests) {
    // Waypoints are counted from 1 in messages, so points[2] is waypoint 3. A bad wait, facing and
    // position share this one text.
    const std::string bad_third =
        "invalid prop grunt.mdx: waypoint 3 has a bad position, wait or "
        "facing";
    // Each walk is made by a function so that a case can start from patrol_of and alter one or two
    // values. Limits are inclusive: 64 waypoints, speeds 0.3 and 7, wander radii 0.5 and 40 and a
    // rest of 600 s pass, while 65, 7.01, 40.5 and 600.5 fail.
    const std::pair<std::function<NpcWalk()>, std::string> cases[] = {
        {[] { return patrol_of(64); }, "ok"},
        {[] { return patrol_of(65); }, "invalid prop grunt.mdx: a patrol has at most 64 waypoints"},
        {[] { return patrol_of(0); },
         "invalid prop grunt.mdx: a patrol needs at least one waypoint"},
        {[] {
             walk::Patrol p = patrol_of(1);
             p.speed = 0.3f;
             return p;
         },
         "ok"},
        {[] {
             return walk::Wander{1.0f, {3.0f, 8.0f}, 7.0f};
         },
         "ok"},
        {[] {
             walk::Patrol p = patrol_of(1);
             p.speed = 7.01f;
             return p;
         },
         "invalid prop grunt.mdx: walking speed 7.01 m/s is outside 0.3..=7"},
        // The speed comes first, whatever else is wrong.
        {[] {
             // The radius of 0 is out of range as well, but the message is about the speed. NaN
             // must be refused too, although it compares as neither below 0.3 nor above 7.
             return walk::Wander{0.0f, {3.0f, 8.0f}, nan};
         },
         "invalid prop grunt.mdx: walking speed NaN m/s is outside 0.3..=7"},
        {[] {
             walk::Patrol p = patrol_of(1);
             p.rest = 600.5f;
             return p;
         },
         "invalid prop grunt.mdx: rest 600.5 s"},
        {[] {
             walk::Patrol p = patrol_of(3);
             p.points[2].wait = inf;
             return p;
         },
         bad_third},
        {[] {
             walk::Patrol p = patrol_of(3);
             p.points[2].face = nan;
             return p;
         },
         bad_third},
        {[] {
             walk::Patrol p = patrol_of(3);
             p.points[2].at.x = -inf;
             return p;
         },
         bad_third},
        {[] {
             walk::Patrol p = patrol_of(2);
             // Made of blanks only, one of them the wide space U+3000, so a check that knew just
             // ASCII blanks would take it for a name.
             p.points[0].action = " \u3000 ";
             return p;
         },
         "invalid prop grunt.mdx: waypoint 1 names an empty animation"},
        // A waypoint's numbers are looked at before its action, both before the next one's.
        {[] {
             walk::Patrol p = patrol_of(2);
             p.points[0].action = "";
             p.points[1].wait = -1.0f;
             return p;
         },
         "invalid prop grunt.mdx: waypoint 1 names an empty animation"},
        {[] {
             walk::Patrol p = patrol_of(2);
             p.points[0].action = "";
             p.points[0].wait = -1.0f;
             return p;
         },
         "invalid prop grunt.mdx: waypoint 1 has a bad position, wait or facing"},
        {[] {
             // The shortest radius with equal rest bounds: a range of a single value is valid. The
             // empty speed passes without being checked as 0.
             return walk::Wander{0.5f, {5.0f, 5.0f}, {}};
         },
         "ok"},
        {[] {
             return walk::Wander{40.0f, {0.0f, 600.0f}, {}};
         },
         "ok"},
        {[] {
             return walk::Wander{40.5f, {3.0f, 8.0f}, {}};
         },
         "invalid prop grunt.mdx: wander radius 40.5 m is outside 0.5..=40"},
        {[] {
             // The lower rest bound is above the upper one. The message repeats both numbers as
             // given, 6..5, instead of swapping them.
             return walk::Wander{2.0f, {6.0f, 5.0f}, {}};
         },
         "invalid prop grunt.mdx: wander rest 6..5 s"},
        {[] {
             return walk::Wander{2.0f, {1.0f, inf}, {}};
         },
         "invalid prop grunt.mdx: wander rest 1..inf s"},
    };
    for (const auto& [make, expected] : cases) {
        EXPECT_EQ(walk_outcome(make()), expected);
    }
}

TEST(PatrolPlan, OneStopPatrolLoopsThroughItsLegs) {
    // The four legs last 2, 2.5, 1 and 2.5 s, which makes the loop of 8 s. They start at 0, 2, 4.5
    // and 5.5 s, and the times queried below are read against those starts.
    const PatrolPlan plan = build_patrol_plan({0.0f, 0.0f}, 90.0f, one_stop_patrol(), 0);
    ASSERT_EQ(plan.legs.size(), 4u);
    const float walked = std::atan2(4.0f, 3.0f) * 57.29578f;
    // A stand without a waypoint index is the rest at home; it keeps the home facing of 90
    // degrees.
    EXPECT_EQ(plan.legs[0], PatrolLeg(leg::Stand{std::nullopt, {0.0f, 0.0f}, 90.0f, 2.0f}));
    EXPECT_EQ(plan.legs[1], PatrolLeg(leg::Walk{{0.0f, 0.0f}, {3.0f, 4.0f}, 2.5f}));
    // It waits facing the way it walked in.
    EXPECT_EQ(plan.legs[2], PatrolLeg(leg::Stand{0, {3.0f, 4.0f}, walked, 1.0f}));
    EXPECT_EQ(plan.legs[3], PatrolLeg(leg::Walk{{3.0f, 4.0f}, {0.0f, 0.0f}, 2.5f}));
    EXPECT_EQ(plan.loop_seconds, 8.0);
    // One entry per waypoint, even when the waypoint names no action, so a waypoint index can be
    // used on this list.
    EXPECT_EQ(plan.actions.size(), 1u);

    // At 3.25 s the first walk is 1.25 s old, half of its 2.5 s, so the position is half of (3,
    // 4).
    const PatrolPose walking_out = patrol_position_at(plan, 3.25);
    EXPECT_TRUE(walking_out.walking);
    EXPECT_FALSE(walking_out.waypoint);
    EXPECT_FLOAT_EQ(walking_out.position.x, 1.5f);
    EXPECT_FLOAT_EQ(walking_out.position.y, 2.0f);
    EXPECT_NEAR(walking_out.facing_degrees, 53.13f, 0.01f);

    // 8.5 s wraps to 0.5 s, still resting at home. 5.0 s falls in the wait that lasts from 4.5 to
    // 5.5 s.
    EXPECT_EQ(patrol_position_at(plan, 8.5),
              (PatrolPose{std::nullopt, {0.0f, 0.0f}, 90.0f, false}));
    EXPECT_EQ(patrol_position_at(plan, 5.0), (PatrolPose{0, {3.0f, 4.0f}, walked, false}));

    // A time before 0 counts back from the loop's end: 7 s in, walking home.
    const PatrolPose before = patrol_position_at(plan, -1.0);
    EXPECT_TRUE(before.walking);
    EXPECT_NEAR(before.facing_degrees, -126.87f, 0.01f);
    // 7 s is 1.5 s into the walk home, 0.6 of the way, so 0.4 of (3, 4) remains: (1.2, 1.6).
    EXPECT_FLOAT_EQ(before.position.x, 1.2f);
    EXPECT_FLOAT_EQ(before.position.y, 1.6f);

    walk::Patrol both_ways = one_stop_patrol();
    both_ways.back_and_forth = true;
    // With a single waypoint there is no earlier one to pass on the way back, so both modes give
    // the same plan.
    EXPECT_EQ(build_patrol_plan({0.0f, 0.0f}, 90.0f, both_ways, 0), plan);
}

TEST(PatrolPlan, ATimeAtALegsEndBelongsToTheNext) {
    const PatrolPlan plan = build_patrol_plan({0.0f, 0.0f}, 90.0f, one_stop_patrol(), 0);
    EXPECT_EQ(patrol_leg_at(plan, 2.0), (PatrolLegTime{1, 0.0}));
    EXPECT_EQ(patrol_leg_at(plan, 1.5), (PatrolLegTime{0, 1.5}));
    // 10 s wraps to 2 s and -0.5 s to 7.5 s, which is 2 s after the last leg starts at 5.5 s.
    EXPECT_EQ(patrol_leg_at(plan, 10.0), (PatrolLegTime{1, 0.0}));
    EXPECT_EQ(patrol_leg_at(plan, -0.5), (PatrolLegTime{3, 2.0}));
    EXPECT_EQ(patrol_position_at(plan, 2.0).walking, true);
    EXPECT_EQ(patrol_position_at(plan, 2.0).position, (Vec2{0.0f, 0.0f}));

    const PatrolPose home{std::nullopt, {0.0f, 0.0f}, 90.0f, false};
    for (const double time :
         {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN()}) {
        // Infinity and NaN cannot be wrapped into the loop. The leg query answers nullopt and the
        // position query falls back to the home pose.
        EXPECT_EQ(patrol_position_at(plan, time), home) << time;
        EXPECT_EQ(patrol_leg_at(plan, time), std::nullopt) << time;
    }
}

TEST(PatrolPlan, StopsWithoutRestOrDistanceAddNoLeg) {
    // Waypoint 1 lies within a millimetre of home: no walk to it, and its wait keeps the
    // home facing. Waypoint 2 sets its own facing for its wait.
    walk::Patrol patrol;
    patrol.points = {Waypoint{{0.0005f, 0.0f}, 1.0f, {}, "salute"},
                     Waypoint{{4.0f, 0.0f}, 2.0f, 180.0f, {}}};
    patrol.speed = 0.1f;  // raised to the slowest walk
    const PatrolPlan plan = build_patrol_plan({0.0f, 0.0f}, 30.0f, patrol, 0);
    // No rest at home and no walk to waypoint 1 leave a stand, a walk, a stand and the walk home.
    ASSERT_EQ(plan.legs.size(), 4u);
    EXPECT_EQ(plan.legs[0], PatrolLeg(leg::Stand{0, {0.0005f, 0.0f}, 30.0f, 1.0f}));
    // The walk starts at waypoint 1, not at home, so it is 3.9995 m long; at 0.3 m/s it takes
    // about 13.3 s.
    EXPECT_FLOAT_EQ(leg_seconds(plan.legs[1]), (4.0f - 0.0005f) / 0.3f);
    EXPECT_EQ(plan.legs[2], PatrolLeg(leg::Stand{1, {4.0f, 0.0f}, 180.0f, 2.0f}));
    EXPECT_EQ(plan.actions, (std::vector<std::optional<std::string>>{"salute", std::nullopt}));

    // Back and forth returns through the earlier waypoints with their own indices.
    patrol.back_and_forth = true;
    patrol.points.push_back(Waypoint{{4.0f, 4.0f}, 1.0f, {}, {}});
    const PatrolPlan there_and_back = build_patrol_plan({0.0f, 0.0f}, 30.0f, patrol, 0);
    std::vector<std::optional<std::size_t>> waits;
    for (const PatrolLeg& leg : there_and_back.legs) {
        if (const auto* stand = std::get_if<leg::Stand>(&leg)) {
            waits.push_back(stand->waypoint);
        }
    }
    // The far waypoint is waited at once, the others on the way out and again on the way back.
    EXPECT_EQ(waits, (std::vector<std::optional<std::size_t>>{0, 1, 2, 1, 0}));

    // Standing at home with no rest and nowhere to go: no legs, and the queries answer home.
    walk::Patrol still;
    still.points = {Waypoint{{1.0f, 1.0f}, 0.0f, {}, {}}};
    const PatrolPlan empty = build_patrol_plan({1.0f, 1.0f}, 45.0f, still, 0);
    EXPECT_TRUE(empty.legs.empty());
    // A loop of 0 s leaves nothing to wrap a time into, so the query has to handle this before any
    // division by the length.
    EXPECT_FALSE(empty.loop_seconds > 0.0);
    EXPECT_EQ(patrol_position_at(empty, 3.0),
              (PatrolPose{std::nullopt, {1.0f, 1.0f}, 45.0f, false}));
}

TEST(PatrolPlan, WanderersDrawTheirStopsFromNameAndPlace) {
    const walk::Wander wander{6.0f, {2.0f, 5.0f}, {}};
    // Keeps the standing legs only, which makes index 0 the rest at home and index 1 the first
    // drawn stop.
    const auto stands = [&](Vec2 home, std::string_view name) {
        const PatrolPlan plan = build_patrol_plan(home, 0.0f, wander, patrol_seed(name, home));
        std::vector<leg::Stand> stops;
        for (const PatrolLeg& leg : plan.legs) {
            if (const auto* stand = std::get_if<leg::Stand>(&leg)) {
                stops.push_back(*stand);
            }
        }
        return stops;
    };
    const std::vector<leg::Stand> first = stands({10.0f, -4.0f}, "Old Tom");
    // The rest at home and 12 drawn stops.
    ASSERT_EQ(first.size(), 13u);
    for (const leg::Stand& stop : first) {
        EXPECT_FALSE(stop.waypoint);
        EXPECT_LE(length(stop.position - Vec2{10.0f, -4.0f}), 6.0f);
        EXPECT_GE(stop.seconds, 2.0f);
        EXPECT_LE(stop.seconds, 5.0f);
    }
    EXPECT_EQ(first[0].position, (Vec2{10.0f, -4.0f}));
    EXPECT_EQ(stands({10.0f, -4.0f}, "Old Tom"), first);
    // A centimetre east, the same name walks another path, not the same one moved.
    const std::vector<leg::Stand> moved = stands({10.01f, -4.0f}, "Old Tom");
    // Offsets from each home are compared because the absolute positions would differ even if the
    // same path had merely been shifted.
    const Vec2 moved_offset = moved[1].position - Vec2{10.01f, -4.0f};
    EXPECT_NE(moved_offset, (first[1].position - Vec2{10.0f, -4.0f}));
    EXPECT_NE(stands({10.0f, -4.0f}, "Old Tim")[1].position, first[1].position);

    // Outputs 1 (home rest), then 2, 3, 4 for the first stop's radius, angle and rest.
    SplitMix64 random{patrol_seed("Old Tom", {10.0f, -4.0f})};
    const float home_rest = 2.0f + random.next_f32() * 3.0f;
    const float r = std::sqrt(random.next_f32()) * 6.0f;
    const float a = random.next_f32() * 2.0f * std::numbers::pi_v<float>;
    EXPECT_EQ(first[0].seconds, home_rest);
    EXPECT_EQ(first[1].position, (Vec2{10.0f + r * std::cos(a), -4.0f + r * std::sin(a)}));
    EXPECT_TRUE(build_patrol_plan({}, 0.0f, wander, 7).actions.empty());
}

TEST(PatrolPlan, SeedHashesTheNameThenThePlacesBytes) {
    // FNV-1a 64 of "Ab" and the little-endian bytes of 1.0f (00 00 80 3f) and -2.0f
    // (00 00 00 c0).
    const std::uint8_t bytes[] = {'A', 'b', 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0};
    EXPECT_EQ(patrol_seed("Ab", {1.0f, -2.0f}), fnv1a64(bytes));
}

}  // namespace
}  // namespace vornhall::content::scenery
