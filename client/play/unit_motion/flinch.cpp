/*
 * Bends units back when they are hit or flung. Server events pass through `BlowTimedEvents`, which
 * holds those tied to a swing until the blow is due; due damage then becomes a `Flinch`, which
 * `advance_flinches` ages and turns into a bend. `lean_thrown` separately eases a lean in and out
 * for flung units. Both write the same `wc3::Bend`, which a bow uses too, so each steps aside for
 * a `Gesture`, and between flinch and lean the one already present keeps the bend.
 */
#include "client/play/unit_motion/flinch.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/app/time.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/due_entries.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "client/wc3/model/records.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void flinch_on_hits(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                    OptRes<Blows> blows, Res<Time> time, Res<UnitEntities> units,
                    Query<Has<wc3::Gesture>, Has<Thrown>, Flinch*> shown, Commands cmds,
                    Local<BlowTimedEvents> held);
void advance_flinches(Res<Time> time, Query<Entity, Flinch&, Has<wc3::Gesture>> flinches,
                      Commands cmds);
void lean_thrown(Res<Time> time,
                 Query<Entity, const ZizorUnit&, Thrown*, Has<Flinch>, Has<wc3::Gesture>> units,
                 Commands cmds);

/// A hit of this share of the unit's health flinches it fully; below a fifth of that, not at all.
constexpr float full_flinch_share = 0.2f;
constexpr float least_flinch_share = 0.04f;
/// A flung unit leans back this far, radians, once faster than `thrown_speed` m/s.
constexpr float thrown_lean = 0.22f;
constexpr float thrown_speed = 3.0f;
/// The lean's time constant, seconds; below `settled_lean` radians it is over.
constexpr float lean_time = 0.08f;
constexpr float settled_lean = 0.005f;

/// The unit whose blow an event waits for: the source of a plain attack's hit, the attacker of
/// a dodge.
std::optional<std::uint16_t> blow_source(const protocol::SimEvent& event);
void flinch_unit(const protocol::event::Damage& hit, const protocol::Snapshot& latest,
                 const UnitEntities& units, Query<Has<wc3::Gesture>, Has<Thrown>, Flinch*>& shown,
                 Commands& cmds);

}  // namespace

void FlinchPlugin::build(App& app) const {
    app.add_systems(Update, chain(flinch_on_hits, advance_flinches, lean_thrown)
                                .in_set(PlaySet::Present)
                                .after(BlowTiming{}));
}

// Rises linearly to `strength`, then falls along a square that is steep at first and flattens out
// toward 0. Halfway through the fall u is 0.5, which leaves a quarter of the strength.
float flinch_value(const Flinch& flinch) noexcept {
    if (flinch.age < flinch_rise) {
        return flinch.strength * flinch.age / flinch_rise;
    }
    if (flinch.age < flinch_end) {
        const float u = 1.0f - (flinch.age - flinch_rise) / (flinch_end - flinch_rise);
        return flinch.strength * u * u;
    }
    return 0.0f;
}

// Returns the events to act on now: held ones that have come due first, then this frame's events
// that need no wait. An event waits only if it has a blow source and `blow_delay_left` gives a
// delay for it. With `now` at 12.0 and 0.3 s left, it is stored for 12.3.
std::vector<protocol::SimEvent> BlowTimedEvents::take(MessageReader<online::ServerEvent>& events,
                                                      bool has_session, const Blows* blows,
                                                      float now, std::optional<Instant> instant) {
    if (!has_session) {
        // Unread and held events are both dropped without a session, so no blow from an ended one
        // plays in the next.
        events.clear();
        pending.clear();
        return {};
    }
    // Due entries are taken before new ones are added, so an event queued in this call comes out
    // in a later call at the earliest.
    std::vector<protocol::SimEvent> due = take_due_entries(pending, now);
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            const std::optional<std::uint16_t> source = blow_source(event);
            const std::optional<float> delay = source && blows != nullptr && instant
                                                   ? blow_delay_left(*blows, *source, *instant)
                                                   : std::nullopt;
            if (delay) {
                pending.emplace_back(now + *delay, event);
            } else {
                due.push_back(event);
            }
        }
    }
    return due;
}

namespace {

void flinch_on_hits(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                    OptRes<Blows> blows, Res<Time> time, Res<UnitEntities> units,
                    Query<Has<wc3::Gesture>, Has<Thrown>, Flinch*> shown, Commands cmds,
                    Local<BlowTimedEvents> held) {
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    // Two clocks are in play: `clock_now` measures how much of the blow is left, while due times
    // are kept in the frame clock's elapsed seconds. Only the remaining delay passes from one to
    // the other.
    const std::vector<protocol::SimEvent> due =
        held->take(events, session != nullptr, blows ? &blows.get() : nullptr,
                   static_cast<float>(time->elapsed_secs()),
                   session != nullptr ? std::optional<Instant>(clock_now(*net)) : std::nullopt);
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    // Due events have already left `held`, so without a snapshot to read health from they are
    // dropped, not retried.
    if (due.empty() || newest == nullptr) {
        return;
    }
    const protocol::Snapshot& latest = *newest;
    for (const protocol::SimEvent& event : due) {
        // Dodges come through the same queue but cause no flinch. Spell damage does, at once,
        // since it has no blow to wait for.
        if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
            flinch_unit(*hit, latest, *units, shown, cmds);
        }
    }
}

void advance_flinches(Res<Time> time, Query<Entity, Flinch&, Has<wc3::Gesture>> flinches,
                      Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, flinch, bowing] : flinches) {
        flinch->age += dt;
        const float w = flinch_value(flinch.get());
        if (flinch.get().age >= flinch_end) {
            // During a bow the bend belongs to the gesture, so only the flinch is removed; taking
            // the bend as well would disturb the bow.
            if (bowing) {
                cmds.entity(entity).remove<Flinch>();
            } else {
                cmds.entity(entity).remove<Flinch, wc3::Bend>();
            }
        } else if (bowing) {
            // NOTE: a bow owns the bend; the flinch gives way to it.
            cmds.entity(entity).remove<Flinch>();
        } else {
            // The sign is opposite to a bite's opening lunge, so a flinch bends the model the
            // other way.
            cmds.entity(entity).insert(wc3::Bend{-flinch_bend * w, 0.0f});
        }
    }
}

void lean_thrown(Res<Time> time,
                 Query<Entity, const ZizorUnit&, Thrown*, Has<Flinch>, Has<wc3::Gesture>> units,
                 Commands cmds) {
    // The share of the gap to the goal that survives this frame. Being exponential in the frame
    // time, it makes the lean's speed independent of the frame rate: at 60 frames a second c is
    // about 0.81, so a lean from rest reaches about 0.04 of its 0.22 radians in the first frame.
    const float c = std::exp(-time->delta_secs() / lean_time);
    for (auto [entity, unit, thrown, flinching, bowing] : units) {
        if (flinching || bowing) {
            // Only `Thrown` goes here; the bend stays because the flinch or bow now drives it.
            if (thrown) {
                cmds.entity(entity).remove<Thrown>();
            }
            continue;
        }
        const bool flung = unit.airborne && unit.backpedal && unit.speed > thrown_speed;
        const float goal = flung ? thrown_lean : 0.0f;
        float lean = 0.0f;
        if (thrown) {
            lean = goal + (thrown.get().lean - goal) * c;
            // The easing approaches 0 without reaching it, so a returning lean is cut off once
            // small. From the full 0.22 radians that takes about 0.3 s.
            if (goal == 0.0f && lean < settled_lean) {
                cmds.entity(entity).remove<Thrown, wc3::Bend>();
                continue;
            }
            thrown->lean = lean;
        } else {
            lean = (1.0f - c) * goal;
            // A unit that is neither flung nor leaning is left alone, which keeps this system from
            // overwriting a bend set elsewhere, such as a bite's.
            if (goal == 0.0f && lean < settled_lean) {
                continue;
            }
            cmds.entity(entity).insert(Thrown{lean});
        }
        cmds.entity(entity).insert(wc3::Bend{-lean, 0.0f});
    }
}

// An event without a source is not delayed. Damage must be both non-spell and physical to wait for
// a swing, while a dodge waits whatever its kind.
std::optional<std::uint16_t> blow_source(const protocol::SimEvent& event) {
    if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
        if (!hit->spell && hit->school == protocol::School::Physical) {
            return hit->source;
        }
        return std::nullopt;
    }
    if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
        // NOTE: the source is the attacker whose swing was dodged; the target dodged it.
        return dodge->source;
    }
    return std::nullopt;
}

void flinch_unit(const protocol::event::Damage& hit, const protocol::Snapshot& latest,
                 const UnitEntities& units, Query<Has<wc3::Gesture>, Has<Thrown>, Flinch*>& shown,
                 Commands& cmds) {
    // Health comes from the newest snapshot at the time the blow is due, not when the event
    // arrived, so a unit that is dead by then does not flinch.
    const protocol::UnitState* target = protocol::find_snapshot_unit(latest, hit.target);
    const auto entity = units.units.find(hit.target);
    if (target == nullptr || entity == units.units.end() || target->health == 0) {
        return;
    }
    // The divisor is at least 1, so a maximum health of 0 cannot divide by zero. A hit of 50 on a
    // unit with 500 is a share of 0.1 and flinches at half strength; a hit of 10 is 0.02 and is
    // ignored.
    const float share = static_cast<float>(hit.amount) /
                        static_cast<float>(std::max<std::uint16_t>(target->max_health, 1));
    if (share < least_flinch_share) {
        return;
    }
    auto found = shown.get(entity->second);
    if (!found) {
        return;
    }
    auto [bowing, thrown, flinch] = *found;
    if (bowing || thrown) {
        return;
    }
    const float strength = std::min(share / full_flinch_share, 1.0f);
    if (!flinch) {
        cmds.entity(entity->second).insert(Flinch{std::max(strength, 0.0f), 0.0f});
        return;
    }
    // NOTE: the flinch keeps its present height: it rises again toward a stronger hit, or
    // stands at its peak and falls from there.
    const float w = flinch_value(flinch.get());
    const float peak = std::isnan(strength) || std::isnan(w) ? strength : std::max(strength, w);
    flinch->strength = peak;
    // Solves the rising part of `flinch_value` for the age at which it equals the present height,
    // so the model does not jump. At height 0.4, a hit of strength 0.8 sets the age to half of
    // `flinch_rise`; a weaker hit makes the height itself the peak and sets the age to exactly
    // `flinch_rise`.
    flinch->age = peak > 0.0f ? w * flinch_rise / peak : 0.0f;
}

}  // namespace

}  // namespace vornhall::play
