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

constexpr ron::Field<Strike> strike_fields[] = {
    ron::required<&Strike::amount>("amount"),
    ron::with_default<&Strike::aura>("aura"),
};

constexpr ron::RecordDesc<Strike> strike_desc{"OrbEffectDef::Strike", strike_fields};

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

namespace {

template <typename T>
[[nodiscard]] ron::Result<ModifierDef> read_settings(ron::Reader& reader,
                                                     const ron::RecordDesc<T>& desc) {
    T value{};
    if (ron::Status s = ron::read_fields(reader, desc, value); !s) {
        return std::unexpected(s.error());
    }
    return ModifierDef{std::move(value)};
}

}  // namespace

ron::Result<ModifierDef> read_magic_absorb_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::magic_absorb_desc);
}

ron::Result<ModifierDef> read_reaper_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::reaper_desc);
}

ron::Result<ModifierDef> read_purgatory_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::purgatory_desc);
}

ron::Result<ModifierDef> read_intercept_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::intercept_desc);
}

ron::Result<ModifierDef> read_healing_bank_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::healing_bank_desc);
}

ron::Result<ModifierDef> read_overflow_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::overflow_desc);
}

ron::Result<ModifierDef> read_periodic_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::periodic_desc);
}

ron::Result<ModifierDef> read_pulse_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::pulse_desc);
}

ron::Result<ModifierDef> read_move_cast_at_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::move_cast_at_desc);
}

ron::Result<ModifierDef> read_mending_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::mending_desc);
}

ron::Result<ModifierDef> read_shield_on_heal_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::shield_on_heal_desc);
}

ron::Result<ModifierDef> read_atonement_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::atonement_desc);
}

ron::Result<ModifierDef> read_explode_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::explode_desc);
}

ron::Result<ModifierDef> read_empower_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::empower_desc);
}

ron::Result<ModifierDef> read_recharge_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::recharge_desc);
}

ron::Result<ModifierDef> read_mana_burn_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::mana_burn_desc);
}

ron::Result<ModifierDef> read_energize_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::energize_desc);
}

ron::Result<ModifierDef> read_cleave_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::cleave_desc);
}

ron::Result<ModifierDef> read_sweep_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::sweep_desc);
}

ron::Result<ModifierDef> read_heal_per_hot_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::heal_per_hot_desc);
}

ron::Result<ModifierDef> read_thorns_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::thorns_desc);
}

ron::Result<ModifierDef> read_seed_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::seed_desc);
}

ron::Result<ModifierDef> read_rally_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::rally_desc);
}

ron::Result<ModifierDef> read_orbs_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::orbs_desc);
}

ron::Result<ModifierDef> read_hurry_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::hurry_desc);
}

ron::Result<ModifierDef> read_hurry_all_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::hurry_all_desc);
}

ron::Result<ModifierDef> read_unkickable_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::unkickable_desc);
}

ron::Result<ModifierDef> read_doom_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::doom_desc);
}

ron::Result<ModifierDef> read_echo_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::echo_desc);
}

ron::Result<ModifierDef> read_exposed_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::exposed_desc);
}

ron::Result<ModifierDef> read_empower_all_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::empower_all_desc);
}

ron::Result<ModifierDef> read_overload_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::overload_desc);
}

ron::Result<ModifierDef> read_cost_per_dose_modifier(ron::Reader& reader) {
    return read_settings(reader, detail::cost_per_dose_desc);
}
}  // namespace vornhall::content
