// Holding the server's final score: world entries, final scores and Solo Shuffle standings in
// arrival order, the next round clearing a live result, the resets on leaving the world, the
// chain's order, and the result sound, music fade and rating chime of a reveal.

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace final_score_test {

using namespace test;
using protocol::MatchPhase;

// Starts each test inside the world with nothing received yet. The accessors return the live
// resources, so a test can read what a frame made of its messages or write a state directly.
class FinalScoreFlow : public ::testing::Test {
protected:
    FinalScoreFlow() { s.enter_world(); }

    FinalScore& held() { return s.res<FinalScore>(); }
    ShuffleStanding& standing() { return s.res<ShuffleStanding>(); }

    ScoreboardApp s;
};

TEST_F(FinalScoreFlow, EventsOfOneFrameApplyInArrivalOrder) {
    // Both messages wait for the same frame, so only their order can decide the outcome. Handling
    // all messages of one kind before the other would fail one of the two halves of this test.
    s.send(final_score(result_of({totals(1, 10)}, 0, 100)));
    s.send(world_entry());
    s.frame();
    EXPECT_EQ(held(), FinalScore{}) << "a final score then a world entry: nothing held";

    // The same pair the other way round: the entry clears first and the score that follows has to
    // survive it.
    s.send(world_entry());
    s.send(final_score(result_of({totals(1, 10), totals(2, 20)}, 1, 200)));
    s.frame();
    ASSERT_TRUE(held().outcome.has_value()) << "a world entry then a final score: the score";
    EXPECT_EQ(held().outcome->match_id, 200u);
    EXPECT_EQ(held().outcome->winner, std::optional<std::uint8_t>(1));
    ASSERT_EQ(held().outcome->heroes.size(), 2u);
    EXPECT_EQ(held().outcome->heroes[1], (HeroTotals{2, 20, 0, 0, 0, 0, 0}));
}

TEST_F(FinalScoreFlow, CopiesTheWholeResultFieldByField) {
    // The amounts 1 to 6 are all different, so two swapped fields can't pass. The held totals list
    // them in another order than the message does, which is why the expected row reads 4, 1, 3, 6,
    // 2, 5, 4, with the unit first and the absorbed 6 in fourth place.
    protocol::MatchResult result = result_of({totals(4, 1, 2, 3, 4, 5)}, std::nullopt, 77);
    result.stats[0].stats.absorbed = 6;
    result.ratings = {protocol::RatingChange{4, 1500, 1512}};
    result.spectators = {"A", "B"};
    result.length = 181;
    s.send(final_score(result));
    s.frame();
    ASSERT_TRUE(held().outcome.has_value());
    const MatchOutcome& outcome = *held().outcome;
    EXPECT_EQ(outcome.heroes, (std::vector<HeroTotals>{HeroTotals{4, 1, 3, 6, 2, 5, 4}}));
    EXPECT_EQ(outcome.ratings, (std::vector<RatingChange>{RatingChange{4, 1500, 1512}}));
    EXPECT_EQ(outcome.spectators, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(outcome.length, 181u);
    EXPECT_EQ(outcome.match_id, 77u);
    // A result without a winner or a standing must leave both empty and not turn them into team 0
    // or an empty table.
    EXPECT_FALSE(outcome.winner.has_value());
    EXPECT_FALSE(outcome.shuffle.has_value());
}

TEST_F(FinalScoreFlow, AStandingArrivesWithItsTimeOrAloneKeepingTheTime) {
    protocol::MatchResult round = result_of({totals(1, 10)}, 0, 100);
    round.shuffle = standing_of(2, 6, {{1, 1, 0, 0}});
    s.send(final_score(round));
    s.frame();
    ASSERT_TRUE(standing().table.has_value());
    EXPECT_EQ(standing().table->round, 2);
    EXPECT_EQ(standing().table->entries, (std::vector<ShuffleEntry>{{1, RoundRecord{1, 0, 0}}}));
    ASSERT_TRUE(standing().since.has_value());
    // Exact equality holds because the clock is read right after the frame that took the message,
    // before another frame moves it on.
    EXPECT_EQ(*standing().since, s.monotonic_now) << "timed on the monotonic clock";
    const net::Clock::time_point since = *standing().since;

    // Moves the clock on before the next standing arrives. Without this step a wrongly renewed
    // time could equal the old one and go unnoticed.
    s.frame(500);
    // Sent on its own, without a final score: round 3 of 6, not over, with unit 4 gone.
    s.send(standing_event(standing_of(3, 6, {{1, 2, 0, 1}}, false, 4)));
    s.frame();
    EXPECT_EQ(standing().table->round, 3) << "a standing between rounds replaces the table";
    EXPECT_EQ(standing().table->left, std::optional<std::uint16_t>(4));
    EXPECT_EQ(standing().since, since) << "and keeps the time";
    EXPECT_TRUE(held().outcome.has_value()) << "and leaves the final score alone";

    // This result has no shuffle table. It replaces the held outcome, yet the table of round 3 and
    // its time have to stay.
    s.send(final_score(result_of({totals(1, 10)}, 1, 300)));
    s.frame();
    EXPECT_EQ(standing().table->round, 3) << "a final score without a standing keeps it";
    EXPECT_EQ(standing().since, since);
}

TEST_F(FinalScoreFlow, AFinalScoreReplacesAKeptMatch) {
    // Sets up a kept match by writing the resource directly. The roster marks it as kept, so the
    // arriving score must drop the roster as well as replace the outcome, or the live result would
    // go on being treated as kept.
    held().outcome = MatchOutcome{};
    held().kept = ScoreRoster{};
    s.send(final_score(result_of({totals(1, 10)}, 0, 900)));
    s.frame();
    ASSERT_TRUE(held().outcome.has_value());
    EXPECT_EQ(held().outcome->match_id, 900u);
    EXPECT_FALSE(held().kept.has_value());
}

// A held result goes only when a session exists, its newest tick lies past the result's end, the
// phase is known and isn't over, and the result isn't kept. Each row that stays breaks one of
// these conditions.
TEST_F(FinalScoreFlow, TheNextRoundClearsALiveResultOnly) {
    struct Case {
        std::string_view what;
        bool has_session;
        std::optional<std::uint64_t> newest_tick;
        std::optional<MatchPhase> phase;
        bool is_kept;
        bool stays;
    };
    // The tick inside a phase differs from the newest tick given in a row. The end that counts is
    // the outcome's own, set to 5000 below.
    const MatchPhase over{protocol::phase::Over{0, 5000}};
    const MatchPhase fighting{protocol::phase::Open{5100}};
    const MatchPhase before_gates{protocol::phase::Preparation{5200}};
    // The comparison is strict: 5001 is past an end of 5000 and clears, while 5000 itself still
    // belongs to the finished round.
    const std::vector<Case> cases = {
        {"past the end, fighting", true, 5001, fighting, false, false},
        {"past the end, before the gates", true, 5001, before_gates, false, false},
        {"past the end, over", true, 5001, over, false, true},
        {"at the end", true, 5000, fighting, false, true},
        {"no session", false, std::nullopt, std::nullopt, false, true},
        {"no snapshot", true, std::nullopt, std::nullopt, false, true},
        {"a kept match", true, 5001, fighting, true, true},
    };
    for (const Case& c : cases) {
        // A new app for each row, so no session, snapshot or result carries over from the row
        // before.
        ScoreboardApp app;
        app.enter_world();
        if (c.has_session) {
            app.connect();
        }
        if (c.newest_tick) {
            app.snapshot(*c.newest_tick, c.phase);
        }
        // The outcome is written directly so that its end is exactly 5000, whatever the row's
        // snapshot says. A score sent as a message would take its end from the session.
        ecs::Mut<FinalScore> score = app.change<FinalScore>();
        score->outcome = MatchOutcome{};
        score->outcome->ended_at = 5000;
        if (c.is_kept) {
            score->kept = ScoreRoster{};
        }
        app.frame();
        EXPECT_EQ(app.res<FinalScore>().outcome.has_value(), c.stays) << c.what;
    }
}

TEST_F(FinalScoreFlow, TheEndIsTheSessionsTickNotTheMatchIdAndTheNextRoundClearsIt) {
    ScoreboardApp app;
    app.enter_world();
    app.connect();
    // Has to come before the score, since the newest tick at that moment becomes the result's end.
    // Three numbers that could be confused are kept apart: tick 7000, phase tick 6990 and match id
    // 3.
    app.snapshot(7000, MatchPhase{protocol::phase::Over{0, 6990}});
    protocol::MatchResult round = result_of({totals(1, 10)}, 0, 3);
    round.shuffle = standing_of(1, 6, {{1, 1, 0, 0}});
    app.send(final_score(round));
    app.frame();
    ASSERT_TRUE(app.res<FinalScore>().outcome.has_value());
    EXPECT_EQ(app.res<FinalScore>().outcome->match_id, 3u);
    EXPECT_EQ(app.res<FinalScore>().outcome->ended_at, 7000u)
        << "the newest snapshot's tick, the clock not being synced";

    // Tick 7010 is past the end of 7000, but the phase is still over, so a later tick alone must
    // not clear the score. Had the end been taken from the phase or the match id, the check of
    // 7000 above would already have failed.
    app.snapshot(7010, MatchPhase{protocol::phase::Over{0, 6990}});
    app.frame();
    EXPECT_TRUE(app.res<FinalScore>().outcome.has_value()) << "still over: the round's score";
    // Now both conditions hold, a tick past 7000 and a phase other than over. Only the outcome
    // goes, as the standing has to outlive the change of rounds.
    app.snapshot(7100, MatchPhase{protocol::phase::Preparation{7100}});
    app.frame();
    EXPECT_FALSE(app.res<FinalScore>().outcome.has_value()) << "the next round is under way";
    EXPECT_TRUE(app.res<ShuffleStanding>().table.has_value()) << "the standing stays";
}

TEST_F(FinalScoreFlow, LeavingTheWorldPutsEveryResourceBack) {
    protocol::MatchResult round = result_of({totals(1, 10)}, 0, 100);
    round.shuffle = standing_of(1, 6, {});
    s.send(final_score(round));
    s.frame();
    // Gives the view a value other than its default, so that the comparison after leaving shows a
    // real reset.
    s.change<Shown>()->view = 3;
    // Makes sure a reveal has begun. Otherwise the checks on it below would pass without anything
    // having been put back.
    ASSERT_NE(s.res<Reveal>().outcome, reveal_outcome::none);

    s.go(AppState::Lobby);
    EXPECT_EQ(held(), FinalScore{});
    EXPECT_EQ(standing(), ShuffleStanding{});
    EXPECT_EQ(s.res<Shown>(), Shown{});
    EXPECT_EQ(s.res<Reveal>().outcome, reveal_outcome::none);
    EXPECT_FALSE(s.res<Reveal>().run.has_value());
}

TEST(ScoreboardChain, RunsTheThirteenSystemsInTheirOrder) {
    ScoreboardApp s;
    // Returns the whole Update schedule, including systems that don't belong to the scoreboard.
    // These are filtered out, so the test fixes the order of the thirteen among themselves and not
    // what runs between them.
    const std::vector<std::string> order = s.app().schedule_order(ecs::Update);
    const std::vector<std::string_view> chain = {
        "take_final_score", "mark_graphs_tab",  "drive_reveal",        "fill_scoreboard",
        "animate_banner",   "grow_meter_bars",  "count_rating",        "play_reveal_sounds",
        "mark_meter_tabs",  "show_queue_again", "place_leave_buttons", "update_shuffle_line",
        "make_room_for_toasts"};
    std::vector<std::string_view> found;
    for (const std::string& name : order) {
        for (std::string_view system : chain) {
            // A name may come with its namespaces in front. Asking for "::" before the system's
            // name keeps a longer name that merely ends in the same letters from counting.
            if (name == system || name.ends_with("::" + std::string(system))) {
                found.push_back(system);
            }
        }
    }
    // Comparing the whole lists catches a missing system and a doubled one as well as a wrong
    // order.
    EXPECT_EQ(found, chain);
}

// --- Sounds ---

class RevealSounds : public ::testing::Test {
protected:
    // The player is unit 1 on team 0, facing unit 2 on team 1. A winner of 0 is therefore a
    // victory in the tests that use this fixture.
    RevealSounds() {
        s.enter_world();
        s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    }

    /// Frames of 16 ms for `seconds`, gathering the cues.
    void run_for(float seconds) {
        // Counts in whole milliseconds and rounds up to full frames: 1.0 s gives 63 frames, 0.1 s
        // gives 7.
        for (int passed = 0; passed < static_cast<int>(seconds * 1000.0f); passed += 16) {
            s.frame();
            // Taken after each frame, so the cues pile up in the order they were sent.
            gather();
        }
    }
    void gather() {
        for (wc3::SoundCue& cue : tap.take(s.world())) {
            gathered.push_back(std::move(cue));
        }
    }
    /// The cues gathered since the last call.
    std::vector<wc3::SoundCue> cues() {
        // Takes what the last frame sent first, so a test may call this right after a plain frame.
        // The exchange leaves an empty list behind, and the next call returns only newer cues.
        gather();
        return std::exchange(gathered, {});
    }
    static std::vector<std::string> names(const std::vector<wc3::SoundCue>& cues) {
        std::vector<std::string> found;
        for (const wc3::SoundCue& cue : cues) {
            found.push_back(cue.name);
        }
        return found;
    }
    // Spawns a sound that counts as playing on the music channel, without any real audio. The
    // tests look at the entity for the mark of a fade.
    ecs::Entity music() {
        wc3::PlayingSound playing;
        playing.channel = wc3::SoundChannel::Music;
        return s.world().spawn(playing);
    }

    ScoreboardApp s;
    MessageTap<wc3::SoundCue> tap;
    std::vector<wc3::SoundCue> gathered;
};

TEST_F(RevealSounds, TheResultRowFollowsTheOutcome) {
    struct Case {
        std::optional<std::uint16_t> own;
        std::optional<std::uint8_t> winner;
        std::string_view row;
    };
    // Victory, defeat, a draw and a team's win seen from the stands.
    const std::vector<Case> cases = {{1, 0, "QuestCompleted"},
                                     {1, 1, "QuestFailed"},
                                     {1, std::nullopt, "QuestFailed"},
                                     {std::nullopt, 1, "QuestCompleted"}};
    for (const Case& c : cases) {
        ScoreboardApp app;
        app.enter_world();
        // An empty own unit makes the player a spectator. Any team's win then sounds like a
        // success, while a player hears the failure row for a draw as well as for a defeat.
        app.seat(c.own, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
        MessageTap<wc3::SoundCue> own_tap;
        app.send(final_score(result_of({totals(1, 10), totals(2, 5)}, c.winner)));
        app.frame();
        const std::vector<wc3::SoundCue> sent = own_tap.take(app.world());
        // Exactly one cue, since a result without ratings must not bring a second one. The
        // assertion also guards the indexing below.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].name, c.row);
        EXPECT_EQ(sent[0].channel, wc3::SoundChannel::Interface);
        EXPECT_EQ(sent[0].volume, 1.0f);
        EXPECT_FALSE(sent[0].position.has_value());
        EXPECT_FALSE(sent[0].looping);
    }
}

TEST_F(RevealSounds, TheMusicFadesOnceInTheFrameOfTheResultSoundEvenWithoutARow) {
    // Takes away the sound row of the result. The fade must not hang on a cue having been sent.
    s.res<Sounds>().record = result_sounds(false);
    const ecs::Entity first = music();
    const ecs::Entity second = music();
    wc3::PlayingSound effect;
    // Left on its default channel, which isn't the music one, to show that effects play on.
    const ecs::Entity other = s.world().spawn(effect);
    const ecs::Entity fading = music();
    // Already fading with values unlike those of the reveal, so a restarted fade would show up as
    // changed numbers.
    s.world().insert(fading, wc3::Stopping{0.05f, 1.0f});

    s.send(final_score(result_of({totals(1, 10)}, 0)));
    s.frame();
    EXPECT_TRUE(cues().empty()) << "no row, no cue";
    for (const ecs::Entity sound : {first, second}) {
        const wc3::Stopping* stopping = s.world().get<wc3::Stopping>(sound);
        ASSERT_NE(stopping, nullptr);
        // Full equality is possible because only the frame that starts the fade has run. Both
        // values are still at 0.15 s.
        EXPECT_EQ(*stopping, (wc3::Stopping{0.15f, 0.15f}));
    }
    EXPECT_EQ(s.world().get<wc3::Stopping>(other), nullptr) << "only music";
    EXPECT_EQ(*s.world().get<wc3::Stopping>(fading), (wc3::Stopping{0.05f, 1.0f}))
        << "a fade under way is left alone";

    // Starts after the fade frame of the same reveal. If the fade were applied on every frame,
    // this song would be stopped too.
    const ecs::Entity later = music();
    run_for(1.0f);
    EXPECT_EQ(s.world().get<wc3::Stopping>(later), nullptr) << "once per reveal";
}

TEST_F(RevealSounds, TheChimeRingsWhenTheRatingCountEndsAndOnlyWithRatings) {
    protocol::MatchResult rated = result_of({totals(1, 10), totals(2, 5)}, 0);
    rated.ratings = {protocol::RatingChange{1, 1500, 1512}};
    s.send(final_score(rated));
    s.frame();
    EXPECT_EQ(names(cues()), (std::vector<std::string>{"QuestCompleted"}));
    // Two heroes: the count ends at 1.75 + 0.09 + 0.5 + 0.9 = 3.24 s.
    while (s.res<Reveal>().elapsed < 3.2f) {
        s.frame();
        ASSERT_TRUE(cues().empty()) << "at " << s.res<Reveal>().elapsed;
    }
    // Seven frames, or 112 ms, carry the time from at least 3.2 s past 3.24 s, and the chime falls
    // in between.
    run_for(0.1f);
    EXPECT_EQ(names(cues()), (std::vector<std::string>{"LevelUp"}));
    EXPECT_EQ(count_progress(s.res<Reveal>().elapsed, 2), 1.0f);
    run_for(1.0f);
    EXPECT_TRUE(cues().empty()) << "once";

    // A second result in the same world starts a new reveal. Five seconds reach well past the 3.24
    // s at which a rated one would chime.
    s.send(final_score(result_of({totals(1, 10), totals(2, 5)}, 0, 9000)));
    run_for(5.0f);
    EXPECT_EQ(names(cues()), (std::vector<std::string>{"QuestCompleted"}))
        << "an unrated result: the result sound, no chime";
}

TEST_F(RevealSounds, AResultShownAtOnceIsSilent) {
    const ecs::Entity song = music();
    // Written directly and with a roster, as a kept match. The winner is the player's own team and
    // the rating belongs to their unit, so a normal reveal would have both a result sound and a
    // chime to play, and the silence comes from the match being kept.
    ecs::Mut<FinalScore> score = s.change<FinalScore>();
    score->outcome = MatchOutcome{};
    score->outcome->ratings = {RatingChange{0, 1500, 1512}};
    score->outcome->winner = 0;
    score->kept = ScoreRoster{};
    score->kept->own = 0;
    score->kept->own_team = 0;
    run_for(1.0f);
    EXPECT_TRUE(s.res<Reveal>().instant);
    EXPECT_TRUE(cues().empty());
    // The music goes on as well, because the fade belongs to the result sound's moment, which an
    // instant reveal skips.
    EXPECT_EQ(s.world().get<wc3::Stopping>(song), nullptr);
}

}  // namespace final_score_test
}  // namespace
}  // namespace vornhall::play::scoreboard
