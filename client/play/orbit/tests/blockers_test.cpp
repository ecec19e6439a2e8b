// Marking the meshes of blocking scenery for the camera's ray cast.

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"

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

}  // namespace
}  // namespace vornhall::play
