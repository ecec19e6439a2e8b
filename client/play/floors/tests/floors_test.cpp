/*
 * Runs the floor systems inside a small scenery world and reads back what they leave there. The
 * block tests enter a map, let some frames pass and compare the entities that carry the shared
 * material, together with the map index in `FloorsSpawned`. The flag tests check the geometry test
 * directly against hand-made points, then move a predicted unit around the deck and watch the
 * resource. The deck used throughout spans x and z from -2 to 2, with its top at 3 m and its
 * underside at 2.6 m.
 */
#include "client/play/floors/floors.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scenery/tests/scenery_world.hpp"

namespace vornhall::play {
namespace {
namespace floors_test {

using namespace vornhall::ecs;
using scenery::testing::bare_map;
using scenery::testing::floors_map;
using scenery::testing::scenery_text;
using scenery::testing::SceneryWorld;

/// The fixture's texts with `text` for the floors map.
std::vector<std::string> texts_with(std::string text) {
    // Only the floors map's slot is replaced; the other maps keep the fixture's own texts, so a
    // case on another map is not affected by `text`.
    std::vector<std::string> texts = scenery::testing::fixture_texts();
    texts[floors_map] = std::move(text);
    return texts;
}

/// The names of the plain blocks, sorted.
std::vector<std::string> blocks(SceneryWorld& s) {
    // A block is recognised by the handle of the shared material, so a floor drawn with some other
    // material does not count. The tests need `FloorMaterial` to exist by now.
    return s.shown_with(s.world().resource<FloorMaterial>().material);
}

// The expected lists hold a name twice because a floor's block is two entities, top and sides.
// They must be written in sorted order, since the comparison is element by element.
TEST(FloorBlocks, EveryFloorTheSceneryDoesNotDressGetsABlock) {
    struct Case {
        std::string what;
        std::uint8_t map;
        std::string text;
        std::vector<std::string> blocks;
    };
    // The last two cases show that a scenery is taken whole or not at all. Text that does not
    // parse dresses nothing, and one look naming the missing "attic" also voids the valid look for
    // "deck", so all three floors get their blocks.
    const std::vector<Case> cases = {
        {"a map without floors", bare_map, scenery_text(), {}},
        {"nothing dressed", floors_map, scenery_text(),
         {"floor deck", "floor deck", "floor ramp", "floor ramp", "floor step", "floor step"}},
        {"every floor dressed",
         floors_map,
         scenery_text(R"(floors: [FloorLook(floor: "deck"), FloorLook(floor: "step"),
                                  FloorLook(floor: "ramp")],)"),
         {}},
        {"one floor dressed twice",
         floors_map,
         scenery_text(R"(floors: [FloorLook(floor: "ramp"), FloorLook(floor: "ramp")],)"),
         {"floor deck", "floor deck", "floor step", "floor step"}},
        {"an invalid scenery", floors_map, "Scenery(",
         {"floor deck", "floor deck", "floor ramp", "floor ramp", "floor step", "floor step"}},
        {"a scenery that names a floor the map lacks", floors_map,
         scenery_text(R"(floors: [FloorLook(floor: "deck"), FloorLook(floor: "attic")],)"),
         {"floor deck", "floor deck", "floor ramp", "floor ramp", "floor step", "floor step"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh world, so blocks and the spawn record of one case cannot leak
        // into the next.
        SceneryWorld s({.texts = texts_with(c.text)});
        ASSERT_TRUE(s.is_manifest_loaded);
        s.enter(AppState::Match, c.map);
        s.frames(3);
        EXPECT_EQ(blocks(s), c.blocks);
        // The index is recorded even when no block was needed, as on the bare map; an empty result
        // still counts as done for the stay.
        EXPECT_EQ(s.world().resource<FloorsSpawned>().index, c.map);
    }
}

TEST(FloorBlocks, ABlockIsItsFloorsMeshInWorldCoordinatesWithTheSharedMaterial) {
    SceneryWorld s;
    ASSERT_TRUE(s.is_manifest_loaded);
    s.enter(AppState::Match, floors_map);
    const render::Handle<render::StandardMaterial> shared =
        s.world().resource<FloorMaterial>().material;
    const render::StandardMaterial* material =
        s.world().resource<render::RenderWorld>().materials.get(shared);
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->base_color, render::srgb_color(0.52f, 0.50f, 0.47f, 1.0f));
    int decks = 0;
    for (auto [name, mesh, placed] :
         s.world().query<const Name&, const render::Mesh3d&, const transform::Transform&>()) {
        if (name.value != "floor deck") {
            continue;
        }
        ++decks;
        // The transform stays the identity, so the vertices themselves hold world coordinates and
        // can be held against the map's numbers below without converting them.
        EXPECT_EQ(placed, transform::Transform{});
        const render::Mesh* shown = s.world().resource<render::RenderWorld>().meshes.get(mesh.mesh);
        ASSERT_NE(shown, nullptr);
        // Without this an empty mesh would pass, as the loop over its vertices would check
        // nothing.
        ASSERT_FALSE(shown->positions.empty());
        // The deck's top is 3 m up over x, z in [-2, 2]; its slab reaches 0.4 m below that.
        for (const glm::vec3 p : shown->positions) {
            EXPECT_LE(std::abs(p.x), 2.0f + 1e-4f);
            EXPECT_LE(std::abs(p.z), 2.0f + 1e-4f);
            EXPECT_GE(p.y, 2.6f - 1e-4f);
            EXPECT_LE(p.y, 3.0f + 1e-4f);
        }
    }
    // Top and sides make two. The count also proves that the loop met the deck at all, since its
    // checks are skipped for other names.
    EXPECT_EQ(decks, 2);
}

TEST(FloorBlocks, EachStaySpawnsItsBlocksOnceAndLeavingTakesThem) {
    SceneryWorld s;
    ASSERT_TRUE(s.is_manifest_loaded);
    for (int stay = 0; stay < 2; ++stay) {
        SCOPED_TRACE(stay);
        s.enter(AppState::Match, floors_map);
        // Several frames run after the blocks are due, so spawning again in each frame would show
        // up as more than six entities.
        s.frames(4);
        EXPECT_EQ(blocks(s).size(), 6u);
        s.leave();
        EXPECT_TRUE(blocks(s).empty());
        // With the record back at none, the second stay on the same map builds its blocks again
        // instead of taking them as already spawned.
        EXPECT_EQ(s.world().resource<FloorsSpawned>().index, MatchMap::none);
    }
}

TEST(FloorBlocks, TheBlocksWaitForTheCurrentMapsScenery) {
    // The world starts without the scenery side, so the test can set the parse state by hand and
    // keep it unchanged between frames.
    SceneryWorld s({.with_scenery = false});
    ASSERT_TRUE(s.is_manifest_loaded);
    scenery::WorldScenery& parsed = s.scenery();
    // A finished parse, but for another arena than the one entered below. Being parsed is not
    // enough: the arena must match too, or floors would be dressed after the wrong map.
    parsed.arena = 1;
    parsed.is_parsed = true;
    s.enter(AppState::Match, floors_map);
    s.frames(3);
    EXPECT_TRUE(blocks(s).empty());
    EXPECT_EQ(s.world().resource<FloorsSpawned>().index, MatchMap::none);

    s.scenery().arena = floors_map;
    s.frames(1);
    EXPECT_EQ(blocks(s).size(), 6u);
    EXPECT_EQ(s.world().resource<FloorsSpawned>().index, floors_map);

    // No arena in the world: the record goes back to none, and the same map builds anew.
    s.match_map().index = MatchMap::none;
    s.frames(1);
    EXPECT_EQ(s.world().resource<FloorsSpawned>().index, MatchMap::none);
    s.match_map().index = floors_map;
    s.frames(1);
    // Clearing the map index resets only the record and removes no entity, so the six old blocks
    // remain beside the six new ones.
    EXPECT_EQ(blocks(s).size(), 12u);
}

TEST(UnderDeck, AUnitIsUnderASlabOnlyInsideItsShapeAndBelowItsUnderside) {
    content::ZizorGeometry map;
    map.floors = scenery::testing::fixture_floors();
    // A slab on a ramp over x in [4, 12], rising from 3 m at x = 6 to 5 m at x = 10, 0.5 m
    // thick (the content never makes one; the flag reads it all the same).
    content::CheckedFloor sloped;
    // The shape is wider than the ramp's rise, 4 to 12 against 6 to 10, so the points at x = 5 and
    // x = 11.5 test the flat ends where the height is held at 3 m and 5 m.
    sloped.name = "sloped";
    sloped.shape =
        content::convex::Polygon{{{4.0f, 4.0f}, {12.0f, 4.0f}, {12.0f, 6.0f}, {4.0f, 6.0f}}};
    sloped.height = content::height::Ramp{{6.0f, 5.0f}, {10.0f, 5.0f}, 3.0f, 5.0f};
    // This is a thickness, not a height. At x = 8 the surface is 3 + (8 - 6) / (10 - 6) * 2 = 4 m,
    // which puts the underside at 3.5 m, so feet at 3.4 m are under it.
    sloped.underside = 0.5f;
    map.floors.push_back(sloped);
    struct Case {
        std::string what;
        content::Vec2 p;
        float h;
        bool under;
    };
    // The outline belongs to the shape, while the underside itself does not count as below. The
    // solid step and ramp never count, however low the feet are, because they have no open space
    // beneath.
    const std::vector<Case> cases = {
        {"below the deck", {0.0f, 0.0f}, 1.0f, true},
        {"just below its underside", {0.0f, 0.0f}, 2.59f, true},
        {"exactly at its underside", {0.0f, 0.0f}, 2.6f, false},
        {"on the deck", {0.0f, 0.0f}, 3.0f, false},
        {"on its outline", {2.0f, 0.0f}, 0.0f, true},
        {"on its corner", {2.0f, 2.0f}, 0.0f, true},
        {"just outside", {2.01f, 0.0f}, 0.0f, false},
        {"under the solid step", {-6.0f, 0.0f}, -5.0f, false},
        {"under the solid ramp", {8.0f, 0.0f}, -5.0f, false},
        {"before the slab ramp's low end", {5.0f, 5.0f}, 2.4f, true},
        {"above the low end's underside", {5.0f, 5.0f}, 2.6f, false},
        {"beyond the slab ramp's high end", {11.5f, 5.0f}, 4.4f, true},
        {"above the high end's underside", {11.5f, 5.0f}, 4.6f, false},
        {"midway up the slab ramp", {8.0f, 5.0f}, 3.4f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_under_deck(map, c.p, c.h), c.under);
    }
}

TEST(UnderDeck, WithoutASessionTheFlagKeepsItsValueAndLeavingClearsIt) {
    SceneryWorld s;
    ASSERT_TRUE(s.is_manifest_loaded);
    s.world().init_resource<online::NetState>();
    s.enter(AppState::Match, floors_map);
    // Set by hand to a value no system would have produced here, so that keeping it can be told
    // apart from recomputing it.
    s.world().resource<UnderDeck>().under = true;
    s.frames(3);
    EXPECT_TRUE(s.world().resource<UnderDeck>().under);
    s.leave();
    EXPECT_FALSE(s.world().resource<UnderDeck>().under);
}

TEST(UnderDeck, FollowsTheLocalUnitAndWritesOnlyChanges) {
    SceneryWorld s;
    ASSERT_TRUE(s.is_manifest_loaded);
    test::MatchFixture m;
    m.place(test::units::me, {0.5f, -1.0f});
    m.unit(test::units::me).height = 100;
    online::NetState& net = s.world().init_resource<online::NetState>();
    net.session = std::move(m.sync());
    s.enter(AppState::Match, floors_map);
    EXPECT_TRUE(s.world().resource<UnderDeck>().under);
    // The unit stands still, so the flag must not be written at all; a write of the same value
    // would still mark the resource as changed for its readers.
    const FrameWrites steady = count_frame_writes(s.model.app, 3);
    EXPECT_FALSE(steady.by_type.contains("UnderDeck")) << steady.describe();

    // Up on the deck's top, then beside it.
    struct Step {
        content::Vec2 at;
        float height;
        bool under;
    };
    for (const Step step : {Step{{0.5f, -1.0f}, 3.0f, false}, Step{{0.5f, -1.0f}, 1.0f, true},
                            Step{{3.0f, 0.0f}, 1.0f, false}}) {
        session::Prediction& predicted = *net.session->match.prediction;
        predicted.current->position = {step.at.x, step.at.y};
        predicted.current->height = step.height;
        // Both ends of the prediction step are made equal, so a position blended between them is
        // exactly the point under test.
        predicted.previous = predicted.current;
        s.frames(1);
        EXPECT_EQ(s.world().resource<UnderDeck>().under, step.under);
    }
    // Without a local unit the flag stays as it was.
    s.world().resource<UnderDeck>().under = true;
    // The prediction and the snapshots both go, so the local unit cannot be found through either
    // of them.
    net.session->match.prediction.reset();
    net.session->match.snapshots.clear();
    s.frames(2);
    EXPECT_TRUE(s.world().resource<UnderDeck>().under);
}

}  // namespace floors_test
}  // namespace
}  // namespace vornhall::play
