// The patched standard material drawn for real: wet against dry ground, the stealth
// shimmer's alpha and the outline shell, over a known clear colour.

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/renderer.hpp"

#include "client/base/lean_shaders/lean_shaders.hpp"
#include "client/tests/support/render_support.hpp"

namespace vornhall::base {
namespace {

using render::StandardMaterial;

// With the orthographic height of 2 used below, 90 rows make 45 pixels per world unit; the tests
// work out pixel positions from this.
constexpr glm::ivec2 frame_size{160, 90};
// The three channels differ, so a wrong blend shows up in each of them by a different amount.
const glm::vec4 background{0.2f, 0.4f, 0.6f, 1.0f};

// Each renderer gets a store of its own, so patching one leaves the unpatched baseline alone. The
// patches have to be in the store before create is given it.
render::Renderer make_renderer(bool patched) {
    render::ShaderStore store = render::ShaderStore::with_builtin_shaders();
    if (patched) {
        patch_lean_shaders(store);
    }
    std::expected<render::Renderer, std::string> created = render::Renderer::create(store);
    EXPECT_TRUE(created.has_value()) << (created ? "" : created.error());
    return std::move(*created);
}

class LeanShadersRender : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = client::test::open_hidden_gl_window(&why);
        // A fatal failure in SetUp keeps the test body from running, so no renderer is made
        // without a window.
        ASSERT_TRUE(window.has_value()) << why;
    }

    /// A flat stone ground filling the view, seen from above, lit by the sun.
    static render::RenderWorld ground(float ior) {
        render::RenderWorld world;
        render::Camera camera;
        // The offset of 0.5 in z keeps the view from pointing exactly straight down.
        camera.transform = render::look_at(glm::vec3(0.0f, 12.0f, 0.5f), glm::vec3(0.0f));
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = background;
        world.cameras.push_back(camera);
        render::DirectionalLight sun;
        sun.illuminance = 2000.0f;
        sun.direction = glm::vec3(-0.2f, -1.0f, -0.1f);
        world.directional_lights = {sun};
        StandardMaterial stone;
        stone.base_color = glm::vec4(0.35f, 0.33f, 0.3f, 1.0f);
        stone.ior = ior;
        render::MeshItem item;
        item.mesh = world.meshes.add(render::make_plane(60.0f));
        item.material = world.materials.add(stone);
        world.items.push_back(item);
        return world;
    }

    /// One quad facing the orthographic camera, over the background.
    static render::RenderWorld facing_quad(const StandardMaterial& material) {
        render::RenderWorld world;
        render::Camera camera;
        // A height of 2 puts the top edge of the view at y = 1 and the bottom edge at y = -1.
        camera.projection =
            render::OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
        camera.transform = render::look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
        camera.tonemapping = render::Tonemapping::None;
        camera.clear = render::ClearKind::Custom;
        camera.clear_color = background;
        world.cameras.push_back(camera);
        // Without ambient light or a sun, only unlit materials show their colour. The baked
        // occlusion test turns the ambient light on again.
        world.ambient.brightness = 0.0f;
        render::MeshItem item;
        item.mesh = world.meshes.add(render::make_plane(1.0f));
        item.material = world.materials.add(material);
        // The plane is made facing up; a quarter turn about x brings its normal from +y to +z,
        // towards the camera at z = 5.
        item.transform =
            glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
        world.items.push_back(item);
        return world;
    }

    // As a fixture member the window outlives the renderers, which are locals of the test bodies.
    std::optional<platform::Window> window;
};

TEST_F(LeanShadersRender, WetGroundDarkensAndDryGroundIsUnchanged) {
    // The capture starts before the renderers are made, so messages from their creation count as
    // well as those from drawing.
    ecs::LogCapture log;
    render::Renderer plain = make_renderer(false);
    render::Renderer lean = make_renderer(true);

    render::RenderWorld dry_world = ground(1.5f);
    const render::Image dry_plain = client::test::draw(plain, dry_world, frame_size);
    const render::Image dry = client::test::draw(lean, dry_world, frame_size);
    // 0.5 gives a wetness of exactly 1, and being below 1.0 it also switches off the ambient
    // specular part.
    render::RenderWorld wet_world = ground(0.5f);
    const render::Image wet = client::test::draw(lean, wet_world, frame_size);
    EXPECT_EQ(log.count("render"), 0) << log.text();
    ASSERT_FALSE(dry.level_bytes(0).empty());
    ASSERT_FALSE(wet.level_bytes(0).empty());

    // An index of refraction of 1.5 shows no wetness: the look is the renderer's own.
    int worst = 0;
    // Keeps the largest difference of any single byte, so one stray pixel is enough to fail; an
    // average would hide it.
    for (std::size_t i = 0; i < dry.level_bytes(0).size(); ++i) {
        worst = std::max(worst,
                         std::abs(int{dry.level_bytes(0)[i]} - int{dry_plain.level_bytes(0)[i]}));
    }
    EXPECT_LE(worst, 2);
    // 0.5 is fully wet on flat ground: soaked colour is darker on the whole, and it varies
    // from damp patches to puddles.
    EXPECT_LT(client::test::mean_brightness(wet), client::test::mean_brightness(dry) * 0.95);
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < frame_size.y; ++y) {
        for (int x = 0; x < frame_size.x; ++x) {
            const int r = client::test::pixel_at(wet, x, y).r;
            darkest = std::min(darkest, r);
            lightest = std::max(lightest, r);
        }
    }
    // Even darkening of the whole ground would pass the brightness check above, but not this one,
    // which asks for a spread in the red channel.
    EXPECT_GT(lightest - darkest, 10);
}

TEST_F(LeanShadersRender, CloakMakesTheSurfaceShimmerThrough) {
    render::Renderer lean = make_renderer(true);
    StandardMaterial material;
    material.base_color = glm::vec4(0.8f, 0.2f, 0.1f, 1.0f);
    // Unlit output is the base colour itself, which lets the expected pixel be worked out by hand.
    // It also takes the cloak's branch that adds the glow straight to the base colour.
    material.unlit = true;
    material.fog_enabled = false;
    // The cloak works through alpha, so the material has to blend for the background to show.
    material.alpha_mode.kind = render::AlphaModeKind::Blend;

    render::RenderWorld plain_world = facing_quad(material);
    const render::Image plain = client::test::draw(lean, plain_world, frame_size);
    material.thickness = 1.0f;
    render::RenderWorld cloaked_world = facing_quad(material);
    const render::Image cloaked = client::test::draw(lean, cloaked_world, frame_size);
    ASSERT_FALSE(cloaked.level_bytes(0).empty());

    const int cx = frame_size.x / 2;
    const int cy = frame_size.y / 2;
    const glm::u8vec4 uncloaked = client::test::pixel_at(plain, cx, cy);
    EXPECT_NEAR(uncloaked.r, client::test::srgb_byte(0.8f), 2.0f);

    // Facing the camera there is no edge; the haze at the pixel's height decides how much
    // shows: alpha = 0.45 + 0.45 haze², glow = (0.22, 0.2, 0.75) × 0.08 haze.
    const float y = 1.0f - (static_cast<float>(cy) + 0.5f) * 2.0f / frame_size.y;
    // This takes the time as 0 and leaves out sway. At the middle pixel x is about 0.011, so sway
    // is about 0.056 and moves haze by less than 0.05, which the tolerance of 3 below absorbs.
    const float haze = 0.5f + 0.5f * std::sin(y * 9.0f);
    const float shows = 0.45f + 0.45f * haze * haze;
    const glm::vec3 glow = glm::vec3(0.22f, 0.2f, 0.75f) * (0.08f * haze);
    const glm::vec3 surface = glm::vec3(0.8f, 0.2f, 0.1f) + glow;
    const glm::u8vec4 shimmer = client::test::pixel_at(cloaked, cx, cy);
    for (int c = 0; c < 3; ++c) {
        // The blend is computed in linear light and encoded to an sRGB byte last; mixing encoded
        // values would give other numbers. Here haze is about 0.45 and shows about 0.54, so red
        // comes to about 0.53 before encoding.
        const float expected =
            client::test::srgb_byte(surface[c] * shows + background[c] * (1.0f - shows));
        EXPECT_NEAR(shimmer[c], expected, 3.0f) << "channel " << c;
    }
}

TEST_F(LeanShadersRender, AnOutlineShellShowsOnlyItsEdge) {
    render::Renderer lean = make_renderer(true);
    StandardMaterial material;
    material.base_color = glm::vec4(0.1f, 0.9f, 0.2f, 1.0f);
    material.unlit = true;
    material.fog_enabled = false;
    material.alpha_mode.kind = render::AlphaModeKind::Blend;
    // Any negative value turns the shell on.
    material.attenuation_distance = -1.0f;
    render::RenderWorld world = facing_quad(material);
    const render::Image shell = client::test::draw(lean, world, frame_size);
    ASSERT_FALSE(shell.level_bytes(0).empty());
    // Seen straight on a shell is all middle and no edge: the background shows through.
    const glm::u8vec4 middle = client::test::pixel_at(shell, frame_size.x / 2, frame_size.y / 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(middle[c], client::test::srgb_byte(background[c]), 2.0f) << "channel " << c;
    }
    // A sphere's rim is seen edge-on and shows its colour.
    render::MeshItem sphere = world.items[0];
    // A radius of 0.9 is 40.5 pixels, so the pixel 40 above the middle lies just inside the
    // silhouette. There the normal's dot product with the view is about 0.22, which gives an alpha
    // of about 0.37.
    sphere.mesh = world.meshes.add(render::make_uv_sphere(0.9f, 64, 32));
    sphere.transform = glm::mat4(1.0f);
    // The sphere replaces the quad and keeps its material, so nothing else covers the background.
    world.items = {sphere};
    const render::Image ball = client::test::draw(lean, world, frame_size);
    const glm::u8vec4 centre = client::test::pixel_at(ball, frame_size.x / 2, frame_size.y / 2);
    const glm::u8vec4 rim = client::test::pixel_at(ball, frame_size.x / 2, frame_size.y / 2 - 40);
    EXPECT_NEAR(centre.g, client::test::srgb_byte(background.g), 2.0f);
    EXPECT_GT(rim.g, client::test::srgb_byte(background.g) + 12.0f);
}

TEST_F(LeanShadersRender, GrassBendsByItsHeightAndARootDoesNotMove) {
    render::Renderer lean = make_renderer(true);
    StandardMaterial material;
    material.base_color = glm::vec4(0.2f, 0.7f, 0.2f, 1.0f);
    material.unlit = true;
    material.fog_enabled = false;
    // NOTE: one world for all three, so that each blade is a mesh of its own.
    render::RenderWorld world = facing_quad(material);
    // Draws the quad with one mark on all its vertices, as if each stood at the same height above
    // a root. The white colour leaves the material's own colour as it is.
    auto blade = [&](float mark) {
        render::Mesh mesh = render::make_plane(1.0f);
        mesh.colors.assign(mesh.positions.size(), glm::vec4(1.0f, 1.0f, 1.0f, mark));
        world.items[0].mesh = world.meshes.add(std::move(mesh));
        return client::test::draw(lean, world, frame_size);
    };
    // An alpha of 1 is under the limit of 1.5, so this image is the unmoved reference for the
    // other two.
    const render::Image plain = blade(1.0f);
    const render::Image root = blade(2.0f);
    const render::Image tall = blade(3.0f);
    ASSERT_FALSE(plain.level_bytes(0).empty());
    int root_moved = 0;
    int tall_moved = 0;
    for (std::size_t i = 0; i < plain.level_bytes(0).size(); ++i) {
        // Each comparison adds 0 or 1, so the sums count differing bytes and not how far they
        // differ.
        root_moved += plain.level_bytes(0)[i] != root.level_bytes(0)[i];
        tall_moved += plain.level_bytes(0)[i] != tall.level_bytes(0)[i];
    }
    // Alpha 2 is a vertex at the blade's root: height 0, no bend. Alpha 3 is a metre up.
    EXPECT_EQ(root_moved, 0);
    // At 45 pixels per unit the greatest bend of 0.22 is about 10 pixels, enough to change the
    // quad's edges. The camera is about 5 units away, well short of the 18 where blades start to
    // sink.
    EXPECT_GT(tall_moved, 100);
}

// Undoes the sRGB encoding of a pixel byte, giving 0 to 1 in linear light. The halving tested
// below holds only there: byte 188, not 128, is about half of 255's light.
float srgb_to_linear(float byte) {
    const float c = byte / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

TEST_F(LeanShadersRender, OcclusionBakedIntoTheSecondUvSetDarkensTheAmbientLight) {
    render::Renderer lean = make_renderer(true);
    StandardMaterial material;
    material.base_color = glm::vec4(0.3f, 0.3f, 0.3f, 1.0f);
    material.fog_enabled = false;
    render::RenderWorld world = facing_quad(material);
    // Undoes the zero set by facing_quad. With no sun in that world this is the only light, so the
    // occlusion factor scales the whole result.
    world.ambient.brightness = 80.0f;
    world.cameras[0].exposure_ev100 = 6.0f;
    auto with_uv1 = [&](glm::vec2 uv1) {
        render::Mesh mesh = render::make_plane(1.0f);
        // Giving all vertices the same pair makes the interpolated value constant over the quad,
        // so the middle pixel stands for all of it.
        mesh.uv1.assign(mesh.positions.size(), uv1);
        world.items[0].mesh = world.meshes.add(std::move(mesh));
        const render::Image image = client::test::draw(lean, world, frame_size);
        return srgb_to_linear(client::test::pixel_at(image, frame_size.x / 2, frame_size.y / 2).g);
    };
    const float plain = with_uv1({0.5f, 0.0f});
    // u is 0.5 in both calls and only v differs, so a change in brightness can come only from the
    // marker.
    const float baked = with_uv1({0.5f, -1.0f});
    // Keeps the ratio below meaningful: a nearly black reference would let byte rounding decide
    // it, and zero could not be divided by.
    ASSERT_GT(plain, 0.1f);
    // The whole ambient term (the only light here) is scaled by u.
    EXPECT_NEAR(baked / plain, 0.5f, 0.03f);
}

}  // namespace
}  // namespace vornhall::base
