#pragma once
// Conditions: tests of the situation when a spell is cast or one of its effects lands
// (a spell's requirements and sure-crit test, an effect's `when` and `unless`, a talent's
// added requirement). Written as a bare kind name (`HasPet`), a kind with its value in
// parentheses (`TargetHealthBelow(0.2)`, `CasterHasAura("enrage")`, `TargetHasControl(Stun)`)
// or, for `TargetHealthBelowRising`, with named fields.
//
// "The target" is the spell's target in a spell's requirements, and the effect's recipient
// in an effect's `when` and `unless`. Health thresholds are fractions of the unit's maximum
// health; distances are metres. Names are local aura or trap ids, resolved by the pack.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/records/controls.hpp"

namespace vornhall::content {

/// The kinds of `ConditionDef`, one struct each, in declared order.
namespace condition {

/// The target's health is below the fraction.
struct TargetHealthBelow {
    float share = 0.0f;
    bool operator==(const TargetHealthBelow&) const = default;
};
/// The caster has the named aura.
struct CasterHasAura {
    std::string aura{};
    bool operator==(const CasterHasAura&) const = default;
};
/// The caster does not have the named aura.
struct CasterLacksAura {
    std::string aura{};
    bool operator==(const CasterLacksAura&) const = default;
};
/// The target is held by a loss-of-control effect of that kind.
struct TargetHasControl {
    Control control = Control::Stun;
    bool operator==(const TargetHasControl&) const = default;
};
/// The target is frozen.
struct TargetFrozen {
    bool operator==(const TargetFrozen&) const = default;
};
/// The caster's own target is held by a loss-of-control effect of that kind.
struct CasterTargetHasControl {
    Control control = Control::Stun;
    bool operator==(const CasterTargetHasControl&) const = default;
};
/// The caster's own target is frozen.
struct CasterTargetFrozen {
    bool operator==(const CasterTargetFrozen&) const = default;
};
/// The target has the named aura, from anyone.
struct TargetHasAura {
    std::string aura{};
    bool operator==(const TargetHasAura&) const = default;
};
/// The target does not have the named aura.
struct TargetLacksAura {
    std::string aura{};
    bool operator==(const TargetLacksAura&) const = default;
};
/// The target is an ally.
struct TargetIsFriend {
    bool operator==(const TargetIsFriend&) const = default;
};
/// The target is an enemy.
struct TargetIsEnemy {
    bool operator==(const TargetIsEnemy&) const = default;
};
/// The caster is behind the target.
struct BehindTarget {
    bool operator==(const BehindTarget&) const = default;
};
/// The caster is behind the target, or the target is stunned or rooted.
struct BehindOrHeld {
    bool operator==(const BehindOrHeld&) const = default;
};
/// The target is facing the caster.
struct TargetFacingCaster {
    bool operator==(const TargetFacingCaster&) const = default;
};
/// The caster is stealthed.
struct CasterStealthed {
    bool operator==(const CasterStealthed&) const = default;
};
/// The caster is out of combat.
struct CasterOutOfCombat {
    bool operator==(const CasterOutOfCombat&) const = default;
};
/// The target is out of combat.
struct TargetOutOfCombat {
    bool operator==(const TargetOutOfCombat&) const = default;
};
/// The caster's health is below the fraction.
struct CasterHealthBelow {
    float share = 0.0f;
    bool operator==(const CasterHealthBelow&) const = default;
};
/// The caster has a living pet.
struct HasPet {
    bool operator==(const HasPet&) const = default;
};
/// The caster's pet is dead.
struct PetDead {
    bool operator==(const PetDead&) const = default;
};
/// The caster's named trap is on the ground.
struct CasterHasTrap {
    std::string trap{};
    bool operator==(const CasterHasTrap&) const = default;
};
/// The target carries one of the caster's damage-over-time auras.
struct TargetHasDot {
    bool operator==(const TargetHasDot&) const = default;
};
/// The target carries one of the caster's auras marked consumable.
struct TargetHasConsumable {
    bool operator==(const TargetHasConsumable&) const = default;
};
/// The target is not the caster.
struct TargetIsOther {
    bool operator==(const TargetIsOther&) const = default;
};
/// The target is in the caster's party.
struct TargetInParty {
    bool operator==(const TargetInParty&) const = default;
};
/// The target is more than the distance away from the caster.
struct TargetFartherThan {
    float distance = 0.0f;
    bool operator==(const TargetFartherThan&) const = default;
};
/// No teammate of the caster is within the distance of it.
struct CasterAlone {
    float distance = 0.0f;
    bool operator==(const CasterAlone&) const = default;
};
/// The caster holds no combo points.
struct CasterHasNoComboPoints {
    bool operator==(const CasterHasNoComboPoints&) const = default;
};
/// An enemy is within the distance of the caster.
struct EnemyNear {
    float distance = 0.0f;
    bool operator==(const EnemyNear&) const = default;
};
/// The target has the named aura, applied by the caster.
struct TargetHasOwnAura {
    std::string aura{};
    bool operator==(const TargetHasOwnAura&) const = default;
};
/// The target's health is below a line that starts at `base` and rises by `step` for every
/// `every` doses of the named aura that the caster holds. All four fields are required.
struct TargetHealthBelowRising {
    /// The health fraction of the line with no doses.
    float base = 0.0f;
    /// How much the line rises for each full group of `every` doses.
    float step = 0.0f;
    /// Doses of the aura per rise.
    std::uint8_t every = 0;
    /// The aura whose doses the caster holds.
    std::string aura{};
    bool operator==(const TargetHealthBelowRising&) const = default;
};

}  // namespace condition

/// One condition; the variant index is the kind's number (0 to 30). Two conditions are
/// equal when kind and payload are equal (floats as numbers: 0 equals -0, NaN never equal).
using ConditionDef = std::variant<
    condition::TargetHealthBelow, condition::CasterHasAura, condition::CasterLacksAura,
    condition::TargetHasControl, condition::TargetFrozen, condition::CasterTargetHasControl,
    condition::CasterTargetFrozen, condition::TargetHasAura, condition::TargetLacksAura,
    condition::TargetIsFriend, condition::TargetIsEnemy, condition::BehindTarget,
    condition::BehindOrHeld, condition::TargetFacingCaster, condition::CasterStealthed,
    condition::CasterOutOfCombat, condition::TargetOutOfCombat, condition::CasterHealthBelow,
    condition::HasPet, condition::PetDead, condition::CasterHasTrap, condition::TargetHasDot,
    condition::TargetHasConsumable, condition::TargetIsOther, condition::TargetInParty,
    condition::TargetFartherThan, condition::CasterAlone, condition::CasterHasNoComboPoints,
    condition::EnemyNear, condition::TargetHasOwnAura, condition::TargetHealthBelowRising>;

namespace condition {

// NOTE: declared beside the kinds so that argument-dependent lookup finds them for
// `std::optional<ConditionDef>` and `std::vector<ConditionDef>`.

/// Reads one `ConditionDef`; an unknown kind fails listing the 31 names in order.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ConditionDef& out);
/// Writes a `ConditionDef` in the form it is read.
void write_value(ron::Writer& writer, const ConditionDef& value);

}  // namespace condition

/// The kind's name of a condition, as written (`"TargetHealthBelow"`).
[[nodiscard]] std::string_view condition_name(const ConditionDef& value) noexcept;

/// Reads one `ConditionDef` at the reader's position.
[[nodiscard]] ron::Result<ConditionDef> read_condition(ron::Reader& reader);

}  // namespace vornhall::content
