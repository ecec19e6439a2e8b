#pragma once
// Schools, resource kinds and automatic attacks: small shared parts of the combat vocabulary
// shared by spells, auras, modifiers, effects, classes, pets, totems and forms.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::content {

/// The school of a spell, an aura or a blow; the value is its place in the list.
enum class School : std::uint8_t { Physical, Arcane, Fire, Frost, Nature, Shadow, Holy };

/// `School` names in declared order.
inline constexpr std::string_view school_names[] = {"Physical", "Arcane", "Fire", "Frost",
                                                    "Nature",   "Shadow", "Holy"};

/// The kind of resource a spell costs or an effect gives; the value is its place.
enum class ResourceKind : std::uint8_t { Mana, Rage, Energy, Focus, RunicPower };

/// `ResourceKind` names in declared order.
inline constexpr std::string_view resource_kind_names[] = {"Mana", "Rage", "Energy", "Focus",
                                                           "RunicPower"};

/// A unit's automatic weapon attack.
struct AutoAttackDef {
    /// Damage of each hit (required).
    float damage = 0.0f;
    /// Seconds from one hit to the next (required).
    float interval = 0.0f;
    /// Metres within which the attack target is hit (required).
    float range = 0.0f;
    /// Metres per second of each hit's missile; none: the hit lands at once (default none).
    std::optional<float> projectile_speed;
    /// The school of the damage (default `Physical`).
    School school = School::Physical;
    /// A spell cast at an enemy also starts the attack (default true).
    bool starts_on_use = true;

    bool operator==(const AutoAttackDef&) const = default;
};

/// Reads a bare `School` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, School& out);
/// Writes a `School` name.
void write_value(ron::Writer& writer, School value);
/// Reads a bare `ResourceKind` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ResourceKind& out);
/// Writes a `ResourceKind` name.
void write_value(ron::Writer& writer, ResourceKind value);
/// Reads an `AutoAttackDef` record (its name `AutoAttackDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AutoAttackDef& out);
/// Writes an `AutoAttackDef` record, every field in declared order.
void write_value(ron::Writer& writer, const AutoAttackDef& value);

/// Reads a `School` by its bare name.
[[nodiscard]] ron::Result<School> read_school(ron::Reader& reader);
/// Reads a `ResourceKind` by its bare name.
[[nodiscard]] ron::Result<ResourceKind> read_resource_kind(ron::Reader& reader);
/// Reads an `AutoAttackDef`.
[[nodiscard]] ron::Result<AutoAttackDef> read_auto_attack_def(ron::Reader& reader);

}  // namespace vornhall::content
