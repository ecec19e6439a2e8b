/*
 * Constant tables give every effect kind its written name and payload form, and a reader and a
 * writer hand those tables to the shared enum code. Field tables feed record descriptors, those
 * feed the case table, and the case table feeds the enum descriptor, so the definitions must stay
 * in that order. Reading and writing share one descriptor, which keeps the two forms alike. The
 * name lookup skips the descriptor and indexes the case table by variant index, so table order and
 * variant order must match.
 */
#include "content/records/effect_kinds.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace effect_kind {

namespace {

// Named-field payloads; their errors name "EffectKindDef::Kind".

constexpr ron::Field<Interrupt> interrupt_fields[] = {
    ron::required<&Interrupt::lockout>("lockout"),
    ron::with_default<&Interrupt::spent>("spent"),
};
// Leaving out `spent` gives an empty optional, which is not the same as a present but empty aura
// id.
constexpr ron::RecordDesc<Interrupt> interrupt_desc{"EffectKindDef::Interrupt", interrupt_fields};

constexpr ron::Field<Dash> dash_fields[] = {
    ron::required<&Dash::speed>("speed"),
};
// A single field still gets a record descriptor, so the text is `Dash(speed: 20.0)`. Making it a
// value case would change the written form to `Dash(20.0)`.
constexpr ron::RecordDesc<Dash> dash_desc{"EffectKindDef::Dash", dash_fields};

constexpr ron::Field<Blink> blink_fields[] = {
    ron::required<&Blink::distance>("distance"),
};
constexpr ron::RecordDesc<Blink> blink_desc{"EffectKindDef::Blink", blink_fields};

constexpr ron::Field<Leap> leap_fields[] = {
    ron::required<&Leap::distance>("distance"),
    ron::with_default<&Leap::back>("back"),
};
constexpr ron::RecordDesc<Leap> leap_desc{"EffectKindDef::Leap", leap_fields};

constexpr ron::Field<Dispel> dispel_fields[] = {
    ron::required<&Dispel::count>("count"),
    ron::with_default<&Dispel::immunity>("immunity"),
    ron::with_default<&Dispel::backfires>("backfires"),
};
// `Dispel(count: 1)` reads as count 1, immunity false and backfires true. Because the last default
// is true, content must write `backfires: false` to turn it off.
constexpr ron::RecordDesc<Dispel> dispel_desc{"EffectKindDef::Dispel", dispel_fields};

constexpr ron::Field<Pull> pull_fields[] = {
    ron::required<&Pull::speed>("speed"),
};
constexpr ron::RecordDesc<Pull> pull_desc{"EffectKindDef::Pull", pull_fields};

constexpr ron::Field<Knockback> knockback_fields[] = {
    ron::required<&Knockback::distance>("distance"),
};
constexpr ron::RecordDesc<Knockback> knockback_desc{"EffectKindDef::Knockback", knockback_fields};

constexpr ron::Field<ExtendAuras> extend_auras_fields[] = {
    ron::required<&ExtendAuras::by>("by"),
    ron::required<&ExtendAuras::auras>("auras"),
};
// An empty `auras` list is accepted, but leaving the field out is an error. When both fields are
// missing, the error names `by`, the first in the table.
constexpr ron::RecordDesc<ExtendAuras> extend_auras_desc{"EffectKindDef::ExtendAuras",
                                                         extend_auras_fields};

constexpr ron::Field<BurnMana> burn_mana_fields[] = {
    ron::required<&BurnMana::amount>("amount"),
    ron::required<&BurnMana::damage>("damage"),
};
constexpr ron::RecordDesc<BurnMana> burn_mana_desc{"EffectKindDef::BurnMana", burn_mana_fields};

constexpr ron::Field<Consume> consume_fields[] = {
    ron::required<&Consume::aura>("aura"),
    ron::required<&Consume::damage>("damage"),
};
constexpr ron::RecordDesc<Consume> consume_desc{"EffectKindDef::Consume", consume_fields};

constexpr ron::Field<Summon> summon_fields[] = {
    ron::required<&Summon::pet>("pet"),
    ron::required<&Summon::duration>("duration"),
    ron::with_default<&Summon::at_target>("at_target"),
    ron::with_default<&Summon::distance>("distance"),
};
// The two defaults are independent: a record may give `distance` without `at_target` and still
// read, although the distance has a meaning only beside a target.
constexpr ron::RecordDesc<Summon> summon_desc{"EffectKindDef::Summon", summon_fields};

constexpr ron::Field<Spread> spread_fields[] = {
    ron::required<&Spread::radius>("radius"),
};
constexpr ron::RecordDesc<Spread> spread_desc{"EffectKindDef::Spread", spread_fields};

constexpr ron::Field<DamagePerOwnAura> damage_per_own_aura_fields[] = {
    ron::required<&DamagePerOwnAura::amount>("amount"),
    ron::required<&DamagePerOwnAura::school>("school"),
};
constexpr ron::RecordDesc<DamagePerOwnAura> damage_per_own_aura_desc{
    "EffectKindDef::DamagePerOwnAura", damage_per_own_aura_fields};

constexpr ron::Field<Steal> steal_fields[] = {
    ron::required<&Steal::most>("most"),
};
constexpr ron::RecordDesc<Steal> steal_desc{"EffectKindDef::Steal", steal_fields};

constexpr ron::Field<UnloadUpTo> unload_up_to_fields[] = {
    ron::required<&UnloadUpTo::each>("each"),
    ron::required<&UnloadUpTo::most>("most"),
};
// `most` is a number of resource points here, a time in seconds in `Steal` and a count of orbs in
// `Discharge`, so the shared field name does not mean a shared unit.
constexpr ron::RecordDesc<UnloadUpTo> unload_up_to_desc{"EffectKindDef::UnloadUpTo",
                                                        unload_up_to_fields};

constexpr ron::Field<Gain> gain_fields[] = {
    ron::required<&Gain::resource>("resource"),
    ron::required<&Gain::amount>("amount"),
};
constexpr ron::RecordDesc<Gain> gain_desc{"EffectKindDef::Gain", gain_fields};

constexpr ron::Field<Chain> chain_fields[] = {
    ron::required<&Chain::jumps>("jumps"),
    ron::required<&Chain::radius>("radius"),
    ron::required<&Chain::falloff>("falloff"),
    ron::with_default<&Chain::alone>("alone"),
};
// `jumps` leaves out the first strike, so `jumps: 2` allows up to three strikes. An omitted
// `alone` is 1.0, which leaves a lone first strike unscaled.
constexpr ron::RecordDesc<Chain> chain_desc{"EffectKindDef::Chain", chain_fields};

constexpr ron::Field<Discharge> discharge_fields[] = {
    ron::required<&Discharge::amount>("amount"),
    ron::with_default<&Discharge::most>("most"),
};
// An omitted `most` stays an empty optional, meaning no limit. A present 0 is a different value,
// so the two must not be merged.
constexpr ron::RecordDesc<Discharge> discharge_desc{"EffectKindDef::Discharge", discharge_fields};

// Entry order must follow the alternatives of `EffectKindDef`, since the name lookup uses the
// variant index as the position here. The strings are the written format: renaming a struct or
// member in C++ leaves content readable, while changing a string does not. Value cases show a bare
// payload, unit cases the name alone, and struct cases named fields.
constexpr ron::VariantCase<EffectKindDef> effect_kind_cases[] = {
    ron::value_case<&Damage::amount>("Damage"),
    ron::value_case<&Heal::amount>("Heal"),
    ron::value_case<&ApplyAura::aura>("ApplyAura"),
    ron::value_case<&RemoveControls::controls>("RemoveControls"),
    ron::unit_case<BreakFree>("BreakFree"),
    ron::unit_case<RemoveHarmful>("RemoveHarmful"),
    ron::struct_case<interrupt_desc>("Interrupt"),
    ron::struct_case<dash_desc>("Dash"),
    ron::struct_case<blink_desc>("Blink"),
    ron::struct_case<leap_desc>("Leap"),
    ron::value_case<&GainResource::amount>("GainResource"),
    ron::unit_case<DrainResource>("DrainResource"),
    ron::value_case<&RemoveAura::aura>("RemoveAura"),
    ron::struct_case<dispel_desc>("Dispel"),
    ron::struct_case<pull_desc>("Pull"),
    ron::struct_case<knockback_desc>("Knockback"),
    ron::struct_case<extend_auras_desc>("ExtendAuras"),
    ron::struct_case<burn_mana_desc>("BurnMana"),
    ron::value_case<&Backlash::amount>("Backlash"),
    ron::value_case<&Leech::share>("Leech"),
    ron::value_case<&Unload::damage>("Unload"),
    ron::value_case<&ComboPoints::count>("ComboPoints"),
    ron::struct_case<consume_desc>("Consume"),
    ron::unit_case<StepBehind>("StepBehind"),
    ron::value_case<&CommandPet::command>("CommandPet"),
    ron::unit_case<RevivePet>("RevivePet"),
    ron::value_case<&Trap::trap>("Trap"),
    ron::value_case<&Area::area>("Area"),
    ron::value_case<&HealShare::share>("HealShare"),
    ron::struct_case<summon_desc>("Summon"),
    ron::value_case<&Teleport::trap>("Teleport"),
    ron::value_case<&DamagePerDot::amount>("DamagePerDot"),
    ron::value_case<&HealPerDot::share>("HealPerDot"),
    ron::struct_case<spread_desc>("Spread"),
    ron::value_case<&BurstDots::seconds>("BurstDots"),
    ron::struct_case<damage_per_own_aura_desc>("DamagePerOwnAura"),
    ron::value_case<&OwnersAura::aura>("OwnersAura"),
    ron::value_case<&PayHealth::amount>("PayHealth"),
    ron::value_case<&DrainMana::amount>("DrainMana"),
    ron::value_case<&RefreshAura::aura>("RefreshAura"),
    ron::struct_case<steal_desc>("Steal"),
    ron::struct_case<unload_up_to_desc>("UnloadUpTo"),
    ron::unit_case<Unshackle>("Unshackle"),
    ron::struct_case<gain_desc>("Gain"),
    ron::value_case<&ConsumeHot::amount>("ConsumeHot"),
    ron::unit_case<SwapHealth>("SwapHealth"),
    ron::value_case<&ResetCooldown::spell>("ResetCooldown"),
    ron::value_case<&Runes::effect>("Runes"),
    ron::struct_case<chain_desc>("Chain"),
    ron::struct_case<discharge_desc>("Discharge"),
};
// Adding a kind to the variant but not to the table, or the reverse, stops the build. Only the
// count is compared: swapping two entries still passes here, yet `effect_kind_name` would then
// return the wrong names.
static_assert(std::size(effect_kind_cases) == std::variant_size_v<EffectKindDef>);

constexpr ron::EnumDesc<EffectKindDef> effect_kind_desc{"EffectKindDef", effect_kind_cases};

}  // namespace

// The status from the enum reader is returned unchanged, so a bad payload or an unknown kind
// reaches the caller as an error.
ron::Status read_value(ron::Reader& reader, EffectKindDef& out) {
    return ron::read_enum(reader, effect_kind_desc, out);
}

void write_value(ron::Writer& writer, const EffectKindDef& value) {
    ron::write_enum(writer, effect_kind_desc, value);
}

}  // namespace effect_kind

// `Damage` has index 0 and gives the first entry's name, `Chain` has index 48 and gives the
// forty-ninth. The variant must hold a kind, as a valueless one has no matching entry. The view
// refers to the table's string literal, not to `value`, so it may outlive the argument.
std::string_view effect_kind_name(const EffectKindDef& value) noexcept {
    return effect_kind::effect_kind_cases[value.index()].name;
}

// Offers the same reading as `read_value`, but hands back the kind or the error in one result
// instead of filling an out parameter.
ron::Result<EffectKindDef> read_effect_kind(ron::Reader& reader) {
    return ron::read<EffectKindDef>(reader);
}

}  // namespace vornhall::content
