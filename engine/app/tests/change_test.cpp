/*
 * Drives one `Score` through scripted writes, removals and despawns and checks which systems
 * notice them. In the fixture, `run_script` applies the action held in `Script` and the watchers
 * chained after it append what they detect to `Seen`, so an action and its detection fall in the
 * same frame. The lists in `Seen` are not cleared between frames, so expectations cover everything
 * since the spawn. The last test builds its own `World` and sets the ticks by hand.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"

namespace vornhall::ecs {
namespace {

struct Score {
    int value = 0;
    bool operator==(const Score&) const = default;
};
struct Counter {
    int value = 0;
    bool operator==(const Counter&) const = default;
};
/// What the script system should do this frame.
struct Script {
    enum class Action { Nothing, Write, WriteSame, SetSame, SetDifferent, Remove, Despawn };
    Action action = Action::Nothing;
};
struct Seen {
    std::vector<int> changed_every_frame;
    std::vector<int> changed_every_other_frame;
    std::vector<int> added;
    std::vector<int> removed;
    int counter_changes = 0;
};

void run_script(Res<Script> script, Query<Entity, Score&> scores, Commands cmds) {
    for (auto [e, score] : scores) {
        switch (script->action) {
            case Script::Action::Nothing:
                break;
            case Script::Action::Write:
                score->value += 1;
                break;
            case Script::Action::WriteSame:
                // Reading through `get()` leaves the score unmarked; it is the access through `->`
                // that marks it, even though the value stays equal.
                score->value = score.get().value;
                break;
            case Script::Action::SetSame:
                score.set_if_neq(score.get());
                break;
            case Script::Action::SetDifferent:
                score.set_if_neq(Score{score.get().value + 5});
                break;
            case Script::Action::Remove:
                // Queued, since `scores` is still being iterated; the command is applied when this
                // system ends, so `watch_removed` sees it in the same frame.
                cmds.entity(e).remove<Score>();
                break;
            case Script::Action::Despawn:
                cmds.despawn(e);
                break;
        }
    }
}

// `seen` is dereferenced only for a match, so a frame without changes does not mark `Seen` as
// written; `SteadyFrameWritesNothing` relies on this in each watcher.
void watch_changes(Query<const Score&, Changed<Score>> q, ResMut<Seen> seen) {
    for (const Score& s : q) {
        seen->changed_every_frame.push_back(s.value);
    }
}
void watch_changes_slowly(Query<const Score&, Changed<Score>> q, ResMut<Seen> seen) {
    for (const Score& s : q) {
        seen->changed_every_other_frame.push_back(s.value);
    }
}
void watch_added(Query<const Score&, Added<Score>> q, ResMut<Seen> seen) {
    for (const Score& s : q) {
        seen->added.push_back(s.value);
    }
}
void watch_removed(RemovedComponents<Score> removed, ResMut<Seen> seen) {
    for (Entity e : removed.read()) {
        seen->removed.push_back(static_cast<int>(e.index));
    }
}
void watch_counter(Res<Counter> counter, ResMut<Seen> seen) {
    if (counter.is_changed()) {
        ++seen->counter_changes;
    }
}
// The counter persists between evaluations and is tested before it is incremented: frame 0 gives
// false, frame 1 true, frame 2 false.
bool every_other_frame(Local<int> frame) { return (*frame)++ % 2 == 1; }

class ChangeDetection : public ::testing::Test {
protected:
    ChangeDetection() {
        app.init_resource<Script>().init_resource<Seen>().init_resource<Counter>();
        app.add_systems(Update,
                        chain(run_script, watch_changes, watch_added, watch_removed, watch_counter,
                              system(watch_changes_slowly).run_if(every_other_frame)));
        entity = app.world().spawn(Score{1});
        app.update();  // frame 0: the slow watcher does not run
    }
    void act(Script::Action action) {
        app.world().resource<Script>().action = action;
        app.update();
        // Resetting the action keeps later updates, such as those in `count_frame_writes`, from
        // repeating it.
        app.world().resource<Script>().action = Script::Action::Nothing;
    }
    Seen& seen() { return app.world().resource<Seen>(); }

    App app;
    Entity entity;
};

TEST_F(ChangeDetection, EachSystemInstanceComparesWithItsOwnLastRun) {
    EXPECT_EQ(seen().added, (std::vector<int>{1}));
    EXPECT_EQ(seen().changed_every_frame, (std::vector<int>{1}));
    EXPECT_TRUE(seen().changed_every_other_frame.empty());
    act(Script::Action::Nothing);  // frame 1: the slow watcher sees the spawn now
    EXPECT_EQ(seen().changed_every_frame, (std::vector<int>{1}));
    EXPECT_EQ(seen().changed_every_other_frame, (std::vector<int>{1}));
    act(Script::Action::Write);    // frame 2: slow watcher skipped
    act(Script::Action::Nothing);  // frame 3: slow watcher sees frame 2's write
    EXPECT_EQ(seen().changed_every_frame, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen().changed_every_other_frame, (std::vector<int>{1, 2}));
    EXPECT_EQ(seen().added, (std::vector<int>{1}));
}

// Starting from the spawn's single entry, `SetSame` leaves the list at 1, `WriteSame` makes it 2,
// and `SetDifferent` stores 1 + 5 = 6.
TEST_F(ChangeDetection, WritesMarkEvenWhenEqualButSetIfNeqDoesNot) {
    act(Script::Action::SetSame);
    EXPECT_EQ(seen().changed_every_frame.size(), 1u);
    act(Script::Action::WriteSame);
    EXPECT_EQ(seen().changed_every_frame.size(), 2u);
    act(Script::Action::SetDifferent);
    EXPECT_EQ(seen().changed_every_frame.back(), 6);
}

TEST_F(ChangeDetection, RemovalsAndDespawnsAreSeenOnce) {
    act(Script::Action::Remove);
    EXPECT_EQ(seen().removed, (std::vector<int>{static_cast<int>(entity.index)}));
    act(Script::Action::Nothing);
    EXPECT_EQ(seen().removed.size(), 1u);
    // The first entity has lost its `Score`, so `run_script` now matches only `other`, and the
    // despawn adds exactly one entry.
    Entity other = app.world().spawn(Score{9});
    act(Script::Action::Despawn);
    EXPECT_EQ(seen().removed.size(), 2u);
    EXPECT_FALSE(app.world().is_alive(other));
}

TEST_F(ChangeDetection, ResourceChangesAreSeenOnce) {
    act(Script::Action::Nothing);
    // Taken after a frame has run, so anything counted for the counter's insertion is already
    // included.
    int before = seen().counter_changes;
    app.world().resource_mut<Counter>()->value = 3;
    act(Script::Action::Nothing);
    act(Script::Action::Nothing);
    EXPECT_EQ(seen().counter_changes, before + 1);
}

TEST_F(ChangeDetection, SteadyFrameWritesNothing) {
    // Frame 1 is when the slow watcher reports the spawn and writes `Seen`; it must pass before
    // counting starts, or the total would not be zero.
    act(Script::Action::Nothing);
    FrameWrites steady = count_frame_writes(app, 3);
    EXPECT_EQ(steady.total, 0u) << steady.describe();
    app.world().resource<Script>().action = Script::Action::Write;
    FrameWrites busy = count_frame_writes(app);
    // Only `Score` is checked, because the watchers also write `Seen` in this frame.
    EXPECT_EQ(busy.by_type["Score"], 1u) << busy.describe();
}

TEST(ChangeFilters, AnOlderAccessorDoesNotHideANewerWrite) {
    World world;
    Entity a = world.spawn(Score{});
    world.spawn(Score{});
    // Created before the tick advances, so its write below is stamped older than the one to `a`,
    // although it happens later. The watcher must still report `a`, and only `a`.
    auto stale = world.query<Entity, Score&>();
    Tick before = world.change_tick();
    world.increment_change_tick();
    world.get_mut<Score>(a)->value = 1;
    for (auto [e, score] : stale) {
        if (e != a) {
            score->value = 2;
        }
    }
    Query<Entity, Changed<Score>> watcher(world, QueryTicks{before, world.change_tick()});
    EXPECT_EQ(watcher.count(), 1u);
    EXPECT_EQ(watcher.single(), a);
}

}  // namespace
}  // namespace vornhall::ecs
