/*
 * Converts two small enumerations to and from content text using constant tables. The plain enum
 * goes through its name list, while the variant goes through a descriptor shared by reader and
 * writer, so a name changed in the table changes for both directions.
 */
#include "content/records/payload_enums.hpp"

#include "engine/ron/enum.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, PetCommand& out) {
    return ron::read_unit_enum(reader, "PetCommand", pet_command_names, out);
}

void write_value(ron::Writer& writer, PetCommand value) {
    ron::write_unit_enum(writer, pet_command_names, value);
}

namespace rune_effect {

namespace {

// `Hasten` takes its one float bare, so `Hasten(2.0)` sets `seconds` to 2.
constexpr ron::VariantCase<RuneEffectDef> rune_effect_cases[] = {
    ron::unit_case<RefreshAll>("RefreshAll"),
    ron::unit_case<RefreshOne>("RefreshOne"),
    ron::value_case<&Hasten::seconds>("Hasten"),
};

constexpr ron::EnumDesc<RuneEffectDef> rune_effect_desc{"RuneEffectDef", rune_effect_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, RuneEffectDef& out) {
    return ron::read_enum(reader, rune_effect_desc, out);
}

void write_value(ron::Writer& writer, const RuneEffectDef& value) {
    ron::write_enum(writer, rune_effect_desc, value);
}

}  // namespace rune_effect

ron::Result<RuneEffectDef> read_rune_effect(ron::Reader& reader) {
    return ron::read<RuneEffectDef>(reader);
}

}  // namespace vornhall::content
