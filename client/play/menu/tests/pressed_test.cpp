// The pressed-action dispatcher: captures, commands in press order, toggles and choices, page
// resets, double presses on sliders, quick keybind mode, and the commands that leave the menu,
// the match or the game.

#include <gtest/gtest.h>

#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/account/session.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/open_url.hpp"
#include "client/play/menu/tests/menu_fixture.hpp"
#include "client/play/sign_in/screen.hpp"

namespace vornhall::play::menu {
namespace {
namespace pressed_test {

using namespace ecs;
using namespace menu_action;
using test::MenuApp;

/// Whether `Settings` was written in the last frame, as a later system sees it.
struct SettingsSeen {
    // Holds the latest frame's answer alone. It is overwritten each time `note_settings` runs, so
    // a test must read it before running another frame.
    bool changed = false;
};
// Takes `Settings` read-only so that looking at the mark cannot set it. It runs in `Last`, behind
// the systems of the frame that may write the settings.
void note_settings(Res<Settings> settings, ResMut<SettingsSeen> seen) {
    seen->changed = settings.is_changed();
}

// Starts in the lobby with the menu open and one frame already run, so the first `apply` of a test
// reports on its own actions and not on the setup.
class Pressing : public ::testing::Test {
protected:
    // The resource must exist before the system that writes it runs. `open` is set after `go`, so
    // a menu reset on the state change cannot undo it.
    void SetUp() override {
        m.world().init_resource<SettingsSeen>();
        m.app.add_systems(Last, note_settings);
        m.go(AppState::Lobby);
        m.state().open = true;
        m.frame();
    }
    /// Applies `actions` in one frame; returns whether `Settings` was marked changed.
    bool apply(std::vector<MenuAction> actions) {
        // The whole batch goes in before the single frame, so the dispatcher meets the actions
        // together and their order in the vector is the press order.
        m.press(std::move(actions));
        m.frame();
        return m.res<SettingsSeen>().changed;
    }
    // These two give read-only views for the checks. Tests that prepare a state write through
    // `m.settings()` and `m.state()` instead.
    const Settings& settings() { return m.res<Settings>(); }
    const toolkit::menu::MenuState& state() { return m.res<toolkit::menu::MenuState>(); }
    MenuApp m;
};

// A capture works as a switch on its own action: the same action twice disarms, while another
// action takes over the capture.
TEST_F(Pressing, CaptureArmsDisarmsAndAnyCommandDisarmsFirst) {
    const BoundAction slot2{BoundKind::HotbarSlot, 2};
    const BoundAction slot3{BoundKind::HotbarSlot, 3};
    apply({Capture{slot2}});
    EXPECT_EQ(state().capturing, slot2);
    apply({Capture{slot2}});
    EXPECT_EQ(state().capturing, std::nullopt);
    // Both captures land in one frame. Slot 3 differs from the armed slot 2, so the capture moves
    // over instead of ending.
    apply({Capture{slot2}, Capture{slot3}});
    EXPECT_EQ(state().capturing, slot3);
    for (const MenuAction& command :
         {MenuAction{ShowPage{1}}, MenuAction{Toggle{ToggleKind{ToggleKind::Bloom}}},
          MenuAction{PressSlider{SliderKind::MusicVolume}}}) {
        // Capture and command share a frame, so the disarming has to happen for each command as it
        // is applied, not once at the start of the frame.
        apply({Capture{BoundAction{BoundKind::Jump, 0}}, command});
        EXPECT_EQ(state().capturing, std::nullopt);
    }
}

TEST_F(Pressing, ActionsApplyInPressOrder) {
    m.settings().wheel = WheelChoices{true, true, false};
    // The reset acts on the page current at that moment. `ShowPage{3}` has just made the wheel
    // page current, so the wheel choices go back to their defaults.
    apply({ShowPage{3}, ResetPage{}});
    EXPECT_EQ(state().page, 3);
    EXPECT_EQ(settings().wheel, WheelChoices{});
    m.settings().wheel = WheelChoices{true, true, false};
    // Page 3 is still shown from the batch before, so the reset clears the wheel again and page 0
    // follows. Handling page changes ahead of resets would leave the wheel untouched here.
    apply({ResetPage{}, ShowPage{0}});
    EXPECT_EQ(settings().wheel, WheelChoices{}) << "page 3 was shown when the reset came";
    EXPECT_EQ(state().page, 0);
}

TEST_F(Pressing, ResetPagePutsBackOnlyThePageShown) {
    // Values belonging to five pages are changed at once, so comparing the whole `Settings` after
    // each reset also catches one that reaches into another page.
    Settings changed;
    changed.controls.field_of_view = 100.0f;
    changed.keys.jump = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    changed.interface.heroes_folded = true;
    changed.interface.social_closed = true;
    changed.interface.show_fps = true;
    changed.ui_scale = 1.3f;
    changed.hud = HudLayout{{HudPart::Hotbar, {8.0f, 16.0f}}};
    changed.graphics.resolution = 60;
    changed.graphics.screen = Screen::Fullscreen;
    changed.volume.stereo = false;
    changed.volume.music = 0.9f;
    m.settings() = changed;
    apply({ShowPage{2}, ResetPage{}});
    Settings expected = changed;
    // Page 2 covers two separate members, `interface` and `ui_scale`. `expected.hud` is not put
    // back here or later, so the moved hotbar must survive every reset in this test.
    expected.interface = Interface{};
    expected.ui_scale = 1.0f;
    EXPECT_EQ(settings(), expected) << "the HUD layout stays";
    apply({ShowPage{4}, ResetPage{}});
    expected.graphics = Graphics{};
    EXPECT_EQ(settings(), expected);
    // Three pages are reset in one frame: 5 is the volumes, 1 the keys and 0 the controls. Each
    // reset has to see the page shown just before it.
    apply({ShowPage{5}, ResetPage{}, ShowPage{1}, ResetPage{}, ShowPage{0}, ResetPage{}});
    expected.volume = Volumes{};
    expected.keys = default_key_bindings();
    expected.controls = Controls{};
    EXPECT_EQ(settings(), expected);
}

TEST_F(Pressing, TogglesAndChoices) {
    // The number beside `WheelCallout` picks the flag: 4 flips `controlled` and 3 flips
    // `out_of_mana`. Number 1 matches no flag that can be switched.
    EXPECT_TRUE(apply({Toggle{ToggleKind{ToggleKind::WheelCallout, 4}}}));
    EXPECT_TRUE(settings().wheel.controlled);
    EXPECT_FALSE(settings().wheel.out_of_mana);
    EXPECT_TRUE(apply({Toggle{ToggleKind{ToggleKind::WheelCallout, 4}}}));
    EXPECT_FALSE(settings().wheel.controlled);
    EXPECT_TRUE(apply({Toggle{ToggleKind{ToggleKind::WheelCallout, 3}}}));
    EXPECT_TRUE(settings().wheel.out_of_mana);
    const Settings before = settings();
    // The changed mark is therefore no proof of a different value. A toggle sets it even when it
    // flips nothing, unlike the choices below.
    EXPECT_TRUE(apply({Toggle{ToggleKind{ToggleKind::WheelCallout, 1}}}))
        << "marked changed, though nothing flips";
    EXPECT_EQ(settings(), before);
    EXPECT_TRUE(apply({Toggle{ToggleKind{ToggleKind::Stereo}}}));
    EXPECT_FALSE(settings().volume.stereo);

    // High shadows and a windowed screen are the defaults, and nothing before this touched them.
    // Choosing the current value leaves the mark unset.
    EXPECT_FALSE(apply({SetShadows{ShadowQuality::High}})) << "the current value saves nothing";
    EXPECT_TRUE(apply({SetShadows{ShadowQuality::Low}}));
    EXPECT_EQ(settings().graphics.shadows, ShadowQuality::Low);
    EXPECT_FALSE(apply({SetScreen{Screen::Windowed}}));
    EXPECT_TRUE(apply({SetScreen{Screen::Borderless}, SetAntialiasing{Antialiasing::Fxaa}}));
    EXPECT_EQ(settings().graphics.screen, Screen::Borderless);
    EXPECT_EQ(settings().graphics.antialiasing, Antialiasing::Fxaa);
}

// Two presses count as a double press when they hit the same slider and lie close enough together:
// 0.3 s is enough, 0.4 s is too long.
TEST_F(Pressing, APressStartsADragAndASecondQuickPressResetsTheSlider) {
    m.settings().controls.field_of_view = 104.0f;
    apply({PressSlider{SliderKind::FieldOfView}});
    EXPECT_EQ(m.res<Sliding>().last_slider, SliderKind::FieldOfView);
    EXPECT_EQ(m.res<Sliding>().last_press, m.now);
    // The late press does not reset, but it becomes the new last press. The next one is measured
    // from it, 300 ms and not 700 ms, and so resets the slider.
    m.now += std::chrono::milliseconds(400);
    apply({PressSlider{SliderKind::FieldOfView}});
    EXPECT_FLOAT_EQ(settings().controls.field_of_view, 104.0f) << "0.4 s apart: two presses";
    m.now += std::chrono::milliseconds(300);
    apply({PressSlider{SliderKind::FieldOfView}});
    EXPECT_FLOAT_EQ(settings().controls.field_of_view, 90.0f) << "0.3 s apart: back to 90";
    // The reset forgets the press time, so a third quick press starts a new pair instead of
    // resetting again.
    EXPECT_EQ(m.res<Sliding>().last_press, std::nullopt);
    // Presses on two different sliders never reset.
    m.settings().volume.music = 0.7f;
    m.settings().volume.voice = 0.7f;
    // Both presses come in one frame with no time between them, so the differing slider is all
    // that keeps them from being a double press.
    apply({PressSlider{SliderKind::MusicVolume}, PressSlider{SliderKind::VoiceVolume}});
    EXPECT_FLOAT_EQ(settings().volume.music, 0.7f);
    EXPECT_FLOAT_EQ(settings().volume.voice, 0.7f);
    // A last press later than now (the clock went back) counts as no time at all.
    m.now -= std::chrono::seconds(5);
    // The voice slider was the last one pressed above, so this is its second press. The negative
    // gap counts as zero, which is within the limit, and 0.7 goes back to the default 0.9.
    apply({PressSlider{SliderKind::VoiceVolume}});
    EXPECT_FLOAT_EQ(settings().volume.voice, 0.9f);
}

TEST_F(Pressing, QuickKeybindModeStartsEndsAndRestores) {
    // Jump is moved off its default first. Otherwise going back to the earlier keys and going back
    // to the defaults would give the same result.
    m.settings().keys.jump = Binding{bind_input::Keyboard{input::KeyCode::KeyQ}};
    const KeyBindings before = settings().keys;
    // Starting closes the menu and keeps a copy of the bindings in `keys_before`. That copy also
    // marks the mode as running.
    apply({StartQuickBind{}});
    EXPECT_FALSE(state().open);
    EXPECT_EQ(state().keys_before, before);
    EXPECT_EQ(m.res<QuickBindNote>().text, "Point at an action button and press a key.");
    // The defaults replace the live keys and leave the copy alone, so a later cancel can still
    // bring Q back to Jump.
    apply({QuickBindDefaults{}});
    EXPECT_EQ(settings().keys, default_key_bindings());
    EXPECT_EQ(state().keys_before, before);
    EXPECT_EQ(m.res<QuickBindNote>().text, "Every key is back to its default.");
    apply({QuickBindCancel{}});
    EXPECT_EQ(settings().keys, before);
    EXPECT_EQ(state().keys_before, std::nullopt);
    EXPECT_FALSE(apply({QuickBindCancel{}})) << "no mode: no binding changes";
    apply({StartQuickBind{}, QuickBindOkay{}});
    EXPECT_EQ(state().keys_before, std::nullopt);
}

TEST_F(Pressing, LayoutEditingStartsEndsAndPutsPartsBack) {
    m.settings().hud = HudLayout{{HudPart::Chat, {8.0f, 8.0f}}};
    apply({EditLayout{}});
    EXPECT_FALSE(state().open);
    EXPECT_TRUE(state().editing_layout);
    // Resetting empties the layout instead of writing default positions into it, and it does not
    // end the editing.
    EXPECT_TRUE(apply({ResetPositions{}}));
    EXPECT_TRUE(settings().hud.empty());
    apply({LayoutDone{}});
    EXPECT_FALSE(state().editing_layout);
}

/// What the leaving commands reach: a running or ended Solo Shuffle, the lobby's leave
/// request, the replay's watch request and the application's exit.
struct Reached {
    // Empty in two cases: the prompt resource is absent, or it is there and no wish was put into
    // it.
    std::optional<ShuffleLeave> wish;
    bool leave_requested = false;
    bool exits = false;
    bool open = true;
};

// Builds a new app for each call, so no wish or exit carries over. `shuffle_over` has three
// states: empty for no standing, false for a running shuffle, true for one that has ended.
Reached leave_with(MenuAction command, bool shuffle_prompt, std::optional<bool> shuffle_over) {
    MenuApp m;
    m.world().insert_resource(LeaveRequested{});
    if (shuffle_prompt) {
        m.world().insert_resource(LeaveShuffle{});
    }
    if (shuffle_over) {
        scoreboard::ShuffleTable table;
        table.over = *shuffle_over;
        m.world().insert_resource(scoreboard::ShuffleStanding{table, std::nullopt});
    }
    m.go(AppState::Match);
    m.state().open = true;
    m.press({command});
    m.frame();
    Reached reached;
    // The resource may be absent, so it is looked up by pointer.
    if (const LeaveShuffle* leave = m.world().get_resource<LeaveShuffle>()) {
        reached.wish = leave->wish;
    }
    reached.leave_requested = m.res<LeaveRequested>().is_requested;
    // An app that has not exited has no code and compares unequal, as does an exit with a code
    // other than 0.
    reached.exits = m.app.exit_code() == std::optional(0);
    reached.open = m.res<toolkit::menu::MenuState>().open;
    return reached;
}

TEST(PressedLeaving, LeaveMatchAndExitGameWaitForARunningSoloShuffle) {
    // With the prompt present and a shuffle still running, the command becomes a wish and the menu
    // closes. The leave or exit itself does not happen yet.
    Reached r = leave_with(LeaveMatch{}, true, false);
    EXPECT_EQ(r.wish, ShuffleLeave::LeaveMatch);
    EXPECT_FALSE(r.leave_requested);
    EXPECT_FALSE(r.open);
    r = leave_with(ExitGame{}, true, false);
    EXPECT_EQ(r.wish, ShuffleLeave::ExitGame);
    EXPECT_FALSE(r.exits);
    EXPECT_FALSE(r.open);

    // Over, without a standing, or without the prompt: leave or exit at once.
    for (auto [prompt, over] : {std::pair{true, std::optional(true)},
                                std::pair{true, std::optional<bool>{}},
                                std::pair{false, std::optional(false)}}) {
        // Each row breaks one condition for waiting: the shuffle is over, the standing is missing,
        // or the prompt is missing.
        r = leave_with(LeaveMatch{}, prompt, over);
        EXPECT_TRUE(r.leave_requested);
        EXPECT_TRUE(r.open) << "leaving the world resets the menu";
        EXPECT_EQ(r.wish, std::nullopt);
        r = leave_with(ExitGame{}, prompt, over);
        EXPECT_TRUE(r.exits);
        EXPECT_FALSE(r.leave_requested);
    }
}

/// Writes down the links it is asked to open.
class KeptLinks final : public base::LinkOpener {
public:
    // Stores a string of its own, since the view need not outlive the call.
    void open(std::string_view url) override { opened.emplace_back(url); }
    std::vector<std::string> opened;
};

TEST(PressedAccount, TheAccountItemsRunTheLobbysActionsAndCloseOrKeepTheMenu) {
    ::vornhall::test::ScopedEnvironment environment{"APPDATA", "XDG_CONFIG_HOME", "HOME"};
    ::vornhall::test::TempDir config;
    unsetenv("APPDATA");
    // Set before the app exists, so whatever looks up its config folder by this variable lands in
    // the temporary directory and not in the user's own.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    MenuApp m;
    // Shared with the `Browser` resource, so the test can read the links after the app has used
    // them.
    const auto links = std::make_shared<KeptLinks>();
    m.world().insert_resource(base::Browser{links});
    base::LaunchOptions options;
    // The server ends in a slash, yet the link expected below has a single slash before `account`.
    options.server = "https://play.example/";
    m.world().insert_resource(options);
    account::Session guest;
    guest.token = "token";
    guest.account.display_name = "Guest 1";
    m.world().insert_resource(guest);
    m.go(AppState::Town);
    // Opens the menu again on every call, because the command before may have closed it. A true
    // result thus means that this command kept it open.
    const auto run = [&](MenuAction action) {
        m.state().open = true;
        m.press({std::move(action)});
        m.frame();
        return m.res<toolkit::menu::MenuState>().open;
    };
    EXPECT_TRUE(run(AccountPage{})) << "Account Settings keeps the menu open";
    EXPECT_EQ(links->opened, (std::vector<std::string>{"https://play.example/account"}));
    EXPECT_FALSE(run(SaveProgress{}));
    EXPECT_TRUE(m.world().has_resource<sign_in::SaveGuest>());
    // The request is there after the first frame, but the change to the sign-in state shows one
    // frame later.
    m.frame();
    EXPECT_EQ(m.res<State<AppState>>().get(), AppState::SignIn);
    EXPECT_TRUE(m.world().has_resource<account::Session>()) << "saving keeps the session";

    m.go(AppState::Town);
    // Signing out drops the session in the same frame. The state follows in the next, as with
    // saving.
    EXPECT_FALSE(run(SignOut{}));
    EXPECT_FALSE(m.world().has_resource<account::Session>());
    m.frame();
    EXPECT_EQ(m.res<State<AppState>>().get(), AppState::SignIn);
    m.go(AppState::Town);

    // Watch Last Match: only closes while nothing watches; sets the request when it can.
    EXPECT_FALSE(run(WatchLastMatch{}));
    // From here the flag has somewhere to go, so the same command closes the menu and also sets
    // it.
    m.world().insert_resource(replay::WatchRequested{});
    EXPECT_FALSE(run(WatchLastMatch{}));
    EXPECT_TRUE(m.res<replay::WatchRequested>().is_requested);
}

}  // namespace pressed_test
}  // namespace
}  // namespace vornhall::play::menu
