/*
 * Asks the position queries about the builtin maps and a few small ones: whether a point is
 * walkable, which floor is under it, how high and steep that floor is, which fishing water covers
 * it and whether a unit may be placed there. The expected numbers come from the builtin maps'
 * coordinates, so editing such a map can fail tests here. The last test runs the queries again
 * under an allocation counter.
 */
#include "content/zizor/geometry.hpp"

#include <gtest/gtest.h>

#include "content/tests/support/allocations.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "content/zizor/floors.hpp"
#include "content/zizor/tests/builtin_geometry.hpp"

namespace vornhall::content {
namespace {

using testing::builtin_geometries;

// These accessors pick maps by position, so the order of the builtin list must hold. They hand out
// references into that list, which has to outlive the call.
const ZizorGeometry& nagrand() { return builtin_geometries()[0]; }
const ZizorGeometry& town() { return builtin_geometries()[2]; }
const ZizorGeometry& proving() { return builtin_geometries()[3]; }
const ZizorGeometry& bladesedge() { return builtin_geometries()[4]; }
const ZizorGeometry& dalaran() { return builtin_geometries()[5]; }

// The function must return a reference even when the name is missing, so it records a failure and
// falls back to the first floor. That needs a geometry with at least one floor.
const CheckedFloor& floor_named(const ZizorGeometry& g, std::string_view name) {
    for (const CheckedFloor& f : g.floors) {
        if (f.name == name) {
            return f;
        }
    }
    ADD_FAILURE() << "no floor " << name;
    return g.floors.front();
}

TEST(ZizorQueries, Walkable) {
    // Distances are negative inside: the centre is 23.276 m from the nearest edge.
    EXPECT_FLOAT_EQ(shape_distance(nagrand().area, {0, 0}), -23.276f);
    EXPECT_TRUE(is_walkable(nagrand(), {0, 0}, 0.0f));
    // 23.3 m out: only inside a tunnel or room.
    EXPECT_FALSE(is_walkable(nagrand(), {16.476f, 16.476f}, 0.0f));
    EXPECT_TRUE(is_walkable(nagrand(), {0.0f, -23.3f}, 0.0f));
    EXPECT_TRUE(is_walkable(nagrand(), {0.0f, 23.3f}, 0.0f));
    EXPECT_FALSE(is_walkable(nagrand(), {10.0f, 30.0f}, 0.0f));
}

TEST(ZizorQueries, FloorUnderAPoint) {
    const ZizorGeometry& g = bladesedge();
    const CheckedFloor* landing = floor_at(g, {-17, 0});
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(landing->name, "west landing");
    EXPECT_FLOAT_EQ(floor_height_at(*landing, {-17, 0}), 4.7f);
    // Only the bridge covers the centre, and units walk under it.
    EXPECT_EQ(floor_at(g, {0, 0}), nullptr);
    // Halfway up: the ramp climbs 4.7 m over 18.6 m, so it runs from y = -24.5 to -5.9 and is at
    // 2.35 m here.
    const CheckedFloor* ramp = floor_at(g, {-17.0f, -15.2f});
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->name, "southwest ramp");
    EXPECT_FLOAT_EQ(floor_height_at(*ramp, {-17.0f, -15.2f}), 2.35f);
    // Clamped at both ends.
    EXPECT_FLOAT_EQ(floor_height_at(*ramp, {-17.0f, -30.0f}), 0.0f);
    // This point is on the west landing, not on the ramp's incline. floor_height_at does not look
    // for the right floor; it evaluates the one it is given.
    EXPECT_FLOAT_EQ(floor_height_at(*ramp, {-17.0f, 0.0f}), 4.7f);
    EXPECT_EQ(floor_at(g, {0, -20}), nullptr);
}

TEST(ZizorQueries, EquallyHighFloorsGiveTheLaterOne) {
    ZizorMap map;
    map.name = "m";
    map.radius = 20.0f;
    map.spawns = {{{-10, 0}}, {{10, 0}}};
    map.floors.push_back({"first", shape::Box{{0, 0}, {2, 2}, 0.0f}, height::Flat{1.0f}});
    // The boxes cover x -2 to 2 and x -1 to 3. Both lie under x = 0.5, where the later one wins
    // the tie, and only the first lies under x = -1.5.
    map.floors.push_back({"second", shape::Box{{1, 0}, {2, 2}, 0.0f}, height::Flat{1.0f}});
    const ZizorGeometry g = check_zizor_floors(map).value();
    EXPECT_EQ(floor_at(g, {0.5f, 0})->name, "second");
    EXPECT_EQ(floor_at(g, {-1.5f, 0})->name, "first");
}

TEST(ZizorQueries, RampSlope) {
    const ZizorGeometry& g = bladesedge();
    const Vec2 slope = floor_slope_at(g, {-17.0f, -15.2f}, 2.35f);
    EXPECT_FLOAT_EQ(slope.x, 0.0f);
    EXPECT_NEAR(slope.y, 0.2527f, 1e-4f);
    EXPECT_FLOAT_EQ(slope.y, 4.7f / 18.6f);
    // The height says which surface is meant. At 3 m the point is 0.65 m above the ramp, so the
    // ramp's slope does not apply.
    EXPECT_EQ(floor_slope_at(g, {-17.0f, -15.2f}, 3.0f), (Vec2{0, 0}));
    EXPECT_EQ(floor_slope_at(g, {-17.0f, 0.0f}, 4.7f), (Vec2{0, 0}));
    // The sewer's stairs reach past their top end onto the platform: the top height, no slope.
    const ZizorGeometry& sewer = dalaran();
    EXPECT_FLOAT_EQ(floor_height_at(floor_named(sewer, "east stairs"), {7.75f, 0.0f}), 1.8f);
    EXPECT_EQ(floor_slope_at(sewer, {7.75f, 0.0f}, 1.8f), (Vec2{0, 0}));
    // The stairs climb towards -x, hence the negative slope. At x = 11 they are at 0.9 m and gain
    // 0.3 m a metre, so they reach 1.8 m at x = 8, just before the 7.75 probed above.
    const Vec2 stairs = floor_slope_at(sewer, {11.0f, 0.0f}, 0.9f);
    EXPECT_FLOAT_EQ(stairs.x, -0.3f);
    EXPECT_FLOAT_EQ(stairs.y, 0.0f);
}

TEST(ZizorQueries, FishingWater) {
    const Vec2 center{2.41f, 24.08f};
    // The result is an index, so 0 is a hit on the first water; no water is nullopt.
    EXPECT_EQ(fishing_water_at(town(), center), 0u);
    EXPECT_EQ(fishing_water_at(town(), center + Vec2{6.5f, 0.0f}), 0u);
    EXPECT_EQ(fishing_water_at(town(), center + Vec2{0.0f, -7.0f}), std::nullopt);
    EXPECT_EQ(fishing_water_at(nagrand(), {0, 0}), std::nullopt);
}

/// Why a unit may not stand at p, or nothing.
std::optional<std::string> placement_refusal(const ZizorGeometry& geometry, Vec2 p) {
    // Turns the error into an optional, so that a refusal and an acceptance can both be compared
    // with EXPECT_EQ.
    std::expected<void, std::string> placed = check_placement(geometry, p);
    return placed ? std::nullopt : std::optional(placed.error());
}

TEST(ZizorQueries, Placement) {
    EXPECT_EQ(placement_refusal(proving(), {-13.0f, -10.2f}),
              "[-13, -10.2] is on a ramp, west ramp");
    EXPECT_EQ(placement_refusal(proving(), {-24.0f, 0.0f}), std::nullopt);
    // Inside the area, but only 0.276 m from its edge.
    EXPECT_EQ(placement_refusal(nagrand(), {23.0f, 0.0f}),
              "[23, 0] is too close to the edge of the walkable area");
    EXPECT_EQ(placement_refusal(nagrand(), {6.983f, 4.5f}),
              "[6.983, 4.5] overlaps northeast pillar");
    EXPECT_EQ(placement_refusal(nagrand(), {0.0f, -23.974f}), "[0, -23.974] overlaps south gate");
    EXPECT_EQ(placement_refusal(bladesedge(), {-15.5f, -3.28f}),
              "[-15.5, -3.28] overlaps southwest spike");
    EXPECT_EQ(placement_refusal(bladesedge(), {-19.6f, 0.0f}),
              "[-19.6, 0] is too close to the edge of the walkable area");
    EXPECT_EQ(placement_refusal(bladesedge(), {-17.0f, 5.5f}),
              "[-17, 5.5] is too close to the edge of west landing");

    // A room 2 m inside the area: a point 0.5 m inside it passes through the area.
    ZizorMap map;
    map.name = "m";
    map.radius = 20.0f;
    map.spawns = {{{-10, 0}}, {{10, 0}}};
    map.rooms.push_back({"r", shape::Box{{0, 0}, {18, 2}, 0.0f}, {}});
    // A spike on a slab bridge blocks its deck's floor but not the ground under the bridge.
    map.floors.push_back(
        {"bridge", shape::Box{{0, 8}, {4, 2}, 0.0f}, height::Flat{4.7f}, underside::Slab{0.5f}});
    // Landing and bridge meet at x = -4, both at 4.7 m. The first spike straddles that seam; the
    // deck spike stands wholly on the bridge.
    map.floors.push_back({"landing", shape::Box{{-6, 8}, {2, 2}, 0.0f}, height::Flat{4.7f}});
    map.obstacles.push_back({"spike", shape::Circle{{-4.5f, 8.0f}, 0.55f}, true, 4.7f, 9.0f});
    map.obstacles.push_back({"deck spike", shape::Circle{{1.0f, 8.0f}, 0.55f}, true, 4.7f, 9.0f});
    const ZizorGeometry g = check_zizor_floors(map).value();
    // 2.5 m remain to the circle's edge, so the room's nearer end must not count as an edge.
    EXPECT_EQ(placement_refusal(g, {17.5f, 0.0f}), std::nullopt);
    // The unit stands on the landing, level with the spike's bottom, and 1 m from its centre. That
    // leaves 0.45 m to its rim, too little.
    EXPECT_EQ(placement_refusal(g, {-5.5f, 8.0f}), "[-5.5, 8] overlaps spike");
    // Within the deck spike's circle, but a unit placed here stands on the ground, 4.7 m below it.
    EXPECT_EQ(placement_refusal(g, {1.3f, 8.0f}), std::nullopt);
}

TEST(ZizorQueries, AllocateNothing) {
    const ZizorGeometry& g = bladesedge();
    // Counting starts after g is fetched, so whatever that fetch allocates is left out.
    const testing::AllocationCount allocations;
    float sink = 0.0f;
    // One point each on the landing, under the bridge, on the ramp and far outside, so hits and
    // misses are both counted.
    for (const Vec2 p : {Vec2{-17, 0}, Vec2{0, 0}, Vec2{-17, -15.2f}, Vec2{30, 30}}) {
        sink += is_walkable(g, p, 0.0f) ? 1.0f : 0.0f;
        if (const CheckedFloor* f = floor_at(g, p)) {
            sink += floor_height_at(*f, p);
        }
        sink += floor_slope_at(g, p, 2.35f).y;
        sink += fishing_water_at(town(), p).value_or(0);
        sink += shape_distance(g.area, p);
        // Uses one fixed spot instead of p: a refusal carries a std::string, whose text may need
        // heap memory.
        sink += check_placement(g, {0.0f, -20.0f}) ? 0.0f : 1.0f;
    }
    EXPECT_EQ(allocations.count(), 0u);
    // Reading the sum keeps the query results in use, so the calls are not optimised away.
    EXPECT_NE(sink, 0.0f);
}

}  // namespace
}  // namespace vornhall::content
