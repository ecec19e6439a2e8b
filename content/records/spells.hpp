#pragma once
// Spells: one record per spell, written in full wherever the content needs one (a class's
// `spells` and `innate`, a specialisation's `spells`, `granted` and `innate`, a pet
// ability's `spell`, the match rules' `utilities`). Other records name a spell by its id.
//
//     (id: "ice_lance", name: "Ice Lance", school: Frost, cost: 150.0,
//      faces_target: true, target: Enemy, range: 30.0, projectile_speed: Some(35.0),
//      spares: [Root], spares_hits: Some(1),
//      effects: [(to: Target, effect: Damage(180.0)),
//                (to: Target, effect: Damage(300.0), when: Some(TargetFrozen))])
//
// Times are seconds, distances metres edge to edge, speeds metres per second, chances
// fractions. The reader checks form only: the content pack checks combinations such as a
// cast time together with a channel.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/conditions.hpp"
#include "content/records/controls.hpp"
#include "content/records/effects.hpp"
#include "content/records/schools.hpp"
#include "content/records/spell_costs.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

/// What a spell is aimed at; the value is its place in the list.
enum class Targeting : std::uint8_t {
    /// An enemy unit.
    Enemy,
    /// A friendly unit; the caster when none or an enemy is selected.
    Ally,
    /// The caster itself.
    Caster,
    /// Any unit, friend or foe; the caster when none is selected.
    Any,
    /// A point on the ground within `range`.
    Ground,
};

/// `Targeting` names in declared order.
inline constexpr std::string_view targeting_names[] = {"Enemy", "Ally", "Caster", "Any", "Ground"};

/// Reads a bare `Targeting` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Targeting& out);
/// Writes a `Targeting` name.
void write_value(ron::Writer& writer, Targeting value);

/// The variants of `FormsDef`, in declared order.
namespace forms {

/// Cast in caster form (or a form that counts as one); from another form the spell takes
/// the caster out of it.
struct Caster {
    bool operator==(const Caster&) const = default;
};
/// Cast in any form without leaving it.
struct Any {
    bool operator==(const Any&) const = default;
};
/// Cast only in the listed form auras; "caster" stands for caster form:
/// `In(["caster", "moonkin_form"])`.
struct In {
    std::vector<std::string> forms{};
    bool operator==(const In&) const = default;
};
/// Takes the caster out of any form first, even one that counts as caster form.
struct Unshifted {
    bool operator==(const Unshifted&) const = default;
};

}  // namespace forms

/// The shapeshift forms a spell may be cast in.
using FormsDef = std::variant<forms::Caster, forms::Any, forms::In, forms::Unshifted>;

namespace forms {

// NOTE: declared beside the variants so that argument-dependent lookup finds them.

/// Reads a `FormsDef`; an unknown name fails naming `FormsDef` and its four variants.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, FormsDef& out);
/// Writes a `FormsDef`.
void write_value(ron::Writer& writer, const FormsDef& value);

}  // namespace forms

/// One spell, fields in declared order (the order of the unknown-field error's list).
/// Compared field by field (floats as numbers: 0 equals -0, NaN never equal).
struct SpellDef {
    /// Id by which other records name it, such as "ice_lance" (required).
    std::string id;
    /// Name shown to players (required).
    std::string name;
    /// The spell's school (required).
    School school = School::Physical;
    /// What one use costs, in points of the paying resource (default 0).
    float cost = 0.0f;
    /// The resource that pays `cost`; none: the class's own (default none).
    std::optional<ResourceKind> pays;
    /// Costs in place of `cost` and `pays` while in a given form (default empty).
    std::vector<FormCostDef> form_costs;
    /// The forms it may be cast in (default `Caster`).
    FormsDef forms{};
    /// Seconds of casting before it takes effect; 0 is instant (default 0).
    float cast_time = 0.0f;
    /// Makes it a channel (default none).
    std::optional<ChannelDef> channel;
    /// Any damage taken stops its channel (default false).
    bool broken_by_damage = false;
    /// Seconds before it can be used again; 0 is none (default 0).
    float cooldown = 0.0f;
    /// Uses held at once (default 1).
    std::uint8_t charges = 1;
    /// Starts and waits for the global cooldown (default true).
    bool triggers_gcd = true;
    /// What it is aimed at (required).
    Targeting target = Targeting::Enemy;
    /// Least distance to the target; 0 is none (default 0).
    float min_range = 0.0f;
    /// Greatest distance to the target or aimed point (default 0).
    float range = 0.0f;
    /// Reaches a unit it is aimed at from any distance (default false).
    bool unlimited_range = false;
    /// The target must be in the caster's line of sight (default true).
    bool line_of_sight = true;
    /// The caster may move while casting or channelling it (default false).
    bool castable_while_moving = false;
    /// Losses of control under which it can still be used (default empty).
    std::vector<Control> usable_while;
    /// Losses of control on the target that its hits do not break (default empty).
    std::vector<Control> spares;
    /// With `spares`: only the first n hits spare the control; none: every hit does
    /// (default none).
    std::optional<std::uint8_t> spares_hits;
    /// Conditions that must all hold for it to be used (default empty).
    std::vector<ConditionDef> conditions;
    /// Metres per second of its projectile; none: no projectile (default none).
    std::optional<float> projectile_speed;
    /// Added to the caster's critical strike chance; -1 never crits (default 0).
    float crit = 0.0f;
    /// While this holds it is sure to crit (default none).
    std::optional<ConditionDef> sure_crit_when;
    /// Its damage passes through absorb shields (default false).
    bool pierces = false;
    /// Runes it spends, written directly, never in `Some` (default all zero).
    RuneCostDef runes;
    /// Carried with the spell; no rule reads it yet (default false).
    bool makes_death = false;
    /// Id of an aura on the caster whose every dose it spends (default none).
    std::optional<std::string> spends;
    /// A second copy goes off at the enemy nearest the target within this many metres of
    /// it (default none).
    std::optional<float> also_nearest;
    /// It cannot be dodged (default false).
    bool unavoidable = false;
    /// Its hits are a weapon's although its school is magic (default false).
    bool weapon = false;
    /// Using it again while it lasts ends it early (default false).
    bool ends_on_recast = false;
    /// Its cast or channel can be neither interrupted nor pushed back (default false).
    bool uninterruptible = false;
    /// Damage does not push its cast or channel back (default false).
    bool steady = false;
    /// Enemies cannot target the caster while it uses it (default false).
    bool untargetable = false;
    /// Using it does not break the caster's stealth (default false).
    bool quiet = false;
    /// Neither uses up nor is made free by Clearcasting (default false).
    bool spares_clearcasting = false;
    /// The target must be in front of the caster (default false).
    bool faces_target = false;
    /// Its cooldown starts when the aura it put on the caster ends (default false).
    bool cooldown_after_aura = false;
    /// The caster's pet carries it out (default false).
    bool by_pet = false;
    /// With `by_pet`: the owner's line of sight counts, not the pet's (default false).
    bool owner_sight = false;
    /// Counts as a strike for the caster's weapon imbue (default false).
    bool strike = false;
    /// A cooldown group shared by every spell naming it (default none).
    std::optional<std::string> shares_cooldown;
    /// Extra text for players (default empty).
    std::string description;
    /// What it does, in written order (required, may be empty).
    std::vector<EffectDef> effects;
    /// Triggers that come with it for its caster (default empty).
    std::vector<TriggerDef> triggers;

    bool operator==(const SpellDef&) const = default;
};

/// Reads a `SpellDef` record (its name `SpellDef` may stand before it). A missing required
/// field is named in the order `id`, `name`, `school`, `target`, `effects`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, SpellDef& out);
/// Writes a `SpellDef` record, every field in declared order.
void write_value(ron::Writer& writer, const SpellDef& value);

/// Reads one `SpellDef` at the reader's position.
[[nodiscard]] ron::Result<SpellDef> read_spell_def(ron::Reader& reader);
/// Reads a bracketed list of spells (`[]` gives none) in written order; the first error
/// ends the read and no spell of the list is kept.
[[nodiscard]] ron::Result<std::vector<SpellDef>> read_spell_list(ron::Reader& reader);

/// The name of a `FormsDef` variant, as written (`"In"`).
[[nodiscard]] std::string_view forms_name(const FormsDef& value) noexcept;

}  // namespace vornhall::content
