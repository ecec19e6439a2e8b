/*
 * Reads, writes and names conditions from one table that has a row for each alternative of the
 * `ConditionDef` variant. A row's place must equal the alternative's index, because
 * `condition_name` looks names up by `index()`. A kind is therefore added in the variant and in
 * the table at the same place.
 */
#include "content/records/conditions.hpp"

#include "engine/ron/enum.hpp"
#include "engine/ron/record.hpp"

namespace vornhall::content {

namespace condition {

namespace {

// All four are required, so the shortest full form is like `TargetHealthBelowRising(base: 0.2,
// step: 0.05, every: 5, aura: "x")`.
constexpr ron::Field<TargetHealthBelowRising> rising_fields[] = {
    ron::required<&TargetHealthBelowRising::base>("base"),
    ron::required<&TargetHealthBelowRising::step>("step"),
    ron::required<&TargetHealthBelowRising::every>("every"),
    ron::required<&TargetHealthBelowRising::aura>("aura"),
};
constexpr ron::RecordDesc<TargetHealthBelowRising> rising_desc{
    "ConditionDef::TargetHealthBelowRising", rising_fields};

// The row's helper follows the payload: `value_case` takes the kind's single member, `unit_case`
// only the type since nothing is stored, and `struct_case` a record description for named fields.
constexpr ron::VariantCase<ConditionDef> condition_cases[] = {
    ron::value_case<&TargetHealthBelow::share>("TargetHealthBelow"),
    ron::value_case<&CasterHasAura::aura>("CasterHasAura"),
    ron::value_case<&CasterLacksAura::aura>("CasterLacksAura"),
    ron::value_case<&TargetHasControl::control>("TargetHasControl"),
    ron::unit_case<TargetFrozen>("TargetFrozen"),
    ron::value_case<&CasterTargetHasControl::control>("CasterTargetHasControl"),
    ron::unit_case<CasterTargetFrozen>("CasterTargetFrozen"),
    ron::value_case<&TargetHasAura::aura>("TargetHasAura"),
    ron::value_case<&TargetLacksAura::aura>("TargetLacksAura"),
    ron::unit_case<TargetIsFriend>("TargetIsFriend"),
    ron::unit_case<TargetIsEnemy>("TargetIsEnemy"),
    ron::unit_case<BehindTarget>("BehindTarget"),
    ron::unit_case<BehindOrHeld>("BehindOrHeld"),
    ron::unit_case<TargetFacingCaster>("TargetFacingCaster"),
    ron::unit_case<CasterStealthed>("CasterStealthed"),
    ron::unit_case<CasterOutOfCombat>("CasterOutOfCombat"),
    ron::unit_case<TargetOutOfCombat>("TargetOutOfCombat"),
    ron::value_case<&CasterHealthBelow::share>("CasterHealthBelow"),
    ron::unit_case<HasPet>("HasPet"),
    ron::unit_case<PetDead>("PetDead"),
    ron::value_case<&CasterHasTrap::trap>("CasterHasTrap"),
    ron::unit_case<TargetHasDot>("TargetHasDot"),
    ron::unit_case<TargetHasConsumable>("TargetHasConsumable"),
    ron::unit_case<TargetIsOther>("TargetIsOther"),
    ron::unit_case<TargetInParty>("TargetInParty"),
    ron::value_case<&TargetFartherThan::distance>("TargetFartherThan"),
    ron::value_case<&CasterAlone::distance>("CasterAlone"),
    ron::unit_case<CasterHasNoComboPoints>("CasterHasNoComboPoints"),
    ron::value_case<&EnemyNear::distance>("EnemyNear"),
    ron::value_case<&TargetHasOwnAura::aura>("TargetHasOwnAura"),
    ron::struct_case<rising_desc>("TargetHealthBelowRising"),
};
// Catches a missing or extra row, but compares counts only: two swapped rows would still compile,
// and `condition_name` would then give each kind the other's name.
static_assert(std::size(condition_cases) == std::variant_size_v<ConditionDef>);

constexpr ron::EnumDesc<ConditionDef> condition_desc{"ConditionDef", condition_cases};

}  // namespace

ron::Status read_value(ron::Reader& reader, ConditionDef& out) {
    return ron::read_enum(reader, condition_desc, out);
}

void write_value(ron::Writer& writer, const ConditionDef& value) {
    ron::write_enum(writer, condition_desc, value);
}

}  // namespace condition

// A `CasterHasAura` has index 1 and so takes the name in the second row. The value must hold a
// kind, as a valueless variant has no row. The name comes from the constant table and outlives
// `value`.
std::string_view condition_name(const ConditionDef& value) noexcept {
    return condition::condition_cases[value.index()].name;
}

ron::Result<ConditionDef> read_condition(ron::Reader& reader) {
    return ron::read<ConditionDef>(reader);
}

}  // namespace vornhall::content
