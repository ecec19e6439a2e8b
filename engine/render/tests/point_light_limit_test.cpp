// A view is lit by up to 64 point lights, the nearest to its camera first: lights that are
// 17th and 64th nearest both light the surface, and a light pushed back to 65th lights nothing.

#include <numbers>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"

namespace vornhall::render {
namespace {

constexpr glm::ivec2 light_limit_frame_size{64, 64};

/// A lamp that lights nothing (its range ends long before the square) `distance` metres
/// above the camera, so that only its rank among the nearest lights matters.
PointLight dark_lamp(float distance) {
    return PointLight{
        .position = glm::vec3(0.0f, distance, 5.0f), .intensity = 1.0f, .range = 0.01f};
}

/// A white lit square at the origin facing an orthographic camera at z = 5, lit only
/// by the test's point lights.
class PointLightLimit : public ::testing::Test {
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
        MeshItem item;
        item.mesh = world.meshes.add(make_plane(1.0f));
        item.material = world.materials.add(white);
        item.transform =
            glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
        world.items.push_back(item);
        Camera view;
        view.projection = OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
        view.transform = look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
        view.tonemapping = Tonemapping::None;
        view.clear = ClearKind::Custom;
        world.cameras.push_back(view);
    }

    /// The pixels over the square's left (x = −0.25) and right (x = 0.25) halves.
    std::pair<glm::u8vec4, glm::u8vec4> halves() {
        renderer->render(world, light_limit_frame_size);
        std::expected<Image, std::string> shown = renderer->read_target(world, WindowTarget{});
        EXPECT_TRUE(shown.has_value());
        if (!shown) {
            return {};
        }
        return {test::pixel_at(*shown, 24, light_limit_frame_size.y / 2),
                test::pixel_at(*shown, 40, light_limit_frame_size.y / 2)};
    }

    std::optional<platform::Window> window;
    std::optional<Renderer> renderer;
    RenderWorld world;
};

TEST_F(PointLightLimit, TheSeventeenthAndTheSixtyFourthNearestLightTheSurface) {
    // 16 dark lamps nearer than the green one (4.5 m), 46 between it and the red one (4.8 m).
    for (int i = 0; i < 16; ++i) {
        world.point_lights.push_back(dark_lamp(4.0f));
    }
    // Green over the left half, its range short of the right half.
    world.point_lights.push_back(PointLight{.position = glm::vec3(-0.25f, 0.0f, 0.5f),
                                            .color = glm::vec3(0.0f, 1.0f, 0.0f),
                                            .intensity = 400000.0f,
                                            .range = 0.65f});
    for (int i = 0; i < 46; ++i) {
        world.point_lights.push_back(dark_lamp(4.65f));
    }
    // Red over the right half, the farthest of all.
    world.point_lights.push_back(PointLight{.position = glm::vec3(0.25f, 0.0f, 0.2f),
                                            .color = glm::vec3(1.0f, 0.0f, 0.0f),
                                            .intensity = 400000.0f,
                                            .range = 0.35f});
    ASSERT_EQ(world.point_lights.size(), 64u);
    const auto [left, right] = halves();
    EXPECT_GT(left.g, 150) << "the 17th nearest light shines";
    EXPECT_LT(left.r, 10);
    EXPECT_GT(right.r, 150) << "the 64th nearest light shines";
    EXPECT_LT(right.g, 10);

    // One more lamp nearer than the red one pushes it to 65th: it is dropped, the green stays.
    world.point_lights.push_back(dark_lamp(4.65f));
    const auto [still_green, dark] = halves();
    EXPECT_GT(still_green.g, 150);
    EXPECT_LT(dark.r + dark.g + dark.b, 10) << "the 65th nearest light is dropped";
}

}  // namespace
}  // namespace vornhall::render
