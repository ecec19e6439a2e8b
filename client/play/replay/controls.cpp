/*
 * Runs the replay's control bar: it spawns the panel and its buttons, carries out their clicks and
 * the fixed keys, keeps the button texts current and hides the bar when idle. Clicks and keys
 * share the same small rules and mostly just write the wish into `Watching`; a jump is left in
 * `jump_to` until the playback step takes it up. The input systems therefore have to run before
 * that step, while the labels, the hiding and the published bar extent follow in the present
 * stage. The list and clip buttons write `OpenList` and `ExportChoice` instead, and leaving raises
 * a flag in `LeaveRequested`.
 */
#include "client/play/replay/controls.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/play/replay/replay_internal.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/tooltip.hpp"
#include "client/toolkit/ui.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::replay {

using namespace ecs;

// --- Shared rules ---

std::string clock_text(double seconds) {
    // The fraction is dropped, so 125.9 s counts as 125 and the clock never runs ahead of the
    // replay. The cap on the next step also keeps the value within the integer's range, where the
    // conversion is defined.
    const double whole = std::floor(std::max(seconds, 0.0));
    // NOTE: a time beyond any recording is shown as it is rather than wrapped.
    const auto s = static_cast<std::uint64_t>(std::min(whole, 1.0e15));
    // 125 s gives 2:05 and 3725 s gives 62:05.
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// The two fractions are matched exactly, which works because 0.25 and 0.5 have exact float values.
std::string speed_text(float speed) {
    if (speed == 0.25f) {
        return "\u00bc\u00d7";
    }
    if (speed == 0.5f) {
        return "\u00bd\u00d7";
    }
    // Fixed notation without a precision writes the shortest digits that read back as the same
    // float, so 2.0 becomes "2" and 1.5 stays "1.5". The view ends at `end`, as `to_chars` writes
    // no terminator.
    std::array<char, 64> digits{};
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), speed,
                                            std::chars_format::fixed);
    std::string text = error == std::errc{} ? std::string(digits.data(), end) : std::string("?");
    return text + "\u00d7";
}

// The bar's button and the Space key both come through here, so they treat the end of a replay
// alike.
void toggle_pause_of(Watching& watching) {
    const double length = watching.recording ? session::replay_length(*watching.recording) : 0.0;
    // The millisecond of slack lets a playback time that stopped a rounding error short still
    // count as the end: with a length of 90 s, 89.9995 restarts and 89.9 resumes. The jump is only
    // asked for here; the flip below then lets the replay run on from 0.
    if (watching.paused && watching.playback.time >= length - 0.001) {
        watching.jump_to = 0.0;
    }
    watching.paused = !watching.paused;
}

double jump_target_by(const Watching& watching, double seconds) {
    // NOTE: the time a jump counts from is where the replay is headed, not where it stands: a
    // jump asked for earlier in the frame (a click, a key) is not carried out before the
    // playback step, and on a slow frame several come together. Each then adds to the last,
    // as it would over several quick frames; a target past the end counts from the end, where
    // the playback step would have put it.
    double from = watching.playback.time;
    // With a length of 60 s and a pending jump to 65, going back 5 s lands on 55, not 60. Without
    // a recording there is no length to limit by, so the pending target is used as it is.
    if (watching.jump_to) {
        from = watching.recording
                   ? std::min(*watching.jump_to, session::replay_length(*watching.recording))
                   : *watching.jump_to;
    }
    return std::max(from + seconds, 0.0);
}

namespace {

// Gives the index of `speed` in `speed_steps`. A speed that is not in the table counts as index 2,
// normal speed, so from 1.5 Up leads to 2 and Down to 0.5.
std::size_t speed_step_of(float speed) {
    for (std::size_t i = 0; i < speed_steps.size(); ++i) {
        if (std::abs(speed_steps[i] - speed) < std::numeric_limits<float>::epsilon()) {
            return i;
        }
    }
    return 2;
}

}  // namespace

// The ends hold instead of wrapping: Up at 4 stays at 4 and Down at 0.25 stays at 0.25.
float stepped_speed(float speed, bool up, bool down) {
    if (!up && !down) {
        // Returning early keeps a speed outside the table unchanged until one of the keys is
        // pressed.
        return speed;
    }
    const std::size_t i = speed_step_of(speed);
    if (up) {
        // The index is limited before the step is added, so index 4 becomes 3 + 1 and stays inside
        // the five entries; Down mirrors this with 1 - 1.
        speed = speed_steps[std::min<std::size_t>(i, 3) + 1];
    }
    // Down is applied last and from the same index, so it wins when both keys come in one frame:
    // from 1 the result is 0.5.
    if (down) {
        speed = speed_steps[std::max<std::size_t>(i, 1) - 1];
    }
    return speed;
}

// The order of `heroes` is the order of the cycle. The unit is 0 in the modes that follow nobody,
// so two choices of such a mode compare equal.
CameraChoice next_camera(CameraChoice now, std::span<const Hero> heroes) {
    switch (now.mode) {
        case CameraMode::AsPlayed:
            // With no hero to follow, the cycle goes straight from as played to free.
            if (heroes.empty()) {
                return CameraChoice{CameraMode::Free, 0};
            }
            return CameraChoice{CameraMode::Following, heroes.front().unit};
        case CameraMode::Following: {
            const auto it = std::find_if(heroes.begin(), heroes.end(),
                                         [&](const Hero& hero) { return hero.unit == now.unit; });
            // The last hero and a unit that is no longer in the list both lead on to the free
            // camera, so the cycle cannot get stuck on a missing hero.
            if (it != heroes.end() && std::next(it) != heroes.end()) {
                return CameraChoice{CameraMode::Following, std::next(it)->unit};
            }
            return CameraChoice{CameraMode::Free, 0};
        }
        case CameraMode::Free:
            break;
    }
    return CameraChoice{CameraMode::AsPlayed, 0};
}

float bar_percent(double time, double length) {
    // The lower limit avoids a division by zero for an empty recording. Otherwise 30 s of 120 s
    // gives 25, and times outside the recording are held at 0 or 100.
    const double divisor = std::max(length, 0.001);
    return static_cast<float>(std::clamp(time / divisor * 100.0, 0.0, 100.0));
}

// Lists the roster's units in roster order, which `next_camera` relies on for its cycle. The list
// is empty while there is no session or roster. `content` and `foreign_class` may both be null
// when the caller needs no class keys.
std::vector<Hero> watched_heroes(const online::NetState& net, const online::NetContent* content,
                                 bool* foreign_class) {
    std::vector<Hero> heroes;
    if (!net.session || !net.session->match.roster) {
        return heroes;
    }
    for (const protocol::RosterEntry& unit : net.session->match.roster->units) {
        // Units that belong to another unit are left out, so the camera choices offer only those
        // standing on their own.
        if (unit.owner) {
            continue;
        }
        Hero hero{unit.unit, unit.name, std::nullopt};
        // A class id indexes `class_names`, so it is checked against the size first. An id that
        // cannot be looked up leaves the key empty and raises `foreign_class`. The flag is never
        // lowered here, so the caller has to start it at false.
        if (unit.class_id) {
            if (content != nullptr && *unit.class_id < content->class_names.size()) {
                hero.class_key = content->class_names[*unit.class_id];
            } else if (foreign_class != nullptr) {
                *foreign_class = true;
            }
        }
        heroes.push_back(std::move(hero));
    }
    return heroes;
}

// Reads 0 without a recording, a length that `bar_percent` can take.
double watched_length(const Watching& watching) {
    return watching.recording ? session::replay_length(*watching.recording) : 0.0;
}

// --- Button actions ---

void skip_back(ResMut<Watching> watching) { watching->jump_to = jump_target_by(*watching, -10.0); }

// Only asks for the jump. Two clicks taken in one frame at 50 s add up, the first asking for 60
// and the second for 70.
void skip_forward(ResMut<Watching> watching) {
    watching->jump_to = jump_target_by(*watching, 10.0);
}

void toggle_pause(ResMut<Watching> watching) { toggle_pause_of(*watching); }

// `OpenList` holds a single kind, so opening this list closes the camera list, and a second click
// closes this one.
void toggle_speed_list(ResMut<OpenList> open) {
    open->list = open->list == ListKind::Speed ? ListKind::None : ListKind::Speed;
}

void toggle_interface(ResMut<Watching> watching) {
    watching->interface_shown = !watching->interface_shown;
}

void toggle_camera_list(ResMut<OpenList> open) {
    open->list = open->list == ListKind::Camera ? ListKind::None : ListKind::Camera;
}

// Uses the playback's current time, not a jump still pending.
void mark_clip_start(Res<Watching> watching, ResMut<ExportChoice> choice) {
    const double now = watching->playback.time;
    choice->clip_start = now;
    // A start at or past the end would leave an empty or backwards clip, so the old end is
    // dropped: with an end at 20 s, marking the start at 20 or 25 clears it, while 19 keeps it.
    if (choice->clip_end && now >= *choice->clip_end) {
        choice->clip_end.reset();
    }
    // Setting a mark also selects the clip as what to export, even while the other mark is still
    // missing.
    choice->span = export_span::clip;
}

// Mirrors `mark_clip_start`: the newest mark wins and a start at or after it is dropped.
void mark_clip_end(Res<Watching> watching, ResMut<ExportChoice> choice) {
    const double now = watching->playback.time;
    choice->clip_end = now;
    if (choice->clip_start && *choice->clip_start >= now) {
        choice->clip_start.reset();
    }
    choice->span = export_span::clip;
}

void toggle_export_window(Res<Watching> watching, ResMut<ExportChoice> choice) {
    choice->open = !choice->open;
    // Copied on every toggle, so the window opens with the interface setting the viewer is
    // watching with, replacing whatever the export choice held before.
    choice->hud = watching->interface_shown;
}

// Only raises the flag; nothing is torn down inside the click.
void leave_replay(ResMut<LeaveRequested> leave) { leave->is_requested = true; }

namespace {

// --- The bar ---

/// The value of the bar panel's `Backdrop`.
constexpr float bar_backdrop = 22.0f;
/// How far the bar panel's frame stands out past its node, px.
constexpr float bar_frame_outset = panel_art::outset * bar_backdrop;

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.1f, 0.08f, 0.95f);
}  // namespace look

/// One button of the bar: its spawned text, label, list, tip and action.
struct ButtonSpec {
    std::string_view text;
    // Set for a button whose text follows the replay's state; `refresh_labels` then replaces
    // `text`, which is just the starting value.
    std::optional<Label> label;
    // Set for a button that opens a pick list; it becomes the button's `ListButton`.
    std::optional<ListKind> list;
    std::string_view title;
    std::string_view body;
    // A plain function pointer, so that the whole table can be a compile-time constant.
    void (*observer)(Trigger<Clicked>, Commands);
};

// The actions take different parameters, so they cannot share one pointer type. Each instance of
// this wrapper has the same signature and starts its own action as a system, which then receives
// the resources it asks for.
template <auto Action>
void run_action(Trigger<Clicked>, Commands cmds) {
    cmds.run_system_cached(Action);
}

// The buttons are spawned in this order. The size must match the number of entries: a larger one
// still compiles but leaves trailing entries with empty text and a null observer.
constexpr std::array<ButtonSpec, 10> bar_buttons = {{
    {"\u221210 s", std::nullopt, std::nullopt, "Back 10 Seconds",
     "The Left arrow goes back 5 seconds.", run_action<skip_back>},
    {"Pause", Label::PlayPause, std::nullopt, "Play and Pause (Space)",
     "While paused, Comma and Period step back and forward a frame.", run_action<toggle_pause>},
    {"+10 s", std::nullopt, std::nullopt, "Forward 10 Seconds",
     "The Right arrow goes forward 5 seconds.", run_action<skip_forward>},
    {"1\u00d7", Label::Speed, ListKind::Speed, "Speed",
     "Plays at a quarter of the speed up to four times it. Up and Down change it too.",
     run_action<toggle_speed_list>},
    {"HUD on", Label::Hud, std::nullopt, "Interface (H)",
     "Shows or hides the interface: unit frames, action bars, cast bars and the rest. Damage "
     "numbers show either way.",
     run_action<toggle_interface>},
    {"Camera: as played", Label::CameraView, ListKind::Camera, "Camera (C)",
     "As played: your hero, with your zoom and tilt from the match. Following: each hero in "
     "turn. Both swing round behind the hero the way it faces; drag to turn. Free: W, A, S and "
     "D move it, the wheel zooms, E and Q raise and lower it, Shift for faster; drag to turn. "
     "A saved video's free camera moves as you moved it while watching.",
     run_action<toggle_camera_list>},
    {"Clip Start", std::nullopt, std::nullopt, "Clip Start",
     "Marks the time now as where a saved video begins (a green line on the bar). Save Video "
     "then offers this clip or the whole match.",
     run_action<mark_clip_start>},
    {"Clip End", std::nullopt, std::nullopt, "Clip End",
     "Marks the time now as where a saved video ends (a green line on the bar). Save Video "
     "then offers this clip or the whole match.",
     run_action<mark_clip_end>},
    {"Save Video", std::nullopt, std::nullopt, "Save Video",
     "Saves the whole match or the clip as an MP4 with sound, at the size you pick.",
     run_action<toggle_export_window>},
    {"Leave Replay", std::nullopt, std::nullopt, "Leave Replay", "Back to town.",
     run_action<leave_replay>},
}};

}  // namespace

// Fills `panel` from the table, then adds the scrub row last, so that it comes below the buttons
// in the panel's column.
void spawn_buttons(Commands& cmds, Entity panel) {
    ui::Node row_node;
    // On a narrow window the buttons break into further lines instead of running off the screen.
    row_node.flex_wrap = ui::FlexWrap::Wrap;
    row_node.max_width = ui::Val::vw(94);
    row_node.column_gap = ui::px(6);
    row_node.row_gap = ui::px(4);
    row_node.justify_content = ui::JustifyContent::Center;
    row_node.align_items = ui::AlignItems::Center;
    const Entity row = cmds.spawn(row_node, Name{"replay buttons"}).set_parent(panel).id();

    ui::Node button_node;
    button_node.padding = ui::UiRect{ui::px(9), ui::px(9), ui::px(4), ui::px(4)};
    button_node.border = ui::UiRect::all(ui::px(1));
    button_node.justify_content = ui::JustifyContent::Center;
    for (const ButtonSpec& spec : bar_buttons) {
        // The tip is placed relative to the whole panel rather than the button, and the added
        // outset takes it past the frame that is drawn outside the panel's node.
        EntityCommands button =
            cmds.spawn(button_node, ui::BackgroundColor{look::button_face},
                       ui::BorderColor::all(look::bronze), UiButton{}, Carved{},
                       Tip{tip::Titled{spec.title, spec.body}},
                       TipBelow{panel, bar_frame_outset + 4.0f}, ui::RelativeCursorPosition{},
                       Name{std::string(spec.title)});
        button.set_parent(row).observe(spec.observer);
        if (spec.list) {
            button.insert(ListButton{*spec.list});
        }
        const Entity button_id = button.id();
        // The text is a separate child that ignores the pointer, so presses on the letters reach
        // the button that carries the observer.
        EntityCommands text =
            cmds.spawn(ui::Text{std::string(spec.text)},
                       ui::TextFont{{}, 12.0f, ui::FontWeight::Normal}, ui::TextColor{look::gold},
                       interface_shadow(),
                       ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap},
                       ui::Pickable::ignore());
        text.set_parent(button_id);
        if (spec.label) {
            // The label goes on the text entity, not on the button, because `refresh_labels` looks
            // for `Label` and `ui::Text` on the same entity.
            text.insert(*spec.label);
        }
    }
    spawn_scrub_row(cmds, panel);
}

void spawn_bar(OptRes<Watching> watching, Commands cmds) {
    // A live match enters the same state without `Watching` and so gets no bar.
    if (!watching) {
        return;
    }
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::px(10);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Start;
    // The root spans the full width only to centre the panel, so it ignores the pointer and does
    // not take clicks beside the bar. Its `Visibility` is what `hide_idle_bar` switches, and the
    // panel and its children follow it.
    const Entity root =
        cmds.spawn(root_node, BarRoot{}, ReplayUi{}, ui::GlobalZIndex{90}, ui::Pickable::ignore(),
                   transform::Visibility{}, Name{"replay bar"}, DespawnOnExit<InWorld>{InWorld{}})
            .id();
    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.padding = ui::UiRect{ui::px(12), ui::px(12), ui::px(6), ui::px(6)};
    panel_node.row_gap = ui::px(5);
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.max_width = ui::Val::vw(96);
    // The cursor position component is what lets `hide_idle_bar` see a cursor resting anywhere on
    // the panel, its buttons included.
    const Entity panel = cmds.spawn(panel_node, BarPanel{}, ReplayUi{}, Backdrop{bar_backdrop},
                                    ui::RelativeCursorPosition{}, KeepsPlatesClear{},
                                    Name{"replay panel"})
                             .set_parent(root)
                             .id();
    spawn_buttons(cmds, panel);
}

// --- Per frame ---

void hide_idle_bar(Res<Watching> watching, Res<OpenList> open, Res<Drag> drag,
                   OptRes<input::InputState> input, Res<RealTime> real, ResMut<LastStirred> stirred,
                   Query<const ui::RelativeCursorPosition&, With<BarPanel>> panels,
                   Query<transform::Visibility&, With<BarRoot>> roots) {
    const input::InputState& frame_input = input_or_none(input);
    // A paused replay, an open list and a running drag count as activity, so the bar does not
    // vanish while it is in use. Held keys and buttons count in every frame they stay down, not
    // just when pressed.
    bool active = watching->paused || open->list != ListKind::None ||
                  drag->target != DragTarget::Nothing || frame_input.mouse_motion.x != 0.0f ||
                  frame_input.mouse_motion.y != 0.0f || !frame_input.mouse_buttons.held.empty() ||
                  !frame_input.keys.held.empty();
    // A cursor lying still on the bar produces no motion, so it is checked separately.
    for (const ui::RelativeCursorPosition& cursor : panels) {
        active = active || cursor.is_over_subtree;
    }
    // Real time is used, so the replay's speed and pauses do not change how long the bar stays.
    const double now = real->elapsed_secs();
    if (active) {
        stirred.set_if_neq(LastStirred{now});
    }
    const double idle = now - stirred.get().at;
    // After the last activity at 100.0 s the bar still shows at 102.4 and is hidden from 102.5 on.
    // In an active frame `at` has just been set to `now`, so the idle time is 0 and the bar is
    // back in that same frame.
    const bool hidden = !(idle < idle_hide_seconds);
    const transform::Visibility wanted{hidden ? transform::Visibility::Mode::Hidden
                                              : transform::Visibility::Mode::Inherited};
    for (Mut<transform::Visibility> visibility : roots) {
        // Written only on a change, so a steady bar does not count as modified in every frame.
        visibility.set_if_neq(wanted);
    }
}

namespace {

/// Each press of Left and Right of the frame, in the order they came, jumps 5 s back or
/// forward from where the one before it landed.
void jump_by_arrows(Watching& watching, const input::InputState& input) {
    using input::KeyCode;
    // The pressed list says how many presses count and the event list gives their order across the
    // two keys, so both are needed. The order matters at the start of the replay: at 2 s, Left
    // then Right goes to 0 and then 5, while Right then Left goes to 7 and then 2.
    const std::vector<KeyCode>& pressed = input.keys.pressed_this_frame;
    auto lefts = std::ranges::count(pressed, KeyCode::ArrowLeft);
    auto rights = std::ranges::count(pressed, KeyCode::ArrowRight);
    for (const input::KeyboardInput& key : input.key_events) {
        // Releases and the repeats of a held key are not presses; holding an arrow jumps once.
        if (key.state != input::ButtonState::Pressed || key.repeat) {
            continue;
        }
        // Each event uses up one counted press, so events beyond the count in `pressed_this_frame`
        // move nothing.
        if (key.key_code == KeyCode::ArrowLeft && lefts > 0) {
            --lefts;
            watching.jump_to = jump_target_by(watching, -5.0);
        } else if (key.key_code == KeyCode::ArrowRight && rights > 0) {
            --rights;
            watching.jump_to = jump_target_by(watching, 5.0);
        }
    }
}

}  // namespace

// The order of the steps matters when one frame takes several keys: Space acts first, so the frame
// steps below already see the new pause state, and a restart from the end is the base that the
// arrows add to.
void replay_keys(OptRes<input::InputState> input, ResMut<Watching> watching,
                 NonSend<online::NetState> net) {
    const input::InputState& frame_input = input_or_none(input);
    const input::ButtonInput<input::KeyCode>& keys = frame_input.keys;
    using input::KeyCode;
    const bool any = keys.just_pressed(KeyCode::Space) || keys.just_pressed(KeyCode::ArrowLeft) ||
                     keys.just_pressed(KeyCode::ArrowRight) ||
                     keys.just_pressed(KeyCode::Period) || keys.just_pressed(KeyCode::Comma) ||
                     keys.just_pressed(KeyCode::ArrowUp) ||
                     keys.just_pressed(KeyCode::ArrowDown) || keys.just_pressed(KeyCode::KeyH) ||
                     keys.just_pressed(KeyCode::KeyC);
    // Frames without one of these keys leave before `Watching` is opened for writing.
    if (!any) {
        return;
    }
    Watching& w = *watching;
    // NOTE: every tap counts, also the several a slow frame takes together, and each adds to
    // a jump a click of this frame asked for.
    const auto taps = [&](KeyCode key) {
        return static_cast<double>(std::ranges::count(keys.pressed_this_frame, key));
    };
    if (keys.just_pressed(KeyCode::Space)) {
        toggle_pause_of(w);
    }
    jump_by_arrows(w, frame_input);
    if (w.paused) {
        // Comma and Period step by one tick of the simulation per tap, and only while paused.
        // Three taps of Period in one frame move three ticks; if both keys were tapped, Comma
        // alone counts.
        constexpr double tick = 1.0 / content::ticks_per_second;
        const double forward = taps(KeyCode::Period);
        const double back = taps(KeyCode::Comma);
        if (back > 0.0) {
            w.jump_to = jump_target_by(w, -back * tick);
        } else if (forward > 0.0) {
            w.jump_to = jump_target_by(w, forward * tick);
        }
    }
    w.speed = stepped_speed(w.speed, keys.just_pressed(KeyCode::ArrowUp),
                            keys.just_pressed(KeyCode::ArrowDown));
    if (keys.just_pressed(KeyCode::KeyH)) {
        w.interface_shown = !w.interface_shown;
    }
    if (keys.just_pressed(KeyCode::KeyC)) {
        // The cycle needs only the unit ids, so no class names are looked up. The list is read
        // afresh on each press and follows the current roster.
        const std::vector<Hero> heroes = watched_heroes(*net, nullptr, nullptr);
        w.camera = next_camera(w.camera, heroes);
    }
}

// Hands on the area the bar covers, frame included, so that other parts of the interface can make
// room. An empty `TopBar` means that there is no bar.
void publish_top_bar(OptRes<SavingVideo> saving,
                     Query<const transform::Visibility&, With<BarRoot>> roots,
                     Query<const ui::ComputedNode&, With<BarPanel>> panels,
                     ResMut<TopBar> top_bar) {
    // NOTE: a video being saved draws without the bar, and an idle bar hides: the parts under
    // it go back to their own places rather than keep clear of a bar that is not there.
    bool is_shown = false;
    // Only the root's own mode is read, which `hide_idle_bar` sets; that is why this system runs
    // after it in the update stage.
    for (const transform::Visibility& visibility : roots) {
        is_shown = is_shown || visibility.mode != transform::Visibility::Mode::Hidden;
    }
    TopBar bar;
    if (!saving && is_shown) {
        for (const ui::ComputedNode& panel : panels) {
            // A panel that has not been laid out yet has no height and would publish a bogus area.
            if (panel.size.y <= 0.0f) {
                continue;
            }
            const ui::Rect rect = panel.rect();
            const float scale = panel.inverse_scale_factor;
            // The layout's rectangle is in physical pixels and the outset in logical ones, so the
            // rectangle is scaled before the outset is applied: at an inverse scale of 0.5, an
            // edge at 1500 becomes 750 plus the outset.
            const float left = rect.min.x * scale - bar_frame_outset;
            const float right = rect.max.x * scale + bar_frame_outset;
            // A bottom of 0 marks that no panel has been taken yet. The first one sets left and
            // right outright, since a minimum against the default left of an empty `TopBar` could
            // keep that default instead.
            const bool is_first = bar.bottom <= 0.0f;
            bar.bottom = std::max(bar.bottom, rect.max.y * scale + bar_frame_outset);
            bar.left = is_first ? left : std::min(bar.left, left);
            bar.right = is_first ? right : std::max(bar.right, right);
        }
    }
    top_bar.set_if_neq(bar.bottom > 0.0f ? bar : TopBar{});
}

// Leaves no stale area behind for the next screen once the world is left.
void reset_top_bar(ResMut<TopBar> top_bar) { top_bar.set_if_neq(TopBar{}); }

// The first switch answers the labels that depend on `Watching` alone; the camera label breaks out
// of it and is settled by the camera's mode, and a followed hero by the roster.
std::string label_text(Label label, const Watching& watching, const online::NetState& net) {
    switch (label) {
        case Label::PlayPause:
            return watching.paused ? "Play" : "Pause";
        case Label::Speed:
            return speed_text(watching.speed);
        case Label::Hud:
            return watching.interface_shown ? "HUD on" : "HUD off";
        case Label::CameraView:
            break;
    }
    switch (watching.camera.mode) {
        case CameraMode::AsPlayed:
            return "Camera: as played";
        case CameraMode::Free:
            return "Camera: free";
        case CameraMode::Following:
            break;
    }
    if (net.session && net.session->match.roster) {
        for (const protocol::RosterEntry& unit : net.session->match.roster->units) {
            if (unit.unit == watching.camera.unit) {
                return "Camera: " + unit.name;
            }
        }
    }
    // Reached when the followed unit is not in the roster or there is no roster yet, for example
    // "Camera: Unit 7".
    return fmt::format("Camera: Unit {}", watching.camera.unit);
}

void refresh_labels(Res<Watching> watching, NonSend<online::NetState> net,
                    Query<const Label&, ui::Text&> texts) {
    for (auto [label, text] : texts) {
        std::string wanted = label_text(label, *watching, *net);
        // Compared through the read access first, so an unchanged label is not written and gives
        // the layout no reason to run again.
        if (text.get().value != wanted) {
            text->value = std::move(wanted);
        }
    }
}

void ControlsPlugin::build(App& app) const {
    // `hide_idle_bar` takes `OpenList` and `Drag` as required resources, so they are set up here
    // as well and the bar does not depend on the list and scrub plugins being added first. The
    // systems that require `Watching` run only while it exists, whereas `publish_top_bar` runs
    // regardless and publishes an empty area when there is no bar.
    app.init_resource<LastStirred>()
        .init_resource<ExportChoice>()
        .init_resource<LeaveRequested>()
        .init_resource<OpenList>()
        .init_resource<Drag>()
        .init_resource<TopBar>()
        .add_systems(OnEnter{AppState::Match}, spawn_bar)
        .add_systems(OnExit{InWorld{}}, reset_top_bar)
        // NOTE: once the bar's showing is decided, so the parts under it stand clear on the
        // frame it comes back; and again after the layout, so a bar whose labels changed is
        // handed on at once. A steady bar writes nothing.
        .configure_sets(Update, sets(TopBarSet::Published).in_set(PlaySet::Present))
        .add_systems(Update,
                     system(publish_top_bar).after(hide_idle_bar).in_set(TopBarSet::Published))
        .add_systems(PostUpdate, system(publish_top_bar).after(ui::UiSystems::Layout))
        .add_systems(Update, system(hide_idle_bar)
                                 .in_set(PlaySet::Present)
                                 .run_if(resource_exists<Watching>() &&
                                         !resource_exists<SavingVideo>()))
        // NOTE: the keys act before the frame's playback step, as the bar's buttons do: a
        // Space and a Clip Start that a slow frame takes together mark the clip where the
        // replay stands paused, not a frame's step before it.
        .add_systems(Update, system(replay_keys)
                                 .in_set(PlaySet::Input)
                                 .run_if(resource_exists<Watching>()))
        .add_systems(Update, system(refresh_labels)
                                 .after(hide_idle_bar)
                                 .in_set(PlaySet::Present)
                                 .run_if(resource_exists<Watching>()));
}

}  // namespace vornhall::play::replay
