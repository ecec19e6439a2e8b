/*
 * Reads a match recording through ahead of time and turns it into marks on a timeline and per-hero
 * series of health, damage and healing. A reading starts either from the live recorder when the
 * match is over or from a recording that has just begun to be watched; both paths meet in
 * begin_reading. The unfinished work sits in ReadThrough, and advance_reading plays one
 * time-limited slice of it per update, so a long match does not hold up a frame. Within a slice,
 * the roster is taken first, then the events, then the samples, because each relies on what came
 * before. At the end the result becomes the Analysis resource; the Reading resource stands in for
 * it until then.
 */
#include "client/play/replay/analysis.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <expected>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/stable_sort.hpp"

#include "client/play/replay/replay_internal.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "protocol/server_messages.hpp"
#include "session/recorder.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

void read_for_graphs(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                     OptRes<Watching> watching, Res<online::NetContent> content,
                     OptRes<Analysis> analysis, NonSendMut<ReadThrough> read, Commands cmds);
void read_watched(Res<Watching> watching, Res<online::NetContent> content,
                  OptRes<Analysis> analysis, NonSendMut<ReadThrough> read, Commands cmds);
void advance_reading(NonSendMut<ReadThrough> read, OptRes<Content> content, Commands cmds);
void clear_analysis(NonSendMut<ReadThrough> read, Commands cmds);

}  // namespace

void AnalysisPlugin::build(App& app) const {
    // The two starting systems run before advance_reading and write straight into ReadThrough, so
    // a reading begun in an update gets its first slice in that same update.
    app.insert_non_send_resource(ReadThrough{})
        .add_systems(Update, chain(system(read_for_graphs),
                                   system(read_watched).run_if(resource_added<Watching>()),
                                   system(advance_reading)))
        .add_systems(OnEnter{AppState::Match},
                     system(clear_analysis).run_if(!resource_exists<Watching>()));
}

namespace {

/// The reading's names of spells and auras, warning once per reading for an id outside it.
struct Names {
    // May be null; spells and auras then get numbered names such as "Spell 12", and no aura counts
    // as control.
    const content::Pack* pack = nullptr;
    // A mutable reference, so that the const lookups can still record which unknown ids were met.
    ReadState& state;

    [[nodiscard]] std::string spell(content::SpellId id) const;
    [[nodiscard]] std::string aura(content::AuraId id) const;
};

void handle_event(ReadState& state, const Names& names, const protocol::SimEvent& event,
                  double time);
void take_roster(ReadState& state);
void take_samples(ReadState& state);
void take_sample(ReadState& state);
void finish_reading(ReadThrough& read, Commands& cmds);
[[nodiscard]] std::uint16_t owner_of(const ReadState& state, std::uint16_t unit);
[[nodiscard]] bool is_hero(const ReadState& state, std::uint16_t unit);
[[nodiscard]] const protocol::UnitState* newest_unit(const session::GameSession& session,
                                                     std::uint16_t unit);
[[nodiscard]] std::string duration_text(std::uint32_t ticks);

void read_for_graphs(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                     OptRes<Watching> watching, Res<online::NetContent> content,
                     OptRes<Analysis> analysis, NonSendMut<ReadThrough> read, Commands cmds) {
    bool ended = false;
    for (const online::ServerEvent& event : events.read()) {
        if (event.event.kind == session::event_kind::match_over) {
            ended = true;
            break;
        }
    }
    // While a replay is watched, read_watched supplies the recording, so a match_over event starts
    // nothing here.
    if (!ended || watching) {
        return;
    }
    const std::optional<session::GameSession>& live = net->session;
    if (!live || !live->recorder) {
        return;
    }
    // NOTE: the recording still runs at the match's end (the result follows); what it holds
    // so far is the whole fight.
    std::expected<session::Recording, session::RecordingError> parsed =
        session::read_recording(live->recorder->bytes);
    if (!parsed) {
        log::warn(log_module, "the match's recording couldn't be read for its graphs: {}",
                  session::recording_error_text(parsed.error()));
        return;
    }
    // The parsed copy is owned by the shared pointer, so the reading does not depend on the
    // recorder living on.
    begin_reading(std::make_shared<const session::Recording>(std::move(*parsed)), content->session,
                  analysis ? &*analysis : nullptr, *read, cmds);
}

void read_watched(Res<Watching> watching, Res<online::NetContent> content,
                  OptRes<Analysis> analysis, NonSendMut<ReadThrough> read, Commands cmds) {
    if (!watching->recording) {
        return;
    }
    begin_reading(watching->recording, content->session, analysis ? &*analysis : nullptr, *read,
                  cmds);
}

void advance_reading(NonSendMut<ReadThrough> read, OptRes<Content> content, Commands cmds) {
    if (!read.get().state) {
        return;
    }
    read_slice(*read, content && content->pack ? content->pack.get() : nullptr, cmds);
}

// Drops a half-done reading along with any finished result, so a match that is entered live starts
// without the previous match's graphs.
void clear_analysis(NonSendMut<ReadThrough> read, Commands cmds) {
    read->state.reset();
    cmds.remove_resource<Analysis>();
    cmds.remove_resource<Reading>();
}

}  // namespace

// Starts a reading unless the same recording is already analysed or being read. A recording is
// recognised by its start time together with its length. A different one replaces a reading in
// progress, whose partial work is lost.
void begin_reading(std::shared_ptr<const session::Recording> recording,
                   std::shared_ptr<const session::SessionContent> content, const Analysis* analysis,
                   ReadThrough& read, Commands& cmds) {
    if (!recording) {
        return;
    }
    // These values are taken before the recording is moved into the playback below; afterwards the
    // pointer can no longer be read here.
    const double length = session::replay_length(*recording);
    const double readable = readable_length(*recording);
    const std::uint64_t started = recording->header.started_ms;
    if (analysis != nullptr && analysis->recording == started && analysis->length == length) {
        return;
    }
    if (read.state && read.state->recording == started && read.state->length == length) {
        return;
    }
    // The old result goes away as the new reading starts, so graphs of another recording are not
    // shown in the meantime.
    cmds.remove_resource<Analysis>();
    cmds.insert_resource(Reading{});
    read.state = std::make_unique<ReadState>(
        ReadState{.run = session::start_playback(std::move(recording), std::move(content),
                                                 net::Clock::now())});
    read.state->recording = started;
    // Keeps the full length, even where the reading stops sooner: the repeat checks above compare
    // against it, and a clipped value would make the same recording look new.
    read.state->length = length;
    // NOTE: a crafted recording's last entry can claim any time; the reading stops where the
    // entries stop following each other as a match's do.
    read.state->end = std::min(length, readable);
}

// Returns the latest time, in seconds, that is reached before a gap longer than max_recording_gap.
// Entries at 1 s and 2 s followed by one beyond the allowed gap give 2.0. The first entry is
// measured from zero, and a recording without entries gives 0.
double readable_length(const session::Recording& recording) {
    constexpr double gap_ns = std::chrono::duration<double, std::nano>(max_recording_gap).count();
    std::uint64_t reached = 0;
    for (const protocol::RecordingRecord& entry : recording.entries) {
        const std::uint64_t time = std::visit([](const auto& e) { return e.time; }, entry);
        // The first comparison guards the unsigned subtraction: an entry earlier than the time
        // reached would otherwise wrap to a huge gap and end the loop.
        if (time > reached && static_cast<double>(time - reached) > gap_ns) {
            break;
        }
        reached = std::max(reached, time);
    }
    return static_cast<double>(reached) / 1e9;
}

// Plays the recording on in steps of read_step until the time budget is spent or the end is
// reached. It needs read.state to be set.
void read_slice(ReadThrough& read, const content::Pack* pack, Commands& cmds) {
    ReadState& state = *read.state;
    const MonotonicClock::time_point start = read.clock();
    const MonotonicClock::time_point deadline = start + slice_budget;
    const Names names{pack, state};
    bool through = false;
    while (true) {
        const double t = state.run.playback.time;
        if (t >= state.end) {
            through = true;
            break;
        }
        double target = std::min(t + read_step, state.end);
        if (std::isnan(target)) {
            target = t + read_step;
        }
        target = std::max(target, t);
        std::vector<session::SessionEvent> outputs =
            session::advance_playback(state.run.playback, state.run.session, target);
        // Every event of this step is stamped with the time the step ended at, so a mark is only
        // as precise as read_step.
        const double reached = state.run.playback.time;
        // Must come before the events: they need the names, owners and hero flags that the roster
        // gives.
        take_roster(state);
        for (const session::SessionEvent& output : outputs) {
            const auto* message = std::get_if<protocol::ServerMessage>(&output.payload);
            const auto* ticks =
                message != nullptr ? std::get_if<protocol::server::Events>(message) : nullptr;
            if (ticks == nullptr) {
                continue;
            }
            for (const protocol::SimEvent& event : ticks->events) {
                handle_event(state, names, event, reached);
                const auto* died = std::get_if<protocol::event::Died>(&event);
                if (died != nullptr && is_hero(state, died->unit)) {
                    // Noted before the samples of this step are taken, so the hero's health drops
                    // to 0 there even if the newest snapshot still shows some.
                    state.fallen.insert(died->unit);
                }
            }
        }
        take_samples(state);
        // Checked after a step rather than before it, so each call makes some progress however
        // small the budget is.
        if (read.clock() >= deadline) {
            break;
        }
    }
    state.work += read.clock() - start;
    state.frames += 1;
    if (through) {
        // This destroys the ReadState, leaving `state` and `names` dangling; nothing after this
        // call may use them.
        finish_reading(read, cmds);
    }
}

std::string unit_name(const std::unordered_map<std::uint16_t, UnitInfo>& units,
                      std::uint16_t unit) {
    if (const auto found = units.find(unit); found != units.end()) {
        return found->second.name;
    }
    return fmt::format("Unit {}", unit);
}

namespace {

std::string Names::spell(content::SpellId id) const {
    if (pack != nullptr) {
        if (const content::SpellEntry* entry = content::find_spell(*pack, id)) {
            return entry->name;
        }
    }
    if (state.unknown_spells.first(id)) {
        log::warn(log_module, "a recorded event names spell {}, which the content does not hold",
                  id);
    }
    return fmt::format("Spell {}", id);
}

std::string Names::aura(content::AuraId id) const {
    if (pack != nullptr) {
        if (const content::AuraEntry* entry = content::find_aura(*pack, id)) {
            return entry->name;
        }
    }
    if (state.unknown_auras.first(id)) {
        log::warn(log_module, "a recorded event names aura {}, which the content does not hold",
                  id);
    }
    return fmt::format("Aura {}", id);
}

/// Whether the pack's aura `id` takes control of its bearer; never for an aura outside it.
bool is_control(const content::Pack* pack, content::AuraId id) {
    const content::AuraEntry* entry = pack != nullptr ? content::find_aura(*pack, id) : nullptr;
    if (entry == nullptr) {
        return false;
    }
    return std::ranges::any_of(entry->modifiers, [](const content::Modifier& modifier) {
        return std::holds_alternative<content::checked_modifier::Control>(modifier);
    });
}

void mark(ReadState& state, std::string text, double time, MarkKind kind) {
    state.marks.push_back(Mark{std::move(text), time, kind});
}

/// A hit of a quarter or more of a hero's maximum health is a mark.
void mark_big_hit(ReadState& state, const Names& names, const protocol::event::Damage& hit,
                  double time) {
    const protocol::UnitState* target = newest_unit(state.run.session, hit.target);
    // Besides skipping pets and unknown units, this keeps a maximum of zero out of the
    // percentage's division.
    if (target == nullptr || target->max_health == 0 || !is_hero(state, hit.target)) {
        return;
    }
    const std::uint32_t most = target->max_health;
    // Exactly a quarter counts: 1,500 against a maximum of 6,000 is marked, 1,499 is not. The
    // amount here includes overkill, unlike the damage totals.
    if (static_cast<double>(hit.amount) < 0.25 * static_cast<double>(most)) {
        return;
    }
    // A spell is preferred over an aura as the hit's name; a hit with neither is called "Attack".
    std::string source = hit.spell  ? names.spell(*hit.spell)
                         : hit.aura ? names.aura(*hit.aura)
                                    : std::string("Attack");
    // Widened to 64 bits before the multiplication so that a large amount cannot wrap. The
    // division drops the fraction: 2,000 of 6,000 reads as 33%.
    const std::uint64_t percent = std::uint64_t{hit.amount} * 100 / most;
    mark(state,
         fmt::format("{}'s {} {} {} for {} ({}%)",
                     unit_name(state.units, owner_of(state, hit.source)), source,
                     hit.crit ? "crits" : "hits", unit_name(state.units, hit.target), hit.amount,
                     percent),
         time, MarkKind::BigHit);
}

// Turns one event into a mark, a change of the running totals, or both; other kinds of event pass
// without effect. Actions of an owned unit are credited to its owner through owner_of.
void handle_event(ReadState& state, const Names& names, const protocol::SimEvent& event,
                  double time) {
    namespace ev = protocol::event;
    if (const auto* phase = std::get_if<ev::Phase>(&event)) {
        // Only the first opening in a recording is marked; gates_marked is not reset by a later
        // preparation.
        if (std::holds_alternative<protocol::phase::Open>(phase->phase) && !state.gates_marked) {
            state.gates_marked = true;
            mark(state, "The gates open", time, MarkKind::GatesOpen);
        }
    } else if (const auto* cut = std::get_if<ev::Interrupted>(&event)) {
        // Picks the alternative by position, the fourth one, which carries the interrupting unit.
        // Reordering that variant would change what is matched here; the other ways of being
        // interrupted leave no mark.
        if (const auto* by = std::get_if<3>(&cut->how)) {
            mark(state,
                 fmt::format("{} interrupts {}'s {}",
                             unit_name(state.units, owner_of(state, by->value)),
                             unit_name(state.units, cut->unit), names.spell(cut->spell)),
                 time, MarkKind::Interrupt);
        }
    } else if (const auto* hit = std::get_if<ev::Damage>(&event)) {
        // Damage past the victim's remaining health is not credited: 1,500 with 400 overkill adds
        // 1,100. Subtracting as doubles and clamping keeps a larger overkill from wrapping or
        // lowering the total.
        const double landed =
            std::max(0.0, static_cast<double>(hit->amount) - static_cast<double>(hit->overkill));
        state.totals[owner_of(state, hit->source)].first += landed;
        mark_big_hit(state, names, *hit, time);
    } else if (const auto* heal = std::get_if<ev::Heal>(&event)) {
        state.totals[owner_of(state, heal->source)].second += heal->amount;
    } else if (const auto* gain = std::get_if<ev::Gain>(&event)) {
        if (is_hero(state, gain->unit) && is_control(names.pack, gain->aura)) {
            mark(state,
                 fmt::format("{}'s {} on {}, {}",
                             unit_name(state.units, owner_of(state, gain->other_unit)),
                             names.aura(gain->aura), unit_name(state.units, gain->unit),
                             duration_text(gain->fourth)),
                 time, MarkKind::LossOfControl);
        }
    } else if (const auto* died = std::get_if<ev::Died>(&event)) {
        if (!is_hero(state, died->unit)) {
            return;
        }
        const std::string victim = unit_name(state.units, died->unit);
        const std::optional<std::uint16_t> killer =
            died->killer ? std::optional(owner_of(state, *died->killer)) : std::nullopt;
        // A death without a killer, or one traced back to the victim itself, including through a
        // unit it owns, is told without naming a killer.
        if (killer && *killer != died->unit) {
            mark(state,
                 fmt::format("{} dies, killed by {}", victim, unit_name(state.units, *killer)),
                 time, MarkKind::Death);
        } else {
            mark(state, fmt::format("{} dies", victim), time, MarkKind::Death);
        }
    }
}

// Runs after each playback step and adds units that are new to the roster. A unit already known
// keeps the details of its first entry.
void take_roster(ReadState& state) {
    const session::GameSession& session = state.run.session;
    if (!session.match.roster) {
        return;
    }
    if (!state.local_known) {
        if (const std::optional<std::uint16_t> local = session::local_unit_id(session)) {
            state.local_known = true;
            state.local_unit = *local;
        }
    }
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (state.units.contains(entry.unit)) {
            continue;
        }
        const std::optional<std::uint16_t> owner =
            entry.owner ? std::optional(entry.owner->unit) : std::nullopt;
        const bool hero = entry.class_id.has_value();
        const std::uint8_t roster_byte = entry.second.value_or(0);
        state.units.emplace(entry.unit, UnitInfo{entry.name, owner, hero, roster_byte, entry.team});
        // Owned units and those without a class are kept for names and ownership but get no series
        // of their own.
        if (owner || !hero) {
            continue;
        }
        HeroSeries series;
        series.name = entry.name;
        // A hero that joins late is filled in for the samples it missed. After 10 samples it
        // starts with 10 empty health values and 10 zeros, so the same index means the same moment
        // in every hero's series.
        series.health.assign(state.samples, std::nullopt);
        series.damage.assign(state.samples, 0.0f);
        series.healing.assign(state.samples, 0.0f);
        series.roster_byte = roster_byte;
        series.unit = entry.unit;
        state.heroes.push_back(std::move(series));
    }
}

// Sample n belongs to time n * sample_every, beginning with one at zero. The loop catches up when
// a step crosses several of these times: with an interval of 0.5 s, one sample taken and playback
// at 1.2 s, it adds those for 0.5 and 1.0. The small margin admits a time that rounding left just
// short.
void take_samples(ReadState& state) {
    const double u = state.run.playback.time + 1e-9;
    while (u >= static_cast<double>(state.samples) * sample_every) {
        take_sample(state);
    }
}

/// Appends one sample of every hero: its health (0 while it lies dead, none while it is not
/// in the snapshot), its damage and healing so far.
void take_sample(ReadState& state) {
    const auto& snapshots = state.run.session.match.snapshots;
    // NOTE: the fallen stand again only in a new preparation (a Solo Shuffle's next round); a
    // snapshot that still shows health after a death is one that lags behind it.
    if (!snapshots.empty()) {
        const std::optional<protocol::MatchPhase>& phase = snapshots[snapshots.size() - 1].phase;
        if (phase && std::holds_alternative<protocol::phase::Preparation>(*phase)) {
            state.fallen.clear();
        }
    }
    for (HeroSeries& series : state.heroes) {
        const protocol::UnitState* unit = newest_unit(state.run.session, series.unit);
        // A recorded death wins over the snapshot until the next preparation clears it.
        if (state.fallen.contains(series.unit)) {
            series.health.emplace_back(0.0f);
        } else if (unit != nullptr && unit->max_health != 0) {
            // Capped at 1 for health above the maximum.
            series.health.emplace_back(std::min(
                static_cast<float>(unit->health) / static_cast<float>(unit->max_health), 1.0f));
        } else {
            series.health.emplace_back(std::nullopt);
        }
        const auto totals = state.totals.find(series.unit);
        const bool has = totals != state.totals.end();
        series.damage.push_back(has ? static_cast<float>(totals->second.first) : 0.0f);
        series.healing.push_back(has ? static_cast<float>(totals->second.second) : 0.0f);
    }
    // Raised once each hero has gained a value, which keeps every series as long as this count.
    state.samples += 1;
}

void finish_reading(ReadThrough& read, Commands& cmds) {
    // Taking the state out first leaves ReadThrough empty, so advance_reading goes idle from the
    // next update on.
    std::unique_ptr<ReadState> taken = std::move(read.state);
    ReadState& state = *taken;
    // NOTE: the end rarely falls on a sample; one more sample holds how the match ended (the
    // killing blow of its last half second, the final totals).
    if (state.samples == 0 ||
        static_cast<double>(state.samples - 1) * sample_every < state.end - 1e-9) {
        take_sample(state);
    }
    // If the local unit was never found, the own and ally flags keep their defaults. The player's
    // own hero is flagged as an ally too, being on the same team.
    if (state.local_known) {
        const auto local = state.units.find(state.local_unit);
        for (HeroSeries& series : state.heroes) {
            series.own = series.unit == state.local_unit;
            if (local != state.units.end()) {
                const auto unit = state.units.find(series.unit);
                series.ally = unit != state.units.end() && unit->second.team == local->second.team;
            }
        }
    }
    // Marks made in one step share a time, and a stable sort keeps them in the order of their
    // events.
    core::stable_sort(state.marks, [](const Mark& a, const Mark& b) {
        return std::strong_order(a.time, b.time) < 0;
    });
    log::info(log_module,
              "Replay read through in {} ms over {} frames ({} s of match): {} marks, {} heroes",
              std::chrono::duration_cast<std::chrono::milliseconds>(state.work).count(),
              state.frames, fmt::format("{:.0f}", state.end), state.marks.size(),
              state.heroes.size());
    // Moves the marks and heroes out, so the log line above has to read their sizes first. The
    // recording's start time and length go along for begin_reading to recognise it later.
    cmds.insert_resource(Analysis{std::move(state.marks), std::move(state.heroes), state.recording,
                                  state.length, state.end});
    cmds.remove_resource<Reading>();
}

// Follows one level of ownership. A unit without an owner, or one not yet in the roster, stands
// for itself.
std::uint16_t owner_of(const ReadState& state, std::uint16_t unit) {
    if (const auto found = state.units.find(unit);
        found != state.units.end() && found->second.owner) {
        return *found->second.owner;
    }
    return unit;
}

// A hero has a class in the roster and no owner; an unknown unit is not one.
bool is_hero(const ReadState& state, std::uint16_t unit) {
    const auto found = state.units.find(unit);
    return found != state.units.end() && found->second.hero && !found->second.owner;
}

// Relies on the snapshot's units being sorted by id, as the binary search needs. The result points
// into the session's newest snapshot, so it must not be kept across a playback step; it is null
// when there is no snapshot or the unit is not in it.
const protocol::UnitState* newest_unit(const session::GameSession& session, std::uint16_t unit) {
    const auto& snapshots = session.match.snapshots;
    if (snapshots.empty()) {
        return nullptr;
    }
    const std::vector<protocol::UnitState>& units = snapshots[snapshots.size() - 1].units;
    const auto found = std::ranges::lower_bound(units, unit, {}, &protocol::UnitState::id);
    return found != units.end() && found->id == unit ? &*found : nullptr;
}

std::string duration_text(std::uint32_t ticks) {
    const double s = static_cast<double>(ticks) / content::ticks_per_second;
    // Close to a whole second the decimal is left out: 3.96 s reads "4 s" instead of "4.0 s",
    // while 3.5 s stays "3.5 s".
    if (std::abs(s - std::round(s)) < 0.05) {
        return fmt::format("{:.0f} s", s);
    }
    return fmt::format("{:.1f} s", s);
}

}  // namespace

}  // namespace vornhall::play::replay
