/*
 * Checks the world colour grade at two levels. The first tests call `world_grading` and
 * `same_grading` directly and compare the result with worked numbers. The `GradeApp` tests run a
 * headless app in which `GradePlugin` turns the `WorldGrade` and `Mourning` resources and the
 * brightness setting into a `ColorGrading` on world cameras. An input changed in a resource
 * reaches the camera with the next `app.update()`, so those tests change, update and then read.
 */
#include "client/play/scene/grade.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/states.hpp"
#include "client/play/shared/world_camera.hpp"

namespace vornhall::play {
namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/// The sections of a grading, for checks that apply to all three.
std::array<const render::ColorGradingSection*, 3> sections_of(const render::ColorGrading& g) {
    // The pointers lead into `g`, so the grading must outlive the array; a temporary passed here
    // would leave them dangling.
    return {&g.shadows, &g.midtones, &g.highlights};
}

TEST(WorldGrading, NeutralInputsGiveTheNeutralGrading) {
    const render::ColorGrading made = world_grading(WorldGrade{}, Mourning{}, 1.0f);
    EXPECT_EQ(made, render::ColorGrading{});
    // The equality above holds for whatever the default is, so this line pins the default range
    // itself.
    EXPECT_EQ(made.global.midtones_range, glm::vec2(0.2f, 0.7f));
}

TEST(WorldGrading, BrightnessIsClampedAndAddedInStops) {
    struct Case {
        float brightness;
        float stops;
    };
    // Finite brightness is held to 0.6 to 1.6 and then turned into stops by log2: 2.0 becomes 1.6,
    // which is +0.678. A value that is not finite counts as neutral, so plus infinity gives 0
    // stops and not the upper end of the range.
    const Case cases[] = {
        {2.0f, std::log2(1.6f)},   // about +0.678
        {0.5f, std::log2(0.6f)},   // about -0.737
        {1.2f, std::log2(1.2f)},
        {1.6f, std::log2(1.6f)},
        {0.0f, std::log2(0.6f)},
        {-3.0f, std::log2(0.6f)},
        {nan, 0.0f},
        {infinity, 0.0f},
        {-infinity, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        const render::ColorGrading made = world_grading(WorldGrade{}, Mourning{}, c.brightness);
        EXPECT_NEAR(made.global.exposure, c.stops, 1e-6f);
    }
    // Plain numbers here, so that the expectation does not rest on the same log2 call as the
    // table.
    EXPECT_NEAR(world_grading(WorldGrade{}, Mourning{}, 2.0f).global.exposure, 0.678f, 1e-3f);
    EXPECT_NEAR(world_grading(WorldGrade{}, Mourning{}, 0.5f).global.exposure, -0.737f, 1e-3f);
}

TEST(WorldGrading, ContrastIsAPowerAboutMiddleGreyGuardedBelow) {
    struct Case {
        float contrast;
        float gamma;
        float gain;
    };
    // Gamma is 1 / contrast and gain is 0.18 raised to (gamma − 1): contrast 2 gives gamma 0.5 and
    // gain 0.18^−0.5 = 2.357. Contrast is held at 0.05 or more, which caps gamma at 20 and keeps
    // zero, negative and NaN input from reaching the division.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f},
        {2.0f, 0.5f, 2.357f},
        {0.5f, 2.0f, 0.18f},
        {0.0f, 20.0f, std::pow(0.18f, 19.0f)},
        {-1.0f, 20.0f, std::pow(0.18f, 19.0f)},
        {0.01f, 20.0f, std::pow(0.18f, 19.0f)},
        {nan, 20.0f, std::pow(0.18f, 19.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contrast);
        WorldGrade grade;
        grade.contrast = c.contrast;
        const render::ColorGrading made = world_grading(grade, Mourning{}, 1.0f);
        for (const render::ColorGradingSection* section : sections_of(made)) {
            // Tolerances scale with the expected value because gain runs from 2.357 down to
            // 0.18^19, about 7e-15; a fixed tolerance would accept nearly anything at the small
            // end.
            EXPECT_NEAR(section->gamma, c.gamma, c.gamma * 1e-5f);
            EXPECT_NEAR(section->gain, c.gain, c.gain * 1e-3f);
            EXPECT_EQ(section->saturation, 1.0f);
            EXPECT_EQ(section->contrast, 1.0f);
        }
        // The curve keeps 18 % grey where it is: 0.18 · gain raised to 1/gamma.
        EXPECT_NEAR(std::pow(0.18f * made.midtones.gain, 1.0f / made.midtones.gamma), 0.18f,
                    1e-4f);
    }
}

TEST(WorldGrading, EachFieldReachesOnlyItsOwnPart) {
    WorldGrade lit;
    // Highlights act as a gain on their own section, while shadows below act as a lift, so zero is
    // the neutral shadow value but blacks out the highlights.
    lit.highlights = 0.0f;
    const render::ColorGrading no_highlights = world_grading(lit, Mourning{}, 1.0f);
    EXPECT_EQ(no_highlights.highlights.gain, 0.0f);
    EXPECT_EQ(no_highlights.midtones, render::ColorGradingSection{});
    EXPECT_EQ(no_highlights.shadows, render::ColorGradingSection{});

    WorldGrade lifted;
    lifted.shadows = 0.3f;
    const render::ColorGrading shadows = world_grading(lifted, Mourning{}, 1.0f);
    EXPECT_EQ(shadows.shadows.lift, 0.3f);
    EXPECT_EQ(shadows.midtones, render::ColorGradingSection{});
    EXPECT_EQ(shadows.highlights, render::ColorGradingSection{});

    // Place and mourning combine differently by field: exposures add, 0.5 − 0.8 + log2(1) = −0.3,
    // while saturations multiply, 1.4 · 0.2 = 0.28. Temperature and tint pass through unchanged.
    WorldGrade place{0.5f, 0.2f, -0.1f, 1.4f, 1.0f, 0.0f, 1.0f};
    const render::ColorGrading warm = world_grading(place, Mourning{0.2f, -0.8f}, 1.0f);
    EXPECT_NEAR(warm.global.exposure, -0.3f, 1e-6f);
    EXPECT_EQ(warm.global.temperature, 0.2f);
    EXPECT_EQ(warm.global.tint, -0.1f);
    EXPECT_EQ(warm.global.hue, 0.0f);
    EXPECT_NEAR(warm.global.post_saturation, 0.28f, 1e-6f);
}

TEST(WorldGrading, FullMourningInANeutralPlaceGreysAndDarkens) {
    const render::ColorGrading made = world_grading(WorldGrade{}, Mourning{0.2f, -0.8f}, 1.2f);
    EXPECT_FLOAT_EQ(made.global.post_saturation, 0.2f);
    // The player's brightness still counts under mourning: −0.8 + 0.263 is about −0.537 stops.
    EXPECT_NEAR(made.global.exposure, -0.8f + std::log2(1.2f), 1e-6f);
}

TEST(SameGrading, AValueThatIsNotANumberAlwaysDiffers) {
    render::ColorGrading a;
    EXPECT_TRUE(same_grading(a, a));
    render::ColorGrading b = a;
    b.highlights.lift = 0.01f;
    EXPECT_FALSE(same_grading(a, b));
    // Back to equal before the next change, so that each check differs from `a` in one field
    // alone.
    b = a;
    b.global.midtones_range.y = 0.75f;
    EXPECT_FALSE(same_grading(a, b));
    b = a;
    b.shadows.gain = nan;
    // NaN is unequal even to itself, so a grading that holds one differs from itself. Code that
    // writes only on a difference would therefore write such a grading every time.
    EXPECT_FALSE(same_grading(b, b));
}

/// The grade in a headless app with the app states and the settings.
class GradeApp : public ::testing::Test {
protected:
    GradeApp() {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_resource(Settings{}).add_plugins(GradePlugin{});
        go(AppState::Lobby);
        go(AppState::Match);
    }
    void go(AppState state) {
        // This only requests the state; the frame that follows carries out the change, so both
        // steps are needed before a test looks at the result.
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    // Spawns the camera without a grading and without running a frame, so the caller's next update
    // is the first one it sees.
    ecs::Entity camera() {
        return app.world().spawn(WorldCamera{}, ecs::DespawnOnExit<InWorld>{InWorld{}});
    }
    // Gives null while the entity has no grading, which is why the first test asserts on it before
    // reading through it.
    const render::ColorGrading* grading_of(ecs::Entity e) {
        return app.world().get<render::ColorGrading>(e);
    }

    ecs::App app;
};

TEST_F(GradeApp, ANewCameraIsGradedFromItsFirstFrameAndASteadyFrameWritesNothing) {
    const ecs::Entity first = camera();
    // Carries a grading but no `WorldCamera`, so it must keep the neutral value although the
    // place's contrast is now 2.
    const ecs::Entity other = app.world().spawn(render::ColorGrading{});
    app.world().resource<WorldGrade>().contrast = 2.0f;
    app.update();
    ASSERT_NE(grading_of(first), nullptr);
    EXPECT_EQ(*grading_of(first), world_grading(WorldGrade{.contrast = 2.0f}, Mourning{}, 1.0f));
    EXPECT_EQ(*grading_of(other), render::ColorGrading{}) << "only world cameras are graded";

    // With no input changed, writing an equal grading again would still show up as a write here.
    const ecs::FrameWrites steady = ecs::count_idle_writes(app, 2);
    EXPECT_TRUE(steady.by_type.empty()) << steady.describe();

    app.world().resource<Mourning>() = Mourning{0.2f, -0.8f};
    app.world().resource<Settings>().graphics.brightness = 2.0f;
    app.update();
    EXPECT_FLOAT_EQ(grading_of(first)->global.post_saturation, 0.2f);
    // Brightness 2.0 is held to 1.6 in the app as well: −0.8 + 0.678 is about −0.122 stops.
    EXPECT_NEAR(grading_of(first)->global.exposure, -0.8f + std::log2(1.6f), 1e-6f);
}

TEST_F(GradeApp, ACameraGradedByHandIsPutRightOnTheNextFrame) {
    const ecs::Entity world_camera = camera();
    app.update();
    render::ColorGrading wrong;
    wrong.global.hue = 1.0f;
    // None of the inputs change in this frame, so the repair cannot depend on a changed resource;
    // the camera's own value has to be compared.
    app.world().insert(world_camera, wrong);
    app.update();
    EXPECT_EQ(*grading_of(world_camera), render::ColorGrading{});
}

TEST_F(GradeApp, LeavingTheWorldMakesBothInputsNeutralAgain) {
    // No frame runs between these writes and leaving, so the neutral values seen afterwards come
    // from the change of state itself.
    app.world().resource<WorldGrade>() = WorldGrade{1.0f, 0.3f, 0.2f, 0.5f, 2.0f, 0.1f, 0.7f};
    app.world().resource<Mourning>() = Mourning{0.2f, -0.8f};
    go(AppState::Lobby);
    EXPECT_EQ(app.world().resource<WorldGrade>(), WorldGrade{});
    EXPECT_EQ(app.world().resource<Mourning>(), Mourning{});
    go(AppState::Town);
    EXPECT_EQ(app.world().resource<WorldGrade>(), WorldGrade{});
}

}  // namespace
}  // namespace vornhall::play
