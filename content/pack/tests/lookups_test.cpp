/*
 * Checks the lookups that read a pack: from names to ids, from ids to entries, and from ids and
 * modifiers to the names of fish and spells. The resolving lookups qualify a local name with the
 * class and explain a miss in an error text, while the plain ones answer a miss with an empty
 * optional, a null pointer or 255. Each test has a pack of its own and adds to it where it needs
 * more, so none depends on another's changes.
 */
#include "content/pack/lookups.hpp"

#include <string>

#include <gtest/gtest.h>

#include "content/pack/tests/pack_fixture.hpp"

namespace vornhall::content {
namespace {
namespace lookups_test {

using namespace test_pack;

// Shows an id as decimal digits and a failure as its message, so both fit one table. T has to be a
// type that std::to_string takes.
template <typename T>
std::string outcome(const Checked<T>& result) {
    return result ? std::to_string(*result) : result.error();
}

TEST(ResolvingLookups, NamesAreQualifiedByTheirRules) {
    const Pack pack = make_fixture_pack();
    // fireball isn't in this list, so resolve_context_spell refuses it with the same text as slam;
    // the message doesn't tell the two cases apart.
    const SpellId class_spells[] = {fixture::charge, fixture::mend};
    const CheckContext context{"warrior", class_spells};
    // The class serves as a prefix: hustle is known as zizor.hustle, but asked for by warrior it
    // becomes warrior.hustle and isn't found. The lookups for local auras and for spells add the
    // prefix even to a dotted name, so warrior.mend turns into warrior.warrior.mend.
    const struct {
        const char* what;
        std::string answer;
        const char* expected;
    } cases[] = {
        // A name holding a '.' is already global for `resolve_aura_name` only.
        {"aura, global", outcome(resolve_aura_name(pack, "warrior", "zizor.hustle")), "2"},
        {"aura, local", outcome(resolve_aura_name(pack, "warrior", "rend")), "0"},
        {"aura, absent", outcome(resolve_aura_name(pack, "warrior", "hustle")),
         "unknown aura warrior.hustle"},
        {"aura, other class", outcome(resolve_aura_name(pack, "mage", "rend")),
         "unknown aura mage.rend"},
        {"local aura, global name",
         outcome(resolve_local_aura_name(pack, "warrior", "zizor.hustle")),
         "unknown aura warrior.zizor.hustle"},
        {"local aura", outcome(resolve_local_aura_name(pack, "warrior", "shield")), "1"},
        {"spell", outcome(resolve_spell_name(pack, "warrior", "mend")), "1"},
        {"spell, global name", outcome(resolve_spell_name(pack, "warrior", "warrior.mend")),
         "unknown spell warrior.warrior.mend"},
        {"trap", outcome(resolve_trap_name(pack, "warrior", "snare")), "0"},
        {"trap, absent", outcome(resolve_trap_name(pack, "warrior", "net")),
         "unknown trap warrior.net"},
        {"area", outcome(resolve_area_name(pack, "warrior", "gate")), "1"},
        {"area, absent", outcome(resolve_area_name(pack, "warrior", "pool")),
         "unknown area warrior.pool"},
        {"context spell", outcome(resolve_context_spell(pack, context, "charge")), "0"},
        {"context spell, outside the context",
         outcome(resolve_context_spell(pack, context, "fireball")),
         "warrior.fireball isn't a spell of the class or spec"},
        {"context spell, absent", outcome(resolve_context_spell(pack, context, "slam")),
         "warrior.slam isn't a spell of the class or spec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer, c.expected) << c.what;
    }
}

TEST(PlainLookups, UtilitiesAndFish) {
    Pack pack = make_fixture_pack();
    // Names and ids are enough for this lookup; no spell entries are stored for them.
    pack.spell_ids.emplace("zizor.hustle", 3);
    pack.spell_ids.emplace("zizor.sprint", 4);
    pack.spell_ids.emplace("zizor.flare", 5);
    pack.utilities = {3, 4, 5};
    // The answer is the position in utilities and not the spell id: zizor.flare has id 5 and
    // stands at position 2.
    EXPECT_EQ(find_utility_index(pack, "zizor.flare"), std::uint8_t{2});
    // A known spell that isn't a utility gets the same empty answer as the unknown name below.
    EXPECT_FALSE(find_utility_index(pack, "warrior.charge"));
    EXPECT_FALSE(find_utility_index(pack, "zizor.nothing"));

    pack.well_fed.emplace(fixture::hustle, fishing::WellFedEntry{fishing::Rarity::Epic, "Sunfish"});
    EXPECT_EQ(well_fed_fish_name(pack, fixture::hustle), "Sunfish");
    EXPECT_EQ(well_fed_fish_rarity(pack, fixture::hustle), 3);
    EXPECT_FALSE(well_fed_fish_name(pack, fixture::rend));
    // 255 stands for no fish, where the name lookup gives an empty optional. Callers must test for
    // it before using the number as a rarity; Epic is 3.
    EXPECT_EQ(well_fed_fish_rarity(pack, fixture::rend), 255);
}

TEST(PlainLookups, TrapsAndLeftOutKits) {
    Pack pack = make_fixture_pack();
    EXPECT_EQ(find_trap_by_name(pack, "warrior.snare"), fixture::snare);
    EXPECT_FALSE(find_trap_by_name(pack, "warrior.Snare"));
    // Only the first dot counts, so the answer is hunter and not hunter.wolf. A name without a dot
    // is its own kit, and a leading dot gives an empty one.
    EXPECT_EQ(kit_of("hunter.wolf.bite"), "hunter");
    EXPECT_EQ(kit_of("druid"), "druid");
    EXPECT_EQ(kit_of(".wolf"), "");

    EXPECT_FALSE(is_left_out(pack, "druid.wrath"));
    pack.left_out_kits = {"druid", "zizor"};
    EXPECT_TRUE(is_left_out(pack, "druid.wrath"));
    EXPECT_TRUE(is_left_out(pack, "druid"));
    EXPECT_TRUE(is_left_out(pack, "zizor.well_fed_rare"));
    // The kit is the whole part before the first '.', compared byte for byte.
    EXPECT_FALSE(is_left_out(pack, "druids.wrath"));
    EXPECT_FALSE(is_left_out(pack, "Druid.wrath"));
    EXPECT_FALSE(is_left_out(pack, "warrior.druid"));
}

TEST(PlainLookups, AnEmptyPackAnswersNothing) {
    const Pack pack;
    EXPECT_FALSE(find_class_by_name(pack, "warrior"));
    EXPECT_FALSE(find_spell_id(pack, "warrior.charge"));
    EXPECT_FALSE(find_aura_by_name(pack, "zizor.hustle"));
    EXPECT_FALSE(find_pet_by_name(pack, "hunter.cat"));
    EXPECT_FALSE(find_utility_index(pack, "zizor.hustle"));
    EXPECT_EQ(well_fed_fish_rarity(pack, 0), 255);
    // The class isn't in the pack either, but the error is still about the qualified aura name.
    EXPECT_EQ(resolve_aura_name(pack, "warrior", "rend").error(), "unknown aura warrior.rend");
}

// An id that has no entry, up to the largest 16-bit or 8-bit value, must give a null pointer and
// not a read past the stored entries.
TEST(IdLookups, IdsFromOutsideThePackAnswerNothing) {
    const Pack pack = make_fixture_pack();
    EXPECT_EQ(find_spell(pack, fixture::mend)->id, "warrior.mend");
    EXPECT_EQ(find_spell(pack, 3), nullptr);
    EXPECT_EQ(find_spell(pack, 65535), nullptr);
    EXPECT_EQ(find_aura(pack, fixture::hustle)->id, "zizor.hustle");
    // The name is registered, but its entry is not stored yet.
    EXPECT_EQ(find_aura(pack, fixture::bear_form), nullptr);
    EXPECT_EQ(find_area(pack, fixture::gate)->id, "warrior.gate");
    EXPECT_EQ(find_area(pack, 2), nullptr);
    // 0 is the id that warrior.snare resolves to, yet there is no entry behind it: a registered
    // name doesn't promise an entry.
    EXPECT_EQ(find_trap(pack, 0), nullptr);
    EXPECT_EQ(find_pet(pack, 255), nullptr);
    EXPECT_EQ(find_class(pack, 0), nullptr);
}

TEST(OtherLookups, TalentNamesAndModifierSpellGroups) {
    // The talent answers to its own id and to the names in its last field, in full; the bare last
    // part of the id is no match.
    const Talent talent{"warrior.arms.rampage", "Rampage", "", {"warrior.arms.frenzy"}};
    EXPECT_TRUE(spell_matches_name(talent, "warrior.arms.rampage"));
    EXPECT_TRUE(spell_matches_name(talent, "warrior.arms.frenzy"));
    EXPECT_FALSE(spell_matches_name(talent, "rampage"));

    const Pack pack = make_fixture_pack();
    namespace cm = checked_modifier;
    const Modifier modifiers[] = {
        cm::Hurry{fixture::charge, 0.5f},
        cm::Empower{fixture::mend, 2.0f},
        cm::Hurry{fixture::fireball, 0.5f},
        cm::Hurry{fixture::mend, 0.25f},
        cm::Empower{fixture::fireball, 2.0f},
        cm::SureCrit{fixture::mend},
        cm::Slow{0.5f},
    };
    using Names = std::vector<std::string>;
    // Only the factor of the query counts here: charge and fireball match at 0.5, mend at 0.25
    // doesn't. The names come in the order of the modifiers.
    EXPECT_EQ(modifier_spell_names(pack, modifiers, cm::Hurry{0, 0.5f}),
              (Names{"Charge", "Fireball"}));
    // Empower groups by whether its spell heals as well as by its factor.
    EXPECT_EQ(modifier_spell_names(pack, modifiers, cm::Empower{fixture::mend, 2.0f}),
              (Names{"Mend"}));
    // charge doesn't heal, so its query finds the entry of fireball and not that of mend. charge
    // itself isn't listed, because names come from the modifiers and not from the query.
    EXPECT_EQ(modifier_spell_names(pack, modifiers, cm::Empower{fixture::charge, 2.0f}),
              (Names{"Fireball"}));
    EXPECT_EQ(modifier_spell_names(pack, modifiers, cm::SureCrit{0}), (Names{"Mend"}));
    // Slow refers to no spell, so even a matching entry gives no name.
    EXPECT_TRUE(modifier_spell_names(pack, modifiers, cm::Slow{0.5f}).empty());
}

}  // namespace lookups_test
}  // namespace
}  // namespace vornhall::content
