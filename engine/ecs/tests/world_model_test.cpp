// Random world operations checked against a plain model, to catch storage bookkeeping
// faults (swap-removal, slot reuse, generations, hierarchy upkeep).

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/tests/xorshift.hpp"

namespace vornhall::ecs {
namespace {

struct ModelA {
    int value = 0;
};
struct ModelB {
    int value = 0;
};

using test::Rng;

// Expected state of one live entity: an empty optional means the component is absent, a null
// `parent` means a root.
struct ModelEntity {
    std::optional<int> a;
    std::optional<int> b;
    Entity parent;
};

// Adds `root` itself and everything below it to `out`, scanning the whole model for children at
// each level. The `contains` check keeps an entity already collected from being walked again.
void collect_subtree(const std::map<Entity, ModelEntity>& model, Entity root,
                     std::set<Entity>& out) {
    out.insert(root);
    for (const auto& [e, m] : model) {
        if (m.parent == root && !out.contains(e)) {
            collect_subtree(model, e, out);
        }
    }
}

// Each seed runs 400 random steps on a world and a map side by side, then compares them once at
// the end. The step number is the value written, so a stale or misplaced component shows up as a
// wrong number.
TEST(WorldModel, RandomOperationsMatchAPlainModel) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        Rng rng{seed * 0x9E3779B97F4A7C15ull};
        World world;
        std::map<Entity, ModelEntity> model;
        std::vector<Entity> dead;
        for (int step = 0; step < 400; ++step) {
            std::vector<Entity> live;
            for (const auto& [e, m] : model) {
                live.push_back(e);
            }
            int op = rng.below(6);
            // An empty world forces a spawn, so the random picks below always have at least one
            // live entity to choose from.
            if (op == 0 || live.empty()) {
                Entity e = world.spawn(ModelA{step});
                model[e] = {step, std::nullopt, Entity::null()};
                continue;
            }
            Entity e = live[rng.below(static_cast<int>(live.size()))];
            if (op == 1) {
                world.insert(e, ModelB{step});
                model[e].b = step;
            } else if (op == 2) {
                world.remove<ModelA>(e);
                model[e].a.reset();
            } else if (op == 3) {
                // `p` may be `e` itself or lie below it. Since `below` includes `e`, both cases
                // are expected to be refused.
                Entity p = live[rng.below(static_cast<int>(live.size()))];
                std::set<Entity> below;
                collect_subtree(model, e, below);
                bool allowed = !below.contains(p);
                EXPECT_EQ(world.set_parent(e, p).has_value(), allowed);
                if (allowed) {
                    model[e].parent = p;
                }
            } else if (op == 4) {
                // The subtree is gathered before anything is erased, because the parent links in
                // the model are what lead to it.
                std::set<Entity> doomed;
                collect_subtree(model, e, doomed);
                world.despawn(e);
                for (Entity d : doomed) {
                    model.erase(d);
                    dead.push_back(d);
                }
            } else {
                world.remove_parent(e);
                model[e].parent = Entity::null();
            }
        }
        ASSERT_EQ(world.entity_count(), model.size()) << "seed " << seed;
        // Later spawns may have reused the index of a dead entity, yet the old handle must still
        // read as dead.
        for (Entity d : dead) {
            EXPECT_FALSE(world.is_alive(d));
        }
        std::size_t with_a = 0;
        for (const auto& [e, m] : model) {
            ASSERT_TRUE(world.is_alive(e));
            const ModelA* a = world.get<ModelA>(e);
            // Stops the test on a mismatch, so `*m.a` is read only when the model holds a value.
            ASSERT_EQ(a != nullptr, m.a.has_value());
            if (a != nullptr) {
                EXPECT_EQ(a->value, *m.a);
                ++with_a;
            }
            const ModelB* b = world.get<ModelB>(e);
            ASSERT_EQ(b != nullptr, m.b.has_value());
            if (b != nullptr) {
                EXPECT_EQ(b->value, *m.b);
            }
            EXPECT_EQ(world.parent_of(e), m.parent);
            // Checks the links from the parent's side; `at` throws if the world lists a child the
            // model no longer has.
            for (Entity c : world.children_of(e)) {
                EXPECT_EQ(model.at(c).parent, e);
            }
        }
        EXPECT_EQ(world.query<const ModelA&>().count(), with_a);
    }
}

}  // namespace
}  // namespace vornhall::ecs
