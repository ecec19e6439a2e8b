// The match corner: dampening, the phase text, the big countdown and the Solo Shuffle round,
// first as rules case by case, then as systems over a session the test sets by hand.

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/play/hud/hud_internal.hpp"
#include "client/play/hud/tests/hud_fixture.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "content/pack/build.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::hud {
namespace {
namespace match_corner_test {

using namespace detail;
using test::hero;
using test::open_at;
using test::over;
using test::preparing_until;
using Mode = transform::Visibility::Mode;

// --- Rules ---

TEST(Dampening, FollowsTheRulesStepByStep) {
    // In order: the start in ticks after the gates open, the ticks between steps, the initial
    // fraction and the gain per step. At 159.99 ticks the count truncates to 159, (159 - 100) / 30
    // gives one whole step, and the result is 0.1 + 0.02 = 0.12.
    const DampeningRules rules{100, 30, 0.1f, 0.02f};
    struct Case {
        const char* what;
        DampeningRules rules;
        double elapsed;
        float fraction;
    };
    // The last rows hold the limits of the arithmetic. 1.0e30 is past what a 64-bit integer holds,
    // so the elapsed time has to be bounded before it becomes a count. A step length of 0 must not
    // be divided by and acts as 1, so 3 ticks at 0.1 give 0.3. The result stays within 0 to 1.
    const Case cases[] = {
        {"before the start", rules, 99.9, 0.0f},
        {"exactly at the start: the initial value, not 0", rules, 100.0, 0.1f},
        {"one tick short of the first step", rules, 129.0, 0.1f},
        {"the first step", rules, 130.0, 0.12f},
        {"a fraction of a tick is truncated", rules, 159.99, 0.12f},
        {"capped at 1", rules, 1.0e9, 1.0f},
        {"beyond every tick count", rules, 1.0e30, 1.0f},
        {"every 0 counts as every tick", DampeningRules{0, 0, 0.0f, 0.1f}, 3.0, 0.3f},
        {"a negative initial value stays at 0", DampeningRules{0, 1, -0.5f, 0.0f}, 5.0, 0.0f},
    };
    for (const Case& c : cases) {
        // The gates opened at tick 1000, so a case's elapsed ticks are added to that to get the
        // server time.
        const std::optional<float> v = dampening_now(open_at(1000), 1000.0 + c.elapsed, c.rules);
        ASSERT_TRUE(v.has_value()) << c.what;
        EXPECT_NEAR(*v, c.fraction, 1e-6f) << c.what;
    }
    // Known only in the fight, with the server time known.
    EXPECT_FALSE(dampening_now(preparing_until(1000), 5000.0, rules));
    // Tick 5000 is far past the first step, so the missing value comes from the phase and not from
    // the time.
    EXPECT_FALSE(dampening_now(over(0), 5000.0, rules));
    // An open match without a server time gives no value, which is not the same as a dampening of
    // 0.
    EXPECT_FALSE(dampening_now(open_at(1000), std::nullopt, rules));
}

TEST(Dampening, RoundsThePercentageAndFloorsTheTenths) {
    struct Case {
        std::optional<float> fraction;
        const char* text;
        std::uint32_t tenths;
    };
    // The text rounds and the tenths floor, so the two can disagree: 0.196 reads as 20 % but holds
    // only 1 whole tenth, and the second is reached at 0.2. A fraction that rounds to 0 %, such as
    // 0.004, gives an empty text, the same as no fraction at all.
    const Case cases[] = {
        {std::nullopt, "", 0},          {0.004f, "", 0},
        {0.006f, "Dampening 1%", 0},    {0.05f, "Dampening 5%", 0},
        {0.196f, "Dampening 20%", 1},   {0.2f, "Dampening 20%", 2},
        {1.0f, "Dampening 100%", 10},
    };
    for (const Case& c : cases) {
        // In a failure message -1 marks the case that has no fraction.
        EXPECT_EQ(dampening_text(c.fraction), c.text) << c.fraction.value_or(-1.0f);
        EXPECT_EQ(dampening_tenths(c.fraction), c.tenths) << c.fraction.value_or(-1.0f);
    }
}

TEST(PhaseText, CountsDownTheGatesThenShowsTheClock) {
    const Role playing{true, 1};
    struct Case {
        protocol::MatchPhase phase;
        std::optional<double> ticks;
        const char* text;
    };
    // Time to the gates rounds up and the match clock rounds down: 12.4 s left reads 13, while
    // 187.5 s of fighting is 3 min 7.5 s and reads 3:07. Neither goes negative when the server
    // tick is on the wrong side of the phase's tick. Without a server tick the preparation counts
    // from tick 0, so gates at tick 300 are 300 / 30 = 10 s away.
    const Case cases[] = {
        // Rounded up, as the big countdown and the ready check's notice count.
        {preparing_until(1000), 1000.0 - 12.4 * content::ticks_per_second, "Gates open in 13"},
        {preparing_until(1000), 1000.0 - 12.6 * content::ticks_per_second, "Gates open in 13"},
        {preparing_until(1000), 1000.0 - 12.0 * content::ticks_per_second, "Gates open in 12"},
        {preparing_until(1000), 1000.0 - 0.4 * content::ticks_per_second, "Gates open in 1"},
        {preparing_until(1000), 1000.0, "Gates open in 0"},
        {preparing_until(1000), 1100.0, "Gates open in 0"},
        {preparing_until(300), std::nullopt, "Gates open in 10"},
        {open_at(1000), 1000.0 + 59.9 * content::ticks_per_second, "0:59"},
        {open_at(1000), 1000.0 + 60.0 * content::ticks_per_second, "1:00"},
        {open_at(1000), 1000.0 + 187.5 * content::ticks_per_second, "3:07"},
        {open_at(1000), 1000.0 + 600.0 * content::ticks_per_second, "10:00"},
        {open_at(1000), 900.0, "0:00"},
        {open_at(1000), std::nullopt, "0:00"},
    };
    for (const Case& c : cases) {
        // The roster is null here: these phases have no winner to compare a team with, so
        // phase_text must not need one.
        EXPECT_EQ(phase_text(c.phase, c.ticks, playing, nullptr), c.text) << c.text;
    }
}

TEST(PhaseText, NamesTheResultForWhoeverReadsIt) {
    // Unit 1 is in team 0 and unit 2 in team 1. The role carries the reader's own unit, and the
    // roster turns that into the team to compare with the winner.
    const protocol::server::UnitRoster roster{{hero(1, 0, "Ana"), hero(2, 1, "Bo")}};
    struct Case {
        const char* what;
        std::optional<std::uint8_t> winner;
        Role role;
        const char* text;
    };
    // A draw reads the same for players and spectators. With a winner, a role without a unit has
    // no side and gets the neutral text, but unit 9 still marks a player: with no roster entry its
    // team cannot equal the winning one, so it reads as a defeat.
    const Case cases[] = {
        {"own team won", 0, Role{true, 1}, "Victory!"},
        {"other team won", 1, Role{true, 1}, "Defeat"},
        {"nobody won", std::nullopt, Role{true, 1}, "Draw"},
        {"a spectator of a won match", 0, Role{true, std::nullopt}, "Match over"},
        {"a spectator of a draw", std::nullopt, Role{true, std::nullopt}, "Draw"},
        {"an own unit the roster does not list", 0, Role{true, 9}, "Defeat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phase_text(over(c.winner), 5000.0, c.role, &roster), c.text) << c.what;
    }
}

TEST(Countdown, ShowsTheLastThreeSecondsAndFight) {
    struct Case {
        double left;
        std::optional<std::string> text;
        float pop;
        float alpha;
    };
    // The first value is the seconds until the gates open, negative afterwards. The pop falls from
    // 1 to 0 within 0.25 s of a new text: 2.95 is 0.05 s in, so 1 - 0.05 / 0.25 = 0.8. The digit 1
    // fades over its last 0.3 s (0.1 / 0.3 = 1/3) and Fight! over the last 0.5 s of its 1.6 s, so
    // at -1.2 the alpha is 0.4 / 0.5 = 0.8. NaN compares false with any bound and must still give
    // no look.
    const Case cases[] = {
        {3.01, std::nullopt, 0.0f, 0.0f},
        {3.0, "3", 1.0f, 1.0f},
        {2.95, "3", 0.8f, 1.0f},
        {2.5, "3", 0.0f, 1.0f},
        {0.1, "1", 0.0f, 1.0f / 3.0f},
        {0.0, "Fight!", 1.0f, 1.0f},
        {-0.1, "Fight!", 0.6f, 1.0f},
        {-1.2, "Fight!", 0.0f, 0.8f},
        {-1.59, "Fight!", 0.0f, 0.02f},
        {-1.6, std::nullopt, 0.0f, 0.0f},
        {std::nan(""), std::nullopt, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::optional<CountdownLook> look = countdown_look(c.left);
        // Both optionals have to agree before either is dereferenced; past this line a missing
        // look also means a missing expected text.
        ASSERT_EQ(look.has_value(), c.text.has_value()) << c.left;
        if (!look) {
            continue;
        }
        EXPECT_EQ(look->text, *c.text) << c.left;
        EXPECT_NEAR(look->pop, c.pop, 1e-4f) << c.left;
        EXPECT_NEAR(look->color.a, c.alpha, 1e-4f) << c.left;
    }
    // At 0.0 the pop is at its full 1, so these checks also show that the pop leaves the colour
    // alone.
    EXPECT_EQ(countdown_look(0.0)->color.r, 1.0f);
    EXPECT_NEAR(countdown_look(0.0)->color.g, look::fight.g, 1e-6f) << "Fight! is orange";
    EXPECT_NEAR(countdown_look(1.0)->color.g, look::gold.g, 1e-6f) << "the digits are gold";
}

TEST(ShuffleRound, ShowsTheRoundOfARunningShuffleOnly) {
    scoreboard::ShuffleStanding running;
    // The last three values are the over flag, the current round and the number of rounds.
    running.table = scoreboard::ShuffleTable{{}, std::nullopt, false, 2, 6};
    scoreboard::ShuffleStanding finished = running;
    finished.table->over = true;
    // The second argument decides together with the table: 0 and 1 show the round, 2 and no value
    // hide it. A standing without a table is a normal state and gives an empty text.
    EXPECT_EQ(round_text(running, 0), "Solo Shuffle \u00b7 Round 2 of 6");
    EXPECT_EQ(round_text(running, 1), "Solo Shuffle \u00b7 Round 2 of 6");
    EXPECT_EQ(round_text(running, 2), "");
    EXPECT_EQ(round_text(running, std::nullopt), "");
    EXPECT_EQ(round_text(finished, 0), "") << "a finished shuffle shows no round";
    EXPECT_EQ(round_text(scoreboard::ShuffleStanding{}, 0), "");
}

// --- Systems ---

class MatchCorner : public ::testing::Test {
protected:
    MatchCorner() {
        // The match is entered before the session is seated. The player owns unit 1 in team 0, and
        // the tests below rely on it: over(0) is a win for this seat.
        h.go(AppState::Match);
        h.seat(1, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    }
    test::HudApp h;
};

TEST_F(MatchCorner, FollowsAMatchFromThePreparationToTheResult) {
    // The setters change only the state that the systems read. The texts follow in the next frame,
    // so a check needs a frame() after the last change.
    h.snapshot(preparing_until(1000));
    h.server_tick(1000.0 - 12.4 * content::ticks_per_second);
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "Gates open in 13");
    EXPECT_EQ(h.text<Countdown>(), "");
    EXPECT_EQ(h.text<DampeningText>(), "");

    // With 2.5 s left the digit 3 is already half a second old, so its pop has ended and the scale
    // is exactly 1.
    h.server_tick(1000.0 - 2.5 * content::ticks_per_second);
    h.frame();
    EXPECT_EQ(h.text<Countdown>(), "3");
    EXPECT_EQ(h.get<ui::UiTransform>(h.the<Countdown>()).scale, glm::vec2(1.0f));

    h.snapshot(open_at(1000));
    h.server_tick(1000.0 + 0.5 * content::ticks_per_second);
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "0:00");
    EXPECT_EQ(h.text<Countdown>(), "Fight!");

    h.server_tick(1000.0 + 65.0 * content::ticks_per_second);
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "1:05");
    EXPECT_EQ(h.text<Countdown>(), "") << "the countdown is gone 1.6 s after the gates";

    h.snapshot(over(0));
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "Victory!");
    // Dampening has a value only in an open match, and without one the row is taken out of the
    // layout.
    EXPECT_EQ(h.get<ui::Node>(h.the<DampeningRow>()).display, ui::Display::None);

    // Without a session every phase text is emptied.
    h.net().session.reset();
    // A lost session clears the text, unlike a session that merely lacks a snapshot or a world,
    // which keeps it.
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "");
}

TEST_F(MatchCorner, GoesBelowABarAcrossTheTopAndBackWhenItIsGone) {
    const ecs::Entity corner = h.the<hud::MatchCorner>();
    EXPECT_EQ(h.get<ui::Node>(corner).top, ui::px(14));
    // The gap keeps the round panel's frame clear of the bar's.
    h.world().insert_resource(TopBar{90.0f});
    h.frame();
    // The gap is 0.36 * 22 + 6 = 13.92 px, which puts the corner at 103.92 px.
    EXPECT_EQ(h.get<ui::Node>(corner).top, ui::px(90.0f + (0.36f * 22.0f + 6.0f)));
    // A default TopBar means that there is no bar, so the corner has to return to its resting 14
    // px.
    h.world().insert_resource(TopBar{});
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(corner).top, ui::px(14));
}

TEST_F(MatchCorner, StaysBesideABarThatEndsShortOfItSideways) {
    const ecs::Entity corner = h.the<hud::MatchCorner>();
    // NOTE: laid out by hand (this app lays nothing out): 1146 to 1266 px across.
    {
        // The position is the node's centre: 1206 - 60 = 1146 and 1206 + 60 = 1266. The inner
        // scope ends the Mut before the frames below run their systems.
        ecs::Mut<ui::ComputedNode> laid_out = h.world().get_mut<ui::ComputedNode>(corner);
        laid_out->size = {120.0f, 60.0f};
        laid_out->position = {1206.0f, 44.0f};
    }
    const float gap = 0.36f * 22.0f + 6.0f;
    // The limit for the bar's right end is 1146 - 13.92 = 1132.08 px. The first two cases lie 1 px
    // to either side of it.
    const struct {
        float bar_right;
        bool below;
    } cases[] = {
        {1146.0f - gap - 1.0f, false},  // the frames keep their gap sideways
        {1146.0f - gap + 1.0f, true},   // within the gap: below the bar
        {1160.0f, true},                // reaching over the corner
    };
    for (const auto& c : cases) {
        // The bar is replaced for each case while the corner's sideways extent stays as set by
        // hand, so an earlier move down does not affect a later case.
        h.world().insert_resource(TopBar{90.0f, 246.0f, c.bar_right});
        h.frame();
        EXPECT_EQ(h.get<ui::Node>(corner).top, c.below ? ui::px(90.0f + gap) : ui::px(14))
            << "a bar ending at " << c.bar_right;
    }
}

TEST_F(MatchCorner, KeepsItsPhaseTextWithoutASnapshotOrOutsideAWorld) {
    h.snapshot(open_at(1000));
    h.server_tick(1000.0 + 30.0 * content::ticks_per_second);
    h.frame();
    ASSERT_EQ(h.text<PhaseText>(), "0:30");
    // The session stays, but without a snapshot there is no phase to read, and the system leaves
    // the last text alone.
    h.session().match.snapshots.clear();
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "0:30");
    // A snapshot is put back first, so that the missing world is the only thing left to stop the
    // update.
    h.snapshot(open_at(1000));
    h.session().match.world.reset();
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "0:30");
}

TEST_F(MatchCorner, DampeningShowsItsRowAndPopsAtEachTenPercent) {
    // The times come from the pack, but the texts below also fix its 5 % start and 1 % step: a
    // change to those rules needs new percentages here.
    const content::Rules& rules = h.pack->rules;
    const double open = 1000.0;
    h.snapshot(open_at(1000));
    h.server_tick(open + rules.dampening_start - 1.0);
    h.frame();
    const ecs::Entity row = h.the<DampeningRow>();
    EXPECT_EQ(h.get<ui::Node>(row).display, ui::Display::None);
    EXPECT_EQ(h.text<DampeningText>(), "");

    h.server_tick(open + rules.dampening_start);
    h.frame();
    EXPECT_EQ(h.text<DampeningText>(), "Dampening 5%");
    EXPECT_EQ(h.get<ui::Node>(row).display, ui::Display::Flex);
    // Going from no dampening to 5 % leaves the whole tenths at 0, and only a rise of the tenths
    // starts a pop.
    EXPECT_EQ(h.get<ui::UiTransform>(row).scale, glm::vec2(1.0f)) << "no pop below 10 %";

    // 5 % + 6 × 1 % crosses 10 %: the row jumps to 1.18 times its size and settles in 0.45 s.
    h.server_tick(open + rules.dampening_start + 6.0 * rules.dampening_every);
    h.frame();
    EXPECT_EQ(h.text<DampeningText>(), "Dampening 11%");
    const float popped = h.get<ui::UiTransform>(row).scale.x;
    // The frame that starts the pop may already have settled it a little, so a range is checked
    // and not exactly 1.18.
    EXPECT_GT(popped, 1.15f);
    EXPECT_LE(popped, 1.18f);
    h.run_for(0.5);
    EXPECT_EQ(h.get<ui::UiTransform>(row).scale, glm::vec2(1.0f));

    // Back in the preparation of the next round the tenths return to 0, so the next fight
    // pops again.
    h.snapshot(preparing_until(99999));
    h.frame();
    EXPECT_EQ(h.get<ui::Node>(row).display, ui::Display::None);
    // The server tick is not set back, so the fight resumes above 10 % at once. If the tenths were
    // still remembered as 1, there would be no rise and no pop.
    h.snapshot(open_at(1000));
    h.frame();
    EXPECT_GT(h.get<ui::UiTransform>(row).scale.x, 1.15f);
}

TEST_F(MatchCorner, DampeningUnderHalfAPercentHidesTheRowAndItsIcon) {
    std::expected<content::Pack, content::ContentError> built = content::assemble_builtin_content();
    ASSERT_TRUE(built.has_value());
    // The test edits the rules, so it builds its own pack and keeps the pointer. Content shares
    // that pack, so the later change of dampening_initial reaches the HUD without inserting the
    // resource again.
    auto pack = std::make_shared<content::Pack>(std::move(*built));
    // With a start of 0 and a step of 0 the fraction is 0.004 throughout the fight, whatever the
    // server tick.
    pack->rules.dampening_start = 0;
    pack->rules.dampening_initial = 0.004f;
    pack->rules.dampening_step = 0.0f;
    h.world().insert_resource(Content{pack});
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    // The icon is ready from the beginning, so only the empty text can be the reason why it is
    // hidden at first.
    icons->ready("dampening.dds", 7);
    h.world().insert_resource(IconSource{icons});
    h.world().resource<content::visuals::Visuals>().dampening_icon = "dampening.dds";

    h.snapshot(open_at(1000));
    h.server_tick(2000.0);
    h.frame();
    EXPECT_EQ(h.text<DampeningText>(), "");
    EXPECT_EQ(h.get<ui::Node>(h.the<DampeningRow>()).display, ui::Display::None);
    EXPECT_EQ(h.get<transform::Visibility>(h.the<DampeningIcon>()).mode, Mode::Hidden);
    // Hiding alone would keep the icon's space in the row, so its display is switched off as well.
    EXPECT_EQ(h.get<ui::Node>(h.the<DampeningIcon>()).display, ui::Display::None);

    pack->rules.dampening_initial = 0.3f;
    h.frame();
    EXPECT_EQ(h.text<DampeningText>(), "Dampening 30%");
    const ecs::Entity icon = h.the<DampeningIcon>();
    EXPECT_EQ(h.get<transform::Visibility>(icon).mode, Mode::Inherited);
    EXPECT_EQ(h.get<ui::Node>(icon).display, ui::Display::Flex);
    EXPECT_EQ(h.get<ui::ImageNode>(icon).image, (render::Handle<render::Image>{7, 0}));

    // Visuals without a dampening icon show the text alone.
    h.world().resource<content::visuals::Visuals>().dampening_icon.reset();
    // The fraction is still 0.3, so the row's text has to survive the loss of its icon.
    h.frame();
    EXPECT_EQ(h.get<transform::Visibility>(icon).mode, Mode::Hidden);
    EXPECT_EQ(h.get<ui::Node>(icon).display, ui::Display::None) << "the text stands alone";
    EXPECT_EQ(h.text<DampeningText>(), "Dampening 30%");
}

TEST_F(MatchCorner, ASpectatorReadsMatchOver) {
    // Seating again replaces the fixture's player with a viewer who owns no unit; both heroes stay
    // in the roster.
    h.seat(std::nullopt, {hero(1, 0, "Ana"), hero(2, 1, "Bo")});
    h.snapshot(over(1));
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "Match over");
    h.snapshot(over(std::nullopt));
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "Draw");
}

TEST_F(MatchCorner, TheRoundTextFollowsTheStandingAndThePhase) {
    h.res<scoreboard::ShuffleStanding>().table =
        scoreboard::ShuffleTable{{}, std::nullopt, false, 3, 6};
    h.snapshot(preparing_until(1000));
    h.frame();
    EXPECT_EQ(h.text<ShuffleRound>(), "Solo Shuffle \u00b7 Round 3 of 6");
    // The phase does not change here, so the flag alone has to clear a text that is already shown.
    h.res<scoreboard::ShuffleStanding>().table->over = true;
    h.frame();
    EXPECT_EQ(h.text<ShuffleRound>(), "") << "a finished shuffle shows no round";
}

TEST_F(MatchCorner, InTheTownTheCornerIsLeftAsItWas) {
    h.snapshot(open_at(1000));
    h.server_tick(1000.0 + 30.0 * content::ticks_per_second);
    h.frame();
    ASSERT_EQ(h.text<PhaseText>(), "0:30");
    // A direct move to the town rebuilds the world: the corner is new and stays empty.
    h.go(AppState::Town);
    // The tick moves on by 15 s, so a corner that was still updated would now read 0:45.
    h.server_tick(1000.0 + 45.0 * content::ticks_per_second);
    h.frame();
    EXPECT_EQ(h.text<PhaseText>(), "");
    EXPECT_EQ(h.text<Countdown>(), "");
}

}  // namespace match_corner_test
}  // namespace
}  // namespace vornhall::play::hud
