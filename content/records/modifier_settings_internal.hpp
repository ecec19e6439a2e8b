/*
 * Ties the text name of every setting to the struct member that holds it, at compile time. Each
 * kind takes two steps: an array of member pointers with their names, marked required or
 * defaulted, and a `RecordDesc` that joins the array to the kind's error name. `modifiers.cpp`
 * hands each descriptor to `ron::struct_case` as a template argument, so they have to be constant
 * expressions; `inline` lets several source files include them and share one object. A new member
 * in a settings struct needs a row here, as the rows are the link between text and member.
 */
#pragma once
// Field tables of the modifier kinds with named settings, shared by the modifier reader
// and the readers of single kinds. Each table lists the settings in declared order (the
// order of error lists and of the search for a missing setting); field errors name the
// kind as `ModifierDef::Kind`.

#include "engine/ron/record.hpp"

#include "content/records/modifier_settings.hpp"

namespace vornhall::content::detail {

// With `share: 0.5, most: 1000`, 600 magic damage has 300 absorbed, and the shield is used up
// after 2000. `most` is an unsigned whole number and holds no fraction.
inline constexpr ron::Field<modifier::MagicAbsorb> magic_absorb_fields[] = {
    ron::required<&modifier::MagicAbsorb::share>("share"),
    ron::required<&modifier::MagicAbsorb::most>("most"),
};
// The part after `ModifierDef::` repeats by hand the name in the kind's row of `modifier_cases`.
// Nothing here compares the two, so a renamed kind has to change in both places or errors go on
// naming the old one.
inline constexpr ron::RecordDesc<modifier::MagicAbsorb> magic_absorb_desc{
    "ModifierDef::MagicAbsorb", magic_absorb_fields};

// `below` is a fraction, `amount` plain damage: with `below: 0.35, amount: 900.0` a bearer ending
// at 30% health takes 900, one ending at 50% nothing.
inline constexpr ron::Field<modifier::Reaper> reaper_fields[] = {
    ron::required<&modifier::Reaper::below>("below"),
    ron::required<&modifier::Reaper::amount>("amount"),
};
inline constexpr ron::RecordDesc<modifier::Reaper> reaper_desc{"ModifierDef::Reaper",
                                                               reaper_fields};

// Both settings are aura ids of the same type, so swapped ids still read as well formed.
inline constexpr ron::Field<modifier::Purgatory> purgatory_fields[] = {
    ron::required<&modifier::Purgatory::reprieve>("reprieve"),
    ron::required<&modifier::Purgatory::spent>("spent"),
};
inline constexpr ron::RecordDesc<modifier::Purgatory> purgatory_desc{"ModifierDef::Purgatory",
                                                                     purgatory_fields};

// The shares multiply: of 1000 damage, `share: 0.3` redirects 300, and `kept: 0.5` makes the
// caster take 150 of those.
inline constexpr ron::Field<modifier::Intercept> intercept_fields[] = {
    ron::required<&modifier::Intercept::share>("share"),
    ron::required<&modifier::Intercept::kept>("kept"),
};
inline constexpr ron::RecordDesc<modifier::Intercept> intercept_desc{"ModifierDef::Intercept",
                                                                     intercept_fields};

// `from` and `spent_by` name spells, `into` an aura. With `share: 0.2, most: 500`, three heals of
// 1000 bank 200, 200 and then only 100.
inline constexpr ron::Field<modifier::HealingBank> healing_bank_fields[] = {
    ron::required<&modifier::HealingBank::from>("from"),
    ron::required<&modifier::HealingBank::share>("share"),
    ron::required<&modifier::HealingBank::into>("into"),
    ron::required<&modifier::HealingBank::most>("most"),
    ron::required<&modifier::HealingBank::spent_by>("spent_by"),
};
inline constexpr ron::RecordDesc<modifier::HealingBank> healing_bank_desc{
    "ModifierDef::HealingBank", healing_bank_fields};

inline constexpr ron::Field<modifier::Overflow> overflow_fields[] = {
    ron::required<&modifier::Overflow::radius>("radius"),
    ron::required<&modifier::Overflow::aura>("aura"),
};
inline constexpr ron::RecordDesc<modifier::Overflow> overflow_desc{"ModifierDef::Overflow",
                                                                   overflow_fields};

// The sign of `amount` picks damage or healing, so one kind serves for both. `Periodic()` lacks
// both settings, and the search for a missing one meets `interval` first.
inline constexpr ron::Field<modifier::Periodic> periodic_fields[] = {
    ron::required<&modifier::Periodic::interval>("interval"),
    ron::required<&modifier::Periodic::amount>("amount"),
};
inline constexpr ron::RecordDesc<modifier::Periodic> periodic_desc{"ModifierDef::Periodic",
                                                                   periodic_fields};

// `Pulse(interval: 2.0, radius: 8.0)` is complete and reads as no damage, no aura, the aura's own
// school and no weapon blow. A pulse that only puts on an aura can leave `amount` out.
inline constexpr ron::Field<modifier::Pulse> pulse_fields[] = {
    ron::required<&modifier::Pulse::interval>("interval"),
    ron::required<&modifier::Pulse::radius>("radius"),
    ron::with_default<&modifier::Pulse::amount>("amount"),
    ron::with_default<&modifier::Pulse::aura>("aura"),
    ron::with_default<&modifier::Pulse::school>("school"),
    ron::with_default<&modifier::Pulse::weapon>("weapon"),
};
inline constexpr ron::RecordDesc<modifier::Pulse> pulse_desc{"ModifierDef::Pulse", pulse_fields};

// `slower` counts seconds, not a share: 0.5 turns a 2.0 second cast into 2.5. A cast without the
// penalty still has to say `slower: 0.0`.
inline constexpr ron::Field<modifier::MoveCastAt> move_cast_at_fields[] = {
    ron::required<&modifier::MoveCastAt::spell>("spell"),
    ron::required<&modifier::MoveCastAt::aura>("aura"),
    ron::required<&modifier::MoveCastAt::slower>("slower"),
};
inline constexpr ron::RecordDesc<modifier::MoveCastAt> move_cast_at_desc{"ModifierDef::MoveCastAt",
                                                                         move_cast_at_fields};

// `share` refers to the bearer's health even when an ally gets the heal: 0.03 of 10000 heals for
// 300.
inline constexpr ron::Field<modifier::Mending> mending_fields[] = {
    ron::required<&modifier::Mending::interval>("interval"),
    ron::required<&modifier::Mending::share>("share"),
    ron::required<&modifier::Mending::radius>("radius"),
    ron::with_default<&modifier::Mending::form>("form"),
};
inline constexpr ron::RecordDesc<modifier::Mending> mending_desc{"ModifierDef::Mending",
                                                                 mending_fields};

inline constexpr ron::Field<modifier::ShieldOnHeal> shield_on_heal_fields[] = {
    ron::required<&modifier::ShieldOnHeal::share>("share"),
    ron::required<&modifier::ShieldOnHeal::aura>("aura"),
};
inline constexpr ron::RecordDesc<modifier::ShieldOnHeal> shield_on_heal_desc{
    "ModifierDef::ShieldOnHeal", shield_on_heal_fields};

// The struct initializes `school` to `Physical`, but the setting is required, so a text without it
// fails instead of quietly reading as Physical.
inline constexpr ron::Field<modifier::Atonement> atonement_fields[] = {
    ron::required<&modifier::Atonement::school>("school"),
    ron::required<&modifier::Atonement::share>("share"),
    ron::required<&modifier::Atonement::radius>("radius"),
};
inline constexpr ron::RecordDesc<modifier::Atonement> atonement_desc{"ModifierDef::Atonement",
                                                                     atonement_fields};

// `splash` and `radius` default to 0 independently: a text that gives `splash: 200.0` alone is
// well formed and keeps a radius of 0 metres.
inline constexpr ron::Field<modifier::Explode> explode_fields[] = {
    ron::required<&modifier::Explode::school>("school"),
    ron::required<&modifier::Explode::amount>("amount"),
    ron::with_default<&modifier::Explode::splash>("splash"),
    ron::with_default<&modifier::Explode::radius>("radius"),
    ron::with_default<&modifier::Explode::dispelled>("dispelled"),
};
inline constexpr ron::RecordDesc<modifier::Explode> explode_desc{"ModifierDef::Explode",
                                                                 explode_fields};

// `damage` is the whole factor: 1.5 turns 400 into 600. `EmpowerAll` writes the same gain for one
// dose as `share: 0.5`.
inline constexpr ron::Field<modifier::Empower> empower_fields[] = {
    ron::required<&modifier::Empower::spell>("spell"),
    ron::required<&modifier::Empower::damage>("damage"),
};
inline constexpr ron::RecordDesc<modifier::Empower> empower_desc{"ModifierDef::Empower",
                                                                 empower_fields};

// `rate` is a `std::uint8_t`, so it holds whole multiples up to 255: 2 brings a 10 second charge
// back in 5, and 1.5 cannot be stored.
inline constexpr ron::Field<modifier::Recharge> recharge_fields[] = {
    ron::required<&modifier::Recharge::spell>("spell"),
    ron::required<&modifier::Recharge::rate>("rate"),
};
inline constexpr ron::RecordDesc<modifier::Recharge> recharge_desc{"ModifierDef::Recharge",
                                                                   recharge_fields};

inline constexpr ron::Field<modifier::ManaBurn> mana_burn_fields[] = {
    ron::required<&modifier::ManaBurn::interval>("interval"),
    ron::required<&modifier::ManaBurn::amount>("amount"),
};
inline constexpr ron::RecordDesc<modifier::ManaBurn> mana_burn_desc{"ModifierDef::ManaBurn",
                                                                    mana_burn_fields};

// Leaving `resource` out keeps the optional empty, which stands for the class's own resource; no
// concrete kind is chosen here.
inline constexpr ron::Field<modifier::Energize> energize_fields[] = {
    ron::required<&modifier::Energize::interval>("interval"),
    ron::required<&modifier::Energize::amount>("amount"),
    ron::with_default<&modifier::Energize::resource>("resource"),
};
inline constexpr ron::RecordDesc<modifier::Energize> energize_desc{"ModifierDef::Energize",
                                                                   energize_fields};

inline constexpr ron::Field<modifier::Cleave> cleave_fields[] = {
    ron::required<&modifier::Cleave::radius>("radius"),
    ron::required<&modifier::Cleave::share>("share"),
};
inline constexpr ron::RecordDesc<modifier::Cleave> cleave_desc{"ModifierDef::Cleave",
                                                               cleave_fields};

// Here and in `Cleave`, `radius` comes before `share`, the other way round from `Mending`,
// `Atonement` and `Echo`. Texts name their settings, so this shows only in the order of errors.
inline constexpr ron::Field<modifier::Sweep> sweep_fields[] = {
    ron::required<&modifier::Sweep::radius>("radius"),
    ron::required<&modifier::Sweep::share>("share"),
    ron::with_default<&modifier::Sweep::spares>("spares"),
};
inline constexpr ron::RecordDesc<modifier::Sweep> sweep_desc{"ModifierDef::Sweep", sweep_fields};

inline constexpr ron::Field<modifier::HealPerHot> heal_per_hot_fields[] = {
    ron::required<&modifier::HealPerHot::spell>("spell"),
    ron::required<&modifier::HealPerHot::share>("share"),
};
inline constexpr ron::RecordDesc<modifier::HealPerHot> heal_per_hot_desc{"ModifierDef::HealPerHot",
                                                                         heal_per_hot_fields};

// The one table without a required setting: `Thorns()` is well formed and reads as no damage and
// no aura.
inline constexpr ron::Field<modifier::Thorns> thorns_fields[] = {
    ron::with_default<&modifier::Thorns::amount>("amount"),
    ron::with_default<&modifier::Thorns::aura>("aura"),
};
inline constexpr ron::RecordDesc<modifier::Thorns> thorns_desc{"ModifierDef::Thorns",
                                                               thorns_fields};

inline constexpr ron::Field<modifier::Seed> seed_fields[] = {
    ron::required<&modifier::Seed::share>("share"),
    ron::required<&modifier::Seed::aura>("aura"),
};
inline constexpr ron::RecordDesc<modifier::Seed> seed_desc{"ModifierDef::Seed", seed_fields};

// Unlike in `Pulse`, `aura` is required, because putting it on is all that a rally does.
inline constexpr ron::Field<modifier::Rally> rally_fields[] = {
    ron::required<&modifier::Rally::interval>("interval"),
    ron::required<&modifier::Rally::radius>("radius"),
    ron::required<&modifier::Rally::aura>("aura"),
};
inline constexpr ron::RecordDesc<modifier::Rally> rally_desc{"ModifierDef::Rally", rally_fields};

// `effect` is an enum value of its own, so texts nest: `Orbs(on: Damage, effect: Heal(120.0),
// lockout: 3.0)`. Having no limit must be spelled out as `lockout: 0.0`.
inline constexpr ron::Field<modifier::Orbs> orbs_fields[] = {
    ron::required<&modifier::Orbs::on>("on"),
    ron::required<&modifier::Orbs::effect>("effect"),
    ron::required<&modifier::Orbs::lockout>("lockout"),
};
inline constexpr ron::RecordDesc<modifier::Orbs> orbs_desc{"ModifierDef::Orbs", orbs_fields};

inline constexpr ron::Field<modifier::Hurry> hurry_fields[] = {
    ron::required<&modifier::Hurry::spell>("spell"),
    ron::required<&modifier::Hurry::share>("share"),
};
inline constexpr ron::RecordDesc<modifier::Hurry> hurry_desc{"ModifierDef::Hurry", hurry_fields};

// `most` defaults to 1.0, the whole cast time, where other numeric defaults are 0: with `share:
// 0.3`, three doses take off 0.9, and four are held at 1.0 instead of 1.2.
inline constexpr ron::Field<modifier::HurryAll> hurry_all_fields[] = {
    ron::required<&modifier::HurryAll::spell>("spell"),
    ron::required<&modifier::HurryAll::share>("share"),
    ron::with_default<&modifier::HurryAll::most>("most"),
};
inline constexpr ron::RecordDesc<modifier::HurryAll> hurry_all_desc{"ModifierDef::HurryAll",
                                                                    hurry_all_fields};

// A written 0 stays 0 in the record; counting it as 1 is left to the pack, so code that sees the
// record earlier has to allow for 0.
inline constexpr ron::Field<modifier::Unkickable> unkickable_fields[] = {
    ron::required<&modifier::Unkickable::spell>("spell"),
    ron::required<&modifier::Unkickable::at_least>("at_least"),
};
inline constexpr ron::RecordDesc<modifier::Unkickable> unkickable_desc{"ModifierDef::Unkickable",
                                                                       unkickable_fields};

inline constexpr ron::Field<modifier::Doom> doom_fields[] = {
    ron::required<&modifier::Doom::spell>("spell"),
    ron::required<&modifier::Doom::at_least>("at_least"),
    ron::required<&modifier::Doom::aura>("aura"),
    ron::required<&modifier::Doom::factor>("factor"),
};
inline constexpr ron::RecordDesc<modifier::Doom> doom_desc{"ModifierDef::Doom", doom_fields};

inline constexpr ron::Field<modifier::Echo> echo_fields[] = {
    ron::required<&modifier::Echo::spell>("spell"),
    ron::required<&modifier::Echo::share>("share"),
    ron::required<&modifier::Echo::radius>("radius"),
};
inline constexpr ron::RecordDesc<modifier::Echo> echo_desc{"ModifierDef::Echo", echo_fields};

// `factor` is the total, not the extra: 1.25 turns 400 damage into 500.
inline constexpr ron::Field<modifier::Exposed> exposed_fields[] = {
    ron::required<&modifier::Exposed::school>("school"),
    ron::required<&modifier::Exposed::factor>("factor"),
};
inline constexpr ron::RecordDesc<modifier::Exposed> exposed_desc{"ModifierDef::Exposed",
                                                                 exposed_fields};

// With `share: 0.1`, one dose turns 500 damage into 550. Leaving `keeps` out means that this cast
// also spends the doses.
inline constexpr ron::Field<modifier::EmpowerAll> empower_all_fields[] = {
    ron::required<&modifier::EmpowerAll::spell>("spell"),
    ron::required<&modifier::EmpowerAll::share>("share"),
    ron::with_default<&modifier::EmpowerAll::keeps>("keeps"),
};
inline constexpr ron::RecordDesc<modifier::EmpowerAll> empower_all_desc{"ModifierDef::EmpowerAll",
                                                                        empower_all_fields};

inline constexpr ron::Field<modifier::Overload> overload_fields[] = {
    ron::required<&modifier::Overload::spell>("spell"),
    ron::required<&modifier::Overload::share>("share"),
};
inline constexpr ron::RecordDesc<modifier::Overload> overload_desc{"ModifierDef::Overload",
                                                                   overload_fields};

// `share` is the extra part of the cost: with 0.5 and one dose, a cost of 100 becomes 150.
inline constexpr ron::Field<modifier::CostPerDose> cost_per_dose_fields[] = {
    ron::required<&modifier::CostPerDose::spell>("spell"),
    ron::required<&modifier::CostPerDose::share>("share"),
};
inline constexpr ron::RecordDesc<modifier::CostPerDose> cost_per_dose_desc{
    "ModifierDef::CostPerDose", cost_per_dose_fields};

}  // namespace vornhall::content::detail
