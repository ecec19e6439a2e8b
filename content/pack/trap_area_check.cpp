/*
 * Turns the area and trap definitions of each class file into pack entries, stopping at the first
 * error. `add_area` and `add_trap` each have a checker build the entry, then take an id from the
 * current list size, register the name and append, so the lists and the name maps grow together. A
 * class's areas go in before its traps, because a trap may name an area. The checkers return plain
 * messages, and the add functions wrap them with the entry's global name.
 */
#include "content/pack/trap_area_check.hpp"

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::content {

namespace {

using Step = std::expected<void, ContentError>;

// Names the field in the error, since a trap or area has more than one time. Success can still
// mean 0 ticks: 0.01 s is 0.3 ticks and rounds to 0, so a caller that needs a real length must
// test for it.
Checked<Ticks> ticks_of(std::string_view field, float seconds) {
    const Checked<Ticks> ticks = seconds_to_ticks(seconds);
    if (!ticks) {
        return std::unexpected(prefixed(field, ticks.error()));
    }
    return ticks;
}

// Has three outcomes: no name gives a value holding an empty optional, a known name gives its id,
// and an unknown name gives an error. Callers must test the outer result before reading the inner
// optional.
Checked<std::optional<AuraId>> optional_aura(const Pack& pack, std::string_view class_id,
                                             const std::optional<std::string>& name) {
    if (!name) {
        return std::optional<AuraId>{};
    }
    const Checked<AuraId> aura = resolve_aura_name(pack, class_id, *name);
    if (!aura) {
        return std::unexpected(aura.error());
    }
    return std::optional<AuraId>{*aura};
}

Checked<AreaEntry> check_area(const Pack& pack, std::string_view class_id, const AreaDef& area) {
    AreaEntry entry;
    if (const Checked<float> radius = check_positive(area.radius); !radius) {
        return std::unexpected(prefixed("radius", radius.error()));
    }
    const Checked<Ticks> duration = ticks_of("duration", area.duration);
    if (!duration) {
        return std::unexpected(duration.error());
    }
    const Checked<Ticks> interval = ticks_of("interval", area.interval);
    if (!interval) {
        return std::unexpected(interval.error());
    }
    // Tested on ticks rather than seconds, so a positive time that rounds to nothing, such as an
    // interval of 0.01 s, is refused too.
    if (*duration == 0 || *interval == 0) {
        return std::unexpected("an area lasts a while, and acts every so often");
    }
    const auto aura = optional_aura(pack, class_id, area.aura);
    if (!aura) {
        return std::unexpected(aura.error());
    }
    const auto owner_aura = optional_aura(pack, class_id, area.owner_aura);
    if (!owner_aura) {
        return std::unexpected(owner_aura.error());
    }
    // `area.aura` is not in this list, so a gateway may carry it or go without: the rule that an
    // area needs an aura sits in the other branch. `entry.once` is filled only when the area isn't
    // a gateway and has an `aura`.
    if (area.gateway) {
        if (area.once || area.ally_aura || area.owner_aura || area.totem || area.many) {
            return std::unexpected(
                "a gateway only carries its side across, and locks them out after: no other "
                "auras, no totem, one pair at a time");
        }
    } else if (!area.aura) {
        if (!area.ally_aura && !area.owner_aura) {
            return std::unexpected(
                "an area puts an aura on someone: enemies, its side or its owner");
        }
        if (area.once) {
            return std::unexpected("only an area that reaches enemies has `once`");
        }
    } else {
        const auto once = optional_aura(pack, class_id, area.once);
        if (!once) {
            return std::unexpected(once.error());
        }
        entry.once = *once;
    }
    if (area.totem) {
        const std::string name = global_name(class_id, *area.totem);
        // Totems are kept among the pets, so the name is looked up there under the class's global
        // name.
        const auto found = pack.pet_ids.find(std::string_view(name));
        if (found == pack.pet_ids.end()) {
            return std::unexpected(fmt::format("unknown totem {}", name));
        }
        entry.totem = found->second;
    }
    const auto ally_aura = optional_aura(pack, class_id, area.ally_aura);
    if (!ally_aura) {
        return std::unexpected(ally_aura.error());
    }
    entry.name = area.name;
    entry.aura = *aura;
    entry.ally_aura = *ally_aura;
    entry.owner_aura = *owner_aura;
    entry.radius = area.radius;
    entry.duration = *duration;
    entry.interval = *interval;
    entry.many = area.many;
    entry.gateway = area.gateway;
    return entry;
}

Checked<TrapEntry> check_trap(const Pack& pack, std::string_view class_id, const TrapDef& trap) {
    TrapEntry entry;
    if (const Checked<float> radius = check_positive(trap.radius); !radius) {
        return std::unexpected(prefixed("radius", radius.error()));
    }
    const Checked<Ticks> arm = ticks_of("arming", trap.arm);
    if (!arm) {
        return std::unexpected(arm.error());
    }
    const Checked<Ticks> duration = ticks_of("duration", trap.duration);
    if (!duration) {
        return std::unexpected(duration.error());
    }
    // Compared in ticks: arming in 1 s and lasting 1.01 s both come to 30, so that trap is
    // refused. This also rules out a duration of 0 ticks, as arming takes at least 0.
    if (*arm >= *duration) {
        return std::unexpected("a trap lasts longer than it takes to arm");
    }
    for (const EffectDef& def : trap.effects) {
        Checked<Effect> effect = check_trap_effect(pack, class_id, def);
        if (!effect) {
            return std::unexpected(std::move(effect.error()));
        }
        entry.effects.push_back(std::move(*effect));
    }
    if (trap.area) {
        const Checked<AreaId> area = resolve_area_name(pack, class_id, *trap.area);
        if (!area) {
            return std::unexpected(area.error());
        }
        entry.area = *area;
    }
    // A trap is either a marker, with neither effects nor an area, or an ordinary trap, with at
    // least one of the two.
    if (trap.marker) {
        if (!trap.effects.empty() || trap.area) {
            return std::unexpected("a marker does nothing: no effects, and no area");
        }
    } else if (trap.effects.empty() && !trap.area) {
        return std::unexpected("a trap does something to who springs it, or leaves an area");
    }
    entry.name = trap.name;
    entry.radius = trap.radius;
    entry.arm = *arm;
    entry.duration = *duration;
    entry.marker = trap.marker;
    return entry;
}

Step add_area(Pack& pack, std::string_view class_id, const AreaDef& def) {
    const std::string name = global_name(class_id, def.id);
    Checked<AreaEntry> entry = check_area(pack, class_id, def);
    if (!entry) {
        return std::unexpected(make_invalid(name, entry.error()));
    }
    const auto id = next_id16("area count", pack.areas.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    // `emplace` keeps an existing entry and reports false, so a duplicate name fails before
    // `areas` grows. With the append above this line, a duplicate would leave behind an area that
    // its name doesn't lead to.
    if (!pack.area_ids.emplace(name, *id).second) {
        return std::unexpected(make_invalid(name, "duplicate id"));
    }
    entry->id = name;
    pack.areas.push_back(std::move(*entry));
    return {};
}

Step add_trap(Pack& pack, std::string_view class_id, const TrapDef& def) {
    const std::string name = global_name(class_id, def.id);
    Checked<TrapEntry> entry = check_trap(pack, class_id, def);
    if (!entry) {
        return std::unexpected(make_invalid(name, entry.error()));
    }
    const auto id = next_id16("trap count", pack.traps.size());
    if (!id) {
        return std::unexpected(id.error());
    }
    if (!pack.trap_ids.emplace(name, *id).second) {
        return std::unexpected(make_invalid(name, "duplicate id"));
    }
    entry->id = name;
    pack.traps.push_back(std::move(*entry));
    return {};
}

}  // namespace

Checked<Effect> check_trap_effect(const Pack& pack, std::string_view class_id,
                                  const EffectDef& def) {
    Checked<Effect> effect = check_effect(pack, class_id, Targeting::Enemy, def);
    if (!effect) {
        return effect;
    }
    const EffectTargetKind to = effect->to.kind;
    const bool on_target = to == EffectTargetKind::Target;
    const bool near_target = on_target || to == EffectTargetKind::EnemiesNearTarget;
    const bool hits = std::holds_alternative<checked_effect::Damage>(effect->kind) ||
                      std::holds_alternative<checked_effect::ApplyAura>(effect->kind);
    const bool lays = std::holds_alternative<checked_effect::Area>(effect->kind) ||
                      std::holds_alternative<checked_effect::Summon>(effect->kind);
    // A hit may land on the target or on those near it, but an area or summon only at the target:
    // damage to `EnemiesNearTarget` passes, a summon there doesn't. Any other effect kind fails,
    // whatever its recipient.
    if ((hits && near_target) || (lays && on_target)) {
        return effect;
    }
    return std::unexpected(
        "a trap puts an aura on or deals damage to the enemy that springs it (`to: Target`) or "
        "those around it (`EnemiesNearTarget`), or lays an area or summons where it stands "
        "(`to: Target`)");
}

std::expected<void, ContentError> check_traps_and_areas(Pack& pack,
                                                        std::span<const ClassFile> classes) {
    for (const ClassFile& file : classes) {
        for (const AreaDef& area : file.areas) {
            // Entries added before a failure stay in the pack, so after an error it is only partly
            // filled.
            if (Step added = add_area(pack, file.id, area); !added) {
                return added;
            }
        }
        for (const TrapDef& trap : file.traps) {
            if (Step added = add_trap(pack, file.id, trap); !added) {
                return added;
            }
        }
    }
    return {};
}

}  // namespace vornhall::content
