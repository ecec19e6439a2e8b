/*
 * Exercises observers, callbacks run when an event is triggered, and one-shot systems, which are
 * run on request rather than by a schedule. Many observer tests append strings to a shared trail
 * and compare its exact order, which shows how a targeted event climbs the hierarchy, when queued
 * commands take effect and which lifecycle events a component change raises. The later tests run
 * systems by id, through a cached function or just once, both from commands and directly on the
 * world.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

// `propagates` makes a targeted trigger climb from the entity to its parents. `button` is payload
// that the one-shot test forwards to a system as its input.
struct Clicked {
    static constexpr bool propagates = true;
    int button = 0;
};
struct Opened {};
struct Panel {};
struct Decal {};
struct Trail {
    std::vector<std::string> steps;
};

// Needs the `Trail` resource to exist already, so a test that uses it initialises the resource
// first.
void note(World& world, std::string step) {
    world.resource<Trail>().steps.push_back(std::move(step));
}

TEST(Observers, EntityEventsPropagateToAncestorsUntilStopped) {
    World world;
    world.init_resource<Trail>();
    Entity root = world.spawn(Name{"root"});
    Entity panel = world.spawn(Name{"panel"});
    Entity button = world.spawn(Name{"button"});
    ASSERT_TRUE(world.set_parent(panel, root));
    ASSERT_TRUE(world.set_parent(button, panel));
    // Builds an observer that records its label and the entity being visited. `t.target()` changes
    // as the event climbs, which is why the single global observer logs button, panel and root in
    // turn. The lambda keeps only the pointer `who`, so the label must outlive the observer;
    // string literals do.
    auto named = [](const char* who) {
        return [who](Trigger<Clicked> t, World& w) {
            note(w, fmt::format("{} at {}", who, w.get<Name>(t.target())->value));
        };
    };
    world.observe(button, named("button observer"));
    world.observe(root, named("root observer"));
    // Without a target of its own, this observer runs at every entity the event visits, after that
    // entity's own observer. The panel has no observer yet, so only the global entry appears
    // there.
    world.add_observer(named("global"));
    world.trigger_target(Clicked{}, button);
    EXPECT_EQ(
        world.resource<Trail>().steps,
        (std::vector<std::string>{"button observer at button", "global at button",
                                  "global at panel", "root observer at root", "global at root"}));

    world.resource<Trail>().steps.clear();
    world.observe(panel, [](Trigger<Clicked> t, World& w) {
        note(w, "panel stops");
        // Stops the climb to the parent but not the other observers of the current entity: "global
        // at panel" is still recorded, while nothing is recorded at root.
        t.propagate(false);
    });
    world.trigger_target(Clicked{}, button);
    EXPECT_EQ(world.resource<Trail>().steps,
              (std::vector<std::string>{"button observer at button", "global at button",
                                        "panel stops", "global at panel"}));
}

TEST(Observers, EventsTriggeredByAnObserverRunAfterItFinishes) {
    World world;
    world.init_resource<Trail>();
    Entity button = world.spawn();
    world.observe(button, [](Trigger<Clicked> t, Commands cmds, ResMut<Trail> trail) {
        // Both commands are queued until this observer returns, so the two trail entries below
        // come before the `Opened` observer runs. They are applied in the order queued: the panel
        // is spawned first, and the observer therefore counts 1 panel rather than 0.
        cmds.spawn(Panel{});
        cmds.trigger(Opened{});
        trail->steps.push_back("click handled");
        trail->steps.push_back(
            fmt::format("click done, target {}", t.target() == t.original_target()));
    });
    world.add_observer([](Trigger<Opened>, Query<const Panel&> panels, ResMut<Trail> trail) {
        trail->steps.push_back(fmt::format("opened with {} panel", panels.count()));
    });
    world.trigger_target(Clicked{}, button);
    EXPECT_EQ(world.resource<Trail>().steps,
              (std::vector<std::string>{"click handled", "click done, target true",
                                        "opened with 1 panel"}));
}

TEST(Observers, LifecycleObserversAndScopedObserversDieWithTheirEntity) {
    World world;
    world.init_resource<Trail>();
    // Runs only when the entity gains a `Decal` it did not have. The inserted `Name` is a queued
    // command, yet it is already applied when `spawn` returns, as the check after the spawn relies
    // on.
    world.add_observer([](Trigger<OnAdd<Decal>> t, Commands cmds, ResMut<Trail> trail) {
        trail->steps.push_back("add");
        cmds.entity(t.target()).insert(Name{"scoped"});
    });
    world.add_observer(
        [](Trigger<OnInsert<Decal>>, ResMut<Trail> trail) { trail->steps.push_back("insert"); });
    // Runs before the component is taken away, so an observer can still read the value that is
    // about to go.
    world.add_observer([](Trigger<OnRemove<Decal>> t, World& w) {
        note(w, fmt::format("remove, still has it: {}", w.has<Decal>(t.target())));
    });
    Entity e = world.spawn(Decal{});
    EXPECT_EQ(world.get<Name>(e)->value, "scoped");
    // The entity already has a `Decal`, so this replaces it and raises an insert without an add,
    // giving the second "insert" in the trail.
    world.insert(e, Decal{});
    world.despawn(e);
    EXPECT_EQ(world.resource<Trail>().steps,
              (std::vector<std::string>{"add", "insert", "insert", "remove, still has it: true"}));

    Entity target = world.spawn();
    int calls = 0;
    world.observe(target, [&calls](Trigger<Clicked>) { ++calls; });
    world.trigger_target(Clicked{}, target);
    world.despawn(target);
    Entity reused = world.spawn();
    // The new entity takes over the freed index. If the observer were tied to the index alone, the
    // next trigger would call it again and `calls` would be 2.
    ASSERT_EQ(reused.index, target.index);
    world.trigger_target(Clicked{}, reused);
    EXPECT_EQ(calls, 1);
}

TEST(Observers, AnObserverMayBeTriggeredAgainByItsOwnCommands) {
    World world;
    world.init_resource<Trail>();
    // Each spawned `Decal` triggers this same observer again. The runs count 1, 2, 3 and 4 decals;
    // the first three spawn another and the fourth stops the chain. Each run also queues a `Name`
    // after its spawn, so four names prove that no outer run lost its remaining commands to a
    // nested one.
    world.add_observer([](Trigger<OnAdd<Decal>> t, Commands cmds, Query<const Decal&> decals) {
        if (decals.count() < 4) {
            cmds.spawn(Decal{});
        }
        cmds.entity(t.target()).insert(Name{"seen"});
    });
    world.spawn(Decal{});
    EXPECT_EQ(world.query<const Decal&>().count(), 4u);
    EXPECT_EQ(world.query<const Name&>().count(), 4u);
}

TEST(Observers, ErrorsAreReportedAsObserverErrors) {
    World world;
    std::vector<std::string> errors;
    world.set_error_handler([&](const ErrorContext& c, std::string_view e) {
        errors.push_back(fmt::format("{}: {}", c.kind, e));
    });
    // An observer may return a `SystemResult`. The unexpected value goes to the world's error
    // handler with the kind "observer" instead of back to the caller of `trigger`.
    world.add_observer([](Trigger<Opened>) -> SystemResult { return std::unexpected("nope"); });
    world.trigger(Opened{});
    EXPECT_EQ(errors, (std::vector<std::string>{"observer: nope"}));
}

// Used as a resource by the toggling systems and as a component by the query in `count_from`; the
// two are stored apart.
struct Menu {
    bool open = false;
    int opened_with = 0;
};

void toggle_menu(ResMut<Menu> menu) { menu->open = !menu.get().open; }
// `In<int>` receives the value handed over when the system is run, here the `button` of the click.
void open_with(In<int> page, ResMut<Menu> menu) {
    menu->open = true;
    menu->opened_with = *page;
}

TEST(OneShotSystems, RunByIdThroughCommandsWithInput) {
    App app;
    app.init_resource<Menu>();
    SystemId<int> open = app.register_system(open_with);
    Entity button = app.world().spawn();
    app.world().observe(button, [open](Trigger<Clicked> t, Commands cmds) {
        cmds.run_system_with(open, t->button);
    });
    app.world().trigger_target(Clicked{4}, button);
    EXPECT_TRUE(app.world().resource<Menu>().open);
    EXPECT_EQ(app.world().resource<Menu>().opened_with, 4);

    // The menu is open after the click above, so the first update closes it and the second opens
    // it again.
    app.add_systems(Update, [](Commands cmds) { cmds.run_system_cached(toggle_menu); });
    app.update();
    EXPECT_FALSE(app.world().resource<Menu>().open);
    app.update();
    EXPECT_TRUE(app.world().resource<Menu>().open);
    // Registering the same plain function again returns the same id rather than adding a second
    // system.
    EXPECT_EQ(app.world().register_system_cached(toggle_menu),
              app.world().register_system_cached(toggle_menu));
}

/// Runs a system with the caller's value: the same lambda, with new captures, at every call.
int count_from(World& world, int start) {
    int counted = start;
    // The lambda holds a reference to this call's local. Were the system kept from an earlier
    // call, it would add to a variable that no longer exists and this call's total would stay at
    // `start`. With one menu of 2, a start of 10 gives 12.
    EXPECT_TRUE(world.run_system_once([&counted](Query<const Menu&> menus) {
        for (const Menu& menu : menus) {
            counted += menu.opened_with;
        }
    }));
    return counted;
}

TEST(OneShotSystems, RunOnceSeesEachCallsOwnCapturesAndItsPlainFunctionStaysCached) {
    World world;
    world.spawn(Menu{false, 2});
    EXPECT_EQ(count_from(world, 10), 12);
    EXPECT_EQ(count_from(world, 20), 22) << "the second call counts into its own local";
    // Adds the resource that `toggle_menu` needs; the `Menu` component spawned above does not
    // serve for it. Two toggles bring `open` back to false.
    world.insert_resource(Menu{});
    EXPECT_TRUE(world.run_system_once(toggle_menu));
    EXPECT_TRUE(world.run_system_once(toggle_menu));
    EXPECT_FALSE(world.resource<Menu>().open);
    EXPECT_EQ(world.register_system_cached(toggle_menu), world.register_system_cached(toggle_menu));
}

TEST(OneShotSystems, ARunOfItselfIsRefused) {
    World world;
    std::vector<std::string> errors;
    world.set_error_handler(
        [&](const ErrorContext&, std::string_view e) { errors.emplace_back(e); });
    // The system must name its own id, which is known only once registration has returned. A
    // static can be read by the lambda without a capture.
    static SystemId<> self;
    self = world.register_system([](World& w) { (void)w.run_system(self); });
    // The outer run succeeds although the nested one is refused, and the refusal is reported once.
    EXPECT_TRUE(world.run_system(self));
    EXPECT_EQ(errors.size(), 1u);
    // No system was registered under this id, so the run returns false.
    EXPECT_FALSE(world.run_system(SystemId<>{99}));
}

}  // namespace
}  // namespace vornhall::ecs
