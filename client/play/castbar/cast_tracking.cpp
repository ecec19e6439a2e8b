/*
 * Decides once per frame what each cast bar shows. `track_casts` first gathers the frame's combat
 * events into one map of endings by unit, then gives each bar the unit's cast from the snapshot, a
 * pending request, or an afterglow. The bar's previous `CastState` is an input too: an afterglow
 * starts only from a cast the bar was already showing, and the event merely tells how it ended.
 * After each update at most one of `current` and `ended` is set.
 */
#include "client/play/castbar/cast_tracking.hpp"

#include <algorithm>
#include <chrono>
#include <unordered_map>
#include <variant>

#include <fmt/format.h>

#include "client/base/play_set.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/cast_ended.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/modifier.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

using Endings = std::unordered_map<std::uint16_t, CastEnding>;

Endings read_endings(MessageReader<online::ServerEvent>& events, const FrameView& view);
std::string roster_name(const FrameView& view, std::uint16_t unit);

// The kit's spells are indexed by spell id. Without a kit, or with an id past its end, the pack
// answers, and the result may be null.
const content::SpellEntry* spell_of(const content::Pack& pack, const content::ResolvedBuild* kit,
                                    content::SpellId spell, UnknownContent* unknown) {
    if (kit != nullptr && spell < kit->spells.size()) {
        return &kit->spells[spell];
    }
    return checked_spell(pack, spell, unknown);
}

// The kit's version counts only for auras the unit put on itself; an empty slot in the kit falls
// back to the pack as well.
const content::AuraEntry* aura_of(const content::Pack& pack, const content::ResolvedBuild* kit,
                                  content::AuraId aura, bool is_own, UnknownContent* unknown) {
    if (kit != nullptr && is_own && aura < kit->auras.size() && kit->auras[aura]) {
        return kit->auras[aura].get();
    }
    return checked_aura(pack, aura, unknown);
}

CastEnd ending_of(const Casting& casting, CastOutcome outcome) {
    CastEnd end;
    end.spell = casting.spell;
    switch (outcome.kind) {
        case CastOutcome::Kind::Finished:
            end.fill = 1.0f;
            end.fade = cast_linger::finished;
            end.left = cast_linger::finished;
            break;
        case CastOutcome::Kind::Interrupted:
        case CastOutcome::Kind::InterruptedBy:
            end.fill = casting.fill;
            end.fade = cast_linger::interrupted_fade;
            end.left = cast_linger::interrupted;
            break;
        case CastOutcome::Kind::Stopped:
            end.fill = casting.fill;
            end.fade = cast_linger::stopped;
            end.left = cast_linger::stopped;
            break;
    }
    // Moved last, since the switch above still reads the outcome's kind.
    end.outcome = std::move(outcome);
    return end;
}

}  // namespace

// `track_casts` needs the `UnknownContent` resource and the `ServerEvent` messages, so both are
// registered here. The chain lets a state decided in this frame be drawn in the same frame.
void CastBarPlugin::build(App& app) const {
    app.init_resource<UnknownContent>().add_message<online::ServerEvent>().add_systems(
        Update, chain(track_casts, show_casts).after(PlaySet::Present));
}

bool cast_is_uninterruptible(const content::Pack& pack, const content::ResolvedBuild* kit,
                             const protocol::UnitState& unit, content::SpellId spell,
                             UnknownContent* unknown) {
    // The spell's own flag settles it without looking at the auras.
    if (const content::SpellEntry* entry = spell_of(pack, kit, spell, unknown);
        entry != nullptr && entry->uninterruptible) {
        return true;
    }
    namespace m = content::checked_modifier;
    for (const protocol::UnitAura& on : unit.auras) {
        // `kit` must belong to `unit`: an aura whose source is the unit itself is looked up there
        // first. Callers pass null for other units.
        const content::AuraEntry* aura = aura_of(pack, kit, on.aura, on.source == unit.id, unknown);
        if (aura == nullptr) {
            continue;
        }
        for (const content::Modifier& modifier : aura->modifiers) {
            if (std::holds_alternative<m::ImmuneAll>(modifier) ||
                std::holds_alternative<m::Uninterruptible>(modifier)) {
                return true;
            }
            // Protects just the named spell, and only from `at_least` stacks on: with `at_least`
            // 3, two stacks do nothing and three do.
            if (const auto* unkickable = std::get_if<m::Unkickable>(&modifier);
                unkickable != nullptr && unkickable->spell == spell &&
                on.stacks >= unkickable->at_least) {
                return true;
            }
        }
    }
    return false;
}

void track_casts(NonSend<online::NetState> net, OptRes<Content> content, OptRes<Kit> kit,
                 OptRes<CastFeedback> feedback, Res<Time> time,
                 MessageReader<online::ServerEvent> events, ResMut<UnknownContent> unknown,
                 Query<const CastOf&, CastState&> bars) {
    if (!net->session || !content || !content->pack) {
        // The events are still read and dropped, so that they do not turn up later as endings once
        // a session and content are there.
        for (const online::ServerEvent& event : events.read()) {
            (void)event;
        }
        return;
    }
    const session::GameSession& session = *net->session;
    const content::Pack& pack = *content->pack;
    const FrameView view = frame_view(&session, std::nullopt, std::nullopt);
    // Read once before the loop, because reading uses the events up and several bars may follow
    // the same unit.
    const Endings endings = read_endings(events, view);
    const net::Clock::time_point instant = clock_now(*net);
    const auto [is_synced, server_now] = session::server_tick_now(session, instant);
    // Before the clock is synced, 0 makes `ticks` zero or negative, so a cast shows no progress
    // and no elapsed time.
    const double now = is_synced ? server_now : 0.0;
    const float dt = time->delta_secs();
    const std::optional<std::uint16_t> own = session::local_unit_id(session);
    const content::ResolvedBuild* hero = kit && kit->loadout ? kit->loadout.get() : nullptr;
    UnknownContent* warned = &unknown.bypass_change_detection();

    for (auto [of, state] : bars) {
        // Worked on as a copy and compared at the end, so a bar whose state stays equal is not
        // written.
        CastState next = state.get();
        const protocol::UnitState* unit = of.unit ? view.unit(*of.unit) : nullptr;
        const content::SpellEntry* spell = nullptr;
        if (unit != nullptr && unit->cast) {
            // An id the pack does not know leaves `spell` null, and the bar goes on as if the unit
            // were not casting.
            spell = checked_spell(pack, unit->cast->spell, warned);
        }
        const std::optional<CastFeedback::Casting> in_flight =
            of.pending && feedback ? feedback->casting : std::nullopt;
        const content::SpellEntry* pending_spell =
            in_flight ? spell_of(pack, hero, in_flight->spell, warned) : nullptr;
        // The snapshot's cast comes before the pending request, so the server's timing takes over
        // as soon as it is there.
        if (spell != nullptr) {
            const protocol::Cast& cast = *unit->cast;
            const double ticks = now - static_cast<double>(cast.start);
            // The subtraction is unsigned and would wrap if `end` lay before `start`; such a cast
            // gets length 0, and the divisor below is at least 1. With start 100, end 160 and now
            // 130, progress is 30 / 60 = 0.5.
            const std::uint32_t length = cast.end >= cast.start ? cast.end - cast.start : 0;
            const double progress = std::clamp(
                ticks / static_cast<double>(std::max<std::uint32_t>(length, 1)), 0.0, 1.0);
            Casting casting;
            casting.spell = cast.spell;
            casting.channel = spell->cast.kind == content::SpellCast::Kind::Channel;
            casting.fill = static_cast<float>(casting.channel ? 1.0 - progress : progress);
            casting.uninterruptible = cast_is_uninterruptible(
                pack, own && *own == unit->id ? hero : nullptr, *unit, cast.spell, warned);
            // Held at 0 when the server clock is still short of the start, but not capped at the
            // end; `cast_view` limits the time it shows.
            casting.elapsed = static_cast<float>(std::max(ticks / content::ticks_per_second, 0.0));
            casting.total = static_cast<float>(length) / content::ticks_per_second;
            next.current = casting;
            next.ended.reset();
        } else if (pending_spell != nullptr) {
            const double since =
                std::max(std::chrono::duration<double>(instant - in_flight->started).count(), 0.0);
            Casting casting;
            casting.spell = in_flight->spell;
            // The floor of 0.01 s keeps an instant spell from dividing by zero. With `elapsed`
            // capped at `total`, the bar stays full if the server's answer takes longer than the
            // cast.
            casting.total = static_cast<float>(std::max(in_flight->cast_time, 0.01));
            casting.elapsed = std::min(static_cast<float>(since), casting.total);
            casting.fill = casting.elapsed / casting.total;
            // If the view does not hold the player's unit there are no auras to check, and the
            // spell's own flag decides alone.
            const protocol::UnitState* mine = own ? view.unit(*own) : nullptr;
            casting.uninterruptible =
                mine != nullptr
                    ? cast_is_uninterruptible(pack, hero, *mine, in_flight->spell, warned)
                    : pending_spell->uninterruptible;
            next.current = casting;
            next.ended.reset();
        } else if (next.current) {
            // `Stopped` is the answer when no event explains the end. The spell must match as
            // well, so the ending of another cast by the same unit does not colour this one. A bar
            // without a unit also ends as `Stopped`.
            CastOutcome outcome{CastOutcome::Kind::Stopped, {}};
            if (of.unit) {
                if (const auto found = endings.find(*of.unit);
                    found != endings.end() && found->second.spell == next.current->spell) {
                    outcome = found->second.outcome;
                }
            }
            // `ending_of` reads the spell and the fill from `current`, so the reset has to come
            // after it.
            next.ended = ending_of(*next.current, std::move(outcome));
            next.current.reset();
        }
        if (next.ended) {
            // Runs in the frame the ending is made too: a 0.3 s linger with a 0.1 s frame is first
            // shown with 0.2 s left, and a frame of 0.3 s or more skips it.
            next.ended->left -= dt;
            if (next.ended->left <= 0.0f) {
                next.ended.reset();
            }
        }
        state.set_if_neq(std::move(next));
    }
}

namespace {

Endings read_endings(MessageReader<online::ServerEvent>& events, const FrameView& view) {
    Endings endings;
    for (const online::ServerEvent& event : events.read()) {
        const protocol::server::Events* batch = online::tick_events_of(event);
        if (batch == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& sim : batch->events) {
            if (const auto* finished = std::get_if<protocol::event::CasterEvent<2>>(&sim)) {
                endings[finished->caster] =
                    CastEnding{CastOutcome{CastOutcome::Kind::Finished, {}}, finished->second};
            } else if (const auto* cut = std::get_if<protocol::event::Interrupted>(&sim)) {
                // Ways of being cut short other than the two below keep the outcome `Stopped`.
                CastOutcome outcome{CastOutcome::Kind::Stopped, {}};
                if (cut->how.index() == 2) {
                    outcome.kind = CastOutcome::Kind::Interrupted;
                } else if (const auto* by =
                               std::get_if<protocol::Payload<3, std::uint16_t>>(&cut->how)) {
                    outcome = CastOutcome{CastOutcome::Kind::InterruptedBy,
                                          roster_name(view, by->value)};
                }
                endings[cut->unit] = CastEnding{std::move(outcome), cut->spell};
            } else if (const std::optional<EndedCast> stopped = cast_ended_by(sim)) {
                // `try_emplace` keeps an entry the unit already has, so a plain stop does not
                // replace a finish or an interruption read earlier in the frame. Those two assign
                // and do replace what was there.
                endings.try_emplace(stopped->unit,
                                    CastEnding{CastOutcome{CastOutcome::Kind::Stopped, {}},
                                               stopped->spell});
            }
        }
    }
    return endings;
}

// The outcome stores the name itself, so the label lasts through the linger even if the roster
// changes. A unit missing from the roster reads like "Unit 7".
std::string roster_name(const FrameView& view, std::uint16_t unit) {
    const protocol::RosterEntry* entry = view.entry(unit);
    return entry != nullptr ? entry->name : fmt::format("Unit {}", unit);
}

}  // namespace
}  // namespace vornhall::play
