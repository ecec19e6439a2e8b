/*
 * Checks the strict JSON parser: what it accepts, what it refuses and how its errors read. Error
 * texts are compared closely because they carry two promises, to give the place of the fault and
 * not to repeat sensitive input. Columns count characters of the source from 1, and for a repeated
 * key they point at its closing quote.
 */
#include "engine/core/json.hpp"

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vornhall {
namespace {

using nlohmann::json;

TEST(ParseJsonStrict, ReadsWellFormedValues) {
    auto value = parse_json_strict(
        R"( {"a": 1, "b": [true, null, -2, 18446744073709551615, 1.5, "x\u00e9\ud83d\ude00"],)"
        R"( "c": {"a": {}, "b": []}} )");
    ASSERT_TRUE(value.has_value()) << value.error();
    EXPECT_EQ((*value)["a"], 1);
    // The largest 64-bit unsigned value; passing through a double would round it.
    EXPECT_EQ((*value)["b"][3].get<std::uint64_t>(), 18446744073709551615ULL);
    EXPECT_EQ((*value)["b"][5], "x\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_TRUE((*value)["c"]["a"].is_object());
    EXPECT_EQ(*value, json::parse(R"({"a":1,"b":[true,null,-2,18446744073709551615,1.5,)"
                                  R"("xé😀"],"c":{"a":{},"b":[]}})"));
    for (std::string_view scalar : {"null", "0", "\"\"", "[]", "{}", " \t\r\n7\n"}) {
        EXPECT_TRUE(parse_json_strict(scalar).has_value()) << scalar;
    }
}

TEST(ParseJsonStrict, ErrorsGiveWhereAndWhatButNeverQuoteTheText) {
    // Stands where a real credential might, in each kind of fault below.
    const std::string secret = "s3cr3t-t0ken";
    struct Case {
        std::string text;
        std::string_view error;
    };
    // In the first row, 10 characters come before the secret and the secret has 12, so the missing
    // quote is noticed at column 23. The last two rows repeat a key: neither the secret nor a key
    // of 33 letters may be named, though short plain keys such as `token` are in the next test.
    const Case cases[] = {
        {"{\"token\":\"" + secret,
         "parse error at line 1, column 23: syntax error while parsing value - invalid string: "
         "missing closing quote"},
        {"{\"token\":" + secret + "}",
         "parse error at line 1, column 10: syntax error while parsing value - invalid literal"},
        {"{\"token\":\"" + secret + "\" \"x\"}",
         "parse error at line 1, column 27: syntax error while parsing object - unexpected string "
         "literal; expected '}'"},
        {"{\"" + secret + "\":1,\"" + secret + "\":2}", "duplicate field at line 1, column 32"},
        {"{\"" + std::string(33, 'k') + "\":1,\"" + std::string(33, 'k') + "\":2}",
         "duplicate field at line 1"},
    };
    for (const Case& c : cases) {
        auto value = parse_json_strict(c.text);
        ASSERT_FALSE(value.has_value()) << c.text;
        // Only the beginning is compared, which leaves room for further wording; the searches
        // below cover the whole message.
        EXPECT_TRUE(value.error().starts_with(c.error)) << value.error();
        EXPECT_EQ(value.error().find(secret), std::string::npos) << value.error();
        EXPECT_EQ(value.error().find("kkkk"), std::string::npos) << value.error();
        // nlohmann's own messages quote the input after these words, so finding them would mean
        // that such a part got through.
        EXPECT_EQ(value.error().find("last read"), std::string::npos) << value.error();
    }
}

TEST(ParseJsonStrict, RefusesDuplicateKeysAtAnyDepthNamingTheKey) {
    struct Case {
        std::string_view text;
        std::string_view error;
    };
    const Case cases[] = {
        {R"({"token": "a", "token": "b"})", "duplicate field `token` at line 1, column 22"},
        {"{\"outer\": {\"x\": 1,\n \"x\": 2}}", "duplicate field `x` at line 2, column 4"},
        {R"([{"ok": 1}, {"id": 1, "name": "n", "id": 2}])",
         "duplicate field `id` at line 1, column 39"},
        // Escapes are decoded before keys are compared.
        {R"({"a": 1, "\u0061": 2})", "duplicate field `a` at line 1, column 17"},
    };
    for (const Case& c : cases) {
        auto value = parse_json_strict(c.text);
        ASSERT_FALSE(value.has_value()) << c.text;
        EXPECT_EQ(value.error(), c.error);
    }
    // The same key in sibling or nested objects is not a repetition.
    EXPECT_TRUE(parse_json_strict(R"({"a": {"a": 1}, "b": [{"a": 1}, {"a": 2}]})").has_value());
    // Keys differing only in case are different keys.
    EXPECT_TRUE(parse_json_strict(R"({"a": 1, "A": 2})").has_value());
}

TEST(ParseJsonStrict, RefusesTrailingTextAndMalformedInput) {
    // Besides broken syntax, the list holds text that other parsers may let pass, such as comments
    // and trailing commas. `1e400` is well-formed but too large for a double.
    const std::string_view refused[] = {
        "",
        "   ",
        R"({"a": 1} x)",
        R"({"a": 1}{"b": 2})",
        "1 2",
        R"({"a": 1,})",
        R"([1, 2,])",
        "{'a': 1}",
        R"({"a": 1} // comment)",
        "\"\xff\"",          // ill-formed UTF-8 in a string
        "\"\xed\xa0\x80\"",  // an encoded surrogate
        "\"\xc3\"",          // a truncated sequence
        R"("\ud800")",       // a lone escaped surrogate
        "\"a\tb\"",          // a raw control character
        "\u00a01",           // non-JSON white space
        "NaN",
        "1e400",
        "01",
    };
    for (std::string_view text : refused) {
        auto value = parse_json_strict(text);
        // Some inputs hold control characters or ill-formed UTF-8, which this prints in escaped
        // form.
        EXPECT_FALSE(value.has_value()) << testing::PrintToString(std::string(text));
        if (!value.has_value()) {
            EXPECT_FALSE(value.error().empty());
            // nlohmann's exception texts start with a bracketed identifier, which must not reach
            // the caller.
            EXPECT_NE(value.error().front(), '[') << value.error();
        }
    }
    // The object fills columns 1 to 8 and a space follows, so the stray `x` is at column 10.
    EXPECT_THAT(parse_json_strict(R"({"a": 1} x)").error(),
                testing::AllOf(testing::StartsWith("parse error at line 1, column 10: "),
                               testing::EndsWith("expected end of input")));
}

TEST(ParseJsonStrict, BoundsNestingDepth) {
    // Exactly the permitted depth, which must still pass; one more bracket must not.
    const std::string deep_ok = std::string(max_json_depth, '[') + std::string(max_json_depth, ']');
    EXPECT_TRUE(parse_json_strict(deep_ok).has_value());
    const std::string too_deep =
        std::string(max_json_depth + 1, '[') + std::string(max_json_depth + 1, ']');
    auto value = parse_json_strict(too_deep);
    ASSERT_FALSE(value.has_value());
    // Column 513 is the first bracket past the limit. The number is spelled out, so changing
    // `max_json_depth` means changing this text too.
    EXPECT_EQ(value.error(), "nesting deeper than 512 levels at line 1, column 513");
    // Far deeper input fails the same way instead of exhausting the stack.
    EXPECT_FALSE(parse_json_strict(std::string(1'000'000, '[')).has_value());
}

}  // namespace
}  // namespace vornhall
