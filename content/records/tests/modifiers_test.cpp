/*
 * Checks modifier records on their way between text, value and debug print. Text goes through the
 * RON reader into a ModifierDef, and the tests compare the result with a hand-built value, or the
 * error, position included, with an exact string. A list with one default value per kind feeds the
 * two sweeps over all kinds, so a new kind joins them without an edit there. Two small parsers
 * near the end pull field names out of an error and out of a debug print, which lets the reader
 * and the printer be checked against each other.
 */
#include "content/records/modifiers.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using Modifiers = std::vector<ModifierDef>;

using testing::error_of;

/// One modifier of every kind, each with its payload's default values, in kind order.
template <std::size_t... I>
Modifiers every_kind(std::index_sequence<I...>) {
    // Expands to one element per index, so element i holds alternative i. Constructing by index
    // with no arguments value-initializes the payload, and it needs no list of payload types here.
    return {ModifierDef(std::in_place_index<I>)...};
}

// The length comes from modifier_kind_count, so the list grows together with the variant.
Modifiers every_kind() { return every_kind(std::make_index_sequence<modifier_kind_count>{}); }

TEST(ModifierDef, EveryKindReadsBackAsItsKindInDeclaredOrder) {
    const Modifiers all = every_kind();
    // The position i serves three checks at once: the name in the table, the index of the variant
    // that was read, and the name found through modifier_kind. They agree only while the table and
    // the variant keep the same order.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::string text = ron::write_document(all[i]);
        // This is a prefix test because kinds with a payload write more after the name. A longer
        // name with the same beginning would pass here, but the index check below would catch it.
        EXPECT_TRUE(text.starts_with(modifier_kind_names[i])) << text;
        const ron::Result<ModifierDef> read = read_content_text<ModifierDef>(text);
        // Stops the test on a failed read, since the next lines dereference the result.
        ASSERT_TRUE(read) << text << ": " << error_of(read);
        EXPECT_EQ(read->index(), i) << text;
        EXPECT_EQ(*read, all[i]) << text;
        EXPECT_EQ(modifier_kind_name(modifier_kind(*read)), modifier_kind_names[i]);
    }
    // The loop would still pass if the table and the variant were reordered in the same way. These
    // fixed positions catch such a shift, because the expected names and numbers are written out
    // by hand.
    EXPECT_EQ(modifier_kind_names[0], "Control");
    EXPECT_EQ(modifier_kind_names[4], "MagicAbsorb");
    EXPECT_EQ(modifier_kind_names[135], "CostPerDose");
    EXPECT_EQ(static_cast<std::size_t>(ModifierKind::Doom), 118u);
}

// Names are matched by case: `stealth` is refused although `Stealth` is a kind. The expected
// message is built from the name table, so adding a kind changes both sides together.
TEST(ModifierDef, UnknownKindListsAllNamesInOrder) {
    std::string expected = "1:1: unknown variant `stealth` in `ModifierDef`, expected one of ";
    for (std::size_t i = 0; i < modifier_kind_count; ++i) {
        // The first name gets no comma in front. For names A and B the text grows to "`A`, `B`".
        expected += (i == 0 ? "`" : ", `") + std::string(modifier_kind_names[i]) + "`";
    }
    EXPECT_EQ(error_of(read_content_text<ModifierDef>("stealth")), expected);
}

TEST(ModifierDef, ReadsEachPayloadShape) {
    struct Case {
        std::string_view text;
        ModifierDef expected;
    };
    // Covers what the reader tolerates: a trailing comma, spaces around the parentheses, a whole
    // number for a float, and hexadecimal, where 0x10 gives 16. The values 4294967295 and 255 are
    // the largest that fit u32 and u8, and the refusal test uses the next number up for each.
    const Case cases[] = {
        {"Stealth", modifier::Stealth{}},
        {"Slow(0.3)", modifier::Slow{0.3f}},
        {"Slow(0.3,)", modifier::Slow{0.3f}},
        {"Slow ( 0.3 , )", modifier::Slow{0.3f}},
        {"Speed(1)", modifier::Speed{1.0f}},
        {"Haste(-0.5)", modifier::Haste{-0.5f}},
        {"Absorb(900)", modifier::Absorb{900}},
        {"Health(4294967295)", modifier::Health{4294967295u}},
        {"HealAbsorb(0x10)", modifier::HealAbsorb{16}},
        {"Grows(3)", modifier::Grows{3}},
        {"Grows(255)", modifier::Grows{255}},
        {R"(Quicken("regrowth"))", modifier::Quicken{"regrowth"}},
        {R"(Ripens(""))", modifier::Ripens{""}},
        {"Control(Stun)", modifier::Control{Control::Stun}},
        {"ImmuneControl(Fear,)", modifier::ImmuneControl{Control::Fear}},
        {"Ward(Horror)", modifier::Ward{Control::Horror}},
        {"LockSchool(Holy)", modifier::LockSchool{School::Holy}},
        {"CritVs(Stun, 0.5)", modifier::CritVs{Control::Stun, 0.5f}},
        {"SchoolDamageTaken(Physical, 0.75)", modifier::SchoolDamageTaken{School::Physical, 0.75f}},
        {"SchoolLeech(Shadow, 0.2,)", modifier::SchoolLeech{School::Shadow, 0.2f}},
        {"MagicAbsorb(share: 0.75, most: 2600)", modifier::MagicAbsorb{0.75f, 2600}},
        {"Periodic(interval: 3.0, amount: -160.0)", modifier::Periodic{3.0f, -160.0f}},
    };
    for (const Case& c : cases) {
        const ron::Result<ModifierDef> read = read_content_text<ModifierDef>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        // Floats are compared exactly, so reading "0.3" must give the same float as the literal
        // 0.3f.
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(ModifierDef, ReadsLists) {
    struct Case {
        std::string_view text;
        Modifiers expected;
    };
    // The last case puts a line break and a comment between elements, which the list reader has to
    // skip like a space.
    const Case cases[] = {
        {"[]", {}},
        {"[Stealth]", {modifier::Stealth{}}},
        {"[Stealth,]", {modifier::Stealth{}}},
        {"[Frozen, Control(Root)]", {modifier::Frozen{}, modifier::Control{Control::Root}}},
        {"[Control(Stun), Frozen,\n // a comment\n Slow(0.5)]",
         {modifier::Control{Control::Stun}, modifier::Frozen{}, modifier::Slow{0.5f}}},
    };
    for (const Case& c : cases) {
        const ron::Result<Modifiers> read = read_content_text<Modifiers>(c.text);
        ASSERT_TRUE(read) << c.text << ": " << error_of(read);
        EXPECT_EQ(*read, c.expected) << c.text;
    }
    // The two functions called here take a Reader directly instead of going through
    // read_content_text: one reads a list, the other a single modifier.
    ron::Reader reader("[Stealth, Slow(0.3)]");
    // The outer parentheses are needed because the preprocessor doesn't treat braces as grouping.
    // Without them the commas in the initializer would split it into extra macro arguments.
    EXPECT_EQ(read_modifier_list(reader).value(),
              (Modifiers{modifier::Stealth{}, modifier::Slow{0.3f}}));
    ron::Reader one("Absorb(600)");
    EXPECT_EQ(read_modifier_value(one).value(), ModifierDef{modifier::Absorb{600}});
}

TEST(ModifierDef, RefusesMalformedPayloads) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Positions are line:column, counted from 1. In "[CritVs(Stun)]" the bracket is column 1 and
    // the name fills 2 to 7, so the length error at 1:8 points at the opening parenthesis. Too few
    // values give that length error, while a third value is reported at its own column as a
    // missing `)`. A unit kind such as Stealth doesn't take the `(` after it, so the list
    // complains that it expected a comma.
    const Case cases[] = {
        {"[CritVs(Stun)]",
         "1:8: invalid length 1, expected tuple variant ModifierDef::CritVs with 2 elements"},
        {"[SchoolDamageDealt(Fire,)]",
         "1:19: invalid length 1, expected tuple variant ModifierDef::SchoolDamageDealt with 2 "
         "elements"},
        {"[CritVs()]",
         "1:8: invalid length 0, expected tuple variant ModifierDef::CritVs with 2 elements"},
        {"[CritVs(Stun, 0.5, 0.5)]", "1:20: Expected closing `)`, found `0.5`"},
        {"[CritVs(0.5, Stun)]", "1:9: expected a variant of `Control`, found `0.5`"},
        {"[Absorb(-5)]", "1:9: Integer is out of bounds, found `-5`, expected u32"},
        {"[Absorb(600.0)]", "1:9: invalid type: floating point `600.0`, expected u32"},
        {"[Absorb(4294967296)]", "1:9: Integer is out of bounds, found `4294967296`, expected u32"},
        {"[Grows(256)]", "1:8: Integer is out of bounds, found `256`, expected u8"},
        {"[Slow]", "1:6: Expected opening `(`, found `]`"},
        {"[Slow(0.3]", "1:10: Expected closing `)`, found `]`"},
        {"[Slow(\"fast\")]", "1:7: expected a number, found a string"},
        {"[Quicken(regrowth)]", "1:10: Expected string, found `regrowth`"},
        {"[Control(stun)]",
         "1:10: unknown variant `stun` in `Control`, expected one of `Stun`, `Incapacitate`, "
         "`Fear`, `Root`, `Silence`, `Disorient`, `Horror`"},
        {"[LockSchool(holy)]",
         "1:13: unknown variant `holy` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, `Nature`, `Shadow`, `Holy`"},
        {"[Stealth(1)]", "1:9: Expected comma, found `(`"},
        {"[Stealth Frozen]", "1:10: Expected comma, found `Frozen`"},
        {"[MagicAbsorb]",
         "1:13: Expected opening `(` for struct `ModifierDef::MagicAbsorb`, found `]`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<Modifiers>(c.text)), c.error) << c.text;
    }
}

// Equality needs the same kind and equal payloads, and floats follow the usual numeric rules, not
// a comparison of bits.
TEST(ModifierDef, ComparesKindsAndPayloadsAsNumbers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ModifierDef{modifier::Slow{0.5f}}, ModifierDef{modifier::Slow{0.5f}});
    // The payloads are equal here, so only the kind can tell the two apart.
    EXPECT_NE(ModifierDef{modifier::Slow{0.5f}}, ModifierDef{modifier::FadingSlow{0.5f}});
    EXPECT_NE(ModifierDef{modifier::Slow{0.5f}}, ModifierDef{modifier::Slow{0.25f}});
    // Zero and negative zero are equal as numbers although their bits differ.
    EXPECT_EQ(ModifierDef{modifier::Slow{0.0f}}, ModifierDef{modifier::Slow{-0.0f}});
    // NaN is unequal to itself, so a modifier holding one never equals its own copy. A round trip
    // checked with EXPECT_EQ therefore can't use NaN.
    EXPECT_NE(ModifierDef{modifier::Slow{nan}}, ModifierDef{modifier::Slow{nan}});
    EXPECT_EQ(ModifierDef{modifier::ImmuneAll{}}, ModifierDef{modifier::ImmuneAll{}});
    EXPECT_NE(ModifierDef{modifier::ImmuneAll{}}, ModifierDef{modifier::Occupied{}});
    EXPECT_NE(ModifierDef{modifier::Quicken{"a"}}, ModifierDef{modifier::MoveCast{"a"}});
    const modifier::Pulse pulse{1.0f, 6.0f, 0.0f, "chill", std::nullopt, false};
    modifier::Pulse other = pulse;
    EXPECT_EQ(ModifierDef{pulse}, ModifierDef{other});
    // Changes one optional field from empty to set, which is enough to make the copy differ.
    other.school = School::Physical;
    EXPECT_NE(ModifierDef{pulse}, ModifierDef{other});
    // Both effects carry 120 with the same trigger and lockout, so the difference must come from
    // the nested effect's kind.
    const modifier::Orbs heal{OrbsOn::Damage, orb_effect::Heal{120.0f}, 2.0f};
    const modifier::Orbs mana{OrbsOn::Damage, orb_effect::Mana{120.0f}, 2.0f};
    EXPECT_NE(ModifierDef{heal}, ModifierDef{mana});
    EXPECT_NE((ModifierDef{modifier::Periodic{nan, 1.0f}}),
              (ModifierDef{modifier::Periodic{nan, 1.0f}}));
}

TEST(ModifierDef, WritesEveryKindAndReadsItBack) {
    const Modifiers written = {
        modifier::Stealth{},
        modifier::Slow{0.3f},
        modifier::Absorb{900},
        modifier::Quicken{"regrowth"},
        modifier::CritVs{Control::Fear, 0.5f},
        modifier::LockSchool{School::Holy},
        modifier::Pulse{1.0f, 6.0f, 40.0f, std::nullopt, School::Fire, false},
        modifier::Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{100.0f, "static_charge"}, 2.0f},
        modifier::Energize{1.0f, 150.0f, ResourceKind::Mana},
    };
    // The written form has no spaces, puts named fields in parentheses, and wraps a set optional
    // in Some(...) while an empty one becomes None. Whole floats keep their ".0", and 0.3f comes
    // out as 0.3.
    const std::string text = ron::write_document(written);
    EXPECT_EQ(
        text,
        "[Stealth,Slow(0.3),Absorb(900),Quicken(\"regrowth\"),CritVs(Fear,0.5),"
        "LockSchool(Holy),Pulse(interval:1.0,radius:6.0,amount:40.0,aura:None,school:Some("
        "Fire),weapon:false),Orbs(on:WeaponBlow,effect:Strike(amount:100.0,aura:Some(\"static_"
        "charge\")),lockout:2.0),Energize(interval:1.0,amount:150.0,resource:Some(Mana))]");
    // Reading the text back covers what the string comparison can't: that the reader accepts the
    // writer's own output and loses nothing.
    EXPECT_EQ(read_content_text<Modifiers>(text).value(), written);
}

TEST(ModifierDef, PrintsInDebugNotation) {
    struct Case {
        ModifierDef modifier;
        std::string_view text;
    };
    // The debug form differs from the written one: named fields stand in braces with spaces, and
    // values are separated by a comma and a space. Negative zero keeps its sign, and quotes,
    // backslashes and line breaks in strings are escaped. The large value is printed without an
    // exponent: 1e20f is really 100000002004087734272, but the shortest digits that identify the
    // float are used and padded with zeros.
    const Case cases[] = {
        {modifier::Stealth{}, "Stealth"},
        {modifier::Slow{0.3f}, "Slow(0.3)"},
        {modifier::Speed{1.0f}, "Speed(1.0)"},
        {modifier::Haste{-0.0f}, "Haste(-0.0)"},
        {modifier::DamageTaken{std::numeric_limits<float>::infinity()}, "DamageTaken(inf)"},
        {modifier::DamageTaken{std::numeric_limits<float>::quiet_NaN()}, "DamageTaken(NaN)"},
        {modifier::MaxHealth{1e20f}, "MaxHealth(100000000000000000000.0)"},
        {modifier::Absorb{900}, "Absorb(900)"},
        {modifier::Grows{3}, "Grows(3)"},
        {modifier::Quicken{"regrowth"}, R"(Quicken("regrowth"))"},
        {modifier::Then{"a\"b\\c\n"}, R"(Then("a\"b\\c\n"))"},
        {modifier::Control{Control::Stun}, "Control(Stun)"},
        {modifier::LockSchool{School::Holy}, "LockSchool(Holy)"},
        {modifier::CritVs{Control::Stun, 0.5f}, "CritVs(Stun, 0.5)"},
        {modifier::SchoolDamageTaken{School::Physical, 0.75f}, "SchoolDamageTaken(Physical, 0.75)"},
        {modifier::MagicAbsorb{0.75f, 2600}, "MagicAbsorb { share: 0.75, most: 2600 }"},
        {modifier::HurryAll{"chaos_bolt", 0.1f, 1.0f},
         R"(HurryAll { spell: "chaos_bolt", share: 0.1, most: 1.0 })"},
        {modifier::Pulse{1.0f, 6.0f, 0.0f, "chill", std::nullopt, false},
         R"(Pulse { interval: 1.0, radius: 6.0, amount: 0.0, aura: Some("chill"), school: None, weapon: false })"},
        {modifier::Pulse{1.0f, 6.0f, 40.0f, std::nullopt, School::Fire, false},
         "Pulse { interval: 1.0, radius: 6.0, amount: 40.0, aura: None, school: Some(Fire), "
         "weapon: false }"},
        {modifier::Energize{0.5f, 5.0f, ResourceKind::RunicPower},
         "Energize { interval: 0.5, amount: 5.0, resource: Some(RunicPower) }"},
        {modifier::Doom{"chaos_bolt", 3, "doom", 0.5f},
         R"(Doom { spell: "chaos_bolt", at_least: 3, aura: "doom", factor: 0.5 })"},
        {modifier::Explode{School::Nature, 280.0f, 0.0f, 0.0f, true},
         "Explode { school: Nature, amount: 280.0, splash: 0.0, radius: 0.0, dispelled: true }"},
        {modifier::Orbs{OrbsOn::WeaponBlow, orb_effect::Strike{100.0f, "static_charge"}, 2.0f},
         R"(Orbs { on: WeaponBlow, effect: Strike { amount: 100.0, aura: Some("static_charge") }, lockout: 2.0 })"},
        {modifier::Orbs{OrbsOn::Damage, orb_effect::Heal{120.0f}, 2.0f},
         "Orbs { on: Damage, effect: Heal(120.0), lockout: 2.0 }"},
        {modifier::Orbs{OrbsOn::Damage, orb_effect::Mana{200.0f}, 0.0f},
         "Orbs { on: Damage, effect: Mana(200.0), lockout: 0.0 }"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_modifier(c.modifier), c.text);
    }
}

/// The names in "... expected one of `a`, `b`, `c`" or "... expected `a` or `b`".
std::vector<std::string> listed_names(std::string_view error) {
    std::vector<std::string> names;
    // Starts after the part that quotes the offending name, otherwise `zzz` and the record's name
    // would be collected too. If the marker is absent, the search begins at npos, finds nothing
    // and the list stays empty.
    const std::size_t from = error.find(", expected");
    for (std::size_t at = error.find('`', from); at != std::string_view::npos;) {
        // Backticks are taken in pairs. After a name, the search resumes behind its closing
        // backtick, so for "`a` or `b`" the text between the names is skipped.
        const std::size_t end = error.find('`', at + 1);
        names.emplace_back(error.substr(at + 1, end - at - 1));
        at = error.find('`', end + 1);
    }
    return names;
}

/// The field names of a debug text "Kind { a: 1.0, b: Inner { c: 2.0 } }", outer level only.
std::vector<std::string> printed_fields(std::string_view text) {
    std::vector<std::string> names;
    // Only kinds with named fields print a brace, so "Stealth" and "Slow(0.3)" give an empty list.
    const std::size_t open = text.find(" { ");
    if (open == std::string_view::npos) {
        return names;
    }
    // Drops the 3 characters of " { " and the 2 of " }" at the end. For "Kind { a: 1.0 }" the size
    // is 15 and open is 4, which leaves 6 characters: "a: 1.0".
    const std::string_view body = text.substr(open + 3, text.size() - open - 5);
    const auto add = [&](std::string_view field) {
        names.emplace_back(field.substr(0, field.find(':')));
    };
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // Braces and parentheses both count as nesting, so the commas inside a nested effect or a
        // tuple don't end an outer field.
        depth += (c == '{' || c == '(') ? 1 : (c == '}' || c == ')') ? -1 : 0;
        if (depth == 0 && body.substr(i, 2) == ", ") {
            add(body.substr(start, i - start));
            // Steps over the comma and the space, so the next field begins at its name.
            start = i + 2;
        }
    }
    // The last field has no separator behind it, so the loop leaves it for this call.
    add(body.substr(start));
    return names;
}

// Compares two separate sources: the fields the printer shows and the fields the reader says it
// accepts. A field added to only one of them, or listed in a different order, fails the test.
TEST(ModifierDef, PrintsTheSettingsThatItReads) {
    std::size_t with_settings = 0;
    for (const ModifierDef& modifier : every_kind()) {
        const std::string printed = format_modifier(modifier);
        EXPECT_TRUE(printed.starts_with(modifier_kind_name(modifier_kind(modifier)))) << printed;
        const std::vector<std::string> fields = printed_fields(printed);
        // Unit and positional kinds have no field names to compare.
        if (fields.empty()) {
            continue;
        }
        ++with_settings;
        // `zzz` is a field no kind has, so the read must fail, and the error then lists the
        // accepted names.
        const std::string text =
            std::string(modifier_kind_name(modifier_kind(modifier))) + "(zzz: 0)";
        EXPECT_EQ(listed_names(error_of(read_content_text<ModifierDef>(text))), fields) << printed;
    }
    // Guards against a sweep that skips too much, for example if the debug form lost its braces
    // and every list came back empty. Adding or removing a kind with named fields means changing
    // this number.
    EXPECT_EQ(with_settings, 33u);
}

}  // namespace
}  // namespace vornhall::content
