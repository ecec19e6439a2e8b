// Which ready button lies under the cursor: the ray's miss distances and the conditions of
// the hover.

#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/ready/tests/ready_fixture.hpp"

namespace vornhall::play {
namespace {

using test::ReadyWorld;

/// A ray along the world's x axis at height 0.3 (through a base sample of buttons on the
/// plan's x axis at height 0), z offset by `aside`.
render::Ray ray_along_x(float aside = 0.0f) {
    // The direction has length 1 and runs along x, so a sample in front of the origin misses the
    // ray by its distance in height and z alone, however far along it lies.
    return render::Ray{glm::vec3(-10.0f, 0.3f, aside), glm::vec3(1.0f, 0.0f, 0.0f)};
}

TEST(ReadyHover, TheMissDistanceIsThatOfTheNearestSampleInFront) {
    const render::Ray ray = ray_along_x();
    // The base sample (0.3) lies on the ray; the upper one (0.9) 0.6 above it.
    EXPECT_NEAR(*ray_miss_distance(ready_sample_heights, ray, {5.0f, 0.0f, 0.0f}), 0.0f, 1e-6f);
    // Lowered by 0.6, the button has its upper sample on the ray (0.9 - 0.6 = 0.3), so each sample
    // can give the result.
    EXPECT_NEAR(*ray_miss_distance(ready_sample_heights, ray, {5.0f, -0.6f, 0.0f}), 0.0f, 1e-6f);
    // The base sample is 0.5 to the side. The upper one is also 0.6 too high, about 0.78 away, so
    // the smaller distance wins.
    EXPECT_NEAR(*ray_miss_distance(ready_sample_heights, ray, {5.0f, 0.0f, 0.5f}), 0.5f, 1e-6f);
    EXPECT_EQ(ray_miss_distance(ready_sample_heights, ray, {-12.0f, 0.0f, 0.0f}), std::nullopt)
        << "both samples behind the origin";
    EXPECT_EQ(ray_miss_distance(ready_sample_heights, ray, {-10.0f, -0.3f, 1.0f}), std::nullopt)
        << "a sample level with the origin is not in front of it";
    // Without samples there is no distance, not a distance of 0, which would count as a perfect
    // hit.
    EXPECT_EQ(ray_miss_distance({}, ray, {5.0f, 0.0f, 0.0f}), std::nullopt);
}

TEST(ReadyHover, TheNearestButtonOfTheTeamWithinReachOfTheRayIsPicked) {
    struct Button {
        std::uint8_t team;
        // The offset along the world's z from a ray at z 0. With the base sample at the ray's
        // height, this is the miss distance itself.
        float aside;
        // Along the world's x. The ray starts at -10, so the usual 5 is in front of it and -11
        // behind.
        float along = 5.0f;
    };
    struct Case {
        const char* what;
        std::vector<Button> buttons;
        std::optional<std::uint8_t> team;
        // An index into `buttons`, since the entities do not exist until the case runs.
        std::optional<std::size_t> picked;
    };
    // The limit of 0.8 is inclusive. At equal distances the button spawned first stays picked. The
    // team is checked before the distance: the other team's button at 0 loses to the own one at
    // 0.6, and with no known team nothing is picked even right on the ray.
    const Case cases[] = {
        {"0.8 from the ray", {{0, 0.8f}}, 0, 0},
        {"0.81 from the ray", {{0, 0.81f}}, 0, std::nullopt},
        {"the nearer of two", {{0, 0.5f}, {0, 0.3f}}, 0, 1},
        {"the first of two alike", {{0, 0.3f}, {0, -0.3f}}, 0, 0},
        {"another team's, right on the ray", {{1, 0.0f}, {0, 0.6f}}, 0, 1},
        {"an unknown team", {{0, 0.0f}}, std::nullopt, std::nullopt},
        {"behind the ray's origin", {{0, 0.0f, -11.0f}}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ecs::World world;
        std::vector<ecs::Entity> spawned;
        for (const Button& b : c.buttons) {
            // NOTE: the plan's y runs against the world's z.
            spawned.push_back(world.spawn(ReadyButton{"death", {b.along, -b.aside}, 0.0f, b.team}));
        }
        // Works on a bare world without the plugin, so nothing but the team and the ray decides.
        const std::optional<ecs::Entity> picked = pick_ready_button(
            world.query<ecs::Entity, const ReadyButton&>(), c.team, ray_along_x());
        EXPECT_EQ(picked, c.picked ? std::optional(spawned[*c.picked]) : std::nullopt);
    }
}

TEST(ReadyHover, TheOwnTeamsButtonUnderTheCursorIsHoveredWithTheHand) {
    ReadyWorld r;
    const std::size_t own = r.button(0, {4.0f, 0.0f});
    const std::size_t theirs = r.button(1, {8.0f, 2.0f});
    r.start();
    r.point_at(r.buttons[own]);
    r.w.frame();
    EXPECT_EQ(r.readiness().hovered, r.buttons[own]);
    EXPECT_EQ(r.w.res<ShownCursor>().icon, CursorIcon::Hand);

    // The pointer goes straight from one button to the other, so this also shows that the old
    // hover and its hand are dropped rather than kept.
    r.point_at(r.buttons[theirs]);
    r.w.frame();
    EXPECT_EQ(r.readiness().hovered, std::nullopt) << "the other team's";
    EXPECT_EQ(r.w.res<ShownCursor>().icon, CursorIcon::Arrow);
}

TEST(ReadyHover, NothingIsHoveredUnlessAClickWouldAskToBeReady) {
    struct Case {
        const char* what;
        // Applied while the button is already hovered; the pointer stays where it is.
        std::function<void(ReadyWorld&)> change;
    };
    const Case cases[] = {
        {"the pointer over a window",
         [](ReadyWorld& r) { r.w.res<ui::HoverMap>().is_over_interface = true; }},
        {"the menu open", [](ReadyWorld& r) { r.menu().open = true; }},
        {"a key being bound", [](ReadyWorld& r) { r.menu().capturing = BoundAction{}; }},
        {"everyone ready", [](ReadyWorld& r) { r.readiness().everyone = true; }},
        {"the own unit ready", [](ReadyWorld& r) { r.readiness().ready.push_back(1); }},
        {"the gates' tick reached",
         [](ReadyWorld& r) {
             // The phase is still preparation here, so the hover has to compare the tick with the
             // gates' tick itself and not wait for the phase to change.
             r.w.m.newest.tick = ReadyWorld::gates_tick;
             r.w.resync();
         }},
        {"the gates open",
         [](ReadyWorld& r) {
             // The reverse of the case above: the tick is still 1000, before the gates' tick of
             // 1300, and the phase alone ends the hover.
             r.w.m.newest.phase = protocol::MatchPhase{protocol::phase::Open{1000}};
             r.w.resync();
         }},
        {"the own unit missing from the roster",
         [](ReadyWorld& r) {
             // The first entry is the player's own unit, the one the fixture names "Ana". Without
             // it there is no team to match the buttons against.
             r.w.m.roster.units.erase(r.w.m.roster.units.begin());
             r.w.resync();
         }},
        {"no camera",
         [](ReadyWorld& r) {
             std::vector<ecs::Entity> cameras;
             // The cameras are collected first and despawned afterwards, because despawning inside
             // the loop would change the world while the query walks it.
             for (ecs::Entity camera : r.w.world().query<ecs::Entity, ecs::With<WorldCamera>>()) {
                 cameras.push_back(camera);
             }
             for (ecs::Entity camera : cameras) {
                 r.w.world().despawn(camera);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyWorld r;
        const std::size_t own = r.button(0, {4.0f, 0.0f});
        r.start();
        r.point_at(r.buttons[own]);
        r.w.frame();
        // Without this, a case could pass merely because the button had never been hovered.
        ASSERT_EQ(r.readiness().hovered, r.buttons[own]);
        c.change(r);
        r.w.frame();
        EXPECT_EQ(r.readiness().hovered, std::nullopt);
        EXPECT_EQ(r.w.res<ShownCursor>().icon, CursorIcon::Arrow);
    }
}

}  // namespace
}  // namespace vornhall::play
