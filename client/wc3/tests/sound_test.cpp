/*
 * Steps the loading fade frame by frame at a fixed time step and checks its level, its hold count
 * and whether the frame marked it as changed. Each test stores a starting fade, runs frames and
 * compares with the rates: down in half a second, up in one and a half. The marks matter as much
 * as the values, since a fade at rest must not look changed.
 */
#include "client/wc3/sound/sound.hpp"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace sound_test {

using namespace vornhall::ecs;
using testing::ModelApp;

/// The model plugin at 60 frames a second, with the loading fade set by the test.
class LoadingFadeLevel : public ::testing::Test {
protected:
    void SetUp() override {
        model.add_plugin();
        model.serve(art::minimal_pack());
        model.app.update();
        // The step is fixed after the first update and one more frame runs with it, so a test's
        // first step already takes 1/60 s, the value of dt below.
        model.world().resource<TimeStep>().fixed = std::chrono::nanoseconds(16'666'667);
        model.app.update();
    }
    void set(LoadingFade fade) { model.world().resource<LoadingFade>() = fade; }
    const LoadingFade& fade() { return model.world().resource<LoadingFade>(); }
    /// Runs one frame; true when it marked the fade changed.
    bool step() {
        const FrameWrites writes = count_frame_writes(model.app, 1);
        return writes.by_type.contains("LoadingFade");
    }

    ModelApp model;
    const float dt = 1.0f / 60.0f;
};

TEST_F(LoadingFadeLevel, FallsToSilenceInHalfASecondAndThenRests) {
    set({1.0f, 0, true});
    int frames = 0;
    // The limit on the frames ends the test if the level never arrives.
    while (fade().level > 0.0f && frames < 100) {
        const float before = fade().level;
        EXPECT_TRUE(step());
        EXPECT_NEAR(fade().level, std::max(before - 2.0f * dt, 0.0f), 1e-6f);
        ++frames;
    }
    // Each frame takes off 2/60, so 1 is used up in 30 frames. Rounding may add or save one.
    EXPECT_NEAR(frames, 30, 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(step());
    }
    EXPECT_EQ(fade().level, 0.0f);
}

TEST_F(LoadingFadeLevel, RisesToFullInASecondAndAHalf) {
    set({0.0f, 0, false});
    int frames = 0;
    while (fade().level < 1.0f && frames < 200) {
        const float before = fade().level;
        EXPECT_TRUE(step());
        // A frame adds 1/90, so the rise takes about 90 frames, and the clamp makes the last one
        // land exactly on 1.
        EXPECT_NEAR(fade().level, std::min(before + dt / 1.5f, 1.0f), 1e-6f);
        ++frames;
    }
    EXPECT_NEAR(frames, 90, 1);
    EXPECT_EQ(fade().level, 1.0f);
    EXPECT_FALSE(step());
}

TEST_F(LoadingFadeLevel, AHoldStopsOnlyTheRise) {
    // Counted down at the start of each frame: held in the frames that leave it above 0.
    set({0.5f, 3, false});
    step();
    EXPECT_EQ(fade(), (LoadingFade{0.5f, 2, false}));
    step();
    EXPECT_EQ(fade(), (LoadingFade{0.5f, 1, false}));
    // The count goes from 1 to 0 before the level is handled, so this third frame already rises. A
    // hold of 3 therefore keeps the level still for two frames.
    step();
    EXPECT_EQ(fade().hold, 0);
    EXPECT_NEAR(fade().level, 0.5f + dt / 1.5f, 1e-6f);

    set({0.5f, 3, true});
    step();
    // When fading out the count still runs down, but the level falls in the same frame.
    EXPECT_EQ(fade().hold, 2);
    EXPECT_NEAR(fade().level, 0.5f - 2.0f * dt, 1e-6f);
}

TEST_F(LoadingFadeLevel, AFrameWithoutTimeChangesNothing) {
    model.world().resource<TimeStep>().fixed = std::chrono::nanoseconds(0);
    for (const LoadingFade& start : {LoadingFade{0.5f, 0, true}, LoadingFade{0.5f, 0, false}}) {
        set(start);
        // A step of zero length must not even write the same value back, because that would mark
        // the fade as changed.
        EXPECT_FALSE(step());
        EXPECT_EQ(fade(), start);
    }
}

}  // namespace sound_test
}  // namespace
}  // namespace vornhall::wc3
