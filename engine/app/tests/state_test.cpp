/*
 * Drives a four-value app state and a state computed from it through whole frames, checking which
 * enter and exit systems run, in what order, and what happens to entities scoped to a state.
 * `make_app` builds an app whose transitions each write a line to `Journal`; `frame` optionally
 * requests a state, clears the journal, updates once and returns the lines of that one frame. A
 * request stored in `NextState` takes effect during the following update, so tests that need a
 * settled start state spend one frame on entering it first.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"

namespace vornhall::ecs {
namespace {

enum class AppState : std::uint8_t { SignIn, Lobby, Town, Match };

// Exists while the app state is Town or Match; for SignIn and Lobby `compute` returns no value and
// the `State<InWorld>` resource is absent.
struct InWorld {
    static std::optional<InWorld> compute(AppState s) {
        return s == AppState::Town || s == AppState::Match ? std::optional(InWorld{})
                                                           : std::nullopt;
    }
    // With no members, two values are equal in every case, so Town and Match compute equal states;
    // moving between them still exits and enters `InWorld`.
    bool operator==(const InWorld&) const = default;
};

enum class StepSet : std::uint8_t { Input, Session, Present };

struct Journal {
    std::vector<std::string> lines;
};

std::unique_ptr<App> make_app(AppState start = AppState::SignIn) {
    auto owned = std::make_unique<App>();
    App& app = *owned;
    // The source state has to be inserted before the computed one, since `add_computed_state` ends
    // the program when its source is not registered.
    app.init_resource<Journal>().insert_state(start).add_computed_state<InWorld>();
    auto note = [&app](auto schedule, std::string text) {
        // The system keeps its own copy of `text`, because the parameter of `note` is gone by the
        // time a frame runs; the same text also names the system.
        app.add_systems(
            schedule, system([text](ResMut<Journal> j) { j->lines.push_back(text); }).named(text));
    };
    note(OnEnter{AppState::SignIn}, "enter SignIn");
    note(OnExit{AppState::SignIn}, "exit SignIn");
    note(OnEnter{AppState::Lobby}, "enter Lobby");
    note(OnExit{AppState::Lobby}, "exit Lobby");
    note(OnEnter{AppState::Town}, "enter Town");
    note(OnExit{AppState::Town}, "exit Town");
    note(OnEnter{AppState::Match}, "enter Match");
    note(OnExit{AppState::Match}, "exit Match");
    note(OnEnter{InWorld{}}, "enter InWorld");
    note(OnExit{InWorld{}}, "exit InWorld");
    return owned;
}

// Clearing happens after the request and before the update, so the result holds nothing from
// earlier frames or from setting the request.
std::vector<std::string> frame(App& app, std::optional<AppState> request = std::nullopt) {
    if (request) {
        app.world().resource<NextState<AppState>>().set(*request);
    }
    app.world().resource<Journal>().lines.clear();
    app.update();
    return app.world().resource<Journal>().lines;
}

using Lines = std::vector<std::string>;

TEST(States, StartValueIsEnteredInTheFirstFrameOnly) {
    auto owned = make_app(AppState::Lobby);
    App& app = *owned;
    EXPECT_EQ(frame(app), (Lines{"enter Lobby"}));
    EXPECT_EQ(frame(app), Lines{});
    // Lobby computes to no value, so the resource must not exist at all.
    EXPECT_FALSE(app.world().has_resource<State<InWorld>>());
}

TEST(States, SameValueRequestLeavesAndEntersAgain) {
    auto owned = make_app(AppState::Lobby);
    App& app = *owned;
    frame(app);
    // Requesting the current state counts as leaving it, so an entity bound to Lobby goes even
    // though the app ends up in Lobby again.
    Entity scoped = app.world().spawn(DespawnOnExit<AppState>{AppState::Lobby});
    EXPECT_EQ(frame(app, AppState::Lobby), (Lines{"exit Lobby", "enter Lobby"}));
    EXPECT_FALSE(app.world().is_alive(scoped));
}

TEST(States, TownToMatchLeavesAndReentersTheComputedStateAndDespawnsBothScopes) {
    auto owned = make_app();
    App& app = *owned;
    frame(app);
    EXPECT_EQ(frame(app, AppState::Town), (Lines{"exit SignIn", "enter Town", "enter InWorld"}));
    EXPECT_TRUE(app.world().has_resource<State<InWorld>>());
    Entity town_thing = app.world().spawn(DespawnOnExit<AppState>{AppState::Town});
    Entity world_thing = app.world().spawn(DespawnOnExit<InWorld>{InWorld{}});
    // Carries no scope of its own; it must disappear because its parent `world_thing` does.
    Entity child = app.world().spawn();
    ASSERT_TRUE(app.world().set_parent(child, world_thing));
    // Bound to the state about to be entered, so it has to survive the change to Match and go when
    // Match is left.
    Entity keeper = app.world().spawn(DespawnOnExit<AppState>{AppState::Match});

    // Exits run from the computed state to its source and enters from the source to the computed
    // state, so `InWorld` systems run while neither side is half set up.
    EXPECT_EQ(frame(app, AppState::Match),
              (Lines{"exit InWorld", "exit Town", "enter Match", "enter InWorld"}));
    EXPECT_FALSE(app.world().is_alive(town_thing));
    EXPECT_FALSE(app.world().is_alive(world_thing));
    EXPECT_FALSE(app.world().is_alive(child));
    EXPECT_TRUE(app.world().is_alive(keeper));

    EXPECT_EQ(frame(app, AppState::Lobby), (Lines{"exit InWorld", "exit Match", "enter Lobby"}));
    EXPECT_FALSE(app.world().has_resource<State<InWorld>>());
    EXPECT_FALSE(app.world().is_alive(keeper));
}

TEST(States, TheLaterOfTwoRequestsWins) {
    auto owned = make_app();
    App& app = *owned;
    frame(app);
    // The second `set` replaces the first before an update sees it, so Match is neither entered
    // nor exited.
    app.world().resource<NextState<AppState>>().set(AppState::Match);
    app.world().resource<NextState<AppState>>().set(AppState::Lobby);
    EXPECT_EQ(frame(app), (Lines{"exit SignIn", "enter Lobby"}));
    EXPECT_EQ(app.world().resource<State<AppState>>().get(), AppState::Lobby);
}

TEST(States, RequestsMadeWhileEnteringWaitForTheNextFrame) {
    auto owned = make_app();
    App& app = *owned;
    // This request is made in the middle of a transition. It stays pending until the next update,
    // so the Lobby frame has no Town lines and the frame after it does, without a further request.
    app.add_systems(OnEnter{AppState::Lobby},
                    [](ResMut<NextState<AppState>> next) { next->set(AppState::Town); });
    frame(app);
    EXPECT_EQ(frame(app, AppState::Lobby), (Lines{"exit SignIn", "enter Lobby"}));
    EXPECT_EQ(frame(app), (Lines{"exit Lobby", "enter Town", "enter InWorld"}));
}

void input_step(ResMut<Journal> j) { j->lines.push_back("input"); }
void session_step(ResMut<Journal> j) { j->lines.push_back("session"); }
void present_step(ResMut<Journal> j) { j->lines.push_back("present"); }

TEST(States, PhasesGatedByStates) {
    auto owned = make_app();
    App& app = *owned;
    // Added in the reverse of the expected order, so the result depends on `chain_sets` and not on
    // the order of registration.
    app.add_systems(Update, system(present_step).in_set(StepSet::Present),
                    system(session_step).in_set(StepSet::Session),
                    system(input_step).in_set(StepSet::Input))
        .configure_sets(Update, chain_sets(StepSet::Input, StepSet::Session, StepSet::Present))
        .configure_sets(Update,
                        sets(StepSet::Input, StepSet::Present).run_if(state_exists<InWorld>()))
        .configure_sets(
            Update,
            sets(StepSet::Session).run_if(in_state(AppState::Lobby) || state_exists<InWorld>()));
    // In SignIn neither condition holds and no step runs; Lobby opens the session set alone; Town
    // brings `InWorld` into being, which opens all three in chained order within the same frame.
    EXPECT_EQ(frame(app), (Lines{"enter SignIn"}));
    EXPECT_EQ(frame(app, AppState::Lobby), (Lines{"exit SignIn", "enter Lobby", "session"}));
    EXPECT_EQ(frame(app, AppState::Town),
              (Lines{"exit Lobby", "enter Town", "enter InWorld", "input", "session", "present"}));
}

TEST(States, TransitionsAreAlsoMessages) {
    auto owned = make_app();
    App& app = *owned;
    std::vector<std::string> seen;
    // The pairs tell whether a value was left and entered. SignIn at the start gives no message,
    // as `InWorld` is absent before and after; then Town gives false->true, Match true->true and
    // SignIn true->false.
    app.add_systems(Update, [&seen](MessageReader<StateTransitioned<InWorld>> r) {
        for (const auto& t : r.read()) {
            seen.push_back(fmt::format("{}->{}", t.exited.has_value(), t.entered.has_value()));
        }
    });
    frame(app);
    frame(app, AppState::Town);
    frame(app, AppState::Match);
    frame(app, AppState::SignIn);
    EXPECT_EQ(seen, (Lines{"false->true", "true->true", "true->false"}));
}

TEST(States, ComputedStateNeedsItsSourceFirst) {
    EXPECT_DEATH(
        {
            App app;
            app.add_computed_state<InWorld>();
        },
        "the computed state InWorld needs its source state AppState registered first");
}

}  // namespace
}  // namespace vornhall::ecs
