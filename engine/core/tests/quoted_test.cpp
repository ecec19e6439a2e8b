/*
 * Checks the function that appends a text in double quotes, escaping quotes, backslashes and
 * control characters.
 */
#include "engine/core/quoted.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vornhall {
namespace {

std::string quoted(std::string_view text, NulEscape nul) {
    // Stands for text already in the buffer, which must stay in front of the opening quote.
    std::string out = "<";
    append_quoted(out, text, nul);
    return out;
}

TEST(AppendQuoted, EscapesQuotesBackslashesAndControlCharacters) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"", R"(<"")"},
        {"plain text", R"(<"plain text")"},
        {"say \"hi\"", R"(<"say \"hi\"")"},
        {"a\\b", R"(<"a\\b")"},
        {"\t\n\r", R"(<"\t\n\r")"},
        {"\x01\x1f\x7f", R"(<"\u{1}\u{1f}\u{7f}")"},
        {"\x20~", R"(<" ~")"},
        {"gr\xc3\xbc\xc3\x9f", "<\"gr\xc3\xbc\xc3\x9f\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoted(c.text, NulEscape::Short), c.expected) << c.text;
        EXPECT_EQ(quoted(c.text, NulEscape::Code), c.expected) << c.text;
    }
}

TEST(AppendQuoted, WritesNulAsAsked) {
    using namespace std::string_view_literals;
    // The sv suffix keeps all three characters; a bare literal would end at the NUL.
    EXPECT_EQ(quoted("a\0b"sv, NulEscape::Short), R"(<"a\0b")");
    EXPECT_EQ(quoted("a\0b"sv, NulEscape::Code), R"(<"a\u{0}b")");
}

}  // namespace
}  // namespace vornhall
