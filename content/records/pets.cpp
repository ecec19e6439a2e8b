/*
 * Reads and writes pet records through constant descriptors, built from the inside out: the use
 * conditions, then an ability, then the whole pet. Each descriptor serves both reader and writer,
 * so a field added to a table takes part in both directions.
 */
#include "content/records/pets.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace pet_use {

namespace {

// NOTE: the one record of the class files that skips fields it does not declare.
constexpr ron::Field<OnHurtAlly> hurt_ally_fields[] = {
    ron::required<&OnHurtAlly::below>("below"),
};
// Extra fields are passed over, but `below` must still be present: `OnHurtAlly(below: 0.4, note:
// 1)` reads as 0.4, while `OnHurtAlly(note: 1)` fails.
constexpr ron::RecordDesc<OnHurtAlly> hurt_ally_desc{"PetUse::OnHurtAlly", hurt_ally_fields,
                                                     ron::UnknownFields::Skip};

// Keep the rows in the order of the `PetUse` alternatives, because `pet_use_name` indexes this
// table with the variant's index.
constexpr ron::VariantCase<PetUse> pet_use_cases[] = {
    ron::unit_case<OnTarget>("OnTarget"),
    ron::struct_case<hurt_ally_desc>("OnHurtAlly"),
    ron::unit_case<OnTargetCasting>("OnTargetCasting"),
};
// Compares counts only; two swapped rows would still compile.
static_assert(std::size(pet_use_cases) == std::variant_size_v<PetUse>);

constexpr ron::EnumDesc<PetUse> pet_use_desc{"PetUse", pet_use_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, PetUse& out) {
    return ron::read_enum(reader, pet_use_desc, out);
}

void write_value(ron::Writer& writer, const PetUse& value) {
    ron::write_enum(writer, pet_use_desc, value);
}

}  // namespace pet_use

namespace {

constexpr ron::Field<PetAbilityDef> ability_fields[] = {
    ron::required<&PetAbilityDef::spell>("spell"),
    ron::required<&PetAbilityDef::use>("use"),
};
constexpr ron::RecordDesc<PetAbilityDef> ability_desc{"PetAbilityDef", ability_fields};

// Fields marked with a default keep the struct's initialiser when absent, so a pet without
// `radius` and `move_speed` gets 0.5 and 5.5.
constexpr ron::Field<PetDef> pet_fields[] = {
    ron::required<&PetDef::id>("id"),
    ron::required<&PetDef::name>("name"),
    ron::required<&PetDef::model>("model"),
    ron::required<&PetDef::health>("health"),
    ron::with_default<&PetDef::radius>("radius"),
    ron::with_default<&PetDef::move_speed>("move_speed"),
    ron::required<&PetDef::auto_attack>("auto_attack"),
    ron::with_default<&PetDef::abilities>("abilities"),
    ron::with_default<&PetDef::passives>("passives"),
    ron::with_default<&PetDef::triggers>("triggers"),
    ron::with_default<&PetDef::single>("single"),
};
constexpr ron::RecordDesc<PetDef> pet_desc{"PetDef", pet_fields};

}  // namespace

ron::Status read_value(ron::Reader& reader, PetAbilityDef& out) {
    return ron::read_record(reader, ability_desc, out);
}

void write_value(ron::Writer& writer, const PetAbilityDef& value) {
    ron::write_record(writer, ability_desc, value);
}

ron::Status read_value(ron::Reader& reader, PetDef& out) {
    return ron::read_record(reader, pet_desc, out);
}

void write_value(ron::Writer& writer, const PetDef& value) {
    ron::write_record(writer, pet_desc, value);
}

ron::Result<PetDef> read_pet_def(ron::Reader& reader) { return ron::read<PetDef>(reader); }

ron::Result<std::vector<PetDef>> read_pet_list(ron::Reader& reader) {
    return ron::read<std::vector<PetDef>>(reader);
}

ron::Result<PetUse> read_pet_use(ron::Reader& reader) { return ron::read<PetUse>(reader); }

// `OnHurtAlly` is alternative 1, so row 1 supplies its name. The value must hold an alternative,
// as the index is used unchecked.
std::string_view pet_use_name(const PetUse& value) noexcept {
    return pet_use::pet_use_cases[value.index()].name;
}

}  // namespace vornhall::content
