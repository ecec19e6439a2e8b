/*
 * Runs the scenery plugin in a headless world and checks when an arena's scenery is parsed, when
 * it is spawned, and what a stay leaves behind. `enter` sets the map index and the next state,
 * then runs one frame; `leave` runs the lobby's frame first and clears the index after it. The
 * results are read from two probes, one counting frames that wrote `WorldScenery` and one counting
 * newly added suns, and from the resources the build fills. Both counts start at zero once the
 * world is constructed, so the totals cover only what a test does itself.
 */
#include "client/play/scenery/scenery_plugin.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"

#include "client/play/scenery/tests/scenery_world.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_plugin_test {

using namespace vornhall::ecs;
using testing::scenery_text;
using testing::SceneryWorld;
using testing::SceneryWorldOptions;

class SceneryPluginTest : public ::testing::Test {
protected:
    // A fatal assertion in `SetUp` keeps the test body from running, so the tests below can rely
    // on a loaded manifest.
    void SetUp() override { ASSERT_TRUE(s.is_manifest_loaded); }
    SceneryWorld s;
};

TEST_F(SceneryPluginTest, NoArenaParsesAndSpawnsNothingAndKeepsTheEarlierParse) {
    // In the lobby, and in a world whose arena is not known yet.
    s.frames(3);
    // The app state alone must not start a parse: here it is a world state while the index still
    // names no arena.
    s.enter(AppState::Town, MatchMap::none);
    s.frames(3);
    EXPECT_EQ(s.parses(), 0);
    EXPECT_EQ(s.spawns(), 0);
    EXPECT_FALSE(s.scenery().is_parsed);
    EXPECT_FALSE(s.world().resource<ScenerySpawned>().is_spawned);

    s.leave();
    s.enter(AppState::Town, town_arena);
    s.leave();
    s.frames(3);
    // The parse outlives the stay: the three frames in the lobby, with the index back at none,
    // neither drop nor repeat it.
    EXPECT_EQ(s.parses(), 1);
    EXPECT_TRUE(s.scenery().holds(town_arena));
    EXPECT_NE(s.scenery().valid_for(town_arena), nullptr);
}

TEST_F(SceneryPluginTest, EachStayInTheSameArenaSpawnsOnceFromOneParse) {
    s.enter(AppState::Town, town_arena);
    s.frames(5);
    EXPECT_EQ(s.parses(), 1);
    EXPECT_EQ(s.spawns(), 1);
    EXPECT_TRUE(s.world().resource<ScenerySpawned>().is_spawned);
    EXPECT_GT(s.count<MatchScenery>(), 0);

    // Leaving the world takes the scenery and the stay's resources back.
    s.leave();
    EXPECT_EQ(s.count<MatchScenery>(), 0);
    EXPECT_EQ(s.count<Sun>(), 0);
    EXPECT_FALSE(s.world().resource<ScenerySpawned>().is_spawned);
    const BakedSurfaces& baked = s.world().resource<BakedSurfaces>();
    EXPECT_TRUE(baked.materials.empty());
    EXPECT_EQ(baked.exposure, 0.0f);
    EXPECT_FALSE(baked.flat);
    EXPECT_FALSE(s.world().resource<TownDay>().town.has_value());
    EXPECT_TRUE(s.scenery().holds(town_arena));

    s.enter(AppState::Town, town_arena);
    s.frames(5);
    EXPECT_EQ(s.parses(), 1);
    // The counters run over both stays: the second build adds a second sun to the count while the
    // parse count stays at 1. The sun count of 1 below shows that the first sun was not left in
    // the world.
    EXPECT_EQ(s.spawns(), 2);
    EXPECT_EQ(s.count<Sun>(), 1);
}

TEST_F(SceneryPluginTest, AnotherArenaIsParsedAnewAndOnlyTheLastParseRemains) {
    s.enter(AppState::Match, 0);
    EXPECT_EQ(s.parses(), 1);
    EXPECT_EQ(s.spawns(), 1);
    // A new arena while the world lasts is parsed, but the stay keeps its scenery.
    s.match_map().index = 1;
    // The parse follows the map index, the spawn follows the stay. With the index going 0, 1, 0
    // the parses reach 3, because returning to 0 finds only arena 1 held, while the two stays give
    // 2 spawns.
    s.frames(3);
    EXPECT_EQ(s.parses(), 2);
    EXPECT_EQ(s.spawns(), 1);
    EXPECT_TRUE(s.scenery().holds(1));
    EXPECT_FALSE(s.scenery().holds(0));
    s.leave();
    s.enter(AppState::Match, 0);
    s.frames(3);
    EXPECT_EQ(s.parses(), 3);
    EXPECT_EQ(s.spawns(), 2);
}

TEST_F(SceneryPluginTest, ThePackArenaIsBuiltWithItsLightmapsAndTheBuildersExposure) {
    // Map 0 carries the fixture pack's lightmaps.
    s.enter(AppState::Match, 0);
    const BakedSurfaces& baked = s.world().resource<BakedSurfaces>();
    EXPECT_FALSE(baked.materials.empty());
    EXPECT_GT(baked.exposure, 0.0f);
    EXPECT_EQ(baked.exposure_cut, 0.0f);
}

TEST_F(SceneryPluginTest, TheSpawnHappensWithoutACameraAndFogsEveryThreeDimensionalCamera) {
    s.enter(AppState::Match, 1);
    EXPECT_EQ(s.spawns(), 1);
    s.leave();

    // All eight arenas get the same foggy text, so the index entered below does not matter to the
    // result.
    SceneryWorld fogged({.texts = std::vector<std::string>(
                             8, scenery_text("lighting: (fog: Some(Fog(color: (0.5, 0.5, 0.5), "
                                             "visibility: 80.0))),"))});
    ASSERT_TRUE(fogged.is_manifest_loaded);
    render::Camera flat;
    flat.kind = render::CameraKind::Ui2d;
    const Entity world_camera = fogged.world().spawn(render::Camera{});
    const Entity overlay = fogged.world().spawn(flat);
    fogged.enter(AppState::Match, 1);
    EXPECT_EQ(fogged.spawns(), 1);
    EXPECT_NE(fogged.world().get<render::DistanceFog>(world_camera), nullptr);
    EXPECT_EQ(fogged.world().get<render::DistanceFog>(overlay), nullptr);
}

TEST_F(SceneryPluginTest, AnInvalidSceneryIsLoggedOnceAndGivenUpForTheStay) {
    struct Case {
        std::string what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"unreadable", "Scenery(tiles: ["},
        {"not fitting the map", scenery_text(R"(floors: [FloorLook(floor: "nowhere")],)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts = testing::fixture_texts();
        texts[3] = c.text;
        LogCapture log;
        SceneryWorld broken({.texts = texts});
        ASSERT_TRUE(broken.is_manifest_loaded);
        // A value set beforehand shows whether a failed scenery touches the grade: it must still
        // be 0.75 after the stay.
        broken.world().resource<WorldGrade>().exposure = 0.75f;
        broken.enter(AppState::Match, 3);
        broken.frames(5);
        EXPECT_EQ(log.count("the Proving scenery is invalid: "), 1) << log.text();
        EXPECT_EQ(broken.spawns(), 0);
        // `is_spawned` marks the stay as dealt with, not that anything was built: it is true here
        // with 0 spawns. Likewise `holds(3)` is true while `valid_for(3)` is null, so the failed
        // parse is remembered and not tried again.
        EXPECT_TRUE(broken.world().resource<ScenerySpawned>().is_spawned);
        EXPECT_TRUE(broken.scenery().holds(3));
        EXPECT_EQ(broken.scenery().valid_for(3), nullptr);
        EXPECT_EQ(broken.world().resource<WorldGrade>().exposure, 0.75f);

        // The next stay in the same arena neither parses nor logs again.
        broken.leave();
        broken.enter(AppState::Match, 3);
        broken.frames(3);
        EXPECT_EQ(log.count("the Proving scenery is invalid: "), 1);
        EXPECT_EQ(broken.parses(), 1);
        EXPECT_EQ(broken.spawns(), 0);
    }
}

TEST(SceneryPluginManifest, ALateManifestDelaysTheSpawnToItsFrame) {
    SceneryWorld s({.hold_manifest = true});
    s.enter(AppState::Town, town_arena);
    s.frames(10);
    // Parsing does not wait for the manifest; only the spawn does.
    EXPECT_EQ(s.parses(), 1);
    EXPECT_EQ(s.spawns(), 0);
    EXPECT_FALSE(s.world().resource<ScenerySpawned>().is_spawned);

    s.model.source().open_gate();
    // Starts at -1 so that one frame beginning with a loaded manifest brings it to 0, which is
    // allowed if that frame spawns. A second such frame would give 1 and fail. It stays at -1 when
    // the spawn comes in the very frame that loads the manifest.
    int frames_after_load = -1;
    for (int i = 0; i < 600 && s.spawns() == 0; ++i) {
        // Must be read before the frame runs, since the frame itself may finish the load.
        const bool was_loaded = s.manifest_loaded();
        s.model.frame();
        if (was_loaded) {
            ++frames_after_load;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s.spawns(), 1);
    // No frame that began with the manifest in its store went by without the spawn.
    EXPECT_LE(frames_after_load, 0);
    s.frames(5);
    EXPECT_EQ(s.spawns(), 1);
}

TEST_F(SceneryPluginTest, TheTownsDayIsSetForTownAndHollowOnly) {
    struct Case {
        std::uint8_t arena;
        bool is_town;
    };
    for (const Case c : {Case{town_arena, true}, Case{0, false}, Case{hollow_arena, true},
                         Case{6, false}}) {
        SCOPED_TRACE(static_cast<int>(c.arena));
        std::vector<std::string> texts(
            8, scenery_text("lighting: (sun: (illuminance: 4321.0)), "
                            "grade: Some(Grade(exposure: 0.25, saturation: 0.8)),"));
        SceneryWorld w({.texts = texts});
        ASSERT_TRUE(w.is_manifest_loaded);
        // An earlier value is replaced either way.
        w.world().resource<TownDay>().town = TownLight{};
        // The state is `Town` for all four cases, so only the arena index can decide whether the
        // day is set.
        w.enter(AppState::Town, c.arena);
        const TownDay& day = w.world().resource<TownDay>();
        ASSERT_EQ(day.town.has_value(), c.is_town);
        if (c.is_town) {
            EXPECT_EQ(day.town->lighting.sun.illuminance, 4321.0f);
            EXPECT_EQ(day.town->grade.exposure, 0.25f);
            EXPECT_EQ(day.town->grade.saturation, 0.8f);
            EXPECT_EQ(day.town->grade.contrast, 1.0f);
        }
        // Unlike the day, the grade is applied for the other arenas too; `highlights`, which the
        // text leaves out, stays at 1.
        const WorldGrade& grade = w.world().resource<WorldGrade>();
        EXPECT_EQ(grade.exposure, 0.25f);
        EXPECT_EQ(grade.saturation, 0.8f);
        EXPECT_EQ(grade.highlights, 1.0f);
    }
}

TEST_F(SceneryPluginTest, AnUnchangedGradeLeavesTheWorldGradeUnmarked) {
    struct Case {
        std::string what;
        WorldGrade before;
        bool is_written;
    };
    WorldGrade brighter;
    brighter.exposure = 0.5f;
    WorldGrade unknown;
    // NaN compares unequal even to itself, so this grade must count as changed and be overwritten.
    unknown.contrast = std::numeric_limits<float>::quiet_NaN();
    for (const Case& c : {Case{"equal", WorldGrade{}, false}, Case{"brighter", brighter, true},
                          Case{"not a number", unknown, true}}) {
        SCOPED_TRACE(c.what);
        SceneryWorld w;
        ASSERT_TRUE(w.is_manifest_loaded);
        w.world().resource<WorldGrade>() = c.before;
        // A frame passes between the test's own assignment and the counted one, so that the count
        // covers just the frame of the spawn.
        w.frames(1);
        w.match_map().index = 1;
        // Done by hand instead of with `enter`, which would run the spawning frame before its
        // writes could be counted.
        w.world().resource<NextState<AppState>>().set(AppState::Match);
        const FrameWrites writes = count_frame_writes(w.model.app);
        ASSERT_EQ(w.spawns(), 1);
        EXPECT_EQ(writes.by_type.contains("WorldGrade"), c.is_written) << writes.describe();
        EXPECT_EQ(w.world().resource<WorldGrade>(), WorldGrade{});
    }
}

TEST_F(SceneryPluginTest, AMapIndexOutsideTheArenasIsIgnoredWithOneWarningPerValue) {
    LogCapture log;
    // Index 9 comes twice, in separate stays of four frames each, and must still give a single
    // warning; 200 is a new value and gets its own.
    for (const std::uint8_t index : {std::uint8_t{9}, std::uint8_t{9}, std::uint8_t{200}}) {
        s.enter(AppState::Match, index);
        s.frames(3);
        EXPECT_EQ(s.world().resource<FloorsSpawned>().index, MatchMap::none);
        EXPECT_FALSE(s.scenery().is_parsed);
        s.leave();
    }
    EXPECT_EQ(log.count("map index 9 is not one of the 8 arenas"), 1) << log.text();
    EXPECT_EQ(log.count("map index 200 is not one of the 8 arenas"), 1) << log.text();
    EXPECT_EQ(s.parses(), 0);
    EXPECT_EQ(s.spawns(), 0);
}

}  // namespace scenery_plugin_test
}  // namespace
}  // namespace vornhall::play::scenery
