#pragma once
// The 136 modifier kinds in their fixed order, and the payload types of the kinds that
// carry no settings or one value or a pair (the kinds with named settings are in
// modifier_settings.hpp). `ModifierDef` (modifiers.hpp) holds one of them.
// Units: shares and chances are fractions (0.3 is 30 %), factors multiply a quantity,
// times are seconds, amounts are points; texts are ids of spells or auras.
//
// Sections: Kinds, Payload shapes, Kinds with one value or none, Kinds with a pair.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/records/controls.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

// --- Kinds ---

/// The kind of a modifier; the value is its place in `ModifierDef` and in
/// `modifier_kind_names`.
enum class ModifierKind : std::uint8_t {
    Control,
    Frozen,
    Slow,
    FadingSlow,
    MagicAbsorb,
    WardMagic,
    HealAbsorb,
    Reaper,
    Drain,
    Purgatory,
    Reprieve,
    Mirrored,
    Feeds,
    Intercept,
    HealingBank,
    Overflow,
    ImmuneAll,
    ImmuneControl,
    Absorb,
    DamageTaken,
    AreaDamageTaken,
    HealingTaken,
    Periodic,
    ReflectSpell,
    Crit,
    Dodge,
    Health,
    SwingDamage,
    DamageDealt,
    CritVs,
    CritVsFrozen,
    Pulse,
    Speed,
    ImmuneSlow,
    Leech,
    CritLeech,
    Uninterruptible,
    Occupied,
    Quicken,
    MoveCast,
    MoveCastOnce,
    SparesFragile,
    MoveCastAt,
    Mending,
    Ward,
    ShieldOnHeal,
    Atonement,
    SchoolDamageDealt,
    SchoolDamageTaken,
    LockSchool,
    DispelBackfire,
    Poison,
    Wounding,
    Stealth,
    ActsStealthed,
    ImmuneMagic,
    FeignDeath,
    Pacify,
    Scale,
    Redirect,
    NoCritsTaken,
    Explode,
    Empower,
    FreeCast,
    SureCrit,
    ReflectSpells,
    Recharge,
    AttackSpeed,
    AttackSpeedPerDose,
    ManaBurn,
    Energize,
    Cleave,
    Sweep,
    Bond,
    ImmunePhysical,
    HealingDone,
    Unbound,
    Beacon,
    Sacrifice,
    Retaliate,
    HealsAttackers,
    Haste,
    GlobalHaste,
    GlobalCooldown,
    Siphon,
    Grows,
    Steady,
    DotLeech,
    DotsTaken,
    BleedsTaken,
    HitsTaken,
    DamagePerDose,
    SchoolDamagePerDose,
    Focused,
    Then,
    MaxHealth,
    Revealed,
    Unhealable,
    Bloom,
    Spread,
    HealPerHot,
    Thorns,
    Clearcasting,
    Instant,
    CostFactor,
    DamageTakenPerDose,
    Seed,
    Rally,
    DotsEmpower,
    SchoolLeech,
    Reversed,
    Grounding,
    Orbs,
    OrbsReturn,
    Hurry,
    HurryAll,
    Fades,
    Unkickable,
    Doom,
    BurstOnCast,
    Returns,
    Echo,
    Link,
    ResourceOnHit,
    CarriesPoints,
    SpeedPerDose,
    ResourceOnSwing,
    HitsTakenPerDose,
    Ripens,
    Exposed,
    EmpowerAll,
    Overload,
    Cleanses,
    ControlledDamageTaken,
    HeldByChannel,
    CostPerDose,
};

/// The number of modifier kinds.
inline constexpr std::size_t modifier_kind_count = 136;

/// Modifier kind names in declared order (the order of the unknown-variant error's list).
// clang-format off
inline constexpr std::string_view modifier_kind_names[] = {
    "Control", "Frozen", "Slow", "FadingSlow", "MagicAbsorb", "WardMagic", "HealAbsorb", "Reaper",
    "Drain", "Purgatory", "Reprieve", "Mirrored", "Feeds", "Intercept", "HealingBank", "Overflow",
    "ImmuneAll", "ImmuneControl", "Absorb", "DamageTaken", "AreaDamageTaken", "HealingTaken",
    "Periodic", "ReflectSpell", "Crit", "Dodge", "Health", "SwingDamage", "DamageDealt", "CritVs",
    "CritVsFrozen", "Pulse", "Speed", "ImmuneSlow", "Leech", "CritLeech", "Uninterruptible",
    "Occupied", "Quicken", "MoveCast", "MoveCastOnce", "SparesFragile", "MoveCastAt", "Mending",
    "Ward", "ShieldOnHeal", "Atonement", "SchoolDamageDealt", "SchoolDamageTaken", "LockSchool",
    "DispelBackfire", "Poison", "Wounding", "Stealth", "ActsStealthed", "ImmuneMagic", "FeignDeath",
    "Pacify", "Scale", "Redirect", "NoCritsTaken", "Explode", "Empower", "FreeCast", "SureCrit",
    "ReflectSpells", "Recharge", "AttackSpeed", "AttackSpeedPerDose", "ManaBurn", "Energize",
    "Cleave", "Sweep", "Bond", "ImmunePhysical", "HealingDone", "Unbound", "Beacon", "Sacrifice",
    "Retaliate", "HealsAttackers", "Haste", "GlobalHaste", "GlobalCooldown", "Siphon", "Grows",
    "Steady", "DotLeech", "DotsTaken", "BleedsTaken", "HitsTaken", "DamagePerDose",
    "SchoolDamagePerDose", "Focused", "Then", "MaxHealth", "Revealed", "Unhealable", "Bloom",
    "Spread", "HealPerHot", "Thorns", "Clearcasting", "Instant", "CostFactor", "DamageTakenPerDose",
    "Seed", "Rally", "DotsEmpower", "SchoolLeech", "Reversed", "Grounding", "Orbs", "OrbsReturn",
    "Hurry", "HurryAll", "Fades", "Unkickable", "Doom", "BurstOnCast", "Returns", "Echo", "Link",
    "ResourceOnHit", "CarriesPoints", "SpeedPerDose", "ResourceOnSwing", "HitsTakenPerDose",
    "Ripens", "Exposed", "EmpowerAll", "Overload", "Cleanses", "ControlledDamageTaken",
    "HeldByChannel", "CostPerDose",
};
// clang-format on

static_assert(std::size(modifier_kind_names) == modifier_kind_count);

namespace modifier {

// --- Payload shapes ---

/// A kind without payload, written as its bare name: `Stealth`.
template <ModifierKind K>
struct Flag {
    bool operator==(const Flag&) const = default;
};

/// A kind with one value in parentheses: a float (`Slow(0.3)`), an unsigned 32-bit amount
/// (`Absorb(900)`), an 8-bit count (`Grows(3)`), the id of a spell or an aura
/// (`Quicken("regrowth")`), a loss-of-control kind (`Control(Stun)`) or a school
/// (`LockSchool(Holy)`).
template <ModifierKind K, typename T>
struct Value {
    /// The payload (default: T's zero value).
    T value{};

    bool operator==(const Value&) const = default;
};

/// A kind with a school and a float: `SchoolDamageTaken(Physical, 0.75)`.
template <ModifierKind K>
struct SchoolValue {
    /// The school (first value).
    School school = School::Physical;
    /// The share or factor (second value).
    float value = 0.0f;

    bool operator==(const SchoolValue&) const = default;
};

// --- Kinds with one value or none ---

/// The bearer is under that control.
using Control = Value<ModifierKind::Control, content::Control>;
/// Counts as frozen for rules and crits against frozen targets; it stands beside a root or another
/// control.
using Frozen = Flag<ModifierKind::Frozen>;
/// Movement slowed by this share, in (0, 1).
using Slow = Value<ModifierKind::Slow, float>;
/// Slowed by this share, easing to nothing as the aura runs out; in (0, 1).
using FadingSlow = Value<ModifierKind::FadingSlow, float>;
/// Kept from harmful magic effects (beside `MagicAbsorb` on magic shells).
using WardMagic = Flag<ModifierKind::WardMagic>;
/// Absorbs the next this-much healing for each application.
using HealAbsorb = Value<ModifierKind::HealAbsorb, std::uint32_t>;
/// The bearer loses this much of its first resource each second until none is left.
using Drain = Value<ModifierKind::Drain, float>;
/// Unable to die until the aura ends, and slain if the healing it owes isn't paid off (the debt
/// aura of `Purgatory`).
using Reprieve = Flag<ModifierKind::Reprieve>;
/// The bearer's next spell at the one who put this aura on turns back on the bearer.
using Mirrored = Flag<ModifierKind::Mirrored>;
/// A pet's damage heals its master for this share, in (0, 1].
using Feeds = Value<ModifierKind::Feeds, float>;
/// Immune to all damage and harmful effects.
using ImmuneAll = Flag<ModifierKind::ImmuneAll>;
/// Immune to that kind of control.
using ImmuneControl = Value<ModifierKind::ImmuneControl, content::Control>;
/// Shields the bearer from the next this-much damage.
using Absorb = Value<ModifierKind::Absorb, std::uint32_t>;
/// Damage taken is multiplied by this factor.
using DamageTaken = Value<ModifierKind::DamageTaken, float>;
/// Damage taken from area effects is multiplied by this factor, in (0, 1) (less, never none).
using AreaDamageTaken = Value<ModifierKind::AreaDamageTaken, float>;
/// Healing received is multiplied by this factor.
using HealingTaken = Value<ModifierKind::HealingTaken, float>;
/// Reflects the next harmful spell cast at the bearer.
using ReflectSpell = Flag<ModifierKind::ReflectSpell>;
/// Critical strike chance is raised by this share.
using Crit = Value<ModifierKind::Crit, float>;
/// Dodge chance raised by this share.
using Dodge = Value<ModifierKind::Dodge, float>;
/// Adds this much to the bearer's maximum health.
using Health = Value<ModifierKind::Health, std::uint32_t>;
/// Adds this much damage to each auto-attack.
using SwingDamage = Value<ModifierKind::SwingDamage, std::uint32_t>;
/// Damage dealt is multiplied by this factor.
using DamageDealt = Value<ModifierKind::DamageDealt, float>;
/// Crit chance against frozen targets raised by this share (1.0: sure to crit them).
using CritVsFrozen = Value<ModifierKind::CritVsFrozen, float>;
/// Runs this share faster.
using Speed = Value<ModifierKind::Speed, float>;
/// Immune to slow effects.
using ImmuneSlow = Flag<ModifierKind::ImmuneSlow>;
/// Healed for this share of the damage dealt, in (0, 1].
using Leech = Value<ModifierKind::Leech, float>;
/// Healed for this share of the damage dealt by critical strikes, in (0, 1].
using CritLeech = Value<ModifierKind::CritLeech, float>;
/// Immune to interrupts.
using Uninterruptible = Flag<ModifierKind::Uninterruptible>;
/// Unable to attack or use other abilities.
using Occupied = Flag<ModifierKind::Occupied>;
/// The next cast of that spell is instant (a spell).
using Quicken = Value<ModifierKind::Quicken, std::string>;
/// That spell may be cast while moving (a spell).
using MoveCast = Value<ModifierKind::MoveCast, std::string>;
/// The next cast of that spell may be made while moving (a spell).
using MoveCastOnce = Value<ModifierKind::MoveCastOnce, std::string>;
/// The aura's own damage passes over enemies in stealth or held by a control that damage would
/// break.
using SparesFragile = Flag<ModifierKind::SparesFragile>;
/// Warded against the next control of that kind.
using Ward = Value<ModifierKind::Ward, content::Control>;
/// The bearer can't cast spells of that school.
using LockSchool = Value<ModifierKind::LockSchool, School>;
/// Whoever dispels this aura gets that aura (an aura).
using DispelBackfire = Value<ModifierKind::DispelBackfire, std::string>;
/// Each weapon hit of the bearer puts that aura on the target (an aura).
using Poison = Value<ModifierKind::Poison, std::string>;
/// Each blow of the bearer puts that aura on the target (an aura).
using Wounding = Value<ModifierKind::Wounding, std::string>;
/// Stealthed: enemies can't see or target the bearer.
using Stealth = Flag<ModifierKind::Stealth>;
/// May use openers as if stealthed.
using ActsStealthed = Flag<ModifierKind::ActsStealthed>;
/// Immune to magic damage and magic effects.
using ImmuneMagic = Flag<ModifierKind::ImmuneMagic>;
/// Feigning death: enemies lose the bearer, and moving or acting gets it up (ends the feint).
using FeignDeath = Flag<ModifierKind::FeignDeath>;
/// Unable to attack or cast at enemies.
using Pacify = Flag<ModifierKind::Pacify>;
/// The bearer's model is shown at this scale (above 1 grown, below 1 shrunk).
using Scale = Value<ModifierKind::Scale, float>;
/// This share of the damage the bearer takes goes to its pet instead, in (0, 1).
using Redirect = Value<ModifierKind::Redirect, float>;
/// Safe from critical strikes.
using NoCritsTaken = Flag<ModifierKind::NoCritsTaken>;
/// The next cast of that spell costs nothing (a spell).
using FreeCast = Value<ModifierKind::FreeCast, std::string>;
/// That spell is sure to crit; each cast of it uses up one dose of the aura (a spell).
using SureCrit = Value<ModifierKind::SureCrit, std::string>;
/// Reflects every harmful spell cast at the bearer.
using ReflectSpells = Flag<ModifierKind::ReflectSpells>;
/// Attacks this share faster.
using AttackSpeed = Value<ModifierKind::AttackSpeed, float>;
/// Attacks this share faster for each dose.
using AttackSpeedPerDose = Value<ModifierKind::AttackSpeedPerDose, float>;
/// Heals the bearer's partner (pet or master) for this share of the damage dealt, in (0, 1].
using Bond = Value<ModifierKind::Bond, float>;
/// Immune to physical damage and physical effects, but unable to make physical attacks.
using ImmunePhysical = Flag<ModifierKind::ImmunePhysical>;
/// Healing done is multiplied by this factor.
using HealingDone = Value<ModifierKind::HealingDone, float>;
/// That spell may be cast on a target at any health (a spell).
using Unbound = Value<ModifierKind::Unbound, std::string>;
/// The bearer is healed for this share of the caster's heals on others, in (0, 1).
using Beacon = Value<ModifierKind::Beacon, float>;
/// This share of the damage the bearer takes passes to the aura's caster, in (0, 1).
using Sacrifice = Value<ModifierKind::Sacrifice, float>;
/// Enemies whose weapon blows land on the bearer take this share of each blow as Holy damage; not
/// negative.
using Retaliate = Value<ModifierKind::Retaliate, float>;
/// Whoever strikes the bearer is healed this much per blow.
using HealsAttackers = Value<ModifierKind::HealsAttackers, float>;
/// Casts this share faster; above -0.9 and not 0.
using Haste = Value<ModifierKind::Haste, float>;
/// The global cooldown is shortened: divided by (1 + value) once for each dose; above 0.
using GlobalHaste = Value<ModifierKind::GlobalHaste, float>;
/// The bearer's global cooldown is this many seconds (the smallest such value among its auras
/// wins).
using GlobalCooldown = Value<ModifierKind::GlobalCooldown, float>;
/// The aura's caster is healed for this share of the damage the aura deals, in (0, 1].
using Siphon = Value<ModifierKind::Siphon, float>;
/// The periodic damage grows to this many times as much by the aura's end.
using Grows = Value<ModifierKind::Grows, std::uint8_t>;
/// Not pushed back by damage while casting or channelling.
using Steady = Flag<ModifierKind::Steady>;
/// The bearer is healed for this share of the damage it deals over time.
using DotLeech = Value<ModifierKind::DotLeech, float>;
/// Damage over time that the bearer takes from the aura's caster is multiplied by this factor.
using DotsTaken = Value<ModifierKind::DotsTaken, float>;
/// Bleed damage the bearer takes from the aura's caster is multiplied by this factor.
using BleedsTaken = Value<ModifierKind::BleedsTaken, float>;
/// Damage the bearer takes from the aura caster's own abilities is multiplied by this factor.
using HitsTaken = Value<ModifierKind::HitsTaken, float>;
/// Damage dealt this share higher for each dose.
using DamagePerDose = Value<ModifierKind::DamagePerDose, float>;
/// The aura's doses last until the bearer turns on another target (they grow on one target and
/// start over on another).
using Focused = Flag<ModifierKind::Focused>;
/// The bearer is put under that aura as this one ends (an aura).
using Then = Value<ModifierKind::Then, std::string>;
/// Maximum health multiplied by this factor.
using MaxHealth = Value<ModifierKind::MaxHealth, float>;
/// Unable to stealth or turn invisible.
using Revealed = Flag<ModifierKind::Revealed>;
/// Can't be healed.
using Unhealable = Flag<ModifierKind::Unhealable>;
/// Heals the bearer for this much when the aura ends or is dispelled.
using Bloom = Value<ModifierKind::Bloom, float>;
/// That aura (otherwise kept on one unit at a time) may be kept on any number of allies (an aura).
using Spread = Value<ModifierKind::Spread, std::string>;
/// The next spell that deals damage or heals costs nothing.
using Clearcasting = Flag<ModifierKind::Clearcasting>;
/// That spell is cast instantly while the aura lasts (a spell).
using Instant = Value<ModifierKind::Instant, std::string>;
/// Ability costs multiplied by this factor.
using CostFactor = Value<ModifierKind::CostFactor, float>;
/// Damage taken changes by this share for each dose.
using DamageTakenPerDose = Value<ModifierKind::DamageTakenPerDose, float>;
/// Damage dealt this share higher for each of the bearer's damage-over-time effects on whoever it
/// hits.
using DotsEmpower = Value<ModifierKind::DotsEmpower, float>;
/// The bearer's healing deals damage and its damage heals.
using Reversed = Flag<ModifierKind::Reversed>;
/// Draws the next harmful spell cast at an ally within this many metres onto the bearer.
using Grounding = Value<ModifierKind::Grounding, float>;
/// A spent orb charge of the aura comes back every this many seconds (see `Orbs`).
using OrbsReturn = Value<ModifierKind::OrbsReturn, float>;
/// The aura loses one dose every this many seconds while no enemy is in sight.
using Fades = Value<ModifierKind::Fades, float>;
/// Each time the bearer finishes a cast, it takes this much damage and the aura spends one dose.
using BurstOnCast = Value<ModifierKind::BurstOnCast, float>;
/// When this aura ends or is dispelled, the doses left go back to the caster as that aura (an
/// aura).
using Returns = Value<ModifierKind::Returns, std::string>;
/// Damage taken by any bearer of the same aura is shared evenly among all of them.
using Link = Flag<ModifierKind::Link>;
/// The bearer gains this much of its resource with each swing or weapon strike that lands.
using ResourceOnHit = Value<ModifierKind::ResourceOnHit, float>;
/// Combo points carry over from one target to the next.
using CarriesPoints = Flag<ModifierKind::CarriesPoints>;
/// Runs this share faster for each dose.
using SpeedPerDose = Value<ModifierKind::SpeedPerDose, float>;
/// The bearer gains this much of its resource with each swing that lands.
using ResourceOnSwing = Value<ModifierKind::ResourceOnSwing, float>;
/// Damage the bearer takes from the aura caster's attacks and swings this share higher for each
/// dose.
using HitsTakenPerDose = Value<ModifierKind::HitsTakenPerDose, float>;
/// At full doses this aura turns into that aura (an aura).
using Ripens = Value<ModifierKind::Ripens, std::string>;
/// As the aura lands, the bearer's newest harmful magic effect is removed.
using Cleanses = Flag<ModifierKind::Cleanses>;
/// Damage taken while stunned, feared or silenced is multiplied by this factor.
using ControlledDamageTaken = Value<ModifierKind::ControlledDamageTaken, float>;
/// The aura lasts only while its caster channels the spell that put it on.
using HeldByChannel = Flag<ModifierKind::HeldByChannel>;

// --- Kinds with a pair ---

/// Crit chance raised by `value` against targets under `control`: `CritVs(Stun, 0.5)`.
struct CritVs {
    /// The loss-of-control kind (first value).
    content::Control control = content::Control::Stun;
    /// The chance raised (second value).
    float value = 0.0f;

    bool operator==(const CritVs&) const = default;
};

/// Damage of that school dealt multiplied by this factor.
using SchoolDamageDealt = SchoolValue<ModifierKind::SchoolDamageDealt>;
/// Damage of that school taken multiplied by this factor.
using SchoolDamageTaken = SchoolValue<ModifierKind::SchoolDamageTaken>;
/// Damage of that school dealt this share higher for each dose.
using SchoolDamagePerDose = SchoolValue<ModifierKind::SchoolDamagePerDose>;
/// Healed for this share of that school's damage dealt, over time too.
using SchoolLeech = SchoolValue<ModifierKind::SchoolLeech>;

}  // namespace modifier

}  // namespace vornhall::content
