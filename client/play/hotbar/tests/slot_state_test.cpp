// The slot state system through the bar's plugin: charges and cooldown sweeps, the global
// cooldown (the snapshot's and the local estimate), school lockouts, highlights and the
// casting border, and what a slot keeps when its spell goes.

#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/control/control.hpp"
#include "client/play/hotbar/tests/hotbar_fixture.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::play {
namespace {

using test::HotbarMatch;
using test::MatchFixture;
namespace bar_look = detail::bar_look;

/// The alpha of a sweep's tint (its last stop), or none for an empty sweep.
std::optional<float> sweep_alpha(const ui::BackgroundGradient& sweep) {
    // No gradient means nothing is swept; front() may not be called on an empty list.
    if (sweep.gradients.empty()) {
        return std::nullopt;
    }
    return sweep.gradients.front().stops.back().color.a;
}

// Each test changes the match's data, calls settle and reads slot states or drawn components. The
// server tick is held at 1000, so a time written as 1000 plus n is n ticks away, and 30 ticks make
// a second.
class SlotStateTest : public ::testing::Test {
protected:
    /// Starts the match with `spells` on the bar and holds the server tick at 1000.
    void start(std::vector<content::SpellId> spells) {
        m.bar(std::move(spells));
        m.start();
        settle();
    }
    /// Two frames without time passing at tick 1000 (the bar's systems may see each other's
    /// writes one frame late).
    void settle() {
        m.at_tick(1000.0);
        m.frame(0.0);
        m.frame(0.0);
    }
    // Refers to the live component, which later frames may change; a test that compares before and
    // after has to take a copy.
    [[nodiscard]] const ui::BackgroundGradient& sweep(SlotNumber key) {
        return m.get<ui::BackgroundGradient>(m.of<SlotSweep>(key));
    }
    [[nodiscard]] ui::Color border(SlotNumber key) {
        return m.get<ui::BorderColor>(m.slot(key)).top;
    }
    /// Whether the border is `base` mixed with white by the pulse (at most 35 %).
    [[nodiscard]] bool pulses_from(SlotNumber key, ui::Color base) {
        // The pulse's phase isn't known, so a range is accepted. A channel of 0.2 may lie between
        // 0.2 and 0.2 + 0.8 * 0.35 = 0.48, with a little room for rounding. The alpha takes no
        // part in the pulse and must match exactly.
        const ui::Color shown = border(key);
        for (int c = 0; c < 3; ++c) {
            const float most = base[c] + (1.0f - base[c]) * 0.35f;
            if (shown[c] < base[c] - 1e-6f || shown[c] > most + 1e-6f) {
                return false;
            }
        }
        return shown.a == base.a;
    }

    HotbarMatch m;
};

TEST_F(SlotStateTest, ChargesCountDownAndTheSweepWaitsForTheLastCharge) {
    content::SpellEntry blink = m.match.spell("blink");
    blink.charges = 3;
    blink.cooldown = 300;
    const content::SpellId id = m.match.add_spell(blink);
    start({id});
    EXPECT_EQ(m.text<SlotCharges>(0), "3") << "not on cooldown";

    // 450 ticks left at 300 per charge mean that two charges are still to come, so one of the
    // three is ready.
    m.match.own().cooldowns = {{id, 1450}};
    settle();
    EXPECT_EQ(m.text<SlotCharges>(0), "1");
    EXPECT_EQ(m.state(0).remaining, 0.0) << "a charge is left";
    EXPECT_EQ(sweep_alpha(sweep(0)), std::nullopt);

    // All three charges are missing. Two of them account for 600 of the 900 ticks left, so the
    // next arrives in 300, which are ten seconds, a full cooldown.
    m.match.own().cooldowns = {{id, 1900}};
    settle();
    EXPECT_EQ(m.text<SlotCharges>(0), "0");
    EXPECT_DOUBLE_EQ(m.state(0).remaining, 10.0);
    EXPECT_DOUBLE_EQ(m.state(0).duration, 10.0);
    EXPECT_EQ(sweep_alpha(sweep(0)), 0.7f) << "a long cooldown's dark sweep";
}

TEST_F(SlotStateTest, TheGlobalCooldownShowsFromThePressUntilACastIsUnderWay) {
    content::SpellEntry bolt = m.match.spell("bolt");
    bolt.triggers_gcd = true;
    content::SpellEntry bite = m.match.spell("bite");
    bite.triggers_gcd = true;
    // Both spells trigger the global cooldown, so being the pet's is what keeps the second slot
    // clear.
    bite.by_pet = true;
    const content::SpellId bolt_id = m.match.add_spell(bolt);
    const content::SpellId bite_id = m.match.add_spell(bite);
    start({bolt_id, bite_id});
    EXPECT_EQ(m.state(0).remaining, 0.0);

    // Sets the time of a press as the client knows it, with nothing yet in the snapshot.
    m.res<CastFeedback>().global_cooldown_at = m.match.now;
    settle();
    EXPECT_NEAR(m.state(0).remaining, 1.5, 1e-9) << "the local estimate: 45 ticks";
    EXPECT_NEAR(m.state(0).duration, 1.5, 1e-9);
    EXPECT_EQ(sweep_alpha(sweep(0)), 0.42f) << "a short cooldown's light sweep";
    EXPECT_EQ(m.state(1).remaining, 0.0) << "a pet ability without owner sight";

    // The cast begins at the same moment as the global cooldown, which would still have 1.5
    // seconds to run, so it is the cast that hides it.
    m.res<CastFeedback>().casting = CastFeedback::Casting{m.match.now, bolt_id, 2.0};
    settle();
    EXPECT_EQ(m.state(0).remaining, 0.0) << "no global cooldown while casting";

    // Clears the local estimate and the cast together, so that what shows next comes from the
    // snapshot alone: 30 ticks, or one second.
    m.res<CastFeedback>() = CastFeedback{};
    m.match.own().gcd_end = 1030;
    settle();
    EXPECT_NEAR(m.state(0).remaining, 1.0, 1e-9) << "the snapshot's global cooldown";
}

TEST_F(SlotStateTest, ALockoutCountsFromTheAlertsStartWhenItHasOne) {
    content::SpellEntry bolt = m.match.spell("bolt");
    bolt.school = content::School::Frost;
    const content::SpellId id = m.match.add_spell(bolt);
    start({id});
    const auto frost = static_cast<std::size_t>(content::School::Frost);
    // Lockouts are kept by school and hold the tick at which they end: 120 ticks away, or four
    // seconds. With no start known, the time left also serves as the full length.
    m.match.own().lockouts[frost] = 1120;
    settle();
    EXPECT_NEAR(m.state(0).remaining, 4.0, 1e-9);
    EXPECT_NEAR(m.state(0).duration, 4.0, 1e-9) << "without the alert's record";

    Lockouts lockouts;
    // A start at 940 makes the whole lockout 180 ticks, or six seconds. The time left stays at
    // four, so the sweep begins part of the way through.
    lockouts.schools[frost] = SchoolLockout{940, 1120, std::nullopt};
    m.world().insert_resource(lockouts);
    settle();
    EXPECT_NEAR(m.state(0).remaining, 4.0, 1e-9);
    EXPECT_NEAR(m.state(0).duration, 6.0, 1e-9);
}

TEST_F(SlotStateTest, ASpellUsableWhileSilencedShowsNoLockout) {
    content::SpellEntry bolt = m.match.spell("bolt");
    bolt.school = content::School::Frost;
    // A copy keeps the school the same, so any difference between the slots comes from the silence
    // exception.
    content::SpellEntry swiftness = bolt;
    swiftness.usable_while = {content::Control::Silence};
    start({m.match.add_spell(bolt), m.match.add_spell(swiftness)});
    m.match.own().lockouts[static_cast<std::size_t>(content::School::Frost)] = 1120;
    settle();
    EXPECT_NEAR(m.state(0).remaining, 4.0, 1e-9) << "locked out of Frost";
    EXPECT_EQ(m.state(1).remaining, 0.0) << "the same school, usable while silenced";
    EXPECT_EQ(sweep_alpha(sweep(1)), std::nullopt);
}

TEST_F(SlotStateTest, HighlightAndCastingColourTheBorder) {
    const content::SpellId bolt = m.match.add_spell(m.match.spell("bolt"));
    // The aura's modifier names the spell it quickens, and that link is what highlights the slot.
    const content::AuraId quick = m.match.add_aura({content::checked_modifier::Quicken{bolt}});
    start({bolt});
    EXPECT_EQ(border(0), bar_look::plain_border);
    m.match.put_aura(MatchFixture::local, quick, MatchFixture::local);
    settle();
    EXPECT_TRUE(m.state(0).highlight);
    EXPECT_TRUE(pulses_from(0, bar_look::highlight_border));

    // Stands for a cast just sent, with no cast in the snapshot yet.
    m.res<CastFeedback>().last_sent = CastFeedback::Queued{bolt, m.match.now};
    settle();
    EXPECT_TRUE(m.state(0).casting) << "at once, before the snapshot shows the cast";
    // The aura is still on the hero, so this also shows that the casting colour goes before the
    // highlight.
    EXPECT_TRUE(pulses_from(0, bar_look::casting_border));
    // The server tick is set back to 1000 by settle, so what runs out here is the local time since
    // the cast was sent.
    m.match.advance(1.0);
    settle();
    EXPECT_FALSE(m.state(0).casting) << "a second later without a cast in the snapshot";
}

TEST_F(SlotStateTest, AStealthThatEndsOnRecastHighlightsOnceItsGraceHasPassed) {
    const content::AuraId hidden = m.match.add_aura({content::checked_modifier::Stealth{}});
    content::SpellEntry stealth = m.match.spell("stealth");
    stealth.ends_on_recast = true;
    // The spell's own effect applies the aura to its caster, which is how the bar can tell that
    // this aura is the stealth a recast would end.
    stealth.effects = {test::effect(content::checked_effect::ApplyAura{hidden},
                                    content::EffectTargetKind::Caster)};
    m.match.pack.rules.recast_grace = 30;
    const content::SpellId id = m.match.add_spell(stealth);
    start({id});
    m.match.put_aura(MatchFixture::local, hidden, MatchFixture::local);
    // The aura just added is the last in the list. Its start is moved back to 29 ticks before tick
    // 1000, one short of the grace of 30.
    m.match.unit(MatchFixture::local).auras.back().start = 971;
    settle();
    EXPECT_FALSE(m.state(0).highlight) << "29 ticks after the cast";
    // Exactly 30 ticks have passed, and the limit itself already counts as over.
    m.match.unit(MatchFixture::local).auras.back().start = 970;
    settle();
    EXPECT_TRUE(m.state(0).highlight) << "30 ticks after the cast";
}

TEST_F(SlotStateTest, ASlotThatLosesItsSpellKeepsItsIconAndSweepButNotItsTooltip) {
    content::SpellEntry bolt = m.match.spell("bolt");
    bolt.cooldown = 300;
    const content::SpellId id = m.match.add_spell(bolt);
    m.world().resource<content::visuals::Visuals>().spells[id].icon = "icons/bolt.blp";
    m.icons->ready("icons/bolt.blp", 7);
    start({id});
    // Halfway through the cooldown, so there is a sweep on the slot to be kept.
    m.match.own().cooldowns = {{id, 1150}};
    settle();
    const ecs::Entity icon = m.of<SlotIcon>(0);
    EXPECT_EQ(m.get<ui::ImageNode>(icon).image, (render::Handle<render::Image>{7, 0}));
    EXPECT_EQ(m.get<Tip>(m.slot(0)), (Tip{tip::OwnSpell{id}}));
    // Copied before the spell goes; a reference would be compared with itself below.
    const ui::BackgroundGradient swept = sweep(0);
    ASSERT_TRUE(sweep_alpha(swept).has_value());

    m.bar({});
    settle();
    EXPECT_EQ(m.get<ui::ImageNode>(icon).image, (render::Handle<render::Image>{7, 0}));
    EXPECT_EQ(sweep(0), swept);
    EXPECT_TRUE(m.get<Tip>(m.slot(0)).is_empty());
    // An empty slot's state has nothing remaining and a duration of 1, not 0, although the old
    // sweep is still drawn.
    EXPECT_EQ(m.state(0), (SlotState{0.0, 1.0, false, false}));
}

}  // namespace
}  // namespace vornhall::play
