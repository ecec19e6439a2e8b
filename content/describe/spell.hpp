#pragma once
// What the tooltip of a spell shows: its name, how it is cast, what it costs, its range, its
// cooldown, and a body that tells every effect in order and the rules it is used under. Also
// the sentence that tells why a cast was refused for an unmet condition.
//
//     if (std::optional<SpellDescription> text = describe_spell_by_id(pack, id)) {
//         show(text->name, text->cost, text->range, text->cast, text->cooldown, text->text);
//         // "Fireball", "40 Mana", "40 m range", "2.5 sec cast", none, "Deals 500 Fire ..."
//     }
//
// A hero build's spell is described by `describe_spell` with the build's copy and a lookup of
// the build's auras (content/talents/build_queries.hpp: `describe_build_spell`). An id from
// outside the pack gives no description; `describe_spell_by_id` with an `UnknownSpells` also
// warns once per such id.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/log_once.hpp"

#include "content/describe/phrasing.hpp"
#include "content/ids.hpp"
#include "content/pack/condition.hpp"
#include "content/pack/entries.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

/// A spell's tooltip texts.
struct SpellDescription {
    std::string name;
    /// "Instant", "{} cast" or "Channeled ({})".
    std::string cast;
    /// The body: every line joined with a blank; empty when there is none.
    std::string text;
    /// The costs joined with ", "; none when the spell costs nothing.
    std::optional<std::string> cost;
    /// None for a spell aimed at the caster.
    std::optional<std::string> range;
    /// None without a cooldown.
    std::optional<std::string> cooldown;
    bool operator==(const SpellDescription&) const = default;
};

/// The spell ids outside the pack that were asked for already, so each is warned about once.
struct UnknownSpells {
    log::Once<SpellId> warned;
};

/// The description of `spell`, the pack's spell `id` or a hero build's copy of it, with its
/// auras read through `auras`. `id` must be a spell of the pack.
[[nodiscard]] SpellDescription describe_spell(const Pack& pack, const AuraLookup& auras,
                                              const SpellEntry& spell, SpellId id);

/// The description of the pack's spell `id`; none when the pack has no such spell.
[[nodiscard]] std::optional<SpellDescription> describe_spell_by_id(const Pack& pack, SpellId id);

/// `describe_spell_by_id`, logging a warning the first time each id outside the pack is asked
/// for.
[[nodiscard]] std::optional<SpellDescription> describe_spell_by_id(const Pack& pack, SpellId id,
                                                                   UnknownSpells& unknown);

/// Why a cast of the pack's spell `id` can be refused: its first condition's sentence without
/// the final period ("Only usable on targets below 20% health"). None for a spell without
/// conditions or an id outside the pack.
[[nodiscard]] std::optional<std::string> describe_spell_conditions(const Pack& pack, SpellId id);

/// Appends the sentence of one of a spell's conditions to `sentences` ("Requires stealth.").
void describe_spell_condition(std::span<const TrapEntry> traps, const AuraLookup& auras,
                              const Condition& condition, std::vector<std::string>& sentences);

}  // namespace vornhall::content::describe
