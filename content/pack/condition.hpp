#pragma once
// Checked conditions: a `ConditionDef` whose numbers passed and whose aura and trap names are
// ids of the pack. `check_condition` also refuses a condition about the target where there is
// no target to ask about.

#include <cstdint>
#include <span>
#include <string>

#include "content/ids.hpp"
#include "content/pack/targeting.hpp"
#include "content/pack/values.hpp"
#include "content/records/conditions.hpp"

namespace vornhall::content {

struct Pack;

/// The kind of a condition; the same numbers as the kinds of `ConditionDef` (0 to 30).
enum class ConditionKind : std::uint8_t {
    TargetHealthBelow,
    CasterHasAura,
    CasterLacksAura,
    TargetHasControl,
    TargetFrozen,
    CasterTargetHasControl,
    CasterTargetFrozen,
    TargetHasAura,
    TargetLacksAura,
    TargetIsFriend,
    TargetIsEnemy,
    BehindTarget,
    BehindOrHeld,
    TargetFacingCaster,
    CasterStealthed,
    CasterOutOfCombat,
    TargetOutOfCombat,
    CasterHealthBelow,
    HasPet,
    PetDead,
    CasterHasTrap,
    TargetHasDot,
    TargetHasConsumable,
    TargetIsOther,
    TargetInParty,
    TargetFartherThan,
    CasterAlone,
    CasterHasNoComboPoints,
    EnemyNear,
    TargetHasOwnAura,
    TargetHealthBelowRising,
};

/// A checked condition: its kind and the payload the kind uses (the other fields stay zero).
struct Condition {
    ConditionKind kind = ConditionKind::HasPet;
    /// The health fraction (`TargetHealthBelow`, `CasterHealthBelow`), the distance or radius
    /// (`TargetFartherThan`, `CasterAlone`, `EnemyNear`) or the `base` of a rising line.
    float value = 0.0f;
    /// The `step` of a rising line.
    float step = 0.0f;
    /// The `AuraId` of the aura kinds and of a rising line, the `TrapId` of `CasterHasTrap`.
    std::uint16_t id = 0;
    /// The `Control` of the control kinds, or the `every` of a rising line.
    std::uint8_t byte = 0;
};

/// Whether two checked conditions are the same: kinds first, then the payload the kind uses
/// (floats as numbers: 0 equals -0, NaN equals nothing).
[[nodiscard]] bool condition_eq(const Condition& a, const Condition& b) noexcept;

/// Whether `conditions` ask the caster to be stealthed, as an opener's do.
[[nodiscard]] bool asks_stealth(std::span<const Condition> conditions) noexcept;

/// The checked `condition` of the class `class_id`, used where the spell is aimed as
/// `context`; names are resolved in the class. Fails with the first broken rule's message.
[[nodiscard]] Checked<Condition> check_condition(const Pack& pack, std::string_view class_id,
                                                 Targeting context, const ConditionDef& condition);

/// The checked `TargetHealthBelowRising`: `base` and `step` in (0, 1), `every` at least 1,
/// then the aura resolved.
[[nodiscard]] Checked<Condition> check_health_line(const Pack& pack, std::string_view class_id,
                                                   const condition::TargetHealthBelowRising& line);

/// Whether a checked condition is judged of the caster rather than the target.
[[nodiscard]] bool is_caster_condition(ConditionKind kind) noexcept;

}  // namespace vornhall::content
