// Sampler state as the driver gets it: the anisotropy asked for, cut to what the driver can do
// and to none on a software rasteriser, whose anisotropic filter walks every texel under a
// pixel; and a texture spread over thousands of its widths in each pixel (as a sliver of a
// triangle sees it) drawn with an anisotropic sampler, which finishes and shows the texture.
// The joint matrices' buffer keeps one shape for any number of skinned models up to a thousand
// matrices, and grows in powers of two beyond. A mesh's attribute blocks start at the same
// far-apart offsets whatever its vertex count, so a driver never takes them for one
// interleaved binding whose layout follows the count.

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/render/renderer_internal.hpp"
#include "engine/render/tests/gl_context.hpp"

namespace vornhall::render {
namespace {

TEST(SamplerAnisotropy, IsWhatWasAskedWithinTheDriversReachAndNoneOnASoftwareRasteriser) {
    constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float wanted;
        const char* renderer;
        float driver_most;
        float expected;
    };
    const Case cases[] = {
        {16.0f, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", 16.0f, 16.0f},
        {8.0f, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 16.0f, 8.0f},
        {64.0f, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 16.0f, 16.0f},
        {16.0f, "llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1.0f},
        {4.0f, "softpipe", 16.0f, 1.0f},
        {1.0f, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 16.0f, 1.0f},
        {0.0f, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 16.0f, 1.0f},
        {-3.0f, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 16.0f, 1.0f},
        {not_a_number, "NVIDIA GeForce GTX 1060/PCIe/SSE2", 16.0f, 1.0f},
        {16.0f, "a driver that reports no useful maximum", 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wanted << " on " << c.renderer);
        EXPECT_EQ(detail::sampler_anisotropy(c.wanted, c.renderer, c.driver_most), c.expected);
    }
}

TEST(JointBufferBytes, StayOnePowerOfTwoForAnyTownsWorthOfMatricesAndHoldEveryMatrixBeyond) {
    const std::size_t least = detail::joint_buffer_bytes(1);
    EXPECT_EQ(least, std::size_t{64} * 1024);
    for (const std::size_t matrices : {std::size_t{0}, std::size_t{2}, std::size_t{37},
                                       std::size_t{255}, std::size_t{1000}, std::size_t{1024}}) {
        EXPECT_EQ(detail::joint_buffer_bytes(matrices), least) << matrices;
    }
    struct Case {
        std::size_t matrices;
        std::size_t bytes;
    };
    const Case beyond[] = {{1025, 128 * 1024}, {2048, 128 * 1024}, {2049, 256 * 1024},
                           {100'000, 8 * 1024 * 1024}};
    for (const Case& c : beyond) {
        EXPECT_EQ(detail::joint_buffer_bytes(c.matrices), c.bytes) << c.matrices;
        EXPECT_GE(detail::joint_buffer_bytes(c.matrices), c.matrices * 64) << c.matrices;
    }
}

TEST(MeshUpload, PutsEachAttributeBlockAtAnOffsetThatNoVertexCountMoves) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;
    const auto offsets_of = [](std::size_t vertices) {
        Mesh mesh;
        for (std::size_t i = 0; i < vertices; ++i) {
            mesh.positions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
            mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
            mesh.uv0.emplace_back(0.0f, 0.0f);
            mesh.colors.emplace_back(1.0f);
        }
        mesh.is_dynamic = true;
        detail::GpuMesh gpu;
        EXPECT_TRUE(detail::upload_mesh(mesh, gpu));
        glBindVertexArray(gpu.vertex_array.get());
        std::vector<std::uintptr_t> offsets;
        for (const GLuint attribute : {detail::attribute::position, detail::attribute::normal,
                                       detail::attribute::uv0, detail::attribute::color}) {
            void* pointer = nullptr;
            glGetVertexAttribPointerv(attribute, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            offsets.push_back(reinterpret_cast<std::uintptr_t>(pointer));
        }
        glBindVertexArray(0);
        return offsets;
    };
    const std::vector<std::uintptr_t> expected = {0, 2048, 4096, 6144};
    for (const std::size_t vertices : {3u, 111u, 126u, 168u}) {
        EXPECT_EQ(offsets_of(vertices), expected) << vertices << " vertices";
    }
    // NOTE: beyond a block's size the next one starts at the next multiple.
    EXPECT_EQ(offsets_of(201), (std::vector<std::uintptr_t>{0, 4096, 8192, 10240}));
}

TEST(AnisotropicSampling, ATextureRepeatedThousandsOfTimesInAPixelIsDrawnAndShowsItsColour) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<Renderer, std::string> renderer =
        Renderer::create(ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    RenderWorld world;
    world.ambient.brightness = 0.0f;
    // NOTE: one column of texels, as the rain's streak image: the footprint of a pixel covers
    // thousands of its widths.
    Image streak = make_solid_image(1, 32, glm::u8vec4(40, 200, 90, 255));
    streak.sampler = Sampler{.anisotropy = 16.0f};
    StandardMaterial material;
    material.unlit = true;
    material.fog_enabled = false;
    material.base_color_texture = world.images.add(std::move(streak));
    material.uv_transform = glm::mat3(glm::vec3(4000.0f, 0.0f, 0.0f), glm::vec3(0.0f, 3.0f, 0.0f),
                                      glm::vec3(0.0f, 0.0f, 1.0f));
    MeshItem item;
    item.mesh = world.meshes.add(make_plane(4.0f));
    item.material = world.materials.add(material);
    item.transform =
        glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
    world.items.push_back(item);
    Camera camera;
    camera.projection = OrthographicProjection{.height = 2.0f, .near = 0.1f, .far = 100.0f};
    camera.transform = look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
    camera.tonemapping = Tonemapping::None;
    world.cameras.push_back(camera);

    renderer->render(world, glm::ivec2(64, 64));
    std::expected<Image, std::string> shown = renderer->read_target(world, WindowTarget{});
    ASSERT_TRUE(shown.has_value()) << shown.error();
    const glm::u8vec4 centre = test::pixel_at(*shown, 32, 32);
    EXPECT_NEAR(centre.r, 40, 3);
    EXPECT_NEAR(centre.g, 200, 3);
    EXPECT_NEAR(centre.b, 90, 3);
}

}  // namespace
}  // namespace vornhall::render
