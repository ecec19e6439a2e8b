// A steady scene costs no writes: twelve units standing still, interpolated from the history
// as a running match has it, one of them in the target's ring, change no component and no
// resource from frame to frame while time goes on.

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scene/target_circle.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "session/receive.hpp"

namespace vornhall::play {
namespace {
namespace steady_test {

using namespace test;

TEST(SteadyScene, TwelveStandingUnitsAndATargetRingWriteNothing) {
    SceneApp s;
    for (std::uint16_t unit = 1; unit <= 12; ++unit) {
        s.hero(unit, unit % 2, unit % 3 == 0 ? scene_classes::mage : scene_classes::warrior);
        if (unit != SceneApp::local) {
            s.stand(unit, {1.37f * unit - 7.0f, 0.61f * unit}, unit == 5 ? 1.25f : 0.0f,
                    {0.6f, -0.8f});
        }
    }
    s.wear(4, {auras::grow});
    s.predict({0.3f, -2.2f}, 0.0f, {0.0f, 1.0f});
    s.record_moves(990, 1005, {});
    s.sync();
    // NOTE: the server goes on sending the same places, a tick ahead of the clock.
    std::uint64_t next = 1006;
    const auto keep_up = [&] {
        const double now = session::server_tick_now(s.live(), s.now()).second;
        while (static_cast<double>(next) <= now + 1.0) {
            s.record(next++);
        }
    };
    s.world().resource<MatchMap>().index = 0;
    s.go(AppState::Match);
    s.world().resource<Target>().unit = 4;
    for (int i = 0; i < 600; ++i) {
        keep_up();
        s.frame();
    }
    ASSERT_EQ(s.units().units.size(), 12u);
    ASSERT_EQ(s.world().query<const TargetCircle&>().count(), 1u);
    std::uint64_t total = 0;
    std::string seen;
    for (int i = 0; i < 10; ++i) {
        s.advance(std::chrono::milliseconds(16));
        keep_up();
        const ecs::FrameWrites writes = ecs::count_idle_writes(s.app(), 1);
        total += writes.total;
        seen += writes.describe();
    }
    EXPECT_EQ(total, 0u) << seen;
}

}  // namespace steady_test
}  // namespace
}  // namespace vornhall::play
