/*
 * Turns the trigger and the effect of an orb aura into text and back: triggers go through the name
 * table by position, effects through one enum descriptor that reader and writer share, so both
 * directions keep the same names.
 */
#include "content/records/modifier_settings.hpp"

#include <utility>

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

#include "content/records/modifier_settings_internal.hpp"
#include "content/records/modifiers.hpp"

namespace vornhall::content {

ron::Status read_value(ron::Reader& reader, OrbsOn& out) {
    return ron::read_unit_enum(reader, "OrbsOn", orbs_on_names, out);
}

void write_value(ron::Writer& writer, OrbsOn value) {
    ron::write_unit_enum(writer, orbs_on_names, value);
}

namespace orb_effect {

namespace {

// `Strike(amount: 100.0)` is complete and leaves `aura` empty, while `Strike()` lacks a required
// setting.
constexpr ron::Field<Strike> strike_fields[] = {
    ron::required<&Strike::amount>("amount"),
    ron::with_default<&Strike::aura>("aura"),
};

constexpr ron::RecordDesc<Strike> strike_desc{"OrbEffectDef::Strike", strike_fields};

// `Heal` and `Mana` take one bare number, so only `Strike` needs a record descriptor.
constexpr ron::VariantCase<OrbEffectDef> orb_effect_cases[] = {
    ron::struct_case<strike_desc>("Strike"),
    ron::value_case<&Heal::amount>("Heal"),
    ron::value_case<&Mana::amount>("Mana"),
};

constexpr ron::EnumDesc<OrbEffectDef> orb_effect_desc{"OrbEffectDef", orb_effect_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, OrbEffectDef& out) {
    return ron::read_enum(reader, orb_effect_desc, out);
}

void write_value(ron::Writer& writer, const OrbEffectDef& value) {
    ron::write_enum(writer, orb_effect_desc, value);
}

}  // namespace orb_effect

}  // namespace vornhall::content
