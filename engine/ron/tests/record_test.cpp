/*
 * Checks record and enumeration reading and writing against constant description tables instead of
 * hand-written parsers. Each table binds names in the text to members, and small `read_value` and
 * `write_value` overloads pass it to the shared read and write routines. Reading tests mostly go
 * through `parse`, which returns either a filled `Sample` or an error whose text holds line,
 * column and message. Tests that need another descriptor or a record name drive a `Reader` or
 * `Writer` directly. Because the expected messages quote names in table order, reordering or
 * renaming a table entry changes them as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::ron::record_test {

// --- A sample record with every kind of field and an enumeration of every shape ---

enum class Tint : std::uint8_t { Red, Green, Blue };
// Kept in enumerator order, because the calls below pass no other link between a name and a value:
// `Tint::Green` is 1 and `tint_names[1]` is "Green".
constexpr std::string_view tint_names[] = {"Red", "Green", "Blue"};

Status read_value(Reader& reader, Tint& out) {
    return read_unit_enum(reader, "Tint", tint_names, out);
}
void write_value(Writer& writer, Tint value) { write_unit_enum(writer, tint_names, value); }

namespace shape {
struct Dot {
    bool operator==(const Dot&) const = default;
};
struct Circle {
    float radius = 0.0f;
    bool operator==(const Circle&) const = default;
};
struct Pair {
    Tint tint = Tint::Red;
    float share = 0.0f;
    bool operator==(const Pair&) const = default;
};
// `height` starts at 1.0, so `Box(width: 2.0)` and `Box(height: 1.0, width: 2.0)` read as equal
// values.
struct Box {
    float width = 0.0f;
    float height = 1.0f;
    bool operator==(const Box&) const = default;
};
}  // namespace shape

using Shape = std::variant<shape::Dot, shape::Circle, shape::Pair, shape::Box>;

namespace shape {

constexpr Field<Box> box_fields[] = {
    required<&Box::width>("width"),
    with_default<&Box::height>("height"),
};
// The qualified name turns up in messages about fields of the payload, while the text itself uses
// the plain `Box` given in `shape_cases`.
constexpr RecordDesc<Box> box_desc{"Shape::Box", box_fields};

// Each entry fixes how one alternative is spelled: `Dot` stands bare, `Circle(3.0)` holds the
// member's value directly, `Pair(Green, 0.5)` goes by position and `Box(width: 2.0)` by field
// name. The unknown-variant message lists the names in this order.
constexpr VariantCase<Shape> shape_cases[] = {
    unit_case<Dot>("Dot"),
    value_case<&Circle::radius>("Circle"),
    tuple_case<&Pair::tint, &Pair::share>("Pair"),
    struct_case<box_desc>("Box"),
};
constexpr EnumDesc<Shape> shape_desc{"Shape", shape_cases};

// These overloads sit in `shape` because `Shape` is only an alias for a `std::variant`.
// Argument-dependent lookup searches the namespaces of the variant's alternatives, not the one
// where the alias is declared, so moving the pair out would hide it from library templates.
Status read_value(Reader& reader, Shape& out) { return read_enum(reader, shape_desc, out); }
void write_value(Writer& writer, const Shape& value) { write_enum(writer, shape_desc, value); }

}  // namespace shape

struct Sample {
    std::string id;
    float duration = 0.0f;
    std::uint8_t max_stacks = 1;
    std::optional<std::uint32_t> break_on_damage;
    bool harmful = false;
    std::vector<Shape> shapes;
    // Blue is not the zero enumerator, so a reader that cleared an absent field instead of keeping
    // its initializer would yield Red and fail `FillsEveryDefault`.
    Tint tint = Tint::Blue;
    float scaled = 0.0f;
    bool operator==(const Sample&) const = default;
};

/// A custom field reader: the value is written in percent.
Status read_percent(Reader& reader, float& out) {
    // A failed read is passed on unchanged and leaves `out` untouched. On success 25 becomes 25 /
    // 100 = 0.25, which a float holds exactly, so the tests can compare it with `==`.
    Result<float> value = reader.read_f32();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = *value / 100.0f;
    return {};
}

// Table order decides which absent field is reported first: `(harmful: true)` lacks both `id` and
// `duration`, and the message names `id`. Optional entries keep the member initializer when the
// text omits them.
constexpr Field<Sample> sample_fields[] = {
    required<&Sample::id>("id"),
    required<&Sample::duration>("duration"),
    with_default<&Sample::max_stacks>("max_stacks"),
    with_default<&Sample::break_on_damage>("break_on_damage"),
    with_default<&Sample::harmful>("harmful"),
    with_default<&Sample::shapes>("shapes"),
    with_default<&Sample::tint>("tint"),
    with_default<&Sample::scaled, read_percent>("scaled"),
};
constexpr RecordDesc<Sample> sample_desc{"Sample", sample_fields};
// Shares the field table with `sample_desc`, so the two differ only in what happens to a name that
// is not in it.
constexpr RecordDesc<Sample> lenient_desc{"Sample", sample_fields, UnknownFields::Skip};

Status read_value(Reader& reader, Sample& out) { return read_record(reader, sample_desc, out); }

// --- Tests ---

Result<Sample> parse(std::string_view text) { return read_document<Sample>(text); }

// Gives an empty string on success, so a text that wrongly parses shows up as a mismatch with its
// expected message, and `error()` is not called on a result that has none.
std::string error_of(const Result<Sample>& result) {
    return result ? "" : to_string(result.error());
}

TEST(RonRecord, FillsEveryDefault) {
    Result<Sample> sample = parse(R"((id: "x", duration: 8))");
    ASSERT_TRUE(sample) << error_of(sample);
    Sample expected;
    expected.id = "x";
    expected.duration = 8.0f;
    EXPECT_EQ(*sample, expected);
    // Spelled out as literals because `expected` is built from the same initializers; a changed
    // default would alter both sides of the comparison above and go unnoticed there.
    EXPECT_EQ(sample->max_stacks, 1);
    EXPECT_EQ(sample->tint, Tint::Blue);
}

TEST(RonRecord, ReadsFieldsInAnyOrderWithOrWithoutName) {
    const Sample expected{.id = "x",
                          .duration = 2.5f,
                          .max_stacks = 16,
                          .break_on_damage = 600,
                          .harmful = true,
                          .shapes = {shape::Dot{}, shape::Circle{3.0f},
                                     shape::Pair{Tint::Green, 0.5f}, shape::Box{2.0f, 1.0f}},
                          .tint = Tint::Red,
                          .scaled = 0.25f};
    // All three texts must give the same value. They vary field order, the optional record name,
    // trailing commas, nested comments and number spelling: `0x10`, `16` and `0b1_0000` are all
    // 16, and `Circle(3)` shows that a float accepts an integer token. The last text ends inside a
    // line comment, closed by the end of the text alone.
    const char* const texts[] = {
        R"((id: "x", duration: 2.5, max_stacks: 0x10, break_on_damage: Some(600), harmful: true,
            shapes: [Dot, Circle(3), Pair(Green, 0.5), Box(width: 2.0)], tint: Red, scaled: 25))",
        R"(Sample(scaled: 25.0, tint: Red, shapes: [Dot, Circle(3.0,), Pair(Green, 0.5,), Box(width: 2,),],
            harmful: true, break_on_damage: Some (600,), max_stacks: 16, duration: 2.5, id: "x",))",
        R"( Sample /* name */ ( /* a /* nested */ comment */ id: "x", duration: 2.5, max_stacks: 0b1_0000,
            break_on_damage: Some(600), harmful: true, shapes: [Dot, Circle(3.0), Pair(Green, 0.5),
            Box(height: 1.0, width: 2.0)], tint: Red, scaled: 25.0) // done)",
    };
    for (const char* text : texts) {
        Result<Sample> sample = parse(text);
        // Stops the test on failure, since the next line dereferences the result and that needs a
        // value.
        ASSERT_TRUE(sample) << text << "\n" << error_of(sample);
        EXPECT_EQ(*sample, expected) << text;
    }
}

TEST(RonRecord, ReportsFieldErrorsNamingTheFieldAndRecord) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // Positions are line and column, both counted from 1. An absent field is reported at the
    // closing parenthesis: in `(id: "x",)` that is column 10. A repeated field is reported at its
    // second name, before its value is read, which is why `harmful: ###` gives the duplicate
    // message and not a complaint about `###`.
    const Case cases[] = {
        {R"(Other(id: "x", duration: 1.0))", "1:1: Expected struct `Sample` but found `Other`"},
        {R"((id: "x", speed: 1.0, duration: 1.0))",
         "1:11: Unexpected field named `speed` in `Sample`, expected one of `id`, `duration`, "
         "`max_stacks`, "
         "`break_on_damage`, `harmful`, `shapes`, `tint`, `scaled`"},
        {R"((id: "x", Duration: 1.0))",
         "1:11: Unexpected field named `Duration` in `Sample`, expected one of `id`, `duration`, "
         "`max_stacks`, "
         "`break_on_damage`, `harmful`, `shapes`, `tint`, `scaled`"},
        {R"((id: "x", harmful: true, duration: 1.0, harmful: false))",
         "1:41: Unexpected duplicate field named `harmful` in `Sample`"},
        {R"((id: "x", harmful: true, duration: 1.0, harmful: ###))",
         "1:41: Unexpected duplicate field named `harmful` in `Sample`"},
        {R"((harmful: true))", "1:15: Unexpected missing field named `id` in `Sample`"},
        {R"((id: "x",))", "1:10: Unexpected missing field named `duration` in `Sample`"},
        {R"((id "x", duration: 1.0))", "1:5: Expected colon, found a string"},
        {R"((id: "x" duration: 1.0))", "1:10: Expected comma, found `duration`"},
        {R"((id: "x", duration: 1.0)", "1:24: Expected closing `)`, found end of text"},
        {R"((id: x, duration: 1.0))", "1:6: Expected string, found `x`"},
        {R"((id: "x", duration: 1.0, max_stacks: 256))",
         "1:38: Integer is out of bounds, found `256`, expected u8"},
        {R"((id: "x", duration: 1.0, max_stacks: 3.0))",
         "1:38: invalid type: floating point `3.0`, expected u8"},
        {R"((id: "x", duration: 1.0, break_on_damage: 600))", "1:43: Expected option, found `600`"},
        {R"((id: "x", duration: 1.0, harmful: 1))", "1:35: expected `true` or `false`, found `1`"},
        {R"((id: "x", duration: 1.0, tint: red))",
         "1:32: unknown variant `red` in `Tint`, expected one of `Red`, `Green`, `Blue`"},
        {R"((id: "x", duration: 1.0, shapes: [Dot Dot]))", "1:39: Expected comma, found `Dot`"},
        {R"((id: "x", duration: 1.0, shapes: [Pair(Green)]))",
         "1:39: invalid length 1, expected tuple variant Shape::Pair with 2 elements"},
        {R"((id: "x", duration: 1.0, shapes: [Circle]))", "1:41: Expected opening `(`, found `]`"},
        {R"((id: "x", duration: 1.0, shapes: [Box(height: 2.0)]))",
         "1:50: Unexpected missing field named `width` in `Shape::Box`"},
        {R"((id: "x", duration: 1.0, shapes: [Box(width: 1.0, depth: 2.0)]))",
         "1:51: Unexpected field named `depth` in `Shape::Box`, expected `width` or `height`"},
        {R"((id: "x", duration: 1.0, shapes: [Square]))",
         "1:35: unknown variant `Square` in `Shape`, expected one of `Dot`, `Circle`, `Pair`, "
         "`Box`"},
        {R"((id: "x", duration: 1.0, shapes: [1]))",
         "1:35: expected a variant of `Shape`, found `1`"},
        {R"((id: "x", duration: 1.0) (id: "y", duration: 1.0))",
         "1:26: Non-whitespace trailing characters, found `(`"},
        {"[]", "1:1: Expected opening `(` for struct `Sample`, found `[`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(parse(c.text)), c.error) << c.text;
    }
}

TEST(RonRecord, SkipPolicyDropsUnknownFieldsButNotDuplicates) {
    Sample sample;
    // The unknown values hold commas and brackets of their own, so each must be consumed as a
    // whole value before the next field name can be found.
    Reader reader(
        R"(Sample(future: [1, (a: Some("x"))], id: "x", duration: 1.0, other: Thing(1),))");
    ASSERT_TRUE(read_record(reader, lenient_desc, sample));
    EXPECT_EQ(sample.id, "x");
    // `id` is in the table, so the skip policy does not apply to its second appearance.
    Reader duplicate(R"((id: "x", id: "y", duration: 1.0))");
    Sample again;
    EXPECT_EQ(to_string(read_record(duplicate, lenient_desc, again).error()),
              "1:11: Unexpected duplicate field named `id` in `Sample`");
    // A skipped value must still be well formed: the empty place between the two commas fails the
    // read although nothing would be stored.
    Reader broken(R"((id: "x", duration: 1.0, future: [1,,]))");
    EXPECT_FALSE(read_record(broken, lenient_desc, again));
}

TEST(RonRecord, NestingCountsRecordsListsAndPayloads) {
    // Record, list, and a payload: three levels.
    const std::string_view text = R"((id: "x", duration: 1.0, shapes: [Circle(1.0)]))";
    EXPECT_TRUE(read_document<Sample>(text, ReaderOptions{.max_depth = 3}));
    // The record and the list use up both levels, so the payload of `Circle` is refused. Column 42
    // is the `1` just after its opening parenthesis.
    Result<Sample> too_deep = read_document<Sample>(text, ReaderOptions{.max_depth = 2});
    ASSERT_FALSE(too_deep);
    EXPECT_EQ(to_string(too_deep.error()), "1:42: exceeded the nesting limit of 2");
}

TEST(RonRecord, NamesFewAlternativesPlainly) {
    const std::string_view one[] = {"radius"};
    // Covers lists of zero and one name; the wording for two names and for more is checked by the
    // messages in `ReportsFieldErrorsNamingTheFieldAndRecord`.
    EXPECT_EQ(detail::one_of({}, "fields"), "there are no fields");
    EXPECT_EQ(detail::one_of(one, "fields"), "expected `radius`");
}

TEST(RonRecord, WritesEveryFieldInDeclaredOrder) {
    struct Point {
        float x = 0.0f;
        std::optional<Tint> tint;
        std::vector<std::uint8_t> tags;
    };
    static constexpr Field<Point> point_fields[] = {
        required<&Point::x>("x"),
        with_default<&Point::tint>("tint"),
        with_default<&Point::tags>("tags"),
    };
    static constexpr RecordDesc<Point> point_desc{"Point", point_fields};
    Writer compact;
    // Without a name argument the record opens with a bare parenthesis, so the descriptor's
    // "Point" does not appear in the output. Optional fields are written even when they hold their
    // default.
    write_record(compact, point_desc, Point{1.0f, Tint::Green, {1, 2}});
    EXPECT_EQ(compact.text(), "(x:1.0,tint:Some(Green),tags:[1,2])");
    Writer pretty(WriterOptions{.pretty = true});
    // The name passed here is the one written. In the pretty layout each field ends in a comma,
    // the last included, while an empty list stays on one line.
    write_record(pretty, point_desc, Point{}, "Variant");
    EXPECT_EQ(pretty.text(), "Variant(\n    x: 0.0,\n    tint: None,\n    tags: [],\n)");
}

TEST(RonRecord, WritesEnumerationsFromTheirCases) {
    const std::vector<Shape> shapes = {shape::Dot{}, shape::Circle{3.0f},
                                       shape::Pair{Tint::Green, 0.5f}, shape::Box{2.0f, 1.0f}};
    EXPECT_EQ(write_document(shapes),
              "[Dot,Circle(3.0),Pair(Green,0.5),Box(width:2.0,height:1.0)]");
    // Only the payload with named fields is spread over lines; `Circle` and `Pair` stay on one,
    // with a space after the comma.
    EXPECT_EQ(
        write_document(shapes, WriterOptions{.pretty = true}),
        "[\n    Dot,\n    Circle(3.0),\n    Pair(Green, 0.5),\n    Box(\n        width: 2.0,\n"
        "        height: 1.0,\n    ),\n]");
    // Closes the loop through the same case table: what the writer produced must read back as
    // equal alternatives with equal payloads.
    EXPECT_EQ(read_document<std::vector<Shape>>(write_document(shapes)).value(), shapes);
}

}  // namespace vornhall::ron::record_test
