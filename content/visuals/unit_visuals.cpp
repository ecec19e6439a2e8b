/*
 * Ties the looks of weapon trails, classes and pets to their RON text form. Each type has one
 * field table wrapped in a record description, and its read_value and write_value both go through
 * that description, so the two directions can't drift apart in their field names. No value is
 * tested for its range here: a scale of 0 reads, and resolution refuses it.
 */
#include "content/visuals/unit_visuals.hpp"

#include "engine/ron/record.hpp"

namespace vornhall::content::visuals {

namespace {

// A left-out `weapons` keeps the member's empty list, while a trail without `color` fails to read.
constexpr ron::Field<WeaponTrail> weapon_trail_fields[] = {
    ron::required<&WeaponTrail::color>("color"),
    ron::with_default<&WeaponTrail::weapons>("weapons"),
};
constexpr ron::RecordDesc<WeaponTrail> weapon_trail_desc{"WeaponTrail", weapon_trail_fields};

// A new member needs a row here as well, since reading and writing go by this table alone.
constexpr ron::Field<ClassVisuals> class_visuals_fields[] = {
    ron::with_default<&ClassVisuals::portrait>("portrait"),
    ron::with_default<&ClassVisuals::icon>("icon"),
    ron::with_default<&ClassVisuals::scale>("scale"),
    ron::with_default<&ClassVisuals::shot>("shot"),
    ron::with_default<&ClassVisuals::shot_release>("shot_release"),
    ron::with_default<&ClassVisuals::trail>("trail"),
};
constexpr ron::RecordDesc<ClassVisuals> class_visuals_desc{"ClassVisuals", class_visuals_fields};

// Whether `shot` or `bite` suits the pet depends on its attack in the pack, so check_pet decides
// that later.
constexpr ron::Field<PetVisuals> pet_visuals_fields[] = {
    ron::with_default<&PetVisuals::portrait>("portrait"),
    ron::with_default<&PetVisuals::scale>("scale"),
    ron::with_default<&PetVisuals::shot>("shot"),
    ron::with_default<&PetVisuals::shot_release>("shot_release"),
    ron::with_default<&PetVisuals::volume>("volume"),
    ron::with_default<&PetVisuals::fly>("fly"),
    ron::with_default<&PetVisuals::bite>("bite"),
};
constexpr ron::RecordDesc<PetVisuals> pet_visuals_desc{"PetVisuals", pet_visuals_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, WeaponTrail& out) {
    return ron::read_record(reader, weapon_trail_desc, out);
}

void write_value(ron::Writer& writer, const WeaponTrail& value) {
    ron::write_record(writer, weapon_trail_desc, value);
}

ron::Status read_value(ron::Reader& reader, ClassVisuals& out) {
    return ron::read_record(reader, class_visuals_desc, out);
}

void write_value(ron::Writer& writer, const ClassVisuals& value) {
    ron::write_record(writer, class_visuals_desc, value);
}

ron::Status read_value(ron::Reader& reader, PetVisuals& out) {
    return ron::read_record(reader, pet_visuals_desc, out);
}

void write_value(ron::Writer& writer, const PetVisuals& value) {
    ron::write_record(writer, pet_visuals_desc, value);
}

}  // namespace vornhall::content::visuals
