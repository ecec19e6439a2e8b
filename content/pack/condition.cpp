/*
 * Turns condition records into small flat values that can be compared without looking at the
 * record again. The variant's index becomes the kind, and the kind decides which of the payload
 * fields carry meaning. check_condition picks the rules for each record type, asks for a target
 * where the condition is about one, and leaves names to the pack lookups. The comparison and the
 * split between caster and target kinds work on the finished values, so they must stay in step
 * with what check_condition stores.
 */
#include "content/pack/condition.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"

namespace vornhall::content {

namespace {

// Both ends are excluded, and NaN fails because its comparisons are false.
bool in_open_unit(float value) { return value > 0.0f && value < 1.0f; }

std::string_view control_name(Control control) {
    return control_names[static_cast<std::size_t>(control)];
}

// Sets only the kind and leaves the payload at zero. The alternatives of ConditionDef must
// therefore stand in the same order as ConditionKind, or conditions would silently change their
// meaning.
Condition of_kind(const ConditionDef& def) {
    return Condition{static_cast<ConditionKind>(def.index())};
}

/// The condition of an aura kind, with the aura resolved.
Checked<Condition> with_aura(const Pack& pack, std::string_view class_id, const ConditionDef& def,
                             const std::string& aura) {
    // The lookup is made with the class id, so the same text may be judged differently for another
    // class. Its message is passed on unchanged.
    const Checked<AuraId> id = resolve_aura_name(pack, class_id, aura);
    if (!id) {
        return std::unexpected(id.error());
    }
    Condition checked = of_kind(def);
    checked.id = *id;
    return checked;
}

// For kinds whose only rule is that a target exists and which carry no payload. The message is
// built by the caller either way and used only on failure.
Checked<Condition> needs_target(Targeting context, const ConditionDef& def, std::string message) {
    if (!has_target_unit(context)) {
        return std::unexpected(std::move(message));
    }
    return of_kind(def);
}

}  // namespace

bool condition_eq(const Condition& a, const Condition& b) noexcept {
    if (a.kind != b.kind) {
        return false;
    }
    // Each kind compares just the field check_condition fills for it. A kind that gains a payload
    // must be added to a case here, or any two conditions of that kind would count as equal.
    switch (a.kind) {
        case ConditionKind::TargetHealthBelow:
        case ConditionKind::CasterHealthBelow:
        case ConditionKind::TargetFartherThan:
        case ConditionKind::CasterAlone:
        case ConditionKind::EnemyNear:
            return a.value == b.value;
        case ConditionKind::TargetHasControl:
        case ConditionKind::CasterTargetHasControl:
            return a.byte == b.byte;
        case ConditionKind::CasterHasAura:
        case ConditionKind::CasterLacksAura:
        case ConditionKind::TargetHasAura:
        case ConditionKind::TargetLacksAura:
        case ConditionKind::CasterHasTrap:
        // Aura and trap ids share this field. Comparing the bare number is enough because the
        // kinds are already known to be equal.
        case ConditionKind::TargetHasOwnAura:
            return a.id == b.id;
        // The one kind that uses the whole payload: 0.2 rising 0.05 for every 1 dose differs from
        // 0.2 rising 0.05 for every 2, though base, step and aura agree.
        case ConditionKind::TargetHealthBelowRising:
            return a.value == b.value && a.step == b.step && a.byte == b.byte && a.id == b.id;
        default:
            return true;
    }
}

// The kinds listed are exactly those check_condition accepts without a target. Two of them look at
// the caster's own target, which is not the unit the spell is aimed at. A new caster kind must be
// added here, since the default answers false.
bool is_caster_condition(ConditionKind kind) noexcept {
    switch (kind) {
        case ConditionKind::CasterHasAura:
        case ConditionKind::CasterLacksAura:
        case ConditionKind::CasterTargetHasControl:
        case ConditionKind::CasterTargetFrozen:
        case ConditionKind::CasterStealthed:
        case ConditionKind::CasterOutOfCombat:
        case ConditionKind::CasterHealthBelow:
        case ConditionKind::HasPet:
        case ConditionKind::PetDead:
        case ConditionKind::CasterHasTrap:
        case ConditionKind::CasterAlone:
        case ConditionKind::CasterHasNoComboPoints:
        case ConditionKind::EnemyNear:
            return true;
        default:
            return false;
    }
}

Checked<Condition> check_health_line(const Pack& pack, std::string_view class_id,
                                     const condition::TargetHealthBelowRising& line) {
    // One message covers three rules and prints all three numbers. A base of 0.2 with a step of
    // 0.05 and every 1 passes; a base of 1 or an every of 0 doesn't.
    if (!in_open_unit(line.base) || !in_open_unit(line.step) || line.every < 1) {
        return std::unexpected(fmt::format(
            "a line at {} rising {} for every {} doses: both in (0, 1), every at least 1",
            fmt_number(line.base), fmt_number(line.step), line.every));
    }
    // Looked up after the numbers, so a line with a bad number and an unknown aura reports the
    // number.
    const Checked<AuraId> aura = resolve_aura_name(pack, class_id, line.aura);
    if (!aura) {
        return std::unexpected(aura.error());
    }
    // Built from the kind by name, as this function is handed the bare record and has no variant
    // index to take it from.
    Condition checked{ConditionKind::TargetHealthBelowRising};
    checked.value = line.base;
    checked.step = line.step;
    checked.byte = line.every;
    checked.id = *aura;
    return checked;
}

bool asks_stealth(std::span<const Condition> conditions) noexcept {
    // Being stealthed has no payload, so the comparison comes down to the kind. An empty span
    // gives false.
    const Condition stealthed{ConditionKind::CasterStealthed};
    return std::any_of(conditions.begin(), conditions.end(),
                       [&](const Condition& c) { return condition_eq(c, stealthed); });
}

Checked<Condition> check_condition(const Pack& pack, std::string_view class_id, Targeting context,
                                   const ConditionDef& def) {
    using namespace condition;
    const bool has_target = has_target_unit(context);
    // The branch is chosen at compile time from the record's type. The return type is spelled out
    // because the branches return both conditions and errors. A new record type without a branch
    // lands in the last one and is accepted unchecked with an empty payload.
    return std::visit(
        [&](const auto& c) -> Checked<Condition> {
            using T = std::decay_t<decltype(c)>;
            Condition checked = of_kind(def);
            if constexpr (std::is_same_v<T, TargetHealthBelow>) {
                // Both failures share one message, so a valid share of 0.3 is also refused, with
                // its number printed, when the spell has no target.
                if (!in_open_unit(c.share) || !has_target) {
                    return std::unexpected(
                        fmt::format("condition fraction {} (on a target)", fmt_number(c.share)));
                }
                checked.value = c.share;
                return checked;
            } else if constexpr (std::is_same_v<T, CasterHasAura> ||
                                 std::is_same_v<T, CasterLacksAura>) {
                // Asks about the caster's own auras, so the context plays no part and only the
                // name can fail.
                return with_aura(pack, class_id, def, c.aura);
            } else if constexpr (std::is_same_v<T, TargetHasControl>) {
                // Tested before the payload is stored; the control itself needs no further check.
                if (!has_target) {
                    return std::unexpected(
                        fmt::format("{} on the target needs a target", control_name(c.control)));
                }
                checked.byte = static_cast<std::uint8_t>(c.control);
                return checked;
            } else if constexpr (std::is_same_v<T, TargetFrozen>) {
                return needs_target(context, def, "frozen on the target needs a target");
            } else if constexpr (std::is_same_v<T, CasterTargetHasControl>) {
                // Accepted in any context, because it concerns the unit the caster has targeted
                // rather than the one the spell is aimed at.
                checked.byte = static_cast<std::uint8_t>(c.control);
                return checked;
            } else if constexpr (std::is_same_v<T, TargetHasAura>) {
                // The target is asked for before the name is looked up, so an unknown aura in a
                // context without a target reports the missing target.
                if (!has_target) {
                    return std::unexpected(fmt::format("{} on the target needs a target", c.aura));
                }
                return with_aura(pack, class_id, def, c.aura);
            } else if constexpr (std::is_same_v<T, TargetLacksAura>) {
                if (!has_target) {
                    return std::unexpected(
                        fmt::format("no {} on the target needs a target", c.aura));
                }
                return with_aura(pack, class_id, def, c.aura);
            } else if constexpr (std::is_same_v<T, TargetIsFriend> ||
                                 std::is_same_v<T, TargetIsEnemy>) {
                return needs_target(context, def, "which side the target is on needs a target");
            } else if constexpr (std::is_same_v<T, BehindTarget> ||
                                 std::is_same_v<T, BehindOrHeld> ||
                                 std::is_same_v<T, TargetFacingCaster> ||
                                 std::is_same_v<T, TargetOutOfCombat>) {
                return needs_target(context, def,
                                    "where the target is, or how it stands, needs a target");
            } else if constexpr (std::is_same_v<T, CasterHealthBelow>) {
                // The same open range as for the target's health, but without the need for a
                // target.
                if (!in_open_unit(c.share)) {
                    return std::unexpected(fmt::format("{} fraction {} must be in (0, 1)",
                                                       "caster health", fmt_number(c.share)));
                }
                checked.value = c.share;
                return checked;
            } else if constexpr (std::is_same_v<T, CasterHasTrap>) {
                const Checked<TrapId> trap = resolve_trap_name(pack, class_id, c.trap);
                if (!trap) {
                    return std::unexpected(trap.error());
                }
                // This is a trap's id in the field that otherwise holds an aura's, so a reader
                // must look at the kind before using it.
                checked.id = *trap;
                return checked;
            } else if constexpr (std::is_same_v<T, TargetHasDot>) {
                return needs_target(context, def,
                                    "a damage-over-time aura on the target needs a target");
            } else if constexpr (std::is_same_v<T, TargetHasConsumable>) {
                return needs_target(context, def, "a consumable aura on the target needs a target");
            } else if constexpr (std::is_same_v<T, TargetIsOther> ||
                                 std::is_same_v<T, TargetInParty>) {
                return needs_target(context, def, "who the target is needs a target");
            } else if constexpr (std::is_same_v<T, TargetFartherThan>) {
                if (!has_target) {
                    return std::unexpected("a distance to the target needs a target");
                }
                // Zero is refused along with negative distances; the smallest useful value is
                // whatever check_positive lets through.
                const Checked<float> distance = check_positive(c.distance);
                if (!distance) {
                    return std::unexpected(distance.error());
                }
                checked.value = *distance;
                return checked;
            } else if constexpr (std::is_same_v<T, CasterAlone> || std::is_same_v<T, EnemyNear>) {
                // Here the distance is a radius, and no target is needed. Both kinds store it in
                // value, where condition_eq compares it.
                const Checked<float> radius = check_positive(c.distance);
                if (!radius) {
                    return std::unexpected(radius.error());
                }
                checked.value = *radius;
                return checked;
            } else if constexpr (std::is_same_v<T, TargetHasOwnAura>) {
                if (!has_target) {
                    return std::unexpected(
                        fmt::format("your {} on the target needs a target", c.aura));
                }
                return with_aura(pack, class_id, def, c.aura);
            } else if constexpr (std::is_same_v<T, TargetHealthBelowRising>) {
                // Asked here because check_health_line isn't given the context and can't tell
                // whether there is a target.
                if (!has_target) {
                    return std::unexpected("the target's health needs a target");
                }
                return check_health_line(pack, class_id, c);
            } else {
                // CasterStealthed, CasterOutOfCombat, HasPet, PetDead, CasterHasNoComboPoints
                // and CasterTargetFrozen hold anywhere.
                return checked;
            }
        },
        def);
}

}  // namespace vornhall::content
