#pragma once
// The small builders every description shares: joining phrases into one clause, the three
// number forms (percentages, whole numbers, tick durations), the words for controls and
// resources, the clause that opens an effect gated by a condition, and first-letter casing.
// Each is a pure function of its arguments and the validated `Pack`: it builds a new text
// and keeps nothing.
//
//     join_with_and({"slowed by 50%", "rooted", "silenced"});   // "slowed by 50%, rooted and
//     silenced" format_percent(0.005f);                                  // "0.5%"
//     format_ticks(45);                                        // "1.5 sec"
//
// Sections: Aura lookup, Joining, Numbers, Words, Conditions, Casing.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "content/ids.hpp"
#include "content/pack/condition.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/values.hpp"
#include "content/records/controls.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

// --- Aura lookup ---

/// The aura record to describe for an id: the pack's own, or a hero build's copy with its
/// talents applied. The id always comes from validated content and must name a record.
using AuraLookup = std::function<const AuraEntry&(AuraId)>;

/// The lookup that reads the pack's auras. `pack` must outlive it.
[[nodiscard]] AuraLookup pack_aura_lookup(const Pack& pack);

/// The pack's aura `id`; stops the program when the id is outside the pack (validated content
/// never names one).
[[nodiscard]] const AuraEntry& pack_aura(const Pack& pack, AuraId id);

/// The pack's spell `id`; stops the program when the id is outside the pack.
[[nodiscard]] const SpellEntry& pack_spell(const Pack& pack, SpellId id);

/// The pack's trap `id`; stops the program when the id is outside the pack.
[[nodiscard]] const TrapEntry& pack_trap(const Pack& pack, TrapId id);

/// The pack's area `id`; stops the program when the id is outside the pack.
[[nodiscard]] const AreaEntry& pack_area(const Pack& pack, AreaId id);

/// The pack's pet, summon or totem `id`; stops the program when the id is outside the pack.
[[nodiscard]] const PetEntry& pack_pet(const Pack& pack, PetId id);

// --- Joining ---

/// "A", "A and B", "A, B and C"; empty for no phrase. Never a comma before the "and".
[[nodiscard]] std::string join_with_and(std::span<const std::string> phrases);

/// "A", "A or B", "A, B or C"; empty for no phrase.
[[nodiscard]] std::string join_with_or(std::span<const std::string> phrases);

/// The phrases made for an aura's `modifiers`, joined with "or" when every modifier changes
/// the next casts of a spell (`Quicken`, `FreeCast`, `SureCrit`, `Empower`, `Hurry`) and two or
/// more different spells are named, else with "and".
[[nodiscard]] std::string join_modifier_phrases(std::span<const Modifier> modifiers,
                                                std::span<const std::string> phrases);

// --- Numbers ---

/// The magnitude of `fraction` as a percentage: one decimal below 0.95 % ("0.5%"), else whole
/// ("30%", "1%" for 0.95 %). The sign is left to the phrase ("more", "less").
[[nodiscard]] std::string format_percent(float fraction);

/// Seconds of a tick count: "2 sec" when whole (within a millionth), else one decimal
/// ("1.5 sec", "0.0 sec" for one tick).
[[nodiscard]] std::string format_ticks(Ticks ticks);

/// The number of `format_ticks` without its unit: "2", "1.5".
[[nodiscard]] std::string format_tick_seconds(Ticks ticks);

/// The magnitude of `value` rounded to a whole number, an exact half to the even neighbour:
/// 150.0 gives "150", -120.0 gives "120", 0.5 gives "0".
[[nodiscard]] std::string format_whole(float value);

/// The magnitude of `value` to two decimals without trailing zeros: 0.5 is "0.5", 2.0 is "2",
/// -0.25 is "0.25" (for amounts that are mostly fractions of a point).
[[nodiscard]] std::string format_fine(float value);

/// " per dose (up to {})" with the aura's `max_stacks` when it is 2 or more, else empty.
[[nodiscard]] std::string dose_suffix(const AuraEntry& aura);

// --- Words ---

/// "stun", "incapacitate", "fear", "root", "silence", "disorient", "horror".
[[nodiscard]] std::string_view control_verb(Control control) noexcept;

/// "stuns", "incapacitates", "fears", "roots", "silences", "disorients", "horrors".
[[nodiscard]] std::string_view control_plural(Control control) noexcept;

/// "stunned", "incapacitated", "feared", "rooted", "silenced", "disoriented", "horrified".
[[nodiscard]] std::string_view control_participle(Control control) noexcept;

/// "Mana", "Rage", "Energy", "Focus", "Runic Power".
[[nodiscard]] std::string_view resource_name(ResourceKind resource) noexcept;

/// "Physical", "Arcane", "Fire", "Frost", "Nature", "Shadow", "Holy".
[[nodiscard]] std::string_view school_name(School school) noexcept;

/// "1 {name}", or "{count} {name}s" for any other count ("3 Soul Shards").
[[nodiscard]] std::string format_count(std::uint32_t count, std::string_view name);

/// "an" before a name that starts with one of the capital letters A, E, I, O, U, else "a"
/// (also for an empty name).
[[nodiscard]] std::string_view indefinite_article(std::string_view name) noexcept;

// --- Conditions ---

/// The name of the trap `id` of `traps`; stops the program when the id is outside the list.
[[nodiscard]] const std::string& trap_name(std::span<const TrapEntry> traps, TrapId id);

/// The capitalised clause, without final period, that opens the description of an effect
/// which only happens under `condition` ("Against targets below 20% health", "From stealth").
/// Aura names come from `auras`, trap names from `traps`.
[[nodiscard]] std::string describe_effect_condition(std::span<const TrapEntry> traps,
                                                    const AuraLookup& auras,
                                                    const Condition& condition);

// --- Casing ---

/// The text with its first character replaced by its full Unicode upper-case mapping ("ß"
/// becomes "SS"); an ill-formed first byte and the empty text stay as they are.
[[nodiscard]] std::string capitalize_first(std::string_view text);

/// "{clause}, {sentence}" with the sentence's first character turned lower case (ASCII
/// capitals and characters from U+00C0 up; others stay). An empty sentence gives "{clause}, ".
[[nodiscard]] std::string prepend_clause(std::string_view clause, std::string_view sentence);

/// The text with its first character turned lower case as `prepend_clause` turns it, for a
/// clause in the middle of a sentence ("From behind" becomes "from behind").
[[nodiscard]] std::string lower_first(std::string_view text);

}  // namespace vornhall::content::describe
