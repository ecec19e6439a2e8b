/*
 * Reads and writes the two shared enums as bare names and the automatic attack as a record. The
 * enums go through the name lists in the header, where a name's position is its enumerator's
 * value; the attack goes through a field table used in both directions. The functions at the end
 * return a result instead of filling an argument.
 */
#include "content/records/schools.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

// `Frost` is `School` value 3 and stands at place 3 of `school_names`. A new school must go to the
// same place in both lists, or names and values shift against each other.
ron::Status read_value(ron::Reader& reader, School& out) {
    return ron::read_unit_enum(reader, "School", school_names, out);
}

void write_value(ron::Writer& writer, School value) {
    ron::write_unit_enum(writer, school_names, value);
}

ron::Status read_value(ron::Reader& reader, ResourceKind& out) {
    return ron::read_unit_enum(reader, "ResourceKind", resource_kind_names, out);
}

void write_value(ron::Writer& writer, ResourceKind value) {
    ron::write_unit_enum(writer, resource_kind_names, value);
}

namespace {

// A text giving just the three required fields describes a Physical attack whose hits land at
// once, since `projectile_speed` stays empty, and which a spell cast at an enemy also starts.
constexpr ron::Field<AutoAttackDef> auto_attack_fields[] = {
    ron::required<&AutoAttackDef::damage>("damage"),
    ron::required<&AutoAttackDef::interval>("interval"),
    ron::required<&AutoAttackDef::range>("range"),
    ron::with_default<&AutoAttackDef::projectile_speed>("projectile_speed"),
    ron::with_default<&AutoAttackDef::school>("school"),
    ron::with_default<&AutoAttackDef::starts_on_use>("starts_on_use"),
};

constexpr ron::RecordDesc<AutoAttackDef> auto_attack_desc{"AutoAttackDef", auto_attack_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, AutoAttackDef& out) {
    return ron::read_record(reader, auto_attack_desc, out);
}

void write_value(ron::Writer& writer, const AutoAttackDef& value) {
    ron::write_record(writer, auto_attack_desc, value);
}

ron::Result<School> read_school(ron::Reader& reader) { return ron::read<School>(reader); }

ron::Result<ResourceKind> read_resource_kind(ron::Reader& reader) {
    return ron::read<ResourceKind>(reader);
}

ron::Result<AutoAttackDef> read_auto_attack_def(ron::Reader& reader) {
    return ron::read<AutoAttackDef>(reader);
}

}  // namespace vornhall::content
