/*
 * Runs apply_baked_light and apply_shadow_quality in a small app and reads back what they wrote to
 * the materials, the ambient light and the directional lights. A test lists materials through
 * bake, spawns suns, changes the graphics settings and calls update; the systems run only in that
 * call, so the checks follow it. Both systems write to the lights but to different fields: the
 * first sets shadows_enabled on directional lights, the second the map size and distance of suns
 * alone. Two tests also count writes, to hold that a settled frame changes nothing.
 */
#include "client/play/scenery/light_switches.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

namespace vornhall::play::scenery {
namespace {
namespace light_switches_test {

using namespace vornhall::ecs;

/// The two switches in a bare app with a render world and the settings.
class Switches {
public:
    /// Both switches, or the shadow quality alone.
    explicit Switches(bool with_baked_light = true) {
        app.add_plugins(MinimalPlugins{});
        app.world().init_resource<render::RenderWorld>();
        // The default BakedSurfaces gives tests that never call bake an empty list to run the
        // systems on.
        app.insert_resource(Settings{}).init_resource<BakedSurfaces>();
        if (with_baked_light) {
            app.add_systems(Update, systems(apply_baked_light, apply_shadow_quality));
        } else {
            app.add_systems(Update, apply_shadow_quality);
        }
    }

    /// Lightmapped materials listed in `BakedSurfaces` with `exposure`.
    std::vector<render::Handle<render::StandardMaterial>> bake(int count, float exposure,
                                                               float cut = 0.0f) {
        // Builds a fresh resource that replaces the old one whole, so a second call would drop the
        // earlier handles from the list. The returned handles keep the list's order.
        BakedSurfaces surfaces;
        for (int i = 0; i < count; ++i) {
            // The material is added with its default exposure; the listed exposure reaches it in
            // the next update.
            surfaces.materials.push_back(render().materials.add(render::StandardMaterial{}));
        }
        surfaces.exposure = exposure;
        surfaces.exposure_cut = cut;
        app.insert_resource(surfaces);
        return surfaces.materials;
    }
    Entity sun(render::DirectionalLight light = sun_light()) {
        return app.world().spawn(Sun{}, light);
    }
    static render::DirectionalLight sun_light() {
        render::DirectionalLight light;
        light.shadows_enabled = true;
        light.shadow_map_size = sun_shadow_map_size;
        light.shadow_distance = sun_shadow_distance;
        return light;
    }

    // The material must still exist, because the pointer from get is followed unchecked. The test
    // that removes one asks get directly instead.
    [[nodiscard]] float exposure_of(render::Handle<render::StandardMaterial> material) {
        return render().materials.get(material)->lightmap_exposure;
    }
    [[nodiscard]] const render::DirectionalLight& light(Entity e) {
        return *app.world().get<render::DirectionalLight>(e);
    }
    [[nodiscard]] bool ambient_lights_lightmapped() {
        return app.world().resource<render::AmbientLight>().lights_lightmapped;
    }
    [[nodiscard]] Graphics& graphics() { return app.world().resource<Settings>().graphics; }
    [[nodiscard]] render::RenderWorld& render() {
        return app.world().resource<render::RenderWorld>();
    }

    App app;
};

TEST(BakedLight, TogglingSwitchesTheLightmapsAndTheAmbientLightOncePerChange) {
    Switches s;
    const auto materials = s.bake(2, 1200.0f);
    LogCapture log;
    s.app.update();
    // On at first: the lightmaps keep their exposure, nothing is logged.
    for (const auto material : materials) {
        EXPECT_EQ(s.exposure_of(material), 1200.0f);
    }
    EXPECT_FALSE(s.ambient_lights_lightmapped());
    EXPECT_EQ(log.count("baked light"), 0);

    struct Step {
        bool baked_light;
        float exposure;
        std::string logged;
    };
    // The third step repeats the first, so going back to flat light is also tested after the
    // exposure has been restored from 0 to 1200.
    for (const Step& step : {Step{false, 0.0f, "baked light off (flat ambient)"},
                             Step{true, 1200.0f, "baked light on"},
                             Step{false, 0.0f, "baked light off (flat ambient)"}}) {
        SCOPED_TRACE(step.logged);
        // A new capture for each step keeps the lines of earlier steps out of the counts.
        LogCapture lines;
        s.graphics().baked_light = step.baked_light;
        // Four frames for one change: a system that logged each frame would give a count of 4
        // instead of 1.
        for (int i = 0; i < 4; ++i) {
            s.app.update();
        }
        // Both messages contain this text, so a count of 1 rules out a second line of either kind;
        // the next check tells which of them it was.
        EXPECT_EQ(lines.count("baked light"), 1) << lines.text();
        EXPECT_EQ(lines.count(step.logged), 1) << lines.text();
        for (const auto material : materials) {
            EXPECT_EQ(s.exposure_of(material), step.exposure);
        }
        EXPECT_EQ(s.ambient_lights_lightmapped(), !step.baked_light);
        EXPECT_EQ(s.app.world().resource<BakedSurfaces>().flat, !step.baked_light);
    }
}

TEST(BakedLight, TheNightCutTakesItsShareOffTheExposureWhileOn) {
    Switches s;
    const auto materials = s.bake(1, 1000.0f, 0.7f);
    s.app.update();
    // 1000 × (1 − 0.7) = 300, compared with a tolerance because 0.7 has no exact float value.
    EXPECT_NEAR(s.exposure_of(materials[0]), 300.0f, 1e-3f);
    // A new cut is a change of the surfaces and is applied at once.
    BakedSurfaces later = s.app.world().resource<BakedSurfaces>();
    later.exposure_cut = 0.5f;
    // The changed copy goes back as a whole, so the handles and the exposure of 1000 stay as they
    // were and only the cut differs.
    s.app.insert_resource(later);
    s.app.update();
    // 1000 × (1 − 0.5) = 500. The cut applies to the listed exposure, not to the 300 already on
    // the material, which would give 150.
    EXPECT_NEAR(s.exposure_of(materials[0]), 500.0f, 1e-3f);
}

TEST(BakedLight, WithoutMaterialsOnlyTheAmbientLightAndTheSunsFollow) {
    Switches s;
    const render::Handle<render::StandardMaterial> unlisted =
        s.render().materials.add(render::StandardMaterial{});
    // The list is empty although its exposure is 1000, so the material added above belongs to no
    // baked surface.
    s.bake(0, 1000.0f);
    const Entity sun = s.sun();
    s.graphics().baked_light = false;
    s.graphics().shadows = ShadowQuality::Off;
    // Read after the setup and right before the update, so a difference afterwards can only come
    // from the systems touching the material.
    const std::uint64_t revision = s.render().materials.revision(unlisted);
    s.app.update();
    EXPECT_EQ(s.render().materials.revision(unlisted), revision);
    EXPECT_TRUE(s.ambient_lights_lightmapped());
    EXPECT_FALSE(s.light(sun).shadows_enabled);
}

TEST(BakedLight, AMaterialThatIsGoneIsSkipped) {
    Switches s;
    const auto materials = s.bake(3, 800.0f);
    // The middle one of three goes, so the check on the last shows that the loop carries on past a
    // missing material instead of stopping there.
    s.render().materials.remove(materials[1]);
    s.graphics().baked_light = false;
    s.app.update();
    EXPECT_EQ(s.exposure_of(materials[0]), 0.0f);
    // Still null after the update: the system does not put the material back under its old handle.
    EXPECT_EQ(s.render().materials.get(materials[1]), nullptr);
    EXPECT_EQ(s.exposure_of(materials[2]), 0.0f);
}

TEST(BakedLight, ShadowsOffTurnsEveryDirectionalLightsShadowsOffAndTheOtherQualitiesOn) {
    Switches s;
    const Entity sun = s.sun();
    // This light has no Sun component, yet its shadows must follow the setting too.
    const Entity other = s.app.world().spawn(render::DirectionalLight{});
    // Off comes first and again after Low, so the flag is tested in both directions, and High
    // after Medium shows that it stays on.
    for (const ShadowQuality quality : {ShadowQuality::Off, ShadowQuality::Low,
                                        ShadowQuality::Off, ShadowQuality::Medium,
                                        ShadowQuality::High}) {
        SCOPED_TRACE(static_cast<int>(quality));
        s.graphics().shadows = quality;
        s.app.update();
        const bool on = quality != ShadowQuality::Off;
        EXPECT_EQ(s.light(sun).shadows_enabled, on);
        EXPECT_EQ(s.light(other).shadows_enabled, on);
    }
}

TEST(BakedLight, ASteadyFrameWritesNothing) {
    Switches s;
    s.bake(2, 1000.0f);
    s.sun();
    s.graphics().baked_light = false;
    s.graphics().shadows = ShadowQuality::Medium;
    // The first update applies the changed settings and a second lets the app settle; writes are
    // counted only after both.
    s.app.update();
    s.app.update();
    const FrameWrites writes = count_idle_writes(s.app, 3);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

TEST(ShadowQualityOfTheSun, EachQualityGivesEverySunItsMapSizeAndDistance) {
    struct Case {
        ShadowQuality quality;
        int size;
        float distance;
    };
    // Off shares the numbers of Low, 1024 and 30: the size and distance are set even while no
    // shadows are drawn.
    for (const Case& c :
         {Case{ShadowQuality::Off, 1024, 30.0f}, Case{ShadowQuality::Low, 1024, 30.0f},
          Case{ShadowQuality::Medium, 2048, 45.0f}, Case{ShadowQuality::High, 4096, 60.0f}}) {
        SCOPED_TRACE(static_cast<int>(c.quality));
        Switches s;
        const Entity first = s.sun();
        const Entity second = s.sun();
        render::DirectionalLight plain;
        // 512 belongs to none of the qualities, so any write to this light's size would show.
        plain.shadow_map_size = 512;
        const Entity not_a_sun = s.app.world().spawn(plain);
        s.graphics().shadows = c.quality;
        s.app.update();
        for (const Entity sun : {first, second}) {
            EXPECT_EQ(s.light(sun).shadow_map_size, c.size);
            EXPECT_EQ(s.light(sun).shadow_distance, c.distance);
        }
        EXPECT_EQ(s.light(not_a_sun).shadow_map_size, 512);
    }
}

TEST(ShadowQualityOfTheSun, ASunWithinTheToleranceIsLeftUnmarked) {
    struct Case {
        std::string what;
        float distance;
        int size;
        bool is_written;
    };
    // Medium wants 45 m and 2048. A distance of 45.009 is off by 0.009, under the 0.01 limit, and
    // stays; 45.02 is off by 0.02 and becomes 45. In the last case the distance fits, but the size
    // alone forces the write.
    for (const Case& c : {Case{"within 0.01 m", 45.009f, 2048, false},
                          Case{"just beyond", 45.02f, 2048, true},
                          Case{"another size", 45.0f, 4096, true}}) {
        SCOPED_TRACE(c.what);
        Switches s;
        s.graphics().shadows = ShadowQuality::Medium;
        render::DirectionalLight light = Switches::sun_light();
        light.shadow_distance = c.distance;
        light.shadow_map_size = c.size;
        const Entity sun = s.sun(light);
        // Any correction happens in this update, so the three frames counted next must leave the
        // light alone in all cases.
        s.app.update();
        const FrameWrites writes = count_frame_writes(s.app, 3);
        EXPECT_FALSE(writes.by_type.contains("DirectionalLight")) << writes.describe();
        // An untouched sun keeps its own 45.009 exactly; a corrected one holds 45.
        EXPECT_EQ(s.light(sun).shadow_distance, c.is_written ? 45.0f : c.distance);
        EXPECT_EQ(s.light(sun).shadow_map_size, 2048);
    }
}

TEST(ShadowQualityOfTheSun, HighToMediumRewritesEverySunInOneFrameAndOffKeepsShadowsOn) {
    // Only the quality, without the switch that turns shadows off.
    Switches s(false);
    const Entity first = s.sun();
    const Entity second = s.sun();
    // Applies the starting quality first, so the next update is a real change on suns that were
    // already set up.
    s.app.update();
    s.graphics().shadows = ShadowQuality::Medium;
    s.app.update();
    for (const Entity sun : {first, second}) {
        EXPECT_EQ(s.light(sun).shadow_map_size, 2048);
        EXPECT_EQ(s.light(sun).shadow_distance, 45.0f);
    }
    s.graphics().shadows = ShadowQuality::Off;
    s.app.update();
    // The flag is still on since only apply_baked_light clears it, while the size has dropped to
    // the 1024 of Off.
    EXPECT_TRUE(s.light(first).shadows_enabled);
    EXPECT_EQ(s.light(first).shadow_map_size, 1024);
}

}  // namespace light_switches_test
}  // namespace
}  // namespace vornhall::play::scenery
