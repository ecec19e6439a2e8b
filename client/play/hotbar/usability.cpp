/*
 * Decides how a hotbar slot looks by asking whether its spell would be refused now.
 * `slot_usability` finds the slot's spell, lets a school lockout win, then runs `attempt_action`
 * with `resolve_spell_target` as its target rule, and turns to the line of sight only when no
 * refusal gave a look. The sight and stealth queries combine the newest snapshot with the local
 * unit at the time passed in. No state is kept between calls, so answers that must agree need the
 * same session and the same `now`.
 */
#include "client/play/hotbar/usability.hpp"

#include <algorithm>
#include <variant>

#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"
#include "protocol/snapshot.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {

namespace {

namespace cm = content::checked_modifier;

/// Metres above a unit's feet from which and to which the line of sight is drawn.
constexpr float eye_height = 1.5f;

// The refusal is left at its zero value, which is also the number of a real refusal, so read
// `kind` before it.
TargetResolution at_unit(std::uint16_t unit) {
    return TargetResolution{TargetResolution::Kind::Unit, unit, {}};
}

// The unit 0 is only a filler here; `kind` tells that there is no unit.
TargetResolution refused(LocalRefusal refusal) {
    return TargetResolution{TargetResolution::Kind::Refused, 0, refusal};
}

/// The team of `unit` in the roster; none without a roster or when it is not listed.
std::optional<std::uint8_t> team_of(const session::GameSession& session, std::uint16_t unit) {
    const protocol::RosterEntry* entry = detail::roster_entry(session, unit);
    return entry != nullptr ? std::optional(entry->team) : std::nullopt;
}

/// Whether `a` and `b` are both listed on the same team.
bool on_one_team(const session::GameSession& session, std::uint16_t a, std::uint16_t b) {
    const std::optional<std::uint8_t> first = team_of(session, a);
    const std::optional<std::uint8_t> second = team_of(session, b);
    // A unit that isn't listed shares a team with nobody. Enemy spells therefore let such a target
    // stand, and friendly spells fall back on the caster.
    return first && second && *first == *second;
}

// The map's x and y are level and z is the height, so only z is raised.
sim::Vec3 raised(const protocol::UnitState& unit) {
    const sim::Vec2 at = detail::position_of(unit);
    return sim::Vec3{at.x, at.y, detail::height_of(unit) + eye_height};
}

bool sight_clear(const session::GameSession& session, const protocol::Snapshot& snapshot,
                 sim::Vec3 from, sim::Vec3 to) {
    // The gates are judged at the snapshot's own tick, the same moment as the unit positions read
    // from it, and not at the estimated current tick.
    const bool gates_open =
        protocol::gates_open_at(protocol::gates_of(snapshot.phase), snapshot.tick);
    return sim::line_of_sight_clear(session.shapes, from, to, gates_open);
}

double tick_now(const session::GameSession& session, net::Clock::time_point now) {
    const auto [synced, tick] = session::server_tick_now(session, now);
    // Until the clock is synced the tick counts as 0, so a lockout with an end above 0 counts as
    // running.
    return synced ? tick : 0.0;
}

/// Whether the spell's school is locked after now by the snapshot's own part.
bool school_locked_now(const session::GameSession& session, const content::SpellEntry& spell,
                       net::Clock::time_point now) {
    const protocol::Snapshot* snapshot = session::newest_snapshot(session);
    if (snapshot == nullptr || !snapshot->own || exempt_from_school_lockouts(spell)) {
        return false;
    }
    const auto school = static_cast<std::size_t>(spell.school);
    // The school serves as an index, so the bounds check must come first. The comparison is strict
    // on a fractional tick: an end of 1100 still locks at 1099.5 and no longer at 1100.0.
    return school < snapshot->own->lockouts.size() &&
           static_cast<double>(snapshot->own->lockouts[school]) > tick_now(session, now);
}

}  // namespace

bool exempt_from_school_lockouts(const content::SpellEntry& spell) noexcept {
    // One `Silence` anywhere in the list is enough; a list of only `Stun` and `Fear` exempts
    // nothing.
    return spell.by_pet || std::ranges::find(spell.usable_while, content::Control::Silence) !=
                               spell.usable_while.end();
}

std::optional<SlotLook> refusal_look(LocalRefusal refusal) noexcept {
    const auto code = static_cast<std::uint8_t>(refusal);
    switch (code) {
        case 8:
        case 9:
        case 31:
            return SlotLook::OutOfReach;
        case 4:
        case 5:
        case 10:
        case 21:
        case 22:
        case 23:
            return SlotLook::Wanting;
        case 0:
        case 1:
        case 24:
        case 32:
        case 33:
            return SlotLook::Unusable;
        // Codes 2, 3, 6, 7, 25 to 30 and those from 34 up end here and, being outside 11 to 20,
        // give no look.
        default:
            break;
    }
    if (code >= 11 && code <= 20) {
        return SlotLook::Unusable;
    }
    return std::nullopt;
}

SlotLook slot_usability(const UsabilityView& view, SlotNumber key) {
    const std::optional<content::SpellId> spell = slot_spell(view.slots, key);
    const session::GameSession* session = view.slots.session;
    // An empty slot, a missing session or an id beyond the kit has nothing to judge and stays
    // white. The bounds check also guards the indexing of `kit.spells` below.
    if (!spell || session == nullptr || *spell >= view.slots.kit.spells.size()) {
        return SlotLook::Usable;
    }
    const content::ResolvedBuild& kit = view.slots.kit;
    // Must precede the cast attempt: a locked spell with a range of 40 and a target at 45 m would
    // otherwise be red instead of grey.
    if (school_locked_now(*session, kit.spells[*spell], view.slots.now)) {
        return SlotLook::Unusable;
    }
    const TargetResolution resolved =
        resolve_spell_target(kit, *session, *spell, view.target, view.slots.now);
    // Starts true so that a refused target or a spell without a unit skips the sight test. Without
    // a local unit there is no point to look from, which counts the same.
    bool is_self = true;
    if (resolved.kind == TargetResolution::Kind::Unit) {
        const auto local = session::local_unit_state(*session, view.slots.now);
        is_self = !local || resolved.unit == local->second;
    }
    // The attempt gets the same target rule as the call above, so its refusal and the sight test
    // below speak of the same unit.
    const CastScene scene{view.slots.pack, kit, *session, view.slots.now, resolve_spell_target};
    if (const std::optional<LocalRefusal> refusal =
            attempt_action(scene, view.feedback, *spell, view.target, false)) {
        // A refusal without a look doesn't end the judgement: a spell that is merely not ready can
        // still turn red because its target is out of sight.
        if (const std::optional<SlotLook> look = refusal_look(*refusal)) {
            return *look;
        }
    }
    if (is_self) {
        return SlotLook::Usable;
    }
    return line_of_sight_blocked(kit, *session, *spell, resolved.unit, view.slots.now)
               ? SlotLook::OutOfReach
               : SlotLook::Usable;
}

TargetResolution resolve_spell_target(const content::ResolvedBuild& kit,
                                      const session::GameSession& session,
                                      content::SpellId spell,
                                      std::optional<std::uint16_t> target,
                                      net::Clock::time_point now) {
    const auto local = session::local_unit_state(session, now);
    if (!local || spell >= kit.spells.size()) {
        return TargetResolution{};
    }
    const std::uint16_t me = local->second;
    const content::SpellEntry& entry = kit.spells[spell];
    switch (entry.target) {
        case content::Targeting::Caster:
        case content::Targeting::Ground:
            return TargetResolution{};
        case content::Targeting::Any:
            return at_unit(target.value_or(me));
        case content::Targeting::Enemy:
            if (!target) {
                return refused(LocalRefusal::NoTarget);
            }
            // Only a target known to be a teammate gets past this point to the friend rule.
            if (!on_one_team(session, *target, me)) {
                return at_unit(*target);
            }
            if (*target == me || !entry.on_friend) {
                return refused(LocalRefusal::InvalidTarget);
            }
            return at_unit(*target);
        case content::Targeting::Ally:
            // With an enemy, an unlisted unit or nothing targeted, the spell goes to the caster
            // and isn't refused.
            return at_unit(target && on_one_team(session, *target, me) ? *target : me);
    }
    // Reached only by a value outside the enumerators handled above.
    return TargetResolution{};
}

bool line_of_sight_blocked(const content::ResolvedBuild& kit, const session::GameSession& session,
                           content::SpellId spell, std::uint16_t unit,
                           net::Clock::time_point now) {
    const protocol::Snapshot* snapshot = session::newest_snapshot(session);
    const auto local = session::local_unit_state(session, now);
    const protocol::UnitState* to =
        snapshot != nullptr ? protocol::find_snapshot_unit(*snapshot, unit) : nullptr;
    // What can't be judged counts as not blocked, so a target absent from the snapshot doesn't
    // redden the slot.
    if (to == nullptr || !local || spell >= kit.spells.size() || !kit.spells[spell].line_of_sight) {
        return false;
    }
    const content::SpellEntry& entry = kit.spells[spell];
    if (entry.by_pet) {
        const protocol::RosterEntry* pet = detail::pet_entry(session, local->second);
        const protocol::UnitState* pet_unit =
            pet != nullptr ? protocol::find_snapshot_unit(*snapshot, pet->unit) : nullptr;
        // A pet missing from the roster or from the snapshot isn't judged, but `owner_sight` is
        // still asked below.
        if (pet_unit != nullptr) {
            const sim::Vec2 at = detail::position_of(*pet_unit);
            // Passed at foot height, because `pet_has_line_of_sight` adds the 1.5 m itself;
            // raising it here would put the pet's eyes at 3 m.
            const sim::Vec3 from{at.x, at.y, detail::height_of(*pet_unit)};
            if (!pet_has_line_of_sight(session, *snapshot, *to, from)) {
                return true;
            }
        }
        if (!entry.owner_sight) {
            return false;
        }
    }
    // The caster's end comes from the local unit at `now`, the target's from the snapshot.
    // `sight_clear` raises nothing, so the eye height is added here.
    const sim::Vec3 from{local->first.position.x, local->first.position.y,
                         local->first.height + eye_height};
    return !sight_clear(session, *snapshot, from, raised(*to));
}

bool pet_has_line_of_sight(const session::GameSession& session, const protocol::Snapshot& snapshot,
                           const protocol::UnitState& unit, sim::Vec3 from) {
    return sight_clear(session, snapshot, sim::Vec3{from.x, from.y, from.z + eye_height},
                       raised(unit));
}

content::SpellId stealthed_spell(const content::Pack& pack, const content::ResolvedBuild& kit,
                                 const session::GameSession& session, content::SpellId spell,
                                 net::Clock::time_point now) {
    const auto swap = std::ranges::find_if(
        kit.in_stealth, [&](const std::pair<content::SpellId, content::SpellId>& pair) {
            return pair.first == spell;
        });
    // Leaves before the auras are read when no swap names the spell or the swap leads back to it.
    if (swap == kit.in_stealth.end() || swap->second == spell) {
        return spell;
    }
    const protocol::Snapshot* snapshot = session::newest_snapshot(session);
    const auto local = session::local_unit_state(session, now);
    const protocol::UnitState* me =
        snapshot != nullptr && local ? protocol::find_snapshot_unit(*snapshot, local->second)
                                     : nullptr;
    // Without a snapshot or a local unit in it, stealth can't be known and the bar spell stands.
    if (me == nullptr) {
        return spell;
    }
    // Either modifier is enough, so an effect that only lets the hero act as if stealthed swaps
    // the spell too.
    const bool is_stealthed = detail::carries(pack, *me, [](const content::Modifier& modifier) {
        return std::holds_alternative<cm::Stealth>(modifier) ||
               std::holds_alternative<cm::ActsStealthed>(modifier);
    });
    return is_stealthed ? swap->second : spell;
}

}  // namespace vornhall::play
