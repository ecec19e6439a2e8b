/*
 * Drives the movement code tick by tick on small hand-built maps and compares positions, headings,
 * heights and air states with worked values. A MoveState carries everything from one call to the
 * next, while the shapes are built once per map and only read. Walking comes first, then the
 * flush, then the vertical step, which decides from the new position whether the unit still stands
 * on something. The velocity it is given becomes the fall's horizontal velocity, so the order of
 * calls matters.
 */
#include "sim/movement.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sim/tests/fixtures.hpp"

namespace vornhall::sim {
namespace {

using test::box;
using test::circle;
using test::flat_floor;
using test::open_map;
using test::pillar;

/// Runs one whole tick as the prediction does: walk, flush, vertical step.
void run_tick(MoveState& state, const ZizorShapes& shapes, std::uint64_t tick, float speed,
              Vec2 move, bool gates_open = true) {
    const Vec2 v = step_movement(state, shapes, gates_open, MoveControl::Free, speed, {move, {}});
    const Vec2 u = ride_flush(state, shapes, gates_open);
    // The dot product is negative only when the walk opposes the flush, and subtracting u * k then
    // removes exactly that part. With v = (-0.3, 0.4) and u = (1, 0), k is -0.3 and (0, 0.4)
    // remains. A walk along the flush, or a zero u, gives k = 0 and passes v on unchanged.
    const float k = std::min(dot(v, u), 0.0f);
    vertical_step(state, shapes, tick, v - u * k);
}

TEST(UnitRadius, ZeroNegativeAndNonFiniteAreRefused) {
    EXPECT_TRUE(check_unit_radius(0.5f));
    EXPECT_FALSE(check_unit_radius(0.0f));
    EXPECT_FALSE(check_unit_radius(-1.0f));
    EXPECT_FALSE(check_unit_radius(std::nanf("")));
    EXPECT_FALSE(check_unit_radius(INFINITY));
    // A state with a refused radius does not move (and does not loop without end).
    const ZizorShapes shapes = build_zizor_shapes(open_map());
    MoveState state;
    state.radius = 0.0f;
    step_movement(state, shapes, true, MoveControl::Free, 7.0f, {{1, 0}, {}});
    EXPECT_EQ(state.position, (Vec2{}));
}

TEST(SubSteps, SevenMetresASecondIsOneStepEightIsTwo) {
    // One tick covers 7/30 = 0.2333 m here and 8/30 = 0.2667 m on the next line, so for a radius
    // of 0.5 m the longest single sub-step lies between the two.
    EXPECT_EQ(sub_step_count(Vec2{7.0f, 0} * tick_seconds, 0.5f), 1u);
    EXPECT_EQ(sub_step_count(Vec2{8.0f, 0} * tick_seconds, 0.5f), 2u);
    // An absurd displacement is capped, which bounds the work one tick can cost.
    EXPECT_EQ(sub_step_count(Vec2{1e30f, 0}, 0.5f), max_sub_steps);
    const ZizorShapes shapes = build_zizor_shapes(open_map());
    MoveState state;
    const Vec2 v = step_movement(state, shapes, true, MoveControl::Free, 7.0f, {{1, 0}, {}});
    EXPECT_EQ(v, (Vec2{7, 0}));
    EXPECT_NEAR(state.position.x, 0.2333333f, 1e-6f);
    EXPECT_EQ(state.facing, (Vec2{1, 0}));
}

TEST(StepMovement, AWallStopsTheUnitButNotTheReturnedVelocity) {
    ZizorMap map = open_map();
    map.obstacles.push_back(pillar(box(0.6f, -5, 2, 5)));
    const ZizorShapes shapes = build_zizor_shapes(map);
    MoveState state;
    for (int i = 0; i < 5; ++i) {
        const Vec2 v = step_movement(state, shapes, true, MoveControl::Free, 7.0f, {{1, 0}, {}});
        EXPECT_EQ(v, (Vec2{7, 0}));
    }
    // Five free ticks would reach x = 1.167. The wall's face is at 0.6 and the unit's radius is
    // 0.5, so its centre stops at 0.1.
    EXPECT_NEAR(state.position.x, 0.1f, 1e-5f);
}

// Both controls return a zero velocity and leave the position alone even though a move is
// requested; they differ only in whether the requested facing is taken.
TEST(StepMovement, TurnTurnsInPlaceAndLockedIgnoresTheFacing) {
    const ZizorShapes shapes = build_zizor_shapes(open_map());
    MoveState state;
    const Vec2 north{0, 1};
    EXPECT_EQ(step_movement(state, shapes, true, MoveControl::Turn, 7.0f, {{1, 0}, north}),
              (Vec2{}));
    EXPECT_EQ(state.position, (Vec2{}));
    EXPECT_EQ(state.facing, north);
    EXPECT_EQ(step_movement(state, shapes, true, MoveControl::Locked, 7.0f, {{1, 0}, Vec2{1, 0}}),
              (Vec2{}));
    EXPECT_EQ(state.position, (Vec2{}));
    EXPECT_EQ(state.facing, north);
}

/// A unit standing on a 1 m high platform at its eastern edge.
struct Ledge {
    ZizorShapes shapes;
    MoveState state;
};

// The platform ends at x = 0 and the unit starts 0.1 m inside it, so a single tick at 7 m/s
// (0.2333 m) carries its centre past the edge.
Ledge ledge(float height) {
    ZizorMap map = open_map();
    map.floors.push_back(flat_floor(box(-10, -10, 0, 10), height));
    Ledge out{build_zizor_shapes(map), {}};
    out.state.position = {-0.1f, 0};
    out.state.height = height;
    return out;
}

TEST(Falling, WalkingOffALedgeKeepsTheWalkingVelocityWithoutSteering) {
    Ledge l = ledge(1.0f);
    run_tick(l.state, l.shapes, 100, 7.0f, {1, 0});
    EXPECT_EQ(l.state.air, Air::AirborneMoving);
    EXPECT_EQ(l.state.air_velocity, (Vec2{7, 0}));
    // The arc's top is placed on the next tick, with its base 1.1 m below the platform. The height
    // therefore begins at exactly the platform's and falls from there without a jump upwards.
    EXPECT_EQ(l.state.arc_tick, 101u);
    EXPECT_EQ(l.state.arc_base, 1.0f - 1.1f);
    EXPECT_EQ(l.state.height, 1.0f);  // the fall starts next tick
    const float x = l.state.position.x;
    run_tick(l.state, l.shapes, 101, 7.0f, {0, 1});  // steering north does nothing
    EXPECT_EQ(l.state.air_velocity, (Vec2{7, 0}));
    EXPECT_NEAR(l.state.position.x - x, 0.2333333f, 1e-5f);
    EXPECT_EQ(l.state.position.y, 0.0f);
    EXPECT_EQ(l.state.facing, (Vec2{1, 0}));
    // The fall drops 1.1 n^2 / 81 after n ticks and lands on the ground.
    EXPECT_FLOAT_EQ(l.state.height, 1.0f - 1.1f * 1.0f / 81.0f);
    int ticks = 1;
    while (l.state.air != Air::Grounded && ticks < 100) {
        run_tick(l.state, l.shapes, 101 + ticks, 7.0f, {1, 0});
        ++ticks;
    }
    EXPECT_EQ(l.state.air, Air::Grounded);
    EXPECT_EQ(l.state.height, 0.0f);
    // With the top at 1 m, n = 8 gives 1 - 1.1 * 64 / 81 = 0.131, still in the air; n = 9 gives
    // -0.1, below the ground, so the unit lands and its height is set to 0.
    EXPECT_EQ(ticks, 9);  // 1.1 (81 - 0)/81 ... falls 1 m within 9 ticks
}

TEST(Falling, PushedOffWithoutMovingMaySteerOnceAtHalfSpeed) {
    Ledge l = ledge(1.0f);
    l.state.position = {0.3f, 0};  // beyond the edge, not walking
    // A zero velocity at the moment of leaving the floor gives AirborneStill instead of
    // AirborneMoving, and only that state still accepts a steer.
    vertical_step(l.state, l.shapes, 10, {});
    ASSERT_EQ(l.state.air, Air::AirborneStill);
    run_tick(l.state, l.shapes, 11, 7.0f, {0, 1});
    EXPECT_EQ(l.state.air, Air::AirborneMoving);
    // Half of 7 m/s. Steering also switches the state to AirborneMoving, which is why the eastward
    // input of the next tick changes nothing.
    EXPECT_EQ(l.state.air_velocity, (Vec2{0, 3.5f}));
    EXPECT_EQ(l.state.facing, (Vec2{0, 1}));
    run_tick(l.state, l.shapes, 12, 7.0f, {1, 0});  // a second steer is ignored
    EXPECT_EQ(l.state.air_velocity, (Vec2{0, 3.5f}));
}

TEST(VerticalStep, StepsAndDrops) {
    struct Case {
        const char* name;
        float floor_height;  // the floor beside the unit, east of x = 0
        float feet;          // where the unit stands, west of x = 0
        bool falls;
    };
    // A height difference of 0.35 m is followed on foot in both directions, while a drop of 0.36 m
    // already starts a fall.
    const std::vector<Case> cases = {
        {"step up 0.35", 0.35f, 0.0f, false},
        {"drop 0.35", 0.0f, 0.35f, false},
        {"drop 0.36", 0.0f, 0.36f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZizorMap map = open_map();
        map.floors.push_back(flat_floor(box(-10, -10, 0, 10), c.feet));
        map.floors.push_back(flat_floor(box(0, -10, 10, 10), c.floor_height));
        const ZizorShapes shapes = build_zizor_shapes(map);
        MoveState state;
        state.position = {-0.1f, 0};
        state.height = c.feet;
        run_tick(state, shapes, 0, 7.0f, {1, 0});
        EXPECT_GT(state.position.x, 0.0f);
        EXPECT_EQ(state.air != Air::Grounded, c.falls);
        if (!c.falls) {
            // A unit that stays grounded takes the new floor's height within the same tick.
            EXPECT_EQ(state.height, c.floor_height);
        }
    }
}

TEST(VerticalStep, ALongFallKeepsTheArcValueOfTick1024) {
    const ZizorShapes shapes = build_zizor_shapes(open_map());
    MoveState state;
    state.air = Air::AirborneStill;
    state.arc_tick = 0;
    state.arc_base = 1.0e6f;  // far above everything
    // The arc is evaluated for the end of the tick: n = tick + 1 - arc_tick, so tick 1023 gives n
    // = 1024. Tick 5000 would give 5001, but n is held at 1024 and the height stays put.
    vertical_step(state, shapes, 1023, {});
    const float at_1024 = state.height;
    EXPECT_FLOAT_EQ(at_1024, 1.0e6f + 4.0f * (9 - 1024) * (9 + 1024) / 324.0f * 1.1f);
    vertical_step(state, shapes, 5000, {});
    EXPECT_EQ(state.height, at_1024);
    EXPECT_EQ(arc_height(0.0f, 9, 0), 1.1f);
    EXPECT_EQ(arc_height(0.0f, 9, 9), 0.0f);
    // A corrupt arc length does not overflow.
    EXPECT_TRUE(std::isfinite(arc_height(0.0f, UINT32_MAX, 0)));
}

TEST(VerticalStep, AJumpRisesAndLandsAgain) {
    const ZizorShapes shapes = build_zizor_shapes(open_map());
    MoveState state;
    // As the prediction starts a jump at tick 100: apex reference 9 ticks later.
    state.air = Air::AirborneStill;
    // The first step, at tick 100, has n = 101 - 109 = -8 and a height of 1.1 * 17 / 81 = 0.231,
    // so the unit is already clear of the ground and does not land at once.
    state.arc_tick = 109;
    state.arc_base = 0.0f;
    float highest = 0.0f;
    std::uint64_t tick = 100;
    for (; state.air != Air::Grounded && tick < 200; ++tick) {
        vertical_step(state, shapes, tick, {});
        highest = std::max(highest, state.height);
    }
    EXPECT_EQ(highest, 1.1f);
    // The top comes at tick 108 (n = 0) and the landing at tick 117 (n = 9); the loop's increment
    // then makes it 118.
    EXPECT_EQ(tick, 118u);  // back on the ground 18 ticks later
    EXPECT_EQ(state.height, 0.0f);
}

TEST(RideFlush, CarriesOnlyWhileGatesAreOpen) {
    ZizorMap map = open_map();
    Floor water = flat_floor(box(-5, -5, 5, 5), 0.0f);
    water.flush = Flush{{3, 0}, true};
    map.floors.push_back(water);
    const ZizorShapes shapes = build_zizor_shapes(map);
    MoveState state;
    EXPECT_EQ(ride_flush(state, shapes, false), (Vec2{}));
    EXPECT_EQ(state.position, (Vec2{}));
    // The result is the flush's direction at unit length, not its velocity of 3 m/s; the position
    // moves by 3/30 = 0.1 m.
    EXPECT_EQ(ride_flush(state, shapes, true), (Vec2{1, 0}));
    EXPECT_NEAR(state.position.x, 0.1f, 1e-6f);
}

TEST(RideFlush, WalkingAgainstAFlushDoesNotCarryTheOpposingPartIntoAFall) {
    ZizorMap map = open_map();
    Floor water = flat_floor(box(-5, -5, 0, 5), 0.5f);
    water.flush = Flush{{1, 0}, true};
    map.floors.push_back(water);
    const ZizorShapes shapes = build_zizor_shapes(map);
    MoveState state;
    state.position = {-0.02f, 0};
    state.height = 0.5f;
    // Walking north-west against an eastward flush that pushes the unit off its east edge.
    const Vec2 move{-0.6f, 0.8f};
    // The walk takes x from -0.02 to -0.03 and the flush adds 1/30, ending near 0.0033, just past
    // the edge. The 0.5 m drop is too deep to follow on foot, so a fall begins.
    run_tick(state, shapes, 0, 0.5f, move);
    ASSERT_NE(state.air, Air::Grounded);
    EXPECT_EQ(state.air_velocity.x, 0.0f);  // the westward part is dropped
    EXPECT_FLOAT_EQ(state.air_velocity.y, 0.4f);
}

}  // namespace
}  // namespace vornhall::sim
