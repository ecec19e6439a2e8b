// Which town NPC lies under the cursor: the ray test of an NPC's body, the pick among NPCs
// and when nothing may be hovered.

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"

namespace vornhall::play {
namespace {

using test::npc_record;
using content::scenery::NpcRole;
using test::TownNpcs;

/// A ray along the world's x axis at `height`, `aside` metres south (+z) of the NPC's axis.
render::Ray ray_along_x(float height, float aside = 0.0f, float from = -10.0f) {
    // The direction has length 1, so distances along the ray are metres. From x = -10 an NPC at
    // the origin lies ahead; started at x = 1, the ray leaves it behind.
    return render::Ray{glm::vec3(from, height, aside), glm::vec3(1.0f, 0.0f, 0.0f)};
}

// `point` is in map coordinates, whose y is the world's -z: an NPC at (0, 2) stands at z = -2.
TownNpc npc_at(glm::vec2 point, float scale = 1.0f, float elevation = 0.0f) {
    return TownNpc{.npc = npc_record(NpcRole::Vendor), .point = point, .elevation = elevation,
                   .scale = scale};
}

TEST(NpcRayHit, MeasuresTheThreeBodyPointsInFrontOfTheRay) {
    const ecs::Entity e{7, 0};
    struct Case {
        const char* what;
        render::Ray ray;
        TownNpc npc;
        // Distance from the ray to the closest body point that counts; nullopt means the ray must
        // not hit.
        std::optional<float> miss;
    };
    // 45 degrees upwards at unit length. From 0.8 m the middle point is 0.5 m higher, so the ray
    // passes it by 0.5 * sqrt(0.5) = 0.354, the square root of 0.125.
    const glm::vec3 up_and_on{std::sqrt(0.5f), std::sqrt(0.5f), 0.0f};
    const Case cases[] = {
        {"through the middle point", ray_along_x(1.3f), npc_at({0, 0}), 0.0f},
        {"0.9 from the middle point", ray_along_x(1.3f, 0.9f), npc_at({0, 0}), 0.9f},
        {"0.91 from the middle point", ray_along_x(1.3f, 0.91f), npc_at({0, 0}), std::nullopt},
        {"level with the low point", ray_along_x(0.5f, 0.3f), npc_at({0, 0}), 0.3f},
        {"over the head", ray_along_x(2.9f), npc_at({0, 0}), 0.8f},
        {"behind the origin, pointing away", ray_along_x(1.3f, 0.0f, 1.0f), npc_at({0, 0}),
         std::nullopt},
        // NOTE: from between the low and the middle point, up and away: the low point lies
        // behind and would be the closest (0.21); the middle point's 0.35 counts.
        {"from inside the body, up", render::Ray{glm::vec3(0.0f, 0.8f, 0.0f), up_and_on},
         npc_at({0, 0}), std::sqrt(0.125f)},
        {"scale 2: 1.8 from the middle point", ray_along_x(2.6f, 1.8f), npc_at({0, 0}, 2.0f),
         1.8f},
        {"scale 2: 1.81 from it", ray_along_x(2.6f, 1.81f), npc_at({0, 0}, 2.0f), std::nullopt},
        {"scale 2: the top point at 4.2", ray_along_x(4.2f, 1.0f), npc_at({0, 0}, 2.0f), 1.0f},
        {"on a raised floor", ray_along_x(3.3f), npc_at({0, 0}, 1.0f, 2.0f), 0.0f},
        {"the map's y runs against z", ray_along_x(1.3f, -2.0f), npc_at({0, 2.0f}), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto hit = npc_ray_hit(c.ray, e, c.npc);
        // Both must agree before either is read, since `*c.miss` is only valid when it holds a
        // value.
        ASSERT_EQ(hit.has_value(), c.miss.has_value());
        if (hit) {
            EXPECT_EQ(hit->first, e);
            EXPECT_NEAR(hit->second, *c.miss, 1e-5f);
        }
    }
}

// Both NPCs are within the 0.9 m reach, so both are candidates. The far one wins with a miss of 0
// against 0.5, though it stands 22 m from the camera and the near one 12 m.
TEST(PickTownNpc, TheNpcTheRayPassesClosestWinsNotTheNearest) {
    TownNpcs t;
    // NOTE: the camera looks north from 10 m south of the square at 1.3 m; both stand on its
    // line of sight, the far one right on it, the near one 0.5 m aside.
    const ecs::Entity near = t.npc(npc_record(NpcRole::Vendor, "near"), {0.5f, 2.0f});
    const ecs::Entity far = t.npc(npc_record(NpcRole::Vendor, "far"), {0.0f, 12.0f});
    t.enter_town();
    t.point(t.screen_of(glm::vec3(0.0f, 1.3f, -12.0f)));
    t.frame();
    EXPECT_EQ(t.talking().hovered, far);
    t.point_at(near);
    EXPECT_EQ(t.talking().hovered, near);
    EXPECT_TRUE(t.res<WorldCursor>().clickable);
    // The ring lies on the floor at the near NPC's map point (0.5, 2), hence y = 0 and z = -2.
    const HoverRing feet{HoverRing::Point{glm::vec3(0.5f, 0.0f, -2.0f)}};
    EXPECT_EQ(t.res<HoverRing>(), feet) << "the gold ring at the NPC's feet";
}

// The ray is aimed 0.2 m beside the pair at z = -8 and passes both equally. At z = -4 it is only
// about 0.16 m off the axis (0.2 * 14 / 18), so the silent NPC would win if it were a candidate;
// the first check therefore covers both rules.
TEST(PickTownNpc, TiesGoToTheFirstInQueryOrderAndTownsfolkNeedAGreeting) {
    TownNpcs t;
    content::scenery::Npc quiet = npc_record(NpcRole::Townsfolk, "quiet");
    quiet.greeting.reset();
    const ecs::Entity silent = t.npc(quiet, {0.0f, 4.0f});
    const ecs::Entity first = t.npc(npc_record(NpcRole::Vendor, "first"), {0.0f, 8.0f});
    t.npc(npc_record(NpcRole::Vendor, "second"), {0.0f, 8.0f});
    t.enter_town();
    t.point(t.screen_of(glm::vec3(0.2f, 1.3f, -8.0f)));
    t.frame();
    EXPECT_EQ(t.talking().hovered, first) << "two in one place";

    // The pair stands behind the silent NPC on the same line of sight, so the hover may land on
    // one of them; the check only rules out the silent one.
    t.point_at(silent);
    EXPECT_NE(t.talking().hovered, silent) << "townsfolk without a greeting";
    // Changed on the live component while the pointer stays put, so the pick has to read the
    // greeting anew and not just when the NPC is spawned.
    t.world().get_mut<TownNpc>(silent)->npc.greeting = "Nice day.";
    t.frame();
    EXPECT_EQ(t.talking().hovered, silent) << "townsfolk with one";
}

TEST(HoverTownNpc, NothingIsHoveredWhenThePointerBelongsElsewhere) {
    struct Case {
        const char* what;
        std::function<void(TownNpcs&)> change;
    };
    const Case cases[] = {
        {"over an interface node",
         [](TownNpcs& t) { t.res<ui::HoverMap>().is_over_interface = true; }},
        {"the game menu open", [](TownNpcs& t) { t.res<toolkit::menu::MenuState>().open = true; }},
        {"a key being bound",
         [](TownNpcs& t) { t.res<toolkit::menu::MenuState>().capturing = BoundAction{}; }},
        {"typing in the chat",
         [](TownNpcs& t) { t.res<toolkit::menu::MenuState>().chat_typing = true; }},
        {"no cursor in the window", [](TownNpcs& t) { t.point(std::nullopt); }},
        {"no world camera",
         [](TownNpcs& t) {
             const ecs::Entity camera = vornhall::test::first_with<WorldCamera>(t.world());
             t.world().despawn(camera);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh town for each case, so that an open menu or a despawned camera cannot reach the
        // next one.
        TownNpcs t;
        const ecs::Entity npc = t.npc(npc_record(NpcRole::Vendor), {0.0f, 5.0f});
        t.enter_town();
        t.point_at(npc);
        // The NPC must be hovered first, or the empty hover after the change would prove nothing.
        ASSERT_EQ(t.talking().hovered, npc);
        c.change(t);
        t.frame();
        EXPECT_EQ(t.talking().hovered, std::nullopt);
    }
}

}  // namespace
}  // namespace vornhall::play
