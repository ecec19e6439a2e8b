// The standard material's programs leave out what a draw doesn't use, each draw gets only the
// point lights that reach it, and a large mesh is drawn in clusters, each only when in view:
// none of it may change a pixel. The scene has lit, unlit, blended, additive and alpha-masked
// surfaces, vertex colours, fog, the sun's shadows, a large bumpy backdrop wider than the view
// and point lights that reach some items and not others; it is drawn once with the whole
// program for every draw (the variant names undefined again at the top of the texts), every
// light for every item (the meshes without bounds) and the backdrop whole (a dynamic mesh is
// never clustered), and once as the renderer draws it.

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/demo_scene.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"

namespace vornhall::render {
namespace {

constexpr glm::ivec2 frame_size{320, 180};

constexpr std::string_view undefine_variants =
    "#undef NO_SKINNING\n#undef NO_VERTEX_COLOR\n#undef NO_ALPHA_MASK\n#undef NO_LIGHTING\n"
    "#undef NO_SHADOWS\n#undef NO_OCCLUSION_TEXTURE\n#undef NO_LIGHTMAP\n#undef NO_FOG\n"
    "#undef NO_LOW_IOR\n";

/// A 16×16 image whose left half is opaque orange and right half clear.
Image half_clear_image() {
    Image image;
    image.width = 16;
    image.height = 16;
    std::vector<std::uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>(y * 16 + x) * 4];
            p[0] = 230;
            p[1] = 140;
            p[2] = 40;
            p[3] = x < 8 ? 255 : 0;
        }
    }
    image.data = std::move(pixels);
    return image;
}

/// A wall of 240 × 80 quads (38,400 triangles), 60 m by 12 m, rippled towards the camera.
Mesh backdrop() {
    Mesh mesh;
    constexpr int columns = 240;
    constexpr int rows = 80;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const float x = -30.0f + 60.0f * static_cast<float>(c) / columns;
            const float y = 12.0f * static_cast<float>(r) / rows;
            mesh.positions.emplace_back(x, y, 0.4f * std::sin(x * 1.3f) * std::cos(y * 0.9f));
            mesh.normals.emplace_back(0.0f, 0.0f, 1.0f);
            mesh.uv0.emplace_back(x * 0.1f, y * 0.1f);
        }
    }
    std::vector<std::uint32_t> indices;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const auto at = static_cast<std::uint32_t>(r * (columns + 1) + c);
            const auto above = at + columns + 1;
            indices.insert(indices.end(), {at, at + 1, above + 1, at, above + 1, above});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = compute_aabb(mesh.positions);
    return mesh;
}

void add_item(RenderWorld& world, Handle<Mesh> mesh, Handle<StandardMaterial> material,
              const glm::mat4& transform) {
    MeshItem item;
    item.entity = world.items.size() + 100;
    item.mesh = mesh;
    item.material = material;
    item.transform = transform;
    world.items.push_back(item);
}

/// `bounded`: the meshes keep their bounds (without them every light reaches every item) and
/// the backdrop is static (so clustered).
void build_scene(RenderWorld& world, bool bounded) {
    build_demo_scene(world);
    StandardMaterial stone;
    stone.base_color = srgb_color(0.6f, 0.55f, 0.5f);
    stone.perceptual_roughness = 0.7f;
    Mesh wall = backdrop();
    wall.is_dynamic = !bounded;
    add_item(world, world.meshes.add(std::move(wall)), world.materials.add(stone),
             glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, -7.0f)));
    const glm::mat4 stand_up =
        glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
    StandardMaterial masked;
    masked.base_color_texture = world.images.add(half_clear_image());
    masked.alpha_mode = AlphaMode{AlphaModeKind::Mask, 0.5f};
    masked.cull_mode = CullMode::None;
    add_item(world, world.meshes.add(make_plane(1.5f)), world.materials.add(masked),
             glm::translate(glm::mat4(1.0f), glm::vec3(-0.5f, 2.2f, 1.0f)) * stand_up);
    Mesh coloured = make_cuboid(glm::vec3(0.8f));
    coloured.colors.assign(coloured.positions.size(), glm::vec4(0.3f, 1.0f, 0.5f, 1.0f));
    StandardMaterial wet;
    wet.ior = 1.1f;
    wet.perceptual_roughness = 0.4f;
    add_item(world, world.meshes.add(std::move(coloured)), world.materials.add(wet),
             glm::translate(glm::mat4(1.0f), glm::vec3(0.2f, 0.4f, 2.8f)));
    // One light reaches only the sphere, one reaches nothing, one only the ground's far side,
    // and one the sphere's box from 1.6 m away, four fifths of its range.
    world.point_lights.push_back(PointLight{.position = glm::vec3(2.0f, 1.0f, 2.6f),
                                            .color = glm::vec3(1.0f, 0.1f, 0.1f),
                                            .intensity = 300000.0f,
                                            .range = 2.0f});
    world.point_lights.push_back(PointLight{.position = glm::vec3(2.6f, 1.8f, 1.0f),
                                            .color = glm::vec3(0.3f, 0.5f, 1.0f),
                                            .intensity = 30000.0f,
                                            .range = 1.2f});
    world.point_lights.push_back(PointLight{.position = glm::vec3(0.0f, 9.0f, -12.0f),
                                            .intensity = 30000.0f,
                                            .range = 2.0f});
    world.point_lights.push_back(PointLight{.position = glm::vec3(-6.0f, 0.3f, -8.0f),
                                            .color = glm::vec3(1.0f, 0.2f, 0.2f),
                                            .intensity = 90000.0f,
                                            .range = 5.0f});
    if (!bounded) {
        for (const MeshItem& item : world.items) {
            world.meshes.get_mut_untracked(item.mesh)->aabb.reset();
        }
    }
}

Image draw_with(ShaderStore store, bool bounded) {
    std::expected<Renderer, std::string> renderer = Renderer::create(std::move(store));
    EXPECT_TRUE(renderer.has_value()) << (renderer ? "" : renderer.error());
    if (!renderer) {
        return {};
    }
    RenderWorld world;
    build_scene(world, bounded);
    renderer->render(world, frame_size);
    std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
    return image ? std::move(*image) : Image{};
}

TEST(ProgramVariants, LeaveEveryPixelAsTheWholeProgramWithEveryLightDrawsIt) {
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;

    ShaderStore whole = ShaderStore::with_builtin_shaders();
    for (const char* path : {"render/mesh_vertex.glsl", "render/pbr_fragment.glsl"}) {
        whole.set(path, std::string(undefine_variants) + std::string(*whole.get(path)));
    }
    const Image expected = draw_with(std::move(whole), false);
    const Image actual = draw_with(ShaderStore::with_builtin_shaders(), true);
    ASSERT_TRUE(expected.data.has_value() && actual.data.has_value());
    ASSERT_EQ(expected.data->size(), actual.data->size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < actual.data->size(); ++i) {
        differing += (*actual.data)[i] != (*expected.data)[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u) << "bytes differ between the two pictures";
}

}  // namespace
}  // namespace vornhall::render
