// The world camera: spawned on every entry into the world with its projection, placement and
// bloom, and every 3D camera kept in line with the graphics options.

#include "client/play/shared/world_camera.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "client/play/scene/tests/scene_fixture.hpp"

namespace vornhall::play {
namespace {
namespace world_camera_test {

using namespace test;
using ecs::Entity;

// Returns the first marked camera the query yields, or the null entity if there is none, so
// callers check is_alive() before relying on it.
Entity world_camera(SceneApp& s) {
    for (auto [e, marker] : s.world().query<Entity, const WorldCamera&>()) {
        return e;
    }
    return Entity::null();
}

// A reference to the live settings: a write takes effect on cameras when the next frame runs.
Graphics& graphics(SceneApp& s) { return s.world().resource<Settings>().graphics; }

TEST(WorldCamera, EveryEntrySpawnsOneCameraLookingAtTheMiddle) {
    SceneApp s;
    // Chosen before entering the world, so the 4 samples expected below belong to this choice and
    // not to a default.
    graphics(s).antialiasing = Antialiasing::Msaa;
    s.go(AppState::Town);
    const Entity camera = world_camera(s);
    ASSERT_TRUE(s.world().is_alive(camera));
    const render::Camera& lens = *s.world().get<render::Camera>(camera);
    const auto* perspective = std::get_if<render::PerspectiveProjection>(&lens.projection);
    ASSERT_NE(perspective, nullptr);
    // 70° in radians.
    EXPECT_FLOAT_EQ(perspective->fov_y, 1.2217305f);
    EXPECT_FLOAT_EQ(perspective->near, 0.1f);
    EXPECT_FLOAT_EQ(perspective->far, 1000.0f);
    EXPECT_EQ(lens.tonemapping, render::Tonemapping::Filmic);
    EXPECT_EQ(s.world().get<render::Msaa>(camera)->samples, 4u);
    EXPECT_EQ(*s.world().get<render::Bloom>(camera), world_bloom());
    const transform::Transform& at = *s.world().get<transform::Transform>(camera);
    EXPECT_NEAR(glm::length(at.translation), 20.0f, 1e-4f);
    // The camera looks along its −Z at the origin, +Y up.
    const glm::vec3 ahead = at.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // The direction from the camera to the origin and the rotated −Z must be the same unit vector,
    // so their difference has no length.
    EXPECT_NEAR(glm::length(glm::normalize(-at.translation) - ahead), 0.0f, 1e-5f);
    // A camera rolled upside down would still look at the origin; this rules it out.
    EXPECT_GT((at.rotation * glm::vec3(0.0f, 1.0f, 0.0f)).y, 0.0f);
    // Height over distance is the sine of the elevation: 56° puts the camera about 16.6 above the
    // ground plane at distance 20.
    EXPECT_NEAR(std::asin(at.translation.y / 20.0f), 56.0f * 3.14159265f / 180.0f, 1e-5f);

    // Town to match leaves and enters the world: one new camera at its start placement.
    s.go(AppState::Match);
    const Entity again = world_camera(s);
    EXPECT_FALSE(s.world().is_alive(camera));
    ASSERT_TRUE(s.world().is_alive(again));
    EXPECT_EQ(*s.world().get<transform::Transform>(again), world_camera_start());
    // The lobby is outside the world, so the camera goes and none replaces it.
    s.go(AppState::Lobby);
    EXPECT_FALSE(s.world().is_alive(again));
}

TEST(WorldCamera, AntialiasingChoicesMoveBetweenSamplesAndFilters) {
    SceneApp s;
    graphics(s).antialiasing = Antialiasing::Msaa;
    s.go(AppState::Match);
    const Entity camera = world_camera(s);
    struct Step {
        Antialiasing choice;
        std::uint32_t samples;
        bool fxaa;
        bool smaa;
    };
    // The steps run on one camera, so each must also undo the one before: Msaa has to remove the
    // Smaa filter, and Fxaa has to bring 4 samples back to 1.
    for (const Step& step : {Step{Antialiasing::Smaa, 1, false, true},
                             Step{Antialiasing::Msaa, 4, false, false},
                             Step{Antialiasing::Fxaa, 1, true, false},
                             Step{Antialiasing::Off, 1, false, false}}) {
        SCOPED_TRACE(static_cast<int>(step.choice));
        graphics(s).antialiasing = step.choice;
        s.frame();
        EXPECT_EQ(s.world().get<render::Msaa>(camera)->samples, step.samples);
        EXPECT_EQ(s.world().has<render::Fxaa>(camera), step.fxaa);
        EXPECT_EQ(s.world().has<render::Smaa>(camera), step.smaa);
        EXPECT_TRUE(s.world().has<render::Bloom>(camera)) << "nothing else is removed";
        EXPECT_TRUE(s.world().has<render::Vignette>(camera));
    }
}

TEST(WorldCamera, BloomOffGoesBeforeTheSecondFrameEndsAndOtherCamerasFollow) {
    SceneApp s;
    graphics(s).bloom = false;
    graphics(s).vignette = false;
    graphics(s).antialiasing = Antialiasing::Fxaa;
    s.go(AppState::Town);
    const Entity camera = world_camera(s);
    s.frame();
    EXPECT_FALSE(s.world().has<render::Bloom>(camera));
    EXPECT_FALSE(s.world().has<render::Vignette>(camera));

    // Spawned with bloom but without samples or a filter, so the next frame has to take one
    // component away and add the others.
    const Entity stage = s.world().spawn(render::Camera{}, render::Bloom{});
    render::Camera flat;
    // The kind is what keeps this camera out: the graphics options are applied to 3D cameras only,
    // so it never gets Msaa.
    flat.kind = render::CameraKind::Ui2d;
    const Entity interface = s.world().spawn(flat);
    s.frame();
    EXPECT_FALSE(s.world().has<render::Bloom>(stage));
    EXPECT_TRUE(s.world().has<render::Fxaa>(stage));
    EXPECT_EQ(s.world().get<render::Msaa>(stage)->samples, 1u);
    EXPECT_FALSE(s.world().has<render::Msaa>(interface));

    // Bloom and vignette on again: the world camera's own settings.
    graphics(s).bloom = true;
    graphics(s).vignette = true;
    s.frame();
    // This camera started with a default Bloom, which was removed; what comes back is the world's
    // bloom, not the value it had.
    EXPECT_EQ(*s.world().get<render::Bloom>(stage), world_bloom());
    EXPECT_EQ(*s.world().get<render::Vignette>(camera), world_vignette());
}

TEST(WorldCamera, TheResolutionSettingScalesTheWindowsCamerasAndNotAnImages) {
    SceneApp s;
    graphics(s).resolution = 75;
    s.go(AppState::Match);
    const Entity camera = world_camera(s);
    ASSERT_NE(s.world().get<render::ResolutionScale>(camera), nullptr)
        << "the camera is spawned at the setting's size";
    EXPECT_FLOAT_EQ(s.world().get<render::ResolutionScale>(camera)->scale, 0.75f);
    render::Camera into_image;
    // Drawing into an image instead of the window is what exempts this camera from the scale.
    into_image.target = render::Handle<render::Image>{3, 0};
    const Entity exported = s.world().spawn(into_image);
    struct Step {
        std::uint8_t percent;
        float scale;
    };
    // The percentage is held between 50 and 100 before it becomes a scale: 65 gives 0.65, 20 and 0
    // both give 0.5, and 140 and 255 both give 1. 255 is the largest value the setting's type can
    // hold.
    for (const Step step : {Step{50, 0.5f}, Step{100, 1.0f}, Step{65, 0.65f}, Step{20, 0.5f},
                            Step{0, 0.5f}, Step{140, 1.0f}, Step{255, 1.0f}}) {
        SCOPED_TRACE(static_cast<int>(step.percent));
        graphics(s).resolution = step.percent;
        s.frame();
        ASSERT_NE(s.world().get<render::ResolutionScale>(camera), nullptr);
        EXPECT_FLOAT_EQ(s.world().get<render::ResolutionScale>(camera)->scale, step.scale);
        ASSERT_NE(s.world().get<render::ResolutionScale>(exported), nullptr);
        // The exempt camera does carry the component, with a scale of 1, rather than going without
        // it.
        EXPECT_FLOAT_EQ(s.world().get<render::ResolutionScale>(exported)->scale, 1.0f)
            << "a camera drawing into an image (a video's frames) keeps its full size";
    }
}

}  // namespace world_camera_test
}  // namespace
}  // namespace vornhall::play
