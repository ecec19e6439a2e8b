#pragma once
// Talent effects: one thing a talent, or a specialisation by itself, does to a hero: a
// better chance to crit or dodge, one spell or aura changed in one respect, an aura always
// carried, a spell learned or swapped, a trigger carried, the pet, the weapon swing, or
// which runes are Death runes.
//
//     Spell("rejuvenation", InForm((form: "moonkin_form", cost: 200.0)))
//     Spell("penance", Channel(duration: 2.5, ticks: 5))
//     Aura("evasion", Without(Dodge(0.5)))
//     Replace("arcane_shot", "cobra_shot")
//     Trigger((on: PetDies, effects: [ApplyAura(to: Bearer, aura: "raise_dead")]))
//     DeathRunes(Blood)
//
// Ids inside are local ids of the hero's class and specialisation, resolved by the content
// pack; the readers check form only.
//
// Sections: Rune colours, Spell changes, Aura changes, Talent effects.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/conditions.hpp"
#include "content/records/controls.hpp"
#include "content/records/effects.hpp"
#include "content/records/modifiers.hpp"
#include "content/records/spell_costs.hpp"
#include "content/records/triggers.hpp"

namespace vornhall::content {

// --- Rune colours ---

/// A colour of rune; the value is its place in the list.
enum class RuneKind : std::uint8_t { Blood, Frost, Unholy };

/// `RuneKind` names in declared order.
inline constexpr std::string_view rune_kind_names[] = {"Blood", "Frost", "Unholy"};

/// Reads a bare `RuneKind` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RuneKind& out);
/// Writes a `RuneKind` name.
void write_value(ron::Writer& writer, RuneKind value);

// --- Spell changes ---

/// The variants of `SpellChangeDef`, in declared order: what a talent changes in one spell.
namespace spell_change {

/// A spell cast on its caster may be cast on an ally within `range` metres instead.
struct OnAlly {
    float range = 0.0f;
    bool operator==(const OnAlly&) const = default;
};
/// Its `Damage` effects are multiplied by `factor`.
struct Damage {
    float factor = 0.0f;
    bool operator==(const Damage&) const = default;
};
/// Its `Heal`, `HealShare` and `HealPerDot` effects are multiplied by `factor`.
struct Healing {
    float factor = 0.0f;
    bool operator==(const Healing&) const = default;
};
/// Its cost is multiplied by `factor`.
struct Cost {
    float factor = 0.0f;
    bool operator==(const Cost&) const = default;
};
/// `seconds` are added to its cooldown.
struct Cooldown {
    float seconds = 0.0f;
    bool operator==(const Cooldown&) const = default;
};
/// `seconds` are added to its cast time (or its channel's duration).
struct CastTime {
    float seconds = 0.0f;
    bool operator==(const CastTime&) const = default;
};
/// `metres` are added to its range.
struct Range {
    float metres = 0.0f;
    bool operator==(const Range&) const = default;
};
/// The distances of its `Blink` and `Leap` effects are multiplied by `factor`.
struct Distance {
    float factor = 0.0f;
    bool operator==(const Distance&) const = default;
};
/// It can be cast while moving.
struct CastWhileMoving {
    bool operator==(const CastWhileMoving&) const = default;
};
/// It can be cast in any form.
struct AnyForm {
    bool operator==(const AnyForm&) const = default;
};
/// `share` is added to its own extra critical strike chance.
struct Crit {
    float share = 0.0f;
    bool operator==(const Crit&) const = default;
};
/// `effect` is added to its effects.
struct AddEffect {
    EffectDef effect{};
    bool operator==(const AddEffect&) const = default;
};
/// It holds `count` charges.
struct Charges {
    std::uint8_t count = 0;
    bool operator==(const Charges&) const = default;
};
/// Its `GainResource` effects are multiplied by `factor`.
struct Resource {
    float factor = 0.0f;
    bool operator==(const Resource&) const = default;
};
/// It can be used under `control`.
struct UsableWhile {
    Control control = Control::Stun;
    bool operator==(const UsableWhile&) const = default;
};
/// Its conditions are all removed.
struct NoCondition {
    bool operator==(const NoCondition&) const = default;
};
/// Its channel lasts `duration` seconds and lands `ticks` times (both required).
struct Channel {
    float duration = 0.0f;
    std::uint8_t ticks = 0;
    bool operator==(const Channel&) const = default;
};
/// It does not start the global cooldown.
struct OffGlobalCooldown {
    bool operator==(const OffGlobalCooldown&) const = default;
};
/// For a spell that ends on recast: the seconds before a second press may end it.
struct RecastGrace {
    float seconds = 0.0f;
    bool operator==(const RecastGrace&) const = default;
};
/// `condition` is added to its conditions.
struct AddCondition {
    ConditionDef condition{};
    bool operator==(const AddCondition&) const = default;
};
/// It can be cast in `cost.form` and costs there what `cost` says.
struct InForm {
    FormCostDef cost{};
    bool operator==(const InForm&) const = default;
};
/// It spends every dose of the aura `aura` its caster holds.
struct Spends {
    std::string aura{};
    bool operator==(const Spends&) const = default;
};
/// A second one goes off at the enemy nearest its target within `metres` of the target.
struct AlsoNearest {
    float metres = 0.0f;
    bool operator==(const AlsoNearest&) const = default;
};
/// A spell aimed at an enemy may also be cast on an ally.
struct OnFriend {
    bool operator==(const OnFriend&) const = default;
};

}  // namespace spell_change

/// A change to one spell; the variant index is its place (0 to 23).
using SpellChangeDef =
    std::variant<spell_change::OnAlly, spell_change::Damage, spell_change::Healing,
                 spell_change::Cost, spell_change::Cooldown, spell_change::CastTime,
                 spell_change::Range, spell_change::Distance, spell_change::CastWhileMoving,
                 spell_change::AnyForm, spell_change::Crit, spell_change::AddEffect,
                 spell_change::Charges, spell_change::Resource, spell_change::UsableWhile,
                 spell_change::NoCondition, spell_change::Channel, spell_change::OffGlobalCooldown,
                 spell_change::RecastGrace, spell_change::AddCondition, spell_change::InForm,
                 spell_change::Spends, spell_change::AlsoNearest, spell_change::OnFriend>;

namespace spell_change {

// NOTE: declared beside the variants so that argument-dependent lookup finds them.

/// Reads a `SpellChangeDef`; an unknown name fails naming `SpellChangeDef` and its 24
/// variants.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, SpellChangeDef& out);
/// Writes a `SpellChangeDef`.
void write_value(ron::Writer& writer, const SpellChangeDef& value);

}  // namespace spell_change

// --- Aura changes ---

/// The variants of `AuraChangeDef`, in declared order: what a talent changes in one aura.
namespace aura_change {

/// `seconds` are added to its duration.
struct Duration {
    float seconds = 0.0f;
    bool operator==(const Duration&) const = default;
};
/// The amounts of its `Absorb`, `Periodic` and `Pulse` modifiers are multiplied by `factor`.
struct Scale {
    float factor = 0.0f;
    bool operator==(const Scale&) const = default;
};
/// Damage no longer breaks it.
struct Unbreakable {
    bool operator==(const Unbreakable&) const = default;
};
/// Its `max_stacks` is raised by `count`.
struct MoreDoses {
    std::uint8_t count = 0;
    bool operator==(const MoreDoses&) const = default;
};
/// Its `max_stacks` is lowered by `count`.
struct FewerDoses {
    std::uint8_t count = 0;
    bool operator==(const FewerDoses&) const = default;
};
/// It can be dispelled.
struct Dispellable {
    bool operator==(const Dispellable&) const = default;
};
/// `modifier` is added to its modifiers.
struct AddModifier {
    ModifierDef modifier{};
    bool operator==(const AddModifier&) const = default;
};
/// Every one of its modifiers equal to `modifier` is removed.
struct Without {
    ModifierDef modifier{};
    bool operator==(const Without&) const = default;
};

}  // namespace aura_change

/// A change to one aura; the variant index is its place (0 to 7).
using AuraChangeDef =
    std::variant<aura_change::Duration, aura_change::Scale, aura_change::Unbreakable,
                 aura_change::MoreDoses, aura_change::FewerDoses, aura_change::Dispellable,
                 aura_change::AddModifier, aura_change::Without>;

namespace aura_change {

/// Reads an `AuraChangeDef`; an unknown name fails naming `AuraChangeDef` and its 8
/// variants.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AuraChangeDef& out);
/// Writes an `AuraChangeDef`.
void write_value(ron::Writer& writer, const AuraChangeDef& value);

}  // namespace aura_change

// --- Talent effects ---

/// The variants of `TalentEffectDef`, in declared order.
namespace talent_effect {

/// `share` is added to the hero's critical strike chance (may be negative).
struct Crit {
    float share = 0.0f;
    bool operator==(const Crit&) const = default;
};
/// `share` is added to the hero's dodge chance (may be negative).
struct Dodge {
    float share = 0.0f;
    bool operator==(const Dodge&) const = default;
};
/// The hero's spell `spell` is changed as `change` says.
struct Spell {
    std::string spell{};
    SpellChangeDef change{};
    bool operator==(const Spell&) const = default;
};
/// The hero's aura `aura` is changed as `change` says.
struct Aura {
    std::string aura{};
    AuraChangeDef change{};
    bool operator==(const Aura&) const = default;
};
/// The hero always carries the aura `aura`.
struct Passive {
    std::string aura{};
    bool operator==(const Passive&) const = default;
};
/// The hero learns the granted spell `spell`.
struct Grant {
    std::string spell{};
    bool operator==(const Grant&) const = default;
};
/// The spell `spell` gives way to the granted spell `with`.
struct Replace {
    std::string spell{};
    std::string with{};
    bool operator==(const Replace&) const = default;
};
/// In stealth the spell `spell` casts the spell `casts` instead.
struct InStealth {
    std::string spell{};
    std::string casts{};
    bool operator==(const InStealth&) const = default;
};
/// The hero carries `trigger`.
struct Trigger {
    TriggerDef trigger{};
    bool operator==(const Trigger&) const = default;
};
/// The hero's pet is the class's pet `pet`.
struct Pet {
    std::string pet{};
    bool operator==(const Pet&) const = default;
};
/// The hero has no pet; wins over every `Pet`.
struct NoPet {
    bool operator==(const NoPet&) const = default;
};
/// The hero's pet always carries the aura `aura`.
struct PetPassive {
    std::string aura{};
    bool operator==(const PetPassive&) const = default;
};
/// Every unit the hero commands carries the aura `aura`.
struct MinionPassive {
    std::string aura{};
    bool operator==(const MinionPassive&) const = default;
};
/// The hero's weapon swing deals `damage` times its damage at `interval` times its interval
/// (both required).
struct Swing {
    float damage = 0.0f;
    float interval = 0.0f;
    bool operator==(const Swing&) const = default;
};
/// The hero's runes of colour `kind` are always Death runes.
struct DeathRunes {
    RuneKind kind = RuneKind::Blood;
    bool operator==(const DeathRunes&) const = default;
};

}  // namespace talent_effect

/// One talent effect; the variant index is its place (0 to 14).
using TalentEffectDef =
    std::variant<talent_effect::Crit, talent_effect::Dodge, talent_effect::Spell,
                 talent_effect::Aura, talent_effect::Passive, talent_effect::Grant,
                 talent_effect::Replace, talent_effect::InStealth, talent_effect::Trigger,
                 talent_effect::Pet, talent_effect::NoPet, talent_effect::PetPassive,
                 talent_effect::MinionPassive, talent_effect::Swing, talent_effect::DeathRunes>;

namespace talent_effect {

/// Reads a `TalentEffectDef`; an unknown name fails naming `TalentEffectDef` and its 15
/// variants; `Spell("a")` fails with "invalid length 1, expected tuple variant
/// TalentEffectDef::Spell with 2 elements".
[[nodiscard]] ron::Status read_value(ron::Reader& reader, TalentEffectDef& out);
/// Writes a `TalentEffectDef`.
void write_value(ron::Writer& writer, const TalentEffectDef& value);

}  // namespace talent_effect

/// The talent effect's name, as written (`"Spell"`).
[[nodiscard]] std::string_view talent_effect_name(const TalentEffectDef& value) noexcept;
/// The spell change's name, as written (`"InForm"`).
[[nodiscard]] std::string_view spell_change_name(const SpellChangeDef& value) noexcept;
/// The aura change's name, as written (`"MoreDoses"`).
[[nodiscard]] std::string_view aura_change_name(const AuraChangeDef& value) noexcept;

/// Reads one `TalentEffectDef`.
[[nodiscard]] ron::Result<TalentEffectDef> read_talent_effect(ron::Reader& reader);
/// Reads one `SpellChangeDef`.
[[nodiscard]] ron::Result<SpellChangeDef> read_spell_change(ron::Reader& reader);
/// Reads one `AuraChangeDef`.
[[nodiscard]] ron::Result<AuraChangeDef> read_aura_change(ron::Reader& reader);
/// Reads a bracketed list of talent effects (a talent's `effects`, a spec's `always`).
[[nodiscard]] ron::Result<std::vector<TalentEffectDef>> read_talent_list(ron::Reader& reader);

}  // namespace vornhall::content
