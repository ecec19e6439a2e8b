#pragma once
// What the sound systems ask the checked sounds during a match: the row a blow lands with,
// the loop an area makes, a callout's ping, an interface sound, a place's ambience. Each
// lookup is one probe and allocates nothing (`prop_loop_for_model` alone lowers a copy of
// its path); nothing found is an ordinary answer: the sound is simply not played. Answers
// are views into the `ResolvedSounds`, valid as long as it lives.
//
// The casting loops, the World of Warcraft tables, the swings and the single rows have no
// lookup of their own: read them from `ResolvedSounds` directly.

#include <cstdint>
#include <optional>
#include <string_view>

#include "content/ids.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::content::sounds {

/// The class's voice and blow.
[[nodiscard]] const ClassSounds* class_sounds(const ResolvedSounds& sounds, ClassId id) noexcept;

/// The row a landing blow plays: when `spell` is given and has a `strikes` entry, that entry
/// decides (none: the spell sounds its own hit); otherwise the class's blow, if any.
[[nodiscard]] std::optional<std::string_view> blow_sound_row(const ResolvedSounds& sounds,
                                                             ClassId attacker,
                                                             std::optional<SpellId> spell) noexcept;

/// True when `strikes` holds the spell with a row (false for an entry with none).
[[nodiscard]] bool spell_has_strike_sound(const ResolvedSounds& sounds, SpellId spell) noexcept;

/// The row each hit of the aura's pulses lands with.
[[nodiscard]] std::optional<std::string_view> pulse_blow_row(const ResolvedSounds& sounds,
                                                             AuraId aura) noexcept;

/// The row the pet's swings land with.
[[nodiscard]] std::optional<std::string_view> pet_blow_row(const ResolvedSounds& sounds,
                                                           PetId pet) noexcept;

/// The row the spell goes off with.
[[nodiscard]] std::optional<std::string_view> goes_off_row(const ResolvedSounds& sounds,
                                                           SpellId spell) noexcept;

/// The file the spell goes off with.
[[nodiscard]] const FileSound* goes_off_file(const ResolvedSounds& sounds, SpellId spell) noexcept;

/// The loop of the ground area.
[[nodiscard]] const FileSound* area_sound(const ResolvedSounds& sounds, AreaId area) noexcept;

/// The sound of going through the gateway area.
[[nodiscard]] const FileSound* passage_sound(const ResolvedSounds& sounds, AreaId area) noexcept;

/// The callout's ping, by its name (letter case counts).
[[nodiscard]] const CalloutSound* callout_sound(const ResolvedSounds& sounds,
                                                std::string_view name) noexcept;

/// The interface sound of the client's name (letter case counts).
[[nodiscard]] const FileSound* interface_sound(const ResolvedSounds& sounds,
                                               std::string_view name) noexcept;

/// The ambience of a place: the arena map's own file, else the general ambience. `map_index`
/// 255 (no arena map) always gives the general ambience.
[[nodiscard]] std::optional<std::string_view> map_ambience_file(const ResolvedSounds& sounds,
                                                                std::uint8_t map_index) noexcept;

/// The loop of a placed model, its path compared without regard to ASCII case.
[[nodiscard]] const FileSound* prop_loop_for_model(const ResolvedSounds& sounds,
                                                   std::string_view model_path);

}  // namespace vornhall::content::sounds
