// Glows drawn for real under a display and compared with a reference picture: two
// swordsmen, one at rest and one in the middle of its swing, each with a glowing blade and a
// glowing body whose shells bend with the skin. The picture is kept in the working folder as
// "model_glows_screen.png" for a look.

#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/effects/weapon_glow.hpp"
#include "client/wc3/tests/glow_model.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using testing::ModelRender;
using testing::ModelScene;

Wc3Animation glow_held_at(std::uint64_t sequence, float time) {
    Wc3Animation animation;
    animation.sequence = sequence;
    animation.time = time;
    animation.paused = true;
    return animation;
}

TEST_F(ModelRender, WeaponAndBodyGlowsFollowTheSkinIntoASecondPose) {
    ModelScene scene(testing::glow_pack(), {1.9f, 0.95f, 0.9f}, {0.0f, 0.55f, 0.0f});
    BodyGlow body;
    body.color = {0.35f, 0.55f, 1.0f};
    body.fade = 1.0f;
    body.trunk = 0.3f;
    const WeaponGlow blade{{0.3f, 1.0f, 0.35f}, 1.0f};
    for (const auto& [at, animation] :
         {std::pair{glm::vec3(0.0f, 0.0f, -0.45f), glow_held_at(0, 0.0f)},
          std::pair{glm::vec3(0.0f, 0.0f, 0.45f), glow_held_at(1, 500.0f)}}) {
        const ecs::Entity e =
            scene.request_playing(std::string(testing::glow_model_path), at, animation, 1.0f);
        scene.world().insert(e, body, blade);
    }
    ASSERT_TRUE(scene.settle());
    for (const ecs::Entity e : scene.requests) {
        ASSERT_NE(scene.world().get<GlowLayers>(e), nullptr);
        EXPECT_EQ(scene.world().get<GlowLayers>(e)->layers.size(), 2u);
        ASSERT_NE(scene.world().get<BodyGlowParts>(e), nullptr);
    }
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_glows_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_glows.png", 8));
}

TEST_F(ModelRender, AGlowShellOnTheBodysOwnSurfaceShowsFromEverySide) {
    ModelScene scene(testing::glow_pack(), {2.0f, 0.8f, 0.0f}, {0.0f, 0.55f, 0.0f});
    BodyGlow even;
    even.color = {1.0f, 0.2f, 0.9f};
    even.fade = 1.0f;
    even.trunk = 1.0f;
    const ecs::Entity e =
        scene.request_playing(std::string(testing::glow_model_path), {}, glow_held_at(0, 0.0f));
    scene.world().insert(e, even);
    ASSERT_TRUE(scene.settle());
    // Draws from `eye` with only the inner shells (which lie on the body's own surface) lit,
    // or with no shell lit.
    const auto draw_from = [&](glm::vec3 eye, bool inner) {
        for (auto [camera, at] :
             scene.world().query<const render::Camera&, transform::Transform&>()) {
            (void)camera;
            at->translation = eye;
            at->rotation = glm::quat_cast(glm::mat3(render::look_at(eye, {0.0f, 0.55f, 0.0f})));
        }
        scene.app.frame(0.0);
        const BodyGlowParts& parts = *scene.world().get<BodyGlowParts>(e);
        for (std::size_t i = 0; i < parts.shells.size(); ++i) {
            render::StandardMaterial& m =
                *scene.world().resource<render::RenderWorld>().materials.get_mut(
                    parts.shells[i].material);
            if (!inner || i % 2 == 1) {
                m.base_color.a = 0.0f;
            }
        }
        return scene.draw(*renderer);
    };
    for (const glm::vec3 eye : {glm::vec3(2.0f, 0.8f, 0.0f), glm::vec3(-2.0f, 0.8f, 0.0f),
                                glm::vec3(0.0f, 0.8f, 2.0f), glm::vec3(0.0f, 0.8f, -2.0f),
                                glm::vec3(0.3f, 2.4f, 0.3f)}) {
        SCOPED_TRACE(eye.x + 10.0f * eye.z + 100.0f * eye.y);
        const std::optional<render::Image> lit = draw_from(eye, true);
        const std::optional<render::Image> bare = draw_from(eye, false);
        ASSERT_TRUE(lit && bare && lit->data && bare->data);
        std::size_t brighter = 0;
        for (std::size_t i = 0; i < lit->data->size(); i += 4) {
            brighter += (*lit->data)[i] > (*bare->data)[i] + 12 ? 1 : 0;
        }
        EXPECT_GT(brighter, 2000u);
    }
}

}  // namespace
}  // namespace vornhall::wc3
