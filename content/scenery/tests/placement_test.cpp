#include "content/scenery/placement.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/scenery/tests/read_support.hpp"

namespace vornhall::content::scenery {
namespace {

using testing::read_error;
using testing::read_text;
using testing::scenery_error;
using testing::scenery_with;

TEST(SceneryPlacement, PropsTakeTheirDefaults) {
    auto props = parse_scenery(scenery_with(R"(props: [
        Placement(model: "war3.w3mod/doodads/tower/tower.mdx", position: (6.050249, 12.78877)),
        (position: (-3, 4), model: "brazier.mdx", elevation: 0.2, facing_degrees: 270,
         scale: 1.25, light: Some(Light(color: (1, 0.6, 0.3), intensity: 120000)),
         npc: None, bakes: false,),
    ])"));
    ASSERT_TRUE(props) << props.error().detail;
    ASSERT_EQ(props->props.size(), 2u);
    // Only the model and its position: on the ground, facing east, its own size, no light,
    // no NPC, and it bakes.
    const Placement& tower = props->props[0];
    EXPECT_EQ(tower.model, "war3.w3mod/doodads/tower/tower.mdx");
    EXPECT_EQ(tower.position, (Vec2{6.050249f, 12.78877f}));
    EXPECT_EQ(tower.elevation, 0.0f);
    EXPECT_EQ(tower.facing_degrees, 0.0f);
    EXPECT_EQ(tower.scale, 1.0f);
    EXPECT_FALSE(tower.light);
    EXPECT_FALSE(tower.npc);
    EXPECT_TRUE(tower.bakes);

    const Placement& brazier = props->props[1];
    EXPECT_EQ(brazier.position, (Vec2{-3.0f, 4.0f}));
    EXPECT_EQ(brazier.elevation, 0.2f);
    EXPECT_EQ(brazier.facing_degrees, 270.0f);
    EXPECT_EQ(brazier.scale, 1.25f);
    EXPECT_EQ(brazier.light, (Light{{1.0f, 0.6f, 0.3f}, 120000.0f, 8.0f, 1.0f, std::nullopt}));
    EXPECT_FALSE(brazier.bakes);
}

TEST(SceneryPlacement, NpcsTakeTheirDefaults) {
    auto npc = read_text<Npc>(R"(Npc(role: Battlemaster, name: "Samuro"))");
    ASSERT_TRUE(npc) << npc.error().message;
    Npc samuro;
    samuro.role = NpcRole::Battlemaster;
    samuro.name = "Samuro";
    EXPECT_EQ(*npc, samuro);
    EXPECT_TRUE(npc->title.empty());
    EXPECT_FALSE(npc->voice || npc->plate_height || npc->portrait || npc->greeting || npc->barks ||
                 npc->talk_range || npc->turns || npc->idle || npc->talk || npc->walk);

    auto barks = read_text<Barks>(R"(Barks(lines: ["To arms!", "Glory awaits."]))");
    ASSERT_TRUE(barks) << barks.error().message;
    EXPECT_EQ(*barks, (Barks{{"To arms!", "Glory awaits."}, 90.0f, false}));

    // Every role reads by its bare name, in declared order.
    for (std::size_t i = 0; i < npc_role_names.size(); ++i) {
        const std::string text =
            "(role: " + std::string(npc_role_names[i]) + R"(, name: "n", turns: Some(true)))";
        auto role = read_text<Npc>(text);
        ASSERT_TRUE(role) << text << ": " << role.error().message;
        EXPECT_EQ(role->role, static_cast<NpcRole>(i));
        EXPECT_EQ(role->turns, true);
    }
    EXPECT_EQ(npc_role_label(NpcRole::PatchNotes), "Patch notes (crier)");
}

TEST(SceneryPlacement, WalksTakeTheirDefaults) {
    auto patrol =
        read_text<NpcWalk>(R"(Patrol(points: [Waypoint(at: (3, 4)), (at: (-2, 1.5), wait: 1,
        face: Some(90), action: Some("attack"))]))");
    ASSERT_TRUE(patrol) << patrol.error().message;
    EXPECT_EQ(*patrol,
              (NpcWalk{walk::Patrol{{Waypoint{{3.0f, 4.0f}, 0.0f, std::nullopt, std::nullopt},
                                     Waypoint{{-2.0f, 1.5f}, 1.0f, 90.0f, "attack"}},
                                    false,
                                    std::nullopt,
                                    0.0f}}));

    auto wander = read_text<NpcWalk>("Wander(radius: 6)");
    ASSERT_TRUE(wander) << wander.error().message;
    EXPECT_EQ(*wander, (NpcWalk{walk::Wander{6.0f, {3.0f, 8.0f}, std::nullopt}}));

    auto fast = read_text<NpcWalk>("Wander(speed: Some(7), rest: (5, 5), radius: 40)");
    ASSERT_TRUE(fast) << fast.error().message;
    EXPECT_EQ(*fast, (NpcWalk{walk::Wander{40.0f, {5.0f, 5.0f}, 7.0f}}));
}

TEST(SceneryPlacement, RefusesMalformedPlacements) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {R"(props: [(model: "m")])", "Unexpected missing field named `position` in `Placement`"},
        {R"(props: [(position: (0, 0))])", "Unexpected missing field named `model` in `Placement`"},
        {R"(props: [(model: "m", position: (0, 0), scale: 1, scale: 2)])",
         "Unexpected duplicate field named `scale` in `Placement`"},
        {R"(props: [Prop(model: "m", position: (0, 0))])",
         "Expected struct `Placement` but found `Prop`"},
        {R"(props: [(model: "m", position: (0, 0), bakes: 1)])",
         "expected `true` or `false`, found `1`"},
        {R"(props: [(model: "m", position: (0, 0), light: Some((intensity: 1)))])",
         "Unexpected missing field named `color` in `Light`"},
        // The NPC and its parts.
        {R"(props: [(model: "m", position: (0, 0), npc: Some((name: "n")))])",
         "Unexpected missing field named `role` in `Npc`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor)))])",
         "Unexpected missing field named `name` in `Npc`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Banker, name: "n")))])",
         "unknown variant `Banker` in `NpcRole`, expected one of `Battlemaster`, "
         "`PracticeMaster`, `Vendor`, `Leaderboard`, `PatchNotes`, `Support`, `Spectate`, "
         "`Download`, `Townsfolk`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: "Vendor", name: "n")))])",
         "expected a variant of `NpcRole`, found a string"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     barks: Some((every: 30)))))])",
         "Unexpected missing field named `lines` in `Barks`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     voice: Some(NpcVoice(name: "Wolf")))))])",
         "Unexpected missing field named `folder` in `NpcVoice`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     plate_height: 1.8)))])",
         "Expected option, found `1.8`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     title: None)))])",
         "Expected string, found `None`"},
        // Walks.
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     walk: Some(Patrol(rest: 2)))))])",
         "Unexpected missing field named `points` in `Patrol`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     walk: Some(Patrol(points: [(wait: 1)])))))])",
         "Unexpected missing field named `at` in `Waypoint`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     walk: Some(Wander(rest: (1, 2)))))))])",
         "Unexpected missing field named `radius` in `Wander`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     walk: Some(Roam(radius: 3)))))])",
         "unknown variant `Roam` in `NpcWalk`, expected `Patrol` or `Wander`"},
        {R"(props: [(model: "m", position: (0, 0), npc: Some((role: Vendor, name: "n",
                     walk: Some((radius: 3)))))])",
         "expected a variant of `NpcWalk`, found `(`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scenery_error(scenery_with(c.body)), c.error) << c.body;
    }
    EXPECT_EQ(read_error<NpcWalk>("Wander(radius: 3, radius: 4)"),
              "Unexpected duplicate field named `radius` in `Wander`");
}

}  // namespace
}  // namespace vornhall::content::scenery
