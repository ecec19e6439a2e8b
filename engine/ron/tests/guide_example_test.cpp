// The record reader of engine/ron/README.md, compiled and checked against the texts and
// errors that the guide shows.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::ron::guide {

// `school_names` pairs with these enumerators by position: `Fire` is index 2 in both. A new school
// has to go in the same place in both lists, or names and values drift apart.
enum class School : std::uint8_t { Physical, Arcane, Fire };
inline constexpr std::string_view school_names[] = {"Physical", "Arcane", "Fire"};

namespace blow {
struct Miss {
    // Comparing two variants needs `==` on each alternative, so even the empty one declares it.
    // The test below compares whole vectors of blows.
    bool operator==(const Miss&) const = default;
};
struct Hit {
    float amount = 0.0f;
    bool operator==(const Hit&) const = default;
};
struct Split {
    School school = School::Physical;
    float share = 0.0f;
    bool operator==(const Split&) const = default;
};
struct Burn {
    float amount = 0.0f;
    // Kept when the text omits `ticks`, so `Burn(amount: 10.0)` reads as 10.0 and 3.
    std::uint8_t ticks = 3;
    bool operator==(const Burn&) const = default;
};
}  // namespace blow
using BlowDef = std::variant<blow::Miss, blow::Hit, blow::Split, blow::Burn>;

// The initialisers are the defaults of the optional fields. `id` and `range` are declared as
// required below, so a successful read replaces their initial values.
struct StrikeDef {
    std::string id;
    float range = 0.0f;
    std::uint8_t charges = 1;
    std::optional<float> speed;
    School school = School::Physical;
    std::vector<BlowDef> blows;
};

Status read_value(Reader& r, School& out) { return read_unit_enum(r, "School", school_names, out); }
void write_value(Writer& w, School value) { write_unit_enum(w, school_names, value); }

namespace blow {
// The description holds only a span over this array, so the array must live as long as the
// description does. At namespace scope both last for the whole program.
constexpr Field<Burn> burn_fields[] = {
    required<&Burn::amount>("amount"),
    with_default<&Burn::ticks>("ticks"),
};
// The qualified name appears in field errors, as in "missing field named `amount` in
// `BlowDef::Burn`".
constexpr RecordDesc<Burn> burn_desc{"BlowDef::Burn", burn_fields};

// One case for each form of variant: `Miss` stands alone, `Hit(120)` holds one value, `Split(Fire,
// 0.5)` holds values by position, and `Burn(amount: 10.0)` holds named fields. For `Split`, the
// order of the member pointers is the order in the text.
constexpr VariantCase<BlowDef> blow_cases[] = {
    unit_case<Miss>("Miss"),
    value_case<&Hit::amount>("Hit"),
    tuple_case<&Split::school, &Split::share>("Split"),
    struct_case<burn_desc>("Burn"),
};
constexpr EnumDesc<BlowDef> blow_desc{"BlowDef", blow_cases};

// These two stand in `blow` because `BlowDef` is only an alias of a `std::variant`.
// Argument-dependent lookup searches the namespaces of the template arguments, here `blow`, and
// not the one that holds the alias. Moved out to `guide`, they would not be found that way from
// the vector templates.
Status read_value(Reader& r, BlowDef& out) { return read_enum(r, blow_desc, out); }
void write_value(Writer& w, const BlowDef& value) { write_enum(w, blow_desc, value); }
}  // namespace blow

// This order decides which missing field is reported first and how the names are listed in an
// unknown field error.
constexpr Field<StrikeDef> strike_fields[] = {
    required<&StrikeDef::id>("id"),
    required<&StrikeDef::range>("range"),
    with_default<&StrikeDef::charges>("charges"),
    with_default<&StrikeDef::speed>("speed"),
    with_default<&StrikeDef::school>("school"),
    with_default<&StrikeDef::blows>("blows"),
};
constexpr RecordDesc<StrikeDef> strike_desc{"StrikeDef", strike_fields};

Status read_value(Reader& r, StrikeDef& out) { return read_record(r, strike_desc, out); }

// Leaves out `charges`, `speed` and `school` to show that they keep their initialisers. The text
// also has an integer for a float (`range: 8`) and trailing commas inside `Split` and after the
// last field.
TEST(RonGuide, ReadsTheExampleRecord) {
    Result<StrikeDef> strike = read_document<StrikeDef>(
        R"(StrikeDef(id: "a", range: 8, blows: [Miss, Hit(120), Split(Fire, 0.5,), Burn(amount: 10.0)],))");
    ASSERT_TRUE(strike) << to_string(strike.error());
    EXPECT_EQ(strike->id, "a");
    EXPECT_EQ(strike->range, 8.0f);
    EXPECT_EQ(strike->charges, 1);
    EXPECT_EQ(strike->speed, std::nullopt);
    EXPECT_EQ(strike->school, School::Physical);
    EXPECT_EQ(strike->blows,
              (std::vector<BlowDef>{blow::Miss{}, blow::Hit{120.0f},
                                    blow::Split{School::Fire, 0.5f}, blow::Burn{10.0f, 3}}));
    // Writing is no copy of the text that was read: the defaulted `ticks` is written out, 120
    // becomes `120.0`, and trailing commas and spaces are gone.
    EXPECT_EQ(write_document(strike->blows),
              "[Miss,Hit(120.0),Split(Fire,0.5),Burn(amount:10.0,ticks:3)]");
}

TEST(RonGuide, ShowsTheGuidesErrors) {
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // Apart from the first, the texts omit the record name, which is allowed. `rng` is refused
    // before `range` can be missed, since missing fields are checked only at the closing `)`.
    // `speed: 30.0` fails because an optional needs `Some(...)` unless `implicit_some` is on.
    const Case cases[] = {
        {R"(Other(id: "a", range: 1.0))", "Expected struct `StrikeDef` but found `Other`"},
        {R"((id: "a"))", "Unexpected missing field named `range` in `StrikeDef`"},
        {R"((id: "a", id: "b", range: 1.0))",
         "Unexpected duplicate field named `id` in `StrikeDef`"},
        {R"((rng: 1.0, id: "a"))",
         "Unexpected field named `rng` in `StrikeDef`, expected one of `id`, `range`, `charges`, "
         "`speed`, "
         "`school`, "
         "`blows`"},
        {R"((id: "a", range: 1.0, charges: 256))",
         "Integer is out of bounds, found `256`, expected u8"},
        {R"((id: "a", range: 1.0, charges: 3.0))",
         "invalid type: floating point `3.0`, expected u8"},
        {R"((id: "a", range: 1.0, school: fire))",
         "unknown variant `fire` in `School`, expected one of `Physical`, `Arcane`, `Fire`"},
        {R"((id: "a", range: 1.0, blows: [Split(Fire)]))",
         "invalid length 1, expected tuple variant BlowDef::Split with 2 elements"},
        {R"((id: "a", range: 1.0, speed: 30.0))", "Expected option, found `30.0`"},
        {R"((id: "a", range: 1.0, blows: [Burn(ticks: 1)]))",
         "Unexpected missing field named `amount` in `BlowDef::Burn`"},
    };
    for (const Case& c : cases) {
        Result<StrikeDef> strike = read_document<StrikeDef>(c.text);
        // Ends the test at the first text that wrongly reads, since the lines below use the error.
        ASSERT_FALSE(strike) << c.text;
        EXPECT_EQ(strike.error().message, c.message) << c.text;
        EXPECT_EQ(strike.error().line, 1u);
    }
}

}  // namespace vornhall::ron::guide
