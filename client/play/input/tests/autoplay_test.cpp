/*
 * Checks the bot that plays the hero by itself: its frame statistics, the rhythm in which it tries
 * the bar, its choice of target and walk, and the way it ends a run. The first two tests call the
 * pure helpers directly. The others prepare a match in AutoplayWorld, start it and advance it by
 * frames of a chosen length, then read the target, the intent, the printed line or the exit code.
 * Time comes only from those frames, so deadlines and half-second steps can be worked out exactly.
 */
#include "client/play/input/autoplay.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/hotbar/usability.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/input/tests/support/input_world.hpp"

namespace vornhall::play {
namespace {

using test::InputWorld;

TEST(FrameTimes, FramesOverFiftyMillisecondsAreLong) {
    FrameTimes times;
    // A frame of exactly 0.05 s is not yet long. The expected values are the number of frames, the
    // longest one and the count of long ones, here just the 0.06 s frame.
    count_frame(times, 0.05f);
    count_frame(times, 0.06f);
    count_frame(times, 0.01f);
    EXPECT_EQ(times, (FrameTimes{3, 0.06f, 1}));
}

TEST(AutoplayBar, OneEntryEveryHalfSecondInBarOrder) {
    // The entry is the number of whole half seconds, wrapped at the bar's length: 1.5 s gives 3,
    // and 2.0 s gives 4, which wraps to 0. A time before the start counts as the first entry.
    const std::vector<std::pair<double, std::size_t>> cases = {
        {0.0, 0}, {0.49, 0}, {0.5, 1}, {1.0, 2}, {1.5, 3}, {2.0, 0}, {-3.0, 0}};
    for (const auto& [elapsed, entry] : cases) {
        EXPECT_EQ(autoplay_bar_entry(elapsed, 4), entry) << elapsed;
    }
    EXPECT_EQ(autoplay_bar_entry(1.0, 0), std::nullopt) << "an empty bar tries nothing";
}

/// A run of the bot with the option's seconds, frames of `frame` seconds.
struct AutoplayWorld {
    // Only prepares the fixture and the options. Units, spells and the loadout must be added
    // before start() hands them to the world.
    explicit AutoplayWorld(float seconds) {
        w.m.newest.tick = 1000;
        w.m.at_tick(1003.0);
        options.name = "Ana";
        options.autoplay = seconds;
    }
    void start(bool with_session = true) { w.start(options, with_session); }
    /// Runs frames until the app asks to exit (at most `limit`); the line printed meanwhile.
    std::string run_until_exit(double frame, int limit) {
        ::testing::internal::CaptureStdout();
        // The stored exit code ends the loop, so a second call runs no frame unless the test
        // resets it first.
        for (int i = 0; i < limit && !exit; ++i) {
            w.frame(frame);
            exit = w.app().exit_code();
        }
        return ::testing::internal::GetCapturedStdout();
    }

    base::LaunchOptions options;
    InputWorld w;
    std::optional<int> exit;
};

TEST(Autoplay, PrintsOneLineAtTheDeadlineAndExitsWithSuccess) {
    AutoplayWorld a(60.0f);
    a.start();
    // The limit of 400 frames allows 100 s, well past the deadline, so a run that never ends fails
    // the test instead of hanging.
    const std::string printed = a.run_until_exit(0.25, 400);
    ASSERT_EQ(a.exit, 0);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_TRUE(printed.starts_with(
        "autoplay Ana: transport Failed { text: \"The game couldn't start its networking. "
        "Start the game again.\" }, frames FrameTimes { frames: "))
        << printed;
    EXPECT_NE(printed.find(", longest: 0.25, long: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("stats SessionStats { rtt: none, ping: none, jitter: 0.0,"),
              std::string::npos)
        << printed;
    // The start frame took 1/60 s, so 239 quarter-second frames end just short of 60 s and the
    // next one ends at about 60.02 s.
    EXPECT_GE(a.w.res<ecs::Time>().elapsed_secs(), 60.0);
    EXPECT_LT(a.w.res<ecs::Time>().elapsed_secs(), 60.3);
    a.exit.reset();
    EXPECT_EQ(a.run_until_exit(0.25, 4), "") << "printed once";
}

TEST(Autoplay, ARunWithoutASessionEndsAtTheDeadlineAsAFailure) {
    AutoplayWorld a(2.0f);
    // Without a session the frames are not counted either, so the line shows zeros and the exit
    // code is 1.
    a.start(false);
    const std::string printed = a.run_until_exit(0.25, 100);
    EXPECT_EQ(a.exit, 1);
    EXPECT_EQ(printed,
              "autoplay Ana: transport none, frames FrameTimes { frames: 0, longest: 0.0, long: "
              "0 }, stats none\n");
}

TEST(Autoplay, ASessionFirstSeenAfterTheDeadlineIsAFailure) {
    AutoplayWorld a(1.0f);
    a.start(false);
    ::testing::internal::CaptureStdout();
    // Three frames bring the time to about 0.77 s, still before the deadline of 1 s.
    for (int i = 0; i < 3; ++i) {
        a.w.frame(0.25);
    }
    (void)::testing::internal::GetCapturedStdout();
    ASSERT_FALSE(a.w.app().exit_code().has_value()) << "not before the deadline";
    // The next frame ends at about 1.02 s, so the bot first sees this session when its time is
    // already up.
    a.w.net().session = std::move(a.w.m.sync());
    a.run_until_exit(0.25, 10);
    EXPECT_EQ(a.exit, 1) << "the session came only after the deadline";
}

TEST(Autoplay, TargetsTheNearestEnemyAndWalksUntilThreeMetresAway) {
    struct Case {
        std::string name;
        sim::Vec2 enemy;
        bool walks;
    };
    const std::vector<Case> cases = {
        {"far", {10.0f, 0.0f}, true},
        {"2.5 m away", {2.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        AutoplayWorld a(600.0f);
        a.w.m.add_unit(2, c.enemy, 1, test::classes::warrior);
        // The second enemy is farther away in both cases, so choosing unit 2 depends on distance.
        a.w.m.add_unit(3, {30.0f, 0.0f}, 1, test::classes::rogue);
        a.start();
        a.w.frame();
        EXPECT_EQ(a.w.res<Target>().unit, 2) << c.name;
        EXPECT_EQ(a.w.intent().target, 2) << c.name;
        EXPECT_EQ(a.w.intent().move, (c.walks ? sim::Vec2{1.0f, 0.0f} : sim::Vec2{})) << c.name;
        EXPECT_FALSE(a.w.intent().aim.has_value()) << c.name;
    }
}

TEST(Autoplay, NoEnemyMeansNoTargetButTheBarStillCycles) {
    AutoplayWorld a(600.0f);
    std::vector<content::SpellId> bar;
    for (const char* name : {"one", "two", "three", "four"}) {
        content::SpellEntry spell = a.w.m.spell(name);
        // Spells at the caster need no enemy, so the bar can keep going with an empty target.
        spell.target = content::Targeting::Caster;
        bar.push_back(a.w.m.add_spell(spell));
    }
    std::get<protocol::HeroSeat>(a.w.m.session.match.world->seat).loadout = bar;
    a.w.m.rule = nullptr;
    a.start();
    // No unit has this id. The bot must clear the stale target instead of keeping it.
    a.w.res<Target>().unit = 9;
    std::vector<content::SpellId> tried;
    // Each pass covers half a second in two frames. The action is cleared between them, so the one
    // read comes from the second frame: the first pass ends at about 0.52 s and tries entry 1, the
    // last at about 2.52 s and wraps to entry 1 again.
    for (int half = 0; half < 5; ++half) {
        a.w.frame(0.25);
        a.w.intent().action.reset();
        a.w.frame(0.25);
        EXPECT_FALSE(a.w.res<Target>().unit.has_value());
        ASSERT_TRUE(a.w.intent().action.has_value()) << half;
        tried.push_back(std::get<protocol::action::CastSpell>(*a.w.intent().action).spell);
    }
    // Each try comes 1/60 s after a half second (the start frame took 1/60 s).
    EXPECT_EQ(tried, (std::vector<content::SpellId>{bar[1], bar[2], bar[3], bar[0], bar[1]}));
}

TEST(Autoplay, RefusedSpellsAreSkippedSilently) {
    AutoplayWorld a(600.0f);
    content::SpellEntry far = a.w.m.spell("far", 1.0f);
    const content::SpellId spell = a.w.m.add_spell(far);
    std::get<protocol::HeroSeat>(a.w.m.session.match.world->seat).loadout = {spell};
    a.w.m.add_unit(2, {20.0f, 0.0f}, 1, test::classes::warrior);
    a.start();
    a.w.res<ActionBarLink>().resolve_target = resolve_spell_target;
    // Removes whatever the start frame wrote, so an action found at the end would come from the
    // eight frames below.
    a.w.intent().action.reset();
    // These 2 s cross four half-second marks, so the single spell is tried several times. Its 1 m
    // range refuses it against an enemy 20 m away.
    for (int i = 0; i < 8; ++i) {
        a.w.frame(0.25);
    }
    EXPECT_EQ(a.w.res<Target>().unit, 2);
    EXPECT_FALSE(a.w.intent().action.has_value());
    EXPECT_EQ(a.w.res<CastFeedback>().message, std::nullopt) << "no refusal text";
}

}  // namespace
}  // namespace vornhall::play
