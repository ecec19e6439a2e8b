/*
 * Checks how held keys, mouse drags and the camera heading become a movement vector, a facing and
 * a jump. The MoveIntent tests fill a MoveScene by hand and call steer_movement directly, passing
 * an AutoWalk that the call may change and that carries state from frame to frame. The
 * MoveFromKeys tests start an InputWorld, set its resources, press keys, run a frame and read the
 * intent that comes out.
 */
#include "client/play/input/movement.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/fishing/fishing.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using input::KeyCode;
using test::InputWorld;

// Headings are radians counted from east towards north: 0 gives the facing (1, 0) and half_pi
// gives (0, 1).
constexpr float half_pi = std::numbers::pi_v<float> / 2.0f;

::testing::AssertionResult near(sim::Vec2 got, sim::Vec2 want) {
    // The tolerance is needed because the cosine of a float half_pi is a tiny number rather than
    // exactly 0. A NaN component fails both comparisons and so reports a failure.
    if (std::fabs(got.x - want.x) < 1e-5f && std::fabs(got.y - want.y) < 1e-5f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

TEST(MoveIntent, KeysAndButtonsWalkAlongTheHeading) {
    const float d = std::sqrt(0.5f);
    struct Case {
        std::string name;
        MoveKeys keys;
        bool left_drag = false;
        bool right_drag = false;
        sim::Vec2 movement;
    };
    // The heading is north: forward walks north, right walks east.
    const std::vector<Case> cases = {
        {"no key", {}, false, false, {0.0f, 0.0f}},
        {"forward", {.forward = true}, false, false, {0.0f, 1.0f}},
        {"forward and back cancel", {.forward = true, .back = true}, false, false, {0.0f, 0.0f}},
        {"forward and right are a unit diagonal", {.forward = true, .right = true}, false, false,
         {d, d}},
        {"back and left", {.back = true, .left = true}, false, false, {-d, -d}},
        {"both buttons walk forward", {}, true, true, {0.0f, 1.0f}},
        {"both buttons ignore the back key", {.back = true}, true, true, {0.0f, 1.0f}},
        {"a right drag alone walks nowhere", {}, false, true, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        MoveScene scene;
        scene.keys = c.keys;
        scene.heading = half_pi;
        scene.is_left_dragging = c.left_drag;
        scene.is_right_dragging = c.right_drag;
        // A fresh walk for each row: steer_movement takes it by reference, so a shared one could
        // carry state into the next row.
        AutoWalk walk;
        const MoveIntent got = steer_movement(scene, walk);
        EXPECT_TRUE(near(got.movement, c.movement)) << c.name;
        // ASSERT rather than EXPECT, since the next check dereferences the optional. A failure
        // here leaves the test and skips the remaining rows.
        ASSERT_TRUE(got.facing.has_value()) << c.name;
        EXPECT_TRUE(near(*got.facing, {0.0f, 1.0f}))
            << c.name << ": the facing follows the heading";
    }
}

TEST(MoveIntent, WithoutAHeadingNothingMovesButJumpStill) {
    MoveScene scene;
    scene.keys = {.forward = true, .jump = true};
    AutoWalk walk;
    const MoveIntent got = steer_movement(scene, walk);
    // Comparing the whole intent also shows that no facing is made up when the heading is unset.
    EXPECT_EQ(got, (MoveIntent{std::nullopt, {}, true}));
}

TEST(MoveIntent, ThePlayerTakesOverFromTheAutoWalk) {
    struct Case {
        std::string name;
        MoveKeys keys;
        bool left_drag = false;
        bool right_drag = false;
        bool is_cancelled = true;
    };
    const std::vector<Case> cases = {
        {"a movement key", {.left = true}, false, false, true},
        {"a jump", {.jump = true}, false, false, true},
        {"a right drag", {}, false, true, true},
        {"a left drag", {}, true, false, false},
        {"nothing", {}, false, false, false},
    };
    for (const Case& c : cases) {
        MoveScene scene;
        scene.keys = c.keys;
        // The heading is east while the walk's point lies north, so the expected (0, 1) can come
        // from the point but not from the heading.
        scene.heading = 0.0f;
        scene.is_left_dragging = c.left_drag;
        scene.is_right_dragging = c.right_drag;
        scene.local_position = sim::Vec2{0.0f, 0.0f};
        // The point is 10 away and the walk stops within 2, so an uncancelled walk still has to
        // move.
        AutoWalk walk{true, {0.0f, 10.0f}, 2.0f, std::nullopt};
        const MoveIntent got = steer_movement(scene, walk);
        EXPECT_EQ(walk.walking, !c.is_cancelled) << c.name;
        if (!c.is_cancelled) {
            EXPECT_TRUE(near(got.movement, {0.0f, 1.0f})) << c.name << ": walks to the point";
            EXPECT_TRUE(near(*got.facing, {0.0f, 1.0f})) << c.name;
        }
    }
}

TEST(MoveIntent, AnArrivedWalkOnlyTurnsTowardItsPoint) {
    MoveScene scene;
    scene.heading = 0.0f;
    scene.local_position = sim::Vec2{0.0f, 0.0f};
    // The point is 1 away, inside the stopping distance of 2, so the movement is zero from the
    // first frame on.
    AutoWalk walk{true, {-1.0f, 0.0f}, 2.0f, std::nullopt};
    for (int frame = 0; frame < 3; ++frame) {
        const MoveIntent got = steer_movement(scene, walk);
        EXPECT_TRUE(near(got.movement, {0.0f, 0.0f}));
        EXPECT_TRUE(near(*got.facing, {-1.0f, 0.0f})) << "faces the point, not the heading";
        EXPECT_TRUE(walk.walking) << "arrival alone does not end the walk";
    }
    // With the point on the player there is no direction left to compute. The expected facing is
    // the one the earlier frames left in the walk, so the loop has to run first.
    walk.point = scene.local_position.value();
    const MoveIntent standing = steer_movement(scene, walk);
    EXPECT_TRUE(near(*standing.facing, {-1.0f, 0.0f})) << "on the point the walk keeps its facing";
}

TEST(MoveIntent, AnOpenMenuBlocksEverythingAndEndsTheWalk) {
    MoveScene scene;
    scene.keys = {.forward = true, .jump = true};
    scene.heading = 0.0f;
    scene.is_menu_busy = true;
    scene.local_position = sim::Vec2{0.0f, 0.0f};
    // The walk starts with a facing already stored, so the last check proves that the menu clears
    // it.
    AutoWalk walk{true, {5.0f, 0.0f}, 1.0f, sim::Vec2{1.0f, 0.0f}};
    EXPECT_EQ(steer_movement(scene, walk), MoveIntent{});
    EXPECT_FALSE(walk.walking);
    EXPECT_FALSE(walk.facing.has_value());
}

TEST(MoveIntent, AtTheWaterJumpBelongsToFishingAndStandingFacesTheWater) {
    MoveScene scene;
    scene.keys = {.jump = true};
    scene.heading = 0.0f;
    scene.is_by_water = true;
    scene.water_facing = sim::Vec2{0.0f, -1.0f};
    AutoWalk walk;
    MoveIntent got = steer_movement(scene, walk);
    EXPECT_FALSE(got.jump);
    EXPECT_TRUE(near(*got.facing, {0.0f, -1.0f}));
    scene.keys = {.forward = true};
    got = steer_movement(scene, walk);
    EXPECT_TRUE(near(*got.facing, {1.0f, 0.0f})) << "walking faces the way it walks";
}

TEST(MoveFromKeys, KeysBecomeTheIntentAndTheTargetIsCopied) {
    InputWorld w;
    w.m.add_unit(2, {10.0f, 0.0f}, 1);
    w.start();
    w.res<Orbit>().facing = 0.0f;
    w.res<Target>().unit = 2;
    w.down(KeyCode::KeyW);
    w.down(KeyCode::KeyD);
    w.frame();
    const float d = std::sqrt(0.5f);
    EXPECT_TRUE(near(w.intent().move, {d, -d}));
    // The aim follows the heading alone, although the movement goes diagonally. An exact
    // comparison works because the cosine and sine of 0 are exactly 1 and 0.
    EXPECT_EQ(w.intent().aim, (sim::Vec2{1.0f, 0.0f}));
    EXPECT_EQ(w.intent().target, 2);
}

TEST(MoveFromKeys, AnOpenMenuGivesNoFacing) {
    InputWorld w;
    w.start();
    w.world().insert_resource(toolkit::menu::MenuState{});
    w.res<Orbit>().facing = 0.0f;
    w.res<toolkit::menu::MenuState>().open = true;
    w.down(KeyCode::KeyW);
    w.frame();
    EXPECT_FALSE(w.intent().aim.has_value());
    EXPECT_EQ(w.intent().move, sim::Vec2{});
}

TEST(MoveFromKeys, WithAutoplayTheKeysChangeNothing) {
    InputWorld w;
    base::LaunchOptions options;
    options.autoplay = 600.0f;
    w.start(options);
    w.res<Orbit>().facing = 0.0f;
    w.down(KeyCode::KeyD);
    w.frame();
    // By themselves, the keys would have given a move of (0, -1) here.
    EXPECT_EQ(w.intent().move, sim::Vec2{}) << "the bot, with no enemy, stands";
    EXPECT_FALSE(w.intent().aim.has_value()) << "the keys gave no facing";
}

TEST(MoveFromKeys, AJumpByTheFishingWaterIsNoJump) {
    InputWorld w;
    w.start();
    // A stored 0 counts as being by the water; the empty ByTheWater{} further down does not.
    w.world().insert_resource(fishing::ByTheWater{0});
    w.res<Orbit>().facing = 0.0f;
    w.down(KeyCode::Space);
    w.frame();
    EXPECT_FALSE(w.intent().jump);
    w.world().insert_resource(fishing::ByTheWater{});
    // Space is up for a whole frame, so the next down is a new press and not a key still held.
    w.up(KeyCode::Space);
    w.frame();
    w.down(KeyCode::Space);
    w.frame();
    EXPECT_TRUE(w.intent().jump);
}

}  // namespace
}  // namespace vornhall::play
