// The watched cooldowns bar: shown while the dead player watches a fighter with a kit in the
// snapshot, its sixteen slots following that kit (bar spells, extra spells, utilities), the
// cast's gold border, tooltips, sweeps, countdowns and charges, and the cooldown rule with
// the global cooldown shown or hidden by the spell and the fighter's cast.

#include "client/play/watched_bar/watched_bar.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {
namespace {
namespace watched_bar_test {

using namespace watched;
using ecs::Entity;

/// Spells of every kind the bar tells apart, in a pack of the match fixture.
struct WatchedSpells {
    // Each spell exists to steer one branch of the bar's rules. The lambda finishes its copy of
    // the fixture's entry before adding it, and the cast kind, charges and pet flags are then set
    // in the pack under the returned id.
    explicit WatchedSpells(MatchFixture& match) {
        const auto add = [&](const char* name, content::Ticks cooldown, bool gcd) {
            content::SpellEntry entry = match.spell(name);
            entry.cooldown = cooldown;
            entry.triggers_gcd = gcd;
            return match.add_spell(entry);
        };
        bolt = add("bolt", 0, true);
        // With a cast time, casting this spell hides the global cooldown on every slot; `drain`
        // below is its counterpart, a channel that leaves it showing.
        match.pack.spells[bolt].cast =
            content::SpellCast{content::SpellCast::Kind::CastTime, 60, 0};
        drain = add("drain", 0, true);
        match.pack.spells[drain].cast =
            content::SpellCast{content::SpellCast::Kind::Channel, 90, 3};
        nova = add("nova", 300, true);
        // Three charges mean two spare ones, so the next charge is back 600 ticks before the tick
        // the kit lists for all of them.
        match.pack.spells[nova].charges = 3;
        trinket = add("trinket", 3600, false);
        bite = add("bite", 0, true);
        match.pack.spells[bite].by_pet = true;
        eye = add("eye", 0, true);
        // Both pet spells trigger the global cooldown, so `owner_sight` alone makes `eye` show it
        // and `bite` not.
        match.pack.spells[eye].by_pet = true;
        match.pack.spells[eye].owner_sight = true;
    }
    content::SpellId bolt = 0, drain = 0, nova = 0, trinket = 0, bite = 0, eye = 0;
};

// Calls the rule directly, without an app or widgets, so the clock is a plain argument and the
// results can be compared as exact seconds.
TEST(WatchedSlotCooldown, TheLongerOfOwnAndGlobalCooldownWithTheGlobalOneByCastKind) {
    MatchFixture match;
    const WatchedSpells s(match);
    protocol::UnitState& ally = match.add_unit(units::ally, {2.0f, 0.0f}, 0, classes::mage);
    protocol::WatchedUnit kit;
    kit.unit = units::ally;
    // NOTE: at tick 1000 the global cooldown (45 ticks long by the rules) has 30 ticks left.
    kit.fourth = 1030;
    // At 30 ticks a second the trinket has 1090 - 1000 = 90 ticks, 3 s, to go. Nova's next charge
    // is due at 1750 - 2 × 300 = 1150, which is 5 s away out of a 10 s cooldown.
    kit.cooldowns = {{s.trinket, 1090}, {s.nova, 1750}};
    const double gcd_total = 45.0 / content::ticks_per_second;
    struct Case {
        const char* what;
        content::SpellId spell;
        std::optional<content::SpellId> casting;
        SlotCooldown wanted;
    };
    // A wanted total of one tick marks a slot with nothing running: the rule never answers a zero
    // length for such a spell, since the sweep divides by it.
    const Case cases[] = {
        {"a spell off cooldown sweeps for the global cooldown",
         s.bolt,
         std::nullopt,
         {1.0, gcd_total}},
        {"a spell off the global cooldown shows its own", s.trinket, std::nullopt, {3.0, 120.0}},
        {"the next of three charges is back in 5 s", s.nova, std::nullopt, {5.0, 10.0}},
        {"the pet's spell never shows the global cooldown",
         s.bite,
         std::nullopt,
         {0.0, 1.0 / content::ticks_per_second}},
        {"unless it uses its owner's sight", s.eye, std::nullopt, {1.0, gcd_total}},
        {"a cast with a cast time hides the global cooldown",
         s.drain,
         s.bolt,
         {0.0, 1.0 / content::ticks_per_second}},
        {"a channel does not", s.bolt, s.drain, {1.0, gcd_total}},
        {"a spell outside the pack has none",
         999,
         std::nullopt,
         {0.0, 1.0 / content::ticks_per_second}},
    };
    for (const Case& c : cases) {
        // The unit is shared by all cases, so its cast is set or cleared each time. Ticks 990 to
        // 1050 put tick 1000 inside the cast.
        ally.cast = c.casting ? std::optional(protocol::Cast{*c.casting, std::nullopt, 990, 1050})
                              : std::nullopt;
        const SlotCooldown got =
            watched_slot_cooldown(match.pack, kit, classes::mage, &ally, c.spell, 1000.0);
        EXPECT_DOUBLE_EQ(got.remaining, c.wanted.remaining) << c.what;
        EXPECT_DOUBLE_EQ(got.total, c.wanted.total) << c.what;
    }
}

// `ready` is the tick at which all charges are back, so the charges still missing are the gap to
// it in cooldowns, rounded up.
TEST(WatchedCharges, ChargesStillToComeBackAreMissing) {
    struct Case {
        std::uint8_t most;
        content::Ticks cooldown;
        std::optional<std::uint32_t> ready;
        double now;
        std::uint32_t left;
    };
    // With 1450 the gap is 450 ticks, one and a half cooldowns, so two charges are missing and one
    // is left. A gap of exactly 300 misses one. 9000 would miss 27, held at none left. A zero
    // cooldown is full whatever the tick, and a negative clock counts as tick 0.
    const Case cases[] = {
        {3, 300, std::nullopt, 1000.0, 3}, {3, 300, 1450, 1000.0, 1},
        {3, 300, 1300, 1000.0, 2},         {3, 300, 1000, 1000.0, 3},
        {3, 300, 9000, 1000.0, 0},         {3, 0, 1450, 1000.0, 3},
        {2, 300, 1300, -5.0, 0},           {3, 300, 1450, 1000.9, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charges_left(c.most, c.cooldown, c.ready, c.now), c.left)
            << int{c.most} << " " << c.cooldown << " " << c.ready.value_or(0) << " " << c.now;
    }
}

/// The hero dead, watching the ally mage (unit 3) whose kit the snapshot carries.
class WatchedBar : public ::testing::Test {
protected:
    WatchedBar()
        : m(classes::mage, [](ecs::App& app) {
              // The plugin creates only `UnknownContent` itself, so the watching state these tests
              // change has to be put into the app here.
              app.init_resource<Spectating>();
              app.add_plugins(WatchedBarPlugin{});
          }),
          s(m.match) {}

    // Runs before the app starts, so a test can still change the kit, the cast or who is watched
    // and have its first frame read that.
    void SetUp() override {
        protocol::UnitState& ally =
            m.match.add_unit(units::ally, {2.0f, 0.0f}, 0, classes::mage);
        // The trinket is both a utility and a bar spell, so it fills slots 2 and 12 and shows that
        // one spell may stand in two places.
        ally.utilities = {{s.trinket, std::nullopt}};
        protocol::WatchedUnit kit;
        kit.unit = units::ally;
        kit.bar = {s.bolt, s.nova, s.trinket};
        // Two extra spells fill slots 8 and 9 and leave the other two extra cells without one.
        kit.extra = {s.bite, s.eye};
        m.match.newest.watched = {kit};
        m.world().resource<Spectating>().died_at = 1.0f;
        m.world().resource<Spectating>().watched = units::ally;
    }
    protocol::WatchedUnit& kit() { return m.match.newest.watched.front(); }
    // Finds a widget by its marker type and slot number, the same link the update uses. Answers
    // the null entity when no marker has that number, as before the bar is built.
    template <class Marker>
    Entity slot(std::uint64_t n) {
        for (auto [entity, marker] : m.world().query<Entity, const Marker&>()) {
            if (marker.slot == n) {
                return entity;
            }
        }
        return Entity::null();
    }
    // Takes the first row entity without a check, so call it only after the bar has been spawned.
    Entity root() { return m.all_with<WatchedRow>().front(); }
    Tip tip_of(std::uint64_t n) { return m.get<Tip>(slot<Slot>(n)); }
    ui::Color border_of(std::uint64_t n) { return m.get<ui::BorderColor>(slot<Slot>(n)).top; }
    std::string text_of(Entity entity) { return m.get<ui::Text>(entity).value; }
    // The same server clock the bar reads, in ticks with a fraction; the synced flag that comes
    // with it is dropped.
    double now() { return session::server_tick_now(*m.net().session, m.match.now).second; }

    // Declared before `s`, because members are built in this order and the spells are added to
    // this match's pack.
    FramesMatch m;
    WatchedSpells s;
};

// Takes away one thing at a time that the bar needs: somebody watched, a kit for that unit, then
// the snapshot itself. Going back to the ally in between shows that hiding is not final.
TEST_F(WatchedBar, ShowsOnlyWhileTheWatchedFighterHasAKit) {
    m.world().resource<Spectating>().watched.reset();
    m.start();
    m.frame();
    ASSERT_EQ(m.all_with<WatchedRow>().size(), 1u);
    EXPECT_TRUE(m.is_hidden(root())) << "watching nobody";

    m.world().resource<Spectating>().watched = units::enemy;
    m.frame();
    EXPECT_TRUE(m.is_hidden(root())) << "no kit for that unit";

    m.world().resource<Spectating>().watched = units::ally;
    m.frame();
    EXPECT_FALSE(m.is_hidden(root()));
    EXPECT_EQ(tip_of(0), Tip{tip::Spell{s.bolt}});

    // The update returns right after hiding the row, so the slots keep what they last showed.
    m.world().resource<Spectating>().watched.reset();
    m.frame();
    EXPECT_TRUE(m.is_hidden(root()));
    EXPECT_EQ(tip_of(0), Tip{tip::Spell{s.bolt}}) << "the last contents stay";

    m.world().resource<Spectating>().watched = units::ally;
    m.match.with_snapshot = false;
    m.frame();
    EXPECT_TRUE(m.is_hidden(root())) << "no snapshot";
}

TEST_F(WatchedBar, SlotsFollowTheKitWithTheCastInGold) {
    // Goes to slot 3, the first one after the three bar spells.
    kit().bar.push_back(999);
    // Nova stands in slot 1 only, so exactly one border turns gold. Empty slots must stay idle
    // too, although they have no spell to compare with the cast.
    m.match.unit(units::ally).cast = protocol::Cast{s.nova, std::nullopt, 990, 1050};
    m.start();
    m.frame();
    const struct {
        std::uint64_t slot;
        Tip tip;
    } tips[] = {
        {0, Tip{tip::Spell{s.bolt}}},     {1, Tip{tip::Spell{s.nova}}},
        {2, Tip{tip::Spell{s.trinket}}},  {3, Tip{}},
        {4, Tip{}},                       {8, Tip{tip::Spell{s.bite}}},
        {9, Tip{tip::Spell{s.eye}}},      {10, Tip{}},
        {12, Tip{tip::Spell{s.trinket}}}, {13, Tip{}},
    };
    for (const auto& t : tips) {
        EXPECT_EQ(tip_of(t.slot), t.tip) << "slot " << t.slot;
        EXPECT_EQ(border_of(t.slot), t.slot == 1 ? look::cast_border : look::idle_border)
            << "slot " << t.slot;
    }
    // Slot 3 has an entry in the kit but no spell in the frame, so it must look just like slot 4,
    // which has no entry at all.
    EXPECT_TRUE(m.get<ui::BackgroundGradient>(slot<SlotSweep>(3)).gradients.empty())
        << "a spell outside the pack shows an empty slot";
    EXPECT_TRUE(m.world().resource<UnknownContent>().spells.has_told(999));
    // The kit's other spells are all in the pack, so 999 is the only one told.
    EXPECT_EQ(m.world().resource<UnknownContent>().spells.size(), 1u);

    // Looks up an extra cell by its number among the extras, not by its slot: extra 0 is slot 8. A
    // number without a cell reads as Flex.
    const auto display_of = [&](std::uint64_t extra) {
        for (auto [cell, node] : m.world().query<const BesideCell&, const ui::Node&>()) {
            if (cell.extra == extra) {
                return node.display;
            }
        }
        return ui::Display::Flex;
    };
    EXPECT_EQ(display_of(0), ui::Display::Flex);
    EXPECT_EQ(display_of(1), ui::Display::Flex);
    EXPECT_EQ(display_of(2), ui::Display::None) << "only two extra spells";
    EXPECT_EQ(display_of(3), ui::Display::None);
    EXPECT_EQ(m.get<ui::Node>(slot<Slot>(15)).display, ui::Display::Flex)
        << "utility cells always take room";
}

TEST_F(WatchedBar, SweepsCountdownsAndChargesFollowTheCooldowns) {
    m.start();
    m.frame();
    // NOTE: ticks from now: the trinket 1.45 s, then 1.55 s; nova's charges all back 1.5
    // cooldowns on, so one of its three is left.
    const std::uint32_t at = static_cast<std::uint32_t>(now());
    // The fraction of the current tick. Ready ticks are whole numbers, so `ticks_on` adds this
    // part before rounding to land within half a tick of the wanted time.
    const double part = now() - at;
    const auto ticks_on = [&](double seconds) {
        return static_cast<std::uint32_t>(at +
                                          std::lround(part + seconds * content::ticks_per_second));
    };
    kit().cooldowns = {{s.trinket, ticks_on(1.45)}, {s.nova, ticks_on(15.0)}};
    // A frame of zero seconds leaves the clock where it was, so the ticks set above still lie as
    // far off as planned when the bar reads them.
    m.frame(0.0);
    EXPECT_EQ(text_of(slot<SlotTimer>(2)), "") << "under 1.5 s: no countdown";
    // The gap is about 450 ticks against a cooldown of 300, so two of three charges are missing.
    EXPECT_EQ(text_of(slot<SlotCharges>(1)), "1");
    EXPECT_EQ(text_of(slot<SlotTimer>(1)), "") << "a charge is left: no countdown";
    // The next charge was due 600 ticks before the listed one, which is already past, so nothing
    // is left to sweep.
    EXPECT_TRUE(m.get<ui::BackgroundGradient>(slot<SlotSweep>(1)).gradients.empty());
    EXPECT_EQ(text_of(slot<SlotCharges>(2)), "") << "a spell without charges";
    // The wanted share is the seconds left over the trinket's full 120 s, near 0.012.
    EXPECT_TRUE(is_cooldown_sweep(
        m.get<ui::BackgroundGradient>(slot<SlotSweep>(2)).gradients,
        static_cast<float>((ticks_on(1.45) - now()) / content::ticks_per_second / 120.0),
        sweep_look::dark_tint));

    // 1.55 s is 46.5 ticks, rounded to a whole tick that still leaves more than 1.5 s, so the
    // countdown appears.
    kit().cooldowns[0].ready_at = ticks_on(1.55);
    m.frame(0.0);
    EXPECT_EQ(text_of(slot<SlotTimer>(2)), "1.6");

    // Until here the app has no settings, which counts as numbers on. Turning them off clears the
    // countdown but must leave the charge number.
    m.world().insert_resource(Settings{});
    m.world().resource<Settings>().interface.cooldown_numbers = false;
    m.frame(0.0);
    EXPECT_EQ(text_of(slot<SlotTimer>(2)), "") << "countdown numbers are off";
    EXPECT_EQ(text_of(slot<SlotCharges>(1)), "1");
}

// Guards the compare-before-write rule of every widget loop: one unconditional write in the update
// would show up here by its type.
TEST_F(WatchedBar, ASteadyFrameWritesNothing) {
    kit().fourth = 1030;
    kit().cooldowns = {{s.trinket, 1500}, {s.nova, 1600}};
    // A channel keeps the global cooldown showing, and `drain` stands in no slot, so the cast
    // turns no border gold.
    m.match.unit(units::ally).cast = protocol::Cast{s.drain, std::nullopt, 990, 1080};
    m.start();
    // Lets the first writes, such as tips, icons and sweeps, settle before the idle frames are
    // counted.
    for (int i = 0; i < 20; ++i) {
        m.frame();
    }
    const ecs::FrameWrites idle = ecs::count_idle_writes(m.app, 2);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace watched_bar_test
}  // namespace
}  // namespace vornhall::play::test
