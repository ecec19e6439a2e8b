/*
 * Turns aura and form records into RON text and back. For each record a constant table pairs the
 * members with their names in the text and tells which may be left out. The read_value and
 * write_value overloads hand the same table to the record functions, so both directions share one
 * set of names. A field added to a struct is neither read nor written until it has a row here.
 */
#include "content/records/auras.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

// Reading and writing share dr_category_names, so a changed name there changes both what is
// accepted and what is written.
ron::Status read_value(ron::Reader& reader, DrCategory& out) {
    return ron::read_unit_enum(reader, "DrCategory", dr_category_names, out);
}

void write_value(ron::Writer& writer, DrCategory value) {
    ron::write_unit_enum(writer, dr_category_names, value);
}

namespace {

// Every field has a default, so a form needs to write only what differs from it.
constexpr ron::Field<FormDef> form_fields[] = {
    ron::with_default<&FormDef::swing>("swing"),
    ron::with_default<&FormDef::shows>("shows"),
    ron::with_default<&FormDef::as_caster>("as_caster"),
    ron::with_default<&FormDef::own_body>("own_body"),
};

constexpr ron::RecordDesc<FormDef> form_desc{"FormDef", form_fields};

// Only id, name, duration, harmful and modifiers must be written. Adding another required row
// makes existing texts without that field fail to read, while a row with a default leaves them
// valid. Renaming a text name breaks the texts that use the old one.
constexpr ron::Field<AuraDef> aura_fields[] = {
    ron::required<&AuraDef::id>("id"),
    ron::required<&AuraDef::name>("name"),
    ron::required<&AuraDef::duration>("duration"),
    ron::required<&AuraDef::harmful>("harmful"),
    ron::with_default<&AuraDef::dr>("dr"),
    ron::with_default<&AuraDef::break_on_damage>("break_on_damage"),
    ron::with_default<&AuraDef::clears_dots>("clears_dots"),
    ron::with_default<&AuraDef::dispellable>("dispellable"),
    ron::with_default<&AuraDef::model>("model"),
    ron::with_default<&AuraDef::school>("school"),
    ron::required<&AuraDef::modifiers>("modifiers"),
    ron::with_default<&AuraDef::description>("description"),
    ron::with_default<&AuraDef::max_stacks>("max_stacks"),
    ron::with_default<&AuraDef::single>("single"),
    ron::with_default<&AuraDef::runs_in_preparation>("runs_in_preparation"),
    ron::with_default<&AuraDef::curse>("curse"),
    ron::with_default<&AuraDef::hidden>("hidden"),
    ron::with_default<&AuraDef::lockout>("lockout"),
    ron::with_default<&AuraDef::form>("form"),
    ron::with_default<&AuraDef::needs_form>("needs_form"),
    ron::with_default<&AuraDef::needs_stealth>("needs_stealth"),
    ron::with_default<&AuraDef::consumable>("consumable"),
    ron::with_default<&AuraDef::starts_full>("starts_full"),
    ron::with_default<&AuraDef::cancellable>("cancellable"),
};

constexpr ron::RecordDesc<AuraDef> aura_desc{"AuraDef", aura_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, FormDef& out) {
    return ron::read_record(reader, form_desc, out);
}

void write_value(ron::Writer& writer, const FormDef& value) {
    ron::write_record(writer, form_desc, value);
}

ron::Status read_value(ron::Reader& reader, AuraDef& out) {
    return ron::read_record(reader, aura_desc, out);
}

void write_value(ron::Writer& writer, const AuraDef& value) {
    ron::write_record(writer, aura_desc, value);
}

ron::Result<AuraDef> read_aura_def(ron::Reader& reader) { return ron::read<AuraDef>(reader); }

ron::Result<std::vector<AuraDef>> read_aura_list(ron::Reader& reader) {
    return ron::read<std::vector<AuraDef>>(reader);
}

}  // namespace vornhall::content
