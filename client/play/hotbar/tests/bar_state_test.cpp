// The slot spell rule: which spell each slot key shows from the town bar, the player's order
// over the seated bar list, the kit's class abilities, utilities and opener, and the stealth
// swap of bar spells.

#include "client/play/shared/bar_state.hpp"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/shared/frame_view.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "content/pack/modifier.hpp"

namespace vornhall::play {
namespace {

using test::MatchFixture;
using Spell = std::optional<content::SpellId>;

/// A hero with eight bar spells (ids 0 to 7), two class abilities, one utility, no opener.
class SlotRule : public ::testing::Test {
protected:
    // Twelve spells are made: the first eight are seated as the bar, the next two are class
    // abilities, then the utility. The twelfth is left over for tests that need an opener or a
    // swap target.
    SlotRule() {
        for (int i = 0; i < 12; ++i) {
            spells.push_back(m.add_spell(m.spell("s" + std::to_string(i))));
        }
        std::get<protocol::HeroSeat>(m.session.match.world->seat).loadout =
            std::vector<content::SpellId>(spells.begin(), spells.begin() + 8);
        m.innate = {spells[8], spells[9]};
        m.utilities = {spells[10]};
    }

    // Without an override the kit is built anew on each call, so a change to the fixture, such as
    // a new opener, shows in the next lookup.
    [[nodiscard]] Spell spell_of(SlotNumber key) {
        const content::ResolvedBuild hero = kit ? *kit : m.kit();
        return slot_spell(
            SlotSources{m.pack, hero, &m.sync(), order, town, m.now, &unknown}, key);
    }

    MatchFixture m;
    std::vector<content::SpellId> spells;
    HotbarOrder order;
    TownBar town;
    UnknownContent unknown;
    // When set, used in place of the fixture's kit.
    std::optional<content::ResolvedBuild> kit;
};

TEST_F(SlotRule, EachSlotKeyByTheTable) {
    // The first two entries are swapped, so key 0 shows bar entry 1 and key 1 entry 0.
    order.order = {1, 0, 2, 3, 4, 5, 6, 7};
    // Key 10 is empty because there are just two class abilities for the keys from 8 on; 11 holds
    // the sole utility.
    const std::vector<std::pair<SlotNumber, Spell>> table{
        {0, spells[1]}, {1, spells[0]}, {2, spells[2]}, {7, spells[7]},
        {8, spells[8]}, {9, spells[9]}, {10, std::nullopt},
        {11, spells[10]}, {12, std::nullopt}, {13, std::nullopt}, {14, std::nullopt},
    };
    for (const auto& [key, wanted] : table) {
        EXPECT_EQ(spell_of(key), wanted) << "slot key " << key;
    }
    m.opener = spells[11];
    EXPECT_EQ(spell_of(13), spells[11]);
}

TEST_F(SlotRule, TheTownBarFillsTheBarSlotsWhateverTheOrder) {
    order.order = {7, 6, 5, 4, 3, 2, 1, 0};
    // Listed backwards, so key 0 must show spell 4; had the player's order been applied, it would
    // not.
    town.spells = std::vector<content::SpellId>{spells[4], spells[3], spells[2], spells[1],
                                                spells[0]};
    for (SlotNumber key = 0; key < 5; ++key) {
        EXPECT_EQ(spell_of(key), spells[4 - key]) << "slot " << key;
    }
    // Past the five town spells the slots stay empty and do not fall back to the seated bar.
    for (SlotNumber key = 5; key < 8; ++key) {
        EXPECT_EQ(spell_of(key), std::nullopt) << "slot " << key;
    }
    EXPECT_EQ(spell_of(8), spells[8]) << "the innate box keeps the kit's";
}

TEST_F(SlotRule, EntriesPastTheirListsShowNothing) {
    std::get<protocol::HeroSeat>(m.session.match.world->seat).loadout =
        std::vector<content::SpellId>(spells.begin(), spells.begin() + 6);
    // Key 6 points at entry 7, which a list of six does not have; key 5 points at the last valid
    // one.
    order.order = {0, 1, 2, 3, 4, 5, 7, 6};
    EXPECT_EQ(spell_of(5), spells[5]);
    EXPECT_EQ(spell_of(6), std::nullopt) << "entry 7 is past a bar of six";
    order.order = {0, 1};
    EXPECT_EQ(spell_of(2), std::nullopt) << "a slot past the order";
    // The bar list lives in the world's seat, the class abilities in the kit, so key 8 still shows
    // its spell.
    m.session.match.world.reset();
    EXPECT_EQ(spell_of(0), std::nullopt) << "no bar list known yet";
    EXPECT_EQ(spell_of(8), spells[8]);
}

TEST_F(SlotRule, ASpellOutsideThePackShowsNothingAndIsWarnedOnce) {
    // The unknown id sits in two slots, yet it must be recorded once.
    std::get<protocol::HeroSeat>(m.session.match.world->seat).loadout = {spells[0], 900, 900};
    EXPECT_EQ(spell_of(0), spells[0]);
    EXPECT_EQ(spell_of(1), std::nullopt);
    EXPECT_EQ(spell_of(2), std::nullopt);
    EXPECT_TRUE(unknown.spells.has_told(900));
    EXPECT_EQ(unknown.spells.size(), 1u);
}

TEST_F(SlotRule, WhileStealthedOnlyTheFirstSwapOfABarSpellCounts) {
    const content::AuraId hidden = m.add_aura({content::checked_modifier::Stealth{}});
    kit = m.kit();
    // Spell 0 has two swaps and the first, to spell 10, must win. The third pair names a class
    // ability and must have no effect.
    kit->in_stealth = {{spells[0], spells[10]}, {spells[0], spells[11]}, {spells[8], spells[11]}};
    EXPECT_EQ(spell_of(0), spells[0]) << "not stealthed";
    m.put_aura(MatchFixture::local, hidden, MatchFixture::local);
    EXPECT_EQ(spell_of(0), spells[10]);
    EXPECT_EQ(spell_of(8), spells[8]) << "class abilities are never swapped";
    // Stealth is read from the snapshot's auras, so without one the hero counts as not stealthed.
    m.with_snapshot = false;
    EXPECT_EQ(spell_of(0), spells[0]) << "no snapshot: no swap";
}

}  // namespace
}  // namespace vornhall::play
