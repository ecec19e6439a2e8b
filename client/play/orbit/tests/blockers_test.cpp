// Marking the meshes of blocking scenery for the camera's ray cast.

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/orbit/tests/camera_fixture.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/wc3/model/materials.hpp"

namespace vornhall::play {
namespace {

using test::CameraApp;

class BlockersTest : public ::testing::Test {
protected:
    BlockersTest() {
        c.world().insert_resource(render::RenderWorld{});
        c.play_as(1);
        c.unit(1, 0, {0.0f, 0.0f});
        c.push();
        c.go(AppState::Match);
    }
    render::RenderWorld& stores() { return c.res<render::RenderWorld>(); }
    ecs::Entity mesh_under(ecs::Entity parent, render::Mesh mesh) {
        const ecs::Entity made =
            c.world().spawn(render::Mesh3d{stores().meshes.add(std::move(mesh))});
        (void)c.world().set_parent(made, parent);
        return made;
    }
    const render::Mesh& mesh_of(ecs::Entity entity) {
        return *stores().meshes.get(c.world().get<render::Mesh3d>(entity)->mesh);
    }
    bool is_blocker(ecs::Entity entity) { return c.world().get<Blocker>(entity) != nullptr; }

    CameraApp c;
};

TEST_F(BlockersTest, MeshesBelowABlockingPieceAreMarked) {
    const ecs::Entity root = c.world().spawn(scenery::BlocksCamera{});
    const ecs::Entity middle = c.world().spawn_empty();
    const ecs::Entity lower = c.world().spawn_empty();
    (void)c.world().set_parent(middle, root);
    (void)c.world().set_parent(lower, middle);
    const ecs::Entity deep = mesh_under(lower, render::make_cuboid(glm::vec3(2.0f, 4.0f, 6.0f)));
    const ecs::Entity sparks = mesh_under(root, render::make_plane(1.0f));
    c.world().insert(sparks, wc3::EffectMesh{});
    const ecs::Entity elsewhere = mesh_under(c.world().spawn_empty(), render::make_plane(1.0f));
    c.frame();

    EXPECT_TRUE(is_blocker(deep)) << "three levels under the piece";
    ASSERT_TRUE(mesh_of(deep).aabb);
    EXPECT_EQ(mesh_of(deep).aabb->half_extents, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(is_blocker(sparks)) << "a particle mesh";
    EXPECT_FALSE(is_blocker(elsewhere));
}

TEST_F(BlockersTest, BoundsAreKeptOrLeftOut) {
    const ecs::Entity root = c.world().spawn(scenery::BlocksCamera{});
    render::Mesh boxed = render::make_cuboid(glm::vec3(1.0f));
    const render::Aabb own{glm::vec3(5.0f), glm::vec3(7.0f)};
    boxed.aabb = own;
    const ecs::Entity kept = mesh_under(root, std::move(boxed));
    const ecs::Entity empty = mesh_under(root, render::Mesh{});
    // The piece's own mesh counts too.
    c.world().insert(root, render::Mesh3d{stores().meshes.add(render::make_plane(2.0f))});
    c.frame();

    EXPECT_TRUE(is_blocker(kept));
    EXPECT_EQ(mesh_of(kept).aabb, own);
    EXPECT_TRUE(is_blocker(empty));
    EXPECT_FALSE(mesh_of(empty).aabb);
    EXPECT_TRUE(is_blocker(root));
}

// A model's mesh stands at the world's origin, in its model's own units, until the transforms
// are propagated after the frame's update: the camera must not meet it there.
TEST(CameraBlockers, AMeshCountsFromTheFrameAfterItAppearedWhereItIsDrawn) {
    CameraApp c([](ecs::App& app) { app.add_plugins(transform::TransformPlugin{}); });
    c.world().insert_resource(render::RenderWorld{});
    c.play_as(1);
    c.unit(1, 0, {0.0f, 0.0f});
    c.push();
    c.go(AppState::Match);
    render::RenderWorld& stores = c.res<render::RenderWorld>();
    const auto appear = [&](glm::vec3 at, glm::vec3 size) {
        const ecs::Entity piece = c.world().spawn(scenery::BlocksCamera{},
                                                  transform::Transform::from_xyz(at.x, at.y, at.z));
        c.frame();
        const ecs::Entity mesh = c.world().spawn(
            render::Mesh3d{stores.meshes.add(render::make_cuboid(size))}, transform::Transform{});
        (void)c.world().set_parent(mesh, piece);
        return mesh;
    };

    // A piece 30 m ahead of the hero (east; the camera stands west): its box, 6 m wide,
    // would stand round the hero until it is placed.
    const ecs::Entity ahead = appear(glm::vec3(30.0f, 0.0f, 0.0f), glm::vec3(6.0f));
    c.frame();
    EXPECT_TRUE(c.world().get<Blocker>(ahead) != nullptr);
    EXPECT_FLOAT_EQ(c.orbit().reach, 10.0f) << "in the frame it appeared";
    c.frame();
    EXPECT_FLOAT_EQ(c.orbit().reach, 10.0f) << "placed 30 m ahead";

    // A pillar 5 m behind the hero pulls the camera in from the frame after it appeared.
    (void)appear(glm::vec3(-5.0f, 0.0f, 0.0f), glm::vec3(1.0f, 10.0f, 1.0f));
    c.frame();
    EXPECT_FLOAT_EQ(c.orbit().reach, 10.0f) << "in the frame it appeared";
    c.frame();
    EXPECT_LT(c.orbit().reach, 9.0f) << "placed 5 m behind";
    c.run_for(0.3f);
    EXPECT_LT(c.orbit().reach, 4.6f) << "before its face, 4.5 m along the view";
}

}  // namespace
}  // namespace vornhall::play
