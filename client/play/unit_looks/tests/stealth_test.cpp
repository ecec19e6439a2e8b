// The stealth veil: how visible each unit is drawn from what the latest snapshot carries, and
// when the target and focus are dropped. The match is the cast checks' hand-made fixture
// (hero 1 on team 0, an enemy on team 1, an ally on team 0); unit entities are bare entities
// with a visibility, as the scene spawns them.

#include "client/play/unit_looks/stealth.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/stand_in.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::play {
namespace {
namespace stealth_test {

using namespace ecs;
using namespace std::chrono_literals;
using test::units::ally;
using test::units::enemy;
using test::units::me;
using Mode = transform::Visibility::Mode;

/// What a unit entity shows: its opacity and cloak (none when absent) and whether it is hidden.
struct Look {
    std::optional<float> opacity;
    std::optional<float> cloak;
    bool hidden = false;
};

// Runs StealthPlugin on a hand-moved clock. Tests edit the fixture's match, publish() it into the
// session, step() one frame and read the result with look(). An edit to the match has no effect on
// the session until it is published, while an edit made straight to the session's history is
// replaced by the next publish().
class StealthVeil : public ::testing::Test {
protected:
    void SetUp() override {
        // Both auras must be added before the pack is moved into Content below; after that the
        // fixture's pack is no longer the one the app reads.
        stealth = match.add_aura({content::checked_modifier::Stealth{}}, "stealth");
        acts = match.add_aura({content::checked_modifier::ActsStealthed{}}, "acts");
        match.add_unit(enemy, {10.0f, 0.0f}, 1);
        match.add_unit(ally, {-5.0f, 0.0f}, 0);
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        online::NetState net = online::make_net_state(nullptr);
        // Network time is read from the fixture, so it moves only when step() advances the match,
        // never with real time.
        net.clocks.monotonic = [this] { return match.now; };
        app.insert_non_send_resource(std::move(net))
            .insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))})
            .init_resource<Target>()
            .init_resource<Focus>()
            .add_message<online::ServerEvent>()
            .add_plugins(StealthPlugin{});
        for (const std::uint16_t unit : {me, enemy, ally}) {
            entities[unit] = app.world().spawn(Name{"unit"}, transform::Visibility{});
        }
        app.insert_resource(UnitEntities{entities});
        publish();
    }
    /// Puts the fixture's match into the session.
    void publish() { match.sync_into(net().session); }
    online::NetState& net() { return app.world().resource<online::NetState>(); }
    /// Leaves `unit` out of the newest snapshot (the server stopped sending it).
    void drop(std::uint16_t unit) {
        // Only the newest snapshot loses the unit. Its roster entry and its entity stay, which is
        // what tells an unseen unit from one that left the match.
        std::erase_if(match.newest.units,
                      [&](const protocol::UnitState& u) { return u.id == unit; });
        publish();
    }
    /// Puts `unit` back into the newest snapshot.
    void bring_back(std::uint16_t unit, sim::Vec2 at) {
        // Built by hand because the unit is still in the roster, where add_unit would enter it a
        // second time. It carries no auras, so it comes back unstealthed.
        protocol::UnitState back;
        back.id = unit;
        back.position = test::hundredths(at);
        back.health = 1000;
        back.max_health = 1000;
        match.newest.units.push_back(back);
        // push_back leaves the unit at the end, so the list is put back in id order.
        std::ranges::sort(match.newest.units, {}, &protocol::UnitState::id);
        publish();
    }
    // Moves the frame clock and the match clock by the same amount before the update, so fades and
    // interpolation agree on the time. A step of 0 ms runs a frame in which no fade advances.
    void step(std::chrono::milliseconds by = 50ms) {
        clock->advance(by);
        match.advance(std::chrono::duration<double>(by).count());
        app.update();
    }
    Look look(std::uint16_t unit) {
        const Entity e = entities.at(unit);
        const wc3::Opacity* opacity = app.world().get<wc3::Opacity>(e);
        const wc3::Cloak* cloak = app.world().get<wc3::Cloak>(e);
        // A missing Opacity or Cloak is a normal state, that of a fully shown or a hidden unit, so
        // it is reported as nullopt. Visibility is read without a check, since SetUp gives it to
        // each of the three entities.
        return Look{opacity ? std::optional(opacity->value) : std::nullopt,
                    cloak ? std::optional(cloak->value) : std::nullopt,
                    app.world().get<transform::Visibility>(e)->mode == Mode::Hidden};
    }
    // Sends the event alone and adds no aura, so a test can check what happens to the target apart
    // from the veil.
    void send_stealthed(std::uint16_t unit) {
        protocol::server::Events tick;
        tick.events.push_back(protocol::event::Event22{unit});
        app.world().write_message(client::test::tick_event(std::move(tick)));
    }
    Target& target() { return app.world().resource<Target>(); }
    Focus& focus() { return app.world().resource<Focus>(); }

    // Declared ahead of the app and so destroyed after it: the app's net state holds a clock
    // callback that reads this match.
    test::MatchFixture match;
    content::AuraId stealth = 0;
    content::AuraId acts = 0;
    App app;
    ManualClock* clock = nullptr;
    std::unordered_map<std::uint16_t, Entity> entities;
};

TEST_F(StealthVeil, AStealthedEnemyIsVeiledThenFadesWithAFlickerAndIsHidden) {
    // No frame has run yet, so the enemy is already stealthed when first seen and starts at the
    // veiled value. A unit that was shown before fades there instead.
    match.put_aura(enemy, stealth, enemy);
    publish();
    step();
    Look shown = look(enemy);
    EXPECT_FLOAT_EQ(shown.opacity.value_or(-1.0f), 0.45f) << "veiled at once, no fade";
    EXPECT_FLOAT_EQ(shown.cloak.value_or(-1.0f), 1.0f);
    EXPECT_FALSE(shown.hidden);

    drop(enemy);
    // NOTE: 50 ms frames: the fade ends at 0.3 s, the flicker at 0.4 s.
    std::vector<float> opacities;
    for (int frame = 1; frame <= 7; ++frame) {
        step();
        shown = look(enemy);
        // The fraction of the 0.3 s fade, capped at 1, goes through a smoothstep from 0.45 down to
        // 0. At frame 3, t is 0.5, the curve gives (3 - 1) * 0.25 = 0.5, and v is 0.225 before the
        // flicker factor.
        const float t = std::min(frame * 0.05f / 0.3f, 1.0f);
        const float v = 0.45f - 0.45f * (3.0f - 2.0f * t) * t * t;
        SCOPED_TRACE(frame);
        EXPECT_FALSE(shown.hidden) << "not hidden while the flicker runs";
        ASSERT_TRUE(shown.opacity.has_value());
        EXPECT_NEAR(*shown.opacity, flicker_factor(frame * 0.05f) * v, 1e-5f);
        // The cloak stays full while the opacity falls, because cloak_of gives 1 for a veil of
        // 0.45 and for one of 0.
        EXPECT_NEAR(shown.cloak.value_or(-1.0f), 1.0f, 1e-6f);
        opacities.push_back(*shown.opacity);
    }
    EXPECT_LT(opacities[0], 0.45f * 0.95f) << "the flicker dips at the start";
    EXPECT_FLOAT_EQ(opacities[6], 0.0f) << "gone after the fade, still flickering";
    // The eighth frame reaches 0.4 s. Hiding then takes over, and the opacity and cloak components
    // are removed instead of staying at their last values.
    step();
    shown = look(enemy);
    EXPECT_TRUE(shown.hidden) << "hidden in the frame the flicker ends";
    EXPECT_FALSE(shown.opacity.has_value());
    EXPECT_FALSE(shown.cloak.has_value());
}

TEST_F(StealthVeil, OnlyTheStealthModifierVeils) {
    match.put_aura(ally, acts, ally);
    publish();
    step();
    EXPECT_FALSE(look(ally).opacity.has_value());
    EXPECT_FALSE(look(ally).hidden);
}

TEST_F(StealthVeil, TheTargetAndFocusAreDroppedTheFrameTheirUnitIsMissing) {
    target().unit = enemy;
    focus().unit = enemy;
    // A frame with the enemy present comes first, to show that the target is kept until the unit
    // goes missing.
    step();
    ASSERT_EQ(target().unit, enemy);
    drop(enemy);
    step();
    EXPECT_EQ(target().unit, std::nullopt);
    EXPECT_EQ(focus().unit, std::nullopt);
}

TEST_F(StealthVeil, StealthEventsDropOnlyAHostileTarget) {
    struct Case {
        std::string what;
        bool spectating;
        std::uint16_t targeted;
        std::uint16_t named;
        bool dropped;
    };
    // Each unit stays in the snapshot and wears no aura, so only the event can drop the target. A
    // spectator has no team of its own: a target on team 1 is dropped and one on team 0 is kept.
    const std::vector<Case> cases = {
        {"playing, the targeted enemy stealths", false, enemy, enemy, true},
        {"playing, another unit stealths", false, enemy, ally, false},
        {"playing, the targeted ally stealths", false, ally, ally, false},
        {"spectating, a target on team 1", true, enemy, enemy, true},
        {"spectating, a target on team 0", true, ally, ally, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net().session->match.world->seat =
            c.spectating ? protocol::Seat{protocol::BystanderSeat{}}
                         : protocol::Seat{protocol::HeroSeat{me, std::nullopt, {}}};
        publish();
        // Set again in each case, since the case before may have dropped it.
        target().unit = c.targeted;
        send_stealthed(c.named);
        step();
        EXPECT_EQ(target().unit.has_value(), !c.dropped);
    }
}

TEST_F(StealthVeil, TheOwnStealthedUnitIsVeiledAndNeverHeldHidden) {
    match.put_aura(me, stealth, me);
    publish();
    // NOTE: no interpolation history: only the own unit may still be shown.
    net().session->match.unit_history = {};
    // 20 frames are 1 s, well past the 0.3 s fade and the 0.4 s flicker, so a unit that was going
    // to be hidden would be by now.
    for (int i = 0; i < 20; ++i) {
        step();
    }
    const Look shown = look(me);
    EXPECT_FLOAT_EQ(shown.opacity.value_or(-1.0f), 0.45f);
    EXPECT_FLOAT_EQ(shown.cloak.value_or(-1.0f), 1.0f);
    EXPECT_FALSE(shown.hidden);
}

TEST_F(StealthVeil, AStealthedAllyStaysVeiledAndTargeted) {
    match.put_aura(ally, stealth, ally);
    publish();
    // The ally gets both the aura and the event, and neither may cost the player a friendly
    // target, even after 0.5 s.
    target().unit = ally;
    send_stealthed(ally);
    for (int i = 0; i < 10; ++i) {
        step();
    }
    EXPECT_FLOAT_EQ(look(ally).opacity.value_or(-1.0f), 0.45f);
    EXPECT_EQ(target().unit, ally);
}

TEST_F(StealthVeil, AReturningUnitWaitsForItsPlaceThenFadesInFromZero) {
    // The enemy is first seen fully shown. The ten frames after the drop make 0.5 s, enough for
    // the fade and the flicker to end and the unit to be hidden.
    step();
    drop(enemy);
    for (int i = 0; i < 10; ++i) {
        step();
    }
    ASSERT_TRUE(look(enemy).hidden);
    bring_back(enemy, {10.0f, 0.0f});
    // Must follow bring_back, whose publish() fills the history again. The unit is now in the
    // snapshot but has no position to be drawn at.
    net().session->match.unit_history = {};
    for (int i = 0; i < 5; ++i) {
        step();
        EXPECT_TRUE(look(enemy).hidden) << "no place to show it yet";
    }
    publish();
    step();
    Look shown = look(enemy);
    EXPECT_FALSE(shown.hidden);
    // The fade starts with the first frame that has a place for the unit; the 0.25 s of waiting
    // doesn't count. So t is 1/6 here, and the curve gives about 0.074 before the flicker.
    const float t = 0.05f / 0.3f;
    EXPECT_NEAR(shown.opacity.value_or(-1.0f),
                flicker_factor(0.05f) * (3.0f - 2.0f * t) * t * t, 1e-5f)
        << "fades in from 0 with a flicker";
    // Nine frames since the return make 0.45 s, past the end of both the fade and the flicker.
    for (int i = 0; i < 8; ++i) {
        step();
    }
    shown = look(enemy);
    EXPECT_FALSE(shown.opacity.has_value()) << "fully shown again";
    EXPECT_FALSE(shown.hidden);
}

TEST_F(StealthVeil, AStealthEndingMidFadeGoesOnFromTheShownValue) {
    // Lets the enemy be seen fully shown first, so the aura below starts a fade and not an instant
    // veil.
    step();
    match.put_aura(enemy, stealth, enemy);
    publish();
    step();
    step();
    step();
    // A copy, because the next frame changes the component. Three frames are 0.15 s of the 0.3 s
    // fade, so the shown value lies strictly between 1 and 0.45.
    const Veil half = *app.world().get<Veil>(entities.at(enemy));
    const float shown_then = shown_veil(half);
    ASSERT_GT(shown_then, 0.45f);
    ASSERT_LT(shown_then, 1.0f);
    match.unit(enemy).auras.clear();
    publish();
    // No time passes, so the new fade is seen at its very start, where it must equal the value
    // last shown.
    step(0ms);
    const Veil turned = *app.world().get<Veil>(entities.at(enemy));
    EXPECT_FLOAT_EQ(turned.from, shown_then);
    EXPECT_FLOAT_EQ(turned.to, 1.0f);
    EXPECT_FLOAT_EQ(shown_veil(turned), shown_then) << "no jump";
}

TEST_F(StealthVeil, ATransformedUnitIsHiddenWhateverItsVeil) {
    // The ally is transformed without a stealth aura and the enemy with one, so both ways into the
    // rule are covered. Removing the mark is enough to show the ally again in the next frame.
    app.world().insert(entities.at(ally), Transformed{});
    match.put_aura(enemy, stealth, enemy);
    app.world().insert(entities.at(enemy), Transformed{});
    publish();
    step();
    EXPECT_TRUE(look(ally).hidden);
    EXPECT_TRUE(look(enemy).hidden);
    app.world().remove<Transformed>(entities.at(ally));
    step();
    EXPECT_FALSE(look(ally).hidden);
}

TEST_F(StealthVeil, MissingDataShowsEveryoneAndDropsNothing) {
    struct Case {
        std::string what;
        bool with_snapshot;
        bool with_roster;
    };
    const std::vector<Case> cases = {
        {"no snapshot yet", false, true},
        {"no roster", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        match.newest.units.erase(match.newest.units.begin() + 1);  // the enemy
        match.with_snapshot = c.with_snapshot;
        match.with_roster = c.with_roster;
        publish();
        // The targeted unit is the one erased above. With a full snapshot and roster it would be
        // dropped and faded out, so keeping it shows that absence counts only when both are there.
        target().unit = enemy;
        focus().unit = enemy;
        for (int i = 0; i < 10; ++i) {
            step();
        }
        for (const std::uint16_t unit : {me, enemy, ally}) {
            EXPECT_FALSE(look(unit).hidden) << unit;
            EXPECT_FALSE(look(unit).opacity.has_value()) << unit;
        }
        EXPECT_EQ(target().unit, enemy);
        EXPECT_EQ(focus().unit, enemy);
        // Restores the enemy for the next case. It never left the roster, so the extra roster
        // entry that add_unit makes is taken off again.
        match.add_unit(enemy, {10.0f, 0.0f}, 1);
        match.roster.units.pop_back();
    }
}

TEST_F(StealthVeil, ASteadyFrameOfVeiledUnitsWritesNothing) {
    match.put_aura(enemy, stealth, enemy);
    match.put_aura(me, stealth, me);
    publish();
    // 12 frames are 0.6 s, so no fade or flicker is still running when the writes are counted.
    for (int i = 0; i < 12; ++i) {
        step();
    }
    // The clock is moved by hand because step() would run the frame itself, before its writes
    // could be counted.
    clock->advance(50ms);
    const FrameWrites writes = count_idle_writes(app);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

TEST(VeilCurves, FlickerDipsThreeTimesAndTheCloakFollowsTheVeil) {
    EXPECT_FLOAT_EQ(flicker_factor(0.0f), 1.0f);
    // Three dips share 0.4 s, so each is about 0.133 s wide and the first is deepest near 0.067 s.
    // The depth of 0.6 shrinks as time passes: 0.6 * 5/6 = 0.5, which leaves a factor of 0.5.
    EXPECT_NEAR(flicker_factor(0.4f / 6.0f), 1.0f - 0.6f * (1.0f - 1.0f / 6.0f), 1e-5f)
        << "the first dip";
    EXPECT_NEAR(flicker_factor(0.4f / 3.0f), 1.0f, 1e-5f) << "between dips";
    EXPECT_FLOAT_EQ(flicker_factor(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(cloak_of(1.0f), 0.0f);
    EXPECT_NEAR(cloak_of(0.45f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(cloak_of(0.0f), 1.0f);
    // The cloak grows as the veil falls from 1 to 0.45. Halfway, at 0.725, it is (1 - 0.725) /
    // 0.55 = 0.5.
    EXPECT_NEAR(cloak_of(0.725f), 0.5f, 1e-6f);
}

}  // namespace stealth_test
}  // namespace
}  // namespace vornhall::play
