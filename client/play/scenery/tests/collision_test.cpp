// The collision view: the outlines drawn of each kind of shape and floor, and the view in a
// bare app: nothing while its group is off, the arena with closed gates without a session, the
// gates gone once the newest snapshot opens them, a ring per placed roster unit.

#include "client/play/scenery/collision.hpp"

#include <algorithm>
#include <memory>
#include <ranges>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "session/session.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace collision_test {

using namespace vornhall::ecs;
using namespace vornhall::play::collision;

// The comparison is exact, so a line counts only when it carries the kind's colour unchanged. If
// two kinds shared a colour in colors(), they would be counted together and the totals below would
// no longer hold.
[[nodiscard]] std::size_t lines_of_color(const render::GizmoLines& lines, glm::vec4 color) {
    return static_cast<std::size_t>(std::ranges::count_if(
        lines.lines, [&](const render::GizmoLine& line) { return line.color == color; }));
}

// Both ends must share x and z exactly, so a sloping ramp edge does not count, and neither does a
// line of no length.
[[nodiscard]] bool is_upright(const render::GizmoLine& line) {
    return line.start.x == line.end.x && line.start.z == line.end.z && line.start.y != line.end.y;
}

TEST(CollisionShapes, CirclesAndPolygonsFlatAndTall) {
    const content::ConvexShape circle = content::convex::Circle{{2.0f, 3.0f}, 1.5f};
    // Despite its name this shape has five corners, the fifth pushing the west side out to x =
    // -0.5, so it draws 5 lines flat and 15 tall.
    const content::ConvexShape square =
        content::convex::Polygon{{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-0.5f, 0.5f}}};
    const glm::vec4 color{1, 0, 0, 1};
    struct Case {
        const content::ConvexShape* shape;
        bool tall;
        std::size_t lines;
        std::size_t upright;
    };
    // A flat shape is its outline alone. A tall one has the outline at low_line and again at
    // high_line, joined by uprights: 48 + 48 + 4 = 100 lines for the circle, and 5 + 5 + 5 = 15
    // for the polygon, which gets one upright per corner.
    for (const Case c : {Case{&circle, false, 48, 0}, Case{&circle, true, 100, 4},
                         Case{&square, false, 5, 0}, Case{&square, true, 15, 5}}) {
        render::GizmoLines lines;
        draw_shape(lines, *c.shape, c.tall, color);
        EXPECT_EQ(lines.lines.size(), c.lines);
        EXPECT_EQ(std::ranges::count_if(lines.lines, is_upright), static_cast<long>(c.upright));
        for (const render::GizmoLine& line : lines.lines) {
            EXPECT_TRUE(line.start.y == low_line || line.start.y == high_line);
            if (is_upright(line)) {
                // A shape's uprights run from the bottom up, while the sides of a floor run from
                // the top down, as the next test expects.
                EXPECT_EQ(line.start.y, low_line);
                EXPECT_EQ(line.end.y, high_line);
            }
        }
    }
    // A circle closes on its first point, 1.5 m east of its centre; map north is world −z.
    render::GizmoLines ring;
    // The centre is given in map coordinates, so map y 3 becomes z -3, and the first point lies at
    // x = 2 + 1.5 = 3.5. Segment 11 ends on point 12 of 48, a quarter turn on, where map y is 3 +
    // 1.5 = 4.5 and z is therefore -4.5.
    draw_circle(ring, 2.0f, 3.0f, 0.06f, 1.5f, color);
    ASSERT_EQ(ring.lines.size(), 48u);
    EXPECT_EQ(ring.lines.front().start, glm::vec3(3.5f, 0.06f, -3.0f));
    // Compared exactly: the last segment has to end on the very floats the first one starts from,
    // not merely close to them.
    EXPECT_EQ(ring.lines.back().end, ring.lines.front().start);
    EXPECT_NEAR(ring.lines[11].end.z, -4.5f, 1e-5f) << "a quarter round is the northern point";
}

TEST(CollisionShapes, FloorsAreDrawnAtTheirHeightWithSidesDownToTheirUnderside) {
    content::CheckedFloor slab;
    slab.shape = content::convex::Polygon{{{0, 0}, {2, 0}, {2, 2}}};
    slab.height = content::height::Flat{2.0f};
    // The underside counts as a depth below the top, not as a height above the ground: the sides
    // end at 2.0 - 0.5 + 0.06 = 1.56.
    slab.underside = 0.5f;
    content::CheckedFloor solid = slab;
    // A floor without an underside is solid, so its sides run down to the ground, drawn at 0.06.
    solid.underside.reset();
    struct Case {
        const content::CheckedFloor* floor;
        float bottom;
    };
    for (const Case c : {Case{&slab, 1.56f}, Case{&solid, 0.06f}}) {
        content::ZizorGeometry map;
        map.area = content::convex::Circle{{0, 0}, 30.0f};
        map.floors = {*c.floor};
        render::GizmoLines lines;
        draw_zizor_shapes(lines, map, true);
        const glm::vec4 floor_color = colors().floor;
        // The triangle gives three outline edges and one side line at each of its three corners.
        ASSERT_EQ(lines_of_color(lines, floor_color), 6u);
        for (const render::GizmoLine& line : lines.lines) {
            // The map's area circle is in the same list in its own colour and at its own height,
            // so it has to be passed over.
            if (line.color != floor_color) {
                continue;
            }
            EXPECT_NEAR(line.start.y, 2.06f, 1e-5f);
            // Edges and sides both start at the top, 2.0 + 0.06, so only the end tells how far
            // down a side goes.
            EXPECT_NEAR(line.end.y, is_upright(line) ? c.bottom : 2.06f, 1e-5f);
        }
    }
    // A ramp's outline follows its height point by point; a circle floor is one circle at its
    // centre's height.
    content::CheckedFloor ramp;
    ramp.shape = content::convex::Polygon{{{0, 0}, {4, 0}, {4, 1}, {0, 1}}};
    ramp.height = content::height::Ramp{{0, 0}, {4, 0}, 0.0f, 2.0f};
    content::CheckedFloor round;
    round.shape = content::convex::Circle{{0, 0}, 1.0f};
    // The ramp under the circle climbs from 0 at x = -1 to 2 at x = 1, so at the centre it stands
    // at 1, drawn at 1.06. The circle stays level there instead of tilting with the ramp.
    round.height = content::height::Ramp{{-1, 0}, {1, 0}, 0.0f, 2.0f};
    content::ZizorGeometry map;
    map.area = content::convex::Circle{{0, 0}, 30.0f};
    map.floors = {ramp, round};
    render::GizmoLines lines;
    draw_zizor_shapes(lines, map, true);
    auto floor_lines = lines.lines | std::views::filter([](const render::GizmoLine& l) {
                                 return l.color == colors().floor;
                             });
    // The filter keeps the drawing order but cannot be indexed, so the lines are copied out for
    // the checks by position below.
    std::vector<render::GizmoLine> drawn(floor_lines.begin(), floor_lines.end());
    ASSERT_EQ(drawn.size(), 8u + 48u);
    EXPECT_NEAR(drawn[2].start.y, 2.06f, 1e-5f) << "the ramp's high end";
    EXPECT_NEAR(drawn[2].end.y, 2.06f, 1e-5f);
    EXPECT_NEAR(drawn[3].end.y, 0.06f, 1e-5f) << "a solid ramp's side reaches the ground";
    EXPECT_NEAR(drawn[8].start.y, 1.06f, 1e-5f) << "the circle at its centre's height";
}

TEST(CollisionShapes, TheArenaInItsOrderWithGatesOnlyWhileClosed) {
    content::ZizorGeometry map;
    map.area = content::convex::Circle{{0, 0}, 20.0f};
    map.rooms = {content::CheckedRoom{
        "tunnel", content::convex::Polygon{{{20, -1}, {25, -1}, {25, 1}, {20, 1}}}}};
    content::CheckedObstacle pillar;
    pillar.shape = content::convex::Circle{{5, 5}, 1.0f};
    // The fence differs from the pillar in blocks_sight alone, so the two 100-line counts below
    // show that this flag picks the colour.
    content::CheckedObstacle fence = pillar;
    fence.blocks_sight = false;
    map.obstacles = {pillar, fence};
    content::CheckedObstacle gate;
    gate.shape = content::convex::Polygon{{{19, -1}, {20, -1}, {20, 1}, {19, 1}}};
    map.gates = {gate};
    const Colors& c = colors();
    // Both states run over the same map, so the other counts also show that opening the gates
    // takes away nothing but the gates' lines.
    for (const bool open : {false, true}) {
        render::GizmoLines lines;
        draw_zizor_shapes(lines, map, open);
        EXPECT_EQ(lines_of_color(lines, c.area), 48u);
        EXPECT_EQ(lines_of_color(lines, c.room), 4u);
        EXPECT_EQ(lines_of_color(lines, c.sight_blocker), 100u);
        EXPECT_EQ(lines_of_color(lines, c.see_through), 100u);
        // A closed gate is drawn tall: 4 edges below, 4 above and 4 uprights make 12.
        EXPECT_EQ(lines_of_color(lines, c.gate), open ? 0u : 12u);
        EXPECT_EQ(lines.lines.front().color, c.area) << "the area comes first";
    }
}

/// The view in a bare app: the plugin, the pack's first map the current one, no session.
class CollisionView : public ::testing::Test {
protected:
    // The content, the map index, the empty unit table and a NetState without a session are all in
    // place before the plugin is added. The closing update runs one frame with the group still
    // off.
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        app.init_resource<render::Gizmos>();
        auto pack = std::make_shared<content::Pack>();
        content::ZizorGeometry map;
        map.area = content::convex::Circle{{0, 0}, 20.0f};
        content::CheckedObstacle gate;
        gate.shape = content::convex::Polygon{{{19, -1}, {20, -1}, {20, 1}, {19, 1}}};
        map.gates = {gate};
        pack->maps.push_back(std::move(map));
        content::ClassEntry hero;
        hero.id = "mage";
        // The ring test reads this radius back: it is class 0 of the pack, and a unit of that
        // class gets a ring 0.6 m wide from centre to line.
        hero.radius = 0.6f;
        pack->classes.push_back(hero);
        app.insert_resource(Content{pack})
            .insert_resource(MatchMap{0})
            .init_resource<UnitEntities>();
        app.insert_non_send_resource(online::NetState{});
        app.add_plugins(CollisionPlugin{});
        app.update();
    }
    [[nodiscard]] render::Gizmos& gizmos() { return app.world().resource<render::Gizmos>(); }
    /// The lines the view drew this frame (taken before the next frame clears them).
    [[nodiscard]] std::vector<render::GizmoLine> frame() {
        // Clearing first leaves just the lines of the one update that follows. They are returned
        // as a copy, so a test can hold on to them while later frames draw.
        gizmos().group(gizmo_group).clear();
        app.update();
        return gizmos().group(gizmo_group).lines;
    }
    void enable() { gizmos().group(gizmo_group).enabled = true; }
    [[nodiscard]] online::NetState& net() { return app.world().resource<online::NetState>(); }

    App app;
};

TEST_F(CollisionView, StartsOffAndDrawsNothingUntilEnabled) {
    const render::GizmoGroup* group = gizmos().find_group(gizmo_group);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->enabled);
    EXPECT_FALSE(group->depth_test) << "in front of all geometry";
    // Off, it reads nothing: not even a map index beyond the pack stops it from being quiet.
    app.world().resource<MatchMap>().index = 7;
    EXPECT_TRUE(frame().empty());
    app.world().resource<MatchMap>().index = MatchMap::none;
    enable();
    EXPECT_TRUE(frame().empty()) << "no arena";
    app.world().resource<MatchMap>().index = 7;
    EXPECT_TRUE(frame().empty()) << "an index beyond the pack";
}

TEST_F(CollisionView, WithoutASessionTheGatesAreClosedAndNoUnitHasARing) {
    enable();
    const std::vector<render::GizmoLine> lines = frame();
    // The area's circle and one closed gate account for the whole count, so nothing else may be
    // drawn here.
    EXPECT_EQ(lines.size(), 48u + 12u);
    EXPECT_EQ(std::ranges::count_if(
                  lines, [](const render::GizmoLine& l) { return l.color == colors().unit; }),
              0);
}

TEST_F(CollisionView, InAMatchTheGatesGoWhenTheSnapshotOpensThemAndUnitsHaveRings) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "collision");
    b.arena("nagrand").hero({1, 0, "hunter", "beast_mastery", "Ana", false}).play_as(1).match(40);
    auto scenario = b.build();
    ASSERT_TRUE(scenario.has_value());
    scripted::LocalLink link(*scenario);
    net().session = session::new_session(link.take_connection(),
                                         std::make_shared<session::SessionContent>(),
                                         net::Clock::now());
    session::GameSession& session = *net().session;
    protocol::server::UnitRoster roster;
    protocol::RosterEntry hero;
    hero.unit = 4;
    // Class 0 is looked up in the fixture's pack, where it is the mage with radius 0.6. The
    // scenario's hunter plays no part in the ring, because the roster is put in by hand.
    hero.class_id = content::ClassId{0};
    // Unit 5 is on the roster but gets no entry in UnitEntities, so there is no place to draw its
    // ring.
    protocol::RosterEntry missing;
    missing.unit = 5;
    roster.units = {hero, missing};
    session.match.roster = roster;
    transform::GlobalTransform feet;
    // Column 3 of the matrix holds the translation, so the feet stand at x = 3, z = -2 and the
    // ring starts at x = 3 + 0.6 = 3.6.
    feet.matrix[3] = glm::vec4(3.0f, 0.0f, -2.0f, 1.0f);
    app.world().resource<UnitEntities>().units[4] = app.world().spawn(feet);
    enable();

    const auto count = [](const std::vector<render::GizmoLine>& lines, glm::vec4 color) {
        return std::ranges::count_if(lines,
                                     [&](const render::GizmoLine& l) { return l.color == color; });
    };
    std::vector<render::GizmoLine> lines = frame();
    EXPECT_EQ(count(lines, colors().gate), 12) << "no snapshot yet: closed";
    ASSERT_EQ(count(lines, colors().unit), 48) << "one ring; the unit without an entity has none";
    const auto ring = std::ranges::find_if(
        lines, [](const render::GizmoLine& l) { return l.color == colors().unit; });
    EXPECT_NEAR(ring->start.x, 3.6f, 1e-5f) << "its class's radius east of its feet";
    EXPECT_NEAR(ring->start.z, -2.0f, 1e-5f);
    EXPECT_EQ(ring->start.y, low_line);

    protocol::Snapshot closed;
    closed.tick = 100;
    // The 200 is the tick at which the gates open. At tick 100 the preparation still runs, so the
    // gates stay drawn.
    closed.phase = protocol::MatchPhase{protocol::phase::Preparation{200}};
    session.match.snapshots.push(closed);
    EXPECT_EQ(count(frame(), colors().gate), 12);
    // The copy keeps the Preparation phase and changes just the tick. The gates go because tick
    // 200 has reached the phase's own end, without waiting for a snapshot that names another
    // phase.
    protocol::Snapshot opened = closed;
    opened.tick = 200;
    session.match.snapshots.push(opened);
    EXPECT_EQ(count(frame(), colors().gate), 0) << "the opening tick is reached";
}

}  // namespace collision_test
}  // namespace
}  // namespace vornhall::play
