/*
 * Tests skinning from the maths up to the running app, using one small column mesh with two
 * joints. Joint world transforms and inverse bind poses go through `compute_joint_matrices`; the
 * resulting matrices then place vertices, per-joint bounds and drawn pixels. The first tests work
 * on the CPU alone, the `SkinnedRenderTest` ones draw into a hidden window and read the image
 * back, and the `SkinExtraction` ones spawn entities and look at what an app update leaves in the
 * RenderWorld.
 */
#include "engine/render/skinning.hpp"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"

namespace vornhall::render {
namespace {

using transform::GlobalTransform;
using transform::Transform;

/// A square column 0.4 wide from y = 0 to y = 2: the lower ring follows joint 0, the middle
/// and upper rings joint 1 (its pivot at y = 1).
Mesh make_bending_column() {
    // Makes 12 vertices, four per ring, in the order ring * 4 + corner. The tests rely on that
    // order: vertices 0 to 3 are the lower ring, and vertex 0 is (-0.2, 0, 0.2).
    Mesh mesh;
    const float h = 0.2f;
    for (int ring = 0; ring < 3; ++ring) {
        const auto y = static_cast<float>(ring);
        for (const glm::vec2 corner : {glm::vec2(-h, h), glm::vec2(h, h), glm::vec2(h, -h),
                                       glm::vec2(-h, -h)}) {
            mesh.positions.emplace_back(corner.x, y, corner.y);
            mesh.normals.emplace_back(glm::normalize(glm::vec3(corner.x, 0.0f, corner.y)));
            // The unused slots also name joint 0 but carry weight 0, so they must not count as
            // influences of joint 0.
            mesh.joint_indices.emplace_back(ring == 0 ? 0 : 1, 0, 0, 0);
            mesh.joint_weights.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
        }
    }
    std::vector<std::uint16_t> indices;
    for (std::uint16_t ring = 0; ring < 2; ++ring) {
        for (std::uint16_t side = 0; side < 4; ++side) {
            const auto a = static_cast<std::uint16_t>(ring * 4 + side);
            // The modulo closes the ring: on side 3 of the lower band, a is 3 and b is 0, not 4,
            // which would belong to the next ring.
            const auto b = static_cast<std::uint16_t>(ring * 4 + (side + 1) % 4);
            const auto c = static_cast<std::uint16_t>(a + 4);
            const auto d = static_cast<std::uint16_t>(b + 4);
            // Two triangles per side share the diagonal a-d. Two bands of four sides give 16
            // triangles, or 48 indices.
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = compute_aabb(mesh.positions);
    return mesh;
}

/// Joint world transforms of the column with its upper half turned by `angle` about +Z.
std::vector<glm::mat4> column_joints(float angle) {
    // Joint 1 is translation times rotation, so the turn happens about the joint's own pivot at
    // (0, 1, 0) and leaves the pivot in place.
    return {glm::mat4(1.0f), glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(0, 1, 0)),
                                         angle, glm::vec3(0, 0, 1))};
}

std::vector<glm::mat4> column_bindposes() {
    // The inverse of `column_joints(0)`: joint 1 takes 1 off y to bring a vertex into the joint's
    // space. At angle 0 the products are identity and the mesh keeps its modelled shape. At a
    // quarter turn (0, 2, 0) becomes (0, 1, 0), then (-1, 0, 0), then (-1, 1, 0).
    return {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))};
}

TEST(SkinnedBounds, OneBoxPerJointThatMovesAVertex) {
    Mesh mesh = make_bending_column();
    // Vertex 0 is split between joints 0 and 7 through the first and last slots, so an influence
    // outside the first slot and a gap in the joint numbers are both covered.
    mesh.joint_weights[0] = glm::vec4(0.5f, 0.0f, 0.0f, 0.5f);
    mesh.joint_indices[0] = glm::u16vec4(0, 0, 0, 7);
    std::expected<SkinnedBounds, std::string> bounds = compute_skinned_bounds(mesh);
    ASSERT_TRUE(bounds.has_value()) << bounds.error();
    // Joints are listed in ascending order without the unused 2 to 6, and `boxes` runs parallel to
    // this list, so `boxes[2]` belongs to joint 7.
    ASSERT_EQ(bounds->joints, (std::vector<std::uint16_t>{0, 1, 7}));
    // Flat in y: the upper rings name joint 0 with weight 0, and counting those slots would
    // stretch this box up to y = 2.
    EXPECT_EQ(bounds->boxes[0], (Aabb{{0, 0, 0}, {0.2f, 0, 0.2f}}));
    EXPECT_EQ(bounds->boxes[1], (Aabb{{0, 1.5f, 0}, {0.2f, 0.5f, 0.2f}}));
    // Joint 7 moves a single vertex, so its box is that point with zero half extents.
    EXPECT_EQ(bounds->boxes[2], (Aabb{{-0.2f, 0, 0.2f}, {0, 0, 0}}));
}

// Each case spoils a fresh column in one way, then expects an error containing the given text and
// a mesh left without skinned bounds. The column has 12 vertices, hence "11 joint weights" after
// one is removed.
TEST(SkinnedBounds, ReasonsWhenThereAreNone) {
    struct Case {
        const char* what;
        void (*spoil)(Mesh&);
        const char* reason;
    };
    const Case cases[] = {
        {"no positions", [](Mesh& m) { m = Mesh{}; }, "the mesh has no positions"},
        {"no joints", [](Mesh& m) { m.joint_indices.clear(); }, "0 joint indices"},
        {"short weights", [](Mesh& m) { m.joint_weights.pop_back(); }, "11 joint weights"},
        {"joint past the limit", [](Mesh& m) { m.joint_indices[3].x = 256; }, "beyond the limit"},
        {"all weights zero",
         [](Mesh& m) {
             for (glm::vec4& w : m.joint_weights) {
                 w = glm::vec4(0.0f);
             }
         },
         "no vertex has a joint weight"},
    };
    for (const Case& c : cases) {
        Mesh mesh = make_bending_column();
        c.spoil(mesh);
        std::expected<void, std::string> added = add_skinned_bounds(mesh);
        ASSERT_FALSE(added.has_value()) << c.what;
        EXPECT_NE(added.error().find(c.reason), std::string::npos)
            << c.what << ": " << added.error();
        EXPECT_FALSE(mesh.skinned_bounds.has_value()) << c.what;
    }
    Mesh at_limit = make_bending_column();
    // Vertex 3 has its full weight in this slot, so index 255 is really used and must be accepted,
    // while 256 in the same place is refused above.
    at_limit.joint_indices[3].x = 255;
    EXPECT_TRUE(add_skinned_bounds(at_limit).has_value());
}

TEST(SkinnedBounds, FollowThePoseAndHoldEverySkinnedVertex) {
    Mesh mesh = make_bending_column();
    ASSERT_TRUE(add_skinned_bounds(mesh).has_value());
    for (const float angle : {0.0f, 0.7f, 1.5707964f, 3.0f}) {
        std::vector<glm::mat4> matrices;
        // The bounds are computed once from the unposed mesh; for a new pose the matrices alone
        // change.
        compute_joint_matrices(column_joints(angle), column_bindposes(), matrices);
        const Aabb box = skinned_world_bounds(*mesh.skinned_bounds, matrices);
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            const glm::vec3 p = skin_position(mesh, v, matrices);
            // Containment is all that is asked here, since a turned box gets a larger axis-aligned
            // box around it and need not fit tightly at angles such as 0.7. The small margin
            // absorbs float rounding.
            EXPECT_TRUE(glm::all(glm::lessThanEqual(glm::abs(p - box.center),
                                                    box.half_extents + 1e-4f)))
                << "vertex " << v << " at angle " << angle;
        }
    }
    std::vector<glm::mat4> bent;
    compute_joint_matrices(column_joints(std::numbers::pi_v<float> / 2), column_bindposes(), bent);
    const Aabb box = skinned_world_bounds(*mesh.skinned_bounds, bent);
    // At a quarter turn the joint boxes stay axis-aligned, so the result is exact. The corner
    // (0.2, 2) becomes (0.2, 1) in joint space, (-1, 0.2) after the turn and (-1, 1.2) back in the
    // world, which gives both limits.
    EXPECT_NEAR(box.center.x - box.half_extents.x, -1.0f, 1e-4f) << "the bent half reaches x = -1";
    EXPECT_NEAR(box.center.y + box.half_extents.y, 1.2f, 1e-4f) << "and no longer y = 2";
}

TEST(SkinnedBounds, CullASkinnedItemWhereItsJointsPutIt) {
    RenderWorld world;
    Mesh mesh = make_bending_column();
    ASSERT_TRUE(add_skinned_bounds(mesh).has_value());
    MeshItem item;
    item.mesh = world.meshes.add(mesh);
    item.material = world.materials.add(StandardMaterial{});
    item.joint_count = 2;
    world.items.push_back(item);
    // The item's own transform is far away; the joints hold the column 50 units up.
    world.items[0].transform = glm::translate(glm::mat4(1.0f), glm::vec3(1000.0f));
    const std::vector<glm::mat4> joints{glm::translate(glm::mat4(1.0f), glm::vec3(0, 50, 0)),
                                        glm::translate(glm::mat4(1.0f), glm::vec3(0, 51, 0))};
    // The bind pose takes 1 off joint 1's height of 51, so both matrices lift by 50. The column's
    // centre moves from y = 1 to y = 51, and the item's own transform at 1000 plays no part.
    compute_joint_matrices(joints, column_bindposes(), world.joint_matrices);
    PreparedItems prepared;
    prepare_items(world, prepared);
    ASSERT_EQ(prepared.has_bounds[0], 1);
    EXPECT_NEAR(prepared.world_bounds[0].center.y, 51.0f, 1e-4f);

    // Without skinned bounds the item has none and is never culled.
    world.meshes.get_mut(item.mesh)->skinned_bounds.reset();
    // The mesh still has its plain `aabb`, but that describes the unposed shape, so it must not be
    // used in place of the missing skinned bounds.
    prepare_items(world, prepared);
    EXPECT_EQ(prepared.has_bounds[0], 0);
}

// Holds a hidden GL window and a renderer for tests that read pixels back. A failed ASSERT in
// `SetUp` keeps the test body from running, so the tests may use `renderer` without checking it.
class SkinnedRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<Renderer, std::string> created =
            Renderer::create(ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
    }

    /// The column drawn white on black through an orthographic camera, upper half turned.
    Image draw_column(float angle) {
        RenderWorld world;
        world.settings.clear_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        Mesh mesh = make_bending_column();
        // EXPECT is used in this helper because the ASSERT macros return without a value, which a
        // function returning an Image can't do.
        EXPECT_TRUE(add_skinned_bounds(mesh).has_value());
        StandardMaterial white;
        // Unlit white without tone mapping makes the pixel value independent of lights and
        // normals, and with culling off the triangle winding doesn't matter either.
        white.unlit = true;
        white.base_color = glm::vec4(1.0f);
        white.cull_mode = CullMode::None;
        MeshItem item;
        item.mesh = world.meshes.add(mesh);
        item.material = world.materials.add(white);
        item.joint_count = 2;
        compute_joint_matrices(column_joints(angle), column_bindposes(), world.joint_matrices);
        world.items.push_back(item);
        Camera camera;
        // The view is 4 units high and centred on y = 1, so it covers y from -1 to 3 and the
        // square target covers x from -2 to 2, enough for the column both straight and bent.
        camera.projection = OrthographicProjection{.height = 4.0f};
        camera.transform = look_at(glm::vec3(0.0f, 1.0f, 5.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        camera.tonemapping = Tonemapping::None;
        world.cameras.push_back(camera);
        renderer->render(world, size);
        std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
        EXPECT_TRUE(image.has_value());
        return image ? std::move(*image) : Image{};
    }

    /// The pixel showing world point (x, y) (4 world units span the 128 pixels).
    static glm::ivec2 pixel(float x, float y) {
        // World (0, 1) is the centre, pixel (64, 64). Image rows count downwards, hence the minus
        // for y: (0, 1.8) gives 64 - 25.6, truncated to row 38. This must be kept in step with the
        // camera's height and target and with `size`.
        return glm::ivec2(64.0f + x * 32.0f, 64.0f - (y - 1.0f) * 32.0f);
    }

    static constexpr glm::ivec2 size{128, 128};
    // Declared before the renderer so that it is destroyed after it: the renderer goes away while
    // its window still exists.
    std::optional<platform::Window> window;
    std::optional<Renderer> renderer;
};

TEST_F(SkinnedRenderTest, TheColumnBendsWhenItsUpperJointTurns) {
    const Image straight = draw_column(0.0f);
    const Image bent = draw_column(std::numbers::pi_v<float> / 2);
    const auto lit = [](const Image& image, glm::ivec2 at) {
        // The drawing is white on black, so the red channel is enough to tell the column from the
        // background.
        return test::pixel_at(image, at.x, at.y).r > 200;
    };
    EXPECT_TRUE(lit(straight, pixel(0.0f, 1.8f)));
    // The straight column reaches only 0.2 to either side, while the bent upper half covers x from
    // -1 to 0 and y from 0.8 to 1.2. This point therefore tells the two poses apart.
    EXPECT_FALSE(lit(straight, pixel(-0.8f, 1.0f)));
    EXPECT_FALSE(lit(bent, pixel(0.0f, 1.8f))) << "the upper half left its place";
    EXPECT_TRUE(lit(bent, pixel(-0.8f, 1.0f))) << "and lies along -x";
    EXPECT_TRUE(lit(bent, pixel(0.0f, 0.5f))) << "the lower half stays";

    EXPECT_TRUE(test::matches_reference(bent, "engine/render/tests/data/skinned_column.png", 8));
}

TEST_F(SkinnedRenderTest, AnUnskinnedDrawOfTheSameMeshIgnoresTheJoints) {
    RenderWorld world;
    Mesh mesh = make_bending_column();
    StandardMaterial white;
    white.unlit = true;
    white.cull_mode = CullMode::None;
    // `joint_count` stays at its default. The mesh has joint attributes and the world has
    // matrices, yet neither may affect the draw.
    MeshItem item;
    item.mesh = world.meshes.add(mesh);
    item.material = world.materials.add(white);
    world.items.push_back(item);
    compute_joint_matrices(column_joints(1.5f), column_bindposes(), world.joint_matrices);
    Camera camera;
    camera.projection = OrthographicProjection{.height = 4.0f};
    camera.transform = look_at(glm::vec3(0.0f, 1.0f, 5.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.tonemapping = Tonemapping::None;
    world.cameras.push_back(camera);
    renderer->render(world, size);
    std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
    ASSERT_TRUE(image.has_value());
    // With the joints applied, the turn of 1.5 radians would carry this part of the column to
    // about x = -0.8, so a lit pixel here means they were ignored.
    const glm::ivec2 top = pixel(0.0f, 1.8f);
    EXPECT_GT(test::pixel_at(*image, top.x, top.y).r, 200);
}

// --- In the app ---

class SkinExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        // The transform plugin is needed as well, since joints are plain entities whose placement
        // comes from their `Transform`.
        app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
    }
    RenderWorld& render_world() { return app.world().resource<RenderWorld>(); }

    ecs::App app;
};

TEST_F(SkinExtraction, JointsMoveTheSkinAndACopiedSkinFollowsThemToo) {
    RenderWorld& world = render_world();
    const Handle<Mesh> mesh = world.meshes.add(make_bending_column());
    const Handle<StandardMaterial> material = world.materials.add(StandardMaterial{});
    const Handle<SkinnedMeshInverseBindposes> bindposes =
        world.inverse_bindposes.add(SkinnedMeshInverseBindposes{column_bindposes()});
    ecs::World& ecs_world = app.world();
    const ecs::Entity lower = ecs_world.spawn(Transform::from_xyz(0, 0, 0));
    const ecs::Entity upper = ecs_world.spawn(Transform::from_xyz(3, 1, 0));
    const ecs::Entity body =
        ecs_world.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, Transform::from_xyz(0, 0, 0),
                        SkinnedMesh{bindposes, {lower, upper}});
    const ecs::Entity overlay =
        ecs_world.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, Transform::from_xyz(0, 0, 0));
    // The overlay is spawned without a skin, so anything skinned about it below comes from this
    // copy.
    copy_skin(ecs_world, body, overlay);
    copy_skin(ecs_world, overlay, ecs::Entity::null());  // a dead target changes nothing
    app.update();

    ASSERT_EQ(world.items.size(), 2u);
    // Two items with two joints each: the copied skin gets its own run of matrices, and
    // `joint_offset` says where an item's run starts.
    ASSERT_EQ(world.joint_matrices.size(), 4u);
    for (const MeshItem& item : world.items) {
        ASSERT_EQ(item.joint_count, 2u);
        const glm::mat4& joint = world.joint_matrices[item.joint_offset + 1];
        // Joint 1 sits at (3, 1, 0) and its inverse bind pose takes 1 off y.
        EXPECT_EQ(glm::vec3(joint[3]), glm::vec3(3, 0, 0));
    }

    // Moving the joint entity is enough; neither mesh entity is touched, and the next update must
    // rebuild the matrices of both.
    ecs_world.get_mut<Transform>(upper)->translation = glm::vec3(-2, 1, 0);
    app.update();
    for (const MeshItem& item : world.items) {
        EXPECT_EQ(glm::vec3(world.joint_matrices[item.joint_offset + 1][3]), glm::vec3(-2, 0, 0));
    }
}

// Covers both ends of the allowed joint count: one above the limit and zero fall back to an
// unskinned item, which is still drawn, and exactly `max_joints` is skinned. The same entity may
// serve as many joints.
TEST_F(SkinExtraction, TooManyJointsOrNoneDrawUnskinned) {
    RenderWorld& world = render_world();
    const Handle<Mesh> mesh = world.meshes.add(make_bending_column());
    const Handle<StandardMaterial> material = world.materials.add(StandardMaterial{});
    ecs::World& ecs_world = app.world();
    const ecs::Entity joint = ecs_world.spawn(Transform::from_xyz(0, 0, 0));
    SkinnedMesh huge;
    huge.joints.assign(max_joints + 1, joint);
    ecs_world.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, std::move(huge));
    ecs_world.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, SkinnedMesh{});
    SkinnedMesh full;
    full.joints.assign(max_joints, joint);
    // No inverse bind poses are set on this skin, and it still has to come out skinned.
    ecs_world.spawn(Mesh3d{mesh}, MeshMaterial3d{material}, std::move(full));
    app.update();
    ASSERT_EQ(world.items.size(), 3u);
    EXPECT_EQ(world.items[0].joint_count, 0u);
    EXPECT_EQ(world.items[1].joint_count, 0u);
    // The items are checked in the order the entities were spawned.
    EXPECT_EQ(world.items[2].joint_count, max_joints);
    // The total equals the one accepted skin, so the refused ones left no matrices behind.
    EXPECT_EQ(world.joint_matrices.size(), max_joints);
}

}  // namespace
}  // namespace vornhall::render
