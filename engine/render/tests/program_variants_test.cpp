// The standard material's programs leave out what a draw doesn't use, each draw gets only the
// point lights that reach it, and a large mesh is drawn in clusters, each only when in view:
// none of it may change a pixel. The scene has lit, unlit, blended, additive and alpha-masked
// surfaces, vertex colours, fog, the sun's shadows, a large bumpy backdrop wider than the view
// and point lights that reach some items and not others; it is drawn once with the whole
// program for every draw (the variant names undefined again at the top of the texts), every
// light for every item (the meshes without bounds) and the backdrop whole (a dynamic mesh is
// never clustered), and once as the renderer draws it. The same holds for the shadow casters'
// programs, a post-processed camera's composite and the interface's programs for one kind of
// quad each, and for the depth pre-pass, whose colour pass must meet every depth it drew.

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

constexpr glm::ivec2 variants_frame_size{320, 180};

constexpr std::string_view undefine_variants =
    "#undef NO_SKINNING\n#undef NO_VERTEX_COLOR\n#undef NO_ALPHA_MASK\n#undef NO_LIGHTING\n"
    "#undef NO_SHADOWS\n#undef NO_OCCLUSION_TEXTURE\n#undef NO_LIGHTMAP\n#undef NO_FOG\n"
    "#undef NO_LOW_IOR\n#undef NO_TONEMAPPING\n#undef TONEMAPPING\n";

constexpr std::string_view undefine_composite =
    "#undef NO_BLOOM\n#undef NO_VIGNETTE\n#undef NO_SECTIONS\n#undef NO_HUE\n#undef TONEMAPPING\n"
    "#undef ONE_SECTION\n#undef NO_SECTION_TONE\n";

constexpr std::string_view undefine_ui = "#undef UI_KIND\n#undef NO_BORDER\n";

/// The built-in shaders with every variant name undefined again at the top of the texts, so
/// each program is the whole one.
ShaderStore whole_programs() {
    ShaderStore whole = ShaderStore::with_builtin_shaders();
    const std::pair<const char*, std::string_view> texts[] = {
        {"render/mesh_vertex.glsl", undefine_variants},
        {"render/pbr_fragment.glsl", undefine_variants},
        {"render/shadow_vertex.glsl", undefine_variants},
        {"render/shadow_fragment.glsl", undefine_variants},
        {"render/post_composite.glsl", undefine_composite},
        {"render/ui_fragment.glsl", undefine_ui},
    };
    for (const auto& [path, undefine] : texts) {
        whole.set(path, std::string(undefine) + std::string(*whole.get(path)));
    }
    return whole;
}

/// How many bytes of the two pictures differ, and by how much at most.
std::pair<std::size_t, int> differences(const Image& a, const Image& b) {
    std::size_t differing = 0;
    int largest = 0;
    for (std::size_t i = 0; i < a.data->size(); ++i) {
        const int d = std::abs(int((*a.data)[i]) - int((*b.data)[i]));
        differing += d != 0 ? 1 : 0;
        largest = std::max(largest, d);
    }
    return {differing, largest};
}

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

/// The interface over the scene: a quad of each kind, with and without borders, glyphs from a
/// texture, side borders and a shadow, overlapping one another in the list's order.
void add_interface(RenderWorld& world) {
    const Handle<Image> ramp = world.images.add(half_clear_image());
    const auto quad = [](glm::vec4 rect, UiQuadKind kind, glm::vec4 color) {
        UiQuad q;
        q.rect = rect;
        q.color = color;
        q.params.x = static_cast<float>(kind);
        return q;
    };
    UiQuad shadow = quad({20, 20, 120, 60}, UiQuadKind::Shadow, {0, 0, 0, 0.6f});
    shadow.params.y = 6.0f;
    shadow.radii = glm::vec4(8.0f);
    world.ui.push(shadow);
    UiQuad panel = quad({16, 16, 120, 60}, UiQuadKind::Box, {0.2f, 0.3f, 0.5f, 0.9f});
    panel.radii = glm::vec4(10.0f, 4.0f, 10.0f, 0.0f);
    panel.border = glm::vec4(2.0f, 3.0f, 2.0f, 1.0f);
    panel.border_color = glm::vec4(1.0f, 0.8f, 0.2f, 1.0f);
    world.ui.push(panel);
    UiQuad plain = quad({40, 30, 50, 20}, UiQuadKind::Box, {0.9f, 0.2f, 0.2f, 0.7f});
    plain.radii = glm::vec4(5.0f);
    world.ui.push(plain);
    for (int i = 0; i < 6; ++i) {
        UiQuad glyph = quad({30.0f + 9.0f * i, 50, 8, 12}, UiQuadKind::Glyph, {1, 1, 1, 1});
        world.ui.push(glyph, ramp);
    }
    UiQuad side = quad({150, 20, 60, 30}, UiQuadKind::Box, {0.1f, 0.6f, 0.3f, 1.0f});
    side.border = glm::vec4(3.0f);
    side.border_color = glm::vec4(1.0f);
    side.params.w = 2.0f;
    world.ui.push(side);
    UiQuad linear = quad({150, 60, 70, 30}, UiQuadKind::LinearGradient, {1, 1, 1, 1});
    linear.params.z = 0.7f;
    linear.radii = glm::vec4(6.0f);
    linear.border = glm::vec4(1.0f);
    linear.border_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    world.ui.push(linear, ramp);
    UiQuad conic = quad({230, 20, 60, 60}, UiQuadKind::ConicGradient, {1, 1, 1, 0.8f});
    conic.uv = glm::vec4(0.5f, 0.5f, 1.0f, 1.0f);
    conic.radii = glm::vec4(30.0f);
    world.ui.push(conic, ramp);
    UiQuad clipped = quad({200, 100, 100, 50}, UiQuadKind::Box, {0.7f, 0.7f, 0.1f, 1.0f});
    clipped.clip = glm::vec4(210, 110, 260, 140);
    world.ui.push(clipped);
}

/// `bounded` as `build_scene`; `post`: a post-processed camera (filmic, bloom, vignette and
/// a neutral grading but for its white balance) with the interface over it.
Image draw_with(ShaderStore store, bool bounded, bool post = false,
                const std::optional<ColorGrading>& grading = std::nullopt) {
    std::expected<Renderer, std::string> renderer = Renderer::create(std::move(store));
    EXPECT_TRUE(renderer.has_value()) << (renderer ? "" : renderer.error());
    if (!renderer) {
        return {};
    }
    RenderWorld world;
    build_scene(world, bounded);
    if (post) {
        Camera& camera = world.cameras[0];
        camera.tonemapping = Tonemapping::Filmic;
        camera.bloom = Bloom{};
        camera.bloom->prefilter_threshold = 1.0f;
        camera.bloom->composite_mode = BloomCompositeMode::Additive;
        camera.vignette = Vignette{};
        camera.color_grading = ColorGrading{};
        camera.color_grading->global.temperature = 0.3f;
        if (grading) {
            camera.color_grading = grading;
        }
        camera.fxaa = Fxaa{};
        add_interface(world);
    }
    renderer->render(world, variants_frame_size);
    std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
    return image ? std::move(*image) : Image{};
}

TEST(ProgramVariants, LeaveEveryPixelAsTheWholeProgramWithEveryLightDrawsIt) {
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;

    const Image expected = draw_with(whole_programs(), false);
    const Image actual = draw_with(ShaderStore::with_builtin_shaders(), true);
    ASSERT_TRUE(expected.data.has_value() && actual.data.has_value());
    ASSERT_EQ(expected.data->size(), actual.data->size());
    EXPECT_EQ(differences(expected, actual).first, 0u) << "bytes differ between the two pictures";
}

TEST(ProgramVariants, PostProcessingAndTheInterfaceLookAsWithTheWholePrograms) {
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;

    const Image expected = draw_with(whole_programs(), true, true);
    const Image actual = draw_with(ShaderStore::with_builtin_shaders(), true, true);
    ASSERT_TRUE(expected.data.has_value() && actual.data.has_value());
    ASSERT_EQ(expected.data->size(), actual.data->size());
    const auto [differing, largest] = differences(expected, actual);
    // NOTE: neutral sections left out skip a power of 1, which may round a level apart.
    EXPECT_LE(largest, 1) << differing << " bytes differ";

    // Sections graded as a world grade does: all the same (gain and gamma only), then with
    // their own lift and gain.
    ColorGrading same;
    same.global.temperature = 0.3f;
    for (ColorGradingSection* section : {&same.shadows, &same.midtones, &same.highlights}) {
        *section = ColorGradingSection{1.0f, 1.0f, 1.25f, 0.65f, 0.0f};
    }
    ColorGrading split = same;
    split.shadows.lift = 0.02f;
    split.highlights.gain = 0.8f;
    ColorGrading toned = split;
    toned.midtones.saturation = 1.2f;
    toned.shadows.contrast = 1.1f;
    for (const ColorGrading& grading : {same, split, toned}) {
        const Image whole = draw_with(whole_programs(), true, true, grading);
        const Image variant = draw_with(ShaderStore::with_builtin_shaders(), true, true, grading);
        ASSERT_TRUE(whole.data.has_value() && variant.data.has_value());
        const auto [count, most] = differences(whole, variant);
        EXPECT_LE(most, 1) << count << " bytes differ with sections " << grading.shadows.lift
                           << ", " << grading.highlights.gain;
    }
}

/// Opaque surfaces whose depth the pre-pass must draw as the colour pass does, listed so that
/// the nearest come last: an unlit front-culled shell, one pushed forward by a depth bias over
/// the ground, one that writes no depth and one tested the other way, all in front of the
/// sphere.
void add_depth_cases(RenderWorld& world) {
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(0.6f)));
    // NOTE: an outline's shell is unlit, so its program differs from the others' in the
    // fragment stage alone and is built in the middle of the pre-pass.
    StandardMaterial shell;
    shell.base_color = srgb_color(0.9f, 0.2f, 0.6f);
    shell.cull_mode = CullMode::Front;
    shell.unlit = true;
    add_item(world, cube, world.materials.add(shell),
             glm::translate(glm::mat4(1.0f), glm::vec3(-1.2f, 0.5f, 1.5f)));
    StandardMaterial decal;
    decal.base_color = srgb_color(0.1f, 0.3f, 0.9f);
    decal.depth_bias = 4.0f;
    add_item(world, world.meshes.add(make_plane(1.0f)), world.materials.add(decal),
             glm::translate(glm::mat4(1.0f), glm::vec3(1.5f, 0.0f, 1.5f)));
    StandardMaterial no_depth;
    no_depth.base_color = srgb_color(0.2f, 0.9f, 0.3f);
    no_depth.depth_write = false;
    add_item(world, cube, world.materials.add(no_depth),
             glm::translate(glm::mat4(1.0f), glm::vec3(0.6f, 1.0f, 2.2f)));
    StandardMaterial behind;
    behind.base_color = srgb_color(0.9f, 0.9f, 0.2f);
    behind.depth_test = DepthTest::Greater;
    add_item(world, cube, world.materials.add(behind),
             glm::translate(glm::mat4(1.0f), glm::vec3(-0.3f, 1.0f, 2.4f)));
}

/// The program-variant scene with `add_depth_cases`, its camera with four samples when
/// `multisampled` (post-processed then), drawn with the depth pre-pass on or off; `depth_draws`
/// gets the pre-pass's draws.
Image draw_with_prepass(ShaderStore store, bool prepass, bool multisampled,
                        std::uint32_t* depth_draws) {
    std::expected<Renderer, std::string> renderer = Renderer::create(std::move(store));
    EXPECT_TRUE(renderer.has_value()) << (renderer ? "" : renderer.error());
    if (!renderer) {
        return {};
    }
    renderer->set_depth_prepass(prepass);
    RenderWorld world;
    build_scene(world, true);
    add_depth_cases(world);
    if (multisampled) {
        world.cameras[0].msaa_samples = 4;
        world.cameras[0].tonemapping = Tonemapping::Filmic;
    }
    renderer->render(world, variants_frame_size);
    *depth_draws = renderer->stats().depth_draws;
    std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
    EXPECT_TRUE(image.has_value()) << (image ? "" : image.error());
    return image ? std::move(*image) : Image{};
}

TEST(DepthPrepass, LeavesEveryPixelAsTheColourPassAloneDrawsIt) {
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;

    for (const bool multisampled : {false, true}) {
        std::uint32_t without_draws = 0;
        std::uint32_t with_draws = 0;
        const Image expected = draw_with_prepass(ShaderStore::with_builtin_shaders(), false,
                                                 multisampled, &without_draws);
        const Image actual = draw_with_prepass(ShaderStore::with_builtin_shaders(), true,
                                               multisampled, &with_draws);
        ASSERT_TRUE(expected.data.has_value() && actual.data.has_value());
        EXPECT_EQ(without_draws, 0u);
        EXPECT_GT(with_draws, 0u) << "the pre-pass drew nothing";
        EXPECT_EQ(differences(expected, actual).first, 0u)
            << "bytes differ with the pre-pass" << (multisampled ? " and four samples" : "");
    }
}

TEST(DepthPrepass, StepsAsideForAFragmentStageThatCutsHolesOfItsOwn) {
    std::string why;
    std::optional<platform::Window> window = test::open_hidden_gl_window(&why);
    ASSERT_TRUE(window.has_value()) << why;

    // NOTE: every opaque surface above half a metre is cut away, the sphere's top among them.
    const auto holed = [] {
        ShaderStore store = ShaderStore::with_builtin_shaders();
        std::string text(*store.get("render/pbr_fragment.glsl"));
        const std::string hook = "    // hook: base_color\n";
        text.replace(text.find(hook), hook.size(),
                     hook + "    if (v_world_position.y > 0.5 && u_alpha_mode == ALPHA_OPAQUE) "
                            "discard;\n");
        store.set("render/pbr_fragment.glsl", std::move(text));
        return store;
    };
    std::uint32_t without_draws = 0;
    std::uint32_t with_draws = 0;
    const Image expected = draw_with_prepass(holed(), false, false, &without_draws);
    const Image actual = draw_with_prepass(holed(), true, false, &with_draws);
    ASSERT_TRUE(expected.data.has_value() && actual.data.has_value());
    EXPECT_EQ(with_draws, 0u) << "the pre-pass drew the depth of surfaces with holes";
    EXPECT_EQ(differences(expected, actual).first, 0u) << "bytes differ with the pre-pass";
}

}  // namespace
}  // namespace vornhall::render
