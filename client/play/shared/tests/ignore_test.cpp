/*
 * Exercises the ignore list in memory and on disk together: names go in and out through
 * ignore_player and unignore_player, and the RON file they write is compared byte for byte with
 * what the list should give. The fixture points APPDATA at a temporary folder, so a test begins
 * with no file and the calls under test find their path through the environment. Reading is
 * checked on files written by hand, writing on the raw text read back. Answers are compared as
 * whole sentences, so a changed wording fails here too.
 */
#include "client/play/shared/ignore.hpp"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

namespace vornhall::play {
namespace {

/// A config folder of the test's own.
class IgnoreList : public ::testing::Test {
protected:
    // Runs after both members are built, so the guard is already in place and the temporary folder
    // exists when the variable is set.
    IgnoreList() { setenv("APPDATA", home.path().c_str(), 1); }

    // The name comes without its extension: "ignored.bad" gives ignored.bad.ron, the copy kept
    // aside.
    std::filesystem::path file_path(std::string_view name = "ignored") {
        return home / "vornhall" / (std::string(name) + ".ron");
    }
    // The folder has to be made first, since an ofstream creates no directories. An earlier file
    // is replaced, and the temporary stream closes before the function returns, so a load right
    // after sees all the bytes.
    void write_file(std::string_view bytes, std::string_view name = "ignored") {
        std::filesystem::create_directories(home / "vornhall");
        std::ofstream(file_path(name), std::ios::binary) << bytes;
    }
    /// The file's text, or none when there is no file.
    std::optional<std::string> file(std::string_view name = "ignored") {
        // Keeps a missing file apart from an empty one: the first gives none, the second an empty
        // string.
        if (!std::filesystem::exists(file_path(name))) {
            return std::nullopt;
        }
        return vornhall::test::read_file(file_path(name));
    }
    // Fills Player0 to Player{count - 1} directly, past ignore_player and its limit, which is how
    // a list of 150 can exist.
    static Ignored numbered(int count) {
        Ignored list;
        for (int i = 0; i < count; ++i) {
            list.names.push_back(fmt::format("Player{}", i));
        }
        return list;
    }

    // Covers the three variables because unsetting APPDATA alone must leave no config folder at
    // all, as the last tests expect.
    vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    vornhall::test::TempDir home;
};

TEST_F(IgnoreList, IgnoringTrimsTheNameAndWritesTheCompactList) {
    Ignored list;
    // Trimming reaches beyond ASCII: the ideographic space U+3000 goes as well as the tab and the
    // blanks.
    EXPECT_EQ(ignore_player(list, " \tAnn\u3000 ", std::nullopt), "You are now ignoring Ann.");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(file(), "[\"Ann\"]");
    EXPECT_EQ(ignore_player(list, "Bo \"the\" \\ one", std::nullopt),
              "You are now ignoring Bo \"the\" \\ one.");
    EXPECT_EQ(file(), R"(["Ann","Bo \"the\" \\ one"])");
    EXPECT_EQ(load_ignore_list(), list) << "what is written reads back";
}

TEST_F(IgnoreList, RefusalsAnswerWithTheGivenFormAndWriteNothing) {
    Ignored list{{"Ann"}};
    // The answer repeats the name as typed, not the listed "Ann".
    EXPECT_EQ(ignore_player(list, "ANN", std::nullopt), "You are already ignoring ANN.");
    EXPECT_EQ(unignore_player(list, " Bob "), "You aren't ignoring Bob.");
    // Ann is both listed and the own name here, so this pins the order: the own name is checked
    // before the duplicate.
    EXPECT_EQ(ignore_player(list, " ann ", "Ann"), "You can't ignore yourself.");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(file(), std::nullopt) << "a refused or fruitless change writes nothing";
}

TEST_F(IgnoreList, OwnNameCountsOnlyWhenKnown) {
    Ignored list;
    EXPECT_EQ(ignore_player(list, "ann", "Ann"), "You can't ignore yourself.");
    EXPECT_EQ(ignore_player(list, "Ann ", "Ann "), "You are now ignoring Ann.")
        << "the own name is not trimmed";
    Ignored other;
    EXPECT_EQ(ignore_player(other, "Ann", std::nullopt), "You are now ignoring Ann.");
}

TEST_F(IgnoreList, AtMostAHundredNamesAreAdded) {
    struct Case {
        int listed;
        std::string name;
        std::string answer;
        std::size_t size_after;
    };
    // At 99 the newcomer still fits and makes 100. A name already listed gets its own answer even
    // when the list is full, and an overlong list is refused but not cut.
    const std::vector<Case> cases = {
        {99, "Newcomer", "You are now ignoring Newcomer.", 100},
        {100, "Newcomer", "You can ignore at most 100 players.", 100},
        {100, "player7", "You are already ignoring player7.", 100},
        {150, "Newcomer", "You can ignore at most 100 players.", 150},
    };
    for (const Case& c : cases) {
        Ignored list = numbered(c.listed);
        EXPECT_EQ(ignore_player(list, c.name, std::nullopt), c.answer) << c.listed;
        EXPECT_EQ(list.names.size(), c.size_after) << c.listed;
    }
}

TEST_F(IgnoreList, ALongFileLoadsWholeAndUnignoringStillWorks) {
    Ignored written = numbered(150);
    // Makes 151 entries, with Player3 in the list twice.
    written.names.push_back("Player3");
    save_ignore_list(written);
    Ignored list = load_ignore_list();
    EXPECT_EQ(list, written) << "not limited, not de-duplicated";
    EXPECT_EQ(ignore_player(list, "Newcomer", std::nullopt), "You can ignore at most 100 players.");
    EXPECT_EQ(unignore_player(list, "PLAYER3"), "You are no longer ignoring PLAYER3.");
    // 151 less the two equal entries leaves 149, still over the limit, so removal must not depend
    // on it.
    EXPECT_EQ(list.names.size(), 149u) << "both Player3 entries went";
    EXPECT_EQ(load_ignore_list(), list);
}

TEST_F(IgnoreList, UnignoringRemovesEveryCaseFormAndKeepsTheOrder) {
    Ignored list{{"Ann", "Bo", "ann", "Cy"}};
    EXPECT_EQ(unignore_player(list, "aNN"), "You are no longer ignoring aNN.");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Bo", "Cy"}));
    EXPECT_EQ(file(), R"(["Bo","Cy"])");
    EXPECT_EQ(unignore_player(list, "Bo"), "You are no longer ignoring Bo.");
    EXPECT_EQ(unignore_player(list, "cy"), "You are no longer ignoring cy.");
    // Removing the last name writes an empty list and does not delete the file.
    EXPECT_EQ(file(), "[]");
}

TEST_F(IgnoreList, OnlyAToZAreFolded) {
    Ignored list{{"\xC3\x89lodie"}};  // Élodie
    // The letters after the first match by ASCII folding, while the two bytes of É must be equal
    // as they are; é differs in its second byte and counts as another name.
    EXPECT_TRUE(is_ignored(list, "\xC3\x89LODIE"));
    EXPECT_FALSE(is_ignored(list, "\xC3\xA9lodie"));  // élodie
    EXPECT_EQ(ignore_player(list, "\xC3\xA9lodie", std::nullopt),
              "You are now ignoring \xC3\xA9lodie.");
    EXPECT_EQ(list.names.size(), 2u);
}

TEST_F(IgnoreList, ReadsAnyRonListOfStrings) {
    write_file("// kept by hand\n[\n  \"Ann\", /* old friend */\n  \"Bo\",\n]\n");
    EXPECT_EQ(load_ignore_list(), (Ignored{{"Ann", "Bo"}}));
    write_file("[\" Ann \", \"Ann\"]");
    EXPECT_EQ(load_ignore_list(), (Ignored{{" Ann ", "Ann"}})) << "taken exactly as stored";
}

TEST_F(IgnoreList, AnUnreadableFileStartsEmptyAfterBeingKeptAside) {
    // In turn: text after the list, a number among the names, a bare string, a map, an empty file,
    // an unclosed list and a byte that is not UTF-8. One bad entry discards the whole list.
    const std::vector<std::string> broken = {
        "[\"Ann\"] and more",         "[\"Ann\", 3]", "\"Ann\"", "{\"Ann\": 1}", "", "[\"Ann\"",
        std::string("[\"Ann\xff\"]"),
    };
    for (const std::string& bytes : broken) {
        // Drops the copy of the previous round, so the check below can pass only by a copy made in
        // this one.
        std::filesystem::remove(file_path("ignored.bad"));
        write_file(bytes);
        ecs::LogCapture logs;
        EXPECT_EQ(load_ignore_list(), Ignored{}) << bytes;
        EXPECT_EQ(file("ignored.bad"), bytes) << bytes;
        EXPECT_EQ(file(), bytes) << "the file itself is left alone until the next change";
        EXPECT_EQ(logs.count("the ignore list doesn't read"), 1) << bytes;
    }
}

TEST_F(IgnoreList, NoFileOrNoFolderStartsEmptyInSilence) {
    ecs::LogCapture logs;
    EXPECT_EQ(load_ignore_list(), Ignored{});
    unsetenv("APPDATA");
    EXPECT_EQ(load_ignore_list(), Ignored{});
    EXPECT_EQ(logs.text(), "");
    // Loading alone must not create the folder.
    EXPECT_FALSE(std::filesystem::exists(home / "vornhall"));
}

TEST_F(IgnoreList, AFailedWriteIsLoggedAndTheChangeKept) {
    // NOTE: a plain file where the config folder should be: the folder can't be made.
    { std::ofstream blocker(home / "blocker"); }
    setenv("APPDATA", (home / "blocker").c_str(), 1);
    ecs::LogCapture logs;
    Ignored list;
    EXPECT_EQ(ignore_player(list, "Ann", std::nullopt), "You are now ignoring Ann.");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(logs.count("couldn't keep the ignore list: "), 1);
    unsetenv("APPDATA");
    // With no folder at all the removal still takes effect in memory and is answered as usual;
    // only the log tells of the failed write.
    EXPECT_EQ(unignore_player(list, "Ann"), "You are no longer ignoring Ann.");
    EXPECT_EQ(logs.count("couldn't keep the ignore list: no config folder"), 1);
}

}  // namespace
}  // namespace vornhall::play
