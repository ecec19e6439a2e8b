#pragma once
// Traps, ground areas and totems: things a class's spells leave in the world, listed in
// the class file beside its spells and named by id from its effects (`Trap("tar_trap")`,
// `Area("consecration")`, `Summon(pet: "healing_stream_totem", ...)`).
//
//     (id: "tar", name: "Tar", radius: 4.0, duration: 15.0, interval: 0.5, aura: Some("tar"))
//
// A trap or an area has no default radius; a totem's body is 0.5 m unless given. The
// readers check form only: ranges and the ids named are the content pack's checks.

#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/effects.hpp"
#include "content/records/schools.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

/// A trap: lies on the ground until a unit springs it.
struct TrapDef {
    /// Id a Trap effect names (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Metres within which it is sprung (required).
    float radius = 0.0f;
    /// Seconds from being laid until it is armed (required).
    float arm = 0.0f;
    /// Seconds it lies on the ground (required).
    float duration = 0.0f;
    /// Effects on the unit that springs it and, by their recipients, units near it
    /// (default empty).
    std::vector<EffectDef> effects;
    /// Id of an area of the class it leaves where it is sprung (default none).
    std::optional<std::string> area;
    /// A marker does nothing when sprung (default false).
    bool marker = false;

    bool operator==(const TrapDef&) const = default;
};

/// A ground area: pulses auras on the units inside it for a while.
struct AreaDef {
    /// Id an Area effect or a trap's `area` names (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Metres (required).
    float radius = 0.0f;
    /// Seconds it lasts (required).
    float duration = 0.0f;
    /// Seconds between pulses (required).
    float interval = 0.0f;
    /// Aura put on each enemy inside at each pulse; on a gateway, on each unit that travels
    /// through it (default none).
    std::optional<std::string> aura{};
    /// Aura put on each enemy the first time the area reaches it (default none).
    std::optional<std::string> once{};
    /// Id of the totem the area belongs to and is gone with (default none).
    std::optional<std::string> totem{};
    /// Several of this kind from one owner may lie at once (default false).
    bool many = false;
    /// Aura put on each unit of the owner's side inside (default none).
    std::optional<std::string> ally_aura{};
    /// Aura put on the owner alone while inside (default none).
    std::optional<std::string> owner_aura{};
    /// A pair of gates between which the owner's side travels (default false).
    bool gateway = false;

    bool operator==(const AreaDef&) const = default;
};

/// A totem: a unit of its own that stands where it is put down.
struct TotemDef {
    /// Id a Summon effect names (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Asset path of its model (required).
    std::string model;
    /// Metres of its body (default 0.5).
    float radius = 0.5f;
    /// Its automatic attack; none for a totem that does not attack (default none).
    std::optional<AutoAttackDef> auto_attack;
    /// Ids of the class's auras it bears while it stands (default empty).
    std::vector<std::string> passives;
    /// Its procs (default empty).
    std::vector<TriggerDef> triggers;
    /// Tab targeting picks it as it picks a unit (default false).
    bool tab_target = false;

    bool operator==(const TotemDef&) const = default;
};

/// Reads a `TrapDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TrapDef& out);
/// Writes a `TrapDef` record.
void write_value(ron::Writer& writer, const TrapDef& value);
/// Reads an `AreaDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AreaDef& out);
/// Writes an `AreaDef` record.
void write_value(ron::Writer& writer, const AreaDef& value);
/// Reads a `TotemDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TotemDef& out);
/// Writes a `TotemDef` record.
void write_value(ron::Writer& writer, const TotemDef& value);

/// Reads one `TrapDef`.
[[nodiscard]] ron::Result<TrapDef> read_trap_def(ron::Reader& reader);
/// Reads one `AreaDef`.
[[nodiscard]] ron::Result<AreaDef> read_area_def(ron::Reader& reader);
/// Reads one `TotemDef`.
[[nodiscard]] ron::Result<TotemDef> read_totem_def(ron::Reader& reader);

}  // namespace vornhall::content
