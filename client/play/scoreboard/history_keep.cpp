/*
 * Turns a final score that arrives from the server into a record in the match history and sets up
 * the plugin that runs the history. Events pass through a filter for repeated results, signed-out
 * play and watched replays. What remains is joined with the live session's roster, because totals
 * carry unit numbers while names, teams and classes come from the roster. The finished record goes
 * to the front of the shared `History` resource and is then stored. The window systems that run
 * after it in the same chain read that resource, so the order of the chain matters.
 */
#include <chrono>
#include <variant>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/history_internal.hpp"
#include "session/session.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

// `History` and `HistoryWindow` are created here because the chained systems take them as required
// parameters. `HistoryClock` is optional to them and is not created.
void HistoryPlugin::build(App& app) const {
    app.init_resource<History>()
        .init_resource<HistoryWindow>()
        .add_systems(OnExit{InWorld{}}, reset_history_window)
        // NOTE: a match kept in a frame shows in an open window in that frame.
        .add_systems(Update, chain(keep_finished_match, show_history_window, fill_history_rows)
                                 .in_set(HistorySystems::Chain)
                                 .in_set(PlaySet::Present));
}

std::optional<std::uint64_t> unix_seconds(WallClock::time_point at) {
    const auto since = at.time_since_epoch();
    // The sign is checked before the cast because a negative count would become a huge unsigned
    // number. The cast truncates toward zero, which rounds down for what is left: 1.9 s gives 1,
    // while -0.5 s gives none instead of 0.
    if (since < WallClock::duration::zero()) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::optional<MatchRecord> match_record_of(const MatchOutcome& outcome,
                                           std::span<const protocol::RosterEntry> roster,
                                           std::uint16_t own, bool practice, std::uint64_t ended,
                                           const content::Pack& pack, bool& foreign_class) {
    // The returned pointer refers into the caller's roster, so it is only good while that roster
    // stands unchanged.
    const auto entry_of = [roster](std::uint16_t unit) -> const protocol::RosterEntry* {
        for (const protocol::RosterEntry& entry : roster) {
            if (entry.unit == unit) {
                return &entry;
            }
        }
        return nullptr;
    };
    const protocol::RosterEntry* own_entry = entry_of(own);
    if (own_entry == nullptr) {
        return std::nullopt;
    }
    MatchRecord match;
    match.ended = ended;
    // A single rating change for anyone in the match is enough to make it rated.
    match.rated = !outcome.ratings.empty();
    match.practice = practice;
    match.winner = outcome.winner;
    match.team = own_entry->team;
    match.length = outcome.length;
    match.spectators = outcome.spectators;
    for (const HeroTotals& totals : outcome.heroes) {
        const protocol::RosterEntry* entry = entry_of(totals.unit);
        if (entry == nullptr) {
            continue;
        }
        HeroRecord hero;
        hero.name = entry->name;
        if (entry->class_id) {
            // The bound is strict: with 9 classes, index 8 is the last known one and 9 is foreign.
            // The record keeps the class's id rather than its index, and `show_kept_match` looks
            // it up again in the pack of that time.
            if (*entry->class_id < pack.classes.size()) {
                hero.class_key = pack.classes[*entry->class_id].id;
            } else {
                // The flag is only ever set here, never cleared, so the caller has to start it at
                // false.
                foreign_class = true;
            }
        }
        hero.team = entry->team;
        hero.own = totals.unit == own;
        hero.bot = entry->flag;
        hero.damage = totals.damage;
        hero.healing = totals.healing;
        hero.taken = totals.taken;
        hero.absorbed = totals.absorbed;
        hero.interrupts = totals.interrupts;
        hero.killing_blows = totals.killing_blows;
        for (const RatingChange& rating : outcome.ratings) {
            if (rating.unit == totals.unit) {
                hero.rating = std::pair{rating.before, rating.after};
                break;
            }
        }
        match.heroes.push_back(std::move(hero));
    }
    return match;
}

void keep_finished_match(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                         OptRes<account::Session> session, Res<Content> content,
                         OptRes<replay::Watching> watching, OptRes<HistoryClock> clock,
                         ResMut<History> history, Local<LastResult> last_result) {
    for (const online::ServerEvent& event : events.read()) {
        if (event.event.kind == session::event_kind::world_entered) {
            last_result->key.reset();
            continue;
        }
        if (event.event.kind != session::event_kind::match_over) {
            continue;
        }
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        const auto* over =
            message != nullptr ? std::get_if<protocol::server::MatchOver>(message) : nullptr;
        if (over == nullptr) {
            continue;
        }
        // NOTE: the result counts as handled before any check, so a result passed over now
        // is passed over again when it comes back.
        const MatchOutcome outcome = outcome_of(over->result);
        const ResultKey key = result_key(outcome);
        // An empty key equals no result, so the first one after a world entry always gets past
        // this check.
        if (last_result->key == key) {
            continue;
        }
        last_result->key = key;
        // NOTE: a watched recording delivers its final score again on every jump back over its
        // end; it is the recording's match, not a new one.
        if (!session || watching) {
            continue;
        }
        const std::optional<session::GameSession>& live = net->session;
        // Both optionals are dereferenced below, for the roster's units and the practice flag.
        if (!live || !live->match.roster || !live->match.world) {
            continue;
        }
        const std::optional<std::uint16_t> own = session::local_unit_id(*live);
        if (!own) {
            continue;
        }
        // A clock set before the epoch stores 0 as the end time.
        const std::uint64_t ended =
            unix_seconds(clock ? clock->now() : WallClock::now()).value_or(0);
        bool foreign_class = false;
        std::optional<MatchRecord> match =
            match_record_of(outcome, live->match.roster->units, *own,
                            live->match.world->practice, ended, *content->pack, foreign_class);
        if (!match) {
            continue;
        }
        if (foreign_class) {
            log::warn("scoreboard",
                      "the match names a class the content does not have; its heroes are kept "
                      "without one");
        }
        // The load has to come before the insertion, since the new match goes in front of the list
        // that the load leaves.
        load_match_history(*history, account_key(*session));
        history->matches.insert(history->matches.begin(), std::move(*match));
        // The newest match is at the front, so cutting the tail drops the oldest: a 21st match
        // pushes out the one at index 20.
        if (history->matches.size() > kept_matches) {
            history->matches.resize(kept_matches);
        }
        // When storing fails, the match still stays in the list in memory and the window can show
        // it.
        if (std::expected<void, std::string> stored = store_match_history(history.get());
            !stored) {
            log::warn("scoreboard", "couldn't keep the match history: {}", stored.error());
        }
    }
}

}  // namespace vornhall::play::scoreboard
