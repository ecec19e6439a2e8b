// A steady scene costs no writes: twelve units standing still, interpolated from the history
// as a running match has it, change no component and no resource from frame to frame.

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scene/tests/scene_fixture.hpp"

namespace vornhall::play {
namespace {

using namespace test;

TEST(SteadyScene, TwelveStandingUnitsWriteNothing) {
    SceneApp s;
    for (std::uint16_t unit = 1; unit <= 12; ++unit) {
        s.hero(unit, unit % 2, unit % 3 == 0 ? classes::mage : classes::warrior);
        if (unit != SceneApp::local) {
            s.stand(unit, {1.37f * unit - 7.0f, 0.61f * unit}, unit == 5 ? 1.25f : 0.0f,
                    {0.6f, -0.8f});
        }
    }
    s.wear(4, {auras::grow});
    s.predict({0.3f, -2.2f}, 0.0f, {0.0f, 1.0f});
    s.record_moves(990, 1050, {});
    s.sync();
    s.go(AppState::Match);
    for (int i = 0; i < 90; ++i) {
        s.frame();
    }
    ASSERT_EQ(s.units().units.size(), 12u);
    const ecs::FrameWrites writes = ecs::count_idle_writes(s.app(), 10);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

}  // namespace
}  // namespace vornhall::play
