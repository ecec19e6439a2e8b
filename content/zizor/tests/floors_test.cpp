/*
 * Feeds small hand-made maps to check_zizor_floors and compares what comes back: the full text of
 * a refusal, or the geometry built from a valid map. The rule table edits a copy of one passing
 * map per row, so a refusal can only come from that row's edit. Both outcomes are flattened to a
 * string, which lets valid and invalid rows share one table and one comparison. The second test
 * takes a map that uses nearly every kind of part and looks at the fields the checker fills in or
 * converts.
 */
#include "content/zizor/floors.hpp"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/tests/support/float_limits.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content {
namespace {

using testing::inf;
using testing::nan;

/// A valid map: a circle of radius 20, one spawn point a team.
ZizorMap base_map() {
    ZizorMap map;
    map.name = "m";
    map.radius = 20.0f;
    // Team 0 stands at x = -5 and team 1 at x = 5. The spawn rows below place their obstacles,
    // gates and floors around these two points, so moving a spawn changes their outcome.
    map.spawns = {{{-5.0f, 0.0f}}, {{5.0f, 0.0f}}};
    return map;
}

// Without a slab the underside keeps its default, which the checker treats as solid down to the
// ground. With one, the value is the thickness measured down from h: height 3 with slab 0.75 has
// its underside at 2.25 m.
Floor flat(std::string name, Shape shape, float h, std::optional<float> slab = std::nullopt) {
    Floor floor{std::move(name), std::move(shape), height::Flat{h}};
    if (slab) {
        floor.underside = underside::Slab{*slab};
    }
    return floor;
}

// The footprint spans x -1 to 1 and y 0 to 4, which fits a run from {0, 0} to {0, 4}. It stays the
// same for other endpoints, so the rows vary only the run and the two heights.
Floor ramp(Vec2 from, Vec2 to, float low, float high) {
    return Floor{"f", shape::Box{{0, 2}, {1, 2}, 0.0f}, height::Ramp{from, to, low, high}};
}

// A passing map gives "passes", so a row that expects a refusal also fails when the checker
// accepts the map.
std::string floors_outcome(const ZizorMap& map) {
    auto checked = check_zizor_floors(map);
    return checked ? std::string("passes") : fmt_content_error(checked.error());
}

// The texts are compared whole, so a change of wording, number format or the order in which rules
// are tried shows up here.
TEST(CheckZizorFloors, EachRuleFailsWithItsMessage) {
    using Edit = std::function<void(ZizorMap&)>;
    struct Case {
        const char* what;
        Edit edit;
        const char* result;
    };
    const Shape unit_box = shape::Box{{0, 0}, {1, 1}, 0.0f};
    const Case cases[] = {
        {"valid", [](ZizorMap&) {}, "passes"},
        {"no radius", [](ZizorMap& m) { m.radius = 0.0f; }, "invalid zizor m: radius 0"},
        {"nan radius", [](ZizorMap& m) { m.radius = nan; }, "invalid zizor m: radius NaN"},
        {"radius and area", [&](ZizorMap& m) { m.area = unit_box; },
         "invalid zizor m: both a radius and an area"},
        {"negative zero and area",
         [&](ZizorMap& m) {
             // Negative zero compares equal to zero, yet here it counts as a radius that was
             // given, so the area conflicts with it. Only positive zero means no radius, as the
             // next row relies on.
             m.radius = -0.0f;
             m.area = unit_box;
         },
         "invalid zizor m: both a radius and an area"},
        {"bad area",
         [](ZizorMap& m) {
             // With the radius at zero the area takes its place and is checked as a shape, under
             // the label "zizor m area".
             m.radius = 0.0f;
             m.area = shape::Circle{{0, 0}, 0.0f};
         },
         "invalid zizor m area: radius 0"},
        {"bad room",
         [](ZizorMap& m) {
             m.rooms.push_back({"r", shape::Circle{{0, 0}, -1.0f}, {}});
         },
         "invalid room r: radius -1"},
        {"non-finite exit",
         [&](ZizorMap& m) {
             m.rooms.push_back({"r", unit_box, Vec2{inf, 0}});
         },
         "invalid room r: non-finite coordinate [inf, 0]"},
        {"exit outside",
         [&](ZizorMap& m) {
             // The exit is about 31.6 m from the centre, outside both the 20 m circle and the
             // room's own box.
             m.rooms.push_back({"r", unit_box, Vec2{10, 30}});
         },
         "invalid room r: exit [10, 30] is outside the walkable area"},
        {"exit in a later room",
         [&](ZizorMap& m) {
             // The exit of r lies in s, which is added after it. Exits must therefore be tested
             // against the complete set of rooms, not just those read so far.
             m.rooms.push_back({"r", unit_box, Vec2{0, 30}});
             m.rooms.push_back({"s", shape::Box{{0, 30}, {2, 2}, 0.0f}, {}});
         },
         "passes"},
        {"floor sticks out",
         [](ZizorMap& m) {
             // The circle reaches 19.01 + 1 = 20.01 m, 1 cm past the edge. The next row reaches
             // 20.0005 m and passes, so the tolerance lies between half a millimetre and a
             // centimetre.
             m.floors.push_back(flat("f", shape::Circle{{19.01f, 0}, 1}, 1));
         },
         "invalid floor f: extends outside the walkable area"},
        {"floor within tolerance",
         [](ZizorMap& m) {
             m.floors.push_back(flat("f", shape::Circle{{19.0005f, 0}, 1}, 1));
         },
         "passes"},
        {"bad floor shape", [](ZizorMap& m) { m.floors.push_back(flat("f", shape::Polygon{}, 1)); },
         "invalid floor f: polygon has 0 vertices; need at least 3"},
        {"ramp from non-finite",
         [](ZizorMap& m) {
             m.floors.push_back(ramp({nan, 0}, {0, 4}, 0, 1));
         },
         "invalid floor f: non-finite coordinate [NaN, 0]"},
        {"ramp downhill",
         [](ZizorMap& m) {
             m.floors.push_back(ramp({0, 0}, {0, 4}, 4.7f, 0));
         },
         "invalid floor f: ramp from 4.7 m to 0 m: it must rise from 0 m or more"},
        {"ramp below ground",
         [](ZizorMap& m) {
             m.floors.push_back(ramp({0, 0}, {0, 4}, -1, 1));
         },
         "invalid floor f: ramp from -1 m to 1 m: it must rise from 0 m or more"},
        {"ramp steep",
         [](ZizorMap& m) {
             // 4.7 m over a 4 m run is a slope of 1.175, above the limit of 1.
             m.floors.push_back(ramp({0, 0}, {0, 4}, 0, 4.7f));
         },
         "invalid floor f: ramp rises 4.7 m over 4 m: steeper than 1 m a meter"},
        {"ramp without run",
         [](ZizorMap& m) {
             // Both ends coincide, so the run is 0. The steepness rule has to catch this, as a
             // slope along a zero run has no direction.
             m.floors.push_back(ramp({0, 1}, {0, 1}, 0, 1));
         },
         "invalid floor f: ramp rises 1 m over 0 m: steeper than 1 m a meter"},
        {"ramp on a slab",
         [](ZizorMap& m) {
             m.floors.push_back(ramp({0, 0}, {0, 4}, 0, 1));
             // The ramp is valid until this line; only the slab makes it fail.
             m.floors.back().underside = underside::Slab{0.5f};
         },
         "invalid floor f: a ramp must be solid underneath"},
        {"flat at ground", [&](ZizorMap& m) { m.floors.push_back(flat("f", unit_box, 0)); },
         "invalid floor f: height 0 m"},
        {"flat infinite", [&](ZizorMap& m) { m.floors.push_back(flat("f", unit_box, inf)); },
         "invalid floor f: height inf m"},
        {"slab without thickness",
         [&](ZizorMap& m) { m.floors.push_back(flat("f", unit_box, 4, 0.0f)); },
         "invalid floor f: slab 0 m thick"},
        {"slab too low", [&](ZizorMap& m) { m.floors.push_back(flat("f", unit_box, 3.0f, 0.75f)); },
         "invalid floor f: its underside is 2.25 m up, less than the 2.5 m to walk under"},
        {"slab high enough",
         [&](ZizorMap& m) { m.floors.push_back(flat("f", unit_box, 3.25f, 0.75f)); }, "passes"},
        {"flush standing still",
         [&](ZizorMap& m) {
             m.floors.push_back(flat("f", unit_box, 5));
             m.floors.back().flush = Vec2{0, 0};
         },
         "invalid floor f: flush at 0 m/s: it must run, at 20 m/s at most"},
        {"flush too fast",
         [&](ZizorMap& m) {
             m.floors.push_back(flat("f", unit_box, 5));
             m.floors.back().flush = Vec2{30, 0};
         },
         "invalid floor f: flush at 30 m/s: it must run, at 20 m/s at most"},
        {"flush of a pipe",
         [&](ZizorMap& m) {
             m.floors.push_back(flat("f", unit_box, 5));
             // The speed is the length of the vector, about 12 m/s, not the sum of its parts,
             // which would be 16.97.
             m.floors.back().flush = Vec2{8.485f, 8.485f};
         },
         "passes"},
        {"solid floors apart",
         [](ZizorMap& m) {
             // The boxes overlap from [-1, -1] to [2, 2], and the message names the lower corner.
             // The heights differ by 1 m, more than the 0.35 m a join allows, and b is solid, so
             // nobody can pass beneath it.
             m.floors.push_back(flat("a", shape::Box{{0, 0}, {2, 2}, 0.0f}, 1));
             m.floors.push_back(flat("b", shape::Box{{1, 1}, {2, 2}, 0.0f}, 2));
         },
         "invalid floors a and b: at [-1, -1] they are 1 m and 2 m up: they neither join (within "
         "0.35 m) nor leave "
         "2.5 m between them"},
        {"solid floors joining",
         [](ZizorMap& m) {
             // Same footprints as above, but the step is 0.3 m, within the 0.35 m that counts as
             // joined.
             m.floors.push_back(flat("a", shape::Box{{0, 0}, {2, 2}, 0.0f}, 1));
             m.floors.push_back(flat("b", shape::Box{{1, 1}, {2, 2}, 0.0f}, 1.3f));
         },
         "passes"},
        {"bridge over a low floor",
         [](ZizorMap& m) {
             // The underside is at 4.5 - 0.5 = 4 m and the low floor at 1.5 m, which leaves
             // exactly 2.5 m. The limit itself is allowed. In the next row the gap shrinks to 1.5
             // m and the pair is refused.
             m.floors.push_back(flat("bridge", shape::Box{{0, 0}, {4, 1}, 0.0f}, 4.5f, 0.5f));
             m.floors.push_back(flat("low", shape::Box{{0, 0}, {1, 3}, 0.0f}, 1.5f));
         },
         "passes"},
        {"bridge over a floor too high",
         [](ZizorMap& m) {
             m.floors.push_back(flat("bridge", shape::Box{{0, 0}, {4, 1}, 0.0f}, 4.5f, 0.5f));
             m.floors.push_back(flat("high", shape::Box{{0, 0}, {1, 3}, 0.0f}, 2.5f));
         },
         "invalid floors bridge and high: at [-1, -1] they are 4.5 m and 2.5 m up: they neither "
         "join (within "
         "0.35 m) nor leave 2.5 m between them"},
        {"ramp meeting a bridge",
         [](ZizorMap& m) {
             // The ramp's footprint runs from y = -5 to 4.1 and the bridge starts at y = 4, so
             // they share a strip 0.1 m deep. The ramp ends its climb at y = 4 and stays at 4.5 m
             // beyond it, level with the deck, so the two join.
             m.floors.push_back(flat("bridge", shape::Box{{0, 5}, {2, 1}, 0.0f}, 4.5f, 0.5f));
             m.floors.push_back(Floor{"ramp", shape::Box{{0, -0.45f}, {2, 4.55f}, 0.0f},
                                      height::Ramp{{0, -5}, {0, 4}, 0, 4.5f}});
         },
         "passes"},
        {"obstacle below ground",
         [&](ZizorMap& m) {
             m.obstacles.push_back({"o", unit_box, true, -1.0f, {}});
         },
         "invalid obstacle o: bottom -1 m"},
        {"obstacle without height",
         [&](ZizorMap& m) {
             // Equal heights are refused: the top must be strictly above the bottom.
             m.obstacles.push_back({"o", unit_box, true, 4.7f, 4.7f});
         },
         "invalid obstacle o: top 4.7 m, not above its bottom 4.7 m"},
        {"obstacle bad shape",
         [](ZizorMap& m) {
             m.obstacles.push_back({"o", shape::Box{{0, 0}, {3, 0}, 0.0f}, true, 0.0f, {}});
         },
         "invalid obstacle o: box needs positive extents and a finite rotation"},
        {"obstacle outside the area",
         [](ZizorMap& m) {
             // An obstacle may lie wholly outside the walkable area, unlike a floor or a gate.
             m.obstacles.push_back({"o", shape::Circle{{50, 50}, 1}, true, 0.0f, {}});
         },
         "passes"},
        {"gate outside",
         [](ZizorMap& m) {
             m.gates.push_back({"g", shape::Circle{{19.5f, 0}, 1}});
         },
         "invalid gate g: extends outside the walkable area"},
        {"gate bad shape",
         [](ZizorMap& m) {
             m.gates.push_back({"g", shape::Circle{{0, 0}, 0}});
         },
         "invalid gate g: radius 0"},
        {"one team", [](ZizorMap& m) { m.spawns.pop_back(); },
         "invalid zizor m: 1 spawn teams; need at least 2"},
        {"empty team", [](ZizorMap& m) { m.spawns[1].clear(); },
         "invalid zizor m: team 1 has no spawn points"},
        {"spawn non-finite",
         [](ZizorMap& m) {
             m.spawns[0][0] = {nan, 0};
         },
         "invalid zizor m team 0 spawn: non-finite coordinate [NaN, 0]"},
        {"spawn at the edge",
         [](ZizorMap& m) {
             // The point is inside the area but only 0.5 m from its edge, so being inside is not
             // enough: a spawn needs room around it.
             m.spawns[1].push_back({19.5f, 0});
         },
         "invalid zizor m team 1 spawn: [19.5, 0] is too close to the edge of the walkable area"},
        {"spawn on an obstacle",
         [&](ZizorMap& m) {
             // The obstacle's rim is 0.5 - 0.2 = 0.3 m from the spawn point. The point itself is
             // free; it is the space around it that overlaps.
             m.obstacles.push_back({"o", shape::Circle{{-5, 0.5f}, 0.2f}, true, 0.0f, {}});
         },
         "invalid zizor m team 0 spawn: [-5, 0] overlaps o"},
        {"spawn under a gate",
         [&](ZizorMap& m) {
             m.gates.push_back({"g", shape::Circle{{5.5f, 0}, 0.2f}});
         },
         "invalid zizor m team 1 spawn: [5, 0] overlaps g"},
        {"spawn by a high floor",
         [&](ZizorMap& m) {
             // The floor starts at y = 0.5, so the spawn stands on the ground beside it and the 1
             // m high floor acts as a wall.
             m.floors.push_back(flat("f", shape::Box{{-5, 1}, {1, 0.5f}, 0.0f}, 1));
         },
         "invalid zizor m team 0 spawn: [-5, 0] overlaps f"},
        {"spawn at a floor's edge",
         [&](ZizorMap& m) {
             // Here the floor starts at y = -0.5, so the spawn stands on top of it, 0.5 m from the
             // drop. The message changes from overlapping the floor to being too near its edge.
             m.floors.push_back(flat("f", shape::Box{{-5, 0.5f}, {1, 1}, 0.0f}, 1));
         },
         "invalid zizor m team 0 spawn: [-5, 0] is too close to the edge of f"},
        {"dummy misplaced",
         [](ZizorMap& m) {
             m.dummies.push_back({{25, 0}, 0, false});
         },
         "invalid zizor m dummy: [25, 0] is too close to the edge of the walkable area"},
        {"dummy facing",
         [](ZizorMap& m) {
             m.dummies.push_back({{0, 0}, inf, false});
         },
         "invalid zizor m dummy: non-finite facing"},
        {"fishing water",
         [](ZizorMap& m) {
             // Only the radius is refused. Water outside the walkable area is fine, as the pool at
             // {0, 40} in the next test shows.
             m.fishing.push_back(shape::Circle{{0, 30}, 0});
         },
         "invalid zizor m fishing water: radius 0"},
        {"too many buttons",
         [](ZizorMap& m) {
             // All three buttons are also outside the area, so this row fixes the order: the count
             // is checked before the positions.
             m.ready_buttons = {{99, 0}, {99, 0}, {99, 0}};
         },
         "invalid zizor m: 3 ready buttons for 2 teams"},
        {"button outside",
         [](ZizorMap& m) {
             // The first button is valid, which shows that the team number in the message is the
             // button's index.
             m.ready_buttons = {{0, 0}, {99, 0}};
         },
         "invalid zizor m team 1 ready button: outside the walkable area"},
        {"button non-finite",
         [](ZizorMap& m) {
             m.ready_buttons = {{inf, 0}};
         },
         "invalid zizor m team 0 ready button: non-finite coordinate [inf, 0]"},
        {"stands", [](ZizorMap& m) { m.stands = Stands{.inner = 25, .outer = 30, .elevation = 3}; },
         "invalid zizor m stands: no spots for spectators"},
    };
    for (const Case& c : cases) {
        // A fresh map per row keeps one row's edit from reaching the next.
        ZizorMap map = base_map();
        c.edit(map);
        EXPECT_EQ(floors_outcome(map), c.result) << c.what;
    }
}

TEST(CheckZizorFloors, BuildsTheGeometry) {
    ZizorMap map = base_map();
    // The room covers y 18 to 26 and so overlaps the circle's edge at y = 20. The gate and the
    // button below depend on it.
    map.rooms.push_back({"r", shape::Box{{0, 22}, {2, 4}, 0.0f}, Vec2{0, 19}});
    map.floors.push_back(flat("slab", shape::Box{{0, 0}, {1, 1}, 0.0f}, 4, 0.5f));
    map.obstacles.push_back({"o", shape::Circle{{0, -10}, 1}, false, 1.0f, 3.0f});
    // The gate reaches y = 20.35, past the circle, and is accepted because the room covers the
    // rest. Walkable means the area and the rooms together.
    map.gates.push_back({"g", shape::Box{{0, 20}, {2, 0.35f}, 0.0f}});
    map.dummies.push_back({{0, -15}, 90.0f, true});
    map.fishing.push_back(shape::Circle{{0, 40}, 3});
    map.ready_buttons = {{0, 24}};
    auto checked = check_zizor_floors(map);
    // Stops here on a refusal, since the lines below read the value.
    ASSERT_TRUE(checked) << fmt_content_error(checked.error());
    const ZizorGeometry& g = *checked;
    EXPECT_EQ(g.name, "m");
    EXPECT_EQ(g.area, ConvexShape(convex::Circle{{0, 0}, 20}));
    EXPECT_EQ(g.rooms[0].exit, (Vec2{0, 19}));
    // Holds the slab's thickness, not the height of its lower face, which would be 3.5.
    EXPECT_EQ(g.floors[0].underside, 0.5f);
    EXPECT_EQ(g.obstacles[0].top, 3.0f);
    EXPECT_FALSE(g.obstacles[0].blocks_sight);
    // The map gives a gate only a name and a shape. The checker completes it as an obstacle that
    // stands on the ground, has no top and blocks sight.
    EXPECT_FALSE(g.gates[0].top);
    EXPECT_TRUE(g.gates[0].blocks_sight);
    EXPECT_EQ(g.gates[0].bottom, 0.0f);
    // 90 degrees becomes a unit vector along +y. The cosine of a rounded right angle is tiny but
    // not zero, hence an absolute tolerance for x.
    EXPECT_NEAR(g.dummies[0].facing.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(g.dummies[0].facing.y, 1.0f);
    EXPECT_EQ(g.spawns, map.spawns);
    EXPECT_EQ(g.fishing.size(), 1u);
    EXPECT_EQ(g.ready_buttons, map.ready_buttons);
    EXPECT_FALSE(g.stands);
}

}  // namespace
}  // namespace vornhall::content
