// Where the world camera is put: behind its subject, out of the arena's walls and blocking
// scenery and, where they leave it no room, over the subject rather than in it, with the
// settings' field of view, and the opening fly-over.

#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/wc3/sound/sound.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

constexpr float placement_pi = std::numbers::pi_v<float>;

/// The arena's edge `west` metres west of the origin (a room far off, so the edge counts), or,
/// with `as_obstacle`, an open arena with an obstacle as tall as line of sight makes it 3 m
/// west.
sim::ZizorShapes wall_west(bool as_obstacle = false, float west = 3.0f) {
    sim::ZizorMap map;
    if (as_obstacle) {
        map.area = sim::CircleShape{{0.0f, 0.0f}, 50.0f};
        sim::Obstacle wall;
        wall.shape =
            sim::PolygonShape{{{-3.5f, -20.0f}, {-3.0f, -20.0f}, {-3.0f, 20.0f}, {-3.5f, 20.0f}}};
        map.obstacles.push_back(wall);
    } else {
        map.area =
            sim::PolygonShape{{{-west, -20.0f}, {40.0f, -20.0f}, {40.0f, 20.0f}, {-west, 20.0f}}};
        sim::Room far_off;
        far_off.shape = sim::CircleShape{{30.0f, 30.0f}, 5.0f};
        map.rooms.push_back(far_off);
    }
    return sim::build_zizor_shapes(map);
}

/// The hero 1 at the origin facing east (the camera west of it), in a match with `phase`.
class PlacementTest : public ::testing::Test {
protected:
    explicit PlacementTest(protocol::MatchPhase phase = protocol::phase::Open{900}) {
        c.play_as(1, {0.0f, 0.0f}, {1.0f, 0.0f});
        c.unit(1, 0, {0.0f, 0.0f});
        c.unit(2, 0, {0.0f, 8.0f});
        c.phase(phase);
        c.push();
    }
    /// The camera's place in arena axes (x east, y north, height).
    glm::vec3 eye() {
        const glm::vec3 at = c.camera().translation;
        return glm::vec3(at.x, -at.z, at.y);
    }

    /// A blocking box of `size` with its middle at `at` (the renderer's axes: x east, y up, z
    /// south), in render stores made at the first.
    ecs::Entity spawn_blocker(glm::vec3 size, glm::vec3 at) {
        if (!c.world().has_resource<render::RenderWorld>()) {
            c.world().insert_resource(render::RenderWorld{});
        }
        render::RenderWorld& stores = c.res<render::RenderWorld>();
        return c.world().spawn(render::Mesh3d{stores.meshes.add(render::make_cuboid(size))},
                               transform::GlobalTransform{glm::translate(glm::mat4(1.0f), at)},
                               Blocker{});
    }
    /// Whether the camera at `at` stands in the hero's model, kept as a box at the hero's feet:
    /// the tallest class figure at its largest scale (some 2.7 m) and wider than its shoulders.
    static bool is_in_hero(glm::vec3 at) {
        return std::abs(at.x) < 0.6f && std::abs(at.y) < 0.6f && at.z > 0.0f && at.z < 2.7f;
    }
    /// Checks that the camera sees the hero from outside: at least the nearest view from the
    /// hero's head, out of the model, west of `west` (scenery or the edge) and looking at the
    /// head.
    void expect_seen_from_outside(float west) {
        const glm::vec3 at = eye();
        const glm::vec3 look{0.0f, 0.0f, orbit::look_height};
        EXPECT_GE(glm::length(at - look), orbit::nearest_view - 1e-3f);
        EXPECT_FALSE(is_in_hero(at)) << "the camera at " << at.x << ", " << at.y << ", " << at.z;
        EXPECT_GT(at.x, west) << "in front of what stands behind the hero";
        const glm::vec3 forward = c.camera().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 toward = orbit::to_render(glm::normalize(look - at));
        EXPECT_NEAR(glm::dot(forward, toward), 1.0f, 1e-4f) << "looking at the hero's head";
    }

    CameraApp c;
};

TEST_F(PlacementTest, AWallBehindPullsTheCameraInAtOnce) {
    c.session().shapes = wall_west();
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
    EXPECT_NEAR(c.orbit().reach, 2.4f, 0.01f) << "3 m less the 0.6 margin";
    EXPECT_NEAR(eye().x, -2.4f, 0.01f);
    EXPECT_NEAR(eye().z, 1.8f, 1e-4f);
    // Looking east along the heading, at the look-at point above the hero.
    const glm::vec3 forward = c.camera().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
}

TEST_F(PlacementTest, SettledForAJumpInTimeTheCameraStandsWhereTheNewMomentPutsItAtOnce) {
    c.session().shapes = wall_west();
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
    ASSERT_NEAR(c.orbit().reach, 2.4f, 0.01f);
    // The moment jumped to has the wall far off: unsettled, the distance drifts out.
    c.session().shapes = wall_west(false, 30.0f);
    c.frame();
    EXPECT_LT(c.orbit().reach, 5.0f);
    settle_orbit(c.orbit());
    c.frame();
    EXPECT_NEAR(c.orbit().reach, 10.0f, 1e-4f);
    EXPECT_NEAR(eye().x, -10.0f, 0.01f);

    // Jumped back before the wall, it pulls the camera in at once, as ever.
    c.session().shapes = wall_west();
    settle_orbit(c.orbit());
    c.frame();
    EXPECT_NEAR(c.orbit().reach, 2.4f, 0.01f);
}

TEST_F(PlacementTest, PulledInByAWallTheCameraRisesOverTheHeroRatherThanIntoIt) {
    c.go(AppState::Match);
    for (const float wall : {0.5f, 0.8f, 1.5f, 2.2f}) {
        for (const float pitch : {0.0f, 0.35f, 1.0f, 1.45f}) {
            SCOPED_TRACE(::testing::Message() << "a wall " << wall << " m behind, pitch " << pitch);
            c.session().shapes = wall_west(false, wall);
            c.orbit().pitch = pitch;
            c.run_for(0.1f);
            expect_seen_from_outside(-wall);
        }
    }
}

TEST_F(PlacementTest, PulledInByAWallAViewFromBelowStaysUnderTheHeadAndMovesWithTheWall) {
    c.orbit().pitch = -0.6f;
    c.go(AppState::Match);
    // The wall comes in from 3 m behind the hero to half a metre, a centimetre a frame.
    glm::vec3 last = eye();
    for (int step = 0; step <= 250; ++step) {
        const float wall = 3.0f - 0.01f * static_cast<float>(step);
        SCOPED_TRACE(::testing::Message() << "a wall " << wall << " m behind");
        c.session().shapes = wall_west(false, wall);
        c.frame();
        const glm::vec3 at = eye();
        const glm::vec3 look{0.0f, 0.0f, orbit::look_height};
        EXPECT_LT(at.z, look.z) << "below the head, as the player tilted the view";
        EXPECT_GE(at.z, look.z - 1.5f - 1e-3f) << "no lower than the lowest camera";
        EXPECT_GT(at.x, -wall) << "in front of the wall";
        EXPECT_LT(glm::length(at - last), 0.1f) << "no jump from one frame to the next";
        if (wall >= 1.2f) {
            // NOTE: nearer walls leave no room out of the hero's model below its head.
            EXPECT_FALSE(is_in_hero(at)) << "the camera at " << at.x << ", " << at.z;
        }
        if (wall >= 1.95f) {
            EXPECT_GE(glm::length(at - look), orbit::nearest_view - 1e-3f);
        }
        const glm::vec3 forward = c.camera().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
        const glm::vec3 toward = orbit::to_render(glm::normalize(look - at));
        EXPECT_NEAR(glm::dot(forward, toward), 1.0f, 1e-4f) << "looking up at the hero's head";
        last = at;
    }
}

TEST_F(PlacementTest, PulledInByABlockerTheCameraRisesOverTheHeroUnderWhatHangsAbove) {
    // A tall pillar whose face stands half a metre behind the hero.
    spawn_blocker(glm::vec3(1.0f, 10.0f, 1.0f), glm::vec3(-1.0f, 0.0f, 0.0f));
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
    c.run_for(0.3f);
    EXPECT_LT(c.orbit().reach, 0.5f) << "the pillar pulls the camera in";
    expect_seen_from_outside(-0.5f);

    // A slab over the hero, its underside 3 m up: the camera rises only to below it.
    spawn_blocker(glm::vec3(4.0f, 0.4f, 4.0f), glm::vec3(0.0f, 3.2f, 0.0f));
    c.run_for(0.1f);
    EXPECT_LT(eye().z, 3.0f - 0.25f) << "below the slab, the margin before it";
    EXPECT_GT(eye().z, orbit::look_height) << "but over the hero's head";
}

TEST_F(PlacementTest, AnObstacleIsLeftToWhatTheSceneryDrawsOfIt) {
    c.session().shapes = wall_west(true);
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
    c.run_for(0.5f);
    EXPECT_NEAR(c.orbit().reach, 10.0f, 0.01f)
        << "an obstacle's column of the arena's shapes does not pull the camera in";
}

TEST_F(PlacementTest, FromBelowTheCameraStaysNearTheLookAtPoint) {
    c.orbit().pitch = -0.6f;
    c.go(AppState::Match);
    EXPECT_NEAR(c.orbit().reach, 2.65f, 0.01f);
    EXPECT_NEAR(eye().z, 1.8f - 1.5f, 1e-3f);
}

TEST_F(PlacementTest, ABlockingMeshPullsTheCameraBeforeIt) {
    const ecs::Entity pillar =
        spawn_blocker(glm::vec3(1.0f, 10.0f, 1.0f), glm::vec3(-5.0f, 0.0f, 0.0f));
    c.orbit().pitch = 0.0f;
    c.go(AppState::Match);
    c.run_for(0.3f);
    EXPECT_NEAR(c.orbit().reach, 4.2f, 1e-3f) << "0.3 before the pillar's face at 4.5";

    c.world().despawn(pillar);
    c.run_for(0.2f);
    EXPECT_NEAR(c.orbit().reach, 4.2f, 1e-3f) << "held after it has gone";
    c.run_for(0.2f);
    EXPECT_GT(c.orbit().reach, 4.3f) << "then drifting back out";
}

TEST_F(PlacementTest, FieldOfViewFollowsTheSetting) {
    struct Case {
        float setting;
        float expected;
    };
    const Case cases[] = {
        {90.0f, 58.7155f},
        {130.0f, 2.0f * std::atan(std::tan(55.0f * placement_pi / 180.0f) * 9.0f / 16.0f) * 180.0f /
                     placement_pi},
        {std::numeric_limits<float>::infinity(), 58.7155f}};
    c.go(AppState::Match);
    for (const Case& f : cases) {
        c.res<Settings>().controls.field_of_view = f.setting;
        c.frame();
        const auto& lens = std::get<render::PerspectiveProjection>(c.lens().projection);
        EXPECT_NEAR(lens.fov_y * 180.0f / placement_pi, f.expected, 1e-2f) << f.setting;
    }
}

TEST_F(PlacementTest, ADirectedPoseIsTakenAsItIs) {
    c.go(AppState::Match);
    transform::Transform pose = transform::Transform::from_xyz(7.0f, 8.0f, 9.0f);
    c.res<Directed>().pose = pose;
    const Orbit before = c.orbit();
    c.frame();
    EXPECT_EQ(c.camera(), pose);
    EXPECT_EQ(c.orbit().focus, before.focus) << "the orbit does not run meanwhile";
}

/// Before the gates open, with the loading curtain the test raises and lowers.
class FlyOverTest : public PlacementTest {
protected:
    FlyOverTest() : PlacementTest(protocol::phase::Preparation{900}) {
        c.res<MatchMap>().index = 0;
        c.world().insert_resource(wc3::LoadingFade{.fading_out = true});
        c.go(AppState::Match);
        c.frame();
        c.frame();
    }
    void lift_curtain() {
        c.res<wc3::LoadingFade>().fading_out = false;
        c.frame();
    }
    FlyOver::Stage stage() { return c.orbit().fly_over.stage; }
};

TEST_F(FlyOverTest, SweepsInAfterTheCurtainAndHandsOverWithoutAJump) {
    EXPECT_EQ(stage(), FlyOver::Stage::Waiting);
    lift_curtain();
    EXPECT_EQ(stage(), FlyOver::Stage::Flying);
    const orbit::ArenaCircle arena = orbit::arena_circle(c.pack->maps[0].area);
    const glm::vec3 middle{arena.center.x, arena.center.y, 1.0f};
    EXPECT_NEAR(glm::length(eye() - middle), 1.5f * arena.radius, 0.01f)
        << "one and a half arena radii from the middle";
    float flown = 0.0f;
    while (stage() == FlyOver::Stage::Flying) {
        c.frame();
        flown += 0.016f;
        ASSERT_LT(flown, 3.0f);
    }
    EXPECT_NEAR(flown, 2.0f, 0.02f);
    EXPECT_NEAR(c.orbit().reach, 10.0f, 1e-3f);
    const glm::vec3 normal{-10.0f * std::cos(0.35f), 0.0f, 1.8f + 10.0f * std::sin(0.35f)};
    EXPECT_NEAR(glm::length(eye() - normal), 0.0f, 1e-3f);
}

TEST_F(FlyOverTest, WalkingHurriesIt) {
    lift_curtain();
    c.input().keys.press(input::KeyCode::KeyW);
    float flown = 0.0f;
    while (stage() == FlyOver::Stage::Flying) {
        c.frame();
        flown += 0.016f;
        ASSERT_LT(flown, 3.0f);
    }
    EXPECT_NEAR(flown, 0.4f, 0.02f);
}

TEST(FlyOverDecision, IsDoneWhenOffOpenOrWatching) {
    struct Case {
        const char* name;
        bool setting;
        protocol::MatchPhase phase;
        bool watching;
    };
    const Case cases[] = {
        {"off", false, protocol::phase::Preparation{900}, false},
        {"gates open", true, protocol::phase::Open{900}, false},
        {"following another unit", true, protocol::phase::Preparation{900}, true},
    };
    for (const Case& f : cases) {
        CameraApp c;
        c.res<Settings>().graphics.opening_fly_over = f.setting;
        c.play_as(1, {0.0f, 0.0f}, {1.0f, 0.0f});
        c.unit(1, 0, {0.0f, 0.0f});
        c.unit(2, 0, {0.0f, 8.0f});
        c.phase(f.phase);
        c.push();
        if (f.watching) {
            c.res<Directed>().follow = 2;
        }
        c.go(AppState::Match);
        c.world().insert_resource(wc3::LoadingFade{.fading_out = true});
        c.frame();
        const transform::Transform before = c.camera();
        EXPECT_EQ(c.orbit().fly_over.stage, FlyOver::Stage::Done) << f.name;
        c.res<wc3::LoadingFade>().fading_out = false;
        c.run_for(0.5f);
        if (!f.watching) {
            EXPECT_EQ(c.camera(), before) << f.name << ": never moved";
        }
    }
}

}  // namespace
}  // namespace vornhall::play
