#pragma once
// The content pack: the game's whole checked content, every record in a table indexed by its
// id, the maps from global names ("warrior.charge") to ids, the match rules and the arena
// maps. Built once at start, then shared read-only. Records refer to each other by id only.
//
// Ids are handed out as table positions, after a count check: 8-bit ids (classes, pets) stop
// at 256 entries, 16-bit ids at 65536, failing "invalid content pack: {} {} is too large".

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "content/error.hpp"
#include "content/fishing/well_fed.hpp"
#include "content/ids.hpp"
#include "content/pack/entries.hpp"
#include "content/pack/values.hpp"
#include "content/text_hash.hpp"
#include "content/zizor/geometry.hpp"

namespace vornhall::content {

/// A map from a global name to an id.
template <typename Id>
using NameMap = std::unordered_map<std::string, Id, TextHash, std::equal_to<>>;

/// The match rules as the pack keeps them (times in ticks).
struct Rules {
    Ticks preparation = 0;
    Ticks all_ready = 0;
    Ticks global_cooldown = 1;
    Ticks global_cooldown_floor = 1;
    Ticks recast_grace = 0;
    Ticks dr_reset = 0;
    Ticks combat_timeout = 0;
    Ticks dampening_start = 0;
    float dampening_initial = 0.0f;
    float dampening_step = 0.0f;
    Ticks dampening_every = 1;
    Ticks time_limit = 0;
    float crit_multiplier = 1.0f;
    float dodge_refund = 0.0f;
    Ticks cast_pushback = 0;
    float channel_pushback = 0.0f;
    std::uint8_t pushback_hits = 0;
};

/// The checked, id-indexed content of the game.
struct Pack {
    /// One per class file, in file order; index = `ClassId`.
    std::vector<ClassEntry> classes;
    /// Index = `SpellId`.
    std::vector<SpellEntry> spells;
    /// Index = `AuraId`.
    std::vector<AuraEntry> auras;
    /// Pets, summons and totems; index = `PetId`.
    std::vector<PetEntry> pets;
    /// Index = `TrapId`.
    std::vector<TrapEntry> traps;
    /// Index = `AreaId`.
    std::vector<AreaEntry> areas;
    /// The rules' utilities, in the rules' order.
    std::vector<SpellId> utilities;
    /// The eight arenas, by arena map index.
    std::vector<ZizorGeometry> maps;
    NameMap<ClassId> class_ids;
    NameMap<SpellId> spell_ids;
    NameMap<AuraId> aura_ids;
    NameMap<PetId> pet_ids;
    NameMap<TrapId> trap_ids;
    NameMap<AreaId> area_ids;
    /// "{class}.{group}" of each shared-cooldown group; a new group gets the map's size.
    NameMap<CooldownGroupId> cooldown_groups;
    /// The ids given to totems.
    std::unordered_set<PetId> totems;
    /// For each Well Fed aura (the rarities' templates and the fish's own), its rarity and,
    /// for a fish's aura, the fish's name (filled by the Well Fed step).
    fishing::WellFedMap well_fed;
    /// The fingerprint of every built-in text.
    std::uint64_t content_hash = 0;
    Rules rules;
    /// Kits (a class's `id`, or "zizor") whose content this pack leaves out, so that texts
    /// keyed by full names pass over their entries; empty in every pack `build_pack` makes.
    std::vector<std::string> left_out_kits;
};

// --- Ids ---

/// The 8-bit id for a table that holds `count` entries, or "{name} {count} is too large"
/// (subject "content pack") once `count` reaches 256.
[[nodiscard]] std::expected<std::uint8_t, ContentError> next_id8(std::string_view count_name,
                                                                 std::size_t count);

/// The 16-bit id for a table that holds `count` entries, or "{name} {count} is too large"
/// (subject "content pack") once `count` reaches 65536.
[[nodiscard]] std::expected<std::uint16_t, ContentError> next_id16(std::string_view count_name,
                                                                   std::size_t count);

/// Registers an aura's global name ahead of its entry; its id is the map's size. Fails on the
/// count ("aura count") or a name already there ("duplicate id", subject the name).
[[nodiscard]] std::expected<AuraId, ContentError> register_aura_name(Pack& pack, std::string name);

/// Registers a pet's, summon's or totem's global name ahead of its entry ("pet count").
[[nodiscard]] std::expected<PetId, ContentError> register_pet_name(Pack& pack, std::string name);

/// Appends a class's entry under its `id` ("class count"; "duplicate id" for a second class
/// of the same id).
[[nodiscard]] std::expected<ClassId, ContentError> push_class(Pack& pack, ClassEntry entry);

/// Appends a pet, summon or totem's entry; its id is its position.
PetId push_unit(Pack& pack, PetEntry entry);

/// "{class}.{name}": a record's global name.
[[nodiscard]] std::string global_name(std::string_view class_id, std::string_view name);

/// `text` without the Unicode white space at both ends.
[[nodiscard]] std::string trim_text(std::string_view text);

}  // namespace vornhall::content
