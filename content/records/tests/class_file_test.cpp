/*
 * Reads whole class files and checks them against a fixture on disk and against short texts
 * assembled in code. The short texts come from class_with, which appends a test's fields to a
 * shared set of required ones, so a case shows only what it is about. The tests cover defaults,
 * field order, number limits, refused text and comments around the record, and a write and read
 * back of the fixture must give an equal record.
 */
#include "content/records/class_file.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/tests/support/fixtures.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

constexpr std::string_view required_fields =
    R"(id: "c", name: "C", model: "c.mdx", health: 4000,
       resource: Energy(max: 100.0, regen_per_second: 10.0), spells: [])";

// Adds the fields after a comma, so an empty argument yields `... spells: [], )`, which is valid
// because a trailing comma is accepted. Passing a field that required_fields already has makes a
// duplicate, as the `health: 4000` case uses on purpose.
std::string class_with(std::string_view fields) {
    return "(" + std::string(required_fields) + ", " + std::string(fields) + ")";
}

TEST(ClassFile, ReadsTheFixtureWhole) {
    const std::string text = testing::fixture_class_text();
    // Checked before parsing, so that an unreadable or empty fixture is reported with its path and
    // not as a syntax error.
    ASSERT_FALSE(text.empty()) << testing::content_fixture_path(testing::fixture_class_file);
    const ron::Result<ClassFile> read = read_class_file(text);
    ASSERT_TRUE(read) << to_string(read.error());
    const ClassFile& warden = *read;
    EXPECT_EQ(warden.id, "warden");
    EXPECT_EQ(warden.health, 4200u);
    // The extra round brackets are needed because the preprocessor splits macro arguments at
    // commas inside braces but not inside round brackets.
    EXPECT_EQ(warden.resource, (ResourceDef{resource::Mana{5000.0f, 25.0f, 100.0f}}));
    // Asserted, not just expected, because the lines below index the pools. The same holds for the
    // specs, totems and traps further down.
    ASSERT_EQ(warden.pools.size(), 2u);
    EXPECT_EQ(resource_kind(warden.pools[0].resource), ResourceKind::Energy);
    EXPECT_FALSE(warden.pools[0].form);
    EXPECT_EQ(warden.pools[1].form, "bear_form");
    EXPECT_EQ(warden.stats, (StatsDef{0.1f, 0.05f}));
    EXPECT_EQ(warden.radius, 0.5f);
    EXPECT_EQ(warden.move_speed, 5.5f);
    // Only a lower bound, so the fixture may gain spells without a change here, while the other
    // lists are held to exact counts.
    EXPECT_GE(warden.spells.size(), 8u);
    EXPECT_EQ(warden.innate.size(), 2u);
    EXPECT_EQ(warden.opener, "ambush");
    ASSERT_EQ(warden.specs.size(), 2u);
    for (const SpecDef& spec : warden.specs) {
        // Each spec must have five talent rows of three choices and a starting bar of eight
        // entries. The bar is optional, so its presence is asserted before it is dereferenced.
        ASSERT_EQ(spec.talents.size(), 5u) << spec.id;
        for (const TalentRow& row : spec.talents) {
            EXPECT_EQ(row.size(), 3u) << spec.id;
        }
        ASSERT_TRUE(spec.starting_bar) << spec.id;
        EXPECT_EQ(spec.starting_bar->size(), 8u) << spec.id;
    }
    EXPECT_TRUE(warden.specs[1].healer);
    EXPECT_EQ(warden.pets.size(), 1u);
    EXPECT_EQ(warden.summons.size(), 1u);
    ASSERT_EQ(warden.totems.size(), 1u);
    EXPECT_EQ(warden.totems[0].radius, 0.5f);
    ASSERT_EQ(warden.traps.size(), 1u);
    EXPECT_EQ(warden.traps[0].area, "tar_field");
    EXPECT_EQ(warden.areas.size(), 2u);
    EXPECT_EQ(warden.runes, (RuneRulesDef{10.0f, 0.0f}));

    // NOTE: writing and reading back loses nothing of a whole class file.
    EXPECT_EQ(read_class_file(ron::write_document(warden)).value(), warden);
}

TEST(ClassFile, LeftOutFieldsTakeTheirDefaults) {
    const ron::Result<ClassFile> read = read_class_file(class_with(""));
    ASSERT_TRUE(read) << message_of(read);
    // The expected defaults are written as literals and not taken from a default ClassFile, so a
    // changed default fails here.
    EXPECT_EQ(read->description, "");
    EXPECT_EQ(read->radius, 0.5f);
    EXPECT_EQ(read->move_speed, 5.5f);
    EXPECT_EQ(read->stats, (StatsDef{0.0f, 0.0f}));
    EXPECT_FALSE(read->auto_attack || read->global_cooldown || read->opener || read->runes);
    EXPECT_TRUE(read->pools.empty() && read->spells.empty() && read->innate.empty() &&
                read->auras.empty() && read->specs.empty() && read->pets.empty() &&
                read->traps.empty() && read->areas.empty() && read->summons.empty() &&
                read->totems.empty());

    // An explicit `None` or empty list must give the same record as leaving the field out.
    const ClassFile written_out =
        read_class_file(class_with("global_cooldown: None, opener: None, runes: None, pools: []"))
            .value();
    EXPECT_EQ(written_out, *read);
    // A nested record may be partly filled: the stat that is not named stays at 0. Both the bare
    // form and the form with the type name are read.
    EXPECT_EQ(read_class_file(class_with("stats: (crit: 0.1)")).value().stats,
              (StatsDef{0.1f, 0.0f}));
    EXPECT_EQ(read_class_file(class_with("stats: StatsDef(dodge: 0.2)")).value().stats,
              (StatsDef{0.0f, 0.2f}));
}

TEST(ClassFile, ReadsFieldValues) {
    EXPECT_EQ(read_class_file(class_with("global_cooldown: Some(1.0)")).value().global_cooldown,
              1.0f);
    EXPECT_EQ(read_class_file(class_with("runes: Some((refresh: 10.0, grace: 0.0))")).value().runes,
              (RuneRulesDef{10.0f, 0.0f}));
    EXPECT_EQ(read_class_file(class_with(R"(opener: Some("cheap_shot"))")).value().opener,
              "cheap_shot");
    // The first pool leaves out `form`, and the second names its type and puts `form` before
    // `resource`. PoolDef declares them the other way round, as the positional value below shows.
    const ClassFile pools =
        read_class_file(class_with(
                            R"(pools: [(resource: Energy(max: 100.0, regen_per_second: 10.0)),
                   PoolDef(form: Some("bear_form"), resource: Rage(max: 100.0,
                       decay_per_second: 3.0, per_damage_dealt: 0.06, per_damage_taken: 0.03))])"))
            .value();
    ASSERT_EQ(pools.pools.size(), 2u);
    EXPECT_EQ(pools.pools[0], (PoolDef{resource::Energy{100.0f, 10.0f}, std::nullopt}));
    EXPECT_EQ(pools.pools[1].form, "bear_form");
    EXPECT_EQ(resource_kind(pools.pools[1].resource), ResourceKind::Rage);

    // 4294967295 is the largest 32-bit unsigned value; one more is refused in
    // RefusesMalformedFiles. The text also ends inside a line comment with no line break after it,
    // which must count as a proper end.
    const std::string biggest = R"(ClassFile(id: "c", name: "C", model: "c.mdx", health: 4294967295,
        resource: Energy(max: 100.0, regen_per_second: 10.0), spells: []) // the end)";
    EXPECT_EQ(read_class_file(biggest).value().health, std::uint32_t{4294967295});

    // NOTE: fields in any order read the same record: `runes` before `auto_attack`, `innate`
    // before `spells`.
    const std::string ordered = class_with(
        R"(auto_attack: Some((damage: 1.0, interval: 2.0, range: 3.0)), innate: [], runes: Some((refresh: 1.0, grace: 2.0)))");
    // Holds the same fields as the ordered text, with the required ones reversed and moved to the
    // end.
    const std::string shuffled = R"((runes: Some((refresh: 1.0, grace: 2.0)), innate: [],
        auto_attack: Some((damage: 1.0, interval: 2.0, range: 3.0)), spells: [],
        resource: Energy(max: 100.0, regen_per_second: 10.0), health: 4000, model: "c.mdx",
        name: "C", id: "c"))";
    EXPECT_EQ(read_class_file(shuffled).value(), read_class_file(ordered).value());
}

TEST(ClassFile, RefusesMalformedFiles) {
    // Must follow the declared field order of ClassFile, and has to grow with it, since the
    // unknown-field message recites the whole list.
    const std::string all_fields =
        "`id`, `name`, `description`, `model`, `health`, `resource`, `pools`, `radius`, "
        "`move_speed`, `auto_attack`, `stats`, `global_cooldown`, `spells`, `innate`, `opener`, "
        "`auras`, `specs`, `pets`, `traps`, `areas`, `summons`, `totems`, `runes`";
    struct Case {
        // Owned strings, because several cases are built from temporaries that class_with returns;
        // a string_view would be left dangling once the array is initialised.
        std::string text;
        std::string error;
    };
    // The expected texts hold no line and column, so cases can be built on required_fields without
    // counting characters. Of two missing fields the one declared first is named: the third case
    // lacks `model` and `resource` and reports `model`. A whole number outside the range, such as
    // -5, gives a different message from a number with a fraction part, such as 4000.0.
    const Case cases[] = {
        {R"((id: "c", name: "C", model: "c.mdx", health: 1, resource: Energy(max: 1.0, regen_per_second: 1.0)))",
         "Unexpected missing field named `spells` in `ClassFile`"},
        {R"((id: "c", name: "C", model: "c.mdx", spells: [], resource: Energy(max: 1.0, regen_per_second: 1.0)))",
         "Unexpected missing field named `health` in `ClassFile`"},
        {R"((id: "c", name: "C", health: 1, spells: []))",
         "Unexpected missing field named `model` in `ClassFile`"},
        {R"((id: "c", name: "C", model: "c.mdx", health: 4294967296, spells: [], resource: Energy(max: 1.0, regen_per_second: 1.0)))",
         "Integer is out of bounds, found `4294967296`, expected u32"},
        {R"((id: "c", name: "C", model: "c.mdx", health: -5, spells: [], resource: Energy(max: 1.0, regen_per_second: 1.0)))",
         "Integer is out of bounds, found `-5`, expected u32"},
        {R"((id: "c", name: "C", model: "c.mdx", health: 4000.0, spells: [], resource: Energy(max: 1.0, regen_per_second: 1.0)))",
         "invalid type: floating point `4000.0`, expected u32"},
        {class_with("global_cooldown: 1.0"), "Expected option, found `1.0`"},
        {class_with("runes: (refresh: 1.0, grace: 1.0)"), "Expected option, found `(`"},
        {class_with("pools: [(form: None)]"),
         "Unexpected missing field named `resource` in `PoolDef`"},
        {class_with("stats: (crit: 0.1, haste: 0.1)"),
         "Unexpected field named `haste` in `StatsDef`, expected `crit` or `dodge`"},
        {class_with("specs: []") + " (id: \"second\")",
         "Non-whitespace trailing characters, found `(`"},
        {class_with("health: 4000"), "Unexpected duplicate field named `health` in `ClassFile`"},
        {class_with("move_sped: 6.0"),
         "Unexpected field named `move_sped` in `ClassFile`, expected one of " + all_fields},
        {"ClassDef(" + std::string(required_fields) + ")",
         "Expected struct `ClassFile` but found `ClassDef`"},
        {class_with("traps: [AreaDef(id: \"t\")]"),
         "Expected struct `TrapDef` but found `AreaDef`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_class_file(c.text)), c.error) << c.text;
    }
    // NOTE: the error of a record deep inside carries its line and column in the text.
    const ron::Result<ClassFile> deep = read_class_file(
        "(" + std::string(required_fields) + ",\n specs: [(id: \"s\", name: \"S\", spells: [],\n" +
        "  talents: [[(id: \"t\", name: \"T\", effects: [Spell(\"x\")])]])])");
    ASSERT_FALSE(deep);
    EXPECT_EQ(
        to_string(deep.error()),
        "4:50: invalid length 1, expected tuple variant TalentEffectDef::Spell with 2 elements");
}

TEST(ClassFile, CommentsMayFollowTheRecordButNothingElse) {
    EXPECT_TRUE(
        read_class_file("// a class\n" + class_with("") + " // done\n/* end /* nested */ */\n"));
    // A comma is valid inside a record but not after it, so a single stray one refuses the file.
    EXPECT_FALSE(read_class_file(class_with("") + ","));
}

}  // namespace
}  // namespace vornhall::content
