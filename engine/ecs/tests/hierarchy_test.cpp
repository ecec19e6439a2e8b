/*
 * Builds small entity trees and checks that the link from child to parent and the parent's
 * `Children` list stay in step. Links are made directly with `set_parent` or recorded through
 * `Commands`, which the tests check once the queue has been applied. Reparenting, refused links
 * and despawning are then judged by what both ends report.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {
namespace {

TEST(Hierarchy, ParentsChildrenAndWalks) {
    World world;
    Entity root = world.spawn(Name{"root"});
    Entity a = world.spawn();
    Entity b = world.spawn();
    Entity a1 = world.spawn();
    Entity a2 = world.spawn();
    Entity b1 = world.spawn();
    for (auto [child, parent] :
         std::vector<std::pair<Entity, Entity>>{{a, root}, {b, root}, {a1, a}, {a2, a}, {b1, b}}) {
        ASSERT_TRUE(world.set_parent(child, parent));
    }
    // Breadth first: both children of `root` come before any grandchild, where a depth-first walk
    // would give a, a1, a2, b, b1.
    EXPECT_EQ(world.descendants(root), (std::vector<Entity>{a, b, a1, a2, b1}));
    EXPECT_EQ(world.ancestors(a2), (std::vector<Entity>{a, root}));
    EXPECT_EQ(world.parent_of(b1), b);

    // Moving `a1` must take it out of `a`'s list as well as append it to `b`'s, after `b1`.
    ASSERT_TRUE(world.set_parent(a1, b));
    EXPECT_EQ(world.get<Children>(a)->list, (std::vector<Entity>{a2}));
    EXPECT_EQ(world.get<Children>(b)->list, (std::vector<Entity>{b1, a1}));

    // `a1` now sits below `b`, which is below `root`, so this link would close a cycle. A refused
    // call leaves the old parent in place.
    EXPECT_FALSE(world.set_parent(root, a1));
    EXPECT_FALSE(world.set_parent(a, a));
    EXPECT_EQ(world.parent_of(root), Entity::null());
}

TEST(Hierarchy, DespawnTakesDescendantsAndLeavesTheParentClean) {
    World world;
    Entity root = world.spawn();
    Entity a = world.spawn();
    Entity a1 = world.spawn();
    Entity b = world.spawn();
    ASSERT_TRUE(world.set_parent(a, root));
    ASSERT_TRUE(world.set_parent(a1, a));
    ASSERT_TRUE(world.set_parent(b, root));
    world.despawn(a);
    EXPECT_FALSE(world.is_alive(a));
    EXPECT_FALSE(world.is_alive(a1));
    EXPECT_EQ(world.get<Children>(root)->list, (std::vector<Entity>{b}));
    world.despawn(b);
    // Losing the last child removes the `Children` component itself, so no empty list stays
    // behind.
    EXPECT_FALSE(world.has<Children>(root));
    EXPECT_EQ(world.entity_count(), 1u);
}

TEST(Hierarchy, DespawnDescendantsKeepsTheEntity) {
    World world;
    Entity list = world.spawn();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(world.set_parent(world.spawn(), list));
    }
    CommandQueue queue;
    Commands(world, queue).entity(list).despawn_descendants();
    queue.apply(world);
    EXPECT_TRUE(world.is_alive(list));
    EXPECT_TRUE(world.children_of(list).empty());
    EXPECT_EQ(world.entity_count(), 1u);
}

TEST(Hierarchy, CommandsBuildTrees) {
    World world;
    CommandQueue queue;
    Commands cmds(world, queue);
    EntityCommands panel = cmds.spawn(Name{"panel"});
    // `with_child` hands back the child's commands, not the panel's, and its id can be used before
    // the queue is applied.
    Entity button = panel.with_child(Name{"button"}).id();
    Entity label = cmds.entity(button).with_child(Name{"label"}).id();
    queue.apply(world);
    EXPECT_EQ(world.ancestors(label), (std::vector<Entity>{button, panel.id()}));
    EXPECT_EQ(world.get<Name>(button)->value, "button");
}

}  // namespace
}  // namespace vornhall::ecs
