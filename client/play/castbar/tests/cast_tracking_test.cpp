// Cast bars in a match: what `track_casts` makes of the newest snapshot's casts, the pending
// own cast and the frame's combat events, and how `show_casts` draws it.

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {
namespace {
namespace cast_tracking_test {

using namespace subjects;
using ecs::Entity;

// Runs a match with one enemy targeted and follows the cast bar of the target frame. Tests set a
// cast on the enemy, run a frame, then read the tracked state and the drawn nodes.
class CastBars : public ::testing::Test {
protected:
    void SetUp() override {
        MatchFixture& match = m.match;
        // Each entry is changed before `add_spell`, and the tests use the id that call returns.
        // Bolt fills up, drain runs down, and wall differs by its uninterruptible flag.
        content::SpellEntry bolt_entry = match.spell("bolt");
        bolt_entry.cast.kind = content::SpellCast::Kind::CastTime;
        bolt = match.add_spell(bolt_entry);
        content::SpellEntry drain_entry = match.spell("drain");
        drain_entry.cast.kind = content::SpellCast::Kind::Channel;
        drain = match.add_spell(drain_entry);
        content::SpellEntry wall_entry = match.spell("wall");
        wall_entry.uninterruptible = true;
        wall = match.add_spell(wall_entry);
        match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::rogue);
        // Names whichever unit is last in the roster, so this must directly follow the `add_unit`
        // it belongs to.
        match.roster.units.back().name = "Bo";
        match.add_unit(5, {9.0f, 3.0f}, 1, classes::rogue);
        match.roster.units.back().name = "Di";
        m.start();
        m.target(units::enemy);
        m.frame();
        // Looked up once, after a frame has run with the enemy targeted; the tests reuse this
        // entity.
        bar = m.of<FrameCast>(target);
    }
    /// The server tick the next frame reads.
    [[nodiscard]] double next_tick() {
        // Looks one default frame ahead of the match clock, so it is right only if the next frame
        // uses the default step.
        return session::server_tick_now(*m.net().session, m.match.now + frame_step).second;
    }
    /// The enemy casts `spell`, started `ago` ticks before the next frame, lasting `length`.
    void enemy_casts(content::SpellId spell, double ago, std::uint32_t length) {
        // NOTE: the clock is nudged so that the next frame reads a whole tick.
        session::GameSession& live = *m.net().session;
        const double tick = next_tick();
        // Moves the clock on to the next whole tick: from 100.4 it adds 0.6 of a tick. The 1e-6
        // keeps a reading of 100.0000001 from being pushed to 101 by rounding noise.
        live.clock.clock_offset += (std::ceil(tick - 1e-6) - tick) * live.clock.tick_interval;
        // The tick is read again because the nudge has changed it. With the next tick at 101,
        // `ago` 15 and `length` 45, the cast runs from 86 to 131. `ago` must not exceed the tick,
        // as the start is unsigned.
        const auto start = static_cast<std::uint32_t>(std::lround(next_tick() - ago));
        m.match.unit(units::enemy).cast =
            protocol::Cast{spell, std::nullopt, start, start + length};
    }
    [[nodiscard]] const CastState& state() { return m.get<CastState>(bar); }
    [[nodiscard]] std::string shown_text(Entity e) { return m.get<ui::Text>(e).value; }
    template <class Marker>
    [[nodiscard]] Entity part() {
        // Searches below this bar only, so parts of other frames' bars are not picked up. Gives
        // the null entity when the bar has no such part.
        const std::vector<Entity> found = m.below<Marker>(bar);
        return found.empty() ? Entity::null() : found.front();
    }

    // One frame at 60 per second, rounded up to a whole nanosecond.
    static constexpr std::chrono::nanoseconds frame_step{16'666'667};
    FramesMatch m;
    content::SpellId bolt = 0;
    content::SpellId drain = 0;
    content::SpellId wall = 0;
    Entity bar;
};

TEST_F(CastBars, ServerCastsAndChannelsFillFromTheServerClock) {
    // 15 of 45 ticks is a third. The 45 ticks last 1.5 s, 30 ticks a second, so 0.5 s have passed.
    enemy_casts(bolt, 15.0, 45);
    m.frame();
    ASSERT_TRUE(state().current);
    EXPECT_NEAR(state().current->fill, 1.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(state().current->elapsed, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(state().current->total, 1.5f);
    EXPECT_FALSE(m.is_hidden(bar));
    EXPECT_EQ(shown_text(part<CastName>()), "bolt");
    EXPECT_EQ(shown_text(part<CastTime>()), "0.5 / 1.5");
    EXPECT_EQ(m.get<ui::BackgroundColor>(part<CastFill>()).color, cast_colors::fill);
    // The width is in percent of the track, hence 33.3 rather than 0.333.
    EXPECT_NEAR(m.get<ui::Node>(part<CastFill>()).width.value, 100.0f / 3.0f, 0.1f);
    EXPECT_FALSE(m.is_hidden(part<CastSpark>()));

    // The same ticks as for bolt, but a channel empties: fill is 1 - 15/45 = 2/3, and the text
    // counts the 1.0 s left instead of the 0.5 s gone.
    enemy_casts(drain, 15.0, 45);
    m.frame();
    EXPECT_TRUE(state().current->channel);
    EXPECT_NEAR(state().current->fill, 2.0f / 3.0f, 1e-3f);
    EXPECT_EQ(shown_text(part<CastTime>()), "1.0 / 1.5");
    EXPECT_EQ(m.get<ui::BackgroundColor>(part<CastFill>()).color, cast_colors::channel);

    // A length of 0 puts the end on the start tick. 15 ticks over a divisor of 1 is held at a full
    // bar, while the total still reads 0.
    enemy_casts(wall, 15.0, 0);
    m.frame();
    EXPECT_FLOAT_EQ(state().current->fill, 1.0f) << "an end at the start divides by 1";
    EXPECT_FLOAT_EQ(state().current->total, 0.0f);
    EXPECT_TRUE(state().current->uninterruptible);
    EXPECT_EQ(m.get<ui::BorderColor>(part<CastTrack>()).left, cast_colors::steady_border);
}

TEST_F(CastBars, EndingsLingerInTheColourOfTheirOutcome) {
    struct Case {
        std::string name;
        std::vector<protocol::SimEvent> events;
        CastOutcome::Kind kind;
        std::string label;
        // How many seconds the ended bar stays up: 0.3 after a finish, 0.8 after an interrupt,
        // 0.25 after a stop.
        float left;
    };
    using protocol::event::CasterEvent;
    using protocol::event::Interrupted;
    using protocol::event::Refused;
    // An interrupt's payload decides its label: a unit id gives a name, or "Unit 99" when the
    // roster has none, and a school gives no source. Order matters where two events match: the
    // later interrupt replaces the finish, but the later refusal does not. Events for another
    // spell are passed over, which leaves a plain stop.
    const std::vector<Case> cases{
        {"finished", {CasterEvent<2>{units::enemy, bolt, std::nullopt}},
         CastOutcome::Kind::Finished, "bolt", 0.3f},
        {"interrupted by a listed unit",
         {Interrupted{units::enemy, bolt, protocol::Payload<3, std::uint16_t>{5}}},
         CastOutcome::Kind::InterruptedBy, "Interrupted by Di", 0.8f},
        {"interrupted by a unit nobody lists",
         {Interrupted{units::enemy, bolt, protocol::Payload<3, std::uint16_t>{99}}},
         CastOutcome::Kind::InterruptedBy, "Interrupted by Unit 99", 0.8f},
        {"interrupted without a source",
         {Interrupted{units::enemy, bolt, protocol::Payload<2, protocol::School>{}}},
         CastOutcome::Kind::Interrupted, "Interrupted", 0.8f},
        {"a later interrupt beats a finish",
         {CasterEvent<2>{units::enemy, bolt, std::nullopt},
          Interrupted{units::enemy, bolt, protocol::Payload<2, protocol::School>{}}},
         CastOutcome::Kind::Interrupted, "Interrupted", 0.8f},
        {"a stop never beats an earlier finish",
         {CasterEvent<2>{units::enemy, bolt, std::nullopt}, Refused{units::enemy, bolt, {}}},
         CastOutcome::Kind::Finished, "bolt", 0.3f},
        {"an outcome for another spell", {CasterEvent<2>{units::enemy, drain, std::nullopt}},
         CastOutcome::Kind::Stopped, "bolt", 0.25f},
        {"no event at all", {}, CastOutcome::Kind::Stopped, "bolt", 0.25f},
        {"an event for a spell the content does not hold",
         {CasterEvent<2>{units::enemy, 4000, std::nullopt}}, CastOutcome::Kind::Stopped, "bolt",
         0.25f},
    };
    // The cases share one bar, so each must run its afterglow out before the next begins.
    for (const Case& c : cases) {
        enemy_casts(bolt, 15.0, 45);
        m.frame();
        // The cast vanishes and its events arrive in the same frame, so that one frame has to
        // choose the outcome.
        m.match.unit(units::enemy).cast.reset();
        m.events(c.events);
        m.frame();
        ASSERT_TRUE(state().ended) << c.name;
        EXPECT_FALSE(state().current) << c.name;
        EXPECT_EQ(state().ended->outcome.kind, c.kind) << c.name;
        // The frame that ended the cast has already used up 1/60 s of the linger: 0.3 becomes
        // about 0.283.
        EXPECT_NEAR(state().ended->left, c.left - 1.0f / 60.0f, 1e-4f) << c.name;
        EXPECT_EQ(shown_text(part<CastName>()), c.label) << c.name;
        EXPECT_EQ(shown_text(part<CastTime>()), "") << c.name;
        EXPECT_TRUE(m.is_hidden(part<CastSpark>())) << c.name;
        // A finish fills the bar completely; the other outcomes keep it about where the cast broke
        // off, a third here.
        const float fill = m.get<ui::Node>(part<CastFill>()).width.value;
        if (c.kind == CastOutcome::Kind::Finished) {
            EXPECT_FLOAT_EQ(fill, 100.0f) << c.name;
        } else {
            EXPECT_NEAR(fill, 100.0f / 3.0f, 1.0f) << c.name;
        }
        // Frames of 0.05 s that together last at least the whole linger.
        for (float run = 0.0f; run < c.left; run += 0.05f) {
            m.frame(0.05);
        }
        EXPECT_FALSE(state().ended) << c.name << ": the afterglow is over";
        EXPECT_TRUE(m.is_hidden(bar)) << c.name;
    }
}

TEST_F(CastBars, ClearingTheBarsUnitStopsItsCastAndUnknownSpellsShowNothing) {
    enemy_casts(bolt, 15.0, 45);
    m.frame();
    // The enemy is still casting in the snapshot; only the bar has lost its unit, and that counts
    // as a stop.
    m.target(std::nullopt);
    m.frame();
    ASSERT_TRUE(state().ended);
    EXPECT_EQ(state().ended->outcome.kind, CastOutcome::Kind::Stopped);

    m.target(units::enemy);
    // Removed so that targeting the enemy again does not bring bolt back. The ten frames last 1 s,
    // well past the 0.25 s linger of the stop, which leaves the bar empty for the unknown spell.
    m.match.unit(units::enemy).cast.reset();
    for (int i = 0; i < 10; ++i) {
        m.frame(0.1);
    }
    enemy_casts(4000, 15.0, 45);
    m.frame();
    m.frame();
    EXPECT_FALSE(state().current) << "a spell the content does not hold";
    EXPECT_TRUE(m.is_hidden(bar));
}

TEST_F(CastBars, APendingOwnCastFillsOverItsExpectedTime) {
    m.world().init_resource<CastFeedback>();
    // This bar has only its tracking components and no nodes, so the test covers the state and not
    // the drawing.
    const Entity own = m.world().spawn(CastOf{units::me, true}, CastState{});
    // The start lies 0.5 s before the time of the next frame, not before now. Against 2.0 s
    // expected, that frame reads 0.5 / 2.0 = 0.25.
    m.world().resource<CastFeedback>().casting = CastFeedback::Casting{
        m.match.now - std::chrono::milliseconds(500) + frame_step, bolt, 2.0};
    m.frame();
    const CastState& shown = m.get<CastState>(own);
    ASSERT_TRUE(shown.current);
    EXPECT_NEAR(shown.current->fill, 0.25f, 1e-3f);
    EXPECT_FALSE(shown.current->channel);
    // Another 2 s brings the cast to 2.5 s of an expected 2.0. The bar waits at full, as a pending
    // cast does not end by running over its time.
    for (int i = 0; i < 20; ++i) {
        m.frame(0.1);
    }
    EXPECT_FLOAT_EQ(m.get<CastState>(own).current->fill, 1.0f) << "stays full";
    // Clearing the pending cast is what ends the bar. With no combat event to explain it, the
    // outcome is a stop.
    m.world().resource<CastFeedback>().casting.reset();
    m.frame();
    EXPECT_EQ(m.get<CastState>(own).ended->outcome.kind, CastOutcome::Kind::Stopped);
}

TEST_F(CastBars, ACastStillReportedPastItsEndReadsNoMoreThanItsCastTime) {
    // NOTE: the newest snapshot may still hold a cast a few ticks after it went off, until
    // the one that ends it comes: 48 ticks into a cast of 45.
    enemy_casts(bolt, 48.0, 45);
    m.frame();
    ASSERT_TRUE(state().current);
    // 48 ticks at 30 a second are 1.6 s. The state keeps that value, while the fill and the text
    // stop at the cast's own 1.5 s.
    EXPECT_NEAR(state().current->elapsed, 1.6f, 1e-3f) << "the time itself is not capped";
    EXPECT_FLOAT_EQ(state().current->fill, 1.0f);
    EXPECT_EQ(shown_text(part<CastTime>()), "1.5 / 1.5");

    // The time left would be 45 - 48 = -3 ticks.
    enemy_casts(drain, 48.0, 45);
    m.frame();
    EXPECT_EQ(shown_text(part<CastTime>()), "0.0 / 1.5") << "a channel's time left stops at 0";
}

TEST(CastView, AfterglowFadesAtTheEndOfItsLinger) {
    struct Case {
        CastOutcome outcome;
        float left, fade, alpha;
    };
    // With `left` at or above `fade` the bar is opaque, even for a fade of 0. Below it alpha is
    // left over fade: 0.1 / 0.2 = 0.5. The last case expects 0.2, which is 0.002 / 0.01 and not
    // 0.002 / 0.004, so a very short fade is divided by 0.01 instead.
    const std::vector<Case> cases{
        {{CastOutcome::Kind::Interrupted, {}}, 0.7f, 0.2f, 1.0f},
        {{CastOutcome::Kind::Interrupted, {}}, 0.1f, 0.2f, 0.5f},
        {{CastOutcome::Kind::Finished, {}}, 0.15f, 0.3f, 0.5f},
        {{CastOutcome::Kind::Stopped, {}}, 0.25f, 0.25f, 1.0f},
        {{CastOutcome::Kind::Stopped, {}}, 0.005f, 0.0f, 1.0f},
        {{CastOutcome::Kind::Stopped, {}}, 0.002f, 0.004f, 0.2f},
    };
    for (const Case& c : cases) {
        CastState state;
        // The 0.4 and the 3 are the same in every case, and no check here depends on them.
        state.ended = CastEnd{c.outcome, 0.4f, c.fade, c.left, 3};
        const std::optional<CastView> view = cast_view(state);
        ASSERT_TRUE(view);
        EXPECT_NEAR(view->alpha, c.alpha, 1e-5f);
        EXPECT_FALSE(view->casting);
        EXPECT_EQ(view->border, ui::transparent);
    }
    // With neither a running nor an ended cast there is nothing to draw.
    EXPECT_EQ(cast_view(CastState{}), std::nullopt);
}

TEST(Uninterruptible, SpellFlagImmunityAndUnkickableStacks) {
    MatchFixture m;
    content::SpellEntry plain_entry = m.spell("plain");
    const content::SpellId plain = m.add_spell(plain_entry);
    // Set after the first `add_spell`, so the two ids stand for spells that differ in this flag
    // alone.
    plain_entry.uninterruptible = true;
    const content::SpellId steady = m.add_spell(plain_entry);
    const content::AuraId immune = m.add_aura({content::checked_modifier::ImmuneAll{}});
    // Protects casts of `plain` from 3 stacks on, the threshold tested from both sides below.
    const content::AuraId unkickable =
        m.add_aura({content::checked_modifier::Unkickable{plain, 3}});
    // Builds a unit with at most one aura; without an aura, `stacks` is ignored.
    const auto unit_with = [](std::optional<content::AuraId> aura, std::uint8_t stacks) {
        protocol::UnitState unit;
        unit.id = 1;
        if (aura) {
            protocol::UnitAura on;
            on.aura = *aura;
            on.stacks = stacks;
            unit.auras.push_back(on);
        }
        return unit;
    };
    EXPECT_FALSE(cast_is_uninterruptible(m.pack, nullptr, unit_with(std::nullopt, 0), plain));
    EXPECT_TRUE(cast_is_uninterruptible(m.pack, nullptr, unit_with(std::nullopt, 0), steady));
    // Full immunity does not depend on stacks: 0 is enough.
    EXPECT_TRUE(cast_is_uninterruptible(m.pack, nullptr, unit_with(immune, 0), plain));
    EXPECT_FALSE(cast_is_uninterruptible(m.pack, nullptr, unit_with(unkickable, 2), plain));
    EXPECT_TRUE(cast_is_uninterruptible(m.pack, nullptr, unit_with(unkickable, 3), plain));
    // 4000 stands in for both the aura and the spell, so neither lookup finds an entry.
    EXPECT_FALSE(cast_is_uninterruptible(m.pack, nullptr, unit_with(4000, 3), 4000))
        << "ids the content does not hold count as nothing";
}

}  // namespace cast_tracking_test
}  // namespace
}  // namespace vornhall::play::test
