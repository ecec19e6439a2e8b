/*
 * Steps an app through state changes frame by frame and reads the trim counter to check when a
 * trim happens and how often.
 */
#include "client/base/heap_trim/heap_trim.hpp"

#include <gtest/gtest.h>

#include "engine/app/state.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"

namespace vornhall::base {
namespace {

using base::AppState;

// The state is only requested here; the update applies it, so a call also spends one frame of a
// running countdown.
void go(ecs::App& app, AppState state) {
    app.world().resource<ecs::NextState<AppState>>().set(state);
    app.update();
}

TEST(HeapTrim, TrimsOnceSomeFramesAfterEachWorldStayAndNeverInIt) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    base::add_app_states(app);
    app.add_plugins(HeapTrimPlugin{});
    const auto trims = [&] { return app.world().resource<HeapTrim>().trims; };

    go(app, AppState::Lobby);
    go(app, AppState::Town);
    for (int i = 0; i < 30; ++i) {
        app.update();
    }
    EXPECT_EQ(trims(), 0u) << "nothing before a stay has ended";

    go(app, AppState::Lobby);
    // NOTE: the frame that leaves the world is the countdown's first.
    for (std::uint32_t frame = 2; frame < heap_trim_delay_frames; ++frame) {
        app.update();
    }
    // Leaving took the countdown from 10 to 9 and the eight updates above took it to 1, so the
    // next update trims.
    EXPECT_EQ(trims(), 0u) << "the world's assets are still being dropped";
    app.update();
    EXPECT_EQ(trims(), 1u);
    for (int i = 0; i < 30; ++i) {
        app.update();
    }
    EXPECT_EQ(trims(), 1u) << "once a stay";

    go(app, AppState::Match);
    go(app, AppState::Lobby);
    // Twelve updates after the leaving frame outlast the countdown of 10.
    for (std::uint32_t i = 0; i < heap_trim_delay_frames + 2; ++i) {
        app.update();
    }
    EXPECT_EQ(trims(), 2u);
}

}  // namespace
}  // namespace vornhall::base
