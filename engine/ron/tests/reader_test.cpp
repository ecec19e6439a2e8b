/*
 * Checks the reader by parsing short texts and comparing either the value or the whole error,
 * position included. Most tests go through `parse`, which reads a complete document and so also
 * refuses text left over after the value. Tests of skipping, nesting and identifiers drive a
 * `Reader` directly and check for themselves where it stops. Expected errors are written as line,
 * column and message, so a change of wording or of the reported place fails here.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ron/read.hpp"
#include "engine/ron/value.hpp"

namespace vornhall::ron {
namespace {

template <typename T>
Result<T> parse(std::string_view text, ReaderOptions options = {}) {
    return read_document<T>(text, options);
}

// Success gives an empty string, so a text that wrongly reads shows up as a failed comparison, and
// the error is asked for only when there is one.
std::string error_of(const Status& status) { return status ? "" : to_string(status.error()); }

template <typename T>
std::string error_of(const Result<T>& result) {
    return result ? "" : to_string(result.error());
}

TEST(RonReader, SkipsCommentsAndNestedBlockComments) {
    Result<std::vector<int>> list = parse<std::vector<int>>(
        "// leading\n[1, /* a /* nested */ comment */ 2, // end\n 3 /**/]/* tail */ // tail");
    ASSERT_TRUE(list) << error_of(list);
    EXPECT_EQ(*list, (std::vector<int>{1, 2, 3}));
}

TEST(RonReader, UnterminatedBlockCommentIsNamed) {
    Result<int> value = parse<int>("1 /* open /* inner */");
    EXPECT_EQ(error_of(value), "1:3: unterminated block comment");
    Result<std::vector<int>> list = parse<std::vector<int>>("[1, /* never closed");
    EXPECT_EQ(error_of(list), "1:5: unterminated block comment");
}

TEST(RonReader, ReadsStringsWithEscapesAndRawStrings) {
    struct Case {
        std::string_view text;
        std::string expected;
    };
    // The control characters need an explicit length of 6, because a string built from the bare
    // literal would stop at its `\0` after three characters. In the last text, `"#` does not end
    // the string, since it was opened with two `#` and needs two to close.
    const Case cases[] = {
        {R"("Cat Form")", "Cat Form"},
        {R"("")", ""},
        {R"("a\"b\\c\/d\'e")", "a\"b\\c/d'e"},
        {R"("\n\r\t\0\b\f")", std::string("\n\r\t\0\b\f", 6)},
        {R"("\x41\u{1F600}\u00e9")", "A\xF0\x9F\x98\x80\xC3\xA9"},
        {"\"line\nbreak\"", "line\nbreak"},
        {"\"h\xC3\xA9llo\"", "h\xC3\xA9llo"},
        {R"(r"raw \n")", "raw \\n"},
        {R"(r#"say "hi""#)", "say \"hi\""},
        {R"(r##"a "# b"##)", "a \"# b"},
    };
    for (const Case& c : cases) {
        Result<std::string> text = parse<std::string>(c.text);
        ASSERT_TRUE(text) << c.text << ": " << error_of(text);
        EXPECT_EQ(*text, c.expected) << c.text;
    }
}

TEST(RonReader, RefusesMalformedStrings) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // An unclosed string is reported at its opening quote, a bad escape at its backslash: in `
    // "bad \q"` that is column 8. `\x` stops at 7F, and D800 is refused because surrogates are not
    // characters on their own.
    const Case cases[] = {
        {R"("open)", "1:1: unterminated string"},
        {R"(  "bad \q")", "1:8: invalid escape sequence"},
        {R"("\x80")", "1:2: invalid `\\x` escape: above 7F"},
        {R"("\u{D800}")", "1:2: invalid `\\u` escape: not a Unicode scalar value"},
        {R"("\u{}")", "1:2: invalid `\\u{...}` escape"},
        {"\"\xFF\"", "1:2: invalid UTF-8 in string"},
        {R"(r#"open")", "1:1: unterminated raw string"},
        {"Cat", "1:1: Expected string, found `Cat`"},
        {"12", "1:1: Expected string, found `12`"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(parse<std::string>(c.text)), c.error) << c.text;
    }
}

TEST(RonReader, ReadsCharacters) {
    EXPECT_EQ(parse<char32_t>("'a'").value(), U'a');
    EXPECT_EQ(parse<char32_t>(R"('\n')").value(), U'\n');
    // One character of two bytes, so the limit of one counts characters and not bytes.
    EXPECT_EQ(parse<char32_t>("'\xC3\xA9'").value(), U'\u00e9');
    EXPECT_FALSE(parse<char32_t>("'ab'"));
    EXPECT_FALSE(parse<char32_t>("''"));
}

TEST(RonReader, ReadsIntegerForms) {
    struct Case {
        std::string_view text;
        std::uint64_t expected;
    };
    // Underscores may separate digits and hex digits may mix case. `0o17` is 8 + 7 = 15. The sign
    // is accepted for an unsigned type as long as the value fits, so `-0` reads as 0.
    const Case cases[] = {
        {"0", 0},          {"255", 255},          {"0x10", 16},   {"0xfF", 255},
        {"0o17", 15},      {"0b1010", 10},        {"1_000", 1000}, {"0b1111_0000", 240},
        {"+7", 7},         {"-0", 0},
    };
    for (const Case& c : cases) {
        Result<std::uint64_t> value = parse<std::uint64_t>(c.text);
        ASSERT_TRUE(value) << c.text << ": " << error_of(value);
        EXPECT_EQ(*value, c.expected) << c.text;
    }
    EXPECT_EQ(parse<std::uint64_t>("18446744073709551615").value(), UINT64_MAX);
    // The digits alone are one more than `INT64_MAX`, so they cannot be read as a positive
    // `int64_t` and negated afterwards. `-128` is the same edge for eight bits.
    EXPECT_EQ(parse<std::int64_t>("-9223372036854775808").value(), INT64_MIN);
    EXPECT_EQ(parse<std::int8_t>("-128").value(), -128);
}

TEST(RonReader, RefusesIntegersOutsideTheirWidth) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    // The form is judged before the value: `1e2` would be 100 and fit, but is refused as floating
    // point. An underscore may not come directly after the prefix, as in `0x_1`. Errors point at
    // the start of the number, even for the bad digit `2` at the end of `0b102`.
    const Case cases[] = {
        {"256", "1:1: Integer is out of bounds, found `256`, expected u8"},
        {"3.0", "1:1: invalid type: floating point `3.0`, expected u8"},
        {"1e2", "1:1: invalid type: floating point `1e2`, expected u8"},
        {"-1", "1:1: Integer is out of bounds, found `-1`, expected u8"},
        {"0x100", "1:1: Integer is out of bounds, found `0x100`, expected u8"},
        {"0b102", "1:1: invalid digit `2` in number `0b102`"},
        {"0x", "1:1: invalid number `0x`"},
        {"0x_1", "1:1: invalid number `0x_1`"},
        {"12abc", "1:1: invalid number `12abc`"},
        {"inf", "1:1: invalid type: floating point `inf`, expected u8"},
        {"true", "1:1: Expected integer, found `true`"},
        {"\"5\"", "1:1: Expected integer, found a string"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(parse<std::uint8_t>(c.text)), c.error) << c.text;
    }
    // These are one past the limit of their types. The 64-bit value is 2 to the power of 64, which
    // would wrap to 0 if the overflow went unnoticed.
    EXPECT_EQ(error_of(parse<std::uint32_t>("4294967296")),
              "1:1: Integer is out of bounds, found `4294967296`, expected u32");
    EXPECT_EQ(error_of(parse<std::uint64_t>("18446744073709551616")),
              "1:1: Integer is out of bounds, found `18446744073709551616`, expected u64");
    EXPECT_EQ(error_of(parse<std::int8_t>("-129")),
              "1:1: Integer is out of bounds, found `-129`, expected i8");
}

TEST(RonReader, ReadsFloatForms) {
    struct Case {
        std::string_view text;
        float expected;
    };
    // A digit may be missing on one side of the point, as in `.5` and `1.`, and an integer form
    // such as `8` is accepted for a float.
    const Case cases[] = {
        {"8", 8.0f},           {"3600.0", 3600.0f},   {"-160.0", -160.0f}, {"0.075", 0.075f},
        {"1e20", 1e20f},       {"2.5E-3", 2.5e-3f},   {".5", 0.5f},        {"1.", 1.0f},
        {"+2", 2.0f},          {"1_000.5", 1000.5f},  {"inf", INFINITY},   {"-inf", -INFINITY},
    };
    for (const Case& c : cases) {
        Result<float> value = parse<float>(c.text);
        ASSERT_TRUE(value) << c.text << ": " << error_of(value);
        // Exact equality is intended: the parsed text and the C++ literal must round to the same
        // float.
        EXPECT_EQ(*value, c.expected) << c.text;
    }
    EXPECT_TRUE(std::isnan(parse<float>("NaN").value()));
    // `-0.0 == 0.0` holds, so a comparison would miss a lost sign.
    EXPECT_TRUE(std::signbit(parse<float>("-0.0").value()));
    // NOTE: read straight to single precision, not through a double (no double rounding).
    EXPECT_EQ(parse<float>("1.00000005960464477539062499").value(), 1.0f);
    // A detour through single precision would give about 0.1000000015 and fail.
    EXPECT_EQ(parse<double>("0.1").value(), 0.1);
}

TEST(RonReader, RefusesMalformedFloats) {
    // Decimal integers are accepted as floats, but prefixed ones are not. The special values have
    // one spelling each, `inf` and `NaN`, so `Inf`, `infinity` and `nan` are refused.
    EXPECT_EQ(error_of(parse<float>("0x10")),
              "1:1: invalid type: integer `0x10`, expected a float");
    EXPECT_EQ(error_of(parse<float>("1.0.0")), "1:1: invalid number `1.0.0`");
    EXPECT_EQ(error_of(parse<float>("1e")), "1:1: invalid number `1e`");
    EXPECT_EQ(error_of(parse<float>("Inf")), "1:1: expected a number, found `Inf`");
    EXPECT_EQ(error_of(parse<float>("infinity")), "1:1: expected a number, found `infinity`");
    EXPECT_EQ(error_of(parse<float>("nan")), "1:1: expected a number, found `nan`");
}

TEST(RonReader, ReadsFlagsOnlyAsWords) {
    EXPECT_TRUE(parse<bool>("true").value());
    EXPECT_FALSE(parse<bool>(" false ").value());
    EXPECT_EQ(error_of(parse<bool>("1")), "1:1: expected `true` or `false`, found `1`");
    // The whole word is compared, so beginning with `true` is not enough.
    EXPECT_EQ(error_of(parse<bool>("truely")), "1:1: expected `true` or `false`, found `truely`");
}

TEST(RonReader, ReadsOptionalValues) {
    EXPECT_EQ(parse<std::optional<std::uint32_t>>("None").value(), std::nullopt);
    EXPECT_EQ(parse<std::optional<std::uint32_t>>("Some(600)").value(), 600u);
    EXPECT_EQ(parse<std::optional<std::uint32_t>>("Some (600,)").value(), 600u);
    EXPECT_EQ(error_of(parse<std::optional<std::uint32_t>>("600")),
              "1:1: Expected option, found `600`");
    // Again the whole word counts: `Nonesuch` is not `None` followed by leftover text.
    EXPECT_EQ(error_of(parse<std::optional<std::uint32_t>>("Nonesuch")),
              "1:1: Expected option, found `Nonesuch`");
    EXPECT_EQ(error_of(parse<std::optional<std::uint32_t>>("Some(1, 2)")),
              "1:9: Expected closing `)`, found `2`");
    // The outer optional holds a value, which is itself empty. The expected value is built in two
    // steps because a plain `std::nullopt` would mean an empty outer optional.
    EXPECT_EQ(parse<std::optional<std::optional<int>>>("Some(None)").value(),
              std::optional<std::optional<int>>(std::optional<int>()));
}

// The extension can be switched on by the text or by the caller, and `Some(5)` still reads while
// it is on. Several attributes may follow each other, each with a list that may end in a comma.
// Unknown extension names are errors, so a misspelt one is not silently ignored.
TEST(RonReader, ImplicitSomeComesFromTheAttributeLineOrTheOptions) {
    EXPECT_EQ(parse<std::optional<int>>("#![enable(implicit_some)]\n5").value(), 5);
    EXPECT_EQ(parse<std::optional<int>>("#![enable(implicit_some)] Some(5)").value(), 5);
    ReaderOptions options;
    options.extensions.implicit_some = true;
    EXPECT_EQ(parse<std::optional<int>>("5", options).value(), 5);
    EXPECT_EQ(
        parse<std::optional<int>>(
            "#![enable(unwrap_newtypes, unwrap_variant_newtypes,)] #![enable(implicit_some)] 5")
            .value(),
        5);
    EXPECT_EQ(error_of(parse<int>("#![enable(everything)] 5")),
              "1:11: unknown RON extension `everything`");
    EXPECT_EQ(error_of(parse<int>("#![allow(x)] 5")), "1:4: expected `enable`, found `allow`");
}

// One comma may follow an element, but a comma cannot stand in for one: `[,]` and `[1,,]` fail at
// the comma where an integer was due. Text that ends early is reported just past its last
// character, column 3 for `[1`.
TEST(RonReader, ReadsListsWithTrailingCommas) {
    EXPECT_EQ(parse<std::vector<int>>("[]").value(), std::vector<int>{});
    EXPECT_EQ(parse<std::vector<int>>("[1,]").value(), std::vector<int>{1});
    EXPECT_EQ(parse<std::vector<int>>("[ 1 , 2 ]").value(), (std::vector<int>{1, 2}));
    EXPECT_EQ(error_of(parse<std::vector<int>>("[1 2]")), "1:4: Expected comma, found `2`");
    EXPECT_EQ(error_of(parse<std::vector<int>>("[,]")), "1:2: Expected integer, found `,`");
    EXPECT_EQ(error_of(parse<std::vector<int>>("[1,,]")), "1:4: Expected integer, found `,`");
    EXPECT_EQ(error_of(parse<std::vector<int>>("[1")),
              "1:3: Expected closing `]`, found end of text");
    EXPECT_EQ(error_of(parse<std::vector<int>>("(1)")), "1:1: Expected opening `[`, found `(`");
}

// The two length errors differ in place. A tuple that is too short is reported at its opening `(`,
// while one that is too long is reported at the first surplus element, column 8 for the `3` in
// `(1, 2, 3)`. Fixed arrays use parentheses like tuples, not the brackets of lists.
TEST(RonReader, ChecksTupleAndArrayLengths) {
    using Pair = std::pair<int, float>;
    EXPECT_EQ(parse<Pair>("(1, 2.5)").value(), Pair(1, 2.5f));
    EXPECT_EQ(parse<Pair>("(1, 2.5,)").value(), Pair(1, 2.5f));
    EXPECT_EQ(error_of(parse<Pair>("(1)")), "1:1: invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(error_of(parse<Pair>("()")), "1:1: invalid length 0, expected a tuple of size 2");
    EXPECT_EQ(error_of(parse<Pair>("(1, 2, 3)")), "1:8: Expected closing `)`, found `3`");
    using Triple = std::array<std::uint8_t, 3>;
    EXPECT_EQ(parse<Triple>("(1, 2, 3)").value(), (Triple{1, 2, 3}));
    EXPECT_EQ(error_of(parse<Triple>("(1, 2)")),
              "1:1: invalid length 2, expected an array of length 3");
    using Mixed = std::tuple<std::string, bool, double>;
    EXPECT_EQ(parse<Mixed>(R"(("a", true, 1))").value(), Mixed("a", true, 1.0));
    EXPECT_EQ(error_of(parse<Mixed>(R"(("a"))")),
              "1:1: invalid length 1, expected a tuple of size 3");
}

TEST(RonReader, ReadsMapsWhereARepeatedKeyKeepsItsLaterEntry) {
    using Map = std::map<std::string, int>;
    EXPECT_EQ(parse<Map>("{}").value(), Map{});
    EXPECT_EQ(parse<Map>(R"({"a": 1, "b": 2,})").value(), (Map{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(parse<Map>(R"({"a": 1, "a": 2})").value(), (Map{{"a", 2}}));
    // `b` is given as 1, 3 and 4 with `a` in between, so the last entry wins even when the repeats
    // are not adjacent.
    EXPECT_EQ(parse<Map>(R"({"b": 1, "a": 5, "b": 3, "b": 4,})").value(),
              (Map{{"a", 5}, {"b", 4}}));
    using Nested = std::map<std::string, std::map<std::string, int>>;
    EXPECT_EQ(parse<Nested>(R"({"x": {"a": 1, "b": 2}, "x": {"c": 3}})").value(),
              (Nested{{"x", {{"c", 3}}}}))
        << "a later entry replaces the whole earlier value, it does not merge into it";
    EXPECT_EQ(error_of(parse<Map>(R"({"a": 1, "a": x})")), "1:15: Expected integer, found `x`")
        << "the repeated entry's value is still read by the rules";
    EXPECT_EQ(error_of(parse<Map>(R"({"a" 1})")), "1:6: Expected colon, found `1`");
}

TEST(RonReader, ErrorsCarryLineAndColumnInCharacters) {
    // Each accented letter takes two bytes but one column, so `x` is in column 9. Counting bytes
    // would give 11.
    Result<std::vector<std::string>> list =
        parse<std::vector<std::string>>("[\n  \"\xC3\xA9\xC3\xA9\", x]");
    EXPECT_EQ(error_of(list), "2:9: Expected string, found `x`");
    EXPECT_EQ(error_of(parse<int>("\r\n\r\n   ?")), "3:4: Expected integer, found `?`");
}

TEST(RonReader, AnErrorOverAStretchShowsBothEnds) {
    // The last two numbers are the end line and column. The end repeats the line even when it
    // equals the start, and is left out when the error has none.
    EXPECT_EQ(to_string(Error{4, 7, "bad", 4, 12}), "4:7-4:12: bad");
    EXPECT_EQ(to_string(Error{4, 7, "bad", 6, 1}), "4:7-6:1: bad");
    EXPECT_EQ(to_string(Error{4, 7, "bad"}), "4:7: bad");
}

TEST(RonReader, RefusesTextAfterTheTopValue) {
    EXPECT_EQ(error_of(parse<int>("1 2")), "1:3: Non-whitespace trailing characters, found `2`");
    // Comments may follow the value, across lines, but the search goes on behind them and finds
    // the `)`.
    EXPECT_EQ(error_of(parse<int>("1 // fine\n /* fine */ )")),
              "2:13: Non-whitespace trailing characters, found `)`");
    EXPECT_TRUE(parse<int>("1 // fine\n /* fine */ "));
}

// Builds brackets of exactly the given depth: 2 gives `[[]]`.
std::string nested_lists(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

using Nested = std::vector<std::vector<std::vector<int>>>;

TEST(RonReader, EnforcesTheNestingLimit) {
    const std::string text_128 = nested_lists(128);
    const std::string text_129 = nested_lists(129);
    const std::string text_4 = nested_lists(4);
    // The limit is inclusive: 128 levels pass and the 129th fails. The error is in column 130
    // because it is raised after that bracket has been consumed.
    Reader at_limit(text_128);
    EXPECT_TRUE(at_limit.skip_value());
    Reader over_limit(text_129);
    Status status = over_limit.skip_value();
    EXPECT_EQ(error_of(status), "1:130: exceeded the nesting limit of 128");
    Reader small(text_4, ReaderOptions{.max_depth = 3});
    EXPECT_FALSE(small.skip_value());
    EXPECT_TRUE(parse<Nested>("[[[1]]]", ReaderOptions{.max_depth = 3}));
    EXPECT_FALSE(parse<Nested>("[[[1]]]", ReaderOptions{.max_depth = 2}));
    // `Some(` counts as a level just as a bracket does, so two of them exceed a limit of 1.
    EXPECT_FALSE(
        parse<std::optional<std::optional<int>>>("Some(Some(1))", ReaderOptions{.max_depth = 1}));
}

// The limit has to stop the reader long before the end of these texts. Recursing once for each of
// a million brackets could exhaust the stack and crash the test instead of returning an error.
// `Some(` is tried separately because it nests without brackets.
TEST(RonReader, SurvivesHugeNestingWithoutRecursingDeeply) {
    const std::string deep(1'000'000, '[');
    Reader reader(deep);
    EXPECT_FALSE(reader.skip_value());
    const std::string deep_some = [] {
        std::string text;
        for (int i = 0; i < 100'000; ++i) {
            text += "Some(";
        }
        return text;
    }();
    Reader some_reader(deep_some);
    EXPECT_FALSE(some_reader.skip_value());
}

TEST(RonReader, SkipsValuesOfEveryForm) {
    const char* const texts[] = {
        "()",
        "(1, \"a\", 'c')",
        "(a: 1, b: [2, 3],)",
        "Name(a: Some(1))",
        "Variant(1, 2.5)",
        "Unit",
        "None",
        "Some((x: 1))",
        "{\"k\": [1], 2: 3}",
        "r#\"raw\"#",
        "-inf",
        "NaN",
        "0b1_0",
        "r#type",
        "[true, false,]",
    };
    for (const char* text : texts) {
        Reader reader(text);
        Status status = reader.skip_value();
        EXPECT_TRUE(status) << text << ": " << error_of(status);
        // Success alone would not show that the whole value was skipped; stopping after `Variant`
        // and before its `(` would pass without this check.
        EXPECT_TRUE(reader.at_end()) << text;
    }
    // NOTE: a skipped value is held to the grammar of a read one, shape included: a struct
    // has only named fields, a tuple only bare values, `Some` exactly one value.
    for (const char* text :
         {"(1 2)", "[1,,]", "{1}", "(a: )", "Name(", "\"open", "0x", ")", "(a: 1, 2)", "(a, b: 1)",
          "Name(a: 1, 2)", "Some()", "Some(1, 2)", "Some(a: 1)", "[Some()]", "{1: (x, y: 2)}",
          "-18446744073709551615"}) {
        Reader reader(text);
        EXPECT_FALSE(reader.skip_value()) << text;
        // The same text must also fail when read into a `Value`, so that skipping and reading
        // cannot drift apart in what they accept. A fresh reader is needed because the first has
        // already moved.
        Value tree;
        Reader again(text);
        EXPECT_FALSE(read_value(again, tree)) << text;
    }
}

// The `r#` prefix is not part of the returned name. Raw names may contain dots and hyphens, and
// successive reads pass over the spaces between names.
TEST(RonReader, ReadsRawIdentifiers) {
    Reader reader("r#type r#a.b-c plain");
    EXPECT_EQ(reader.read_identifier().value(), "type");
    EXPECT_EQ(reader.read_identifier().value(), "a.b-c");
    EXPECT_EQ(reader.read_identifier().value(), "plain");
    EXPECT_TRUE(reader.at_end());
}

}  // namespace
}  // namespace vornhall::ron
