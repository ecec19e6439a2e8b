// How the meter counts the player's and the pets' hits and heals, and when it empties itself.

#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/meter/tests/meter_fixture.hpp"

namespace vornhall::play::meter {
namespace {

namespace ev = protocol::event;
using combat_text::test::heal;
using combat_text::test::hit;

constexpr std::uint16_t local_hero = 1;
constexpr std::uint16_t mate = 2;
constexpr std::uint16_t wolf = 4;
constexpr std::uint16_t their_wolf = 5;

// Feeds single events to `count_event` as the local hero with one pet. The teammate and the other
// wolf are absent from `pets`, which is all that sets them apart from units that count.
struct Counting : ::testing::Test {
    // Returns what `count_event` returns, true when the event was counted. With the default tick,
    // repeated calls share one tick, so neither the idle rule nor a backward tick can clear the
    // meter between them.
    bool count(const protocol::SimEvent& event, std::uint64_t tick = 10) {
        return count_event(meter, event, tick, Counter{local_hero, pets}, *pack, unknown);
    }
    std::vector<OwnPet> pets{{wolf, "Wolf"}};
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    UnknownIds unknown;
    Meter meter;
};

TEST_F(Counting, HitsAndHealsOfThePlayerAndPetsCountUnderTheirLabels) {
    ev::Damage spell_hit = hit(local_hero, 9, 50);
    spell_hit.spell = content::SpellId{0};
    const std::string spell = pack->spells.at(0).name;
    ev::Damage pet_spell = spell_hit;
    pet_spell.source = wolf;
    ev::Damage ticking = hit(local_hero, 9, 30);
    ticking.aura = content::AuraId{0};
    ticking.crit = true;
    ev::Damage crit = spell_hit;
    crit.crit = true;
    // Both amounts count for damage: 100 + 40 gives the 140 expected under "Attack" below. For the
    // heal further down only the 300 counts and the 120 is left out.
    EXPECT_TRUE(count(hit(local_hero, 9, 100, 40)));
    EXPECT_TRUE(count(spell_hit));
    EXPECT_TRUE(count(crit));
    EXPECT_TRUE(count(pet_spell));
    EXPECT_TRUE(count(ticking));
    EXPECT_TRUE(count(heal(local_hero, local_hero, 300, 120)));
    EXPECT_FALSE(count(hit(mate, 9, 500))) << "a teammate's hit";
    EXPECT_FALSE(count(hit(their_wolf, 9, 500))) << "someone else's pet";
    EXPECT_FALSE(count(ev::Died{9, std::nullopt}));

    EXPECT_EQ(meter.damage.at("Attack").total, 140u);
    // The plain and the critical spell hit share one entry: 50 + 50 = 100, two hits, one critical.
    // The wolf's 50 from the same spell goes under its own "Wolf: " label.
    EXPECT_EQ(meter.damage.at(spell), (MeterEntry{{content::SpellId{0}, std::nullopt}, 100, 2, 1}));
    EXPECT_EQ(meter.damage.at("Wolf: " + spell).total, 50u);
    const MeterEntry& aura = meter.damage.at(pack->auras.at(0).name);
    EXPECT_EQ(aura.total, 30u);
    // The aura event was marked critical, yet it adds its 30 to the total and leaves both counters
    // at zero.
    EXPECT_EQ(aura.hits, 0u) << "aura events are not hits";
    EXPECT_EQ(aura.crits, 0u);
    EXPECT_EQ(meter.healing.at("Attack").total, 300u) << "overheal is not counted";
    // The four labels are "Attack", the spell, the wolf's spell and the aura. Healing has its own
    // map, so its "Attack" entry does not mix with the damage one.
    EXPECT_EQ(meter.damage.size(), 4u);
    EXPECT_EQ(meter.first_tick, 10u);
}

TEST_F(Counting, AnEmptyEventChangesNothing) {
    count(hit(local_hero, 9, 5), 10);
    const Meter before = meter;
    // Tick 2 lies before the first hit's tick 10 and would clear the meter if the event had an
    // amount, so the zero amount has to be checked before the tick.
    EXPECT_FALSE(count(hit(local_hero, 9, 0), 2));
    EXPECT_FALSE(count(heal(local_hero, local_hero, 0, 80), 2));
    EXPECT_EQ(meter, before) << "not even the backward tick clears it";
}

TEST_F(Counting, TotalsSaturateAndIdsOutsideThePackCountUnderTheirIds) {
    // Two 32-bit maxima add up to 8,589,934,590, which fits only if the sum is made in 64 bits.
    ev::Damage huge = hit(local_hero, 9, std::numeric_limits<std::uint32_t>::max(),
                          std::numeric_limits<std::uint32_t>::max());
    count(huge);
    EXPECT_EQ(meter.damage.at("Attack").total, 2ull * std::numeric_limits<std::uint32_t>::max());
    // Ten more than this would wrap a 64-bit total around to 6; the total has to stop at the
    // maximum instead.
    meter.damage.at("Attack").total = std::numeric_limits<std::uint64_t>::max() - 3;
    count(hit(local_hero, 9, 10));
    EXPECT_EQ(meter.damage.at("Attack").total, std::numeric_limits<std::uint64_t>::max());

    ev::Damage unknown_spell = hit(local_hero, 9, 10);
    unknown_spell.spell = content::SpellId{60000};
    // Both events land under the same made-up label, 10 + 10 = 20, and the id is recorded as told.
    count(unknown_spell);
    count(unknown_spell);
    EXPECT_EQ(meter.damage.at("Spell 60000").total, 20u);
    EXPECT_TRUE(unknown.spells.has_told(60000));
}

TEST_F(Counting, TheIdleRuleAndBackwardTicksClear) {
    struct Case {
        const char* what;
        bool idle_rule;
        std::uint64_t next_tick;
        bool clears;
    };
    // The hit before is at tick 1000, so 1300 is a gap of exactly 300 and still allowed, while
    // 1301 clears. A tick that runs backwards clears with or without the idle rule.
    const Case cases[] = {
        {"town, 300 ticks later", true, 1300, false},
        {"town, 301 ticks later", true, 1301, true},
        {"match, a long pause", false, 100'000, false},
        {"match, backwards", false, 999, true},
        {"town, backwards", true, 999, true},
    };
    for (const Case& c : cases) {
        meter = Meter{};
        meter.idle_reset = c.idle_rule;
        count(hit(local_hero, 9, 5), 1000);
        count(hit(local_hero, 9, 7), c.next_tick);
        // Kept entries add up to 5 + 7 = 12. A clear happens before the new hit is counted, so 7
        // remains and the first tick moves to that hit.
        EXPECT_EQ(meter.damage.at("Attack").total, c.clears ? 7u : 12u) << c.what;
        EXPECT_EQ(meter.cleared, c.clears) << c.what;
        EXPECT_EQ(meter.first_tick, c.clears ? c.next_tick : 1000u) << c.what;
        EXPECT_EQ(meter.last_tick, c.next_tick) << c.what;
    }
}

TEST(MeterPlugin, CountsOnlyWithALocalUnitFollowsTheTownAndEmptiesOnLeaving) {
    test::MeterApp t;
    t.go(AppState::Town);
    t.seat(std::nullopt);
    // Sent while no unit is seated: the event must be used up and dropped, not held back and
    // counted once a unit appears.
    t.send({hit(local_hero, 9, 5)});
    t.frame();
    EXPECT_TRUE(t.res<Meter>().damage.empty()) << "no unit of the player's own";
    EXPECT_FALSE(t.res<Meter>().idle_reset);

    t.seat(local_hero);
    t.frame();
    EXPECT_TRUE(t.res<Meter>().damage.empty()) << "the earlier events were dropped";
    EXPECT_TRUE(t.res<Meter>().idle_reset);
    // Set here so that the last check can show that emptying the meter leaves the chosen view
    // alone.
    t.world().insert_resource(Shown::Healing);
    t.send({hit(local_hero, 9, 5)});
    t.frame();
    EXPECT_EQ(t.res<Meter>().damage.at("Attack").total, 5u);

    t.go(AppState::Match);
    t.seat(local_hero);
    t.frame();
    EXPECT_EQ(t.res<Meter>().damage.size(), 0u);
    EXPECT_FALSE(t.res<Meter>().idle_reset);
    EXPECT_EQ(t.res<Shown>(), Shown::Healing);
}

}  // namespace
}  // namespace vornhall::play::meter
