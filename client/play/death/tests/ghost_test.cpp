// The ghost: when it is spawned and replaced, how it fades in and hovers, which way it faces
// while walking, and the rate of its walk. The death state runs for real over the camera
// fixture's built-in pack (hero 1 of class 0 on team 0); the test moves the ghost's walker
// itself, as the ghost walk would.

#include "client/play/death/ghost.hpp"

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/assets.hpp"

#include "client/play/death/death.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/wc3/model/records.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {
namespace ghost_test {

using namespace ecs;
using test::CameraApp;

constexpr float ghost_pi = std::numbers::pi_v<float>;

// Runs the ghost plugin on top of the real death state. The tests first call `die`, let 1.5 s pass
// until the ghost appears, and then move the walker frame by frame.
class GhostTest : public ::testing::Test {
protected:
    GhostTest() {
        c.play_as(1, {3.0f, 4.0f}, {1.0f, 0.0f});
        c.predict(1, {3.0f, 4.0f}, {1.0f, 0.0f}, 0.5f);
        c.unit(1, 0, {3.0f, 4.0f}, {1.0f, 0.0f}, 100, 0.5f);
        c.unit(2, 1, {0.0f, 10.0f});
        c.phase(protocol::phase::Open{900});
        c.push();
        c.go(AppState::Match);
    }
    // The frame of no length stamps the death at the current clock, so later frame times count
    // from it. A failed assertion here leaves only this helper, not the test that called it.
    void die() {
        c.state(1).health = 0;
        c.push();
        c.frame(0);
        ASSERT_TRUE(c.spectating().walker);
    }
    std::vector<Entity> ghosts() {
        std::vector<Entity> found;
        for (auto [e, ghost] : c.world().query<Entity, const GhostModel&>()) {
            found.push_back(e);
        }
        return found;
    }
    // Gives null for several ghosts as well as for none, so a check against null also catches a
    // duplicate.
    Entity ghost() {
        const std::vector<Entity> found = ghosts();
        return found.size() == 1 ? found.front() : Entity::null();
    }
    // Needs exactly one ghost that carries `T`, because the result is dereferenced without a
    // check; tests make sure of the ghost beforehand.
    template <class T>
    const T& on_ghost() {
        return *c.world().get<T>(ghost());
    }
    /// Moves the walker by `velocity` (m/s) over a frame of `ms`, facing `facing`.
    void walk(glm::vec2 velocity, int ms = 100, glm::vec2 facing = {1.0f, 0.0f}) {
        LocalWalker& walker = *c.spectating().walker;
        // The old position must be kept before the move, as the ghost's motion shows in the
        // difference of the two. At 3 m/s a frame of 100 ms moves the walker 0.3 m.
        walker.previous = walker.position;
        walker.position = walker.position + sim::Vec2{velocity.x, velocity.y} * (ms / 1000.0f);
        walker.facing = sim::Vec2{facing.x, facing.y};
        c.frame(ms);
    }
    /// The ghost's facing, radians, from its rotation about the vertical axis.
    float yaw() {
        // The model looks along +x when unrotated. North on the ground is -z in the scene, hence
        // the minus sign: east gives 0 and north gives π/2.
        const glm::vec3 ahead = on_ghost<transform::Transform>().rotation * glm::vec3(1, 0, 0);
        return std::atan2(-ahead.z, ahead.x);
    }

    // The model store is added by hand for the plugin to look models up in; it stays empty except
    // in the test that adds a model.
    CameraApp c{[](App& app) {
        app.init_resource<asset::Assets<wc3::ModelAsset>>().add_plugins(GhostPlugin{});
    }};
};

TEST_F(GhostTest, ItAppearsAtOnePointFiveSecondsAndFadesInWhileRising) {
    die();
    c.frame(1490);
    EXPECT_TRUE(ghosts().empty()) << "no ghost at 1.49 s";
    // NOTE: 1 ms past 1.5 s, as the death time is kept in single precision.
    c.frame(11);
    ASSERT_NE(ghost(), Entity::null());
    // The fade counts from the ghost's appearance and not from the death, so its first frame is
    // fully transparent and not yet raised.
    EXPECT_EQ(on_ghost<wc3::Opacity>().value, 0.0f);
    EXPECT_FLOAT_EQ(on_ghost<transform::Transform>().translation.y, 0.5f) << "the walker's height";
    EXPECT_FLOAT_EQ(on_ghost<transform::Transform>().translation.x, 3.0f);
    EXPECT_FLOAT_EQ(on_ghost<transform::Transform>().translation.z, -4.0f);

    const content::ClassEntry* hero = content::find_class(*c.res<Content>().pack, 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(on_ghost<wc3::Wc3Model>().path, hero->model);
    EXPECT_EQ(on_ghost<Name>().value, "ghost");
    EXPECT_EQ(on_ghost<wc3::Tint>().color, glm::vec3(1.3f, 1.9f, 2.6f));
    EXPECT_EQ(on_ghost<wc3::TeamColor>().color, render::srgb_color(0.0f, 0.259f, 1.0f, 1.0f))
        << "team 0's blue";
    EXPECT_TRUE(c.world().has<wc3::Silent>(ghost()));

    // Half of the 1.2 s fade gives half of the final opacity of 0.5.
    c.frame(600);
    EXPECT_NEAR(on_ghost<wc3::Opacity>().value, 0.25f, 1e-4f);
    c.frame(600);
    EXPECT_NEAR(on_ghost<wc3::Opacity>().value, 0.5f, 1e-5f);
    // The bob has run for 1.2 s as well: 0.08 × sin(1.2π) is about -0.047, so the expected height
    // is about 0.803 m.
    EXPECT_NEAR(on_ghost<transform::Transform>().translation.y,
                0.5f + 0.35f + 0.08f * std::sin(ghost_pi * 1.2f), 1e-4f)
        << "0.35 m up plus the bob";
    c.frame(2000);
    EXPECT_NEAR(on_ghost<wc3::Opacity>().value, 0.5f, 1e-6f);
}

// Backing away starts and ends at different cosines between motion and facing, so a direction near
// one limit cannot make the ghost flip from frame to frame.
TEST_F(GhostTest, BackingAwayTurnsItsBackWithHysteresis) {
    die();
    c.frame(1510);
    ASSERT_NE(ghost(), Entity::null());
    // Turns an angle counted from east into a velocity of 3 m/s, well under the speed at which the
    // walker's facing takes over.
    const auto at = [](float degrees) {
        const float r = degrees * ghost_pi / 180.0f;
        return glm::vec2(std::cos(r), std::sin(r)) * 3.0f;
    };
    struct Step {
        std::string what;
        float degrees;
        bool backwards;
    };
    // NOTE: facing east; cos 107.5° ≈ −0.3, cos 101.5° ≈ −0.2, cos 95.7° ≈ −0.1.
    const std::vector<Step> steps = {
        {"a cosine of -0.3 does not start it", 107.5f, false},
        {"straight back starts it", 180.0f, true},
        {"a cosine of -0.3 keeps it", 107.5f, true},
        {"a cosine of -0.1 ends it", 95.7f, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        walk(at(s.degrees));
        walk(at(s.degrees));
        EXPECT_EQ(on_ghost<GhostModel>().backwards, s.backwards);
    }
    walk(at(180.0f));
    walk(at(180.0f));
    // One more second of walking lets the turn finish before the angle is compared.
    for (int i = 0; i < 10; ++i) {
        walk(at(180.0f));
    }
    // The motion is west while the ghost looks east, so its back leads.
    EXPECT_NEAR(std::abs(yaw()), 0.0f, 1e-3f) << "faces away from its motion, east";
    // North is at a right angle to the facing, a cosine of 0, which ends the backing; the ghost
    // then turns to its motion.
    walk(at(90.0f));
    walk(at(90.0f));
    for (int i = 0; i < 10; ++i) {
        walk(at(90.0f));
    }
    EXPECT_NEAR(yaw(), ghost_pi / 2.0f, 1e-3f) << "faces its motion north";
}

TEST_F(GhostTest, AboveTenMetresASecondItFacesTheWalkersFacing) {
    die();
    c.frame(1510);
    for (int i = 0; i < 12; ++i) {
        // Motion west and facing north are at a right angle, so backing plays no part. A slow
        // ghost would turn west, to π; only the rule for high speeds gives π/2.
        walk({-12.0f, 0.0f}, 100, {0.0f, 1.0f});
    }
    EXPECT_FALSE(on_ghost<GhostModel>().backwards);
    EXPECT_NEAR(yaw(), ghost_pi / 2.0f, 1e-3f);
}

TEST(GhostWalkRate, FollowsTheSpeedWithinItsClamps) {
    struct Case {
        float speed;
        float stride;
        bool backwards;
        float rate;
    };
    // The rate is 64 × speed / stride, held between 0.3 and 2.5, and negative when backing. So 0.1
    // m/s over 64 gives 0.1 and is raised to 0.3, while 4 m/s gives 4 and is cut to 2.5. A stride
    // of zero or less has no usable rate and gives 1, even when backing.
    const std::vector<Case> cases = {
        {1.0f, 64.0f, false, 1.0f},   {2.0f, 64.0f, true, -2.0f},
        {0.1f, 64.0f, false, 0.3f},   {4.0f, 64.0f, false, 2.5f},
        {4.0f, 64.0f, true, -2.5f},   {3.0f, 0.0f, false, 1.0f},
        {3.0f, -5.0f, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s over " << c.stride);
        EXPECT_FLOAT_EQ(ghost_walk_rate(c.speed, c.stride, c.backwards), c.rate);
    }
}

TEST_F(GhostTest, AModelPlaysItsWalkBackwardsWhileBackingAway) {
    wc3::ModelAsset model;
    wc3::Sequence stand;
    stand.name = "Stand";
    stand.end = 1000;
    wc3::Sequence walk_sequence;
    walk_sequence.name = "Walk";
    walk_sequence.end = 1000;
    walk_sequence.move_speed = 96.0f;
    // The order fixes the indices checked below: 0 is the stand and 1 the walk.
    model.sequences = {stand, walk_sequence};
    const asset::Handle<wc3::ModelAsset> handle =
        c.res<asset::Assets<wc3::ModelAsset>>().add(std::move(model));
    die();
    c.frame(1510);
    wc3::ModelInstance instance;
    instance.model = handle;
    // The instance is attached by hand in place of a loaded model, which is why the ghost must
    // already exist.
    c.world().insert(ghost(), std::move(instance));
    c.frame();
    EXPECT_EQ(on_ghost<GhostModel>().playing, 0u) << "stands while still";
    EXPECT_FLOAT_EQ(on_ghost<wc3::Wc3Animation>().rate, 1.0f);
    for (int i = 0; i < 3; ++i) {
        // The walker faces east by default, so this motion west is straight backwards.
        walk({-3.0f, 0.0f});
    }
    EXPECT_EQ(on_ghost<GhostModel>().playing, 1u);
    EXPECT_EQ(on_ghost<wc3::Wc3Animation>().sequence, 1u);
    // The stride grows with the model's scale. At a scale of 1 it would be 96, and 64 × 3 / 96
    // gives a rate of -2.
    const float stride = 96.0f * on_ghost<wc3::Wc3Model>().scale;
    EXPECT_NEAR(on_ghost<wc3::Wc3Animation>().rate, -std::clamp(64.0f * 3.0f / stride, 0.3f, 2.5f),
                1e-3f);
}

TEST_F(GhostTest, AChangedClassReplacesTheGhostWhichFadesInAgain) {
    die();
    // Three seconds cover the wait of 1.5 s and the fade of 1.2 s, so the first ghost is at its
    // full 0.5 before it is replaced.
    c.run_for(3.0f);
    const Entity first = ghost();
    ASSERT_NE(first, Entity::null());
    ASSERT_NEAR(on_ghost<wc3::Opacity>().value, 0.5f, 1e-5f);
    // Index 0 is the hero's own entry. The old ghost must go and the new one appear within the
    // same frame, starting its fade from zero without a second wait.
    c.session().match.roster->units[0].class_id = 1;
    c.frame();
    EXPECT_FALSE(c.world().is_alive(first));
    ASSERT_NE(ghost(), Entity::null());
    EXPECT_EQ(on_ghost<GhostModel>().class_id, 1);
    EXPECT_EQ(on_ghost<wc3::Opacity>().value, 0.0f);
}

TEST_F(GhostTest, AClassThePackLacksShowsNoGhostAndIsToldOnce) {
    LogCapture log;
    // The class is changed before the death, so no ghost of a known class is ever spawned. The
    // many frames of three seconds must log the missing class once, not once a frame.
    c.session().match.roster->units[0].class_id = 200;
    die();
    c.run_for(3.0f);
    EXPECT_TRUE(ghosts().empty());
    EXPECT_EQ(log.count("class 200 is not in the content pack"), 1) << log.text();
}

TEST_F(GhostTest, LivingAgainRemovesTheGhost) {
    die();
    c.frame(1510);
    ASSERT_NE(ghost(), Entity::null());
    // Health in a newer snapshot ends the death state, and the ghost must be gone after a single
    // frame, with no fade out.
    c.state(1).health = 100;
    c.push();
    c.frame();
    EXPECT_TRUE(ghosts().empty());
}

}  // namespace ghost_test
}  // namespace
}  // namespace vornhall::play
