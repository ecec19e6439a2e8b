#pragma once
// The replay's controls: the bar across the top of the screen with its ten buttons, the scrub
// row under them (the played part, the clip's span and marks, the time under the cursor and
// the clock), the speed and camera pick lists, the fixed replay keys, the labels that follow
// the replay's state and the bar's hiding while nobody touches anything. Everything here acts
// only while a replay is watched (`Watching`); a live match gets no bar.
//
// Index: Plugins · Bar · Scrub row · Lists · Shared rules

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>

#include "engine/app/app.hpp"

#include "client/play/replay/replay.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::replay {

// --- Plugins ---

/// The bar: `LastStirred`, spawning the bar on entering a watched match, and in
/// `PlaySet::Present`, while a replay is watched, the chain `hide_idle_bar` (not while a video
/// is saved), `replay_keys`, `refresh_labels`.
struct ControlsPlugin {
    void build(ecs::App& app) const;
};

/// The scrub row: `Drag`, and in `PlaySet::Present` while a replay is watched `drag_scrub`
/// then `show_scrub`.
struct ScrubPlugin {
    void build(ecs::App& app) const;
};

/// The pick lists: `OpenList`, and in `PlaySet::Present` while a replay is watched the chain
/// `close_lists`, `build_list_panel`, `put_away_tips`, `place_list_panel`.
struct ListsPlugin {
    void build(ecs::App& app) const;
};

// --- Bar ---

/// Marks the top nodes of the replay's interface (the bar's root and panel, the list panel,
/// the export window): the HUD hiding leaves them alone.
struct ReplayUi {
    bool operator==(const ReplayUi&) const = default;
};

/// Marks the bar's root node (what the idle hiding hides).
struct BarRoot {
    bool operator==(const BarRoot&) const = default;
};

/// Marks the bar's visible panel: a cursor resting on it keeps the bar shown.
struct BarPanel {
    bool operator==(const BarPanel&) const = default;
};

/// The text of a button that follows the replay's state (one byte).
enum class Label : std::uint8_t {
    PlayPause = 0,
    Speed = 1,
    Hud = 2,
    CameraView = 3,
};

/// The application's elapsed real time, seconds, at the last frame with any sign of activity
/// (resource; 0 at start, never reset).
struct LastStirred {
    double at = 0.0;
    bool operator==(const LastStirred&) const = default;
};

/// Seconds without activity after which the bar hides.
inline constexpr double idle_hide_seconds = 2.5;

// --- Scrub row ---

/// The bar standing for the whole recording (it takes the presses).
struct Scrub {
    bool operator==(const Scrub&) const = default;
};
/// The fill up to the playback position.
struct Played {
    bool operator==(const Played&) const = default;
};
/// The translucent highlight between the clip marks.
struct ClipSpan {
    bool operator==(const ClipSpan&) const = default;
};
/// A clip mark: false the start mark, true the end mark.
struct ClipEnd {
    bool is_end = false;
    bool operator==(const ClipEnd&) const = default;
};
/// The box of the time under the cursor (its text is a child).
struct HoverTime {
    bool operator==(const HoverTime&) const = default;
};
/// The clock text: playback time and length.
struct Clock {
    bool operator==(const Clock&) const = default;
};

/// What a scrub drag moves (one byte).
enum class DragTarget : std::uint8_t {
    StartMark = 0,
    EndMark = 1,
    Playhead = 2,
    Nothing = 255,
};

/// The scrub bar's drag (resource).
struct Drag {
    /// The application time (seconds) of the last jump asked and its target (replay seconds).
    std::optional<std::pair<double, double>> last_jump;
    DragTarget target = DragTarget::Nothing;
    bool operator==(const Drag&) const = default;
};

/// While the playhead is dragged, jumps come at most this often (application seconds) ...
inline constexpr double drag_jump_interval = 0.1;
/// ... and only for moves longer than this (replay seconds).
inline constexpr double drag_jump_min_move = 0.001;
/// The shortest clip a mark drag leaves, seconds.
inline constexpr double min_clip = 0.2;

// --- Lists ---

/// A pick list, or none (one byte).
enum class ListKind : std::uint8_t {
    Speed = 0,
    Camera = 1,
    None = 2,
};

/// Which pick list is open (resource; none at start).
struct OpenList {
    ListKind list = ListKind::None;
    bool operator==(const OpenList&) const = default;
};

/// On a bar button: the list it opens.
struct ListButton {
    ListKind list = ListKind::Speed;
    bool operator==(const ListButton&) const = default;
};

/// On the open list's panel: the list it shows.
struct ListPanel {
    ListKind list = ListKind::Speed;
    bool operator==(const ListPanel&) const = default;
};

/// On a list entry: what picking it chooses, a speed or a camera.
struct Pick {
    std::variant<float, CameraChoice> choice;
    bool operator==(const Pick&) const = default;
};

/// On a list button while its list is open: its tip as it was, given back when it closes.
struct PutAway {
    Tip kept;
    bool operator==(const PutAway&) const = default;
};

/// The playback speeds of the speed list and the Up and Down keys.
inline constexpr std::array<float, 5> speed_steps = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

// --- Shared rules ---

/// One hero of the watched match as the camera choices list it.
struct Hero {
    std::uint16_t unit = 0;
    std::string name;
    /// The class's key; none for a hero without a (known) class.
    std::optional<std::string> class_key;
    bool operator==(const Hero&) const = default;
};

/// "m:ss" of `seconds` truncated (minutes never folded into hours; negatives read 0:00).
[[nodiscard]] std::string clock_text(double seconds);

/// The speed label: "¼×", "½×", else the shortest decimal that reads back as `speed`, then "×".
[[nodiscard]] std::string speed_text(float speed);

/// The play and pause toggle: a paused replay standing at its end jumps to 0; then the pause
/// flips.
void toggle_pause_of(Watching& watching);

/// Where a jump of `seconds` (back when negative) from where the replay is headed lands: from
/// the jump already asked for and not yet carried out (one past the end from the end), else
/// from the playback's time; never before 0, and forward with no bound (the playback step
/// stops at the end). So presses and clicks that one slow frame takes together add up.
[[nodiscard]] double jump_target_by(const Watching& watching, double seconds);

/// The speed after the Up and Down keys (both use the step found before either applies).
[[nodiscard]] float stepped_speed(float speed, bool up, bool down);

/// The camera after C: as played, each hero in turn, free, as played again.
[[nodiscard]] CameraChoice next_camera(CameraChoice now, std::span<const Hero> heroes);

/// The percentage of the bar's width at `time` of a recording `length` seconds long.
[[nodiscard]] float bar_percent(double time, double length);

}  // namespace vornhall::play::replay
