#pragma once
// The checked records the pack keeps in its tables: classes with their specs, spells, auras,
// pets (with summons and totems), traps and areas. Names have become ids and seconds ticks;
// each entry is made by the check of its kind.
//
// Sections: Shared parts, Spells, Auras, Units, traps and areas, Classes and specs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/condition.hpp"
#include "content/pack/effect.hpp"
#include "content/pack/form_cost.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/talent_effect.hpp"
#include "content/pack/targeting.hpp"
#include "content/pack/trigger.hpp"
#include "content/pack/values.hpp"
#include "content/records/auras.hpp"
#include "content/records/controls.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

// --- Shared parts ---

/// A checked automatic attack.
struct CheckedAutoAttack {
    /// Above 0.
    float damage = 0.0f;
    /// At least one tick.
    Ticks interval = 1;
    /// Above 0.
    float range = 0.0f;
    /// Above 0 when present; none for a melee swing.
    std::optional<float> projectile_speed{};
    School school = School::Physical;
    bool starts_on_use = true;
    bool operator==(const CheckedAutoAttack&) const = default;
};

/// A checked resource pool: its kind, `max`, then its rates in the order of its fields (Mana:
/// regen, regen out of combat; Rage: decay, per damage dealt, per damage taken; the others
/// their one rate), the remaining places zero.
struct CheckedPool {
    ResourceKind kind = ResourceKind::Mana;
    float max = 0.0f;
    std::array<float, 3> rates{};
    bool operator==(const CheckedPool&) const = default;
};

/// A class's further pool and the form aura that shows it, when one does.
struct PoolEntry {
    CheckedPool pool;
    std::optional<AuraId> form;
    bool operator==(const PoolEntry&) const = default;
};

// --- Spells ---

/// The forms a spell may be cast in.
struct CheckedForms {
    enum class Kind : std::uint8_t {
        /// Any form or none.
        Any,
        /// Out of every form only.
        Unshifted,
        /// In one of `forms`, or out of every form when `caster` is set.
        In,
    };
    Kind kind = Kind::In;
    std::vector<AuraId> forms;
    bool caster = true;
    bool operator==(const CheckedForms&) const = default;
};

/// How a spell is cast: at once, after a cast time, or channelled.
struct SpellCast {
    enum class Kind : std::uint8_t { Instant, CastTime, Channel };
    Kind kind = Kind::Instant;
    /// The cast time or the channel's duration.
    Ticks ticks = 0;
    /// How many times a channel lands.
    std::uint8_t landings = 0;
    bool operator==(const SpellCast&) const = default;
};

/// A checked spell, kept in the pack's `spells` (index = its `SpellId`).
struct SpellEntry {
    /// The global name "{class}.{id}".
    std::string id;
    std::string name;
    std::vector<CheckedFormCost> form_costs;
    std::vector<Control> usable_while;
    std::vector<Control> spares;
    std::vector<Condition> conditions;
    /// Trimmed of white space at both ends.
    std::string description;
    std::vector<Effect> effects;
    CheckedForms forms;
    std::optional<float> projectile_speed;
    std::optional<float> also_nearest;
    SpellCast cast;
    std::optional<AuraId> spends;
    std::optional<CooldownGroupId> cooldown_group;
    std::optional<Condition> sure_crit_when;
    float cost = 0.0f;
    Ticks cooldown = 0;
    float min_range = 0.0f;
    /// Positive infinity for an unlimited range.
    float range = 0.0f;
    float crit = 0.0f;
    std::optional<std::uint8_t> spares_hits;
    bool triggers_gcd = false;
    bool castable_while_moving = false;
    bool pierces = false;
    bool makes_death = false;
    bool unavoidable = false;
    bool ends_on_recast = false;
    bool uninterruptible = false;
    bool steady = false;
    bool untargetable = false;
    bool broken_by_damage = false;
    bool quiet = false;
    bool spares_clearcasting = false;
    bool faces_target = false;
    bool cooldown_after_aura = false;
    bool by_pet = false;
    bool owner_sight = false;
    bool strike = false;
    /// False for a spell aimed at the caster.
    bool line_of_sight = false;
    /// The channel's `leads`; false without a channel.
    bool leads = false;
    /// Set when the spell swings the weapon: its `weapon` flag, or a Physical school.
    bool weapon = false;
    Targeting target = Targeting::Enemy;
    std::optional<ResourceKind> pays;
    School school = School::Physical;
    std::uint8_t charges = 1;
    /// Only a hero build's change sets it.
    std::optional<Ticks> recast_grace;
    /// Only a hero build's change sets it: an enemy-aimed spell may be aimed at a friend too.
    bool on_friend = false;
    /// Blood, Frost and Unholy runes spent.
    std::array<std::uint8_t, 3> runes{};
    /// Resolved once every spell of the class is in the pack.
    std::vector<Trigger> triggers;
};

// --- Auras ---

/// A checked shapeshift form: its swing checked, the rest as read.
struct CheckedForm {
    std::optional<CheckedAutoAttack> swing;
    std::optional<ResourceKind> shows;
    bool as_caster = false;
    bool own_body = false;
    bool operator==(const CheckedForm&) const = default;
};

/// A checked aura, kept in the pack's `auras` (index = its `AuraId`).
struct AuraEntry {
    /// The global name "{class}.{id}" ("zizor" for the rules' auras).
    std::string id;
    std::string name;
    std::string description;
    std::vector<Modifier> modifiers;
    std::optional<std::string> model;
    std::optional<std::uint32_t> break_on_damage;
    std::optional<CheckedForm> form;
    std::optional<AuraId> needs_form;
    /// At least one tick.
    Ticks duration = 1;
    bool harmful = false;
    bool clears_dots = false;
    bool dispellable = false;
    bool single = false;
    bool runs_in_preparation = false;
    bool curse = false;
    bool hidden = false;
    bool lockout = false;
    bool needs_stealth = false;
    bool consumable = false;
    bool starts_full = false;
    /// Never set for a harmful aura.
    bool cancellable = true;
    School school = School::Physical;
    std::optional<DrCategory> dr;
    std::uint8_t max_stacks = 1;
};

// --- Units, traps and areas ---

/// When a pet uses one of its abilities.
struct PetAbility {
    enum class Use : std::uint8_t { OnTarget, OnHurtAlly, OnTargetCasting };
    SpellId spell = 0;
    Use use = Use::OnTarget;
    /// The health fraction of `OnHurtAlly`.
    float below = 0.0f;
    bool operator==(const PetAbility&) const = default;
};

/// A checked pet, summon or totem, kept in the pack's `pets` (index = its `PetId`).
struct PetEntry {
    /// The global name "{class}.{id}".
    std::string id;
    std::string name;
    std::string model;
    std::vector<PetAbility> abilities;
    std::vector<AuraId> passives;
    std::optional<CheckedAutoAttack> auto_attack;
    std::uint32_t health = 1;
    float radius = 0.0f;
    float move_speed = 1.0f;
    bool totem = false;
    bool tab_target = true;
    bool single = false;
    /// Resolved once every spell of the class is in the pack.
    std::vector<Trigger> triggers;
};

/// A checked trap, kept in the pack's `traps` (index = its `TrapId`).
struct TrapEntry {
    std::string id;
    std::string name;
    std::vector<Effect> effects;
    float radius = 0.0f;
    Ticks arm = 0;
    Ticks duration = 0;
    std::optional<AreaId> area;
    bool marker = false;
};

/// A checked ground area, kept in the pack's `areas` (index = its `AreaId`).
struct AreaEntry {
    std::string id;
    std::string name;
    std::optional<AuraId> aura;
    std::optional<AuraId> once;
    std::optional<AuraId> ally_aura;
    std::optional<AuraId> owner_aura;
    float radius = 0.0f;
    Ticks duration = 1;
    Ticks interval = 1;
    std::optional<PetId> totem;
    bool many = false;
    bool gateway = false;
};

// --- Classes and specs ---

/// A checked talent: its global name "{class}.{spec}.{id}" and the global names it replaces.
struct Talent {
    std::string id;
    std::string name;
    std::string description;
    std::vector<std::string> replaces;
    std::vector<TalentEffect> effects{};
};

/// A spec's pet: the class's pets, none, or one unit of its own.
struct SpecPet {
    enum class Kind : std::uint8_t { Class, NoPet, Own };
    Kind kind = Kind::Class;
    PetId pet = 0;
    bool operator==(const SpecPet&) const = default;
};

/// A checked specialisation, kept inside its `ClassEntry`.
struct Spec {
    /// The global name "{class}.{id}".
    std::string id;
    std::string name;
    std::string tagline;
    std::string description;
    std::vector<SpellId> spells;
    std::vector<SpellId> granted;
    std::vector<SpellId> innate;
    std::vector<std::pair<SpellId, SpellId>> swaps;
    std::optional<SpellId> opener;
    std::vector<std::vector<Talent>> talents;
    SpecPet pet;
    std::optional<float> mana;
    bool healer = false;
    std::optional<CheckedAutoAttack> auto_attack;
    std::optional<std::vector<SpellId>> starting_bar;
    /// The changes every build of the spec carries.
    std::vector<TalentEffect> always;
};

/// A checked class, kept in the pack's `classes` (index = its `ClassId`).
struct ClassEntry {
    /// The class's `id`, the key of `class_ids`.
    std::string id;
    std::string name;
    /// Trimmed of white space at both ends.
    std::string description;
    std::string model;
    std::vector<PoolEntry> pools;
    std::vector<SpellId> spells;
    std::vector<SpellId> innate;
    std::vector<Spec> specs;
    std::vector<PetId> pets;
    /// The spell of the opener slot, when the class has one.
    std::optional<SpellId> opener;
    /// At least one tick.
    std::optional<Ticks> global_cooldown;
    std::optional<CheckedAutoAttack> auto_attack;
    float crit = 0.0f;
    float dodge = 0.0f;
    /// Refresh (at least one tick) and grace.
    std::optional<std::pair<Ticks, Ticks>> runes;
    CheckedPool resource;
    std::uint32_t health = 1;
    float radius = 0.0f;
    float move_speed = 0.0f;
};

}  // namespace vornhall::content
