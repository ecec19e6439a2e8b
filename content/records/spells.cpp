/*
 * Maps spells to and from text, along with the two smaller vocabularies they use: targeting, a
 * plain enum written as a bare name, and the form rule, a variant written by case. The spell
 * record is driven by one long field table that its reader and writer share. Callers can read a
 * single spell or a list of them, and can ask for the name of a form rule without writing it out.
 */
#include "content/records/spells.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, Targeting& out) {
    return ron::read_unit_enum(reader, "Targeting", targeting_names, out);
}

void write_value(ron::Writer& writer, Targeting value) {
    ron::write_unit_enum(writer, targeting_names, value);
}

namespace forms {

namespace {

// `forms_name` indexes this table with the variant's own index, so the cases must stand in the
// order of the alternatives in `FormsDef`. Swapping two lines would make it return the wrong name.
constexpr ron::VariantCase<FormsDef> forms_cases[] = {
    ron::unit_case<Caster>("Caster"),
    ron::unit_case<Any>("Any"),
    ron::value_case<&In::forms>("In"),
    ron::unit_case<Unshifted>("Unshifted"),
};
// Guards the count only, which keeps every alternative's index inside the table for `forms_name`.
// The order is left to whoever edits the cases.
static_assert(std::size(forms_cases) == std::variant_size_v<FormsDef>);

constexpr ron::EnumDesc<FormsDef> forms_desc{"FormsDef", forms_cases};

}  // namespace

// Kept in `forms`, beside the variant's alternatives, so that argument-dependent lookup on the
// variant finds it.
ron::Status read_value(ron::Reader& reader, FormsDef& out) {
    return ron::read_enum(reader, forms_desc, out);
}

void write_value(ron::Writer& writer, const FormsDef& value) {
    ron::write_enum(writer, forms_desc, value);
}

}  // namespace forms

namespace {

// Five fields are required: `id`, `name`, `school`, `target` and `effects`. A text may omit the
// rest, and each omitted field takes its default. To add a field, add the member to `SpellDef` and
// an entry here; the entry's string is the name used in texts, so renaming it means changing the
// texts that use the old one.
constexpr ron::Field<SpellDef> spell_fields[] = {
    ron::required<&SpellDef::id>("id"),
    ron::required<&SpellDef::name>("name"),
    ron::required<&SpellDef::school>("school"),
    ron::with_default<&SpellDef::cost>("cost"),
    ron::with_default<&SpellDef::pays>("pays"),
    ron::with_default<&SpellDef::form_costs>("form_costs"),
    ron::with_default<&SpellDef::forms>("forms"),
    ron::with_default<&SpellDef::cast_time>("cast_time"),
    ron::with_default<&SpellDef::channel>("channel"),
    ron::with_default<&SpellDef::broken_by_damage>("broken_by_damage"),
    ron::with_default<&SpellDef::cooldown>("cooldown"),
    ron::with_default<&SpellDef::charges>("charges"),
    ron::with_default<&SpellDef::triggers_gcd>("triggers_gcd"),
    ron::required<&SpellDef::target>("target"),
    ron::with_default<&SpellDef::min_range>("min_range"),
    ron::with_default<&SpellDef::range>("range"),
    ron::with_default<&SpellDef::unlimited_range>("unlimited_range"),
    ron::with_default<&SpellDef::line_of_sight>("line_of_sight"),
    ron::with_default<&SpellDef::castable_while_moving>("castable_while_moving"),
    ron::with_default<&SpellDef::usable_while>("usable_while"),
    ron::with_default<&SpellDef::spares>("spares"),
    ron::with_default<&SpellDef::spares_hits>("spares_hits"),
    ron::with_default<&SpellDef::conditions>("conditions"),
    ron::with_default<&SpellDef::projectile_speed>("projectile_speed"),
    ron::with_default<&SpellDef::crit>("crit"),
    ron::with_default<&SpellDef::sure_crit_when>("sure_crit_when"),
    ron::with_default<&SpellDef::pierces>("pierces"),
    ron::with_default<&SpellDef::runes>("runes"),
    ron::with_default<&SpellDef::makes_death>("makes_death"),
    ron::with_default<&SpellDef::spends>("spends"),
    ron::with_default<&SpellDef::also_nearest>("also_nearest"),
    ron::with_default<&SpellDef::unavoidable>("unavoidable"),
    ron::with_default<&SpellDef::weapon>("weapon"),
    ron::with_default<&SpellDef::ends_on_recast>("ends_on_recast"),
    ron::with_default<&SpellDef::uninterruptible>("uninterruptible"),
    ron::with_default<&SpellDef::steady>("steady"),
    ron::with_default<&SpellDef::untargetable>("untargetable"),
    ron::with_default<&SpellDef::quiet>("quiet"),
    ron::with_default<&SpellDef::spares_clearcasting>("spares_clearcasting"),
    ron::with_default<&SpellDef::faces_target>("faces_target"),
    ron::with_default<&SpellDef::cooldown_after_aura>("cooldown_after_aura"),
    ron::with_default<&SpellDef::by_pet>("by_pet"),
    ron::with_default<&SpellDef::owner_sight>("owner_sight"),
    ron::with_default<&SpellDef::strike>("strike"),
    ron::with_default<&SpellDef::shares_cooldown>("shares_cooldown"),
    ron::with_default<&SpellDef::description>("description"),
    ron::required<&SpellDef::effects>("effects"),
    ron::with_default<&SpellDef::triggers>("triggers"),
};
// Changes only with the table: a new member of `SpellDef` without an entry does not trip it, and
// such a member is neither read nor written.
static_assert(std::size(spell_fields) == 48);

constexpr ron::RecordDesc<SpellDef> spell_desc{"SpellDef", spell_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, SpellDef& out) {
    return ron::read_record(reader, spell_desc, out);
}

void write_value(ron::Writer& writer, const SpellDef& value) {
    ron::write_record(writer, spell_desc, value);
}

ron::Result<SpellDef> read_spell_def(ron::Reader& reader) { return ron::read<SpellDef>(reader); }

ron::Result<std::vector<SpellDef>> read_spell_list(ron::Reader& reader) {
    return ron::read<std::vector<SpellDef>>(reader);
}

// Looks the name up by the index of the alternative held, so an `In` rule gives "In" without its
// list of forms. The value must hold an alternative: a variant left valueless by an exception has
// an index outside the table.
std::string_view forms_name(const FormsDef& value) noexcept {
    return forms::forms_cases[value.index()].name;
}

}  // namespace vornhall::content
