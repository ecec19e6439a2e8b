// Standard-material features drawn on a camera-facing quad over a known clear colour:
// alpha modes, vertex colours, UV transform, emissive, fog, depth bias and depth state.

#include <cmath>
#include <numbers>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"
#include "engine/render/tests/srgb_curve.hpp"

namespace vornhall::render {
namespace {

// An orthographic height of 2 over 90 rows gives 45 pixels per unit, so the quad at the origin
// covers the centre pixel (80, 45).
constexpr glm::ivec2 material_frame_size{160, 90};
// Both colours are linear and differ in every channel, so a wrong blend factor or a swapped
// operand shows in the result.
const glm::vec4 background{0.2f, 0.4f, 0.6f, 1.0f};
const glm::vec3 quad_color{0.8f, 0.2f, 0.1f};

using test::linear_to_srgb;

// Encodes the expected linear colour to sRGB before comparing, since the target's bytes are
// encoded: linear 0.2 is about 124 of 255. Two levels of rounding are allowed, and alpha is not
// compared.
void expect_pixel_near(glm::u8vec4 actual, glm::vec3 linear, const std::string& what) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(actual[c], linear_to_srgb(linear[c]) * 255.0f, 2.0f)
            << what << ", channel " << c;
    }
}

// Turns the plane's +Y side to +Z, towards the camera at z = 5, and only then moves it along z. A
// larger z is therefore nearer to the camera.
glm::mat4 facing_camera(float z) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, z)) *
           glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
}

// Holds a world with one camera and no light at all; a test adds quads, draws, edits the item or
// its material through the returned index and draws again. Each draw renders the whole world anew,
// so edits show in the next pixel read.
class MaterialRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<Renderer, std::string> created =
            Renderer::create(ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
        quad = world.meshes.add(make_plane(1.0f));
        Camera camera;
        camera.projection = OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
        camera.transform = look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
        // Without tone mapping a pixel is the encoded linear colour, which the expected values
        // rely on.
        camera.tonemapping = Tonemapping::None;
        camera.clear = ClearKind::Custom;
        camera.clear_color = background;
        world.cameras.push_back(camera);
        // Ambient light is off, so a lit material shows only the light that the test itself adds.
        world.ambient.brightness = 0.0f;
    }

    // Adds a new material for each quad, so editing one never changes another. The returned index
    // stays right as long as no item before it is removed.
    std::uint32_t add_quad(const StandardMaterial& material, float z = 0.0f,
                           std::optional<Handle<Mesh>> mesh = std::nullopt) {
        MeshItem item;
        item.mesh = mesh.value_or(quad);
        item.material = world.materials.add(material);
        item.transform = facing_camera(z);
        world.items.push_back(item);
        return static_cast<std::uint32_t>(world.items.size() - 1);
    }

    /// A quad in the quad colour whose second UV set reads a white 1×1 lightmap at `exposure`.
    std::uint32_t add_white_lightmapped_quad(float exposure) {
        Mesh mesh = make_plane(1.0f);
        // With the same coordinate at every vertex, the whole quad reads the middle of the
        // lightmap.
        mesh.uv1.assign(mesh.positions.size(), glm::vec2(0.5f));
        StandardMaterial material;
        material.base_color = glm::vec4(quad_color, 1.0f);
        material.fog_enabled = false;
        // The Unorm format is read without sRGB decoding, so byte 255 is a factor of 1 and byte
        // 128 is 128/255.
        material.lightmap = world.images.add(
            make_solid_image(1, 1, glm::u8vec4(255, 255, 255, 255), PixelFormat::Rgba8Unorm));
        material.lightmap_exposure = exposure;
        return add_quad(material, 0.0f, world.meshes.add(mesh));
    }

    /// Draws the frame and gives its pixels.
    Image frame() {
        renderer->render(world, material_frame_size);
        std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
        // An ASSERT would not compile here, as it returns void from the function; the failure is
        // recorded and an empty image is returned.
        EXPECT_TRUE(image.has_value());
        return image ? std::move(*image) : Image{};
    }

    // Renders first and then reads, so it must be called after the edits it is to show. A failed
    // read gives a zero pixel besides the test failure.
    glm::u8vec4 center_pixel() {
        renderer->render(world, material_frame_size);
        std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
        EXPECT_TRUE(image.has_value());
        return image ? test::pixel_at(*image, material_frame_size.x / 2, material_frame_size.y / 2)
                     : glm::u8vec4(0);
    }

    // The window is declared before the renderer and so destroyed after it: the GL context
    // outlives the renderer that uses it.
    std::optional<platform::Window> window;
    std::optional<Renderer> renderer;
    RenderWorld world;
    Handle<Mesh> quad;
};

// Leaves out light and fog, so the picture shows the base colour itself. A test of fog has to
// switch it on again.
StandardMaterial unlit(glm::vec4 color) {
    StandardMaterial material;
    material.unlit = true;
    material.base_color = color;
    material.fog_enabled = false;
    return material;
}

TEST_F(MaterialRenderTest, AlphaModesCombineWithWhatIsBehind) {
    const float a = 0.5f;
    const glm::vec3 b(background);
    const glm::vec3 c = quad_color;
    struct Case {
        const char* name;
        AlphaMode mode;
        glm::vec3 expected;
    };
    // The mask cutoffs 0.4 and 0.6 lie on either side of the alpha 0.5. In red, with 0.8 over 0.2,
    // blend gives 0.5, premultiplied 0.9, add 0.6 and multiply 0.2 × 0.9 = 0.18. The last case
    // keeps the quad although 0.5 is below the 0.9 given, so that value has no say there.
    const Case cases[] = {
        {"opaque", {AlphaModeKind::Opaque}, c},
        {"mask kept", {AlphaModeKind::Mask, 0.4f}, c},
        {"mask cut", {AlphaModeKind::Mask, 0.6f}, b},
        {"blend", {AlphaModeKind::Blend}, c * a + b * (1.0f - a)},
        {"premultiplied", {AlphaModeKind::Premultiplied}, c + b * (1.0f - a)},
        {"add", {AlphaModeKind::Add}, b + c * a},
        {"multiply", {AlphaModeKind::Multiply}, b * glm::mix(glm::vec3(1.0f), c, a)},
        {"alpha to coverage without MSAA", {AlphaModeKind::AlphaToCoverage, 0.9f}, c},
    };
    for (const Case& test_case : cases) {
        // Each mode must be alone over the clear colour; a quad left from the case before would
        // change what is behind.
        world.items.clear();
        StandardMaterial material = unlit(glm::vec4(c, a));
        material.alpha_mode = test_case.mode;
        add_quad(material);
        expect_pixel_near(center_pixel(), test_case.expected, test_case.name);
    }
}

TEST_F(MaterialRenderTest, AlphaToCoverageMixesAHalfAlphaTexelOnlyWithMultisampling) {
    // Two texels without filtering: the left one opaque, the right one of alpha 128.
    Image image = make_solid_image(2, 1, glm::u8vec4(255, 255, 255, 255), PixelFormat::Rgba8Unorm);
    (*image.data)[7] = 128;
    // Linear filtering would mix the two alphas around the middle; nearest keeps each half of the
    // quad at one alpha.
    image.sampler = Sampler{.mag_filter = FilterMode::Nearest, .min_filter = FilterMode::Nearest};
    StandardMaterial material = unlit(glm::vec4(quad_color, 1.0f));
    material.base_color_texture = world.images.add(image);
    material.alpha_mode = AlphaMode{AlphaModeKind::AlphaToCoverage};
    add_quad(material);
    // The quad reaches 22.5 pixels to each side of the centre and each texel fills one half, so 11
    // pixels off is the middle of a texel, far from any border.
    const glm::ivec2 inner(material_frame_size.x / 2 - 11, material_frame_size.y / 2);
    const glm::ivec2 edge(material_frame_size.x / 2 + 11, material_frame_size.y / 2);
    const auto draw = [&](std::uint32_t samples) {
        world.cameras[0].msaa_samples = samples;
        renderer->render(world, material_frame_size);
        std::expected<Image, std::string> drawn = renderer->read_target(world, WindowTarget{});
        EXPECT_TRUE(drawn.has_value());
        return drawn ? *drawn : Image{};
    };

    // Without multisampling the edge texel is cut at 0.5: exactly the quad's colour.
    const Image single = draw(1);
    expect_pixel_near(test::pixel_at(single, inner.x, inner.y), quad_color, "inner, single");
    expect_pixel_near(test::pixel_at(single, edge.x, edge.y), quad_color, "edge, single");

    // With four samples it covers some of them and resolves between the two colours.
    const Image multi = draw(4);
    expect_pixel_near(test::pixel_at(multi, inner.x, inner.y), quad_color, "inner, multisampled");
    const glm::u8vec4 mixed = test::pixel_at(multi, edge.x, edge.y);
    // Which samples a half alpha covers is up to the driver, so only a range is checked. Red runs
    // from about 124 for the background to 231 for the quad, and the mix must lie between 134 and
    // 221. The minimum and maximum are needed because the quad is the brighter one in red only.
    for (int c = 0; c < 3; ++c) {
        const float low = linear_to_srgb(std::min(quad_color[c], background[c])) * 255.0f;
        const float high = linear_to_srgb(std::max(quad_color[c], background[c])) * 255.0f;
        EXPECT_GT(mixed[c], low + 10.0f) << "channel " << c;
        EXPECT_LT(mixed[c], high - 10.0f) << "channel " << c;
    }
}

TEST_F(MaterialRenderTest, VertexColourMultipliesBaseColour) {
    Mesh mesh = make_plane(1.0f);
    mesh.colors.assign(mesh.positions.size(), glm::vec4(0.5f, 1.0f, 0.0f, 1.0f));
    add_quad(unlit(glm::vec4(quad_color, 1.0f)), 0.0f, world.meshes.add(mesh));
    // The three factors halve, keep and remove a channel: the expected colour is (0.4, 0.2, 0).
    expect_pixel_near(center_pixel(), quad_color * glm::vec3(0.5f, 1.0f, 0.0f), "vertex colour");
}

TEST_F(MaterialRenderTest, UvTransformShiftsTheTexture) {
    // Two texels: left red, right green, sampled without filtering.
    Image image = make_solid_image(2, 1, glm::u8vec4(255, 0, 0, 255), PixelFormat::Rgba8Unorm);
    (*image.data)[4] = 0;
    (*image.data)[5] = 255;
    image.sampler = Sampler{.mag_filter = FilterMode::Nearest,
                            .min_filter = FilterMode::Nearest,
                            .address_u = AddressMode::Repeat};
    StandardMaterial material = unlit(glm::vec4(1.0f));
    material.base_color_texture = world.images.add(image);
    // Centre sits at u = 0.5, the border; scale by 0.5 puts it at 0.25 (red)...
    material.uv_transform = glm::mat3(0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    const std::uint32_t item = add_quad(material);
    expect_pixel_near(center_pixel(), glm::vec3(1, 0, 0), "scaled");
    // ...and a further translation by 0.5 moves it to 0.75 (green).
    world.materials.get_mut(world.items[item].material)->uv_transform[2] =
        glm::vec3(0.5f, 0.0f, 1.0f);
    // glm stores matrices by column, so index 2 is the translation and the scale in column 0 stays
    // in force.
    expect_pixel_near(center_pixel(), glm::vec3(0, 1, 0), "translated");
}

TEST_F(MaterialRenderTest, EmissiveShowsWithoutLightAndLightAddsToIt) {
    StandardMaterial material;
    material.base_color = glm::vec4(1.0f);
    material.emissive = glm::vec4(0.3f, 0.2f, 0.1f, 1.0f);
    material.fog_enabled = false;
    add_quad(material);
    expect_pixel_near(center_pixel(), glm::vec3(0.3f, 0.2f, 0.1f), "emissive only");
    DirectionalLight light;
    // The direction is the way the light travels: away from the camera, onto the quad's front.
    light.direction = glm::vec3(0.0f, 0.0f, -1.0f);
    world.directional_lights = {light};
    // Blue has the weakest emission, 0.1 or about 89 of 255, so a value above 200 can only come
    // from the added light.
    const glm::u8vec4 lit = center_pixel();
    EXPECT_GT(lit.b, 200) << "a white surface facing the sun is bright";
}

TEST_F(MaterialRenderTest, FogCoversFarSurfacesUnlessTheMaterialOptsOut) {
    // The quad is 5 units from the camera, well past the end at 2, so linear fog hides it
    // completely.
    world.cameras[0].fog = DistanceFog{.color = glm::vec4(0.9f, 0.9f, 0.9f, 1.0f),
                                       .falloff = FogFalloffKind::Linear,
                                       .start = 1.0f,
                                       .end = 2.0f};
    StandardMaterial material = unlit(glm::vec4(quad_color, 1.0f));
    material.fog_enabled = true;
    const std::uint32_t item = add_quad(material);
    expect_pixel_near(center_pixel(), glm::vec3(0.9f), "linear, past the end");
    world.cameras[0].fog->falloff = FogFalloffKind::ExponentialSquared;
    world.cameras[0].fog->density = 0.1f;
    // This is about 0.78, so red becomes 0.9 × 0.22 + 0.8 × 0.78, about 0.82.
    const float visibility = std::exp(-0.25f);  // (5 m × 0.1)²
    expect_pixel_near(center_pixel(), glm::mix(glm::vec3(0.9f), quad_color, visibility),
                      "exponential squared");
    // The camera keeps its fog; only the material's switch changes, so the plain colour proves
    // that the switch is per material.
    world.materials.get_mut(world.items[item].material)->fog_enabled = false;
    expect_pixel_near(center_pixel(), quad_color, "fog off");
}

// Both quads lie at z = 0 with the same transform, so their depths are equal and only the bias or
// the draw order can decide.
TEST_F(MaterialRenderTest, DepthBiasWinsACoplanarTie) {
    StandardMaterial green = unlit(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    green.depth_bias = 4.0f;
    const std::uint32_t first = add_quad(green);
    add_quad(unlit(glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)));
    expect_pixel_near(center_pixel(), glm::vec3(0, 1, 0), "biased first draw stays in front");
    world.materials.get_mut(world.items[first].material)->depth_bias = 0.0f;
    // The later quad can win only if equal depth passes the test and the items keep their order.
    expect_pixel_near(center_pixel(), glm::vec3(1, 0, 0), "without bias the later draw wins");
}

// The quads are 1 × 1 at 45 px per unit: one at the centre spans x 58 to 102, and a cover
// moved half a unit left hides the centre quad's left half.
TEST_F(MaterialRenderTest, FartherTestShowsOnlyWhereSomethingHidesTheSurfaceAndWritesNoDepth) {
    const glm::vec3 cover_color(0.0f, 0.0f, 1.0f);
    add_quad(unlit(glm::vec4(cover_color, 1.0f)), 1.0f);
    // Multiplying from the left shifts the quad in world space, after its rotation.
    world.items.back().transform = glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 0.0f, 0.0f)) *
                                   world.items.back().transform;
    StandardMaterial behind = unlit(glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    // Passes only where the stored depth is nearer than this surface. Over the cleared background
    // nothing is nearer, so nothing is drawn.
    behind.depth_test = DepthTest::Greater;
    behind.depth_write = false;
    add_quad(behind, 0.0f);
    // The cover spans x from about 35 to 80 and the farther quad from 58 to 102: 68 lies in both,
    // 92 only in the farther quad and 45 only in the cover.
    const int covered_x = 68;
    const int open_x = 92;
    const int cover_only_x = 45;
    const int y = material_frame_size.y / 2;
    {
        const Image image = frame();
        expect_pixel_near(test::pixel_at(image, covered_x, y), glm::vec3(0, 1, 0),
                          "the covered half shows over the cover");
        expect_pixel_near(test::pixel_at(image, open_x, y), glm::vec3(background),
                          "the open half fails the test: nothing is drawn there");
        expect_pixel_near(test::pixel_at(image, cover_only_x, y), cover_color,
                          "the cover beside it is untouched");
    }
    // A second farther-test quad between the cover and the first one is drawn after it: it
    // passes only if the first left the cover's depth in place.
    StandardMaterial between = behind;
    between.base_color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    // Had the first quad written its depth at z = 0, this one at 0.5 would be nearer than the
    // stored depth and fail its test, leaving green.
    add_quad(between, 0.5f);
    expect_pixel_near(test::pixel_at(frame(), covered_x, y), glm::vec3(1, 0, 0),
                      "the first farther-test quad wrote no depth");
}

TEST_F(MaterialRenderTest, OpaqueSurfaceWithoutDepthWritesHidesNothingBehindIt) {
    StandardMaterial front = unlit(glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    const std::uint32_t near = add_quad(front, 1.0f);
    add_quad(unlit(glm::vec4(quad_color, 1.0f)), 0.0f);
    expect_pixel_near(center_pixel(), glm::vec3(0, 0, 1), "the nearer quad hides the farther");
    // The near quad still draws first but leaves the cleared depth behind, so the farther quad
    // passes its depth test.
    world.materials.get_mut(world.items[near].material)->depth_write = false;
    expect_pixel_near(center_pixel(), quad_color,
                      "drawn first (nearest first) without depth, it is painted over");
}

TEST_F(MaterialRenderTest, BackFacesFollowTheCullMode) {
    StandardMaterial material = unlit(glm::vec4(quad_color, 1.0f));
    const std::uint32_t item = add_quad(material);
    // Turn the quad away from the camera.
    world.items[item].transform =
        glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float>, glm::vec3(0, 1, 0)) *
        world.items[item].transform;
    // The half turn about Y keeps the quad over the centre pixel, so a background colour there
    // means culling and not a miss. It also shows that back faces are culled by default.
    expect_pixel_near(center_pixel(), glm::vec3(background), "back face culled");
    world.materials.get_mut(world.items[item].material)->cull_mode = CullMode::None;
    expect_pixel_near(center_pixel(), quad_color, "no culling");
    world.materials.get_mut(world.items[item].material)->cull_mode = CullMode::Front;
    expect_pixel_near(center_pixel(), quad_color, "front culling keeps the back");
}

TEST_F(MaterialRenderTest, LightmapReplacesAmbientAndOcclusionDarkensIt) {
    Mesh mesh = make_plane(1.0f);
    // The lightmap is read with the second UV set, which the shared quad does not have; the end of
    // this test relies on that.
    mesh.uv1.assign(mesh.positions.size(), glm::vec2(0.5f));
    const Handle<Mesh> with_uv1 = world.meshes.add(mesh);
    StandardMaterial material;
    material.base_color = glm::vec4(quad_color, 1.0f);
    material.fog_enabled = false;
    material.lightmap = world.images.add(
        make_solid_image(1, 1, glm::u8vec4(128, 128, 128, 255), PixelFormat::Rgba8Unorm));
    // NOTE: the exposure is a luminance, scaled by the view's exposure like the ambient light.
    const float ev100 = world.cameras[0].exposure_ev100;
    // Dividing by the view's exposure cancels it in the shader, leaving a factor of 2. With the
    // texel 128/255 the light is about 1.004, so the quad shows nearly its own base colour.
    material.lightmap_exposure = 2.0f / exposure_from_ev100(ev100);
    const std::uint32_t item = add_quad(material, 0.0f, with_uv1);
    const float lightmap = 128.0f / 255.0f * 2.0f;
    expect_pixel_near(center_pixel(), quad_color * lightmap, "lightmap");
    StandardMaterial* edited = world.materials.get_mut(world.items[item].material);
    edited->occlusion_texture = world.images.add(
        make_solid_image(1, 1, glm::u8vec4(64, 0, 0, 255), PixelFormat::Rgba8Unorm));
    // Only the red byte of the occlusion texture is set, so a result of 64/255 in all three
    // channels shows that red is the channel read. Red drops from about 0.80 to 0.20.
    const glm::u8vec4 occluded = center_pixel();
    expect_pixel_near(occluded, quad_color * lightmap * (64.0f / 255.0f), "occluded");
    // Without a second UV set the lightmap is ignored and the (black) ambient applies.
    world.items[item].mesh = quad;
    expect_pixel_near(center_pixel(), glm::vec3(0.0f), "no second UV set");
}

TEST_F(MaterialRenderTest, AmbientLightLightsLightmappedSurfacesOnlyWhenAskedTo) {
    // A lightmap at exposure 0 gives no light though it is present, so whatever shows below comes
    // from the ambient light.
    const std::uint32_t item = add_white_lightmapped_quad(0.0f);
    // This is a copy, not a reference into the store, so it stays valid and unchanged while more
    // materials are added.
    const StandardMaterial material = *world.materials.get(world.items[item].material);
    world.ambient.brightness = 0.4f / exposure_from_ev100(world.cameras[0].exposure_ev100);

    // The same material without a lightmap shows what the ambient light alone gives.
    StandardMaterial plain = material;
    plain.lightmap = {};
    world.items[item].material = world.materials.add(plain);
    const glm::u8vec4 ambient_only = center_pixel();
    // Two black pixels would also match in the comparison below, so the ambient light must first
    // be seen to give a visible result.
    ASSERT_GT(ambient_only.r, 40);
    world.items[item].material = world.materials.add(material);

    world.ambient.lights_lightmapped = false;
    expect_pixel_near(center_pixel(), glm::vec3(0.0f), "a dark lightmap without the ambient");
    world.ambient.lights_lightmapped = true;
    const glm::u8vec4 lit = center_pixel();
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(lit[c], ambient_only[c], 1) << "channel " << c;
    }
    // With the lightmap lit as well, both add up.
    world.materials.get_mut(world.items[item].material)->lightmap_exposure =
        0.2f / exposure_from_ev100(world.cameras[0].exposure_ev100);
    // The lightmap now gives 0.2 after exposure, on top of the unchanged ambient light.
    EXPECT_GT(center_pixel().r, ambient_only.r + 10);
}

TEST_F(MaterialRenderTest, WhiteLightmapLightsAsItsExposureTimesTheViewExposure) {
    add_white_lightmapped_quad(3464.79f);
    // Base colour × L × the exposure of the EV100, at two EV100 values a stop and a half apart.
    for (const float ev100 : {12.5f, 14.0f}) {
        // Only the camera changes between the two draws, so the picture has to follow its exposure
        // with the same lightmap and material.
        world.cameras[0].exposure_ev100 = ev100;
        const float lit = 3464.79f * exposure_from_ev100(ev100);
        expect_pixel_near(center_pixel(), quad_color * lit, fmt::format("EV100 {}", ev100));
    }
}

TEST_F(MaterialRenderTest, BrokenImagesAndMeshesAreSkippedNotDrawnWrong) {
    // Four RGBA texels need 16 bytes and 5 are left. The texels are black, so reading any of them
    // would darken the quad, while white leaves its colour as it is.
    Image short_image = make_solid_image(2, 2, glm::u8vec4(0, 0, 0, 255));
    (*short_image.data).resize(5);
    StandardMaterial material = unlit(glm::vec4(quad_color, 1.0f));
    material.base_color_texture = world.images.add(short_image);
    add_quad(material);
    expect_pixel_near(center_pixel(), quad_color, "a broken texture reads as white");
    Mesh broken = make_plane(1.0f);
    // One normal fewer than positions makes the vertex arrays disagree in length.
    broken.normals.pop_back();
    world.items[0].mesh = world.meshes.add(broken);
    expect_pixel_near(center_pixel(), glm::vec3(background), "a broken mesh is not drawn");
    // The background colour alone could also mean a quad drawn elsewhere or culled; the count
    // shows that no draw was issued.
    EXPECT_EQ(renderer->stats().draws, 0u);
}

// The image sets no sampler of its own, so the one in the world's settings applies. It is changed
// between two draws and must take effect on a texture already in use.
TEST_F(MaterialRenderTest, DefaultSamplerAppliesToImagesWithoutTheirOwn) {
    Image image = make_solid_image(2, 1, glm::u8vec4(255, 0, 0, 255), PixelFormat::Rgba8Unorm);
    (*image.data)[0] = 0;
    (*image.data)[4] = 255;
    StandardMaterial material = unlit(glm::vec4(1.0f));
    material.base_color_texture = world.images.add(image);
    // Sample a quarter in from the left edge of the right texel's centre line: 0.625.
    material.uv_transform = glm::mat3(0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.625f, 0.0f, 1.0f);
    // The first column is zero, so every point of the quad reads u = 0.625 whatever its own
    // coordinate.
    add_quad(material);
    world.settings.default_sampler.mag_filter = FilterMode::Nearest;
    world.settings.default_sampler.address_u = AddressMode::ClampToEdge;
    // The right texel covers u from 0.5 to 1, so the nearest one to 0.625 is red.
    expect_pixel_near(center_pixel(), glm::vec3(1, 0, 0), "nearest");
    world.settings.default_sampler.mag_filter = FilterMode::Linear;
    // The texel centres lie at 0.25 and 0.75, so the weight of red is (0.625 − 0.25) / 0.5 = 0.75
    // and black has the rest.
    expect_pixel_near(center_pixel(), glm::vec3(0.75f, 0.0f, 0.0f), "linear");
}

}  // namespace
}  // namespace vornhall::render
