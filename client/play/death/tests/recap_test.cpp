/*
 * Checks the recap of what hit the local unit, first as text and then as a running plugin. The
 * `RecapLines` tests call the formatting functions directly, while the `Recap` tests queue events
 * and snapshots through `RecapWorld`, run a frame and read the stored lines. Order matters in the
 * latter: `start` comes first, and what `hear` queues shows up only after the next `frame`. Ticks
 * matter too, since a death and a snapshot are compared by them.
 */
#include "client/play/death/recap.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/online/net_plugin.hpp"
#include "client/play/input/tests/support/input_world.hpp"
#include "client/tests/support/tick_events.hpp"

namespace vornhall::play {
namespace {

namespace ev = protocol::event;
using test::units::me;

/// The hero (unit 1, "Ana") against "Bo" (unit 2) and a unit 9 the roster lacks, with a
/// Frostbolt, a Chill that hurts, a stun and a plain buff in the pack.
class RecapWorld {
public:
    RecapWorld() {
        w.m.roster.units[0].name = "Ana";
        w.m.add_unit(2, {5.0f, 0.0f}, 1, test::classes::mage);
        w.m.roster.units.back().name = "Bo";
        frostbolt = w.m.add_spell(w.m.spell("Frostbolt"));
        chill = w.m.add_aura({}, "Chill");
        stun = w.m.add_aura({}, "Hammer of Justice");
        // Only this aura is given a category here, which is what makes gaining it a line; the buff
        // stays as `add_aura` made it and yields none.
        w.m.pack.auras[stun].dr = content::DrCategory::Stun;
        buff = w.m.add_aura({}, "Blessing");
    }
    void start() {
        w.more_plugins = [](ecs::App& app) { app.add_plugins(RecapPlugin{}); };
        w.start();
    }
    /// The tick events of `tick`, read in the next frame.
    void hear(std::vector<protocol::SimEvent> events, std::uint64_t tick) {
        w.world().write_message(client::test::tick_event(tick, std::move(events)));
    }
    /// The latest snapshot at `tick` with the hero's health `health`.
    void snapshot(std::uint64_t tick, std::uint16_t health) {
        // Tick and health are both set because they decide together whether a frozen recap is
        // released: the snapshot must be newer than the death and show the unit alive.
        w.m.newest.tick = tick;
        w.m.unit(me).health = health;
        w.resync();
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        for (const RecapLine& line : w.res<Recap>().lines) {
            out.push_back(line.text);
        }
        return out;
    }
    static ev::Damage hit(std::uint16_t source, std::uint32_t amount,
                          std::optional<content::SpellId> spell = std::nullopt) {
        ev::Damage made;
        made.source = source;
        made.target = me;
        made.spell = spell;
        made.amount = amount;
        return made;
    }

    test::InputWorld w;
    content::SpellId frostbolt = 0;
    content::AuraId chill = 0;
    content::AuraId stun = 0;
    content::AuraId buff = 0;
};

TEST(RecapLines, AmountsAreGroupedByThousands) {
    EXPECT_EQ(grouped_amount(0), "0");
    EXPECT_EQ(grouped_amount(999), "999");
    EXPECT_EQ(grouped_amount(1000), "1,000");
    EXPECT_EQ(grouped_amount(12000), "12,000");
    EXPECT_EQ(grouped_amount(123456), "123,456");
    EXPECT_EQ(grouped_amount(1234567), "1,234,567");
    EXPECT_EQ(grouped_amount(4294967295u), "4,294,967,295");
}

TEST(RecapLines, BlowsAndControlsOfTheLocalUnitMakeLines) {
    RecapWorld r;
    // The app is not started here: `recap_line` gets the session and the pack as arguments, so no
    // frame and no stored `Recap` takes part.
    r.w.m.sync();
    const content::Pack& pack = r.w.m.pack;
    const session::GameSession* session = &r.w.m.session;
    ev::Damage by_chill = RecapWorld::hit(2, 300);
    by_chill.aura = r.chill;
    ev::Damage crit = RecapWorld::hit(2, 12000, r.frostbolt);
    crit.crit = true;
    ev::Damage elsewhere = RecapWorld::hit(2, 500, r.frostbolt);
    elsewhere.target = 2;
    ev::Damage unknown_spell = RecapWorld::hit(2, 40, content::SpellId{999});
    ev::Damage unknown_aura = RecapWorld::hit(2, 40);
    unknown_aura.aura = content::AuraId{998};
    struct Case {
        const char* what;
        protocol::SimEvent event;
        std::optional<RecapLine> line;
    };
    // A blow is named after its spell or aura, falls back to the bare id when the pack lacks it,
    // and reads "Melee" when it has neither. Damage of 0, other targets, heals and auras without a
    // crowd control category give no line.
    const Case cases[] = {
        {"a spell", RecapWorld::hit(2, 1500, r.frostbolt),
         RecapLine{"Frostbolt · Bo  -1,500", RecapKind::Blow}},
        {"an aura", by_chill, RecapLine{"Chill · Bo  -300", RecapKind::Blow}},
        {"a plain blow from a stranger", RecapWorld::hit(9, 75),
         RecapLine{"Melee · Unit 9  -75", RecapKind::Blow}},
        {"a critical blow", crit, RecapLine{"Frostbolt · Bo  -12,000 (crit)", RecapKind::Blow}},
        {"a spell the pack lacks", unknown_spell,
         RecapLine{"Spell 999 · Bo  -40", RecapKind::Blow}},
        {"an aura the pack lacks", unknown_aura, RecapLine{"Aura 998 · Bo  -40", RecapKind::Blow}},
        {"nothing dealt", RecapWorld::hit(2, 0, r.frostbolt), std::nullopt},
        {"someone else hit", elsewhere, std::nullopt},
        {"a heal", ev::Heal{2, me, r.frostbolt, std::nullopt, 400, 0, false}, std::nullopt},
        {"a stun", ev::Gain{me, r.stun, 2, 0},
         RecapLine{"Hammer of Justice · Bo (Stun)", RecapKind::CrowdControl}},
        {"a buff", ev::Gain{me, r.buff, 2, 0}, std::nullopt},
        {"someone else stunned", ev::Gain{2, r.stun, me, 0}, std::nullopt},
        {"an aura id outside the pack", ev::Gain{me, content::AuraId{997}, 2, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recap_line(c.event, me, session, &pack), c.line);
    }
    // With neither session nor pack the names cannot be looked up, so even a known spell and unit
    // show as numbers.
    EXPECT_EQ(
        recap_line(RecapWorld::hit(2, 10, r.frostbolt), me, nullptr, nullptr),
        (RecapLine{"Spell " + std::to_string(r.frostbolt) + " · Unit 2  -10", RecapKind::Blow}));
    // The words are not always the enumerator's own: `Charge` reads "Rush stun" and `Seduction`
    // reads "Charm".
    EXPECT_EQ(category_word(content::DrCategory::RandomRoot), "Random root");
    EXPECT_EQ(category_word(content::DrCategory::Charge), "Rush stun");
    EXPECT_EQ(category_word(content::DrCategory::Seduction), "Charm");
}

TEST(Recap, TenBlowsInOneTickKeepTheLastEight) {
    RecapWorld r;
    r.start();
    std::vector<protocol::SimEvent> blows;
    for (std::uint32_t n = 1; n <= 10; ++n) {
        // The amount doubles as the blow's number, so the kept lines tell which ones were dropped:
        // 1 and 2 are gone, 3 to 10 remain in order.
        blows.emplace_back(RecapWorld::hit(2, n));
    }
    r.hear(std::move(blows), 1001);
    r.w.frame();
    const std::vector<std::string> kept = r.lines();
    ASSERT_EQ(kept.size(), 8u);
    EXPECT_EQ(kept.front(), "Melee · Bo  -3");
    EXPECT_EQ(kept.back(), "Melee · Bo  -10");
}

TEST(Recap, TheDeathFreezesTheLinesUntilANewerSnapshotShowsTheUnitAlive) {
    RecapWorld r;
    r.start();
    r.hear({RecapWorld::hit(2, 800, r.frostbolt)}, 1001);
    r.w.frame();
    // The killing blow, the death and what follows in the same tick; the snapshot still
    // shows the hero alive, from before the death.
    r.hear({RecapWorld::hit(2, 200), ev::Died{me, 2}, RecapWorld::hit(2, 50)}, 1002);
    r.w.frame();
    // The blow of 50 follows the death within the same tick and is left out, although the tick's
    // events arrive together.
    const std::vector<std::string> at_death{"Frostbolt · Bo  -800", "Melee · Bo  -200"};
    EXPECT_EQ(r.lines(), at_death);
    EXPECT_TRUE(r.w.res<Recap>().frozen);

    r.snapshot(1002, 0);
    r.hear({RecapWorld::hit(2, 60), ev::Gain{me, r.stun, 2, 0}, ev::Died{me, 2}}, 1003);
    r.w.frame();
    EXPECT_EQ(r.lines(), at_death) << "nothing while frozen";
    // Tick 1003 is newer than the death at 1002, but a health of 0 does not release the recap.
    r.snapshot(1003, 0);
    r.w.frame();
    EXPECT_EQ(r.lines(), at_death);

    r.snapshot(1004, 500);
    r.w.frame();
    EXPECT_TRUE(r.lines().empty());
    EXPECT_FALSE(r.w.res<Recap>().frozen);
    r.hear({RecapWorld::hit(2, 70)}, 1005);
    r.w.frame();
    EXPECT_EQ(r.lines(), std::vector<std::string>{"Melee · Bo  -70"}) << "collecting again";
}

TEST(Recap, ADeathAndAnOlderAliveSnapshotInOneRunKeepTheLines) {
    RecapWorld r;
    r.start();
    // The alive snapshot and the later death are both waiting when the frame runs, so the outcome
    // has to come from comparing ticks 1010 and 1012, not from which of them is handled first.
    r.snapshot(1010, 1000);
    r.hear({RecapWorld::hit(2, 900, r.frostbolt), ev::Died{me, 2}}, 1012);
    r.w.frame();
    EXPECT_EQ(r.lines(), std::vector<std::string>{"Frostbolt · Bo  -900"});
    EXPECT_TRUE(r.w.res<Recap>().frozen);
    r.w.frame();
    EXPECT_EQ(r.lines().size(), 1u) << "the snapshot of tick 1010 is older than the death";
}

TEST(Recap, WithoutASessionTheEventsAreStillReadAndLeavingTheWorldEmptiesIt) {
    RecapWorld r;
    r.start();
    std::optional<session::GameSession> kept = std::move(r.w.net().session);
    // A moved-from optional still holds a value, so it has to be reset before the client counts as
    // having no session.
    r.w.net().session.reset();
    r.hear({RecapWorld::hit(2, 100)}, 1001);
    r.w.frame();
    // With the session back, a blow left unread would turn up in the next frame.
    r.w.net().session = std::move(kept);
    r.w.frame();
    EXPECT_TRUE(r.lines().empty()) << "a stale event is never read later";

    r.hear({RecapWorld::hit(2, 100), ev::Died{me, std::nullopt}}, 1002);
    r.w.frame();
    ASSERT_EQ(r.lines().size(), 1u);
    // The death above froze the recap, so equality with a default `Recap` covers the flag as well
    // as the lines.
    r.w.go(AppState::Lobby);
    EXPECT_EQ(r.w.res<Recap>(), Recap{});
}

}  // namespace
}  // namespace vornhall::play
