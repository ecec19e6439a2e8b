/*
 * Wires the scoreboard's resources and systems into the app and turns the server's result messages
 * into the data that the window draws. `take_final_score` runs first in the chain and converts a
 * message through `outcome_of` and `shuffle_table_of` into `FinalScore` and `ShuffleStanding`. The
 * tick that `result_tick` stamps on a live result is what `next_round_begun` later compares
 * snapshots with, so the two must agree on what counts as past the end. `play_reveal_sounds` works
 * from the `Reveal` that `drive_reveal` has already advanced in the same frame, and keeps its
 * once-only flags there.
 */
#include <variant>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/scoreboard/graphs.hpp"
#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "protocol/texts.hpp"
#include "session/receive.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

// The four resources exist from the start of the app and are put back to their defaults on each
// exit from `InWorld`, so a new visit does not begin with the previous result, view or reveal.
void ScoreboardPlugin::build(App& app) const {
    app.init_resource<FinalScore>()
        .add_systems(OnExit{InWorld{}}, reset_final_score)
        .init_resource<ShuffleStanding>()
        .add_systems(OnExit{InWorld{}}, reset_shuffle_standing)
        .init_resource<Shown>()
        .add_systems(OnExit{InWorld{}}, reset_shown)
        .init_resource<Reveal>()
        .add_systems(OnExit{InWorld{}}, reset_reveal)
        .add_systems(OnExit{InWorld{}}, give_toasts_their_place_back)
        .add_systems(OnEnter{InWorld{}}, systems(spawn_scoreboard, spawn_result_banner))
        // NOTE: the order is the contract: the result first, the reveal's driver before the
        // table (a table built mid-reveal starts where the reveal stands), the animations and
        // sounds after the table, the window's controls, then the toasts' room once the
        // panel's visibility for the frame is set.
        .add_systems(Update,
                     chain(take_final_score, mark_graphs_tab, drive_reveal,
                           system(fill_scoreboard).in_set(ScoreboardSystems::Table), animate_banner,
                           grow_meter_bars, count_rating, play_reveal_sounds, mark_meter_tabs,
                           show_queue_again, place_leave_buttons, update_shuffle_line,
                           make_room_for_toasts)
                         .in_set(ScoreboardSystems::Chain)
                         .in_set(PlaySet::Present));
    app.add_plugins(HistoryPlugin{}, GraphsPlugin{});
}

// Leaves `ended_at` unset, because the message alone does not tell it; `take_final_score` fills it
// in when there is a session.
MatchOutcome outcome_of(const protocol::MatchResult& result) {
    MatchOutcome outcome;
    outcome.heroes.reserve(result.stats.size());
    for (const protocol::UnitStatsEntry& entry : result.stats) {
        const protocol::UnitStats& s = entry.stats;
        // The values are matched to the fields by position, and the neighbours are plain totals
        // that could be swapped without a compile error. Keep this order in step with the
        // declaration of `HeroTotals`.
        outcome.heroes.push_back(HeroTotals{entry.unit, s.damage, s.damage_taken, s.absorbed,
                                            s.healing, s.killing_blows, s.interrupts});
    }
    outcome.ratings.reserve(result.ratings.size());
    for (const protocol::RatingChange& rating : result.ratings) {
        outcome.ratings.push_back(RatingChange{rating.unit, rating.before, rating.after});
    }
    outcome.spectators = result.spectators;
    if (result.shuffle) {
        outcome.shuffle = shuffle_table_of(*result.shuffle);
    }
    outcome.match_id = result.match_id;
    outcome.length = result.length;
    outcome.winner = result.winner;
    return outcome;
}

// The rounds of one Solo Shuffle can share a match id, so the round number is part of the key;
// other matches carry no round there.
ResultKey result_key(const MatchOutcome& outcome) {
    return ResultKey{outcome.match_id,
                     outcome.shuffle ? std::optional<std::uint8_t>(outcome.shuffle->round)
                                     : std::nullopt};
}

std::uint64_t result_tick(const session::GameSession& session, net::Clock::time_point now) {
    // Without a snapshot the stamp starts at 0, and a synced clock can still raise it.
    std::uint64_t tick = 0;
    if (const protocol::Snapshot* newest = session::newest_snapshot(session)) {
        tick = newest->tick;
    }
    // NOTE: the result is sent once the match is over, and snapshots sent before it may
    // still be under way: the server's tick now, as estimated, keeps them from counting as
    // the next round.
    if (const auto [is_synced, estimate] = session::server_tick_now(session, now);
        is_synced && estimate > static_cast<double>(tick)) {
        // The fraction is dropped: with a newest snapshot at tick 1000 and an estimate of 1012.7
        // the stamp is 1012, so a late snapshot of tick 1010 does not count as the next round.
        tick = static_cast<std::uint64_t>(estimate);
    }
    return tick;
}

// Serves both the table inside a match result and the progress message between rounds, so the two
// sources give the same shape.
ShuffleTable shuffle_table_of(const protocol::ShuffleProgress& progress) {
    ShuffleTable table;
    table.entries.reserve(progress.records.size());
    for (const protocol::ShuffleRecord& record : progress.records) {
        table.entries.push_back(
            ShuffleEntry{record.unit, RoundRecord{record.won, record.lost, record.other}});
    }
    table.left = progress.leaver;
    table.over = progress.over;
    table.round = progress.round;
    table.rounds = progress.rounds;
    return table;
}

std::string round_record_text(const RoundRecord& record) {
    return protocol::round_record_text(
        protocol::RoundRecord{record.wins, record.losses, record.draws});
}

bool next_round_begun(const session::GameSession& session, std::uint64_t ended_at) {
    const protocol::Snapshot* newest_kept = session::newest_snapshot(session);
    // No snapshot is no evidence of a new round, so the result stays up.
    if (newest_kept == nullptr) {
        return false;
    }
    const protocol::Snapshot& newest = *newest_kept;
    const bool is_over =
        newest.phase && std::holds_alternative<protocol::phase::Over>(*newest.phase);
    // The comparison is strict: for a result stamped 1012, a snapshot at 1012 keeps it and one at
    // 1013 ends it, unless that one is still in the over phase. A snapshot without a phase counts
    // as not over.
    return newest.tick > ended_at && !is_over;
}

void reset_final_score(Commands cmds) { cmds.insert_resource(FinalScore{}); }

void reset_shuffle_standing(Commands cmds) { cmds.insert_resource(ShuffleStanding{}); }

void reset_shown(Commands cmds) { cmds.insert_resource(Shown{}); }

void reset_reveal(Commands cmds) { cmds.insert_resource(Reveal{}); }

void take_final_score(MessageReader<online::ServerEvent> events, NonSend<online::NetState> net,
                      ResMut<FinalScore> final_score, ResMut<ShuffleStanding> standing) {
    for (const online::ServerEvent& event : events.read()) {
        const auto* message = std::get_if<protocol::ServerMessage>(&event.event.payload);
        switch (event.event.kind) {
            // Clears the result only; the Solo Shuffle standing is kept when a world is entered.
            case session::event_kind::world_entered:
                *final_score = FinalScore{};
                break;
            case session::event_kind::match_over: {
                const auto* over = message != nullptr
                                       ? std::get_if<protocol::server::MatchOver>(message)
                                       : nullptr;
                // Leaves the switch, not the loop, so the remaining events of the frame are still
                // read.
                if (over == nullptr) {
                    break;
                }
                MatchOutcome outcome = outcome_of(over->result);
                if (net->session) {
                    outcome.ended_at = result_tick(*net->session, clock_now(*net));
                }
                // A result without a Solo Shuffle table leaves the earlier standing and its time
                // untouched.
                if (outcome.shuffle) {
                    standing->table = outcome.shuffle;
                    standing->since = clock_now(*net);
                }
                *final_score = FinalScore{std::move(outcome), std::nullopt};
                break;
            }
            case session::event_kind::shuffle_progress: {
                const auto* progress =
                    message != nullptr ? std::get_if<protocol::ShuffleProgress>(message) : nullptr;
                // Replaces the table but not `since`, so the countdown to the next round still
                // runs from the moment the result arrived.
                if (progress != nullptr) {
                    standing->table = shuffle_table_of(*progress);
                }
                break;
            }
            default:
                break;
        }
    }
    // Looks at the result through `get()` so that the check is no write: `fill_scoreboard` and
    // `place_leave_buttons` act on a changed `FinalScore`, and marking it each frame would rebuild
    // the table each frame.
    const FinalScore& held = final_score.get();
    const std::optional<session::GameSession>& live = net->session;
    // A kept match is exempt, since the running session's snapshots say nothing about it and would
    // close it at once.
    if (held.outcome && !held.kept && live && next_round_begun(*live, held.outcome->ended_at)) {
        *final_score = FinalScore{};
    }
}

void play_reveal_sounds(OptRes<Sounds> sounds, Res<FinalScore> final_score, ResMut<Reveal> reveal,
                        Query<Entity, const wc3::PlayingSound&, Without<wc3::Stopping>> playing,
                        MessageWriter<wc3::SoundCue> cues, Commands cmds) {
    const std::optional<MatchOutcome>& outcome = final_score->outcome;
    // The outcome is needed below for the number of heroes and the ratings, so a reveal without
    // one is skipped too.
    if (reveal.get().outcome == reveal_outcome::none || !outcome) {
        return;
    }
    const content::sounds::ResolvedSounds* record =
        sounds && sounds->record ? sounds->record.get() : nullptr;
    const auto cue = [&cues](const std::optional<std::string>& row) {
        if (row) {
            wc3::SoundCue sound;
            sound.name = *row;
            sound.volume = 1.0f;
            sound.channel = wc3::SoundChannel::Interface;
            cues.write(std::move(sound));
        }
    };
    // The flag is set before the sound record is looked up. Without a record the moment passes
    // silently instead of the sound coming late, and the music is faded either way.
    if (!reveal.get().outcome_sound_done) {
        reveal->outcome_sound_done = true;
        const std::uint8_t shown = reveal.get().outcome;
        if (record != nullptr) {
            const bool is_victory =
                shown == reveal_outcome::victory || shown == reveal_outcome::team_won;
            // Every outcome other than the two wins takes the defeat sound.
            cue(is_victory ? record->victory : record->defeat);
        }
        for (auto [sound, playing_sound] : playing) {
            // Music that is already stopping is left out by the query, so its fade is not started
            // again.
            if (playing_sound.channel == wc3::SoundChannel::Music) {
                cmds.entity(sound).insert(wc3::Stopping{0.15f, 0.15f});
            }
        }
    }
    // Uses the same curve and row count as the rating texts, so the chime falls on the frame in
    // which the numbers reach their end.
    const bool has_counted = count_progress(reveal.get().elapsed, outcome->heroes.size()) >= 1.0f;
    // Without ratings there is no count to finish, so the chime stays unplayed and its flag unset.
    if (has_counted && !reveal.get().chime_done && !outcome->ratings.empty()) {
        reveal->chime_done = true;
        if (record != nullptr) {
            cue(record->rating_chime);
        }
    }
}

}  // namespace vornhall::play::scoreboard
