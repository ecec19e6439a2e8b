#pragma once
// Pets and summoned units: a unit that fights beside a hero, with its model, health, body,
// speed, automatic attack, the abilities it uses by itself, its auras and procs. A class
// file lists the pets its heroes keep in `pets` and the units its spells call up in
// `summons`; both use this record.
//
//     (id: "wolf", name: "Timber Wolf", model: "war3.w3mod/units/creeps/timberwolf/timberwolf.mdx",
//      health: 2100, auto_attack: (damage: 60.0, interval: 2.0, range: 2.0),
//      abilities: [(spell: (id: "bite", ...), use: OnTarget)])
//
// `auto_attack` is a bare record here, never `Some(...)`. Inside `OnHurtAlly(below: 0.4)` an
// undeclared field is skipped; everywhere else it is refused. The readers check form only.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/schools.hpp"
#include "content/records/spells.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

/// The variants of `PetUse`, in declared order: when a pet uses an ability.
namespace pet_use {

/// Against the pet's target.
struct OnTarget {
    bool operator==(const OnTarget&) const = default;
};
/// On an ally whose health is below `below` of its maximum (required).
struct OnHurtAlly {
    float below = 0.0f;
    bool operator==(const OnHurtAlly&) const = default;
};
/// Against the target while it is casting.
struct OnTargetCasting {
    bool operator==(const OnTargetCasting&) const = default;
};

}  // namespace pet_use

/// When a pet uses an ability.
using PetUse = std::variant<pet_use::OnTarget, pet_use::OnHurtAlly, pet_use::OnTargetCasting>;

namespace pet_use {

/// Reads a `PetUse`; an unknown name fails naming `PetUse` and its three variants.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PetUse& out);
/// Writes a `PetUse`.
void write_value(ron::Writer& writer, const PetUse& value);

}  // namespace pet_use

/// One ability of a pet: a whole spell and when the pet uses it.
struct PetAbilityDef {
    /// The ability as a full spell record (required).
    SpellDef spell;
    /// When the pet uses it (required).
    PetUse use{};

    bool operator==(const PetAbilityDef&) const = default;
};

/// A pet or a summoned unit, fields in declared order.
struct PetDef {
    /// Id within the class file (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Asset path of its model (required).
    std::string model;
    /// Maximum health (required).
    std::uint32_t health = 0;
    /// Metres of its body (default 0.5).
    float radius = 0.5f;
    /// Metres per second (default 5.5).
    float move_speed = 5.5f;
    /// Its automatic attack (required).
    AutoAttackDef auto_attack;
    /// Spells it uses by itself (default empty).
    std::vector<PetAbilityDef> abilities;
    /// Ids of the class's auras it always carries (default empty).
    std::vector<std::string> passives;
    /// Its procs (default empty).
    std::vector<TriggerDef> triggers;
    /// At most one exists at a time: calling another sends the first away (default false).
    bool single = false;

    bool operator==(const PetDef&) const = default;
};

/// Reads a `PetAbilityDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PetAbilityDef& out);
/// Writes a `PetAbilityDef` record.
void write_value(ron::Writer& writer, const PetAbilityDef& value);
/// Reads a `PetDef` record (its name `PetDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PetDef& out);
/// Writes a `PetDef` record.
void write_value(ron::Writer& writer, const PetDef& value);

/// Reads one `PetDef`.
[[nodiscard]] ron::Result<PetDef> read_pet_def(ron::Reader& reader);
/// Reads a bracketed list of pets (a class's `pets` or `summons`) in written order.
[[nodiscard]] ron::Result<std::vector<PetDef>> read_pet_list(ron::Reader& reader);
/// Reads one `PetUse`.
[[nodiscard]] ron::Result<PetUse> read_pet_use(ron::Reader& reader);

/// The use's name, as written (`"OnHurtAlly"`).
[[nodiscard]] std::string_view pet_use_name(const PetUse& value) noexcept;

}  // namespace vornhall::content
