// Breathing domes through the dome plugin on a manual clock: the rise from flat, the swing of
// the opacity over its 2.4 s period and its clamp at 1, the texture's drift, and a dome whose
// material is gone.

#include "client/play/ground/dome.hpp"

#include <chrono>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

namespace vornhall::play {
namespace {
namespace dome_test {

using namespace ecs;

class Domes : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.init_resource<render::RenderWorld>().add_plugins(DomePlugin{});
        app.update();
    }
    /// A dome of horizontal scale 3 over its own material.
    Entity dome(float opacity) {
        material = app.world().resource<render::RenderWorld>().materials.add({});
        transform::Transform placed;
        placed.scale = glm::vec3(3.0f, 0.0f, 3.0f);
        return app.world().spawn(
            placed, Breathing{content::visuals::Dome{{0.65f, 0.35f, 1.0f}, opacity, 0.7f, {}},
                              material, 0.0f});
    }
    /// One frame of `seconds` (at most the frame clock's 0.25 s).
    void frame(double seconds) {
        clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds)));
        app.update();
    }
    /// Frames of 0.05 s for `seconds`.
    void run_for(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.05)); ++i) {
            frame(0.05);
        }
    }
    [[nodiscard]] float height(Entity e) {
        return app.world().get<transform::Transform>(e)->scale.y;
    }
    [[nodiscard]] const render::StandardMaterial* shown() {
        return app.world().resource<render::RenderWorld>().materials.get(material);
    }

    App app;
    ManualClock* clock = nullptr;
    render::Handle<render::StandardMaterial> material;
};

TEST_F(Domes, RiseToAHemisphereInAThirdOfASecond) {
    const Entity e = dome(0.5f);
    frame(0.15);
    EXPECT_NEAR(height(e), 0.75f * 3.0f, 1e-4f);
    frame(0.15);
    EXPECT_NEAR(height(e), 3.0f, 1e-4f);
    run_for(1.0);
    EXPECT_FLOAT_EQ(height(e), 3.0f);
    EXPECT_FLOAT_EQ(app.world().get<transform::Transform>(e)->scale.x, 3.0f);
}

TEST_F(Domes, BreatheWithinTwelvePercentOfTheirOpacity) {
    const Entity e = dome(0.5f);
    float highest = 0.0f;
    float lowest = 1.0f;
    float highest_at = 0.0f;
    float lowest_at = 0.0f;
    // NOTE: 0.05 s frames over one period land on 0.6 s and 1.8 s.
    for (int i = 1; i <= 48; ++i) {
        frame(0.05);
        const float alpha = shown()->base_color.a;
        ASSERT_GE(alpha, 0.44f - 1e-5f);
        ASSERT_LE(alpha, 0.56f + 1e-5f);
        if (alpha > highest) {
            highest = alpha;
            highest_at = app.world().get<Breathing>(e)->elapsed;
        }
        if (alpha < lowest) {
            lowest = alpha;
            lowest_at = app.world().get<Breathing>(e)->elapsed;
        }
    }
    EXPECT_NEAR(highest, 0.56f, 1e-4f);
    EXPECT_NEAR(lowest, 0.44f, 1e-4f);
    EXPECT_NEAR(highest_at, 0.6f, 1e-3f);
    EXPECT_NEAR(lowest_at, 1.8f, 1e-3f);
    EXPECT_NEAR(dome_alpha(0.5f, 0.6f + 2.4f), 0.56f, 1e-4f) << "every 2.4 s again";
    // The texture drifts 0.015 a second along u and −0.04 along v.
    EXPECT_NEAR(shown()->uv_transform[2][0], 0.015f * 2.4f, 1e-4f);
    EXPECT_NEAR(shown()->uv_transform[2][1], -0.04f * 2.4f, 1e-4f);
}

TEST_F(Domes, AFullDomeClampsAtTheTopOfItsSwing) {
    (void)dome(1.0f);
    run_for(0.6);
    EXPECT_FLOAT_EQ(shown()->base_color.a, 1.0f);
    run_for(1.2);
    EXPECT_NEAR(shown()->base_color.a, 0.88f, 1e-4f);
}

TEST_F(Domes, ADomeWhoseMaterialIsGoneStillGrows) {
    const Entity e = dome(0.5f);
    app.world().resource<render::RenderWorld>().materials.remove(material);
    frame(0.15);
    EXPECT_NEAR(height(e), 2.25f, 1e-4f);
    EXPECT_FLOAT_EQ(app.world().get<Breathing>(e)->elapsed, 0.15f);
}

}  // namespace dome_test
}  // namespace
}  // namespace vornhall::play
