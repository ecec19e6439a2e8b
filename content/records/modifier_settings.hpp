#pragma once
// The modifier kinds that carry named settings, written as struct variants:
// `Periodic(interval: 3.0, amount: -160.0)`, settings in any order, those with a default
// may be left out. Texts name a spell or an aura of the same class file by its id; the
// content pack resolves them and checks every number later, the readers check form only.
// Units: times in seconds, distances in metres, shares as fractions of one.
//
// Sections: Orb charges, Shields, ticks and pulses, Spells and charges.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/schools.hpp"

namespace vornhall::content {

// --- Orb charges ---

/// The event that spends one charge of an `Orbs` aura.
enum class OrbsOn : std::uint8_t {
    /// An enemy's weapon blow lands on the bearer.
    WeaponBlow,
    /// The bearer takes damage.
    Damage,
};

/// `OrbsOn` names in declared order.
inline constexpr std::string_view orbs_on_names[] = {"WeaponBlow", "Damage"};

/// Reads a bare `OrbsOn` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, OrbsOn& out);
/// Writes an `OrbsOn` name.
void write_value(ron::Writer& writer, OrbsOn value);

/// The variants of `OrbEffectDef`.
namespace orb_effect {

/// `Strike(amount: 100.0, aura: Some("static_charge"))`: the striker takes `amount` Nature
/// damage and gets `aura` when given.
struct Strike {
    /// Damage dealt to the striker (required, unlike the `amount` of `Thorns`).
    float amount = 0.0f;
    /// Id of an aura put on the striker (default none).
    std::optional<std::string> aura;

    bool operator==(const Strike&) const = default;
};

/// `Heal(120.0)`: the bearer is healed for that much.
struct Heal {
    /// Healing.
    float amount = 0.0f;

    bool operator==(const Heal&) const = default;
};

/// `Mana(200.0)`: the bearer gains that much of its resource.
struct Mana {
    /// Resource gained.
    float amount = 0.0f;

    bool operator==(const Mana&) const = default;
};

}  // namespace orb_effect

/// What one spent orb charge does.
using OrbEffectDef = std::variant<orb_effect::Strike, orb_effect::Heal, orb_effect::Mana>;

namespace orb_effect {

// NOTE: declared beside the variants so that argument-dependent lookup finds them.

/// Reads an `OrbEffectDef`: `Strike(...)`, `Heal(amount)` or `Mana(amount)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, OrbEffectDef& out);
/// Writes an `OrbEffectDef`.
void write_value(ron::Writer& writer, const OrbEffectDef& value);

}  // namespace orb_effect

namespace modifier {

// --- Shields, ticks and pulses ---

/// Absorbs `share` of all magic damage taken, up to `most` in total.
struct MagicAbsorb {
    /// Share absorbed (required).
    float share = 0.0f;
    /// Most absorbed in all (required).
    std::uint32_t most = 0;

    bool operator==(const MagicAbsorb&) const = default;
};

/// When the aura ends with the bearer's health below the share `below`, it takes `amount`.
struct Reaper {
    /// Health line as a share of the bearer's health (required).
    float below = 0.0f;
    /// Damage taken below the line (required).
    float amount = 0.0f;

    bool operator==(const Reaper&) const = default;
};

/// Keeps the bearer from death once, leaving it at 1 health under the aura `reprieve`.
struct Purgatory {
    /// Id of the aura that holds the debt of healing (required).
    std::string reprieve;
    /// Id of the aura that marks the save as used (required).
    std::string spent;

    bool operator==(const Purgatory&) const = default;
};

/// `share` of the damage the bearer deals to the caster's allies goes to the caster, who
/// takes `kept` of it.
struct Intercept {
    /// Share redirected (required).
    float share = 0.0f;
    /// Share of the redirected damage the caster takes (required).
    float kept = 0.0f;

    bool operator==(const Intercept&) const = default;
};

/// Banks `share` of the healing of spell `from`, up to `most`, in aura `into`, for the next
/// `spent_by` to deal as extra damage.
struct HealingBank {
    /// Id of the spell whose healing is banked (required).
    std::string from;
    /// Share of that healing banked (required).
    float share = 0.0f;
    /// Id of the aura that holds the bank (required).
    std::string into;
    /// Most the bank holds (required).
    std::uint32_t most = 0;
    /// Id of the spell that spends the bank (required).
    std::string spent_by;

    bool operator==(const HealingBank&) const = default;
};

/// Healing past full health becomes the shield aura `aura` on the nearest ally within
/// `radius`.
struct Overflow {
    /// Metres (required).
    float radius = 0.0f;
    /// Id of the shield aura (required).
    std::string aura;

    bool operator==(const Overflow&) const = default;
};

/// Every `interval` the bearer takes `amount` of the aura's school; a negative amount heals.
struct Periodic {
    /// Seconds between ticks (required).
    float interval = 0.0f;
    /// Damage of each tick, negative for healing (required).
    float amount = 0.0f;

    bool operator==(const Periodic&) const = default;
};

/// Every `interval` the bearer hits the enemies within `radius`.
struct Pulse {
    /// Seconds between pulses (required).
    float interval = 0.0f;
    /// Metres (required).
    float radius = 0.0f;
    /// Damage of each pulse (default 0).
    float amount = 0.0f;
    /// Id of an aura each pulse puts on (default none).
    std::optional<std::string> aura;
    /// School of the damage; none: the aura's school (default none).
    std::optional<School> school;
    /// Each pulse is a weapon blow (default false).
    bool weapon = false;

    bool operator==(const Pulse&) const = default;
};

/// `spell` may be cast while moving at a target carrying the bearer's aura `aura`.
struct MoveCastAt {
    /// Id of the spell (required).
    std::string spell;
    /// Id of the aura the target must carry (required).
    std::string aura;
    /// Seconds added to such a cast (required).
    float slower = 0.0f;

    bool operator==(const MoveCastAt&) const = default;
};

/// Every `interval` heals the bearer for `share` of its health, or at full health the most
/// injured ally within `radius`.
struct Mending {
    /// Seconds between heals (required).
    float interval = 0.0f;
    /// Share of the bearer's health (required).
    float share = 0.0f;
    /// Metres (required).
    float radius = 0.0f;
    /// Id of a form aura the bearer must be in; none: always (default none).
    std::optional<std::string> form;

    bool operator==(const Mending&) const = default;
};

/// The bearer's heals shield their target for `share` of the heal as the aura `aura`.
struct ShieldOnHeal {
    /// Share of each heal (required).
    float share = 0.0f;
    /// Id of the shield aura (required).
    std::string aura;

    bool operator==(const ShieldOnHeal&) const = default;
};

/// The bearer's damage of `school` heals the most injured ally within `radius` for `share`.
struct Atonement {
    /// School of the damage that heals (required).
    School school = School::Physical;
    /// Share of that damage (required).
    float share = 0.0f;
    /// Metres (required).
    float radius = 0.0f;

    bool operator==(const Atonement&) const = default;
};

/// When the aura ends the bearer takes `amount` of `school`, and other enemies within
/// `radius` take `splash`.
struct Explode {
    /// School of the explosion (required).
    School school = School::Physical;
    /// Damage to the bearer (required).
    float amount = 0.0f;
    /// Damage to the others (default 0).
    float splash = 0.0f;
    /// Metres of the splash (default 0).
    float radius = 0.0f;
    /// Also explodes when dispelled (default false).
    bool dispelled = false;

    bool operator==(const Explode&) const = default;
};

/// The next cast of `spell` deals `damage` times as much, using up one dose.
struct Empower {
    /// Id of the spell (required).
    std::string spell;
    /// Factor on its damage or healing (required).
    float damage = 0.0f;

    bool operator==(const Empower&) const = default;
};

/// The charges of `spell` recharge `rate` times as fast.
struct Recharge {
    /// Id of the spell (required).
    std::string spell;
    /// How many times as fast (required).
    std::uint8_t rate = 0;

    bool operator==(const Recharge&) const = default;
};

/// The bearer loses `amount` mana every `interval`.
struct ManaBurn {
    /// Seconds between burns (required).
    float interval = 0.0f;
    /// Mana lost each time (required).
    float amount = 0.0f;

    bool operator==(const ManaBurn&) const = default;
};

/// The bearer gains `amount` of `resource` every `interval`.
struct Energize {
    /// Seconds between gains (required).
    float interval = 0.0f;
    /// Resource gained each time (required).
    float amount = 0.0f;
    /// The resource; none: the class's own (default none).
    std::optional<ResourceKind> resource;

    bool operator==(const Energize&) const = default;
};

/// Each attack also hits other enemies within `radius` of its target for `share` of it.
struct Cleave {
    /// Metres (required).
    float radius = 0.0f;
    /// Share of each attack (required).
    float share = 0.0f;

    bool operator==(const Cleave&) const = default;
};

/// All damage dealt also hits other enemies within `radius` of each target for `share`.
struct Sweep {
    /// Metres (required).
    float radius = 0.0f;
    /// Share of the damage (required).
    float share = 0.0f;
    /// Passes over enemies under a control that damage would break (default false).
    bool spares = false;

    bool operator==(const Sweep&) const = default;
};

/// Each direct heal plants the aura `aura`; the next blow on the target heals it for
/// `share` of the heal.
struct Seed {
    /// Share of the heal (required).
    float share = 0.0f;
    /// Id of the planted aura (required).
    std::string aura;

    bool operator==(const Seed&) const = default;
};

/// Every `interval` the aura `aura` is put on the bearer and the allies within `radius`.
struct Rally {
    /// Seconds between pulses (required).
    float interval = 0.0f;
    /// Metres (required).
    float radius = 0.0f;
    /// Id of the aura (required).
    std::string aura;

    bool operator==(const Rally&) const = default;
};

/// Each enemy weapon blow on the bearer is answered with `amount` Nature damage and `aura`.
struct Thorns {
    /// Damage to the striker (default 0).
    float amount = 0.0f;
    /// Id of an aura put on the striker (default none).
    std::optional<std::string> aura;

    bool operator==(const Thorns&) const = default;
};

/// The aura's doses are charges: each `on` spends one and sets off `effect`.
struct Orbs {
    /// The event that spends a charge (required).
    OrbsOn on = OrbsOn::WeaponBlow;
    /// What a spent charge does (required).
    OrbEffectDef effect;
    /// Shortest seconds between two charges spent, 0 for no limit (required).
    float lockout = 0.0f;

    bool operator==(const Orbs&) const = default;
};

/// Each `Exposed` dose makes the next spell of `school` of the caster deal `factor` times
/// as much to the bearer.
struct Exposed {
    /// School of the caster's spells (required).
    School school = School::Physical;
    /// Factor on their damage (required).
    float factor = 0.0f;

    bool operator==(const Exposed&) const = default;
};

// --- Spells and charges ---

/// `spell` heals `share` more for each of the bearer's heals over time on the target.
struct HealPerHot {
    /// Id of the spell (required).
    std::string spell;
    /// Extra share per heal over time (required).
    float share = 0.0f;

    bool operator==(const HealPerHot&) const = default;
};

/// The next cast of `spell` is `share` quicker, using up one dose.
struct Hurry {
    /// Id of the spell (required).
    std::string spell;
    /// Share of the cast time taken off (required).
    float share = 0.0f;

    bool operator==(const Hurry&) const = default;
};

/// Each dose takes `share` off the next cast of `spell`, `most` in all.
struct HurryAll {
    /// Id of the spell (required).
    std::string spell;
    /// Share taken off per dose (required).
    float share = 0.0f;
    /// Most taken off in all (default 1.0).
    float most = 1.0f;

    bool operator==(const HurryAll&) const = default;
};

/// `spell` is cast without interruption while the aura holds `at_least` doses.
struct Unkickable {
    /// Id of the spell (required).
    std::string spell;
    /// Doses needed (required; the pack counts 0 as 1).
    std::uint8_t at_least = 0;

    bool operator==(const Unkickable&) const = default;
};

/// A cast of `spell` made with `at_least` doses turns into the aura `aura`, which deals
/// `factor` of its damage later.
struct Doom {
    /// Id of the spell (required).
    std::string spell;
    /// Doses needed (required; the pack counts 0 as 1).
    std::uint8_t at_least = 0;
    /// Id of the aura the cast turns into (required).
    std::string aura;
    /// Share of the spell's damage the aura deals (required).
    float factor = 0.0f;

    bool operator==(const Doom&) const = default;
};

/// Each heal of `spell` also heals the most injured other ally within `radius` of its
/// target for `share`.
struct Echo {
    /// Id of the spell (required).
    std::string spell;
    /// Share of each heal (required).
    float share = 0.0f;
    /// Metres (required).
    float radius = 0.0f;

    bool operator==(const Echo&) const = default;
};

/// `spell` deals `share` more for each dose; unless `keeps`, the next cast spends them all.
struct EmpowerAll {
    /// Id of the spell (required).
    std::string spell;
    /// Extra damage per dose (required).
    float share = 0.0f;
    /// The doses stay after a cast (default false).
    bool keeps = false;

    bool operator==(const EmpowerAll&) const = default;
};

/// Each `spell` calls a second bolt for `share` of its damage.
struct Overload {
    /// Id of the spell (required).
    std::string spell;
    /// Share of the damage (required).
    float share = 0.0f;

    bool operator==(const Overload&) const = default;
};

/// `spell` costs `share` more for each dose.
struct CostPerDose {
    /// Id of the spell (required).
    std::string spell;
    /// Extra cost per dose (required).
    float share = 0.0f;

    bool operator==(const CostPerDose&) const = default;
};

}  // namespace modifier

}  // namespace vornhall::content
