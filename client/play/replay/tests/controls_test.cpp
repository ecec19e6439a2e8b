// The replay bar: its ten actions, the fixed keys, the labels that follow the replay's state
// and the bar's hiding while nobody touches anything.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::replay::test {
namespace {

using input::KeyCode;

// Minutes are not folded into hours, so 4500 s reads 75:00, and a time below zero reads 0:00.
// Truncating matters at 59.9 s: rounding would show a second the replay has not reached.
TEST(ReplayTexts, ClockAndSpeedTextsTruncateAndUseTheirOwnSigns) {
    EXPECT_EQ(clock_text(0.0), "0:00");
    EXPECT_EQ(clock_text(5.0), "0:05");
    EXPECT_EQ(clock_text(59.9), "0:59");
    EXPECT_EQ(clock_text(750.0), "12:30");
    EXPECT_EQ(clock_text(4500.0), "75:00");
    EXPECT_EQ(clock_text(-3.0), "0:00");
    // The escapes are the signs ¼, ½ and ×. Of the speeds tested, only 0.25 and 0.5 get a fraction
    // sign; 1.5 and 0.1 stay decimals, and whole speeds carry no ".0".
    EXPECT_EQ(speed_text(0.25f), "\u00bc\u00d7");
    EXPECT_EQ(speed_text(0.5f), "\u00bd\u00d7");
    EXPECT_EQ(speed_text(1.0f), "1\u00d7");
    EXPECT_EQ(speed_text(4.0f), "4\u00d7");
    EXPECT_EQ(speed_text(1.5f), "1.5\u00d7");
    // 0.1f is not exactly a tenth. Widened to a double and printed in full it would read
    // 0.10000000149..., so the text has to be the short form of the float itself.
    EXPECT_EQ(speed_text(0.1f), "0.1\u00d7");
    // The float nearest to 1e20 is exactly 100000002004087734272, more than a 64-bit integer
    // holds. The case fails if the text goes through such an integer or switches to an exponent.
    EXPECT_EQ(speed_text(1e20f), "100000002004087734272\u00d7");
}

/// A bare world with a watched replay and the choices, for running the actions directly.
struct ActionWorld {
    // The constructor adds no plugin and the tests using it take no frame, so a jump that an
    // action asks for stays in jump_to to be compared. Time stands still at now.
    explicit ActionWorld(double length, double now, bool paused) {
        Watching watching;
        watching.recording = recording_of(length);
        watching.playback.time = now;
        watching.paused = paused;
        app.insert_resource(std::move(watching));
        app.init_resource<ExportChoice>().init_resource<OpenList>().init_resource<LeaveRequested>();
    }
    template <class F>
    void run(F action) {
        // Running the action as a one-off system fills its parameters from the world's resources,
        // so the tests call the same functions without a button or a key in between.
        app.world().run_system_once(action);
    }
    Watching& watching() { return app.world().resource<Watching>(); }
    ExportChoice& choice() { return app.world().resource<ExportChoice>(); }
    ecs::App app;
};

// The expected jump is the request, not a moved clock. Going back stops at zero (4 - 10 gives 0),
// while going forward is not held to the 60 s length (55 + 10 gives 65).
TEST(ReplayActions, SkipsAndPlayPauseActOnTheTimeNow) {
    struct Case {
        const char* name;
        double now;
        bool paused;
        void (*action)(ecs::ResMut<Watching>);
        // An empty value means the action must leave jump_to unset, which is different from a jump
        // to 0.
        std::optional<double> jump;
        bool paused_after;
    };
    // The end has a small tolerance: 59.9995 s, half a millisecond short of 60, restarts from 0,
    // but 59.0 s only unpauses. The restart also needs the replay to be paused; when it is still
    // playing at 60.0, the same action just pauses.
    const std::vector<Case> cases = {
        {"back from 4 s", 4.0, false, skip_back, 0.0, false},
        {"back from 30 s", 30.0, false, skip_back, 20.0, false},
        {"forward 5 s before the end asks past it", 55.0, false, skip_forward, 65.0, false},
        {"play at the paused end restarts", 59.9995, true, toggle_pause, 0.0, false},
        {"play 1 s before the end only unpauses", 59.0, true, toggle_pause, std::nullopt, false},
        {"pause while playing at the end", 60.0, false, toggle_pause, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWorld w(60.0, c.now, c.paused);
        w.run(c.action);
        EXPECT_EQ(w.watching().jump_to, c.jump);
        EXPECT_EQ(w.watching().paused, c.paused_after);
    }
}

// The mark set last wins. If it would leave the clip empty or reversed, the older mark is dropped
// rather than swapped or moved: a start at 40 with an end at 30 leaves only the start. Equal times
// count as the far side, so a start at 30 clears an end at 30.
TEST(ReplayActions, AClipMarkOnTheFarSideOfTheOtherClearsIt) {
    struct Case {
        const char* name;
        std::optional<double> start;
        std::optional<double> end;
        double now;
        bool mark_end;
        std::optional<double> start_after;
        std::optional<double> end_after;
    };
    const std::vector<Case> cases = {
        {"start over the end", std::nullopt, 30.0, 40.0, false, 40.0, std::nullopt},
        {"start exactly on the end", std::nullopt, 30.0, 30.0, false, 30.0, std::nullopt},
        {"start before the end", std::nullopt, 30.0, 10.0, false, 10.0, 30.0},
        {"end on the start", 20.0, std::nullopt, 20.0, true, std::nullopt, 20.0},
        {"end after the start", 20.0, std::nullopt, 25.0, true, 20.0, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionWorld w(60.0, c.now, false);
        // The existing marks are written straight into the choice, so each case begins in exactly
        // the state it names without passing through the rule being tested.
        w.choice().clip_start = c.start;
        w.choice().clip_end = c.end;
        if (c.mark_end) {
            w.run(mark_clip_end);
        } else {
            w.run(mark_clip_start);
        }
        EXPECT_EQ(w.choice().clip_start, c.start_after);
        EXPECT_EQ(w.choice().clip_end, c.end_after);
        // Marking either side also selects the clip as the span, even when that mark has just
        // cleared the other one and the clip has a single end.
        EXPECT_EQ(w.choice().span, export_span::clip);
    }
}

TEST(ReplayActions, ListTogglesInterfaceSaveVideoAndLeave) {
    ActionWorld w(60.0, 10.0, false);
    // This reference is held across all the runs below, so it relies on the actions changing the
    // resource in place. Nothing in this test inserts or removes OpenList.
    OpenList& open = w.app.world().resource<OpenList>();
    w.run(toggle_speed_list);
    EXPECT_EQ(open.list, ListKind::Speed);
    w.run(toggle_speed_list);
    EXPECT_EQ(open.list, ListKind::None);
    w.run(toggle_camera_list);
    EXPECT_EQ(open.list, ListKind::Camera);
    // One field holds the open list, so asking for Speed while Camera is open switches over in a
    // single action instead of closing first. Only the action of the list already open gives None.
    w.run(toggle_speed_list);
    EXPECT_EQ(open.list, ListKind::Speed);
    w.run(toggle_camera_list);
    EXPECT_EQ(open.list, ListKind::Camera);
    w.run(toggle_camera_list);
    EXPECT_EQ(open.list, ListKind::None);

    w.run(toggle_interface);
    EXPECT_FALSE(w.watching().interface_shown);
    // The choice's hud follows whether the interface is shown: false here with the interface
    // hidden, and true again below once the interface is back and the window has been toggled
    // shut.
    w.run(toggle_export_window);
    EXPECT_TRUE(w.choice().open);
    EXPECT_FALSE(w.choice().hud);
    w.run(toggle_interface);
    w.run(toggle_export_window);
    EXPECT_FALSE(w.choice().open);
    EXPECT_TRUE(w.choice().hud);

    w.run(leave_replay);
    EXPECT_TRUE(w.app.world().resource<LeaveRequested>().is_requested);
}

TEST(ReplayBar, ClickingTheButtonsRunsTheirActions) {
    ReplayUiApp ui;
    ui.watching().playback.time = 25.0;
    ui.click_button("Back 10 Seconds");
    EXPECT_EQ(ui.watching().jump_to, 15.0);
    ui.click_button("Clip Start");
    EXPECT_EQ(ui.choice().clip_start, 25.0);
    ui.click_button("Speed");
    EXPECT_EQ(ui.world().resource<OpenList>().list, ListKind::Speed);
    ui.click_button("Interface (H)");
    EXPECT_FALSE(ui.watching().interface_shown);
    EXPECT_EQ(ui.label(Label::Hud), "HUD off");
    ui.click_button("Leave Replay");
    EXPECT_TRUE(ui.world().resource<LeaveRequested>().is_requested);
}

TEST(ReplayBar, TheBarSitsAtTheTopCentredAndALiveMatchGetsNone) {
    ReplayUiApp ui;
    const ecs::Entity panel = ui.only<BarPanel>();
    ASSERT_FALSE(panel.is_null());
    const ui::Rect box = ui.rect(panel);
    EXPECT_FLOAT_EQ(box.min.y, 10.0f);
    // 640 is the middle of a surface 1280 px wide.
    EXPECT_NEAR((box.min.x + box.max.x) / 2.0f, 640.0f, 1.0f);
    // Ten buttons, left to right.
    float last_x = -1.0f;
    for (const char* title :
         {"Back 10 Seconds", "Play and Pause (Space)", "Forward 10 Seconds", "Speed",
          "Interface (H)", "Camera (C)", "Clip Start", "Clip End", "Save Video", "Leave Replay"}) {
        SCOPED_TRACE(title);
        const ecs::Entity button = ui.bar_button(title);
        ASSERT_FALSE(button.is_null());
        // Comparing left edges strictly checks the order and also catches two titles that find the
        // same button. The start value of -1 lets a first button at x = 0 pass.
        EXPECT_GT(ui.rect(button).min.x, last_x);
        last_x = ui.rect(button).min.x;
    }

    ReplayUiApp live(60.0, false);
    EXPECT_EQ(ecs::find_named(live.world(), "replay bar"), ecs::Entity::null());
}

// Each case sends its keys in one tap, so the pairs test the order inside a frame. Space is
// handled before Period: the replay is already paused when Period is looked at, although Period
// alone does nothing during playback. Period with Comma gives one tick back, not a sum of zero.
// Left stops at 0 (3 - 5), while Right may ask past the end (58 + 5 = 63 of 60).
TEST(ReplayKeys, FixedKeysDriveTheReplay) {
    struct Case {
        const char* name;
        double now;
        bool paused;
        std::vector<KeyCode> keys;
        std::optional<double> jump;
        bool paused_after;
    };
    const std::vector<Case> cases = {
        {"Space at the paused end restarts and plays", 60.0, true, {KeyCode::Space}, 0.0, false},
        {"Space while playing at the end pauses",
         60.0,
         false,
         {KeyCode::Space},
         std::nullopt,
         true},
        {"Comma near the start", 0.02, true, {KeyCode::Comma}, 0.0, true},
        {"Period steps a tick",
         10.0,
         true,
         {KeyCode::Period},
         10.0 + 1.0 / content::ticks_per_second,
         true},
        {"Period while playing does nothing", 10.0, false, {KeyCode::Period}, std::nullopt, false},
        {"Space and Period pause then step from the same time",
         10.0,
         false,
         {KeyCode::Space, KeyCode::Period},
         10.0 + 1.0 / content::ticks_per_second,
         true},
        {"Period and Comma: Comma wins",
         10.0,
         true,
         {KeyCode::Period, KeyCode::Comma},
         10.0 - 1.0 / content::ticks_per_second,
         true},
        {"Left", 3.0, false, {KeyCode::ArrowLeft}, 0.0, false},
        {"Right has no bound", 58.0, false, {KeyCode::ArrowRight}, 63.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayUiApp ui;
        ui.watching().playback.time = c.now;
        ui.watching().paused = c.paused;
        ui.tap(std::span<const KeyCode>(c.keys));
        EXPECT_EQ(ui.watching().jump_to, c.jump);
        EXPECT_EQ(ui.watching().paused, c.paused_after);
    }
}

// On a slow machine several taps of the step keys land in one frame: each steps a frame.
TEST(ReplayKeys, EveryTapOfAStepKeyInOneFrameStepsAFrame) {
    constexpr double tick = 1.0 / content::ticks_per_second;
    struct Case {
        const char* name;
        double now;
        int periods;
        int commas;
        double jump;
    };
    // When both keys come in one frame, the Periods are dropped, not subtracted: two Periods and
    // three Commas from 10 s end three ticks back, not one. Five Commas from two ticks in stop at
    // 0.
    const std::vector<Case> cases = {
        {"four Periods", 10.0, 4, 0, 10.0 + 4 * tick},
        {"ten Periods", 10.0, 10, 0, 10.0 + 10 * tick},
        {"three Commas", 10.0, 0, 3, 10.0 - 3 * tick},
        {"Commas past the start stop there", 2 * tick, 0, 5, 0.0},
        {"Periods and Commas: the Commas win", 10.0, 2, 3, 10.0 - 3 * tick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayUiApp ui;
        ui.watching().playback.time = c.now;
        ui.watching().paused = true;
        for (const auto& [key, times] : {std::pair{KeyCode::Period, c.periods},
                                         std::pair{KeyCode::Comma, c.commas}}) {
            for (int i = 0; i < times; ++i) {
                // Each press is released before the next one. At the end of the frame no key is
                // down, so the number of taps can be had only by counting the messages, not from
                // the keys' state.
                ui.send(input::KeyboardInput{key, {}, input::ButtonState::Pressed});
                ui.send(input::KeyboardInput{key, {}, input::ButtonState::Released});
            }
        }
        ui.step();
        ASSERT_TRUE(ui.watching().jump_to);
        // Stepping tick by tick can round differently from one multiplication, hence the
        // tolerance.
        EXPECT_NEAR(*ui.watching().jump_to, c.jump, 1e-9);
        EXPECT_TRUE(ui.watching().paused);
    }
}

/// Stands in for the playback clock: a jump, else half a second unless paused.
void half_second_frames(ecs::ResMut<Watching> watching) {
    // Taking the request out clears it, so a jump is carried out once. It also works while paused,
    // and a frame that jumps does not play its half second as well; the expected times below count
    // on both.
    if (const std::optional<double> jump = std::exchange(watching->jump_to, std::nullopt)) {
        watching->playback.time = *jump;
    } else if (!watching->paused) {
        watching->playback.time += 0.5;
    }
}

// The keys act before the frame's playback step, as the bar's buttons do: a Space in the
// frame of a Clip Start click pauses the replay where the click marks it, and a Period's
// step shows in its own frame.
TEST(ReplayKeys, TheKeysActBeforeTheFramesPlaybackStep) {
    ReplayUiApp ui(60.0, true, [](ecs::App& app) {
        app.add_systems(ecs::Update, ecs::system(half_second_frames).in_set(PlaySet::Session));
    });
    ui.watching().paused = false;
    ui.watching().playback.time = 10.0;
    ui.tap({KeyCode::Space});
    EXPECT_TRUE(ui.watching().paused);
    EXPECT_DOUBLE_EQ(ui.watching().playback.time, 10.0);
    ui.tap({KeyCode::Period});
    EXPECT_DOUBLE_EQ(ui.watching().playback.time, 10.0 + 1.0 / content::ticks_per_second);
    ui.tap({KeyCode::Space});
    EXPECT_FALSE(ui.watching().paused);
    // The frame that unpauses already plays its half second. The sum holds only because a tap runs
    // a single frame.
    EXPECT_DOUBLE_EQ(ui.watching().playback.time, 10.0 + 1.0 / content::ticks_per_second + 0.5);
}

// At 3 frames a second, and in a frame that carries out a long jump, several presses and
// clicks come between two frames: each is one jump, and they add up.
TEST(ReplaySlowFrames, EveryPressAndClickASlowFrameTakesIsOneJump) {
    struct Case {
        const char* name;
        double now;
        std::vector<KeyCode> taps;
        std::vector<const char*> clicks;
        double after;
    };
    // Every press counts from where the one before it leads, and keys and clicks share that sum:
    // +10 s and a Left from 30 give 35. A further step counts from within the replay: three Rights
    // from 110 ask for 125, the Left then starts from the 120 s end and gives 115, not 120.
    const std::vector<Case> cases = {
        {"six Lefts", 81.0, std::vector<KeyCode>(6, KeyCode::ArrowLeft), {}, 51.0},
        {"five Rights", 20.0, std::vector<KeyCode>(5, KeyCode::ArrowRight), {}, 45.0},
        {"Lefts past the start stop there",
         12.0,
         std::vector<KeyCode>(4, KeyCode::ArrowLeft),
         {},
         0.0},
        {"Rights past the end, then Lefts from the end",
         110.0,
         {KeyCode::ArrowRight, KeyCode::ArrowRight, KeyCode::ArrowRight, KeyCode::ArrowLeft},
         {},
         115.0},
        {"three clicks of -10 s",
         81.0,
         {},
         {"Back 10 Seconds", "Back 10 Seconds", "Back 10 Seconds"},
         51.0},
        {"+10 s twice", 30.0, {}, {"Forward 10 Seconds", "Forward 10 Seconds"}, 50.0},
        {"a click of +10 s and a Left", 30.0, {KeyCode::ArrowLeft}, {"Forward 10 Seconds"}, 35.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayUiApp ui(120.0, true, [](ecs::App& app) {
            app.add_systems(ecs::Update, ecs::system(half_second_frames).in_set(PlaySet::Session));
        });
        ui.watching().paused = true;
        ui.watching().playback.time = c.now;
        for (const char* title : c.clicks) {
            const glm::vec2 at = ui.centre(ui.bar_button(title));
            // The cursor is placed again before each click, as no frame runs in between and the
            // press has to find its button from the queued messages alone.
            ui.send(input::CursorMoved{at});
            ui.send(input::MouseButtonInput{input::mouse_buttons::left, true});
            ui.send(input::MouseButtonInput{input::mouse_buttons::left, false});
        }
        for (const KeyCode key : c.taps) {
            ui.send(input::KeyboardInput{key, {}, input::ButtonState::Pressed});
            ui.send(input::KeyboardInput{key, {}, input::ButtonState::Released});
        }
        // Eight frames are more than any case has clicks, which leaves room for input that is
        // worked off over several frames. The check on jump_to then shows that no request is left
        // over.
        for (int frame = 0; frame < 8; ++frame) {
            ui.step(std::chrono::milliseconds(333));
        }
        EXPECT_DOUBLE_EQ(ui.watching().playback.time, c.after);
        EXPECT_FALSE(ui.watching().jump_to.has_value());
    }
}

// A drag of the playhead whose press, moves and release all come between two frames.
TEST(ReplaySlowFrames, ADragOfThePlayheadInOneSlowFrameJumpsWhereItEnds) {
    ReplayUiApp ui(100.0, true, [](ecs::App& app) {
        app.add_systems(ecs::Update, ecs::system(half_second_frames).in_set(PlaySet::Session));
    });
    ui.watching().paused = true;
    ui.watching().playback.time = 20.0;
    const ui::Rect bar = ui.rect(ui.only<Scrub>());
    const auto at = [&](float fraction) {
        return glm::vec2(bar.min.x + fraction * (bar.max.x - bar.min.x),
                         (bar.min.y + bar.max.y) / 2.0f);
    };
    // At 20 s of 100 the playhead stands at a fraction of 0.2, so the press lands on it.
    ui.send(input::CursorMoved{at(0.2f)});
    ui.send(input::MouseButtonInput{input::mouse_buttons::left, true});
    ui.send(input::MouseMotion{at(0.7f) - at(0.2f)});
    ui.send(input::CursorMoved{at(0.7f)});
    ui.send(input::MouseButtonInput{input::mouse_buttons::left, false});
    for (int frame = 0; frame < 5; ++frame) {
        ui.step(std::chrono::milliseconds(333));
    }
    // 0.7 of 100 s is 70 s; half a second of slack allows for the bar being measured in pixels.
    EXPECT_NEAR(ui.watching().playback.time, 70.0, 0.5);
    // The release came in the same batch as the press, and it must still end the drag, or later
    // mouse moves would go on scrubbing.
    EXPECT_EQ(ui.world().resource<Drag>(), Drag{});
}

// The bar has hidden while the replay plays; a slow frame brings the move onto −10 s and the
// click there together: the move brings the bar back, and the click is one jump.
TEST(ReplaySlowFrames, AClickThatComesWithTheMoveOntoTheHiddenBarCounts) {
    using namespace std::chrono_literals;
    ReplayUiApp ui(120.0, true, [](ecs::App& app) {
        app.add_systems(ecs::Update, ecs::system(half_second_frames).in_set(PlaySet::Session));
    });
    const glm::vec2 back = ui.centre(ui.bar_button("Back 10 Seconds"));
    ui.watching().playback.time = 60.0;
    // The cursor rests far below the bar, because a cursor on the panel would keep it shown. The 3
    // s step is then longer than the 2.5 s the bar waits.
    ui.move_to({5.0f, 700.0f});
    ui.step(3s);
    // Without a hidden bar the click below would prove nothing, so the test stops here if it still
    // shows.
    ASSERT_EQ(ui.world().get<transform::Visibility>(ui.only<BarRoot>())->mode,
              transform::Visibility::Mode::Hidden);
    // The replay is playing, and each frame so far has moved it on by half a second, so the
    // starting time is read here instead of being taken as 60.
    const double before = ui.watching().playback.time;
    ui.send(input::MouseMotion{back - glm::vec2(5.0f, 700.0f)});
    ui.send(input::CursorMoved{back});
    ui.send(input::MouseButtonInput{input::mouse_buttons::left, true});
    ui.send(input::MouseButtonInput{input::mouse_buttons::left, false});
    for (int frame = 0; frame < 3; ++frame) {
        ui.step(333ms);
    }
    // NOTE: the move's frame and the one after the click play half a second each; the click's
    // frame jumps.
    EXPECT_DOUBLE_EQ(ui.watching().playback.time, before + 2 * 0.5 - 10.0);
}

// At either end the speed stays put (4 up is 4, 0.25 down is 0.25). A speed between two steps
// moves as 1 would: 1.5 goes up to 2 and down to 0.5, not to 1. With both keys the step goes down,
// so 4 gives 2 instead of staying.
TEST(ReplayKeys, SpeedStepsByTheTable) {
    struct Case {
        float speed;
        bool up;
        bool down;
        float after;
    };
    for (const Case& c : std::vector<Case>{{2.0f, true, false, 4.0f},
                                           {4.0f, true, false, 4.0f},
                                           {0.25f, false, true, 0.25f},
                                           {1.5f, true, false, 2.0f},
                                           {1.5f, false, true, 0.5f},
                                           {1.0f, true, true, 0.5f},
                                           {4.0f, true, true, 2.0f},
                                           {0.5f, false, false, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.speed << " up " << c.up << " down " << c.down);
        EXPECT_EQ(stepped_speed(c.speed, c.up, c.down), c.after);
    }
    ReplayUiApp ui;
    ui.tap({KeyCode::ArrowUp});
    EXPECT_EQ(ui.watching().speed, 2.0f);
    EXPECT_EQ(ui.label(Label::Speed), "2\u00d7");
    ui.tap({KeyCode::ArrowUp, KeyCode::ArrowDown});
    EXPECT_EQ(ui.watching().speed, 1.0f);
}

TEST(ReplayKeys, CCyclesAsPlayedEachHeroFreeAndBack) {
    ReplayUiApp ui;
    // Wolf is the one unit given a fourth argument, and the cycle must pass it over: six taps
    // visit the four others in roster order, then free, then as played.
    ui.set_roster({roster_unit(1, "Ana"), roster_unit(2, "Bo"), roster_unit(9, "Wolf", {}, 2),
                   roster_unit(3, "Cy"), roster_unit(4, "Di")});
    std::vector<std::string> seen;
    for (int i = 0; i < 6; ++i) {
        ui.tap({KeyCode::KeyC});
        seen.push_back(ui.label(Label::CameraView));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Camera: Ana", "Camera: Bo", "Camera: Cy",
                                              "Camera: Di", "Camera: free",
                                              "Camera: as played"}));

    // A followed hero gone from the roster goes free; no roster goes from as played to free.
    ui.watching().camera = CameraChoice{CameraMode::Following, 12};
    ui.step();
    EXPECT_EQ(ui.label(Label::CameraView), "Camera: Unit 12");
    ui.tap({KeyCode::KeyC});
    EXPECT_EQ(ui.watching().camera.mode, CameraMode::Free);
    // Without a roster the first tap goes from free to as played, and the second finds no hero to
    // follow and goes straight back to free.
    ui.net().session->match.roster.reset();
    ui.tap({KeyCode::KeyC});
    ui.tap({KeyCode::KeyC});
    EXPECT_EQ(ui.watching().camera.mode, CameraMode::Free);
}

TEST(ReplayLabels, LabelsFollowTheStateAndAnUnchangedTextIsNotWritten) {
    ReplayUiApp ui;
    EXPECT_EQ(ui.label(Label::PlayPause), "Pause");
    EXPECT_EQ(ui.label(Label::Speed), "1\u00d7");
    EXPECT_EQ(ui.label(Label::Hud), "HUD on");
    EXPECT_EQ(ui.label(Label::CameraView), "Camera: as played");

    struct Case {
        void (*set)(Watching&);
        Label label;
        const char* text;
    };
    // The changes pile up, as nothing is reset between cases: the replay stays paused from the
    // first one on. Each label must therefore depend on its own field alone.
    const std::vector<Case> cases = {
        {[](Watching& w) { w.paused = true; }, Label::PlayPause, "Play"},
        {[](Watching& w) { w.speed = 0.25f; }, Label::Speed, "\u00bc\u00d7"},
        {[](Watching& w) { w.speed = 0.5f; }, Label::Speed, "\u00bd\u00d7"},
        {[](Watching& w) { w.speed = 4.0f; }, Label::Speed, "4\u00d7"},
        {[](Watching& w) { w.speed = 1.5f; }, Label::Speed, "1.5\u00d7"},
        {[](Watching& w) { w.interface_shown = false; }, Label::Hud, "HUD off"},
        {[](Watching& w) { w.camera = {CameraMode::Following, 12}; }, Label::CameraView,
         "Camera: Unit 12"},
        {[](Watching& w) { w.camera = {CameraMode::Free, 0}; }, Label::CameraView,
         "Camera: free"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        c.set(ui.watching());
        ui.step();
        EXPECT_EQ(ui.label(c.label), c.text);
    }
    // Nothing changes: a steady frame writes no text (nor anything else of the bar).
    ui.watching() = Watching{std::nullopt, {}, {}, ui.watching().recording};
    // The fresh state changes several labels back. This frame lets them catch up, so that their
    // writes are not counted among those of the idle frames.
    ui.step();
    const ecs::FrameWrites writes = ecs::count_idle_writes(ui.app, 3);
    EXPECT_TRUE(writes.by_type.empty()) << writes.describe();
}

TEST(ReplayIdle, TheBarHidesAfterTwoAndAHalfSecondsOfRealTimeWithoutActivity) {
    using namespace std::chrono_literals;
    const auto hidden = [](ReplayUiApp& ui) {
        return ui.world().get<transform::Visibility>(ui.only<BarRoot>())->mode ==
               transform::Visibility::Mode::Hidden;
    };
    {
        SCOPED_TRACE("a mouse move, then rest, at any speed");
        ReplayUiApp ui;
        // At 4× the 2.4 s below are 9.6 s of replay, so a wait measured in replay time would
        // already have hidden the bar.
        ui.watching().speed = 4.0f;
        ui.move_to({5.0f, 700.0f});
        ui.step(2400ms);
        EXPECT_FALSE(hidden(ui));
        // The two steps add up to exactly 2.5 s, and reaching the limit is enough to hide.
        ui.step(100ms);
        EXPECT_TRUE(hidden(ui));
        ui.move_to({6.0f, 700.0f});
        EXPECT_FALSE(hidden(ui));
    }
    {
        SCOPED_TRACE("a held key keeps it");
        ReplayUiApp ui;
        ui.send(input::KeyboardInput{KeyCode::KeyZ, {}, input::ButtonState::Pressed});
        // Four seconds pass without a new message, so it is the key being down, not the press,
        // that keeps the bar.
        for (int i = 0; i < 4; ++i) {
            ui.step(1s);
        }
        EXPECT_FALSE(hidden(ui));
        ui.send(input::KeyboardInput{KeyCode::KeyZ, {}, input::ButtonState::Released});
        // The release is handled in the same frame as these 2.5 s, and the bar hides in it.
        // Letting go of a key therefore does not restart the wait.
        ui.step(2500ms);
        EXPECT_TRUE(hidden(ui));
    }
    {
        SCOPED_TRACE("paused never hides");
        ReplayUiApp ui;
        ui.watching().paused = true;
        ui.step(10s);
        EXPECT_FALSE(hidden(ui));
    }
    {
        SCOPED_TRACE("a cursor resting on the panel keeps it; just outside it does not");
        ReplayUiApp ui;
        const ui::Rect panel = ui.rect(ui.only<BarPanel>());
        ui.move_to({panel.min.x + 2.0f, panel.max.y - 2.0f});
        ui.step(5s);
        EXPECT_FALSE(hidden(ui));
        // Three pixels below the panel is still within the frame drawn around it, which reaches
        // about 8 px out. Only the panel's own rectangle keeps the bar shown.
        ui.move_to({panel.min.x + 2.0f, panel.max.y + 3.0f});
        ui.step(2500ms);
        EXPECT_TRUE(hidden(ui));
    }
}

}  // namespace
}  // namespace vornhall::play::replay::test
