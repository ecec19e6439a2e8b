#pragma once
// Checked talent changes: what the pack keeps of each `TalentEffectDef` of a talent or of a
// spec's `always` list once its names became ids, its seconds ticks and its nested records
// (effect, condition, modifier, trigger, form cost) their checked forms. Hero builds apply
// them to a hero's own copies of spells and auras.

#include <cstdint>
#include <optional>

#include "content/ids.hpp"
#include "content/pack/condition.hpp"
#include "content/pack/effect.hpp"
#include "content/pack/form_cost.hpp"
#include "content/pack/modifier.hpp"
#include "content/pack/trigger.hpp"
#include "content/pack/values.hpp"
#include "content/records/controls.hpp"
#include "content/records/talent_effects.hpp"

namespace vornhall::content {

/// The checked spell changes, in the order of `SpellChangeDef`.
enum class SpellChangeKind : std::uint8_t {
    OnAlly,
    Damage,
    Healing,
    Cost,
    Cooldown,
    CastTime,
    Range,
    Distance,
    CastWhileMoving,
    AnyForm,
    Crit,
    AddEffect,
    Charges,
    Resource,
    UsableWhile,
    NoCondition,
    Channel,
    OffGlobalCooldown,
    RecastGrace,
    AddCondition,
    InForm,
    Spends,
    AlsoNearest,
    OnFriend,
};

/// A checked change to one spell: its kind and the payload the kind uses.
struct SpellChange {
    SpellChangeKind kind = SpellChangeKind::CastWhileMoving;
    /// The range, factor, added range or chance change.
    float value = 0.0f;
    /// The signed ticks of `Cooldown` and `CastTime`.
    std::int32_t delta = 0;
    /// The ticks of `Channel` and `RecastGrace`.
    Ticks ticks = 0;
    /// The charges of `Charges`, the landings of `Channel`.
    std::uint8_t count = 0;
    Control control = Control::Stun;
    /// The aura of `Spends`.
    AuraId aura = 0;
    std::optional<Effect> effect;
    std::optional<Condition> condition;
    std::optional<CheckedFormCost> form_cost;
};

/// The checked aura changes, in the order of `AuraChangeDef`.
enum class AuraChangeKind : std::uint8_t {
    Duration,
    Scale,
    Unbreakable,
    MoreDoses,
    FewerDoses,
    Dispellable,
    AddModifier,
    Without,
};

/// A checked change to one aura.
struct AuraChange {
    AuraChangeKind kind = AuraChangeKind::Unbreakable;
    /// The signed ticks of `Duration`.
    std::int32_t delta = 0;
    /// The factor of `Scale`.
    float factor = 0.0f;
    /// The doses of `MoreDoses` and `FewerDoses`.
    std::uint8_t count = 0;
    /// The modifier of `AddModifier` and `Without`.
    std::optional<Modifier> modifier;
};

/// The checked talent changes, in the order of `TalentEffectDef`.
enum class TalentEffectKind : std::uint8_t {
    Crit,
    Dodge,
    Spell,
    Aura,
    Passive,
    Grant,
    Replace,
    InStealth,
    Trigger,
    Pet,
    NoPet,
    PetPassive,
    MinionPassive,
    Swing,
    DeathRunes,
};

/// A checked talent change: its kind and the payload the kind uses.
struct TalentEffect {
    TalentEffectKind kind = TalentEffectKind::NoPet;
    /// The chance change of `Crit` and `Dodge`, the damage factor of `Swing`.
    float value = 0.0f;
    /// The interval factor of `Swing`.
    float second = 0.0f;
    /// The spell of `Spell`, `Grant`, and the first spell of `Replace` and `InStealth`.
    SpellId spell = 0;
    /// The new spell of `Replace`, the stealthed spell of `InStealth`.
    SpellId other = 0;
    /// The aura of `Aura`, `Passive`, `PetPassive` and `MinionPassive`.
    AuraId aura = 0;
    PetId pet = 0;
    RuneKind rune = RuneKind::Blood;
    SpellChange spell_change;
    AuraChange aura_change;
    std::optional<Trigger> trigger;
};

}  // namespace vornhall::content
