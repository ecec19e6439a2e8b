// Spell lights through the spell light plugin on a manual clock: rises and fades (alone and
// overlapping), the 16 brightest shown, the "Spell lighting" setting, and lamps left alone.

#include "client/play/shared/spell_light.hpp"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/settings/settings.hpp"

namespace vornhall::play {
namespace {
namespace spell_light_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;

// Each test starts with a fresh app on a clock that moves only through frame(), so the expected
// intensities can be worked out from exact elapsed times.
class SpellLights : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        app.insert_resource(Settings{}).add_plugins(SpellLightPlugin{});
        app.update();
    }
    /// One frame of `seconds`.
    void frame(double seconds) {
        // The cast keeps whole nanoseconds: 0.125 s becomes 125,000,000 ns. Passing 0 runs a frame
        // in which no time passes.
        clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds)));
        app.update();
    }
    // The SpellLight marker is what sets these entities apart from the plain lamp spawned in the
    // limit test.
    Entity light(float intensity) {
        return app.world().spawn(SpellLight{}, render::PointLight{.intensity = intensity},
                                 transform::Transform{}, transform::Visibility{});
    }
    [[nodiscard]] float intensity(Entity e) {
        // The component pointer is used unchecked, so the entity must still be alive; after a
        // fade, ask alive() first.
        return app.world().get<render::PointLight>(e)->intensity;
    }
    [[nodiscard]] Mode mode(Entity e) { return app.world().get<transform::Visibility>(e)->mode; }
    [[nodiscard]] bool alive(Entity e) { return app.world().is_alive(e); }

    App app;
    // Null until SetUp has run, so frame() can't be called earlier.
    ManualClock* clock = nullptr;
};

TEST_F(SpellLights, RiseToThePeakThenStaySteady) {
    const Entity glow = light(0.0f);
    app.world().insert(glow, Rising{.peak = 20000.0f});
    frame(0.2);
    // Halfway through the 0.4 s rise the eased curve t² × (3 − 2t) gives 0.25 × 2 = 0.5, hence
    // 10000 of 20000.
    EXPECT_NEAR(intensity(glow), 10000.0f, 1.0f);
    EXPECT_TRUE(app.world().has<Rising>(glow));
    frame(0.2);
    EXPECT_FLOAT_EQ(intensity(glow), 20000.0f);
    EXPECT_FALSE(app.world().has<Rising>(glow)) << "gone after the frame that reached 0.4 s";
    frame(0.2);
    EXPECT_FLOAT_EQ(intensity(glow), 20000.0f);
}

TEST_F(SpellLights, FadeOutFromTheirIntensityAndGo) {
    const Entity flash = light(60000.0f);
    app.world().insert(flash, Dying{.fade = 0.25f});
    frame(0.125);
    // The fade follows the square of the share of time left: 0.5² × 60000 = 15000. A linear fade
    // would give 30000.
    EXPECT_FLOAT_EQ(intensity(flash), 15000.0f);
    ASSERT_TRUE(alive(flash));
    frame(0.125);
    EXPECT_FALSE(alive(flash)) << "despawned in the first frame at 0.25 s";

    const Entity at_once = light(60000.0f);
    app.world().insert(at_once, Dying{.fade = 0.0f});
    frame(0.01);
    EXPECT_FALSE(alive(at_once)) << "a fade of 0 goes in its first frame";
}

TEST_F(SpellLights, TheFadingLightsOfAMomentLeftGoAtOnceAndNewFadesStay) {
    const Entity fading = light(60000.0f);
    app.world().insert(fading, Dying{.fade = 0.25f});
    frame(0.05);
    ASSERT_TRUE(alive(fading));
    // NOTE: a paused replay's frame: the game's clock stands.
    frame(0.0);
    ASSERT_TRUE(alive(fading)) << "a fade by a still clock stands";
    // Same intensity and fade length as the older light; the difference is that no frame has run
    // since its Dying was inserted.
    const Entity lit_now = light(60000.0f);
    app.world().insert(lit_now, Dying{.fade = 0.25f});
    app.insert_resource(MomentLeft{true});
    frame(0.0);
    EXPECT_FALSE(alive(fading)) << "of the moment left";
    EXPECT_TRUE(alive(lit_now)) << "of the new moment";
    // The test clears the flag itself, and the light that survived the jump must also survive an
    // ordinary frame on the still clock.
    app.insert_resource(MomentLeft{false});
    frame(0.0);
    EXPECT_TRUE(alive(lit_now));
}

TEST_F(SpellLights, AFadeOverARiseStartsFromTheRisenIntensity) {
    const Entity glow = light(0.0f);
    app.world().insert(glow, Rising{.peak = 20000.0f});
    frame(0.2);
    // The rise is only 0.2 s in, so the light now carries Rising and Dying together.
    app.world().insert(glow, Dying{.fade = 0.5f});
    frame(0.1);
    // The rise gives 20000 × 0.75² × 1.5 = 16875 first; the fade takes that and scales it.
    ASSERT_TRUE(app.world().get<Dying>(glow)->start.has_value());
    EXPECT_NEAR(*app.world().get<Dying>(glow)->start, 16875.0f, 1.0f);
    // After 0.1 s of 0.5 s, 0.8 of the fade is left: 0.8² = 0.64, about 10800.
    EXPECT_NEAR(intensity(glow), 16875.0f * 0.64f, 1.0f);
    frame(0.1);
    // With 0.6 left, 0.6² = 0.36 gives about 6075. The rise reaches 0.4 s in this same frame and
    // would have written 20000.
    EXPECT_NEAR(intensity(glow), 16875.0f * 0.36f, 1.0f)
        << "the fade's value stays, not the rise's";
}

TEST_F(SpellLights, OnlyTheSixteenBrightestShineAndLampsAreNeverCounted) {
    std::vector<Entity> lights;
    for (int i = 1; i <= 17; ++i) {
        // Intensities run from 1000 to 17000 in index order, so index 0 is the dimmest and index
        // 16 the brightest.
        lights.push_back(light(1000.0f * static_cast<float>(i)));
    }
    // Far dimmer than the spell lights, this lamp would be the first one hidden if it were counted
    // against the limit.
    const Entity lamp = app.world().spawn(render::PointLight{.intensity = 1.0f},
                                          transform::Transform{}, transform::Visibility{});
    frame(0.01);
    EXPECT_EQ(mode(lights[0]), Mode::Hidden) << "the dimmest of 17";
    for (int i = 1; i < 17; ++i) {
        EXPECT_EQ(mode(lights[static_cast<std::size_t>(i)]), Mode::Inherited) << i;
    }
    EXPECT_EQ(mode(lamp), Mode::Inherited);

    app.world().despawn(lights[16]);
    frame(0.01);
    EXPECT_EQ(mode(lights[0]), Mode::Inherited) << "shown again once another went";

    app.world().resource<Settings>().graphics.spell_lighting = false;
    frame(0.01);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mode(lights[static_cast<std::size_t>(i)]), Mode::Hidden) << i;
    }
    EXPECT_EQ(mode(lamp), Mode::Inherited) << "the setting hides spell lights only";

    // Reuses the slot of the despawned light. At 500 it is dimmer than the remaining 1000 to
    // 16000, so it is the one left out of the 17.
    lights[16] = light(500.0f);
    app.world().resource<Settings>().graphics.spell_lighting = true;
    frame(0.01);
    EXPECT_EQ(mode(lights[16]), Mode::Hidden) << "back on, the limit holds again";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(mode(lights[static_cast<std::size_t>(i)]), Mode::Inherited) << i;
    }
}

}  // namespace spell_light_test
}  // namespace
}  // namespace vornhall::play
