#include "engine/core/letters.hpp"

#include <gtest/gtest.h>

namespace vornhall {
namespace {

TEST(Alphanumeric, TakesLettersAndNumbersOfEveryScript) {
    // Latin, accented, Greek, Cyrillic, CJK, Arabic-Indic and fullwidth digits, Roman numeral,
    // vulgar fraction.
    for (char32_t c : {U'a', U'Z', U'7', U'\u00e9', U'\u03a9', U'\u0416', U'\u4e2d', U'\u0663',
                       U'\uff17', U'\u2163', U'\u00bd'}) {
        EXPECT_TRUE(is_alphanumeric(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U'/', U':', U')', U' ', U'_', U'-', U'\u00a0', U'\U0001f600', U'\0',
                       char32_t{0x110000}}) {
        EXPECT_FALSE(is_alphanumeric(c)) << static_cast<unsigned>(c);
    }
}

}  // namespace
}  // namespace vornhall
