/*
 * Answers questions about a build that is already resolved, without changing it. Spells and auras
 * are read from the build's own copies, so talent changes count, while areas come from the pack.
 * The bar layout leans on swap_partner to follow a saved spell through the spec's swaps, and the
 * damage-or-healing test follows a spell's effects into the auras and areas they name. Lookups
 * with at() throw on an id outside the build; describe_build_spell checks its id first and returns
 * an error instead.
 */
#include "content/talents/build_queries.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

#include <fmt/format.h>

namespace vornhall::content {

namespace {

namespace ce = checked_effect;
namespace cm = checked_modifier;

// resolve_hero_build accepts a bar of exactly 8 spells, so this number and the one there have to
// change together.
constexpr std::size_t bar_slots = 8;

bool contains(std::span<const SpellId> list, SpellId id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

/// A periodic amount that isn't zero (NaN counts), a pulse above zero, or an explosion.
bool counts(const Modifier& modifier) {
    // A negative amount counts here as well, while a pulse must be above zero: a periodic of -3
    // counts, a pulse of -3 does not.
    if (const auto* periodic = std::get_if<cm::Periodic>(&modifier)) {
        return periodic->amount != 0.0f;
    }
    if (const auto* pulse = std::get_if<cm::Pulse>(&modifier)) {
        return pulse->amount > 0.0f;
    }
    return std::holds_alternative<cm::Explode>(modifier);
}

bool aura_counts(const ResolvedBuild& resolved, AuraId aura) {
    const std::vector<Modifier>& modifiers = resolved.auras.at(aura)->modifiers;
    return std::any_of(modifiers.begin(), modifiers.end(), counts);
}

// Goes by the kind of effect alone and not by its size, so a Damage effect of 0 still counts.
bool deals_amount(const EffectKind& kind) {
    return std::holds_alternative<ce::Damage>(kind) || std::holds_alternative<ce::Heal>(kind) ||
           std::holds_alternative<ce::ConsumeHot>(kind) ||
           std::holds_alternative<ce::Consume>(kind) ||
           std::holds_alternative<ce::HealShare>(kind) ||
           std::holds_alternative<ce::DamagePerDot>(kind) ||
           std::holds_alternative<ce::HealPerDot>(kind) ||
           std::holds_alternative<ce::BurstDots>(kind) ||
           std::holds_alternative<ce::DamagePerOwnAura>(kind) ||
           std::holds_alternative<ce::Chain>(kind);
}

}  // namespace

std::vector<SpellId> opener_choices(const ResolvedBuild& resolved) {
    std::vector<SpellId> choices;
    if (resolved.opener) {
        choices.push_back(*resolved.opener);
    }
    for (const SpellId spell : resolved.spellbook) {
        // choose_opener puts the same asks_stealth question to a spell it is offered, so the two
        // must keep agreeing on what may open.
        if (asks_stealth(resolved.spells.at(spell).conditions)) {
            choices.push_back(spell);
        }
    }
    return choices;
}

// Walks back to the start of the swap chain, then forward through everything reachable from it,
// and returns the first spell found that the spellbook holds. With swaps 1 to 2 and 2 to 3 and a
// spellbook holding 2, asking for 3 walks back to 1, finds 1, 2, 3 and returns 2.
std::optional<SpellId> swap_partner(const ResolvedBuild& resolved, SpellId spell) {
    const auto& pairs = resolved.swaps;
    SpellId root = spell;
    // A chain without a loop has at most as many steps as there are pairs, so the bound cuts
    // nothing short, yet it ends the walk when swaps run in a circle such as 1 to 2 and 2 to 1.
    for (std::size_t step = 0; step < pairs.size(); ++step) {
        const auto back = std::find_if(pairs.begin(), pairs.end(),
                                       [&](const auto& pair) { return pair.second == root; });
        if (back == pairs.end()) {
            break;
        }
        root = back->first;
    }
    // `found` is both the result in breadth-first order and the record of what was visited, which
    // keeps circular swaps from queueing forever.
    std::vector<SpellId> found{root};
    std::deque<SpellId> queue{root};
    while (!queue.empty()) {
        const SpellId current = queue.front();
        queue.pop_front();
        for (const auto& [from, to] : pairs) {
            if (from == current && !contains(found, to)) {
                found.push_back(to);
                queue.push_back(to);
            }
        }
    }
    for (const SpellId candidate : found) {
        // The spell itself is never the answer, even when it is in the spellbook.
        if (candidate != spell && contains(resolved.spellbook, candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::vector<SpellId> arrange_loadout(const ResolvedBuild& resolved,
                                     std::span<const std::optional<SpellId>> saved,
                                     std::span<const SpellId> preferred) {
    std::vector<std::optional<SpellId>> slots;
    for (std::size_t i = 0; i < saved.size() && i < bar_slots; ++i) {
        std::optional<SpellId> slot = saved[i];
        // The swap is tried just for a spell that is gone; one still in the spellbook keeps its
        // slot.
        if (slot && !contains(resolved.spellbook, *slot)) {
            if (const std::optional<SpellId> partner = swap_partner(resolved, *slot)) {
                slot = partner;
            }
        }
        // Two saved slots can end in the same spell: with 5 and 7 saved and 7 swapped for 5, the
        // second slot is emptied and filled again below.
        const bool kept = slot && contains(resolved.spellbook, *slot) &&
                          std::find(slots.begin(), slots.end(), slot) == slots.end();
        // An empty slot is stored rather than skipped, so the spells after it keep their places.
        slots.push_back(kept ? slot : std::nullopt);
    }
    // Pads a short saved bar with empty slots, so that they are filled as well.
    slots.resize(bar_slots);

    const auto in_slots = [&](SpellId id) {
        return std::find(slots.begin(), slots.end(), std::optional<SpellId>{id}) != slots.end();
    };
    std::vector<SpellId> candidates;
    const auto offer = [&](SpellId id) {
        if (!in_slots(id) && !contains(candidates, id)) {
            candidates.push_back(id);
        }
    };
    for (const SpellId id : preferred) {
        // The preferred list may name spells this build lacks; the spellbook loop below needs no
        // such test.
        if (contains(resolved.spellbook, id)) {
            offer(id);
        }
    }
    for (const SpellId id : resolved.spellbook) {
        offer(id);
    }

    std::vector<SpellId> bar;
    std::size_t next = 0;
    // With slots 5, empty, 7 and the candidate 9 the bar is 5, 9, 7. Without candidates the empty
    // slot is left out and 7 moves up.
    for (const std::optional<SpellId>& slot : slots) {
        if (slot) {
            bar.push_back(*slot);
        } else if (next < candidates.size()) {
            bar.push_back(candidates[next++]);
        }
    }
    return bar;
}

bool spell_aura_modifier_test(const ResolvedBuild& resolved, const Pack& content, SpellId spell) {
    const SpellEntry& entry = resolved.spells.at(spell);
    // A spell marked `spares_clearcasting` answers false whatever its effects do.
    if (entry.spares_clearcasting || entry.effects.empty()) {
        return false;
    }
    for (const Effect& effect : entry.effects) {
        // An aura that doesn't count does not settle the answer; the loop goes on to the next
        // effect.
        if (const auto* apply = std::get_if<ce::ApplyAura>(&effect.kind)) {
            if (aura_counts(resolved, apply->aura)) {
                return true;
            }
        } else if (const auto* area = std::get_if<ce::Area>(&effect.kind)) {
            const AreaEntry& ground = content.areas.at(area->area);
            if (ground.aura && aura_counts(resolved, *ground.aura)) {
                return true;
            }
            if (ground.ally_aura && aura_counts(resolved, *ground.ally_aura)) {
                return true;
            }
        } else if (deals_amount(effect.kind)) {
            return true;
        }
    }
    return false;
}

std::expected<describe::SpellDescription, std::string> describe_build_spell(
    const Pack& content, const ResolvedBuild& resolved, SpellId spell) {
    // Both sizes are checked because the pack and the build are separate arguments; after this,
    // indexing the build's spells is in range.
    if (spell >= resolved.spells.size() || spell >= content.spells.size()) {
        return std::unexpected(fmt::format("spell {} isn't one of the build's spells", spell));
    }
    // The lookup holds a reference to `resolved` and hands out references into its auras, so it
    // must not outlive the build.
    const describe::AuraLookup build_auras = [&resolved](AuraId id) -> const AuraEntry& {
        return *resolved.auras.at(id);
    };
    return describe::describe_spell(content, build_auras, resolved.spells[spell], spell);
}

}  // namespace vornhall::content
