// When the curtain lifts: every condition ready, or the time-out with a warning.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/warm_up/tests/curtain_fixture.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace readiness_test {

using namespace vornhall::ecs;
using test::CurtainApp;

/// Runs 0.1 s frames until the curtain has lifted, at most `seconds`; the seconds it took
/// from the entry, or none.
std::optional<double> seconds_to_lift(CurtainApp& app, double seconds) {
    // The curtain is asked before each frame, so one that is already gone gives 0.0 and one that
    // goes during the third frame gives about 0.3.
    for (double gone = 0.0; gone < seconds; gone += 0.1) {
        if (!app.curtain()) {
            return gone;
        }
        app.frame(0.1);
    }
    // Looks once more, because the loop ends right after a frame and the curtain may have lifted
    // in that very frame.
    return app.curtain() ? std::nullopt : std::optional(seconds);
}

TEST(Readiness, EachConditionHoldsTheCurtainUntilReadyOrTheTimeOut) {
    struct Case {
        std::string what;
        AppState state;
        std::function<void(CurtainApp&)> setup;
        /// Seconds from the entry by which it has lifted, and before which it has not.
        double at_least;
        double at_most;
        bool is_warned;
    };
    const auto ready = [](CurtainApp& app) { app.make_ready(); };
    const std::vector<Case> cases = {
        {"everything ready", AppState::Match, ready, 0.0, 0.3, false},
        {"no session", AppState::Match, [](CurtainApp& app) { (void)app.blocker(); }, 29.8, 30.2,
         true},
        {"no snapshot", AppState::Match,
         [](CurtainApp& app) {
             app.start_session();
             app.hero(1, 0, CurtainApp::mage, 1, "Ana");
             app.show_roster();
             (void)app.blocker();
         },
         29.8, 30.2, true},
        {"no roster", AppState::Match,
         [](CurtainApp& app) {
             app.start_session();
             app.snapshot();
             (void)app.blocker();
         },
         29.8, 30.2, true},
        {"an empty roster needs no entities", AppState::Match,
         [](CurtainApp& app) {
             app.start_session();
             // A roster that is set but holds no one differs from the case above, where none is
             // set: it is known, and it names no unit to wait for.
             app.session().match.roster.emplace();
             app.snapshot(protocol::phase::Open{0});
             (void)app.blocker();
         },
         0.0, 0.3, false},
        {"a roster unit without an entity", AppState::Match,
         [](CurtainApp& app) {
             app.make_ready();
             // The nullopt stands where Ana's unit has a 1, so this unit has no entity to find and
             // only the time-out ends the wait.
             app.hero(3, 1, CurtainApp::warrior, std::nullopt, "Cy");
         },
         29.8, 30.2, true},
        {"a unit whose model still loads", AppState::Match,
         [](CurtainApp& app) {
             app.make_ready();
             // The new model request gets neither an instance nor a failure here, so the unit
             // counts as loading until the time-out.
             app.world().insert(app.res<UnitEntities>().units.at(1),
                                wc3::Wc3Model{.path = "units/mage.mdx"});
         },
         29.8, 30.2, true},
        {"a unit whose model failed", AppState::Match,
         [](CurtainApp& app) {
             app.make_ready();
             // The same request with the failure marker counts as done, so one missing file does
             // not cost the player the full 30 s.
             app.world().insert(app.res<UnitEntities>().units.at(1),
                                wc3::Wc3Model{.path = "units/mage.mdx"}, wc3::FailedModel{});
         },
         0.0, 0.3, false},
        {"no camera blocker", AppState::Match,
         [](CurtainApp& app) {
             // These are the steps of the timing test below without its blocker; there the same
             // match lifts as soon as the blocker comes.
             app.start_session();
             app.hero(1, 0, CurtainApp::mage, 1, "Ana");
             app.snapshot(protocol::phase::Open{0});
             app.show_roster();
         },
         29.8, 30.2, true},
        {"the town waits for the warm-up", AppState::Town, ready, 59.8, 60.2, true},
        {"a finished warm-up no longer holds the town",
         AppState::Town,
         [](CurtainApp& app) {
             app.make_ready();
             // Without this flag the setup is that of the case above, where the town holds for
             // about 60 s, twice as long as a match.
             app.res<WarmUp>().warmed = true;
         },
         0.0, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        CurtainApp app;
        c.setup(app);
        app.go(c.state, 0.1);
        // A case with no lower bound skips this check, since a ready curtain may lift at any frame
        // from the entry on.
        if (c.at_least > 0.0) {
            app.run_for(c.at_least, 0.1);
            EXPECT_TRUE(app.curtain().has_value()) << "still up";
        }
        // For 29.8 and 30.2 this leaves 0.5 s on top of the 29.8 s already run, with one frame to
        // spare for rounding.
        const std::optional<double> lifted = seconds_to_lift(app, c.at_most - c.at_least + 0.1);
        EXPECT_TRUE(lifted.has_value()) << "lifted by " << c.at_most << " s";
        // An entry logs one of two lines, the warning or the ready line, so the two counts must
        // always be opposite.
        EXPECT_EQ(logs.count("though it isn't ready"), c.is_warned ? 1 : 0) << logs.text();
        EXPECT_EQ(logs.count("the match is ready to show after"), c.is_warned ? 0 : 1);
        // Checked in both outcomes: a curtain that gave up waiting has to let the sounds preload
        // as well.
        EXPECT_TRUE(app.res<wc3::PreloadSounds>().enabled);
    }
}

TEST(Readiness, LogsHowLongEachConditionTook) {
    LogCapture logs;
    CurtainApp app;
    app.start_session();
    app.hero(1, 0, CurtainApp::mage, 1, "Ana");
    app.snapshot(protocol::phase::Open{0});
    app.show_roster();
    app.go(AppState::Match, 0.1);
    app.run_for(2.0);
    ASSERT_TRUE(app.curtain().has_value());
    (void)app.blocker();
    app.frame(0.1);
    app.frame(0.1);
    ASSERT_FALSE(app.curtain().has_value());
    // The units stand from the entry and count 0.0 s, the scenery counts the 2.0 s that passed
    // before its blocker came, and the total is one 0.1 s frame longer.
    EXPECT_EQ(logs.count("the match is ready to show after 2.1 s (units 0.0 s, scenery 2.0 s, "
                         "compiling 0.0 s, warm-up 0.0 s)"),
              1)
        << logs.text();

    LogCapture late;
    CurtainApp blind;
    blind.go(AppState::Match, 0.1);
    blind.run_for(30.1);
    // NOTE: the last frame may come a tenth of a second after the time-out.
    EXPECT_EQ(late.count("showing the match after 30 s, though it isn't ready (units 30."), 1)
        << late.text();
    EXPECT_EQ(late.count("compiling 0.0 s, warm-up 0.0 s)"), 1) << late.text();
}

TEST(Readiness, BothTeamsShownHoldAReadyMatchForOneAndAHalfSeconds) {
    CurtainApp app;
    app.make_ready(protocol::phase::Preparation{900});
    app.go(AppState::Match, 0.1);
    ASSERT_TRUE(app.curtain().has_value());
    // Marks the teams as shown now, which starts the hold of 1.5 s; the checks at 1.3 s and 1.6 s
    // lie on either side of it.
    app.world().get_mut<Curtain>(*app.curtain())->teams_at = app.now();
    app.run_for(1.3);
    EXPECT_TRUE(app.curtain().has_value()) << "1.3 s after the teams appeared";
    app.run_for(0.3);
    EXPECT_FALSE(app.curtain().has_value()) << "1.6 s after";

    CurtainApp open;
    open.make_ready(protocol::phase::Open{0});
    open.go(AppState::Match, 0.1);
    ASSERT_TRUE(open.curtain().has_value());
    // The same mark as above, but in the open phase: 0.3 s is far less than the hold, so a lift
    // here shows that the phase switched it off.
    open.world().get_mut<Curtain>(*open.curtain())->teams_at = open.now();
    open.run_for(0.3);
    EXPECT_FALSE(open.curtain().has_value()) << "after the gates the teams hold nothing";
}

TEST(Readiness, CompilesInShortFramesDoNotHoldButLongOnesDo) {
    struct Case {
        double frame;
        bool holds;
    };
    for (const Case& c : {Case{0.1, false}, Case{0.05, false}, Case{0.2, true}}) {
        SCOPED_TRACE(c.frame);
        CurtainApp app([](App& made) { made.init_resource<render::RenderPipelines>(); });
        app.make_ready();
        app.go(AppState::Match, c.frame);
        for (int frame = 0; frame < 10; ++frame) {
            // A total that grows before each frame looks like a pipeline compiled in that frame.
            // Ten frames take 2 s at most, so a curtain still up is held by the compiling and not
            // by the time-out.
            ++app.res<render::RenderPipelines>().counts.total;
            app.frame(c.frame);
        }
        EXPECT_EQ(app.curtain().has_value(), c.holds);
    }
}

TEST(Readiness, TwoCurtainsDecideNothingAndPreloadingIsSetOnce) {
    CurtainApp app;
    app.make_ready();
    app.go(AppState::Match, 0.1);
    const Entity extra = app.world().spawn(
        Curtain{std::nullopt, app.now(), app.now(), app.now(), app.now(), app.now()});
    app.run_for(1.0);
    EXPECT_EQ(app.world().query<const Curtain&>().count(), 2u);
    // With two curtains the ready match lifts neither, so the sound side must stay as it was under
    // the curtain: no preloading, and the fade still out.
    EXPECT_FALSE(app.res<wc3::PreloadSounds>().enabled);
    EXPECT_TRUE(app.res<wc3::LoadingFade>().fading_out);
    app.world().despawn(extra);
    app.frame(0.1);
    EXPECT_FALSE(app.curtain().has_value());
    EXPECT_TRUE(app.res<wc3::PreloadSounds>().enabled);

    // A second entry lifts as well, and leaves the flag untouched.
    app.go(AppState::Town, 0.1);
    app.res<WarmUp>().warmed = true;
    app.frame(0.1);
    // The flag was already true after the first lift, so its value could not show a second
    // assignment; counting the writes can.
    const FrameWrites writes = count_frame_writes(app.app, 3);
    EXPECT_FALSE(app.curtain().has_value());
    EXPECT_FALSE(writes.by_type.contains("PreloadSounds")) << writes.describe();
}

}  // namespace readiness_test
}  // namespace
}  // namespace vornhall::play::warm_up
