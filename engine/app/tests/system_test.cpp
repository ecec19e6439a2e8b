/*
 * Checks how systems get their parameters and how a frame treats them: queued commands, required
 * and optional resources, per-system locals, parameter groups, run conditions, errors, schedule
 * order and the exit status. Small systems leave their traces in `Registry`, `Seen` or a captured
 * vector, and each test builds its own app or world, updates it a known number of times and reads
 * the traces back. Many expected values are sums or digit strings chosen so that a skipped,
 * repeated or reordered run changes the result.
 */
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"

namespace vornhall::ecs {
namespace {

struct Marker {
    int value = 0;
};
struct Missing {};
struct Registry {
    std::map<int, Entity> by_value;
    int seen = 0;
};

void spawn_marker(Commands cmds, ResMut<Registry> registry) {
    // The id is usable as soon as the spawn is queued, before the entity has its `Marker`; storing
    // it lets the test check that it names the same entity afterwards.
    Entity e = cmds.spawn(Marker{7}).id();
    registry->by_value[7] = e;
}
void count_markers(Query<const Marker&> markers, ResMut<Registry> registry) {
    registry->seen = static_cast<int>(markers.count());
}

TEST(Commands, AppliedBetweenChainedSystemsWithIdsUsableAtOnce) {
    App app;
    // The chain makes the queued spawn take effect before `count_markers` runs, so the count is 1
    // within a single frame.
    app.init_resource<Registry>().add_systems(Update, chain(spawn_marker, count_markers));
    app.update();
    const Registry& registry = app.world().resource<Registry>();
    EXPECT_EQ(registry.seen, 1);
    Entity e = registry.by_value.at(7);
    EXPECT_EQ(app.world().get<Marker>(e)->value, 7);
}

TEST(Commands, OnADeadEntityDoNothing) {
    World world;
    Entity gone = world.spawn(Marker{1});
    // Despawns at once, without the queue, so the commands below are already recorded against a
    // dead entity.
    world.despawn(gone);
    CommandQueue queue;
    Commands cmds(world, queue);
    // The parent passed here is a live entity spawned directly in the world, so the dead child is
    // the sole reason for the command to have no effect.
    cmds.entity(gone).insert(Marker{2}).remove<Marker>().set_parent(world.spawn());
    cmds.despawn(gone);
    queue.apply(world);
    EXPECT_FALSE(world.is_alive(gone));
    // No `Marker` may be left on another entity either, for instance one that took over the place
    // of the dead one.
    EXPECT_EQ(world.query<const Marker&>().count(), 0u);
}

TEST(Commands, QueuedWorldOperationsReportTheirErrors) {
    World world;
    std::vector<std::string> errors;
    world.set_error_handler([&](const ErrorContext& c, std::string_view e) {
        errors.push_back(fmt::format("{}: {}", c.kind, e));
    });
    CommandQueue queue;
    Commands cmds(world, queue);
    // Writes before it fails: the resource and its value 1 stay in the world, as an error reports
    // the failure without undoing the work.
    cmds.queue([](World& w) -> SystemResult {
        w.init_resource<Registry>().seen = 1;
        return std::unexpected("half done");
    });
    Entity a = cmds.spawn().id();
    // An entity cannot be its own parent. The refusal shows up when the queue is applied and
    // becomes the second error, after the one from the queued function.
    cmds.entity(a).set_parent(a);
    queue.apply(world);
    EXPECT_EQ(world.resource<Registry>().seen, 1);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "command: half done");
    EXPECT_TRUE(errors[1].starts_with("command: cannot make"));
}

// The first parameter has no name because its presence alone matters: while `Missing` does not
// exist the body never runs and `seen` stays put.
void needs_missing(Res<Missing>, ResMut<Registry> registry) { ++registry->seen; }

// Optional parameters do not hold the system back, so the body has to test each one before using
// it.
void maybe_count(OptResMut<Registry> registry, OptRes<Missing> missing) {
    if (registry && !missing) {
        registry->seen += 100;
    }
}

TEST(Systems, OptionalResourcesRunWhileMissing) {
    App app;
    app.add_systems(Update, maybe_count);
    app.update();
    app.init_resource<Registry>();
    app.update();
    // The first frame has no registry and changes nothing; the second adds 100. A total of 200 is
    // impossible, as the resource did not exist for the first run.
    EXPECT_EQ(app.world().resource<Registry>().seen, 100);
}

TEST(Systems, MissingResourceSkipsWithOneWarning) {
    LogCapture log;
    App app;
    app.init_resource<Registry>().add_systems(Update, needs_missing);
    // Five skipped frames must give one log line, not five.
    for (int i = 0; i < 5; ++i) {
        app.update();
    }
    EXPECT_EQ(app.world().resource<Registry>().seen, 0);
    EXPECT_EQ(log.count("needs_missing is skipped while the resource Missing is missing"), 1);
    app.init_resource<Missing>();
    app.update();
    EXPECT_EQ(app.world().resource<Registry>().seen, 1);
}

SystemResult failing_system(ResMut<Registry> registry) {
    // Counts before failing, so the test can tell a system that ran and failed from one that was
    // skipped.
    ++registry->seen;
    return std::unexpected("the thing broke");
}
void after_failure(ResMut<Registry> registry) { registry->seen += 10; }

TEST(Systems, ErrorsGoToTheHandlerWithTheSystemNameAndTheFrameGoesOn) {
    LogCapture log;
    App app;
    app.init_resource<Registry>().add_systems(Update, chain(failing_system, after_failure));
    app.update();
    // 1 from the failing system plus 10 from the one chained after it: the error neither undoes
    // the write nor stops the chain.
    EXPECT_EQ(app.world().resource<Registry>().seen, 11);
    EXPECT_EQ(log.count("system failing_system failed: the thing broke"), 1);

    std::vector<std::string> seen;
    // From here on errors reach this handler, so `seen` holds the error of the second frame alone.
    app.set_error_handler([&](const ErrorContext& c, std::string_view error) {
        seen.push_back(fmt::format("{}|{}|{}", c.kind, c.name, error));
    });
    app.update();
    EXPECT_EQ(seen, (std::vector<std::string>{"system|failing_system|the thing broke"}));
}

void count_runs(Local<int> runs, ResMut<Registry> registry) {
    ++*runs;
    // Appends the run number as a decimal digit, so the result records the order of runs: 0, 1,
    // 11, 112, 1122 over two frames. A local shared by both instances would give 1234.
    registry->seen = registry->seen * 10 + *runs;
}

TEST(Systems, SameFunctionTwiceKeepsSeparateLocals) {
    App app;
    app.init_resource<Registry>().add_systems(Update, chain(count_runs, count_runs));
    app.update();
    app.update();
    // Each instance counts its own runs: 1, 1 then 2, 2.
    EXPECT_EQ(app.world().resource<Registry>().seen, 1122);
}

// One frame as a tally system saw it: whether the registry changed (0 or 1), how many markers were
// newly added, and the number of the run.
struct Tally {
    int changes = 0;
    int markers = 0;
    int runs = 0;
};
struct Seen {
    std::vector<Tally> tallies;
};

/// The inner group of `WideParams`: a group may hold another.
struct Counting : ParamGroup {
    Local<int> runs;
    ResMut<Seen> seen;
};
struct WideParams : ParamGroup {
    Res<Registry> registry;
    Query<const Marker&, Added<Marker>> added;
    Counting counting;
    Commands cmds;
};

// NOTE: the same parameters written out and grouped; both must see the same frames.
void tally_flat(Res<Registry> registry, Query<const Marker&, Added<Marker>> added, Local<int> runs,
                ResMut<Seen> seen, Commands cmds) {
    Tally tally{registry.is_changed() ? 1 : 0, static_cast<int>(added.count()), ++*runs};
    seen->tallies.push_back(tally);
    // `runs` was already raised above, so this holds on the second frame and on no other.
    if (*runs == 2) {
        cmds.spawn(Marker{2});
    }
}
void tally_grouped(WideParams params) {
    // Reads the members in the same order and with the same effects as `tally_flat`, down to the
    // nested `counting` group; a difference between the two results then comes from the grouping.
    Tally tally{params.registry.is_changed() ? 1 : 0, static_cast<int>(params.added.count()),
                ++*params.counting.runs};
    params.counting.seen->tallies.push_back(tally);
    if (*params.counting.runs == 2) {
        params.cmds.spawn(Marker{2});
    }
}

void spawn_marker_on_first_frame(Local<bool> done, Commands cmds, ResMut<Registry> registry) {
    // The registry is written inside this branch alone, so later frames leave it unmarked and the
    // tallies show 0 changes after the first.
    if (!*done) {
        *done = true;
        cmds.spawn(Marker{1});
        ++registry->seen;
    }
}

TEST(ParamGroups, MembersSeeTheFramesAsTheSameParametersWrittenOut) {
    auto tallies = [](auto tally) {
        // A fresh app for each call gives both variants new locals, resources and change history.
        App app;
        app.init_resource<Registry>().init_resource<Seen>().add_systems(
            Update, chain(spawn_marker_on_first_frame, tally));
        for (int i = 0; i < 4; ++i) {
            app.update();
        }
        std::vector<std::string> out;
        for (const Tally& t : app.world().resource<Seen>().tallies) {
            out.push_back(fmt::format("{} {} {}", t.changes, t.markers, t.runs));
        }
        // The last entry is the total number of markers: one from the first-frame system and one
        // from the tally system itself.
        out.push_back(fmt::format("{}", app.world().query<const Marker&>().count()));
        return out;
    };
    const std::vector<std::string> flat = tallies(tally_flat);
    // The registry changes and a marker is added on the first frame, the system's own spawn
    // of the second frame is seen on the third.
    EXPECT_EQ(flat, (std::vector<std::string>{"1 1 1", "0 0 2", "0 1 3", "0 0 4", "2"}));
    EXPECT_EQ(tallies(tally_grouped), flat);
}

struct NeedsMissing : ParamGroup {
    ResMut<Registry> registry;
    Res<Missing> missing;
};
void count_with_group(NeedsMissing needs) { ++needs.registry->seen; }

// The missing resource sits inside a group, yet the warning names the resource and the system, not
// the group, and appears once for two skipped frames.
TEST(ParamGroups, AMissingMemberSkipsTheSystemWithOneWarningNamingIt) {
    LogCapture log;
    App app;
    app.init_resource<Registry>().add_systems(Update, count_with_group);
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<Registry>().seen, 0);
    EXPECT_EQ(log.count("count_with_group is skipped while the resource Missing is missing"), 1);
    app.init_resource<Missing>();
    app.update();
    EXPECT_EQ(app.world().resource<Registry>().seen, 1);
}

TEST(ParamGroups, MembersAreCountedInDeclarationOrder) {
    static_assert(detail::group_member_count<NeedsMissing>() == 2);
    // A nested group counts as one member: `Counting` holds two parameters but adds 1 to the 4.
    static_assert(detail::group_member_count<WideParams>() == 4);
    static_assert(std::is_same_v<detail::group_members_t<Counting>,
                                 detail::TypeList<Local<int>, ResMut<Seen>>>);
}

TEST(Conditions, ResourceAndComponentPresence) {
    App app;
    std::vector<std::string> ran;
    // On the first frame neither condition holds. On the second the resource is new and a marker
    // exists, so both run; on the third the resource is no longer new and just the marker
    // condition remains.
    app.add_systems(Update,
                    system([&ran] { ran.push_back("added"); }).run_if(resource_added<Missing>()),
                    system([&ran] { ran.push_back("any"); }).run_if(any_with<Marker>()));
    app.update();
    app.init_resource<Missing>();
    app.world().spawn(Marker{});
    app.update();
    app.update();
    EXPECT_EQ(ran, (std::vector<std::string>{"added", "any", "any"}));
}

TEST(App, FrameRunsTheSchedulesInOrder) {
    enum class Mode : std::uint8_t { Only };
    App app;
    std::vector<std::string> ran;
    app.insert_state(Mode::Only);
    auto add = [&](auto label, std::string name) {
        app.add_systems(label, system([&ran, name] { ran.push_back(name); }).named(name));
    };
    // Registered out of order, so the expected list can come only from the order of the schedules.
    add(Extract, "extract");
    add(Last, "last");
    add(PostUpdate, "post_update");
    add(Update, "update");
    add(StateTransition, "state_transition");
    add(OnEnter{Mode::Only}, "enter");
    add(PreUpdate, "pre_update");
    add(First, "first");
    add(PostStartup, "post_startup");
    add(Startup, "startup");
    add(PreStartup, "pre_startup");
    app.update();
    // The enter systems of a state run before systems added to `StateTransition` itself.
    EXPECT_EQ(ran, (std::vector<std::string>{"pre_startup", "startup", "post_startup", "first",
                                             "pre_update", "enter", "state_transition", "update",
                                             "post_update", "last", "extract"}));
    ran.clear();
    app.update();
    // The three startup schedules and the enter system belong to the first frame, which leaves 11
    // - 4 = 7 runs.
    EXPECT_EQ(ran.size(), 7u);
}

TEST(Systems, ExclusiveSystemsSeeTheWholeWorld) {
    App app;
    // A system taking `World&` changes the world directly, with no command queue in between.
    app.add_systems(Startup, [](World& world) { world.spawn(Marker{3}); });
    app.update();
    EXPECT_EQ(app.world().query<const Marker&>().single().value, 3);
}

TEST(App, AddingAPluginTwiceIsFatal) {
    struct TwicePlugin {
        void build(App&) const {}
    };
    EXPECT_DEATH(
        {
            App app;
            app.add_plugins(TwicePlugin{}, TwicePlugin{});
        },
        "the plugin TwicePlugin was added twice");
}

TEST(App, RunEndsWithTheExitStatus) {
    App app;
    app.add_systems(Update, [](Local<int> frames, MessageWriter<AppExit> exit) {
        // Asks to exit on the third frame with code 3, which `run` hands back as its result.
        if (++*frames == 3) {
            exit.write(AppExit::error(3));
        }
    });
    EXPECT_EQ(app.run(), 3);

    App ok;
    ok.add_systems(Update, [](MessageWriter<AppExit> exit) { exit.write(AppExit::success()); });
    EXPECT_EQ(ok.run(), 0);
    // An error must not look like success, so code 0 becomes 1; 300, which does not fit in one
    // byte, becomes 1 as well.
    EXPECT_EQ(AppExit::error(0).code, 1);
    EXPECT_EQ(AppExit::error(300).code, 1);
}

}  // namespace
}  // namespace vornhall::ecs
