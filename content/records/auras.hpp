#pragma once
// Auras: anything that stays on a unit for a while (a buff, a debuff, a control, a shield,
// a shapeshift form, a lockout marker). A class file lists its auras in `auras`, the
// match rules in `utility_auras`; other records name an aura by its `id`. What an aura
// does is its list of modifiers (modifiers.hpp).
//
//     (id: "forbearance", name: "Forbearance", duration: 30.0, harmful: true,
//      lockout: true, modifiers: [], description: "...")
//
// Reading checks form only: ids are resolved and numbers checked by the content pack.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"

#include "content/records/modifiers.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

/// A category of controls whose durations diminish together; the value is its place.
enum class DrCategory : std::uint8_t {
    Stun,
    Incapacitate,
    Disorient,
    Root,
    RandomRoot,
    Silence,
    Cyclone,
    KidneyShot,
    Charge,
    Horror,
    Seduction,
};

/// `DrCategory` names in declared order.
inline constexpr std::string_view dr_category_names[] = {
    "Stun",    "Incapacitate", "Disorient", "Root",   "RandomRoot", "Silence",
    "Cyclone", "KidneyShot",   "Charge",    "Horror", "Seduction"};

/// A shapeshift form, carried by an aura's `form`: `form: Some((as_caster: true))`; every
/// field may be left out, so `Some(())` is a whole form.
struct FormDef {
    /// The form's own automatic attack, used instead of the class's (default none).
    std::optional<AutoAttackDef> swing;
    /// The resource shown while in the form (default none).
    std::optional<ResourceKind> shows;
    /// The form counts as caster form for spells cast only out of forms (default false).
    bool as_caster = false;
    /// Kept with the form; no rule reads it yet (default false).
    bool own_body = false;

    bool operator==(const FormDef&) const = default;
};

/// An aura, fields in declared order (the order of the unknown-field error's list).
struct AuraDef {
    /// Id within its file (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// Seconds it lasts (required).
    float duration = 0.0f;
    /// A debuff or control rather than a buff (required).
    bool harmful = false;
    /// Diminishing-returns category of its control (default none).
    std::optional<DrCategory> dr;
    /// None: damage never breaks it; `Some(0)`: any damage does; `Some(n)`: n damage
    /// does (default none).
    std::optional<std::uint32_t> break_on_damage;
    /// As it lands, every damage-over-time effect on the bearer ends (default false).
    bool clears_dots = false;
    /// A dispel may take it off (default false).
    bool dispellable = false;
    /// Path of a model that shows the bearer, written `Some("...")` (default none).
    std::optional<std::string> model;
    /// Its school; none: the school of the spell that puts it on (default none).
    std::optional<School> school;
    /// What it does, in written order (required, may be empty).
    std::vector<ModifierDef> modifiers;
    /// Text shown with it (default empty).
    std::string description;
    /// Most doses held at once (default 1; 0 reads, the pack refuses it).
    std::uint8_t max_stacks = 1;
    /// Kept on one unit at a time: a new target frees the last (default false).
    bool single = false;
    /// Its time also runs during the preparation (default false).
    bool runs_in_preparation = false;
    /// A curse: putting it on takes the caster's other curse off (default false).
    bool curse = false;
    /// Never shown to players (default false).
    bool hidden = false;
    /// A lockout marker that stays until it runs out (default false).
    bool lockout = false;
    /// Present when the aura is a shapeshift form (default none).
    std::optional<FormDef> form;
    /// Id of a form aura the bearer must stay in (default none).
    std::optional<std::string> needs_form;
    /// Lasts only while the bearer is stealthed (default false).
    bool needs_stealth = false;
    /// May be used up by effects that consume a heal over time (default false).
    bool consumable = false;
    /// Put on with all `max_stacks` doses at once (default false).
    bool starts_full = false;
    /// Its bearer may take it off at will (default true).
    bool cancellable = true;

    bool operator==(const AuraDef&) const = default;
};

/// Reads a bare `DrCategory` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, DrCategory& out);
/// Writes a `DrCategory` name.
void write_value(ron::Writer& writer, DrCategory value);
/// Reads a `FormDef` record (its name `FormDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FormDef& out);
/// Writes a `FormDef` record.
void write_value(ron::Writer& writer, const FormDef& value);
/// Reads an `AuraDef` record (its name `AuraDef` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AuraDef& out);
/// Writes an `AuraDef` record, every field in declared order.
void write_value(ron::Writer& writer, const AuraDef& value);

/// Reads one `AuraDef`.
[[nodiscard]] ron::Result<AuraDef> read_aura_def(ron::Reader& reader);
/// Reads a bracketed list of auras (`[]` gives none) in written order; the first error
/// ends the read and no aura of the list is kept.
[[nodiscard]] ron::Result<std::vector<AuraDef>> read_aura_list(ron::Reader& reader);

}  // namespace vornhall::content
