// The built-in rules text and class files: each reads, holds the numbers the pack relies on
// (the rules' values, each class's inventory), and passes the content pack's checks.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/builtin/tests/builtin_checks.hpp"
#include "content/records/class_file.hpp"
#include "content/records/rules.hpp"

namespace vornhall::content {
namespace {

// Holds the rules to exact values: `EXPECT_EQ` on floats allows no tolerance, so changing a number
// in the rules text means changing it here too. The `ASSERT` comes first because everything after
// it dereferences the result.
TEST(BuiltinRules, ReadsWithTheMatchValues) {
    const auto rules = read_rules_file(builtin_rules_text());
    ASSERT_TRUE(rules.has_value()) << ron::to_string(rules.error());

    std::vector<std::string> utilities;
    for (const SpellDef& spell : rules->utilities) {
        utilities.push_back(spell.id);
    }
    // Compares order as well as content, since the order of the text decides the ids: the pack
    // builder's test expects the first entry, "medallion", as spell id 0.
    EXPECT_EQ(utilities, (std::vector<std::string>{"medallion", "bandage", "infuse", "hustle",
                                                   "healing_tonic"}));
    std::vector<std::string> auras;
    for (const AuraDef& aura : rules->utility_auras) {
        auras.push_back(aura.id);
    }
    // These seven take aura ids 0 to 6 in the pack, and the warrior's first aura follows at 7. A
    // new utility aura shifts the class auras and needs the pack test's numbers changed as well.
    EXPECT_EQ(auras, (std::vector<std::string>{"recently_bandaged", "hustle", "well_fed_common",
                                               "well_fed_uncommon", "well_fed_rare",
                                               "well_fed_epic", "well_fed_legendary"}));
    // The Well Fed templates carry nothing of their own: each fish's copy gets its stats.
    for (const AuraDef& aura : rules->utility_auras) {
        // Passes over "recently_bandaged" and "hustle", leaving the five fish templates.
        if (!aura.id.starts_with("well_fed_")) {
            continue;
        }
        SCOPED_TRACE(aura.id);
        EXPECT_EQ(aura.name, "Well Fed");
        EXPECT_EQ(aura.duration, 1800.0f);
        EXPECT_FALSE(aura.harmful);
        EXPECT_TRUE(aura.modifiers.empty());
        EXPECT_EQ(aura.description, "Ate a fish.");
    }

    EXPECT_EQ(rules->preparation, 40.0f);
    EXPECT_EQ(rules->all_ready, 5.0f);
    EXPECT_EQ(rules->global_cooldown, 1.5f);
    EXPECT_EQ(rules->global_cooldown_floor, 1.0f);
    EXPECT_EQ(rules->recast_grace, 1.0f);
    EXPECT_EQ(rules->dr_reset, 20.0f);
    EXPECT_EQ(rules->combat_timeout, 6.0f);
    EXPECT_EQ(rules->dampening_start, 120.0f);
    EXPECT_EQ(rules->dampening_initial, 0.05f);
    EXPECT_EQ(rules->dampening_step, 0.01f);
    EXPECT_EQ(rules->dampening_every, 10.0f);
    EXPECT_EQ(rules->time_limit, 1200.0f);
    EXPECT_EQ(rules->crit_multiplier, 1.5f);
    EXPECT_EQ(rules->dodge_refund, 0.8f);
    EXPECT_EQ(rules->cast_pushback, 0.5f);
    EXPECT_EQ(rules->channel_pushback, 0.25f);
    EXPECT_EQ(rules->pushback_hits, 2);
}

// Picks out the once-a-match utility by a cooldown equal to the rules' own `time_limit`, 1200 at
// present, and not by its id. Changing the limit alone would bring the count to 0 and fail the
// test; the cooldown has to change with it. The same loop asks that no utility has a cost.
TEST(BuiltinRules, OneUtilityLastsTheWholeMatch) {
    const auto rules = read_rules_file(builtin_rules_text());
    ASSERT_TRUE(rules.has_value());
    int once = 0;
    for (const SpellDef& spell : rules->utilities) {
        EXPECT_EQ(spell.cost, 0.0f) << spell.id;
        once += spell.cooldown == rules->time_limit ? 1 : 0;
    }
    EXPECT_EQ(once, 1);
}

/// One row of the class inventory.
struct Inventory {
    std::string_view file;
    std::string_view id;
    std::string_view name;
    // Filled by position from the rows below, so the order matters and two swapped counts would
    // still compile. The warrior's "11, 0, 31" reads as 11 spells, no innate ones and 31 auras,
    // followed by zeros for the other five.
    std::size_t spells, innate, auras, pets, summons, totems, traps, areas;
    // Id and display name of each spec, in the order of the class file.
    std::vector<std::pair<std::string_view, std::string_view>> specs;
    // Stands for two things in the file: the comparison expects an `opener` and a
    // `global_cooldown` of the class's own either both present or both absent. The rogue is the
    // one row with true.
    bool opener;
    // The defaults let a row end after `opener`. The druid's row adds a 2 for its pools, while the
    // death knight has to write the 0 to reach `runes`.
    std::size_t pools = 0;
    bool runes = false;
};

// Built once, on the first call, and shared by the tests. A row's index is the class's place in
// the pack, so a new class gets its row at the end, like its file.
const std::vector<Inventory>& inventory() {
    static const std::vector<Inventory> rows = {
        {"warrior.ron", "warrior", "Warrior", 11, 0, 31, 0, 0, 0, 0, 0,
         {{"arms", "Champion"}, {"fury", "Berserker"}}, false},
        {"mage.ron", "mage", "Mage", 9, 0, 47, 0, 1, 0, 0, 1,
         {{"fire", "Fire"}, {"frost", "Frost"}, {"arcane", "Arcane"}}, false},
        {"priest.ron", "priest", "Priest", 12, 0, 32, 0, 0, 0, 0, 0,
         {{"discipline", "Discipline"}, {"shadow", "Shadow"}}, false},
        {"rogue.ron", "rogue", "Rogue", 13, 1, 53, 0, 0, 0, 0, 1,
         {{"assassination", "Assassination"}, {"subtlety", "Subtlety"}, {"combat", "Combat"}},
         true},
        {"hunter.ron", "hunter", "Hunter", 12, 3, 57, 5, 0, 0, 4, 1,
         {{"marksmanship", "Marksmanship"}, {"beast_mastery", "Beast Mastery"},
          {"survival", "Survival"}},
         false},
        {"paladin.ron", "paladin", "Paladin", 11, 0, 29, 0, 0, 0, 0, 0,
         {{"holy", "Holy"}, {"retribution", "Retribution"}}, false},
        {"warlock.ron", "warlock", "Warlock", 10, 3, 43, 5, 0, 0, 0, 2,
         {{"affliction", "Affliction"}, {"demonology", "Demonology"},
          {"destruction", "Destruction"}},
         false},
        {"druid.ron", "druid", "Druid", 10, 1, 61, 0, 0, 0, 0, 1,
         {{"restoration", "Restoration"}, {"feral", "Feral"}, {"balance", "Balance"}}, false, 2},
        {"shaman.ron", "shaman", "Shaman", 11, 0, 60, 0, 1, 9, 0, 3,
         {{"restoration", "Restoration"}, {"enhancement", "Enhancement"},
          {"elemental", "Elemental"}},
         false},
        {"death_knight.ron", "death_knight", "Death Knight", 9, 2, 49, 1, 3, 0, 0, 4,
         {{"unholy", "Unholy"}, {"frost", "Frost"}, {"blood", "Blood"}}, false, 0, true},
    };
    return rows;
}

TEST(BuiltinClasses, ComeInPackOrder) {
    const auto files = builtin_class_files();
    ASSERT_FALSE(files.empty());
    // The table may have more rows than there are files, and the extra ones are passed over; more
    // files than rows stops the test before the loop indexes beyond the table.
    ASSERT_LE(files.size(), inventory().size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].path, inventory()[i].file);
    }
}

TEST(BuiltinClasses, MatchTheInventory) {
    const auto files = builtin_class_files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Inventory& row = inventory()[i];
        SCOPED_TRACE(row.file);
        const auto file = read_class_file(files[i].bytes);
        // Ends the whole test at the first file that does not read, so the classes after it are
        // not compared in that run.
        ASSERT_TRUE(file.has_value()) << ron::to_string(file.error());
        EXPECT_EQ(file->id, row.id);
        EXPECT_EQ(file->name, row.name);
        EXPECT_EQ(file->spells.size(), row.spells);
        EXPECT_EQ(file->innate.size(), row.innate);
        EXPECT_EQ(file->auras.size(), row.auras);
        EXPECT_EQ(file->pets.size(), row.pets);
        EXPECT_EQ(file->summons.size(), row.summons);
        EXPECT_EQ(file->totems.size(), row.totems);
        EXPECT_EQ(file->traps.size(), row.traps);
        EXPECT_EQ(file->areas.size(), row.areas);
        EXPECT_EQ(file->pools.size(), row.pools);
        EXPECT_EQ(file->runes.has_value(), row.runes);
        EXPECT_EQ(file->opener.has_value(), row.opener);
        EXPECT_EQ(file->global_cooldown.has_value(), row.opener);
        // Has to stop on a difference, because the loop indexes the file's specs by the row's
        // count.
        ASSERT_EQ(file->specs.size(), row.specs.size());
        for (std::size_t s = 0; s < row.specs.size(); ++s) {
            const SpecDef& spec = file->specs[s];
            EXPECT_EQ(spec.id, row.specs[s].first);
            EXPECT_EQ(spec.name, row.specs[s].second);
            // Five rows of three talents make 15 for a spec, so 30 for a class with two specs such
            // as the warrior.
            ASSERT_EQ(spec.talents.size(), 5u) << spec.id;
            for (const TalentRow& talents : spec.talents) {
                EXPECT_EQ(talents.size(), 3u) << spec.id;
                for (const TalentDef& talent : talents) {
                    EXPECT_FALSE(talent.description.empty()) << spec.id << " " << talent.id;
                }
            }
        }
        // A lower bound on the size of the raw text in bytes, checked apart from the counts: a
        // shorter file fails even when its inventory matches.
        EXPECT_GE(files[i].bytes.size(), 20'000u);
    }
}

// In both checks a value means a failure. Dereferencing it in the message is sound because
// GoogleTest evaluates the streamed part only when the check fails, which is when the optional
// holds a text.
TEST(BuiltinClasses, PassThePackChecks) {
    builtin_test::ReadTexts texts;
    const auto read = builtin_test::read_texts(texts);
    ASSERT_FALSE(read.has_value()) << *read;
    const auto checked = builtin_test::run_pack_checks(texts);
    EXPECT_FALSE(checked.has_value()) << *checked;
}

}  // namespace
}  // namespace vornhall::content
