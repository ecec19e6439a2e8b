#pragma once
// Triggers (procs): rules that ride on a unit, its bearer. When an event happens by or to
// the bearer, then, with a chance, at most once per cooldown, and only while certain auras
// are or are not on the bearer, a list of trigger effects takes place.
//
//     (on: Controlled, effects: [HealPercent(0.15)], cooldown: 20.0)
//     (on: Finisher(at_least: 5), effects: [ApplyAura(to: Bearer, aura: "slice")], chance: 0.2)
//
// Spells, pets, totems and talents hold triggers. Names inside are local spell, aura and pet
// ids of the bearer's class, resolved by the content pack; the reader checks form only (a
// `chance` of 2.0 reads). A named-field payload whose fields all have defaults is written
// with empty parentheses (`Finisher()`), never bare.
//
// Sections: Recipients, Events, Effects, The trigger.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/payload_enums.hpp"
#include "content/records/schools.hpp"

namespace vornhall::content {

// --- Recipients ---

/// Who receives a trigger effect; the value is its place in the list.
enum class TriggerTargetDef : std::uint8_t {
    /// The unit that carries the trigger.
    Bearer,
    /// The other unit of the event: the one struck, crit, healed or hit by the bearer, the
    /// one on which the named aura ticks, takes hold or ends, or the attacker.
    Other,
    /// The bearer's pet.
    Pet,
};

/// `TriggerTargetDef` names in declared order.
inline constexpr std::string_view trigger_target_names[] = {"Bearer", "Other", "Pet"};

/// Reads a bare `TriggerTargetDef` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TriggerTargetDef& out);
/// Writes a `TriggerTargetDef` name.
void write_value(ron::Writer& writer, TriggerTargetDef value);

/// Reads one `TriggerTargetDef` (a bare name).
[[nodiscard]] ron::Result<TriggerTargetDef> read_trigger_recipient(ron::Reader& reader);

// --- Events ---

/// The events of `TriggerOnDef`, one struct each, in declared order. A payload value is a
/// spell or aura name, a share in (0, 1), seconds or an amount as its comment says.
namespace trigger_on {

/// Any critical strike or critical heal of the bearer lands, swings included.
struct Crit {
    bool operator==(const Crit&) const = default;
};
/// The named spell of the bearer lands a critical strike or heal.
struct CritWith {
    std::string spell{};
    bool operator==(const CritWith&) const = default;
};
/// The bearer dodges an attack.
struct Dodge {
    bool operator==(const Dodge&) const = default;
};
/// A target dodges the bearer's attack.
struct Dodged {
    bool operator==(const Dodged&) const = default;
};
/// The bearer casts the named spell (a channel when it is finished).
struct Cast {
    std::string spell{};
    bool operator==(const Cast&) const = default;
};
/// The bearer kills a unit.
struct Kill {
    bool operator==(const Kill&) const = default;
};
/// The bearer falls below that share of its health.
struct HealthBelow {
    float share = 0.0f;
    bool operator==(const HealthBelow&) const = default;
};
/// A blow would kill the bearer; it is left at that share of its health instead.
struct FatalBlow {
    float share = 0.0f;
    bool operator==(const FatalBlow&) const = default;
};
/// The bearer leaves stealth.
struct LeaveStealth {
    bool operator==(const LeaveStealth&) const = default;
};
/// An auto attack of the bearer lands.
struct Swing {
    bool operator==(const Swing&) const = default;
};
/// A weapon strike of the bearer lands.
struct Strike {
    bool operator==(const Strike&) const = default;
};
/// The bearer's named damage-over-time aura ticks.
struct Tick {
    std::string aura{};
    bool operator==(const Tick&) const = default;
};
/// The bearer's named aura takes hold on a unit.
struct Applies {
    std::string aura{};
    bool operator==(const Applies&) const = default;
};
/// An enemy's swing strikes the bearer.
struct Struck {
    bool operator==(const Struck&) const = default;
};
/// An enemy's weapon attack lands on the bearer, absorbed or not.
struct Battered {
    bool operator==(const Battered&) const = default;
};
/// Any attack or spell of an enemy lands on the bearer.
struct Hurt {
    bool operator==(const Hurt&) const = default;
};
/// Each hit of the bearer's named spell lands.
struct Hits {
    std::string spell{};
    bool operator==(const Hits&) const = default;
};
/// Periodically, every so many seconds.
struct Every {
    float seconds = 0.0f;
    bool operator==(const Every&) const = default;
};
/// The bearer is stunned, feared or incapacitated.
struct Controlled {
    bool operator==(const Controlled&) const = default;
};
/// A direct heal of the bearer lands.
struct Heals {
    bool operator==(const Heals&) const = default;
};
/// A finisher of the bearer spends combo points; always written with parentheses.
struct Finisher {
    /// Fires only if the finisher spends at least this many points (default 1).
    std::uint8_t at_least = 1;
    /// The trigger's chance stands for each point spent (default false).
    bool per_point = false;
    bool operator==(const Finisher&) const = default;
};
/// The last dose of the bearer's named aura is spent.
struct Spent {
    std::string aura{};
    bool operator==(const Spent&) const = default;
};
/// The named aura ends, run out or removed.
struct Ends {
    std::string aura{};
    bool operator==(const Ends&) const = default;
};
/// Each time the bearer has spent that much mana.
struct ManaSpent {
    float amount = 0.0f;
    bool operator==(const ManaSpent&) const = default;
};
/// Each time shields on the bearer have absorbed that much damage.
struct Absorbed {
    float amount = 0.0f;
    bool operator==(const Absorbed&) const = default;
};
/// Each time the named aura has absorbed a given amount.
struct AbsorbedBy {
    /// The aura whose absorption is counted (required).
    std::string aura{};
    /// The amount absorbed that fires the trigger once (required).
    float every = 0.0f;
    bool operator==(const AbsorbedBy&) const = default;
};
/// The bearer falls below that share of its mana.
struct ManaBelow {
    float share = 0.0f;
    bool operator==(const ManaBelow&) const = default;
};
/// The bearer interrupts a cast.
struct Interrupts {
    bool operator==(const Interrupts&) const = default;
};
/// The bearer's named spell interrupts a cast.
struct InterruptsWith {
    std::string spell{};
    bool operator==(const InterruptsWith&) const = default;
};
/// An ally within a radius falls below a share of its health.
struct AllyHealthBelow {
    /// The share of health (required).
    float line = 0.0f;
    /// Metres within which the ally must be (required).
    float radius = 0.0f;
    bool operator==(const AllyHealthBelow&) const = default;
};
/// The bearer's pet is stunned, feared or incapacitated.
struct PetControlled {
    bool operator==(const PetControlled&) const = default;
};
/// The bearer's pet dies.
struct PetDies {
    bool operator==(const PetDies&) const = default;
};
/// Each time the bearer has spent that much of its resource.
struct ResourceSpent {
    float amount = 0.0f;
    bool operator==(const ResourceSpent&) const = default;
};
/// A unit dies while it carries the bearer's named aura.
struct Outlived {
    std::string aura{};
    bool operator==(const Outlived&) const = default;
};

}  // namespace trigger_on

/// The event that sets a trigger off; the variant index is the event's number (0 to 33).
using TriggerOnDef =
    std::variant<trigger_on::Crit, trigger_on::CritWith, trigger_on::Dodge, trigger_on::Dodged,
                 trigger_on::Cast, trigger_on::Kill, trigger_on::HealthBelow, trigger_on::FatalBlow,
                 trigger_on::LeaveStealth, trigger_on::Swing, trigger_on::Strike, trigger_on::Tick,
                 trigger_on::Applies, trigger_on::Struck, trigger_on::Battered, trigger_on::Hurt,
                 trigger_on::Hits, trigger_on::Every, trigger_on::Controlled, trigger_on::Heals,
                 trigger_on::Finisher, trigger_on::Spent, trigger_on::Ends, trigger_on::ManaSpent,
                 trigger_on::Absorbed, trigger_on::AbsorbedBy, trigger_on::ManaBelow,
                 trigger_on::Interrupts, trigger_on::InterruptsWith, trigger_on::AllyHealthBelow,
                 trigger_on::PetControlled, trigger_on::PetDies, trigger_on::ResourceSpent,
                 trigger_on::Outlived>;

namespace trigger_on {

/// Reads one `TriggerOnDef`; an unknown name fails listing the 34 names in order.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TriggerOnDef& out);
/// Writes a `TriggerOnDef` in the form it is read.
void write_value(ron::Writer& writer, const TriggerOnDef& value);

}  // namespace trigger_on

// --- Effects ---

/// The effects of `TriggerEffectDef`, one struct each, in declared order. "The other unit"
/// is the event's other unit (`TriggerTargetDef::Other`).
namespace trigger_effect {

/// Puts the aura on the recipient.
struct ApplyAura {
    /// Who receives the aura (required).
    TriggerTargetDef to = TriggerTargetDef::Bearer;
    /// The aura's name (required).
    std::string aura{};
    bool operator==(const ApplyAura&) const = default;
};
/// The bearer gains that much of its resource.
struct GainResource {
    float amount = 0.0f;
    bool operator==(const GainResource&) const = default;
};
/// Gives back that share of the cost of the spell that set the trigger off.
struct Refund {
    float share = 0.0f;
    bool operator==(const Refund&) const = default;
};
/// The named spell is ready again.
struct ResetCooldown {
    std::string spell{};
    bool operator==(const ResetCooldown&) const = default;
};
/// Acts on the bearer's runes.
struct Runes {
    RuneEffectDef effect{};
    bool operator==(const Runes&) const = default;
};
/// Takes time off the named spell's cooldown.
struct Hasten {
    /// The spell (required).
    std::string spell{};
    /// Seconds taken off its remaining cooldown (required).
    float by = 0.0f;
    /// `by` counts once per combo point the finisher spent (default false).
    bool per_point = false;
    bool operator==(const Hasten&) const = default;
};
/// Awards that many combo points, on the other unit.
struct ComboPoints {
    std::uint8_t count = 0;
    bool operator==(const ComboPoints&) const = default;
};
/// Heals the bearer for that share of its health.
struct HealPercent {
    float share = 0.0f;
    bool operator==(const HealPercent&) const = default;
};
/// Heals for a share of health for every so many doses of the aura.
struct HealPerDose {
    /// The aura whose doses count (required).
    std::string aura{};
    /// Doses per heal (default 1).
    std::uint8_t every = 1;
    /// The share of health healed for every `every` doses (required).
    float share = 0.0f;
    bool operator==(const HealPerDose&) const = default;
};
/// The bearer makes that many extra swings at once.
struct ExtraSwings {
    std::uint8_t count = 0;
    bool operator==(const ExtraSwings&) const = default;
};
/// Deals the amount as damage of the school to the other unit.
struct Damage {
    /// The school of the damage (required).
    School school = School::Physical;
    /// The damage (required).
    float amount = 0.0f;
    bool operator==(const Damage&) const = default;
};
/// The bearer leaps.
struct Leap {
    /// Metres leapt (required).
    float distance = 0.0f;
    /// Leap backward instead of forward (default false).
    bool back = false;
    bool operator==(const Leap&) const = default;
};
/// The bearer casts the named spell at once, even while stunned.
struct Cast {
    std::string spell{};
    bool operator==(const Cast&) const = default;
};
/// Removes the named aura from the bearer.
struct RemoveAura {
    std::string aura{};
    bool operator==(const RemoveAura&) const = default;
};
/// Uses up one dose of the named aura on the bearer.
struct UseDose {
    std::string aura{};
    bool operator==(const UseDose&) const = default;
};
/// The named spell strikes again at a share of its damage.
struct Echo {
    /// The spell (required).
    std::string spell{};
    /// The share of its damage (required).
    float share = 0.0f;
    bool operator==(const Echo&) const = default;
};
/// Hurls one orb of the bearer's Lightning Shield at the other unit.
struct Discharge {
    /// Nature damage of the orb (required).
    float amount = 0.0f;
    bool operator==(const Discharge&) const = default;
};
/// The named spell strikes again at once.
struct StrikeAgain {
    std::string spell{};
    bool operator==(const StrikeAgain&) const = default;
};
/// Turns up to that much of the bearer's mana into as much healing at once.
struct ManaToHealth {
    float amount = 0.0f;
    bool operator==(const ManaToHealth&) const = default;
};
/// Frees the recipient from the loss-of-control effects on it.
struct BreakFree {
    TriggerTargetDef to = TriggerTargetDef::Bearer;
    bool operator==(const BreakFree&) const = default;
};
/// The bearer's dead pet rises again where it fell with that share of its health.
struct RevivePet {
    float share = 0.0f;
    bool operator==(const RevivePet&) const = default;
};
/// Summons one of the class's pets beside the target for a time.
struct Summon {
    /// The pet (required).
    std::string pet{};
    /// Seconds it lasts (required).
    float duration = 0.0f;
    bool operator==(const Summon&) const = default;
};
/// Sacrifices the bearer's pet; the value is the share of the heal that comes of it.
struct SacrificePet {
    float share = 0.0f;
    bool operator==(const SacrificePet&) const = default;
};

}  // namespace trigger_effect

/// One effect of a trigger; the variant index is the effect's number (0 to 22).
using TriggerEffectDef =
    std::variant<trigger_effect::ApplyAura, trigger_effect::GainResource, trigger_effect::Refund,
                 trigger_effect::ResetCooldown, trigger_effect::Runes, trigger_effect::Hasten,
                 trigger_effect::ComboPoints, trigger_effect::HealPercent,
                 trigger_effect::HealPerDose, trigger_effect::ExtraSwings, trigger_effect::Damage,
                 trigger_effect::Leap, trigger_effect::Cast, trigger_effect::RemoveAura,
                 trigger_effect::UseDose, trigger_effect::Echo, trigger_effect::Discharge,
                 trigger_effect::StrikeAgain, trigger_effect::ManaToHealth,
                 trigger_effect::BreakFree, trigger_effect::RevivePet, trigger_effect::Summon,
                 trigger_effect::SacrificePet>;

namespace trigger_effect {

/// Reads one `TriggerEffectDef`; an unknown name fails listing the 23 names in order.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TriggerEffectDef& out);
/// Writes a `TriggerEffectDef` in the form it is read.
void write_value(ron::Writer& writer, const TriggerEffectDef& value);

}  // namespace trigger_effect

// --- The trigger ---

/// One trigger. Compared field by field (floats as numbers: 0 equals -0, NaN never equal).
struct TriggerDef {
    /// The event that sets the trigger off (required).
    TriggerOnDef on{};
    /// What happens when it fires, in list order; an entry listed three times happens three
    /// times (required; may be empty).
    std::vector<TriggerEffectDef> effects{};
    /// Seconds after firing during which it cannot fire again; 0 is none (default 0.0).
    float cooldown = 0.0f;
    /// The probability that an occurrence of the event fires it (default 1.0).
    float chance = 1.0f;
    /// Aura names: it does not fire while the bearer carries any of them (default empty).
    std::vector<std::string> unless{};
    /// Aura names: it fires only while the bearer carries them (default empty).
    std::vector<std::string> with{};

    bool operator==(const TriggerDef&) const = default;
};

/// Reads a `TriggerDef` record (its name `TriggerDef` may stand before it). Without both
/// `on` and `effects` the error names `on`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TriggerDef& out);
/// Writes a `TriggerDef` record, every field in declared order.
void write_value(ron::Writer& writer, const TriggerDef& value);

/// The event's name, as written (`"Finisher"`).
[[nodiscard]] std::string_view trigger_on_name(const TriggerOnDef& value) noexcept;
/// The trigger effect's name, as written (`"ApplyAura"`).
[[nodiscard]] std::string_view trigger_effect_name(const TriggerEffectDef& value) noexcept;

/// Reads one `TriggerDef` at the reader's position.
[[nodiscard]] ron::Result<TriggerDef> read_trigger_def(ron::Reader& reader);

}  // namespace vornhall::content
