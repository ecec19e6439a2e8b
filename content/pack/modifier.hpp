#pragma once
// Checked modifiers: what the pack keeps of each `ModifierDef` once its numbers passed the
// game's ranges, its spell and aura names became ids and its times became ticks.
// `check_modifier` makes one; `modifier_eq` finds one in an aura's list.
//
// Sections: Kinds that change when checked, Kinds kept as read, The enumeration, Checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "content/ids.hpp"
#include "content/pack/values.hpp"
#include "content/records/modifiers.hpp"

namespace vornhall::content {

struct Pack;

namespace checked_modifier {

// --- Kinds that change when checked ---
// Names became ids and seconds became ticks; every other field is as read.

/// Keeps the bearer from death once, under the aura `reprieve`; `spent` marks the save used.
struct Purgatory {
    AuraId reprieve = 0;
    AuraId spent = 0;
    bool operator==(const Purgatory&) const = default;
};
/// Banks `share` of the healing of `from`, up to `most`, in `into`, for `spent_by` to deal.
struct HealingBank {
    SpellId from = 0;
    float share = 0.0f;
    AuraId into = 0;
    std::uint32_t most = 0;
    SpellId spent_by = 0;
    bool operator==(const HealingBank&) const = default;
};
/// Healing past full health becomes the shield aura `aura` on the nearest ally in `radius`.
struct Overflow {
    float radius = 0.0f;
    AuraId aura = 0;
    bool operator==(const Overflow&) const = default;
};
/// Every `interval` the bearer takes `amount` of the aura's school; a negative amount heals.
struct Periodic {
    Ticks interval = 0;
    float amount = 0.0f;
    bool operator==(const Periodic&) const = default;
};
/// Every `interval` the bearer hits the enemies within `radius`.
struct Pulse {
    Ticks interval = 0;
    float radius = 0.0f;
    float amount = 0.0f;
    std::optional<AuraId> aura;
    /// `Physical` for a weapon pulse, else the school as written.
    std::optional<School> school;
    bool weapon = false;
    bool operator==(const Pulse&) const = default;
};
/// `spell` may be cast while moving at a target carrying `aura`, `slower` ticks longer.
struct MoveCastAt {
    SpellId spell = 0;
    AuraId aura = 0;
    Ticks slower = 0;
    bool operator==(const MoveCastAt&) const = default;
};
/// Every `interval` heals the bearer (or the most injured ally in `radius`) for `share`.
struct Mending {
    Ticks interval = 0;
    float share = 0.0f;
    float radius = 0.0f;
    std::optional<AuraId> form;
    bool operator==(const Mending&) const = default;
};
/// The bearer's heals shield their target for `share` of the heal as `aura`.
struct ShieldOnHeal {
    float share = 0.0f;
    AuraId aura = 0;
    bool operator==(const ShieldOnHeal&) const = default;
};
/// The next cast of `spell` deals `damage` times as much.
struct Empower {
    SpellId spell = 0;
    float damage = 0.0f;
    bool operator==(const Empower&) const = default;
};
/// The charges of `spell` recharge `rate` times as fast.
struct Recharge {
    SpellId spell = 0;
    std::uint8_t rate = 0;
    bool operator==(const Recharge&) const = default;
};
/// The bearer loses `amount` mana every `interval`.
struct ManaBurn {
    Ticks interval = 0;
    float amount = 0.0f;
    bool operator==(const ManaBurn&) const = default;
};
/// The bearer gains `amount` of `resource` (none: its own) every `interval`.
struct Energize {
    Ticks interval = 0;
    float amount = 0.0f;
    std::optional<ResourceKind> resource;
    bool operator==(const Energize&) const = default;
};
/// `spell` heals `share` more for each of the bearer's heals over time on the target.
struct HealPerHot {
    SpellId spell = 0;
    float share = 0.0f;
    bool operator==(const HealPerHot&) const = default;
};
/// Each enemy weapon blow on the bearer is answered with `amount` and `aura`.
struct Thorns {
    float amount = 0.0f;
    std::optional<AuraId> aura;
    bool operator==(const Thorns&) const = default;
};
/// Each direct heal plants `aura`; the next blow on the target heals it for `share`.
struct Seed {
    float share = 0.0f;
    AuraId aura = 0;
    bool operator==(const Seed&) const = default;
};
/// Every `interval` `aura` is put on the bearer and its allies within `radius`.
struct Rally {
    Ticks interval = 0;
    float radius = 0.0f;
    AuraId aura = 0;
    bool operator==(const Rally&) const = default;
};
/// A spent orb's strike: `amount` damage and `aura` when given.
struct OrbStrike {
    float amount = 0.0f;
    std::optional<AuraId> aura;
    bool operator==(const OrbStrike&) const = default;
};
/// What one spent orb does; Heal and Mana are the records' own.
using OrbEffect = std::variant<OrbStrike, orb_effect::Heal, orb_effect::Mana>;
/// The aura's doses are charges: each `on` spends one and sets off `effect`.
struct Orbs {
    OrbsOn on = OrbsOn::WeaponBlow;
    OrbEffect effect;
    Ticks lockout = 0;
    bool operator==(const Orbs&) const = default;
};
/// The next cast of `spell` is `share` quicker.
struct Hurry {
    SpellId spell = 0;
    float share = 0.0f;
    bool operator==(const Hurry&) const = default;
};
/// Each dose takes `share` off the next cast of `spell`, `most` in all.
struct HurryAll {
    SpellId spell = 0;
    float share = 0.0f;
    float most = 1.0f;
    bool operator==(const HurryAll&) const = default;
};
/// `spell` can't be interrupted while the aura holds `at_least` doses (at least 1).
struct Unkickable {
    SpellId spell = 0;
    std::uint8_t at_least = 1;
    bool operator==(const Unkickable&) const = default;
};
/// A cast of `spell` with `at_least` doses (at least 1) turns into `aura`.
struct Doom {
    SpellId spell = 0;
    std::uint8_t at_least = 1;
    AuraId aura = 0;
    float factor = 0.0f;
    bool operator==(const Doom&) const = default;
};
/// Each heal of `spell` also heals the most injured ally within `radius` for `share`.
struct Echo {
    SpellId spell = 0;
    float share = 0.0f;
    float radius = 0.0f;
    bool operator==(const Echo&) const = default;
};
/// `spell` deals `share` more for each dose; unless `keeps`, the next cast spends them.
struct EmpowerAll {
    SpellId spell = 0;
    float share = 0.0f;
    bool keeps = false;
    bool operator==(const EmpowerAll&) const = default;
};
/// Each `spell` calls a second bolt for `share` of its damage.
struct Overload {
    SpellId spell = 0;
    float share = 0.0f;
    bool operator==(const Overload&) const = default;
};
/// `spell` costs `share` more for each dose.
struct CostPerDose {
    SpellId spell = 0;
    float share = 0.0f;
    bool operator==(const CostPerDose&) const = default;
};

// --- Kinds kept as read ---
// The one-value kinds that name a spell or an aura hold its id, those that hold seconds
// hold ticks; all others are the record's own types.

// clang-format off
using Control = modifier::Control;
using Frozen = modifier::Frozen;
using Slow = modifier::Slow;
using FadingSlow = modifier::FadingSlow;
using MagicAbsorb = modifier::MagicAbsorb;
using WardMagic = modifier::WardMagic;
using HealAbsorb = modifier::HealAbsorb;
using Reaper = modifier::Reaper;
using Drain = modifier::Drain;
using Reprieve = modifier::Reprieve;
using Mirrored = modifier::Mirrored;
using Feeds = modifier::Feeds;
using Intercept = modifier::Intercept;
using ImmuneAll = modifier::ImmuneAll;
using ImmuneControl = modifier::ImmuneControl;
using Absorb = modifier::Absorb;
using DamageTaken = modifier::DamageTaken;
using AreaDamageTaken = modifier::AreaDamageTaken;
using HealingTaken = modifier::HealingTaken;
using ReflectSpell = modifier::ReflectSpell;
using Crit = modifier::Crit;
using Dodge = modifier::Dodge;
using Health = modifier::Health;
using SwingDamage = modifier::SwingDamage;
using DamageDealt = modifier::DamageDealt;
using CritVs = modifier::CritVs;
using CritVsFrozen = modifier::CritVsFrozen;
using Speed = modifier::Speed;
using ImmuneSlow = modifier::ImmuneSlow;
using Leech = modifier::Leech;
using CritLeech = modifier::CritLeech;
using Uninterruptible = modifier::Uninterruptible;
using Occupied = modifier::Occupied;
using Quicken = modifier::Value<ModifierKind::Quicken, SpellId>;
using MoveCast = modifier::Value<ModifierKind::MoveCast, SpellId>;
using MoveCastOnce = modifier::Value<ModifierKind::MoveCastOnce, SpellId>;
using SparesFragile = modifier::SparesFragile;
using Ward = modifier::Ward;
using Atonement = modifier::Atonement;
using SchoolDamageDealt = modifier::SchoolDamageDealt;
using SchoolDamageTaken = modifier::SchoolDamageTaken;
using LockSchool = modifier::LockSchool;
using DispelBackfire = modifier::Value<ModifierKind::DispelBackfire, AuraId>;
using Poison = modifier::Value<ModifierKind::Poison, AuraId>;
using Wounding = modifier::Value<ModifierKind::Wounding, AuraId>;
using Stealth = modifier::Stealth;
using ActsStealthed = modifier::ActsStealthed;
using ImmuneMagic = modifier::ImmuneMagic;
using FeignDeath = modifier::FeignDeath;
using Pacify = modifier::Pacify;
using Scale = modifier::Scale;
using Redirect = modifier::Redirect;
using NoCritsTaken = modifier::NoCritsTaken;
using Explode = modifier::Explode;
using FreeCast = modifier::Value<ModifierKind::FreeCast, SpellId>;
using SureCrit = modifier::Value<ModifierKind::SureCrit, SpellId>;
using ReflectSpells = modifier::ReflectSpells;
using AttackSpeed = modifier::AttackSpeed;
using AttackSpeedPerDose = modifier::AttackSpeedPerDose;
using Cleave = modifier::Cleave;
using Sweep = modifier::Sweep;
using Bond = modifier::Bond;
using ImmunePhysical = modifier::ImmunePhysical;
using HealingDone = modifier::HealingDone;
using Unbound = modifier::Value<ModifierKind::Unbound, SpellId>;
using Beacon = modifier::Beacon;
using Sacrifice = modifier::Sacrifice;
using Retaliate = modifier::Retaliate;
using HealsAttackers = modifier::HealsAttackers;
using Haste = modifier::Haste;
using GlobalHaste = modifier::GlobalHaste;
using GlobalCooldown = modifier::Value<ModifierKind::GlobalCooldown, Ticks>;
using Siphon = modifier::Siphon;
using Grows = modifier::Grows;
using Steady = modifier::Steady;
using DotLeech = modifier::DotLeech;
using DotsTaken = modifier::DotsTaken;
using BleedsTaken = modifier::BleedsTaken;
using HitsTaken = modifier::HitsTaken;
using DamagePerDose = modifier::DamagePerDose;
using SchoolDamagePerDose = modifier::SchoolDamagePerDose;
using Focused = modifier::Focused;
using Then = modifier::Value<ModifierKind::Then, AuraId>;
using MaxHealth = modifier::MaxHealth;
using Revealed = modifier::Revealed;
using Unhealable = modifier::Unhealable;
using Bloom = modifier::Bloom;
using Spread = modifier::Value<ModifierKind::Spread, AuraId>;
using Clearcasting = modifier::Clearcasting;
using Instant = modifier::Value<ModifierKind::Instant, SpellId>;
using CostFactor = modifier::CostFactor;
using DamageTakenPerDose = modifier::DamageTakenPerDose;
using DotsEmpower = modifier::DotsEmpower;
using SchoolLeech = modifier::SchoolLeech;
using Reversed = modifier::Reversed;
using Grounding = modifier::Grounding;
using OrbsReturn = modifier::Value<ModifierKind::OrbsReturn, Ticks>;
using Fades = modifier::Value<ModifierKind::Fades, Ticks>;
using BurstOnCast = modifier::BurstOnCast;
using Returns = modifier::Value<ModifierKind::Returns, AuraId>;
using Link = modifier::Link;
using ResourceOnHit = modifier::ResourceOnHit;
using CarriesPoints = modifier::CarriesPoints;
using SpeedPerDose = modifier::SpeedPerDose;
using ResourceOnSwing = modifier::ResourceOnSwing;
using HitsTakenPerDose = modifier::HitsTakenPerDose;
using Ripens = modifier::Value<ModifierKind::Ripens, AuraId>;
using Exposed = modifier::Exposed;
using Cleanses = modifier::Cleanses;
using ControlledDamageTaken = modifier::ControlledDamageTaken;
using HeldByChannel = modifier::HeldByChannel;
// clang-format on

}  // namespace checked_modifier

// --- The enumeration ---

/// One checked modifier; the alternative's index is its `ModifierKind`. A small plain value,
/// copied freely.
using Modifier = std::variant<
    checked_modifier::Control, checked_modifier::Frozen, checked_modifier::Slow,
    checked_modifier::FadingSlow, checked_modifier::MagicAbsorb, checked_modifier::WardMagic,
    checked_modifier::HealAbsorb, checked_modifier::Reaper, checked_modifier::Drain,
    checked_modifier::Purgatory, checked_modifier::Reprieve, checked_modifier::Mirrored,
    checked_modifier::Feeds, checked_modifier::Intercept, checked_modifier::HealingBank,
    checked_modifier::Overflow, checked_modifier::ImmuneAll, checked_modifier::ImmuneControl,
    checked_modifier::Absorb, checked_modifier::DamageTaken, checked_modifier::AreaDamageTaken,
    checked_modifier::HealingTaken, checked_modifier::Periodic, checked_modifier::ReflectSpell,
    checked_modifier::Crit, checked_modifier::Dodge, checked_modifier::Health,
    checked_modifier::SwingDamage, checked_modifier::DamageDealt, checked_modifier::CritVs,
    checked_modifier::CritVsFrozen, checked_modifier::Pulse, checked_modifier::Speed,
    checked_modifier::ImmuneSlow, checked_modifier::Leech, checked_modifier::CritLeech,
    checked_modifier::Uninterruptible, checked_modifier::Occupied, checked_modifier::Quicken,
    checked_modifier::MoveCast, checked_modifier::MoveCastOnce, checked_modifier::SparesFragile,
    checked_modifier::MoveCastAt, checked_modifier::Mending, checked_modifier::Ward,
    checked_modifier::ShieldOnHeal, checked_modifier::Atonement,
    checked_modifier::SchoolDamageDealt, checked_modifier::SchoolDamageTaken,
    checked_modifier::LockSchool, checked_modifier::DispelBackfire, checked_modifier::Poison,
    checked_modifier::Wounding, checked_modifier::Stealth, checked_modifier::ActsStealthed,
    checked_modifier::ImmuneMagic, checked_modifier::FeignDeath, checked_modifier::Pacify,
    checked_modifier::Scale, checked_modifier::Redirect, checked_modifier::NoCritsTaken,
    checked_modifier::Explode, checked_modifier::Empower, checked_modifier::FreeCast,
    checked_modifier::SureCrit, checked_modifier::ReflectSpells, checked_modifier::Recharge,
    checked_modifier::AttackSpeed, checked_modifier::AttackSpeedPerDose, checked_modifier::ManaBurn,
    checked_modifier::Energize, checked_modifier::Cleave, checked_modifier::Sweep,
    checked_modifier::Bond, checked_modifier::ImmunePhysical, checked_modifier::HealingDone,
    checked_modifier::Unbound, checked_modifier::Beacon, checked_modifier::Sacrifice,
    checked_modifier::Retaliate, checked_modifier::HealsAttackers, checked_modifier::Haste,
    checked_modifier::GlobalHaste, checked_modifier::GlobalCooldown, checked_modifier::Siphon,
    checked_modifier::Grows, checked_modifier::Steady, checked_modifier::DotLeech,
    checked_modifier::DotsTaken, checked_modifier::BleedsTaken, checked_modifier::HitsTaken,
    checked_modifier::DamagePerDose, checked_modifier::SchoolDamagePerDose,
    checked_modifier::Focused, checked_modifier::Then, checked_modifier::MaxHealth,
    checked_modifier::Revealed, checked_modifier::Unhealable, checked_modifier::Bloom,
    checked_modifier::Spread, checked_modifier::HealPerHot, checked_modifier::Thorns,
    checked_modifier::Clearcasting, checked_modifier::Instant, checked_modifier::CostFactor,
    checked_modifier::DamageTakenPerDose, checked_modifier::Seed, checked_modifier::Rally,
    checked_modifier::DotsEmpower, checked_modifier::SchoolLeech, checked_modifier::Reversed,
    checked_modifier::Grounding, checked_modifier::Orbs, checked_modifier::OrbsReturn,
    checked_modifier::Hurry, checked_modifier::HurryAll, checked_modifier::Fades,
    checked_modifier::Unkickable, checked_modifier::Doom, checked_modifier::BurstOnCast,
    checked_modifier::Returns, checked_modifier::Echo, checked_modifier::Link,
    checked_modifier::ResourceOnHit, checked_modifier::CarriesPoints,
    checked_modifier::SpeedPerDose, checked_modifier::ResourceOnSwing,
    checked_modifier::HitsTakenPerDose, checked_modifier::Ripens, checked_modifier::Exposed,
    checked_modifier::EmpowerAll, checked_modifier::Overload, checked_modifier::Cleanses,
    checked_modifier::ControlledDamageTaken, checked_modifier::HeldByChannel,
    checked_modifier::CostPerDose>;

static_assert(std::variant_size_v<Modifier> == modifier_kind_count);

/// The kind of a checked modifier.
[[nodiscard]] inline ModifierKind modifier_kind(const Modifier& modifier) noexcept {
    return static_cast<ModifierKind>(modifier.index());
}

/// The interval of a modifier that repeats (a periodic, pulse, mana burn, energize, mending or
/// rally tick, the orbs' return or the fading step), in ticks; none for any other modifier.
[[nodiscard]] std::optional<Ticks> repeat_interval(const Modifier& modifier) noexcept;

// --- Checks ---

/// The checked `modifier` of an aura or passive of the class `class_id` (names resolved
/// there); fails with the first broken rule's message.
[[nodiscard]] Checked<Modifier> check_modifier(const Pack& pack, std::string_view class_id,
                                               const ModifierDef& modifier);

/// Whether two checked modifiers are the same: the same kind and every field equal (floats
/// as numbers: 0 equals -0, NaN equals nothing; optional ids by presence, then value).
[[nodiscard]] bool modifier_eq(const Modifier& a, const Modifier& b) noexcept;

/// Whether two orb effects are the same: the same effect (a strike with and without aura
/// differ), the same number, and for a strike with aura the same aura.
[[nodiscard]] bool orb_effect_eq(const checked_modifier::OrbEffect& a,
                                 const checked_modifier::OrbEffect& b) noexcept;

/// `value` when it is not 0 and within [-1, 1], else "a chance change {} must be non-zero and
/// within [-1, 1]".
[[nodiscard]] Checked<float> check_chance_change(float value);

/// `seconds` as an orb's lockout in ticks (0 allowed); the time messages are put inside
/// "an orb's lockout: {}".
[[nodiscard]] Checked<Ticks> check_orb_lockout(float seconds);

}  // namespace vornhall::content
