/*
 * Checks the list of models whose textures keep their size: the embedded text, the lookup through
 * keeps_texture_size, the reader's refusals and the lazy single reading done by ModelIdList. The
 * last two tests build lists of their own, because the built-in one is shared by the whole process
 * and may already have been read.
 */
#include "content/scenery/texture_size.hpp"

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vornhall::content::scenery {
namespace {

constexpr std::string_view wall_02 = "war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_02.kyrm";

TEST(TextureSizeList, TheShippedTextIsAListOfFiveWalls) {
    auto ids = read_model_id_list(texture_size_list_name, builtin_texture_size_files()[0].bytes);
    ASSERT_TRUE(ids) << ids.error();
    // The shared prefix ends in the 0 of the number, so adding "2.kyrm" gives the path ending in
    // wall_02.kyrm.
    const std::string walls = "war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_0";
    EXPECT_EQ(*ids, (std::vector<std::string>{walls + "2.kyrm", walls + "3.kyrm", walls + "5.kyrm",
                                              walls + "6.kyrm", walls + "8.kyrm"}));
}

TEST(TextureSizeList, AnswersForListedModelsWithCaseFolded) {
    EXPECT_TRUE(keeps_texture_size(wall_02));
    EXPECT_TRUE(keeps_texture_size("WAR3.W3MOD/_CUSTOM.W3MOD/KYR/BUILDINGS/EAST_NAM_WALL_02.KYRM"));
    EXPECT_TRUE(keeps_texture_size("war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_08.kyrm"));
    // The whole path has to match: another number, another extension or a trailing space is enough
    // to miss.
    EXPECT_FALSE(
        keeps_texture_size("war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_04.kyrm"));
    EXPECT_FALSE(keeps_texture_size("war3.w3mod/_custom.w3mod/kyr/buildings/east_nam_wall_02.mdx"));
    EXPECT_FALSE(keeps_texture_size("war3.w3mod/units/orc/grunt/grunt.mdx"));
    EXPECT_FALSE(keeps_texture_size(std::string(wall_02) + " "));
    EXPECT_FALSE(keeps_texture_size(""));
}

TEST(TextureSizeList, ReadingRefusesAnythingButOneListOfTexts) {
    // The second text is either the mark "ok" or the start of the error. It stops after the
    // position, leaving the RON reader's own wording free to change. In the list holding a 3, the
    // 3 is the twelfth character, hence 1:12.
    const std::pair<std::string_view, std::string> cases[] = {
        {"// a comment\n[\"a.kyrm\", /* b */ \"c.kyrm\",]\n", "ok"},
        {"[]", "ok"},
        {"[\"a.kyrm\"] [\"b.kyrm\"]",
         "content/models/kyr/texture_keeps_size.ron is not a list of model ids: 1:12: "},
        {"[\"a.kyrm\", 3]",
         "content/models/kyr/texture_keeps_size.ron is not a list of model ids: 1:12: "},
        {"(\"a.kyrm\")",
         "content/models/kyr/texture_keeps_size.ron is not a list of model ids: 1:1: "},
        {"", "content/models/kyr/texture_keeps_size.ron is not a list of model ids: 1:1: "},
    };
    for (const auto& [text, expected] : cases) {
        auto ids = read_model_id_list(texture_size_list_name, text);
        if (expected == "ok") {
            EXPECT_TRUE(ids) << text;
        } else {
            ASSERT_FALSE(ids) << text;
            EXPECT_TRUE(ids.error().starts_with(expected)) << ids.error();
        }
    }
}

TEST(TextureSizeList, TwoThreadsAskingFirstShareOneReading) {
    const ModelIdList list("walls.ron", "[\"Wall.kyrm\", \"gate.kyrm\"]");
    // The latch releases both threads together, so that their first questions are likely to
    // overlap.
    std::latch start(2);
    const std::vector<std::string>* seen[2] = {};
    // Each thread writes its own element and the arrays are read after both joins, so they need no
    // lock.
    bool answers[2] = {};
    const auto ask = [&](int i) {
        start.arrive_and_wait();
        answers[i] = list.contains("WALL.kyrm");
        seen[i] = &list.ids();
    };
    std::thread first(ask, 0);
    std::thread second(ask, 1);
    first.join();
    second.join();
    EXPECT_TRUE(answers[0]);
    EXPECT_TRUE(answers[1]);
    // Equal addresses show that both threads were given the same vector and not a copy each.
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(list.ids().size(), 2u);
}

TEST(TextureSizeListDeathTest, ABrokenListStopsTheProgram) {
    // Building the list does not read it, so the broken text does no harm here; the panic comes
    // from contains, inside the process that the death test watches.
    const ModelIdList list("walls.ron", "[\"a.kyrm\", 3]");
    EXPECT_DEATH((void)list.contains("a.kyrm"), "walls.ron is not a list of model ids: 1:12: ");
}

}  // namespace
}  // namespace vornhall::content::scenery
