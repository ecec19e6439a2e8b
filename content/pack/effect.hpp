#pragma once
// Checked effects: what the pack keeps of each `EffectDef` once its recipients suit the
// spell that carries it, its numbers passed, its names became ids and its times ticks.
//
// Sections: Recipients, Kinds, The effect, Checks.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "content/ids.hpp"
#include "content/pack/condition.hpp"
#include "content/pack/targeting.hpp"
#include "content/pack/values.hpp"
#include "content/records/effects.hpp"

namespace vornhall::content {

struct Pack;

// --- Recipients ---

/// Who a checked effect reaches; the kinds of `RecipientsDef` in the same order.
enum class EffectTargetKind : std::uint8_t {
    Target,
    Caster,
    EnemiesNearCaster,
    PickedEnemy,
    EnemiesInCone,
    EnemiesNearTarget,
    AlliesNearCaster,
    EveryoneNearCaster,
    Pet,
    Ground,
    EnemiesNearSpot,
    Minions,
};

/// A checked recipient: its kind, the radius of the kinds that have one, and for a cone its
/// half angle in degrees (in (0, 180]) with the cosine of it.
struct EffectTarget {
    EffectTargetKind kind = EffectTargetKind::Target;
    float radius = 0.0f;
    float cos_half_angle = 0.0f;
    float half_angle_degrees = 0.0f;

    /// Kinds equal and, for the kinds with a radius, radii (and cone cosines) equal.
    bool operator==(const EffectTarget& other) const noexcept;
};

/// The cosine of `degrees` as the cone check computes it: twenty terms of the power series in
/// double precision, rounded to a float.
[[nodiscard]] float cone_cosine(float degrees) noexcept;

// --- Kinds ---

/// The checked effect kinds, one struct each, in the order of `EffectKind`.
namespace checked_effect {

/// Damage of the spell's school.
struct Damage {
    float amount = 0.0f;
    bool operator==(const Damage&) const = default;
};
/// Healing.
struct Heal {
    float amount = 0.0f;
    bool operator==(const Heal&) const = default;
};
/// Puts the aura on.
struct ApplyAura {
    AuraId aura = 0;
    bool operator==(const ApplyAura&) const = default;
};
/// Removes the listed controls (at least one).
struct RemoveControls {
    std::vector<Control> controls;
    bool operator==(const RemoveControls&) const = default;
};
/// Frees from every control and slow.
struct BreakFree {
    bool operator==(const BreakFree&) const = default;
};
/// Removes every harmful effect.
struct RemoveHarmful {
    bool operator==(const RemoveHarmful&) const = default;
};
/// Interrupts and locks the school out for `lockout`.
struct Interrupt {
    Ticks lockout = 0;
    std::optional<AuraId> spent;
    bool operator==(const Interrupt&) const = default;
};
/// Charges to the spell's target.
struct Dash {
    float speed = 0.0f;
    bool operator==(const Dash&) const = default;
};
/// Teleports forward.
struct Blink {
    float distance = 0.0f;
    bool operator==(const Blink&) const = default;
};
/// Leaps forward or back.
struct Leap {
    float distance = 0.0f;
    bool back = false;
    bool operator==(const Leap&) const = default;
};
/// Gains its resource.
struct GainResource {
    float amount = 0.0f;
    bool operator==(const GainResource&) const = default;
};
/// Loses all its resource.
struct DrainResource {
    bool operator==(const DrainResource&) const = default;
};
/// Loses the aura.
struct RemoveAura {
    AuraId aura = 0;
    bool operator==(const RemoveAura&) const = default;
};
/// Loses up to `count` magic effects.
struct Dispel {
    std::uint8_t count = 1;
    bool immunity = false;
    bool backfires = true;
    bool operator==(const Dispel&) const = default;
};
/// Pulled to the caster.
struct Pull {
    float speed = 0.0f;
    bool operator==(const Pull&) const = default;
};
/// Knocked back.
struct Knockback {
    float distance = 0.0f;
    bool operator==(const Knockback&) const = default;
};
/// The caster's listed auras last `by` longer.
struct ExtendAuras {
    Ticks by = 0;
    std::vector<AuraId> auras;
    bool operator==(const ExtendAuras&) const = default;
};
/// Burns mana and deals damage per point.
struct BurnMana {
    float amount = 0.0f;
    float damage = 0.0f;
    bool operator==(const BurnMana&) const = default;
};
/// The caster takes the amount when the target survives.
struct Backlash {
    float amount = 0.0f;
    bool operator==(const Backlash&) const = default;
};
/// The caster is healed for a share of the damage dealt.
struct Leech {
    float amount = 0.0f;
    bool operator==(const Leech&) const = default;
};
/// The caster spends its resource (up to `most` when given) for `each` damage a point.
struct Unload {
    float each = 0.0f;
    std::optional<float> most;
    bool operator==(const Unload&) const = default;
};
/// Freed from roots and slows.
struct Unshackle {
    bool operator==(const Unshackle&) const = default;
};
/// Gains the amount of the resource.
struct Gain {
    ResourceKind resource = ResourceKind::Mana;
    float amount = 0.0f;
    bool operator==(const Gain&) const = default;
};
/// Uses up the caster's heal over time and is healed.
struct ConsumeHot {
    float amount = 0.0f;
    bool operator==(const ConsumeHot&) const = default;
};
/// Gets combo points (1 to 5).
struct ComboPoints {
    std::uint8_t count = 1;
    bool operator==(const ComboPoints&) const = default;
};
/// Has the aura used up, taking damage for each dose.
struct Consume {
    AuraId aura = 0;
    float damage = 0.0f;
    bool operator==(const Consume&) const = default;
};
/// The caster steps behind its target.
struct StepBehind {
    bool operator==(const StepBehind&) const = default;
};
/// Commands the pet.
struct CommandPet {
    PetCommand command = PetCommand::Attack;
    bool operator==(const CommandPet&) const = default;
};
/// Revives the pet.
struct RevivePet {
    bool operator==(const RevivePet&) const = default;
};
/// Throws the trap.
struct Trap {
    TrapId trap = 0;
    bool operator==(const Trap&) const = default;
};
/// Lays the area.
struct Area {
    AreaId area = 0;
    bool operator==(const Area&) const = default;
};
/// Heals a share of full health, in (0, 1].
struct HealShare {
    float share = 0.0f;
    bool operator==(const HealShare&) const = default;
};
/// Summons a pet, summon or totem for `duration` (at least one tick).
struct Summon {
    PetId pet = 0;
    Ticks duration = 0;
    bool at_target = false;
    float distance = 0.0f;
    bool operator==(const Summon&) const = default;
};
/// The caster moves onto its trap.
struct Teleport {
    TrapId trap = 0;
    bool operator==(const Teleport&) const = default;
};
/// Damage for each of the caster's dots.
struct DamagePerDot {
    float amount = 0.0f;
    bool operator==(const DamagePerDot&) const = default;
};
/// Heals the caster a share per disease, in (0, 1].
struct HealPerDot {
    float share = 0.0f;
    bool operator==(const HealPerDot&) const = default;
};
/// Spreads the caster's diseases within `radius`.
struct Spread {
    float radius = 0.0f;
    bool operator==(const Spread&) const = default;
};
/// Each disease deals this long of its damage at once (at least one tick).
struct BurstDots {
    Ticks time = 0;
    bool operator==(const BurstDots&) const = default;
};
/// Damage for each of the caster's auras of the school.
struct DamagePerOwnAura {
    float amount = 0.0f;
    School school = School::Physical;
    bool operator==(const DamagePerOwnAura&) const = default;
};
/// Gets the aura as the owner's.
struct OwnersAura {
    AuraId aura = 0;
    bool operator==(const OwnersAura&) const = default;
};
/// The caster or pet pays health.
struct PayHealth {
    float amount = 0.0f;
    bool operator==(const PayHealth&) const = default;
};
/// Drains mana to the caster.
struct DrainMana {
    float amount = 0.0f;
    bool operator==(const DrainMana&) const = default;
};
/// The caster's aura on it lasts its full time again.
struct RefreshAura {
    AuraId aura = 0;
    bool operator==(const RefreshAura&) const = default;
};
/// Loses its newest helpful magic effect, kept at most `most` (at least one tick).
struct Steal {
    Ticks most = 0;
    bool operator==(const Steal&) const = default;
};
/// Trades shares of health with the caster.
struct SwapHealth {
    bool operator==(const SwapHealth&) const = default;
};
/// The caster's spell is ready again.
struct ResetCooldown {
    SpellId spell = 0;
    bool operator==(const ResetCooldown&) const = default;
};
/// The checked rune refresh: all, one, or the nearest rune `ticks` sooner.
struct RuneRefresh {
    enum class Kind : std::uint8_t { RefreshAll, RefreshOne, Hasten };
    Kind kind = Kind::RefreshAll;
    Ticks ticks = 0;
    bool operator==(const RuneRefresh&) const = default;
};
/// The caster's runes come back.
struct Runes {
    RuneRefresh refresh;
    bool operator==(const Runes&) const = default;
};
/// Leaps on from the target.
struct Chain {
    std::uint8_t jumps = 1;
    float radius = 0.0f;
    float falloff = 0.0f;
    float alone = 1.0f;
    bool operator==(const Chain&) const = default;
};
/// Struck by shield orbs, at most `most` (at least 1) when given.
struct Discharge {
    float amount = 0.0f;
    std::optional<std::uint8_t> most;
    bool operator==(const Discharge&) const = default;
};

}  // namespace checked_effect

/// One checked effect kind (49 kinds: `UnloadUpTo` is folded into `Unload`, and `Unshackle`,
/// `Gain` and `ConsumeHot` stand behind it). Equal when kind and fields are equal.
using EffectKind =
    std::variant<checked_effect::Damage, checked_effect::Heal, checked_effect::ApplyAura,
                 checked_effect::RemoveControls, checked_effect::BreakFree,
                 checked_effect::RemoveHarmful, checked_effect::Interrupt, checked_effect::Dash,
                 checked_effect::Blink, checked_effect::Leap, checked_effect::GainResource,
                 checked_effect::DrainResource, checked_effect::RemoveAura, checked_effect::Dispel,
                 checked_effect::Pull, checked_effect::Knockback, checked_effect::ExtendAuras,
                 checked_effect::BurnMana, checked_effect::Backlash, checked_effect::Leech,
                 checked_effect::Unload, checked_effect::Unshackle, checked_effect::Gain,
                 checked_effect::ConsumeHot, checked_effect::ComboPoints, checked_effect::Consume,
                 checked_effect::StepBehind, checked_effect::CommandPet, checked_effect::RevivePet,
                 checked_effect::Trap, checked_effect::Area, checked_effect::HealShare,
                 checked_effect::Summon, checked_effect::Teleport, checked_effect::DamagePerDot,
                 checked_effect::HealPerDot, checked_effect::Spread, checked_effect::BurstDots,
                 checked_effect::DamagePerOwnAura, checked_effect::OwnersAura,
                 checked_effect::PayHealth, checked_effect::DrainMana, checked_effect::RefreshAura,
                 checked_effect::Steal, checked_effect::SwapHealth, checked_effect::ResetCooldown,
                 checked_effect::Runes, checked_effect::Chain, checked_effect::Discharge>;

static_assert(std::variant_size_v<EffectKind> == 49);

/// Whether two checked kinds are the same kind with equal fields (floats as numbers).
[[nodiscard]] bool effect_eq(const EffectKind& a, const EffectKind& b) noexcept;

/// The kind in debug notation: `Damage(335.0)`, `ApplyAura(4)`, `Dash { speed: 20.0 }`,
/// `BreakFree`. Floats always carry a decimal point; ids print as numbers.
[[nodiscard]] std::string format_effect_kind(const EffectKind& kind);

// --- The effect ---

/// Scaling by doses spent: every `every` (at least 1) doses scale `scales` once.
struct PerSpent {
    Scales scales = Scales::Amount;
    std::uint8_t every = 1;
    bool operator==(const PerSpent&) const = default;
};

/// One checked effect.
struct Effect {
    EffectKind kind;
    EffectTarget to;
    std::optional<Condition> when;
    std::optional<Condition> unless;
    /// In (0, 1]; 1 when the record gives none.
    float chance = 1.0f;
    std::optional<PerSpent> per_spent;
    bool per_combo_point = false;
    std::uint8_t extra_points = 0;
};

// --- Checks ---

/// The checked `effect` of a record of the class `class_id` carried by a spell aimed as
/// `context` (traps use `Enemy`); fails with the first broken rule's message.
[[nodiscard]] Checked<Effect> check_effect(const Pack& pack, std::string_view class_id,
                                           Targeting context, const EffectDef& effect);

/// Each of `names` resolved as an aura of the class, in order; the first failure ends it.
[[nodiscard]] Checked<std::vector<AuraId>> resolve_aura_names(
    const Pack& pack, std::string_view class_id, const std::vector<std::string>& names);

/// The checked scaling by doses spent of an effect of the checked `kind`.
[[nodiscard]] Checked<PerSpent> check_per_spent_scaling(const EffectKind& kind,
                                                        bool per_combo_point,
                                                        const PerSpentDef& per_spent);

/// `count` when it is 1 to 5, else "{} combo points must be 1 to 5".
[[nodiscard]] Checked<std::uint8_t> check_combo_points(std::uint8_t count);

/// The checked rune refresh: `Hasten` in ticks, at least one.
[[nodiscard]] Checked<checked_effect::RuneRefresh> check_rune_refresh(const RuneEffectDef& refresh);

}  // namespace vornhall::content
