#pragma once
// What the rest of the program asks the pack: plain lookups by name (an id or nothing),
// lookups by id (the entry or nothing: an id from the server or a recording is never trusted
// to be in range), and the resolving lookups the content checks use while the pack is built
// (an id or the message "unknown aura warrior.hustle").
//
// Names compare byte for byte. A name handed to `resolve_aura_name` that holds a '.' is
// already global; every other resolving lookup joins the class and the name.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/pack/values.hpp"

namespace vornhall::content {

// --- By name ---

/// The class whose `id` is `name`.
[[nodiscard]] std::optional<ClassId> find_class_by_name(const Pack& pack, std::string_view name);
/// The spell of a global name.
[[nodiscard]] std::optional<SpellId> find_spell_id(const Pack& pack, std::string_view name);
/// The aura of a global name.
[[nodiscard]] std::optional<AuraId> find_aura_by_name(const Pack& pack, std::string_view name);
/// The pet, summon or totem of a global name.
[[nodiscard]] std::optional<PetId> find_pet_by_name(const Pack& pack, std::string_view name);
/// The area of a global name.
[[nodiscard]] std::optional<AreaId> find_area_by_name(const Pack& pack, std::string_view name);
/// The trap of a global name.
[[nodiscard]] std::optional<TrapId> find_trap_by_name(const Pack& pack, std::string_view name);
/// The position of a utility among the rules' utilities; nothing for a spell that is no
/// utility, or at a position past 255.
[[nodiscard]] std::optional<std::uint8_t> find_utility_index(const Pack& pack,
                                                             std::string_view name);
/// The name of the fish whose well-fed aura `aura` is.
[[nodiscard]] std::optional<std::string_view> well_fed_fish_name(const Pack& pack, AuraId aura);
/// The rarity of the fish whose well-fed aura `aura` is; 255 for an aura no fish made.
[[nodiscard]] std::uint8_t well_fed_fish_rarity(const Pack& pack, AuraId aura);

/// The kit of a full name: its part before the first '.', or the whole name without one
/// ("hunter" for "hunter.wolf", "zizor" for "zizor.well_fed_rare").
[[nodiscard]] std::string_view kit_of(std::string_view name) noexcept;
/// Whether the kit of `name` is one of the pack's `left_out_kits`.
[[nodiscard]] bool is_left_out(const Pack& pack, std::string_view name) noexcept;

// --- By id ---
// Each answers nothing for an id past the end of its table.

[[nodiscard]] const ClassEntry* find_class(const Pack& pack, ClassId id) noexcept;
[[nodiscard]] const SpellEntry* find_spell(const Pack& pack, SpellId id) noexcept;
[[nodiscard]] const AuraEntry* find_aura(const Pack& pack, AuraId id) noexcept;
[[nodiscard]] const PetEntry* find_pet(const Pack& pack, PetId id) noexcept;
[[nodiscard]] const TrapEntry* find_trap(const Pack& pack, TrapId id) noexcept;
[[nodiscard]] const AreaEntry* find_area(const Pack& pack, AreaId id) noexcept;

// --- Resolving names while building ---

/// The spells a class's check may name: its class's `id` and the ids of its class's and
/// spec's spells.
struct CheckContext {
    std::string_view class_id;
    std::span<const SpellId> spells;
};

/// The aura `name` names: the name itself when it holds a '.', else "{class}.{name}";
/// "unknown aura {}" with the name looked up.
[[nodiscard]] Checked<AuraId> resolve_aura_name(const Pack& pack, std::string_view class_id,
                                                std::string_view name);
/// The aura "{class}.{name}", even when `name` holds a '.'; "unknown aura {}".
[[nodiscard]] Checked<AuraId> resolve_local_aura_name(const Pack& pack, std::string_view class_id,
                                                      std::string_view name);
/// The spell "{class}.{name}"; "unknown spell {}".
[[nodiscard]] Checked<SpellId> resolve_spell_name(const Pack& pack, std::string_view class_id,
                                                  std::string_view name);
/// The trap "{class}.{name}"; "unknown trap {}".
[[nodiscard]] Checked<TrapId> resolve_trap_name(const Pack& pack, std::string_view class_id,
                                                std::string_view name);
/// The area "{class}.{name}"; "unknown area {}".
[[nodiscard]] Checked<AreaId> resolve_area_name(const Pack& pack, std::string_view class_id,
                                                std::string_view name);
/// The spell "{class}.{name}" when it is one of the context's spells, else
/// "{} isn't a spell of the class or spec".
[[nodiscard]] Checked<SpellId> resolve_context_spell(const Pack& pack, const CheckContext& context,
                                                     std::string_view name);

// --- Other records ---

/// Whether `text` is the talent's global name or one of the names it replaces.
[[nodiscard]] bool spell_matches_name(const Talent& talent, std::string_view text);

/// The names of the spells that an aura's `Hurry`, `Empower` and `SureCrit` modifiers name,
/// for the modifiers that group with `key` (same kind; `Hurry` also the same share; `Empower`
/// also the same factor and whether its spell heals), in the modifiers' order.
[[nodiscard]] std::vector<std::string> modifier_spell_names(const Pack& pack,
                                                            std::span<const Modifier> modifiers,
                                                            const Modifier& key);

}  // namespace vornhall::content
