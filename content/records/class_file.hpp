#pragma once
// Class files: one RON text defines a playable class whole: who it is, the body and health
// of its characters, its resources, spells, auras and specialisations, and the pets, traps,
// areas, summoned units, totems and rune rules its spells call on.
//
//     // Death Knight
//     (id: "death_knight", name: "Death Knight", model: "war3.w3mod/...", health: 4600,
//      resource: RunicPower(max: 100.0, decay_per_second: 5.0),
//      runes: Some((refresh: 10.0, grace: 0.0)),
//      spells: [...], specs: [...])
//
// `read_class_file` reads one whole text; the first error anywhere ends the read and
// nothing of the text is kept. Reading checks form only: the content pack checks the
// values (positive health, enough spells, ids that resolve) after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/auras.hpp"
#include "content/records/pets.hpp"
#include "content/records/resources.hpp"
#include "content/records/schools.hpp"
#include "content/records/specs.hpp"
#include "content/records/spells.hpp"
#include "content/records/traps.hpp"

namespace vornhall::content {

/// A class's base chances.
struct StatsDef {
    /// Chance that a hit strikes critically, as a fraction (default 0).
    float crit = 0.0f;
    /// Chance to dodge an attack, as a fraction (default 0).
    float dodge = 0.0f;

    bool operator==(const StatsDef&) const = default;
};

/// A resource pool beside the class's first.
struct PoolDef {
    /// The pool's kind and numbers (required).
    ResourceDef resource{};
    /// Id of the form aura in which it is earned; none: it fills in every form
    /// (default none).
    std::optional<std::string> form;

    bool operator==(const PoolDef&) const = default;
};

/// One class file, fields in declared order.
struct ClassFile {
    /// Class id, such as "death_knight" (required).
    std::string id;
    /// Display name (required).
    std::string name;
    /// Paragraph for players (default empty).
    std::string description;
    /// Asset path of a character's model (required).
    std::string model;
    /// Maximum health (required).
    std::uint32_t health = 0;
    /// The first resource pool (required).
    ResourceDef resource{};
    /// Further pools (default empty).
    std::vector<PoolDef> pools;
    /// Metres of a character's body (default 0.5).
    float radius = 0.5f;
    /// Metres per second (default 5.5).
    float move_speed = 5.5f;
    /// Automatic weapon attack; none: the class has none (default none).
    std::optional<AutoAttackDef> auto_attack;
    /// Base chances (default both 0).
    StatsDef stats;
    /// The class's own global cooldown, which haste never shortens; none: the match
    /// rules' (default none).
    std::optional<float> global_cooldown;
    /// Its spells; the first eight are a new character's bar (required, may be empty).
    std::vector<SpellDef> spells;
    /// Spells on keys of their own, never on the bar (default empty).
    std::vector<SpellDef> innate;
    /// Id of one of `spells` on the opener slot (default none).
    std::optional<std::string> opener;
    /// Its auras (default empty).
    std::vector<AuraDef> auras;
    /// Its specialisations (default empty).
    std::vector<SpecDef> specs;
    /// Pets its characters keep; the first is every character's (default empty).
    std::vector<PetDef> pets;
    /// Traps its Trap effects lay (default empty).
    std::vector<TrapDef> traps;
    /// Ground areas its Area effects and traps put down (default empty).
    std::vector<AreaDef> areas;
    /// Units its Summon effects call up for a while (default empty).
    std::vector<PetDef> summons;
    /// Totems its Summon effects put down (default empty).
    std::vector<TotemDef> totems;
    /// Rune rules of a class that pays with runes (default none).
    std::optional<RuneRulesDef> runes;

    bool operator==(const ClassFile&) const = default;
};

/// Reads a `StatsDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, StatsDef& out);
/// Writes a `StatsDef` record.
void write_value(ron::Writer& writer, const StatsDef& value);
/// Reads a `PoolDef` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PoolDef& out);
/// Writes a `PoolDef` record.
void write_value(ron::Writer& writer, const PoolDef& value);
/// Reads a `ClassFile` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ClassFile& out);
/// Writes a `ClassFile` record.
void write_value(ron::Writer& writer, const ClassFile& value);

/// Reads the whole text of one class file: one `ClassFile` record and nothing after it but
/// blanks and comments. The error carries the line and column where reading stopped.
[[nodiscard]] ron::Result<ClassFile> read_class_file(std::string_view text);

}  // namespace vornhall::content
