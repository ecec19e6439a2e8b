// `apply_pressed_actions`: takes the whole `Pressed` list once a frame and carries the actions
// out in press order, each seeing the state the ones before it left.

#include <chrono>

#include "engine/core/log.hpp"

#include "client/play/menu/menu.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/shared/account_actions.hpp"

namespace vornhall::play::menu {

using namespace vornhall::ecs;

namespace {

/// What the actions reach beyond the menu's own resources.
struct Reach {
    // The members are references to the parameters of `apply_pressed_actions`, so a `Reach` must
    // not be kept past that call. The optional ones can be absent and have to be tested before
    // use.
    OptResMut<LeaveRequested>& leave;
    OptResMut<replay::WatchRequested>& watch;
    OptRes<scoreboard::ShuffleStanding>& standing;
    OptResMut<LeaveShuffle>& leave_shuffle;
    MessageWriter<AppExit>& exit;
    Commands& cmds;
};

void press_slider(SliderKind slider, MenuInstant now, Sliding& sliding, ResMut<Settings>& settings);
void reset_page(std::uint8_t page, Settings& settings);
/// Whether a Solo Shuffle is running and its leave prompt is there to confirm a leave.
bool shuffle_confirms_leave(Reach& reach);

}  // namespace

void apply_pressed_actions(ResMut<Pressed> pressed, ResMut<toolkit::menu::MenuState> state,
                           ResMut<Sliding> sliding, ResMut<QuickBindNote> note,
                           ResMut<Settings> settings, Res<MenuClock> clock, MenuLeaving leaving,
                           Commands cmds) {
    // NOTE: an empty list is left unmarked, so an idle frame changes nothing.
    if (pressed.get().actions.empty()) {
        return;
    }
    // The list is emptied before the first action runs, so no action is carried out twice and the
    // loop reads a vector that nothing else changes.
    const std::vector<MenuAction> actions = std::exchange(pressed->actions, {});
    Reach reach{leaving.leave,         leaving.watch, leaving.standing,
                leaving.leave_shuffle, leaving.exit,  cmds};
    toolkit::menu::MenuState& menu = *state;
    for (const MenuAction& action : actions) {
        // Capture is handled apart because it is the one action that may leave a capture armed.
        // Pressing binding A arms it, A again disarms it, and B while A is armed moves the capture
        // to B.
        if (const auto* capture = std::get_if<menu_action::Capture>(&action)) {
            const bool armed = menu.capturing && same_action(*menu.capturing, capture->action);
            menu.capturing = armed ? std::nullopt : std::optional(capture->action);
            continue;
        }
        // Any other action drops an armed capture. After turning the page, for example, the next
        // key is not taken as a binding.
        menu.capturing.reset();
        std::visit(
            [&]<class A>(const A& command) {
                using namespace menu_action;
                if constexpr (std::is_same_v<A, ShowPage>) {
                    menu.page = command.page;
                } else if constexpr (std::is_same_v<A, Toggle>) {
                    flip_toggle(*settings, command.toggle);
                } else if constexpr (std::is_same_v<A, SetScreen>) {
                    // `get()` reads without marking the settings as changed, while `->` marks
                    // them. Pressing the choice that is already set therefore does not count as a
                    // change.
                    if (settings.get().graphics.screen != command.value) {
                        settings->graphics.screen = command.value;
                    }
                } else if constexpr (std::is_same_v<A, SetAntialiasing>) {
                    if (settings.get().graphics.antialiasing != command.value) {
                        settings->graphics.antialiasing = command.value;
                    }
                } else if constexpr (std::is_same_v<A, SetShadows>) {
                    if (settings.get().graphics.shadows != command.value) {
                        settings->graphics.shadows = command.value;
                    }
                } else if constexpr (std::is_same_v<A, PressSlider>) {
                    press_slider(command.slider, clock->now(), *sliding, settings);
                } else if constexpr (std::is_same_v<A, EditLayout>) {
                    // The menu closes so that the HUD under it can be arranged. `LayoutDone` ends
                    // the editing and leaves the menu closed.
                    menu.open = false;
                    menu.editing_layout = true;
                } else if constexpr (std::is_same_v<A, ResetPositions>) {
                    settings->hud.clear();
                } else if constexpr (std::is_same_v<A, LayoutDone>) {
                    menu.editing_layout = false;
                } else if constexpr (std::is_same_v<A, StartQuickBind>) {
                    menu.open = false;
                    // This copy is what a cancel goes back to, so it has to be taken before any
                    // key is bound. Okay drops it and keeps the new keys.
                    menu.keys_before = settings.get().keys;
                    note->text = "Point at an action button and press a key.";
                } else if constexpr (std::is_same_v<A, QuickBindOkay>) {
                    menu.keys_before.reset();
                } else if constexpr (std::is_same_v<A, QuickBindCancel>) {
                    // Without a copy there is nothing to go back to, and the keys stay as they
                    // are.
                    if (menu.keys_before) {
                        settings->keys = *menu.keys_before;
                    }
                    menu.keys_before.reset();
                } else if constexpr (std::is_same_v<A, QuickBindDefaults>) {
                    // The copy in `keys_before` is left alone, so a cancel after this still brings
                    // back the keys from before the mode.
                    settings->keys = default_settings().keys;
                    note->text = "Every key is back to its default.";
                } else if constexpr (std::is_same_v<A, ResetPage>) {
                    // The page is the one the earlier actions left: `ShowPage{4}` followed by
                    // `ResetPage` in one list resets the graphics.
                    reset_page(menu.page, *settings);
                } else if constexpr (std::is_same_v<A, LeaveMatch>) {
                    // A running shuffle comes first: the wish is only noted for its prompt, and
                    // the menu closes. Otherwise the leave is requested directly, and if that
                    // resource is absent the press only logs a warning.
                    if (shuffle_confirms_leave(reach)) {
                        reach.leave_shuffle->wish = ShuffleLeave::LeaveMatch;
                        menu.open = false;
                    } else if (reach.leave) {
                        reach.leave->is_requested = true;
                    } else {
                        log::warn("menu", "nothing can leave the match yet");
                    }
                } else if constexpr (std::is_same_v<A, WatchLastMatch>) {
                    if (reach.watch) {
                        reach.watch->is_requested = true;
                    }
                    menu.open = false;
                } else if constexpr (std::is_same_v<A, SignOut>) {
                    menu.open = false;
                    // The system is queued on the commands and does not run inside this loop, so
                    // the remaining actions are carried out before it.
                    reach.cmds.run_system_cached(sign_out);
                } else if constexpr (std::is_same_v<A, AccountPage>) {
                    reach.cmds.run_system_cached(open_account_page);
                } else if constexpr (std::is_same_v<A, SaveProgress>) {
                    menu.open = false;
                    reach.cmds.run_system_cached(save_guest);
                } else if constexpr (std::is_same_v<A, ExitGame>) {
                    if (shuffle_confirms_leave(reach)) {
                        // The wish records that the whole game is to be left, not just the match,
                        // so the prompt can tell the two apart.
                        reach.leave_shuffle->wish = ShuffleLeave::ExitGame;
                        menu.open = false;
                    } else {
                        reach.exit.write(AppExit::success());
                    }
                } else if constexpr (std::is_same_v<A, CloseMenu>) {
                    menu.open = false;
                }
            },
            action);
    }
}

namespace {

// A single press starts a drag. A second one on the same slider within `double_press_seconds` sets
// the default value instead and starts no drag. A press on another slider in between breaks the
// pair, because it replaces `last_slider`.
void press_slider(SliderKind slider, MenuInstant now, Sliding& sliding,
                  ResMut<Settings>& settings) {
    if (sliding.last_press && sliding.last_slider == slider) {
        // NOTE: a last press later than now (a clock that went back) counts as no time at all.
        const float elapsed =
            now > *sliding.last_press
                ? std::chrono::duration<float>(now - *sliding.last_press).count()
                : 0.0f;
        if (elapsed < double_press_seconds) {
            set_slider_value(*settings, slider, slider_value(default_settings(), slider));
            // Forgetting the press makes a quick third one count as a first press again, so it
            // starts a drag.
            sliding.last_press.reset();
            return;
        }
    }
    sliding.dragged = slider;
    sliding.last_slider = slider;
    sliding.last_press = now;
}

// Only the group of the given page goes back to its defaults; the other pages keep their values. A
// number without a case changes nothing.
void reset_page(std::uint8_t page, Settings& settings) {
    const Settings defaults = default_settings();
    switch (page) {
        case 0: settings.controls = defaults.controls; break;
        case 1: settings.keys = defaults.keys; break;
        case 2:
            // This page needs two lines because `ui_scale` is stored beside the interface group,
            // not in it.
            settings.interface = defaults.interface;
            settings.ui_scale = defaults.ui_scale;
            break;
        case 3: settings.wheel = defaults.wheel; break;
        case 4: settings.graphics = defaults.graphics; break;
        case 5: settings.volume = defaults.volume; break;
        default: break;
    }
}

bool shuffle_confirms_leave(Reach& reach) {
    // The order matters: both resources are tested before `table` is read, and `table` before
    // `over`. A true result also promises that `leave_shuffle` is there, which the callers rely on
    // when they write the wish.
    return reach.leave_shuffle && reach.standing && reach.standing->table &&
           !reach.standing->table->over;
}

}  // namespace
}  // namespace vornhall::play::menu
