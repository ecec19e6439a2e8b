/*
 * Checks how a death in the snapshots changes the spectating state and the greying of the world.
 * The fixture tests all take the same path: change a unit's health or the phase, push a snapshot,
 * run a frame, then read `Spectating` or `Mourning`. Without the frame the state would still be
 * the old one. The last two tests need no frames and call `mourning_at` and `living_teammates`
 * directly with their edge cases.
 */
#include "client/play/death/death.hpp"

#include <gtest/gtest.h>

#include "client/play/orbit/tests/camera_fixture.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

/// The local hero 1 with teammates 2 (A) and 3 (B), enemy 4, all alive in an open match.
class DeathTest : public ::testing::Test {
protected:
    DeathTest() {
        c.play_as(1, {3.0f, 4.0f}, {0.0f, 1.0f});
        // The prediction supplies the movement state that the ghost's walker starts from, here
        // facing north at a height of 0.5 m.
        c.predict(1, {3.0f, 4.0f}, {0.0f, 1.0f}, 0.5f);
        c.unit(1, 0, {3.0f, 4.0f});
        c.unit(2, 0, {5.0f, 0.0f});
        c.unit(3, 0, {-5.0f, 0.0f});
        c.unit(4, 1, {0.0f, 10.0f});
        c.phase(protocol::phase::Open{900});
        c.push();
        c.go(AppState::Match);
    }
    // Only pushes the snapshot; the death is taken in the next frame.
    void kill(std::uint16_t unit) {
        c.state(unit).health = 0;
        c.push();
    }
    void revive(std::uint16_t unit) {
        c.state(unit).health = 100;
        c.push();
    }

    CameraApp c;
};

TEST_F(DeathTest, HealthZeroWhileReadyingIsNoDeath) {
    c.phase(protocol::phase::Preparation{900});
    kill(1);
    // Two seconds are longer than the whole greying, so a death wrongly taken would show in both
    // resources.
    c.run_for(2.0f);
    EXPECT_EQ(c.spectating(), Spectating{});
    EXPECT_EQ(c.res<Mourning>(), Mourning{});
}

TEST_F(DeathTest, DeathIsTakenOnceAndTheGhostStartsAtTheShownBody) {
    kill(1);
    c.frame();
    ASSERT_TRUE(c.spectating().died_at);
    // Copied by value, so that the check after three more seconds and another snapshot of the dead
    // unit can tell whether the time was taken anew.
    const float died_at = *c.spectating().died_at;
    ASSERT_TRUE(c.spectating().walker);
    const LocalWalker& ghost = *c.spectating().walker;
    EXPECT_EQ(ghost.position, (sim::Vec2{3.0f, 4.0f}));
    EXPECT_EQ(ghost.previous, ghost.position);
    EXPECT_EQ(ghost.facing, (sim::Vec2{0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(ghost.height, 0.5f);
    EXPECT_FLOAT_EQ(ghost.previous_height, 0.5f);
    EXPECT_FLOAT_EQ(ghost.radius, 0.5f);
    // That is 8.75 m/s.
    EXPECT_FLOAT_EQ(ghost.speed, 1.25f * 7.0f);
    EXPECT_EQ(ghost.step_time, 0.0f);

    c.run_for(3.0f);
    c.push();
    c.frame();
    EXPECT_EQ(c.spectating().died_at, died_at);
}

TEST_F(DeathTest, WalkerWaitsForTheMovementState) {
    // With no movement state the death is still noted, but the walker has no place to start from
    // and must stay absent, however many frames pass.
    c.session().match.prediction.reset();
    kill(1);
    c.frame();
    EXPECT_TRUE(c.spectating().died_at);
    EXPECT_FALSE(c.spectating().walker);
    c.frame();
    EXPECT_FALSE(c.spectating().walker);

    // The place differs from the snapshot's (3, 4), so the check below shows that the walker
    // starts from the prediction.
    c.predict(1, {7.0f, 1.0f}, {1.0f, 0.0f});
    c.frame();
    ASSERT_TRUE(c.spectating().walker);
    EXPECT_EQ(c.spectating().walker->position, (sim::Vec2{7.0f, 1.0f}));
}

TEST_F(DeathTest, WatchPassesToTheFirstLivingTeammateThenEnds) {
    kill(1);
    c.frame();
    // A watched teammate who lives is kept, although unit 2 comes first in the order; only the
    // death of 3 passes the watch on.
    c.spectating().watched = 3;
    c.frame();
    EXPECT_EQ(c.spectating().watched, 3);

    kill(3);
    c.frame();
    EXPECT_EQ(c.spectating().watched, 2);
    kill(2);
    c.frame();
    EXPECT_EQ(c.spectating().watched, std::nullopt);
    EXPECT_TRUE(c.spectating().died_at);
}

TEST_F(DeathTest, WithoutTeammatesNoWatchOutlivesAFrame) {
    kill(2);
    kill(3);
    kill(1);
    c.frame();
    // Unit 4 is alive but an enemy, so the watch must be dropped instead of kept.
    c.spectating().watched = 4;
    c.frame();
    EXPECT_EQ(c.spectating().watched, std::nullopt);
}

TEST_F(DeathTest, TheStandsAreLeftAlone) {
    // All values differ from the defaults, and the whole state is compared afterwards: the hero's
    // death may neither start a ghost nor move the watch of a spectator in the stands.
    Spectating stands;
    stands.in_stands = true;
    stands.watched = 4;
    stands.stands_value = 2.5f;
    c.spectating() = stands;
    kill(1);
    c.run_for(0.5f);
    EXPECT_EQ(c.spectating(), stands);
}

TEST_F(DeathTest, TheWorldGreysOverItsTimeAndReturnsAtOnce) {
    kill(1);
    c.frame();
    // About half of the 1.2 s has passed, where the scale is near 0.6; the bounds are wide because
    // the exact time depends on the frames run.
    c.run_for(0.6f);
    const Mourning halfway = c.res<Mourning>();
    EXPECT_LT(halfway.saturation_scale, 0.9f);
    EXPECT_GT(halfway.saturation_scale, 0.3f);
    c.run_for(1.0f);
    EXPECT_FLOAT_EQ(c.res<Mourning>().saturation_scale, 0.2f);
    EXPECT_FLOAT_EQ(c.res<Mourning>().exposure_shift, -0.8f);

    // Reviving must give back the default values within one frame, with no fade in the other
    // direction.
    revive(1);
    c.frame();
    EXPECT_EQ(c.spectating(), Spectating{});
    EXPECT_EQ(c.res<Mourning>(), Mourning{});
}

TEST_F(DeathTest, LeavingTheWorldResetsTheDeathState) {
    kill(1);
    c.frame();
    c.spectating().watched = 2;
    c.run_for(1.5f);
    c.go(AppState::Lobby);
    EXPECT_EQ(c.spectating(), Spectating{});
}

TEST(Mourning, EasesOverItsTime) {
    struct Case {
        std::optional<float> died_at;
        double elapsed;
        Mourning expected;
    };
    // Halfway, at 0.6 of 1.2 s, the scale is 1 - 0.5 × 0.8 = 0.6 and the exposure shift is -0.4.
    // At 500 s both hold their end values.
    const Case cases[] = {
        {std::nullopt, 50.0, {1.0f, 0.0f}},
        {10.0f, 10.0, {1.0f, 0.0f}},
        {10.0f, 10.6, {0.6f, -0.4f}},
        {10.0f, 11.2, {0.2f, -0.8f}},
        {10.0f, 500.0, {0.2f, -0.8f}},
        // A clock read before the death counts as the death itself.
        {10.0f, 9.0, {1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Mourning got = mourning_at(c.died_at, c.elapsed);
        EXPECT_NEAR(got.saturation_scale, c.expected.saturation_scale, 1e-5f) << c.elapsed;
        EXPECT_NEAR(got.exposure_shift, c.expected.exposure_shift, 1e-5f) << c.elapsed;
    }
}

TEST(LivingTeammates, NeedSnapshotRosterAndOwnEntry) {
    CameraApp c;
    c.play_as(1);
    c.unit(1, 0, {0.0f, 0.0f});
    c.unit(2, 0, {1.0f, 0.0f});
    c.unit(5, 1, {1.0f, 0.0f});
    c.unit(3, 0, {2.0f, 0.0f});
    // Unit 4 is on the hero's team but has no health, and unit 5 is alive on the other team, so
    // the list holds just 2 and 3, without the hero.
    c.unit(4, 0, {3.0f, 0.0f}, {1, 0}, 0);
    EXPECT_TRUE(living_teammates(c.session()).empty()) << "no snapshot";
    c.push();
    EXPECT_EQ(living_teammates(c.session()), (std::vector<std::uint16_t>{2, 3}));

    // The hero's own roster entry tells which team counts; without it there are no teammates,
    // though the others are still listed.
    std::erase_if(c.session().match.roster->units,
                  [](const protocol::RosterEntry& e) { return e.unit == 1; });
    EXPECT_TRUE(living_teammates(c.session()).empty()) << "own entry missing";
    c.session().match.roster.reset();
    EXPECT_TRUE(living_teammates(c.session()).empty()) << "no roster";
}

}  // namespace
}  // namespace vornhall::play
