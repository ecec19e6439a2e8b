// Sight lines: the blockers gathered from the fixture arena, single traces through them, and
// the `Hidden` record that `find_hidden` rebuilds each frame from the camera, the units, the
// viewed unit, the ghost and the target.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/occlusion/occlusion.hpp"
#include "client/play/occlusion/tests/occlusion_fixture.hpp"

namespace vornhall::play::occlusion {
namespace {
namespace sight_lines_test {

using namespace ecs;
using test::units::ally;
using test::units::enemy;
using test::units::me;
namespace obstacle = test::obstacles;

using Obstacles = std::vector<std::size_t>;

// The fixture is built so that each wrong source would give another number: the map says 0.2 m for
// the pillar, and the block has a second look of 9 m with a model, yet 7.5 m and 0.5 m are
// expected.
TEST(SightBlockers, TopsComeFromTheFirstLookRaisedForModelsWhateverTheMapSays) {
    const content::ZizorGeometry map = test::occlusion_map();
    const content::scenery::CheckedScenery scenery = test::occlusion_scenery();
    const SightBlockers blockers = gather_sight_blockers(map, scenery);
    ASSERT_EQ(blockers.obstacles.size(), 4u);
    EXPECT_FLOAT_EQ(blockers.obstacles[obstacle::pillar].top, 7.5f) << "1.4 m with a model";
    EXPECT_FLOAT_EQ(blockers.obstacles[obstacle::curb].top, 0.5f);
    EXPECT_FLOAT_EQ(blockers.obstacles[obstacle::rock].top, 7.5f) << "no look";
    EXPECT_FLOAT_EQ(blockers.obstacles[obstacle::block].top, 0.5f) << "the first look counts";
    ASSERT_NE(blockers.edge_wall, nullptr);
    EXPECT_EQ(blockers.openings.size(), 1u);
    EXPECT_EQ(blockers.walls.size(), 1u);
}

TEST(SightBlockers, TracesThroughObstaclesAndWalls) {
    const content::ZizorGeometry map = test::occlusion_map();
    const content::scenery::CheckedScenery scenery = test::occlusion_scenery();
    content::scenery::CheckedScenery bare_pillar = scenery;
    // Looks are stored in the order the fixture adds them, so index 0 is the pillar's look.
    // Without its model the pillar hides only up to its own 1.4 m.
    bare_pillar.obstacles[0].models.clear();
    content::scenery::CheckedScenery no_opening = scenery;
    no_opening.openings.clear();
    struct Case {
        std::string what;
        const content::scenery::CheckedScenery* scenery;
        glm::vec3 from;
        glm::vec3 to;
        // In the order the line meets them from `from` to `to`; the vectors are compared whole, so
        // a right set in the wrong order fails.
        Obstacles obstacles;
        bool walled;
    };
    // Heights run linearly along a line. Camera 5 m to 2 m over the pillar gives 3.65 to 3.35 m
    // above its disc: under 7.5 m, over 1.4 m. The low line crosses the block at about 0.39 to
    // 0.35 m, under its 0.5 m top. The line to (35, 0) meets radius 30 about 1.4° south of east,
    // inside the opening's 10° to either side. The wall run is crossed at 1.6 m and at 7.5 m,
    // against its 4 m.
    const std::vector<Case> cases = {
        {"open ground", &scenery, {0, -20, 10}, {5, -5, 1.2f}, {}, false},
        {"behind the tall pillar, high", &scenery, {0, -10, 5}, {0, 10, 2.0f}, {obstacle::pillar},
         false},
        {"over the pillar's own 1.4 m", &bare_pillar, {0, -10, 5}, {0, 10, 2.0f}, {}, false},
        {"behind the low block, low", &scenery, {11, -10, 0.6f}, {11, 3, 0.3f}, {obstacle::block},
         false},
        {"over the low block", &scenery, {11, -10, 0.6f}, {11, 3, 1.2f}, {}, false},
        {"out through the opening", &scenery, {0, -5, 3}, {35, 0, 1.2f}, {}, false},
        {"out through a wall without it", &no_opening, {0, -5, 3}, {35, 0, 1.2f}, {}, true},
        {"out through the wall beside it", &scenery, {5, -5, 3}, {5, 35, 1.2f}, {}, true},
        {"across the wall run", &scenery, {-25, 0, 2}, {-15, 0, 1.2f}, {}, true},
        {"over the wall run", &scenery, {-25, 0, 9}, {-15, 0, 6.0f}, {}, false},
        {"from inside the pillar", &scenery, {0, 0, 1}, {5, -5, 2.0f}, {obstacle::pillar}, false},
        {"rock then pillar, first met first", &scenery, {-15, 15, 3}, {5, -5, 0.3f},
         {obstacle::rock, obstacle::pillar}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gathered anew for each case because the scenery differs between them.
        const SightTrace trace =
            sight_blockers(gather_sight_blockers(map, *c.scenery), c.from, c.to);
        EXPECT_EQ(trace.obstacles, c.obstacles);
        EXPECT_EQ(trace.walled, c.walled);
        EXPECT_EQ(trace.is_blocked(), c.walled || !c.obstacles.empty());
    }
}

TEST(SightBlockers, TheLastStretchAtTheFarEndIsNotSampled) {
    // A unit standing just inside the block's edge: the last 3/96 of the line are not looked
    // at, so a footprint that reaches less than that far from the end hides nothing.
    const content::ZizorGeometry map = test::occlusion_map();
    const content::scenery::CheckedScenery scenery = test::occlusion_scenery();
    const SightBlockers blockers = gather_sight_blockers(map, scenery);
    // The block's south edge is at y −1. This line is 9.5 m long, so its unsampled end is about
    // 0.30 m, and the footprint reaches 0.5 m back from the end: seen. The next line is 9.2 m long
    // with 0.29 m unsampled, and only 0.2 m lies inside: missed.
    EXPECT_TRUE(sight_blockers(blockers, {11, -10, 0.3f}, {11, -0.5f, 0.3f}).is_blocked());
    EXPECT_FALSE(sight_blockers(blockers, {11, -10, 0.3f}, {11, -0.8f, 0.3f}).is_blocked());
}

class FindHidden : public ::testing::Test {
protected:
    // The app's constructor has already synced once, so the units added here need a second
    // `sync()` to reach the session. Later the tests move only the entities and leave the
    // session's positions alone, so the expected changes must follow from the transforms.
    void SetUp() override {
        s.match.add_unit(enemy, {0.0f, 12.0f}, 1);
        s.match.add_unit(ally, {-5.0f, -5.0f}, 0);
        s.sync();
        hero = s.spawn_unit(me, 5.0f, -5.0f);
        foe = s.spawn_unit(enemy, 0.0f, 12.0f);
        mate = s.spawn_unit(ally, -5.0f, -5.0f);
        s.place_camera(0.0f, -10.0f, 5.0f);
    }
    // Runs one frame first, so changes made just before are in the record. The reference is to the
    // live resource: further checks through `s.hidden()` read the same frame until the next one
    // runs.
    const Hidden& after_frame() {
        s.frame();
        return s.hidden();
    }

    test::OcclusionApp s;
    Entity hero;
    Entity foe;
    Entity mate;
};

TEST_F(FindHidden, AHiddenUnitGetsListedButOnlyTheViewedOrTargetedOneFades) {
    EXPECT_EQ(after_frame().units, std::vector<std::uint16_t>{enemy})
        << "the enemy behind the pillar is hidden; the hero and the mate are in plain view";
    EXPECT_TRUE(s.hidden().obstacles.empty()) << "an unwatched enemy fades nothing";

    s.target(enemy);
    EXPECT_EQ(after_frame().obstacles, Obstacles{obstacle::pillar}) << "the target fades it";

    // With the target cleared, the enemy still hides behind the pillar but fades nothing, so the
    // hero moved there is the sole cause of the fade. Both units are then listed as hidden.
    s.target(std::nullopt);
    s.move_unit(hero, 0.0f, 10.0f);
    EXPECT_EQ(after_frame().obstacles, Obstacles{obstacle::pillar}) << "so does the own unit";
    EXPECT_EQ(s.hidden().units.size(), 2u);

    s.move_unit(hero, 5.0f, -5.0f);
    EXPECT_TRUE(after_frame().obstacles.empty()) << "rebuilt from scratch every frame";
}

// From 0.6 m at y −10 to the hero at y 3, a line is under the block's 0.5 m top at its far edge
// (11/13 of the way) only if it ends below about 0.48 m. Higher lines to the hero pass over, so
// one blocked line must be enough.
TEST_F(FindHidden, ALowBlockHidesOnlyTheLowestSightLineAndThatIsEnough) {
    s.place_camera(11.0f, -10.0f, 0.6f);
    s.move_unit(hero, 11.0f, 3.0f);
    EXPECT_EQ(after_frame().obstacles, Obstacles{obstacle::block});
    EXPECT_NE(std::ranges::find(s.hidden().units, me), s.hidden().units.end());
}

// The camera stands on the pillar's axis, so each line starts inside the footprint and is blocked
// whatever its direction. No target is set, so the fade comes from the hero alone.
TEST_F(FindHidden, ACameraInsideAnObstacleHidesEveryUnitAndFadesItForTheViewedOne) {
    s.place_camera(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(after_frame().units.size(), 3u);
    EXPECT_EQ(s.hidden().obstacles, Obstacles{obstacle::pillar});
}

TEST_F(FindHidden, TheTargetCircleCountsItsFeetNotTheUnit) {
    struct Case {
        std::string what;
        glm::vec3 camera;
        glm::vec2 at;
        // Negative when the floor is above the unit: −1 puts the feet at 1 m, and the line to them
        // from 0.6 m is at about 0.94 m over the block's far edge, clear of its 0.5 m.
        float lift;
        bool unit_hidden;
        bool circle_hidden;
    };
    // In the first case the line to the unit's own point passes the curb at x 2.7 to 2.9, east of
    // its side at 2.2; only a foot further west has the curb before it.
    const std::vector<Case> cases = {
        {"in plain view, the curb before its west foot", {0, -10, 1}, {3, 5}, 0.0f, false, true},
        {"in plain view, its feet clear", {0, -10, 5}, {5, -5}, 0.0f, false, false},
        // NOTE: the floor under this unit is 1 m above it, so its feet are seen over the block.
        {"hidden behind the block, its feet clear", {11, -10, 0.6f}, {11, 3}, -1.0f, true, false},
        {"behind the pillar", {0, -10, 5}, {0, 12}, 0.0f, true, true},
    };
    s.target(enemy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s.place_camera(c.camera.x, c.camera.y, c.camera.z);
        s.move_unit(foe, c.at.x, c.at.y);
        // Set in every case, since `move_unit` leaves it alone and the −1 would otherwise carry
        // over into the next one.
        s.world().get_mut<ZizorUnit>(foe)->lift = c.lift;
        s.frame();
        EXPECT_EQ(std::ranges::find(s.hidden().units, enemy) != s.hidden().units.end(),
                  c.unit_hidden);
        EXPECT_EQ(s.hidden().target_circle_hidden, c.circle_hidden);
    }
    // The foe is still behind the pillar from the last case, so clearing the target is the only
    // change.
    s.target(std::nullopt);
    EXPECT_FALSE(after_frame().target_circle_hidden) << "no target, no covered circle";
}

TEST_F(FindHidden, TheDeadPlayersGhostFadesWhatHidesItAndTheWatchedMateReplacesTheHero) {
    Spectating& death = s.world().resource<Spectating>();
    death.died_at = 1.0f;
    LocalWalker ghost;
    // Both positions are equal, so a blend between them at any point of the frame gives the same
    // place. They have to be moved together below for the same reason.
    ghost.previous = {0.0f, 10.0f};
    ghost.position = {0.0f, 10.0f};
    death.walker = ghost;
    s.move_unit(hero, 0.0f, 10.0f);
    s.target(std::nullopt);
    EXPECT_EQ(after_frame().obstacles, Obstacles{obstacle::pillar}) << "the ghost behind it";

    // Hero and ghost are now in the open and only the mate is behind the pillar, so setting
    // `watched` is all that separates the next two checks.
    s.move_unit(hero, 5.0f, -5.0f);
    s.move_unit(mate, 0.0f, 10.0f);
    s.world().resource<Spectating>().walker->position = {5.0f, -5.0f};
    s.world().resource<Spectating>().walker->previous = {5.0f, -5.0f};
    EXPECT_TRUE(after_frame().obstacles.empty()) << "the ghost in view; the mate is not watched";
    s.world().resource<Spectating>().watched = ally;
    EXPECT_EQ(after_frame().obstacles, Obstacles{obstacle::pillar}) << "the watched mate";
}

TEST_F(FindHidden, NothingIsHiddenWithoutOneCameraAnArenaOrItsScenery) {
    const auto expect_empty = [&](const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(after_frame(), Hidden{});
    };
    s.target(enemy);
    // Shows that the record is filled beforehand; otherwise the empty results below would prove
    // nothing. The same check is repeated once a camera is back.
    ASSERT_FALSE(after_frame().units.empty());
    const Entity second = s.world().spawn(WorldCamera{}, transform::GlobalTransform{});
    expect_empty("two cameras");
    s.world().despawn(second);
    s.world().despawn(s.camera);
    expect_empty("no camera");
    // `place_camera` writes through `s.camera` and dereferences both transforms, so the new entity
    // must be stored there and carry both.
    s.camera = s.world().spawn(WorldCamera{}, transform::Transform{}, transform::GlobalTransform{});
    s.place_camera(0.0f, -10.0f, 5.0f);
    ASSERT_FALSE(after_frame().units.empty());
    s.world().resource<MatchMap>().index = MatchMap::none;
    expect_empty("no arena, as in the lobby");
    // The arena is restored first, so that the scenery alone accounts for the next empty record.
    s.world().resource<MatchMap>().index = 0;
    s.world().resource<scenery::WorldScenery>().scenery.reset();
    expect_empty("an invalid scenery");
    s.world().resource<scenery::WorldScenery>() = scenery::WorldScenery{};
    expect_empty("nothing parsed");
}

// The fixture runs the Present phase only while in the world, so a rebuild there cannot be counted
// on to clear the record in the lobby. The enemy is still behind the pillar, so a stale record
// would show.
TEST_F(FindHidden, LeavingTheWorldEmptiesTheRecord) {
    ASSERT_FALSE(after_frame().units.empty());
    s.world().resource<NextState<AppState>>().set(AppState::Lobby);
    s.frame();
    EXPECT_EQ(s.hidden(), Hidden{});
}

}  // namespace sight_lines_test
}  // namespace
}  // namespace vornhall::play::occlusion
