/*
 * Tests the largest record here, the spell, by comparing whole values instead of picking out
 * members. A minimal text and a minimal value are kept in step; each accepted case adds fields to
 * the text, applies the same change to the value and expects both to be equal. A field that leaks
 * into another, or a default that drifts, therefore fails even where no line names it. Refusals
 * are compared by message. The last tests cover lists of spells and the trip through the writer
 * and back.
 */
#include "content/records/spells.hpp"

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

// The five required fields without parentheses, so that a case can put its own fields before or
// after them.
constexpr std::string_view minimal_fields =
    R"(id: "s", name: "S", school: Fire, target: Enemy, effects: [])";

// Must describe the same spell as the minimal text above; change the two together. Other members
// keep the defaults of SpellDef, which the reader has to reproduce.
SpellDef minimal_spell() {
    SpellDef spell;
    spell.id = "s";
    spell.name = "S";
    spell.school = School::Fire;
    spell.target = Targeting::Enemy;
    return spell;
}

TEST(SpellDef, ReadsTheIceLanceAsWritten) {
    // A realistic record laid out over several lines, with trailing commas and a conditional
    // second effect.
    const std::string_view text = R"((
        id: "ice_lance", name: "Ice Lance", school: Frost,
        cost: 150.0,
        faces_target: true, target: Enemy, range: 30.0, projectile_speed: Some(35.0),
        spares: [Root], spares_hits: Some(1),
        effects: [
            (to: Target, effect: Damage(180.0)),
            (to: Target, effect: Damage(300.0), when: Some(TargetFrozen)),
        ],
    ))";
    const ron::Result<SpellDef> read = read_content_text<SpellDef>(text);
    ASSERT_TRUE(read) << message_of(read);
    // Only members named in the text are set, so the comparison below also requires the rest to be
    // at their defaults.
    SpellDef expected;
    expected.id = "ice_lance";
    expected.name = "Ice Lance";
    expected.school = School::Frost;
    expected.cost = 150.0f;
    expected.faces_target = true;
    expected.target = Targeting::Enemy;
    expected.range = 30.0f;
    expected.projectile_speed = 35.0f;
    expected.spares = {Control::Root};
    expected.spares_hits = 1;
    // Only the second effect has a condition. It is the fourth initializer, so the third is
    // spelled out as nullopt to reach it.
    expected.effects = {
        EffectDef{recipients::Target{}, effect_kind::Damage{180.0f}},
        EffectDef{recipients::Target{}, effect_kind::Damage{300.0f}, std::nullopt,
                  condition::TargetFrozen{}},
    };
    EXPECT_EQ(*read, expected);
}

TEST(SpellDef, LeftOutFieldsTakeTheirDefaults) {
    const ron::Result<SpellDef> read =
        read_content_text<SpellDef>("(" + std::string(minimal_fields) + ")");
    ASSERT_TRUE(read) << message_of(read);
    EXPECT_EQ(*read, minimal_spell());
    // The comparison above only proves that reader and struct agree. These lines pin the defaults
    // themselves, in particular those that are not zero or empty: both flags are on and a spell
    // has one charge.
    EXPECT_TRUE(read->triggers_gcd);
    EXPECT_TRUE(read->line_of_sight);
    EXPECT_EQ(read->charges, 1);
    // A spell that doesn't mention forms is limited to Caster, not open to Any.
    EXPECT_TRUE(std::holds_alternative<forms::Caster>(read->forms));
    EXPECT_EQ(read->runes, (RuneCostDef{0, 0, 0}));
    EXPECT_EQ(read->cost, 0.0f);
    EXPECT_FALSE(read->channel || read->pays || read->spares_hits || read->projectile_speed ||
                 read->sure_crit_when || read->spends || read->also_nearest ||
                 read->shares_cooldown);
    EXPECT_TRUE(read->effects.empty() && read->triggers.empty() && read->conditions.empty() &&
                read->form_costs.empty() && read->usable_while.empty());
    EXPECT_EQ(read->description, "");
}

TEST(SpellDef, ReadsFieldValues) {
    // Holds the added text together with the same change made to the expected spell.
    struct Case {
        std::string_view fields;
        std::function<void(SpellDef&)> change;
    };
    // charges covers both ends of its u8 range, so 0 is accepted by the reader. `projectile_speed:
    // None` changes nothing, because it equals the default. Later rows show that a negative crit
    // is accepted and that Some(8) without a decimal point fills a float.
    const Case cases[] = {
        {"charges: 0", [](SpellDef& s) { s.charges = 0; }},
        {"charges: 255", [](SpellDef& s) { s.charges = 255; }},
        {"projectile_speed: None", [](SpellDef&) {}},
        {"cast_time: 2.5, channel: Some((duration: 3.0, ticks: 3))",
         [](SpellDef& s) {
             s.cast_time = 2.5f;
             // leads isn't in the text, so it is false. The reader accepts a cast time and a
             // channel on the same spell.
             s.channel = ChannelDef{3.0f, 3, false};
         }},
        {"sure_crit_when: Some(TargetFrozen)",
         [](SpellDef& s) { s.sure_crit_when = condition::TargetFrozen{}; }},
        {"conditions: [TargetHealthBelow(0.2), HasPet]",
         [](SpellDef& s) {
             s.conditions = {condition::TargetHealthBelow{0.2f}, condition::HasPet{}};
         }},
        {"runes: (frost: 1)",
         [](SpellDef& s) {
             // runes is a plain record and not an optional, so its text has no Some, and colours
             // left out stay 0.
             s.runes = RuneCostDef{0, 1, 0};
         }},
        {"runes: RuneCostDef(frost: 1, unholy: 2,)",
         [](SpellDef& s) {
             s.runes = RuneCostDef{0, 1, 2};
         }},
        {"forms: Any", [](SpellDef& s) { s.forms = forms::Any{}; }},
        {"forms: Unshifted", [](SpellDef& s) { s.forms = forms::Unshifted{}; }},
        {R"(forms: In(["caster", "moonkin_form"]))",
         [](SpellDef& s) {
             // The inner braces build the list of names and the outer ones the In alternative that
             // holds it.
             s.forms = forms::In{{"caster", "moonkin_form"}};
         }},
        {"forms: In([])", [](SpellDef& s) { s.forms = forms::In{}; }},
        {"pays: Some(Energy), usable_while: [Stun, Fear]",
         [](SpellDef& s) {
             s.pays = ResourceKind::Energy;
             s.usable_while = {Control::Stun, Control::Fear};
         }},
        {R"(form_costs: [(form: "bear_form", pays: Some(Rage), cost: 40.0)])",
         [](SpellDef& s) {
             // The entry has no extra cost, hence the closing nullopt.
             s.form_costs = {FormCostDef{"bear_form", ResourceKind::Rage, 40.0f, std::nullopt}};
         }},
        {R"(spends: Some("soul_shard"), shares_cooldown: Some("shocks"), also_nearest: Some(8))",
         [](SpellDef& s) {
             s.spends = "soul_shard";
             s.shares_cooldown = "shocks";
             s.also_nearest = 8.0f;
         }},
        {"triggers_gcd: false, line_of_sight: false, crit: -1",
         [](SpellDef& s) {
             s.triggers_gcd = false;
             s.line_of_sight = false;
             s.crit = -1.0f;
         }},
        {"triggers: [(on: Crit, effects: [GainResource(5.0)])]",
         [](SpellDef& s) {
             // A trigger pairs one event with a list of effects, so the inner braces are a list
             // even for a single effect.
             s.triggers = {TriggerDef{trigger_on::Crit{}, {trigger_effect::GainResource{5.0f}}}};
         }},
    };
    for (const Case& c : cases) {
        // The case's fields go in front, so the required ones come last and the text ends in a
        // comma. This tests free order along with the values.
        const std::string text =
            "(" + std::string(c.fields) + ", " + std::string(minimal_fields) + ",)";
        // Built anew for each row, so one row's change can't carry over into the next.
        SpellDef expected = minimal_spell();
        c.change(expected);
        const ron::Result<SpellDef> read = read_content_text<SpellDef>(text);
        ASSERT_TRUE(read) << text << ": " << message_of(read);
        EXPECT_EQ(*read, expected) << text;
    }
}

TEST(SpellDef, FieldOrderAndRecordNameDoNotMatter) {
    const ron::Result<SpellDef> reordered = read_content_text<SpellDef>(
        R"(SpellDef(effects: [], target: Enemy, school: Fire, name: "S", id: "s"))");
    ASSERT_TRUE(reordered) << message_of(reordered);
    EXPECT_EQ(*reordered, minimal_spell());
}

TEST(SpellDef, RefusesMalformedSpells) {
    // The complete field list in declared order, as the unknown-field message prints it. Adding,
    // renaming or moving a field of SpellDef means updating this text.
    const std::string all_fields =
        "`id`, `name`, `school`, `cost`, `pays`, `form_costs`, `forms`, `cast_time`, `channel`, "
        "`broken_by_damage`, `cooldown`, `charges`, `triggers_gcd`, `target`, `min_range`, "
        "`range`, `unlimited_range`, `line_of_sight`, `castable_while_moving`, `usable_while`, "
        "`spares`, `spares_hits`, `conditions`, `projectile_speed`, `crit`, `sure_crit_when`, "
        "`pierces`, `runes`, `makes_death`, `spends`, `also_nearest`, `unavoidable`, `weapon`, "
        "`ends_on_recast`, `uninterruptible`, `steady`, `untargetable`, `quiet`, "
        "`spares_clearcasting`, `faces_target`, `cooldown_after_aura`, `by_pet`, `owner_sight`, "
        "`strike`, `shares_cooldown`, `description`, `effects`, `triggers`";
    struct Case {
        std::string text;
        std::string error;
    };
    // The second row lacks id, target and nothing else, and id is named because it is declared
    // first. A repeated field is refused before its value is read: `cost: "much"` gives the
    // duplicate error, not one about a string. In the runes row, Some is taken for a record name,
    // since runes is not optional, and so it fails to match RuneCostDef. `Cooldown` is refused
    // because names are case-sensitive.
    const Case cases[] = {
        {R"((id: "s", name: "S", school: Fire, target: Enemy))",
         "Unexpected missing field named `effects` in `SpellDef`"},
        {R"((name: "S", school: Fire, effects: []))",
         "Unexpected missing field named `id` in `SpellDef`"},
        {"(" + std::string(minimal_fields) + ", charges: 256)",
         "Integer is out of bounds, found `256`, expected u8"},
        {"(" + std::string(minimal_fields) + ", charges: 1.0)",
         "invalid type: floating point `1.0`, expected u8"},
        {"(" + std::string(minimal_fields) + ", spares_hits: Some(256))",
         "Integer is out of bounds, found `256`, expected u8"},
        {"(" + std::string(minimal_fields) + ", projectile_speed: 35.0)",
         "Expected option, found `35.0`"},
        {"(" + std::string(minimal_fields) + ", forms: Shifted)",
         "unknown variant `Shifted` in `FormsDef`, expected one of `Caster`, `Any`, `In`, "
         "`Unshifted`"},
        {"(" + std::string(minimal_fields) + ", forms: In)", "Expected opening `(`, found `)`"},
        {R"((id: "s", name: "S", school: Fire, target: Friend, effects: []))",
         "unknown variant `Friend` in `Targeting`, expected one of `Enemy`, `Ally`, `Caster`, "
         "`Any`, `Ground`"},
        {"(" + std::string(minimal_fields) + ", cooldwn: 1.0)",
         "Unexpected field named `cooldwn` in `SpellDef`, expected one of " + all_fields},
        {"(" + std::string(minimal_fields) + ", Cooldown: 1.0)",
         "Unexpected field named `Cooldown` in `SpellDef`, expected one of " + all_fields},
        {"(" + std::string(minimal_fields) + ", cost: 1.0, cost: 1.0)",
         "Unexpected duplicate field named `cost` in `SpellDef`"},
        {"(" + std::string(minimal_fields) + R"(, cost: 1.0, cost: "much"))",
         "Unexpected duplicate field named `cost` in `SpellDef`"},
        {"(" + std::string(minimal_fields) + ", runes: Some((frost: 1)))",
         "Expected struct `RuneCostDef` but found `Some`"},
        {"(" + std::string(minimal_fields) + ", runes: (frost: 1, frost: 2))",
         "Unexpected duplicate field named `frost` in `RuneCostDef`"},
        {"ClassFile(" + std::string(minimal_fields) + ")",
         "Expected struct `SpellDef` but found `ClassFile`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(message_of(read_content_text<SpellDef>(c.text)), c.error) << c.text;
    }
    // NOTE: a list where one condition stands is refused, whatever the wording.
    EXPECT_FALSE(read_content_text<SpellDef>("(" + std::string(minimal_fields) +
                                             ", sure_crit_when: Some([TargetFrozen]))"));
}

TEST(SpellDef, ReadsListsOfSpells) {
    // An empty list is a valid result and not an error.
    ron::Reader empty("[]");
    EXPECT_EQ(read_spell_list(empty).value(), std::vector<SpellDef>{});

    // Mixes a bare spell with one that carries its type name, and puts trailing commas after the
    // last field and the last spell.
    const std::string two = "[(" + std::string(minimal_fields) + R"(), SpellDef(id: "t", name: "T",
        school: Holy, target: Ally, effects: [(to: Target, effect: Heal(10))],),])";
    ron::Reader reader(two);
    const ron::Result<std::vector<SpellDef>> read = read_spell_list(reader);
    ASSERT_TRUE(read) << message_of(read);
    // Stops here on a wrong count, since the lines below index both spells.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0], minimal_spell());
    EXPECT_EQ((*read)[1].id, "t");
    EXPECT_EQ((*read)[1].target, Targeting::Ally);

    // The same minimal record must also read through read_spell_def, which takes one spell and no
    // list.
    const std::string single = "(" + std::string(minimal_fields) + ")";
    ron::Reader one(single);
    ASSERT_TRUE(read_spell_def(one));
}

TEST(SpellDef, WritesWhatItReads) {
    // Starts from the minimal spell and moves members of several shapes off their defaults: a
    // variant with a list, an optional record, a plain record, a condition, a count and a flag. If
    // the writer lost one of them, the value read back would hold the default and differ.
    SpellDef spell = minimal_spell();
    spell.forms = forms::In{{"caster", "cat_form"}};
    spell.channel = ChannelDef{2.5f, 5, true};
    spell.runes = RuneCostDef{1, 0, 2};
    spell.sure_crit_when = condition::TargetFrozen{};
    spell.charges = 3;
    spell.triggers_gcd = false;
    const std::string written = ron::write_document(spell);
    // Prints the written text on failure, which shows whether the writer or the reader went wrong.
    EXPECT_EQ(read_content_text<SpellDef>(written).value(), spell) << written;
    // The name is that of the alternative alone, without the list it holds.
    EXPECT_EQ(forms_name(spell.forms), "In");
}

}  // namespace
}  // namespace vornhall::content
