// The shared reading rules of content records, checked on a small aura-like record whose
// fields have the shapes of the real ones (a u8 count, an optional u32, a flag, a list of
// modifiers with unit, one-value, two-value and named-field variants).

#include "content/records/reading.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

#include "content/records/controls.hpp"
#include "content/records/payload_enums.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content::reading_test {

namespace mod {
// Stands for a variant without a payload. The defaulted comparison is still needed, because
// comparing two variants requires == on each alternative.
struct Stealth {
    bool operator==(const Stealth&) const = default;
};
// Reads the text `Control(...)`. The name differs from the text so that the struct doesn't hide
// the Control enum it holds.
struct ControlOf {
    Control kind = Control::Stun;
    bool operator==(const ControlOf&) const = default;
};
struct Absorb {
    std::uint32_t amount = 0;
    bool operator==(const Absorb&) const = default;
};
struct CritVs {
    Control control = Control::Stun;
    float share = 0.0f;
    bool operator==(const CritVs&) const = default;
};
struct MagicAbsorb {
    float share = 0.0f;
    std::uint32_t most = 0;
    bool operator==(const MagicAbsorb&) const = default;
};
}  // namespace mod

using Modifier =
    std::variant<mod::Stealth, mod::ControlOf, mod::Absorb, mod::CritVs, mod::MagicAbsorb>;

namespace mod {
// Both fields are required, so `MagicAbsorb(share: 0.5)` is refused for lacking `most`.
constexpr ron::Field<MagicAbsorb> magic_absorb_fields[] = {
    ron::required<&MagicAbsorb::share>("share"),
    ron::required<&MagicAbsorb::most>("most"),
};
// This name appears in error messages only as text; the refusal cases below spell it out in full.
constexpr ron::RecordDesc<MagicAbsorb> magic_absorb_desc{"ModifierDef::MagicAbsorb",
                                                         magic_absorb_fields};
// Ties each name in the text to an alternative and to the shape of its payload: nothing, one
// value, two values in order, or named fields. The member pointers say where each value is stored,
// so for CritVs the control comes first and the share second.
constexpr ron::VariantCase<Modifier> modifier_cases[] = {
    ron::unit_case<Stealth>("Stealth"),
    ron::value_case<&ControlOf::kind>("Control"),
    ron::value_case<&Absorb::amount>("Absorb"),
    ron::tuple_case<&CritVs::control, &CritVs::share>("CritVs"),
    ron::struct_case<magic_absorb_desc>("MagicAbsorb"),
};
constexpr ron::EnumDesc<Modifier> modifier_desc{"ModifierDef", modifier_cases};
// Has to live in `mod`. Modifier is an alias for a std::variant, so argument-dependent lookup
// searches the namespaces of its alternatives, not the one where the alias is declared.
ron::Status read_value(ron::Reader& reader, Modifier& out) {
    return ron::read_enum(reader, modifier_desc, out);
}
}  // namespace mod

// The member initializers are the values a left-out optional field ends up with, such as 1 for
// max_stacks.
struct Aura {
    std::string id;
    float duration = 0.0f;
    bool harmful = false;
    std::optional<Control> dr;
    std::uint8_t max_stacks = 1;
    std::optional<std::uint32_t> break_on_damage;
    std::vector<Modifier> modifiers;
    std::optional<RuneEffectDef> runes;
    std::optional<PetCommand> command;
    bool operator==(const Aura&) const = default;
};

// The order here is the order in which an unknown-field error lists the names, so moving an entry
// changes an expected message below.
constexpr ron::Field<Aura> aura_fields[] = {
    ron::required<&Aura::id>("id"),
    ron::required<&Aura::duration>("duration"),
    ron::with_default<&Aura::harmful>("harmful"),
    ron::with_default<&Aura::dr>("dr"),
    ron::with_default<&Aura::max_stacks>("max_stacks"),
    ron::with_default<&Aura::break_on_damage>("break_on_damage"),
    ron::with_default<&Aura::modifiers>("modifiers"),
    ron::with_default<&Aura::runes>("runes"),
    ron::with_default<&Aura::command>("command"),
};
// The text calls the record `AuraDef`, not Aura. That is the one name accepted before the opening
// parenthesis.
constexpr ron::RecordDesc<Aura> aura_desc{"AuraDef", aura_fields};
ron::Status read_value(ron::Reader& reader, Aura& out) {
    return ron::read_record(reader, aura_desc, out);
}

/// A record that nests: each level is a record and a list.
struct Node {
    // A vector of a type that is still incomplete is allowed as a member since C++17, which lets
    // the record contain itself.
    std::vector<Node> children;
};
// Having a default makes `()` a valid node without children, used below as the innermost level.
constexpr ron::Field<Node> node_fields[] = {ron::with_default<&Node::children>("children")};
constexpr ron::RecordDesc<Node> node_desc{"Node", node_fields};
// Reading the children comes back to this function for each nested node, so the depth of the text
// becomes depth of recursion.
ron::Status read_value(ron::Reader& reader, Node& out) {
    return ron::read_record(reader, node_desc, out);
}

using testing::error_of;

TEST(ContentReading, ReadsTheSameWithOrWithoutRecordNameAndTrailingComma) {
    // Serves as the baseline for the other spellings. It writes the duration as 8 where they write
    // 8.0, so it also shows that both give the same float.
    const ron::Result<Aura> plain = read_content_text<Aura>(R"((id: "a", duration: 8))");
    ASSERT_TRUE(plain) << error_of(plain);
    EXPECT_EQ(plain->duration, 8.0f);
    EXPECT_EQ(plain->max_stacks, 1);
    // Covers the record name, a space before the parenthesis, swapped fields, a trailing comma,
    // and a block comment inside another one, which must end at the outer closing mark.
    for (const char* text :
         {R"(AuraDef(id: "a", duration: 8.0,))", R"(AuraDef (duration: 8.0, id: "a"))",
          R"((id: "a", /* one /* two */ one */ duration: 8.0))"}) {
        const ron::Result<Aura> named = read_content_text<Aura>(text);
        ASSERT_TRUE(named) << text << ": " << error_of(named);
        EXPECT_EQ(*named, *plain) << text;
    }
}

TEST(ContentReading, ReadsFieldValues) {
    struct Case {
        std::string_view fields;
        Aura expected;
    };
    // Builds the expected record from the two required values, then applies one change, so each
    // case states only what its text adds.
    const auto aura = [](auto change) {
        Aura a;
        a.id = "a";
        a.duration = 1.0f;
        change(a);
        return a;
    };
    const Case cases[] = {
        {"max_stacks: 0x10", aura([](Aura& a) { a.max_stacks = 16; })},
        {"max_stacks: 255", aura([](Aura& a) { a.max_stacks = 255; })},
        {"break_on_damage: Some(600)", aura([](Aura& a) { a.break_on_damage = 600; })},
        {"break_on_damage: Some (600,)", aura([](Aura& a) { a.break_on_damage = 600; })},
        {"break_on_damage: None", aura([](Aura& a) { a.break_on_damage = std::nullopt; })},
        {"modifiers: []", aura([](Aura&) {})},
        {"modifiers: [Stealth,]", aura([](Aura& a) { a.modifiers = {mod::Stealth{}}; })},
        {"modifiers: [Control(Horror), Absorb(900), CritVs(Fear, 0.5,), MagicAbsorb(share: 0.75, "
         "most: 2600)]",
         aura([](Aura& a) {
             a.modifiers = {mod::ControlOf{Control::Horror}, mod::Absorb{900},
                            mod::CritVs{Control::Fear, 0.5f}, mod::MagicAbsorb{0.75f, 2600}};
         })},
        {"dr: Some(Stun)", aura([](Aura& a) { a.dr = Control::Stun; })},
        {"runes: Some(Hasten(2))", aura([](Aura& a) { a.runes = rune_effect::Hasten{2.0f}; })},
        {"runes: Some(RefreshOne)", aura([](Aura& a) { a.runes = rune_effect::RefreshOne{}; })},
        {"command: Some(Follow)", aura([](Aura& a) { a.command = PetCommand::Follow; })},
        {"duration: -1e9", aura([](Aura& a) { a.duration = -1e9f; })},
        {"duration: inf", aura([](Aura& a) { a.duration = INFINITY; })},
    };
    for (const Case& c : cases) {
        // The duration is required but may be given only once, so it is added just for the cases
        // that don't set it. "max_stacks: 255" becomes `(id: "a", max_stacks: 255, duration:
        // 1.0)`.
        const bool has_duration = c.fields.find("duration") != std::string_view::npos;
        const std::string text = std::string(R"((id: "a", )") + std::string(c.fields) +
                                 (has_duration ? ")" : ", duration: 1.0)");
        const ron::Result<Aura> read = read_content_text<Aura>(text);
        ASSERT_TRUE(read) << text << ": " << error_of(read);
        EXPECT_EQ(*read, c.expected) << text;
    }
    const ron::Result<Aura> control =
        read_content_text<Aura>(R"((id: "a", duration: 1.0, modifiers: [Control(Horror)]))");
    ASSERT_TRUE(control);
    // Pins the number behind the name: Horror is the seventh control, counted from 0. Inserting a
    // control before it would change the value.
    EXPECT_EQ(static_cast<int>(std::get<mod::ControlOf>(control->modifiers[0]).kind), 6);
}

TEST(ContentReading, RefusesMalformedRecords) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // A repeated field is refused at its second name before its value is read, which is why
    // `harmful: maybe` gives the duplicate error and not one about the value. With several
    // required fields missing, the first in the field table is named. The last case expects column
    // 13 because the 12 spaces of indentation in the raw string count, so reindenting that text
    // breaks it.
    const Case cases[] = {
        {R"(FormDef(id: "a", duration: 1.0))",
         "1:1: Expected struct `AuraDef` but found `FormDef`"},
        {R"((id: "a", harmful: true, duration: 1.0, harmful: false))",
         "1:41: Unexpected duplicate field named `harmful` in `AuraDef`"},
        {R"((id: "a", harmful: true, duration: 1.0, harmful: maybe))",
         "1:41: Unexpected duplicate field named `harmful` in `AuraDef`"},
        {R"((harmful: true))", "1:15: Unexpected missing field named `id` in `AuraDef`"},
        {R"((id: "a", durration: 1.0))",
         "1:11: Unexpected field named `durration` in `AuraDef`, expected one of `id`, `duration`, "
         "`harmful`, `dr`, "
         "`max_stacks`, `break_on_damage`, `modifiers`, `runes`, `command`"},
        {R"((id: "a", duration: 1.0, max_stacks: 3.0))",
         "1:38: invalid type: floating point `3.0`, expected u8"},
        {R"((id: "a", duration: 1.0, max_stacks: 256))",
         "1:38: Integer is out of bounds, found `256`, expected u8"},
        {R"((id: "a", duration: 1.0, break_on_damage: 600))", "1:43: Expected option, found `600`"},
        {R"((id: "a", duration: 1.0, modifiers: [Stealth Stealth]))",
         "1:46: Expected comma, found `Stealth`"},
        {R"((id: "a", duration: 1.0, dr: Some(stun)))",
         "1:35: unknown variant `stun` in `Control`, expected one of `Stun`, `Incapacitate`, "
         "`Fear`, `Root`, "
         "`Silence`, `Disorient`, `Horror`"},
        {R"((id: "a", duration: 1.0, modifiers: [CritVs(Stun)]))",
         "1:44: invalid length 1, expected tuple variant ModifierDef::CritVs with 2 elements"},
        {R"((id: "a", duration: 1.0, modifiers: [MagicAbsorb(share: 0.5)]))",
         "1:60: Unexpected missing field named `most` in `ModifierDef::MagicAbsorb`"},
        {R"((id: "a", duration: 1.0, modifiers: [MagicAbsorb(radius: 0.5)]))",
         "1:50: Unexpected field named `radius` in `ModifierDef::MagicAbsorb`, expected `share` or "
         "`most`"},
        {R"((id: "a", duration: 1.0, runes: Some(Hasten)))",
         "1:44: Expected opening `(`, found `)`"},
        {R"((id: "a", duration: 1.0, runes: Some(Refresh)))",
         "1:38: unknown variant `Refresh` in `RuneEffectDef`, expected one of `RefreshAll`, "
         "`RefreshOne`, "
         "`Hasten`"},
        {R"((id: "a", duration: 1.0, command: Some(Stay)))",
         "1:40: unknown variant `Stay` in `PetCommand`, expected `Attack` or `Follow`"},
        {R"((id: 7, duration: 1.0))", "1:6: Expected string, found `7`"},
        {R"((id: "a", duration: "1.0"))", "1:21: expected a number, found a string"},
        {R"((id: "a", duration: 1.0)
            (id: "b", duration: 1.0))",
         "2:13: Non-whitespace trailing characters, found `(`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(read_content_text<Aura>(c.text)), c.error) << c.text;
    }
}

TEST(ContentReading, WritesRuneEffectsBack) {
    const std::vector<RuneEffectDef> effects = {
        rune_effect::RefreshAll{}, rune_effect::RefreshOne{}, rune_effect::Hasten{2.0f}};
    // The writer leaves out the spaces after commas, while the text read below has them; both
    // stand for the same list.
    EXPECT_EQ(ron::write_document(effects), "[RefreshAll,RefreshOne,Hasten(2.0)]");
    EXPECT_EQ(read_content_text<std::vector<RuneEffectDef>>("[RefreshAll, RefreshOne, Hasten(2.0)]")
                  .value(),
              effects);
}

// Wraps the innermost text in the given number of records. A count of 2 around "()" gives
// "(children: [(children: [()])])", where each step adds two levels: a record and its list.
std::string nested_nodes(std::size_t count, std::string_view innermost) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += "(children: [";
    }
    text += innermost;
    for (std::size_t i = 0; i < count; ++i) {
        text += "])";
    }
    return text;
}

TEST(ContentReading, RefusesMoreThan128Levels) {
    // 64 records each holding a list: 128 levels.
    EXPECT_TRUE(read_content_text<Node>(nested_nodes(64, "")));
    // The extra `()` is one more record inside 128 levels, which makes 129, the smallest depth
    // that must be refused.
    const ron::Result<Node> deeper = read_content_text<Node>(nested_nodes(64, "()"));
    ASSERT_FALSE(deeper);
    EXPECT_EQ(deeper.error().message, "exceeded the nesting limit of 128");
    // The limit has to stop the read early. Without it, recursion through 100,000 nested records
    // could exhaust the stack instead of returning an error.
    EXPECT_FALSE(read_content_text<Node>(nested_nodes(100'000, "")));
}

}  // namespace vornhall::content::reading_test
