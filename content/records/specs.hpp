#pragma once
// Specialisations and talents: what a spec adds to its class (spells, granted spells,
// spells on keys of their own, an opener, its pet, maximum mana, automatic attack, the
// starting bar, changes every build carries) and the rows of talents from which a hero's
// build picks one per row.
//
//     (id: "holy", name: "Holy", spells: [...], mana: Some(7000.0), healer: true,
//      pet: NoPet, always: [Passive("holy_focus")],
//      talents: [[(id: "illumination", name: "Illumination", effects: [Crit(0.05)]), ...], ...])
//
// `talents` is a list of rows, each a bracketed list of talents; a flat list of talents is
// refused. The readers check form only: five rows of three, a starting bar of eight and the
// ids named are the content pack's checks.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/schools.hpp"
#include "content/records/spells.hpp"
#include "content/records/talent_effects.hpp"

namespace vornhall::content {

/// The variants of `SpecPetDef`, in declared order.
namespace spec_pet {

/// The class's first pet, if the class has any (the default).
struct Class {
    bool operator==(const Class&) const = default;
};
/// No pet.
struct NoPet {
    bool operator==(const NoPet&) const = default;
};
/// The class's pet `pet`: `Own("felguard")`.
struct Own {
    std::string pet{};
    bool operator==(const Own&) const = default;
};

}  // namespace spec_pet

/// Which pet a spec has.
using SpecPetDef = std::variant<spec_pet::Class, spec_pet::NoPet, spec_pet::Own>;

namespace spec_pet {

/// Reads a `SpecPetDef`; an unknown name fails naming `SpecPetDef` and its three variants.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, SpecPetDef& out);
/// Writes a `SpecPetDef`.
void write_value(ron::Writer& writer, const SpecPetDef& value);

}  // namespace spec_pet

/// One talent of a row.
struct TalentDef {
    /// Id within the spec (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Text shown to players (default empty).
    std::string description;
    /// What picking it changes (required, may be empty).
    std::vector<TalentEffectDef> effects;
    /// Ids of talents it took the place of: a hero saved with one gets this one
    /// (default empty).
    std::vector<std::string> replaces;

    bool operator==(const TalentDef&) const = default;
};

/// One row of talents; a build picks one.
using TalentRow = std::vector<TalentDef>;

/// One specialisation, fields in declared order.
struct SpecDef {
    /// Id within the class (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// One-line summary (default empty).
    std::string tagline;
    /// Paragraph about the spec for players (default empty).
    std::string description;
    /// Its own spells, beside the class's (required, may be empty).
    std::vector<SpellDef> spells;
    /// Spells a talent teaches or swaps in (default empty).
    std::vector<SpellDef> granted;
    /// Spells on keys of their own beside the bar (default empty).
    std::vector<SpellDef> innate;
    /// Id of the spell on the opener slot (default none).
    std::optional<std::string> opener;
    /// The talent rows (required, may be empty).
    std::vector<TalentRow> talents;
    /// Which pet it has (default `Class`).
    SpecPetDef pet{};
    /// Maximum mana in place of the class's (default none).
    std::optional<float> mana;
    /// A healing spec (default false).
    bool healer = false;
    /// Automatic attack in place of the class's; none keeps the class's (default none).
    std::optional<AutoAttackDef> auto_attack;
    /// Spell ids on the bar a build starts from, slot by slot (default none).
    std::optional<std::vector<std::string>> starting_bar;
    /// Talent effects every build of the spec carries (default empty).
    std::vector<TalentEffectDef> always;

    bool operator==(const SpecDef&) const = default;
};

/// Reads a `TalentDef` record (its name `TalentDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TalentDef& out);
/// Writes a `TalentDef` record.
void write_value(ron::Writer& writer, const TalentDef& value);
/// Reads a `SpecDef` record (its name `SpecDef` may stand before it). A missing required
/// field is named in the order `id`, `name`, `spells`, `talents`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, SpecDef& out);
/// Writes a `SpecDef` record.
void write_value(ron::Writer& writer, const SpecDef& value);

/// Reads one `SpecDef`.
[[nodiscard]] ron::Result<SpecDef> read_spec_def(ron::Reader& reader);
/// Reads one `TalentDef`.
[[nodiscard]] ron::Result<TalentDef> read_talent_def(ron::Reader& reader);

/// The place (0 to 14) of a `SpecDef` field name in declared order, or the message naming
/// it and listing the fifteen names.
[[nodiscard]] std::expected<std::size_t, std::string> match_spec_def_field(std::string_view name);
/// The place (0 to 4) of a `TalentDef` field name in declared order, or the message naming
/// it and listing the five names.
[[nodiscard]] std::expected<std::size_t, std::string> match_talent_def_field(std::string_view name);

}  // namespace vornhall::content
