/*
 * Reads short RON texts through read_sounds_text and compares the resulting Sounds record, or the
 * error, with what the text should give. The tests for good texts take the value straight from the
 * result and compare whole sub-records, so a wrong default shows up as well as a wrong given
 * value. The tests for bad texts go through error_of, which keeps the message and drops the
 * position; one separate test covers the line number. No test shares state with another, and no
 * sound file is opened.
 */
#include "content/sounds/sounds_file.hpp"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace vornhall::content::sounds {
namespace {

/// The reading error's message (without its position) of a text that must not read.
std::string error_of(std::string_view text) {
    // A text that reads after all is reported as a failure here, and the empty string returned
    // then also fails the caller's comparison. The test goes on, so the remaining rows of a table
    // are still tried.
    ron::Result<Sounds> sounds = read_sounds_text(text);
    if (sounds) {
        ADD_FAILURE() << "read without an error: " << text;
        return {};
    }
    return sounds.error().message;
}

// Three spellings of an empty record must give the same result: without a name, with the name, and
// with both kinds of comment and blank space around and inside the parentheses.
TEST(SoundsRecord, AnEmptyRecordTakesEveryDefault) {
    for (std::string_view text : {"()", "Sounds()", "  // nothing given\n( /* at all */ )\n"}) {
        const Sounds sounds = read_sounds_text(text).value();
        // Comparing with a default-made Sounds covers every field that its equality looks at; the
        // checks after it pin down what some of those defaults are.
        EXPECT_EQ(sounds, Sounds{}) << text;
        EXPECT_TRUE(sounds.classes.empty());
        EXPECT_TRUE(sounds.music.empty());
        EXPECT_FALSE(sounds.click.has_value());
        EXPECT_EQ(sounds.fishing, FishingSounds{});
    }
}

// The outer parentheses of R"( ... )" belong to the C++ literal, the inner pair to the record. The
// text mixes sub-records with and without their type name, since both forms must read.
TEST(SoundsRecord, SubRecordsTakeTheirDefaults) {
    const Sounds sounds = read_sounds_text(R"((
        classes: {"mage": (voice: "Jaina", voice_folder: "Units/Human/Jaina")},
        areas: {"shaman.earthquake": FileSound(file: "quake.ogg")},
        callouts: {"assist": (row: "MapPing")},
        wow_swings: {"hunter.wolf": (hit: 3218)},
        fishing: (eat: Some((file: "eat.ogg", volume: 0.96))),
    ))")
                              .value();
    // The third member was not given in the text, so it must be empty rather than an error, unlike
    // the two texts before it, which are required.
    EXPECT_EQ(sounds.classes.at("mage"), (ClassSounds{"Jaina", "Units/Human/Jaina", std::nullopt}));
    // A volume left out reads as 1.0, which is full equality and not "near": 1.0f has an exact
    // float value.
    EXPECT_EQ(sounds.areas.at("shaman.earthquake"), (FileSound{"quake.ogg", 1.0f}));
    EXPECT_EQ(sounds.callouts.at("assist"), (CalloutSound{"MapPing", 1.0f, 1.0f}));
    EXPECT_EQ(sounds.wow_swings.at("hunter.wolf"), (FormSwing{3218, std::nullopt}));
    // The text 0.96 must become the very float the compiler makes of 0.96f, as the comparison has
    // no tolerance.
    EXPECT_EQ(sounds.fishing.eat, (FileSound{"eat.ogg", 0.96f}));
    EXPECT_FALSE(sounds.fishing.cast.has_value());
    EXPECT_FALSE(sounds.fishing.water.has_value());
}

// A strike has three states that must stay apart: a key with a row, a key with None, and no key at
// all. Dropping None entries while reading would merge the last two.
TEST(SoundsRecord, AStrikeGivenAsNoneStaysInTheMap) {
    const Sounds sounds =
        read_sounds_text(R"((strikes: {"warrior.thunder_clap": None, "warrior.slam": Some("Bash")},
                             click: None))")
            .value();
    // ASSERT stops the test when an entry is lost, before the lookups below rely on both keys.
    ASSERT_EQ(sounds.strikes.size(), 2u);
    EXPECT_EQ(sounds.strikes.at("warrior.thunder_clap"), std::nullopt);
    EXPECT_EQ(sounds.strikes.at("warrior.slam"), "Bash");
    EXPECT_FALSE(sounds.strikes.contains("warrior.execute"));
    EXPECT_EQ(sounds.click, std::nullopt);
}

// A map key given twice is no error and the last value wins, whereas a record field given twice is
// refused, as the table of errors below shows. Trailing commas, as after 5176, must read too.
TEST(SoundsRecord, ARepeatedMapKeyKeepsTheLaterValue) {
    const Sounds sounds = read_sounds_text(R"((
        pets: {"hunter.snake": "First", "hunter.bear": "Bear", "hunter.snake": "Second"},
        casting: {Frost: (file: "a.ogg"), Fire: (file: "f.ogg"), Frost: (file: "b.ogg", volume: 0.5)},
        wow_spells: {"druid.wrath": 1, "druid.wrath": 5176,},
    ))")
                              .value();
    // Comparing the whole map proves that "First" left nothing behind: three entries in the text
    // make two in the map.
    EXPECT_EQ(sounds.pets,
              (ByName<std::string>{{"hunter.bear", "Bear"}, {"hunter.snake", "Second"}}));
    ASSERT_EQ(sounds.casting.size(), 2u);
    // The later entry replaces the whole sub-record, so both the file and the volume come from the
    // second Frost.
    EXPECT_EQ(sounds.casting.at(School::Frost), (FileSound{"b.ogg", 0.5f}));
    EXPECT_EQ(sounds.wow_spells.at("druid.wrath"), 5176u);
}

// Byte order puts capitals before small letters: `T` is 0x54, `d` 0x64 and `w` 0x77, so "Target"
// comes first although the text gives it second. Names are not checked against any list while
// reading, so "nobody.nothing" is kept.
TEST(SoundsRecord, NameMapsKeepByteOrderAndReadNamesTheyDoNotKnow) {
    const Sounds sounds = read_sounds_text(R"((
        interface: {"window_open": (file: "w.ogg"), "Target": (file: "t.ogg"), "death": (file: "d.ogg")},
        goes_off: {"nobody.nothing": "Bloodlust"},
    ))")
                              .value();
    std::vector<std::string> keys;
    // Walks the map instead of looking keys up, since a lookup would not show their order.
    for (const auto& [key, sound] : sounds.interface) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Target", "death", "window_open"}));
    EXPECT_EQ(sounds.goes_off.at("nobody.nothing"), "Bloodlust");
}

// 4294967295 is 2^32 - 1, the last value that fits; the table of errors below holds the next one,
// 4294967296, which must be refused. An id of 0 reads as an ordinary number.
TEST(SoundsRecord, WorldOfWarcraftIdsReadUpToTheLargestUnsigned32BitNumber) {
    const Sounds sounds = read_sounds_text(R"((wow_auras: {"rogue.garrote": 4294967295},
                                               wow_swings: {"druid.cat_form": (hit: 0, crit: Some(4294967295))}))")
                              .value();
    EXPECT_EQ(sounds.wow_auras.at("rogue.garrote"), 4294967295u);
    EXPECT_EQ(sounds.wow_swings.at("druid.cat_form").crit, 4294967295u);
}

// One row of the table below. The views point at string literals, which live as long as the
// program, so a row owns nothing.
struct Refused {
    const char* name;
    std::string_view text;
    std::string_view message;
};

// An error inside a nested record names that record and not Sounds: a missing `file` under
// `goes_off_files` is reported in `FileSound`. When several required fields are missing, the first
// one is named, so `"mage": ()` complains of `voice` and not of `voice_folder`.
TEST(SoundsRecord, ReadingErrorsNameTheInnermostRecord) {
    // Messages are compared letter for letter, so adding, renaming or reordering a field of
    // Sounds, FishingSounds or CalloutSound changes the "expected one of" lists here too. In the
    // rows about missing closers, the last `)` before the quote ends the C++ literal and is not
    // part of the text.
    const Refused table[] = {
        {"a file sound without its file", R"((goes_off_files: {"hunter.harpoon": (volume: 1.0)}))",
         "Unexpected missing field named `file` in `FileSound`"},
        {"a class without its voice folder", R"((classes: {"mage": (voice: "Jaina", blow: None)}))",
         "Unexpected missing field named `voice_folder` in `ClassSounds`"},
        {"a class without either text names the first", R"((classes: {"mage": ()}))",
         "Unexpected missing field named `voice` in `ClassSounds`"},
        {"a swing with a crit and no hit", R"((wow_swings: {"druid.cat_form": (crit: Some(643))}))",
         "Unexpected missing field named `hit` in `FormSwing`"},
        {"a callout without its row", R"((callouts: {"danger": (volume: 16.0, pitch: 1.0)}))",
         "Unexpected missing field named `row` in `CalloutSound`"},
        {"a field twice with the same value", R"((click: Some("A"), click: Some("A")))",
         "Unexpected duplicate field named `click` in `Sounds`"},
        {"a sub-record field twice", R"((jump: Some((file: "a.ogg", file: "a.ogg"))))",
         "Unexpected duplicate field named `file` in `FileSound`"},
        {"a fishing field twice", R"((fishing: (eat: None, eat: None)))",
         "Unexpected duplicate field named `eat` in `FishingSounds`"},
        {"a field name in another case", R"((Click: Some("InterfaceClick")))",
         "Unexpected field named `Click` in `Sounds`, expected one of `classes`, `strikes`, "
         "`pulses`, "
         "`goes_off_files`, `pets`, `crit`, `goes_off`, `casting`, `areas`, `passages`, `jump`, "
         "`fishing`, `click`, `match_found`, `error`, `victory`, `defeat`, `rating_chime`, "
         "`callouts`, `interface`, `map_ambience`, `prop_loops`, `footstep`, `ambience`, `music`, "
         "`lobby_music`, `wow_spells`, `wow_auras`, `wow_swings`"},
        {"a misspelt fishing field", R"((fishing: (catches: None)))",
         "Unexpected field named `catches` in `FishingSounds`, expected one of `cast`, `nibble`, "
         "`bite`, "
         "`catch`, `rare_catch`, `escape`, `eat`, `water`"},
        {"an unknown callout field", R"((callouts: {"danger": (row: "MapPing", speed: 2.0)}))",
         "Unexpected field named `speed` in `CalloutSound`, expected one of `row`, `volume`, "
         "`pitch`"},
        {"a casting key that is no school among schools",
         R"((casting: {Frost: (file: "a.ogg"), Ice: (file: "b.ogg")}))",
         "unknown variant `Ice` in `School`, expected one of `Physical`, `Arcane`, `Fire`, "
         "`Frost`, `Nature`, `Shadow`, `Holy`"},
        {"a casting key written as a text", R"((casting: {"Frost": (file: "a.ogg")}))",
         "expected a variant of `School`, found a string"},
        {"an id past 32 bits", R"((wow_spells: {"druid.wrath": 4294967296}))",
         "Integer is out of bounds, found `4294967296`, expected u32"},
        {"a negative id", R"((wow_auras: {"druid.prowl": -1}))",
         "Integer is out of bounds, found `-1`, expected u32"},
        {"another record name", "Visuals()", "Expected struct `Sounds` but found `Visuals`"},
        {"a sub-record under another name", R"((jump: Some(CalloutSound(file: "a.ogg"))))",
         "Expected struct `FileSound` but found `CalloutSound`"},
        {"text after the record", "() ()", "Non-whitespace trailing characters, found `(`"},
        {"an optional row written bare", R"((crit: "CriticalStrike"))",
         "Expected option, found a string"},
        {"a number where a row stands", R"((pets: {"hunter.snake": 3}))",
         "Expected string, found `3`"},
        {"two map entries without a comma", R"((pulses: {"a.b": "X" "c.d": "Y"}))",
         "Expected comma, found a string"},
        {"two fields without a comma", R"((click: None footstep: None))",
         "Expected comma, found `footstep`"},
        {"a map without its braces", R"((pulses: ("a.b": "X")))",
         "Expected opening `{`, found `(`"},
        {"a map without its closing brace", R"((pulses: {"a.b": "X"))",
         "Expected closing `}`, found `)`"},
        {"a map key without its colon", R"((pulses: {"a.b" "X"}))",
         "Expected colon, found a string"},
        {"a field without its colon", R"((click None))", "Expected colon, found `None`"},
        {"a sub-record without its parenthesis", R"((jump: Some(FileSound "a.ogg")))",
         "Expected opening `(` for struct `FileSound`, found a string"},
        {"a record without its closing parenthesis", R"((click: None)",
         "Expected closing `)`, found end of text"},
        {"an id that is no number", R"((wow_spells: {"druid.wrath": wrath}))",
         "Expected integer, found `wrath`"},
    };
    for (const Refused& row : table) {
        // EXPECT lets the other rows run after a mismatch, and the row's name tells which one
        // failed.
        EXPECT_EQ(error_of(row.text), row.message) << row.name;
    }
}

TEST(SoundsRecord, ErrorsCarryWhereReadingStopped) {
    const ron::Error error =
        read_sounds_text("(\n    music: [],\n    areas: {\"a.b\": (volume: 0.5)},\n)").error();
    EXPECT_EQ(error.line, 3u);
    EXPECT_EQ(error.message, "Unexpected missing field named `file` in `FileSound`");
}

}  // namespace
}  // namespace vornhall::content::sounds
