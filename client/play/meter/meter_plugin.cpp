/*
 * Turns the server's combat events into totals per ability for the player's unit and their pets,
 * and hooks that counting and the panel into the app. In an Update run, count_combat_events
 * settles the idle rule and a replay's step back, then feeds the events a jump skipped and the
 * frame's own to count_event, which adds to the Meter resource. The panel systems are chained
 * after it, so they work from the same frame's totals. The meter is marked as changed only when
 * something in it really changed, so a quiet frame gives the panel nothing to redraw.
 */
#include <algorithm>
#include <limits>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/meter/meter_internal.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/top_bar.hpp"
#include "content/pack/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play::meter {

using namespace ecs;

namespace {

/// The replay time of the meter's last run; none outside replays.
struct ReplayMark {
    std::optional<double> time;
};

/// The replay's jumps and the state of watching.
struct MeterReplay : ParamGroup {
    MessageReader<replay::Jumped> jumps;
    OptRes<State<AppState>> state;
    OptRes<replay::Watching> watching;
    Local<ReplayMark> mark;
};

void reset_meter(Commands cmds);
void count_combat_events(MessageReader<online::ServerEvent> events, MeterReplay replaying,
                         NonSend<online::NetState> net, Res<Content> content, ResMut<Meter> meter,
                         Res<OwnPets> pets, Local<UnknownIds> unknown);

std::string ability_name(const content::Pack& pack, const EffectSource& source,
                         UnknownIds& unknown);

}  // namespace

void MeterPlugin::build(App& app) const {
    using namespace detail;
    app.init_resource<Meter>()
        .init_resource<Shown>()
        .add_message<replay::Jumped>()
        .add_systems(OnEnter{InWorld{}}, build_meter_panel)
        .add_systems(OnExit{InWorld{}}, reset_meter)
        .add_systems(Update,
                     chain(count_combat_events, place_meter_panel, fit_meter_to_party_frames,
                           update_meter_header, rebuild_meter_rows)
                         .after(TopBarSet::Published)
                         .in_set(PlaySet::Present));
}

// Leaves the idle rule and last_tick as they are: count_event compares against last_tick only
// while first_tick is set, so the old value does no harm.
void empty_meter(Meter& meter) {
    meter.damage.clear();
    meter.healing.clear();
    meter.first_tick.reset();
    meter.cleared = true;
}

bool count_event(Meter& meter, const protocol::SimEvent& event, std::uint64_t tick,
                 const Counter& counter, const content::Pack& pack, UnknownIds& unknown) {
    namespace ev = protocol::event;
    std::uint16_t source = 0;
    EffectSource cause;
    std::uint64_t amount = 0;
    bool crit = false;
    bool is_damage = true;
    if (const auto* hit = std::get_if<ev::Damage>(&event)) {
        source = hit->source;
        cause = {hit->spell, hit->aura};
        // NOTE: added in 64 bits: a hit and its absorbed part never wrap.
        amount = std::uint64_t{hit->amount} + hit->absorbed;
        crit = hit->crit;
    } else if (const auto* heal = std::get_if<ev::Heal>(&event)) {
        source = heal->source;
        cause = {heal->spell, heal->aura};
        amount = heal->amount;
        crit = heal->crit;
        is_damage = false;
    } else {
        return false;
    }
    std::string label;
    // The player's own effects go by the ability's name alone; a pet's get its name in front, so
    // the same ability used by both fills two rows. Any other source counts nothing.
    if (source == counter.own) {
        label = ability_name(pack, cause, unknown);
    } else {
        const auto pet = std::ranges::find(counter.pets, source, &OwnPet::unit);
        if (pet == counter.pets.end()) {
            return false;
        }
        label = fmt::format("{}: {}", pet->name, ability_name(pack, cause, unknown));
    }
    // Leaves before the tick checks, so an event of no amount neither starts the clock nor empties
    // the meter.
    if (amount == 0) {
        return false;
    }
    if (meter.first_tick) {
        // When the tick went back, the unsigned difference on the next line wraps to a huge
        // number; is_back has then already decided, so the result is the same. A pause of exactly
        // idle_limit ticks still belongs to the old count.
        const bool is_back = tick < meter.last_tick;
        const bool is_idle = meter.idle_reset && tick - meter.last_tick > meter.idle_limit;
        if (is_back || is_idle) {
            empty_meter(meter);
        }
    }
    MeterEntry& entry = (is_damage ? meter.damage : meter.healing)[label];
    // The latest cause wins: two ids that share a name share a row, and the row keeps the last
    // one's source.
    entry.source = cause;
    // The total stops at the largest value instead of wrapping: with room for 5 left, an amount of
    // 10 adds 5.
    const std::uint64_t room = std::numeric_limits<std::uint64_t>::max() - entry.total;
    entry.total += std::min(amount, room);
    // Aura ticks add to the total but not to the hits, so a row's crit share is that of its direct
    // hits.
    if (!cause.aura) {
        ++entry.hits;
        entry.crits += crit ? 1 : 0;
    }
    // Also true right after empty_meter above, so the event that ended the old count starts the
    // new one.
    if (!meter.first_tick) {
        meter.first_tick = tick;
    }
    meter.last_tick = tick;
    return true;
}

namespace {

// Replaces the whole resource, so the cleared flag and the idle rule go back to their defaults
// too, which empty_meter would not do.
void reset_meter(Commands cmds) { cmds.insert_resource(Meter{}); }

void count_combat_events(MessageReader<online::ServerEvent> events, MeterReplay replaying,
                         NonSend<online::NetState> net, Res<Content> content, ResMut<Meter> meter,
                         Res<OwnPets> pets, Local<UnknownIds> unknown) {
    // NOTE: a replay played again from an earlier point (a jump back, a video export's start)
    // counts afresh, even when its ticks do not go back (a match whose damage is one tick's).
    const std::optional<double> replay_time =
        replaying.watching ? std::optional(replaying.watching->playback.time) : std::nullopt;
    // From 12.5 to 8.0 empties the meter; a paused replay, whose time stays equal, does not. A
    // meter that has counted nothing is left untouched.
    if (replay_time && replaying.mark->time && *replay_time < *replaying.mark->time &&
        meter.get().first_tick) {
        empty_meter(*meter);
    }
    // Stored on every run, none included, so a run outside replays forgets the old mark and the
    // next replay is not compared with it.
    replaying.mark->time = replay_time;
    const std::optional<session::GameSession>& session = net->session;
    const std::optional<std::uint16_t> own =
        session ? session::local_unit_id(*session) : std::nullopt;
    // NOTE: the town's session with a hero of the player's own is the one with the idle rule.
    const bool is_idle_rule = own && replaying.state && replaying.state->get() == AppState::Town;
    // Compared first and written only on a difference, since writing through the resource marks it
    // as changed.
    if (is_idle_rule != meter.get().idle_reset || meter.get().idle_limit != Meter::idle_ticks) {
        meter->idle_reset = is_idle_rule;
        meter->idle_limit = Meter::idle_ticks;
    }
    // Both readers are emptied, so what arrived without an own unit or a pack is not counted
    // later.
    if (!own || !content->pack) {
        events.clear();
        replaying.jumps.clear();
        return;
    }
    const Counter counter{*own, pets->pets};
    // NOTE: counted without marking; the meter is marked only when an event really counted.
    Meter& counting = meter.bypass_change_detection();
    bool is_changed = false;
    const auto count_message = [&](const online::ServerEvent& message) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            return;
        }
        for (const protocol::SimEvent& event : tick->events) {
            // With `is_changed || count_event(...)` the call would be skipped after the first
            // counted event; `|=` runs it for every one.
            is_changed |= count_event(counting, event, tick->tick, counter, *content->pack,
                                      *unknown);
        }
    };
    // NOTE: a jump's skipped events come before the frame's own: they are what the replay
    // went past on its way to the time it now shows, so the totals are those up to it.
    for (const replay::Jumped& jumped : replaying.jumps.read()) {
        for (const online::ServerEvent& message : jumped.skipped) {
            count_message(message);
        }
    }
    for (const online::ServerEvent& message : events.read()) {
        count_message(message);
    }
    if (is_changed) {
        meter.set_changed();
    }
}

// The spell is asked before the aura, and a source with neither is a plain attack. An id the pack
// does not hold still gets a label, such as "Spell 60000", so its amount stays in the list.
std::string ability_name(const content::Pack& pack, const EffectSource& source,
                         UnknownIds& unknown) {
    if (source.spell) {
        if (const content::SpellEntry* entry = content::find_spell(pack, *source.spell)) {
            return entry->name;
        }
        if (unknown.spells.first(*source.spell)) {
            log::warn("meter", "a combat event names spell {}, which the content does not hold",
                      *source.spell);
        }
        return fmt::format("Spell {}", *source.spell);
    }
    if (source.aura) {
        if (const content::AuraEntry* entry = content::find_aura(pack, *source.aura)) {
            return entry->name;
        }
        if (unknown.auras.first(*source.aura)) {
            log::warn("meter", "a combat event names aura {}, which the content does not hold",
                      *source.aura);
        }
        return fmt::format("Aura {}", *source.aura);
    }
    return "Attack";
}

}  // namespace
}  // namespace vornhall::play::meter
