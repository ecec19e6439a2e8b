/*
 * Tests reading of specs and the talents nested in them, from the smallest accepted record up to
 * one that sets each field. Most cases add a few fields to a shared minimal spec and then inspect
 * the result or the refusal message. The complete spec is also written and read again, so the
 * nested spells, talents, pet and bar must survive the writer. The last test checks the name
 * lookup on its own, where a field name maps to its place in the record.
 */
#include "content/records/specs.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

// One complete talent, used both alone and spliced into a spec's rows, so both paths are held to
// the same expected value.
constexpr std::string_view talent_text =
    R"((id: "illumination", name: "Illumination", effects: [Crit(0.05)]))";

// Supplies the four required fields and appends the caller's. With nothing to add, the text ends
// in a trailing comma, which the reader tolerates. Passing id, name, spells or talents here would
// make a duplicate.
std::string spec_with(std::string_view fields) {
    return R"((id: "holy", name: "Holy", spells: [], talents: [], )" + std::string(fields) + ")";
}

TEST(SpecDef, LeftOutFieldsTakeTheirDefaults) {
    const ron::Result<SpecDef> read = read_content_text<SpecDef>(spec_with(""));
    ASSERT_TRUE(read) << message_of(read);
    EXPECT_EQ(read->id, "holy");
    EXPECT_EQ(read->name, "Holy");
    EXPECT_EQ(read->tagline, "");
    EXPECT_EQ(read->description, "");
    EXPECT_TRUE(read->spells.empty() && read->granted.empty() && read->innate.empty() &&
                read->always.empty() && read->talents.empty());
    // These are optionals, so the test is for absence and not for a zero or empty value.
    EXPECT_FALSE(read->opener || read->mana || read->auto_attack || read->starting_bar);
    // A spec that says nothing about its pet gets Class, not NoPet.
    EXPECT_TRUE(std::holds_alternative<spec_pet::Class>(read->pet));
    EXPECT_FALSE(read->healer);
}

TEST(SpecDef, ReadsEveryField) {
    // Starts with healer, far from its declared place, to show that order is free. Talents are a
    // list of rows: the first row holds two talents, one bare and one with its type name, and the
    // second row is empty. Trailing commas stand inside both the list and the record.
    const std::string text = R"(SpecDef(
        healer: true,
        id: "holy", name: "Holy", tagline: "A healer in plate", description: "Heals.",
        spells: [(id: "flash", name: "Flash", school: Holy, target: Ally, effects: [])],
        granted: [(id: "beacon", name: "Beacon", school: Holy, target: Ally, effects: [])],
        innate: [(id: "aura", name: "Aura", school: Holy, target: Caster, effects: [])],
        opener: Some("flash"),
        talents: [[)" + std::string(talent_text) +
                             R"(, TalentDef(id: "b", name: "B", effects: [])], [],],
        pet: Own("felguard"),
        mana: Some(7000.0),
        auto_attack: Some((damage: 70.0, interval: 1.0, range: 3.0)),
        starting_bar: Some(["flash", "beacon"]),
        always: [Passive("holy_focus")],
    ))";
    const ron::Result<SpecDef> read = read_content_text<SpecDef>(text);
    ASSERT_TRUE(read) << message_of(read);
    EXPECT_TRUE(read->healer);
    EXPECT_EQ(read->tagline, "A healer in plate");
    EXPECT_EQ(read->description, "Heals.");
    // The size checks stop the test before an index could run past the end.
    ASSERT_EQ(read->spells.size(), 1u);
    EXPECT_EQ(read->spells[0].id, "flash");
    ASSERT_EQ(read->granted.size(), 1u);
    EXPECT_EQ(read->granted[0].id, "beacon");
    ASSERT_EQ(read->innate.size(), 1u);
    // Comparing an optional with a plain value holds only when the optional is set, so this checks
    // presence and content at once.
    EXPECT_EQ(read->opener, "flash");
    ASSERT_EQ(read->talents.size(), 2u);
    ASSERT_EQ(read->talents[0].size(), 2u);
    // The text gives neither a description nor replaced talents, so both are expected empty.
    EXPECT_EQ(read->talents[0][0],
              (TalentDef{"illumination", "Illumination", "", {talent_effect::Crit{0.05f}}, {}}));
    EXPECT_EQ(read->talents[0][1].id, "b");
    EXPECT_TRUE(read->talents[1].empty());
    EXPECT_EQ(read->pet, SpecPetDef{spec_pet::Own{"felguard"}});
    EXPECT_EQ(read->mana, 7000.0f);
    // Only damage, interval and range are in the text; the last three values are the auto attack's
    // own defaults.
    EXPECT_EQ(read->auto_attack,
              (AutoAttackDef{70.0f, 1.0f, 3.0f, std::nullopt, School::Physical, true}));
    EXPECT_EQ(read->starting_bar, (std::vector<std::string>{"flash", "beacon"}));
    EXPECT_EQ(read->always, std::vector<TalentEffectDef>{talent_effect::Passive{"holy_focus"}});
    EXPECT_EQ(read_content_text<SpecDef>(ron::write_document(*read)).value(), *read);
}

TEST(SpecDef, ReadsFieldValues) {
    // Pairs the added fields with a check of the spec they produce, so each row looks only at the
    // member it sets.
    struct Case {
        std::string_view fields;
        std::function<void(SpecDef&)> check;
    };
    // None must give the same state as leaving the field out. Some([]) must not: the bar is then
    // present but empty, and only a set optional equals the empty vector.
    const Case cases[] = {
        {"pet: NoPet", [](SpecDef& s) { EXPECT_EQ(s.pet, SpecPetDef{spec_pet::NoPet{}}); }},
        {"pet: Class", [](SpecDef& s) { EXPECT_EQ(s.pet, SpecPetDef{spec_pet::Class{}}); }},
        {"mana: None", [](SpecDef& s) { EXPECT_FALSE(s.mana); }},
        {"opener: None", [](SpecDef& s) { EXPECT_FALSE(s.opener); }},
        {R"(opener: Some("pounce"))", [](SpecDef& s) { EXPECT_EQ(s.opener, "pounce"); }},
        {"starting_bar: Some([])",
         [](SpecDef& s) { EXPECT_EQ(s.starting_bar, std::vector<std::string>{}); }},
    };
    for (const Case& c : cases) {
        const ron::Result<SpecDef> read = read_content_text<SpecDef>(spec_with(c.fields));
        ASSERT_TRUE(read) << c.fields << ": " << message_of(read);
        // Copied because the result is const while the check takes a mutable reference.
        SpecDef spec = *read;
        c.check(spec);
    }
    // `[[]]` is one row without talents, which must stay distinct from `[]`, a spec with no rows
    // at all.
    const ron::Result<SpecDef> one_empty_row =
        read_content_text<SpecDef>(R"((id: "a", name: "A", spells: [], talents: [[]]))");
    ASSERT_TRUE(one_empty_row) << message_of(one_empty_row);
    EXPECT_EQ(one_empty_row->talents, std::vector<TalentRow>{TalentRow{}});
}

TEST(SpecDef, RefusesMalformedSpecs) {
    struct Case {
        std::string text;
        std::string error;
    };
    // When several required fields are absent, the first in declared order is named: the first row
    // lacks both spells and talents, and the message says spells. A talent placed straight in the
    // outer list fails at its `(`, because each entry must be a row opening with `[`. `pet: Own`
    // lacks its argument, so the reader meets the parenthesis that closes the spec. A bare 7000.0
    // is refused because mana needs Some.
    const Case cases[] = {
        {R"((id: "a", name: "A"))", "Unexpected missing field named `spells` in `SpecDef`"},
        {R"((spells: [], talents: []))", "Unexpected missing field named `id` in `SpecDef`"},
        {R"((id: "a", name: "A", spells: []))",
         "Unexpected missing field named `talents` in `SpecDef`"},
        {R"((id: "a", name: "A", spells: [], talents: [)" + std::string(talent_text) + "]))",
         "Expected opening `[`, found `(`"},
        {spec_with(R"(pet: Own)"), "Expected opening `(`, found `)`"},
        {spec_with(R"(pet: "NoPet")"), "expected a variant of `SpecPetDef`, found a string"},
        {spec_with(R"(pet: Felguard)"),
         "unknown variant `Felguard` in `SpecPetDef`, expected one of `Class`, `NoPet`, `Own`"},
        {spec_with("mana: 7000.0"), "Expected option, found `7000.0`"},
        {spec_with("healer: 1"), "expected `true` or `false`, found `1`"},
        {spec_with("healer: true, healer: true"),
         "Unexpected duplicate field named `healer` in `SpecDef`"},
        {spec_with("role: 1"),
         "Unexpected field named `role` in `SpecDef`, expected one of `id`, `name`, `tagline`, "
         "`description`, `spells`, `granted`, `innate`, `opener`, `talents`, `pet`, `mana`, "
         "`healer`, `auto_attack`, `starting_bar`, `always`"},
        {R"(ClassFile(id: "a", name: "A", spells: [], talents: []))",
         "Expected struct `SpecDef` but found `ClassFile`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<SpecDef>(c.text)), c.error) << c.text;
    }
}

TEST(TalentDef, ReadsTalents) {
    EXPECT_EQ(read_content_text<TalentDef>(talent_text).value(),
              (TalentDef{"illumination", "Illumination", "", {talent_effect::Crit{0.05f}}, {}}));
    // Sets the two fields a talent may omit, description and replaces, and leaves effects empty,
    // which is allowed as long as the field is written.
    EXPECT_EQ(read_content_text<TalentDef>(
                  R"(TalentDef(id: "a", name: "A", description: "D", effects: [],
                      replaces: ["pursuit_of_justice"]))")
                  .value(),
              (TalentDef{"a", "A", "D", {}, {"pursuit_of_justice"}}));
    // Calls the talent reader directly on a ron::Reader, without the generic entry point.
    ron::Reader reader(talent_text);
    EXPECT_EQ(read_talent_def(reader).value().id, "illumination");

    EXPECT_EQ(message_of(read_content_text<TalentDef>(R"((id: "a", name: "A"))")),
              "Unexpected missing field named `effects` in `TalentDef`");
    // A type name may be left out, but one that is given must match, even when the fields would
    // fit.
    EXPECT_EQ(
        message_of(read_content_text<TalentDef>(R"(SpellDef(id: "a", name: "A", effects: []))")),
        "Expected struct `TalentDef` but found `SpellDef`");
    EXPECT_EQ(
        message_of(read_content_text<TalentDef>(R"((id: "a", name: "A", effects: [], row: 1))")),
        "Unexpected field named `row` in `TalentDef`, expected one of `id`, `name`, `description`, "
        "`effects`, `replaces`");
}

TEST(SpecDef, MatchesFieldNames) {
    // Places count from zero in declared order: id is 0, talents is the ninth name and so 8, and
    // always is the last of fifteen and so 14. Inserting a field shifts these numbers and the list
    // in the message.
    EXPECT_EQ(match_spec_def_field("id").value(), 0u);
    EXPECT_EQ(match_spec_def_field("talents").value(), 8u);
    EXPECT_EQ(match_spec_def_field("always").value(), 14u);
    // The lookup's error is already plain text, without a position, and matching is
    // case-sensitive.
    EXPECT_EQ(
        match_spec_def_field("Always").error(),
        "Unexpected field named `Always` in `SpecDef`, expected one of `id`, `name`, `tagline`, "
        "`description`, `spells`, `granted`, `innate`, `opener`, `talents`, `pet`, `mana`, "
        "`healer`, `auto_attack`, `starting_bar`, `always`");
    EXPECT_EQ(match_talent_def_field("replaces").value(), 4u);
    // Close is not enough: `effect` must not match `effects`.
    EXPECT_FALSE(match_talent_def_field("effect"));
}

}  // namespace
}  // namespace vornhall::content
