/*
 * Checks how a content placement becomes entities: the model, its light and flame and, for a town
 * NPC, the parts that move it. Most tests fill in a Placement, spawn it through the fixture's
 * one-shot build and read the components back from the world. Expected places follow one mapping:
 * map (x, y) at an elevation becomes world (x, elevation, −y). The model is spawned first, and the
 * NPC parts then go on that same entity.
 */
#include "client/play/scenery/placed_models.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/render/light.hpp"

#include "client/play/scenery/markers.hpp"
#include "client/play/scenery/tests/scenery_fixture.hpp"
#include "client/play/shared/town_npc.hpp"
#include "client/play/unit_motion/npc_motion.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/model/spawn.hpp"

namespace vornhall::play::scenery {
namespace {
namespace placed_models_test {

using namespace vornhall::ecs;
using content::scenery::Placement;
using testing::SceneryApp;

constexpr float placement_tolerance = 1e-5f;
const glm::vec4 team{0.1f, 0.2f, 0.9f, 1.0f};

void expect_placed_near(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, placement_tolerance);
    EXPECT_NEAR(got.y, want.y, placement_tolerance);
    EXPECT_NEAR(got.z, want.z, placement_tolerance);
}

// At map (10, 5) the torch is expected at world (10, 0, −5), and its light, 2.2 higher, at (10,
// 2.2, −5). The flame is left unset for the test to fill in per case.
[[nodiscard]] Placement torch() {
    Placement placed;
    placed.model = "doodads/torch.mdx";
    placed.position = {10.0f, 5.0f};
    placed.light = content::scenery::Light{.color = {1.0f, 0.62f, 0.3f},
                                           .intensity = 800.0f,
                                           .range = 6.0f,
                                           .height = 2.2f};
    return placed;
}

// A failed ASSERT in SetUp keeps the test body from running, so the tests can count on a loaded
// manifest. Calls to place within one test share a world, so check the returned entity instead of
// counting by name.
class PlacedModels : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(app.is_manifest_loaded); }

    /// Spawns `placed` (as a prop) and, when asked, its NPC; gives the model.
    Entity place(const Placement& placed, bool repeats = true,
                 PiecePurpose purpose = PiecePurpose::Match, bool npc = false) {
        Entity model;
        app.with_context(
            [&](PieceContext& context, Commands& cmds) {
                model = spawn_placement(cmds, placed, team, repeats, context.purpose);
                if (npc) {
                    // Works on the model spawned just above, in the same batch of commands, and
                    // may take that model's "stand" request off again.
                    spawn_town_npc(cmds, model, placed, context.purpose);
                }
            },
            purpose);
        return model;
    }

    [[nodiscard]] std::size_t count_named(std::string_view name) { return app.named(name).size(); }

    SceneryApp app;
};

TEST_F(PlacedModels, ALightAndItsFlameComeBeforeTheModelAtTheirPlaces) {
    struct Case {
        std::string what;
        bool light;
        // Empty means no flame entity; a number is the flame model's uniform scale.
        std::optional<float> flame;
        std::size_t lights;
        std::size_t flames;
    };
    const std::vector<Case> cases = {
        {"no light: the model alone", false, std::nullopt, 0, 0},
        {"a light", true, std::nullopt, 1, 0},
        {"a light with a flame of 0.8", true, 0.8f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new world per case keeps the counts by name apart: in a shared one the third case
        // would find two lights instead of one.
        SceneryApp fresh;
        Placement placed = torch();
        if (!c.light) {
            placed.light.reset();
        } else {
            placed.light->flame = c.flame;
        }
        Entity model;
        fresh.with_context([&](PieceContext& context, Commands& cmds) {
            model = spawn_placement(cmds, placed, team, true, context.purpose);
        });
        World& world = fresh.world();
        EXPECT_EQ(fresh.named("doodads/torch.mdx light").size(), c.lights);
        EXPECT_EQ(fresh.named("flame").size(), c.flames);
        ASSERT_EQ(fresh.named("doodads/torch.mdx").size(), 1u);
        expect_placed_near(world.get<transform::Transform>(model)->translation, {10, 0, -5});
        EXPECT_TRUE(world.has<MatchScenery>(model));
        if (c.light) {
            const Entity light = fresh.named("doodads/torch.mdx light").at(0);
            // Indices rise in spawn order in a new world, so a lower index means the light was
            // spawned before the model.
            EXPECT_LT(light.index, model.index);
            expect_placed_near(world.get<transform::Transform>(light)->translation, {10, 2.2f, -5});
            const render::PointLight& point = *world.get<render::PointLight>(light);
            EXPECT_EQ(point.intensity, 800.0f);
            EXPECT_EQ(point.range, 6.0f);
            const Lamp& lamp = *world.get<Lamp>(light);
            // True in the case without a flame model too, so it does not depend on one being
            // spawned. The torch's colour is the one the LampColor test counts as fire.
            EXPECT_TRUE(lamp.flame);
            expect_placed_near(lamp.position, {10, 2.2f, -5});
            // The phase comes from the lamp's world place alone, so a rebuild gives the same one.
            // Here sin(−391.165 + 129.898) is about 0.492, a phase near 49.2. The absolute value
            // keeps it between 0 and 100.
            EXPECT_NEAR(lamp.phase,
                        std::fabs(std::sin(78.233f * -5.0f + 12.9898f * 10.0f)) * 100.0f, 1e-3f);
            EXPECT_TRUE(world.has<MatchScenery>(light));
        }
        if (c.flames == 1) {
            const Entity flame = fresh.named("flame").at(0);
            EXPECT_EQ(world.get<wc3::Wc3Model>(flame)->path, flame_model_path);
            const transform::Transform& at = *world.get<transform::Transform>(flame);
            expect_placed_near(at.translation, {10, 2.2f, -5});
            expect_placed_near(at.scale, glm::vec3(0.8f));
            EXPECT_TRUE(world.get<wc3::Wc3Animation>(flame)->repeat);
        }
    }
}

// The torch's red leads its blue by 0.7 and counts as fire. A red 0.3 below blue does not, and
// neither does the third colour, whose red is only 0.1 above its blue.
TEST(LampColor, AFireIsRedderThanBlueByMoreThanAFifteenth) {
    EXPECT_TRUE(is_fire_color({1.0f, 0.62f, 0.30f}));
    EXPECT_FALSE(is_fire_color({0.6f, 0.7f, 0.9f}));
    EXPECT_FALSE(is_fire_color({0.4f, 0.5f, 0.3f}));
}

TEST_F(PlacedModels, TheModelFacesItsWayAtItsScaleWithItsRequest) {
    Placement placed;
    placed.model = "war3.w3mod/_custom.w3mod/kyr/buildings/EAST_NAM_WALL_02.KYRM";
    placed.position = {-3.0f, 2.0f};
    placed.elevation = 1.5f;
    placed.facing_degrees = 90.0f;
    placed.scale = 2.5f;
    const Entity keeps = place(placed, false);
    World& world = app.world();
    const wc3::Wc3Model& request = *world.get<wc3::Wc3Model>(keeps);
    // The Transform carries the 2.5, so the request's own scale stays 1.
    EXPECT_EQ(request.scale, 1.0f);
    // On the texture-size list in another letter case: the scale is the texture's too.
    EXPECT_EQ(request.texture_scale, 2.5f);
    const transform::Transform& at = *world.get<transform::Transform>(keeps);
    expect_placed_near(at.translation, {-3, 1.5f, -2});
    expect_placed_near(at.scale, glm::vec3(2.5f));
    // Facing 90: the model's east (+x) turns to the north (−z).
    expect_placed_near(at.rotation * glm::vec3(1, 0, 0), {0, 0, -1});
    EXPECT_FALSE(world.get<wc3::Wc3Animation>(keeps)->repeat);
    // With no NPC to choose sequences, the model keeps its own request.
    EXPECT_EQ(world.get<wc3::PlaySequence>(keeps)->name, "stand");
    EXPECT_EQ(world.get<wc3::ShadowIfLarger>(keeps)->size, 1.0f);
    EXPECT_EQ(world.get<wc3::TeamColor>(keeps)->color, team);

    // Only the path changes: a model off the texture-size list keeps a texture scale of 1,
    // although the placement is still scaled by 2.5.
    placed.model = "doodads/crate.mdx";
    const Entity plain = place(placed);
    EXPECT_EQ(world.get<wc3::Wc3Model>(plain)->texture_scale, 1.0f);
    EXPECT_TRUE(world.get<wc3::Wc3Animation>(plain)->repeat);
}

// The default model lies under units, which matters for turning: a doodads path is expected to
// give an NPC that stays facing its way.
[[nodiscard]] Placement npc_at(content::Vec2 position,
                               std::string model = "war3.w3mod/units/human/peasant.mdx") {
    Placement placed;
    placed.model = std::move(model);
    placed.position = position;
    placed.elevation = 0.25f;
    placed.facing_degrees = 180.0f;
    placed.scale = 1.1f;
    content::scenery::Npc npc;
    npc.role = content::scenery::NpcRole::Townsfolk;
    npc.name = "Old Tom";
    npc.idle = "Stand 2";
    npc.walk = content::scenery::walk::Wander{.radius = 6.0f};
    placed.npc = npc;
    return placed;
}

TEST_F(PlacedModels, AWorldBuildMakesANpcOfAPlacementWithOne) {
    const Placement placed = npc_at({4.0f, -6.0f});
    const Entity model = place(placed, true, PiecePurpose::Match, true);
    World& world = app.world();
    const TownNpc* town = world.get<TownNpc>(model);
    const NpcMotion* motion = world.get<NpcMotion>(model);
    ASSERT_NE(town, nullptr);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(town->npc, *placed.npc);
    // Town and motion data stay in map coordinates, so y is −6 here and is not negated as in the
    // Transform.
    EXPECT_EQ(town->point, glm::vec2(4.0f, -6.0f));
    EXPECT_EQ(town->elevation, 0.25f);
    EXPECT_EQ(town->scale, 1.1f);
    EXPECT_EQ(motion->home, glm::vec2(4.0f, -6.0f));
    EXPECT_EQ(motion->position, motion->home);
    EXPECT_EQ(motion->height, 0.25f);
    // Facing is given in degrees and kept in radians: 180 becomes 3.1415927.
    EXPECT_NEAR(motion->home_facing, 3.1415927f, 1e-5f);
    EXPECT_EQ(motion->facing, motion->home_facing);
    EXPECT_EQ(motion->idle, std::optional<std::string>("Stand 2"));
    EXPECT_TRUE(motion->turns);
    ASSERT_TRUE(motion->patrol.has_value());
    // The plan is worked out again from the same inputs and must match in full. That holds only
    // while the seed depends on nothing but the name and the place.
    EXPECT_EQ(*motion->patrol, content::scenery::build_patrol_plan(
                                   {4.0f, -6.0f}, 180.0f, *placed.npc->walk,
                                   content::scenery::patrol_seed("Old Tom", {4.0f, -6.0f})));
    // The motion chooses the NPC's sequences: the "stand" request is dropped.
    EXPECT_FALSE(world.has<wc3::PlaySequence>(model));
}

TEST_F(PlacedModels, NpcsAreLeftOutOrChangedAsTheirPlacementsSay) {
    struct Case {
        std::string what;
        Placement placed;
        PiecePurpose purpose;
        bool npc;
    };
    Placement download = npc_at({0, 0});
    download.npc->role = content::scenery::NpcRole::Download;
    Placement plain = npc_at({0, 0});
    plain.npc.reset();
    const std::vector<Case> cases = {
        {"the download stays a plain model", download, PiecePurpose::Match, false},
        {"a placement without an NPC", plain, PiecePurpose::Match, false},
        {"a warm-up build adds no NPC", npc_at({0, 0}), PiecePurpose::WarmUp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument is true for each case, so spawn_town_npc is called every time and has
        // to turn the placement down itself.
        const Entity model = place(c.placed, true, c.purpose, true);
        EXPECT_FALSE(app.world().has<TownNpc>(model));
        EXPECT_FALSE(app.world().has<NpcMotion>(model));
        EXPECT_TRUE(app.world().has<wc3::PlaySequence>(model));
    }
}

TEST_F(PlacedModels, TurningSeedsAndStandingStillFollowTheNpc) {
    World& world = app.world();
    // Doodads do not turn unless told to; units do unless told not to.
    const Entity doodad = place(npc_at({1, 1}, "war3.w3mod/doodads/signpost.mdx"), true,
                                PiecePurpose::Match, true);
    EXPECT_FALSE(world.get<NpcMotion>(doodad)->turns);
    Placement stubborn = npc_at({1, 1});
    stubborn.npc->turns = false;
    EXPECT_FALSE(world.get<NpcMotion>(place(stubborn, true, PiecePurpose::Match, true))->turns);
    // The same wander and name at two places wanders differently.
    const Entity here = place(npc_at({1, 1}), true, PiecePurpose::Match, true);
    const Entity there = place(npc_at({1, 2}), true, PiecePurpose::Match, true);
    ASSERT_TRUE(world.get<NpcMotion>(here)->patrol.has_value());
    ASSERT_TRUE(world.get<NpcMotion>(there)->patrol.has_value());
    // Stops relative to home: the seeds differ, so the stops do.
    const auto stops = [&](Entity npc, glm::vec2 home) {
        std::vector<glm::vec2> found;
        for (const content::scenery::PatrolLeg& leg : world.get<NpcMotion>(npc)->patrol->legs) {
            if (const auto* walk = std::get_if<content::scenery::leg::Walk>(&leg)) {
                found.push_back(glm::vec2(walk->to.x, walk->to.y) - home);
            }
        }
        return found;
    };
    // Guards the comparison below: if just one list were empty, the two would differ without
    // showing anything about the seeds.
    EXPECT_FALSE(stops(here, {1, 1}).empty());
    EXPECT_NE(stops(here, {1, 1}), stops(there, {1, 2}));
    // A patrol that never leaves home and never waits has a loop of 0 s: no plan.
    Placement idle = npc_at({1, 1});
    idle.npc->walk = content::scenery::walk::Patrol{.points = {{.at = {1, 1}}}};
    const Entity standing = place(idle, true, PiecePurpose::Match, true);
    // The motion part is still added; only its patrol is empty.
    ASSERT_NE(world.get<NpcMotion>(standing), nullptr);
    EXPECT_FALSE(world.get<NpcMotion>(standing)->patrol.has_value());
}

}  // namespace placed_models_test
}  // namespace
}  // namespace vornhall::play::scenery
