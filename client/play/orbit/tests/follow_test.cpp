// What the orbit camera follows: the own hero, the ghost, a watched teammate, the stands
// walker or a directed unit, with glides between them; and the turn after a step behind.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/tests/support/tick_events.hpp"
#include "content/pack/pack.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

// Runs the orbit camera in a small match and reads back which subject it chose, where its focus
// stands and how it got there. A test changes units, the spectating state or the camera's
// directions, then runs frames. Changes to units reach the camera only after a push, so the push
// comes before the frame that is checked. A change of subject either glides over 0.4 s or jumps,
// and the expected glide is worked out here separately.
constexpr float follow_pi = std::numbers::pi_v<float>;

/// Where a glide from `from` to `to` stands `t` seconds in.
float glide_x(float from, float to, float t) {
    // What is left of the way, cubed below: after one 16 ms frame 0.96³ is about 0.885, so some
    // 11.5 % is covered. The clamp holds the end once 0.4 s have passed.
    const float q = 1.0f - std::min(t / 0.4f, 1.0f);
    return from + (to - from) * (1.0f - q * q * q);
}

/// The hero 1 at the origin facing east, teammate 2 at (10, 0) standing 2 m up on a ledge,
/// enemy 3; an open match with the camera placed behind the hero.
class FollowTest : public ::testing::Test {
protected:
    // The match state is pushed before the match is entered, and the last frame gives the orbit
    // its first focus and facing, which the tests start from.
    FollowTest() {
        c.play_as(1, {0.0f, 0.0f}, {1.0f, 0.0f});
        c.unit(1, 0, {0.0f, 0.0f});
        c.unit(2, 0, {10.0f, 0.0f}, {0.0f, 1.0f}, 100, 2.0f);
        c.unit(3, 1, {0.0f, 20.0f});
        c.phase(protocol::phase::Open{900});
        c.push();
        c.go(AppState::Match);
        c.frame();
    }
    // Leaves the hero dead with one frame already run, so the camera is on the ghost when this
    // returns.
    void die() {
        c.state(1).health = 0;
        c.push();
        c.frame();
    }
    // With no focus the far-off point fails the comparisons instead of reading an empty optional.
    glm::vec3 focus() { return c.orbit().focus.value_or(glm::vec3(-99.0f)); }

    CameraApp c;
};

TEST_F(FollowTest, TheOwnHeroComesFirst) {
    EXPECT_EQ(c.orbit().subject.kind, SubjectKind::LocalUnit);
    EXPECT_EQ(focus(), glm::vec3(0.0f));
    // The first subject has nothing to glide from.
    EXPECT_EQ(c.orbit().blend, Blend::None);
}

TEST_F(FollowTest, GlidesToAWatchedTeammateAndFollowsItsHeight) {
    die();
    EXPECT_EQ(c.orbit().subject.kind, SubjectKind::GhostWalker);
    c.spectating().watched = 2;
    float t = 0.0f;
    // Twelve frames make 0.192 s, all within the glide. The time is added before the check because
    // the frame that changes the subject already moves the focus.
    for (int i = 0; i < 12; ++i) {
        c.frame();
        t += 0.016f;
        EXPECT_NEAR(focus().x, glide_x(0.0f, 10.0f, t), 1e-3f) << t;
        EXPECT_NEAR(focus().z, glide_x(0.0f, 2.0f, t), 1e-3f) << t;
    }
    EXPECT_EQ(c.orbit().subject, (Subject{SubjectKind::Unit, 2}));
    // Brings the total to about 0.49 s, past the end of the glide.
    c.run_for(0.3f);
    EXPECT_EQ(c.orbit().blend, Blend::None);
    EXPECT_NEAR(focus().x, 10.0f, 1e-4f);
    EXPECT_NEAR(focus().z, 2.0f, 1e-4f);

    // Once the glide is over, a move of the unit shows in full on the next frame, height included.
    c.move(2, {12.0f, 1.0f}, 3.0f);
    c.push();
    c.frame();
    EXPECT_NEAR(focus().x, 12.0f, 1e-3f);
    EXPECT_NEAR(focus().y, 1.0f, 1e-3f);
    EXPECT_NEAR(focus().z, 3.0f, 1e-3f);
}

TEST_F(FollowTest, BackToTheGhostGlidesAndRevivalJumps) {
    die();
    c.spectating().watched = 2;
    c.run_for(0.5f);
    c.spectating().watched.reset();
    c.frame();
    EXPECT_EQ(c.orbit().subject.kind, SubjectKind::GhostWalker);
    EXPECT_EQ(c.orbit().blend, Blend::Plain);
    // One frame into the way back from 10 to 0 the focus stands near 8.85.
    EXPECT_GT(focus().x, 5.0f) << "gliding from the teammate";
    c.run_for(0.4f);
    EXPECT_NEAR(focus().x, 0.0f, 1e-4f);

    // Both places are set, so blending between them gives 3 at any moment. A glide from there to
    // -4 would still show about 2.2 after one frame, which tells it from a jump.
    c.spectating().walker->previous = {3.0f, 0.0f};
    c.spectating().walker->position = {3.0f, 0.0f};
    c.predict(1, {-4.0f, 0.0f}, {1.0f, 0.0f});
    c.state(1).health = 100;
    c.push();
    c.frame();
    EXPECT_EQ(c.orbit().subject.kind, SubjectKind::LocalUnit);
    EXPECT_EQ(c.orbit().blend, Blend::None);
    EXPECT_NEAR(focus().x, -4.0f, 1e-4f) << "a jump, not a glide";
}

TEST_F(FollowTest, StepBehindAnotherUnitTurnsTheHeroesHeading) {
    const content::SpellId shadowstep = c.pack->spell_ids.at("rogue.shadowstep");
    const content::SpellId other = c.pack->spell_ids.at("rogue.ambush");
    // Sends one event with the hero as caster and runs the frame that handles it.
    const auto went_off = [&](content::SpellId spell, std::uint16_t target) {
        protocol::server::Events batch;
        batch.tick = 1001;
        batch.events.push_back(protocol::event::CasterEvent<2>{1, spell, target});
        c.send(client::test::tick_event(std::move(batch)));
        c.frame();
    };
    ASSERT_TRUE(c.orbit().facing);
    // The three cases that must not turn come first, while the facing is still 0; the last one
    // proves that such events do arrive.
    went_off(shadowstep, 1);
    EXPECT_NEAR(*c.orbit().facing, 0.0f, 1e-4f) << "at oneself: no turn";
    went_off(other, 2);
    EXPECT_NEAR(*c.orbit().facing, 0.0f, 1e-4f) << "a spell without the step";
    went_off(shadowstep, 9);
    EXPECT_NEAR(*c.orbit().facing, 0.0f, 1e-4f) << "a target out of sight";
    went_off(shadowstep, 2);
    // Unit 2 faces (0, 1), which is a quarter turn from east.
    EXPECT_NEAR(*c.orbit().facing, follow_pi / 2.0f, 1e-3f) << "the target's facing";
}

TEST_F(FollowTest, DirectedAnglesWithSwingKeepTheOwnYaw) {
    c.orbit().yaw = 0.3f;
    c.res<Directed>() = Directed{std::nullopt, CameraAngles{2.0f, 0.5f, 15.0f}, std::nullopt, true};
    c.frame();
    // Yaw 0 is behind a hero facing east, and the gap closes at rate 3: one frame takes 0.3 to
    // about 0.286.
    EXPECT_NEAR(*c.orbit().yaw, 0.3f * std::exp(-3.0f * 0.016f), 1e-4f)
        << "swinging behind the hero's east facing, not jumping to 2";
    EXPECT_FLOAT_EQ(c.orbit().pitch, 0.5f);
    EXPECT_FLOAT_EQ(c.orbit().distance, 15.0f);
    // A distance changed in between is overwritten by the directed one on the next frame.
    c.orbit().distance = 4.0f;
    c.frame();
    EXPECT_FLOAT_EQ(c.orbit().distance, 15.0f) << "taken every frame";

    // Without the swing the directed yaw is taken at once.
    c.res<Directed>().swing = false;
    c.frame();
    EXPECT_FLOAT_EQ(*c.orbit().yaw, 2.0f);
}

TEST_F(FollowTest, ADirectedUnitIsFollowed) {
    c.res<Directed>().follow = 3;
    c.frame();
    EXPECT_EQ(c.orbit().subject, (Subject{SubjectKind::Unit, 3}));
    c.run_for(0.5f);
    EXPECT_NEAR(focus().y, 20.0f, 1e-3f);
}

// A replay's follow camera on the recorded player's own hero: the scene draws that hero where
// the replayed inputs predict it, ahead of its snapshots, and the camera looks there too.
TEST_F(FollowTest, TheOwnHeroFollowedByItsIdIsFollowedWhereItIsDrawn) {
    c.orbit().yaw = 0.0f;
    // Puts the predicted hero 1.2 m ahead of its snapshot and turned north, so the two sources can
    // be told apart.
    c.predict(1, {1.2f, 0.0f}, {0.0f, 1.0f});
    c.res<Directed>() = Directed{std::nullopt, std::nullopt, 1, true};
    c.run_for(0.5f);
    const auto drawn = session::local_unit_state(c.session(), c.now);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->second, 1);
    // Named by its id, the own hero counts as a unit, not as the local one.
    EXPECT_EQ(c.orbit().subject, (Subject{SubjectKind::Unit, 1}));
    EXPECT_NEAR(focus().x, drawn->first.position.x, 1e-4f) << "not the snapshots' 0";
    EXPECT_NEAR(focus().y, drawn->first.position.y, 1e-4f);
    // At rate 3, half a second covers about 1.2 of the quarter turn of 1.57.
    EXPECT_GT(*c.orbit().yaw, 0.5f) << "swinging behind the drawn hero's north facing";

    c.res<Directed>().follow = 3;
    c.run_for(0.5f);
    EXPECT_NEAR(focus().y, 20.0f, 1e-3f) << "any other unit at the render tick";
}

TEST(StandsFollow, TheWalkerIsLiftedOnlyWithoutAWatchedUnit) {
    CameraApp c;
    c.watch_from_stands();
    c.unit(7, 0, {4.0f, 4.0f}, {1.0f, 0.0f}, 100, 1.0f);
    c.push();
    c.go(AppState::Match);
    LocalWalker walker;
    // Equal previous and current values keep the walker still, whatever the moment between ticks.
    walker.previous = walker.position = {1.0f, 2.0f};
    walker.height = walker.previous_height = 0.5f;
    c.spectating().in_stands = true;
    c.spectating().walker = walker;
    c.spectating().stands_value = 3.0f;
    c.frame();
    c.frame();
    EXPECT_EQ(c.orbit().subject.kind, SubjectKind::StandsWalker);
    ASSERT_TRUE(c.orbit().focus);
    // The walker's own 0.5 plus the stands' 3.
    EXPECT_NEAR(c.orbit().focus->z, 3.5f, 1e-5f);

    c.spectating().watched = 7;
    c.frame();
    EXPECT_EQ(c.orbit().blend, Blend::FromStands);
    c.run_for(0.5f);
    // The unit's own height; with the lift still added it would be 4.
    EXPECT_NEAR(c.orbit().focus->z, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace vornhall::play
