// Missiles in flight: the dash after a reported hit, the wait on the shooter, bend and lob
// along the course, the moving aim, and the resting missile's end.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/effects/tests/effects_fixture.hpp"

namespace vornhall::play::fx {
namespace {
namespace missiles_test {

using namespace ecs;
using play::test::units::enemy;
using play::test::units::me;
namespace event = protocol::event;

// Fixture that puts missiles straight into the world, without a launch event, on a 20 m course
// along x. At the default 10 ms step and 30 m/s a missile covers 0.3 m a frame; the tests of whole
// courses switch to 250 ms steps.
class MissileFlight : public ::testing::Test {
protected:
    void SetUp() override {
        f.add_unit(me, {0.0f, 0.0f, 0.0f});
        f.add_unit(enemy, {20.0f, 0.0f, 0.0f});
        frost = f.add_spell(f.spell("frost", content::School::Frost, 30.0f));
        f.looks(frost).missile = f.missile("bolt.mdx");
        f.step(std::chrono::milliseconds(10));
        f.start();
    }
    /// A missile from me to the enemy at 30 m/s, 1 m above their origins, at `at`.
    Entity spawn(glm::vec3 at, Missile flight = {}) {
        // Source, target, height, course and aim are overwritten whatever the caller passed.
        // Delay, trail, lob, curve and a positive speed are kept, which is how a test shapes its
        // flight.
        flight.source = me;
        flight.target = enemy;
        flight.speed = flight.speed > 0.0f ? flight.speed : 30.0f;
        flight.height = 1.0f;
        flight.course = at;
        flight.aim = {20.0f, 1.0f, 0.0f};
        EffectLife life;
        life.held = true;
        return f.app.world().spawn(flight, transform::Transform::from_xyz(at.x, at.y, at.z), life);
    }
    // Needs a missile still in flight: landing removes the component, so tests check for it before
    // they call this after a possible landing.
    const Missile& flight(Entity missile) { return *f.get<Missile>(missile); }
    glm::vec3 at(Entity missile) { return f.get<transform::Transform>(missile)->translation; }

    test::EffectsFixture f;
    content::SpellId frost = 0;
};

TEST_F(MissileFlight, AReportedHitDashesToTheStruckUnitInAtMost80Milliseconds) {
    struct Case {
        std::string what;
        float short_of;
        float duration;
    };
    // The dash takes distance over speed, held between 0.05 s and 0.08 s: 20 m at 30 m/s would
    // need 0.67 s and is cut to 0.08, 2 m needs 0.067 and stays, 1 m needs 0.033 and is raised to
    // 0.05.
    const std::vector<Case> cases = {
        {"20 m short", 20.0f, 0.08f},
        {"2 m short", 2.0f, 2.0f / 30.0f},
        {"1 m short", 1.0f, 0.05f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Entity missile = spawn({20.0f - c.short_of, 1.0f, 0.0f});
        // Inserted before the first frame, so the dash begins at the spawn point and the distance
        // is exactly the one in the table.
        f.app.world().insert(missile, Struck{enemy});
        f.frame();
        ASSERT_TRUE(flight(missile).dash.active);
        EXPECT_NEAR(flight(missile).dash.duration, c.duration, 1e-5f);
        // Starts at 1 for the frame that began the dash. The longest case needs about 8 frames, so
        // the limit of 20 only stops a dash that never lands.
        int frames = 1;
        while (f.has<Missile>(missile) && frames < 20) {
            f.frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.duration / 0.01f, 1.0f) << "frames of 10 ms";
        EXPECT_EQ(at(missile), glm::vec3(20.0f, 1.0f, 0.0f)) << "landed on the struck unit";
        EXPECT_TRUE(f.life(missile).ending);
    }
}

TEST_F(MissileFlight, AHitWithinATenthOfAMetreLandsInTheSameFrame) {
    // The gap is 0.05 m, too short for a dash, so both components must be gone after one frame.
    const Entity missile = spawn({19.95f, 1.0f, 0.0f});
    f.app.world().insert(missile, Struck{enemy});
    f.frame();
    EXPECT_FALSE(f.has<Missile>(missile));
    EXPECT_FALSE(f.has<Struck>(missile));
    EXPECT_EQ(at(missile), glm::vec3(20.0f, 1.0f, 0.0f));
}

TEST_F(MissileFlight, AHitWhileWaitingShowsTheMissileAtOnceWithoutATrail) {
    Missile waiting;
    waiting.delay = 0.12f;
    const Entity missile = spawn({0.0f, 1.0f, 0.0f}, waiting);
    f.app.world().insert(missile, transform::Visibility{transform::Visibility::Mode::Hidden});
    // One 10 ms frame leaves about 0.11 s of the wait, so the missile is still hidden when the hit
    // arrives.
    f.frame();
    EXPECT_EQ(f.get<transform::Visibility>(missile)->mode, transform::Visibility::Mode::Hidden);
    f.app.world().insert(missile, Struck{enemy});
    f.frame();
    EXPECT_EQ(f.get<transform::Visibility>(missile)->mode, transform::Visibility::Mode::Inherited);
    EXPECT_FALSE(f.has<Trail>(missile));
    EXPECT_TRUE(flight(missile).dash.active);
    // The remaining wait is cleared, otherwise the dash would have to sit it out.
    EXPECT_EQ(flight(missile).delay, 0.0f);
}

TEST_F(MissileFlight, AWaitEndsVisibleWithItsTrailAndRidesTheShooterUntilThen) {
    Missile waiting;
    waiting.delay = 0.05f;
    waiting.trail = {0.1f, 0.2f, 0.3f};
    // The spawn point is deliberately far from the shooter: the first frame must replace it with
    // the shooter's moved place plus the height of 1 m.
    const Entity missile = spawn({5.0f, 5.0f, 5.0f}, waiting);
    f.move(me, {0.0f, 0.0f, 2.0f});
    f.frame();
    EXPECT_EQ(at(missile), glm::vec3(0.0f, 1.0f, 2.0f)) << "held at the shooter's height point";
    // Seven frames make 70 ms, enough to use up the 50 ms wait and leave time for flying.
    f.frames(6);
    ASSERT_TRUE(f.has<Trail>(missile));
    EXPECT_EQ(f.get<Trail>(missile)->color, glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_GT(flight(missile).travelled, 0.0f) << "and it flies on in the frame its wait ends";
}

TEST_F(MissileFlight, ALobArcsAboveTheCourseAtMidCourseOnly) {
    // A 250 ms frame at 10 m/s is 2.5 m, so the 20 m course takes eight frames and frame 4 falls
    // on its middle.
    f.step(std::chrono::milliseconds(250));
    Missile lobbed;
    lobbed.lob = 1.5f;
    lobbed.speed = 10.0f;
    const Entity missile = spawn({0.0f, 1.0f, 0.0f}, lobbed);
    std::vector<float> heights;
    for (int i = 0; i < 8; ++i) {
        f.frame();
        heights.push_back(at(missile).y);
        EXPECT_EQ(at(missile).z, 0.0f) << "no bend without a curve";
    }
    EXPECT_NEAR(heights[3], 1.0f + 1.5f, 1e-4f) << "10 of 20 m: 1.5 m above the course";
    // The arc is lob * 4 * t * (1 - t), with t the share of the course flown. After one frame t is
    // 0.125, which gives about 0.656 m; at the middle it gives the full 1.5 m, at the end 0.
    EXPECT_NEAR(heights[0], 1.0f + 1.5f * 4.0f * 0.125f * 0.875f, 1e-4f);
    EXPECT_NEAR(heights[7], 1.0f, 1e-4f) << "on the course at the end";
}

TEST_F(MissileFlight, ACurveBendsSidewaysAndTheAimFollowsAMovingTarget) {
    f.step(std::chrono::milliseconds(250));
    Missile bent;
    bent.curve = 2.0f;
    bent.speed = 10.0f;
    // Lets the missile finish on reaching its aim, without a reported hit. The loop below waits
    // for that.
    bent.ends_at_aim = true;
    const Entity missile = spawn({0.0f, 1.0f, 0.0f}, bent);
    f.frames(4);
    // Only the size of the bend is checked, not the side it goes to.
    EXPECT_NEAR(std::abs(at(missile).z), 2.0f, 1e-3f) << "the full bend at mid-course";
    f.move(enemy, {20.0f, 0.0f, 6.0f});
    f.frame();
    EXPECT_EQ(flight(missile).aim, glm::vec3(20.0f, 1.0f, 6.0f));
    for (int i = 0; i < 20 && f.has<Missile>(missile); ++i) {
        f.frame();
    }
    EXPECT_FALSE(f.has<Missile>(missile)) << "it still gets there";
    // The bend is back to zero at the end, so the missile lands exactly on the moved aim.
    EXPECT_EQ(at(missile), glm::vec3(20.0f, 1.0f, 6.0f));
}

TEST_F(MissileFlight, AStepPastTheAimEndsExactlyOnItAndRestsThereUntilFiveSeconds) {
    f.step(std::chrono::milliseconds(250));
    // One metre short, while a frame covers 7.5 m: the step must be cut at the aim or the missile
    // would overshoot.
    const Entity missile = spawn({19.0f, 1.0f, 0.0f});
    f.frame();
    EXPECT_EQ(flight(missile).course, glm::vec3(20.0f, 1.0f, 0.0f));
    EXPECT_EQ(at(missile), glm::vec3(20.0f, 1.0f, 0.0f));
    // Counts the frame above. The missile is gone after the 21st quarter-second frame, 5.25 s in
    // all.
    float seconds = 0.25f;
    while (f.alive(missile) && seconds < 8.0f) {
        f.frame();
        seconds += 0.25f;
        if (f.alive(missile)) {
            EXPECT_EQ(at(missile), glm::vec3(20.0f, 1.0f, 0.0f));
        }
    }
    EXPECT_NEAR(seconds, 5.25f, 0.01f) << "never struck, it goes after 5 s";
}

TEST_F(MissileFlight, ItFacesItsMotionAndKeepsItsRotationInAStraightUpFlight) {
    const Entity missile = spawn({0.0f, 1.0f, 0.0f});
    f.frame();
    const glm::vec3 nose =
        f.get<transform::Transform>(missile)->rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(nose.x, 1.0f, 1e-4f);

    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    // Puts the target right above the spawn point. The aim follows it before the missile moves, so
    // the motion is purely vertical and gives no heading to turn to.
    f.move(enemy, {0.0f, 10.0f, 0.0f});
    const Entity upward = spawn({0.0f, 1.0f, 0.0f});
    // Set before the first frame, so that an unchanged rotation shows the flight left it alone.
    f.app.world().get_mut<transform::Transform>(upward)->rotation = turned;
    f.frame();
    EXPECT_GT(at(upward).y, 1.0f);
    EXPECT_EQ(f.get<transform::Transform>(upward)->rotation, turned);
}

}  // namespace missiles_test
}  // namespace
}  // namespace vornhall::play::fx
