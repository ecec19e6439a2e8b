/*
 * Covers the basic contract of a `World`: entity handles, adding and removing components, queries
 * and resources. Tests that need a world build their own, act on it through its public calls and
 * read the result back with plain lookups or a query. Several steps build on values left by
 * earlier ones in the same test, so their order matters.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {
namespace {

struct Position {
    float x = 0;
    float y = 0;
    bool operator==(const Position&) const = default;
};
struct Velocity {
    float x = 0;
    float y = 0;
};
struct Frozen {};
struct Health {
    int value = 100;
};
// `Requires` lists components that come along, default-built, when a `Unit` is spawned without
// them.
struct Unit {
    using Requires = std::tuple<Position, Health>;
    int id = 0;
};

TEST(Entities, StaleIdsNeverAliasNewEntities) {
    World world;
    Entity a = world.spawn(Position{1, 1});
    world.despawn(a);
    Entity b = world.spawn(Position{2, 2});
    // The index is reused and only the generation tells the two handles apart. Calls made with the
    // stale `a` must therefore do nothing, instead of reaching `b`.
    EXPECT_EQ(a.index, b.index);
    EXPECT_NE(a, b);
    EXPECT_FALSE(world.is_alive(a));
    EXPECT_TRUE(world.is_alive(b));
    EXPECT_EQ(world.get<Position>(a), nullptr);
    world.insert(a, Frozen{});
    EXPECT_FALSE(world.has<Frozen>(b));
    world.despawn(a);
    EXPECT_TRUE(world.is_alive(b));
    EXPECT_FALSE(world.is_alive(Entity::null()));
    EXPECT_EQ(world.entity_count(), 1u);
}

TEST(Entities, OrderedByIndexThenGeneration) {
    EXPECT_LT((Entity{1, 5}), (Entity{2, 0}));
    EXPECT_LT((Entity{1, 0}), (Entity{1, 1}));
    EXPECT_EQ(fmt::format("{}", Entity{3, 2}), "3v2");
}

TEST(Components, InsertReplacesAddKeepsAndRemoveTakesSeveral) {
    World world;
    Entity e = world.spawn(Position{1, 2});
    world.insert(e, Position{3, 4}, Velocity{1, 1});
    EXPECT_EQ(*world.get<Position>(e), (Position{3, 4}));
    // The choice is made per component: `Position` is kept because it exists, while `Frozen` is
    // still added.
    world.insert_if_new(e, Position{9, 9}, Frozen{});
    EXPECT_EQ(*world.get<Position>(e), (Position{3, 4}));
    EXPECT_TRUE(world.has<Frozen>(e));
    world.remove<Position, Frozen>(e);
    EXPECT_FALSE(world.has<Position>(e));
    EXPECT_FALSE(world.has<Frozen>(e));
    EXPECT_TRUE(world.has<Velocity>(e));
}

TEST(Components, RequiredComponentsAreAddedOnlyWhenAbsent) {
    World world;
    Entity a = world.spawn(Unit{1});
    EXPECT_TRUE(world.has<Position>(a));
    EXPECT_EQ(world.get<Health>(a)->value, 100);
    // The `Health` given in the same spawn wins over the required default of 100.
    Entity b = world.spawn(Health{5}, Unit{2});
    EXPECT_EQ(world.get<Health>(b)->value, 5);
}

TEST(Queries, DataAndFilterTerms) {
    World world;
    Entity a = world.spawn(Position{1, 2}, Velocity{1, 0});
    Entity b = world.spawn(Position{5, 5});
    Entity c = world.spawn(Position{0, 0}, Velocity{0, 1}, Frozen{});
    int n = 0;
    // Only `a` matches: `b` has no `Velocity` and `c` is frozen. Its x becomes 1 + 1 = 2, which
    // the last loop of this test relies on.
    for (auto [e, p, v] : world.query<Entity, Position&, const Velocity&, Without<Frozen>>()) {
        EXPECT_EQ(e, a);
        p->x += v.x;
        ++n;
    }
    EXPECT_EQ(n, 1);
    EXPECT_EQ(world.get<Position>(a)->x, 2);
    EXPECT_EQ(world.query<const Position&>().count(), 3u);
    EXPECT_EQ((world.query<Entity, With<Velocity>>().count()), 2u);
    // `b` matches by lacking `Velocity` and `c` by being frozen; `a` meets neither condition.
    EXPECT_EQ((world.query<Entity, Or<With<Frozen>, Without<Velocity>>>().count()), 2u);
    EXPECT_FALSE(world.query<const Velocity&>().get(b));
    EXPECT_TRUE(world.query<const Velocity&>().get(c));

    std::map<Entity, bool> has_velocity;
    // Pointer and `Has` terms do not filter, so all three entities are visited and `b` yields a
    // null `v`.
    for (auto [e, v, frozen] : world.query<Entity, const Velocity*, Has<Frozen>>()) {
        has_velocity[e] = v != nullptr;
        EXPECT_EQ(frozen, e == c);
    }
    std::map<Entity, bool> expected{{a, true}, {b, false}, {c, true}};
    EXPECT_EQ(has_velocity, expected);

    for (auto [p, v] : world.query<const Position&, Velocity*>()) {
        if (v) {
            v->x = p.x;
        }
    }
    // Was 1 at spawn; the loop copied in the position's x, which the first loop had raised to 2.
    EXPECT_EQ(world.get<Velocity>(a)->x, 2);
}

TEST(Queries, SingleHelpersAndLookup) {
    World world;
    EXPECT_FALSE(world.query<const Frozen&>().get_single());
    Entity a = world.spawn(Frozen{}, Position{4, 4});
    EXPECT_EQ((world.query<Entity, With<Frozen>>().single()), a);
    auto found = world.query<const Position&>().get_single();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->x, 4);
    world.spawn(Frozen{});
    // `get_single` is empty for two matches just as for none.
    EXPECT_FALSE((world.query<Entity, With<Frozen>>().get_single()));
    EXPECT_TRUE(world.query<const Position&>().contains(a));
}

// Despawning every third of 20 entities removes 7 and the extra spawn leaves 14. Two fresh worlds
// given the same steps must list them in the same order, whatever that order is.
TEST(Queries, IterationOrderIsReproducibleAndNestable) {
    auto run = [] {
        World world;
        std::vector<Entity> all;
        for (int i = 0; i < 20; ++i) {
            all.push_back(world.spawn(Position{float(i), 0}));
        }
        for (int i = 0; i < 20; i += 3) {
            world.despawn(all[i]);
        }
        world.spawn(Position{99, 0});
        std::vector<float> order;
        for (const Position& p : world.query<const Position&>()) {
            order.push_back(p.x);
        }
        return order;
    };
    EXPECT_EQ(run(), run());

    World world;
    for (int i = 0; i < 4; ++i) {
        world.spawn(Position{float(i), 0});
    }
    auto q = world.query<Entity, const Position&>();
    int pairs = 0;
    for (auto [a, pa] : q) {
        for (auto [b, pb] : q) {
            // The nested loops see 4 * 4 = 16 pairs, of which 4 * 3 / 2 = 6 have `a < b`. Fewer
            // would mean that the inner walk disturbed the outer one over the same query.
            pairs += a < b ? 1 : 0;
        }
    }
    EXPECT_EQ(pairs, 6);
}

TEST(Resources, InsertInitReplaceRemove) {
    World world;
    EXPECT_FALSE(world.has_resource<Health>());
    world.init_resource<Health>().value = 7;
    // A second init keeps the stored 7 and does not reset it to the default 100, whereas
    // `insert_resource` replaces the value.
    world.init_resource<Health>();
    EXPECT_EQ(world.resource<Health>().value, 7);
    world.insert_resource(Health{3});
    EXPECT_EQ(world.resource<Health>().value, 3);
    world.remove_resource<Health>();
    EXPECT_EQ(world.get_resource<Health>(), nullptr);
}

}  // namespace
}  // namespace vornhall::ecs
