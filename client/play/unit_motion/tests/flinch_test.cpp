// Flinches and throws through the flinch plugin: which hits flinch how strongly, renewing a
// running flinch, hits held back until the attacker's blow, the curve and the bend, and the
// lean of a flung unit. The network's clock stands still, so blows are set as instants after
// it; the frame clock is a manual one.

#include "client/play/unit_motion/flinch.hpp"

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace flinch_test {

using namespace ecs;
using namespace std::chrono_literals;
namespace event = protocol::event;
using test::units::enemy;
using test::units::me;

// Checks how damage and dodge events become a bend of the body, and how a flung unit leans. Tests
// write events and step the app, then read Flinch, Thrown and Bend from the entities; two tests
// call BlowTimedEvents::take directly to see what is held and what is released. Hits look up
// health in the session's latest snapshot and their entity in UnitEntities, while Blows says when
// an attacker's swing lands. That instant is on the network clock, which stays at this value, so a
// held hit is released by the frame clock moving on.
constexpr Instant network_now = Instant{} + 1h;

/// A bow just begun.
wc3::Gesture bowing() {
    wc3::Gesture bow;
    bow.pose = wc3::BOW;
    bow.duration = wc3::BOW.down;
    return bow;
}

class Flinching : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{});
        clock = &use_manual_clock(app);
        online::NetState net = online::make_net_state(nullptr);
        // The clock is replaced before the state is moved into the app. Blow instants are then
        // exact offsets from network_now, whatever the real time is.
        net.clocks.monotonic = [] { return network_now; };
        test::MatchFixture match;
        match.add_unit(enemy, {2.0f, 0.0f}, 1);
        net.session = std::move(match.sync());
        app.add_message<online::ServerEvent>()
            .init_resource<Blows>()
            .insert_non_send_resource(std::move(net))
            .add_plugins(FlinchPlugin{});
        hero = spawn_unit(me);
        foe = spawn_unit(enemy);
        // Both units must be spawned before this, since the map stores their entities by unit
        // number.
        app.insert_resource(UnitEntities{{{me, hero}, {enemy, foe}}});
        step();
    }
    Entity spawn_unit(std::uint16_t unit) {
        ZizorUnit shown;
        shown.unit = unit;
        return app.world().spawn(Name{"unit"}, shown);
    }
    session::GameSession& session() { return *app.world().resource<online::NetState>().session; }
    // Gives a test write access to a unit in the newest snapshot, where the lookup itself returns
    // a const pointer. The result is dereferenced unchecked, so the unit must still be in that
    // snapshot.
    protocol::UnitState& state(std::uint16_t unit) {
        return *const_cast<protocol::UnitState*>(
            protocol::find_snapshot_unit(session().match.snapshots.back(), unit));
    }
    void step(std::chrono::milliseconds by = 10ms) {
        clock->advance(by);
        app.update();
    }
    void send(std::vector<protocol::SimEvent> happenings) {
        app.world().write_message(client::test::tick_event(0, std::move(happenings)));
    }
    /// A hit of `amount` on the hero by the enemy: a plain attack unless given a spell or a
    /// school other than Physical.
    static event::Damage hit(std::uint32_t amount, std::optional<content::SpellId> spell = {},
                             protocol::School school = protocol::School::Physical) {
        event::Damage d;
        d.source = enemy;
        d.target = me;
        d.amount = amount;
        d.spell = spell;
        d.school = school;
        return d;
    }
    const Flinch* flinch() { return app.world().get<Flinch>(hero); }
    const wc3::Bend* bend() { return app.world().get<wc3::Bend>(hero); }

    App app;
    ManualClock* clock = nullptr;
    Entity hero;
    Entity foe;
};

// A hit flinches from 4% of health, and its strength is the share taken divided by 0.2, capped at
// 1. So 40 of 1000 gives 0.04 / 0.2 = 0.2, 39 gives nothing, and 200 already reaches the cap that
// 700 stays at.
TEST_F(Flinching, TheShareOfHealthAHitTakesSetsTheFlinch) {
    struct Case {
        std::uint32_t amount;
        std::optional<float> strength;
    };
    // The hero has 1000 health; spell hits are never held back.
    const std::vector<Case> cases = {{30, std::nullopt}, {39, std::nullopt}, {40, 0.2f},
                                     {100, 0.5f},        {200, 1.0f},        {700, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // A flinch still running would be renewed instead of started, which would mix the cases.
        app.world().remove<Flinch, wc3::Bend>(hero);
        send({hit(c.amount, 3)});
        step(0ms);
        if (!c.strength) {
            EXPECT_EQ(flinch(), nullptr);
            continue;
        }
        ASSERT_NE(flinch(), nullptr);
        EXPECT_NEAR(flinch()->strength, *c.strength, 1e-6f);
    }
}

TEST_F(Flinching, DeadBowingAndFlungUnitsDoNotFlinch) {
    struct Case {
        std::string what;
        std::function<void()> make;
    };
    // NOTE: the last case takes the hero out of the snapshot for good.
    const std::vector<Case> cases = {
        {"dead", [&] { state(me).health = 0; }},
        {"bowing", [&] { app.world().insert(hero, bowing()); }},
        {"flung", [&] { app.world().insert(hero, Thrown{0.1f}); }},
        {"missing from the snapshot",
         [&] {
             std::vector<protocol::UnitState>& units = session().match.snapshots.back().units;
             // The hero is the first unit of the snapshot, so this removes its health while its
             // entity stays in the world.
             units.erase(units.begin());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        send({hit(500, 3)});
        step(0ms);
        EXPECT_EQ(flinch(), nullptr);
        app.world().remove<wc3::Gesture, Thrown, wc3::Bend>(hero);
        // After the last case the hero is no longer in the snapshot, and state() would have
        // nothing to return.
        if (protocol::find_snapshot_unit(session().match.snapshots.back(), me) != nullptr) {
            state(me).health = 1000;
        }
    }
}

// The renewed flinch peaks at the new hit's strength, and its age is set to where the rise passes
// the present height w, so the body does not jump. The rise lasts 0.06 s: for w = 0.0853 and a
// peak of 0.6 the age is 0.06 × 0.0853 / 0.6 = 0.00853 s.
TEST_F(Flinching, ASecondHitKeepsTheFlinchAtItsPresentHeight) {
    struct Case {
        std::string what;
        Flinch running;
        std::uint32_t amount;
        Flinch renewed;
    };
    const std::vector<Case> cases = {
        // w = 0.5 on the rise: the peak stays 0.5, reached now; it falls from here.
        {"weaker hit on the rise", {1.0f, 0.03f}, 100, {0.5f, 0.06f}},
        // w = 0.3 × (1 − 0.14 / 0.3)² ≈ 0.085: it rises again toward 0.6.
        {"stronger hit on the fall", {0.3f, 0.2f}, 120, {0.6f, 0.0085333f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.world().insert(hero, c.running);
        send({hit(c.amount, 3)});
        step(0ms);
        ASSERT_NE(flinch(), nullptr);
        EXPECT_NEAR(flinch()->strength, c.renewed.strength, 1e-5f);
        EXPECT_NEAR(flinch()->age, c.renewed.age, 1e-5f);
    }
}

TEST_F(Flinching, AFlinchBendsBackAlongItsCurveAndEnds) {
    send({hit(200, 3)});
    // The flinch starts at age zero in this frame, so the steps after it add up to exact ages: 30,
    // 60, 210 and 360 ms. The rise takes 60 ms and the fall 300 ms, which puts 210 ms half way
    // down, at 0.5² = 0.25 of the peak.
    step(0ms);
    step(30ms);
    ASSERT_NE(bend(), nullptr);
    EXPECT_NEAR(bend()->angle, -0.08f, 1e-5f) << "half way up";
    step(30ms);
    EXPECT_NEAR(bend()->angle, -0.16f, 1e-5f) << "at its peak";
    step(150ms);
    EXPECT_NEAR(bend()->angle, -0.16f * 0.25f, 1e-5f) << "half way down, with the square";
    step(150ms);
    EXPECT_EQ(flinch(), nullptr);
    EXPECT_EQ(bend(), nullptr);
}

TEST_F(Flinching, ABowTakesTheBendFromAFlinch) {
    send({hit(200, 3)});
    step(0ms);
    step(30ms);
    // The bend is positive where a flinch's is negative, so the check below would notice the
    // flinch overwriting it, or removing it along with itself.
    app.world().insert(hero, bowing(), wc3::Bend{0.2f, 0.0f});
    step(10ms);
    EXPECT_EQ(flinch(), nullptr);
    ASSERT_NE(bend(), nullptr);
    EXPECT_EQ(bend()->angle, 0.2f) << "the gesture's bend stays";
}

TEST_F(Flinching, PlainAttacksWaitForTheAttackersBlow) {
    struct Case {
        std::string what;
        std::optional<std::chrono::milliseconds> blow;
        event::Damage hit;
        float wait;
    };
    const std::vector<Case> cases = {
        {"the blow lands in 0.25 s", 250ms, hit(200), 0.25f},
        {"a blow 2 s away waits at most 0.6 s", 2000ms, hit(200), 0.6f},
        {"a blow already landed", -50ms, hit(200), 0.0f},
        {"no blow known", std::nullopt, hit(200), 0.0f},
        {"a spell hit", 250ms, hit(200, 3), 0.0f},
        {"another school", 250ms, hit(200, std::nullopt, protocol::School::Fire), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.world().remove<Flinch, wc3::Bend>(hero);
        Blows& blows = app.world().resource<Blows>();
        // The blow of the previous case would otherwise still be there when the case with no known
        // blow runs.
        blows.at.clear();
        if (c.blow) {
            blows.at[enemy] = network_now + *c.blow;
        }
        send({c.hit});
        step(0ms);
        float waited = 0.0f;
        // The limit of one second ends the loop if the hit never comes out; the wait is then far
        // from the expected one and the case fails.
        while (flinch() == nullptr && waited < 1.0f) {
            step(10ms);
            waited += 0.01f;
        }
        // Time is counted in steps of 0.01 s, so this tolerance absorbs rounding but fails a
        // flinch that comes one step early or late.
        EXPECT_NEAR(waited, c.wait, 0.006f);
    }
}

TEST_F(Flinching, HeldHitsAreDroppedWhenTheSessionEnds) {
    app.world().resource<Blows>().at[enemy] = network_now + 300ms;
    send({hit(200)});
    step(0ms);
    online::NetState& net = app.world().resource<online::NetState>();
    // The session is moved aside rather than destroyed, so that the very same one can come back.
    // The hit was due after 0.3 s and the 40 steps below cover 0.4 s, so a hit that was merely
    // paused would show up as a flinch.
    std::optional<session::GameSession> kept = std::move(net.session);
    net.session.reset();
    step();
    net.session = std::move(kept);
    for (int i = 0; i < 40; ++i) {
        step();
    }
    EXPECT_EQ(flinch(), nullptr);
}

TEST_F(Flinching, HeldEventsComeOutBeforeTheFramesOwnInArrivalOrder) {
    BlowTimedEvents held;
    held.pending = {
        {1.0f, event::Died{7, {}}}, {3.0f, event::Died{8, {}}}, {2.0f, event::Died{9, {}}}};
    std::uint64_t cursor = 0;
    MessageReader<online::ServerEvent> events(
        app.world().get_resource<Messages<online::ServerEvent>>(), &cursor);
    // Skips whatever was written earlier, so that the reader sees just the hit sent below.
    events.clear();
    send({hit(5, 3)});
    // At time 2.0 the entries due at 1.0 and 2.0 come out, the second because a due time equal to
    // now counts, and the one due at 3.0 stays. The frame's spell hit is not held and follows
    // them.
    const std::vector<protocol::SimEvent> due = held.take(events, true, nullptr, 2.0f, network_now);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(std::get<event::Died>(due[0]).unit, 7);
    EXPECT_EQ(std::get<event::Died>(due[1]).unit, 9);
    EXPECT_TRUE(std::holds_alternative<event::Damage>(due[2]));
    ASSERT_EQ(held.pending.size(), 1u);
    EXPECT_EQ(held.pending[0].first, 3.0f);
}

TEST_F(Flinching, ADodgeWaitsForTheAttackersBlow) {
    std::uint64_t cursor = 0;
    MessageReader<online::ServerEvent> events(
        app.world().get_resource<Messages<online::ServerEvent>>(), &cursor);
    events.clear();
    // The enemy swings at the hero, who dodges: the enemy is the dodge's source.
    const event::Dodge dodged{enemy, me, std::nullopt};
    // The same dodge is tried with a blow known for either unit. It is held for the enemy's blow
    // and passes straight through for the hero's, which shows that the wait is looked up by the
    // event's source, not its target.
    for (const std::uint16_t swinging : {enemy, me}) {
        SCOPED_TRACE(swinging == enemy ? "the attacker's blow" : "the dodger's own blow");
        BlowTimedEvents held;
        Blows blows;
        blows.at[swinging] = network_now + 300ms;
        send({dodged});
        const std::vector<protocol::SimEvent> due =
            held.take(events, true, &blows, 1.0f, network_now);
        EXPECT_EQ(due.empty(), swinging == enemy);
        EXPECT_EQ(held.pending.size(), swinging == enemy ? 1u : 0u);
    }
}

TEST_F(Flinching, AUnitFlungBackwardsLeansBackWhileItFlies) {
    struct Case {
        std::string what;
        bool airborne;
        bool backwards;
        float speed;
        bool leans;
    };
    const std::vector<Case> cases = {
        {"flung back at 5 m/s", true, true, 5.0f, true},
        {"exactly 3 m/s", true, true, 3.0f, false},
        {"on the ground", false, true, 5.0f, false},
        {"flung forwards", true, false, 5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The lean builds up over time, so a case must begin without the one left by the case
        // before.
        app.world().remove<Thrown, wc3::Bend>(foe);
        ZizorUnit& shown = *app.world().get_mut<ZizorUnit>(foe);
        shown.airborne = c.airborne;
        shown.backpedal = c.backwards;
        shown.speed = c.speed;
        // The speed must be above 3 m/s, not equal to it, and the unit both airborne and moving
        // backwards. After 80 ms the lean is 0.22 × 0.632 = 0.139 rad, and the bend is its
        // negative, since leaning back is a negative angle.
        step(80ms);
        const Thrown* thrown = app.world().get<Thrown>(foe);
        ASSERT_EQ(thrown != nullptr, c.leans);
        if (c.leans) {
            // One time constant: 1 − 1/e of the way to 0.22 rad.
            EXPECT_NEAR(thrown->lean, 0.22f * (1.0f - std::exp(-1.0f)), 1e-5f);
            EXPECT_EQ(app.world().get<wc3::Bend>(foe)->angle, -thrown->lean);
        }
    }
    // Landing: the lean settles back and goes, bend and all.
    ZizorUnit& shown = *app.world().get_mut<ZizorUnit>(foe);
    shown.airborne = true;
    shown.backpedal = true;
    shown.speed = 5.0f;
    // These 400 ms are five time constants, which brings the lean to within 1% of its full 0.22
    // rad before the landing.
    for (int i = 0; i < 20; ++i) {
        step(20ms);
    }
    // Shows that there is a lean to lose; otherwise the checks after the landing would pass
    // without one.
    ASSERT_NE(app.world().get<Thrown>(foe), nullptr);
    app.world().get_mut<ZizorUnit>(foe)->airborne = false;
    for (int i = 0; i < 30; ++i) {
        step(20ms);
    }
    EXPECT_EQ(app.world().get<Thrown>(foe), nullptr);
    EXPECT_EQ(app.world().get<wc3::Bend>(foe), nullptr);
}

}  // namespace flinch_test
}  // namespace
}  // namespace vornhall::play
