/*
 * Runs whole sceneries through check_scenery against a small map and compares either the error
 * text or the checked pieces. Most tests first run a table of cases, each altering a valid
 * scenery, and then look closely at the result of one good scenery. The first failure is the one
 * reported, so many expected messages also fix the order of the checks: lighting, ground, then
 * looks; wall runs before enclosures; props before pieces; then scatter, grade, sky and the rules
 * for the town's NPCs. Positions in the results are in map coordinates, after the offset of
 * whatever a model belongs to has been added.
 */
#include "content/scenery/check.hpp"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/check_fixtures.hpp"
#include "content/tests/support/float_limits.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::outcome;
using testing::small_map;
using testing::small_scenery;

using content::testing::inf;
using content::testing::nan;

// The map is built once and shared by all cases, which is fine because it is const. The scenery is
// taken by value, since check_scenery is handed it to consume.
void expect_scenery_outcomes(std::initializer_list<testing::SceneryCase> cases) {
    const ZizorGeometry map = small_map();
    testing::expect_outcomes(
        small_scenery(),
        [&](Scenery scenery) { return outcome(check_scenery(std::move(scenery), map)); }, cases);
}

// Leaves scale, facing, elevation and light at Placement's defaults, which must pass the number
// checks for the good cases to hold.
Placement model(std::string path, Vec2 position) {
    Placement placement;
    placement.model = std::move(path);
    placement.position = position;
    return placement;
}

// On an error the failure is recorded with its text and an empty result comes back, so the test
// runs on. Callers assert sizes before they index, or use at(), which throws instead of reading
// past the end.
CheckedScenery checked_or_fail(Scenery scenery, const ZizorGeometry& map = small_map()) {
    auto checked = check_scenery(std::move(scenery), map);
    EXPECT_TRUE(checked) << outcome(checked);
    return checked ? std::move(*checked) : CheckedScenery{};
}

// The offset is simply added: (1, 1) + (2, -1) = (3, 0). The third argument is the context that
// opens each error message.
TEST(SceneryCheck, PlacementMovesByItsOffsetAfterItsChecks) {
    Placement placed = model("rock.mdx", {1.0f, 1.0f});
    auto moved = check_placement(placed, {2.0f, -1.0f}, "prop");
    ASSERT_TRUE(moved) << outcome(moved);
    EXPECT_EQ(moved->position, (Vec2{3.0f, 0.0f}));
    EXPECT_EQ(moved->model, "rock.mdx");

    const std::string numbers = "invalid prop rock.mdx: non-finite values or a non-positive scale";
    const std::string light =
        "invalid prop rock.mdx: a light needs a color in 0..1, positive intensity and range, and "
        "a positive flame size";
    const std::pair<std::function<void(Placement&)>, std::string> cases[] = {
        {[](Placement& p) { p.scale = 0.0f; }, numbers},
        {[](Placement& p) { p.elevation = inf; }, numbers},
        {[](Placement& p) { p.facing_degrees = nan; }, numbers},
        {[](Placement& p) { p.position.y = -inf; }, numbers},
        {[](Placement& p) {
             // A color of 1 in each channel is still in range; the 0 among the numbers is the
             // fault.
             p.light = Light{{1, 1, 1}, 100.0f, 0.0f, 1.0f, {}};
         },
         light},
        // The model is looked at after the numbers, and names the context alone.
        {[](Placement& p) { p.model.clear(); }, "invalid prop: empty model"},
        {[](Placement& p) {
             // Both the model and the scale are bad. The numbers are reported first, and the empty
             // model leaves the gap before the colon.
             p.model.clear();
             p.scale = 0.0f;
         },
         "invalid prop : non-finite values or a non-positive scale"},
    };
    for (const auto& [change, expected] : cases) {
        // Each case changes its own copy, so faults don't add up from one case to the next.
        Placement p = placed;
        change(p);
        EXPECT_EQ(outcome(check_placement(p, {}, "prop")), expected);
    }
}

TEST(SceneryCheck, ObstacleLooks) {
    const auto look = [](std::string name, float height) {
        // The closure must copy name and height: both are parameters of look and are gone by the
        // time a case runs.
        return [=](Scenery& s) { s.obstacles.push_back(ObstacleLook{name, height, {}, {}}); };
    };
    // Heights from 0 up pass. Negative zero compares equal to 0, so it passes too, while NaN and
    // infinity need refusing in their own right.
    expect_scenery_outcomes({
        {"height 0", look("pillar", 0.0f), "ok"},
        {"height -0", look("pillar", -0.0f), "ok"},
        {"height -0.5", look("pillar", -0.5f), "invalid scenery for pillar: height -0.5"},
        {"infinite height", look("pillar", inf), "invalid scenery for pillar: height inf"},
        {"NaN height", look("pillar", nan), "invalid scenery for pillar: height NaN"},
        // The name is looked up before the height.
        {"unknown obstacle", look("tower", nan),
         "invalid scenery for tower: no such obstacle in the map"},
        {"names match exactly", look("Pillar", 1.0f),
         "invalid scenery for Pillar: no such obstacle in the map"},
        {"bad model",
         [](Scenery& s) {
             s.obstacles.push_back(ObstacleLook{"pillar", 1.0f, {}, {model("", {0, 0})}});
         },
         "invalid scenery for pillar: empty model"},
        {"bad surface",
         [](Scenery& s) {
             Surface surface;
             // A surface tint stops at 1 in each channel, unlike the sky's tint, which may go
             // above it.
             surface.tint = {2.0f, 1.0f, 1.0f};
             s.obstacles.push_back(ObstacleLook{"pillar", 1.0f, surface, {}});
         },
         "invalid scenery for pillar: a tint's channels run from 0 to 1"},
    });

    // Models stand from the centre of the obstacle's shape: the mean of a polygon's corners,
    // a circle's centre.
    Scenery scenery = small_scenery();
    // Listed against the map's order on purpose. The results keep the scenery's order, and each
    // one carries the obstacle's index in the map: 1 for column, 0 for pillar.
    scenery.obstacles = {
        ObstacleLook{"column", 2.5f, {}, {model("torch.mdx", {0.0f, 1.0f})}},
        ObstacleLook{"pillar", 1.0f, {}, {model("rock.mdx", {1.0f, 0.0f})}},
    };
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.obstacles.size(), 2u);
    EXPECT_EQ(checked.obstacles[0].obstacle, 1u);
    EXPECT_EQ(checked.obstacles[0].height, 2.5f);
    // The column's centre is (-10, 5), and the model's own (0, 1) is added to it.
    EXPECT_EQ(checked.obstacles[0].models.at(0).position, (Vec2{-10.0f, 6.0f}));
    EXPECT_EQ(checked.obstacles[1].obstacle, 0u);
    // The pillar's centre is (1, 1), plus the model's (1, 0).
    EXPECT_EQ(checked.obstacles[1].models.at(0).position, (Vec2{2.0f, 1.0f}));
}

TEST(SceneryCheck, FloorLooks) {
    expect_scenery_outcomes({
        {"unknown floor",
         [](Scenery& s) {
             s.floors.push_back(FloorLook{"deck", {}, {}});
         },
         "invalid scenery for floor deck: no such floor in the map"},
        {"bad model",
         [](Scenery& s) {
             // The floor's name and the model's path both appear in the message, as the floor is
             // the context passed to the placement check.
             Placement tipped = model("plank.mdx", {0, 0});
             tipped.scale = -1.0f;
             s.floors.push_back(FloorLook{"ramp", {}, {tipped}});
         },
         "invalid scenery for floor ramp plank.mdx: non-finite values or a non-positive scale"},
    });
    Scenery scenery = small_scenery();
    // Again the reverse of the map's order: bridge has index 1 there and ramp 0.
    scenery.floors = {FloorLook{"bridge", {}, {}},
                      FloorLook{"ramp", {}, {model("plank.mdx", {0.0f, 1.5f})}}};
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.floors.size(), 2u);
    EXPECT_EQ(checked.floors[0].floor, 1u);
    EXPECT_EQ(checked.floors[1].floor, 0u);
    // The ramp's models are placed from (17, 0), so the model's (0, 1.5) ends at (17, 1.5).
    EXPECT_EQ(checked.floors[1].models.at(0).position, (Vec2{17.0f, 1.5f}));
}

TEST(SceneryCheck, EdgeOpeningsAndWall) {
    // A width must be more than 0 and less than 360. The message names only the width, so an
    // opening with an infinite angle reads "10°" although its width is good.
    const auto opening = [](float angle, float width) {
        return [=](Scenery& s) {
            s.edge = Edge{};
            // The opening under test comes second, after a good one, so a check that stopped at
            // the first opening would miss it.
            s.edge->openings = {Opening{90.0f, 16.0f}, Opening{angle, width}};
        };
    };
    const auto wall = [](float radius, float thickness, float height) {
        return [=](Scenery& s) { s.edge = Edge{Wall{radius, thickness, height, {}}, {}, {}}; };
    };
    // An infinite radius gets this message too, so "positive" here also means finite.
    const std::string wall_error =
        "invalid scenery edge wall: radius, thickness, and height must be positive";
    expect_scenery_outcomes({
        {"opening 359.9 wide", opening(270.0f, 359.9f), "ok"},
        {"opening 360 wide", opening(270.0f, 360.0f), "invalid scenery opening: 360°"},
        {"opening of width 0", opening(270.0f, 0.0f), "invalid scenery opening: 0°"},
        {"opening of NaN width", opening(270.0f, nan), "invalid scenery opening: NaN°"},
        {"opening at an infinite angle", opening(inf, 10.0f), "invalid scenery opening: 10°"},
        {"a good wall", wall(23.0f, 1.2f, 4.0f), "ok"},
        {"a flat wall", wall(23.0f, 1.2f, 0.0f), wall_error},
        {"an infinite wall", wall(inf, 1.2f, 4.0f), wall_error},
        {"a wall's surface",
         [](Scenery& s) {
             Surface surface;
             // One zero is enough to fail: both parts of the side repeat must be positive.
             surface.side_repeat = {12.0f, 0.0f};
             s.edge = Edge{Wall{23.0f, 1.2f, 4.0f, surface}, {}, {}};
         },
         "invalid scenery edge wall: side repeat must be positive"},
    });
    Scenery scenery = small_scenery();
    scenery.edge = Edge{Wall{23.0f, 1.2f, 4.0f, {}}, {}, {Opening{90.0f, 16.0f}}};
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_TRUE(checked.edge_wall);
    EXPECT_EQ(checked.edge_wall->radius, 23.0f);
    // The openings are carried into the result along with the wall.
    EXPECT_EQ(checked.openings, (std::vector<Opening>{{90.0f, 16.0f}}));
}

// Covers the points of a run first, then where its faces lie. A run must keep out of the rooms
// with its full thickness, not just with its centre line.
TEST(SceneryCheck, WallRuns) {
    const auto run = [](std::vector<Vec2> points, float thickness) {
        return [=](Scenery& s) { s.walls.push_back(WallRun{points, thickness, 5.0f, {}}); };
    };
    // The same text answers too few points, points too close together, NaN and a zero thickness.
    // Neighbouring points 2 cm apart count as distinct and 5 mm apart don't.
    const std::string wall_error =
        "invalid scenery wall run: at least two distinct points, and positive thickness and "
        "height";
    // At x = 3 a wall 2 m thick has its face at x = 2, just touching the tunnel; at 2.2 m the face
    // is at 1.9, inside it. The thin wall has both ends outside the room and only its middle
    // within, so testing the points alone isn't enough. The vault has radius 5, and a corner at
    // 5.3 with half a metre of thickness reaches in to 4.8.
    expect_scenery_outcomes({
        {"points 2 cm apart", run({{0, 0}, {4, 0}, {4.0f, 0.02f}}, 1.0f), "ok"},
        {"last points 5 mm apart", run({{0, 0}, {4, 0}, {4.0f, 0.005f}}, 1.0f), wall_error},
        {"one point", run({{0, 0}}, 1.0f), wall_error},
        {"a NaN point", run({{0, 0}, {nan, 4.0f}}, 1.0f), wall_error},
        {"no thickness", run({{0, 0}, {4, 0}}, 0.0f), wall_error},
        // The tunnel room is (-2, 30)-(2, 36): a wall's face may touch it, not stand in it.
        {"a face on a room's side", run({{3, 30}, {3, 36}}, 2.0f), "ok"},
        {"a face 0.1 m into a room", run({{3, 30}, {3, 36}}, 2.2f),
         "invalid scenery wall run: to stand out of the rooms, not in tunnel"},
        {"a thin wall across a room", run({{-5, 33}, {5, 33}}, 0.05f),
         "invalid scenery wall run: to stand out of the rooms, not in tunnel"},
        {"a corner's face in the vault", run({{10, -40}, {5.3f, -40}, {5.3f, -30}}, 1.0f),
         "invalid scenery wall run: to stand out of the rooms, not in vault"},
    });
}

TEST(SceneryCheck, EnclosuresBecomeClosedWallRunsAndCeilings) {
    const auto enclose = [](std::string room, float height, float thickness) {
        return [=](Scenery& s) {
            Enclosure enclosure;
            enclosure.room = room;
            enclosure.height = height;
            enclosure.thickness = thickness;
            s.enclosures.push_back(enclosure);
        };
    };
    // Heights above 0 and up to 100 pass, 100 included. The room is looked up by its name, and an
    // unknown one has its own message.
    const std::string size_error =
        "invalid enclosure of room tunnel: a height up to 100 m and a positive thickness";
    expect_scenery_outcomes({
        {"100 m high", enclose("tunnel", 100.0f, 1.0f), "ok"},
        {"100.5 m high", enclose("tunnel", 100.5f, 1.0f), size_error},
        {"no height", enclose("tunnel", 0.0f, 1.0f), size_error},
        {"no thickness", enclose("tunnel", 4.0f, -1.0f), size_error},
        {"unknown room", enclose("cellar", 4.0f, 1.0f),
         "invalid enclosure of room cellar: no such room in the map"},
    });

    Scenery scenery = small_scenery();
    scenery.walls = {WallRun{{{0, 0}, {4, 0}}, 1.0f, 5.0f, {}}};
    // Thickness is left at its default of 1 m, which the expected points rely on: the centre line
    // lies 0.5 m outside the room.
    Enclosure tunnel;
    tunnel.room = "tunnel";
    tunnel.height = 4.0f;
    tunnel.ceiling = true;
    tunnel.ceiling_texture = "";
    Enclosure vault;
    vault.room = "vault";
    vault.height = 6.0f;
    // Twice the tunnel's thickness, so the vault's centre line lies 1 m outside its radius of 5.
    vault.thickness = 2.0f;
    vault.ceiling = true;
    vault.ceiling_texture = "roof.dds";
    scenery.enclosures = {tunnel, vault};
    const CheckedScenery checked = checked_or_fail(std::move(scenery));

    // The scenery's own runs first, then one closed run per enclosure.
    ASSERT_EQ(checked.walls.size(), 3u);
    // The scenery's own run stays open with the two points it was given; only runs made from
    // enclosures are closed.
    EXPECT_EQ(checked.walls[0].points.size(), 2u);
    // The wall's inner face lies on the room's outline: its centre line runs half a
    // thickness outside, and closes on its first point.
    EXPECT_TRUE(testing::points_near(
        checked.walls[1].points,
        std::vector<Vec2>{
            {-2.5f, 29.5f}, {2.5f, 29.5f}, {2.5f, 36.5f}, {-2.5f, 36.5f}, {-2.5f, 29.5f}}));
    EXPECT_EQ(checked.walls[1].height, 4.0f);
    // A round room: 48 points and the first again.
    const std::vector<Vec2>& round = checked.walls[2].points;
    // The closing point counts as well, so 48 sides take 49 points.
    ASSERT_EQ(round.size(), 49u);
    EXPECT_EQ(round.front(), round.back());
    // Its corners lie a little past 6 m: the centre line is 1 m out along each side.
    EXPECT_NEAR(round[0].x, 6.0f, 0.003f);
    // Point 12 of 48 is a quarter turn from point 0, straight up from the centre: -40 + 6 = -34.
    EXPECT_NEAR(round[12].y, -34.0f, 0.003f);
    for (const Vec2 p : round) {
        // Moving the sides out 1 m moves each corner out 1 / cos(3.75°), about 1.0021 m. The
        // corners thus lie about 6.0021 m from the centre, which the tolerance of 0.003 has to
        // admit.
        EXPECT_NEAR(length(p - Vec2{0.0f, -40.0f}), 6.0f, 0.003f);
    }

    // Ceilings cover the room out to the wall's outer face; an empty texture is none.
    ASSERT_EQ(checked.ceilings.size(), 2u);
    // The outer face is a full thickness outside the room: the tunnel's corner (-2, 30) becomes
    // (-3, 29). Unlike a wall run, the outline doesn't repeat its first point.
    EXPECT_TRUE(testing::points_near(
        checked.ceilings[0].outline,
        std::vector<Vec2>{{-3.0f, 29.0f}, {3.0f, 29.0f}, {3.0f, 37.0f}, {-3.0f, 37.0f}}));
    EXPECT_EQ(checked.ceilings[0].height, 4.0f);
    EXPECT_FALSE(checked.ceilings[0].texture);
    EXPECT_EQ(checked.ceilings[1].outline.size(), 48u);
    EXPECT_EQ(checked.ceilings[1].texture, "roof.dds");
}

TEST(SceneryCheck, GateLooks) {
    // Only the gate's name and its sequence vary; the model, its offset, elevation, facing and
    // scale are the ones the good case compares at the end.
    const auto gate = [](std::string name, std::string sequence) {
        return [=](Scenery& s) {
            s.gates.push_back(
                GateLook{name, "gate.mdx", {0.5f, 0.0f}, 1.0f, 90.0f, 1.2f, sequence});
        };
    };
    expect_scenery_outcomes({
        {"unknown gate", gate("north gate", "death"),
         "invalid scenery for gate north gate: no such gate in the map"},
        {"no open sequence", gate("south gate", ""),
         "invalid scenery for gate south gate: empty open sequence"},
        {"a bad model",
         [](Scenery& s) {
             s.gates.push_back(GateLook{"south gate", "", {}, 0.0f, 0.0f, 1.0f, "death"});
         },
         "invalid scenery for gate south gate: empty model"},
    });
    Scenery scenery = small_scenery();
    // The builder returns a function that changes a scenery, so it can be called directly here as
    // well as from the table.
    gate("south gate", "death")(scenery);
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.gates.size(), 1u);
    const CheckedGate& g = checked.gates[0];
    // This is the gate's index in the map, found from its name.
    EXPECT_EQ(g.gate, 0u);
    EXPECT_EQ(g.open_sequence, "death");
    EXPECT_EQ(g.model.model, "gate.mdx");
    // The gate's own point is (0, -29.5), and the look's offset of (0.5, 0) is added to it.
    EXPECT_EQ(g.model.position, (Vec2{0.5f, -29.5f}));
    EXPECT_EQ(g.model.elevation, 1.0f);
    EXPECT_EQ(g.model.facing_degrees, 90.0f);
    EXPECT_EQ(g.model.scale, 1.2f);
    EXPECT_FALSE(g.model.light);
}

TEST(SceneryCheck, ReadyButtonsStandOnTheFloorUnderThem) {
    // Teams count from 0. The small map has buttons for teams 0 to 2, so 3 is the first without
    // one.
    const auto button = [](std::uint64_t team, std::string sequence) {
        return [=](Scenery& s) {
            s.ready_buttons.push_back(
                ReadyButtonLook{team, "lever.mdx", {1.5f, 0.0f}, 180.0f, 1.0f, sequence});
        };
    };
    expect_scenery_outcomes({
        {"team past the map's buttons", button(3, "death"),
         "invalid scenery for team 3's ready button: the team has no ready button in the map"},
        {"no press sequence", button(0, ""),
         "invalid scenery for team 0's ready button: empty press sequence"},
    });

    // Team 1 on a map with a single ready button.
    ZizorGeometry one_button = small_map();
    // Leaves a button for team 0 only. Team 1 passes on the full map and fails here, so the limit
    // comes from the map's list and isn't a fixed number.
    one_button.ready_buttons.resize(1);
    Scenery lonely = small_scenery();
    button(1, "death")(lonely);
    EXPECT_EQ(outcome(check_scenery(std::move(lonely), one_button)),
              "invalid scenery for team 1's ready button: the team has no ready button in the map");

    Scenery scenery = small_scenery();
    button(0, "death")(scenery);
    button(1, "death")(scenery);
    button(2, "death")(scenery);
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.ready_buttons.size(), 3u);
    // Half way up the ramp: the mean of its low 1 m and high 3 m.
    EXPECT_EQ(checked.ready_buttons[0].team, 0u);
    // The button's point stays where the map has it; only the model moves by the look's offset,
    // from x = 15 to 16.5.
    EXPECT_EQ(checked.ready_buttons[0].point, (Vec2{15.0f, 0.0f}));
    EXPECT_EQ(checked.ready_buttons[0].model.position, (Vec2{16.5f, 0.0f}));
    EXPECT_FLOAT_EQ(checked.ready_buttons[0].model.elevation, 2.0f);
    // Beyond the ramp's high end, still on its floor: the high height.
    EXPECT_FLOAT_EQ(checked.ready_buttons[1].model.elevation, 3.0f);
    // Under a slab bridge: on the ground.
    EXPECT_EQ(checked.ready_buttons[2].model.elevation, 0.0f);
    EXPECT_EQ(checked.ready_buttons[2].press_sequence, "death");
}

// Pieces are checked kind by kind, so the order in which a case adds them doesn't matter. The
// builders below add a good piece, and a case then spoils the last one added.
TEST(SceneryCheck, PiecesAreCheckedInTheirOrder) {
    const auto spike = [](Scenery& s) {
        s.spikes.push_back(Spike{{1.0f, 2.0f}, 0.0f, 4.0f, 0.3f, 1.0f, 10.0f, 0.0f, "log.dds"});
    };
    const auto tube = [](Scenery& s) {
        s.tubes.push_back(Tube{{0, 30}, {0, 24}, 3.5f, 3.5f, "pipe.dds", std::nullopt});
    };
    const auto shaft = [](Scenery& s) {
        Shaft shaft;
        shaft.azimuth_degrees = 264.3f;
        shaft.elevation_degrees = 78.0f;
        shaft.length = 18.0f;
        shaft.radius = 2.8f;
        shaft.color = {0.6f, 0.8f, 1.0f};
        s.shafts.push_back(shaft);
    };
    expect_scenery_outcomes({
        {"a bad tube after a good spike",
         [&](Scenery& s) {
             // The good spike shows that a passing kind lets the check go on to the next.
             spike(s);
             tube(s);
             s.tubes.back().radius = 0.0f;
         },
         "invalid tube from (0.0, 30.0): two different ends, a height and a positive radius"},
        // Spikes come before shafts whatever their places in the text.
        {"a bad shaft and a bad spike",
         [&](Scenery& s) {
             shaft(s);
             s.shafts.back().motes = 500;
             spike(s);
             s.spikes.back().texture.clear();
         },
         "invalid spike at (1.0, 2.0): no texture"},
        {"a bad railing before a bad ledge",
         [](Scenery& s) {
             // Both the ledge and the railing have a single point. The ledge is added first, yet
             // the railing is the one reported, so railings come before ledges.
             s.ledges.push_back(Ledge{{{0, 0}}, 1.0f, 0.0f, 1.0f, {}});
             s.railings.push_back(Railing{{{0, 0}}, 0.0f, 1.0f, 0.5f, {0, 0, 0}});
         },
         "invalid railing: two or more distinct points, a positive height and spacing, and a "
         "color"},
        {"a decal's shape",
         [](Scenery& s) {
             // Two corners make no area. The shape's own error text is passed on behind the
             // decal's prefix.
             s.decals.push_back(
                 Decal{shape::Polygon{{{0, 0}, {1, 0}}}, 0.0f, 0.0f, "rune.dds", {1, 1, 1}});
         },
         "invalid decal: polygon has 2 vertices; need at least 3"},
    });

    Scenery scenery = small_scenery();
    spike(scenery);
    tube(scenery);
    shaft(scenery);
    scenery.decals.push_back(
        Decal{shape::Circle{{0, 0}, 3.0f}, 0.01f, 0.5f, "rune.dds", {1.0f, 0.5f, 0.5f}});
    scenery.railings.push_back(Railing{{{0, 31}, {10, 29}}, 0.0f, 1.0f, 0.45f, {0.1f, 0.1f, 0.1f}});
    scenery.ledges.push_back(Ledge{{{0, 31}, {10, 29}}, 2.5f, 10.0f, 11.0f, {}});
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    EXPECT_EQ(checked.spikes.size(), 1u);
    EXPECT_EQ(checked.tubes.size(), 1u);
    ASSERT_EQ(checked.decals.size(), 1u);
    EXPECT_EQ(checked.decals[0].band, 0.5f);
    EXPECT_EQ(checked.railings.size(), 1u);
    EXPECT_EQ(checked.ledges.size(), 1u);
    ASSERT_EQ(checked.shafts.size(), 1u);
    // The z part of a unit direction is the sine of its elevation: sin 78° is about 0.97815.
    EXPECT_NEAR(checked.shafts[0].direction.z, 0.97815f, 1e-5f);
}

TEST(SceneryCheck, PropsSkyAndGrade) {
    // A sky tint may go above 1 to brighten the texture, but each channel must be finite and not
    // negative.
    const auto sky = [](std::string texture, Color tint) {
        return [=](Scenery& s) { s.sky = Sky{texture, tint}; };
    };
    const std::string sky_error = "invalid scenery sky: a texture and a tint of colors";
    expect_scenery_outcomes({
        {"sky tinted twice as bright", sky("sky.dds", {2.0f, 1.0f, 1.0f}), "ok"},
        {"sky without texture", sky("", {1.0f, 1.0f, 1.0f}), sky_error},
        {"negative sky tint", sky("sky.dds", {1.0f, -0.1f, 1.0f}), sky_error},
        {"infinite sky tint", sky("sky.dds", {1.0f, 1.0f, inf}), sky_error},
        {"a bad prop",
         [](Scenery& s) {
             s.props.push_back(model("", {0, 0}));
         },
         "invalid prop: empty model"},
        {"a bad grade",
         [](Scenery& s) {
             s.grade = Grade{};
             // Contrast ends at 3. A default grade passes, as the good scenery below shows, so
             // this one field causes the failure.
             s.grade->contrast = 4.0f;
         },
         "invalid scenery grade: exposure in -4..4, temperature and tint in -1..1, saturation, "
         "contrast and highlights in 0..3, shadows in -0.5..0.5"},
    });

    Scenery scenery = small_scenery();
    scenery.props = {model("a.mdx", {1, 2}), model("b.mdx", {-3, 4})};
    scenery.sky = Sky{"sky.dds", {2.0f, 1.0f, 1.0f}};
    scenery.grade = Grade{};
    scenery.lighting.sun.illuminance = 6000.0f;
    scenery.team_color = {0.0f, 0.259f, 1.0f};
    scenery.wet = true;
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.props.size(), 2u);
    EXPECT_EQ(checked.props[0].model, "a.mdx");
    // Props have no parent to stand from, so their positions come through unchanged.
    EXPECT_EQ(checked.props[1].position, (Vec2{-3.0f, 4.0f}));
    ASSERT_TRUE(checked.sky);
    EXPECT_EQ(checked.sky->tint.r, 2.0f);
    EXPECT_TRUE(checked.grade);
    // The checked lighting replaces the ground check's placeholder.
    EXPECT_EQ(checked.lighting.sun.illuminance, 6000.0f);
    EXPECT_EQ(checked.team_color, (Color{0.0f, 0.259f, 1.0f}));
    EXPECT_TRUE(checked.wet);
    EXPECT_EQ(checked.corners.size(), 81u);
}

// Each case holds two faults, and the message shows which check ran first. Reordering the checks
// changes which error a scenery reports and breaks these cases.
TEST(SceneryCheck, TheFirstFailureWins) {
    expect_scenery_outcomes({
        {"lighting before ground",
         [](Scenery& s) {
             // An elevation of 0 is just outside the range, which leaves out 0 and takes in 90.
             s.lighting.sun.elevation_degrees = 0.0f;
             s.tiles.clear();
         },
         "invalid scenery sun: a color in 0..1, positive illuminance, and an elevation in (0, 90]"},
        {"ground before looks",
         [](Scenery& s) {
             s.extent = -1.0f;
             s.obstacles.push_back(ObstacleLook{"tower", 0.0f, {}, {}});
         },
         "invalid scenery: extent -1"},
        {"obstacles before floors",
         [](Scenery& s) {
             // The floor is added before the obstacle, so the result follows the order of the
             // checks and not that of the additions.
             s.floors.push_back(FloorLook{"deck", {}, {}});
             s.obstacles.push_back(ObstacleLook{"tower", 0.0f, {}, {}});
         },
         "invalid scenery for tower: no such obstacle in the map"},
        {"wall runs before enclosures",
         [](Scenery& s) {
             Enclosure cellar;
             cellar.room = "cellar";
             cellar.height = 3.0f;
             s.enclosures.push_back(cellar);
             // The run has one point and the enclosure names a room the map lacks; only the run is
             // reported.
             s.walls.push_back(WallRun{{{0, 0}}, 1.0f, 1.0f, {}});
         },
         "invalid scenery wall run: at least two distinct points, and positive thickness and "
         "height"},
        {"props before pieces",
         [](Scenery& s) {
             // Every field of this spike is zero or empty, yet the prop after it is reported.
             s.spikes.push_back(Spike{{0, 0}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ""});
             s.props.push_back(model("", {0, 0}));
         },
         "invalid prop: empty model"},
        {"pieces before the sky",
         [](Scenery& s) {
             s.sky = Sky{"", {1, 1, 1}};
             s.shafts.push_back(Shaft{});
         },
         "invalid shaft: a place, a height and a direction from 1 to 90 degrees over the "
         "horizon"},
        {"grade before the sky",
         [](Scenery& s) {
             s.sky = Sky{"", {1, 1, 1}};
             s.grade = Grade{};
             // NaN lies in no range, so the exposure is refused like a value past 4.
             s.grade->exposure = nan;
         },
         "invalid scenery grade: exposure in -4..4, temperature and tint in -1..1, saturation, "
         "contrast and highlights in 0..3, shadows in -0.5..0.5"},
    });
}

// Three groups end in one list in a fixed order: 3 ring models, 1 prop and 5 scattered ones make
// 9. Code that works by index into the props depends on this order.
TEST(SceneryCheck, RingsPropsThenScatterBecomeTheProps) {
    Scenery scenery = small_scenery();
    scenery.edge = Edge{};
    scenery.edge->openings = {Opening{0.0f, 30.0f}};
    // Four slots stand at 0°, 90°, 180° and 270°. The edge's opening spans 15° either side of 0°,
    // so it takes the first of them.
    scenery.edge->rings.push_back(Ring{{"banner.mdx"}, 32.0f, 4, 1.0f, 0.0f, 0.0f, 0.0f, {}});
    scenery.props.push_back(model("well.mdx", {3.0f, 4.0f}));
    Scatter scatter;
    scatter.models = {"tuft.mdx"};
    scatter.count = 5;
    // The scatter ring from 40 to 45 lies past the map's area, so there is room for all five
    // models.
    scatter.inner = 40.0f;
    scatter.outer = 45.0f;
    scatter.scale = {1.0f, 1.0f};
    scenery.scatter.push_back(scatter);
    const CheckedScenery checked = checked_or_fail(std::move(scenery));
    ASSERT_EQ(checked.props.size(), 9u);
    // The opening about east empties slot 0; slots 1 to 3 remain.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(checked.props[i].model, "banner.mdx");
        // Index i holds slot i + 1, since slot 0 is gone: the first model left stands at 90° and
        // faces 270°.
        EXPECT_EQ(checked.props[i].facing_degrees, 90.0f * static_cast<float>(i + 1) + 180.0f);
    }
    EXPECT_EQ(checked.props[3].model, "well.mdx");
    for (std::size_t i = 4; i < 9; ++i) {
        EXPECT_EQ(checked.props[i].model, "tuft.mdx");
        EXPECT_FALSE(checked.props[i].bakes);
    }
}

TEST(SceneryCheck, GroupsAndNpcsFailInTheirPlace) {
    // Makes a placement that is valid apart from its NPC, so a case can choose a bad name, a
    // repeated role or a walk and nothing else fails.
    const auto npc = [](NpcRole role, std::string name, bool walks) {
        Placement placed = model("grunt.mdx", {0, 0});
        placed.npc = Npc{};
        placed.npc->role = role;
        placed.npc->name = std::move(name);
        if (walks) {
            placed.npc->walk = walk::Wander{2.0f, {3.0f, 8.0f}, {}};
        }
        return placed;
    };
    const auto bad_scatter = [](Scenery& s) {
        Scatter scatter;
        scatter.models = {"tuft.mdx"};
        // One past the limit of 2000, so the scatter fails whatever its other fields hold.
        scatter.count = 2001;
        s.scatter.push_back(scatter);
    };
    expect_scenery_outcomes({
        {"an edge ring after the openings",
         [](Scenery& s) {
             // Both the ring, with a count of 0, and the opening are bad. The openings come first,
             // which suits their use: the rings' slots are emptied by them.
             s.edge = Edge{};
             s.edge->rings.push_back(Ring{{"banner.mdx"}, 24.5f, 0, 1.0f, 0.0f, 0.0f, 0.0f, {}});
             s.edge->openings.push_back(Opening{0.0f, 360.0f});
         },
         "invalid scenery opening: 360°"},
        {"an edge ring before the wall runs",
         [](Scenery& s) {
             s.edge = Edge{};
             // An empty model list is the fault here, and it is reported ahead of the wall run's
             // single point.
             s.edge->rings.push_back(Ring{{}, 24.5f, 16, 1.0f, 0.0f, 0.0f, 0.0f, {}});
             s.walls.push_back(WallRun{{{0, 0}}, 1.0f, 1.0f, {}});
         },
         "invalid scenery ring: [] x16"},
        {"pieces before the scatter",
         [&](Scenery& s) {
             bad_scatter(s);
             s.shafts.push_back(Shaft{});
         },
         "invalid shaft: a place, a height and a direction from 1 to 90 degrees over the "
         "horizon"},
        {"the scatter before the grade",
         [&](Scenery& s) {
             bad_scatter(s);
             s.grade = Grade{};
             s.grade->exposure = nan;
         },
         "invalid scenery scatter: models, at most 2000 of them, a ring with outer past inner, "
         "positive keep-out radii, and scales from smallest to largest"},
        {"a placed NPC's own fields with its placement",
         [&](Scenery& s) {
             // The empty name is found when the prop itself is checked, and so before the bad
             // shaft.
             s.props.push_back(npc(NpcRole::Battlemaster, "", false));
             s.shafts.push_back(Shaft{});
         },
         "invalid prop grunt.mdx: an NPC's name is 1 to 32 characters, and its title at most "
         "that"},
        {"the town's NPCs last",
         [&](Scenery& s) {
             // Two battlemasters break a rule about the whole town. That rule is tested after
             // everything else, so the sky's error is the one reported.
             s.props.push_back(npc(NpcRole::Battlemaster, "Krugg", false));
             s.props.push_back(npc(NpcRole::Battlemaster, "Samuro", false));
             s.sky = Sky{"", {1, 1, 1}};
         },
         "invalid scenery sky: a texture and a tint of colors"},
        {"a second battlemaster",
         [&](Scenery& s) {
             // Samuro, on the obstacle, is named as the second although obstacles are checked
             // before props, so the town's count takes the props first. He also walks on an
             // obstacle, and the repeated role is reported ahead of that.
             s.obstacles.push_back(
                 ObstacleLook{"pillar", 1.0f, {}, {npc(NpcRole::Battlemaster, "Samuro", true)}});
             s.props.push_back(npc(NpcRole::Battlemaster, "Krugg", false));
         },
         "invalid NPC Samuro: a second Battlemaster; a town has one"},
        {"a walking NPC on an obstacle",
         [&](Scenery& s) {
             // The same walking NPC stands on the pillar and among the props. Only the first is at
             // fault: as the last case shows, NPCs among the props may walk.
             s.obstacles.push_back(
                 ObstacleLook{"pillar", 1.0f, {}, {npc(NpcRole::Townsfolk, "Gossip", true)}});
             s.props.push_back(npc(NpcRole::Townsfolk, "Gossip", true));
         },
         "invalid NPC Gossip: a solid NPC can't walk: its collision stays where it stands"},
        {"walking NPCs among the props",
         [&](Scenery& s) {
             s.props.push_back(npc(NpcRole::Townsfolk, "Gossip", true));
             s.props.push_back(npc(NpcRole::Battlemaster, "Samuro", true));
         },
         "ok"},
    });
}

}  // namespace
}  // namespace vornhall::content::scenery
