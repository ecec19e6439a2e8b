// Keeping finished matches: what a record holds, a result handled once per world entry, who
// keeps it (signed in, playing, not watching a replay), the bound of 20, the other account's
// list and file, and a missing config folder.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/scoreboard/history.hpp"
#include "client/play/scoreboard/history_internal.hpp"
#include "client/play/scoreboard/tests/history_fixture.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace history_keep_test {

using namespace test;

/// 2026-01-01 00:00 UTC.
constexpr std::int64_t new_year = 1'767'225'600;

// Runs the scoreboard in an app with its own config folder and a clock the test controls. Nobody
// is signed in and no heroes are seated at the start, so each test chooses both before it delivers
// results with `finish`.
class KeepingMatches : public ::testing::Test {
protected:
    KeepingMatches() {
        // The clock reads `wall` at each call instead of copying it, so a test can move the time
        // after the app has been set up.
        s.world().insert_resource(
            HistoryClock{[this] { return std::chrono::system_clock::time_point(wall); }});
        s.enter_world();
    }

    // Kept out of the constructor because one test needs a result to arrive before anyone has
    // signed in.
    void sign_in(std::string email = "a@x") { s.world().insert_resource(signed_in(email)); }
    /// A 3v3 of units 1 to 6 with the player on unit 1 (team 0).
    void seat_three_a_side() {
        // The class is an index into the pack's classes, and Kes's 255 stands for none. Cyra is
        // the one bot. Several tests rely on these units and on the player being unit 1.
        s.seat(1, {hero(1, 0, "Ana", 0), hero(2, 0, "Tomas", 1), hero(3, 0, "Kes", 255),
                   hero(4, 1, "Bo", 2), hero(5, 1, "Cyra", 3, true), hero(6, 1, "Dun", 4)});
    }
    // Sends one result and runs the frame that handles it, so the history and the file can be
    // checked right after. Tests that need several results in one frame use `s.send` directly.
    void finish(protocol::MatchResult result) {
        s.send(final_score(std::move(result)));
        s.frame();
    }
    History& history() { return s.res<History>(); }
    /// The matches of `key`'s file (none when it doesn't read).
    std::optional<std::vector<MatchRecord>> file_of(std::string_view key) {
        // Reads the file from disk through the real reader, so comparing it with the list in
        // memory also proves that the written text is valid. An unreadable file gives an empty
        // optional, which never equals a list.
        std::expected<Kept, std::string> kept =
            read_kept_history(vornhall::test::read_file(folder.history_of(key)));
        if (!kept) {
            return std::nullopt;
        }
        return kept->matches;
    }

    // Declared before `s`, so the environment points at the test's folder before the app is built
    // and is restored only after the app is gone.
    ConfigFolder folder;
    ScoreboardApp s;
    std::chrono::system_clock::duration wall = std::chrono::seconds(new_year);
};

TEST_F(KeepingMatches, KeepsTheMatchAsTheRosterAndTotalsTellItAndWritesTheFile) {
    sign_in();
    seat_three_a_side();
    // The totals are out of unit order and include unit 9, which isn't seated. The numbers after
    // the unit are damage, healing, taken, interrupts and killing blows, so unit 4 has 300, 10, 5,
    // 1 and 2.
    protocol::MatchResult result =
        result_of({totals(4, 300, 10, 5, 1, 2), totals(1, 500, 0, 7, 0, 1), totals(9, 999),
                   totals(2, 100, 800), totals(3, 50), totals(5, 0), totals(6, 20)},
                  1);
    result.stats[1].stats.absorbed = 40;
    // Unit 1 has two rating changes. The first one counts, so Ana is expected at 1500 to 1488 and
    // not at 1 to 2.
    result.ratings = {protocol::RatingChange{1, 1500, 1488}, protocol::RatingChange{4, 1600, 1612},
                      protocol::RatingChange{1, 1, 2}};
    result.spectators = {"Ivo", "Mara"};
    finish(result);

    ASSERT_EQ(history().matches.size(), 1u);
    const MatchRecord& match = history().matches[0];
    EXPECT_EQ(match.ended, static_cast<std::uint64_t>(new_year));
    EXPECT_TRUE(match.rated);
    EXPECT_FALSE(match.practice);
    EXPECT_EQ(match.winner, std::uint8_t{1});
    EXPECT_EQ(match.team, 0);
    EXPECT_EQ(match.length, 5400u);
    EXPECT_EQ(match.spectators, (std::vector<std::string>{"Ivo", "Mara"}));
    std::vector<std::string> names;
    for (const HeroRecord& hero : match.heroes) {
        names.push_back(hero.name);
    }
    // NOTE: unit 9 has no roster entry; the outcome's order stands.
    EXPECT_EQ(names, (std::vector<std::string>{"Bo", "Ana", "Tomas", "Kes", "Cyra", "Dun"}));
    const HeroRecord& bo = match.heroes[0];
    // The record holds the class's id from the pack and not the index 2 from the roster, so it can
    // be understood without the roster.
    EXPECT_EQ(bo.class_key, s.pack->classes[2].id);
    EXPECT_EQ(bo.team, 1);
    EXPECT_FALSE(bo.own);
    EXPECT_EQ(bo.damage, 300u);
    EXPECT_EQ(bo.healing, 10u);
    EXPECT_EQ(bo.taken, 5u);
    EXPECT_EQ(bo.interrupts, 1u);
    EXPECT_EQ(bo.killing_blows, 2u);
    EXPECT_EQ(bo.rating, (std::pair<std::uint16_t, std::uint16_t>{1600, 1612}));
    const HeroRecord& ana = match.heroes[1];
    EXPECT_TRUE(ana.own);
    EXPECT_EQ(ana.absorbed, 40u);
    EXPECT_EQ(ana.rating, (std::pair<std::uint16_t, std::uint16_t>{1500, 1488}));
    EXPECT_EQ(match.heroes[3].class_key, std::nullopt);
    // The match is rated, yet Kes has no rating change of his own and so no rating pair.
    EXPECT_EQ(match.heroes[3].rating, std::nullopt);
    EXPECT_TRUE(match.heroes[4].bot);

    EXPECT_EQ(history().account, "a@x");
    // The same matches must be on disk by the end of the frame in which the result arrived.
    EXPECT_EQ(file_of("a@x"), history().matches);
}

TEST_F(KeepingMatches, AResultIsKeptOncePerWorldEntry) {
    sign_in();
    seat_three_a_side();
    const protocol::MatchResult result = result_of({totals(1, 10)}, 0, 700);
    // Delivers one result four times, twice in frames of their own and twice within a single
    // frame. Both ways must leave one match.
    finish(result);
    finish(result);
    s.send(final_score(result));
    s.send(final_score(result));
    s.frame();
    EXPECT_EQ(history().matches.size(), 1u);

    // Entering the world forgets which results were handled, so the same result counts as new. The
    // entry and the result share a frame, so the entry has to take effect first.
    s.send(world_entry());
    s.send(final_score(result));
    s.frame();
    EXPECT_EQ(history().matches.size(), 2u);
    // A different id within the same world entry is a different match.
    finish(result_of({totals(1, 10)}, 0, 800));
    EXPECT_EQ(history().matches.size(), 3u);
    EXPECT_EQ(file_of("a@x")->size(), 3u);
}

TEST_F(KeepingMatches, SoloShuffleRoundsOfOneMatchIdAreEachKeptOnce) {
    sign_in();
    seat_three_a_side();
    const auto round = [](std::uint8_t number, std::uint64_t damage) {
        protocol::MatchResult result = result_of({totals(1, damage)}, 0, 42);
        // The rounds have the same id, 42, so the round number has to be part of what identifies a
        // result. With the id alone, round 2 would be dropped as a repeat of round 1.
        result.shuffle = standing_of(number, 6, {{1, number, 0, 0}});
        return result;
    };
    finish(round(1, 10));
    finish(round(2, 20));
    ASSERT_EQ(history().matches.size(), 2u) << "the rounds share the match's id";
    EXPECT_EQ(history().matches[0].heroes.at(0).damage, 20u) << "the newest first";
    EXPECT_EQ(history().matches[1].heroes.at(0).damage, 10u);
    finish(round(2, 20));
    EXPECT_EQ(history().matches.size(), 2u) << "a round delivered again is the same round";
    finish(round(3, 30));
    EXPECT_EQ(history().matches.size(), 3u);
    EXPECT_EQ(file_of("a@x")->size(), 3u);
}

TEST_F(KeepingMatches, AResultSeenSignedOutIsNotKeptAfterSigningIn) {
    seat_three_a_side();
    const protocol::MatchResult result = result_of({totals(1, 10)}, 0, 700);
    // Nothing is kept while signed out, but the result still counts as handled. That is why
    // delivering it again after `sign_in` adds nothing, while id 701 is kept.
    finish(result);
    EXPECT_TRUE(history().matches.empty());
    EXPECT_EQ(history().account, std::nullopt);
    sign_in();
    finish(result);
    EXPECT_TRUE(history().matches.empty());
    // No file is created either, not even an empty history.
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
    finish(result_of({totals(1, 10)}, 0, 701));
    EXPECT_EQ(history().matches.size(), 1u);
}

TEST_F(KeepingMatches, NothingIsKeptWithoutAHeroOfOnesOwnOrWhileAReplayIsWatched) {
    sign_in();
    // Three reasons to keep nothing, one after the other: no unit for the player, a unit 7 that
    // isn't on the roster, and a replay being watched. Each result has its own id, so none is
    // skipped merely as a repeat.
    s.seat(std::nullopt, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    finish(result_of({totals(1, 10), totals(2, 20)}, 0, 1));
    s.seat(7, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    finish(result_of({totals(1, 10), totals(2, 20)}, 0, 2));
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    s.world().insert_resource(replay::Watching{});
    finish(result_of({totals(1, 10), totals(2, 20)}, 0, 3));
    EXPECT_TRUE(history().matches.empty());
    EXPECT_EQ(folder.names(), std::vector<std::string>{});

    s.world().remove_resource<replay::Watching>();
    // With the replay gone and the player still on unit 1, a result with a new id is kept, which
    // shows that the setup above was otherwise complete.
    finish(result_of({totals(1, 10), totals(2, 20)}, 0, 4));
    EXPECT_EQ(history().matches.size(), 1u);
}

TEST_F(KeepingMatches, TheRosterDecidesNamesTeamsAndWhetherAHeroIsKept) {
    sign_in();
    ecs::LogCapture log;
    // NOTE: unit 1 twice: the first entry names it and gives the account's team; class 200 is
    // past the pack's classes.
    s.seat(1, {hero(1, 1, "Ana", 0), hero(1, 0, "Impostor", 1), hero(2, 0, "Bo", 200)});
    protocol::MatchResult result = result_of({totals(1, 10), totals(2, 20)}, 1);
    // Without rating changes the match is recorded as unrated.
    result.ratings.clear();
    finish(result);
    ASSERT_EQ(history().matches.size(), 1u);
    const MatchRecord& match = history().matches[0];
    EXPECT_FALSE(match.rated);
    EXPECT_EQ(match.team, 1);
    ASSERT_EQ(match.heroes.size(), 2u);
    EXPECT_EQ(match.heroes[0].name, "Ana");
    EXPECT_EQ(match.heroes[0].team, 1);
    EXPECT_EQ(match.heroes[1].class_key, std::nullopt);
    // Bo's class index 200 is logged once and leaves his class empty; the hero himself is still
    // kept.
    EXPECT_EQ(log.count("its heroes are kept without one"), 1);

    // Neither unit 40 nor 41 is on the roster, so no hero can be named. The match is kept all the
    // same, with an empty hero list, because the player's own unit is still seated.
    finish(result_of({totals(40, 10), totals(41, 20)}, 0, 9000));
    ASSERT_EQ(history().matches.size(), 2u);
    EXPECT_TRUE(history().matches[0].heroes.empty());
}

TEST_F(KeepingMatches, TheTwentyFirstMatchPushesTheOldestOut) {
    sign_in();
    seat_three_a_side();
    for (std::uint64_t tick = 1; tick <= 19; ++tick) {
        // The tick serves as both damage and id, so each result is distinct and its damage shows
        // later which match it was. All 19 arrive in one frame and none may be lost.
        s.send(final_score(result_of({totals(1, tick)}, 0, tick)));
    }
    s.frame();
    ASSERT_EQ(history().matches.size(), 19u);
    finish(result_of({totals(1, 20)}, 0, 20));
    ASSERT_EQ(history().matches.size(), 20u);
    // Ticks 1 to 20 fill the list. Tick 21 goes in at the front and tick 1 falls off the back,
    // which leaves 21 first and 2 last.
    finish(result_of({totals(1, 21)}, 0, 21));
    ASSERT_EQ(history().matches.size(), 20u);
    EXPECT_EQ(history().matches.front().heroes.at(0).damage, 21u);
    EXPECT_EQ(history().matches.back().heroes.at(0).damage, 2u);
    EXPECT_EQ(file_of("a@x"), history().matches);
}

TEST_F(KeepingMatches, AnotherAccountsListIsReplacedByTheSignedInAccountsFile) {
    const std::string theirs = write_kept_history(Kept{"b@x", {kept_match(5, std::nullopt)}});
    folder.put_history("b@x", theirs);
    folder.put_history("a@x", write_kept_history(Kept{"a@x", {kept_match(4, std::nullopt)}}));
    // Leaves the list of "b@x" in memory while "a@x" signs in. Adding the new match to that list
    // would mix two accounts and write the mixture to the file of "a@x".
    load_match_history(history(), "b@x");
    sign_in("a@x");
    seat_three_a_side();
    finish(result_of({totals(1, 10)}, 0));
    EXPECT_EQ(history().account, "a@x");
    ASSERT_EQ(history().matches.size(), 2u);
    // The match that "a@x" already had on disk follows the new one, so the file was loaded before
    // the new match was added.
    EXPECT_EQ(history().matches[1].ended, 4u);
    EXPECT_EQ(file_of("a@x"), history().matches);
    EXPECT_EQ(vornhall::test::read_file(folder.history_of("b@x")), theirs);
}

TEST_F(KeepingMatches, AClockBefore1970StampsZero) {
    sign_in();
    seat_three_a_side();
    // Five seconds before the epoch. Converted straight to the unsigned `ended`, -5 would wrap to
    // 2^64 - 5, so the time has to be held at zero.
    wall = -std::chrono::seconds(5);
    finish(result_of({totals(1, 10)}, 0));
    ASSERT_EQ(history().matches.size(), 1u);
    EXPECT_EQ(history().matches[0].ended, 0u);
}

// Doesn't use the fixture, whose folder exists. `none` is built before the app, so the app runs
// without a config folder from the start.
TEST(KeepingMatchesWithoutAFolder, WarnsAndStillHoldsTheMatch) {
    ConfigFolder none(false);
    ScoreboardApp s;
    s.world().insert_resource(signed_in("a@x"));
    s.enter_world();
    s.seat(1, {hero(1, 0, "Ana")});
    ecs::LogCapture log;
    s.send(final_score(result_of({totals(1, 10)}, 0, 1)));
    s.frame();
    s.send(final_score(result_of({totals(1, 10)}, 0, 2)));
    s.frame();
    // Each failed store warns again, one warning for each of the two matches, and the failure
    // doesn't take the matches out of memory.
    EXPECT_EQ(log.count("couldn't keep the match history: no config folder"), 2);
    EXPECT_EQ(s.res<History>().matches.size(), 2u);
}

}  // namespace history_keep_test
}  // namespace
}  // namespace vornhall::play::scoreboard
