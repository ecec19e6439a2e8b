#include "sim/geometry.hpp"

#include <cmath>
#include <limits>
#include <optional>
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

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(CollisionShape, PolygonNormalsPointOutAndEdgesCountAsInside) {
    const CollisionShape shape = to_collision_shape(box(0, 0, 2, 2));
    const auto& polygon = std::get<CollisionPolygon>(shape);
    ASSERT_EQ(polygon.normals.size(), 4u);
    EXPECT_EQ(polygon.normals[0], (Vec2{0, -1}));
    EXPECT_EQ(polygon.normals[1], (Vec2{1, 0}));
    EXPECT_EQ(polygon.normals[2], (Vec2{0, 1}));
    EXPECT_EQ(polygon.normals[3], (Vec2{-1, 0}));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_LE(dot(Vec2{1, 1} - polygon.points[i], polygon.normals[i]), 0.0f);
    }
    EXPECT_TRUE(shape_contains(shape, {1, 1}));
    EXPECT_TRUE(shape_contains(shape, {2, 1}));  // on an edge
    EXPECT_TRUE(shape_contains(shape, {0, 0}));  // on a corner
    EXPECT_FALSE(shape_contains(shape, {2.001f, 1}));
    const CollisionShape round = to_collision_shape(circle(0, 0, 1));
    EXPECT_TRUE(shape_contains(round, {1, 0}));
    EXPECT_FALSE(shape_contains(round, {1.001f, 0}));
}

TEST(CollisionShape, RepeatedPolygonPointGivesNoNaN) {
    const CollisionShape shape =
        to_collision_shape(PolygonShape{{{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}});
    EXPECT_TRUE(shape_contains(shape, {1, 1}));
    EXPECT_FALSE(shape_contains(shape, {3, 1}));
}

TEST(CirclePenetration, CircleCases) {
    const CollisionShape pillar_shape = to_collision_shape(circle(0, 0, 1));
    // Centre exactly on the obstacle's centre: pushed along +x by the whole depth.
    const std::optional<Vec2> centred = circle_penetration(pillar_shape, {0, 0}, 0.5f);
    ASSERT_TRUE(centred);
    EXPECT_EQ(*centred, (Vec2{1.5f, 0}));
    const std::optional<Vec2> beside = circle_penetration(pillar_shape, {0, 1.2f}, 0.5f);
    ASSERT_TRUE(beside);
    EXPECT_NEAR(beside->x, 0.0f, 1e-6f);
    EXPECT_NEAR(beside->y, 0.3f, 1e-6f);
    EXPECT_FALSE(circle_penetration(pillar_shape, {0, 1.5f}, 0.5f));  // touching only
    EXPECT_FALSE(circle_penetration(pillar_shape, {3, 0}, 0.5f));
}

TEST(CirclePenetration, PolygonCases) {
    const CollisionShape wall = to_collision_shape(box(0, 0, 2, 2));
    // Centre inside, nearest the right edge: pushed out through it by r - s.
    const std::optional<Vec2> inside = circle_penetration(wall, {1.8f, 1}, 0.5f);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->x, 0.7f, 1e-6f);
    EXPECT_EQ(inside->y, 0.0f);
    // Centre outside beside an edge.
    const std::optional<Vec2> outside = circle_penetration(wall, {2.3f, 1}, 0.5f);
    ASSERT_TRUE(outside);
    EXPECT_NEAR(outside->x, 0.2f, 1e-6f);
    EXPECT_NEAR(outside->y, 0.0f, 1e-6f);
    // Near a corner the push points away from the corner.
    const std::optional<Vec2> corner = circle_penetration(wall, {2.3f, 2.3f}, 0.5f);
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->x, corner->y, 1e-6f);
    EXPECT_GT(corner->x, 0.0f);
    EXPECT_FALSE(circle_penetration(wall, {2.6f, 2.6f}, 0.5f));
    // Centre exactly on an edge: pushed along that edge's normal by the whole radius.
    const std::optional<Vec2> on_edge = circle_penetration(wall, {2, 1}, 0.5f);
    ASSERT_TRUE(on_edge);
    EXPECT_EQ(*on_edge, (Vec2{0.5f, 0}));
}

TEST(SegmentInterval, Cases) {
    const CollisionShape round = to_collision_shape(circle(0, 0, 1));
    const CollisionShape square = to_collision_shape(box(0, 0, 2, 2));
    struct Case {
        const char* name;
        const CollisionShape* shape;
        Vec2 a;
        Vec2 b;
        float margin;
        std::optional<SegmentSpan> expected;
    };
    const std::vector<Case> cases = {
        {"point inside circle", &round, {0.5f, 0}, {0.5f, 0}, 0, SegmentSpan{0, 1}},
        {"point outside circle", &round, {2, 0}, {2, 0}, 0, std::nullopt},
        {"point inside margin", &round, {1.05f, 0}, {1.05f, 0}, 0.1f, SegmentSpan{0, 1}},
        {"through circle", &round, {-2, 0}, {2, 0}, 0, SegmentSpan{0.25f, 0.75f}},
        {"starts in circle", &round, {0, 0}, {2, 0}, 0, SegmentSpan{0, 0.5f}},
        {"misses circle", &round, {-2, 2}, {2, 2}, 0, std::nullopt},
        {"point inside polygon", &square, {1, 1}, {1, 1}, 0, SegmentSpan{0, 1}},
        {"point outside polygon", &square, {3, 1}, {3, 1}, 0, std::nullopt},
        {"through polygon", &square, {-1, 1}, {3, 1}, 0, SegmentSpan{0.25f, 0.75f}},
        {"parallel outside an edge", &square, {-1, 3}, {3, 3}, 0, std::nullopt},
        {"parallel along an edge", &square, {-1, 2}, {3, 2}, 0, SegmentSpan{0.25f, 0.75f}},
        {"grown polygon", &square, {-1, 2.5f}, {3, 2.5f}, 0.5f, SegmentSpan{0.125f, 0.875f}},
        {"ends before polygon", &square, {-3, 1}, {-1, 1}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SegmentSpan> got = segment_interval(*c.shape, c.a, c.b, c.margin);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_NEAR(got->t0, c.expected->t0, 1e-6f);
            EXPECT_NEAR(got->t1, c.expected->t1, 1e-6f);
        }
    }
}

TEST(ClampIntoShape, CircleAndPolygon) {
    const CollisionShape round = to_collision_shape(circle(0, 0, 10));
    EXPECT_EQ(clamp_into(round, {3, 4}, 1), (Vec2{3, 4}));
    const Vec2 drawn = clamp_into(round, {30, 40}, 1);
    EXPECT_NEAR(drawn.x, 5.4f, 1e-5f);
    EXPECT_NEAR(drawn.y, 7.2f, 1e-5f);
    // A unit wider than the circle ends at its centre.
    EXPECT_EQ(clamp_into(to_collision_shape(circle(1, 1, 0.2f)), {5, 5}, 1), (Vec2{1, 1}));
    const CollisionShape square = to_collision_shape(box(0, 0, 4, 4));
    EXPECT_EQ(clamp_into(square, {10, -10}, 1), (Vec2{3, 1}));
    EXPECT_EQ(clamp_into(square, {2, 2}, 1), (Vec2{2, 2}));
}

/// An area with two rooms: a western room joined to the area, and a far eastern room.
ZizorShapes roomed_shapes() {
    ZizorMap map;
    map.area = box(-10, -10, 10, 10);
    map.rooms.push_back(Room{box(-20, -2, -9, 2), Vec2{-8, 0}});
    map.rooms.push_back(Room{box(11, -2, 20, 2), std::nullopt});
    return build_zizor_shapes(map);
}

TEST(ClampToWalkable, KeepsTargetsThatFitAndPrefersThePartTheUnitStandsIn) {
    const ZizorShapes shapes = roomed_shapes();
    ASSERT_EQ(shapes.rooms.size(), 2u);
    EXPECT_EQ(shapes.rooms[0].exit, (Vec2{-8, 0}));
    EXPECT_EQ(clamp_to_walkable(shapes, {0, 0}, {5, 5}, 0.5f), (Vec2{5, 5}));
    EXPECT_EQ(clamp_to_walkable(shapes, {0, 0}, {-15, 0}, 0.5f), (Vec2{-15, 0}));  // in a room
    // Beyond the area's eastern edge, nearer to the eastern room: the unit stays in the area.
    const Vec2 east = clamp_to_walkable(shapes, {0, 0}, {10.8f, 0}, 0.5f);
    EXPECT_EQ(east, (Vec2{9.5f, 0}));
    // Starting in the eastern room, the same target stays in that room.
    const Vec2 from_room = clamp_to_walkable(shapes, {15, 0}, {10.8f, 0}, 0.5f);
    EXPECT_EQ(from_room, (Vec2{11.5f, 0}));
    // Without rooms the area alone decides.
    ZizorMap plain;
    plain.area = box(-10, -10, 10, 10);
    EXPECT_EQ(clamp_to_walkable(build_zizor_shapes(plain), {0, 0}, {20, 0}, 0.5f), (Vec2{9.5f, 0}));
}

TEST(ResolvePosition, StopsAfterFourPassesBetweenTwoObstacles) {
    ZizorMap map = open_map();
    map.obstacles.push_back(pillar(circle(-1, 0, 0.8f)));
    map.obstacles.push_back(pillar(circle(1, 0, 0.8f)));
    const ZizorShapes shapes = build_zizor_shapes(map);
    // The gap is narrower than the unit: the pushes alternate for ever, so the fourth pass's
    // result stands.
    const Vec2 end = resolve_position(shapes, {0, -3}, {0, 0}, 0.5f, 0, false);
    EXPECT_NEAR(end.x, -0.3f, 1e-5f);
    EXPECT_EQ(end.y, 0.0f);
    EXPECT_FALSE(position_is_clear(shapes, end, 0.5f, 0.01f, 0, false));
}

TEST(ResolvePosition, ObstaclesGatesAndFloorsPushByTheBodyBand) {
    ZizorMap map = open_map();
    Obstacle high = pillar(circle(0, 0, 1));
    high.bottom = 3.0f;
    map.obstacles.push_back(high);
    map.gates.push_back(pillar(box(5, -1, 6, 1)));
    map.floors.push_back(flat_floor(box(10, -1, 12, 1), 1.0f));
    const ZizorShapes shapes = build_zizor_shapes(map);
    // Under a high obstacle the unit stands; standing at 1 m it is pushed out.
    EXPECT_EQ(resolve_position(shapes, {0, -3}, {0, 0}, 0.5f, 0, false), (Vec2{0, 0}));
    EXPECT_EQ(resolve_position(shapes, {0, -3}, {0, 0}, 0.5f, 1.0f, false), (Vec2{1.5f, 0}));
    // A closed gate pushes, an open one does not.
    EXPECT_EQ(resolve_position(shapes, {3, 0}, {4.8f, 0}, 0.5f, 0, false), (Vec2{4.5f, 0}));
    EXPECT_EQ(resolve_position(shapes, {3, 0}, {4.8f, 0}, 0.5f, 0, true), (Vec2{4.8f, 0}));
    // A floor 1 m high is a wall from the ground.
    EXPECT_EQ(resolve_position(shapes, {8, 0}, {9.8f, 0}, 0.5f, 0, true), (Vec2{9.5f, 0}));
    EXPECT_TRUE(position_is_clear(shapes, {9.5f, 0}, 0.5f, 0.001f, 0, true));
    EXPECT_FALSE(position_is_clear(shapes, {9.8f, 0}, 0.5f, 0.001f, 0, true));
    EXPECT_FALSE(position_is_clear(shapes, {4.8f, 0}, 0.5f, 0.001f, 0, false));
    EXPECT_TRUE(position_is_clear(shapes, {4.8f, 0}, 0.5f, 0.001f, 0, true));
}

TEST(FloorIsWall, BodyBandAndStepCases) {
    struct Case {
        const char* name;
        Floor floor;
        float z;
        bool is_wall;
    };
    Floor high_slab = flat_floor(box(0, 0, 2, 2), 4.0f);
    high_slab.underside = SlabUnderside{1.0f};  // underside at 3.0 > 0 + 2.5
    Floor low_slab = high_slab;
    low_slab.underside = SlabUnderside{2.0f};  // underside at 2.0 < 2.5
    const std::vector<Case> cases = {
        {"solid 0.35 above the feet", flat_floor(box(0, 0, 2, 2), 0.35f), 0, false},
        {"solid 0.36 above the feet", flat_floor(box(0, 0, 2, 2), 0.36f), 0, true},
        {"slab with its underside over the head", high_slab, 0, false},
        {"slab reaching into the body band", low_slab, 0, true},
        {"floor below the feet", flat_floor(box(0, 0, 2, 2), 1.0f), 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FloorShape> floors = build_zizor_shapes(ZizorMap{.area = circle(0, 0, 50),
                                                                           .rooms = {},
                                                                           .obstacles = {},
                                                                           .gates = {},
                                                                           .floors = {c.floor}})
                                                   .floors;
        EXPECT_EQ(floor_is_wall(floors, floors[0], {-0.2f, 1}, c.z), c.is_wall);
    }
}

TEST(FloorIsWall, StandingOnANeighbourFloorWithinAStepClimbs) {
    ZizorMap map = open_map();
    map.floors.push_back(flat_floor(box(0, 0, 2, 2), 0.7f));   // the high floor
    map.floors.push_back(flat_floor(box(-3, 0, 0, 2), 0.4f));  // a landing beside it
    const ZizorShapes shapes = build_zizor_shapes(map);
    // On the landing at 0.4 the 0.7 floor is 0.3 higher at its edge: no wall.
    EXPECT_FALSE(floor_is_wall(shapes.floors, shapes.floors[0], {-0.2f, 1}, 0.4f));
    // From the ground beside the landing it is a wall.
    EXPECT_TRUE(floor_is_wall(shapes.floors, shapes.floors[0], {1, -0.2f}, 0.0f));
}

TEST(SimFloorHeight, StepsOntoFloorsWithinAStep) {
    EXPECT_EQ(sim_floor_height(build_zizor_shapes(open_map()), {0, 0}, 0), 0.0f);
    ZizorMap map = open_map();
    map.floors.push_back(flat_floor(box(0, 0, 2, 2), 0.35f));
    map.floors.push_back(flat_floor(box(4, 0, 6, 2), 0.36f));
    map.floors.push_back(flat_floor(box(0, 0, 2, 2), 0.2f));
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_EQ(sim_floor_height(shapes, {1, 1}, 0), 0.35f);
    EXPECT_EQ(sim_floor_height(shapes, {5, 1}, 0), 0.0f);
    EXPECT_EQ(sim_floor_height(shapes, {5, 1}, 0.02f), 0.36f);
}

TEST(FloorHeight, RampClampsToItsEnds) {
    ZizorMap map = open_map();
    map.floors.push_back(Floor{box(0, 0, 10, 2), RampHeight{{0, 1}, {10, 1}, 0.0f, 2.0f},
                               SolidUnderside{}, std::nullopt});
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_EQ(floor_height_at(shapes.floors[0], {5, 1}), 1.0f);
    EXPECT_EQ(floor_height_at(shapes.floors[0], {-5, 1}), 0.0f);
    EXPECT_EQ(floor_height_at(shapes.floors[0], {15, 1}), 2.0f);
    // Walking up the ramp the floor is always within a step.
    EXPECT_FLOAT_EQ(sim_floor_height(shapes, {5, 1}, 0.9f), 1.0f);
    // A ramp whose ends coincide counts as its low end everywhere.
    map.floors[0].height = RampHeight{{1, 1}, {1, 1}, 0.5f, 2.0f};
    EXPECT_EQ(floor_height_at(build_zizor_shapes(map).floors[0], {5, 1}), 0.5f);
}

TEST(FloorTopContaining, Cases) {
    ZizorMap map = open_map();
    Floor slab = flat_floor(box(0, 0, 2, 2), 3.0f);
    slab.underside = SlabUnderside{0.5f};
    map.floors.push_back(slab);
    map.floors.push_back(flat_floor(box(0, 0, 2, 2), 5.0f));
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_EQ(floor_top_containing(shapes, {1, 1, 0}, false), 0.0f);
    EXPECT_EQ(floor_top_containing(shapes, {1, 1, 2.7f}, false), 3.0f);  // lowest top
    EXPECT_EQ(floor_top_containing(shapes, {1, 1, 2.7f}, true), 5.0f);
    EXPECT_EQ(floor_top_containing(shapes, {1, 1, 6.0f}, false), std::nullopt);
    EXPECT_EQ(floor_top_containing(build_zizor_shapes(open_map()), {1, 1, 1}, false), std::nullopt);
}

TEST(FlushVelocity, CarriesOnlyWhileGatesAreOpen) {
    ZizorMap map = open_map();
    Floor water = flat_floor(box(0, 0, 4, 4), 0.0f);
    water.flush = Flush{{2, 0}, true};
    map.floors.push_back(water);
    Floor still = flat_floor(box(2, 0, 4, 4), 0.0f);
    map.floors.push_back(still);  // equal height, later: decides at x >= 2
    Floor drifting = flat_floor(box(0, 2, 1, 4), 0.2f);
    drifting.flush = Flush{{0, 1}, false};
    map.floors.push_back(drifting);
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_EQ(flush_velocity(shapes, {1, 1}, 0, false), (Vec2{}));
    EXPECT_EQ(flush_velocity(shapes, {1, 1}, 0, true), (Vec2{2, 0}));
    EXPECT_EQ(flush_velocity(shapes, {3, 1}, 0, true), (Vec2{}));          // the later floor wins
    EXPECT_EQ(flush_velocity(shapes, {0.5f, 3}, 0, true), (Vec2{}));       // flag off
    EXPECT_EQ(flush_velocity(shapes, {1, 1}, 1.44f, true), (Vec2{2, 0}));  // just above it
    EXPECT_EQ(flush_velocity(shapes, {1, 1}, 1.46f, true), (Vec2{}));      // too high above
    EXPECT_EQ(flush_velocity(shapes, {8, 8}, 0, true), (Vec2{}));
}

TEST(LineOfSight, ObstaclesAndGates) {
    ZizorMap map = open_map();
    map.obstacles.push_back(pillar(circle(0, 0, 1)));
    map.obstacles.push_back(pillar(circle(0, 10, 1), false));
    Obstacle low_wall = pillar(box(-1, 19, 1, 21));
    low_wall.top = 1.0f;
    map.obstacles.push_back(low_wall);
    map.gates.push_back(pillar(box(-1, -11, 1, -9)));
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, 0, 1}, {5, 0, 1}, true));
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 1.5f, 1}, {5, 1.5f, 1}, true));
    // Grazing the pillar's edge does not block.
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 1, 1}, {5, 1, 1}, true));
    // Not blocking sight, but still pushing.
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 10, 1}, {5, 10, 1}, true));
    EXPECT_TRUE(resolve_position(shapes, {-5, 10}, {0, 10}, 0.5f, 0, true) != (Vec2{0, 10}));
    // Over a low wall, but not through it.
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 20, 1.5f}, {5, 20, 1.5f}, true));
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, 20, 0.5f}, {5, 20, 0.5f}, true));
    // A gate blocks until open.
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, -10, 1}, {5, -10, 1}, false));
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, -10, 1}, {5, -10, 1}, true));
    // Clear of the walls: the obstacles are left out, the closed gate is not.
    EXPECT_TRUE(clear_of_walls(shapes, {-5, 0, 1}, {5, 0, 1}, true));
    EXPECT_TRUE(clear_of_walls(shapes, {-5, 20, 0.5f}, {5, 20, 0.5f}, true));
    EXPECT_FALSE(clear_of_walls(shapes, {-5, -10, 1}, {5, -10, 1}, false));
}

TEST(LineOfSight, RegionEdgeIsTestedOnlyWithRooms) {
    ZizorMap plain;
    plain.area = box(-10, -10, 10, 10);
    EXPECT_TRUE(line_of_sight_clear(build_zizor_shapes(plain), {0, 0, 1}, {30, 0, 1}, false));
    const ZizorShapes shapes = roomed_shapes();
    EXPECT_TRUE(line_of_sight_clear(shapes, {0, 0, 1}, {-15, 0, 1}, false));  // into a room
    EXPECT_FALSE(line_of_sight_clear(shapes, {0, 0, 1}, {15, 0, 1}, false));  // across a gap
    EXPECT_FALSE(line_of_sight_clear(shapes, {0, 0, 1}, {30, 0, 1}, false));
    EXPECT_FALSE(clear_of_walls(shapes, {0, 0, 1}, {15, 0, 1}, false)) << "the edge is a wall";
}

TEST(LineOfSight, Floors) {
    ZizorMap map = open_map();
    map.floors.push_back(flat_floor(box(-1, -1, 1, 1), 2.0f));
    Floor bridge = flat_floor(box(-1, 9, 1, 11), 4.0f);
    bridge.underside = SlabUnderside{0.5f};
    map.floors.push_back(bridge);
    map.floors.push_back(Floor{box(-1, 19, 1, 21), RampHeight{{-1, 20}, {1, 20}, 0.0f, 2.0f},
                               SolidUnderside{}, std::nullopt});
    const ZizorShapes shapes = build_zizor_shapes(map);
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, 0, 1}, {5, 0, 1}, true));
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 0, 2.5f}, {5, 0, 2.5f}, true));
    // Under and over the slab bridge, but not through it.
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 10, 1}, {5, 10, 1}, true));
    EXPECT_TRUE(line_of_sight_clear(shapes, {-5, 10, 4.5f}, {5, 10, 4.5f}, true));
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, 10, 3.8f}, {5, 10, 3.8f}, true));
    // Along the ramp just above it, then through it.
    EXPECT_TRUE(line_of_sight_clear(shapes, {-1, 20, 0.1f}, {1, 20, 2.1f}, true));
    EXPECT_FALSE(line_of_sight_clear(shapes, {-5, 20, 1.5f}, {5, 20, 1.5f}, true));
}

TEST(LineOfSight, RampKinkBetweenTheCrossingPoints) {
    ZizorMap map = open_map();
    // A ramp rising from x = -1 to x = 1, then flat at 2 m out to x = 3.
    map.floors.push_back(Floor{box(-1, -1, 3, 1), RampHeight{{-1, 0}, {1, 0}, 0.0f, 2.0f},
                               SolidUnderside{}, std::nullopt});
    const ZizorShapes shapes = build_zizor_shapes(map);
    // Above the ramp where it enters and leaves, but under the kink at x = 1.
    EXPECT_FALSE(line_of_sight_clear(shapes, {-1, 0, 0.5f}, {3, 0, 2.5f}, true));
    EXPECT_TRUE(line_of_sight_clear(shapes, {-1, 0, 2.1f}, {3, 0, 2.1f}, true));
}

TEST(QuantizePosition, Bounds) {
    struct Case {
        Vec3 point;
        std::optional<QuantizedPosition> expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {{10000, -10000, 327.67f}, QuantizedPosition{1000000, -1000000, 32767}},
        {{10000.01f, 0, 0}, std::nullopt},
        {{0, 0, 327.68f}, std::nullopt},
        {{0, 0, -327.67f}, QuantizedPosition{0, 0, -32767}},
        {{1.234f, -0.005f, 0.015f}, QuantizedPosition{123, -1, 2}},
        {{nan, 0, 0}, std::nullopt},
        {{0, inf, 0}, std::nullopt},
        {{0, 0, nan}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " " << c.point.z);
        EXPECT_EQ(quantize_position(c.point), c.expected);
    }
}

}  // namespace
}  // namespace vornhall::sim
