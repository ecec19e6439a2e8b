/*
 * Holds the class check, and the pool, auto-attack and rune checks beside it, to exact results and
 * error messages. The table tests try one definition per row, and some rows break several rules at
 * once to fix which failure is reported first. One test takes the whole fixture through the spell,
 * aura, pool and class checks, where the later steps rely on what the earlier ones put in the pack
 * and the lists. The `outcome` helpers turn a result into text, so a row needs only one expected
 * string.
 */
#include "content/pack/class_check.hpp"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/pack/aura_check.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/spell_check.hpp"
#include "content/pack/tests/class_fixture.hpp"

namespace vornhall::content {
namespace {
namespace class_check_test {

using namespace test_pack;

std::string outcome(const std::expected<ClassEntry, ContentError>& checked) {
    return checked ? std::string("ok") : fmt_content_error(checked.error());
}

// Leaving out the speed gives an attack with no projectile speed, which differs from a speed of 0:
// the first is accepted, the second refused.
AutoAttackDef attack(float damage, float interval, float range,
                     std::optional<float> projectile_speed = std::nullopt) {
    AutoAttackDef def;
    def.damage = damage;
    def.interval = interval;
    def.range = range;
    def.projectile_speed = projectile_speed;
    return def;
}

// For checks whose error is already plain text, without the "invalid warden:" that a formatted
// class error starts with.
template <typename T>
std::string outcome(const Checked<T>& checked) {
    return checked ? std::string("ok") : checked.error();
}

TEST(ClassCheck, OneEditPerCase) {
    const ClassFile warden = read_warden();
    // NaN compares false with both ends of a range, so a test for "below 0 or above 1" would let
    // it through. The dodge row makes sure that it is refused.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        std::function<void(ClassFile&)> edit;
        const char* expected;
    } cases[] = {
        {"as written", [](ClassFile&) {}, "ok"},
        {"a full stop in the id",
         [](ClassFile& c) {
             // Two rules are broken and only the id is reported, so the id is checked before the
             // health.
             c.id = "war.den";
             c.health = 0;
         },
         "invalid war.den: class ids must be non-empty and contain no '.'"},
        {"no id", [](ClassFile& c) { c.id.clear(); },
         "invalid : class ids must be non-empty and contain no '.'"},
        {"no health", [](ClassFile& c) { c.health = 0; },
         "invalid warden: health must be positive"},
        {"no size", [](ClassFile& c) { c.radius = 0.0f; },
         "invalid warden: radius: 0 must be positive"},
        {"no speed", [](ClassFile& c) { c.move_speed = -1.0f; },
         "invalid warden: move speed: -1 must be positive"},
        {"one spec", [](ClassFile& c) { c.specs.resize(1); },
         "invalid warden: 1 specs; a class has none yet or 2 to 3"},
        {"no spec", [](ClassFile& c) { c.specs.clear(); }, "ok"},
        {"three specs", [](ClassFile& c) { c.specs.push_back(c.specs[0]); }, "ok"},
        {"four specs",
         [](ClassFile& c) {
             // The fixture has two specs, so two more make four. A vector may append a copy of its
             // own element even when it has to grow.
             c.specs.push_back(c.specs[0]);
             c.specs.push_back(c.specs[0]);
         },
         "invalid warden: 4 specs; a class has none yet or 2 to 3"},
        {"eight spells", [](ClassFile& c) { c.spells.resize(8); }, "ok"},
        {"seven spells", [](ClassFile& c) { c.spells.resize(7); },
         "invalid warden: 7 spells; a loadout needs 8"},
        {"a pool of no size",
         [](ClassFile& c) {
             c.resource = resource::Mana{0.0f, 1.0f, {}};
         },
         "invalid warden: 0 must be positive"},
        {"a rage class with a mana spec",
         [](ClassFile& c) {
             c.resource = resource::Rage{100.0f, 1.0f, 0.1f, 0.1f};
             // Without the fixture's extra pools, none can repeat the new first resource and bring
             // in the error for two pools of a kind.
             c.pools.clear();
             c.specs[1].mana = 0.0f;  // the resource is looked at first
         },
         "invalid warden: warden.mender: its own mana, but the class's first resource is rage"},
        {"a runic power class with a mana spec",
         [](ClassFile& c) {
             // The mender spec keeps its mana from the fixture, which is what clashes here. This
             // message writes the resource in lower case, while the one for two pools says "Runic
             // Power".
             c.resource = resource::RunicPower{100.0f, 1.0f};
             c.pools.clear();
         },
         "invalid warden: warden.mender: its own mana, but the class's first resource is runic "
         "power"},
        {"a spec with no mana", [](ClassFile& c) { c.specs[1].mana = 0.0f; },
         "invalid warden: warden.mender mana: 0 must be positive"},
        {"a pool of the first resource",
         [](ClassFile& c) {
             // The class's first resource counts as a pool too, and the fixture's is mana, so one
             // more is already a repeat.
             c.pools.push_back(PoolDef{resource::Mana{100.0f, 1.0f, {}}, {}});
         },
         "invalid warden: two pools of Mana"},
        {"two energy pools",
         [](ClassFile& c) {
             c.pools.push_back(PoolDef{resource::Energy{100.0f, 1.0f}, {}});
         },
         "invalid warden: two pools of Energy"},
        {"two runic power pools",
         [](ClassFile& c) {
             c.pools.push_back(PoolDef{resource::RunicPower{100.0f, 1.0f}, {}});
             c.pools.push_back(PoolDef{resource::RunicPower{100.0f, 1.0f}, {}});
         },
         "invalid warden: two pools of Runic Power"},
        {"a swing of no time", [](ClassFile& c) { c.auto_attack->interval = 0.01f; },
         "invalid warden: auto-attack interval must be at least one tick"},
        {"a swing backwards in time", [](ClassFile& c) { c.auto_attack->interval = -1.0f; },
         "invalid warden: auto-attack interval: -1 must be non-negative"},
        {"a harmless swing", [](ClassFile& c) { c.auto_attack->damage = -3.0f; },
         "invalid warden: auto-attack damage: -3 must be positive"},
        {"a swing of no reach", [](ClassFile& c) { c.auto_attack->range = 0.0f; },
         "invalid warden: auto-attack range: 0 must be positive"},
        {"a still missile", [](ClassFile& c) { c.auto_attack->projectile_speed = 0.0f; },
         "invalid warden: auto-attack projectile speed: 0 must be positive"},
        {"crit of 0 and dodge of 1",
         [](ClassFile& c) {
             c.stats = {0.0f, 1.0f};
         },
         "ok"},
        {"crit above 1", [](ClassFile& c) { c.stats.crit = 1.01f; },
         "invalid warden: crit 1.01 must be in [0, 1]"},
        {"dodge NaN", [nan](ClassFile& c) { c.stats.dodge = nan; },
         "invalid warden: dodge NaN must be in [0, 1]"},
        {"a global cooldown under a tick", [](ClassFile& c) { c.global_cooldown = 0.01f; },
         "invalid warden: global cooldown: a global cooldown must be positive"},
        {"a global cooldown of one tick", [](ClassFile& c) { c.global_cooldown = 1.0f / 60.0f; },
         "ok"},
        {"a negative global cooldown", [](ClassFile& c) { c.global_cooldown = -1.0f; },
         "invalid warden: global cooldown: -1 must be non-negative"},
        {"runes that never come back",
         [](ClassFile& c) {
             // Both numbers are bad and the first is reported. The next case has a good first
             // number, so the grace is reached.
             c.runes = RuneRulesDef{0.0f, -1.0f};
         },
         "invalid warden: runes: runes must take some time to come back"},
        {"runes with a bad grace",
         [](ClassFile& c) {
             c.runes = RuneRulesDef{10.0f, -1.0f};
         },
         "invalid warden: runes: -1 must be non-negative"},
    };
    for (const auto& c : cases) {
        ClassFile file = warden;
        c.edit(file);
        // Each row edits its own copy, so no edit carries over to the next. Empty lists are enough
        // for these rules: the "as written" row passes with them, so an error in another row comes
        // from its edit.
        EXPECT_EQ(outcome(check_class(file, {})), c.expected) << c.what;
    }
}

TEST(ClassCheck, Pools) {
    const struct {
        ResourceDef pool;
        const char* expected;
        // The pool's numbers after its size, with unused places at 0. Mana with no third number
        // repeats its second, so 25 gives {25, 25, 0}, while an explicit 100 gives {25, 100, 0}.
        std::array<float, 3> rates;
    } cases[] = {
        {resource::Mana{5000.0f, 25.0f, {}}, "ok", {25.0f, 25.0f, 0.0f}},
        {resource::Mana{5000.0f, 25.0f, 100.0f}, "ok", {25.0f, 100.0f, 0.0f}},
        {resource::Mana{5000.0f, 25.0f, -1.0f}, "-1 must be non-negative", {}},
        {resource::Rage{100.0f, 3.0f, 0.06f, -0.03f}, "-0.03 must be non-negative", {}},
        {resource::Rage{100.0f, 3.0f, 0.06f, 0.03f}, "ok", {3.0f, 0.06f, 0.03f}},
        {resource::Energy{0.0f, 10.0f}, "0 must be positive", {}},
        {resource::Focus{100.0f, 5.0f}, "ok", {5.0f, 0.0f, 0.0f}},
        {resource::RunicPower{100.0f, -2.0f}, "-2 must be non-negative", {}},
    };
    for (const auto& c : cases) {
        const Checked<CheckedPool> pool = check_pool(c.pool);
        EXPECT_EQ(outcome(pool), c.expected);
        if (pool) {
            EXPECT_EQ(pool->rates, c.rates);
            // The kind is the position of the pool's type in the variant, so the variant and
            // `ResourceKind` must keep the same order.
            EXPECT_EQ(pool->kind, static_cast<ResourceKind>(c.pool.index()));
        }
    }
    const ClassFile warden = read_warden();
    const Pack pack = names_pack(warden);
    const Checked<PoolEntry> rage = check_pool_entry(pack, "warden", warden.pools[1]);
    ASSERT_TRUE(rage.has_value());
    EXPECT_EQ(rage->form, find_aura_by_name(pack, "warden.bear_form"));
    PoolDef unknown = warden.pools[1];
    // The form is written without its class, and the error shows the full name that was looked up.
    unknown.form = "cat_form";
    EXPECT_EQ(outcome(check_pool_entry(pack, "warden", unknown)), "unknown aura warden.cat_form");
}

/// The whole fixture class through the checks in the builder's order: spells, auras, pools,
/// then the class itself.
TEST(ClassCheck, TheFixtureClassPassesEveryCheck) {
    const ClassFile warden = checked_warden();
    Pack pack = names_pack(warden);
    CheckedClassLists lists;
    // Class spells go before innate ones because ids follow on from list to list: ten class spells
    // take 0 to 9, so the two innate ones get 10 and 11, as expected below.
    const auto spells = check_spell_list(pack, "warden", warden.spells);
    ASSERT_TRUE(spells.has_value()) << fmt_content_error(spells.error());
    const auto innate = check_spell_list(pack, "warden", warden.innate);
    ASSERT_TRUE(innate.has_value()) << fmt_content_error(innate.error());
    const auto specs = check_spec_spell_lists(pack, "warden", warden.specs);
    ASSERT_TRUE(specs.has_value()) << fmt_content_error(specs.error());
    // Names were registered in the file's order, so pushing the checked auras in that order puts
    // each at the index its name leads to. In another order the lookups below would read the wrong
    // aura.
    for (const AuraDef& def : warden.auras) {
        auto aura = check_aura(pack, "warden", def);
        ASSERT_TRUE(aura.has_value()) << fmt_content_error(aura.error());
        pack.auras.push_back(std::move(*aura));
    }
    EXPECT_EQ(pack.auras[*find_aura_by_name(pack, "warden.chilled")].school, School::Frost);
    EXPECT_EQ(pack.auras[*find_aura_by_name(pack, "warden.bear_form")].school, School::Nature);
    EXPECT_EQ(pack.auras[*find_aura_by_name(pack, "warden.healing_stream")].school,
              School::Physical);
    for (const PoolDef& pool : warden.pools) {
        const Checked<PoolEntry> entry = check_pool_entry(pack, "warden", pool);
        ASSERT_TRUE(entry.has_value()) << entry.error();
        lists.pools.push_back(*entry);
    }
    lists.spells = *spells;
    lists.innate = *innate;
    const auto entry = check_class(warden, std::move(lists));
    ASSERT_TRUE(entry.has_value()) << fmt_content_error(entry.error());
    EXPECT_EQ(entry->id, "warden");
    EXPECT_EQ(entry->spells.size(), 10u);
    EXPECT_EQ(entry->innate, (std::vector<SpellId>{10, 11}));
    EXPECT_EQ(entry->resource.kind, ResourceKind::Mana);
    EXPECT_EQ(entry->resource.rates, (std::array<float, 3>{25.0f, 100.0f, 0.0f}));
    EXPECT_EQ(entry->pools.size(), 2u);
    EXPECT_EQ(entry->auto_attack->interval, 60u);
    EXPECT_EQ(entry->runes, (std::pair<Ticks, Ticks>{300, 0}));
    EXPECT_EQ(entry->crit, 0.1f);
    ASSERT_TRUE(push_class(pack, *entry).has_value());
    EXPECT_EQ(find_class_by_name(pack, "warden"), ClassId{0});
}

// The second row has a bad interval, damage and range, and the interval is reported, so it is
// checked first. In the last row the interval is just long enough, which leaves the projectile
// speed as the only fault.
TEST(AutoAttackCheck, FirstFailureWins) {
    const struct {
        AutoAttackDef attack;
        const char* expected;
    } cases[] = {
        {attack(90.0f, 2.0f, 3.0f), "ok"},
        {attack(-1.0f, -1.0f, 0.0f), "auto-attack interval: -1 must be non-negative"},
        {attack(-1.0f, 0.01f, 0.0f), "auto-attack interval must be at least one tick"},
        {attack(90.0f, 1.0f / 60.0f, 3.0f, 0.0f),
         "auto-attack projectile speed: 0 must be positive"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(check_auto_attack(c.attack)), c.expected);
    }
    EXPECT_EQ(outcome(check_rune_rules(0.0f, -5.0f)), "runes must take some time to come back");
    // Seconds become ticks at 30 a second: 10 gives 300 and 0.5 gives 15. By the same rate 1/60
    // second is half a tick and counts as one, while 0.01 is 0.3 of a tick and counts as none,
    // which is why the tables accept the first and refuse the second.
    EXPECT_EQ(*check_rune_rules(10.0f, 0.5f), (std::pair<Ticks, Ticks>{300, 15}));
}

}  // namespace class_check_test
}  // namespace
}  // namespace vornhall::content
