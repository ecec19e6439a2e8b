/*
 * Builds the sentences for areas, gateway pairs, traps and markers from their pack entries and the
 * auras those entries name. `describe_area` does the shared work: its text starts with the area's
 * name and ends in a period, so `describe_area_effect` can put it after "Lays" and `describe_trap`
 * after "Sprung, it leaves". What an aura does is told by `aura_phrases`, which needs the word the
 * phrases are seen from: "them" for enemies, "you" for the caster's side, "it" for whoever springs
 * a trap. Nothing is kept from one call to the next.
 */
#include "content/describe/ground.hpp"

#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "content/describe/modifiers.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content::describe {

namespace {

namespace ce = checked_effect;

/// The phrases of the aura `id`, seen from `subject`, joined with "and".
std::string aura_phrases(const Pack& pack, const AuraLookup& auras, AuraId id,
                         std::string_view subject) {
    return join_with_and(describe_aura_modifiers(pack, auras(id), subject));
}

/// What one of a trap's effects does to the enemy that springs it; none for the kinds a trap
/// doesn't tell.
std::optional<std::string> trap_phrase(const Pack& pack, const AuraLookup& auras,
                                       const Effect& effect) {
    std::string phrase;
    if (const auto* damage = std::get_if<ce::Damage>(&effect.kind)) {
        phrase = fmt::format("takes {} damage", format_whole(damage->amount));
    } else if (const auto* apply = std::get_if<ce::ApplyAura>(&effect.kind)) {
        // The time comes from the aura entry, as the effect itself gives only the aura's id.
        phrase = fmt::format("is {} for {}", aura_phrases(pack, auras, apply->aura, "it"),
                             format_ticks(auras(apply->aura).duration));
    } else {
        return std::nullopt;
    }
    // The condition goes in parentheses behind the phrase, so that several phrases can still be
    // joined with "and" without it seeming to cover them all.
    if (effect.when) {
        phrase =
            fmt::format("{} ({})", phrase,
                        lower_first(describe_effect_condition(pack.traps, auras, *effect.when)));
    }
    return phrase;
}

}  // namespace

std::string describe_area(const Pack& pack, const AuraLookup& auras, AreaId id) {
    const AreaEntry& area = pack_area(pack, id);
    // The entry holds a radius and the text tells a width: a radius of 8 becomes "16 m wide".
    std::string text = fmt::format("{}, {} m wide for {}", area.name,
                                   format_whole(2.0f * area.radius), format_ticks(area.duration));
    if (area.aura) {
        text +=
            fmt::format(": enemies in it are {}", aura_phrases(pack, auras, *area.aura, "them"));
    }
    if (area.once) {
        text += fmt::format(", and {} for {} the first time it reaches each",
                            aura_phrases(pack, auras, *area.once, "them"),
                            format_ticks(auras(*area.once).duration));
    }
    // A colon opens the list of effects and semicolons go on with it. With only `owner_aura` set
    // the text reads "...: while you stand in it"; with `aura` set too, that clause follows "; "
    // instead.
    std::string_view separator = area.aura ? "; " : ": ";
    if (area.ally_aura) {
        text += fmt::format("{}you and allies in it are {}", separator,
                            aura_phrases(pack, auras, *area.ally_aura, "you"));
        separator = "; ";
    }
    if (area.owner_aura) {
        text += fmt::format("{}while you stand in it, you are {}", separator,
                            aura_phrases(pack, auras, *area.owner_aura, "you"));
    }
    text += '.';
    return text;
}

std::string describe_area_effect(const Pack& pack, const AuraLookup& auras, AreaId id) {
    const AreaEntry& area = pack_area(pack, id);
    if (!area.gateway) {
        return fmt::format("Lays {}", describe_area(pack, auras, id));
    }
    // A gateway's `aura` is told only by its duration, as the wait before the next passage. Both
    // forms of the tail carry the closing period.
    const std::string tail = area.aura ? fmt::format(", then can't again for {}.",
                                                     format_ticks(auras(*area.aura).duration))
                                       : std::string(".");
    return fmt::format(
        "Opens a {} there and another at your feet, for {}: you and your allies step into "
        "either to fly to the other{}",
        area.name, format_ticks(area.duration), tail);
}

std::string describe_trap(const Pack& pack, const AuraLookup& auras, TrapId id,
                          const EffectTarget& to) {
    const TrapEntry& trap = pack_trap(pack, id);
    // A marker returns here, before the trap's effects, arming time and area are read. This is
    // also the one branch that looks at `to`.
    if (trap.marker) {
        return fmt::format("Lays your {} {}, for {}.", trap.name,
                           to.kind == EffectTargetKind::Caster ? "at your feet" : "there",
                           format_ticks(trap.duration));
    }
    std::vector<std::string> phrases;
    for (const Effect& effect : trap.effects) {
        // Effects without a phrase are dropped, so the list can end up empty; the "which" clause
        // is then left out.
        if (std::optional<std::string> phrase = trap_phrase(pack, auras, effect)) {
            phrases.push_back(std::move(*phrase));
        }
    }
    std::string text =
        fmt::format("Throws {} there: armed after {}, it waits {} for the first enemy to step in",
                    trap.name, format_ticks(trap.arm), format_ticks(trap.duration));
    if (!phrases.empty()) {
        text += fmt::format(", which {}", join_with_and(phrases));
    }
    text += '.';
    if (trap.area) {
        text += fmt::format(" Sprung, it leaves {}", describe_area(pack, auras, *trap.area));
    }
    return text;
}

}  // namespace vornhall::content::describe
