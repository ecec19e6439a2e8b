/*
 * Exercises the lookups that turn a content id or a name into a sound, mostly on the built-in
 * sounds resolved against the built-in pack. Names are first turned into ids through the pack, and
 * those ids are the keys into the resolved record. Where the built-in record has no fitting case,
 * such as no general ambience or a prop loop, a test fills a small record by hand. Two tests also
 * count heap allocations, so their setup has to be done before the counter is made.
 */
#include "content/sounds/lookups.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/builtin_sounds.hpp"
#include "content/tests/support/allocations.hpp"
#include "content/tests/support/builtin_pack.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::sounds {
namespace {

using content::testing::builtin_pack;

// Parsed and checked once, on the first call. As the object lives until the program ends, pointers
// and views that the lookups return into it stay valid throughout the tests.
const ResolvedSounds& builtin_resolved_sounds() {
    static const ResolvedSounds sounds =
        parse_sounds(builtin_sounds_text(), builtin_pack()).value();
    return sounds;
}

// A name the pack lacks makes value() throw, so a misspelt name fails the test at once instead of
// passing for an id without sounds.
ClassId class_id(std::string_view name) { return find_class_by_name(builtin_pack(), name).value(); }
SpellId spell(std::string_view name) { return find_spell_id(builtin_pack(), name).value(); }

TEST(SoundLookups, BlowsComeFromTheStrikeThenTheClass) {
    const ClassId warrior = class_id("warrior");
    // Three cases are told apart: a strike entry with a row decides, an entry without one means
    // silence, and only a spell with no entry falls back to the attacker's class. So the warrior's
    // thunder clap gives nothing although the warrior has a blow, while the warrior's charge gives
    // that blow. The class id 200 must give an empty answer, not an exception.
    const struct {
        const char* name;
        ClassId attacker;
        std::optional<SpellId> spell;
        std::optional<std::string_view> row;
    } table[] = {
        {"a strike with none sounds nothing", warrior, spell("warrior.thunder_clap"), std::nullopt},
        {"a strike with its own row", warrior, spell("warrior.slam"), "MetalHeavyBashFlesh"},
        {"a spell with no entry falls back to the class", warrior, spell("warrior.charge"),
         "MetalHeavySliceFlesh"},
        {"a swing without a spell", warrior, std::nullopt, "MetalHeavySliceFlesh"},
        {"a mage has no blow", class_id("mage"), std::nullopt, std::nullopt},
        {"another class's strike still decides", class_id("mage"), spell("warrior.slam"),
         "MetalHeavyBashFlesh"},
        {"a class id the record lacks", 200, std::nullopt, std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(blow_sound_row(builtin_resolved_sounds(), row.attacker, row.spell), row.row)
            << row.name;
    }
    // The answer is false both for a stated silence and for an absent entry, so it can't tell
    // whether the class's blow would sound.
    EXPECT_FALSE(spell_has_strike_sound(builtin_resolved_sounds(), spell("warrior.thunder_clap")));
    EXPECT_FALSE(spell_has_strike_sound(builtin_resolved_sounds(), spell("warrior.charge")));
    EXPECT_TRUE(spell_has_strike_sound(builtin_resolved_sounds(), spell("warrior.slam")));
    EXPECT_EQ(class_sounds(builtin_resolved_sounds(), class_id("shaman"))->voice, "Thrall");
}

TEST(SoundLookups, RowsAndFilesByContentId) {
    const Pack& pack = builtin_pack();
    const ResolvedSounds& s = builtin_resolved_sounds();
    EXPECT_EQ(pulse_blow_row(s, find_aura_by_name(pack, "warrior.bladestorm").value()),
              "MetalHeavySliceFlesh");
    EXPECT_EQ(pet_blow_row(s, find_pet_by_name(pack, "hunter.snake").value()),
              "AncestralGuardianAttack1");
    // The wolf is in the pack, or value() would throw, but has no blow of its own; no other blow
    // stands in for it.
    EXPECT_EQ(pet_blow_row(s, find_pet_by_name(pack, "hunter.wolf").value()), std::nullopt);
    // A spell goes off with a row or with a file, and each lookup answers for its own kind only:
    // the bloodlust has a row and no file, the harpoon a file and no row.
    EXPECT_EQ(goes_off_row(s, spell("shaman.bloodlust")), "Bloodlust");
    EXPECT_EQ(goes_off_row(s, spell("hunter.harpoon")), std::nullopt);
    EXPECT_EQ(goes_off_file(s, spell("hunter.harpoon"))->file,
              "war3.w3mod/abilities/spells/orc/ensnare/ensnaremissile.ogg");
    EXPECT_EQ(goes_off_file(s, spell("shaman.bloodlust")), nullptr);

    const FileSound* passage =
        passage_sound(s, find_area_by_name(pack, "warlock.demonic_gateway").value());
    ASSERT_NE(passage, nullptr);
    EXPECT_EQ(
        *passage,
        (FileSound{"war3.w3mod/abilities/spells/undead/darksummoning/darksummoninglaunch1.ogg",
                   1.0f}));
    const FileSound* defile = area_sound(s, find_area_by_name(pack, "death_knight.defile").value());
    ASSERT_NE(defile, nullptr);
    EXPECT_EQ(*defile,
              (FileSound{"war3.w3mod/abilities/spells/undead/deathanddecay/deathanddecayloop1.ogg",
                         0.8f}));
    // The gateway has a sound for passing through but none for the area itself; neither lookup
    // borrows from the other.
    EXPECT_EQ(area_sound(s, find_area_by_name(pack, "warlock.demonic_gateway").value()), nullptr);
}

TEST(SoundLookups, CalloutsAndInterfaceSoundsByName) {
    const ResolvedSounds& s = builtin_resolved_sounds();
    EXPECT_EQ(*interface_sound(s, "controlled"),
              (FileSound{"war3.w3mod/sound/interface/warning.ogg", 0.7f}));
    EXPECT_EQ(*callout_sound(s, "assist"), (CalloutSound{"MapPing", 16.0f, 2.0f}));
    EXPECT_EQ(callout_sound(s, "controlled")->pitch, 1.855f);
    // Names must match exactly, capitals included, unlike the paths of prop loops. An unknown or
    // empty name gives a null pointer.
    for (std::string_view unknown : {"retreat", "Assist", ""}) {
        EXPECT_EQ(callout_sound(s, unknown), nullptr) << unknown;
        EXPECT_EQ(interface_sound(s, unknown), nullptr) << unknown;
    }
}

TEST(SoundLookups, AmbienceFallsBackToTheGeneralOne) {
    constexpr std::string_view nagrand =
        "war3.w3mod/sound/ambient/blackcitadel/blackcitadel_outlandday.ogg";
    constexpr std::string_view general = "war3.w3mod/sound/ambient/barrens/barrensday.ogg";
    EXPECT_EQ(
        map_ambience_file(builtin_resolved_sounds(), zizor_map_by_file_name("nagrand").value()),
        nagrand);
    EXPECT_EQ(map_ambience_file(builtin_resolved_sounds(), zizor_map_by_file_name("town").value()),
              general);
    EXPECT_EQ(map_ambience_file(builtin_resolved_sounds(), no_map_index), general);

    // With no general ambience to fall back to, index 0 still finds its own file, while index 2
    // and no_map_index come back empty.
    ResolvedSounds quiet;
    quiet.map_ambience = {{0, "own.ogg"}};
    EXPECT_EQ(map_ambience_file(quiet, 0), "own.ogg");
    EXPECT_EQ(map_ambience_file(quiet, 2), std::nullopt);
    EXPECT_EQ(map_ambience_file(quiet, no_map_index), std::nullopt);
}

TEST(SoundLookups, PropLoopsIgnoreAsciiCase) {
    EXPECT_EQ(prop_loop_for_model(builtin_resolved_sounds(), "doodads/torch.mdx"), nullptr);

    ResolvedSounds lit;
    // The lookup lower-cases only the path it is given, so the keys must already have their ASCII
    // letters small. The capital umlaut may stay, as its bytes are not folded.
    lit.prop_loops = {{"doodads/torch.mdx", {"fire.ogg", 0.5f}},
                      {"props/Ärch.mdx", {"a.ogg", 1.0f}}};
    for (std::string_view path : {"doodads/torch.mdx", "DOODADS/TORCH.MDX", "Doodads/Torch.mdx"}) {
        const FileSound* loop = prop_loop_for_model(lit, path);
        ASSERT_NE(loop, nullptr) << path;
        EXPECT_EQ(loop->file, "fire.ogg");
    }
    EXPECT_NE(prop_loop_for_model(lit, "PROPS/Ärch.mdx"), nullptr);
    // NOTE: only ASCII letters are folded: a small umlaut does not find the capital one.
    EXPECT_EQ(prop_loop_for_model(lit, "props/ärch.mdx"), nullptr);
    EXPECT_EQ(prop_loop_for_model(lit, "doodads/torch"), nullptr);

    const testing::AllocationCount allocations;
    EXPECT_NE(prop_loop_for_model(lit, "Doodads/Torch.mdx"), nullptr);
    // The bound is an upper one because a string library may keep a copy of these 17 characters in
    // place, without the heap.
    EXPECT_LE(allocations.count(), 1u) << "one lower-cased copy of the path";
}

TEST(SoundLookups, AllocateNothing) {
    // The record and the ids are fetched before the counter is made; a first call inside the loop
    // would count the parsing too.
    const ResolvedSounds& s = builtin_resolved_sounds();
    const SpellId slam = spell("warrior.slam");
    const ClassId warrior = class_id("warrior");
    // Adding up the hits uses each result and shows that the loop didn't only take the paths that
    // find nothing.
    std::size_t found = 0;
    const testing::AllocationCount allocations;
    for (int i = 0; i < 3; ++i) {
        found += blow_sound_row(s, warrior, slam) ? 1 : 0;
        found += blow_sound_row(s, warrior, std::nullopt) ? 1 : 0;
        found += spell_has_strike_sound(s, slam) ? 1 : 0;
        found += class_sounds(s, warrior) != nullptr ? 1 : 0;
        found += pulse_blow_row(s, 0) ? 1 : 0;
        found += pet_blow_row(s, 0) ? 1 : 0;
        found += goes_off_row(s, slam) ? 1 : 0;
        found += goes_off_file(s, slam) != nullptr ? 1 : 0;
        found += area_sound(s, 0) != nullptr ? 1 : 0;
        found += passage_sound(s, 0) != nullptr ? 1 : 0;
        found += callout_sound(s, "out_of_mana") != nullptr ? 1 : 0;
        found += interface_sound(s, "window_close") != nullptr ? 1 : 0;
        found += map_ambience_file(s, 4) ? 1 : 0;
        // The built-in record has no prop loops, so the lookup has to answer before it makes its
        // lower-cased copy, or the count of zero may not hold.
        found += prop_loop_for_model(s, "Doodads/Torch.mdx") != nullptr ? 1 : 0;
    }
    EXPECT_EQ(allocations.count(), 0u);
    EXPECT_GT(found, 0u);
}

}  // namespace
}  // namespace vornhall::content::sounds
