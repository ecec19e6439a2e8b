#pragma once
// The systems and routines of the replay's controls, scrub row and lists; only the replay's
// own files and tests include this.

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/core/log_once.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/toolkit/button.hpp"

namespace vornhall::play::replay {

// --- Shared ---

/// The frame's input, or no input at all when the app has none (a headless client).
[[nodiscard]] inline const input::InputState& input_or_none(
    const ecs::OptRes<input::InputState>& input) {
    static const input::InputState none;
    return input ? input.get() : none;
}

/// The watched match's heroes (roster units without an owner) in roster order; none without
/// a session or roster. A class index the content does not have leaves the hero without a
/// class and sets `foreign_class`.
[[nodiscard]] std::vector<Hero> watched_heroes(const online::NetState& net,
                                               const online::NetContent* content,
                                               bool* foreign_class);

/// The watched recording's length, seconds (0 without one).
[[nodiscard]] double watched_length(const Watching& watching);

// --- Bar (controls.cpp) ---

/// On entering a match while a replay is watched: the bar's root and panel, its buttons and
/// its scrub row.
void spawn_bar(ecs::OptRes<Watching> watching, ecs::Commands cmds);

/// The two rows of the bar under `panel`, with their observers, labels and list buttons.
void spawn_buttons(ecs::Commands& cmds, ecs::Entity panel);

void skip_back(ecs::ResMut<Watching> watching);
void skip_forward(ecs::ResMut<Watching> watching);
void toggle_pause(ecs::ResMut<Watching> watching);
void toggle_speed_list(ecs::ResMut<OpenList> open);
void toggle_interface(ecs::ResMut<Watching> watching);
void toggle_camera_list(ecs::ResMut<OpenList> open);
void mark_clip_start(ecs::Res<Watching> watching, ecs::ResMut<ExportChoice> choice);
void mark_clip_end(ecs::Res<Watching> watching, ecs::ResMut<ExportChoice> choice);
void toggle_export_window(ecs::Res<Watching> watching, ecs::ResMut<ExportChoice> choice);
void leave_replay(ecs::ResMut<LeaveRequested> leave);

/// Hides the bar after `idle_hide_seconds` of real time without activity; shows it again on
/// the next sign of it.
void hide_idle_bar(ecs::Res<Watching> watching, ecs::Res<OpenList> open, ecs::Res<Drag> drag,
                   ecs::OptRes<input::InputState> input, ecs::Res<ecs::RealTime> real,
                   ecs::ResMut<LastStirred> stirred,
                   ecs::Query<const ui::RelativeCursorPosition&, ecs::With<BarPanel>> panels,
                   ecs::Query<transform::Visibility&, ecs::With<BarRoot>> roots);

/// The fixed replay keys: Space, Left, Right, Period, Comma, Up, Down, H and C.
void replay_keys(ecs::OptRes<input::InputState> input, ecs::ResMut<Watching> watching,
                 ecs::NonSend<online::NetState> net);

/// Writes the bar panel's laid-out bottom, left and right edges, its frame included, into
/// `TopBar` every frame in the world (in Update from the panel's last layout once the bar's
/// showing is decided, and after the layout); no bar without one, while the idle bar hides or
/// while a video is saved.
void publish_top_bar(ecs::OptRes<SavingVideo> saving,
                     ecs::Query<const transform::Visibility&, ecs::With<BarRoot>> roots,
                     ecs::Query<const ui::ComputedNode&, ecs::With<BarPanel>> panels,
                     ecs::ResMut<TopBar> top_bar);

/// Clears `TopBar` on leaving the world, with the bar.
void reset_top_bar(ecs::ResMut<TopBar> top_bar);

/// The text a labelled button shows for the replay's state.
[[nodiscard]] std::string label_text(Label label, const Watching& watching,
                                     const online::NetState& net);

/// Writes each labelled text that differs from `label_text`.
void refresh_labels(ecs::Res<Watching> watching, ecs::NonSend<online::NetState> net,
                    ecs::Query<const Label&, ui::Text&> texts);

// --- Scrub row (scrub.cpp) ---

/// The scrub row under `panel`: the bar with its fill, span, marks and hover label, then the
/// clock.
void spawn_scrub_row(ecs::Commands& cmds, ecs::Entity panel);

/// A press on the bar jumps there and starts dragging the playhead.
void on_scrub_press(ecs::Trigger<ui::Pointer<ui::Press>> press,
                    ecs::Query<const ui::RelativeCursorPosition&, ecs::With<Scrub>> bars,
                    ecs::ResMut<Watching> watching, ecs::ResMut<Drag> drag,
                    ecs::Res<ecs::RealTime> real);

/// A press on a clip mark starts dragging it (the bar does not see the press).
void on_clip_end_press(ecs::Trigger<ui::Pointer<ui::Press>> press,
                       ecs::Query<const ClipEnd&> marks, ecs::ResMut<Drag> drag);

/// Carries a drag on: playhead jumps (spaced) or mark moves; ends it on release.
void drag_scrub(ecs::ResMut<Drag> drag, ecs::OptRes<input::InputState> input,
                ecs::Res<ecs::RealTime> real,
                ecs::Query<const ui::RelativeCursorPosition&, ecs::With<Scrub>> bars,
                ecs::ResMut<Watching> watching, ecs::ResMut<ExportChoice> choice);

/// The scrub's played part, clip spans, marks, hover and clocks.
struct ScrubWidgets : ecs::ParamGroup {
    ecs::Query<ui::Node&, ecs::With<Played>> played;
    ecs::Query<ui::Node&, transform::Visibility&, ecs::With<ClipSpan>> spans;
    ecs::Query<const ClipEnd&, ui::Node&, transform::Visibility&> marks;
    ecs::Query<const ecs::Children&, ui::Node&, transform::Visibility&, ecs::With<HoverTime>>
        hovers;
    ecs::Query<ui::Text&, ecs::Without<Clock>, ecs::Without<Label>> hover_texts;
    ecs::Query<ui::Text&, ecs::With<Clock>> clocks;
};

/// Draws the fill, the span, the marks, the hover label and the clock, writing only changes.
void show_scrub(ecs::Res<Watching> watching, ecs::Res<ExportChoice> choice, ecs::Res<Drag> drag,
                ecs::Query<const ui::RelativeCursorPosition&, ecs::With<Scrub>> bars,
                ScrubWidgets widgets);

// --- Lists (lists.cpp) ---

/// The clear full-screen layer that holds the open list's panel.
struct ListLayer {
    bool operator==(const ListLayer&) const = default;
};

/// Closes the open list on a mouse press over neither a list button nor the panel.
void close_lists(ecs::ResMut<OpenList> open, ecs::OptRes<input::InputState> input,
                 ecs::Query<const ui::RelativeCursorPosition&, ecs::With<ListButton>> buttons,
                 ecs::Query<const ui::RelativeCursorPosition&, ecs::With<ListPanel>> panels);

/// The replay watched, the session, the content and the class colours.
struct ListSources : ecs::ParamGroup {
    ecs::Res<Watching> watching;
    ecs::NonSend<online::NetState> net;
    ecs::OptRes<online::NetContent> content;
    ecs::OptRes<scoreboard::ClassColors> colors;
};

/// Rebuilds the list panel whenever `OpenList` changed.
void build_list_panel(ecs::Res<OpenList> open, ecs::Query<const ListButton&> buttons,
                      ecs::Query<ecs::Entity, ecs::With<ListLayer>> panels, ListSources sources,
                      ecs::Local<log::Once<>> warned, ecs::Commands cmds);

/// Puts a list button's tip away while its list is open and gives it back after.
void put_away_tips(ecs::Res<OpenList> open,
                   ecs::Query<ecs::Entity, const ListButton&, Tip&, const PutAway*> buttons,
                   ecs::Commands cmds);

/// Places each panel 4 px under the left end of its button.
void place_list_panel(ecs::Query<const ListPanel&, ui::Node&> panels,
                      ecs::Query<const ListButton&, const ui::ComputedNode&,
                                 const ui::UiGlobalTransform&>
                          buttons);

/// A click on an entry picks it and closes the list.
void on_pick(ecs::Trigger<Clicked> click, ecs::Query<const Pick&> picks,
             ecs::ResMut<Watching> watching, ecs::ResMut<OpenList> open);

}  // namespace vornhall::play::replay
