#pragma once
// The game menu: one window in the lobby ("Settings") and in the world ("Game Menu") with six
// settings pages and the menu's commands, shown while `MenuState::open` is set. Buttons never
// act by themselves: each appends its `MenuAction` to `Pressed`, `apply_pressed_actions`
// carries the list out once a frame in press order, `drag_sliders` follows a held slider and
// the arrow keys over one, and `refresh_menu_widgets` makes every widget show the state.
//
// Index: Plugin · Resources · Actions · Components · One-shot systems · Builders · Systems

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/clock.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/menu_links.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/world_windows.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::input {
struct InputState;
}

namespace vornhall::transform {
struct Visibility;
}

namespace vornhall::ui {
struct ComputedNode;
struct Node;
struct RelativeCursorPosition;
}  // namespace vornhall::ui

namespace vornhall::wc3 {
struct SoundCue;
}

namespace vornhall::toolkit {
struct Carved;
struct ChildSpawner;
}  // namespace vornhall::toolkit

namespace vornhall::settings {
struct HoldUiScale;
}  // namespace vornhall::settings

namespace vornhall::play {
struct Sounds;
}  // namespace vornhall::play

namespace vornhall::play::replay {
struct WatchRequested;
}

namespace vornhall::play::scoreboard {
struct ShuffleStanding;
}

namespace vornhall::play::menu {

// --- Plugin ---

/// Adds the menu's six resources with their resets (leaving the world: all six; leaving the
/// lobby: `MenuState`, `Pressed`, `Sliding`), the lobby's and the world's menu windows, the
/// lobby's Escape, and `apply_pressed_actions`, `drag_sliders` and `refresh_menu_widgets`
/// twice: in `PlaySet::Present` and while `AppState` is Lobby (never both in one frame).
/// Also answers the tooltips' key texts from `Settings`.
struct MenuPlugin {
    void build(ecs::App& app) const;
};

/// The game menu's Escape handling, in the world and in the lobby. Features that close on
/// Escape and take the key order themselves before it, so the same press does not also open
/// the menu.
enum class MenuSet : std::uint8_t {
    Escape = 0,
};

// --- Resources ---

/// What a check box flips: one on-off field of `Settings`.
struct ToggleKind {
    enum Field : std::uint8_t {
        DeselectOnClick, EnemyPlates, FriendlyPlates, OutgoingNumbers, IncomingNumbers,
        OffscreenArrows, CooldownNumbers, ShowFps, ShowLatency, DamageMeter, RecordMatches,
        ClassIcons, LockActionBar, BakedLight, Bloom, Vignette, SpellLighting, WeaponTrails,
        TargetOutline, Weather, Grass, Vsync, OpeningFlyOver, WheelCallout, Teammates, Stereo,
    };
    Field field = DeselectOnClick;
    /// `WheelCallout` only: the callout's index on the wheel, 0 to 4 (3 out of mana, 4
    /// controlled; 0 to 2 have no setting).
    std::uint8_t callout = 0;
    bool operator==(const ToggleKind&) const = default;
};

namespace menu_action {
struct Capture {
    BoundAction action;
    bool operator==(const Capture&) const = default;
};
struct ShowPage {
    std::uint8_t page = 0;
    bool operator==(const ShowPage&) const = default;
};
struct Toggle {
    ToggleKind toggle;
    bool operator==(const Toggle&) const = default;
};
struct SetScreen {
    Screen value = Screen::Windowed;
    bool operator==(const SetScreen&) const = default;
};
struct SetAntialiasing {
    Antialiasing value = Antialiasing::Off;
    bool operator==(const SetAntialiasing&) const = default;
};
struct SetShadows {
    ShadowQuality value = ShadowQuality::Off;
    bool operator==(const SetShadows&) const = default;
};
struct PressSlider {
    SliderKind slider = SliderKind::MasterVolume;
    bool operator==(const PressSlider&) const = default;
};
struct EditLayout {
    bool operator==(const EditLayout&) const = default;
};
struct ResetPositions {
    bool operator==(const ResetPositions&) const = default;
};
struct LayoutDone {
    bool operator==(const LayoutDone&) const = default;
};
struct StartQuickBind {
    bool operator==(const StartQuickBind&) const = default;
};
struct QuickBindOkay {
    bool operator==(const QuickBindOkay&) const = default;
};
struct QuickBindCancel {
    bool operator==(const QuickBindCancel&) const = default;
};
struct QuickBindDefaults {
    bool operator==(const QuickBindDefaults&) const = default;
};
struct ResetPage {
    bool operator==(const ResetPage&) const = default;
};
struct LeaveMatch {
    bool operator==(const LeaveMatch&) const = default;
};
struct WatchLastMatch {
    bool operator==(const WatchLastMatch&) const = default;
};
struct SignOut {
    bool operator==(const SignOut&) const = default;
};
struct AccountPage {
    bool operator==(const AccountPage&) const = default;
};
struct SaveProgress {
    bool operator==(const SaveProgress&) const = default;
};
struct ExitGame {
    bool operator==(const ExitGame&) const = default;
};
struct CloseMenu {
    bool operator==(const CloseMenu&) const = default;
};
}  // namespace menu_action

/// What a menu button stands for: a binding to capture, or one of the menu's commands.
using MenuAction =
    std::variant<menu_action::Capture, menu_action::ShowPage, menu_action::Toggle,
                 menu_action::SetScreen, menu_action::SetAntialiasing, menu_action::SetShadows,
                 menu_action::PressSlider, menu_action::EditLayout, menu_action::ResetPositions,
                 menu_action::LayoutDone, menu_action::StartQuickBind, menu_action::QuickBindOkay,
                 menu_action::QuickBindCancel, menu_action::QuickBindDefaults,
                 menu_action::ResetPage, menu_action::LeaveMatch, menu_action::WatchLastMatch,
                 menu_action::SignOut, menu_action::AccountPage, menu_action::SaveProgress,
                 menu_action::ExitGame, menu_action::CloseMenu>;

/// The actions of the menu buttons pressed since `apply_pressed_actions` last ran, in press
/// order (resource; empty by default).
struct Pressed {
    std::vector<MenuAction> actions;
    bool operator==(const Pressed&) const = default;
};

/// The menu's clock for slider presses (monotonic).
using MenuInstant = MonotonicClock::time_point;

/// The slider pressed last with the time of that press, and the slider being dragged
/// (resource; nothing pressed or dragged by default).
struct Sliding {
    SliderKind last_slider = SliderKind::MasterVolume;
    std::optional<MenuInstant> last_press;
    std::optional<SliderKind> dragged;
    bool operator==(const Sliding&) const = default;
};

/// The note line of the quick keybind bar (resource; empty by default).
struct QuickBindNote {
    std::string text;
    bool operator==(const QuickBindNote&) const = default;
};

/// Where the time of a slider press comes from (resource; the monotonic clock by default,
/// tests swap in their own). Not the game's clock: a paused replay holds that one still, and
/// two presses a while apart would count as one double press.
struct MenuClock {
    std::function<MenuInstant()> now = [] { return MonotonicClock::now(); };
};

/// Two presses on the same slider closer than this reset it (seconds).
inline constexpr float double_press_seconds = 0.35f;

// --- Components ---

// `MenuRoot` (menu_state.hpp) marks the window's root; shown while `MenuState::open` is set.

/// Marks every button of the menu (not the check boxes and sliders); its `Carved` is lit
/// while its `Picks` is the current choice.
struct MenuButton {
    bool operator==(const MenuButton&) const = default;
};

/// On the label of a menu button: the size, colour and shadow it was given. A label too wide for
/// its button is drawn smaller (never below `min_button_label`), and the label of a lit button (the
/// page shown, a chosen value) is drawn dark without a shadow, so that it stands out from the lit
/// highlight.
struct ButtonLabel {
    float size = 14.0f;
    ui::Color color = ui::white;
    ui::TextShadow shadow;
    bool operator==(const ButtonLabel&) const = default;
};

/// The smallest size a menu button's label is fitted down to.
inline constexpr float min_button_label = 10.0f;

namespace pick {
struct PageTab {
    std::uint8_t page = 0;
    bool operator==(const PageTab&) const = default;
};
struct CaptureBinding {
    BoundAction action;
    bool operator==(const CaptureBinding&) const = default;
};
struct ScreenValue {
    Screen value = Screen::Windowed;
    bool operator==(const ScreenValue&) const = default;
};
struct AntialiasingValue {
    Antialiasing value = Antialiasing::Off;
    bool operator==(const AntialiasingValue&) const = default;
};
struct ShadowsValue {
    ShadowQuality value = ShadowQuality::Off;
    bool operator==(const ShadowsValue&) const = default;
};
}  // namespace pick

/// The choice a menu button stands for; the button is drawn chosen while it is current.
struct Picks {
    std::variant<pick::PageTab, pick::CaptureBinding, pick::ScreenValue, pick::AntialiasingValue,
                 pick::ShadowsValue>
        choice;
    bool operator==(const Picks&) const = default;
};

/// Marks a settings page's root with its index (0 to 5); shown while it equals the page.
struct Page {
    std::uint8_t index = 0;
    bool operator==(const Page&) const = default;
};

/// The tick of a check box; shown while its setting is on.
struct CheckMark {
    ToggleKind toggle;
    bool operator==(const CheckMark&) const = default;
};

namespace menu_value {
struct BindingText {
    BoundAction action;
    bool operator==(const BindingText&) const = default;
};
struct SliderText {
    SliderKind slider = SliderKind::MasterVolume;
    bool operator==(const SliderText&) const = default;
};
struct ResetPageLabel {
    bool operator==(const ResetPageLabel&) const = default;
};
struct QuickBindText {
    bool operator==(const QuickBindText&) const = default;
};
}  // namespace menu_value

/// What a text of the menu shows; the refresh rewrites it.
struct MenuValue {
    std::variant<menu_value::BindingText, menu_value::SliderText, menu_value::ResetPageLabel,
                 menu_value::QuickBindText>
        value;
    bool operator==(const MenuValue&) const = default;
};

/// A slider's track; pressing and dragging on it sets the slider.
struct SliderTrack {
    SliderKind slider = SliderKind::MasterVolume;
    bool operator==(const SliderTrack&) const = default;
};

/// The filled part of a slider's track; its width follows the value.
struct SliderFill {
    SliderKind slider = SliderKind::MasterVolume;
    bool operator==(const SliderFill&) const = default;
};

/// A slider's knob; its left offset follows the value.
struct SliderKnob {
    SliderKind slider = SliderKind::MasterVolume;
    bool operator==(const SliderKnob&) const = default;
};

/// On each action bar slot button: the action quick keybind mode binds there.
struct KeyTarget {
    BoundAction action;
    bool operator==(const KeyTarget&) const = default;
};

/// Marks the quick keybind bar's root; shown while quick keybind mode is on.
struct QuickBindBar {
    bool operator==(const QuickBindBar&) const = default;
};

/// Marks the HUD layout editor bar's root; shown while the layout is edited.
struct EditBar {
    bool operator==(const EditBar&) const = default;
};

// --- One-shot systems (run by other screens' buttons) ---

/// Cancels a pending capture and flips `open`; nothing else changes.
void toggle_menu(ecs::ResMut<toolkit::menu::MenuState> state);

/// Opens the menu on the page it showed last; a pending capture stays.
void open_settings(ecs::ResMut<toolkit::menu::MenuState> state);

// --- Builders ---

/// Where the window is: the lobby (none), the town (true) or a match (false).
using MenuPlace = std::optional<bool>;

/// A text's font size, colour and the text itself, as the builders take a label.
struct Label {
    std::string text;
    float size = 14.0f;
    ui::Color color = ui::white;
};

/// Spawns a section header (gold title, divider) under `parent`.
void spawn_section_header(ChildSpawner parent, std::string_view title);

/// Spawns a slider row of `kind` (label, optional tip, track with fill and knob, value text).
void spawn_slider_row(ChildSpawner parent, SliderKind kind, std::optional<std::string_view> tip);

/// Spawns a check box row of `toggle` (box, tick, label and tip; a click anywhere toggles).
void spawn_checkbox_row(ChildSpawner parent, ToggleKind toggle);

/// Spawns a menu button of `width` px with `label` that appends `action` when clicked;
/// returns the button.
ecs::Entity spawn_menu_button(ChildSpawner parent, float width, const Label& label,
                              MenuAction action);

/// A menu button whose label shows `value` (the refresh writes its text); returns the button.
ecs::Entity spawn_value_button(ChildSpawner parent, const Label& label, MenuValue value,
                               float width, MenuAction action);

/// Fills the page panel: the border frame and the six pages (hidden), for `place`.
void spawn_settings_pages(MenuPlace place, ChildSpawner panel);

/// Spawns the hidden HUD layout bar ("Edit Mode"; run on entering the world).
void spawn_layout_bar(ecs::Commands cmds);

/// Spawns the hidden quick keybind bar with its note line (run on entering the world).
void spawn_quick_bind_bar(ecs::Commands cmds);

/// Spawns the hidden game menu window for `place`; `guest` is read only in the town.
void spawn_menu_in(ecs::Commands& cmds, MenuPlace place, bool guest);

/// The label and tip of a check box.
struct ToggleText {
    std::string_view label;
    std::string_view tip;
};
[[nodiscard]] ToggleText toggle_text(ToggleKind toggle);

/// The label of a slider.
[[nodiscard]] std::string_view slider_label(SliderKind kind);

/// Whether the setting a check box shows is on (`WheelCallout` 0 to 2: always).
[[nodiscard]] bool toggle_value(const Settings& settings, ToggleKind toggle);

/// Flips the setting of a check box (`WheelCallout` 0 to 2: nothing).
void flip_toggle(Settings& settings, ToggleKind toggle);

/// The low and high end of a slider's range.
struct SliderSpan {
    float low = 0.0f;
    float high = 1.0f;
};
[[nodiscard]] SliderSpan slider_span(SliderKind kind);

/// The text a slider's value shows: "90°" for the field of view, else "80%".
[[nodiscard]] std::string slider_text(const Settings& settings, SliderKind kind);

/// Where a slider's fill ends and its knob stands, in percent of the track (0 to 100).
[[nodiscard]] float slider_percent(const Settings& settings, SliderKind kind);

/// Whether `capturing` matches `action`: the same kind, and for the kinds with several
/// bindings also the same index.
[[nodiscard]] bool same_action(const BoundAction& capturing, const BoundAction& action);

// --- Systems ---

/// What leaving asks for: the match, a replay, the shuffle or the program.
struct MenuLeaving : ecs::ParamGroup {
    ecs::OptResMut<LeaveRequested> leave;
    ecs::OptResMut<replay::WatchRequested> watch;
    ecs::OptRes<scoreboard::ShuffleStanding> standing;
    ecs::OptResMut<LeaveShuffle> leave_shuffle;
    ecs::MessageWriter<ecs::AppExit> exit;
};

/// Carries out `Pressed` in press order and empties it.
void apply_pressed_actions(ecs::ResMut<Pressed> pressed,
                           ecs::ResMut<toolkit::menu::MenuState> state,
                           ecs::ResMut<Sliding> sliding, ecs::ResMut<QuickBindNote> note,
                           ecs::ResMut<Settings> settings, ecs::Res<MenuClock> clock,
                           MenuLeaving leaving, ecs::Commands cmds);

/// Follows a dragged slider and the arrow keys over a hovered one.
void drag_sliders(ecs::Res<input::InputState> input, ecs::ResMut<Sliding> sliding,
                  ecs::ResMut<Settings> settings, ecs::ResMut<HoldUiScale> hold,
                  ecs::Query<const SliderTrack&, const ui::RelativeCursorPosition&> tracks,
                  ecs::OptRes<Sounds> sounds, ecs::MessageWriter<wc3::SoundCue> cues);

/// The entities the refresh writes.
using MenuRoots = ecs::Query<transform::Visibility&, ecs::With<toolkit::menu::MenuRoot>>;
using EditBars = ecs::Query<transform::Visibility&, ecs::Has<EditBar>,
                            ecs::Or<ecs::With<EditBar>, ecs::With<QuickBindBar>>,
                            ecs::Without<toolkit::menu::MenuRoot>>;
using PickButtons = ecs::Query<const Picks*, Carved&, ecs::With<MenuButton>>;
using Pages =
    ecs::Query<const Page&, transform::Visibility&, ecs::Without<toolkit::menu::MenuRoot>,
               ecs::Without<EditBar>, ecs::Without<QuickBindBar>, ecs::Without<CheckMark>>;
using CheckMarks =
    ecs::Query<const CheckMark&, transform::Visibility&, ecs::Without<toolkit::menu::MenuRoot>,
               ecs::Without<EditBar>, ecs::Without<QuickBindBar>>;
using SliderFills = ecs::Query<const SliderFill&, ui::Node&, ecs::Without<SliderKnob>>;
using SliderKnobs = ecs::Query<const SliderKnob&, ui::Node&, ecs::Without<SliderFill>>;
using ValueTexts = ecs::Query<const MenuValue&, ui::Text&>;

/// The menu's controls: edit bars, pick buttons, check marks, sliders and values.
struct MenuControls : ecs::ParamGroup {
    EditBars bars;
    PickButtons buttons;
    CheckMarks marks;
    SliderFills fills;
    SliderKnobs knobs;
    ValueTexts texts;
};

/// Brings every menu widget in line with `MenuState`, `Settings` and `QuickBindNote`.
void refresh_menu_widgets(ecs::Res<toolkit::menu::MenuState> state, ecs::Res<Settings> settings,
                          ecs::Res<QuickBindNote> note, MenuRoots roots, MenuControls controls,
                          Pages pages);

/// The label size that fits a text `width` px wide at `size` into `room` px: `own` when it
/// fits at its own size, else smaller in proportion, down to `min_button_label`.
[[nodiscard]] float fitted_label_size(float own, float size, float width, float room) noexcept;

/// Fits each menu button's label into its button from the last layout and keeps the colour
/// and shadow of its `ButtonLabel`, lit or not; writes only changes.
void show_button_labels(
    ecs::Query<const ButtonLabel&, const ecs::Parent&, const ui::ComputedNode&, ui::TextFont&,
               ui::TextColor&, ui::TextShadow&>
        labels,
    ecs::Query<const ui::ComputedNode&, ecs::With<MenuButton>> buttons);

}  // namespace vornhall::play::menu
