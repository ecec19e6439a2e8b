#include "client/wc3/startup_assets.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {

using namespace vornhall::ecs;

TEST(GlowNoise, RowsOfThreeBrightStreaks) {
    const render::Image image = make_glow_noise_image();
    ASSERT_TRUE(image.data.has_value());
    const std::vector<std::uint8_t>& bytes = *image.data;
    ASSERT_EQ(bytes.size(), 16'384u);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    EXPECT_EQ(image.mip_level_count, 1u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8UnormSrgb);
    EXPECT_TRUE(render::is_well_formed(image));
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        ASSERT_TRUE(bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2] &&
                    bytes[i] == bytes[i + 3])
            << "texel " << i / 4;
    }
    EXPECT_EQ(bytes[0], 171);

    // Row 0: three peaks with runs of zero bytes between them.
    std::vector<int> peaks;
    int zero_runs = 0;
    bool in_zeros = false;
    for (int x = 0; x < 64; ++x) {
        const int here = bytes[x * 4];
        const int left = bytes[((x + 63) % 64) * 4];
        const int right = bytes[((x + 1) % 64) * 4];
        if (here > 200 && here >= left && here > right) {
            peaks.push_back(x);
        }
        if (here == 0 && !in_zeros) {
            ++zero_runs;
        }
        in_zeros = here == 0;
    }
    ASSERT_EQ(peaks.size(), 3u);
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
    while (half * 255.0f < 0.5f) {
        half = std::nextafter(half, 1.0f);
    }
    ASSERT_EQ(half * 255.0f, 0.5f);
    struct Case {
        float value;
        std::uint8_t byte;
    };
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
        EXPECT_EQ(mesh.uv0[i],
                  glm::vec2(mesh.positions[i].x + 1.0f, mesh.positions[i].z + 1.0f) * 0.5f);
    }
    // Counter-clockwise seen from above: each triangle's front faces +Y.
    std::vector<std::uint32_t> indices;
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
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << t / 3;
    }
}

TEST(StartupAssets, MadeOnceAtStartUpAndKeptInTheRenderWorld) {
    testing::ModelApp model;
    model.add_plugin();
    model.serve(art::minimal_pack());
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
    EXPECT_EQ(render_world.meshes.capacity(), 1u);
    EXPECT_EQ(render_world.images.capacity(), 1u);
}

}  // namespace
}  // namespace vornhall::wc3
