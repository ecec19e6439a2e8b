/*
 * Checks how paths become asset paths, slugs and sound keys. A slug is the file name without its
 * last extension, in small letters, with other characters turned into "_" and at most 48
 * characters long. A key joins that slug to a kind, and models in one custom folder with one
 * extension get a prefix, so that test and the slug depend on each other.
 */
#include "client/wc3/sound/sound_names.hpp"

#include <string>

#include <gtest/gtest.h>

namespace vornhall::wc3 {
namespace {

TEST(SoundNames, AssetPathsAreSmallWithForwardSlashes) {
    EXPECT_EQ(to_asset_path("War3.w3mod\\Sound\\Interface\\QuestLog.ogg"),
              "war3.w3mod/sound/interface/questlog.ogg");
    // Only ASCII capitals change; "É" (two bytes) is copied as it is.
    const std::string accented =
        "Sound\\\xC3\x89p\xC3\xA9"
        "e.WAV";
    EXPECT_EQ(to_asset_path(accented),
              "sound/\xC3\x89p\xC3\xA9"
              "e.wav");
    // The length in bytes must not change, which shows that the multi-byte characters were neither
    // folded nor replaced.
    EXPECT_EQ(to_asset_path(accented).size(), accented.size());
    EXPECT_EQ(to_asset_path(""), "");
}

struct SlugCase {
    const char* path;
    const char* slug;
};

TEST(SoundNames, SlugsTakeTheStemOfTheFileName) {
    const std::string sixty(60, 'a');
    const std::string long_custom = "war3.w3mod/_custom.w3mod/kyr/" + sixty + ".kyrm";
    // In "a.b.c" only the last extension goes and the remaining dot becomes "_", giving "a_b". A
    // path ending in a slash has no file name and gives an empty slug.
    const SlugCase cases[] = {
        {"war3.w3mod/units/human/footman/footman.mdx", "footman"},
        {"War3.w3mod\\_Custom.w3mod\\kyr\\Stone Guard.KYRM", "kyr-stone_guard"},
        // Only the program's own converted models get the prefix.
        {"war3.w3mod/_custom.w3mod/kyr/stone guard.mdx", "stone_guard"},
        {"war3.w3mod/_custom.w3mod/kyrie/golem.kyrm", "golem"},
        {"units/a.b.c", "a_b"},
        {"units/noext", "noext"},
        {"units/", ""},
        {"Footman", "footman"},
        {"units/\xC3\x89lan-2.mdx", "_lan-2"},
    };
    for (const SlugCase& c : cases) {
        EXPECT_EQ(sound_slug(c.path), c.slug) << c.path;
    }
    EXPECT_EQ(sound_slug("units/" + sixty + ".mdx"), std::string(48, 'a'));
    // The prefix counts towards the 48 characters: 4 for "kyr-" leave 44 of the 60 letters.
    EXPECT_EQ(sound_slug(long_custom), "kyr-" + std::string(44, 'a'));
}

TEST(SoundNames, CustomKeysJoinTheSlugAndTheKind) {
    EXPECT_EQ(custom_sound_key("war3.w3mod/units/human/footman/footman.mdx", "blow"),
              "custom/footman/blow");
    // The kind is joined on as it is, with its colon and dot. Only the path goes through the slug.
    EXPECT_EQ(custom_sound_key("War3.w3mod\\_Custom.w3mod\\kyr\\Stone Guard.KYRM",
                               "goes_off:mage.fireball"),
              "custom/kyr-stone_guard/goes_off:mage.fireball");
    // An empty slug still gives a key, with two slashes in a row.
    EXPECT_EQ(custom_sound_key("units/", "blow"), "custom//blow");
}

TEST(SoundNames, CustomModelsAreKnownByFolderAndExtension) {
    EXPECT_TRUE(is_custom_model_path("war3.w3mod/_custom.w3mod/kyr/golem.kyrm"));
    EXPECT_TRUE(is_custom_model_path("WAR3.W3MOD\\_CUSTOM.W3MOD\\KYR\\Golem.Kyrm"));
    EXPECT_FALSE(is_custom_model_path("war3.w3mod/_custom.w3mod/kyr/golem.mdx"));
    EXPECT_FALSE(is_custom_model_path("war3.w3mod/_custom.w3mod/kyr/golem.kyrm.bak"));
    EXPECT_FALSE(is_custom_model_path("war3.w3mod/_custom.w3mod/kyr/"));
    // The custom folder must stand at the very start of the path, not somewhere inside it.
    EXPECT_FALSE(is_custom_model_path("models/war3.w3mod/_custom.w3mod/kyr/golem.kyrm"));
}

TEST(SoundNames, SlugsCountCharactersNotBytes) {
    // Each non-ASCII character, however many bytes, is one "_" of the 48.
    std::string wolves;
    // Fifty characters of four bytes make 200 bytes. Cutting by bytes before replacing would leave
    // 12 characters, not 48.
    for (int i = 0; i < 50; ++i) {
        wolves += "\xF0\x9F\x90\xBA";
    }
    EXPECT_EQ(slugify_name(wolves), std::string(48, '_'));
    EXPECT_EQ(slugify_name("Fire Ball-2!"), "fire_ball-2_");
    // A broken sequence still ends: a stray continuation byte and a cut lead are one each.
    EXPECT_EQ(slugify_name("a\x80"
                           "b\xE2\x82"),
              "a_b_");
}

}  // namespace
}  // namespace vornhall::wc3
