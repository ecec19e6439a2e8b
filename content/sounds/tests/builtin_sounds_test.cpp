/*
 * Checks the built-in sounds text at three depths: its raw bytes, the Sounds record read from it,
 * and the ResolvedSounds record that comes of checking it against the built-in pack. The plain
 * record is read once, on first use, and the tests that look into it share that one constant
 * result. Sizes, chosen entries and borrowed ids stand here as literals, so an edit of the sounds
 * text that adds, drops or changes such an entry has to be matched by an edit here.
 */
#include "content/sounds/builtin_sounds.hpp"

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "content/tests/support/builtin_pack.hpp"

namespace vornhall::content::sounds {
namespace {

// The record is read on the first call and kept for the rest of the run. If reading fails, value()
// throws during the initialisation, so the static stays unset and the next test that calls this
// tries again and fails as well.
const Sounds& builtin_sounds() {
    static const Sounds sounds = read_sounds_text(builtin_sounds_text()).value();
    return sounds;
}

using content::testing::builtin_pack;

TEST(BuiltinSounds, TheTextIsPlainAsciiInLinesWithoutTabs) {
    const std::string_view text = builtin_sounds_text();
    // An empty text has to end the test here, since back() on an empty view is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The range shuts out tabs (0x09) and carriage returns (0x0d) as well as bytes from 0x7f
        // up. Through the unsigned cast a byte such as 0xC3 compares as 195 whether or not char is
        // signed. ASSERT stops at the first bad byte, so a broken text reports one offset rather
        // than one for each byte.
        ASSERT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "byte " << i;
    }
}

TEST(BuiltinSounds, ReadsWithEveryFieldGiven) {
    const Sounds& s = builtin_sounds();
    // The rows are compared with EXPECT, so a single run names each field whose size has moved. A
    // size of 0, as for prop_loops, is an expectation like the others: a first entry there fails
    // the test until the number is raised.
    const struct {
        const char* field;
        std::size_t size;
        std::size_t expected;
    } counts[] = {
        {"classes", s.classes.size(), 10},
        {"pets", s.pets.size(), 5},
        {"pulses", s.pulses.size(), 1},
        {"strikes", s.strikes.size(), 30},
        {"goes_off", s.goes_off.size(), 6},
        {"goes_off_files", s.goes_off_files.size(), 2},
        {"wow_spells", s.wow_spells.size(), 315},
        {"wow_swings", s.wow_swings.size(), 4},
        {"wow_auras", s.wow_auras.size(), 49},
        {"areas", s.areas.size(), 3},
        {"passages", s.passages.size(), 1},
        {"casting", s.casting.size(), 7},
        {"interface", s.interface.size(), 11},
        {"callouts", s.callouts.size(), 5},
        {"map_ambience", s.map_ambience.size(), 5},
        {"prop_loops", s.prop_loops.size(), 0},
        {"music", s.music.size(), 3},
    };
    for (const auto& row : counts) {
        EXPECT_EQ(row.size, row.expected) << row.field;
    }
    std::size_t strikes_without_row = 0;
    // A strike entry without a row is a stated silence and still counts towards the size. The
    // three found here are among the 30 above, which leaves 27 strikes that name a row.
    for (const auto& [spell, row] : s.strikes) {
        strikes_without_row += row ? 0 : 1;
    }
    EXPECT_EQ(strikes_without_row, 3u);
    // The list holds pointers so that the loop looks at the record's own members; a list of the
    // optionals themselves would copy their strings.
    for (const std::optional<std::string>* row :
         {&s.crit, &s.click, &s.match_found, &s.error, &s.victory, &s.defeat, &s.rating_chime,
          &s.footstep, &s.ambience, &s.lobby_music}) {
        EXPECT_TRUE(row->has_value());
    }
    EXPECT_TRUE(s.jump.has_value());
    for (const std::optional<FileSound>* sound :
         {&s.fishing.cast, &s.fishing.nibble, &s.fishing.bite, &s.fishing.catch_,
          &s.fishing.rare_catch, &s.fishing.escape, &s.fishing.eat, &s.fishing.water}) {
        EXPECT_TRUE(sound->has_value());
    }
    // Equality shows more than a pass: no file was trimmed, dropped or moved by the check.
    EXPECT_EQ(check_music_files(s.music).value(), s.music);
}

TEST(BuiltinSounds, PassesTheCheckAgainstTheBuiltinPack) {
    const std::expected<ResolvedSounds, ContentError> resolved =
        parse_sounds(builtin_sounds_text(), builtin_pack());
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a result that holds a value.
    ASSERT_TRUE(resolved.has_value()) << fmt_content_error(resolved.error());
    // These totals equal those of the plain record, so no entry was dropped for a left-out class
    // and no two names fell onto one id. The 4 wow_swings come apart into 2 for forms and 2 for
    // pets.
    EXPECT_EQ(resolved->strikes.size(), 30u);
    EXPECT_EQ(resolved->wow_spells.size(), 315u);
    EXPECT_EQ(resolved->form_swings.size(), 2u);
    EXPECT_EQ(resolved->pet_swings.size(), 2u);
    EXPECT_EQ(resolved->map_ambience.size(), 5u);
}

TEST(BuiltinSounds, HoldsTheChosenSounds) {
    const Sounds& s = builtin_sounds();
    // The values are the voice, its folder and the blow; a class may have no blow, as the hunter
    // below. The parentheses around the braced value keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(s.classes.at("warrior"),
              (ClassSounds{"Grom", "Units/Orc/Hellscream", "MetalHeavySliceFlesh"}));
    EXPECT_EQ(s.classes.at("hunter"),
              (ClassSounds{"Sylvanas", "Units/Creeps/SylvanusWindrunner", std::nullopt}));
    EXPECT_EQ(s.classes.at("death_knight"),
              (ClassSounds{"HeroForsakenPaladin", "Units/Creeps/HeroForsakenPaladin",
                           "MetalHeavySliceFlesh"}));
    // at() throws for an absent key, so this also proves that the entry exists. The difference
    // matters: an entry with no row silences the blow, while no entry lets the class's blow sound.
    EXPECT_EQ(s.strikes.at("warrior.thunder_clap"), std::nullopt);
    EXPECT_EQ(s.strikes.at("warrior.slam"), "MetalHeavyBashFlesh");
    EXPECT_EQ(s.strikes.at("shaman.stormstrike"), "WoodMediumBashFlesh");
    EXPECT_EQ(s.pets.at("hunter.snake"), "AncestralGuardianAttack1");
    EXPECT_EQ(s.pets.at("death_knight.bloodworm"), "CarrionSwarmDamage");
    // NOTE: the fan of knives has no blow but goes off with its own sound; the bladestorm's
    // spin pulses as blows and borrows World of Warcraft sounds for the spell and the aura.
    EXPECT_EQ(s.strikes.at("rogue.fan_of_knives"), std::nullopt);
    EXPECT_EQ(s.goes_off.at("rogue.fan_of_knives"), "FanOfKnives");
    EXPECT_EQ(s.pulses.at("warrior.bladestorm"), "MetalHeavySliceFlesh");
    EXPECT_TRUE(s.wow_spells.contains("warrior.bladestorm"));
    EXPECT_TRUE(s.wow_auras.contains("warrior.bladestorm"));
    EXPECT_EQ(s.goes_off.at("zizor.infuse"), "ManaPotion");
    EXPECT_EQ(s.goes_off_files.at("hunter.harpoon"),
              (FileSound{"war3.w3mod/abilities/spells/orc/ensnare/ensnaremissile.ogg", 1.0f}));
    EXPECT_EQ(s.crit, "CriticalStrike");
    EXPECT_EQ(s.areas.at("death_knight.defile"),
              (FileSound{"war3.w3mod/abilities/spells/undead/deathanddecay/deathanddecayloop1.ogg",
                         0.8f}));
    EXPECT_EQ(s.passages.at("warlock.demonic_gateway").volume, 1.0f);
    EXPECT_EQ(s.casting.at(School::Holy),
              (FileSound{"war3.w3mod/abilities/spells/nightelf/renew/cityscapemagicrunesloop1.ogg",
                         0.9f}));
    EXPECT_EQ(s.casting.at(School::Physical).volume, 0.5f);
    EXPECT_EQ(s.click, "InterfaceClick");
    EXPECT_EQ(s.defeat, "QuestFailed");
    EXPECT_EQ(s.rating_chime, "Hint");
    EXPECT_EQ(s.footstep, "HeroCinematicStep");
    EXPECT_EQ(s.interface.at("target_lost"),
              (FileSound{"war3.w3mod/sound/interface/overviewselectionchange1.ogg", 0.45f}));
    EXPECT_EQ(s.interface.at("interrupted").file, "war3.w3mod/sound/cinematics/fizzlefirea.ogg");
    // The callouts share one row and one volume and are told apart by pitch alone, so two equal
    // pitches here would make two callouts sound the same.
    const struct {
        const char* callout;
        float pitch;
    } pitches[] = {{"danger", 1.065f},
                   {"attack", 1.275f},
                   {"assist", 2.0f},
                   {"out_of_mana", 1.695f},
                   {"controlled", 1.855f}};
    for (const auto& row : pitches) {
        EXPECT_EQ(s.callouts.at(row.callout), (CalloutSound{"MapPing", 16.0f, row.pitch}))
            << row.callout;
    }
    EXPECT_EQ(s.jump, (FileSound{"war3.w3mod/sound/units/footsteps/step.ogg", 0.8f}));
    EXPECT_EQ(s.fishing.cast->volume, 0.855f);
    EXPECT_EQ(s.fishing.eat, (FileSound{"wow/file/567525.ogg", 0.96f}));
    EXPECT_EQ(s.fishing.escape->volume, 0.665f);
    EXPECT_EQ(s.ambience, "war3.w3mod/sound/ambient/barrens/barrensday.ogg");
    EXPECT_EQ(s.map_ambience.at("nagrand"),
              "war3.w3mod/sound/ambient/blackcitadel/blackcitadel_outlandday.ogg");
    // The town has no entry of its own, which is what makes it play the general ambience.
    EXPECT_FALSE(s.map_ambience.contains("town"));
    EXPECT_EQ(s.lobby_music, "war3.w3mod/sound/music/mp3music/mainscreen.mp3");
    EXPECT_EQ(s.music, (std::vector<std::string>{"war3.w3mod/sound/music/mp3music/orc1.mp3",
                                                 "war3.w3mod/sound/music/mp3music/orc2.mp3",
                                                 "war3.w3mod/sound/music/mp3music/orc3.mp3"}));
    // The first number is the hit and the second the crit. The two druid forms share the hit 1014
    // and differ in the crit; the dire wolf gives no crit at all, which is not the same as a crit
    // of 0.
    EXPECT_EQ(s.wow_swings.at("druid.cat_form"), (FormSwing{1014, 643}));
    EXPECT_EQ(s.wow_swings.at("druid.bear_form"), (FormSwing{1014, 474}));
    EXPECT_EQ(s.wow_swings.at("hunter.dire_wolf"), (FormSwing{3218, std::nullopt}));
}

TEST(BuiltinSounds, BorrowsWorldOfWarcraftIdsWithinTheirBounds) {
    const Sounds& s = builtin_sounds();
    const struct {
        const char* key;
        std::uint32_t id;
    } spells[] = {{"druid.rejuvenation", 774},
                  {"druid.cyclone", 16914},
                  {"druid.typhoon", 16914},
                  {"druid.moonkin_form", 24858},
                  {"druid.tree_of_life", 24858},
                  {"druid.incarnation", 24858},
                  {"druid.lifebloom", 408124},
                  {"mage.ray_of_frost", 10},
                  {"death_knight.breath_of_sindragosa", 10},
                  {"death_knight.sindragosas_breath", 10},
                  {"rogue.blade_rush", 100},
                  {"warrior.charge", 100},
                  {"hunter.pet_attack", 1130},
                  {"rogue.marked_for_death", 1130},
                  {"death_knight.pet_attack", 1130},
                  {"zizor.medallion", 42292},
                  {"rogue.cloak_of_shadows", 462873}};
    for (const auto& row : spells) {
        EXPECT_EQ(s.wow_spells.at(row.key), row.id) << row.key;
    }
    const struct {
        const char* key;
        std::uint32_t id;
    } auras[] = {{"priest.shadowform", 401980},    {"hunter.freezing_trap", 3355},
                 {"warlock.seduction", 6358},      {"priest.power_word_shield", 17},
                 {"mage.missile_barrage", 12536},  {"hunter.harpoon", 19503},
                 {"death_knight.ice_prison", 122}, {"death_knight.hungering_cold", 122},
                 {"rogue.garrote", 1231387}};
    for (const auto& row : auras) {
        EXPECT_EQ(s.wow_auras.at(row.key), row.id) << row.key;
    }

    // Several spells may borrow one id, as the three at 24858 above do. With 315 entries and 269
    // distinct ids, 46 entries repeat an id that another one already uses.
    std::set<std::uint32_t> distinct;
    for (const auto& [key, id] : s.wow_spells) {
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), 269u);
    // A std::set is sorted, so its first and last elements are the smallest and the largest id
    // borrowed.
    EXPECT_EQ(*distinct.begin(), 10u);
    EXPECT_EQ(*distinct.rbegin(), 462873u);

    // NOTE: an aura that is also a spell borrows the spell's id, but for the three auras whose
    // landing sounds unlike their spell.
    std::set<std::string> shared;
    std::set<std::string> differing;
    for (const auto& [key, id] : s.wow_auras) {
        // Both bounds are inclusive and are met by entries in the table above: 17 by
        // priest.power_word_shield and 1231387 by rogue.garrote.
        EXPECT_GE(id, 17u) << key;
        EXPECT_LE(id, 1231387u) << key;
        // An aura without a spell of the same name is passed over. Of the 49 auras 41 have such a
        // spell, and 38 of those agree with it on the id.
        if (const auto spell = s.wow_spells.find(key); spell != s.wow_spells.end()) {
            shared.insert(key);
            if (spell->second != id) {
                differing.insert(key);
            }
        }
    }
    EXPECT_EQ(shared.size(), 41u);
    EXPECT_EQ(differing, (std::set<std::string>{"hunter.freezing_trap", "priest.shadowform",
                                                "warlock.seduction"}));
}

}  // namespace
}  // namespace vornhall::content::sounds
