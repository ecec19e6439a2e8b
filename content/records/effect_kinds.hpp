#pragma once
// Effect kinds: what an effect does to each of its recipients, the `effect` field of an
// `EffectDef` (effects.hpp). Fifty kinds; a kind is written as its bare name
// (`RemoveHarmful`), with one value in parentheses (`Damage(335.0)`, `ApplyAura("hamstring")`,
// `ComboPoints(2)`, `RemoveControls([Stun, Root])`, `CommandPet(Attack)`,
// `Runes(Hasten(2.0))`) or with named fields like a record (`Dispel(count: 1)`,
// `Chain(jumps: 2, radius: 10.0, falloff: 0.85)`), even when it has a single field.
//
// Amounts are plain health, damage or resource numbers, fractions run from 0 to 1, times are
// seconds, distances metres and speeds metres a second. Texts are local ids of auras, traps,
// areas, pets or spells of the same class file. The reader takes values as written; names,
// ranges and which recipients a kind accepts are the content pack's checks.
//
// Sections: Kinds, The enumeration, Reading.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/controls.hpp"
#include "content/records/payload_enums.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

// --- Kinds ---

/// The kinds of `EffectKindDef`, one struct each, in declared order. Fields without a
/// note are the kind's one payload value; noted fields are named fields.
namespace effect_kind {

/// Takes the amount as damage of the spell's school.
struct Damage {
    float amount = 0.0f;
    bool operator==(const Damage&) const = default;
};
/// Is healed for the amount.
struct Heal {
    float amount = 0.0f;
    bool operator==(const Heal&) const = default;
};
/// Gets the named aura.
struct ApplyAura {
    std::string aura{};
    bool operator==(const ApplyAura&) const = default;
};
/// Loses its loss-of-control effects of the listed kinds (written order kept).
struct RemoveControls {
    std::vector<Control> controls{};
    bool operator==(const RemoveControls&) const = default;
};
/// Loses all its stun, incapacitate, disorient, fear, horror, root, silence and slowing effects.
struct BreakFree {
    bool operator==(const BreakFree&) const = default;
};
/// Loses all its harmful effects.
struct RemoveHarmful {
    bool operator==(const RemoveHarmful&) const = default;
};
/// Has its spellcasting interrupted and is locked out of that school.
struct Interrupt {
    /// Seconds the recipient cannot cast spells of the interrupted school (required).
    float lockout = 0.0f;
    /// An aura a landed interrupt leaves on the caster; while the caster bears it, this interrupt
    /// does not happen again (default none).
    std::optional<std::string> spent{};
    bool operator==(const Interrupt&) const = default;
};
/// The recipient charges to the spell's target.
struct Dash {
    /// Metres per second of the charge (required).
    float speed = 0.0f;
    bool operator==(const Dash&) const = default;
};
/// The caster teleports straight forward.
struct Blink {
    /// Metres moved forward (required).
    float distance = 0.0f;
    bool operator==(const Blink&) const = default;
};
/// The caster or its pet leaps forward or backward.
struct Leap {
    /// Metres leapt (required).
    float distance = 0.0f;
    /// Leap backward instead of forward (default false).
    bool back = false;
    bool operator==(const Leap&) const = default;
};
/// Gains the amount of its resource.
struct GainResource {
    float amount = 0.0f;
    bool operator==(const GainResource&) const = default;
};
/// Loses all of its resource.
struct DrainResource {
    bool operator==(const DrainResource&) const = default;
};
/// Loses the named aura.
struct RemoveAura {
    std::string aura{};
    bool operator==(const RemoveAura&) const = default;
};
/// Loses magic effects: harmful ones from an ally, helpful ones from an enemy.
struct Dispel {
    /// The most magic effects removed from one recipient (required).
    std::uint8_t count = 0;
    /// Immunities are removed too (default false).
    bool immunity = false;
    /// Removing an aura with a dispel-backfire modifier sets the backfire off (default true).
    bool backfires = true;
    bool operator==(const Dispel&) const = default;
};
/// Is pulled to the caster.
struct Pull {
    /// Metres per second of the pull (required).
    float speed = 0.0f;
    bool operator==(const Pull&) const = default;
};
/// Is knocked back, away from the caster.
struct Knockback {
    /// Metres knocked back (required).
    float distance = 0.0f;
    bool operator==(const Knockback&) const = default;
};
/// The caster's listed auras last longer, on every unit that bears them.
struct ExtendAuras {
    /// Seconds added to each such aura's remaining time (required).
    float by = 0.0f;
    /// The auras to lengthen (required; may be empty).
    std::vector<std::string> auras{};
    bool operator==(const ExtendAuras&) const = default;
};
/// Loses up to an amount of mana and takes damage for each point burned.
struct BurnMana {
    /// The most mana burned (required).
    float amount = 0.0f;
    /// Damage for each point of mana burned (required).
    float damage = 0.0f;
    bool operator==(const BurnMana&) const = default;
};
/// The caster takes the amount as damage if the spell hurts its target and the target survives.
struct Backlash {
    float amount = 0.0f;
    bool operator==(const Backlash&) const = default;
};
/// The caster is healed for this fraction of the damage the spell deals its target.
struct Leech {
    float share = 0.0f;
    bool operator==(const Leech&) const = default;
};
/// The caster spends all the rest of its resource; the recipient takes this damage for each point
/// spent.
struct Unload {
    float damage = 0.0f;
    bool operator==(const Unload&) const = default;
};
/// Gets that many combo points put on it.
struct ComboPoints {
    std::uint8_t count = 0;
    bool operator==(const ComboPoints&) const = default;
};
/// Has the named aura used up, taking damage for each of its doses.
struct Consume {
    /// The aura whose doses are used up (required).
    std::string aura{};
    /// Damage for each dose used up (required).
    float damage = 0.0f;
    bool operator==(const Consume&) const = default;
};
/// The caster steps to the spot behind its target.
struct StepBehind {
    bool operator==(const StepBehind&) const = default;
};
/// Tells the caster's pet to attack or to come back.
struct CommandPet {
    PetCommand command = PetCommand::Attack;
    bool operator==(const CommandPet&) const = default;
};
/// The caster's pet comes back to life at the caster's side.
struct RevivePet {
    bool operator==(const RevivePet&) const = default;
};
/// The named trap is thrown to the recipient's spot.
struct Trap {
    std::string trap{};
    bool operator==(const Trap&) const = default;
};
/// The named area is laid at the recipient's spot.
struct Area {
    std::string area{};
    bool operator==(const Area&) const = default;
};
/// Is healed for this fraction of its full health (1 heals to full).
struct HealShare {
    float share = 0.0f;
    bool operator==(const HealShare&) const = default;
};
/// A pet of the class file is summoned for a time.
struct Summon {
    /// Local id of one of the class's pets, summons or totems (required).
    std::string pet{};
    /// Seconds the summoned unit lasts (required).
    float duration = 0.0f;
    /// The beast appears beside its target (default false).
    bool at_target = false;
    /// With `at_target`: metres from the target at which it rises; 0 is right beside it (default
    /// 0.0).
    float distance = 0.0f;
    bool operator==(const Summon&) const = default;
};
/// The caster moves onto its own trap of that name.
struct Teleport {
    std::string trap{};
    bool operator==(const Teleport&) const = default;
};
/// Takes the amount for each of the caster's damage-over-time effects on it.
struct DamagePerDot {
    float amount = 0.0f;
    bool operator==(const DamagePerDot&) const = default;
};
/// The caster is healed for this fraction of its health for each of its diseases on the recipient.
struct HealPerDot {
    float share = 0.0f;
    bool operator==(const HealPerDot&) const = default;
};
/// The caster's diseases on it spread to every enemy within `radius` and are renewed.
struct Spread {
    /// Metres around the recipient (required).
    float radius = 0.0f;
    bool operator==(const Spread&) const = default;
};
/// Each of the caster's diseases on it deals that many seconds of its damage at once.
struct BurstDots {
    float seconds = 0.0f;
    bool operator==(const BurstDots&) const = default;
};
/// Takes more damage for each of the caster's auras of one school on it.
struct DamagePerOwnAura {
    /// Damage for each such aura (required).
    float amount = 0.0f;
    /// The school an aura must have to count (required).
    School school = School::Physical;
    bool operator==(const DamagePerOwnAura&) const = default;
};
/// Gets the named aura as an aura of the caster's owner.
struct OwnersAura {
    std::string aura{};
    bool operator==(const OwnersAura&) const = default;
};
/// The caster or its pet loses that much health, which cannot kill it.
struct PayHealth {
    float amount = 0.0f;
    bool operator==(const PayHealth&) const = default;
};
/// Loses up to that much mana, which the caster gains.
struct DrainMana {
    float amount = 0.0f;
    bool operator==(const DrainMana&) const = default;
};
/// The caster's named aura on it lasts its full time again.
struct RefreshAura {
    std::string aura{};
    bool operator==(const RefreshAura&) const = default;
};
/// Loses its newest helpful magic effect to the caster, for at most `most` seconds.
struct Steal {
    /// The longest time the stolen effect lasts on the caster, in seconds (required).
    float most = 0.0f;
    bool operator==(const Steal&) const = default;
};
/// The caster spends up to `most` more of its resource; the recipient takes `each` damage a point.
struct UnloadUpTo {
    /// Damage for each point spent (required).
    float each = 0.0f;
    /// The most further points spent (required).
    float most = 0.0f;
    bool operator==(const UnloadUpTo&) const = default;
};
/// Is freed from roots and slows.
struct Unshackle {
    bool operator==(const Unshackle&) const = default;
};
/// Gains the amount of the named resource.
struct Gain {
    /// Which resource is given (required).
    ResourceKind resource = ResourceKind::Mana;
    /// How much of it (required).
    float amount = 0.0f;
    bool operator==(const Gain&) const = default;
};
/// Has the caster's healing-over-time effect on it used up, and is healed for the amount.
struct ConsumeHot {
    float amount = 0.0f;
    bool operator==(const ConsumeHot&) const = default;
};
/// It and the caster trade their shares of full health.
struct SwapHealth {
    bool operator==(const SwapHealth&) const = default;
};
/// The caster has the named spell ready again.
struct ResetCooldown {
    std::string spell{};
    bool operator==(const ResetCooldown&) const = default;
};
/// The caster's runes come back.
struct Runes {
    RuneEffectDef effect{};
    bool operator==(const Runes&) const = default;
};
/// The spell leaps on from its target to further enemies.
struct Chain {
    /// How many leaps follow the first strike (required).
    std::uint8_t jumps = 0;
    /// Metres a leap can reach (required).
    float radius = 0.0f;
    /// Each leap deals this share of the leap before it (required).
    float falloff = 0.0f;
    /// Factor on the first strike when there is no enemy to leap to (default 1.0).
    float alone = 1.0f;
    bool operator==(const Chain&) const = default;
};
/// Is struck by orbs of the caster's lightning shield as well.
struct Discharge {
    /// Nature damage of each orb (required).
    float amount = 0.0f;
    /// The most orbs hurled; none hurls every orb (default none).
    std::optional<std::uint8_t> most;
    bool operator==(const Discharge&) const = default;
};

}  // namespace effect_kind

// --- The enumeration ---

/// One effect kind; the variant index is the kind's number (0 to 49). Two kinds are equal
/// when kind and payload are equal (floats as numbers: 0 equals -0, NaN never equal).
using EffectKindDef = std::variant<
    effect_kind::Damage, effect_kind::Heal, effect_kind::ApplyAura, effect_kind::RemoveControls,
    effect_kind::BreakFree, effect_kind::RemoveHarmful, effect_kind::Interrupt, effect_kind::Dash,
    effect_kind::Blink, effect_kind::Leap, effect_kind::GainResource, effect_kind::DrainResource,
    effect_kind::RemoveAura, effect_kind::Dispel, effect_kind::Pull, effect_kind::Knockback,
    effect_kind::ExtendAuras, effect_kind::BurnMana, effect_kind::Backlash, effect_kind::Leech,
    effect_kind::Unload, effect_kind::ComboPoints, effect_kind::Consume, effect_kind::StepBehind,
    effect_kind::CommandPet, effect_kind::RevivePet, effect_kind::Trap, effect_kind::Area,
    effect_kind::HealShare, effect_kind::Summon, effect_kind::Teleport, effect_kind::DamagePerDot,
    effect_kind::HealPerDot, effect_kind::Spread, effect_kind::BurstDots,
    effect_kind::DamagePerOwnAura, effect_kind::OwnersAura, effect_kind::PayHealth,
    effect_kind::DrainMana, effect_kind::RefreshAura, effect_kind::Steal, effect_kind::UnloadUpTo,
    effect_kind::Unshackle, effect_kind::Gain, effect_kind::ConsumeHot, effect_kind::SwapHealth,
    effect_kind::ResetCooldown, effect_kind::Runes, effect_kind::Chain, effect_kind::Discharge>;

// --- Reading ---

namespace effect_kind {

// NOTE: declared beside the kinds so that argument-dependent lookup finds them for
// `std::variant<effect_kind::...>` inside records, lists and optional values.

/// Reads one `EffectKindDef`; an unknown kind fails naming `EffectKindDef` and listing the
/// 50 names in order.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, EffectKindDef& out);
/// Writes an `EffectKindDef` in the form it is read.
void write_value(ron::Writer& writer, const EffectKindDef& value);

}  // namespace effect_kind

/// The kind's name, as written (`"Damage"`).
[[nodiscard]] std::string_view effect_kind_name(const EffectKindDef& value) noexcept;

/// Reads one `EffectKindDef` (the value of an effect's `effect` field).
[[nodiscard]] ron::Result<EffectKindDef> read_effect_kind(ron::Reader& reader);

}  // namespace vornhall::content
