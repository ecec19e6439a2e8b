// The orbit camera and the death state in a whole scripted arena match, through the headless
// client over the socket-free outlet: the opening fly-over when the loading curtain lifts, and
// the local hero's death greying the world and taking the camera to a watched teammate.

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/app/time.hpp"

#include "client/online/tests/net_fixture.hpp"
#include "client/play/death/death.hpp"
#include "client/play/net_content.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/shared/world_camera.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/wc3/sound/sound.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/local_link.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace scripted_camera_test {

using namespace std::chrono_literals;

/// Ticks the stock arena prepares before the gates open.
constexpr std::uint64_t preparation = 150;
/// The tick, counted from the welcome, at which the player's hero dies.
constexpr std::uint64_t death_tick = preparation + 40;

class ScriptedCamera : public ::testing::Test {
protected:
    ScriptedCamera()
        : server_(*scripted::arena_scenario(scripted::builtin_pack(), {.preparation = preparation})
                       .die(death_tick, 1, 3)
                       .build()),
          app_(online::test::test_account(), online::test::NetApp::default_options(), false,
               [this](ecs::App& made) {
                   made.insert_resource(net_content(*scripted::builtin_pack()));
                   made.insert_resource(wc3::LoadingFade{});
                   clock_ = &ecs::use_manual_clock(made);
               }) {
        app_.net().connector = server_.connector();
        app_.go(AppState::Lobby);
    }
    void step() {
        app_.advance(16'666'667ns);
        clock_->advance(16'666'667ns);
        server_.step(app_.now());
        app_.frame();
    }
    /// Steps until `done` holds, bounded in real time (the connection is made off the main
    /// thread).
    template <class Done>
    bool step_until(Done done) {
        const auto until = std::chrono::steady_clock::now() + 60s;
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < until) {
            step();
            if (++frames > 600) {
                std::this_thread::sleep_for(1ms);
            }
        }
        return done();
    }
    ecs::World& world() { return app_.app().world(); }
    const Orbit& orbit() { return world().resource<Orbit>(); }
    glm::vec3 camera() {
        for (auto [marker, at] : world().query<const WorldCamera&, const transform::Transform&>()) {
            return at.translation;
        }
        return glm::vec3(0.0f);
    }

    scripted::LocalServer server_;
    ecs::ManualClock* clock_ = nullptr;
    online::test::NetApp app_;
};

TEST_F(ScriptedCamera, FliesOverWhenTheCurtainLiftsAndHandsOverWithoutAJump) {
    // NOTE: the loading curtain shows from the world's entry until the world is in.
    ASSERT_TRUE(step_until([&] { return app_.state() == AppState::Match; }));
    ASSERT_TRUE(world().resource<wc3::LoadingFade>().fading_out) << "the curtain is up";
    ASSERT_TRUE(step_until([&] { return orbit().fly_over.stage != FlyOver::Stage::Undecided; }));
    EXPECT_EQ(orbit().fly_over.stage, FlyOver::Stage::Waiting);
    for (int i = 0; i < 20; ++i) {
        step();
    }
    // The headless world has no scenery to wait for; the curtain is taken away at once.
    std::vector<ecs::Entity> curtains;
    for (auto [entity, curtain] : world().query<ecs::Entity, const warm_up::Curtain&>()) {
        curtains.push_back(entity);
    }
    ASSERT_EQ(curtains.size(), 1u);
    world().despawn(curtains[0]);
    step();
    ASSERT_EQ(orbit().fly_over.stage, FlyOver::Stage::Flying);

    glm::vec3 last = camera();
    float largest_step = 0.0f;
    int frames = 0;
    while (orbit().fly_over.stage == FlyOver::Stage::Flying && frames < 300) {
        step();
        ++frames;
        largest_step = std::max(largest_step, glm::length(camera() - last));
        last = camera();
    }
    EXPECT_EQ(orbit().fly_over.stage, FlyOver::Stage::Done);
    EXPECT_NEAR(frames, 120, 2) << "two seconds of frames";
    // A sweep of tens of metres over 120 frames moves well under 2 m a frame, the hand-over
    // frame included.
    EXPECT_LT(largest_step, 2.0f);
    ASSERT_TRUE(orbit().focus);
    const glm::vec3 focus = *orbit().focus;
    step();
    EXPECT_LT(glm::length(camera() - last), 0.2f) << "the normal pose goes on from there";
    EXPECT_TRUE(orbit().focus && glm::length(*orbit().focus - focus) < 0.5f);
}

TEST_F(ScriptedCamera, TheHerosDeathGreysTheWorldAndTheCameraGoesToTheWatchedTeammate) {
    ASSERT_TRUE(step_until([&] { return app_.state() == AppState::Match; }));
    ASSERT_TRUE(step_until([&] { return world().resource<Spectating>().died_at.has_value(); }));
    EXPECT_NEAR(world().resource<Mourning>().saturation_scale, 1.0f, 1e-4f)
        << "greying starts at the death";
    ASSERT_TRUE(step_until([&] { return world().resource<Spectating>().walker.has_value(); }));
    for (int i = 0; i < 80; ++i) {
        step();
    }
    EXPECT_NEAR(world().resource<Mourning>().saturation_scale, 0.2f, 1e-4f);
    EXPECT_NEAR(world().resource<Mourning>().exposure_shift, -0.8f, 1e-4f);
    EXPECT_EQ(orbit().subject.kind, SubjectKind::GhostWalker);

    // A click on the teammate's party frame picks it.
    world().resource<Spectating>().watched = 2;
    for (int i = 0; i < 40; ++i) {
        step();
    }
    EXPECT_EQ(orbit().subject, (Subject{SubjectKind::Unit, 2}));
    const session::GameSession& live = *app_.net().session;
    const auto teammate = session::unit_position_at_render(live, 2, app_.now());
    ASSERT_TRUE(teammate && orbit().focus);
    EXPECT_NEAR(orbit().focus->x, teammate->x, 0.3f);
    EXPECT_NEAR(orbit().focus->y, teammate->y, 0.3f);
}

}  // namespace scripted_camera_test
}  // namespace
}  // namespace vornhall::play
