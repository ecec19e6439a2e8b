/*
 * Reads and writes triggers as RON: the recipient enum, the event and effect variants, and the
 * TriggerDef record that holds them. Payloads with named fields get a field table and descriptor,
 * which the case table of their variant then refers to; payloads of one bare value or none are
 * described in the case table itself. The case tables run in the order of the variant's
 * alternatives, and the name functions at the end index them with the variant's own index. Reading
 * a TriggerDef therefore passes from its field table to the event and effect overloads, which sit
 * in the namespaces of their payload structs.
 */
#include "content/records/triggers.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

// The names array must keep the order of the enumerators, because a value is its place in that
// list: Other is 1 and stands for the second name. The same array serves reading and writing.
ron::Status read_value(ron::Reader& reader, TriggerTargetDef& out) {
    return ron::read_unit_enum(reader, "TriggerTargetDef", trigger_target_names, out);
}

void write_value(ron::Writer& writer, TriggerTargetDef value) {
    ron::write_unit_enum(writer, trigger_target_names, value);
}

ron::Result<TriggerTargetDef> read_trigger_recipient(ron::Reader& reader) {
    return ron::read<TriggerTargetDef>(reader);
}

namespace trigger_on {

namespace {

// Both fields have defaults, so Finisher() reads as at_least 1 and per_point false, and
// Finisher(at_least: 5) changes the first alone.
constexpr ron::Field<Finisher> on_finisher_fields[] = {
    ron::with_default<&Finisher::at_least>("at_least"),
    ron::with_default<&Finisher::per_point>("per_point"),
};
constexpr ron::RecordDesc<Finisher> on_finisher_desc{"TriggerOnDef::Finisher", on_finisher_fields};

// Neither field may be left out, although the struct initialises them to an empty name and 0.
// Absorbed, by contrast, takes a single bare amount and counts every shield on the bearer.
constexpr ron::Field<AbsorbedBy> on_absorbed_by_fields[] = {
    ron::required<&AbsorbedBy::aura>("aura"),
    ron::required<&AbsorbedBy::every>("every"),
};
constexpr ron::RecordDesc<AbsorbedBy> on_absorbed_by_desc{"TriggerOnDef::AbsorbedBy",
                                                          on_absorbed_by_fields};

constexpr ron::Field<AllyHealthBelow> on_ally_health_below_fields[] = {
    ron::required<&AllyHealthBelow::line>("line"),
    ron::required<&AllyHealthBelow::radius>("radius"),
};
constexpr ron::RecordDesc<AllyHealthBelow> on_ally_health_below_desc{
    "TriggerOnDef::AllyHealthBelow", on_ally_health_below_fields};

// Entry i must describe alternative i of TriggerOnDef; Finisher, for example, is 20 in both. A
// unit_case is a bare name such as Crit, a value_case holds one unnamed value as in Every(3.0),
// and a struct_case holds named fields through a descriptor, which must be a constant declared
// above this table because it is a template argument.
constexpr ron::VariantCase<TriggerOnDef> trigger_on_cases[] = {
    ron::unit_case<Crit>("Crit"),
    ron::value_case<&CritWith::spell>("CritWith"),
    ron::unit_case<Dodge>("Dodge"),
    ron::unit_case<Dodged>("Dodged"),
    ron::value_case<&Cast::spell>("Cast"),
    ron::unit_case<Kill>("Kill"),
    ron::value_case<&HealthBelow::share>("HealthBelow"),
    ron::value_case<&FatalBlow::share>("FatalBlow"),
    ron::unit_case<LeaveStealth>("LeaveStealth"),
    ron::unit_case<Swing>("Swing"),
    ron::unit_case<Strike>("Strike"),
    ron::value_case<&Tick::aura>("Tick"),
    ron::value_case<&Applies::aura>("Applies"),
    ron::unit_case<Struck>("Struck"),
    ron::unit_case<Battered>("Battered"),
    ron::unit_case<Hurt>("Hurt"),
    ron::value_case<&Hits::spell>("Hits"),
    ron::value_case<&Every::seconds>("Every"),
    ron::unit_case<Controlled>("Controlled"),
    ron::unit_case<Heals>("Heals"),
    ron::struct_case<on_finisher_desc>("Finisher"),
    ron::value_case<&Spent::aura>("Spent"),
    ron::value_case<&Ends::aura>("Ends"),
    ron::value_case<&ManaSpent::amount>("ManaSpent"),
    ron::value_case<&Absorbed::amount>("Absorbed"),
    ron::struct_case<on_absorbed_by_desc>("AbsorbedBy"),
    ron::value_case<&ManaBelow::share>("ManaBelow"),
    ron::unit_case<Interrupts>("Interrupts"),
    ron::value_case<&InterruptsWith::spell>("InterruptsWith"),
    ron::struct_case<on_ally_health_below_desc>("AllyHealthBelow"),
    ron::unit_case<PetControlled>("PetControlled"),
    ron::unit_case<PetDies>("PetDies"),
    ron::value_case<&ResourceSpent::amount>("ResourceSpent"),
    ron::value_case<&Outlived::aura>("Outlived"),
};
// Stops the build when an event is added to the variant or the table but not to both. It compares
// the counts, not the order: with Cast and Kill swapped in the table it would still hold, yet
// index 4 would give the name Kill for a Cast event.
static_assert(std::size(trigger_on_cases) == std::variant_size_v<TriggerOnDef>);

constexpr ron::EnumDesc<TriggerOnDef> trigger_on_desc{"TriggerOnDef", trigger_on_cases};

}  // namespace

// Stands in trigger_on rather than content because TriggerOnDef is an alias of std::variant:
// argument-dependent lookup searches the namespaces of the alternatives, not the one in which the
// alias is declared.
ron::Status read_value(ron::Reader& reader, TriggerOnDef& out) {
    return ron::read_enum(reader, trigger_on_desc, out);
}

void write_value(ron::Writer& writer, const TriggerOnDef& value) {
    ron::write_enum(writer, trigger_on_desc, value);
}

}  // namespace trigger_on

namespace trigger_effect {

namespace {

// The recipient must be written out even when it is the bearer; the Bearer initialiser in the
// struct does not make the key optional.
constexpr ron::Field<ApplyAura> effect_apply_aura_fields[] = {
    ron::required<&ApplyAura::to>("to"),
    ron::required<&ApplyAura::aura>("aura"),
};
constexpr ron::RecordDesc<ApplyAura> effect_apply_aura_desc{"TriggerEffectDef::ApplyAura",
                                                            effect_apply_aura_fields};

// With by: 2.0 and per_point: true, a finisher that spent 5 points is meant to take 10 seconds off
// the cooldown; without per_point it is 2 seconds.
constexpr ron::Field<Hasten> effect_hasten_fields[] = {
    ron::required<&Hasten::spell>("spell"),
    ron::required<&Hasten::by>("by"),
    ron::with_default<&Hasten::per_point>("per_point"),
};
constexpr ron::RecordDesc<Hasten> effect_hasten_desc{"TriggerEffectDef::Hasten",
                                                     effect_hasten_fields};

// every falls back to 1, so a record with just aura and share heals that share for each dose.
constexpr ron::Field<HealPerDose> effect_heal_per_dose_fields[] = {
    ron::required<&HealPerDose::aura>("aura"),
    ron::with_default<&HealPerDose::every>("every"),
    ron::required<&HealPerDose::share>("share"),
};
constexpr ron::RecordDesc<HealPerDose> effect_heal_per_dose_desc{"TriggerEffectDef::HealPerDose",
                                                                 effect_heal_per_dose_fields};

constexpr ron::Field<Damage> effect_damage_fields[] = {
    ron::required<&Damage::school>("school"),
    ron::required<&Damage::amount>("amount"),
};
constexpr ron::RecordDesc<Damage> effect_damage_desc{"TriggerEffectDef::Damage",
                                                     effect_damage_fields};

constexpr ron::Field<Leap> effect_leap_fields[] = {
    ron::required<&Leap::distance>("distance"),
    ron::with_default<&Leap::back>("back"),
};
constexpr ron::RecordDesc<Leap> effect_leap_desc{"TriggerEffectDef::Leap", effect_leap_fields};

constexpr ron::Field<Echo> effect_echo_fields[] = {
    ron::required<&Echo::spell>("spell"),
    ron::required<&Echo::share>("share"),
};
constexpr ron::RecordDesc<Echo> effect_echo_desc{"TriggerEffectDef::Echo", effect_echo_fields};

// A single field, yet described as a record, so it is written Discharge(amount: 30.0), while
// ManaToHealth, a value_case, is written ManaToHealth(30.0). Changing the kind of case changes the
// text that is accepted.
constexpr ron::Field<Discharge> effect_discharge_fields[] = {
    ron::required<&Discharge::amount>("amount"),
};
constexpr ron::RecordDesc<Discharge> effect_discharge_desc{"TriggerEffectDef::Discharge",
                                                           effect_discharge_fields};

constexpr ron::Field<Summon> effect_summon_fields[] = {
    ron::required<&Summon::pet>("pet"),
    ron::required<&Summon::duration>("duration"),
};
constexpr ron::RecordDesc<Summon> effect_summon_desc{"TriggerEffectDef::Summon",
                                                     effect_summon_fields};

// Follows the order of TriggerEffectDef, from ApplyAura at 0 to SacrificePet at 22. Cast here is
// the effect struct, distinct from the event of the same name in trigger_on; the separate
// namespaces keep the two apart.
constexpr ron::VariantCase<TriggerEffectDef> trigger_effect_cases[] = {
    ron::struct_case<effect_apply_aura_desc>("ApplyAura"),
    ron::value_case<&GainResource::amount>("GainResource"),
    ron::value_case<&Refund::share>("Refund"),
    ron::value_case<&ResetCooldown::spell>("ResetCooldown"),
    ron::value_case<&Runes::effect>("Runes"),
    ron::struct_case<effect_hasten_desc>("Hasten"),
    ron::value_case<&ComboPoints::count>("ComboPoints"),
    ron::value_case<&HealPercent::share>("HealPercent"),
    ron::struct_case<effect_heal_per_dose_desc>("HealPerDose"),
    ron::value_case<&ExtraSwings::count>("ExtraSwings"),
    ron::struct_case<effect_damage_desc>("Damage"),
    ron::struct_case<effect_leap_desc>("Leap"),
    ron::value_case<&Cast::spell>("Cast"),
    ron::value_case<&RemoveAura::aura>("RemoveAura"),
    ron::value_case<&UseDose::aura>("UseDose"),
    ron::struct_case<effect_echo_desc>("Echo"),
    ron::struct_case<effect_discharge_desc>("Discharge"),
    ron::value_case<&StrikeAgain::spell>("StrikeAgain"),
    ron::value_case<&ManaToHealth::amount>("ManaToHealth"),
    ron::value_case<&BreakFree::to>("BreakFree"),
    ron::value_case<&RevivePet::share>("RevivePet"),
    ron::struct_case<effect_summon_desc>("Summon"),
    ron::value_case<&SacrificePet::share>("SacrificePet"),
};
// Guards the count alone, so a new effect must also be placed at the matching position by hand.
static_assert(std::size(trigger_effect_cases) == std::variant_size_v<TriggerEffectDef>);

constexpr ron::EnumDesc<TriggerEffectDef> trigger_effect_desc{"TriggerEffectDef",
                                                              trigger_effect_cases};

}  // namespace

// Found through the namespace of the effect structs, as the event overload is through trigger_on.
ron::Status read_value(ron::Reader& reader, TriggerEffectDef& out) {
    return ron::read_enum(reader, trigger_effect_desc, out);
}

void write_value(ron::Writer& writer, const TriggerEffectDef& value) {
    ron::write_enum(writer, trigger_effect_desc, value);
}

}  // namespace trigger_effect

namespace {

// NOTE: `on` before `effects`, so a record missing both names `on`.
constexpr ron::Field<TriggerDef> trigger_def_fields[] = {
    ron::required<&TriggerDef::on>("on"),
    ron::required<&TriggerDef::effects>("effects"),
    ron::with_default<&TriggerDef::cooldown>("cooldown"),
    ron::with_default<&TriggerDef::chance>("chance"),
    ron::with_default<&TriggerDef::unless>("unless"),
    ron::with_default<&TriggerDef::with>("with"),
};

constexpr ron::RecordDesc<TriggerDef> trigger_def_desc{"TriggerDef", trigger_def_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, TriggerDef& out) {
    return ron::read_record(reader, trigger_def_desc, out);
}

void write_value(ron::Writer& writer, const TriggerDef& value) {
    ron::write_record(writer, trigger_def_desc, value);
}

// The value must hold an alternative: a variant left valueless by an exception has the index
// variant_npos, which lies outside the table. The name comes from the table that the reader and
// writer use, so it matches the written form.
std::string_view trigger_on_name(const TriggerOnDef& value) noexcept {
    return trigger_on::trigger_on_cases[value.index()].name;
}

// Relies on the same match between variant index and table position, and on the same precondition,
// as trigger_on_name.
std::string_view trigger_effect_name(const TriggerEffectDef& value) noexcept {
    return trigger_effect::trigger_effect_cases[value.index()].name;
}

ron::Result<TriggerDef> read_trigger_def(ron::Reader& reader) {
    return ron::read<TriggerDef>(reader);
}

}  // namespace vornhall::content
