/*
 * Turns talent effects, spell changes, aura changes and rune colours into RON text and back by
 * means of constant tables. Each variant type has one table that ties a written name to an
 * alternative and the members it carries, and its reader and writer share that table, so both
 * directions use the same names. The types nest: a talent effect can carry a spell change or an
 * aura change as its second element. The name functions index the same tables by the variant's
 * index, so table order must follow the order of alternatives in the header.
 */
#include "content/records/talent_effects.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

// The name list is the link between text and value: "Frost" stands at place 1 and is enumerator 1.
// A new colour has to go at the same place in the enum and in `rune_kind_names`.
ron::Status read_value(ron::Reader& reader, RuneKind& out) {
    return ron::read_unit_enum(reader, "RuneKind", rune_kind_names, out);
}

void write_value(ron::Writer& writer, RuneKind value) {
    ron::write_unit_enum(writer, rune_kind_names, value);
}

namespace spell_change {

namespace {

// NOTE: `duration` before `ticks`, so a channel missing both names `duration`.
constexpr ron::Field<Channel> channel_fields[] = {
    ron::required<&Channel::duration>("duration"),
    ron::required<&Channel::ticks>("ticks"),
};
// Stands before the case table because `struct_case` takes it as a template argument.
constexpr ron::RecordDesc<Channel> channel_desc{"SpellChangeDef::Channel", channel_fields};

// The kind of case sets the written form. `value_case` wraps one payload, so a record inside keeps
// its own parentheses, as in `InForm((form: "moonkin_form", cost: 200.0))`; `struct_case` puts
// named fields straight into the variant's, as in `Channel(duration: 2.5, ticks: 5)`; `unit_case`
// is a bare name.
constexpr ron::VariantCase<SpellChangeDef> spell_change_cases[] = {
    ron::value_case<&OnAlly::range>("OnAlly"),
    ron::value_case<&Damage::factor>("Damage"),
    ron::value_case<&Healing::factor>("Healing"),
    ron::value_case<&Cost::factor>("Cost"),
    ron::value_case<&Cooldown::seconds>("Cooldown"),
    ron::value_case<&CastTime::seconds>("CastTime"),
    ron::value_case<&Range::metres>("Range"),
    ron::value_case<&Distance::factor>("Distance"),
    ron::unit_case<CastWhileMoving>("CastWhileMoving"),
    ron::unit_case<AnyForm>("AnyForm"),
    ron::value_case<&Crit::share>("Crit"),
    ron::value_case<&AddEffect::effect>("AddEffect"),
    ron::value_case<&Charges::count>("Charges"),
    ron::value_case<&Resource::factor>("Resource"),
    ron::value_case<&UsableWhile::control>("UsableWhile"),
    ron::unit_case<NoCondition>("NoCondition"),
    ron::struct_case<channel_desc>("Channel"),
    ron::unit_case<OffGlobalCooldown>("OffGlobalCooldown"),
    ron::value_case<&RecastGrace::seconds>("RecastGrace"),
    ron::value_case<&AddCondition::condition>("AddCondition"),
    ron::value_case<&InForm::cost>("InForm"),
    ron::value_case<&Spends::aura>("Spends"),
    ron::value_case<&AlsoNearest::metres>("AlsoNearest"),
    ron::unit_case<OnFriend>("OnFriend"),
};
// Stops the build when an alternative is added without its case, or the reverse. It compares
// counts only, so two swapped rows would still pass.
static_assert(std::size(spell_change_cases) == std::variant_size_v<SpellChangeDef>);

constexpr ron::EnumDesc<SpellChangeDef> spell_change_desc{"SpellChangeDef", spell_change_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, SpellChangeDef& out) {
    return ron::read_enum(reader, spell_change_desc, out);
}

void write_value(ron::Writer& writer, const SpellChangeDef& value) {
    ron::write_enum(writer, spell_change_desc, value);
}

}  // namespace spell_change

namespace aura_change {

namespace {

// Unqualified names here resolve inside `aura_change`, so `Duration` and `Scale` are this
// namespace's structs.
constexpr ron::VariantCase<AuraChangeDef> aura_change_cases[] = {
    ron::value_case<&Duration::seconds>("Duration"),
    ron::value_case<&Scale::factor>("Scale"),
    ron::unit_case<Unbreakable>("Unbreakable"),
    ron::value_case<&MoreDoses::count>("MoreDoses"),
    ron::value_case<&FewerDoses::count>("FewerDoses"),
    ron::unit_case<Dispellable>("Dispellable"),
    ron::value_case<&AddModifier::modifier>("AddModifier"),
    ron::value_case<&Without::modifier>("Without"),
};
static_assert(std::size(aura_change_cases) == std::variant_size_v<AuraChangeDef>);

constexpr ron::EnumDesc<AuraChangeDef> aura_change_desc{"AuraChangeDef", aura_change_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, AuraChangeDef& out) {
    return ron::read_enum(reader, aura_change_desc, out);
}

void write_value(ron::Writer& writer, const AuraChangeDef& value) {
    ron::write_enum(writer, aura_change_desc, value);
}

}  // namespace aura_change

namespace talent_effect {

namespace {

// NOTE: `damage` before `interval`, so a swing missing both names `damage`.
constexpr ron::Field<Swing> swing_fields[] = {
    ron::required<&Swing::damage>("damage"),
    ron::required<&Swing::interval>("interval"),
};
constexpr ron::RecordDesc<Swing> swing_desc{"TalentEffectDef::Swing", swing_fields};

// `tuple_case` lists its members in the order they are written: in `Replace("arcane_shot",
// "cobra_shot")` the first string goes to `spell` and the second to `with`. `Crit` is this
// namespace's own struct, apart from the spell change of the same name.
constexpr ron::VariantCase<TalentEffectDef> talent_effect_cases[] = {
    ron::value_case<&Crit::share>("Crit"),
    ron::value_case<&Dodge::share>("Dodge"),
    ron::tuple_case<&Spell::spell, &Spell::change>("Spell"),
    ron::tuple_case<&Aura::aura, &Aura::change>("Aura"),
    ron::value_case<&Passive::aura>("Passive"),
    ron::value_case<&Grant::spell>("Grant"),
    ron::tuple_case<&Replace::spell, &Replace::with>("Replace"),
    ron::tuple_case<&InStealth::spell, &InStealth::casts>("InStealth"),
    ron::value_case<&Trigger::trigger>("Trigger"),
    ron::value_case<&Pet::pet>("Pet"),
    ron::unit_case<NoPet>("NoPet"),
    ron::value_case<&PetPassive::aura>("PetPassive"),
    ron::value_case<&MinionPassive::aura>("MinionPassive"),
    ron::struct_case<swing_desc>("Swing"),
    ron::value_case<&DeathRunes::kind>("DeathRunes"),
};
static_assert(std::size(talent_effect_cases) == std::variant_size_v<TalentEffectDef>);

constexpr ron::EnumDesc<TalentEffectDef> talent_effect_desc{"TalentEffectDef", talent_effect_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, TalentEffectDef& out) {
    return ron::read_enum(reader, talent_effect_desc, out);
}

void write_value(ron::Writer& writer, const TalentEffectDef& value) {
    ron::write_enum(writer, talent_effect_desc, value);
}

}  // namespace talent_effect

// Example: a `Spell` has index 2 and row 2 is named "Spell". The value must hold an alternative,
// since a valueless variant's index is `variant_npos`, far outside the table.
std::string_view talent_effect_name(const TalentEffectDef& value) noexcept {
    return talent_effect::talent_effect_cases[value.index()].name;
}

// The table sits in an unnamed namespace, reachable through `spell_change::` only within this
// translation unit, so this function has to be defined here.
std::string_view spell_change_name(const SpellChangeDef& value) noexcept {
    return spell_change::spell_change_cases[value.index()].name;
}

std::string_view aura_change_name(const AuraChangeDef& value) noexcept {
    return aura_change::aura_change_cases[value.index()].name;
}

// The type is spelled out because the reader argument alone cannot tell which one to read.
ron::Result<TalentEffectDef> read_talent_effect(ron::Reader& reader) {
    return ron::read<TalentEffectDef>(reader);
}

ron::Result<SpellChangeDef> read_spell_change(ron::Reader& reader) {
    return ron::read<SpellChangeDef>(reader);
}

ron::Result<AuraChangeDef> read_aura_change(ron::Reader& reader) {
    return ron::read<AuraChangeDef>(reader);
}

ron::Result<std::vector<TalentEffectDef>> read_talent_list(ron::Reader& reader) {
    return ron::read<std::vector<TalentEffectDef>>(reader);
}

}  // namespace vornhall::content
