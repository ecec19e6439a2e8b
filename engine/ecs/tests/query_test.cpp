// Queries that take a storage's components by slot where it lines up with the driving
// storage: every result is checked against plain lookups, over layouts that line up, that
// do not, and that change between runs or while a (misbehaving) caller iterates.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/tests/xorshift.hpp"

namespace vornhall::ecs {
namespace {

struct A {
    int value = 0;
};
struct B {
    int value = 0;
};
struct C {};

using test::Rng;

/// What one entity should yield: its A and B values, when present (-1: absent).
using Values = std::map<Entity, std::pair<int, int>>;

/// The live entities' values read one by one through `World::get`.
Values looked_up(World& world, const std::vector<Entity>& entities) {
    Values out;
    for (Entity e : entities) {
        if (!world.is_alive(e)) {
            continue;
        }
        const A* a = world.get<A>(e);
        const B* b = world.get<B>(e);
        out[e] = {a != nullptr ? a->value : -1, b != nullptr ? b->value : -1};
    }
    return out;
}

/// Checks every query shape against the lookups; `where` names the failing layout.
void expect_queries_match(World& world, const std::vector<Entity>& entities,
                          const std::string& where) {
    const Values expected = looked_up(world, entities);
    Values both;
    Values only_a;
    Values from_b;
    for (const auto& [e, v] : expected) {
        if (v.first >= 0 && v.second >= 0) {
            both[e] = v;
        }
        if (v.first >= 0 && v.second < 0) {
            only_a[e] = v;
        }
        if (v.second >= 0) {
            from_b[e] = v;
        }
    }
    Values seen;
    for (auto [e, a, b] : world.query<Entity, const A&, const B&>()) {
        EXPECT_TRUE(seen.emplace(e, std::pair{a.value, b.value}).second) << where;
    }
    EXPECT_EQ(seen, both) << where << ": A and B";
    seen.clear();
    for (auto [e, a] : world.query<Entity, const A&, Without<B>>()) {
        seen[e] = {a.value, -1};
    }
    EXPECT_EQ(seen, only_a) << where << ": A without B";
    seen.clear();
    for (auto [e, b, a, has_a] : world.query<Entity, const B&, const A*, Has<A>>()) {
        EXPECT_EQ(a != nullptr, has_a) << where;
        seen[e] = {a != nullptr ? a->value : -1, b.value};
    }
    EXPECT_EQ(seen, from_b) << where << ": B with an optional A";
}

TEST(QueryBySlot, MatchesLookupsOnHandMadeLayouts) {
    // Each case builds ten entities and changes their components; the queries must give
    // what lookups give, whichever storage drives and however far the two line up.
    struct Case {
        std::string name;
        void (*arrange)(World&, const std::vector<Entity>&);
    };
    const std::vector<Case> cases = {
        {"both storages hold the same entities in the same order",
         [](World&, const std::vector<Entity>&) {}},
        {"one entity lacks B in the middle",
         [](World& w, const std::vector<Entity>& e) { w.remove<B>(e[4]); }},
        {"B removed and given back moves an entity to the end",
         [](World& w, const std::vector<Entity>& e) {
             w.remove<B>(e[2]);
             w.insert(e[2], B{102});
         }},
        {"A taken from the first entity moves the last one into its slot",
         [](World& w, const std::vector<Entity>& e) { w.remove<A>(e[0]); }},
        {"B is the smaller storage and drives",
         [](World& w, const std::vector<Entity>& e) {
             w.remove<B>(e[0]);
             w.remove<B>(e[5]);
         }},
        {"B given in reverse order",
         [](World& w, const std::vector<Entity>& e) {
             for (Entity x : e) {
                 w.remove<B>(x);
             }
             for (auto it = e.rbegin(); it != e.rend(); ++it) {
                 w.insert(*it, B{200 + static_cast<int>(it->index)});
             }
         }},
        {"a despawned entity's index reused with A only",
         [](World& w, const std::vector<Entity>& e) {
             w.despawn(e[9]);
             w.spawn(A{99});
         }},
        {"an entity with B only ahead of the shared ones",
         [](World& w, const std::vector<Entity>& e) {
             for (Entity x : e) {
                 w.remove<B>(x);
             }
             w.spawn(B{300});
             for (Entity x : e) {
                 w.insert(x, B{400 + static_cast<int>(x.index)});
             }
         }},
    };
    for (const Case& c : cases) {
        World world;
        std::vector<Entity> entities;
        for (int i = 0; i < 10; ++i) {
            entities.push_back(world.spawn(A{i}, B{100 + i}));
        }
        // NOTE: a first run remembers how the storages line up; the change must be noticed.
        expect_queries_match(world, entities, c.name + " (before)");
        c.arrange(world, entities);
        for (Entity e : world.query<Entity>()) {
            if (std::find(entities.begin(), entities.end(), e) == entities.end()) {
                entities.push_back(e);
            }
        }
        expect_queries_match(world, entities, c.name);
    }
}

TEST(QueryBySlot, MatchesLookupsAfterRandomChangesBetweenRuns) {
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        Rng rng{seed * 0x9E3779B97F4A7C15ull};
        World world;
        std::vector<Entity> entities;
        for (int step = 0; step < 300; ++step) {
            const int op = rng.below(7);
            Entity e = entities.empty() ? Entity::null()
                                        : entities[rng.below(static_cast<int>(entities.size()))];
            if (op <= 1 || e.is_null()) {
                entities.push_back(op == 0 ? world.spawn(A{step}, B{step})
                                           : world.spawn(B{step}, A{step}));
            } else if (op == 2) {
                world.insert(e, A{step});
            } else if (op == 3) {
                world.insert(e, B{step});
            } else if (op == 4) {
                world.remove<A>(e);
            } else if (op == 5) {
                world.remove<B>(e);
            } else {
                world.despawn(e);
            }
            // NOTE: writing through the query on most steps keeps its runs (and the remembered
            // alignments) between the changes.
            for (auto [x, a, b] : world.query<Entity, A&, const B&>()) {
                a->value = b.value + static_cast<int>(x.index);
            }
            for (auto [x, a, b] : world.query<Entity, const A&, const B&>()) {
                ASSERT_EQ(a.value, b.value + static_cast<int>(x.index)) << "seed " << seed;
            }
            expect_queries_match(world, entities, "seed " + std::to_string(seed));
        }
    }
}

TEST(QueryBySlot, WritesThroughSlotsAreChangedAndCounted) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 8; ++i) {
        entities.push_back(world.spawn(A{i}, B{i}));
    }
    // A storage that does not line up: B lost and given back for two entities.
    world.remove<B>(entities[1]);
    world.insert(entities[1], B{1});
    world.remove<B>(entities[6]);
    world.insert(entities[6], B{6});

    const Tick spawned = world.change_tick();
    world.increment_change_tick();
    const std::uint64_t writes_before = world.write_count();
    Query<A&, const B&> writer(world, QueryTicks{spawned, world.change_tick()});
    for (auto [a, b] : writer) {
        if (b.value % 2 == 0) {
            a->value += 10;
            a->value += 10;
        } else {
            EXPECT_EQ(a.get().value, b.value);
        }
    }
    EXPECT_EQ(world.write_count() - writes_before, 8u) << "two writes each to four entities";

    std::vector<int> changed;
    for (auto [e, a] : Query<Entity, const A&, Changed<A>>(
             world, QueryTicks{spawned, world.increment_change_tick()})) {
        changed.push_back(static_cast<int>(e.index));
        EXPECT_EQ(a.value, static_cast<int>(e.index) + 20);
    }
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, (std::vector<int>{0, 2, 4, 6}));
    const Tick read = world.change_tick();
    EXPECT_EQ(
        (Query<Changed<A>, Entity>(world, QueryTicks{read, world.increment_change_tick()}).count()),
        0u)
        << "nothing new since the last look";
    EXPECT_EQ((Query<Added<A>, Entity>(world, QueryTicks{spawned, world.change_tick()}).count()),
              0u)
        << "writes are no additions";
    for (auto [a, b] : Query<Ref<A>, const B&>(world, QueryTicks{spawned, world.change_tick()})) {
        EXPECT_EQ(a.is_changed(), b.value % 2 == 0);
        EXPECT_FALSE(a.is_added());
    }
}

TEST(QueryBySlot, AChangeWhileIteratingEndsLookupsBySlot) {
    // Not allowed, but it must not pair one entity's A with another's B: removing B from the
    // first entity moves the last entity's B into its slot, ahead of the others.
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 6; ++i) {
        entities.push_back(world.spawn(A{i}, B{i}));
    }
    std::vector<std::tuple<Entity, int, int>> yielded;
    bool removed = false;
    for (auto [e, a, b] : world.query<Entity, const A&, const B&>()) {
        yielded.emplace_back(e, a.value, b.value);
        if (!removed) {
            world.remove<B>(entities[2]);
            removed = true;
        }
    }
    for (const auto& [e, a, b] : yielded) {
        EXPECT_EQ(a, static_cast<int>(e.index));
        EXPECT_EQ(b, static_cast<int>(e.index)) << "entity " << e.index << " got another's B";
    }
}

TEST(SharedStorageTerms, MatchPlainLookups) {
    // Queries where a storage is named by two terms, or a `Without` names an empty storage,
    // after random changes: what they yield must be what lookups give.
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        test::Rng rng{seed * 0x9E3779B97F4A7C15ull};
        World world;
        std::vector<Entity> entities;
        for (int i = 0; i < 40; ++i) {
            entities.push_back(world.spawn(A{i}, B{i}));
        }
        for (int step = 0; step < 30; ++step) {
            Entity e = entities[rng.below(40)];
            const int op = rng.below(4);
            if (op == 0) {
                world.remove<A>(e);
            } else if (op == 1) {
                world.remove<B>(e);
            } else if (op == 2) {
                world.insert(e, A{100 + step});
            } else {
                world.insert(e, B{100 + step});
            }
        }
        world.insert(entities[0], C{});
        world.remove<C>(entities[0]);  // C's storage exists and is empty
        const Tick before = world.change_tick();
        world.increment_change_tick();
        std::set<Entity> written;
        for (int n = 0; n < 8; ++n) {
            Entity e = entities[rng.below(40)];
            if (Mut<A> a = world.get_mut<A>(e)) {
                a->value += 1;
                written.insert(e);
            }
        }
        const QueryTicks ticks{before, world.change_tick()};

        std::set<Entity> with_a;
        std::set<Entity> with_both;
        std::set<Entity> b_only;
        for (Entity e : entities) {
            const bool a = world.has<A>(e);
            const bool b = world.has<B>(e);
            if (a) {
                with_a.insert(e);
            }
            if (a && b) {
                with_both.insert(e);
            }
            if (b && !a) {
                b_only.insert(e);
            }
        }
        const std::string where = "seed " + std::to_string(seed);
        std::set<Entity> seen;
        for (auto [e, a] : Query<Entity, const A&, Changed<A>>(world, ticks)) {
            EXPECT_EQ(a.value, world.get<A>(e)->value) << where;
            seen.insert(e);
        }
        EXPECT_EQ(seen, written) << where << ": A and Changed<A>";
        seen.clear();
        for (auto [e, a] : Query<Entity, A*, With<A>>(world, ticks)) {
            EXPECT_TRUE(a) << where;
            seen.insert(e);
        }
        EXPECT_EQ(seen, with_a) << where << ": A* with A";
        seen.clear();
        for (auto [e, b, has_a] : Query<Entity, const B&, Without<A>, Has<A>>(world, ticks)) {
            EXPECT_FALSE(has_a) << where;
            EXPECT_EQ(b.value, world.get<B>(e)->value) << where;
            seen.insert(e);
        }
        EXPECT_EQ(seen, b_only) << where << ": B without A, has A";
        seen.clear();
        for (auto [e, a, b] : Query<Entity, const A&, const B&, Without<C>>(world, ticks)) {
            EXPECT_EQ(a.value, world.get<A>(e)->value) << where;
            EXPECT_EQ(b.value, world.get<B>(e)->value) << where;
            seen.insert(e);
        }
        EXPECT_EQ(seen, with_both) << where << ": A and B without an empty C";
        EXPECT_EQ((Query<Entity, const A&, Without<A>>(world, ticks).count()), 0u) << where;
    }
}

TEST(SharedStorageTerms, AnEmptyWithoutKeepsTakingSlotsUntilItFillsMidWalk) {
    // Not allowed while iterating, but it must still be obeyed: C given to a later entity
    // in the middle of a walk over storages that line up.
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 8; ++i) {
        entities.push_back(world.spawn(A{i}, B{i}));
    }
    world.insert(entities[0], C{});
    world.remove<C>(entities[0]);
    std::vector<Entity> yielded;
    for (auto [e, a, b] : world.query<Entity, const A&, const B&, Without<C>>()) {
        EXPECT_EQ(a.value, b.value);
        yielded.push_back(e);
        if (e == entities[2]) {
            world.insert(entities[5], C{});
        }
    }
    std::vector<Entity> expected = entities;
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(yielded, expected);
}

}  // namespace
}  // namespace vornhall::ecs
