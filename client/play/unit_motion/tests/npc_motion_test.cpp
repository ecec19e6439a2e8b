// Town NPCs on their loops: the loop time against the town clock (waiting, catching up,
// skipping waits), where an NPC stands, faces and how high, and which sequence it plays at
// what rate. The loop is laid out by hand: walk east 10 m in 10 s, wait 10 s at the first
// waypoint facing north, walk back in 10 s, wait 10 s at the second facing east.

#include "client/play/unit_motion/npc_motion.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/transform/transform.hpp"

#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace npc_motion_test {

using namespace ecs;
using namespace std::chrono_literals;
namespace scenery = content::scenery;

constexpr float half_pi = 1.5707964f;

scenery::PatrolPlan square_loop() {
    scenery::PatrolPlan plan;
    plan.legs = {scenery::leg::Walk{{0.0f, 0.0f}, {10.0f, 0.0f}, 10.0f},
                 scenery::leg::Stand{0, {10.0f, 0.0f}, 90.0f, 10.0f},
                 scenery::leg::Walk{{10.0f, 0.0f}, {0.0f, 0.0f}, 10.0f},
                 scenery::leg::Stand{1, {0.0f, 0.0f}, 0.0f, 10.0f}};
    plan.actions = {std::string("Attack"), std::nullopt};
    plan.loop_seconds = 40.0;
    return plan;
}

/// Runs frames of `dt` with the clock starting at `clock` and the NPC's time at `had`, until
/// the two agree within 0.05 s (or 60 s pass); the seconds it took.
double seconds_to_agree(double had, double clock, float dt, double* first_step = nullptr) {
    const scenery::PatrolPlan plan = square_loop();
    double t = had;
    for (int frame = 0; frame < 3600; ++frame) {
        clock += dt;
        const double next = npc_loop_time(plan, t, clock, dt);
        if (frame == 0 && first_step != nullptr) {
            // NOTE: loop times count on the clock's line: a step is taken round the loop.
            *first_step = std::fmod(next - t + 400.0, 40.0);
        }
        t = next;
        if (std::abs(clock - t) <= 0.05) {
            return (frame + 1) * static_cast<double>(dt);
        }
    }
    return 60.0;
}

TEST(NpcLoopTime, AheadWaitsAtHalfSpeedBehindCatchesUpSkippingWaits) {
    constexpr float dt = 1.0f / 60.0f;
    double step = 0.0;
    // 1 s ahead: half speed for about 2 s.
    EXPECT_NEAR(seconds_to_agree(101.0, 100.0, dt, &step), 1.9, 0.03);
    EXPECT_NEAR(step, dt * 0.5, 1e-9);
    // 3 s ahead on the 40 s loop (6 s into the way back): not held back, it goes on forward
    // through the other 37 s, skipping both waits and walking at twice its pace: 4 s back
    // home, the 10 s out, the 10 s back, while the clock's place reaches the wait at home.
    EXPECT_NEAR(seconds_to_agree(106.0, 103.0, dt, &step), 12.0, 0.05);
    EXPECT_NEAR(step, 2.0 * dt, 1e-9);
}

TEST(NpcLoopTime, CasesOfOneFrame) {
    struct Case {
        std::string what;
        double had;
        double clock;
        double t;
    };
    constexpr float dt = 0.1f;
    const std::vector<Case> cases = {
        {"within 0.05 s takes the clock", 22.0, 22.04, 22.04},
        {"whole loops need no catch-up", 22.0, 102.0, 102.0},
        // 10 s behind from 2 s into the first wait: the other 8 s of it go at once, then two
        // frame times of the walk back.
        {"10 s behind skips the wait at once", 12.0, 22.0, 20.2},
        {"catching up never passes the clock", 19.9, 20.1, 20.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(npc_loop_time(square_loop(), c.had, c.clock, dt), c.t, 1e-6);
    }
    EXPECT_EQ(npc_loop_time(square_loop(), 12.0, 22.0, 0.0f), 20.0) << "a still frame walks not";
    EXPECT_TRUE(std::isinf(npc_loop_time(square_loop(), 10.0, INFINITY, dt)))
        << "an unusable difference takes the clock";
}

TEST(NpcWalkRate, MatchesTheWalkToTheSpeed) {
    struct Case {
        float move_speed, scale, pace, speed, rate;
    };
    const std::vector<Case> cases = {
        {0.0f, 1.0f, 1.0f, 5.0f, 1.0f},     // a walk that does not move
        {128.0f, 1.0f, 1.0f, 2.0f, 1.0f},   // 64 × 2 / 128
        {128.0f, 2.0f, 1.0f, 2.0f, 0.5f},   // a bigger model strides further
        {128.0f, 1.0f, 2.0f, 2.0f, 2.0f},   // a faster pace
        {270.0f, 1.0f, 1.0f, 0.5f, 0.3f},   // very slow
        {100.0f, 1.0f, 1.0f, 10.0f, 2.5f},  // very fast
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(npc_walk_rate(c.move_speed, c.scale, c.pace, c.speed), c.rate, 1e-6f);
    }
}

class NpcMotions : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.init_resource<asset::Assets<wc3::ModelAsset>>().add_plugins(NpcMotionPlugin{});
        NpcMotion motion;
        motion.patrol = square_loop();
        motion.home_height = 0.5f;
        motion.height = 0.5f;
        motion.turns = true;
        npc = app.world().spawn(Name{"npc"}, motion, transform::Transform{});
    }
    void step(std::chrono::milliseconds by = 100ms) {
        clock->advance(by);
        app.update();
    }
    void at_clock(std::optional<double> seconds) {
        app.world().resource<NpcClock>().seconds = seconds;
    }
    NpcMotion& motion() { return *app.world().get_mut<NpcMotion>(npc); }
    const transform::Transform& placed() { return *app.world().get<transform::Transform>(npc); }
    /// Gives the NPC a model with these sequences (start, end and move speed are made up).
    void give_model(std::vector<std::string> names) {
        wc3::ModelAsset model;
        model.name = "Peasant";
        for (std::size_t i = 0; i < names.size(); ++i) {
            wc3::Sequence sequence;
            sequence.name = names[i];
            sequence.start = static_cast<std::uint32_t>(i) * 2000;
            sequence.end = sequence.start + 1500;
            sequence.move_speed = names[i] == "Walk" ? 128.0f : 0.0f;
            model.sequences.push_back(sequence);
        }
        wc3::ModelInstance instance;
        instance.model =
            app.world().resource<asset::Assets<wc3::ModelAsset>>().add(std::move(model));
        app.world().insert(npc,
                           wc3::Wc3Model{.path = "war3.w3mod/units/human/peasant/peasant.mdx",
                                         .scale = 1.0f,
                                         .texture_scale = 1.0f},
                           std::move(instance), wc3::Wc3Animation{});
    }
    std::uint64_t playing() { return app.world().get<wc3::Wc3Animation>(npc)->sequence; }

    App app;
    ManualClock* clock = nullptr;
    Entity npc;
};

TEST_F(NpcMotions, WithoutAClockTheNpcKeepsItsPlace) {
    motion().position = {3.0f, 4.0f};
    step();
    EXPECT_FALSE(motion().loop_time.has_value());
    EXPECT_EQ(placed().translation, glm::vec3(3.0f, 0.5f, -4.0f));
    // Placed once by the clock, it holds its loop time when the clock goes.
    at_clock(5.0);
    step();
    at_clock(std::nullopt);
    step();
    step();
    EXPECT_EQ(motion().loop_time, 5.0);
}

TEST_F(NpcMotions, TheFirstPlacementJumpsThenTheNpcWalksOnTheGround) {
    app.world().resource<NpcGround>().height_at = [](glm::vec2 p) { return 0.1f * p.x; };
    at_clock(4.0);
    step();
    EXPECT_EQ(motion().position, glm::vec2(4.0f, 0.0f));
    EXPECT_FALSE(motion().walking) << "the first placement is a jump";
    EXPECT_EQ(motion().facing, 0.0f);
    // Its height keeps to the ground as it was at home: 0.5 m above it.
    EXPECT_NEAR(motion().height, 0.9f, 1e-6f);
    EXPECT_NEAR(placed().translation.z, -0.0f, 1e-6f);
    at_clock(4.1);
    step();
    EXPECT_TRUE(motion().walking);
    EXPECT_NEAR(motion().speed, 1.0f, 1e-3f);
    EXPECT_NEAR(placed().translation.x, 4.1f, 1e-5f);
    // A still frame shows no walking and divides by nothing.
    step(0ms);
    EXPECT_FALSE(motion().walking);
    EXPECT_EQ(motion().speed, 0.0f);
}

TEST_F(NpcMotions, AJumpOverThreeMetresTurnsAtOnce) {
    at_clock(15.0);
    step();
    EXPECT_NEAR(motion().facing, half_pi, 1e-6f) << "waiting at the first waypoint, north";
    EXPECT_EQ(motion().action, std::optional<std::size_t>(0));
    // Back on the walk west: a small turn eases, a long way round does not matter.
    at_clock(20.05);
    step();
    EXPECT_TRUE(motion().walking);
    EXPECT_GT(motion().facing, half_pi);
    EXPECT_LT(motion().facing, 3.0f) << "turning with a time constant";
    motion().position = {-10.0f, 0.0f};
    at_clock(20.1);
    step();
    EXPECT_FALSE(motion().walking);
    EXPECT_NEAR(std::abs(motion().facing), 3.1415927f, 1e-5f);
}

TEST_F(NpcMotions, SomeoneTalkingStopsTheNpcAndItTurnsToThemUnlessASignpost) {
    at_clock(4.0);
    step();
    motion().look_at = glm::vec2(4.0f, 5.0f);
    at_clock(4.5);
    for (int i = 0; i < 20; ++i) {
        step();
    }
    EXPECT_EQ(motion().loop_time, 4.0) << "it stands on its loop while talked to";
    EXPECT_FALSE(motion().walking);
    EXPECT_NEAR(motion().facing, half_pi, 1e-3f);
    // A signpost does not turn.
    motion().turns = false;
    motion().facing = 0.0f;
    step();
    step();
    EXPECT_NEAR(motion().facing, 0.0f, 1e-6f);
    // Once they leave, it catches up with the clock.
    motion().look_at.reset();
    at_clock(4.6);
    step();
    EXPECT_GT(*motion().loop_time, 4.0);
}

TEST_F(NpcMotions, AnNpcThatStaysHomeTurnsToWhoeverTalksAndBack) {
    motion().patrol.reset();
    motion().home_facing = 1.0f;
    motion().facing = 1.0f;
    motion().look_at = glm::vec2(0.0f, -5.0f);
    for (int i = 0; i < 30; ++i) {
        step();
    }
    EXPECT_NEAR(motion().facing, -half_pi, 1e-3f);
    motion().look_at.reset();
    for (int i = 0; i < 30; ++i) {
        step();
    }
    EXPECT_NEAR(motion().facing, 1.0f, 1e-3f);
}

TEST_F(NpcMotions, SequencesAreFoundOnceAndPlayedByWhatTheNpcDoes) {
    give_model({"Stand - 2", "Walk", "Attack - 1"});
    at_clock(15.0);
    step();
    ASSERT_TRUE(motion().sequences.has_value());
    EXPECT_EQ(motion().sequences->stand, std::optional<std::size_t>(0)) << "'Stand - 2' for stand";
    EXPECT_EQ(motion().sequences->walk, std::optional<std::size_t>(1));
    EXPECT_EQ(motion().sequences->actions,
              (std::vector<std::optional<std::size_t>>{2, std::nullopt}));
    EXPECT_EQ(playing(), 2u) << "the first waypoint's action";
    EXPECT_EQ(app.world().get<wc3::Wc3Animation>(npc)->blend, 150.0f);
    at_clock(20.1);
    step();
    at_clock(20.2);
    step();
    EXPECT_EQ(playing(), 1u);
    // 1 m/s on a walk of 128 at scale 1: 64 / 128.
    EXPECT_NEAR(app.world().get<wc3::Wc3Animation>(npc)->rate, 0.5f, 1e-3f);
    motion().loop_time.reset();
    at_clock(35.0);
    step();
    EXPECT_EQ(playing(), 0u) << "the second waypoint has no action: it stands";
    EXPECT_EQ(app.world().get<wc3::Wc3Animation>(npc)->rate, 1.0f);
}

TEST_F(NpcMotions, AMissingTalkIsLoggedOnceAndTheNpcStillStopsAndTurns) {
    LogCapture log;
    motion().talk = "Chat";
    give_model({"Stand", "Walk", "Talk"});
    at_clock(4.0);
    step();
    motion().look_at = glm::vec2(4.0f, 5.0f);
    motion().talk_started = true;
    for (int i = 0; i < 20; ++i) {
        step();
    }
    EXPECT_EQ(log.count("Peasant has no sequence Chat for its NPC"), 1);
    EXPECT_EQ(log.count("Peasant has no sequence Attack for its NPC"), 1);
    EXPECT_FALSE(motion().talking);
    EXPECT_FALSE(motion().talk_started);
    EXPECT_EQ(playing(), 0u);
    EXPECT_EQ(motion().loop_time, 4.0);
    EXPECT_NEAR(motion().facing, half_pi, 1e-3f);
}

TEST_F(NpcMotions, ATalkPlaysOnceForItsLengthAndStartsOverWhenOpenedAgain) {
    motion().talk = "Talk";
    give_model({"Stand", "Walk", "Talk"});
    at_clock(15.0);
    step();
    motion().talk_started = true;
    step();
    EXPECT_EQ(playing(), 2u);
    EXPECT_TRUE(motion().talking);
    EXPECT_NEAR(motion().talk_left, 1.4f, 1e-5f);
    step(250ms);
    app.world().get_mut<wc3::Wc3Animation>(npc)->time = 500.0f;
    motion().talk_started = true;
    step();
    EXPECT_EQ(app.world().get<wc3::Wc3Animation>(npc)->time, 0.0f) << "started over";
    for (int i = 0; i < 15; ++i) {
        step();
    }
    EXPECT_FALSE(motion().talking);
    EXPECT_EQ(playing(), 0u);
}

}  // namespace npc_motion_test
}  // namespace
}  // namespace vornhall::play
