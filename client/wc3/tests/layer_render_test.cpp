// Geoset layers drawn for real with the patched standard material: each filter mode over a
// striped backdrop (with and without multisampling), the team colour beside the team glow,
// and the baked occlusion channel darkening one vertex of a lit square. Both pictures are
// also written to "model_layers_screen.png" and "model_layers_msaa_screen.png" in the working
// folder for a person to look at.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/tests/support/render_support.hpp"
#include "client/wc3/model/geoset_mesh.hpp"
#include "client/wc3/model/materials.hpp"
#include "client/wc3/model/team_colors.hpp"

namespace vornhall::wc3 {
namespace {

constexpr glm::ivec2 frame_size{320, 160};
constexpr float view_height = 4.5f;
constexpr float view_width = view_height * 2.0f;
const glm::vec4 clear_color{0.05f, 0.05f, 0.05f, 1.0f};
/// The layer texture's colour (sRGB bytes); its alpha runs from 0 on the left to 255 on
/// the right.
constexpr glm::u8vec4 layer_color{230, 140, 40, 255};

/// A square in the XY plane facing +Z: corners counter-clockwise from the lower left, the
/// texture upright on it.
Geoset square(glm::vec2 centre, float size, std::vector<std::uint8_t> shade = {}) {
    const float h = size / 2.0f;
    Geoset geoset;
    geoset.positions = {{centre.x - h, centre.y - h, 0},
                        {centre.x + h, centre.y - h, 0},
                        {centre.x + h, centre.y + h, 0},
                        {centre.x - h, centre.y + h, 0}};
    geoset.normals.assign(4, Vec3{0, 0, 1});
    geoset.uv_sets = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    geoset.indices = {0, 1, 2, 0, 2, 3};
    geoset.joints.assign(4, {0, 0, 0, 0});
    geoset.weights.assign(4, {0, 0, 0, 0});
    geoset.vertex_shade = std::move(shade);
    return geoset;
}

render::Image ramp_texture() {
    render::Image image = render::make_solid_image(32, 32, layer_color);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 32; ++x) {
            (*image.data)[(y * 32 + x) * 4 + 3] = static_cast<std::uint8_t>(x * 255 / 31);
        }
    }
    return image;
}

render::Image stripes_texture() {
    render::Image image = render::make_solid_image(2, 1, {200, 200, 200, 255});
    (*image.data)[0] = 40;
    (*image.data)[1] = 60;
    (*image.data)[2] = 110;
    image.sampler = render::Sampler{.mag_filter = render::FilterMode::Nearest,
                                    .min_filter = render::FilterMode::Nearest};
    return image;
}

Layer layer_of(FilterMode filter, std::uint32_t shading) {
    Layer layer;
    layer.filter_mode = filter;
    layer.shading = shading;
    layer.alpha.value = 1.0f;
    return layer;
}

/// Pixel of a point of the XY plane.
glm::ivec2 pixel_of(glm::vec2 point) {
    return {int((point.x / view_width + 0.5f) * frame_size.x),
            int((0.5f - point.y / view_height) * frame_size.y)};
}

class LayerRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = client::test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<render::Renderer, std::string> created = client::test::lean_renderer();
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));

        render::Camera camera;
        camera.projection =
            render::OrthographicProjection{.height = view_height, .near = 0.1f, .far = 100.0f};
        camera.transform = render::look_at(glm::vec3(0, 0, 10), glm::vec3(0.0f));
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = clear_color;
        camera.exposure_ev100 = 6.0f;
        world.cameras.push_back(camera);
        world.ambient.brightness = 80.0f;

        // The backdrop: vertical stripes a fifth of a unit wide, behind everything.
        render::StandardMaterial backdrop;
        backdrop.unlit = true;
        backdrop.fog_enabled = false;
        backdrop.base_color_texture = world.images.add(stripes_texture());
        backdrop.uv_transform[0][0] = view_width * 2.5f;
        render::MeshItem item;
        item.mesh = world.meshes.add(build_geoset_mesh(square({0, 0}, view_width), 0, {}, 0));
        item.material = world.materials.add(backdrop);
        item.transform = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -1));
        world.items.push_back(item);
    }

    /// Adds a layer drawn on a square at `centre` with the given filter and texture.
    void add_layer(glm::vec2 centre, const Layer& layer, render::Handle<render::Image> texture,
                   TextureKind kind = TextureKind::OtherTexture,
                   std::vector<std::uint8_t> shade = {}) {
        const Geoset geoset = square(centre, 1.2f, std::move(shade));
        render::StandardMaterial material = layer_material_settings(layer, 0, texture, 1.0f);
        material.base_color = static_layer_color(layer, geoset, kind);
        render::MeshItem item;
        item.mesh = world.meshes.add(build_geoset_mesh(geoset, 0, {}, 0));
        item.material = world.materials.add(material);
        world.items.push_back(item);
    }

    render::Image draw(std::uint32_t samples) {
        world.cameras[0].msaa_samples = samples;
        return client::test::draw(*renderer, world, frame_size);
    }

    std::optional<platform::Window> window;
    std::optional<render::Renderer> renderer;
    render::RenderWorld world;
};

/// Where each layer of the scene sits.
constexpr glm::vec2 opaque_at{-3.2f, 1.0f};
constexpr glm::vec2 coverage_at{-1.6f, 1.0f};
constexpr glm::vec2 blend_at{0.0f, 1.0f};
constexpr glm::vec2 additive_at{1.6f, 1.0f};
constexpr glm::vec2 multiply_at{3.2f, 1.0f};
constexpr glm::vec2 team_at{-3.2f, -1.1f};
constexpr glm::vec2 glow_at{-1.6f, -1.1f};
constexpr glm::vec2 occluded_at{1.0f, -1.1f};
constexpr glm::vec2 plain_at{2.6f, -1.1f};

TEST_F(LayerRender, FilterModesTeamImagesAndOcclusionOverAKnownBackground) {
    const render::Image backdrop_only = draw(1);

    const render::Handle<render::Image> ramp = world.images.add(ramp_texture());
    const std::uint32_t red = pack_team_color(TeamColor{}.color);
    const render::Handle<render::Image> team = world.images.add(make_team_color_image(red));
    const render::Handle<render::Image> glow = world.images.add(make_team_glow_image(red));
    const render::Handle<render::Image> white = world.images.add(render::make_white_image());
    constexpr std::uint32_t unshaded = shading_flag::unshaded;
    add_layer(opaque_at, layer_of(FilterMode::None, unshaded), ramp);
    add_layer(coverage_at, layer_of(FilterMode::Transparent, unshaded), ramp);
    add_layer(blend_at, layer_of(FilterMode::Blend, unshaded), ramp);
    add_layer(additive_at, layer_of(FilterMode::Additive, 0), ramp);
    add_layer(multiply_at, layer_of(FilterMode::Modulate, 0), ramp);
    add_layer(team_at, layer_of(FilterMode::None, unshaded), team, TextureKind::TeamTexture);
    add_layer(glow_at, layer_of(FilterMode::Additive, 0), glow, TextureKind::GlowTexture);
    // The occluded square's upper right vertex is fully occluded (factor 0.1).
    add_layer(occluded_at, layer_of(FilterMode::None, 0), white, TextureKind::OtherTexture,
              {255, 255, 0, 255});
    add_layer(plain_at, layer_of(FilterMode::None, 0), white);

    const render::Image single = draw(1);
    const render::Image multi = draw(4);
    ASSERT_FALSE(single.level_bytes(0).empty());
    ASSERT_FALSE(multi.level_bytes(0).empty());
    ASSERT_TRUE(render::write_png("model_layers_screen.png", single).has_value());
    ASSERT_TRUE(render::write_png("model_layers_msaa_screen.png", multi).has_value());

    const auto at = [](const render::Image& image, glm::vec2 centre, glm::vec2 offset) {
        const glm::ivec2 p = pixel_of(centre + offset);
        return client::test::pixel_at(image, p.x, p.y);
    };
    // Near the squares' left and right edges the texture's alpha is close to 0 and to 1.
    const glm::vec2 left{-0.57f, 0.0f};
    const glm::vec2 middle{0.02f, 0.0f};
    const glm::vec2 right{0.57f, 0.0f};
    const glm::u8vec4 orange{layer_color.r, layer_color.g, layer_color.b, 255};
    const auto near = [](glm::u8vec4 a, glm::u8vec4 b, int tolerance) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(a[c]) - int(b[c])) > tolerance) {
                return false;
            }
        }
        return true;
    };

    // Opaque ignores the alpha; alpha to coverage without multisampling cuts at one half.
    EXPECT_TRUE(near(at(single, opaque_at, left), orange, 2));
    EXPECT_TRUE(near(at(single, coverage_at, left), at(backdrop_only, coverage_at, left), 2));
    EXPECT_TRUE(near(at(single, coverage_at, right), orange, 2));
    // With four samples a half-covered texel lies between the layer and the backdrop.
    const glm::u8vec4 mixed = at(multi, coverage_at, middle);
    EXPECT_FALSE(near(mixed, orange, 8));
    EXPECT_FALSE(near(mixed, at(backdrop_only, coverage_at, middle), 8));
    // Blending fades in, additive brightens, multiply darkens what is behind.
    EXPECT_TRUE(near(at(single, blend_at, left), at(backdrop_only, blend_at, left), 6));
    EXPECT_TRUE(near(at(single, blend_at, right), orange, 6));
    const glm::u8vec4 behind_add = at(backdrop_only, additive_at, right);
    const glm::u8vec4 added = at(single, additive_at, right);
    EXPECT_GT(int(added.r) + added.g, int(behind_add.r) + behind_add.g + 60);
    const glm::u8vec4 behind_multiply = at(backdrop_only, multiply_at, right);
    const glm::u8vec4 multiplied = at(single, multiply_at, right);
    EXPECT_LT(int(multiplied.b), int(behind_multiply.b) - 20);
    EXPECT_TRUE(near(at(single, multiply_at, left), at(backdrop_only, multiply_at, left), 6));
    // The team colour shows its desaturated pixel; the glow is brightest at its centre.
    EXPECT_TRUE(near(at(single, team_at, {0, 0}), {196, 32, 32, 255}, 2));
    const auto glow_gain = [&](glm::vec2 offset) {
        return int(at(single, glow_at, offset).r) - int(at(backdrop_only, glow_at, offset).r);
    };
    EXPECT_GT(glow_gain({0, 0}), 40);
    EXPECT_LE(glow_gain({0.55f, 0.55f}), 2);
    // Occlusion darkens toward the occluded vertex and leaves the plain square even.
    const glm::vec2 upper_right{0.5f, 0.5f};
    const glm::vec2 lower_left{-0.5f, -0.5f};
    EXPECT_LT(int(at(single, occluded_at, upper_right).g) + 40,
              int(at(single, occluded_at, lower_left).g));
    EXPECT_TRUE(near(at(single, plain_at, upper_right), at(single, plain_at, lower_left), 3));

    EXPECT_TRUE(vornhall::test::matches_reference(single, "client/wc3/tests/data/layers.png", 8));
    EXPECT_TRUE(
        vornhall::test::matches_reference(multi, "client/wc3/tests/data/layers_msaa.png", 8));
}

}  // namespace
}  // namespace vornhall::wc3
