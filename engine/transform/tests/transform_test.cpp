/*
 * Runs an app with `TransformPlugin` and checks the world positions and inherited visibility it
 * derives from each entity's own components and its parents. Edits reach the derived components
 * through `app.update()`, so checks on them follow an update. Both tests also count writes in a
 * settled tree, which must be zero.
 */
#include "engine/transform/transform.hpp"

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

namespace vornhall::transform {
namespace {
namespace transform_test {

using namespace vornhall::ecs;

// `e` must already have a `GlobalTransform`, so call this after an update has handled the entity.
glm::vec3 world_position(App& app, Entity e) {
    return app.world().get<GlobalTransform>(e)->translation();
}

TEST(Transforms, PropagateDownTheTreeAndOnlyWhenSomethingMoved) {
    App app;
    app.add_plugins(TransformPlugin{});
    World& world = app.world();
    Entity root = world.spawn(Transform::from_xyz(10, 0, 0));
    Entity child = world.spawn(Transform::from_xyz(0, 5, 0));
    Entity grandchild = world.spawn(Transform::from_xyz(0, 0, 1));
    ASSERT_TRUE(world.set_parent(child, root));
    ASSERT_TRUE(world.set_parent(grandchild, child));
    app.update();
    EXPECT_EQ(world_position(app, grandchild), glm::vec3(10, 5, 1));

    // Nothing has changed since the last update, so rewriting a global transform with an equal
    // value would be counted here.
    FrameWrites steady = count_frame_writes(app, 2);
    EXPECT_EQ(steady.total, 0u) << steady.describe();

    // Only the root is edited, yet the entity two levels below has to follow it.
    world.get_mut<Transform>(root)->translation.x = 20;
    app.update();
    EXPECT_EQ(world_position(app, grandchild), glm::vec3(20, 5, 1));

    // The child now sits at the root's position (20, 0, 0). Turning about z leaves the
    // grandchild's offset (0, 0, 1) on its axis and the scale doubles it, giving x = 20 and z = 2.
    Transform turned = Transform::from_xyz(0, 0, 0);
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    turned.scale = glm::vec3(2);
    world.insert(child, turned);
    app.update();
    glm::vec3 p = world_position(app, grandchild);
    EXPECT_NEAR(p.x, 20, 1e-5);
    EXPECT_NEAR(p.z, 2, 1e-5);

    // Without a parent the child's own translation of 0 is its world position, so the root's 20
    // must disappear.
    world.remove_parent(child);
    app.update();
    EXPECT_NEAR(world_position(app, child).x, 0, 1e-5);
    Entity other = world.spawn(Transform::from_xyz(1, 1, 1));
    app.update();
    // `other` has been through an update already, so the new parent link alone must trigger the
    // recomputation. The grandchild's z becomes 1 + 2 · 1 = 3.
    ASSERT_TRUE(world.set_parent(child, other));
    app.update();
    EXPECT_NEAR(world_position(app, grandchild).x, 1, 1e-5);
    EXPECT_NEAR(world_position(app, grandchild).z, 3, 1e-5);
}

TEST(Visibility, InheritedFromAncestorsUnlessOverridden) {
    App app;
    app.add_plugins(TransformPlugin{});
    World& world = app.world();
    Entity root = world.spawn(Visibility{Visibility::Mode::Hidden});
    Entity inherits = world.spawn(Visibility{});
    Entity shows = world.spawn(Visibility{Visibility::Mode::Visible});
    // Its parent is shown although the root is hidden, so this entity tells whether the nearest
    // ancestor's result is inherited or the root's.
    Entity below_shows = world.spawn(Visibility{});
    ASSERT_TRUE(world.set_parent(inherits, root));
    ASSERT_TRUE(world.set_parent(shows, root));
    ASSERT_TRUE(world.set_parent(below_shows, shows));
    app.update();
    auto visible = [&](Entity e) { return world.get<InheritedVisibility>(e)->visible; };
    EXPECT_FALSE(visible(root));
    EXPECT_FALSE(visible(inherits));
    EXPECT_TRUE(visible(shows));
    EXPECT_TRUE(visible(below_shows));
    // Replaces Hidden with the default mode, which counts as visible on an entity without a
    // parent.
    world.insert(root, Visibility{});
    app.update();
    EXPECT_TRUE(visible(inherits));
    FrameWrites steady = count_frame_writes(app);
    EXPECT_EQ(steady.total, 0u) << steady.describe();
}

}  // namespace transform_test
}  // namespace
}  // namespace vornhall::transform
