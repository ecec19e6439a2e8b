/*
 * Checks the crowd's motion rules without a match: how high a jump lifts, which way a body faces
 * and what animation it plays. `jump_lift` and `crowd_heading` are called directly with tables of
 * values on both sides of their limits. `animate_crowd` runs alone in the app of `AnimatedBody`: a
 * test sets velocity, backpedal or lift on the body, updates the app and reads the sequence and
 * rate.
 */
#include "client/play/stands/crowd.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

#include "client/art/figure.hpp"

namespace vornhall::play {
namespace {

TEST(JumpLift, RisesToOnePointOneMetresAndIsDownAtSixTenths) {
    struct Case {
        double seconds;
        float lift;
    };
    // The samples lie on a parabola over 0.6 s: a quarter of the way through, 4 * 1.1 * 0.25 *
    // 0.75 = 0.825, and the same again at three quarters. Times before the start, after the end or
    // not a number give no lift.
    const std::vector<Case> cases = {
        {-0.1, 0.0f}, {0.0, 0.0f}, {0.15, 0.825f}, {0.3, 1.1f},
        {0.45, 0.825f}, {0.6, 0.0f}, {2.0, 0.0f}, {std::numeric_limits<double>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(jump_lift(c.seconds), c.lift, 1e-5f) << c.seconds << " s";
    }
}

TEST(CrowdHeadingRule, TurnsToTheMotionInItsSpeedWindowAndBackpedalsWithHysteresis) {
    const glm::vec2 east{1.0f, 0.0f};
    /// A velocity of `speed` whose cosine with east is `c`, pointing north of the x axis.
    const auto moving = [](float speed, float c) {
        // The vector (c, sqrt(1 - c * c)) has length 1, so its dot product with east is c itself.
        return glm::vec2(c, std::sqrt(1.0f - c * c)) * speed;
    };
    struct Case {
        std::string name;
        bool was_backpedalling;
        glm::vec2 look;
        glm::vec2 velocity;
        bool backpedal;
        /// The heading is the motion (1), against it (-1) or the look (0).
        int toward;
    };
    // The speed window takes in 0.5 m/s but not 10. A cosine of -0.3 appears twice on purpose: it
    // walks forward from a forward state and stays backwards from a backpedalling one, so the
    // result depends on the previous state and a body near the limit does not flicker.
    const std::vector<Case> cases = {
        {"standing: the look", false, east, {0.0f, 0.0f}, false, 0},
        {"under 0.5 m/s: the look", false, east, moving(0.49f, 0.0f), false, 0},
        {"at 0.5 m/s: the motion", false, east, moving(0.5f, 0.0f), false, 1},
        {"at 10 m/s: the look again", false, east, moving(10.0f, 0.0f), false, 0},
        {"cosine -0.3 walks forward", false, east, moving(3.0f, -0.3f), false, 1},
        {"cosine -0.4 backpedals", false, east, moving(3.0f, -0.4f), true, -1},
        {"once backpedalling, -0.3 holds", true, east, moving(3.0f, -0.3f), true, -1},
        {"above -0.2 it ends", true, east, moving(3.0f, -0.19f), false, 1},
        {"no look: the look as it is", true, {0.0f, 0.0f}, moving(3.0f, -0.9f), false, 0},
        {"a look that is not a number", false, {std::nanf(""), 0.0f}, moving(3.0f, -0.9f), false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CrowdHeading heading = crowd_heading(c.was_backpedalling, c.look, c.velocity);
        EXPECT_EQ(heading.backpedal, c.backpedal);
        if (c.toward == 0) {
            // Not-a-number never compares equal, even to itself, so that case needs its own test.
            EXPECT_TRUE(heading.toward == c.look || std::isnan(c.look.x));
        } else {
            const glm::vec2 expected = glm::normalize(c.velocity) * static_cast<float>(c.toward);
            EXPECT_NEAR(heading.toward.x, expected.x, 1e-5f);
            EXPECT_NEAR(heading.toward.y, expected.y, 1e-5f);
        }
    }
}

/// A crowd body showing the placeholder figure (Stand and Walk with a move speed) at `scale`,
/// loaded, with `animate_crowd` alone.
struct AnimatedBody {
    explicit AnimatedBody(float scale = 1.0f) {
        app.add_plugins(ecs::MinimalPlugins{})
            .init_resource<asset::Assets<wc3::ModelAsset>>()
            .add_systems(ecs::Update, animate_crowd);
        wc3::ModelAsset figure = art::build_figure("figure", art::FigureShape{});
        // A copy is kept because the original is moved into the assets below, and the tests still
        // need its move speed.
        model = figure;
        wc3::ModelInstance instance;
        instance.model =
            app.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(figure));
        body = app.world().spawn(CrowdBody{}, wc3::Wc3Model{"figure.mdx", scale, 1.0f},
                                 std::move(instance));
    }
    CrowdBody& state() { return *app.world().get_mut<CrowdBody>(body); }
    const wc3::Wc3Animation& animation() { return *app.world().get<wc3::Wc3Animation>(body); }
    // Valid only after the first update, which finds the sequences; until then `walk` is not there
    // to dereference.
    float walk_move_speed() {
        return model.sequences[*state().walk].move_speed;
    }

    ecs::App app;
    wc3::ModelAsset model;
    ecs::Entity body;
};

TEST(AnimateCrowd, StandsWhileSlowOrLiftedAndWalksAtAMatchingRate) {
    AnimatedBody b;
    b.app.update();
    ASSERT_TRUE(b.state().is_resolved);
    ASSERT_TRUE(b.state().stand && b.state().walk);
    EXPECT_EQ(b.state().playing, b.state().stand);
    EXPECT_EQ(b.animation().sequence, *b.state().stand);
    EXPECT_FLOAT_EQ(b.animation().rate, 1.0f);

    b.state().velocity = {2.0f, 0.0f};
    b.app.update();
    EXPECT_EQ(b.animation().sequence, *b.state().walk);
    // The walk's own speed is the yardstick: a body moving faster than the animation was made for
    // plays it proportionally faster, so the feet keep pace with the ground.
    const float stride = b.walk_move_speed();
    ASSERT_GT(stride, 0.0f);
    EXPECT_NEAR(b.animation().rate, std::clamp(2.0f * 64.0f / stride, 0.3f, 2.5f), 1e-4f);

    b.state().backpedal = true;
    b.app.update();
    EXPECT_LT(b.animation().rate, 0.0f) << "backwards";

    // Velocity and backpedal are still set here, so the lift alone must win over both.
    b.state().lift = 0.4f;
    b.app.update();
    EXPECT_EQ(b.animation().sequence, *b.state().stand) << "a jump stands, even when moving";
    EXPECT_FLOAT_EQ(b.animation().rate, 1.0f);
}

TEST(AnimateCrowd, ThePlayRateStaysWithinThreeTenthsAndTwoAndAHalf) {
    AnimatedBody fast;
    fast.state().velocity = {9.9f, 0.0f};
    fast.app.update();
    // Shows that the unlimited rate really is above 2.5; otherwise the next check could pass
    // without any clamping.
    ASSERT_GT(9.9f * 64.0f / fast.walk_move_speed(), 2.5f);
    EXPECT_FLOAT_EQ(fast.animation().rate, 2.5f);

    // Four times the size means strides four times as long, so the rate falls to a quarter. With a
    // speed of 0.51 m/s, close to standing, it drops under the lower limit.
    AnimatedBody big(4.0f);
    big.state().velocity = {0.51f, 0.0f};
    big.app.update();
    ASSERT_LT(0.51f * 64.0f / (big.walk_move_speed() * 4.0f), 0.3f);
    EXPECT_FLOAT_EQ(big.animation().rate, 0.3f);
}

}  // namespace
}  // namespace vornhall::play
