/*
 * Pins down how a pack hands out ids: the next id is the count of what is already there, it has to
 * fit the id's width, and a name taken once is refused the second time. The tests that need a pack
 * start from an empty one and fill it step by step, then compare ids, lookups or the full error
 * text.
 */
#include "content/pack/pack.hpp"

#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/pack/lookups.hpp"

namespace vornhall::content {
namespace {

std::string message_of(const ContentError& error) { return fmt_content_error(error); }

ClassEntry class_entry(std::string id) {
    ClassEntry entry;
    entry.id = std::move(id);
    return entry;
}

TEST(PackIds, WidthBoundaries) {
    // The number passed is the count so far, which becomes the new id: 255 is the last value 8
    // bits hold, so with 256 there is no id left.
    EXPECT_EQ(*next_id8("class count", 255), 255);
    EXPECT_EQ(message_of(next_id8("class count", 256).error()),
              "invalid content pack: class count 256 is too large");
    EXPECT_EQ(message_of(next_id8("pet count", 256).error()),
              "invalid content pack: pet count 256 is too large");
    EXPECT_EQ(*next_id16("spell count", 65535), 65535);
    for (const char* name :
         {"spell count", "aura count", "trap count", "area count", "cooldown group count"}) {
        EXPECT_EQ(message_of(next_id16(name, 65536).error()),
                  fmt::format("invalid content pack: {} 65536 is too large", name));
    }
}

TEST(PackIds, TheClassPast256IsRefused) {
    Pack pack;
    // The loop uses up ids 0 to 255, so the push after it is the first one the width refuses.
    for (int i = 0; i < 256; ++i) {
        const auto id = push_class(pack, class_entry(fmt::format("class{}", i)));
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, i);
    }
    const auto extra = push_class(pack, class_entry("one_more"));
    ASSERT_FALSE(extra.has_value());
    EXPECT_EQ(message_of(extra.error()), "invalid content pack: class count 256 is too large");
    EXPECT_EQ(pack.classes.size(), 256u);
    // A refused class must leave no name behind, or a lookup would hand back an id with no class
    // under it.
    EXPECT_FALSE(find_class_by_name(pack, "one_more"));
}

TEST(PackIds, AuraNamesAreRegisteredAheadOfTheirEntries) {
    Pack pack;
    EXPECT_EQ(*register_aura_name(pack, "warrior.rend"), 0);
    EXPECT_EQ(*register_aura_name(pack, "zizor.hustle"), 1);
    const auto again = register_aura_name(pack, "warrior.rend");
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(message_of(again.error()), "invalid warrior.rend: duplicate id");
    // Two classes with the same id are refused the same way.
    ASSERT_TRUE(push_class(pack, class_entry("warrior")).has_value());
    EXPECT_EQ(message_of(push_class(pack, class_entry("warrior")).error()),
              "invalid warrior: duplicate id");
}

TEST(PackIds, PetsSummonsAndTotemsShareOneIdSpace) {
    Pack pack;
    const char* units[] = {"hunter.cat",   "hunter.bear",  "hunter.owl",
                           "hunter.hawk",  "hunter.snake", "hunter.fire",
                           "hunter.earth", "hunter.air",   "hunter.water"};
    for (int i = 0; i < 9; ++i) {
        const auto id = register_pet_name(pack, units[i]);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, i);
        // Ids 5 to 8, from hunter.fire to hunter.water, go into the set, which makes four totems
        // numbered in the same run as the pets.
        if (i >= 5) {
            pack.totems.insert(*id);
        }
    }
    EXPECT_EQ(pack.totems.size(), 4u);
    EXPECT_TRUE(pack.totems.contains(8));
    EXPECT_FALSE(pack.totems.contains(4));
    // Nine names are in already; 247 more bring the count to 256.
    for (int i = 9; i < 256; ++i) {
        ASSERT_TRUE(register_pet_name(pack, fmt::format("hunter.pet{}", i)).has_value());
    }
    EXPECT_EQ(message_of(register_pet_name(pack, "hunter.last").error()),
              "invalid content pack: pet count 256 is too large");
}

TEST(PackIds, ASpellAndAnAuraMayShareAGlobalName) {
    Pack pack;
    ASSERT_TRUE(register_aura_name(pack, "warrior.charge").has_value());
    pack.spell_ids.emplace("warrior.charge", 0);
    EXPECT_EQ(find_aura_by_name(pack, "warrior.charge"), AuraId{0});
    EXPECT_EQ(find_spell_id(pack, "warrior.charge"), SpellId{0});
}

TEST(PackText, TrimsUnicodeWhiteSpace) {
    // Both unusual spaces take several bytes in UTF-8, so a trim that knew only ASCII blanks would
    // leave them. The space inside the text stays.
    EXPECT_EQ(trim_text("\u00a0 Charge forward.\n\u3000"), "Charge forward.");
    EXPECT_EQ(global_name("warrior", "charge"), "warrior.charge");
}

}  // namespace
}  // namespace vornhall::content
