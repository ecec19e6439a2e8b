/*
 * Turns names into ids, ids into entries, and modifiers into the names of the spells they act on,
 * mostly by reading a `Pack`. Lookups by name share one template over the pack's name maps, and
 * lookups by id share one bounds-checked template over its tables. The resolving lookups build the
 * full name first and report a failed search as a message that carries it. The pack is never
 * changed here, so an answer reflects what it holds at the time of the call.
 */
#include "content/pack/lookups.hpp"

#include <algorithm>
#include <variant>

#include <fmt/format.h>

#include "content/find_value.hpp"

namespace vornhall::content {

namespace {

template <typename Id>
std::optional<Id> find_in(const NameMap<Id>& map, std::string_view name) {
    if (const Id* id = find_value(map, name)) {
        return *id;
    }
    return std::nullopt;
}

// Casts the id to an index and gives null unless it is below the table's size: with 3 entries, ids
// 0 to 2 give a pointer and id 3 gives null. The pointer leads into the vector's own storage, so
// it must not be kept across anything that makes the table grow.
template <typename Entry, typename Id>
const Entry* entry_at(const std::vector<Entry>& table, Id id) noexcept {
    const auto index = static_cast<std::size_t>(id);
    return index < table.size() ? &table[index] : nullptr;
}

// Expects the name already joined with its class; `kind` serves the message alone and has no part
// in the search.
template <typename Id>
Checked<Id> resolve_global(const NameMap<Id>& map, const std::string& name, std::string_view kind) {
    if (const std::optional<Id> id = find_in(map, name)) {
        return *id;
    }
    return std::unexpected(fmt::format("unknown {} {}", kind, name));
}

}  // namespace

std::optional<ClassId> find_class_by_name(const Pack& pack, std::string_view name) {
    return find_in(pack.class_ids, name);
}

std::optional<SpellId> find_spell_id(const Pack& pack, std::string_view name) {
    return find_in(pack.spell_ids, name);
}

std::optional<AuraId> find_aura_by_name(const Pack& pack, std::string_view name) {
    return find_in(pack.aura_ids, name);
}

std::optional<PetId> find_pet_by_name(const Pack& pack, std::string_view name) {
    return find_in(pack.pet_ids, name);
}

std::optional<AreaId> find_area_by_name(const Pack& pack, std::string_view name) {
    return find_in(pack.area_ids, name);
}

std::optional<TrapId> find_trap_by_name(const Pack& pack, std::string_view name) {
    return find_in(pack.trap_ids, name);
}

std::string_view kit_of(std::string_view name) noexcept {
    // Without a '.', `find` gives `npos` and `substr` then takes the whole name. The result is a
    // view into the caller's text and lives no longer than it.
    return name.substr(0, name.find('.'));
}

// Compares the whole kit, not a prefix: a left-out `hunter` covers `hunter.wolf` but not
// `hunters.wolf`.
bool is_left_out(const Pack& pack, std::string_view name) noexcept {
    return std::ranges::find(pack.left_out_kits, kit_of(name)) != pack.left_out_kits.end();
}

// Goes from the name to the spell id and then searches the utilities for that id, so the index
// changes when `pack.utilities` is reordered. For a spell listed twice, the first place counts.
std::optional<std::uint8_t> find_utility_index(const Pack& pack, std::string_view name) {
    const std::optional<SpellId> spell = find_spell_id(pack, name);
    if (!spell) {
        return std::nullopt;
    }
    const auto found = std::find(pack.utilities.begin(), pack.utilities.end(), *spell);
    const auto position = static_cast<std::size_t>(found - pack.utilities.begin());
    // Position 255 still fits the byte. Without the second test, 256 would wrap to 0 in the cast
    // below and point at another utility.
    if (found == pack.utilities.end() || position > 0xff) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(position);
}

std::optional<std::string_view> well_fed_fish_name(const Pack& pack, AuraId aura) {
    return fishing::well_fed_fish_name(pack.well_fed, aura);
}

std::uint8_t well_fed_fish_rarity(const Pack& pack, AuraId aura) {
    return fishing::well_fed_fish_rarity(pack.well_fed, aura);
}

const ClassEntry* find_class(const Pack& pack, ClassId id) noexcept {
    return entry_at(pack.classes, id);
}
const SpellEntry* find_spell(const Pack& pack, SpellId id) noexcept {
    return entry_at(pack.spells, id);
}
const AuraEntry* find_aura(const Pack& pack, AuraId id) noexcept {
    return entry_at(pack.auras, id);
}
const PetEntry* find_pet(const Pack& pack, PetId id) noexcept { return entry_at(pack.pets, id); }
const TrapEntry* find_trap(const Pack& pack, TrapId id) noexcept {
    return entry_at(pack.traps, id);
}
const AreaEntry* find_area(const Pack& pack, AreaId id) noexcept {
    return entry_at(pack.areas, id);
}

Checked<AuraId> resolve_aura_name(const Pack& pack, std::string_view class_id,
                                  std::string_view name) {
    // With class `warrior`, `hustle` is looked up as `warrior.hustle`, while `zizor.well_fed_rare`
    // is looked up as it stands, so a class can name an aura of another kit.
    const std::string global =
        name.find('.') != std::string_view::npos ? std::string(name) : global_name(class_id, name);
    return resolve_global(pack.aura_ids, global, "aura");
}

Checked<AuraId> resolve_local_aura_name(const Pack& pack, std::string_view class_id,
                                        std::string_view name) {
    return resolve_global(pack.aura_ids, global_name(class_id, name), "aura");
}

Checked<SpellId> resolve_spell_name(const Pack& pack, std::string_view class_id,
                                    std::string_view name) {
    return resolve_global(pack.spell_ids, global_name(class_id, name), "spell");
}

Checked<TrapId> resolve_trap_name(const Pack& pack, std::string_view class_id,
                                  std::string_view name) {
    return resolve_global(pack.trap_ids, global_name(class_id, name), "trap");
}

Checked<AreaId> resolve_area_name(const Pack& pack, std::string_view class_id,
                                  std::string_view name) {
    return resolve_global(pack.area_ids, global_name(class_id, name), "area");
}

Checked<SpellId> resolve_context_spell(const Pack& pack, const CheckContext& context,
                                       std::string_view name) {
    const std::string global = global_name(context.class_id, name);
    const std::optional<SpellId> id = find_in(pack.spell_ids, global);
    // A spell that exists but isn't in the context fails with the same message as an unknown one.
    if (id &&
        std::find(context.spells.begin(), context.spells.end(), *id) != context.spells.end()) {
        return *id;
    }
    return std::unexpected(fmt::format("{} isn't a spell of the class or spec", global));
}

bool spell_matches_name(const Talent& talent, std::string_view text) {
    return talent.id == text ||
           std::find(talent.replaces.begin(), talent.replaces.end(), text) != talent.replaces.end();
}

namespace {

/// The grouping key of a modifier: its kind, and for `Hurry` its share, for `Empower` its
/// factor and whether the spell heals.
struct SpellGroupKey {
    ModifierKind kind = ModifierKind::Control;
    float amount = 0.0f;
    bool heals = false;
    // Carried along for the caller and not compared by `same_group`. Each key that `group_key`
    // returns has it set, and `modifier_spell_names` relies on that when it dereferences it.
    std::optional<SpellId> spell;
};

std::optional<SpellGroupKey> group_key(const Pack& pack, const Modifier& modifier) {
    if (const auto* hurry = std::get_if<checked_modifier::Hurry>(&modifier)) {
        return SpellGroupKey{ModifierKind::Hurry, hurry->share, false, hurry->spell};
    }
    if (const auto* empower = std::get_if<checked_modifier::Empower>(&modifier)) {
        // Stays false when the id has no entry; otherwise one `Heal` among the spell's effects is
        // enough.
        bool heals = false;
        if (const SpellEntry* spell = find_spell(pack, empower->spell)) {
            heals =
                std::any_of(spell->effects.begin(), spell->effects.end(), [](const Effect& effect) {
                    return std::holds_alternative<checked_effect::Heal>(effect.kind);
                });
        }
        return SpellGroupKey{ModifierKind::Empower, empower->damage, heals, empower->spell};
    }
    if (const auto* sure = std::get_if<checked_modifier::SureCrit>(&modifier)) {
        return SpellGroupKey{ModifierKind::SureCrit, 0.0f, false, sure->value};
    }
    return std::nullopt;
}

// Shares and factors compare exactly, so 0.3 and 0.31 make two groups. The kinds that carry no
// number of their own, such as `SureCrit`, group by kind alone.
bool same_group(const SpellGroupKey& a, const SpellGroupKey& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
        case ModifierKind::Hurry:
            return a.amount == b.amount;
        case ModifierKind::Empower:
            return a.amount == b.amount && a.heals == b.heals;
        default:
            return true;
    }
}

}  // namespace

// With `Hurry` of 0.5 on A, 0.3 on B and 0.5 on C, and the first as the key, the result is A and
// C. The key's own spell appears just when its modifier is in the span, and a spell named by two
// matching modifiers appears twice. A key of a kind without a group gives an empty list.
std::vector<std::string> modifier_spell_names(const Pack& pack, std::span<const Modifier> modifiers,
                                              const Modifier& key) {
    std::vector<std::string> names;
    const std::optional<SpellGroupKey> wanted = group_key(pack, key);
    if (!wanted) {
        return names;
    }
    for (const Modifier& modifier : modifiers) {
        const std::optional<SpellGroupKey> own = group_key(pack, modifier);
        if (!own || !same_group(*own, *wanted)) {
            continue;
        }
        if (const SpellEntry* spell = find_spell(pack, *own->spell)) {
            names.push_back(spell->name);
        }
    }
    return names;
}

}  // namespace vornhall::content
