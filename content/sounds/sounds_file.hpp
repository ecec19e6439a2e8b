#pragma once
// The record of the sounds text: how a match sounds where the models and the spell effects
// bring no sound of their own. One `Sounds` record holds the whole text.
//
//     (classes: {"warrior": (voice: "Grom", voice_folder: "Units/Orc/Hellscream",
//                            blow: Some("MetalHeavySliceFlesh"))},
//      strikes: {"warrior.thunder_clap": None, "warrior.slam": Some("MetalHeavyBashFlesh")},
//      casting: {Frost: (file: "war3.w3mod/.../cityscapecrystallamploop1.ogg", volume: 0.7)},
//      callouts: {"assist": (row: "MapPing", volume: 16.0, pitch: 2.0)},
//      music: ["war3.w3mod/sound/music/mp3music/orc1.mp3"])
//
// Two kinds of sound run through it: a *row* names a row of the Warcraft III sound tables
// ("MetalHeavySliceFlesh", "InterfaceClick"), a *file* is the asset path of one sound file
// ("war3.w3mod/sound/interface/questlog.ogg"). Keys of the name maps are the content's
// global names ("warrior.slam"), class names, arena map file names, model paths and the
// client's own names for callouts and interface sounds; `casting` is keyed by `School`.
//
// Reading follows the content record conventions (content/records/reading.hpp) with one
// difference: a key written twice in one map is no error, the later entry replaces the
// earlier. Reading resolves no name and tests no range; `check_sounds` (resolved_sounds.hpp)
// does both.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/records/schools.hpp"

namespace vornhall::content::sounds {

/// A map keyed by text, in ascending byte order of its keys, answering views too.
template <typename V>
using ByName = std::map<std::string, V, std::less<>>;

/// One audio file with its loudness.
struct FileSound {
    /// The file's asset path (required).
    std::string file;
    /// A factor on the file's loudness, 1.0 as recorded (default 1.0).
    float volume = 1.0f;

    bool operator==(const FileSound&) const = default;
};

/// A class's voice and weapon blow.
struct ClassSounds {
    /// The stem of the Warcraft III rows that voice the class's heroes, "Grom" (required).
    std::string voice;
    /// The folder of that unit's sound files, "Units/Orc/Hellscream" (required).
    std::string voice_folder;
    /// The row played as the class's weapon lands; none for a class that doesn't swing
    /// (default none).
    std::optional<std::string> blow;

    bool operator==(const ClassSounds&) const = default;
};

/// The swings of a form or pet, from World of Warcraft sound kits.
struct FormSwing {
    /// The sound kit played as a swing lands (required).
    std::uint32_t hit = 0;
    /// The sound kit played as a swing lands critically (default none).
    std::optional<std::uint32_t> crit;

    bool operator==(const FormSwing&) const = default;
};

/// A callout's ping.
struct CalloutSound {
    /// The ping's row (required).
    std::string row;
    /// A factor on the row's loudness (default 1.0).
    float volume = 1.0f;
    /// A factor on the playback speed, fixed so that each callout is told by ear (default 1.0).
    float pitch = 1.0f;

    bool operator==(const CalloutSound&) const = default;
};

/// The fishing mini-game's sounds, heard by the angler alone; each none by default.
struct FishingSounds {
    /// The bobber lands.
    std::optional<FileSound> cast;
    std::optional<FileSound> nibble;
    /// Something bites.
    std::optional<FileSound> bite;
    /// A fish is landed; written `catch`.
    std::optional<FileSound> catch_;
    /// A fish of Rare quality or better is landed.
    std::optional<FileSound> rare_catch;
    /// The catch gets away.
    std::optional<FileSound> escape;
    /// The angler eats a catch.
    std::optional<FileSound> eat;
    /// The loop at each pool.
    std::optional<FileSound> water;

    bool operator==(const FishingSounds&) const = default;
};

/// The sounds text. Every field may be left out and then takes its default (empty, none).
struct Sounds {
    /// Class name to the class's voice and blow.
    ByName<ClassSounds> classes;
    /// Spell to its own blow row; none: the spell's effect brings its own hit. A spell not
    /// listed sounds its class's blow.
    ByName<std::optional<std::string>> strikes;
    /// Aura whose pulses land as blows to the row each hit plays.
    ByName<std::string> pulses;
    /// Spell to one file heard at the caster as it goes off.
    ByName<FileSound> goes_off_files;
    /// Pet to its swing's row.
    ByName<std::string> pets;
    /// The row that rings out over a critical blow.
    std::optional<std::string> crit;
    /// Spell to the row heard at the caster as it goes off, in place of its effects' sounds.
    ByName<std::string> goes_off;
    /// The loop held while a timed cast of a school runs.
    std::map<School, FileSound> casting;
    /// Area to the loop it makes where it lies.
    ByName<FileSound> areas;
    /// Gateway area to the sound heard where a traveller steps in.
    ByName<FileSound> passages;
    /// A hero leaving the ground.
    std::optional<FileSound> jump;
    FishingSounds fishing;
    /// An interface click (row).
    std::optional<std::string> click;
    /// A match found for the player's queue (row).
    std::optional<std::string> match_found;
    /// A cast refused, under its error line (row).
    std::optional<std::string> error;
    /// The match's end for the winners and the stands (row).
    std::optional<std::string> victory;
    /// The match's end for the losers and for a draw (row).
    std::optional<std::string> defeat;
    /// The scoreboard's ratings finish counting (row).
    std::optional<std::string> rating_chime;
    /// Callout name to its ping.
    ByName<CalloutSound> callouts;
    /// The client's name for an interface sound to its file.
    ByName<FileSound> interface;
    /// Arena map file name ("nagrand") to the map's own ambience file.
    ByName<std::string> map_ambience;
    /// Model path to the loop a placed model makes.
    ByName<FileSound> prop_loops;
    /// Heroes' steps as they run, jump and land (row).
    std::optional<std::string> footstep;
    /// The ambience file where a map has none of its own.
    std::optional<std::string> ambience;
    /// The match music files, played in turn.
    std::vector<std::string> music;
    /// The lobby's music file.
    std::optional<std::string> lobby_music;
    /// Spell to the World of Warcraft spell whose sounds it makes.
    ByName<std::uint32_t> wow_spells;
    /// Aura to the World of Warcraft spell whose sound plays as it lands.
    ByName<std::uint32_t> wow_auras;
    /// Form aura or pet to its World of Warcraft swing sounds.
    ByName<FormSwing> wow_swings;

    bool operator==(const Sounds&) const = default;
};

/// Reads a `FileSound` record (its name `FileSound` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FileSound& out);
/// Reads a `ClassSounds` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ClassSounds& out);
/// Reads a `FormSwing` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FormSwing& out);
/// Reads a `CalloutSound` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, CalloutSound& out);
/// Reads a `FishingSounds` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FishingSounds& out);
/// Reads a `Sounds` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Sounds& out);

/// Reads a whole sounds text: one `Sounds` record (named `Sounds` or unnamed) and nothing
/// after it but blanks and comments. The error carries the line and column.
[[nodiscard]] ron::Result<Sounds> read_sounds_text(std::string_view text);

}  // namespace vornhall::content::sounds
