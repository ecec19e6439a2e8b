// The match history file: its name per account key, the reading rules (defaults, rejections,
// record names, unknown fields), the exact compact text written, the round trip, loading at
// most once per key, and storing that never writes over a file it couldn't read back.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <fmt/format.h>

#include "engine/core/hash.hpp"

#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/tests/history_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace history_file_test {

using namespace test;

/// A history text of the account "a@x" holding `matches`, each a record text.
std::string history_text(std::string_view matches) {
    // The account is fixed, so a test that puts this text behind a loader has to use the key "a@x"
    // to have it accepted. `matches` goes in unchecked between the brackets: it may be empty, hold
    // several records joined by commas, or be broken on purpose.
    return fmt::format("(account:\"a@x\",matches:[{}])", matches);
}

// Holds no more than a name, a team, damage and healing. The cases that drop damage or healing are
// rejected, while class, own, bot, rating and the other totals may be absent, as here.
constexpr std::string_view plain_hero = "(name:\"A\",team:0,damage:1,healing:2)";

// Leaves out practice, winner and spectators, the match fields that have defaults. The parameter
// lets a test swap in a faulty hero while the match around it stays valid.
std::string plain_match(std::string_view heroes = plain_hero) {
    return fmt::format("(ended:1,rated:false,team:0,length:10,heroes:[{}])", heroes);
}

// Pins the names as literals, because a change in the hash or its formatting would leave every
// history already on disk under a name that is no longer looked up. The empty key gives the
// starting value of 64-bit FNV-1a, since no byte is mixed in.
TEST(HistoryFile, IsNamedBySixteenHexDigitsOfTheKeysHash) {
    EXPECT_EQ(history_file_name(""), "match-history-cbf29ce484222325");
    EXPECT_EQ(history_file_name("a"), "match-history-af63dc4c8601ec8c");
    // NOTE: one key in sixteen hashes below 2^60; its name keeps the leading zero.
    std::string low;
    // Searches for a key with a small hash instead of relying on a fixed one. The loop ends when
    // `low` is filled, after about sixteen tries on average.
    for (int i = 0; low.empty(); ++i) {
        const std::string key = fmt::format("player{}@example.com", i);
        // A hash below 2^60 has zero as its top hex digit, so formatting it without padding would
        // give fifteen digits or fewer.
        if (fnv1a64(key) < (std::uint64_t{1} << 60)) {
            low = key;
        }
    }
    const std::string name = history_file_name(low);
    EXPECT_EQ(name.size(), std::string_view("match-history-").size() + 16) << name;
    // "match-history-" is 14 characters long, so index 14 is the first hex digit.
    EXPECT_EQ(name[14], '0') << name;
    // The key is hashed as it stands, without folding case, so two spellings of one address have
    // separate files.
    EXPECT_NE(history_file_name("Ann@Example.com"), history_file_name("ann@example.com"));
}

TEST(HistoryFile, IsKeptPerAccountAndNotPerDisplayName) {
    // Builds sessions that differ in exactly one part, so each comparison below shows whether that
    // part enters the key. An empty `email` stands for a guest.
    const auto session = [](std::optional<std::string> email, std::string name,
                            std::string token) {
        account::Session made;
        made.account.email = std::move(email);
        made.account.display_name = std::move(name);
        made.token = std::move(token);
        return made;
    };
    const account::Session ann = session("Ann@x", "Ann", "t1");
    const account::Session ann_again = session("Ann@x", "Ann", "t2");
    const account::Session guest = session(std::nullopt, "Guest 1", "token-of-the-first");
    const account::Session guest_back = session(std::nullopt, "Guest 1", "token-of-the-first");
    // Shares the display name with the other guests and differs only in its token, so the token
    // has to be what tells guests apart.
    const account::Session later_guest = session(std::nullopt, "Guest 1", "token-of-a-later");

    EXPECT_EQ(account_key(ann), "Ann@x") << "an address is the key, byte for byte";
    EXPECT_EQ(account_key(ann_again), "Ann@x") << "a new sign-in is the same account";
    EXPECT_EQ(account_key(guest), account_key(guest_back)) << "a guest kept across runs";
    EXPECT_NE(account_key(guest), account_key(later_guest))
        << "a later guest of the same name is another account";
    EXPECT_NE(account_key(guest), "Guest 1");
    // Each guest token here contains the word "token", so finding it in the key would mean that
    // the raw token had leaked into it.
    EXPECT_EQ(account_key(guest).find("token"), std::string::npos) << "the token stays secret";
    EXPECT_TRUE(account_key(guest).starts_with("guest-")) << account_key(guest);
}

TEST(HistoryFile, MissingOptionalFieldsTakeTheirDefaults) {
    std::expected<Kept, std::string> kept = read_kept_history(history_text(plain_match()));
    ASSERT_TRUE(kept.has_value()) << kept.error();
    ASSERT_EQ(kept->matches.size(), 1u);
    const MatchRecord& match = kept->matches[0];
    EXPECT_FALSE(match.practice);
    EXPECT_EQ(match.winner, std::nullopt);
    EXPECT_TRUE(match.spectators.empty());
    ASSERT_EQ(match.heroes.size(), 1u);
    // Starts from a default HeroRecord and sets just what `plain_hero` gives, so the one
    // comparison also covers the fields the text leaves out, such as class, rating and the bot
    // flag.
    HeroRecord expected;
    expected.name = "A";
    expected.damage = 1;
    expected.healing = 2;
    EXPECT_EQ(match.heroes[0], expected);
}

// Covers what a hand-edited file may contain: line breaks, both comment styles, trailing commas,
// record names and fields in another order. The unknown fields `mood` and `replay` must be skipped
// as whole values, including the nested list and the Some inside `mood`.
TEST(HistoryFile, AcceptsRecordNamesUnknownFieldsCommentsAndAnyOrder) {
    const std::string text =
        "Kept( // the device's history\n"
        "  matches: [MatchRecord(heroes: [HeroRecord(healing: 2, damage: 1, team: 0, "
        "name: \"A\", mood: (deep: [1, Some(\"x\")]),),], length: 10, team: 0, rated: true, "
        "ended: 1, replay: \"gone\",),],\n"
        "  account: \"a@x\",\n"
        ") /* written by hand */\n";
    std::expected<Kept, std::string> kept = read_kept_history(text);
    ASSERT_TRUE(kept.has_value()) << kept.error();
    ASSERT_EQ(kept->matches.size(), 1u);
    EXPECT_TRUE(kept->matches[0].rated);
    EXPECT_EQ(kept->matches[0].heroes.at(0).name, "A");
}

// There is no partial result: one bad hero in one match costs the entire list, and a loader or a
// store then treats the file as unreadable.
TEST(HistoryFile, AnyFaultRejectsTheWholeFile) {
    // Each text is meant to break one rule. A team of 256 is one more than an 8-bit number holds.
    // The text cut to 40 characters spends 24 on the opening up to "matches:[" and 16 on the
    // match, so it ends at "rated:f". The 200 nested lists sit in the unknown field `x`, which
    // would be ignored if it were shallow.
    const struct {
        std::string_view why;
        std::string text;
    } cases[] = {
        {"no rated", history_text("(ended:1,team:0,length:10,heroes:[])")},
        {"no damage", history_text(plain_match("(name:\"A\",team:0,healing:2)"))},
        {"no healing", history_text(plain_match("(name:\"A\",team:0,damage:1)"))},
        {"no heroes", history_text("(ended:1,rated:false,team:0,length:10)")},
        {"no account", "(matches:[])"},
        {"no matches", "(account:\"a@x\")"},
        {"a field twice", history_text("(ended:1,ended:2,rated:false,team:0,length:10,heroes:[])")},
        {"a team of 256", history_text("(ended:1,rated:false,team:256,length:10,heroes:[])")},
        {"a negative length", history_text("(ended:1,rated:false,team:0,length:-1,heroes:[])")},
        {"a rating of three", history_text(plain_match(
                                  "(name:\"A\",team:0,damage:1,healing:2,rating:Some((1,2,3)))"))},
        {"text after the record", history_text(plain_match()) + " (account:\"b\",matches:[])"},
        {"another record's name", "Session(account:\"a@x\",matches:[])"},
        {"a bare list", "[]"},
        {"an empty file", ""},
        {"cut short", history_text(plain_match()).substr(0, 40)},
        {"deeper than the reader goes", "(account:\"a@x\",matches:[],x:" + std::string(200, '[') +
                                            std::string(200, ']') + ")"},
    };
    for (const auto& c : cases) {
        // Uses EXPECT so that one accepted text doesn't hide the cases after it; `why` names the
        // one that failed.
        EXPECT_FALSE(read_kept_history(c.text).has_value()) << c.why;
    }
}

TEST(HistoryFile, WritesOneCompactLineWithEveryField) {
    MatchRecord draw = kept_match(1'700'000'000, std::nullopt);
    draw.length = 7380;
    // The name holds a quote, a backslash, a tab and a line feed. Written raw, the quote would end
    // the string early and the line feed would break the single line, so each appears escaped in
    // the expected text.
    HeroRecord rated = kept_hero("Ann \"the\" \\ \t\n", std::string("mage"), 0, 10, 20, true);
    rated.rating = std::pair<std::uint16_t, std::uint16_t>{1500, 1512};
    MatchRecord won = kept_match(5, std::uint8_t{1}, {rated});
    won.rated = true;
    won.practice = true;
    won.team = 1;
    won.spectators = {"Ivo"};
    // The matches are written in list order with no sorting: `won` ended at 5, long before `draw`,
    // and still comes first.
    const std::string text = write_kept_history(Kept{"a@x", {won, draw}});
    // Fields at their defaults are written too, such as practice:false, winner:None and
    // spectators:[], although the reader could do without them. The field order is part of the
    // comparison, so a reordered writer fails here.
    EXPECT_EQ(text,
              "(account:\"a@x\",matches:[(ended:5,rated:true,practice:true,winner:Some(1),team:1,"
              "length:5400,heroes:[(name:\"Ann \\\"the\\\" \\\\ \\t\\n\",class:Some(\"mage\"),"
              "team:0,own:true,bot:false,damage:10,healing:20,taken:0,absorbed:0,interrupts:0,"
              "killing_blows:0,rating:Some((1500,1512)))],spectators:[\"Ivo\"]),"
              "(ended:1700000000,rated:false,practice:false,winner:None,team:0,length:7380,"
              "heroes:[],spectators:[])])");
}

TEST(HistoryFile, WhatIsWrittenReadsBackTheSame) {
    // The length is passed because the text holds a zero byte, where a plain C string would stop.
    // The 7 bytes are B, two for the accented letter, two for the combining accent, the zero byte
    // and z.
    HeroRecord full = kept_hero(std::string("B\u00e9\u0301\0z", 7), std::string("priest"), 3, 1, 2);
    full.bot = true;
    full.taken = 3;
    full.absorbed = 4;
    full.interrupts = 5;
    full.killing_blows = 6;
    full.rating = std::pair<std::uint16_t, std::uint16_t>{65535, 0};
    // Goes to the ends of the ranges: an end time of 0 and the largest 64-bit value, a winner of
    // 255, an empty hero name and ratings of 65535 and 0. Team 3 and winner 255 must survive as
    // well, so reading doesn't limit teams to 0 and 1.
    const Kept kept{
        "ann\u00e9@x",
        {kept_match(0, std::nullopt),
         kept_match(UINT64_MAX, std::uint8_t{255}, {kept_hero("", std::nullopt, 0), full})}};
    std::expected<Kept, std::string> again = read_kept_history(write_kept_history(kept));
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, kept);
}

/// A reader over one text per file name that counts its reads.
struct CountingReader {
    // Pairs of file name and text, searched in order. Tests change the text in place to play a
    // file that was rewritten between two loads.
    std::vector<std::pair<std::string, std::string>> files;
    int reads = 0;

    ConfigReader reader() {
        // Captures `this`, so the CountingReader must outlive the returned function. Readers made
        // by separate calls share the count and the files.
        return [this](std::string_view name) -> std::optional<std::string> {
            // Counted before the lookup, so asking for a file that doesn't exist is a read as
            // well.
            ++reads;
            for (const auto& [file, text] : files) {
                if (file == name) {
                    return text;
                }
            }
            return std::nullopt;
        };
    }
};

TEST(HistoryFile, LoadsTheFirstTwentyMatchesInFileOrder) {
    std::string matches;
    // Writes 25 matches that ended at 100 down to 76. Keeping the first 20 leaves 100 to 81, so
    // the tail of the file is what gets dropped.
    for (int i = 0; i < 25; ++i) {
        matches += fmt::format("{}(ended:{},rated:false,team:0,length:10,heroes:[])",
                               i == 0 ? "" : ",", 100 - i);
    }
    CountingReader files{{{history_file_name("a@x"), history_text(matches)}}};
    History history;
    load_match_history(history, "a@x", files.reader());
    ASSERT_EQ(history.matches.size(), 20u);
    EXPECT_EQ(history.matches.front().ended, 100u);
    EXPECT_EQ(history.matches.back().ended, 81u);
    EXPECT_EQ(history.account, "a@x");
}

TEST(HistoryFile, LoadsEachKeyOnceAndANewKeyReplacesTheList) {
    CountingReader files{{{history_file_name("a@x"), history_text(plain_match())}}};
    History history;
    load_match_history(history, "a@x", files.reader());
    // The file now holds two matches, but the load below must not notice: the key is the one
    // already loaded, so the list stays at one match and the count at one.
    files.files[0].second = history_text(plain_match() + "," + plain_match());
    load_match_history(history, "a@x", files.reader());
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(history.matches.size(), 1u);

    // No such file exists. The list is emptied all the same and the account becomes "b@x",
    // otherwise the matches of "a@x" would show up under another account.
    load_match_history(history, "b@x", files.reader());
    EXPECT_EQ(files.reads, 2);
    EXPECT_TRUE(history.matches.empty());
    EXPECT_EQ(history.account, "b@x");

    // Only the key loaded last is remembered, so coming back to "a@x" reads again and finds the
    // two matches.
    load_match_history(history, "a@x", files.reader());
    EXPECT_EQ(files.reads, 3);
    EXPECT_EQ(history.matches.size(), 2u);
}

TEST(HistoryFile, AnotherAccountsFileLoadsEmptyAndStaysAsItIs) {
    ConfigFolder folder;
    // A well-formed text under the file name of "a@x" that names "b@x" inside. The account in the
    // text has to match the key, not just the file name.
    const std::string theirs = "(account:\"b@x\",matches:[" + plain_match() + "])";
    folder.put_history("a@x", theirs);
    History history;
    load_match_history(history, "a@x");
    EXPECT_TRUE(history.matches.empty());
    EXPECT_EQ(history.account, "a@x");
    EXPECT_EQ(vornhall::test::read_file(folder.history_of("a@x")), theirs);
    // Loading doesn't move or rename the rejected file; that happens when a history is stored over
    // it.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{history_file_name("a@x") + ".ron"}));
}

TEST(HistoryFile, StoringKeepsAFileItCouldNotReadAside) {
    const struct {
        std::string_view why;
        std::string text;
    } cases[] = {
        {"damaged", "(account:\"a@x\",matches:[(ended:"},
        {"another account's", "(account:\"b@x\",matches:[])"},
        {"not UTF-8", "(account:\"a@x\xff\",matches:[])"},
        {"larger than a config file may be", std::string(2 << 20, ' ') + "(account:\"a@x\")"},
    };
    // A new folder for each case, so an aside file left by one case can't satisfy the check of the
    // next.
    for (const auto& c : cases) {
        ConfigFolder folder;
        folder.put_history("a@x", c.text);
        History history{{kept_match(7, std::uint8_t{0})}, std::string("a@x")};
        std::expected<void, std::string> stored = store_match_history(history);
        ASSERT_TRUE(stored.has_value()) << c.why << ": " << stored.error();
        // The suffix is added to the full file name, which gives "<name>.ron.unreadable". The old
        // bytes must be there unchanged, even for the text with 2,097,152 leading spaces.
        std::filesystem::path aside = folder.history_of("a@x");
        aside += ".unreadable";
        EXPECT_EQ(vornhall::test::read_file(aside), c.text) << c.why;
        std::expected<Kept, std::string> kept =
            read_kept_history(vornhall::test::read_file(folder.history_of("a@x")));
        ASSERT_TRUE(kept.has_value()) << c.why;
        EXPECT_EQ(kept->matches, history.matches) << c.why;
    }
}

TEST(HistoryFile, StoringOverItsOwnHistoryKeepsNothingAsideAndNeedsAFolder) {
    ConfigFolder folder;
    History history{{kept_match(7, std::uint8_t{0})}, std::string("a@x")};
    ASSERT_TRUE(store_match_history(history).has_value());
    // The second store finds a file that reads back under the same account, so it replaces it and
    // leaves a single name in the folder.
    history.matches.push_back(kept_match(6, std::nullopt));
    ASSERT_TRUE(store_match_history(history).has_value());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{history_file_name("a@x") + ".ron"}));

    // Takes the config folder away while `folder` is still alive. Storing then reports an error
    // instead of dropping the history silently.
    ConfigFolder none(false);
    std::expected<void, std::string> stored = store_match_history(history);
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "no config folder");
}

}  // namespace history_file_test
}  // namespace
}  // namespace vornhall::play::scoreboard
