/*
 * Maps trap, area and totem records to and from RON through constant field tables. Each table
 * pairs a text key with a struct member and marks it required or defaulted, and a descriptor joins
 * the table to the type's name. The read_value and write_value overloads for a type pass the same
 * descriptor to ron, so a key changed in a table changes for reading and writing together. The
 * tables are the only state, and nothing here compares one record with another.
 */
#include "content/records/traps.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace {

// The zeros that initialise radius, arm and duration in TrapDef are not fallbacks: these keys are
// required, so leaving one out is an error, not a trap of radius 0.
constexpr ron::Field<TrapDef> trap_fields[] = {
    ron::required<&TrapDef::id>("id"),
    ron::required<&TrapDef::name>("name"),
    ron::required<&TrapDef::radius>("radius"),
    ron::required<&TrapDef::arm>("arm"),
    ron::required<&TrapDef::duration>("duration"),
    ron::with_default<&TrapDef::effects>("effects"),
    ron::with_default<&TrapDef::area>("area"),
    ron::with_default<&TrapDef::marker>("marker"),
};
constexpr ron::RecordDesc<TrapDef> trap_desc{"TrapDef", trap_fields};

// The optional auras and totem stay empty when their keys are absent, and the two flags stay
// false.
constexpr ron::Field<AreaDef> area_fields[] = {
    ron::required<&AreaDef::id>("id"),
    ron::required<&AreaDef::name>("name"),
    ron::required<&AreaDef::radius>("radius"),
    ron::required<&AreaDef::duration>("duration"),
    ron::required<&AreaDef::interval>("interval"),
    ron::with_default<&AreaDef::aura>("aura"),
    ron::with_default<&AreaDef::once>("once"),
    ron::with_default<&AreaDef::totem>("totem"),
    ron::with_default<&AreaDef::many>("many"),
    ron::with_default<&AreaDef::ally_aura>("ally_aura"),
    ron::with_default<&AreaDef::owner_aura>("owner_aura"),
    ron::with_default<&AreaDef::gateway>("gateway"),
};
constexpr ron::RecordDesc<AreaDef> area_desc{"AreaDef", area_fields};

// Only the key is given for radius; its 0.5 stands in TotemDef's member initialiser, so change the
// default there.
constexpr ron::Field<TotemDef> totem_fields[] = {
    ron::required<&TotemDef::id>("id"),
    ron::required<&TotemDef::name>("name"),
    ron::required<&TotemDef::model>("model"),
    ron::with_default<&TotemDef::radius>("radius"),
    ron::with_default<&TotemDef::auto_attack>("auto_attack"),
    ron::with_default<&TotemDef::passives>("passives"),
    ron::with_default<&TotemDef::triggers>("triggers"),
    ron::with_default<&TotemDef::tab_target>("tab_target"),
};
constexpr ron::RecordDesc<TotemDef> totem_desc{"TotemDef", totem_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, TrapDef& out) {
    return ron::read_record(reader, trap_desc, out);
}

void write_value(ron::Writer& writer, const TrapDef& value) {
    ron::write_record(writer, trap_desc, value);
}

ron::Status read_value(ron::Reader& reader, AreaDef& out) {
    return ron::read_record(reader, area_desc, out);
}

void write_value(ron::Writer& writer, const AreaDef& value) {
    ron::write_record(writer, area_desc, value);
}

ron::Status read_value(ron::Reader& reader, TotemDef& out) {
    return ron::read_record(reader, totem_desc, out);
}

void write_value(ron::Writer& writer, const TotemDef& value) {
    ron::write_record(writer, totem_desc, value);
}

ron::Result<TrapDef> read_trap_def(ron::Reader& reader) { return ron::read<TrapDef>(reader); }

ron::Result<AreaDef> read_area_def(ron::Reader& reader) { return ron::read<AreaDef>(reader); }

ron::Result<TotemDef> read_totem_def(ron::Reader& reader) { return ron::read<TotemDef>(reader); }

}  // namespace vornhall::content
