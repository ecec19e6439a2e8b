/*
 * Judges a spell's conditions against the newest snapshot and names the refusal for the first one
 * that fails. `spell_conditions` bundles the pack, session, snapshot and caster into a `Judged`,
 * chooses the subject of each condition and asks `holds`; `refusal_of` then maps the failed kind
 * to its refusal. The helpers between them each answer one question about a unit and change
 * nothing.
 */
#include "client/play/input/spell_conditions.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/pack/lookups.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

namespace {

namespace cm = content::checked_modifier;
using content::ConditionKind;

/// What every condition of one check reads.
struct Judged {
    // These are plain references into the caller's data, so a `Judged` must not outlive the
    // `spell_conditions` call that builds it.
    const content::Pack& pack;
    const session::GameSession& session;
    const protocol::Snapshot& snapshot;
    const protocol::UnitState& caster;
};

/// The caster's pet as the roster and the snapshot tell: unknown, alive or dead.
enum class PetState : std::uint8_t { Unknown, Alive, Dead };

// Without a pet in the roster the state is `Unknown`, and then neither `HasPet` nor `PetDead`
// holds.
PetState pet_state(const Judged& j) {
    const protocol::RosterEntry* pet = detail::pet_entry(j.session, j.caster.id);
    if (pet == nullptr) {
        return PetState::Unknown;
    }
    return detail::is_alive_in(j.snapshot, pet->unit) ? PetState::Alive : PetState::Dead;
}

bool health_below(const protocol::UnitState& unit, float fraction) {
    // NOTE: in single precision, as the server compares; exactly 20 % is not below 20 %.
    const float most = static_cast<float>(std::max<std::uint16_t>(unit.max_health, 1));
    // A maximum of 0 was raised to 1 so that the line stays above zero: at fraction 0.2, a unit
    // with 0 of 0 health is below it, since 0 < 0.2.
    return static_cast<float>(unit.health) < fraction * most;
}

bool has_aura(const protocol::UnitState& unit, content::AuraId aura) {
    return std::ranges::any_of(unit.auras,
                               [&](const protocol::UnitAura& on) { return on.aura == aura; });
}

// Aura and source must match on the same entry, so the same aura put there by someone else does
// not count.
bool has_own_aura(const protocol::UnitState& unit, content::AuraId aura, std::uint16_t caster) {
    return std::ranges::any_of(unit.auras, [&](const protocol::UnitAura& on) {
        return on.aura == aura && on.source == caster;
    });
}

bool under_control(const content::Pack& pack, const protocol::UnitState& unit,
                   content::Control kind) {
    return detail::carries(pack, unit, [&](const content::Modifier& modifier) {
        if (const auto* control = std::get_if<cm::Control>(&modifier)) {
            return control->value == kind;
        }
        // A frozen unit counts as rooted, but a freeze alone does not make it stunned or put it
        // under another control.
        return kind == content::Control::Root && std::holds_alternative<cm::Frozen>(modifier);
    });
}

bool is_frozen(const content::Pack& pack, const protocol::UnitState& unit) {
    return detail::carries(pack, unit, [](const content::Modifier& modifier) {
        return std::holds_alternative<cm::Frozen>(modifier);
    });
}

bool is_stealthed(const content::Pack& pack, const protocol::UnitState& unit) {
    return detail::carries(pack, unit, [](const content::Modifier& modifier) {
        // A modifier that only lets the unit act as if stealthed satisfies the condition just as
        // real stealth does.
        return std::holds_alternative<cm::Stealth>(modifier) ||
               std::holds_alternative<cm::ActsStealthed>(modifier);
    });
}

/// The caster's position minus the subject's, dotted with the subject's facing.
float facing_dot(const protocol::UnitState& caster, const protocol::UnitState& subject) {
    const sim::Vec2 d = detail::position_of(caster) - detail::position_of(subject);
    const sim::Vec2 f = detail::facing_of(subject);
    // Callers use only the sign, so nothing is normalised. For a subject at (0, 0) facing (1, 0),
    // a caster at (-2, 1) gives -2 and is behind, and one at (2, 1) gives 2 and is in front.
    // Exactly sideways gives 0, which satisfies neither `BehindTarget` nor `TargetFacingCaster`.
    return d.x * f.x + d.y * f.y;
}

float ground_distance(const protocol::UnitState& a, const protocol::UnitState& b) {
    const sim::Vec2 d = detail::position_of(a) - detail::position_of(b);
    return std::sqrt(d.x * d.x + d.y * d.y);
}

bool has_own_dot(const Judged& j, const protocol::UnitState& subject) {
    return std::ranges::any_of(subject.auras, [&](const protocol::UnitAura& on) {
        const content::AuraEntry* def = detail::aura_def(j.pack, on.aura);
        // The aura must come from the caster, be defined in the pack and be harmful; an id without
        // a definition is passed over. Of its modifiers, one periodic with a positive amount is
        // enough, so a purely slowing aura does not count.
        if (on.source != j.caster.id || def == nullptr || !def->harmful) {
            return false;
        }
        return std::ranges::any_of(def->modifiers, [](const content::Modifier& modifier) {
            const auto* periodic = std::get_if<cm::Periodic>(&modifier);
            return periodic != nullptr && periodic->amount > 0.0f;
        });
    });
}

bool has_own_consumable(const Judged& j, const protocol::UnitState& subject) {
    return std::ranges::any_of(subject.auras, [&](const protocol::UnitAura& on) {
        const content::AuraEntry* def = detail::aura_def(j.pack, on.aura);
        return on.source == j.caster.id && def != nullptr && def->consumable;
    });
}

bool caster_has_trap(const Judged& j, content::TrapId trap) {
    return std::ranges::any_of(j.snapshot.ground, [&](const protocol::GroundObject& object) {
        const auto* laid = std::get_if<protocol::ground::Trap>(&object.kind);
        // The trap must be of the asked kind and belong to the caster; another unit's trap of that
        // kind does not help.
        return laid != nullptr && laid->trap == trap && object.owner == j.caster.id;
    });
}

bool enemy_near(const Judged& j, float radius) {
    const bool has_roster = j.session.match.roster.has_value();
    return std::ranges::any_of(j.snapshot.units, [&](const protocol::UnitState& unit) {
        if (unit.id == j.caster.id || unit.health == 0) {
            return false;
        }
        // Teams are known only through the roster. Without one, any other living unit in the
        // snapshot counts as an enemy, so the check refuses less often.
        if (has_roster && detail::same_team(j.session, unit.id, j.caster.id)) {
            return false;
        }
        // The radius gets half a unit of slack: for a radius of 8, an enemy 8.4 away still counts
        // and one 8.6 away does not.
        return ground_distance(unit, j.caster) <= radius + 0.5f;
    });
}

bool rising_line_holds(const Judged& j, const content::Condition& c,
                       const protocol::UnitState& subject) {
    // The doses are the stacks of the aura on the caster, although the health judged is the
    // subject's. Without that aura the doses stay 0 and the line is the plain `value`.
    std::uint32_t doses = 0;
    for (const protocol::UnitAura& on : j.caster.auras) {
        if (on.aura == c.id) {
            doses = on.stacks;
            break;
        }
    }
    // Every full group of `byte` doses raises the line by one `step`; the integer division drops
    // the remainder, and a `byte` of 0 counts as 1 to avoid dividing by zero. With value 0.2, step
    // 0.05, byte 2 and 5 stacks, 5 / 2 = 2 steps, so the line is 0.3.
    const std::uint32_t every = std::max<std::uint32_t>(c.byte, 1);
    const float line = c.value + c.step * static_cast<float>(doses / every);
    return health_below(subject, line);
}

/// Whether condition `c` holds of `subject`.
bool holds(const Judged& j, const content::Condition& c, const protocol::UnitState& subject) {
    // Only the two `HasControl` kinds use this reading of `byte`; `TargetHealthBelowRising` takes
    // the same field as a dose count.
    const auto control = static_cast<content::Control>(c.byte);
    // Caster and target kinds share branches because `spell_conditions` has already chosen the
    // subject. A new kind needs a case here, since an unlisted value leaves the switch and counts
    // as held.
    switch (c.kind) {
        case ConditionKind::TargetHealthBelow:
        case ConditionKind::CasterHealthBelow:
            return health_below(subject, c.value);
        case ConditionKind::CasterHasAura:
        case ConditionKind::TargetHasAura:
            return has_aura(subject, c.id);
        case ConditionKind::CasterLacksAura:
        case ConditionKind::TargetLacksAura:
            return !has_aura(subject, c.id);
        case ConditionKind::TargetHasControl:
        case ConditionKind::CasterTargetHasControl:
            return under_control(j.pack, subject, control);
        case ConditionKind::TargetFrozen:
        case ConditionKind::CasterTargetFrozen:
            return is_frozen(j.pack, subject);
        case ConditionKind::TargetIsFriend:
            return detail::same_team(j.session, subject.id, j.caster.id);
        case ConditionKind::TargetIsEnemy:
            return !detail::same_team(j.session, subject.id, j.caster.id);
        case ConditionKind::BehindTarget:
            return facing_dot(j.caster, subject) < 0.0f;
        case ConditionKind::BehindOrHeld:
            return facing_dot(j.caster, subject) < 0.0f ||
                   under_control(j.pack, subject, content::Control::Stun) ||
                   under_control(j.pack, subject, content::Control::Root);
        case ConditionKind::TargetFacingCaster:
            return facing_dot(j.caster, subject) > 0.0f;
        case ConditionKind::CasterStealthed:
            return is_stealthed(j.pack, subject);
        case ConditionKind::CasterOutOfCombat:
        case ConditionKind::TargetOutOfCombat:
            return !subject.in_combat;
        case ConditionKind::HasPet:
            return pet_state(j) == PetState::Alive;
        case ConditionKind::PetDead:
            return pet_state(j) == PetState::Dead;
        case ConditionKind::CasterHasTrap:
            return caster_has_trap(j, c.id);
        case ConditionKind::TargetHasDot:
            return has_own_dot(j, subject);
        case ConditionKind::TargetHasConsumable:
            return has_own_consumable(j, subject);
        case ConditionKind::TargetIsOther:
            return subject.id != j.caster.id;
        case ConditionKind::TargetInParty:
            // NOTE: the session keeps no party list for the match, so the team decides and
            // the server judges the party.
            return subject.id == j.caster.id ||
                   detail::same_team(j.session, subject.id, j.caster.id);
        case ConditionKind::TargetFartherThan:
            // The distance is shortened by 1 before a strict comparison: for a value of 8, a
            // target 9 away fails and one 9.5 away passes.
            return ground_distance(j.caster, subject) - 1.0f > c.value;
        case ConditionKind::CasterAlone:
        case ConditionKind::CasterHasNoComboPoints:
            return true;
        case ConditionKind::EnemyNear:
            return enemy_near(j, c.value);
        case ConditionKind::TargetHasOwnAura:
            return has_own_aura(subject, c.id, j.caster.id);
        case ConditionKind::TargetHealthBelowRising:
            return rising_line_holds(j, c, subject);
    }
    return true;
}

/// The refusal of a failed condition of `kind`.
LocalRefusal refusal_of(ConditionKind kind) {
    // The refusal names the obstacle and not the wish, so a failed `PetDead` answers `PetAlive`.
    // Caster and target combat share one test in `holds` but part here, because the player needs
    // to know who is fighting.
    switch (kind) {
        case ConditionKind::BehindTarget:
        case ConditionKind::BehindOrHeld:
            return LocalRefusal::NotBehind;
        case ConditionKind::TargetFacingCaster:
            return LocalRefusal::NotFacedByTarget;
        case ConditionKind::CasterStealthed:
            return LocalRefusal::NotStealthed;
        case ConditionKind::CasterOutOfCombat:
            return LocalRefusal::InCombat;
        case ConditionKind::TargetOutOfCombat:
            return LocalRefusal::TargetInCombat;
        case ConditionKind::HasPet:
            return LocalRefusal::PetDead;
        case ConditionKind::PetDead:
            return LocalRefusal::PetAlive;
        case ConditionKind::CasterHasTrap:
            return LocalRefusal::NoCircle;
        case ConditionKind::TargetHasDot:
            return LocalRefusal::NoOwnEffects;
        case ConditionKind::TargetHasConsumable:
            return LocalRefusal::NoOwnHeals;
        case ConditionKind::TargetIsOther:
            return LocalRefusal::NotOnSelf;
        case ConditionKind::TargetInParty:
            return LocalRefusal::NotInParty;
        case ConditionKind::TargetFartherThan:
            return LocalRefusal::TooClose;
        case ConditionKind::EnemyNear:
            return LocalRefusal::NoEnemiesNear;
        default:
            // The health, aura, control, frozen and friend or enemy kinds have no refusal of their
            // own and share this general one. A new kind ends up here too unless it gets a case.
            return LocalRefusal::CantUseYet;
    }
}

}  // namespace

std::optional<LocalRefusal> spell_conditions(const content::Pack& pack,
                                             const session::GameSession& session,
                                             std::span<const content::Condition> conditions,
                                             std::optional<std::uint16_t> target,
                                             std::uint16_t caster, net::Clock::time_point now) {
    if (conditions.empty()) {
        return std::nullopt;
    }
    const protocol::Snapshot* snapshot = session::newest_snapshot(session);
    // The local unit's state serves only as a sign that the session knows the unit; the values
    // judged below are those of the snapshot.
    if (snapshot == nullptr || !session::local_unit_state(session, now)) {
        return std::nullopt;
    }
    const protocol::UnitState* me = protocol::find_snapshot_unit(*snapshot, caster);
    if (me == nullptr) {
        return std::nullopt;
    }
    const Judged judged{pack, session, *snapshot, *me};
    for (const content::Condition& condition : conditions) {
        // Without a target, conditions about the target fall on the caster. `TargetIsOther` then
        // compares the caster with itself, fails and gives `NotOnSelf`.
        const std::uint16_t subject_id = content::is_caster_condition(condition.kind)
                                             ? caster
                                             : target.value_or(caster);
        const protocol::UnitState* subject = protocol::find_snapshot_unit(*snapshot, subject_id);
        if (subject == nullptr) {
            // This leaves the whole check, so later conditions are not looked at, even those about
            // the caster alone.
            return std::nullopt;
        }
        if (!holds(judged, condition, *subject)) {
            // The order of the content decides which refusal the player sees when several
            // conditions fail at once.
            return refusal_of(condition.kind);
        }
    }
    return std::nullopt;
}

}  // namespace vornhall::play
