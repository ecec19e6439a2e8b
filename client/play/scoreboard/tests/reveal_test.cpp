// The result reveal over a manual clock: the banner's words and colours for players, watchers
// and replays, when it is rewritten, the timeline of banner, window and dim, the bars and the
// rating count, the toast of a count closed early, a kept match shown at once, and idle frames
// that write nothing but the dim.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/play/scoreboard/tests/scoreboard_fixture.hpp"

namespace vornhall::play::scoreboard {
namespace {
namespace reveal_test {

using namespace test;
using Mode = transform::Visibility::Mode;

// The expected colours are spelled out here, so a change in the scoreboard's own values fails the
// test. Gold is the own team's win; blue and red are wins of team 0 and team 1 for a viewer
// without a side.
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f);
constexpr ui::Color blue = ui::srgba(0.3f, 0.6f, 1.0f);
constexpr ui::Color red = ui::srgba(0.95f, 0.25f, 0.2f);

class RevealApp : public ::testing::Test {
protected:
    // Entering the match builds the banner and the window, so the helpers below can look up their
    // entities without a check for null.
    RevealApp() { s.enter_world(); }

    std::string banner_text() { return s.world().get<ui::Text>(s.first<BannerText>())->value; }
    ui::Color banner_color() { return s.world().get<ui::TextColor>(s.first<BannerText>())->color; }
    ui::Color rule_color() {
        return s.world().get<ui::BackgroundColor>(s.first<BannerRule>())->color;
    }
    Mode visibility_of(ecs::Entity entity) {
        return s.world().get<transform::Visibility>(entity)->mode;
    }
    float dim_alpha() { return s.world().get<ui::BackgroundColor>(s.first<Dim>())->color.a; }
    // Gives only the toasts written since the previous call, because the tap moves its cursor on.
    std::vector<Toast> toasts() { return toast_tap.take(s.world()); }

    ScoreboardApp s;
    MessageTap<Toast> toast_tap;
};

TEST_F(RevealApp, TheBannerNamesTheResultAsThePlayerSawIt) {
    // `own` is a unit number and `winner` a team index, so the two never compare directly. The
    // banner counts teams from 1: winner 1 reads "TEAM 2 WINS".
    struct Case {
        std::string_view what;
        std::optional<std::uint16_t> own;
        std::optional<std::uint8_t> winner;
        bool is_replay;
        std::string_view text;
        ui::Color color;
    };
    // Unit 1 is seated in team 0, so winner 0 is its victory and winner 1 its defeat. Unit 9 has
    // no roster entry and therefore no team, which gives the watcher's words. The replay rows show
    // that the seat decides the wording, replay or not.
    const std::vector<Case> cases = {
        {"own team won", 1, 0, false, "VICTORY", gold},
        {"own team lost", 1, 1, false, "DEFEAT", ui::srgba(0.9f, 0.2f, 0.15f)},
        {"nobody won", 1, std::nullopt, false, "DRAW", ui::srgba(0.75f, 0.72f, 0.62f)},
        {"watched, team 0 won", std::nullopt, 0, false, "TEAM 1 WINS", blue},
        {"watched, team 1 won", std::nullopt, 1, false, "TEAM 2 WINS", red},
        {"watched, nobody won", std::nullopt, std::nullopt, false, "DRAW",
         ui::srgba(0.75f, 0.72f, 0.62f)},
        {"own unit not in the roster", 9, 1, false, "TEAM 2 WINS", red},
        {"a replay of a lost match", 1, 1, true, "DEFEAT", ui::srgba(0.9f, 0.2f, 0.15f)},
        {"a replay of a won match", 1, 0, true, "VICTORY", gold},
        {"a replay watched from the stands", std::nullopt, 0, true, "TEAM 1 WINS", blue},
    };
    for (const Case& c : cases) {
        ScoreboardApp app;
        if (c.is_replay) {
            app.world().insert_resource(replay::Watching{});
        }
        app.enter_world();
        app.seat(c.own, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
        app.send(final_score(result_of({totals(1, 10), totals(2, 5)}, c.winner)));
        app.frame();
        const ecs::Entity text = app.first<BannerText>();
        EXPECT_EQ(app.world().get<ui::Text>(text)->value, c.text) << c.what;
        EXPECT_EQ(app.world().get<ui::TextColor>(text)->color, c.color) << c.what;
        const ui::Color rule = app.world().get<ui::BackgroundColor>(app.first<BannerRule>())->color;
        // The rule takes the text's colour with its own alpha of 0.7.
        EXPECT_EQ(rule, ui::Color(c.color.r, c.color.g, c.color.b, 0.7f)) << c.what;
        EXPECT_EQ(app.world().get<transform::Visibility>(app.first<Banner>())->mode,
                  Mode::Inherited)
            << c.what;
    }
}

TEST_F(RevealApp, TheSameOutcomeAgainLeavesTheBannerWhileAnotherTeamsWinRewritesIt) {
    s.seat(std::nullopt, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    s.send(final_score(result_of({totals(1, 10)}, 0, 100)));
    s.frame();
    ASSERT_EQ(banner_text(), "TEAM 1 WINS");

    // Another result while the first is held, won by the same team.
    s.world().get_mut<ui::Text>(s.first<BannerText>())->value = "kept";
    // `result_of` uses its last argument as the match id, so 200 after 100 is a new result
    // although winner and text are the same.
    s.send(final_score(result_of({totals(1, 10)}, 0, 200)));
    s.frame();
    EXPECT_EQ(s.res<Reveal>().elapsed, 0.0f) << "a new result restarts the reveal";
    EXPECT_EQ(banner_text(), "kept") << "same outcome and team: not written";

    s.send(final_score(result_of({totals(1, 10)}, 1, 300)));
    s.frame();
    EXPECT_EQ(banner_text(), "TEAM 2 WINS");
    EXPECT_EQ(banner_color(), red);
    EXPECT_EQ(rule_color(), ui::Color(red.r, red.g, red.b, 0.7f));

    // Taking a seat in team 0 changes the outcome from a team's win to a victory, so the banner is
    // rewritten.
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    s.send(final_score(result_of({totals(1, 10)}, 0, 400)));
    // The same result twice in one frame must end like a single one.
    s.send(final_score(result_of({totals(1, 10)}, 0, 400)));
    s.frame();
    EXPECT_EQ(banner_text(), "VICTORY");
}

TEST_F(RevealApp, EachSoloShuffleRoundOfOneMatchIdRestartsTheReveal) {
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    // The match id stays 42 in every round and only the round number moves, so the id alone could
    // not tell a new round from a repeated message.
    const auto round = [](std::uint8_t number) {
        protocol::MatchResult result = result_of({totals(1, 10)}, 0, 42);
        result.shuffle = standing_of(number, 6, {{1, number, 0, 0}});
        return result;
    };
    s.send(final_score(round(1)));
    s.frame();
    ASSERT_TRUE(s.res<Reveal>().run.has_value());
    EXPECT_EQ(s.res<Reveal>().run->key, (ResultKey{42, 1}));
    s.frame(500);
    ASSERT_GT(s.res<Reveal>().elapsed, 0.0f);

    s.send(final_score(round(1)));
    s.frame();
    EXPECT_GT(s.res<Reveal>().elapsed, 0.0f) << "the same round again runs on";

    s.send(final_score(round(2)));
    s.frame();
    EXPECT_EQ(s.res<Reveal>().run->key, (ResultKey{42, 2}));
    EXPECT_EQ(s.res<Reveal>().elapsed, 0.0f) << "the next round's score starts from the start";
}

TEST_F(RevealApp, BannerWindowAndDimFollowTheTimeline) {
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    const ecs::Entity banner = s.first<Banner>();
    const ecs::Entity panel = s.first<ScoreboardPanel>();
    const ecs::Entity dim = s.first<Dim>();
    EXPECT_EQ(visibility_of(banner), Mode::Hidden);
    EXPECT_EQ(visibility_of(panel), Mode::Hidden);
    EXPECT_EQ(visibility_of(dim), Mode::Hidden);

    s.send(final_score(result_of({totals(1, 10), totals(2, 5)}, 0)));
    s.frame();
    EXPECT_EQ(s.res<Reveal>().elapsed, 0.0f);
    EXPECT_EQ(visibility_of(banner), Mode::Inherited);
    EXPECT_EQ(visibility_of(panel), Mode::Hidden);
    // The dim moves already in the frame where `elapsed` is still 0, since its step comes from the
    // frame's own 16 ms: 0.5 × (1 − e^(−0.133)) is about 0.062.
    const float first = 0.5f * (1.0f - std::exp(-0.016f / 0.12f));
    EXPECT_NEAR(dim_alpha(), first, 1e-5f) << "eases toward 0.5 with 0.12 s";
    EXPECT_EQ(visibility_of(dim), Mode::Inherited);
    s.frame(100);
    // Each step closes a share of the distance that is left, so 100 ms more leads from 0.062 to
    // about 0.31.
    EXPECT_NEAR(dim_alpha(), first + (0.5f - first) * (1.0f - std::exp(-0.1f / 0.12f)), 1e-5f);
    s.run_for(1.2f);
    // Easing alone would still be some 0.000009 short after 1.2 s, more than the tolerance. The
    // value gets there because it snaps to the target once it is close.
    EXPECT_NEAR(dim_alpha(), 0.5f, 1e-6f) << "lands on its target";

    // About 1.3 s have passed here. The loop goes on in 16 ms steps, and the frame that reaches
    // 1.5 s must swap banner and window at once, with no frame showing both or neither.
    while (s.res<Reveal>().elapsed < 1.5f) {
        EXPECT_EQ(visibility_of(banner), Mode::Inherited);
        s.frame();
    }
    EXPECT_EQ(visibility_of(banner), Mode::Hidden);
    EXPECT_EQ(visibility_of(panel), Mode::Inherited);
    s.run_for(1.0f);
    // With the window open the dim's target drops from 0.5 to 0.25.
    EXPECT_NEAR(dim_alpha(), 0.25f, 1e-6f);

    *s.change<FinalScore>() = FinalScore{};
    s.frame();
    EXPECT_EQ(visibility_of(panel), Mode::Hidden) << "closed: hidden in the same frame";
    EXPECT_EQ(visibility_of(banner), Mode::Hidden);
    // The window goes at once but the dim fades, and it is hidden only after its alpha has reached
    // 0.
    s.run_for(1.0f);
    EXPECT_EQ(dim_alpha(), 0.0f);
    EXPECT_EQ(visibility_of(dim), Mode::Hidden);
}

TEST(RevealEasing, TheDimEasesAndAVeryLongFrameLandsOnTheTarget) {
    // The arguments are the current alpha, the target and the frame's seconds. A frame as long as
    // the time constant of 0.12 s covers 1 − 1/e of the way, so 0 goes to about 0.316.
    EXPECT_NEAR(ease_dim(0.0f, 0.5f, 0.12f), 0.5f * (1.0f - std::exp(-1.0f)), 1e-6f);
    // No time passes in this call, so only the snap can close the gap of 0.003.
    EXPECT_EQ(ease_dim(0.497f, 0.5f, 0.0f), 0.5f) << "within 0.005: the target";
    EXPECT_EQ(ease_dim(0.5f, 0.25f, 60.0f), 0.25f) << "a minute-long frame: no overshoot";
    EXPECT_EQ(ease_dim(0.3f, 0.3f, 0.016f), 0.3f);
}

TEST(RevealEasing, BarsAndTheCountKeepTheirTimes) {
    // Row r starts at 1.75 + 0.09 r and is full 0.5 s later.
    EXPECT_EQ(bar_growth(1.75f, 0), 0.0f);
    // Halfway through its 0.5 s the bar is at 0.875, which is 1 − 0.5³: it grows fast at first and
    // slows toward the end.
    EXPECT_NEAR(bar_growth(2.0f, 0), 1.0f - 0.125f, 1e-6f);
    EXPECT_EQ(bar_growth(2.25f, 0), 1.0f);
    EXPECT_EQ(bar_growth(1.75f + 0.09f * 5.0f, 5), 0.0f);
    // The extra 0.001 s keeps float rounding of the sum from leaving the bar just short of full.
    EXPECT_EQ(bar_growth(2.25f + 0.09f * 5.0f + 0.001f, 5), 1.0f);
    EXPECT_EQ(bar_growth(0.0f, 0), 0.0f) << "no reveal: empty";
    EXPECT_EQ(bar_growth(instant_elapsed, 9), 1.0f) << "shown at once: full";
    // The count starts 0.5 s after the last row's bar and lasts 0.9 s; 0 heroes count as 1.
    struct Case {
        std::size_t heroes;
        float start;
    };
    // Row 0 is full at 1.75 + 0.5 = 2.25 s. With six heroes the last row is row 5, which adds 0.09
    // × 5 = 0.45 s and moves the count's start to 2.70 s.
    for (const Case c : {Case{0, 2.25f}, Case{1, 2.25f}, Case{6, 2.25f + 0.45f}}) {
        EXPECT_EQ(count_progress(c.start - 0.01f, c.heroes), 0.0f) << c.heroes;
        // Half of the 0.9 s gives 0.875 again, the same value as a bar halfway through its growth.
        EXPECT_NEAR(count_progress(c.start + 0.45f, c.heroes), 0.875f, 1e-5f) << c.heroes;
        EXPECT_EQ(count_progress(c.start + 0.9f + 0.001f, c.heroes), 1.0f) << c.heroes;
    }
}

TEST(RevealTexts, FormatRatingCountsWithItsSign) {
    // The bracket holds the change counted so far, not the final one: half of −12 is −6, and 1500
    // − 6 is 1494.
    EXPECT_EQ(format_rating(1500, 1488, 0.5f), "1494 (-6)");
    EXPECT_EQ(format_rating(1500, 1500, 1.0f), "1500 (+0)");
    // At progress 0 the bracket is left out, whereas a finished count without a change still shows
    // "(+0)".
    EXPECT_EQ(format_rating(1500, 1512, 0.0f), "1500");
    EXPECT_EQ(format_rating(1500, 1512, -3.0f), "1500");
    EXPECT_EQ(format_rating(1500, 1512, 1.0f), "1512 (+12)");
    EXPECT_EQ(format_rating(1500, 1512, 7.0f), "1512 (+12)") << "progress past 1 stops at after";
    EXPECT_EQ(format_rating(1500, 1503, 0.5f), "1502 (+2)") << "1.5 rounds away from zero";
    // The change is rounded, not the sum: −1.5 becomes −2 and gives 1498. Rounding 1498.5 itself
    // away from zero would give 1499.
    EXPECT_EQ(format_rating(1500, 1497, 0.5f), "1498 (-2)");
    // The largest possible change needs more than 16 signed bits.
    EXPECT_EQ(format_rating(0, 65535, 1.0f), "65535 (+65535)");
}

TEST_F(RevealApp, ClosingBeforeTheCountEndsToastsTheRating) {
    struct Case {
        std::string_view what;
        std::uint16_t after;
        bool is_rated;
        float close_at;
        std::optional<Toast> toast;
    };
    // Two heroes put the count between 2.34 s and 3.24 s, so closing at 2.0 s comes before it and
    // 4.0 s after it. The toast gives the final rating at once, and no change counts as good.
    const std::vector<Case> cases = {
        {"closed at 2.0 s", 1512, true, 2.0f, Toast{"Rating 1512 (+12)", 5.0f, ToastKind::Good}},
        {"closed at 2.0 s, a loss", 1488, true, 2.0f,
         Toast{"Rating 1488 (-12)", 5.0f, ToastKind::Bad}},
        {"closed at 2.0 s, no change", 1500, true, 2.0f,
         Toast{"Rating 1500 (+0)", 5.0f, ToastKind::Good}},
        {"closed after the count", 1512, true, 4.0f, std::nullopt},
        {"unrated", 1512, false, 2.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        ScoreboardApp app;
        app.enter_world();
        app.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
        MessageTap<Toast> tap;
        protocol::MatchResult result = result_of({totals(1, 10), totals(2, 5)}, 0);
        if (c.is_rated) {
            // The other unit's change stands first, so the own rating has to be found by unit
            // number and not by position.
            result.ratings = {protocol::RatingChange{2, 1400, 1390},
                              protocol::RatingChange{1, 1500, c.after}};
        }
        app.send(final_score(result));
        app.frame();
        // Closes in the first frame at or past `close_at`. Taking the toasts in every frame proves
        // that none came early and reads messages before the world drops them.
        while (app.res<Reveal>().elapsed < c.close_at) {
            app.frame();
            ASSERT_TRUE(tap.take(app.world()).empty());
        }
        *app.change<FinalScore>() = FinalScore{};
        app.frame();
        const std::vector<Toast> sent = tap.take(app.world());
        if (c.toast) {
            EXPECT_EQ(sent, std::vector<Toast>{*c.toast}) << c.what;
        } else {
            EXPECT_TRUE(sent.empty()) << c.what;
        }
        // Closing resets the reveal, whether a toast was sent or not.
        EXPECT_EQ(app.res<Reveal>().outcome, reveal_outcome::none) << c.what;
        EXPECT_FALSE(app.res<Reveal>().run.has_value()) << c.what;
    }
}

TEST_F(RevealApp, AKeptMatchIsShownAtOnce) {
    // The score is written straight into the resource, with no server event and no seated session;
    // the roster comes from `kept`.
    ecs::Mut<FinalScore> score = s.change<FinalScore>();
    score->outcome = MatchOutcome{};
    score->outcome->heroes = {HeroTotals{0, 300}, HeroTotals{1, 100}};
    score->outcome->ratings = {RatingChange{0, 1500, 1512}};
    score->outcome->winner = 1;
    score->kept = ScoreRoster{
        {RosterHero{"Ana", true, 0, 0, false, 0}, RosterHero{"Bo", true, 1, 1, false, 1}}, 0, 0};
    s.frame();
    const Reveal& reveal = s.res<Reveal>();
    // The clock starts beyond the whole timeline, so the first frame already has the window up and
    // the banner's time over.
    EXPECT_EQ(reveal.elapsed, instant_elapsed);
    EXPECT_TRUE(reveal.instant);
    EXPECT_EQ(reveal.outcome, reveal_outcome::defeat);
    // The outcome does list 1500 to 1512, but a kept match takes no rating into the reveal, so
    // there is nothing to count or to toast when it closes.
    EXPECT_FALSE(reveal.rating.has_value());
    EXPECT_EQ(visibility_of(s.first<Banner>()), Mode::Hidden);
    EXPECT_EQ(visibility_of(s.first<ScoreboardPanel>()), Mode::Inherited);
    EXPECT_EQ(visibility_of(s.first<Dim>()), Mode::Hidden);
    s.frame();
    std::vector<float> widths;
    for (auto [fill, node] : s.world().query<const BarFill&, const ui::Node&>()) {
        widths.push_back(node.width.value);
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0], 100.0f);
    // Widths are percentages of the largest total: 300 fills the row and 100 takes a third of it.
    EXPECT_NEAR(widths[1], 100.0f / 3.0f, 1e-4f);
    EXPECT_EQ(dim_alpha(), 0.0f);

    *s.change<FinalScore>() = FinalScore{};
    s.frame();
    EXPECT_TRUE(toasts().empty()) << "no toast for a kept match";
}

TEST_F(RevealApp, ANewResultRestartsTheReveal) {
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    s.send(final_score(result_of({totals(1, 10)}, 0, 100)));
    // These are 63 frames. The first takes the result in and leaves `elapsed` at 0, so the other
    // 62 bring it to about 0.99 s.
    s.run_for(1.0f);
    EXPECT_GT(s.res<Reveal>().elapsed, 0.9f);
    s.send(final_score(result_of({totals(1, 10)}, 1, 200)));
    s.frame();
    EXPECT_EQ(s.res<Reveal>().elapsed, 0.0f);
    // Unit 1 belongs to team 0, so the second result turns the running victory into a defeat.
    EXPECT_EQ(s.res<Reveal>().outcome, reveal_outcome::defeat);
}

TEST_F(RevealApp, OnceTheRevealHasEndedIdleFramesWriteOnlyTheDim) {
    s.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    protocol::MatchResult result = result_of({totals(1, 10), totals(2, 5)}, 0);
    result.ratings = {protocol::RatingChange{1, 1500, 1512}};
    s.send(final_score(result));
    // Five seconds outlast the count, which ends at 3.24 s for two heroes, so closing afterwards
    // writes no toast.
    s.run_for(5.0f);
    *s.change<FinalScore>() = FinalScore{};
    // Gives the dim time to fade to 0 and be hidden before the writes are counted.
    s.run_for(1.0f);
    const ecs::FrameWrites writes = ecs::count_idle_writes(s.app(), 30);
    // One write in each of the 30 frames is the dim's background colour. Any other component
    // written while idle would add its name to this text.
    EXPECT_EQ(writes.describe(), "BackgroundColor: 30");
}

}  // namespace reveal_test
}  // namespace
}  // namespace vornhall::play::scoreboard
