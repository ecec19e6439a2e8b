#pragma once
// What an aura does to its bearer while it lasts: the modifier enumeration `ModifierDef`.
// The content writes a modifier as a bare name (`Stealth`), a name with one value
// (`Slow(0.3)`, `Absorb(900)`, `Quicken("regrowth")`, `Control(Stun)`, `LockSchool(Holy)`),
// a name with a pair (`SchoolDamageTaken(Physical, 0.75)`) or a name with named settings
// (`MagicAbsorb(share: 0.75, most: 2600)`). Reading checks form only; ids and ranges are
// the content pack's.
//
// Sections: The enumeration, Reading, writing and printing.

#include <string>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/modifier_kinds.hpp"
#include "content/records/modifier_settings.hpp"

namespace vornhall::content {

// --- The enumeration ---

/// One thing an aura does to its bearer: one of the 136 kinds with its payload. The
/// alternative's index is its `ModifierKind`. Two modifiers are equal when their kinds and
/// payloads are equal (floats as numbers: 0 equals -0, NaN equals nothing).
using ModifierDef = std::variant<
    modifier::Control, modifier::Frozen, modifier::Slow, modifier::FadingSlow,
    modifier::MagicAbsorb, modifier::WardMagic, modifier::HealAbsorb, modifier::Reaper,
    modifier::Drain, modifier::Purgatory, modifier::Reprieve, modifier::Mirrored, modifier::Feeds,
    modifier::Intercept, modifier::HealingBank, modifier::Overflow, modifier::ImmuneAll,
    modifier::ImmuneControl, modifier::Absorb, modifier::DamageTaken, modifier::AreaDamageTaken,
    modifier::HealingTaken, modifier::Periodic, modifier::ReflectSpell, modifier::Crit,
    modifier::Dodge, modifier::Health, modifier::SwingDamage, modifier::DamageDealt,
    modifier::CritVs, modifier::CritVsFrozen, modifier::Pulse, modifier::Speed,
    modifier::ImmuneSlow, modifier::Leech, modifier::CritLeech, modifier::Uninterruptible,
    modifier::Occupied, modifier::Quicken, modifier::MoveCast, modifier::MoveCastOnce,
    modifier::SparesFragile, modifier::MoveCastAt, modifier::Mending, modifier::Ward,
    modifier::ShieldOnHeal, modifier::Atonement, modifier::SchoolDamageDealt,
    modifier::SchoolDamageTaken, modifier::LockSchool, modifier::DispelBackfire, modifier::Poison,
    modifier::Wounding, modifier::Stealth, modifier::ActsStealthed, modifier::ImmuneMagic,
    modifier::FeignDeath, modifier::Pacify, modifier::Scale, modifier::Redirect,
    modifier::NoCritsTaken, modifier::Explode, modifier::Empower, modifier::FreeCast,
    modifier::SureCrit, modifier::ReflectSpells, modifier::Recharge, modifier::AttackSpeed,
    modifier::AttackSpeedPerDose, modifier::ManaBurn, modifier::Energize, modifier::Cleave,
    modifier::Sweep, modifier::Bond, modifier::ImmunePhysical, modifier::HealingDone,
    modifier::Unbound, modifier::Beacon, modifier::Sacrifice, modifier::Retaliate,
    modifier::HealsAttackers, modifier::Haste, modifier::GlobalHaste, modifier::GlobalCooldown,
    modifier::Siphon, modifier::Grows, modifier::Steady, modifier::DotLeech, modifier::DotsTaken,
    modifier::BleedsTaken, modifier::HitsTaken, modifier::DamagePerDose,
    modifier::SchoolDamagePerDose, modifier::Focused, modifier::Then, modifier::MaxHealth,
    modifier::Revealed, modifier::Unhealable, modifier::Bloom, modifier::Spread,
    modifier::HealPerHot, modifier::Thorns, modifier::Clearcasting, modifier::Instant,
    modifier::CostFactor, modifier::DamageTakenPerDose, modifier::Seed, modifier::Rally,
    modifier::DotsEmpower, modifier::SchoolLeech, modifier::Reversed, modifier::Grounding,
    modifier::Orbs, modifier::OrbsReturn, modifier::Hurry, modifier::HurryAll, modifier::Fades,
    modifier::Unkickable, modifier::Doom, modifier::BurstOnCast, modifier::Returns, modifier::Echo,
    modifier::Link, modifier::ResourceOnHit, modifier::CarriesPoints, modifier::SpeedPerDose,
    modifier::ResourceOnSwing, modifier::HitsTakenPerDose, modifier::Ripens, modifier::Exposed,
    modifier::EmpowerAll, modifier::Overload, modifier::Cleanses, modifier::ControlledDamageTaken,
    modifier::HeldByChannel, modifier::CostPerDose>;

static_assert(std::variant_size_v<ModifierDef> == modifier_kind_count);

/// The kind of `modifier`.
[[nodiscard]] inline ModifierKind modifier_kind(const ModifierDef& modifier) noexcept {
    return static_cast<ModifierKind>(modifier.index());
}

/// The name of `kind` as written in the content.
[[nodiscard]] inline std::string_view modifier_kind_name(ModifierKind kind) noexcept {
    return modifier_kind_names[static_cast<std::size_t>(kind)];
}

// --- Reading, writing and printing ---

namespace modifier {

// NOTE: declared beside the kinds so that argument-dependent lookup finds them for lists
// and optional values of `ModifierDef`.

/// Reads one modifier: its kind name, then the payload the kind declares. An unknown name
/// fails naming `ModifierDef` and listing the 136 names; a pair with one value fails with
/// "invalid length 1, expected tuple variant ModifierDef::CritVs with 2 elements"; the
/// settings' errors name the kind as `ModifierDef::Kind`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ModifierDef& out);
/// Writes one modifier in its content form, every setting written.
void write_value(ron::Writer& writer, const ModifierDef& value);

}  // namespace modifier

/// Reads one modifier at the reader's position.
[[nodiscard]] ron::Result<ModifierDef> read_modifier_value(ron::Reader& reader);
/// Reads a bracketed list of modifiers (`[]` gives none), in written order.
[[nodiscard]] ron::Result<std::vector<ModifierDef>> read_modifier_list(ron::Reader& reader);

/// The modifier in debug notation, as content messages show it: `Stealth`, `Slow(0.3)`,
/// `Quicken("regrowth")`, `CritVs(Stun, 0.5)`, `HurryAll { spell: "chaos_bolt", share: 0.1,
/// most: 1.0 }`. Floats always carry a decimal point.
[[nodiscard]] std::string format_modifier(const ModifierDef& modifier);

}  // namespace vornhall::content
