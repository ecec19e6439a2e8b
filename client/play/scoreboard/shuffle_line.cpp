/*
 * Builds the one line of text that tells how a Solo Shuffle stands between rounds, and shows it on
 * the scoreboard. The system gathers the held final score, the time the standing came in, the
 * clock and the session, and passes them to a plain function that returns the text or nothing.
 * Nothing hides the nodes, while a text shows them. The line is built anew on each run so the
 * countdown can move, but a node is written only where its value differs.
 */
#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/shared/clock.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

namespace {

// Cut from a leaver's name, because the sentence around the name already says that the player
// left.
constexpr std::string_view left_suffix = " (left)";

std::string leaver_name(const session::GameSession* session, std::uint16_t unit);

}  // namespace

void update_shuffle_line(Res<FinalScore> final_score, Res<ShuffleStanding> standing,
                         NonSend<online::NetState> net,
                         Query<ui::Node&, ui::Text&, With<ScoreboardShuffle>> lines) {
    // Null without a session. The line is still built then, just without the player's own rating
    // and record and with "A player" for a leaver.
    const session::GameSession* live = net->session ? &*net->session : nullptr;
    std::optional<std::string> line =
        shuffle_line(*final_score, standing->since, clock_now(*net), live);
    const ui::Display display = line ? ui::Display::Flex : ui::Display::None;
    for (auto [node, text] : lines) {
        // Both values are compared through get() before anything is written, so a frame in which
        // the line stays the same leaves the node and its text untouched.
        if (node.get().display != display) {
            node->display = display;
        }
        // When the line is gone the old text stays in the hidden node. It is replaced when a
        // different line appears.
        if (line && text.get().value != *line) {
            text->value = *line;
        }
    }
}

std::optional<std::string> shuffle_line(const FinalScore& final_score,
                                        std::optional<net::Clock::time_point> since,
                                        net::Clock::time_point now,
                                        const session::GameSession* session) {
    // Only a live result that carries a shuffle table has a line. A kept match has none even if
    // its outcome holds a table.
    if (!final_score.outcome || final_score.kept || !final_score.outcome->shuffle) {
        return std::nullopt;
    }
    const MatchOutcome& outcome = *final_score.outcome;
    const ShuffleTable& table = *outcome.shuffle;
    // Without an arrival time the full wait is shown.
    std::int64_t remaining = next_round_ms;
    if (since) {
        const std::int64_t passed =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - *since).count();
        // The inner max stops a clock that reads earlier than the arrival from lengthening the
        // wait, and the outer one holds the rest at zero once the wait has run out.
        remaining = std::max<std::int64_t>(next_round_ms - std::max<std::int64_t>(passed, 0), 0);
    }
    // Without a unit of their own, as for a spectator, neither the rating nor the record is filled
    // in, and the texts below leave both out.
    const std::optional<std::uint16_t> own =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    std::optional<std::string> rating;
    std::optional<std::string> record;
    if (own) {
        const auto change = std::find_if(outcome.ratings.begin(), outcome.ratings.end(),
                                         [&](const RatingChange& r) { return r.unit == *own; });
        if (change != outcome.ratings.end()) {
            // Both ratings are widened to int before subtracting so that a loss comes out
            // negative: 1500 to 1512 reads (+12), 1512 to 1500 reads (-12).
            rating = fmt::format("Rating {} → {} ({:+})", change->before, change->after,
                                 int{change->after} - int{change->before});
        }
        const auto entry = std::find_if(table.entries.begin(), table.entries.end(),
                                        [&](const ShuffleEntry& e) { return e.unit == *own; });
        if (entry != table.entries.end()) {
            record = round_record_text(entry->record);
        }
    }
    // Tested before over, so a shuffle that someone left gets the leaver's sentence even when the
    // table is also marked as over.
    if (table.left) {
        return fmt::format("{} left, ending the Solo Shuffle. Nobody else loses rating.{}{}",
                           leaver_name(session, *table.left),
                           record ? fmt::format(" Your record: {}.", *record) : std::string(),
                           rating ? fmt::format(" {}.", *rating) : std::string());
    }
    const std::string record_part = record ? fmt::format(" · Your record {}", *record) : "";
    if (table.over) {
        return fmt::format("Solo Shuffle over{}{}", record_part,
                           rating ? fmt::format(" · {}", *rating) : std::string());
    }
    // Rounds up to whole seconds: 1001 ms reads 2 and 1000 ms reads 1. At 0 ms the division gives
    // 0, which is raised to 1, so the countdown rests at 1 until the next round clears the line.
    const std::int64_t seconds = std::max<std::int64_t>((remaining + 999) / 1000, 1);
    return fmt::format("Round {} of {}{} · Next round in {}", int{table.round}, int{table.rounds},
                       record_part, seconds);
}

namespace {

std::string leaver_name(const session::GameSession* session, std::uint16_t unit) {
    if (session == nullptr || !session->match.roster) {
        return "A player";
    }
    const std::vector<protocol::RosterEntry>& units = session->match.roster->units;
    const auto entry =
        std::find_if(units.begin(), units.end(),
                     [unit](const protocol::RosterEntry& e) { return e.unit == unit; });
    if (entry == units.end()) {
        return "A player";
    }
    std::string_view name = entry->name;
    // Loops because the suffix may stand more than once: "Ana (left) (left)" becomes "Ana". The
    // view points into the roster's string, so the result is copied out on return.
    while (name.ends_with(left_suffix)) {
        name.remove_suffix(left_suffix.size());
    }
    return std::string(name);
}

}  // namespace

}  // namespace vornhall::play::scoreboard
