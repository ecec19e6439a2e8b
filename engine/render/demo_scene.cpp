/*
 * Fills a `RenderWorld` with a fixed scene and returns where its parts landed. Images, materials
 * and meshes go into the world's stores before the items that hold their handles, and `add_item`
 * reports each item's index for the returned `DemoScene`. Those indices hold only while nothing
 * before them in `world.items` is removed or reordered. Items, the camera and lights are appended
 * to what the world already has, while the ambient light and clear colour are overwritten.
 */
#include "engine/render/demo_scene.hpp"

#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

namespace vornhall::render {
namespace {

Image make_checker_image() {
    constexpr int size = 64;
    Image image;
    image.width = size;
    image.height = size;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Squares are 8 pixels wide, so the image holds 8 by 8 of them. Pixel (8, 0) sums to 1
            // and is dark, (8, 8) sums to 2 and is light.
            const bool light = ((x / 8) + (y / 8)) % 2 == 0;
            // Rows are stored one after another with four bytes per pixel: x 1, y 2 starts at byte
            // (2 * 64 + 1) * 4 = 516.
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = light ? 200 : 90;
            p[1] = light ? 190 : 110;
            p[2] = light ? 170 : 80;
            p[3] = 255;
        }
    }
    // The pixels must be in the image before `generate_mips`, which is handed nothing else to work
    // from.
    image.data = std::move(pixels);
    generate_mips(image);
    image.sampler = Sampler{.anisotropy = 4.0f};
    return image;
}

std::uint32_t add_item(RenderWorld& world, std::uint64_t entity, Handle<Mesh> mesh,
                       Handle<StandardMaterial> material, const glm::mat4& transform) {
    MeshItem item;
    item.entity = entity;
    item.mesh = mesh;
    item.material = material;
    item.transform = transform;
    world.items.push_back(item);
    return static_cast<std::uint32_t>(world.items.size() - 1);
}

}  // namespace

DemoScene build_demo_scene(RenderWorld& world) {
    DemoScene scene;
    const Handle<Image> checker = world.images.add(make_checker_image());

    StandardMaterial ground;
    ground.base_color_texture = checker;
    ground.perceptual_roughness = 0.9f;
    // Scales both texture coordinates by 4 with no offset, so the checker is denser on the ground.
    ground.uv_transform = glm::mat3(4.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    StandardMaterial red;
    red.base_color = srgb_color(0.8f, 0.2f, 0.15f);
    red.perceptual_roughness = 0.6f;
    StandardMaterial blue;
    blue.base_color = srgb_color(0.25f, 0.4f, 0.9f);
    blue.perceptual_roughness = 0.3f;
    blue.metallic = 0.2f;
    StandardMaterial glass;
    // These components are used as they stand, without the `srgb_color` conversion that red and
    // blue go through.
    glass.base_color = glm::vec4(0.1f, 0.9f, 0.2f, 0.5f);
    glass.unlit = true;
    glass.alpha_mode = AlphaMode{AlphaModeKind::Blend};
    glass.cull_mode = CullMode::None;
    glass.double_sided = true;
    glass.fog_enabled = false;
    StandardMaterial glow;
    glow.base_color = glm::vec4(0.9f, 0.4f, 0.1f, 0.8f);
    glow.unlit = true;
    glow.alpha_mode = AlphaMode{AlphaModeKind::Add};
    glow.cull_mode = CullMode::None;
    glow.fog_enabled = false;

    const Handle<Mesh> plane = world.meshes.add(make_plane(30.0f));
    const Handle<Mesh> cuboid = world.meshes.add(make_cuboid(glm::vec3(1.5f)));
    const Handle<Mesh> sphere = world.meshes.add(make_uv_sphere(1.0f, 32, 18));
    const Handle<Mesh> quad = world.meshes.add(make_plane(1.2f));

    // NOTE: quads are planes stood up to face the camera (+Z).
    const glm::mat4 stand_up =
        glm::rotate(glm::mat4(1.0f), std::numbers::pi_v<float> / 2.0f, glm::vec3(1, 0, 0));
    // The centres are stored in the result and reused for the transforms below, so the two cannot
    // drift apart.
    scene.blended_center = glm::vec3(-0.2f, 1.3f, 2.5f);
    scene.additive_center = glm::vec3(3.9f, 1.4f, 2.0f);
    scene.ground = add_item(world, 1, plane, world.materials.add(ground), glm::mat4(1.0f));
    // Half of the 1.5 side as height rests the cuboid on the ground at y 0; the sphere of radius 1
    // sits at y 1 for the same reason.
    scene.cuboid = add_item(world, 2, cuboid, world.materials.add(red),
                            glm::translate(glm::mat4(1.0f), glm::vec3(-2.0f, 0.75f, 0.0f)));
    scene.sphere = add_item(world, 3, sphere, world.materials.add(blue),
                            glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 1.0f, 0.0f)));
    // The rotation has to apply first, about the quad's own centre. In the other order it would
    // also swing the translation, putting the centre at (-0.2, -2.5, 1.3).
    scene.blended_quad = add_item(world, 4, quad, world.materials.add(glass),
                                  glm::translate(glm::mat4(1.0f), scene.blended_center) * stand_up);
    scene.additive_quad =
        add_item(world, 5, quad, world.materials.add(glow),
                 glm::translate(glm::mat4(1.0f), scene.additive_center) * stand_up);

    Camera camera;
    camera.transform = look_at(glm::vec3(0.0f, 4.0f, 9.0f), glm::vec3(0.0f, 0.5f, 0.0f));
    // The camera is about 9.7 units from the point it looks at, so the middle of the scene lies
    // before the fog starts.
    camera.fog = DistanceFog{.color = glm::vec4(0.55f, 0.6f, 0.7f, 1.0f),
                             .falloff = FogFalloffKind::Linear,
                             .start = 12.0f,
                             .end = 35.0f};
    world.cameras.push_back(camera);

    world.directional_lights.push_back(DirectionalLight{.illuminance = 3500.0f,
                                                        .direction = glm::vec3(-0.5f, -1.0f, 0.4f),
                                                        .shadows_enabled = true,
                                                        .shadow_distance = 30.0f,
                                                        .shadow_map_size = 2048});
    world.point_lights.push_back(PointLight{.position = glm::vec3(0.5f, 1.5f, 1.5f),
                                            .color = glm::vec3(1.0f, 0.7f, 0.4f),
                                            .intensity = 40000.0f,
                                            .range = 8.0f});
    world.ambient = AmbientLight{.color = glm::vec3(0.8f, 0.85f, 1.0f), .brightness = 250.0f};
    // Matches the fog colour, so distant ground fades into the background without a visible edge.
    world.settings.clear_color = glm::vec4(0.55f, 0.6f, 0.7f, 1.0f);
    // The cuboid (x -2.75..-1.25, z -0.75..0.75, top at 1.5) throws its top face's shadow
    // (-0.75, +0.6) per metre of height: this point lies in the swept shadow, in front of it.
    scene.shadowed_ground = glm::vec3(-2.6f, 0.0f, 1.0f);
    // Going up from here towards the sun, the line passes (4, 1, 3.1) at height 1, well clear of
    // the sphere.
    scene.lit_ground = glm::vec3(3.5f, 0.0f, 3.5f);
    return scene;
}

}  // namespace vornhall::render
