// Unit placement: where a unit stands, which way it turns, how it walks backwards, when it
// moves, the dip of a jump, its size from auras, the pop-in after a model swap, a spin, and
// what an unsynchronised clock leaves alone. Contact shadows follow the unit's height.

#include "client/play/scene/placement.hpp"

#include <chrono>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scene/contact_shadows.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "session/interpolate.hpp"
#include "session/receive.hpp"

namespace vornhall::play {
namespace {
namespace placement_test {

using namespace test;
using namespace std::chrono_literals;
using ecs::Entity;

constexpr float pi = std::numbers::pi_v<float>;

/// The angle about +Y by which `at` turns the model's forward axis (+x), counter-clockwise
/// seen from above in game axes.
float turned_by(const transform::Transform& at) {
    // Game y points along world −z, hence the sign below. A quarter turn takes +x to (0, 0, −1),
    // and atan2(1, 0) gives π/2.
    const glm::vec3 forward = at.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    return std::atan2(-forward.z, forward.x);
}

/// The render tick the placement samples at now.
double render_tick_of(SceneApp& s) {
    // Other units are drawn in the past by the interpolation delay, so that recorded positions
    // exist on both sides of the sampled tick. The result is fractional.
    return session::server_tick_now(s.live(), s.now()).second - s.live().interpolation_delay;
}

/// Runs frames until the render tick reaches `tick`.
void run_to(SceneApp& s, double tick) {
    // Relies on each frame moving the clock on. At 60 frames and 30 ticks a second it stops at
    // most about half a tick past `tick`.
    while (render_tick_of(s) < tick) {
        s.frame();
    }
}

// Tests share one order of set-up: add units, say where they stand, record their moves or predict
// the hero, sync, and only then enter the match. Unit 1 is the local hero, placed from prediction;
// the others are placed from recorded history.
class Placement : public ::testing::Test {
protected:
    double render_tick() { return render_tick_of(s); }
    void run_to(double tick) { placement_test::run_to(s, tick); }
    const ZizorUnit& unit(std::uint16_t id) { return s.get<ZizorUnit>(id); }
    const transform::Transform& placed(std::uint16_t id) {
        return s.get<transform::Transform>(id);
    }
    // Write access to the component, used to start a spin, mark a model swap or force a lift by
    // hand.
    ZizorUnit& edit(std::uint16_t id) {
        return *s.world().get_mut<ZizorUnit>(s.entity(id));
    }

    SceneApp s;
};

TEST_F(Placement, TheFirstFramePlacesAndTurnsAtOnce) {
    s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
    s.stand(2, {2.0f, 3.0f}, 0.0f, {0.0f, 1.0f});
    s.record_moves(990, 1010, {});
    s.sync();
    s.go(AppState::Match);
    // Game position (x, y) becomes world (x, height, −y).
    EXPECT_EQ(placed(2).translation, glm::vec3(2.0f, 0.0f, -3.0f));
    ASSERT_TRUE(unit(2).yaw.has_value());
    EXPECT_NEAR(*unit(2).yaw, pi / 2.0f, 1e-6f);
    EXPECT_NEAR(turned_by(placed(2)), pi / 2.0f, 1e-5f);
    // Appearing at the first position must not count as movement, so speed stays zero although the
    // transform has left the origin.
    EXPECT_EQ(unit(2).speed, 0.0f);
    EXPECT_EQ(unit(2).last_position_at, s.now());
    EXPECT_EQ(placed(2).scale, glm::vec3(1.0f));
}

TEST(PlacementTurns, FacingFollowsWalkingButNotDashesAndBackpedalsAgainstIt) {
    struct Row {
        const char* what;
        glm::vec2 facing;
        glm::vec2 velocity;
        float yaw;
        bool backpedal;
    };
    // Yaw follows the velocity except in two cases. At 12 m/s the unit is dashing and keeps its
    // facing. Moving against the facing, as (−4, 0) does with facing (1, 0), gives yaw 0 instead
    // of π and sets `backpedal`. A right angle between the two is still ordinary walking.
    for (const Row& row :
         {Row{"a dash at 12 m/s keeps the facing", {0, 1}, {12, 0}, pi / 2, false},
          Row{"walking faces the way", {0, 1}, {4, 0}, 0.0f, false},
          Row{"walking backwards faces along the facing", {1, 0}, {-4, 0}, 0.0f, true},
          Row{"walking sideways faces the way", {1, 0}, {0, 4}, pi / 2, false}}) {
        SCOPED_TRACE(row.what);
        SceneApp s;
        s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
        s.stand(2, {0.0f, 0.0f}, 0.0f, row.facing);
        // The recording goes on past tick 1030, where the row is read, so the velocity is measured
        // between recorded ticks and the eased yaw has settled.
        s.record_moves(985, 1045, {{2, row.velocity}});
        s.sync();
        s.go(AppState::Match);
        run_to(s, 1030.0);
        const ZizorUnit& walker = s.get<ZizorUnit>(2);
        EXPECT_NEAR(glm::length(walker.velocity), glm::length(row.velocity), 0.01f);
        EXPECT_NEAR(*walker.yaw, row.yaw, 1e-3f);
        EXPECT_EQ(walker.backpedal, row.backpedal);
        EXPECT_TRUE(walker.moving);
    }
}

TEST_F(Placement, MovingStartsAboveTheUpperMarkAndStopsAtTheLowerOne) {
    s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
    s.stand(2, {0.0f, 0.0f});
    s.record_moves(990, 1000, {{2, {0.5f, 0.0f}}});
    s.sync();
    s.go(AppState::Match);
    // 0.5 m/s, then 0.7, then 0.4, then 0.3, each for a second.
    struct Check {
        float speed;
        bool moving;
    };
    std::uint64_t next = 1001;
    // The order matters, since each row starts from the state the last one left. 0.5 does not
    // start a standing unit, yet 0.4 keeps a moving one going; with a single mark, a speed
    // hovering around it would flicker between the two.
    for (const Check& check : {Check{0.5f, false}, Check{0.7f, true}, Check{0.4f, true},
                               Check{0.3f, false}}) {
        SCOPED_TRACE(check.speed);
        s.record_moves(next, next + 29, {{2, {check.speed, 0.0f}}});
        next += 30;
        // The first stretch covers ticks 1001 to 1030 and is read from 1028, so the sample stays
        // inside the recorded moves and the speed has had most of a second to settle.
        run_to(static_cast<double>(next) - 3.0);
        EXPECT_NEAR(unit(2).speed, check.speed, 0.01f);
        EXPECT_EQ(unit(2).moving, check.moving);
    }
}

TEST_F(Placement, AJumpDipsOnTakeOffAndOnLanding) {
    s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
    // `record_moves` stores the unit as it was last stood, so the three pairs make a step up to
    // 0.5 m at tick 1011 and back to the floor at tick 1031.
    s.stand(2, {0.0f, 0.0f}, 0.0f);
    s.record_moves(990, 1010, {});
    s.stand(2, {0.0f, 0.0f}, 0.5f);
    s.record_moves(1011, 1030, {});
    s.stand(2, {0.0f, 0.0f}, 0.0f);
    s.record_moves(1031, 1050, {});
    s.sync();
    s.go(AppState::Match);
    int dips = 0;
    bool was_dipping = false;
    float deepest = 0.0f;
    int dipping_frames = 0;
    while (render_tick() < 1048.0) {
        s.frame();
        // Samples the history at the same tick the frame has just used; taking that height away
        // from the placed one leaves only the dip.
        const std::optional<session::UnitSample> at =
            session::sample_unit_at_tick(s.live().match.unit_history, 2, render_tick());
        ASSERT_TRUE(at.has_value());
        const float dip = placed(2).translation.y - at->height;
        deepest = std::min(deepest, dip);
        const bool dipping = unit(2).bob > 0.0f;
        // Counts the starts of dips, not the frames spent in them.
        dips += dipping && !was_dipping ? 1 : 0;
        dipping_frames += dipping ? 1 : 0;
        was_dipping = dipping;
        // `lift` is the sampled height without the dip, held at zero or above.
        EXPECT_EQ(unit(2).lift, std::max(at->height, 0.0f));
    }
    EXPECT_EQ(dips, 2);
    // A frame may step over the exact bottom, so the depth is checked as a range: no deeper than
    // 0.07 m, but past 0.065 m.
    EXPECT_GE(deepest, -0.07f - 1e-6f);
    EXPECT_LT(deepest, -0.065f);
    // Each dip lasts 0.18 s: 10 frames at 60 a second, the last of which ends it.
    EXPECT_EQ(dipping_frames, 2 * 10);
    EXPECT_FALSE(unit(2).airborne);
}

TEST_F(Placement, AurasSizeTheUnitSmoothly) {
    s.hero(1, 0, scene_classes::warrior)
        .hero(2, 1, scene_classes::mage)
        .hero(3, 1, scene_classes::mage);
    s.stand(2, {0.0f, 0.0f}).stand(3, {3.0f, 0.0f});
    // Unit 3 wears an aura the content does not hold beside `grow`, so its size shows `grow`
    // alone, 1.2.
    s.wear(2, {auras::grow, auras::shrink, auras::plain}).wear(3, {auras::grow, 500});
    s.record_moves(990, 1050, {});
    s.sync();
    s.go(AppState::Match);
    s.frame(std::chrono::nanoseconds(16'666'667));
    // Each frame closes a share of the gap equal to six times the frame's length, here 0.1, so the
    // scale goes from 1.0 to 0.96 on its way to 0.6. The cap at 1 keeps a long frame from
    // overshooting.
    const float k = std::min((1.0f / 60.0f) * 6.0f, 1.0f);
    EXPECT_NEAR(unit(2).aura_scale, 1.0f + (0.6f - 1.0f) * k, 1e-4f);
    EXPECT_FLOAT_EQ(placed(2).scale.x, unit(2).aura_scale);
    // Two seconds of frames leave 0.9^120 of the gap, far below the tolerance.
    for (int i = 0; i < 120; ++i) {
        s.frame();
    }
    EXPECT_NEAR(unit(2).aura_scale, 0.6f, 1e-4f);
    // An aura the content does not hold sizes nothing.
    EXPECT_NEAR(unit(3).aura_scale, 1.2f, 1e-4f);
}

TEST_F(Placement, TurningTakesTheShortWayAndSpinsEaseOut) {
    s.hero(1, 0, scene_classes::warrior);
    s.predict({0.0f, 0.0f}, 0.0f, {std::cos(3.1f), std::sin(3.1f)});
    s.sync();
    s.go(AppState::Match);
    EXPECT_NEAR(*unit(1).yaw, 3.1f, 1e-5f);

    // 3.1 and −3.1 lie on either side of π, only 0.083 rad apart the short way but 6.2 rad apart
    // through zero.
    s.predict({0.0f, 0.0f}, 0.0f, {std::cos(-3.1f), std::sin(-3.1f)});
    s.frame();
    // The turn eases with a time constant of 0.045 s, so one frame covers about 31 % of the gap:
    // 3.1 + 0.083 · 0.31 is about 3.126.
    const float step = 1.0f - std::exp(-(1.0f / 60.0f) / 0.045f);
    const float expected = wrap_angle(3.1f + wrap_angle(-3.1f - 3.1f) * step);
    EXPECT_NEAR(*unit(1).yaw, expected, 1e-4f);
    EXPECT_GT(*unit(1).yaw, 3.1f) << "turned through π, not through zero";
    for (int i = 0; i < 30; ++i) {
        s.frame();
    }
    EXPECT_NEAR(*unit(1).yaw, -3.1f, 1e-3f);

    // A spin of 0.5 s: a whole turn, fast at first, still at the end.
    const float yaw = *unit(1).yaw;
    // The spin is added on top of the yaw in the transform, at 2π · (1 − (1 − t)²) with t the
    // elapsed part of its length. At 100 ms t is 0.2, which gives 0.36 of a turn.
    edit(1).spin_at = s.now();
    edit(1).spin_length = 0.5f;
    struct Check {
        std::chrono::milliseconds at;
        float spin;
    };
    std::chrono::milliseconds elapsed{0};
    for (const Check& check : {Check{100ms, 2 * pi * (1 - 0.8f * 0.8f)},
                               Check{250ms, 2 * pi * (1 - 0.5f * 0.5f)},
                               Check{400ms, 2 * pi * (1 - 0.2f * 0.2f)}}) {
        // The checks hold times since the start of the spin, so the frame advances by the
        // difference only: 100, 150 and 150 ms.
        s.frame(check.at - elapsed);
        elapsed = check.at;
        // Both sides are wrapped because an angle read from a transform loses whole turns: three
        // quarters of a turn reads as −π/2.
        EXPECT_NEAR(wrap_angle(turned_by(placed(1)) - yaw), wrap_angle(check.spin), 1e-3f)
            << check.at.count();
    }
    // This reaches the full 0.5 s, where the spin clears itself and the unit is back at its yaw.
    s.frame(100ms);
    EXPECT_FALSE(unit(1).spin_at.has_value());
    EXPECT_NEAR(wrap_angle(turned_by(placed(1)) - yaw), 0.0f, 1e-4f);
}

TEST_F(Placement, AModelSwapPopsInOnceTheOutgoingModelIsGone) {
    s.hero(1, 0, scene_classes::warrior);
    s.predict({1.0f, 1.0f});
    s.sync();
    s.go(AppState::Match);
    // A bare entity is enough to stand for the old model; while `Outgoing` is on the unit, the
    // pop-in waits and the scale stays at 1.
    const Entity old = s.world().spawn();
    s.world().insert(s.entity(1), Outgoing{old});
    edit(1).swap_pending = true;
    s.frame();
    EXPECT_TRUE(unit(1).swap_pending);
    EXPECT_EQ(placed(1).scale, glm::vec3(1.0f));

    s.world().remove<Outgoing>(s.entity(1));
    s.frame();
    EXPECT_FALSE(unit(1).swap_pending);
    EXPECT_EQ(unit(1).appear_at, s.now());
    // The pop-in runs from 0.8 to 1 over 0.25 s along 1 − (1 − t)³. Halfway, at 125 ms, that is
    // 0.8 + 0.2 · 0.875 = 0.975.
    EXPECT_FLOAT_EQ(placed(1).scale.x, 0.8f);
    s.frame(125ms);
    EXPECT_NEAR(placed(1).scale.x, 0.8f + 0.2f * (1.0f - 0.5f * 0.5f * 0.5f), 1e-5f);
    s.frame(125ms);
    EXPECT_FLOAT_EQ(placed(1).scale.x, 1.0f);
    EXPECT_FALSE(unit(1).appear_at.has_value());
}

TEST_F(Placement, AnUnsynchronisedClockPlacesOnlyTheLocalHero) {
    s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
    s.stand(2, {4.0f, 4.0f});
    s.record_moves(990, 1050, {});
    s.predict({1.0f, 2.0f}, 0.0f, {0.0f, -1.0f});
    // Cleared before the match is entered, so even the first frame has no server tick to sample
    // history at. The local hero needs none, as it is placed from prediction.
    s.current().clock.clock_synced = false;
    s.sync();
    s.go(AppState::Match);
    EXPECT_EQ(placed(1).translation, glm::vec3(1.0f, 0.0f, -2.0f));
    EXPECT_NEAR(*unit(1).yaw, -pi / 2.0f, 1e-6f);
    EXPECT_EQ(placed(2).translation, glm::vec3(0.0f));
    EXPECT_FALSE(unit(2).last_position_at.has_value());

    // Without a session nothing moves.
    s.live().clock.clock_synced = true;
    // A copy, not a reference, or the comparison below would set the component against itself.
    const ZizorUnit kept = unit(1);
    s.net().session.reset();
    s.frame();
    EXPECT_EQ(unit(1), kept);
    EXPECT_EQ(placed(2).translation, glm::vec3(0.0f));
}

TEST_F(Placement, ShadowsStayOnTheFloorAndShrinkWithHeight) {
    s.hero(1, 0, scene_classes::warrior).pet(2, 1, pets::bat);
    s.stand(2, {0.0f, 0.0f});
    s.record_moves(990, 1050, {});
    s.predict({0.0f, 0.0f});
    s.sync();
    s.go(AppState::Match);
    // The disc is a child entity of its unit, so it is found by its parent. The null entity comes
    // back when the unit has no disc.
    const auto disc_of = [&](std::uint16_t id) {
        for (auto [e, parent, shadow] :
             s.world().query<Entity, const ecs::Parent&, const ContactShadowOf&>()) {
            if (parent.entity == s.entity(id)) {
                return e;
            }
        }
        return Entity::null();
    };
    struct Row {
        float height;
        float size;
    };
    const float base = 2.6f * 0.5f;
    // The size falls in a straight line from full on the floor to half at 1.1 m and then stays
    // there, so 2.0 m gives the same disc as 1.1 m. At 0.55 m the scale is 1.3 · 0.75 = 0.975.
    for (const Row& row : {Row{0.0f, 1.0f}, Row{0.55f, 0.75f}, Row{1.1f, 0.5f}, Row{2.0f, 0.5f}}) {
        SCOPED_TRACE(row.height);
        s.predict({0.0f, 0.0f}, row.height);
        s.frame();
        const transform::Transform& disc = *s.world().get<transform::Transform>(disc_of(1));
        // The disc's position is relative to its unit, so taking the height away cancels the lift:
        // at 1.1 m, −1.07 leaves it 0.03 m above the floor.
        EXPECT_NEAR(disc.translation.y, 0.03f - row.height, 1e-6f);
        EXPECT_NEAR(disc.scale.x, base * row.size, 1e-6f);
        EXPECT_EQ(unit(1).lift, row.height);
    }
    // A lift below the floor (which placement never gives) sizes the disc as on the floor but
    // still moves it up by as much.
    edit(1).lift = -0.5f;
    // Without a session, placement leaves units alone, so the forced lift survives the frame while
    // the discs still follow it.
    s.net().session.reset();
    s.frame();
    const transform::Transform& sunk = *s.world().get<transform::Transform>(disc_of(1));
    EXPECT_NEAR(sunk.translation.y, 0.53f, 1e-6f);
    EXPECT_NEAR(sunk.scale.x, base, 1e-6f);
    // The bat flies 3.5 m up: its disc lies on the floor at half size.
    EXPECT_FLOAT_EQ(unit(2).lift, 3.5f);
    EXPECT_FLOAT_EQ(placed(2).translation.y, 3.5f);
    const transform::Transform& bat_disc = *s.world().get<transform::Transform>(disc_of(2));
    EXPECT_FLOAT_EQ(bat_disc.translation.y, 0.03f - 3.5f);
    EXPECT_FLOAT_EQ(bat_disc.scale.x, 2.6f * 0.4f * 0.5f);
}

}  // namespace placement_test
}  // namespace
}  // namespace vornhall::play
