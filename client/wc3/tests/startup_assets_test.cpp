/*
 * Checks the two assets made at start-up for glowing ground decals: a tiling noise image and a
 * flat square mesh. The first tests call the generating functions directly and inspect bytes and
 * vertices, with no app or window. The later ones run the plugin in a model app, whose first
 * update puts both assets into the render world and their handles into resources. The last test
 * draws them through a real renderer and reads the pixels back, so it needs a display.
 */
#include "client/wc3/effects/startup_assets.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace startup_assets_test {

using namespace vornhall::ecs;

TEST(GlowNoise, RowsOfThreeBrightStreaks) {
    const render::Image image = make_glow_noise_image();
    ASSERT_TRUE(image.data.has_value());
    const std::vector<std::uint8_t>& bytes = *image.data;
    // 64 x 64 texels of 4 bytes each.
    ASSERT_EQ(bytes.size(), 16'384u);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    EXPECT_EQ(image.mip_level_count, 1u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8UnormSrgb);
    EXPECT_TRUE(render::is_well_formed(image));
    // All four channels hold the same value, alpha included, so the tests below can read the red
    // byte alone.
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        ASSERT_TRUE(bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2] &&
                    bytes[i] == bytes[i + 3])
            << "texel " << i / 4;
    }
    EXPECT_EQ(bytes[0], 171);

    // Row 0: three peaks with runs of zero bytes between them.
    std::vector<int> peaks;
    // Counts entries into a run of zeros, not the zeros themselves. A run that wraps past the
    // right edge counts twice, which the lower bound of three allows.
    int zero_runs = 0;
    bool in_zeros = false;
    for (int x = 0; x < 64; ++x) {
        const int here = bytes[x * 4];
        // Neighbours wrap round, because the image repeats: x = 0 has texel 63 on its left.
        const int left = bytes[((x + 63) % 64) * 4];
        const int right = bytes[((x + 1) % 64) * 4];
        // With >= on the left and > on the right, a flat top counts once, at its last texel: 210,
        // 240, 240, 210 gives one peak, at the second 240.
        if (here > 200 && here >= left && here > right) {
            peaks.push_back(x);
        }
        if (here == 0 && !in_zeros) {
            ++zero_runs;
        }
        in_zeros = here == 0;
    }
    ASSERT_EQ(peaks.size(), 3u);
    // The peaks lie 21 texels apart, about a third of the 64-texel row, and may be off by one.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(peaks[i], (std::vector<int>{2, 23, 44})[i], 1);
    }
    EXPECT_GE(zero_runs, 3);

    ASSERT_TRUE(image.sampler.has_value());
    EXPECT_EQ(image.sampler->address_u, render::AddressMode::Repeat);
    EXPECT_EQ(image.sampler->address_v, render::AddressMode::Repeat);
    EXPECT_EQ(image.sampler->mag_filter, render::FilterMode::Linear);
    EXPECT_EQ(image.sampler->min_filter, render::FilterMode::Linear);
    EXPECT_EQ(image.sampler->anisotropy, 1.0f);
    EXPECT_EQ(image.usage, render::AssetUsage::RenderWorld);
}

TEST(GlowNoise, BytesRoundHalfUpAndClamp) {
    // The float whose byte value is exactly one half.
    float half = 0.5f / 255.0f;
    // Dividing and multiplying back can land just under one half, so the value is stepped up one
    // float at a time until the product reaches it.
    while (half * 255.0f < 0.5f) {
        half = std::nextafter(half, 1.0f);
    }
    ASSERT_EQ(half * 255.0f, 0.5f);
    struct Case {
        float value;
        std::uint8_t byte;
    };
    // One half rounds up to 1 and the next float below it down to 0. Values outside 0 to 1 clamp,
    // not a number gives 0, and 0.6714 * 255 = 171.2 gives 171, the first byte of the image.
    for (const Case& c : {Case{half, 1}, Case{std::nextafter(half, 0.0f), 0}, Case{0.0f, 0},
                          Case{-1.0f, 0}, Case{1.0f, 255}, Case{7.0f, 255}, Case{0.6714f, 171},
                          Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        EXPECT_EQ(glow_noise_byte(c.value), c.byte) << c.value;
    }
}

TEST(DecalMesh, ASquareTwoUnitsAcrossFacingUp) {
    const render::Mesh mesh = make_decal_plane();
    ASSERT_EQ(mesh.positions.size(), 4u);
    ASSERT_EQ(render::draw_count(mesh), 6u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.normals[i], glm::vec3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(mesh.positions[i].y, 0.0f);
        EXPECT_EQ(std::abs(mesh.positions[i].x), 1.0f);
        EXPECT_EQ(std::abs(mesh.positions[i].z), 1.0f);
        // Maps -1..1 to 0..1, so the corner (-1, -1) has uv (0, 0) and the corner (1, 1) has uv
        // (1, 1). The texture covers the square exactly once.
        EXPECT_EQ(mesh.uv0[i],
                  glm::vec2(mesh.positions[i].x + 1.0f, mesh.positions[i].z + 1.0f) * 0.5f);
    }
    // Counter-clockwise seen from above: each triangle's front faces +Y.
    std::vector<std::uint32_t> indices;
    // The mesh may hold 16-bit or 32-bit indices; both are widened to one list. If it held
    // neither, the list would stay empty and the size check would stop the test.
    if (const auto* small = std::get_if<std::vector<std::uint16_t>>(&mesh.indices)) {
        indices.assign(small->begin(), small->end());
    } else if (const auto* large = std::get_if<std::vector<std::uint32_t>>(&mesh.indices)) {
        indices = *large;
    }
    ASSERT_EQ(indices.size(), 6u);
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = mesh.positions[indices[t]];
        const glm::vec3 b = mesh.positions[indices[t + 1]];
        const glm::vec3 c = mesh.positions[indices[t + 2]];
        // For a = (-1, 0, -1), b = (-1, 0, 1), c = (1, 0, 1) the cross product has y = 2 * 2 - 0 *
        // 2 = 4, so the face points up. Swapping b and c would give -4.
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3;
    }
}

TEST(StartupAssets, MadeOnceAtStartUpAndKeptInTheRenderWorld) {
    testing::ModelApp model;
    model.add_plugin();
    model.serve(art::minimal_pack());
    // The first update is enough to make both assets.
    model.app.update();
    World& world = model.world();
    const render::RenderWorld& render_world = world.resource<render::RenderWorld>();
    const render::Mesh* mesh = render_world.meshes.get(world.resource<DecalMesh>().mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->positions, make_decal_plane().positions);
    const render::Image* image = render_world.images.get(world.resource<GlowNoise>().image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*image, make_glow_noise_image());
    for (int i = 0; i < 3; ++i) {
        model.app.update();
    }
    // After three more updates each store still has a single slot, so nothing was made again.
    EXPECT_EQ(render_world.meshes.capacity(), 1u);
    EXPECT_EQ(render_world.images.capacity(), 1u);
}

TEST(StartupAssets, TheGlowOnTheDecalSquareShowsFromAboveOnly) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    // The window is declared before the renderer and so destroyed after it, which keeps its GL
    // context there for as long as the renderer lives.
    std::optional<platform::Window> window =
        vornhall::test::open_hidden_gl_window(&why, "decal test");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    testing::ModelApp model;
    model.add_plugin();
    model.serve(art::minimal_pack());
    model.app.update();
    World& world = model.world();
    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    render::StandardMaterial glow;
    // Unlit and without tonemapping, the pixels follow the texture's own brightness, so fixed byte
    // limits can be used below.
    glow.unlit = true;
    glow.base_color_texture = world.resource<GlowNoise>().image;
    const render::Handle<render::StandardMaterial> material = pixels.materials.add(glow);
    render::Camera camera;
    // Looks down from almost straight above, so the upper side of both squares faces the camera.
    camera.transform = render::look_at({0.0f, 6.0f, 0.5f}, {0.0f, 0.0f, 0.0f});
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = {0.0f, 0.0f, 0.3f, 1.0f};
    camera.tonemapping = render::Tonemapping::None;
    pixels.cameras.push_back(camera);
    // Left: as made, facing up. Right: turned over, facing down, so its back is seen.
    render::MeshItem up;
    up.mesh = world.resource<DecalMesh>().mesh;
    up.material = material;
    // Each square is two units wide, so centres at -1.2 and 1.2 leave a gap of 0.4 between them.
    up.transform = glm::translate(glm::mat4(1.0f), glm::vec3(-1.2f, 0.0f, 0.0f));
    render::MeshItem down = up;
    // The matrix turns the square about its own centre first and then moves it. In the other order
    // the half turn would act about the world's x axis.
    down.transform = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.2f, 0.0f, 0.0f)),
                                 glm::pi<float>(), glm::vec3(1.0f, 0.0f, 0.0f));
    // Replaces the draw list by hand; the app is not updated again before the render.
    pixels.items = {up, down};

    const glm::ivec2 size{320, 180};
    renderer->render(pixels, size);
    std::expected<render::Image, std::string> shot =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(shot.has_value()) << shot.error();
    ASSERT_TRUE(render::write_png("decal_glow_screen.png", *shot).has_value());

    // Brightness range around each square's centre, and how many pixels show the clear colour.
    const auto survey = [&](glm::vec3 centre) {
        const std::optional<glm::vec2> at =
            render::world_to_viewport(pixels.cameras[0], size, centre);
        EXPECT_TRUE(at.has_value());
        const glm::ivec2 c = at ? glm::ivec2(*at) : glm::ivec2(0);
        int lowest = 255;
        int highest = 0;
        int clear = 0;
        for (int y = c.y - 20; y < c.y + 20; ++y) {
            for (int x = c.x - 20; x < c.x + 20; ++x) {
                const std::uint8_t* p = &(*shot->data)[(std::size_t(y) * size.x + x) * 4];
                // The clear colour has blue alone. The glow is grey, so its black texels have blue
                // 0 and count as dark, not as clear.
                if (p[0] == 0 && p[1] == 0 && p[2] > 100) {
                    ++clear;
                    continue;
                }
                lowest = std::min<int>(lowest, p[0]);
                highest = std::max<int>(highest, p[0]);
            }
        }
        return std::tuple{lowest, highest, clear};
    };
    const auto [low, high, clear] = survey({-1.2f, 0.0f, 0.0f});
    // The dark gaps and the bright streaks must both fall within the 40 x 40 pixels sampled.
    EXPECT_LT(low, 40);
    EXPECT_GT(high, 200);
    EXPECT_EQ(clear, 0);
    const auto [back_low, back_high, back_clear] = survey({1.2f, 0.0f, 0.0f});
    // The whole sample shows the clear colour, so the back of the square is not drawn at all.
    EXPECT_EQ(back_clear, 40 * 40) << back_low << " " << back_high;
}

}  // namespace startup_assets_test
}  // namespace
}  // namespace vornhall::wc3
