// Meshes, images, materials, cameras and the asset store: the renderer's CPU-side data.

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/asset_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace vornhall::render {
namespace {

// Compares each component within an absolute tolerance. The checks are non-fatal, so one call can
// report all three components.
void expect_vec_near(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Runs the same checks over each basic shape. The expected boxes are centre and half extents, so a
// plane of size 4 reaches 2 from its centre and a 1 by 2 by 3 cuboid has half extents 0.5, 1 and
// 1.5.
TEST(Mesh, ShapesAreConsistentWithOutwardNormalsAndBounds) {
    struct Case {
        const char* name;
        Mesh mesh;
        Aabb bounds;
    };
    const Case cases[] = {
        {"plane", make_plane(4.0f, 3), Aabb{{0, 0, 0}, {2, 0, 2}}},
        {"cuboid", make_cuboid({1, 2, 3}), Aabb{{0, 0, 0}, {0.5f, 1, 1.5f}}},
        {"sphere", make_uv_sphere(2.0f, 16, 8), Aabb{{0, 0, 0}, {2, 2, 2}}},
        {"cylinder", make_cylinder(1.0f, 3.0f, 12), Aabb{{0, 0, 0}, {1, 1.5f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check_mesh(c.mesh), "");
        // Fatal, because the next lines dereference the optional.
        ASSERT_TRUE(c.mesh.aabb.has_value());
        expect_vec_near(c.mesh.aabb->center, c.bounds.center);
        expect_vec_near(c.mesh.aabb->half_extents, c.bounds.half_extents);
        // `std::get` throws if the mesh holds 32-bit indices, so this also requires these small
        // shapes to use 16-bit ones.
        const auto& indices = std::get<std::vector<std::uint16_t>>(c.mesh.indices);
        // Every triangle winds counter-clockwise seen from outside: its face normal agrees
        // with the vertex normals.
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const glm::vec3 a = c.mesh.positions[indices[i]];
            const glm::vec3 b = c.mesh.positions[indices[i + 1]];
            const glm::vec3 d = c.mesh.positions[indices[i + 2]];
            // The cross product points towards a viewer who sees a, b, d counter-clockwise. Its
            // length doesn't matter as the sign alone is tested, but a triangle with no area gives
            // 0 and fails the strict comparison.
            const glm::vec3 face = glm::cross(b - a, d - a);
            const glm::vec3 normal = c.mesh.normals[indices[i]] + c.mesh.normals[indices[i + 1]] +
                                     c.mesh.normals[indices[i + 2]];
            ASSERT_GT(glm::dot(face, normal), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(Mesh, LargeMeshesUse32BitIndices) {
    // A 16-bit index can tell at most 65,536 vertices apart, so a plane divided this finely has to
    // switch to the wider type.
    const Mesh mesh = make_plane(10.0f, 300);
    EXPECT_TRUE(std::holds_alternative<std::vector<std::uint32_t>>(mesh.indices));
    EXPECT_EQ(check_mesh(mesh), "");
}

// An empty string from `check_mesh` means the mesh is valid. Each case starts again from a fresh
// cuboid, so a refusal can't be left over from the damage before it.
TEST(Mesh, CheckRefusesBrokenMeshes) {
    Mesh mesh = make_cuboid(glm::vec3(1.0f));
    // Three entries can't match the vertex count of a cuboid, which has at least eight corners.
    mesh.uv1.resize(3);
    EXPECT_NE(check_mesh(mesh), "");
    mesh = make_cuboid(glm::vec3(1.0f));
    // An index past the last vertex.
    std::get<std::vector<std::uint16_t>>(mesh.indices)[0] = 999;
    EXPECT_NE(check_mesh(mesh), "");
    mesh = make_cuboid(glm::vec3(1.0f));
    // One index fewer leaves the last triangle incomplete.
    std::get<std::vector<std::uint16_t>>(mesh.indices).pop_back();
    EXPECT_NE(check_mesh(mesh), "");
}

TEST(Mesh, TransformedBoundsContainTheRotatedBox) {
    const Aabb box{{0, 0, 0}, {1, 1, 1}};
    // Matrices apply from right to left: the box turns about its own centre and then moves, which
    // is why the centre lands exactly on (5, 0, 0).
    const glm::mat4 turn = glm::translate(glm::mat4(1.0f), glm::vec3(5, 0, 0)) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0));
    const Aabb moved = transform_aabb(box, turn);
    expect_vec_near(moved.center, {5, 0, 0});
    // At 45 degrees x and z each reach cos 45 + sin 45, about 1.414, while y lies along the axis
    // and keeps its 1.
    expect_vec_near(moved.half_extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
}

TEST(Image, MipChainHalvesDownToOnePixelAndAveragesInLinearLight) {
    Image image = make_solid_image(8, 2, glm::u8vec4(0, 0, 0, 255));
    for (int x = 0; x < 8; x += 2) {
        for (int y = 0; y < 2; ++y) {
            (*image.data)[(y * 8 + x) * 4] = 255;  // every other column full red
        }
    }
    generate_mips(image);
    // The levels are 8x2, 4x1, 2x1 and 1x1: a side that has reached 1 stays there while the other
    // goes on halving. That makes 16 + 4 + 2 + 1 = 23 pixels of 4 bytes.
    ASSERT_EQ(image.mip_level_count, 4u);
    EXPECT_EQ(image.level_bytes(1).size(), 4u * 1 * 4);
    EXPECT_EQ(image.level_bytes(3).size(), 4u);
    EXPECT_EQ(image.data->size(), (16u + 4u + 2u + 1u) * 4u);
    EXPECT_TRUE(is_well_formed(image));
    // Half-red in linear light is 188 in sRGB, not 128.
    EXPECT_NEAR(image.level_bytes(1)[0], 188, 1);
    // Building the chain again replaces it instead of adding to it.
    const Image built = image;
    generate_mips(image);
    EXPECT_EQ(image, built);
    // A single missing byte is enough for the data to disagree with the size and level count.
    image.data->pop_back();
    EXPECT_FALSE(is_well_formed(image));
    Image too_many_levels = make_solid_image(2, 2, glm::u8vec4(0));
    // A 2x2 image ends after two levels, 2x2 and 1x1. The data is sized for a third 1x1 level, so
    // the level count itself has to be what gets refused.
    too_many_levels.data->resize((4 + 1 + 1) * 4);
    too_many_levels.mip_level_count = 3;
    EXPECT_FALSE(is_well_formed(too_many_levels));
    EXPECT_TRUE(is_well_formed(make_render_target_image(128, 128)));
    EXPECT_FALSE(is_well_formed(Image{}));
}

TEST(Material, AlphaModesAndColours) {
    // When the flag is false, alpha to coverage falls back to a mask with cutoff 0.5; the 0.2
    // passed in is not carried over.
    EXPECT_EQ(effective_alpha_mode({AlphaModeKind::AlphaToCoverage, 0.2f}, false),
              (AlphaMode{AlphaModeKind::Mask, 0.5f}));
    EXPECT_EQ(effective_alpha_mode({AlphaModeKind::AlphaToCoverage, 0.2f}, true).kind,
              AlphaModeKind::AlphaToCoverage);
    EXPECT_TRUE(is_transparent(AlphaModeKind::Add));
    EXPECT_TRUE(is_transparent(AlphaModeKind::Multiply));
    EXPECT_FALSE(is_transparent(AlphaModeKind::Mask));
    // Colour channels are converted from sRGB to linear, where 0.5 becomes ((0.5 + 0.055) /
    // 1.055)^2.4, about 0.214. Alpha is not converted, hence the exact comparison.
    EXPECT_NEAR(srgb_color(0.5f, 0.0f, 1.0f).r, 0.214f, 1e-3f);
    EXPECT_EQ(srgb_color(0.5f, 0.0f, 1.0f, 0.3f).a, 0.3f);
}

TEST(AssetStore, StaleHandlesFindNothingAndEditsBumpTheRevision) {
    AssetStore<Mesh> store;
    const Handle<Mesh> first = store.add(make_cuboid(glm::vec3(1.0f)));
    const std::uint64_t revision = store.revision(first);
    // Asking for mutable access is enough to raise the revision, even though nothing is written
    // through the pointer.
    EXPECT_NE(store.get_mut(first), nullptr);
    EXPECT_GT(store.revision(first), revision);
    store.remove(first);
    EXPECT_EQ(store.get(first), nullptr);
    const Handle<Mesh> second = store.add(make_plane(1.0f));
    // Reusing the slot is what gives the next check its force: both handles have the same index,
    // so the index alone can't tell the old one from the new.
    EXPECT_EQ(second.index, first.index) << "the slot is reused";
    EXPECT_EQ(store.get(first), nullptr) << "but the old handle stays stale";
    EXPECT_NE(store.get(second), nullptr);
}

TEST(Camera, WorldToViewportAndBackAgree) {
    Camera camera;
    camera.transform = look_at(glm::vec3(0, 5, 10), glm::vec3(0));
    const glm::ivec2 size(800, 600);
    // The camera looks at the origin, so the origin must project to the middle of the 800 by 600
    // target.
    const std::optional<glm::vec2> center = world_to_viewport(camera, size, glm::vec3(0));
    ASSERT_TRUE(center.has_value());
    EXPECT_NEAR(center->x, 400.0f, 1e-3f);
    EXPECT_NEAR(center->y, 300.0f, 1e-3f);
    const glm::vec3 point(1.5f, 0.5f, -2.0f);
    const std::optional<glm::vec2> at = world_to_viewport(camera, size, point);
    ASSERT_TRUE(at.has_value());
    const std::optional<Ray> ray = viewport_to_world(camera, size, *at);
    ASSERT_TRUE(ray.has_value());
    // The round trip needn't return the same point, as a pixel has no depth. It is enough that the
    // point lies along the ray, so the two directions must have a dot product of 1.
    const glm::vec3 to_point = glm::normalize(point - ray->origin);
    EXPECT_NEAR(glm::dot(to_point, ray->direction), 1.0f, 1e-5f);
    // From the camera at (0, 5, 10) this point is directly opposite the origin it looks at.
    EXPECT_FALSE(world_to_viewport(camera, size, glm::vec3(0, 10, 20)).has_value())
        << "behind the camera";
    // Viewport y grows downwards from the top edge, so a point above the centre falls between 0
    // and 300.
    EXPECT_GT(world_to_viewport(camera, size, glm::vec3(0, 2, 0))->y, 0.0f);
    EXPECT_LT(world_to_viewport(camera, size, glm::vec3(0, 2, 0))->y, 300.0f)
        << "up in the world is up on screen";
}

TEST(Camera, ViewportIsCutToTheTargetAndOrthographicRaysAreParallel) {
    Camera camera;
    camera.viewport = Viewport{{600, 500}, {400, 400}};
    // The requested area runs to (1000, 900). Cutting it at (800, 600) keeps the position and
    // leaves 800 - 600 = 200 by 600 - 500 = 100.
    const Viewport cut = effective_viewport(camera, {800, 600});
    EXPECT_EQ(cut.position, glm::ivec2(600, 500));
    EXPECT_EQ(cut.size, glm::ivec2(200, 100));
    // The rays below use a 100 by 100 target, which the earlier viewport lies wholly outside.
    camera.viewport.reset();
    camera.projection = OrthographicProjection{.height = 10.0f};
    // Two well separated pixels: under a perspective projection their rays would spread apart,
    // while here they differ in origin alone.
    const std::optional<Ray> a = viewport_to_world(camera, {100, 100}, {10, 10});
    const std::optional<Ray> b = viewport_to_world(camera, {100, 100}, {90, 50});
    ASSERT_TRUE(a && b);
    EXPECT_NEAR(glm::dot(a->direction, b->direction), 1.0f, 1e-6f);
    // A target with no area has no pixel to cast through, so the result is empty.
    EXPECT_FALSE(viewport_to_world(camera, {0, 0}, {0, 0}).has_value());
}

}  // namespace
}  // namespace vornhall::render
