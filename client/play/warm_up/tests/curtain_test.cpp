/*
 * Drives a small app through state changes and frames of chosen length, then reads back components
 * and resources to check when the curtain rises, what it shows and when it lifts. Entering the
 * town or a match raises a root entity stamped with the current time; later frames refresh its
 * texts, bar and readings until its conditions hold, after which the root carries Lifting, fades
 * and is despawned. Values a curtain takes on entry, such as the next tip, have to be set before
 * the state change, while values followed live are changed under a curtain already up. Tests build
 * their own apps, so no world state carries over between them.
 */
#include "client/play/warm_up/curtain/curtain.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/decoration.hpp"

#include "client/play/shared/world_camera.hpp"
#include "client/play/warm_up/tests/curtain_fixture.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace curtain_test {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;
using test::CurtainApp;

TEST(Curtain, RaisedOnEveryEntryWithTheStatusOfTheWorldAndTheNextTip) {
    struct Case {
        AppState state;
        std::string_view status;
    };
    for (const Case& c : {Case{AppState::Town, town_status}, Case{AppState::Match, arena_status}}) {
        SCOPED_TRACE(std::string(c.status));
        CurtainApp app;
        // Set before the entry, because raising the curtain both takes this tip and advances the
        // turn: the curtain shows 12 and the turn moves from 12 to 0.
        app.res<TipTurn>().next = 12;
        // Moves the clock off zero, so that readings stamped with the present time can be told
        // from readings left at zero.
        app.frame(2.0);
        app.go(c.state);
        const std::optional<Entity> root = app.curtain();
        ASSERT_TRUE(root.has_value());
        EXPECT_EQ(app.roots().size(), 1u);
        const Curtain& curtain = *app.world().get<Curtain>(*root);
        const float now = app.now();
        // The first member is empty and the five times all equal now: at the moment of entry no
        // condition has been met for any length of time.
        EXPECT_EQ(curtain, (Curtain{std::nullopt, now, now, now, now, now}));
        EXPECT_EQ(app.text_of<CurtainLine>(), c.status);
        EXPECT_EQ(app.world().get<ui::GlobalZIndex>(*root)->value, 1000);
        // Takes the first tip found. The fallback 99 lies beyond the 13 tips, so a curtain without
        // a tip fails the comparison below instead of passing by chance.
        const CurtainTip tip = [&] {
            for (const CurtainTip& found : app.world().query<const CurtainTip&>()) {
                return found;
            }
            return CurtainTip{99, 0.0f};
        }();
        EXPECT_EQ(tip, (CurtainTip{12, now}));
        EXPECT_EQ(app.res<TipTurn>().next, 0u) << "advanced, wrapping at 13";
        EXPECT_TRUE(app.res<wc3::LoadingFade>().fading_out) << "the sound fades out at once";
        EXPECT_FALSE(app.res<wc3::PreloadSounds>().enabled);
    }
}

TEST(Curtain, NamesTheArenaOnlyInAMatchOnceTheMapIsKnown) {
    CurtainApp app;
    // The index is already valid while the town is entered, so the empty name there comes from the
    // state and not from an unknown map.
    app.res<MatchMap>().index = 0;
    app.go(AppState::Town);
    app.frame();
    EXPECT_EQ(app.text_of<CurtainZizor>(), "") << "the town has no arena name";
    app.res<MatchMap>().index = MatchMap::none;
    app.go(AppState::Match);
    app.frame();
    EXPECT_EQ(app.text_of<CurtainZizor>(), "");
    // The map becomes known with the curtain already up, which shows that the name is refreshed by
    // a later frame and not fixed on entry.
    app.res<MatchMap>().index = 0;
    app.frame();
    EXPECT_EQ(app.text_of<CurtainZizor>(), "Ring of Trials");
    app.res<MatchMap>().index = 7;
    app.frame();
    EXPECT_EQ(app.text_of<CurtainZizor>(), "") << "an index beyond the pack's maps names nothing";
}

/// The town's bar with `n` pieces of which `shown` are shown.
class CurtainBarTest : public ::testing::Test {
protected:
    // The town is entered here because the bar is displayed only there; in a match it stays at
    // Display::None.
    void SetUp() override { app.go(AppState::Town); }
    // Adds to the pieces already there and marks the first `shown` of the new ones. After
    // pieces(4, 2) and pieces(4, 0) the world holds 8 pieces with 2 shown.
    void pieces(std::size_t n, std::size_t shown) {
        for (std::size_t i = 0; i < n; ++i) {
            app.world().spawn(Piece{.shown = i < shown, .frames_shown = 0});
        }
    }
    [[nodiscard]] bool bar_shows() {
        return app.node_of<CurtainBar>().display == ui::Display::Flex;
    }
    [[nodiscard]] ui::Val fill_width() { return app.node_of<CurtainFill>().width; }
    // Reads the first bar found; -1 is outside the range 0 to 1, so a missing bar cannot be
    // mistaken for an empty one.
    [[nodiscard]] float fraction() {
        for (const CurtainBar& bar : app.world().query<const CurtainBar&>()) {
            return bar.fraction;
        }
        return -1.0f;
    }
    CurtainApp app;
};

TEST_F(CurtainBarTest, ShowsTheShareOfPiecesShownFlooredToAPercent) {
    struct Case {
        std::size_t pieces;
        std::size_t shown;
        std::string percent;
        float width;
    };
    // With 199 of 200 shown the share is 0.995: the fill is 99.5 % wide while the text is floored
    // to 99%, so 100% is read only when the last piece is shown. No pieces at all gives 0% rather
    // than a division by zero.
    const std::vector<Case> cases = {
        {0, 0, "0%", 0.0f}, {4, 1, "25%", 25.0f}, {200, 199, "99%", 99.5f}, {3, 3, "100%", 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Each case needs a new app: the bar keeps its highest share and pieces stay in the world,
        // so a shared app would mix one case into the next.
        CurtainApp fresh;
        fresh.go(AppState::Town);
        for (std::size_t i = 0; i < c.pieces; ++i) {
            fresh.world().spawn(Piece{i < c.shown});
        }
        fresh.frame();
        EXPECT_EQ(fresh.node_of<CurtainBar>().display, ui::Display::Flex);
        EXPECT_EQ(fresh.text_of<CurtainPercent>(), c.percent);
        EXPECT_EQ(fresh.node_of<CurtainFill>().width.kind, ui::ValKind::Percent);
        EXPECT_NEAR(fresh.node_of<CurtainFill>().width.value, c.width, 1e-3f);
    }
}

TEST_F(CurtainBarTest, KeepsItsHighestShareWhenPiecesAreAdded) {
    pieces(4, 2);
    app.frame();
    EXPECT_EQ(app.text_of<CurtainPercent>(), "50%");
    // The true share drops from 2/4 = 0.5 to 2/8 = 0.25; the bar must not move backwards.
    pieces(4, 0);
    app.frame();
    EXPECT_EQ(app.text_of<CurtainPercent>(), "50%") << "2 of 8 shown, the bar keeps 50 %";
    EXPECT_FLOAT_EQ(fraction(), 0.5f);
}

TEST_F(CurtainBarTest, HidesOnceTheWarmUpHasFinishedAndInAMatch) {
    pieces(2, 1);
    app.frame();
    EXPECT_TRUE(bar_shows());
    // Only the flag changes and one of the two pieces is still not shown, so it is the flag that
    // hides the bar, not a full share.
    app.res<WarmUp>().warmed = true;
    app.frame();
    EXPECT_FALSE(bar_shows()) << "a finished warm-up hides the bar at once";

    CurtainApp match;
    match.go(AppState::Match);
    match.world().spawn(Piece{true});
    match.frame();
    EXPECT_EQ(match.node_of<CurtainBar>().display, ui::Display::None);
    EXPECT_EQ(match.text_of<CurtainPercent>(), "");
}

TEST(CurtainBarMath, PercentAndFractionEdges) {
    EXPECT_EQ(bar_percent_text(0.995f), "99%");
    EXPECT_EQ(bar_percent_text(0.999f), "99%");
    EXPECT_EQ(bar_percent_text(1.0f), "100%");
    EXPECT_EQ(bar_percent_text(-0.5f), "0%");
    EXPECT_EQ(bar_percent_text(7.0f), "100%");
    // NaN needs an answer of its own, since converting it to an integer is undefined in C++ and
    // comparisons with it are false.
    EXPECT_EQ(bar_percent_text(std::numeric_limits<float>::quiet_NaN()), "0%");
    // The arguments are the share so far, the pieces shown and the pieces in all. A NaN share
    // gives way to 1/4 = 0.25, a share of 0.75 outranks 0.25, 0 of 0 is 0, and 9/4 = 2.25 is cut
    // to 1.
    EXPECT_FLOAT_EQ(raised_fraction(std::numeric_limits<float>::quiet_NaN(), 1, 4), 0.25f);
    EXPECT_FLOAT_EQ(raised_fraction(0.75f, 1, 4), 0.75f);
    EXPECT_FLOAT_EQ(raised_fraction(0.0f, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(raised_fraction(0.0f, 9, 4), 1.0f) << "at most a full bar";
}

TEST(Curtain, LiftsWithAFadeOfFourTenthsThenGoes) {
    CurtainApp app;
    app.make_ready();
    // Steps of 0.05 s stay under the 0.1 s up to which a frame counts as smooth even when
    // pipelines are added, so the entry and the next two frames make up the three needed.
    app.go(AppState::Match, 0.05);
    // Kept now, because curtain() finds nothing once the lift begins although this entity lives on
    // until its fade is over.
    const Entity root = app.roots().at(0);
    // Three smooth frames are needed before compiling counts as done.
    app.frame(0.05);
    app.frame(0.05);
    ASSERT_FALSE(app.curtain().has_value()) << "lifted once every condition holds";
    ASSERT_TRUE(app.world().has<Lifting>(root));
    EXPECT_TRUE(app.res<wc3::PreloadSounds>().enabled);
    app.frame(0.05);
    // Counted because a loop over no entities would check nothing and still pass.
    std::size_t glosses = 0;
    for (auto [entity, gradient] : app.world().query<Entity, const ui::BackgroundGradient&>()) {
        ++glosses;
        const transform::Visibility* visibility = app.world().get<transform::Visibility>(entity);
        ASSERT_NE(visibility, nullptr);
        EXPECT_EQ(visibility->mode, Mode::Hidden) << "the bar's gloss goes at once";
    }
    EXPECT_EQ(glosses, 1u);
    // The tip stands low, where the action bar shows through the fading curtain: it goes at
    // once too, so the two never cross.
    std::size_t tips = 0;
    for (auto [entity, tip] : app.world().query<Entity, const CurtainTip&>()) {
        ++tips;
        const transform::Visibility* visibility = app.world().get<transform::Visibility>(entity);
        ASSERT_NE(visibility, nullptr);
        EXPECT_EQ(visibility->mode, Mode::Hidden) << "the tip goes when the lift begins";
    }
    EXPECT_EQ(tips, 1u);
    EXPECT_FALSE(app.res<wc3::LoadingFade>().fading_out) << "no curtain holds the sound";
    // Starts at one step, as the frame run after the lift began has already faded for 0.05 s. The
    // limit of 2 s below ends the loop if the root is never despawned.
    double fading = 0.05;
    while (app.world().is_alive(root) && fading < 2.0) {
        // Looked up anew on each pass, since the frame at the end of the pass may despawn the
        // root; the loop condition checks that it is alive first.
        const Appear& appear = *app.world().get<Appear>(root);
        EXPECT_FALSE(appear.shown);
        EXPECT_EQ(app.world().get<transform::Visibility>(root)->mode == Mode::Hidden,
                  appear.progress <= 0.0f)
            << "visible while it fades, at " << fading << " s";
        app.frame(0.05);
        fading += 0.05;
    }
    // At 0.05 s a step, 0.4 s is 8 steps. The bounds leave one step below for rounding and three
    // above for the frame that removes the root.
    EXPECT_GE(fading, 0.35) << "a fade of 0.4 s";
    EXPECT_LE(fading, 0.55) << "and gone in the frame after it";
    EXPECT_TRUE(app.roots().empty());
}

TEST(Curtain, TheWorldBehindAnOpaqueCurtainIsDrawnOnlyNowAndThenAndEveryFrameFromTheLift) {
    CurtainApp app;
    const Entity camera = app.world().spawn(WorldCamera{}, render::Camera{});
    const auto is_drawn = [&] { return app.world().get<render::Camera>(camera)->is_active; };
    app.go(AppState::Match, 0.05);
    ASSERT_TRUE(app.curtain().has_value());
    EXPECT_TRUE(is_drawn()) << "the first frame asks for the world's pipelines";
    // The entry frame was drawn and counts as the first of the 40; the loop adds the other 39.
    std::uint32_t drawn = 1;
    std::uint32_t longest_rest = 0;
    std::uint32_t rest = 0;
    for (int i = 1; i < 40; ++i) {
        app.frame(0.05);
        ASSERT_TRUE(app.curtain().has_value());
        if (is_drawn()) {
            ++drawn;
            rest = 0;
        } else {
            // Raised before the comparison, so the current resting frame is part of the length
            // measured.
            longest_rest = std::max(longest_rest, ++rest);
        }
    }
    EXPECT_LE(drawn, 10u) << "of 40 covered frames";
    EXPECT_LT(longest_rest, world_frame_interval) << "it rests no longer than that";

    // A world left while its curtain was up: the next curtain starts its own count.
    app.go(AppState::Lobby, 0.05);
    for (int i = 0; i < 2; ++i) {
        app.frame(0.05);
    }
    const Entity next_camera = app.world().spawn(WorldCamera{}, render::Camera{});
    app.go(AppState::Match, 0.05);
    ASSERT_TRUE(app.curtain().has_value());
    EXPECT_TRUE(app.world().get<render::Camera>(next_camera)->is_active)
        << "the new curtain's first frame asks for the world's pipelines";
    app.world().despawn(next_camera);

    app.make_ready();
    // Stops at the first frame without a curtain, so that the loop below starts right at the lift;
    // the assertion after it catches a curtain still up after four frames.
    for (int i = 0; i < 4 && app.curtain().has_value(); ++i) {
        app.frame(0.05);
    }
    ASSERT_FALSE(app.curtain().has_value()) << "lifting";
    // Twelve frames of 0.05 s are 0.6 s, which covers the fade of 0.4 s and some frames after it.
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(is_drawn()) << "drawn in every frame of the fade and after, frame " << i;
        app.frame(0.05);
    }
}

TEST(Curtain, TheWorldBehindTheCurtainIsDrawnInTheFrameItsUnitsAndSceneryTurnReady) {
    CurtainApp app;
    const Entity camera = app.world().spawn(WorldCamera{}, render::Camera{});
    const auto is_drawn = [&] { return app.world().get<render::Camera>(camera)->is_active; };
    // A reading equal to now means that its condition does not hold yet; it falls behind now once
    // the condition is met. The curtain must be up when this is called, as it is dereferenced
    // unchecked.
    const auto is_ready = [&] {
        const Curtain& readings = *app.world().get<Curtain>(*app.curtain());
        return readings.units_at < app.now() && readings.scenery_at < app.now();
    };
    // NOTE: the town's warm-up, which never runs here, keeps the curtain up.
    app.go(AppState::Town, 0.05);
    app.frame(0.05);
    ASSERT_TRUE(app.curtain().has_value());
    ASSERT_FALSE(is_ready());
    EXPECT_FALSE(is_drawn()) << "resting while the world loads";
    app.make_ready();
    // Two frames have passed since the curtain rose, the entry included. The loop stops short of
    // world_frame_interval, so a draw seen in it comes from readiness and not from the regular
    // one.
    std::uint32_t frame = 2;
    while (!is_ready() && frame < world_frame_interval - 2) {
        app.frame(0.05);
        ++frame;
        EXPECT_EQ(is_drawn(), is_ready()) << "frame " << frame;
    }
    ASSERT_TRUE(is_ready()) << "the units and the scenery came before frame " << frame;
    EXPECT_TRUE(is_drawn()) << "what the ready world draws is asked for before the lift";
    // Runs for a whole interval, so that a regular draw still taking place would be caught.
    for (std::uint32_t rest = 1; rest <= world_frame_interval; ++rest) {
        app.frame(0.05);
        ASSERT_TRUE(app.curtain().has_value());
        EXPECT_FALSE(is_drawn()) << "drawn ready, it rests until the lift; frame " << frame + rest;
    }
}

TEST(Curtain, LeavingTheWorldRemovesItWithoutAFade) {
    CurtainApp app;
    app.go(AppState::Match);
    ASSERT_EQ(app.roots().size(), 1u);
    app.go(AppState::Lobby);
    EXPECT_TRUE(app.roots().empty());
    // Checked with no further frame in between: the tip goes together with its root.
    EXPECT_EQ(app.world().query<const CurtainTip&>().count(), 0u);
    app.frame();
    EXPECT_FALSE(app.res<wc3::LoadingFade>().fading_out);
}

TEST(Curtain, ASteadyCurtainWritesNoTextDisplayWidthOrFraction) {
    CurtainApp app;
    app.go(AppState::Town);
    app.world().spawn(Piece{true});
    app.world().spawn(Piece{false});
    // A second of frames lets the writes caused by the entry and the two new pieces pass, with the
    // bar standing at half, before writes are counted.
    app.run_for(1.0);
    const FrameWrites writes = count_frame_writes(app.app, 5);
    for (const std::string_view type : {"Text", "Node", "CurtainBar", "LoadingFade",
                                        "PreloadSounds", "CurtainTeams"}) {
        EXPECT_FALSE(writes.by_type.contains(type)) << type << " in " << writes.describe();
    }
}

TEST(Curtain, ALostConnectionShowsOnTheLineAndLeavesOnlyTheTownsCurtainForTheLobby) {
    const std::string failed = "Lost the connection to the server.";
    struct Case {
        std::string name;
        AppState state;
        online::ConnectionStatus status;
        std::string line;
        bool is_leavable;
    };
    const std::vector<Case> cases = {
        {"town, connected", AppState::Town, online::status::Connected{}, std::string(town_status),
         false},
        {"town, reconnecting", AppState::Town, online::status::Reconnecting{},
         std::string(online::reconnecting_text), true},
        {"town, failed", AppState::Town, online::status::Failed{failed}, failed, true},
        {"match, connected", AppState::Match, online::status::Connected{},
         std::string(arena_status), false},
        {"match, reconnecting", AppState::Match, online::status::Reconnecting{},
         std::string(online::reconnecting_text), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurtainApp app;
        // Connected on entry, so that each loss strikes a curtain already up.
        app.res<online::NetState>().status = online::status::Connected{};
        app.go(c.state);
        app.res<online::NetState>().status = c.status;
        app.frame();
        const std::optional<Entity> root = app.curtain();
        ASSERT_TRUE(root.has_value()) << "the loss does not lift the curtain";
        EXPECT_EQ(app.text_of<CurtainLine>(), c.line);
        EXPECT_EQ(app.world().get<Dismissable>(*root) != nullptr, c.is_leavable);
        // Sent in every case, also where Dismissable is absent, to show that a curtain that cannot
        // be left ignores the request instead of merely not offering it.
        app.world().trigger_target(Dismiss{}, *root);
        EXPECT_EQ(app.res<NextState<AppState>>().pending(),
                  c.is_leavable ? std::optional(AppState::Lobby) : std::nullopt);
    }
}

TEST(Curtain, ARestoredConnectionGivesTheLineBackAndTheCurtainStays) {
    CurtainApp app;
    app.res<online::NetState>().status = online::status::Connected{};
    app.go(AppState::Town);
    const std::optional<Entity> root = app.curtain();
    ASSERT_TRUE(root.has_value());
    app.res<online::NetState>().status = online::status::Reconnecting{};
    app.run_for(2.0);
    EXPECT_EQ(app.text_of<CurtainLine>(), online::reconnecting_text);
    app.res<online::NetState>().status = online::status::Connected{};
    app.frame();
    // The same entity as before the loss, so the curtain was neither lifted nor raised a second
    // time.
    EXPECT_EQ(app.curtain(), root);
    EXPECT_EQ(app.text_of<CurtainLine>(), town_status);
    EXPECT_EQ(app.world().get<Dismissable>(*root), nullptr);
    app.world().trigger_target(Dismiss{}, *root);
    EXPECT_FALSE(app.res<NextState<AppState>>().pending().has_value());
}

}  // namespace curtain_test
}  // namespace
}  // namespace vornhall::play::warm_up
