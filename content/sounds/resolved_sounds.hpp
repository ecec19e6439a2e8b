#pragma once
// The checked sounds: the sounds text read, every name checked against the content pack and
// the record rebuilt under the pack's ids, so that a sound system finds a spell's blow or an
// area's loop with one probe during a match.
//
//     std::expected<ResolvedSounds, ContentError> sounds =
//         parse_sounds(builtin_sounds_text(), pack);
//     if (!sounds) {
//         log_error("the sounds are invalid; matches will be quieter: {}",
//                   fmt_content_error(sounds.error()));
//     }
//
// The check walks the text's fields in a fixed order (classes, strikes, pulses, pets,
// goes-off rows and files, the crit, casting, areas, passages, the jump, fishing, the single
// rows, callouts, interface sounds, map ambience, prop loops, the footstep, ambience, music,
// lobby music, then the World of Warcraft sounds), each map in ascending key order (`casting`
// in no fixed order). The first fault ends it with an invalid `ContentError` whose subject
// names the entry ("the blow for warrior.nothing") and whose detail is the reason ("no such
// spell"); nothing is kept. Texts are stored exactly as written: a name is tested trimmed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/error.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/sounds/sounds_file.hpp"
#include "content/text_hash.hpp"

namespace vornhall::content::sounds {

/// The checked sounds, keyed by the content pack's ids; read-only once built.
struct ResolvedSounds {
    /// The match music files, in the text's order.
    std::vector<std::string> music;
    /// The row that rings out over a critical blow.
    std::optional<std::string> crit;
    std::optional<FileSound> jump;
    FishingSounds fishing;
    /// Single interface and match rows.
    std::optional<std::string> click;
    std::optional<std::string> match_found;
    std::optional<std::string> error;
    std::optional<std::string> victory;
    std::optional<std::string> defeat;
    std::optional<std::string> rating_chime;
    std::optional<std::string> footstep;
    /// The ambience file where a map has none of its own.
    std::optional<std::string> ambience;
    std::optional<std::string> lobby_music;
    std::unordered_map<ClassId, ClassSounds> classes;
    /// A spell's own blow row; none: the spell brings its own hit.
    std::unordered_map<SpellId, std::optional<std::string>> strikes;
    std::unordered_map<AuraId, std::string> pulses;
    std::unordered_map<PetId, std::string> pets;
    std::unordered_map<SpellId, std::string> goes_off;
    std::unordered_map<SpellId, FileSound> goes_off_files;
    std::unordered_map<School, FileSound> casting;
    std::unordered_map<AreaId, FileSound> areas;
    std::unordered_map<AreaId, FileSound> passages;
    /// Callout name to its ping.
    TextTable<CalloutSound> callouts;
    /// The client's name for an interface sound to its file.
    TextTable<FileSound> interface;
    /// Arena map index (0 to 7) to the map's own ambience file.
    std::unordered_map<std::uint8_t, std::string> map_ambience;
    /// Model path in ASCII small letters to the model's loop.
    TextTable<FileSound> prop_loops;
    /// World of Warcraft spell ids whose sounds a spell makes.
    std::unordered_map<SpellId, std::uint32_t> wow_spells;
    /// World of Warcraft spell ids whose sound plays as an aura lands.
    std::unordered_map<AuraId, std::uint32_t> wow_auras;
    /// The swings of shapeshift forms, by the form's aura.
    std::unordered_map<AuraId, FormSwing> form_swings;
    std::unordered_map<PetId, FormSwing> pet_swings;

    bool operator==(const ResolvedSounds&) const = default;
};

// --- Reading and checking ---

/// Reads the sounds text and checks it against `pack`. A reading fault is the parse error
/// of the text "sounds" (nothing is checked); otherwise the result of `check_sounds`.
[[nodiscard]] std::expected<ResolvedSounds, ContentError> parse_sounds(std::string_view text,
                                                                       const Pack& pack);

/// Checks every entry of `sounds` against `pack` and rebuilds it under the pack's ids; the
/// first fault ends the check.
[[nodiscard]] std::expected<ResolvedSounds, ContentError> check_sounds(Sounds sounds,
                                                                       const Pack& pack);

// --- The rules the steps share ---

/// `name` when something other than white space is left of it, else "an empty name" under
/// `context`.
[[nodiscard]] std::expected<std::string, ContentError> check_sound_name(std::string name,
                                                                        std::string_view context);

/// `sound` when its volume is above 0 and at most 1 ("a volume outside 0–1") and its file is
/// not blank ("an empty name"), tested in that order, under `context`.
[[nodiscard]] std::expected<FileSound, ContentError> check_file_sound(FileSound sound,
                                                                      std::string_view context);

/// The music list unchanged when no entry is blank, else "an empty name" under "the music".
[[nodiscard]] std::expected<std::vector<std::string>, ContentError> check_music_files(
    std::vector<std::string> music);

/// The callouts unchanged, each with a volume above 0 and at most 16, a pitch from 0.5 to 2 and
/// a row that is not blank, tested in that order in ascending name order.
[[nodiscard]] std::expected<TextTable<CalloutSound>, ContentError> check_callout_sounds(
    ByName<CalloutSound> callouts);

/// Resolves the World of Warcraft spells, auras and swings into `out` (spells first): each key
/// must name a spell, an aura, or a form aura or a pet of `pack`, and no id may be 0.
[[nodiscard]] std::expected<void, ContentError> check_wow_sounds(ByName<std::uint32_t> spells,
                                                                 ByName<std::uint32_t> auras,
                                                                 ByName<FormSwing> swings,
                                                                 ResolvedSounds& out,
                                                                 const Pack& pack);

/// A copy of `text` with the ASCII capitals A to Z made small; every other byte unchanged.
[[nodiscard]] std::string lowercase_model_key(std::string_view text);

}  // namespace vornhall::content::sounds
