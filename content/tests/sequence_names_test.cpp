#include "content/sequence_names.hpp"

#include <gtest/gtest.h>

namespace vornhall::content {
namespace {

TEST(NormalizeWords, JoinsWordsWithOneSpaceAndLowersAscii) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  \tStand\tReady ", "stand ready"},
        {"stand  victory", "stand victory"},
        {"Stand\u00a0Channel", "stand channel"},
        {"Stand\u2003Hit\u3000Two", "stand hit two"},
        {"", ""},
        {" \t\n ", ""},
        {"ÉTÉ Stand", "ÉtÉ stand"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(normalize_words(text), expected) << text;
    }
}

TEST(IsIdleStand, PlainStandsOnlyAndNotTooLong) {
    const std::tuple<std::string_view, std::uint32_t, bool> cases[] = {
        {"Stand", 1000, true},
        {"Stand Ready", 1000, false},
        {"StandHit", 1000, false},
        {"Stand Hit", 1000, false},
        {"Stand 2", 7000, true},
        {"Stand 2", 7001, false},
        {"Stand Work Gold", 1000, false},
        {"Stand Fourth", 1000, false},
        {"stand", 0, true},
        {"Stan", 10, false},
        {"", 0, false},
        {"Walk", 100, false},
        {"STAND Victory", 100, false},
    };
    for (const auto& [name, length, expected] : cases) {
        EXPECT_EQ(is_idle_stand(name, length), expected) << name << " " << length;
    }
}

}  // namespace
}  // namespace vornhall::content
