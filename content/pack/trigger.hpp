#pragma once
// Checked triggers: what the pack keeps of a `TriggerDef` once its event can happen, its
// numbers passed, its names became ids and its times ticks. Spells, units, talents and a
// spec's own changes hold them.

#include <cstdint>
#include <optional>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/effect.hpp"
#include "content/pack/values.hpp"
#include "content/records/schools.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

/// The checked events, in their stored order (`CritWith` folds into `Crit` with a spell).
enum class TriggerEventKind : std::uint8_t {
    Crit,
    Dodge,
    Dodged,
    Cast,
    Kill,
    HealthBelow,
    FatalBlow,
    LeaveStealth,
    Swing,
    Strike,
    Tick,
    Applies,
    Struck,
    Hurt,
    Hits,
    Battered,
    Every,
    Controlled,
    Heals,
    Finisher,
    Spent,
    Ends,
    ManaSpent,
    ResourceSpent,
    AllyHealthBelow,
    PetControlled,
    PetDies,
    Outlived,
    Absorbed,
    AbsorbedBy,
    ManaBelow,
    Interrupts,
    InterruptsWith,
};

/// A checked event: its kind and the payload the kind uses (the other fields stay zero).
struct TriggerEvent {
    TriggerEventKind kind = TriggerEventKind::Crit;
    /// The spell of `Crit` (when given), `Cast`, `Hits`, `InterruptsWith`.
    std::optional<SpellId> spell;
    /// The aura of `Tick`, `Applies`, `Spent`, `Ends`, `Outlived`, `AbsorbedBy`.
    AuraId aura = 0;
    /// The fraction, amount or `line` of the kinds that carry one.
    float value = 0.0f;
    /// The `radius` of `AllyHealthBelow`, the `every` of `AbsorbedBy`.
    float second = 0.0f;
    /// The period of `Every`.
    Ticks ticks = 0;
    /// The `at_least` of `Finisher`.
    std::uint8_t at_least = 0;
    /// The `per_point` of `Finisher`.
    bool per_point = false;
    bool operator==(const TriggerEvent&) const = default;
};

/// The checked trigger effects, in the order of `TriggerEffectDef`.
enum class TriggerEffectKind : std::uint8_t {
    ApplyAura,
    GainResource,
    Refund,
    ResetCooldown,
    Runes,
    Hasten,
    ComboPoints,
    HealPercent,
    HealPerDose,
    ExtraSwings,
    Damage,
    Leap,
    Cast,
    RemoveAura,
    UseDose,
    Echo,
    Discharge,
    StrikeAgain,
    ManaToHealth,
    BreakFree,
    RevivePet,
    Summon,
    SacrificePet,
};

/// A checked trigger effect: a small fixed record.
struct TriggerEffect {
    TriggerEffectKind kind = TriggerEffectKind::ApplyAura;
    /// The recipient (`TriggerTargetDef`), a count, the school, the rune refresh's kind, the
    /// `every` of `HealPerDose`, or a flag (`Leap`'s `back`, `Hasten`'s `per_point`).
    std::uint8_t byte = 0;
    /// The spell, aura or pet the kind names.
    std::uint16_t id = 0;
    /// The amount, share, factor or distance.
    float value = 0.0f;
    /// The ticks of `Hasten`, `Summon` and a rune `Hasten`.
    Ticks ticks = 0;
    bool operator==(const TriggerEffect&) const = default;
};

/// A checked trigger.
struct Trigger {
    TriggerEvent on;
    std::vector<TriggerEffect> effects;
    Ticks cooldown = 0;
    /// In (0, 1].
    float chance = 1.0f;
    std::vector<AuraId> unless;
    std::vector<AuraId> with;
    bool operator==(const Trigger&) const = default;
};

}  // namespace vornhall::content
