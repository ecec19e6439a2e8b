// The scenery's small motions in bare apps: the lamps' flicker on the frame clock and the
// lamp level, the light shafts' glow and breathing with their motes, and the grass shown near
// the world camera and bent by the vertex stage's sums.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/shared/world_camera.hpp"
#include "client/play/scenery/daylight.hpp"
#include "client/play/scenery/grass.hpp"
#include "client/play/scenery/shafts.hpp"
#include "client/play/scenery/tests/clock_steps.hpp"

namespace vornhall::play::scenery {
namespace {
namespace scenery_motion_test {

using namespace vornhall::ecs;
using std::chrono::milliseconds;

// Absolute slack for sums whose results lie near 1. Larger quantities, such as intensities around
// 600, get a wider tolerance where they are checked.
constexpr float motion_tolerance = 1e-5f;

/// A bare app with a manual clock, the render world, the lamp and shaft levels, the settings
/// and the given systems in Update.
class Motion {
public:
    // Puts in place the resources the systems work on before adding the systems, then runs one
    // update. By the time a test spawns its entities the systems have already run once over an
    // empty world.
    template <class... Systems>
    explicit Motion(Systems... systems) {
        app.add_plugins(MinimalPlugins{});
        // The address is kept so that a test can advance time by hand. A plain `app.update()`
        // between two advances runs the systems again at the same time.
        clock = &use_manual_clock(app);
        app.world().init_resource<render::RenderWorld>();
        app.init_resource<LampLevel>().init_resource<ShaftGlow>().insert_resource(Settings{});
        (app.add_systems(Update, systems), ...);
        app.update();
    }
    /// Runs frames until `seconds` more have passed on the frame clock.
    void run_for(double seconds) { testing::run_clock_for(app, *clock, seconds); }
    // Narrowed to float because the motion functions take float seconds. Tests pass this value
    // back to them and compare some results exactly, so read it after the last frame that was run.
    [[nodiscard]] float elapsed() {
        return static_cast<float>(app.world().resource<Time>().elapsed_secs());
    }
    [[nodiscard]] render::RenderWorld& render() {
        return app.world().resource<render::RenderWorld>();
    }
    // The entity must carry a `T`, because the pointer is dereferenced without a check.
    template <class T>
    [[nodiscard]] const T& get(Entity e) {
        return *app.world().get<T>(e);
    }

    App app;
    ManualClock* clock = nullptr;
};

// --- Lamps ---

TEST(LampFlicker, ALampThatIsNoFlameOnlyBreathesAtItsPlace) {
    const Lamp cold{.intensity = 800.0f, .position = {1.0f, 2.0f, 3.0f}, .phase = 0.0f};
    // The sine is 0 at time 0 and phase 0, so the factor is exactly 1 and needs no tolerance.
    EXPECT_EQ(lamp_flicker(cold, 0.0f), (LampFlicker{1.0f, {1.0f, 2.0f, 3.0f}}));
    for (const float t : {0.4f, 1.7f, 12.0f}) {
        const LampFlicker now = lamp_flicker(cold, t);
        // At 0.4 s the sine of 0.36 is about 0.352, which makes the factor about 1.018.
        EXPECT_NEAR(now.factor, 1.0f + 0.05f * std::sin(0.9f * t), motion_tolerance) << t;
        EXPECT_EQ(now.translation, cold.position);
    }
}

TEST(LampFlicker, AFlameStaysWithinAQuarterOfItsIntensityAndATenthOfAMetre) {
    const Lamp flame{
        .intensity = 500.0f, .position = {-4.0f, 1.5f, 7.0f}, .phase = 37.5f, .flame = true};
    // Both start outside the allowed range of 0.75 to 1.25, so the first sample replaces them.
    float least = 2.0f;
    float most = 0.0f;
    // 4000 samples 0.013 s apart cover about 52 s of flicker.
    for (int step = 0; step < 4000; ++step) {
        const LampFlicker now = lamp_flicker(flame, static_cast<float>(step) * 0.013f);
        least = std::min(least, now.factor);
        most = std::max(most, now.factor);
        const glm::vec3 off = now.translation - flame.position;
        // The limit holds for each axis on its own. A flame off by 0.1 m on all three axes at once
        // would be about 0.17 m from its place.
        EXPECT_LE(std::max({std::abs(off.x), std::abs(off.y), std::abs(off.z)}),
                  0.1f + motion_tolerance);
    }
    EXPECT_GE(least, 0.75f);
    EXPECT_LE(most, 1.25f);
    // It really flickers: it spans most of its range.
    EXPECT_LT(least, 0.85f);
    EXPECT_GT(most, 1.15f);
}

TEST(LampFlicker, EveryLampBurnsAtItsIntensityTimesTheLampLevelOutOfStepWithTheOthers) {
    Motion m(flicker_lamps);
    const auto spawn = [&](float phase, bool flame) {
        // The light starts at intensity 1 and the transform at the origin, both far from what the
        // lamp asks for. The values found later must therefore have been written by
        // `flicker_lamps`.
        render::PointLight light;
        light.intensity = 1.0f;
        return m.app.world().spawn(
            Lamp{.intensity = 600.0f, .position = {2, 3, 4}, .phase = phase, .flame = flame}, light,
            transform::Transform::from_xyz(0, 0, 0));
    };
    const Entity first = spawn(0.0f, true);
    const Entity second = spawn(41.0f, true);
    const Entity cold = spawn(0.0f, false);
    m.run_for(2.0);
    const float t = m.elapsed();
    const auto intensity = [&](Entity e) { return m.get<render::PointLight>(e).intensity; };
    EXPECT_NEAR(intensity(first), 600.0f * lamp_flicker(m.get<Lamp>(first), t).factor, 1e-2f);
    // These two lamps differ only in phase, so equal intensities would mean that the phase is
    // ignored.
    EXPECT_NE(intensity(first), intensity(second));
    EXPECT_EQ(m.get<transform::Transform>(first).translation,
              lamp_flicker(m.get<Lamp>(first), t).translation);
    EXPECT_EQ(m.get<transform::Transform>(cold).translation, glm::vec3(2, 3, 4));

    // At night in the town: 1.8 times as bright at the same flicker.
    const float by_day = intensity(first);
    // The clock is not advanced before the next update, so the flicker factor stays the same and
    // the lamp level is the only thing that changes the intensity.
    m.app.world().resource<LampLevel>().level = 1.8f;
    m.app.update();
    EXPECT_NEAR(intensity(first), by_day * 1.8f, 1e-2f);
}

// --- Shafts ---

TEST(ShaftBreath, TheBeamBreathesBetweenFullAndEightyFivePercentEverySevenSeconds) {
    EXPECT_FLOAT_EQ(beam_breath(0.0f, 0.0f), 1.0f);
    // Half a period in, the cosine has gone from 1 to −1, and 1 − 0.075 × (1 − (−1)) = 0.85.
    EXPECT_NEAR(beam_breath(0.0f, 3.5f), 0.85f, motion_tolerance);
    EXPECT_NEAR(beam_breath(0.0f, 7.0f), 1.0f, motion_tolerance);
    // The next shaft is 2.4 radians out of step.
    EXPECT_NEAR(beam_breath(2.4f, 0.0f), 1.0f - 0.075f * (1.0f - std::cos(2.4f)), motion_tolerance);
}

// A mote in a beam standing straight up from (1, 0, 2). With a length of 10 and the foot at y = 0,
// its y is ten times its rise. The radius of 1 and spread of 2 put it 0.5 × (1 + rise) from the
// axis.
[[nodiscard]] Mote upright_mote(float phase, float pace) {
    return Mote{.axis_a = {1, 0, 0}, .axis_b = {0, 0, 1}, .foot = {1, 0, 2}, .along = {0, 1, 0},
                .length = 10.0f, .radius = 1.0f, .spread = 2.0f, .phase = phase, .angle = 0.0f,
                .reach = 0.5f, .pace = pace};
}

TEST(Motes, SinkFromSeventyPercentUpTheBeamToItsFootOnceACycle) {
    const Mote mote = upright_mote(0.0f, 1.0f);
    // At the start of its cycle it stands 70 % up, too small to see.
    const MotePlace start = mote_at(mote, 0.0f);
    EXPECT_NEAR(start.translation.y, 7.0f, motion_tolerance);
    EXPECT_EQ(start.scale, 0.0f);
    // Halfway through its 16 s: halfway down (rise 0.35) at full size.
    const MotePlace half = mote_at(mote, 8.0f);
    EXPECT_NEAR(half.translation.y, 3.5f, 1e-4f);
    EXPECT_NEAR(half.scale, 1.0f, motion_tolerance);
    // Its distance from the axis widens with the beam: reach × (1 + (spread − 1) × rise) × radius.
    const glm::vec3 across = half.translation - glm::vec3(1, half.translation.y, 2);
    // At rise 0.35 this is 0.5 × (1 + 1 × 0.35) × 1 = 0.675. The foot and the mote's own height
    // were subtracted, so only the horizontal offset is left.
    EXPECT_NEAR(glm::length(across), 0.5f * 1.35f, 1e-4f);
    // The cycle repeats every 16 × pace seconds.
    const MotePlace again = mote_at(mote, 16.0f + 5.0f);
    const MotePlace first = mote_at(mote, 5.0f);
    EXPECT_NEAR(again.translation.y, first.translation.y, 1e-3f);
    EXPECT_NEAR(again.scale, first.scale, 1e-4f);
    const Mote slow = upright_mote(0.25f, 1.3f);
    // A pace of 1.3 stretches the cycle to 16 × 1.3 = 20.8 s, so both times fall on the same point
    // of it whatever the phase is.
    EXPECT_NEAR(mote_at(slow, 20.8f).scale, mote_at(slow, 0.0f).scale, 1e-4f);
}

// One shaft with three parts, each with its own material, and one shaft lamp, all driven by
// `glow_shafts`. The clock stands still until a test moves it.
class ShaftGlowing : public ::testing::Test {
protected:
    void SetUp() override {
        ShaftLook look;
        // With no phase the breath is at its full 1 at time 0, so the first alphas equal the base
        // ones.
        look.phase = 0.0f;
        const float alphas[] = {0.4f, 0.28f, 1.0f};
        for (int i = 0; i < 3; ++i) {
            render::StandardMaterial material;
            material.base_color = glm::vec4(0.5f, 0.6f, 0.7f, alphas[i]);
            // The base alpha goes into the part as well as the material. The system overwrites the
            // material's alpha, so the part's copy is what later targets are worked out from.
            look.parts[i] = ShaftPart{m.render().materials.add(material), alphas[i]};
        }
        // A copy of the handles, so that the tests can reach and remove the materials without
        // looking up the shaft again.
        parts = look.parts;
        m.app.world().spawn(look);
        render::PointLight light;
        light.intensity = 900.0f;
        // The `ShaftLamp` holds the full intensity of 900, while the light's own intensity is
        // rewritten as the glow changes.
        lamp = m.app.world().spawn(ShaftLamp{900.0f}, light);
    }
    // The reference is writable, and tests use it to plant an alpha. The material must still
    // exist: once one has been removed, neither this function for that part nor `alphas()` may be
    // called.
    [[nodiscard]] render::StandardMaterial& material(int i) {
        return *m.render().materials.get_mut(parts[i].material);
    }
    [[nodiscard]] std::array<float, 3> alphas() {
        return {material(0).base_color.a, material(1).base_color.a, material(2).base_color.a};
    }

    Motion m{glow_shafts};
    std::array<ShaftPart, 3> parts;
    Entity lamp;
};

TEST_F(ShaftGlowing, BeamGlowAndMotesBreatheTogether) {
    m.app.update();
    const std::array<float, 3> full = alphas();
    EXPECT_NEAR(full[0], 0.4f, motion_tolerance);
    EXPECT_NEAR(full[1], 0.28f, motion_tolerance);
    EXPECT_NEAR(full[2], 1.0f, motion_tolerance);
    // Half of the 7 s breath, where the factor is 0.85: 0.4 × 0.85 = 0.34 and 0.28 × 0.85 = 0.238.
    m.run_for(3.5);
    // NOTE: an alpha follows its target only once it is a step of 1/255 away.
    const std::array<float, 3> low = alphas();
    EXPECT_NEAR(low[0], 0.34f, 1.0f / 255.0f);
    EXPECT_NEAR(low[1], 0.238f, 1.0f / 255.0f);
    EXPECT_NEAR(low[2], 0.85f, 1.0f / 255.0f);
    // The colour stays as it was.
    EXPECT_EQ(glm::vec3(material(0).base_color), glm::vec3(0.5f, 0.6f, 0.7f));
}

TEST_F(ShaftGlowing, TheGlowScalesLampsAndAlphasAndReachesExactlyNothing) {
    // The clock has not moved, so the breath is still 1 and the glow alone scales: 900 × 0.3 = 270
    // and 0.4 × 0.3 = 0.12.
    m.app.world().resource<ShaftGlow>().glow = 0.3f;
    m.app.update();
    EXPECT_NEAR(m.get<render::PointLight>(lamp).intensity, 270.0f, 1e-3f);
    EXPECT_NEAR(alphas()[0], 0.12f, 1e-4f);
    m.app.world().resource<ShaftGlow>().glow = 0.0f;
    m.app.update();
    EXPECT_EQ(m.get<render::PointLight>(lamp).intensity, 0.0f);
    // Even the faintest part drops from 0.084 to 0, about 21 steps of 1/255, so the change is
    // large enough to be written and the result is exactly 0.
    EXPECT_EQ(alphas(), (std::array<float, 3>{0.0f, 0.0f, 0.0f}));
}

TEST_F(ShaftGlowing, AlphasAreTouchedOnlyOnAChangeOfOneStepInTwoHundredFiftyFive) {
    m.app.update();
    // A value within the tolerance is left as it is.
    material(0).base_color.a = 0.4f + 0.5f / 255.0f;
    // One millisecond changes the breath by far less than 1e-6, so the target stays at 0.4 in
    // practice.
    m.clock->advance(milliseconds(1));
    m.app.update();
    // Half a step is about 0.002, so this narrow tolerance would notice if the alpha had been
    // written back to 0.4.
    EXPECT_NEAR(material(0).base_color.a, 0.4f + 0.5f / 255.0f, 1e-7f);
    // One and a half steps off is past the threshold, so the next update pulls the alpha back to
    // its target.
    material(0).base_color.a = 0.4f + 1.5f / 255.0f;
    m.app.update();
    EXPECT_NEAR(material(0).base_color.a, 0.4f, 1e-4f);
    // A material that is gone is skipped.
    m.render().materials.remove(parts[1].material);
    // The shaft still holds the handle of the removed material, and the update has to get past it.
    m.app.update();
    EXPECT_NEAR(material(0).base_color.a, 0.4f, 1e-4f);
}

TEST(MoteDrift, MotesFollowTheClockAndFaceTheFirstWorldCamera) {
    Motion m(drift_motes);
    const Mote mote = upright_mote(0.1f, 1.0f);
    // (9, 9, 9) lies well outside the beam, so a mote still standing there cannot have been placed
    // by the system.
    const Entity speck = m.app.world().spawn(mote, transform::Transform::from_xyz(9, 9, 9));
    m.run_for(1.0);
    EXPECT_EQ(m.get<transform::Transform>(speck).translation, glm::vec3(9, 9, 9))
        << "without a world camera the motes stay";

    // The camera gets only a global transform, filled in by hand with a turn of 0.7 radians about
    // y, and no local one.
    transform::GlobalTransform camera;
    camera.matrix = glm::mat4(glm::mat3(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))));
    m.app.world().spawn(WorldCamera{}, camera);
    m.run_for(1.0);
    const MotePlace want = mote_at(mote, m.elapsed());
    const transform::Transform& placed = m.get<transform::Transform>(speck);
    // Exact equality works because the expected place comes from the same function at the same
    // float time.
    EXPECT_EQ(placed.translation, want.translation);
    EXPECT_EQ(placed.scale, glm::vec3(want.scale));
    // The right-hand factor applies first: a quarter turn about x takes +y to +z, and then the
    // camera's own rotation follows. A flat shape facing up ends up facing back along the camera's
    // view.
    const glm::quat facing = glm::angleAxis(0.7f, glm::vec3(0, 1, 0)) *
                             glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation, facing)), 1.0f, 1e-5f);
}

// --- Grass ---

class NearGrass : public ::testing::Test {
protected:
    // A square of 8 m with its lowest x and z at `min`. It starts hidden, so a patch that is later
    // shown was switched on by the system.
    Entity patch(glm::vec2 min, bool managed = true) {
        return m.app.world().spawn(GrassPatch{min, min + glm::vec2(8.0f), managed},
                                   transform::Visibility{transform::Visibility::Mode::Hidden});
    }
    // The camera hangs 12 m up to show that height does not count. The patch 23.99 m away on the
    // ground is about 26.8 m away in space, yet it must be shown.
    Entity camera(float x, float z) {
        transform::GlobalTransform placed;
        placed.matrix[3] = glm::vec4(x, 12.0f, z, 1.0f);
        return m.app.world().spawn(WorldCamera{}, placed);
    }
    // Shown means `Inherited`, the mode the system gives. A patch set to `Visible` counts as not
    // shown here, so the unmanaged one is checked by its mode.
    [[nodiscard]] bool shown(Entity e) {
        return m.get<transform::Visibility>(e).mode == transform::Visibility::Mode::Inherited;
    }

    Motion m{show_near_grass};
};

TEST_F(NearGrass, PatchesNearerThanTwentyFourMetresAreShown) {
    // The camera stands above this patch, so its distance is 0.
    const Entity under = patch({-4.0f, -4.0f});
    // The limit itself is excluded: exactly 24 m is already too far.
    const Entity at_edge = patch({24.0f, -4.0f});   // nearest edge 24 m east: hidden
    const Entity inside = patch({23.99f, 0.0f});     // 23.99 m: shown
    // Each axis alone is only 20 m away, so measuring per axis would wrongly show this patch.
    const Entity corner = patch({20.0f, 20.0f});     // √800 ≈ 28.3 m: hidden
    camera(0.0f, 0.0f);
    m.app.update();
    EXPECT_TRUE(shown(under));
    EXPECT_FALSE(shown(at_edge));
    EXPECT_TRUE(shown(inside));
    EXPECT_FALSE(shown(corner));
    EXPECT_EQ(grass_distance(GrassPatch{{20, 20}, {28, 28}, true}, 0.0f, 0.0f),
              std::hypot(20.0f, 20.0f));
}

TEST_F(NearGrass, TheSettingOrAnUnclearCameraHidesManagedPatchesAndLeavesTheOthers) {
    const Entity managed = patch({-4.0f, -4.0f});
    const Entity staged = patch({-4.0f, -4.0f}, false);
    // `Visible` is neither of the modes managed patches are given, so any write to this patch
    // would show up in the check below.
    m.app.world().insert(staged, transform::Visibility{transform::Visibility::Mode::Visible});
    m.app.update();
    EXPECT_FALSE(shown(managed)) << "no world camera";
    const Entity first = camera(0.0f, 0.0f);
    m.app.update();
    EXPECT_TRUE(shown(managed));
    camera(1.0f, 1.0f);
    m.app.update();
    EXPECT_FALSE(shown(managed)) << "two world cameras";
    // This leaves one camera, standing over the patch, so from here on only the setting can hide
    // it.
    m.app.world().despawn(first);
    m.app.world().resource<Settings>().graphics.grass = false;
    m.app.update();
    EXPECT_FALSE(shown(managed)) << "the setting is off";
    EXPECT_EQ(m.get<transform::Visibility>(staged).mode, transform::Visibility::Mode::Visible);
    m.app.world().resource<Settings>().graphics.grass = true;
    m.app.update();
    EXPECT_TRUE(shown(managed));
}

TEST(LeanGrass, OnlyBladeVerticesBendAndTheyBendAsTheWindSays) {
    const glm::vec3 camera{0.0f, 10.0f, 0.0f};
    // Ordinary coloured meshes (alpha at most 1) and roots stay where they are.
    for (const float mark : {0.0f, 1.0f, 1.49f}) {
        // A mark carries 2 plus the height above the root, so values this far below 2 belong to no
        // blade and the position comes back exactly.
        EXPECT_EQ(lean_grass({3.0f, 0.2f, 4.0f}, mark, 7.0f, camera), glm::vec3(3.0f, 0.2f, 4.0f));
    }
    // A mark of exactly 2 is a blade's foot: with no height above the root there is nothing to
    // bend.
    EXPECT_EQ(lean_grass({3.0f, 0.0f, 4.0f}, 2.0f, 7.0f, camera), glm::vec3(3.0f, 0.0f, 4.0f));
    // A 0.2 m blade tip near the camera: at most 0.044 m along x, 0.45 of that along z.
    float most_x = 0.0f;
    // 3000 samples 0.037 s apart cover about 111 s of wind, enough to come close to the widest
    // sway.
    for (int step = 0; step < 3000; ++step) {
        const float t = static_cast<float>(step) * 0.037f;
        const glm::vec3 bent = lean_grass({2.0f, 0.2f, 1.0f}, 2.2f, t, camera);
        const float dx = bent.x - 2.0f;
        most_x = std::max(most_x, std::abs(dx));
        // The sideways shift keeps one direction, so z follows x at a fixed ratio.
        EXPECT_NEAR(bent.z - 1.0f, 0.45f * dx, 1e-5f);
        EXPECT_EQ(bent.y, 0.2f);
    }
    EXPECT_LE(most_x, 0.044f + 1e-6f);
    // The lower bound makes sure that the blade really sways, since a still one would pass the
    // upper bound too.
    EXPECT_GT(most_x, 0.035f);
    // Beyond 24 m a blade lies 1.2 times its height deep; between 18 and 24 m it sinks smoothly.
    EXPECT_NEAR(lean_grass({30.0f, 0.2f, 0.0f}, 2.2f, 0.0f, camera).y, 0.2f - 0.24f, 1e-5f);
    // 21 m is the middle of the 18 to 24 m band, so the blade has sunk by half of 1.2 × 0.2 = 0.24
    // m.
    EXPECT_NEAR(lean_grass({21.0f, 0.2f, 0.0f}, 2.2f, 0.0f, camera).y, 0.2f - 0.12f, 1e-5f);
    // Only the horizontal distance counts. With the camera 10 m up, this tip is about 19.6 m away
    // in space, yet it has not begun to sink.
    EXPECT_EQ(lean_grass({17.0f, 0.2f, 0.0f}, 2.2f, 0.0f, camera).y, 0.2f);
}

}  // namespace scenery_motion_test
}  // namespace
}  // namespace vornhall::play::scenery
