/*
 * Compares written RON text character by character in the compact and pretty layouts, then reads
 * much of it back to show that nothing was lost. `Outer` nests `Inner` in an optional and a list,
 * and its descriptor reaches the inner one through the `read_value` and `write_value` overloads.
 * `sample` supplies the shared value for the layout tests and the nested round trip. Other tests
 * call the `Writer` step by step, write single floats and strings, or pass a whole document
 * through the untyped `Value` tree. Float checks look at sign and NaN separately, since `==`
 * cannot see either.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ron/record.hpp"
#include "engine/ron/value.hpp"

namespace vornhall::ron::writer_test {

struct Inner {
    float a = 0.0f;
    std::vector<float> values;
    std::optional<std::uint8_t> count;
    bool operator==(const Inner&) const = default;
};

struct Outer {
    std::string name;
    std::optional<Inner> inner;
    std::vector<Inner> list;
    std::map<std::string, std::pair<float, float>> hud;
    double wide = 0.0;
    std::int32_t signed_value = 0;
    bool operator==(const Outer&) const = default;
};

constexpr Field<Inner> inner_fields[] = {
    required<&Inner::a>("a"),
    with_default<&Inner::values>("values"),
    with_default<&Inner::count>("count"),
};
// The name is not part of the written text: the expected layouts show `Some((a:1.0`, with no
// `Inner` before the parenthesis.
constexpr RecordDesc<Inner> inner_desc{"Inner", inner_fields};
Status read_value(Reader& reader, Inner& out) { return read_record(reader, inner_desc, out); }
void write_value(Writer& writer, const Inner& value) { write_record(writer, inner_desc, value); }

constexpr Field<Outer> outer_fields[] = {
    required<&Outer::name>("name"),
    with_default<&Outer::inner>("inner"),
    with_default<&Outer::list>("list"),
    with_default<&Outer::hud>("hud"),
    with_default<&Outer::wide>("wide"),
    with_default<&Outer::signed_value>("signed_value"),
};
constexpr RecordDesc<Outer> outer_desc{"Outer", outer_fields};
Status read_value(Reader& reader, Outer& out) { return read_record(reader, outer_desc, out); }
void write_value(Writer& writer, const Outer& value) { write_record(writer, outer_desc, value); }

// `list` stays empty, so the layout tests see an empty container beside filled ones. `1e20` checks
// that a large number is written in full digits without an exponent.
Outer sample() {
    Outer outer;
    outer.name = "x";
    outer.inner = Inner{1.0f, {0.05f, -3.0f}, std::nullopt};
    outer.hud["a"] = {1.5f, -2.0f};
    outer.wide = 1e20;
    outer.signed_value = -7;
    return outer;
}

TEST(RonWriter, WritesTheCompactLayout) {
    EXPECT_EQ(write_document(sample()),
              "(name:\"x\",inner:Some((a:1.0,values:[0.05,-3.0],count:None)),list:[],"
              "hud:{\"a\":(1.5,-2.0)},wide:100000000000000000000.0,signed_value:-7)");
}

TEST(RonWriter, WritesThePrettyLayout) {
    // `Some((` and `))` share their lines with the record they wrap, so an optional adds no
    // indentation of its own. The pair in `hud` stays on one line, while the list of floats takes
    // one line per element.
    EXPECT_EQ(write_document(sample(), WriterOptions{.pretty = true}),
              "(\n"
              "    name: \"x\",\n"
              "    inner: Some((\n"
              "        a: 1.0,\n"
              "        values: [\n"
              "            0.05,\n"
              "            -3.0,\n"
              "        ],\n"
              "        count: None,\n"
              "    )),\n"
              "    list: [],\n"
              "    hud: {\n"
              "        \"a\": (1.5, -2.0),\n"
              "    },\n"
              "    wide: 100000000000000000000.0,\n"
              "    signed_value: -7,\n"
              ")");
}

TEST(RonWriter, UsesTheConfiguredLineEnd) {
    Outer outer;
    outer.name = "y";
    outer.list.push_back(Inner{.a = 2.0f, .values = {}, .count = 3});
    // The configured line end must appear at each break, nested levels included; a single fixed
    // `\n` would make the comparison fail.
    EXPECT_EQ(
        write_document(outer, WriterOptions{.pretty = true, .newline = "\r\n"}),
        "(\r\n    name: \"y\",\r\n    inner: None,\r\n    list: [\r\n        (\r\n"
        "            a: 2.0,\r\n            values: [],\r\n            count: Some(3),\r\n"
        "        ),\r\n    ],\r\n    hud: {},\r\n    wide: 0.0,\r\n    signed_value: 0,\r\n)");
}

TEST(RonWriter, WritesVariantsAndTuples) {
    // The same calls run for both layouts. The caller only opens, fills and closes containers in
    // matching order; commas, spaces and line breaks come from the writer.
    for (bool pretty : {false, true}) {
        Writer writer(WriterOptions{.pretty = pretty});
        writer.begin_list();
        writer.write_identifier("Stun");
        writer.begin_tuple("CritVs");
        writer.write_identifier("Fear");
        writer.write_f32(0.5f);
        writer.end_tuple();
        writer.begin_record("MagicAbsorb");
        writer.field("share");
        writer.write_f32(0.75f);
        writer.end_record();
        // `true` has the shape of a plain identifier but would read as a boolean, so the writer
        // puts `r#` before it to keep it a name.
        writer.write_identifier("true");
        writer.write_identifier("with space");
        writer.write_unit();
        writer.write_char(U'\'');
        writer.end_list();
        EXPECT_EQ(
            writer.text(),
            pretty
                ? "[\n    Stun,\n    CritVs(Fear, 0.5),\n    MagicAbsorb(\n        share: 0.75,\n"
                  "    ),\n    r#true,\n    r#with space,\n    (),\n    '\\'',\n]"
                : "[Stun,CritVs(Fear,0.5),MagicAbsorb(share:0.75),r#true,r#with space,(),'\\'']");
    }
}

TEST(RonWriter, WritesFloatsInFull) {
    struct Case {
        float value;
        std::string_view text;
    };
    // The float nearest to 1e20 is exactly 100000002004087734272, yet the expected text is a 1
    // followed by zeros: the writer uses the short digits that identify the float and pads them,
    // not its exact value.
    const Case cases[] = {
        {0.05f, "0.05"},
        {-3.0f, "-3.0"},
        {1e20f, "100000000000000000000.0"},
        {1.0f, "1.0"},
        {90.0f, "90.0"},
        {0.35f, "0.35"},
        {-0.0f, "-0.0"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<float>::quiet_NaN(), "-NaN"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_document(c.value), c.text);
        Result<float> back = read_document<float>(c.text);
        ASSERT_TRUE(back) << c.text;
        // NaN is unequal to everything, itself included, so it is tested by class and sign instead
        // of by value.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(*back));
            EXPECT_EQ(std::signbit(*back), std::signbit(c.value)) << c.text;
        } else {
            EXPECT_EQ(*back, c.value);
            // `-0.0f == 0.0f` is true, so the line above would accept a lost minus sign.
            EXPECT_EQ(std::signbit(*back), std::signbit(c.value)) << c.text;
        }
    }
    // A double keeps its own precision: 0.1 rounded to float first would come out as
    // 0.10000000149011612.
    EXPECT_EQ(write_document(0.1), "0.1");
}

TEST(RonWriter, EscapesStrings) {
    struct Case {
        std::string value;
        std::string_view text;
    };
    const Case cases[] = {
        {"plain text", R"("plain text")"},
        {"a\"b\\c'd", R"("a\"b\\c\'d")"},
        {std::string("t\tn\nr\rz\0", 8), R"("t\tn\nr\rz\0")"},
        {"\x01\x1F\x7F", R"("\u{1}\u{1f}\u{7f}")"},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"e\xCC\x81", R"("e\u{301}")"},
        {"nb\xC2\xA0sp", R"("nb\u{a0}sp")"},
        {"zw\xE2\x80\x8Bsp", R"("zw\u{200b}sp")"},
        {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(write_document(c.value), c.text);
        EXPECT_EQ(read_document<std::string>(c.text).value(), c.value) << c.text;
    }
}

TEST(RonWriter, RoundTripsNestedRecords) {
    Outer outer = sample();
    // 255 is the largest value `count` can hold, and the second element consists of defaults only.
    outer.list = {Inner{-0.0f, {1e20f, 0.05f}, 255}, Inner{}};
    // Quotes inside a map key must be escaped like those in any string, or the key would end early
    // when read back.
    outer.hud["b \"quoted\""] = {-3.0f, 0.0f};
    for (bool pretty : {false, true}) {
        const std::string text =
            write_document(outer, WriterOptions{.pretty = pretty, .newline = "\r\n"});
        Result<Outer> back = read_document<Outer>(text);
        ASSERT_TRUE(back) << text << "\n" << to_string(back.error());
        EXPECT_EQ(*back, outer) << text;
        // Needed beside the equality check, which treats -0.0 and 0.0 as the same.
        EXPECT_TRUE(std::signbit(back->list[0].a));
    }
    // Kept apart from `outer` because a NaN member makes the defaulted `==` false even for a
    // perfect copy.
    Inner nan_inner{std::numeric_limits<float>::quiet_NaN(), {}, std::nullopt};
    Result<Inner> back = read_document<Inner>(write_document(nan_inner));
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::isnan(back->a));
}

TEST(RonValue, ReadsAnyTextAndWritesItBack) {
    // The two 64-bit extremes, 18446744073709551615 and -9223372036854775808, fit no single 64-bit
    // integer type, so the tree must tell them apart. The `r#` entries use words such as `inf`,
    // `Some` and `None` as plain names, which must survive writing.
    const std::string_view text = R"(
        #![enable(implicit_some)]
        Class(
            name: "Druid", id: 0x0A, rate: -1.5e3, forms: [Cat, Bear(2), Tree(size: 3.0)],
            pair: (1, 'x'), none: None, some: Some(Some(())), map: {1: "one", "two": [2]},
            nan: NaN, inf: -inf, r#type: r#true, big: 18446744073709551615, low: -9223372036854775808,
            empty: Named(), raw: r#"raw "text""#, keyword_struct: r#inf(id: "x"), keyword_tuple: r#Some(1),
            keyword_unit: r#None, true: r#false(),
        )
    )";
    Reader reader(text);
    // Attributes are consumed before the value and are not stored in it, so the rewritten text
    // below starts at the value and is read without this call.
    ASSERT_TRUE(reader.read_attributes());
    Value value;
    Status status = read_value(reader, value);
    ASSERT_TRUE(status) << to_string(status.error());
    ASSERT_TRUE(reader.expect_end());
    EXPECT_EQ(value.kind, Value::Kind::Struct);
    EXPECT_EQ(value.text, "Class");
    for (bool pretty : {false, true}) {
        Writer writer(WriterOptions{.pretty = pretty});
        write_value(writer, value);
        Reader again(writer.text());
        Value copy;
        Status read_again = read_value(again, copy);
        ASSERT_TRUE(read_again) << writer.text() << "\n" << to_string(read_again.error());
        EXPECT_TRUE(again.at_end());
        // The tree contains a NaN, so ordinary float equality would report a difference even for a
        // faithful copy.
        EXPECT_TRUE(same_value(value, copy)) << writer.text();
    }
}

}  // namespace vornhall::ron::writer_test
