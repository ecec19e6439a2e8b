// Lights honour visibility and render layers: a hidden light lights nothing, a light entity
// takes its render layers, and each camera is lit by the first sun on a layer it sees (with
// that sun's shadow map) and by the point lights on its layers.

#include <cmath>
#include <numbers>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"

namespace vornhall::render {
namespace {

using transform::Transform;

TEST(LightLayers, ExtractionKeepsVisibleLightsWithTheirLayers) {
    ecs::App app;
    app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
    ecs::World& world = app.world();
    world.spawn(DirectionalLight{.illuminance = 1.0f}, Transform{});
    world.spawn(DirectionalLight{.illuminance = 2.0f}, Transform{},
                transform::Visibility{transform::Visibility::Mode::Hidden});
    world.spawn(DirectionalLight{.illuminance = 3.0f}, Transform{}, RenderLayers::layer(7));
    const ecs::Entity stage =
        world.spawn(Transform{}, RenderLayers::layer(7),
                    transform::Visibility{transform::Visibility::Mode::Hidden});
    const ecs::Entity lamp =
        world.spawn(PointLight{.intensity = 5.0f}, Transform{}, transform::Visibility{});
    world.set_parent(lamp, stage);
    world.spawn(PointLight{.intensity = 6.0f}, Transform::from_xyz(1.0f, 2.0f, 3.0f),
                RenderLayers::layer(2));
    app.update();
    const RenderWorld& extracted = world.resource<RenderWorld>();
    ASSERT_EQ(extracted.directional_lights.size(), 2u);
    EXPECT_EQ(extracted.directional_lights[0].illuminance, 1.0f);
    EXPECT_EQ(extracted.directional_lights[0].layers, RenderLayers{});
    EXPECT_EQ(extracted.directional_lights[1].illuminance, 3.0f);
    EXPECT_EQ(extracted.directional_lights[1].layers, RenderLayers::layer(7));
    // The lamp under the hidden stage is hidden with it.
    ASSERT_EQ(extracted.point_lights.size(), 1u);
    EXPECT_EQ(extracted.point_lights[0].intensity, 6.0f);
    EXPECT_EQ(extracted.point_lights[0].layers, RenderLayers::layer(2));
    EXPECT_EQ(extracted.point_lights[0].position, glm::vec3(1.0f, 2.0f, 3.0f));

    // Shown again, the stage's lamp lights its layer.
    world.insert(stage, transform::Visibility{transform::Visibility::Mode::Inherited});
    app.update();
    ASSERT_EQ(world.resource<RenderWorld>().point_lights.size(), 2u);
}

constexpr glm::ivec2 layers_frame_size{64, 64};

/// A white square facing a camera on `layer` that draws to the window or an image.
class LitViews : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<Renderer, std::string> created =
            Renderer::create(ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
        world.ambient.brightness = 0.0f;
        StandardMaterial white;
        white.base_color = glm::vec4(1.0f);
        white.fog_enabled = false;
        const Handle<Mesh> quad = world.meshes.add(make_plane(1.0f));
        for (const int layer : {0, 7}) {
            MeshItem item;
            item.mesh = quad;
            item.material = world.materials.add(white);
            item.transform = glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f,
                                         glm::vec3(1, 0, 0));
            item.layers = RenderLayers::layer(layer);
            world.items.push_back(item);
        }
        Camera window_view;
        window_view.projection =
            OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
        window_view.transform = look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
        window_view.tonemapping = Tonemapping::None;
        window_view.clear = ClearKind::Custom;
        world.cameras.push_back(window_view);
        Camera stage_view = window_view;
        stage_view.layers = RenderLayers::layer(7);
        stage_view.target =
            world.images.add(make_render_target_image(layers_frame_size.x, layers_frame_size.y));
        world.cameras.push_back(stage_view);
    }

    /// The centre pixel each camera draws: the window's, then the stage image's.
    std::pair<glm::u8vec4, glm::u8vec4> centres() {
        renderer->render(world, layers_frame_size);
        std::expected<Image, std::string> shown = renderer->read_target(world, WindowTarget{});
        std::expected<Image, std::string> stage =
            renderer->read_target(world, world.cameras[1].target);
        EXPECT_TRUE(shown.has_value());
        EXPECT_TRUE(stage.has_value());
        if (!shown || !stage) {
            return {};
        }
        return {test::pixel_at(*shown, layers_frame_size.x / 2, layers_frame_size.y / 2),
                test::pixel_at(*stage, layers_frame_size.x / 2, layers_frame_size.y / 2)};
    }

    std::optional<platform::Window> window;
    std::optional<Renderer> renderer;
    RenderWorld world;
};

TEST_F(LitViews, EachCameraIsLitByTheSunAndLampsOfItsOwnLayers) {
    // The stage's sun comes first and is blue; the town's is red.
    DirectionalLight stage_sun;
    stage_sun.color = glm::vec3(0.0f, 0.0f, 1.0f);
    stage_sun.direction = glm::vec3(0.0f, 0.0f, -1.0f);
    stage_sun.shadows_enabled = true;
    stage_sun.layers = RenderLayers::layer(7);
    DirectionalLight town_sun = stage_sun;
    town_sun.color = glm::vec3(1.0f, 0.0f, 0.0f);
    town_sun.layers = RenderLayers::layer(0);
    world.directional_lights = {stage_sun, town_sun};
    // A bright green lamp in front of the square, on the stage only.
    world.point_lights.push_back(PointLight{.position = glm::vec3(0.0f, 0.0f, 1.0f),
                                            .color = glm::vec3(0.0f, 1.0f, 0.0f),
                                            .intensity = 400000.0f,
                                            .range = 10.0f,
                                            .layers = RenderLayers::layer(7)});
    const auto [shown, stage] = centres();
    EXPECT_GT(shown.r, 150) << "the town's sun lights the window";
    EXPECT_LT(shown.g, 10) << "the stage's lamp does not";
    EXPECT_LT(shown.b, 10) << "the stage's sun does not";
    EXPECT_GT(stage.b, 150);
    EXPECT_GT(stage.g, 150);
    EXPECT_LT(stage.r, 10);

    // Without a sun on its layer a camera is unlit by suns.
    world.directional_lights = {stage_sun};
    world.point_lights.clear();
    const auto [dark, still_lit] = centres();
    EXPECT_LT(dark.r + dark.g + dark.b, 10);
    EXPECT_GT(still_lit.b, 150);
}

}  // namespace
}  // namespace vornhall::render
