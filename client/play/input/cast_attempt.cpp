/*
 * Judges on the client whether a spell of the hero's kit would be refused, and turns a press into
 * a cast intent, a queued cast, ground aiming or a refusal text. attempt_action writes nothing: it
 * runs its checks in a fixed order and returns the first refusal. try_cast calls it and then
 * updates intent, aiming and feedback. The helpers share a Check, which joins the scene, the
 * feedback and the hero's records from the newest snapshot. Casts and global cooldowns that
 * try_cast notes in the feedback fill the time until a snapshot shows them. Times are compared in
 * server ticks.
 */
#include "client/play/input/cast_attempt.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <variant>

#include "client/online/net_plugin.hpp"
#include "client/play/input/spell_conditions.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/build_queries.hpp"
#include "content/talents/hero_build.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

namespace {

namespace cm = content::checked_modifier;
namespace ce = content::checked_effect;

/// The local hero as the checks see it: its records in the latest snapshot, where it is
/// drawn, and the server tick now.
struct Caster {
    // These three are references into the session's newest snapshot, so a Caster may not outlive
    // it. Position, height and facing are copies from the local unit state and can differ from the
    // snapshot's unit record.
    const protocol::Snapshot& snapshot;
    const protocol::OwnState& own;
    const protocol::UnitState& unit;
    sim::Vec2 position;
    float height = 0.0f;
    sim::Vec2 facing;
    double tick = 0.0;
};

/// A cast the hero is busy with: the snapshot's, or the one predicted while the snapshot
/// shows none.
struct Busy {
    // Ticks left and end describe the same moment, once relative to the current tick and once
    // absolute. The remainder is not clamped, so it can be zero or negative when the end has
    // passed.
    content::SpellId spell = 0;
    /// Ticks left of it.
    double left = 0.0;
    /// Its end, in ticks.
    double end = 0.0;
    // Looked up in the kit; a cast whose spell the kit doesn't hold counts as no channel.
    bool is_channel = false;
    /// Seen in the snapshot (with its start tick), not only predicted.
    std::optional<std::uint32_t> snapshot_start;
};

/// One check run: the scene, the feedback's predictions and the caster.
struct Check {
    // A Check holds references to its caller's locals, so it is built on the stack for one run and
    // not stored.
    const CastScene& scene;
    const CastFeedback& feedback;
    const Caster& me;
    // Empty when the kit has no class. Costs are then compared with the main resource, and the
    // global cooldown comes from auras or the pack's rules.
    std::optional<content::ClassId> hero_class;
};

std::optional<Caster> read_caster(const CastScene& scene);
const content::SpellEntry* kit_spell(const content::ResolvedBuild& kit, content::SpellId spell);
bool is_pet_only(const content::SpellEntry& spell);
bool has_area_effect(const content::SpellEntry& spell);
bool toggle_aura_present(const content::SpellEntry& spell, const protocol::UnitState& unit);
std::optional<Busy> busy_with(const Check& c);
std::optional<LocalRefusal> timing_check(const Check& c, content::SpellId id,
                                         const content::SpellEntry& spell, bool pet_only);
bool school_locked(const Check& c, const content::SpellEntry& spell);
std::optional<LocalRefusal> form_check(const Check& c, content::SpellId id,
                                       const content::SpellEntry& spell);
bool runes_available(const Check& c, const content::SpellEntry& spell);
std::optional<double> cooldown_ready_tick(const Check& c, content::SpellId id,
                                          const content::SpellEntry& spell);
bool is_instant(const Check& c, content::SpellId id, const content::SpellEntry& spell);
std::optional<LocalRefusal> target_check(const Check& c, const content::SpellEntry& spell,
                                         std::uint16_t target);
std::optional<LocalRefusal> combo_check(const Check& c, const content::SpellEntry& spell,
                                        std::optional<std::uint16_t> target);
template <class Test>
bool carries_own(const Check& c, const protocol::UnitState& unit, const Test& test);
template <class Probe>
bool names_spell(const content::Modifier& modifier, content::SpellId spell);

}  // namespace

// --- The attempt ---

std::optional<LocalRefusal> attempt_action(const CastScene& scene, const CastFeedback& feedback,
                                           content::SpellId id,
                                           std::optional<std::uint16_t> target, bool timing) {
    // An id outside the kit, or a hero that can't be read from the session, gives no refusal. An
    // empty result therefore means that no objection was found, not that the cast is sure to
    // succeed.
    const content::SpellEntry* spell = kit_spell(scene.kit, id);
    const std::optional<Caster> me = spell != nullptr ? read_caster(scene) : std::nullopt;
    if (!me) {
        return std::nullopt;
    }
    const Check c{scene, feedback, *me,
                  scene.kit.has_class ? std::optional(scene.kit.class_id) : std::nullopt};
    // Death and the end of the match come before the rest, so they are the reason shown even when
    // the spell is also cooling down or too dear.
    if (me->unit.health == 0) {
        return LocalRefusal::Dead;
    }
    if (me->snapshot.phase && std::holds_alternative<protocol::phase::Over>(*me->snapshot.phase)) {
        return LocalRefusal::MatchOver;
    }
    // Recasting a toggle whose aura is on ends that aura, so it is let through here, ahead of
    // timing, cost, form and target.
    if (toggle_aura_present(*spell, me->unit)) {
        return std::nullopt;
    }
    // The two exemptions differ. Both kinds pass the Occupied test and the school lock, but an
    // area spell skips timing altogether, while a pet-only spell still has its cooldown checked. A
    // spell that is both counts as pet-only.
    const bool pet_only = is_pet_only(*spell);
    const bool area = !pet_only && has_area_effect(*spell);
    const bool is_occupied = detail::carries(scene.pack, me->unit, [](const content::Modifier& m) {
        return std::holds_alternative<cm::Occupied>(m);
    });
    if (is_occupied && !pet_only && !area) {
        return LocalRefusal::CantDoNow;
    }
    if (timing && !area) {
        if (const std::optional<LocalRefusal> busy = timing_check(c, id, *spell, pet_only)) {
            return busy;
        }
    }
    if (!pet_only && !area && school_locked(c, *spell)) {
        return LocalRefusal::CantCastNow;
    }
    // This step covers the cost as well as the form, so a shortage of mana or energy is reported
    // before missing runes or a bad target.
    if (const std::optional<LocalRefusal> form = form_check(c, id, *spell)) {
        return form;
    }
    // A FreeCast aura that names this spell waives its runes here and its resource cost inside
    // cost_check. Clearcasting is considered there alone, so it does not pay for runes.
    const bool is_free = carries_own(c, me->unit, [&](const content::Modifier& m) {
        return names_spell<cm::FreeCast>(m, id);
    });
    if (!is_free && !runes_available(c, *spell)) {
        return LocalRefusal::NoRunes;
    }
    // NOTE: without the action bar's rule the target is taken as given and the checks of the
    // target's presence, range and facing are left to the server.
    std::optional<std::uint16_t> aimed_at = target;
    if (scene.resolve_target != nullptr) {
        const TargetResolution resolved =
            scene.resolve_target(scene.kit, scene.session, id, target, scene.now);
        if (resolved.kind == TargetResolution::Kind::Refused) {
            return resolved.refusal;
        }
        // A resolution that is neither refused nor a unit leaves no target, even if the caller
        // passed one. The conditions and the combo check then run without it.
        aimed_at = resolved.kind == TargetResolution::Kind::Unit ? std::optional(resolved.unit)
                                                                 : std::nullopt;
        // The hero as its own target needs no range, facing or immunity check.
        if (aimed_at && *aimed_at != me->unit.id) {
            if (const std::optional<LocalRefusal> far = target_check(c, *spell, *aimed_at)) {
                return far;
            }
        }
    }
    // An Unbound aura naming the spell lifts its listed conditions but not the combo points, which
    // are still checked below.
    const bool is_unbound = detail::carries(scene.pack, me->unit, [&](const content::Modifier& m) {
        return names_spell<cm::Unbound>(m, id);
    });
    if (!is_unbound) {
        if (const std::optional<LocalRefusal> unmet =
                spell_conditions(scene.pack, scene.session, spell->conditions, aimed_at,
                                 me->unit.id, scene.now)) {
            return unmet;
        }
    }
    return combo_check(c, *spell, aimed_at);
}

// Handles one press of a spell. With no refusal it sends the cast or starts ground aiming. A
// refusal about time is queued when the spell will be ready soon enough, and any other refusal
// becomes a message in the feedback.
void try_cast(const CastScene& scene, content::SpellId id, std::optional<std::uint16_t> target,
              CastFeedback& feedback, online::PlayerIntent& intent, Aiming& aiming) {
    // A press drops an earlier ground aim whatever becomes of it, even when the new spell is
    // refused or not in the kit.
    if (aiming != Aiming{}) {
        aiming = Aiming{};
    }
    const content::SpellEntry* spell = kit_spell(scene.kit, id);
    if (spell == nullptr) {
        return;
    }
    const bool is_ground = spell->target == content::Targeting::Ground;
    const std::optional<LocalRefusal> refusal = attempt_action(scene, feedback, id, target, true);
    if (!refusal) {
        // An accepted press replaces one that was still waiting in the queue.
        feedback.queued.reset();
        // A ground spell needs a point first, so nothing is sent and no cast or global cooldown is
        // predicted yet.
        if (is_ground) {
            aiming = Aiming{.active = true, .spell = id};
            return;
        }
        // The intent carries the target as the caller gave it, not the one that attempt_action
        // resolved for its checks.
        intent.action = protocol::action::CastSpell{id, target};
        feedback.last_sent = CastFeedback::Queued{id, scene.now};
        // Switching a toggle off starts no cast and no global cooldown, so the predictions below
        // must not be touched.
        const std::optional<Caster> me = read_caster(scene);
        if (me && toggle_aura_present(*spell, me->unit)) {
            return;
        }
        // Area and pet-only spells run beside the hero's own cast. Going on would wipe the
        // predicted cast that the hero may still be busy with.
        if (has_area_effect(*spell) || is_pet_only(*spell)) {
            return;
        }
        // The old prediction goes even for an instant spell; otherwise busy_with would go on
        // reporting the earlier cast until the snapshot shows one.
        feedback.casting.reset();
        if (spell->cast.kind == content::SpellCast::Kind::CastTime) {
            feedback.casting = CastFeedback::Casting{
                scene.now, id, static_cast<double>(spell->cast.ticks) / content::ticks_per_second};
        }
        if (spell->triggers_gcd) {
            feedback.global_cooldown_at = scene.now;
        }
        return;
    }
    // Only these two refusals can pass by waiting, so only they are considered for the queue.
    const bool is_busy = *refusal == LocalRefusal::AlreadyCasting ||
                         *refusal == LocalRefusal::NotReady;
    const std::optional<Caster> me = is_busy ? read_caster(scene) : std::nullopt;
    if (me) {
        const Check c{scene, feedback, *me,
                      scene.kit.has_class ? std::optional(scene.kit.class_id) : std::nullopt};
        const std::optional<Busy> busy = busy_with(c);
        double window = queue_window;
        // During a cast with a cast time, an instant spell on the global cooldown may be queued at
        // any moment. With 40 ticks left the spell is ready in 40 and the window is queue_window +
        // 40, so the cast alone can't push it out. The max keeps a negative remainder from
        // shrinking the window.
        if (busy && !busy->is_channel && spell->triggers_gcd && is_instant(c, id, *spell)) {
            window = std::max(queue_window + busy->left, queue_window);
        }
        // The spell is ready at the latest of all the things that hold it: the current cast, the
        // global cooldown and its own cooldown. It starts from the current tick, so the wait is
        // not negative.
        double ready = me->tick;
        if (busy) {
            ready = std::max(ready, busy->end);
        }
        if (spell->triggers_gcd) {
            ready = std::max(ready, static_cast<double>(me->own.gcd_end));
            // The snapshot may not show a global cooldown that was just triggered, so the
            // predicted one is counted too. Its end is the start moved back from now plus the
            // length: begun 10 ticks ago with a length of 30, it ends 20 ticks from now.
            if (feedback.global_cooldown_at) {
                const double since =
                    std::chrono::duration<double>(scene.now - *feedback.global_cooldown_at)
                        .count();
                const std::uint32_t length =
                    unit_global_cooldown(scene.pack, c.hero_class, &me->unit);
                ready = std::max(ready, me->tick - since * content::ticks_per_second +
                                            static_cast<double>(length));
            }
        }
        if (const std::optional<double> cooled = cooldown_ready_tick(c, id, *spell)) {
            ready = std::max(ready, *cooled);
        }
        // A press exactly at the edge of the window still counts. A ground spell starts aiming
        // early instead of being queued. The timing refusal ended attempt_action, so cost, range
        // and conditions have not been judged for this press.
        if (ready - me->tick <= window) {
            if (is_ground) {
                aiming = Aiming{.active = true, .spell = id};
            } else {
                intent.action = protocol::action::CastSpell{id, target};
                feedback.queued = CastFeedback::Queued{id, scene.now};
                feedback.last_sent = feedback.queued;
            }
            return;
        }
    }
    // Reached by refusals that waiting can't cure, by presses too early for the window, and when
    // the hero can't be read.
    feedback.push(local_refusal_text(*refusal), scene.now);
}

// Finds the length of the global cooldown in ticks. The shortest fixed length among the unit's
// auras wins, then the class's own length; only the pack's general length is shortened by haste
// and held above a floor. Without a unit no aura counts. For example, 45 ticks under a single
// haste of 0.5 become 45 / 1.5 = 30, if the floor allows it.
std::uint32_t unit_global_cooldown(const content::Pack& pack,
                                   std::optional<content::ClassId> hero_class,
                                   const protocol::UnitState* unit) {
    std::optional<content::Ticks> shortest;
    double haste = 1.0;
    if (unit != nullptr) {
        for (const protocol::UnitAura& on : unit->auras) {
            const content::AuraEntry* def = detail::aura_def(pack, on.aura);
            if (def == nullptr) {
                continue;
            }
            for (const content::Modifier& modifier : def->modifiers) {
                if (const auto* fixed = std::get_if<cm::GlobalCooldown>(&modifier)) {
                    shortest = std::min(shortest.value_or(fixed->value), fixed->value);
                } else if (const auto* faster = std::get_if<cm::GlobalHaste>(&modifier)) {
                    // Haste multiplies per stack: two stacks of 0.1 give 1.1 * 1.1 = 1.21. A stack
                    // count of 0 is treated as one.
                    haste *= std::pow(1.0 + static_cast<double>(faster->value),
                                      std::max<int>(on.stacks, 1));
                }
            }
        }
    }
    std::uint32_t length = 0;
    const content::ClassEntry* entry =
        hero_class ? content::find_class(pack, *hero_class) : nullptr;
    if (shortest) {
        length = *shortest;
    } else if (entry != nullptr && entry->global_cooldown) {
        length = *entry->global_cooldown;
    } else {
        const double hastened = std::round(static_cast<double>(pack.rules.global_cooldown) / haste);
        // Converting a double that is out of range or not a number to an unsigned integer is
        // undefined, so the value is clamped first. A haste of 0 gives infinity and ends at the
        // largest value; 0 divided by 0 ends at 0.
        const double saturated =
            std::clamp(std::isnan(hastened) ? 0.0 : hastened, 0.0,
                       static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
        // The floor may not lengthen the cooldown: with a general length of 20 and a floor of 30,
        // the floor used is 20.
        const std::uint32_t floor =
            std::min(pack.rules.global_cooldown, pack.rules.global_cooldown_floor);
        length = std::max(static_cast<std::uint32_t>(saturated), floor);
    }
    // Even a fixed length of 0 from an aura or a class comes out as one tick.
    return std::max<std::uint32_t>(length, 1);
}

namespace {

// --- Readings ---

std::optional<Caster> read_caster(const CastScene& scene) {
    // Needs a snapshot with the hero's own section, a local unit that this snapshot contains, and
    // a synchronised server clock. If one is missing there is no Caster, and callers skip their
    // checks rather than judge by partial data.
    const protocol::Snapshot* snapshot = session::newest_snapshot(scene.session);
    const auto local = session::local_unit_state(scene.session, scene.now);
    if (snapshot == nullptr || !local || !snapshot->own) {
        return std::nullopt;
    }
    const protocol::UnitState* unit = protocol::find_snapshot_unit(*snapshot, local->second);
    const auto [synced, tick] = session::server_tick_now(scene.session, scene.now);
    if (unit == nullptr || !synced) {
        return std::nullopt;
    }
    return Caster{*snapshot,           *snapshot->own,      *unit, local->first.position,
                  local->first.height, local->first.facing, tick};
}

// Spell ids are indices into the kit's list; an id past its end gives null, which callers must
// test.
const content::SpellEntry* kit_spell(const content::ResolvedBuild& kit, content::SpellId spell) {
    return spell < kit.spells.size() ? &kit.spells[spell] : nullptr;
}

// A pet spell that needs the owner's sight is not pet-only, so the hero's cast, global cooldown
// and school locks hold it like any other spell.
bool is_pet_only(const content::SpellEntry& spell) { return spell.by_pet && !spell.owner_sight; }

bool has_area_effect(const content::SpellEntry& spell) {
    return std::ranges::any_of(spell.effects, [](const content::Effect& effect) {
        return std::holds_alternative<ce::Area>(effect.kind);
    });
}

// Tells whether casting the spell now would end it: it must end on recast, put an aura on its
// caster, and that aura must be on the unit.
bool toggle_aura_present(const content::SpellEntry& spell, const protocol::UnitState& unit) {
    if (!spell.ends_on_recast) {
        return false;
    }
    for (const content::Effect& effect : spell.effects) {
        const auto* apply = std::get_if<ce::ApplyAura>(&effect.kind);
        if (apply == nullptr || effect.to.kind != content::EffectTargetKind::Caster) {
            continue;
        }
        // The aura must come from the unit itself. The same aura put there by someone else doesn't
        // make the next cast a switch-off.
        const bool is_on = std::ranges::any_of(unit.auras, [&](const protocol::UnitAura& on) {
            return on.aura == apply->aura && on.source == unit.id;
        });
        if (is_on) {
            return true;
        }
    }
    return false;
}

/// An aura's definition: the kit's for an aura the hero put on itself (the build changes
/// those), else the pack's.
const content::AuraEntry* own_aura_def(const Check& c, const protocol::UnitState& unit,
                                       const protocol::UnitAura& on) {
    // All parts must hold before the kit's entry is used: source and bearer are the hero, the id
    // lies inside the kit's list, and the slot is filled. An empty slot falls back to the pack.
    if (on.source == c.me.unit.id && unit.id == c.me.unit.id &&
        on.aura < c.scene.kit.auras.size() && c.scene.kit.auras[on.aura]) {
        return c.scene.kit.auras[on.aura].get();
    }
    return detail::aura_def(c.scene.pack, on.aura);
}

// Like detail::carries, but it reads auras through own_aura_def, so modifiers that the hero's
// build adds or removes are taken into account.
template <class Test>
bool carries_own(const Check& c, const protocol::UnitState& unit, const Test& test) {
    for (const protocol::UnitAura& on : unit.auras) {
        const content::AuraEntry* def = own_aura_def(c, unit, on);
        if (def != nullptr && std::ranges::any_of(def->modifiers, test)) {
            return true;
        }
    }
    return false;
}

// Works for modifier types whose value is a spell id, such as FreeCast, Unbound and Quicken;
// another kind of modifier simply doesn't match.
template <class Probe>
bool names_spell(const content::Modifier& modifier, content::SpellId spell) {
    const auto* probe = std::get_if<Probe>(&modifier);
    return probe != nullptr && probe->value == spell;
}

const content::SpellEntry* busy_spell(const Check& c, content::SpellId spell) {
    return kit_spell(c.scene.kit, spell);
}

// The snapshot's cast takes precedence, and the prediction is read only while the snapshot shows
// none. A predicted cast of 2 s begun 0.5 s ago has 1.5 s left, turned into ticks and added to the
// current tick for its end.
std::optional<Busy> busy_with(const Check& c) {
    if (const std::optional<protocol::Cast>& cast = c.me.unit.cast) {
        const content::SpellEntry* spell = busy_spell(c, cast->spell);
        return Busy{cast->spell, static_cast<double>(cast->end) - c.me.tick,
                    static_cast<double>(cast->end),
                    spell != nullptr && spell->cast.kind == content::SpellCast::Kind::Channel,
                    cast->start};
    }
    if (const std::optional<CastFeedback::Casting>& predicted = c.feedback.casting) {
        const double since =
            std::chrono::duration<double>(c.scene.now - predicted->started).count();
        const double left = (predicted->cast_time - since) * content::ticks_per_second;
        const content::SpellEntry* spell = busy_spell(c, predicted->spell);
        return Busy{predicted->spell, left, c.me.tick + left,
                    spell != nullptr && spell->cast.kind == content::SpellCast::Kind::Channel,
                    std::nullopt};
    }
    return std::nullopt;
}

// --- Timing ---

std::optional<double> cooldown_ready_tick(const Check& c, content::SpellId id,
                                          const content::SpellEntry& spell) {
    for (const protocol::SpellCooldown& cooling : c.me.own.cooldowns) {
        if (cooling.spell != id) {
            continue;
        }
        // The entry's tick is when the last charge returns, so the earlier charges are counted
        // back from it. With 3 charges, a cooldown of 100 and an entry of 900, the first is back
        // at 900 - 200 = 700. A spell with 0 or 1 charges is ready at the entry's own tick.
        const double charges = std::max<double>(spell.charges, 1.0);
        const double first = static_cast<double>(cooling.ready_at) -
                             static_cast<double>(spell.cooldown) * (charges - 1.0);
        return std::max(first, 0.0);
    }
    return std::nullopt;
}

// A spell with a cast time also counts as instant when an aura of the hero quickens it by name or
// takes away its whole cast time. A channel doesn't become instant through auras.
bool is_instant(const Check& c, content::SpellId id, const content::SpellEntry& spell) {
    if (spell.cast.kind == content::SpellCast::Kind::Instant) {
        return true;
    }
    if (spell.cast.kind == content::SpellCast::Kind::Channel) {
        return false;
    }
    for (const protocol::UnitAura& on : c.me.unit.auras) {
        const content::AuraEntry* def = detail::aura_def(c.scene.pack, on.aura);
        if (def == nullptr) {
            continue;
        }
        // Reset for each aura, so reductions from different auras don't add up to an instant cast.
        // In one aura, a share of 0.25 at 4 stacks with a cap of 1 leaves 0 and makes the spell
        // instant; with a cap of 0.5 half remains and it does not.
        bool is_hurried = false;
        double left = 1.0;
        for (const content::Modifier& modifier : def->modifiers) {
            if (names_spell<cm::Quicken>(modifier, id)) {
                return true;
            }
            if (const auto* hurry = std::get_if<cm::HurryAll>(&modifier);
                hurry && hurry->spell == id) {
                is_hurried = true;
                left *= 1.0 - std::min(static_cast<double>(hurry->share) * on.stacks,
                                       static_cast<double>(hurry->most));
            }
        }
        if (is_hurried && left <= 0.0) {
            return true;
        }
    }
    return false;
}

// Whether a spell may be used in the middle of a cast. It must be instant and more than
// weave_threshold ticks must be left. Under a channel any such spell will do; under a cast with a
// cast time it must also be off the global cooldown.
bool cast_weave_allowed(const Check& c, const std::optional<Busy>& busy, content::SpellId id,
                        const content::SpellEntry& spell) {
    return busy && busy->left > weave_threshold && is_instant(c, id, spell) &&
           (busy->is_channel || !spell.triggers_gcd);
}

// Tells whether the running global cooldown was started by the cast in progress. A predicted cast
// is taken to have done so, since there is no start tick to compare.
bool gcd_from_current_cast(const Check& c, const std::optional<Busy>& busy) {
    if (!busy) {
        return false;
    }
    if (!busy->snapshot_start) {
        return true;
    }
    const content::SpellEntry* spell = busy_spell(c, busy->spell);
    if (spell == nullptr || spell->cast.kind != content::SpellCast::Kind::CastTime ||
        !spell->triggers_gcd) {
        return false;
    }
    // The cast is the cause when its start plus the length gives exactly the recorded end: 1000 +
    // 30 matches an end of 1030 and no other. The sum is made in 64 bits so that it can't wrap
    // around.
    const std::uint64_t ends = static_cast<std::uint64_t>(*busy->snapshot_start) +
                               unit_global_cooldown(c.scene.pack, c.hero_class, &c.me.unit);
    return ends == c.me.own.gcd_end;
}

// Judges cooldown, global cooldown and current cast. An idle hero is held by the first two. A busy
// hero gets AlreadyCasting unless the spell may be woven in, and that reason comes before a
// cooldown. A pet-only spell is held by its cooldown alone. Comparisons are strict, so a spell is
// ready on the very tick its cooldown ends.
std::optional<LocalRefusal> timing_check(const Check& c, content::SpellId id,
                                         const content::SpellEntry& spell, bool pet_only) {
    const std::optional<double> cooled = cooldown_ready_tick(c, id, spell);
    const bool is_cooling = cooled && c.me.tick < *cooled;
    const double gcd_end = static_cast<double>(c.me.own.gcd_end);
    const std::optional<Busy> busy = busy_with(c);
    if (!busy) {
        if (is_cooling) {
            return LocalRefusal::NotReady;
        }
        if (spell.triggers_gcd && c.me.tick < gcd_end && !pet_only) {
            return LocalRefusal::NotReady;
        }
        return std::nullopt;
    }
    if (!cast_weave_allowed(c, busy, id, spell)) {
        if (!pet_only) {
            return LocalRefusal::AlreadyCasting;
        }
        return is_cooling ? std::optional(LocalRefusal::NotReady) : std::nullopt;
    }
    if (is_cooling) {
        return LocalRefusal::NotReady;
    }
    if (spell.triggers_gcd && !gcd_from_current_cast(c, busy) && !pet_only &&
        c.me.tick < gcd_end) {
        return LocalRefusal::NotReady;
    }
    return std::nullopt;
}

// --- Form, cost and runes ---

/// The hero's form aura: the first of its auras whose definition is a form.
std::optional<content::AuraId> form_aura(const Check& c) {
    for (const protocol::UnitAura& on : c.me.unit.auras) {
        const content::AuraEntry* def = detail::aura_def(c.scene.pack, on.aura);
        if (def != nullptr && def->form) {
            return on.aura;
        }
    }
    return std::nullopt;
}

/// Whether the hero's form counts as the caster form a spell that allows it may be cast in.
bool counts_as_caster(const Check& c, content::AuraId form) {
    const content::AuraEntry* def = detail::aura_def(c.scene.pack, form);
    return def != nullptr && def->form && def->form->as_caster;
}

// Looks for an aura that locks the spell's school, leaving out the hero's form when the cast would
// take the hero out of it anyway.
bool school_locked(const Check& c, const content::SpellEntry& spell) {
    if (spell.forms.kind == content::CheckedForms::Kind::Any) {
        return false;
    }
    const std::optional<content::AuraId> form = form_aura(c);
    bool skips_form = false;
    if (form && spell.forms.kind == content::CheckedForms::Kind::Unshifted) {
        skips_form = true;
    } else if (form) {
        const bool is_listed =
            std::ranges::find(spell.forms.forms, *form) != spell.forms.forms.end();
        const bool shares = spell.forms.caster && counts_as_caster(c, *form);
        // With a rule listing form A and the caster form, a hero in form B that doesn't count as
        // caster leaves B, so B's lock is passed over. If the rule lists A alone, B's lock still
        // counts.
        skips_form = !is_listed && !shares && (spell.forms.caster || spell.forms.forms.empty());
    }
    for (const protocol::UnitAura& on : c.me.unit.auras) {
        // Reading the form is valid here because skips_form is set only where a form was found.
        if (skips_form && on.aura == *form) {
            continue;
        }
        const content::AuraEntry* def = detail::aura_def(c.scene.pack, on.aura);
        if (def == nullptr) {
            continue;
        }
        const bool locks = std::ranges::any_of(def->modifiers, [&](const content::Modifier& m) {
            const auto* lock = std::get_if<cm::LockSchool>(&m);
            return lock != nullptr && lock->value == spell.school;
        });
        if (locks) {
            return true;
        }
    }
    return false;
}

// Multiplies the cost changes of all the hero's auras. A per-dose change applies to the spell it
// names and grows with stacks: a share of -0.2 at 3 stacks gives 0.4. A CostFactor applies
// whatever the spell is.
double cost_factor(const Check& c, content::SpellId id) {
    double factor = 1.0;
    for (const protocol::UnitAura& on : c.me.unit.auras) {
        const content::AuraEntry* def = own_aura_def(c, c.me.unit, on);
        if (def == nullptr) {
            continue;
        }
        for (const content::Modifier& modifier : def->modifiers) {
            if (const auto* per_dose = std::get_if<cm::CostPerDose>(&modifier);
                per_dose && per_dose->spell == id) {
                factor *= static_cast<double>(per_dose->share) * on.stacks + 1.0;
            } else if (const auto* scaled = std::get_if<cm::CostFactor>(&modifier)) {
                factor *= static_cast<double>(scaled->value);
            }
        }
    }
    return factor;
}

/// The hero's amount of `resource` (whole units) and the refusal when it runs short.
std::pair<double, LocalRefusal> pool_of(const Check& c,
                                        std::optional<content::ResourceKind> resource) {
    // Without a named resource the class's main one is meant. Amounts come in tenths, so 1000
    // reads as 100. With an unknown class the main amount is used and a shortage is reported as
    // mana.
    const content::ClassEntry* entry =
        c.hero_class ? content::find_class(c.scene.pack, *c.hero_class) : nullptr;
    const double main = static_cast<double>(c.me.unit.resource) / 10.0;
    if (entry == nullptr) {
        return {main, LocalRefusal::NoMana};
    }
    const content::ResourceKind kind = resource.value_or(entry->resource.kind);
    const auto short_of = [](content::ResourceKind k) {
        switch (k) {
            case content::ResourceKind::Mana:
                return LocalRefusal::NoMana;
            case content::ResourceKind::Rage:
                return LocalRefusal::NoRage;
            case content::ResourceKind::Energy:
                return LocalRefusal::NoEnergy;
            case content::ResourceKind::Focus:
                return LocalRefusal::NoFocus;
            case content::ResourceKind::RunicPower:
                return LocalRefusal::NoRunicPower;
        }
        return LocalRefusal::NoMana;
    };
    if (kind == entry->resource.kind) {
        return {main, short_of(kind)};
    }
    // The unit's pools stand in the same order as the class's, so the index found in one is used
    // in the other. A pool the unit doesn't list counts as empty.
    for (std::size_t i = 0; i < entry->pools.size(); ++i) {
        if (entry->pools[i].pool.kind == kind) {
            const double amount =
                i < c.me.unit.pools.size() ? static_cast<double>(c.me.unit.pools[i]) / 10.0 : 0.0;
            return {amount, short_of(kind)};
        }
    }
    return {0.0, LocalRefusal::NoMana};
}

std::optional<LocalRefusal> cost_check(const Check& c, content::SpellId id,
                                       const content::SpellEntry& spell,
                                       std::optional<content::AuraId> form) {
    // Either a FreeCast naming the spell or a Clearcasting aura makes it free, the latter only if
    // the spell passes the kit's test for aura modifiers.
    const bool is_free =
        carries_own(c, c.me.unit,
                    [&](const content::Modifier& m) { return names_spell<cm::FreeCast>(m, id); }) ||
        (carries_own(c, c.me.unit,
                     [](const content::Modifier& m) {
                         return std::holds_alternative<cm::Clearcasting>(m);
                     }) &&
         content::spell_aura_modifier_test(c.scene.kit, c.scene.pack, id));
    if (is_free) {
        return std::nullopt;
    }
    // An entry for the given form replaces both the amount and the resource. If it names no
    // resource, the class's main one pays, even when the spell itself names another.
    const content::CheckedFormCost* in_form = nullptr;
    if (form) {
        for (const content::CheckedFormCost& entry : spell.form_costs) {
            if (entry.form == *form) {
                in_form = &entry;
                break;
            }
        }
    }
    const double factor = cost_factor(c, id);
    const double base = (in_form != nullptr ? in_form->cost : spell.cost) * factor;
    const std::optional<content::ResourceKind> pays =
        in_form != nullptr ? in_form->pays : spell.pays;
    // A cost of zero or less needs no pool, so a class without that resource is not refused. An
    // amount equal to the cost is enough.
    if (base > 0.0) {
        const auto [amount, refusal] = pool_of(c, pays);
        if (base > amount) {
            return refusal;
        }
    }
    // The form's second payment is scaled by the same factor as the first and is judged only when
    // the class is known.
    if (in_form != nullptr && in_form->also && c.hero_class) {
        const double extra = static_cast<double>(in_form->also->cost) * factor;
        const auto [amount, refusal] = pool_of(c, in_form->also->pays);
        if (extra > 0.0 && extra > amount) {
            return refusal;
        }
    }
    return std::nullopt;
}

/// The first spell of the kit that puts its caster into `form`: its known spells, the
/// opener, the class abilities, the utilities, in that order.
std::optional<content::SpellId> shift_spell(const Check& c, content::AuraId form) {
    // An id is returned only after kit_spell has found it, and form_check relies on this when it
    // indexes the kit's spells directly.
    const content::ResolvedBuild& kit = c.scene.kit;
    const auto shifts = [&](content::SpellId id) {
        const content::SpellEntry* spell = kit_spell(kit, id);
        return spell != nullptr &&
               std::ranges::any_of(spell->effects, [&](const content::Effect& effect) {
                   const auto* apply = std::get_if<ce::ApplyAura>(&effect.kind);
                   return apply != nullptr && apply->aura == form &&
                          effect.to.kind == content::EffectTargetKind::Caster;
               });
    };
    for (content::SpellId id : kit.spellbook) {
        if (shifts(id)) {
            return id;
        }
    }
    if (kit.opener && shifts(*kit.opener)) {
        return kit.opener;
    }
    for (const std::vector<content::SpellId>* list : {&kit.innate, &kit.utilities}) {
        for (content::SpellId id : *list) {
            if (shifts(id)) {
                return id;
            }
        }
    }
    return std::nullopt;
}

// Judges the form and then the cost. If the hero is not in a required form, a shift spell that
// leads to the first listed form will do, provided its own cost can be met.
std::optional<LocalRefusal> form_check(const Check& c, content::SpellId id,
                                       const content::SpellEntry& spell) {
    const std::optional<content::AuraId> form = form_aura(c);
    const content::CheckedForms& rule = spell.forms;
    // NOTE: a spell that may be cast out of forms is fine from any form: the server takes
    // the hero out of it first.
    const bool is_satisfied =
        rule.kind != content::CheckedForms::Kind::In || rule.caster ||
        (form && std::ranges::find(rule.forms, *form) != rule.forms.end());
    // The test for an empty list also protects the front() below, which needs at least one form.
    if (is_satisfied || rule.forms.empty()) {
        return cost_check(c, id, spell, form);
    }
    const content::AuraId wanted = rule.forms.front();
    const std::optional<content::SpellId> shift = shift_spell(c, wanted);
    if (!shift) {
        return LocalRefusal::WrongForm;
    }
    // The shift is priced in the form the hero has now, and the spell itself in the form it will
    // then be in, since form costs differ.
    if (const std::optional<LocalRefusal> shift_cost =
            cost_check(c, *shift, c.scene.kit.spells[*shift], form)) {
        return shift_cost;
    }
    return cost_check(c, id, spell, wanted);
}

// Compares the runes the spell needs with those ready now. Runes marked as death runes are counted
// apart and can stand in for any kind.
bool runes_available(const Check& c, const content::SpellEntry& spell) {
    if (spell.runes == std::array<std::uint8_t, 3>{}) {
        return true;
    }
    std::array<int, 3> ready{};
    int ready_death = 0;
    for (const protocol::Rune& rune : c.me.unit.runes) {
        // A rune still recharging is passed over; it counts from the tick at which it is ready.
        if (c.me.tick < static_cast<double>(rune.third)) {
            continue;
        }
        if (rune.second) {
            ++ready_death;
        } else {
            ++ready.at(static_cast<std::size_t>(rune.kind));
        }
    }
    // Surplus of one kind doesn't help another, hence the max with 0. A need of {1, 1, 0} with {1,
    // 0, 0} ready falls short by 1, which one death rune covers.
    int shortfall = 0;
    for (std::size_t kind = 0; kind < 3; ++kind) {
        shortfall += std::max(static_cast<int>(spell.runes[kind]) - ready[kind], 0);
    }
    return ready_death >= shortfall;
}

// --- Target ---

float unit_distance(const Check& c, const protocol::UnitState& target) {
    // Distance runs between the edges of the two bodies, so both radii are taken off. Without a
    // roster the radii are unknown and 1 m stands for both together.
    float reach = 1.0f;
    if (c.scene.session.match.roster) {
        reach = 0.0f;
        for (std::uint16_t id : {target.id, c.me.unit.id}) {
            if (const protocol::RosterEntry* entry = detail::roster_entry(c.scene.session, id)) {
                reach += detail::body_radius(c.scene.pack, *entry);
            }
        }
    }
    const sim::Vec2 d = detail::position_of(target) - c.me.position;
    // Overlapping bodies have a flat distance of 0, not a negative one. Height is added after the
    // radii are taken off: 3 m flat and 4 m of height give 5 m.
    const float flat = std::max(std::sqrt(d.x * d.x + d.y * d.y) - reach, 0.0f);
    const float rise = detail::height_of(target) - c.me.height;
    if (rise == 0.0f) {
        return flat;
    }
    return std::sqrt(rise * rise + flat * flat);
}

/// The hero's first living pet, when the roster lists one.
std::optional<std::uint16_t> pet_of(const Check& c) {
    // Entries whose owner record has its flag set are passed over, as are pets not alive in the
    // snapshot. The first match in roster order is taken.
    if (!c.scene.session.match.roster) {
        return std::nullopt;
    }
    for (const protocol::RosterEntry& entry : c.scene.session.match.roster->units) {
        if (entry.owner && entry.owner->unit == c.me.unit.id && !entry.owner->flag &&
            detail::is_alive_in(c.me.snapshot, entry.unit)) {
            return entry.unit;
        }
    }
    return std::nullopt;
}

// Judges presence and life, a friend's immunity, range, minimum range and facing, in that order.
// Callers leave out the hero itself.
std::optional<LocalRefusal> target_check(const Check& c, const content::SpellEntry& spell,
                                         std::uint16_t target) {
    const protocol::UnitState* unit = protocol::find_snapshot_unit(c.me.snapshot, target);
    if (unit == nullptr || unit->health == 0) {
        return LocalRefusal::InvalidTarget;
    }
    const bool is_friend = detail::same_team(c.scene.session, c.me.unit.id, target);
    if (is_friend && detail::carries(c.scene.pack, *unit, [](const content::Modifier& m) {
            return std::holds_alternative<cm::ImmuneAll>(m);
        })) {
        return LocalRefusal::ImmuneTarget;
    }
    const float distance = unit_distance(c, *unit);
    float range = spell.range;
    // For a pet spell it is the pet that must be moving. With no living pet there is no mover, and
    // the range stays as it is.
    const std::optional<std::uint16_t> mover =
        spell.by_pet ? pet_of(c) : std::optional(c.me.unit.id);
    if (mover && range <= 5.0f && session::unit_is_moving(c.scene.session, *mover) &&
        session::unit_is_moving(c.scene.session, target)) {
        range += moving_melee_bonus;
    }
    // The tolerance favours the player at both ends: the target may stand slightly beyond the
    // range or slightly inside the minimum.
    if (distance > range + range_tolerance) {
        return LocalRefusal::OutOfRange;
    }
    if (spell.min_range > distance + range_tolerance) {
        return LocalRefusal::TooClose;
    }
    const sim::Vec2 v = detail::position_of(*unit) - c.me.position;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // On the same spot there is no direction to the target and the division below would fail, so
    // the facing test is left out. It also doesn't apply to friends, to pet spells or to spells
    // that need no facing.
    if (std::isfinite(1.0f / length) && !is_friend && spell.faces_target && !spell.by_pet) {
        // The cosine of the angle between the hero's facing and the target: facing (1, 0), a
        // target at (3, 0) gives 1 and one at (0, 3) gives 0. This uses the centres, not the edges
        // as the range does.
        const float cosine = (c.me.facing.x * v.x + c.me.facing.y * v.y) / length;
        if (cosine < facing_limit) {
            return LocalRefusal::NotInFront;
        }
    }
    return std::nullopt;
}

// Applies to spells with at least one effect that scales per combo point. They need a point, and
// unless cast on the hero itself the points must belong to the target.
std::optional<LocalRefusal> combo_check(const Check& c, const content::SpellEntry& spell,
                                        std::optional<std::uint16_t> target) {
    const bool scales = std::ranges::any_of(
        spell.effects, [](const content::Effect& effect) { return effect.per_combo_point; });
    if (!scales) {
        return std::nullopt;
    }
    // The first value is the unit the points were built on and the second their number; a record
    // with 0 points is treated like none.
    const std::optional<protocol::OwnExtra>& points = c.me.own.fourteenth;
    if (!points || points->second == 0) {
        return LocalRefusal::NeedsComboPoints;
    }
    if (spell.target == content::Targeting::Caster) {
        return std::nullopt;
    }
    // An aura that carries points lifts the tie to the unit, so points built on one enemy may be
    // spent on another. Without it, a missing target is refused too.
    const bool carries_points = detail::carries(
        c.scene.pack, c.me.unit,
        [](const content::Modifier& m) { return std::holds_alternative<cm::CarriesPoints>(m); });
    if (carries_points || (target && points->first == *target)) {
        return std::nullopt;
    }
    return LocalRefusal::NeedsComboPoints;
}

}  // namespace

}  // namespace vornhall::play
