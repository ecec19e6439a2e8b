/*
 * Checks UTF-8 decoding and the text functions built around code points: validation, repair,
 * counting, cutting, trimming and case mapping. Decoding walks a text in steps, each of them one
 * well-formed character or one ill-formed piece reported as the replacement character; steps_of
 * gathers that walk into a list that can be compared. Broken input doesn't make the text functions
 * fail: repair and case mapping replace it, while cutting and trimming let it through.
 */
#include "engine/core/unicode.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall {
namespace {

// A decoding step without its offset, which steps_of checks by itself, so the expected lists stay
// short.
struct Step {
    char32_t code_point;
    std::size_t length;
    bool is_valid;
    bool operator==(const Step&) const = default;
};

std::vector<Step> steps_of(std::string_view text) {
    std::vector<Step> steps;
    std::size_t expected_offset = 0;
    for (const Utf8Step& step : code_points(text)) {
        // Steps must follow each other without gap or overlap, so each offset is the sum of the
        // lengths before it.
        EXPECT_EQ(step.offset, expected_offset);
        expected_offset += step.length;
        steps.push_back({step.code_point, step.length, step.is_valid});
    }
    // The steps must cover the whole text, ill-formed bytes included.
    EXPECT_EQ(expected_offset, text.size());
    return steps;
}

constexpr char32_t fffd = replacement_character;

TEST(Utf8, DecodesEveryLengthOfWellFormedSequence) {
    EXPECT_EQ(steps_of("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"),
              (std::vector<Step>{
                  {U'a', 1, true}, {U'é', 2, true}, {U'€', 3, true}, {U'\U0001F600', 4, true}}));
    // The length is given because the text starts with a NUL, where a bare literal would end at
    // once and give an empty view.
    EXPECT_EQ(steps_of(std::string_view("\0\x7f", 2)),
              (std::vector<Step>{{0, 1, true}, {0x7f, 1, true}}));
    // The extremes of each length.
    EXPECT_EQ(steps_of("\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"),
              (std::vector<Step>{{0x80, 2, true},
                                 {0x7ff, 2, true},
                                 {0x800, 3, true},
                                 {0xffff, 3, true},
                                 {0x10000, 4, true},
                                 {0x10ffff, 4, true}}));
    EXPECT_TRUE(steps_of("").empty());
}

TEST(Utf8, ReportsEachMaximalIllFormedSubpartAsOneStep) {
    struct Case {
        std::string_view text;
        std::vector<Step> steps;
    };
    // An ill-formed piece is the longest start of a character that could still have become valid.
    // e2 82 is such a start, so it makes one step of length 2. After e0 only a0 to bf may follow,
    // so e0 80 80 breaks at once and each byte makes its own step; ed a0 and f4 90 break in the
    // same way. Decoding goes on at the byte that didn't fit, which is why z and é are still read
    // after a cut sequence.
    const Case cases[] = {
        {"\x80", {{fffd, 1, false}}},                        // stray continuation
        {"\xc0\xaf", {{fffd, 1, false}, {fffd, 1, false}}},  // overlong lead
        {"\xe0\x80\x80", {{fffd, 1, false}, {fffd, 1, false}, {fffd, 1, false}}},  // overlong
        {"\xed\xa0\x80", {{fffd, 1, false}, {fffd, 1, false}, {fffd, 1, false}}},  // surrogate
        {"\xf4\x90\x80\x80",                                                       // past U+10FFFF
         {{fffd, 1, false}, {fffd, 1, false}, {fffd, 1, false}, {fffd, 1, false}}},
        {"\xf5", {{fffd, 1, false}}},
        {"\xff", {{fffd, 1, false}}},
        {"\xe2\x82", {{fffd, 2, false}}},                    // truncated at the end
        {"\xe2\x82z", {{fffd, 2, false}, {U'z', 1, true}}},  // cut by another char
        {"\xf0\x9f\x98", {{fffd, 3, false}}},
        {"\xf0\x9f\x98\xc3\xa9", {{fffd, 3, false}, {U'é', 2, true}}},
        {"a\xc3", {{U'a', 1, true}, {fffd, 1, false}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(steps_of(c.text), c.steps) << testing::PrintToString(std::string(c.text));
        EXPECT_FALSE(is_valid_utf8(c.text));
    }
}

TEST(Utf8, ValidationFindsTheFirstIllFormedByte) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("plain \xc3\xa9\xf0\x9f\x98\x80"));
    EXPECT_EQ(find_invalid_utf8("ok"), std::nullopt);
    // The position counts bytes: a, b and the two bytes of é come first, so the surrogate starts
    // at 4.
    EXPECT_EQ(find_invalid_utf8("ab\xc3\xa9\xed\xa0\x80"), 4u);
    // A sequence cut off by the end of the text is reported at its first byte.
    EXPECT_EQ(find_invalid_utf8("abc\xc3"), 3u);

    // Bytes read out of binary data go through the same rules.
    const std::uint8_t surrogate[] = {'a', 0xed, 0xa0, 0x80};
    const std::uint8_t four_bytes[] = {0xf0, 0x9f, 0x98, 0x80};
    EXPECT_FALSE(is_valid_utf8(std::span<const std::uint8_t>(surrogate)));
    EXPECT_TRUE(is_valid_utf8(std::span<const std::uint8_t>(four_bytes)));
    // Without its last byte the character is incomplete, and so not valid.
    EXPECT_FALSE(is_valid_utf8(std::span<const std::uint8_t>(four_bytes).first(3)));
}

TEST(Utf8, ReplacesIllFormedSubpartsAndEncodes) {
    // e2 82 is one step of the decoder and gives one replacement character, not two.
    EXPECT_EQ(to_valid_utf8("a\xe2\x82z\xff"), "a\xef\xbf\xbdz\xef\xbf\xbd");
    EXPECT_EQ(to_valid_utf8("fine \xc3\xa9"), "fine \xc3\xa9");
    std::string out;
    // The last two are no scalar values, one being a surrogate and one lying past U+10FFFF; each
    // is appended as the replacement character, ef bf bd.
    for (char32_t c : {U'a', U'é', U'€', U'\U0001F600', char32_t{0xd800}, char32_t{0x110000}}) {
        append_utf8(out, c);
    }
    EXPECT_EQ(out, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(Utf8, CountsScalarValuesNotBytes) {
    EXPECT_EQ(count_scalar_values(""), 0u);
    EXPECT_EQ(count_scalar_values("abc"), 3u);
    // Five letters, a blank and an emoji make 7, from 11 bytes.
    EXPECT_EQ(count_scalar_values("h\xc3\xa9llo \xf0\x9f\x98\x80"), 7u);
    // "e" followed by a combining acute accent is two scalar values.
    EXPECT_EQ(count_scalar_values("e\xcc\x81"), 2u);
    // The cut sequence e2 82 counts once, between a and z.
    EXPECT_EQ(count_scalar_values("a\xe2\x82z"), 3u);
}

TEST(Utf8, CutsLongTextsWithAnEllipsisAtCodePointBoundaries) {
    struct Case {
        std::string_view text;
        std::size_t max;
        std::string_view cut;
    };
    // The ellipsis counts towards the maximum, so shorter cut to 6 keeps five letters. In two
    // words cut to 5, four characters are kept, and then the blank at their end goes too, leaving
    // four in all. With a maximum of 1 only the ellipsis fits, and with 0 not even that.
    const Case cases[] = {
        {"short", 5, "short"},
        {"shorter", 6, "short\u2026"},
        {"two words", 5, "two\u2026"},  // no blank before the ellipsis
        {"\u00e9\u00e9\u00e9\u00e9", 3, "\u00e9\u00e9\u2026"},
        {"\U0001F525\U0001F525", 1, "\u2026"},
        {"ab\xFF\xFE!d", 4, "ab\xFF\u2026"},  // a broken byte counts as one step
        {"anything", 0, ""},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        const std::string cut = cut_with_ellipsis(c.text, c.max);
        EXPECT_EQ(cut, c.cut) << c.text << " to " << c.max;
        // Dropping a blank may make the result shorter than the maximum, but it must not be
        // longer.
        EXPECT_LE(count_scalar_values(cut), c.max) << c.text;
    }
    // A server text of a megabyte.
    EXPECT_EQ(cut_with_ellipsis(std::string(1 << 20, 'x'), 3), "xx\u2026");
}

TEST(Utf8, ReplacesWhatCantBeShownByAVisiblePlaceholder) {
    EXPECT_EQ(replace_unshowable("plain text, \xC3\xA9t\xC3\xA9 \xE2\x80\xA6"),
              "plain text, \xC3\xA9t\xC3\xA9 \xE2\x80\xA6");
    // c2 85 is a single control character, U+0085, so together with the delete character it gives
    // two marks after c and not three.
    EXPECT_EQ(replace_unshowable("a\nb\tc\x7f\xC2\x85", "?"), "a?b?c??");
    // A right-to-left override, an isolate and a line separator: they show nothing themselves but
    // change how the text around them is laid out.
    EXPECT_EQ(replace_unshowable("\xE2\x80\xAEx\xE2\x81\xA6\xE2\x80\xA8", "?"), "?x??");
    EXPECT_EQ(replace_unshowable("bad \xff"), "bad \xEF\xBF\xBD");
}

TEST(WhiteSpace, FollowsTheUnicodeProperty) {
    for (char32_t c :
         {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00a0', U'\u1680', U'\u2000',
          U'\u200a', U'\u2028', U'\u2029', U'\u202f', U'\u205f', U'\u3000'}) {
        EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
    }
    // Zero-width space and the byte-order mark are not White_Space; neither is U+180E any more.
    for (char32_t c : {U'a', U'\0', U'\u200b', U'\ufeff', U'\u180e', U'_', char32_t{0x110000}}) {
        EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
    }
}

TEST(WhiteSpace, TrimsUnicodeWhiteSpaceAtBothEnds) {
    const std::string nbsp = "\xc2\xa0";
    const std::string ideographic = "\xe3\x80\x80";
    // The two blanks inside the text stay. The no-break and ideographic spaces take two and three
    // bytes and must be removed whole.
    EXPECT_EQ(trim_white_space(" \t" + nbsp + "Stand  Ready" + ideographic + "\n"), "Stand  Ready");
    EXPECT_EQ(trim_white_space_start("  a b  "), "a b  ");
    EXPECT_EQ(trim_white_space_end("  a b  "), "  a b");
    EXPECT_EQ(trim_white_space(""), "");
    EXPECT_EQ(trim_white_space(" \u2003 "), "");
    // A zero-width space is invisible but has no White_Space property, so trimming leaves it.
    EXPECT_EQ(trim_white_space("\xe2\x80\x8bx"), "\xe2\x80\x8bx");
    // An ill-formed byte is not white space, so trimming stops at it.
    EXPECT_EQ(trim_white_space(" \xff "), "\xff");
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t" + nbsp));
    EXPECT_FALSE(is_blank(" . "));
}

TEST(CaseMapping, UsesFullMappingsOfTheRootLocale) {
    struct Case {
        std::string_view text;
        std::string_view upper;
        std::string_view lower;
    };
    // Both columns are made from text and not from each other, which is why straße keeps its ß in
    // lower case although its upper case has SS. A mapping can change the number of characters, so
    // it can't be done in place one by one. Sigma depends on its position too: at the end of a
    // word it lowers to ς.
    const Case cases[] = {
        {"abc XYZ 123", "ABC XYZ 123", "abc xyz 123"},
        {"straße", "STRASSE", "straße"},       // ß grows to SS
        {"ﬁle", "FILE", "ﬁle"},                // the fi ligature
        {"istanbul", "ISTANBUL", "istanbul"},  // no Turkish dotted capital
        {"İ", "İ", "i\u0307"},                 // İ lowers to i and a combining dot
        {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},              // final sigma
        {"été", "ÉTÉ", "été"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_upper(c.text), c.upper) << c.text;
        EXPECT_EQ(to_lower(c.text), c.lower) << c.text;
    }
}

TEST(CaseMapping, ReplacesIllFormedInputInsteadOfFailing) {
    // The literal is split because b is a hexadecimal digit and would be read as part of the
    // escape before it.
    EXPECT_EQ(to_upper(std::string("a\xff") + "b"), "A\uFFFDB");
    EXPECT_EQ(to_lower("A\xe2\x82"), "a\uFFFD");
}

TEST(CaseMapping, AsciiCaseBlindEqualityFoldsOnlyAToZ) {
    struct Case {
        std::string_view a;
        std::string_view b;
        bool equal;
    };
    // The at sign and the grave accent, 0x40 and 0x60, differ by 0x20 just as A and a do, so a
    // fold that flips this bit without checking for a letter would call them equal. É and é also
    // differ by 0x20, in their second bytes 89 and a9, and must stay different.
    for (Case c :
         {Case{"Ann", "aNN", true}, Case{"Ann", "Ann ", false}, Case{"", "", true},
          Case{"[Z]", "[z]", true}, Case{"@", "`", false}, Case{"\xC3\x89lo", "\xC3\x89LO", true},
          Case{"\xC3\x89lo", "\xC3\xA9lo", false}}) {
        EXPECT_EQ(equals_ascii_case_blind(c.a, c.b), c.equal) << c.a << " vs " << c.b;
    }
}

}  // namespace
}  // namespace vornhall
