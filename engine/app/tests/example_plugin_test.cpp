// The worked example of engine/README.md: a complete feature plugin, driven headlessly.
// Keep the two in step.

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

namespace example {

using namespace vornhall::ecs;

// ---- Shared vocabulary (normally owned by the play module) ----

enum class AppState : std::uint8_t { SignIn, Lobby, Town, Match };
struct InWorld {
    static std::optional<InWorld> compute(AppState s) {
        return s >= AppState::Town ? std::optional(InWorld{}) : std::nullopt;
    }
    bool operator==(const InWorld&) const = default;
};
enum class PlaySet : std::uint8_t { Input, Session, Present };
/// A clickable control was clicked (propagates to the control's ancestors).
struct Clicked {
    static constexpr bool propagates = true;
};

// ---- cooldowns.hpp ----
// Spell buttons grey out while their spell cools down; a click on the reset button
// clears every cooldown. Cooldowns exist only in the world and tick in Present.

/// Adds cooldown ticking, the reset button and the `CooldownFinished` message.
struct CooldownPlugin {
    void build(App& app) const;
};

/// A spell's remaining cooldown in seconds.
struct Cooldown {
    float remaining = 0;
    bool operator==(const Cooldown&) const = default;
};
/// Whether the button shows greyed; kept in step with its `Cooldown`.
struct Greyed {
    bool on = false;
    bool operator==(const Greyed&) const = default;
};
/// How many cooldowns finished since the world was entered (resource).
struct CooldownStats {
    int finished = 0;
    bool operator==(const CooldownStats&) const = default;
};
/// A cooldown reached zero.
struct CooldownFinished {
    Entity button;
};

// ---- cooldowns.cpp ----

namespace {

void spawn_reset_button(Commands cmds);
void tick_cooldowns(Query<Entity, Cooldown&> cooldowns, Res<Time> time,
                    MessageWriter<CooldownFinished> finished);
void grey_cooling_buttons(Query<const Cooldown&, Greyed&, Changed<Cooldown>> buttons);
void count_finished(MessageReader<CooldownFinished> finished, ResMut<CooldownStats> stats);
void reset_stats(ResMut<CooldownStats> stats);
void on_reset_clicked(Trigger<Clicked> click, Commands cmds);
void reset_cooldowns(Query<Cooldown&> cooldowns);

}  // namespace

void CooldownPlugin::build(App& app) const {
    app.init_resource<CooldownStats>()
        .add_message<CooldownFinished>()
        .add_systems(OnEnter{InWorld{}}, spawn_reset_button)
        .add_systems(OnExit{InWorld{}}, reset_stats)
        .add_systems(
            Update,
            chain(tick_cooldowns, grey_cooling_buttons, count_finished).in_set(PlaySet::Present));
}

namespace {

/// Marks the reset button.
struct ResetButton {};

void spawn_reset_button(Commands cmds) {
    cmds.spawn(ResetButton{}, Name{"reset cooldowns"}, DespawnOnExit<InWorld>{InWorld{}})
        .observe(on_reset_clicked);
}

void tick_cooldowns(Query<Entity, Cooldown&> cooldowns, Res<Time> time,
                    MessageWriter<CooldownFinished> finished) {
    for (auto [button, cooldown] : cooldowns) {
        if (cooldown.get().remaining <= 0) {
            continue;
        }
        float left = std::max(0.0f, cooldown.get().remaining - time->delta_secs());
        cooldown->remaining = left;
        if (left == 0) {
            finished.write({button});
        }
    }
}

void grey_cooling_buttons(Query<const Cooldown&, Greyed&, Changed<Cooldown>> buttons) {
    for (auto [cooldown, greyed] : buttons) {
        greyed.set_if_neq(Greyed{cooldown.remaining > 0});
    }
}

void count_finished(MessageReader<CooldownFinished> finished, ResMut<CooldownStats> stats) {
    if (!finished.is_empty()) {
        stats->finished += static_cast<int>(finished.read().size());
    }
}

void reset_stats(ResMut<CooldownStats> stats) { stats.set_if_neq(CooldownStats{}); }

void on_reset_clicked(Trigger<Clicked>, Commands cmds) { cmds.run_system_cached(reset_cooldowns); }

void reset_cooldowns(Query<Cooldown&> cooldowns) {
    for (Mut<Cooldown> cooldown : cooldowns) {
        cooldown.set_if_neq(Cooldown{0});
    }
}

}  // namespace

// ---- cooldowns_test.cpp ----

namespace {

using namespace std::chrono_literals;

class CooldownsTest : public ::testing::Test {
protected:
    CooldownsTest() : clock(use_manual_clock(app.add_plugins(MinimalPlugins{}))) {
        app.insert_state(AppState::Lobby)
            .add_computed_state<InWorld>()
            .configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(Update, sets(PlaySet::Present).run_if(state_exists<InWorld>()))
            .add_plugins(CooldownPlugin{});
        app.world().resource<NextState<AppState>>().set(AppState::Town);
        app.update();
    }
    void step(std::chrono::milliseconds by, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(by);
            app.update();
        }
    }
    Entity reset_button() { return find_named(app.world(), "reset cooldowns"); }

    App app;
    ManualClock& clock;
};

TEST_F(CooldownsTest, TicksGreysAndCountsUntilTheWorldIsLeft) {
    World& world = app.world();
    Entity fireball = world.spawn(Cooldown{1.0f}, Greyed{});
    step(100ms);
    EXPECT_TRUE(world.get<Greyed>(fireball)->on);
    step(250ms, 4);
    EXPECT_FALSE(world.get<Greyed>(fireball)->on);
    EXPECT_EQ(world.resource<CooldownStats>().finished, 1);

    FrameWrites steady = count_frame_writes(app, 3);
    EXPECT_EQ(steady.total, 0u) << steady.describe();

    world.resource<NextState<AppState>>().set(AppState::Lobby);
    app.update();
    EXPECT_EQ(world.resource<CooldownStats>().finished, 0);
    EXPECT_TRUE((world.query<Entity, With<Name>>().is_empty()));
}

TEST_F(CooldownsTest, ResetButtonClearsEveryCooldown) {
    World& world = app.world();
    Entity frostbolt = world.spawn(Cooldown{8.0f}, Greyed{});
    step(16ms);
    world.trigger_target(Clicked{}, reset_button());
    EXPECT_EQ(world.get<Cooldown>(frostbolt)->remaining, 0.0f);
    step(16ms);
    EXPECT_FALSE(world.get<Greyed>(frostbolt)->on);
}

}  // namespace
}  // namespace example
