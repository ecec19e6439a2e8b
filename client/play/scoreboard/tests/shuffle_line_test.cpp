// The Solo Shuffle line under the title: between rounds with the countdown, after the last
// round, after a leaver, as a spectator, and collapsed for other results.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace shuffle_line_test {

using namespace test;
using namespace std::chrono_literals;

/// A session whose player plays `own` (none: in the stands) among the named heroes.
session::GameSession session_of(std::optional<std::uint16_t> own,
                                std::vector<protocol::RosterEntry> units) {
    // The session gets an empty SessionContent and a connection of its own, so what shuffle_line
    // can read about the player comes from the seat and the roster set below.
    session::GameSession made =
        session::new_session(net::new_connection().connection,
                             std::make_shared<session::SessionContent>(), net::Clock::now());
    protocol::server::EnterWorld entry;
    // The kind of seat decides whether the line speaks to a player. With a HeroSeat the tests
    // expect a record and a rating; with a BystanderSeat they expect neither, even when the table
    // holds an entry for a unit in the roster.
    if (own) {
        entry.seat = protocol::HeroSeat{*own, std::nullopt, {}};
    } else {
        entry.seat = protocol::BystanderSeat{1, {0.0f, 0.0f}};
    }
    made.match.world = entry;
    made.match.roster = protocol::server::UnitRoster{std::move(units)};
    return made;
}

// Puts the table and the ratings into a live outcome. `kept` stays unset, which matters because a
// score with a kept roster gets no line at all.
FinalScore round_result(ShuffleTable table, std::vector<RatingChange> ratings = {}) {
    FinalScore score;
    score.outcome = MatchOutcome{};
    score.outcome->shuffle = std::move(table);
    score.outcome->ratings = std::move(ratings);
    return score;
}

// The number of rounds is fixed at 6, hence "of 6" in the expected texts. `left` is the unit
// number of the leaver, which the line turns into a name through the session's roster.
ShuffleTable table_of(std::uint8_t round, std::vector<ShuffleEntry> entries, bool over = false,
                      std::optional<std::uint16_t> left = std::nullopt) {
    ShuffleTable table;
    table.round = round;
    table.rounds = 6;
    table.entries = std::move(entries);
    table.over = over;
    table.left = left;
    return table;
}

TEST(ShuffleLine, ReadsAsThePlayerStands) {
    const net::Clock::time_point since = net::Clock::now();
    // Unit 2 carries the " (left)" suffix twice and unit 3 has nothing but the suffix, so the
    // leaver cases below show that it is stripped repeatedly, down to an empty name if need be.
    const session::GameSession player =
        session_of(1, {hero(1, 0, "Ana"), hero(2, 1, "Kai (left) (left)"), hero(3, 1, " (left)")});
    const session::GameSession spectator = session_of(std::nullopt, {hero(1, 0, "Ana")});
    // The player's own entry comes second on purpose: the record has to be found by unit number.
    // Taking the first entry would print 0–3 instead of 2–1.
    const std::vector<ShuffleEntry> two_one = {{2, RoundRecord{0, 3, 0}},
                                               {1, RoundRecord{2, 1, 0}}};

    EXPECT_EQ(shuffle_line(round_result(table_of(4, two_one)), since, since, &player),
              "Round 4 of 6 · Your record 2–1 · Next round in 8");
    // Once the shuffle is over, the rating takes the place of the countdown. The change is after
    // minus before, 1524 - 1500 = +24.
    EXPECT_EQ(shuffle_line(round_result(table_of(6, {{1, RoundRecord{4, 2, 0}}}, true),
                                        {RatingChange{1, 1500, 1524}}),
                           since, since, &player),
              "Solo Shuffle over · Your record 4–2 · Rating 1500 → 1524 (+24)");
    // Unit 2 has left, so the sentence about the leaver replaces the round number and the
    // countdown. An unchanged rating still gets a sign, "+0".
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {{1, RoundRecord{1, 1, 0}}}, false, 2),
                                        {RatingChange{1, 1500, 1500}}),
                           since, since, &player),
              "Kai left, ending the Solo Shuffle. Nobody else loses rating. Your record: 1–1. "
              "Rating 1500 → 1500 (+0).");
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {{1, RoundRecord{1, 1, 0}}}, false, 2)), since,
                           since, &player),
              "Kai left, ending the Solo Shuffle. Nobody else loses rating. Your record: 1–1.")
        << "no rating entry: ends after the record";
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {}, false, 3)), since, since, &player),
              " left, ending the Solo Shuffle. Nobody else loses rating.")
        << "a name of suffixes only is empty";
    // Unit 9 is not in the roster, so there is no name to print; without a session the next case
    // falls back to the same words, although unit 2 would have had a name.
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {}, false, 9)), since, since, &player),
              "A player left, ending the Solo Shuffle. Nobody else loses rating.");
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {}, false, 2)), since, since, nullptr),
              "A player left, ending the Solo Shuffle. Nobody else loses rating.");
    // The spectator's roster does hold unit 1, yet its record is left out because nobody in the
    // stands owns it. Three seconds have passed, so 8 - 3 = 5 remain.
    EXPECT_EQ(shuffle_line(round_result(table_of(3, {{1, RoundRecord{1, 0, 1}}})), since,
                           since + 3s, &spectator),
              "Round 3 of 6 · Next round in 5");
    EXPECT_EQ(shuffle_line(round_result(table_of(6, {{1, RoundRecord{3, 2, 1}}}, true),
                                        {RatingChange{1, 1500, 1524}}),
                           since, since, &spectator),
              "Solo Shuffle over");
    // The third number of a record is printed only when it is not zero: {1, 0, 1} reads 1–0–1,
    // while {2, 1, 0} above reads 2–1.
    EXPECT_EQ(
        shuffle_line(round_result(table_of(2, {{1, RoundRecord{1, 0, 1}}})), since, since, &player),
        "Round 2 of 6 · Your record 1–0–1 · Next round in 8");
}

// The number shown is 8 minus the whole seconds passed, held between 1 and 8. At 6999 ms six whole
// seconds have passed and 2 is shown; at 7000 ms it is 1, and it stays there however late the next
// round starts.
TEST(ShuffleLine, CountsDownFromEightToOneAndHolds) {
    const net::Clock::time_point since = net::Clock::now();
    const FinalScore score = round_result(table_of(2, {}));
    const auto seconds_left = [&](std::chrono::milliseconds passed) {
        // The score has a live shuffle table, so the optional holds a line and can be
        // dereferenced. The countdown is its last word, which is why the text after the last space
        // is enough.
        const std::string line = *shuffle_line(score, since, since + passed, nullptr);
        return line.substr(line.rfind(' ') + 1);
    };
    EXPECT_EQ(seconds_left(0ms), "8");
    EXPECT_EQ(seconds_left(999ms), "8");
    EXPECT_EQ(seconds_left(1000ms), "7");
    EXPECT_EQ(seconds_left(6999ms), "2");
    EXPECT_EQ(seconds_left(7000ms), "1");
    EXPECT_EQ(seconds_left(8000ms), "1");
    EXPECT_EQ(seconds_left(60s), "1");
    // Minus five seconds would give 13 without the upper bound.
    EXPECT_EQ(seconds_left(-5s), "8") << "a clock behind the round's end";
    const std::string untimed = *shuffle_line(score, std::nullopt, since, nullptr);
    EXPECT_EQ(untimed, "Round 2 of 6 · Next round in 8") << "no time: 8";
}

TEST(ShuffleLine, AbsentOutsideASoloShuffleRoundOfALiveMatch) {
    const net::Clock::time_point now = net::Clock::now();
    // Three different reasons for no line: no outcome at all, an outcome without a shuffle table,
    // and, last, a table that would give a line if the score were not a kept one.
    EXPECT_EQ(shuffle_line(FinalScore{}, now, now, nullptr), std::nullopt);
    FinalScore plain;
    plain.outcome = MatchOutcome{};
    EXPECT_EQ(shuffle_line(plain, now, now, nullptr), std::nullopt);
    FinalScore kept = round_result(table_of(2, {}));
    kept.kept = ScoreRoster{};
    EXPECT_EQ(shuffle_line(kept, now, now, nullptr), std::nullopt);
}

TEST(ShuffleLine, TheWindowsLineCountsAndCollapses) {
    ScoreboardApp s;
    s.enter_world();
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    // The entity is looked up once and used to the end, so the test also relies on the line being
    // updated in place and not spawned again for each result.
    const ecs::Entity line = s.first<ScoreboardShuffle>();
    const auto shown = [&] {
        // A collapsed line may still hold its old text, so the display mode is checked before the
        // text is read.
        return s.world().get<ui::Node>(line)->display == ui::Display::Flex
                   ? s.world().get<ui::Text>(line)->value
                   : std::string("(collapsed)");
    };
    EXPECT_EQ(shown(), "(collapsed)");
    protocol::MatchResult round = result_of({totals(1, 10), totals(2, 5)}, 0, 100);
    // Unit 1 is the seated hero, and its 2, 1 and 0 become the "2–1" of the line.
    round.shuffle = standing_of(4, 6, {{1, 2, 1, 0}});
    s.send(final_score(round));
    s.frame();
    EXPECT_EQ(shown(), "Round 4 of 6 · Your record 2–1 · Next round in 8");
    s.run_for(3.0f);
    EXPECT_EQ(shown(), "Round 4 of 6 · Your record 2–1 · Next round in 5");
    // Thirteen seconds have now passed in all, well beyond the point where the countdown holds at
    // 1.
    s.run_for(10.0f);
    EXPECT_EQ(shown(), "Round 4 of 6 · Your record 2–1 · Next round in 1");
    // Writes are counted only after the countdown has stopped at 1. Earlier, a second could tick
    // over within the three frames and rewrite the text for a good reason.
    const ecs::FrameWrites writes = ecs::count_frame_writes(s.app(), 3);
    EXPECT_EQ(writes.by_type.count("Text"), 0u) << "an unchanged line is not rewritten";

    // The preparation phase hides the line without clearing the table: the standing outlives the
    // line that was drawn from it.
    s.snapshot(101, protocol::MatchPhase{protocol::phase::Preparation{200}});
    s.frame();
    EXPECT_EQ(shown(), "(collapsed)") << "the next round has begun";
    EXPECT_TRUE(s.res<ShuffleStanding>().table.has_value()) << "the standing stays";

    // This result carries no shuffle standing, so the line must stay collapsed even though an
    // earlier round had filled it.
    s.send(final_score(result_of({totals(1, 10)}, 0, 300)));
    s.frame();
    EXPECT_EQ(shown(), "(collapsed)") << "not a Solo Shuffle result";
}

}  // namespace shuffle_line_test
}  // namespace
}  // namespace vornhall::play::scoreboard
