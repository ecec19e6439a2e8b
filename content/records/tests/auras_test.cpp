/*
 * Reads aura records from RON text and compares the results with AuraDef values built in code,
 * covering left-out fields, a fully written record, single-field variations, refused text and
 * lists. Successful reads are compared through the record's own equality, while refusals are
 * compared as whole messages with line and column, so a change of wording or of listed field order
 * in the reader shows up here. The tests go through read_content_text, and the list test also
 * drives read_aura_list and read_aura_def on a ron::Reader. The forbearance text and minimal_aura
 * are shared starting points that no test alters.
 */
#include "content/records/auras.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::error_of;

// Gives seven fields and leaves the others to their defaults. The text starts with a line break
// and closes its field list with a comma, so reading it also shows that leading white space and a
// trailing comma are accepted. The list test reuses it, so a changed id or name must be changed
// there too.
constexpr std::string_view forbearance = R"(
    (
        id: "forbearance",
        name: "Forbearance",
        duration: 30.0,
        harmful: true,
        lockout: true,
        modifiers: [],
        description: "Can't be shielded again.",
    ))";

// Builds the record that the skeleton text in ReadsFieldValues stands for before a case adds its
// field. That text also says `harmful: false` and `modifiers: []`, which are not set here, so the
// comparisons hold only while those are the defaults of AuraDef.
AuraDef minimal_aura() {
    AuraDef aura;
    aura.id = "a";
    aura.name = "A";
    aura.duration = 1.0f;
    return aura;
}

TEST(AuraDef, ReadsLeftOutFieldsWithTheirDefaults) {
    const ron::Result<AuraDef> read = read_content_text<AuraDef>(forbearance);
    ASSERT_TRUE(read) << error_of(read);
    AuraDef expected;
    expected.id = "forbearance";
    expected.name = "Forbearance";
    expected.duration = 30.0f;
    expected.harmful = true;
    expected.lockout = true;
    expected.description = "Can't be shielded again.";
    EXPECT_EQ(*read, expected);
    // The expected record above takes its unset members from AuraDef itself, so the equality would
    // still hold if a default changed in the struct. These checks pin the default values on their
    // own: one stack, cancellable, and the listed options and flags off.
    EXPECT_TRUE(read->modifiers.empty());
    EXPECT_EQ(read->max_stacks, 1);
    EXPECT_TRUE(read->cancellable);
    EXPECT_FALSE(read->dr || read->break_on_damage || read->model || read->school || read->form ||
                 read->needs_form);
    EXPECT_FALSE(read->clears_dots || read->dispellable || read->single ||
                 read->runs_in_preparation || read->curse || read->hidden || read->needs_stealth ||
                 read->consumable || read->starts_full);
}

// The fields that the previous test pins at their defaults get other values here, so a field the
// reader dropped would break the equality. The text also opens with the record's type name, which
// forbearance leaves out.
TEST(AuraDef, ReadsEveryField) {
    const std::string_view text = R"(AuraDef(
        id: "cat_form", name: "Cat Form", duration: 3600.0, harmful: false,
        dr: Some(Stun), break_on_damage: Some(250), clears_dots: true, dispellable: true,
        model: Some("war3.w3mod/units/nightelf/druidofthe claw/cat.mdx"), school: Some(Nature),
        modifiers: [Speed(0.25), Energize(interval: 1.0, amount: 2.0)],
        description: "Shifts into a cat.", max_stacks: 3, single: true,
        runs_in_preparation: true, curse: true, hidden: true, lockout: true,
        form: Some((swing: Some((damage: 70.0, interval: 1.0, range: 3.0)), shows: Some(Energy))),
        needs_form: Some("caster"), needs_stealth: true, consumable: true, starts_full: true,
        cancellable: false,
    ))";
    const ron::Result<AuraDef> read = read_content_text<AuraDef>(text);
    ASSERT_TRUE(read) << error_of(read);
    // Initialised by position, so the values must follow the declared member order of AuraDef,
    // which the text above follows too. The nested records spell out what the text omits: Energize
    // ends in nullopt, and the swing's last three members are the defaults for a text that gives
    // only damage, interval and range.
    AuraDef expected{
        "cat_form",
        "Cat Form",
        3600.0f,
        false,
        DrCategory::Stun,
        250u,
        true,
        true,
        "war3.w3mod/units/nightelf/druidofthe claw/cat.mdx",
        School::Nature,
        {modifier::Speed{0.25f}, modifier::Energize{1.0f, 2.0f, std::nullopt}},
        "Shifts into a cat.",
        3,
        true,
        true,
        true,
        true,
        true,
        FormDef{AutoAttackDef{70.0f, 1.0f, 3.0f, std::nullopt, School::Physical, true},
                ResourceKind::Energy, false, false},
        "caster",
        true,
        true,
        true,
        false,
    };
    EXPECT_EQ(*read, expected);
    // Writes the record and reads it back, so a field that the writer skipped or wrote in a form
    // the reader takes differently would show as a difference.
    EXPECT_EQ(read_content_text<AuraDef>(ron::write_document(expected)).value(), expected);
}

TEST(AuraDef, ReadsFieldValues) {
    struct Case {
        std::string_view fields;
        // Applied to a fresh minimal_aura. An empty body means that the written field must leave
        // the record equal to its default, as with `form: None`.
        std::function<void(AuraDef&)> change;
    };
    // Besides values, these pin notation: a space before the bracket and a trailing comma in `Some
    // (600,)`, hexadecimal `0x10` read as 16, nested block comments, and an integer for a float
    // field. `Some(0)` and `None` must stay distinct, and a zero stack count or a negative
    // duration is read as written.
    const Case cases[] = {
        {"break_on_damage: Some(0)", [](AuraDef& a) { a.break_on_damage = 0; }},
        {"break_on_damage: Some (600,)", [](AuraDef& a) { a.break_on_damage = 600; }},
        {"break_on_damage: None", [](AuraDef&) {}},
        {"max_stacks: 0", [](AuraDef& a) { a.max_stacks = 0; }},
        {"max_stacks: 0x10", [](AuraDef& a) { a.max_stacks = 16; }},
        {"cancellable: false", [](AuraDef& a) { a.cancellable = false; }},
        {"cancellable: true", [](AuraDef&) {}},
        {"form: Some(())", [](AuraDef& a) { a.form = FormDef{}; }},
        {"form: Some(FormDef(as_caster: true))",
         [](AuraDef& a) {
             a.form = FormDef{std::nullopt, std::nullopt, true, false};
         }},
        {"form: None", [](AuraDef&) {}},
        {"dr: Some(Seduction)", [](AuraDef& a) { a.dr = DrCategory::Seduction; }},
        {"dr: Some(RandomRoot)", [](AuraDef& a) { a.dr = DrCategory::RandomRoot; }},
        {"school: Some(Holy)", [](AuraDef& a) { a.school = School::Holy; }},
        {R"(model: Some("war3.w3mod/units/critters/sheep/sheep.mdx"))",
         [](AuraDef& a) { a.model = "war3.w3mod/units/critters/sheep/sheep.mdx"; }},
        {R"(needs_form: Some("cat_form"))", [](AuraDef& a) { a.needs_form = "cat_form"; }},
        {"duration: -5", [](AuraDef& a) { a.duration = -5.0f; }},
        {"/* one /* two */ one */ hidden: true", [](AuraDef& a) { a.hidden = true; }},
        {"modifiers: [Stealth,]", [](AuraDef& a) { a.modifiers = {modifier::Stealth{}}; }},
    };
    for (const Case& c : cases) {
        const std::string text =
            std::string(R"((id: "a", name: "A", harmful: false, modifiers: [], )") +
            std::string(c.fields) + ")";
        // NOTE: a case naming `duration` or `modifiers` replaces the one the text gives.
        std::string patched = text;
        // Duration is required, so it is added unless the case brings its own. Inserting at size()
        // - 1 puts it before the closing bracket: `... modifiers: [], max_stacks: 0)` becomes `...
        // max_stacks: 0, duration: 1.0)`. The search covers the whole case text, so the word
        // inside a quoted value would count as well.
        if (c.fields.find("duration") == std::string_view::npos) {
            patched.insert(patched.size() - 1, ", duration: 1.0");
        }
        // Without this the field would appear twice, and duplicates are refused. The 15 characters
        // removed are `modifiers: [], ` with its trailing space, so the skeleton text and this
        // count must change together. The skeleton comes first in the string, so find hits it and
        // not the case's own field.
        if (c.fields.find("modifiers") != std::string_view::npos) {
            patched.replace(patched.find("modifiers: [], "), 15, "");
        }
        AuraDef expected = minimal_aura();
        c.change(expected);
        const ron::Result<AuraDef> read = read_content_text<AuraDef>(patched);
        // Stops the test at the first refused case, because the next line dereferences the result.
        ASSERT_TRUE(read) << patched << ": " << error_of(read);
        EXPECT_EQ(*read, expected) << patched;
    }
}

TEST(AuraDef, RefusesMalformedAuras) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Positions count from 1. A missing field is reported at the closing bracket, here column 50
    // for the first case, and when several are missing the first in declared order is named: a
    // text without `id` and `name` reports `id`. A duplicate or unknown field is reported at its
    // name, and a bad value at the value. Adding a field to AuraDef changes the list in the
    // `stacks` case.
    const Case cases[] = {
        {R"((id: "a", name: "A", duration: 1.0, harmful: true))",
         "1:50: Unexpected missing field named `modifiers` in `AuraDef`"},
        {R"((id: "a", name: "A", duration: 1.0, modifiers: []))",
         "1:50: Unexpected missing field named `harmful` in `AuraDef`"},
        {R"((duration: 1.0, harmful: true, modifiers: []))",
         "1:45: Unexpected missing field named `id` in `AuraDef`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, harmful: false, modifiers: []))",
         "1:52: Unexpected duplicate field named `harmful` in `AuraDef`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], stacks: 2))",
         "1:67: Unexpected field named `stacks` in `AuraDef`, expected one of `id`, `name`, "
         "`duration`, "
         "`harmful`, `dr`, `break_on_damage`, `clears_dots`, `dispellable`, `model`, `school`, "
         "`modifiers`, `description`, `max_stacks`, `single`, `runs_in_preparation`, `curse`, "
         "`hidden`, `lockout`, `form`, `needs_form`, `needs_stealth`, `consumable`, "
         "`starts_full`, `cancellable`"},
        {R"(FormDef(id: "a", name: "A", duration: 1.0, harmful: true, modifiers: []))",
         "1:1: Expected struct `AuraDef` but found `FormDef`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], model: "sheep.mdx"))",
         "1:74: Expected option, found a string"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], dr: Some(Polymorph)))",
         "1:76: unknown variant `Polymorph` in `DrCategory`, expected one of `Stun`, "
         "`Incapacitate`, `Disorient`, `Root`, `RandomRoot`, `Silence`, `Cyclone`, `KidneyShot`, "
         "`Charge`, `Horror`, `Seduction`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], dr: Some(stun)))",
         "1:76: unknown variant `stun` in `DrCategory`, expected one of `Stun`, "
         "`Incapacitate`, `Disorient`, `Root`, `RandomRoot`, `Silence`, `Cyclone`, `KidneyShot`, "
         "`Charge`, `Horror`, `Seduction`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], break_on_damage: 250))",
         "1:84: Expected option, found `250`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], max_stacks: 3.0))",
         "1:79: invalid type: floating point `3.0`, expected u8"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], max_stacks: 256))",
         "1:79: Integer is out of bounds, found `256`, expected u8"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [Stealth Frozen]))",
         "1:72: Expected comma, found `Frozen`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [Slow(0.3), CritVs(Stun)]))",
         "1:81: invalid length 1, expected tuple variant ModifierDef::CritVs with 2 elements"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: 1, modifiers: []))",
         "1:46: expected `true` or `false`, found `1`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], form: Some((speed: 1.0))))",
         "1:79: Unexpected field named `speed` in `FormDef`, expected one of `swing`, `shows`, "
         "`as_caster`, "
         "`own_body`"},
        {R"((id: "a", name: "A", duration: 1.0, harmful: true, modifiers: [], form: Some(AuraDef())))",
         "1:78: Expected struct `FormDef` but found `AuraDef`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<AuraDef>(c.text)), c.error) << c.text;
    }
}

TEST(AuraDef, ReadsListsOfAuras) {
    ron::Reader empty("[]");
    EXPECT_EQ(read_aura_list(empty).value(), std::vector<AuraDef>{});

    // The first element has no type name and the second has one, so both forms may stand in one
    // list. The list ends in a comma, and `duration: 2` gives an integer for a float.
    const std::string two =
        "[" + std::string(forbearance) +
        R"(, AuraDef(id: "b", name: "B", duration: 2, harmful: false, modifiers: [Stealth]),])";
    ron::Reader reader(two);
    const ron::Result<std::vector<AuraDef>> read = read_aura_list(reader);
    ASSERT_TRUE(read) << error_of(read);
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].id, "forbearance");
    EXPECT_EQ((*read)[1].id, "b");
    EXPECT_EQ((*read)[1].modifiers, std::vector<ModifierDef>{modifier::Stealth{}});

    const ron::Result<std::vector<AuraDef>> broken = read_content_text<std::vector<AuraDef>>(
        R"([(id: "a", name: "A", duration: 1.0, harmful: true, modifiers: []),
            (id: "b", name: "B", duration: 1.0, harmful: true, modifiers: [Slow])])");
    ASSERT_FALSE(broken);
    EXPECT_EQ(to_string(broken.error()), "2:80: Expected opening `(`, found `]`");

    ron::Reader one(forbearance);
    EXPECT_EQ(read_aura_def(one).value().name, "Forbearance");
}

}  // namespace
}  // namespace vornhall::content
