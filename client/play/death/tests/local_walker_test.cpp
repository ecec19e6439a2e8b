/*
 * Drives `walk_locally` with hand-built walkers over a small map and checks how frame time becomes
 * fixed steps, how far and how high a walker gets in them, and which way it faces. The tests take
 * their ground from `step_and_deck` and their start state from `walker_at`, then read the walker's
 * fields. The walker itself carries the state from call to call, so repeated calls on one walker
 * continue its walk.
 */
#include "client/play/death/local_walker.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/geometry.hpp"
#include "sim/movement.hpp"
#include "sim/zizor_map.hpp"

namespace vornhall::play {
namespace {

constexpr float step = sim::tick_seconds;
constexpr float walker_nan = std::numeric_limits<float>::quiet_NaN();

sim::PolygonShape box(float min_x, float min_y, float max_x, float max_y) {
    return sim::PolygonShape{{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}}};
}

/// An open arena 60 m across, with a 0.3 m step east of x = 1 and a 1 m deck west of x = 0
/// north of y = 10.
sim::ZizorShapes step_and_deck() {
    sim::ZizorMap map;
    map.area = sim::CircleShape{{0.0f, 0.0f}, 60.0f};
    sim::Floor step_floor;
    step_floor.shape = box(1, -5, 20, 5);
    step_floor.height = sim::FlatHeight{0.3f};
    sim::Floor deck;
    deck.shape = box(-20, 10, 0, 20);
    deck.height = sim::FlatHeight{1.0f};
    map.floors = {step_floor, deck};
    return sim::build_zizor_shapes(map);
}

LocalWalker walker_at(sim::Vec2 at, float height = 0.0f) {
    LocalWalker walker;
    walker.previous = at;
    walker.position = at;
    walker.height = height;
    walker.previous_height = height;
    // At 6 m/s a step of 1/30 s covers 0.2 m, the distance the expectations below are built on.
    walker.speed = 6.0f;
    return walker;
}

TEST(WalkLocally, AFrameIsSpentInWholeStepsOfAThirtiethAndTheRestIsKept) {
    struct Case {
        std::string name;
        float seconds;
        int steps;
        float left;
    };
    // Steps are taken until the time is used up, so the rest is zero or negative: 0.05 s needs two
    // steps and 0.05 - 2/30 leaves -1/60. A long frame is cut to 0.25 s first, and 0.25 - 8/30 is
    // -1/60 again.
    const std::vector<Case> cases = {
        {"one step", step, 1, 0.0f},
        {"0.05 s: two steps", 0.05f, 2, -1.0f / 60.0f},
        {"0.9 s counts as 0.25 s: eight steps", 0.9f, 8, -1.0f / 60.0f},
        {"a negative frame takes no step", -1.0f, 0, 0.0f},
        {"a frame that is not a number takes no step", walker_nan, 0, 0.0f},
    };
    const sim::ZizorShapes shapes = step_and_deck();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalWalker walker = walker_at({-10.0f, 0.0f});
        walk_locally(walker, shapes, c.seconds, {1.0f, 0.0f});
        EXPECT_NEAR(walker.step_time, c.left, 1e-5f);
        EXPECT_NEAR(walker.position.x, -10.0f + 0.2f * static_cast<float>(c.steps), 1e-4f);
        // Without a step `previous` still equals the start position, so the 0.2 m gap exists only
        // after at least one step.
        if (c.steps > 0) {
            EXPECT_NEAR(walker.previous.x, walker.position.x - 0.2f, 1e-4f);
        }
    }
    LocalWalker walker = walker_at({-10.0f, 0.0f});
    walk_locally(walker, shapes, 0.9f, {1.0f, 0.0f});
    EXPECT_NEAR(walker.step_time / step + 1.0f, 0.5f, 1e-4f) << "the shown share of the step";
}

TEST(WalkLocally, AShortMoveWalksSlowerAndALongOneAtFullSpeed) {
    struct Case {
        std::string name;
        sim::Vec2 move;
        sim::Vec2 travelled;
    };
    // A bad component discards the whole move: with NaN in x, the valid y of 1 must not move the
    // walker either.
    const std::vector<Case> cases = {
        {"half length: half speed", {0.5f, 0.0f}, {0.1f, 0.0f}},
        {"length 3: full speed", {0.0f, 3.0f}, {0.0f, 0.2f}},
        {"a component that is not a number: standing", {walker_nan, 1.0f}, {0.0f, 0.0f}},
        {"an infinite component: standing", {std::numeric_limits<float>::infinity(), 0.0f},
         {0.0f, 0.0f}},
    };
    const sim::ZizorShapes shapes = step_and_deck();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalWalker walker = walker_at({-10.0f, 0.0f});
        walk_locally(walker, shapes, step, c.move);
        EXPECT_NEAR(walker.position.x, -10.0f + c.travelled.x, 1e-4f);
        EXPECT_NEAR(walker.position.y, c.travelled.y, 1e-4f);
    }
}

TEST(WalkLocally, TheFeetStepUpAtOnceAndFallAFifthOfAMetreAStep) {
    const sim::ZizorShapes shapes = step_and_deck();
    // One step leads from x = 0.9 to 1.1, across the edge of the raised floor at x = 1.
    LocalWalker up = walker_at({0.9f, 0.0f});
    walk_locally(up, shapes, step, {1.0f, 0.0f});
    EXPECT_FLOAT_EQ(up.height, 0.3f) << "onto the 0.3 m step in one step";
    EXPECT_FLOAT_EQ(up.previous_height, 0.0f);

    // The first step already leaves the deck, from x = -0.1 to 0.1, so the first height is 0.8.
    // Six steps end at x = 1.1, but y = 15 lies beyond the low step, which ends at y = 5, so the
    // ground stays at 0 and the sixth height checks that the fall stops there.
    LocalWalker down = walker_at({-0.1f, 15.0f}, 1.0f);
    std::vector<float> heights;
    for (int i = 0; i < 6; ++i) {
        walk_locally(down, shapes, step, {1.0f, 0.0f});
        heights.push_back(down.height);
    }
    const std::vector<float> expected = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(heights[i], expected[i], 1e-5f) << "step " << i + 1;
    }
}

TEST(WalkLocally, AGivenFacingWinsOverTheWayWalked) {
    const sim::ZizorShapes shapes = step_and_deck();
    LocalWalker walker = walker_at({-10.0f, 0.0f});
    // The given facing has length 2 and is expected back at length 1.
    walk_locally(walker, shapes, step, {1.0f, 0.0f}, sim::Vec2{0.0f, -2.0f});
    EXPECT_EQ(walker.facing, (sim::Vec2{0.0f, -1.0f}));
    walk_locally(walker, shapes, step, {0.0f, 1.0f}, sim::Vec2{0.0f, 0.0f});
    EXPECT_EQ(walker.facing, (sim::Vec2{0.0f, 1.0f})) << "a facing of no length counts as none";
    walk_locally(walker, shapes, step, {0.0f, 0.0f});
    EXPECT_EQ(walker.facing, (sim::Vec2{0.0f, 1.0f})) << "standing keeps the facing";
}

}  // namespace
}  // namespace vornhall::play
