// Posture: which unit a unit turns its upper body toward, how far, and how fast. Units are
// plain entities with `ZizorUnit`, a transform and a model instance, placed as the scene
// places them (render x, up, −y).

#include "client/play/unit_motion/posture.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace posture_test {

using namespace ecs;
using namespace std::chrono_literals;
using test::units::ally;
using test::units::enemy;
using test::units::me;

/// The render point `metres` away at `radians` counter-clockwise from east.
glm::vec2 toward(float radians, float metres = 5.0f) {
    // The second component is render z, which runs opposite to the plane's y, hence the minus: a
    // quarter turn from east gives about (0, -5), five metres north.
    return {metres * std::cos(radians), -metres * std::sin(radians)};
}

/// Facing `radians` counter-clockwise from east, as the scene turns a unit.
glm::quat facing(float radians) {
    // A quaternion holds half the angle, and glm takes w first, so this is a turn about the up
    // axis; it carries +x to (cos, 0, -sin), the same direction `toward` yields for that angle.
    return glm::quat(std::cos(radians / 2.0f), 0.0f, std::sin(radians / 2.0f), 0.0f);
}

TEST(TwistGoal, TurnsTowardTargetsInFrontAndNotBehind) {
    struct Case {
        std::string what;
        float facing;
        glm::vec2 target;
        float goal;
    };
    // The goal is the bearing minus the facing, wrapped to the nearer side and held to 0.35 either
    // way. Across the wrap, -3.0 - 3.1 = -6.1, and adding a full turn gives 0.1831853. A target at
    // 2.5 rad gives 0 instead of the limit, as does one only 0.05 m away.
    const std::vector<Case> cases = {
        {"a little to the left", 0.0f, toward(0.2f), 0.2f},
        {"1.5 rad to the left", 0.0f, toward(1.5f), 0.35f},
        {"1.5 rad to the right", 0.0f, toward(-1.5f), -0.35f},
        {"2.5 rad to the left", 0.0f, toward(2.5f), 0.0f},
        {"straight behind", 0.0f, toward(3.14159f), 0.0f},
        {"at the unit's own spot", 0.0f, toward(1.0f, 0.05f), 0.0f},
        {"facing north, target east", 1.5707964f, toward(0.0f), -0.35f},
        {"facing west, target across the wrap", 3.1f, toward(-3.0f), 0.1831853f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(twist_goal({0.0f, 0.0f}, facing(c.facing), c.target), c.goal, 1e-4f);
    }
}

// Runs the plugin on a hand-driven clock. The snapshot says whom the hero targets, while the
// entities' transforms say where those units stand: the match puts enemy and ally on one spot, yet
// the entities sit at +1 and -1 rad, so the sign of the twist tells which was chosen.
class Posture : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        online::NetState net = online::make_net_state(nullptr);
        test::MatchFixture match;
        match.add_unit(enemy, {5.0f, 0.0f}, 1);
        match.add_unit(ally, {5.0f, 0.0f}, 0);
        net.session = std::move(match.sync());
        app.insert_non_send_resource(std::move(net)).add_plugins(PosturePlugin{});
        hero = spawn_unit(me, {0.0f, 0.0f});
        foe = spawn_unit(enemy, toward(1.0f));
        friend_ = spawn_unit(ally, toward(-1.0f));
        // Unit 9 is left out of this map, which the case of a target without an entity relies on.
        app.insert_resource(UnitEntities{{{me, hero}, {enemy, foe}, {ally, friend_}}});
    }
    Entity spawn_unit(std::uint16_t unit, glm::vec2 at) {
        ZizorUnit shown;
        shown.unit = unit;
        return app.world().spawn(Name{"unit"}, shown, wc3::ModelInstance{},
                                 transform::Transform::from_xyz(at.x, 0.0f, at.y));
    }
    // Edits the newest snapshot in place, so a change counts from the next `step`. It needs a live
    // session and a unit that the snapshot holds.
    protocol::UnitState& state(std::uint16_t unit) {
        online::NetState& net = app.world().resource<online::NetState>();
        return *const_cast<protocol::UnitState*>(
            protocol::find_snapshot_unit(net.session->match.snapshots.back(), unit));
    }
    void step(std::chrono::milliseconds by = 10ms) {
        clock->advance(by);
        app.update();
    }
    // Valid only once an update has given the hero its `wc3::Twist`.
    float twist() { return app.world().get<wc3::Twist>(hero)->angle; }
    /// Runs two seconds: the twist has reached its goal.
    float settled() {
        // 200 frames of 10 ms are over 13 time constants of 0.15 s, so even a swing from -0.35 to
        // 0.35 ends within about 1e-6 of its goal.
        for (int i = 0; i < 200; ++i) {
            step();
        }
        return twist();
    }

    App app;
    ManualClock* clock = nullptr;
    Entity hero;
    Entity foe;
    Entity friend_;
};

TEST_F(Posture, TheCastsTargetComesFirstThenTheUnitsOwn) {
    struct Case {
        std::string what;
        std::optional<std::uint16_t> cast_at;
        bool casting;
        std::optional<std::uint16_t> target;
        float goal;
    };
    const std::vector<Case> cases = {
        {"casting at the enemy while targeting a friend", enemy, true, ally, 0.35f},
        {"casting at itself looks at its target", me, true, ally, -0.35f},
        {"a cast without a unit looks at its target", std::nullopt, true, ally, -0.35f},
        {"targeting itself only", std::nullopt, false, me, 0.0f},
        {"a target without an entity", std::nullopt, false, 9, 0.0f},
        {"busy with nobody", std::nullopt, false, std::nullopt, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        protocol::UnitState& mine = state(me);
        // The cases share one fixture, so a cast left by the previous row would otherwise still
        // steer this one.
        mine.cast.reset();
        if (c.casting) {
            mine.cast = protocol::Cast{.spell = 0, .target = c.cast_at, .start = 0, .end = 100};
        }
        mine.target = c.target;
        EXPECT_NEAR(settled(), c.goal, 1e-4f);
    }
}

TEST_F(Posture, TheTwistStartsAtZeroAndCoversTwoThirdsInATimeConstant) {
    state(me).target = enemy;
    step();
    // Stops the test here if the component is missing, since `twist` dereferences it.
    ASSERT_NE(app.world().get<wc3::Twist>(hero), nullptr);
    EXPECT_EQ(twist(), 0.0f) << "no turn in the frame it is given";
    // 15 frames of 10 ms make one time constant of 0.15 s: 0.35 × (1 - 1/e) is about 0.221.
    for (int i = 0; i < 15; ++i) {
        step();
    }
    EXPECT_NEAR(twist(), 0.35f * (1.0f - std::exp(-1.0f)), 1e-4f);
}

TEST_F(Posture, WithoutASessionEveryTwistRelaxes) {
    state(me).target = enemy;
    // Reaching the full twist first makes the later zero prove a return and not a twist that never
    // began.
    EXPECT_NEAR(settled(), 0.35f, 1e-4f);
    app.world().resource<online::NetState>().session.reset();
    EXPECT_NEAR(settled(), 0.0f, 1e-4f);
}

}  // namespace posture_test
}  // namespace
}  // namespace vornhall::play
