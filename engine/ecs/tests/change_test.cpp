// Writes through the `Mut`s a query walk hands out: each one is counted once in the storage's
// write log and seen by change detection, however long the `Mut` outlives its walk, however it
// is copied, however walks over one storage nest, and however a walk ends.

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {
namespace {

struct Score {
    int value = 0;
    bool operator==(const Score&) const = default;
};
struct Team {
    int value = 0;
};

/// Six entities with a `Score` and a `Team`, and the ticks of a system that runs after they were
/// spawned (so that what it writes is new to a later reader).
class MutFromWalk : public ::testing::Test {
protected:
    MutFromWalk() {
        for (int i = 0; i < 6; ++i) {
            entities.push_back(world.spawn(Score{i}, Team{i}));
        }
        spawned = world.change_tick();
        ticks = QueryTicks{spawned, world.increment_change_tick()};
        writes_before = world.write_count();
    }
    /// Writes counted since the fixture was built.
    [[nodiscard]] std::uint64_t writes() const { return world.write_count() - writes_before; }
    /// Entities whose `Score` a reader that last ran at `spawned` sees changed.
    [[nodiscard]] std::set<Entity> changed() {
        std::set<Entity> out;
        for (Entity e : Query<Entity, Changed<Score>>(world, QueryTicks{spawned, ticks.this_run})) {
            out.insert(e);
        }
        return out;
    }

    World world;
    std::vector<Entity> entities;
    Tick spawned = 0;
    QueryTicks ticks;
    std::uint64_t writes_before = 0;
};

/// The `Mut` of `wanted` out of a walk that is left by returning it by name.
[[gnu::noinline]] Mut<Score> mut_of(World& world, Entity wanted, QueryTicks ticks) {
    for (auto [e, a] : Query<Entity, Score&>(world, ticks)) {
        if (e == wanted) {
            Mut<Score> found = a;
            return found;
        }
    }
    return {};
}

/// The last `Mut` of a whole walk, returned by name (a candidate for building it in place).
[[gnu::noinline]] Mut<Score> last_mut(World& world, QueryTicks ticks) {
    Mut<Score> last;
    for (Mut<Score> a : Query<Score&>(world, ticks)) {
        last = a;
    }
    return last;
}

/// Overwrites the stack below the caller, where the walks of the helpers above lived.
[[gnu::noinline]] int smash_stack() {
    volatile std::uint64_t junk[512];
    for (int i = 0; i < 512; ++i) {
        junk[i] = UINT64_MAX / 3;
    }
    return static_cast<int>(junk[7] & 1U);
}

TEST_F(MutFromWalk, AMutReturnedFromItsWalkCountsIntoTheLog) {
    Mut<Score> third = mut_of(world, entities[2], ticks);
    Mut<Score> last = last_mut(world, ticks);
    Mut<Score> single = *Query<Score&, With<Team>>(world, ticks).get(entities[4]);
    EXPECT_EQ(smash_stack(), 1);
    ASSERT_TRUE(third && last && single);
    third->value = 20;
    last->value = 50;
    single->value = 40;
    last.set_changed();
    EXPECT_EQ(writes(), 4u);
    EXPECT_EQ(world.get<Score>(entities[2])->value, 20);
    EXPECT_EQ(world.get<Score>(entities[5])->value, 50);
    EXPECT_EQ(world.get<Score>(entities[4])->value, 40);
    EXPECT_EQ(changed(), (std::set<Entity>{entities[2], entities[4], entities[5]}));

    // The query's own helpers return a walk's `Mut` after the walk ended, too.
    World one;
    Entity only = one.spawn(Score{1});
    const Tick since = one.change_tick();
    const QueryTicks later{since, one.increment_change_tick()};
    const std::uint64_t before = one.write_count();
    Mut<Score> got = Query<Score&>(one, later).single();
    auto maybe = Query<Score&>(one, later).get_single();
    EXPECT_EQ(smash_stack(), 1);
    ASSERT_TRUE(maybe.has_value());
    got->value += 1;
    (*maybe)->value += 1;
    EXPECT_EQ(one.write_count() - before, 2u);
    EXPECT_EQ(one.get<Score>(only)->value, 3);
    EXPECT_EQ((Query<Entity, Changed<Score>>(one, QueryTicks{since, later.this_run}).count()), 1u);
}

TEST_F(MutFromWalk, CopiedAndMovedMutsEachCountEveryWrite) {
    std::vector<Mut<Score>> kept;
    for (Mut<Score> a : Query<Score&>(world, ticks)) {
        kept.push_back(a);
        a->value += 1;
        kept.back()->value += 1;
        Mut<Score> moved = std::move(kept.back());
        moved->value += 1;
        Mut<Score> assigned;
        assigned = moved;
        EXPECT_FALSE(assigned.set_if_neq(assigned.get())) << "an equal value is no write";
        EXPECT_TRUE(assigned.set_if_neq(Score{assigned.get().value + 1}));
    }
    EXPECT_EQ(writes(), 6u * 4u);
    for (Mut<Score>& a : kept) {
        a->value += 10;
    }
    EXPECT_EQ(writes(), 6u * 5u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(world.get<Score>(entities[i])->value, i + 14);
    }
    EXPECT_EQ(changed().size(), 6u);
}

TEST_F(MutFromWalk, NestedAndInterleavedWalksOverOneStorageCountEveryWrite) {
    Query<Entity, Score&> q(world, ticks);
    for (auto [e, a] : q) {
        a->value += 1;
        for (auto [f, b] : q) {
            if (f == e) {
                b->value += 1;
            }
        }
        a->value += 1;  // after the newer walk over the same storage closed
    }
    EXPECT_EQ(writes(), 6u * 3u);

    // Walks that end in the order they began, with their `Mut`s written across both, and a
    // copied iterator.
    using It = Query<Entity, Score&>::iterator;
    std::unique_ptr<It> older(new It(q.begin()));
    Mut<Score> from_older = std::get<1>(**older);
    std::unique_ptr<It> newer(new It(q.begin()));
    ++*newer;
    Mut<Score> from_newer = std::get<1>(**newer);
    It copy = *newer;
    ++copy;
    Mut<Score> from_copy = std::get<1>(*copy);
    from_older->value += 100;
    from_newer->value += 100;
    from_copy->value += 100;
    older.reset();
    from_older->value += 100;
    from_newer->value += 100;
    newer.reset();
    from_newer->value += 100;
    from_copy->value += 100;
    EXPECT_EQ(writes(), 6u * 3u + 7u);
    EXPECT_EQ(world.get<Score>(entities[0])->value, 0 + 3 + 200);
    EXPECT_EQ(world.get<Score>(entities[1])->value, 1 + 3 + 300);
    EXPECT_EQ(world.get<Score>(entities[2])->value, 2 + 3 + 200);
}

TEST_F(MutFromWalk, AWalkLeftEarlyCountsItsWrites) {
    struct Case {
        std::string name;
        bool throws;
    };
    for (const Case& c : {Case{"break", false}, Case{"exception", true}}) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = world.write_count();
        Mut<Score> kept;
        int seen = 0;
        try {
            for (auto [e, a] : Query<Entity, Score&>(world, ticks)) {
                a->value += 1;
                kept = a;
                if (++seen == 3) {
                    if (c.throws) {
                        throw std::runtime_error("stop");
                    }
                    break;
                }
            }
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(world.write_count() - before, 3u);
        EXPECT_EQ(smash_stack(), 1);
        kept->value += 1;
        EXPECT_EQ(world.write_count() - before, 4u);
    }
    EXPECT_EQ(world.get<Score>(entities[2])->value, 2 + 4);
    EXPECT_EQ(changed(), (std::set<Entity>{entities[0], entities[1], entities[2]}));
}

TEST(MutFromWalkOfNoWorld, AQueryOfNoWorldWalksNothing) {
    Query<Score&, Team*> none;
    EXPECT_EQ(none.begin(), none.end());
    EXPECT_EQ(none.count(), 0u);
    EXPECT_FALSE(none.get_single());
}

TEST_F(MutFromWalk, ChangeDetectionSeesTheWritesOfAnOpenWalk) {
    std::set<Entity> written;
    for (auto [e, a, b] : Query<Entity, Score&, const Team&>(world, ticks)) {
        EXPECT_FALSE(a.is_changed());
        if (b.value % 2 == 0) {
            a->value += 1;
            written.insert(e);
            EXPECT_TRUE(a.is_changed());
        }
        EXPECT_EQ(changed(), written) << "a reader in the middle of the walk";
        EXPECT_EQ(writes(), written.size()) << "counted in the middle of the walk";
    }
    EXPECT_EQ(writes(), 3u);
    // A later walk that writes nothing leaves nothing new for a reader that has seen them.
    const Tick seen = world.increment_change_tick();
    for (Mut<Score> a : Query<Score&>(world, QueryTicks{seen, world.increment_change_tick()})) {
        EXPECT_FALSE(a.is_changed());
    }
    EXPECT_EQ((Query<Entity, Changed<Score>>(world, QueryTicks{seen, world.increment_change_tick()})
                   .count()),
              0u);
}

}  // namespace
}  // namespace vornhall::ecs
