#include "client/online/sentence.hpp"

#include <gtest/gtest.h>

namespace vornhall::online {
namespace {

TEST(AsSentence, CapitalisesTrimsAndEndsWithAPeriod) {
    struct Case {
        const char* text;
        const char* sentence;
    };
    const Case cases[] = {
        {"this account is already in a match", "This account is already in a match."},
        {"  server is full \n", "Server is full."},
        {"done.", "Done."},
        {"really?", "Really?"},
        {"now!", "Now!"},
        {"", ""},
        {" \t ", ""},
        {"\u00DFe", "SSe."},  // the sharp s upper-cases to two letters
        {"\u00E9t\u00E9", "\u00C9t\u00E9."},
        {"42 players", "42 players."},
        // Characters that would break the line, ring, colour or reorder it show as U+FFFD.
        {"line\nbreak\x1b[31m", "Line\uFFFDbreak\uFFFD[31m."},
        {"evil \u202Etxt.exe", "Evil \uFFFDtxt.exe."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(as_sentence(c.text), c.sentence) << c.text;
    }
}

}  // namespace
}  // namespace vornhall::online
