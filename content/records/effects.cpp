/*
 * Effects and their recipients are read and written through constant tables, in two layers. The
 * recipients layer describes a variant by its cases; the effect layer describes a record whose
 * `to` field is such a variant and whose `effect` field is an effect kind, so reading one effect
 * reaches both enum readers. Each layer uses one descriptor for both directions. Recipient names
 * come from the case table by variant index, which ties its order to that of `RecipientsDef`.
 */
#include "content/records/effects.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace recipients {

namespace {

// NOTE: the radius comes first in each table, so it is the one named when both of a
// cone's fields are missing.

constexpr ron::Field<EnemiesNearCaster> near_caster_fields[] = {
    ron::required<&EnemiesNearCaster::radius>("radius"),
};
constexpr ron::RecordDesc<EnemiesNearCaster> near_caster_desc{"RecipientsDef::EnemiesNearCaster",
                                                              near_caster_fields};

constexpr ron::Field<PickedEnemy> picked_enemy_fields[] = {
    ron::required<&PickedEnemy::radius>("radius"),
};
constexpr ron::RecordDesc<PickedEnemy> picked_enemy_desc{"RecipientsDef::PickedEnemy",
                                                         picked_enemy_fields};

constexpr ron::Field<EnemiesInCone> cone_fields[] = {
    ron::required<&EnemiesInCone::radius>("radius"),
    ron::required<&EnemiesInCone::half_angle_degrees>("half_angle_degrees"),
};
// With both fields absent the error names `radius`; with the radius given, it names
// `half_angle_degrees`. The angle is measured to one side of the facing, so 45.0 describes a cone
// 90 degrees wide.
constexpr ron::RecordDesc<EnemiesInCone> cone_desc{"RecipientsDef::EnemiesInCone", cone_fields};

constexpr ron::Field<EnemiesNearTarget> near_target_fields[] = {
    ron::required<&EnemiesNearTarget::radius>("radius"),
};
constexpr ron::RecordDesc<EnemiesNearTarget> near_target_desc{"RecipientsDef::EnemiesNearTarget",
                                                              near_target_fields};

constexpr ron::Field<AlliesNearCaster> allies_fields[] = {
    ron::required<&AlliesNearCaster::radius>("radius"),
};
constexpr ron::RecordDesc<AlliesNearCaster> allies_desc{"RecipientsDef::AlliesNearCaster",
                                                        allies_fields};

constexpr ron::Field<EveryoneNearCaster> everyone_fields[] = {
    ron::required<&EveryoneNearCaster::radius>("radius"),
};
constexpr ron::RecordDesc<EveryoneNearCaster> everyone_desc{"RecipientsDef::EveryoneNearCaster",
                                                            everyone_fields};

constexpr ron::Field<EnemiesNearSpot> near_spot_fields[] = {
    ron::required<&EnemiesNearSpot::radius>("radius"),
};
constexpr ron::RecordDesc<EnemiesNearSpot> near_spot_desc{"RecipientsDef::EnemiesNearSpot",
                                                          near_spot_fields};

// Keep the entries in the order of the `RecipientsDef` alternatives, because `recipients_name`
// uses the variant index as the position. Kinds without fields are unit cases and are written as a
// bare name.
constexpr ron::VariantCase<RecipientsDef> recipients_cases[] = {
    ron::unit_case<Target>("Target"),
    ron::unit_case<Caster>("Caster"),
    ron::struct_case<near_caster_desc>("EnemiesNearCaster"),
    ron::struct_case<picked_enemy_desc>("PickedEnemy"),
    ron::struct_case<cone_desc>("EnemiesInCone"),
    ron::struct_case<near_target_desc>("EnemiesNearTarget"),
    ron::struct_case<allies_desc>("AlliesNearCaster"),
    ron::struct_case<everyone_desc>("EveryoneNearCaster"),
    ron::unit_case<Pet>("Pet"),
    ron::unit_case<Ground>("Ground"),
    ron::struct_case<near_spot_desc>("EnemiesNearSpot"),
    ron::unit_case<Minions>("Minions"),
};
// Catches a kind added on one side only. Two swapped entries keep the count at 12 and pass, so
// order has to be checked by eye.
static_assert(std::size(recipients_cases) == std::variant_size_v<RecipientsDef>);

constexpr ron::EnumDesc<RecipientsDef> recipients_desc{"RecipientsDef", recipients_cases};

}  // namespace

// This overload has to live in `recipients`: `RecipientsDef` is an alias of a `std::variant`, so
// argument-dependent lookup searches the namespaces of its alternatives, not the one holding the
// alias.
ron::Status read_value(ron::Reader& reader, RecipientsDef& out) {
    return ron::read_enum(reader, recipients_desc, out);
}

void write_value(ron::Writer& writer, const RecipientsDef& value) {
    ron::write_enum(writer, recipients_desc, value);
}

}  // namespace recipients

namespace {

// NOTE: `to` before `effect`, so a record missing both names `to`.
constexpr ron::Field<EffectDef> effect_def_fields[] = {
    ron::required<&EffectDef::to>("to"),
    ron::required<&EffectDef::effect>("effect"),
    ron::with_default<&EffectDef::unless>("unless"),
    ron::with_default<&EffectDef::when>("when"),
    ron::with_default<&EffectDef::chance>("chance"),
    ron::with_default<&EffectDef::per_combo_point>("per_combo_point"),
    ron::with_default<&EffectDef::extra_points>("extra_points"),
    ron::with_default<&EffectDef::per_spent>("per_spent"),
};

// A record with just `to` and `effect` is complete: both conditions, `chance` and `per_spent` stay
// empty, `per_combo_point` is false and `extra_points` is 0. An empty `chance` means the effect
// always happens, unlike a written 0.
constexpr ron::RecordDesc<EffectDef> effect_def_desc{"EffectDef", effect_def_fields};

}  // namespace

// `EffectDef` is a struct of this namespace, so its overloads are found by argument-dependent
// lookup here, outside `recipients`.
ron::Status read_value(ron::Reader& reader, EffectDef& out) {
    return ron::read_record(reader, effect_def_desc, out);
}

void write_value(ron::Writer& writer, const EffectDef& value) {
    ron::write_record(writer, effect_def_desc, value);
}

// An `EnemiesInCone` value has index 4 and yields the fifth entry's name. The variant must not be
// valueless, and the returned view does not depend on the lifetime of `value`.
std::string_view recipients_name(const RecipientsDef& value) noexcept {
    return recipients::recipients_cases[value.index()].name;
}

ron::Result<EffectDef> read_effect_def(ron::Reader& reader) { return ron::read<EffectDef>(reader); }

// Reads the recipients alone, without an enclosing effect record.
ron::Result<RecipientsDef> read_recipients(ron::Reader& reader) {
    return ron::read<RecipientsDef>(reader);
}

}  // namespace vornhall::content
