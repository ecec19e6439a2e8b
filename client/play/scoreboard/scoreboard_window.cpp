/*
 * Builds the scoreboard as one entity tree and keeps it in step with a handful of shared
 * resources. The spawn system lays out title, tabs, score rows and leave buttons under a hidden
 * panel, tagging the parts with marker components. The later systems find those parts by marker
 * and adjust display, stacking and tab state from the final score, the shown view and the queue
 * state. Click handlers change no widgets: they write a resource or run the dismissal, and the
 * systems carry the result to the screen. Toast placement follows the panel's visibility in the
 * same way.
 */
#include <array>
#include <string>
#include <string_view>

#include "client/base/states.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/play/scoreboard/scoreboard_internal.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play::scoreboard {

using namespace ecs;

namespace {

// Declared ahead of their bodies because the spawn helpers below attach them as observers; the
// bodies are in the second unnamed namespace at the end.
void show_meter(Trigger<Clicked> click, Query<const MeterTab&> tabs, ResMut<Shown> shown);
void queue_again(Trigger<Clicked> click, ResMut<LeaveRequested> leave, ResMut<QueueAgain> queue);
void watch_replay(Trigger<Clicked> click, ResMut<replay::WatchRequested> watch);
void leave_zizor(Trigger<Clicked> click, ResMut<LeaveRequested> leave);
void close_scoreboard(Trigger<Clicked> click, Commands cmds);
void dismiss_on_escape(Trigger<Dismiss> dismiss, Commands cmds);

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
constexpr ui::Color panel_face = ui::srgba(0.02f, 0.02f, 0.03f, 0.85f);
constexpr ui::Color tab_bar_face = ui::srgba(0.0f, 0.0f, 0.0f, 0.6f);
}  // namespace look

// The position in this array is the view number its tab selects, so "Damage Taken" is view 2.
// Reordering the labels changes what each tab shows. "Graphs" is not listed because it uses
// Shown::graphs instead of an index.
constexpr std::array<std::string_view, 5> meter_labels = {
    "Damage Done", "Healing Done", "Damage Taken", "Interrupts", "Killing Blows"};

/// The z-orders of the window: live, and over the history window for a kept match.
constexpr int live_z = 10;
constexpr int kept_z = 40;

ui::Text label_text(std::string_view words) { return ui::Text{std::string(words)}; }

/// The scoreboard button's node: padding 9/9/6/6 px, a 1 px border, content centred.
ui::Node button_node() {
    ui::Node node;
    node.padding = ui::UiRect{ui::px(9), ui::px(9), ui::px(6), ui::px(6)};
    node.border = ui::UiRect::all(ui::px(1));
    node.justify_content = ui::JustifyContent::Center;
    node.align_items = ui::AlignItems::Center;
    return node;
}

/// A scoreboard button under `parent` with a gold label of `size` px; its entity.
Entity spawn_button(Commands& cmds, Entity parent, std::string_view words, float size,
                    ui::Node node) {
    // Carved is present from the start because mark_meter_tabs only matches entities that have
    // both MeterTab and Carved.
    const Entity button =
        cmds.spawn(std::move(node), ui::BackgroundColor{look::button_face},
                   ui::BorderColor::all(look::bronze), ui::RelativeCursorPosition{}, UiButton{},
                   Carved{false}, Name{std::string(words)})
            .set_parent(parent)
            .id();
    ui::TextLayout no_wrap{ui::Justify::Left, ui::LineBreak::NoWrap};
    // The label is a child entity of its own and is left out of picking, so a click on the words
    // lands on the button. show_meter depends on this, since it looks for MeterTab on the click's
    // target.
    cmds.spawn(label_text(words), ui::TextFont{{}, size, ui::FontWeight::Normal},
               ui::TextColor{look::gold}, interface_shadow(), no_wrap, ui::Pickable::ignore())
        .set_parent(button);
    return button;
}

/// An empty text of `size` px in `color` under `parent`.
EntityCommands spawn_line(Commands& cmds, Entity parent, float size, ui::Color color,
                          ui::Node node) {
    // Returns the commands rather than the entity, so a caller can chain the marker that later
    // identifies the line.
    return cmds
        .spawn(ui::Text{}, std::move(node), ui::TextFont{{}, size, ui::FontWeight::Normal},
               ui::TextColor{color})
        .set_parent(parent);
}

void spawn_tabs(Commands& cmds, Entity panel) {
    ui::Node bar;
    bar.width = ui::px(520);
    bar.padding = ui::UiRect::all(ui::px(4));
    bar.column_gap = ui::px(3);
    const Entity tabs =
        cmds.spawn(bar, ui::BackgroundColor{look::tab_bar_face}).set_parent(panel).id();
    // With six tabs, the five gaps of 3 px take 15 px, and side padding and borders take 10 px per
    // tab, 60 px in all. A longer label or a seventh tab has to fit in what these and the bar's
    // own padding leave.
    ui::Node tab = button_node();
    // NOTE: six whole labels at 12 px fit the 520-px bar with 4 px on each side of a label.
    tab.padding = ui::UiRect{ui::px(4), ui::px(4), ui::px(6), ui::px(6)};
    for (std::size_t i = 0; i < meter_labels.size(); ++i) {
        const Entity meter = spawn_button(cmds, tabs, meter_labels[i], 12.0f, tab);
        cmds.entity(meter).insert(MeterTab{static_cast<std::uint8_t>(i)}).observe(show_meter);
    }
    const Entity graphs = spawn_button(cmds, tabs, "Graphs", 12.0f, tab);
    // Carries both markers: MeterTab makes it select and highlight like the other tabs, while
    // GraphsTab lets mark_graphs_tab hide it alone.
    cmds.entity(graphs).insert(MeterTab{Shown::graphs}, GraphsTab{}).observe(show_meter);
}

// A participant gets three buttons; a spectator or replay viewer gets just the leaving one. The
// row is marked LeaveButtons so that place_leave_buttons can hide it as a whole.
void spawn_leave_row(Commands& cmds, Entity panel, LeaveRow choice) {
    ui::Node row_node;
    row_node.align_items = ui::AlignItems::Start;
    row_node.margin.top = ui::px(12);
    const Entity row = cmds.spawn(row_node, LeaveButtons{}).set_parent(panel).id();
    if (choice == LeaveRow::Participant) {
        ui::Node wide = button_node();
        wide.margin.right = ui::px(10);
        wide.padding = ui::UiRect{ui::px(10), ui::px(10), ui::px(4), ui::px(4)};
        const Entity again = spawn_button(cmds, row, "Queue Again", 15.0f, wide);
        cmds.entity(again).insert(QueueAgainButton{}).observe(queue_again);
        const Entity watch = spawn_button(cmds, row, "Watch Replay", 15.0f, wide);
        cmds.entity(watch).observe(watch_replay);
    }
    // Only the wording differs between the cases; both labels raise the same leave request.
    const std::string_view leave = choice == LeaveRow::Replay ? "Leave Replay" : "Leave Zizor";
    cmds.entity(spawn_button(cmds, row, leave, 15.0f, button_node())).observe(leave_zizor);
}

}  // namespace

// A running replay takes precedence over the stands, so (true, true) gives Replay, not Spectator.
LeaveRow leave_row_of(bool watches_from_stands, bool replay_running) {
    if (replay_running) {
        return LeaveRow::Replay;
    }
    return watches_from_stands ? LeaveRow::Spectator : LeaveRow::Participant;
}

void spawn_scoreboard(Commands cmds, NonSend<online::NetState> net,
                      OptRes<replay::Watching> watching) {
    // NOTE: the stands' spectator flag: a session in a world without a unit of one's own.
    const bool in_stands =
        net->session && session::match_state(*net->session) == session::MatchState::Watching;
    // The choice is made once, here. A replay that starts or ends later does not alter the buttons
    // of a scoreboard already spawned.
    const LeaveRow choice = leave_row_of(in_stands, static_cast<bool>(watching));

    // NOTE: a root is stretched over the whole surface; items at the start keep the panel at
    // its content's height.
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::percent(14);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Start;
    // The root spans the full width, so it is left out of picking and does not catch clicks beside
    // the panel. It starts at the live z-order; place_leave_buttons raises it for a kept match. It
    // is despawned on leaving InWorld.
    const Entity root =
        cmds.spawn(root_node, ScoreboardRoot{}, ui::GlobalZIndex{live_z}, ui::Pickable::ignore(),
                   Name{"scoreboard"}, DespawnOnExit<InWorld>{InWorld{}})
            .observe(dismiss_on_escape)
            .id();

    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.padding = ui::UiRect{ui::px(22), ui::px(22), ui::px(16), ui::px(16)};
    panel_node.align_items = ui::AlignItems::Center;
    // Starts hidden, so spawning the tree does not put it on screen. make_room_for_toasts reads
    // this same Visibility to tell whether the panel is showing.
    const Entity panel = cmds.spawn(panel_node, ScoreboardPanel{}, Backdrop{30.0f},
                                    ui::BackgroundColor{look::panel_face},
                                    transform::Visibility{transform::Visibility::Mode::Hidden},
                                    animated_from_hidden(Appear::slide(28.0f, 0.35f, 0.12f)))
                             .set_parent(root)
                             .id();

    const Entity close = spawn_close_button(cmds, panel, "close scoreboard");
    cmds.entity(close).observe(close_scoreboard);

    spawn_line(cmds, panel, 30.0f, look::gold, ui::Node{})
        .insert(ScoreboardTitle{}, interface_shadow());
    ui::Node length_node;
    length_node.margin.bottom = ui::px(10);
    spawn_line(cmds, panel, 14.0f, ui::white, length_node).insert(ScoreboardLength{});
    ui::Node shuffle_node;
    shuffle_node.margin.bottom = ui::px(10);
    // Display::None removes the line from the layout along with its 10 px bottom margin, so no gap
    // shows above the tabs while it is off.
    shuffle_node.display = ui::Display::None;
    spawn_line(cmds, panel, 15.0f, look::bronze, shuffle_node)
        .insert(ScoreboardShuffle{}, interface_shadow());

    // The panel is a column, so the order of these spawns is the order on screen: text lines,
    // tabs, rows, leave buttons.
    spawn_tabs(cmds, panel);

    ui::Node body;
    // Same width as the tab bar, so the rows line up under the tabs; change both together.
    body.width = ui::px(520);
    body.padding.top = ui::px(4);
    body.padding.bottom = ui::px(4);
    body.flex_direction = ui::FlexDirection::Column;
    body.row_gap = ui::px(2);
    cmds.spawn(body, ScoreboardRows{}).set_parent(panel);

    spawn_leave_row(cmds, panel, choice);
}

void mark_graphs_tab(Res<FinalScore> final_score, OptRes<replay::Analysis> analysis,
                     OptRes<replay::Reading> reading, ResMut<Shown> shown,
                     Query<ui::Node&, With<GraphsTab>> tabs) {
    // Graphs are offered when an analysis exists or is still being read, but not for a kept match,
    // even if an analysis is present.
    const bool has_analysis = analysis || reading;
    const bool is_offered = !final_score->kept && has_analysis;
    const ui::Display display = is_offered ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> tab : tabs) {
        // Compares through get() first, so a node whose display is already right is not written
        // to.
        if (tab.get().display != display) {
            tab->display = display;
        }
    }
    // Falls back to the first meter, "Damage Done", when the graphs view is selected but its tab
    // is gone. Otherwise no visible tab would match the view.
    if (!is_offered && shown.get().view == Shown::graphs) {
        shown->view = 0;
    }
}

void mark_meter_tabs(Res<Shown> shown, Query<const MeterTab&, Carved&> tabs) {
    for (auto [tab, carved] : tabs) {
        // At most the tabs matching the current view are carved, and a tab whose state stays the
        // same is left unwritten.
        carved.set_if_neq(Carved{tab.view == shown->view});
    }
}

void show_queue_again(Res<QueueAgain> queue, Query<ui::Node&, With<QueueAgainButton>> buttons) {
    // Tied to the same `rated` value that queue_again checks, so the button is displayed just when
    // pressing it can request another queue.
    const ui::Display display = queue->rated ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> button : buttons) {
        if (button.get().display != display) {
            button->display = display;
        }
    }
}

void place_leave_buttons(Res<FinalScore> final_score,
                         Query<Entity, ui::GlobalZIndex&, With<ScoreboardRoot>> roots,
                         Query<ui::Node&, With<LeaveButtons>> rows, Commands cmds) {
    // Everything below derives from FinalScore alone, so there is nothing to redo until it
    // changes.
    if (!final_score.is_changed()) {
        return;
    }
    const bool is_kept = final_score->kept.has_value();
    for (auto [root, z] : roots) {
        z.set_if_neq(ui::GlobalZIndex{is_kept ? kept_z : live_z});
        // Dismissable follows the kept state in both directions, because the same root serves live
        // and kept matches in turn.
        if (is_kept) {
            cmds.entity(root).insert(Dismissable{});
        } else {
            cmds.entity(root).remove<Dismissable>();
        }
    }
    const std::optional<MatchOutcome>& outcome = final_score->outcome;
    // True only for an outcome whose shuffle is still running. With no outcome, no shuffle, or one
    // that is over, it is false, and the leave row shows unless the match is a kept one.
    const bool shuffle_goes_on = outcome && outcome->shuffle && !outcome->shuffle->over;
    const ui::Display display =
        !is_kept && !shuffle_goes_on ? ui::Display::Flex : ui::Display::None;
    for (Mut<ui::Node> row : rows) {
        if (row.get().display != display) {
            row->display = display;
        }
    }
}

// Clears both the live outcome and the kept match. The next run of place_leave_buttons then finds
// nothing kept, restores the live z-order and removes Dismissable.
void dismiss_scoreboard(ResMut<FinalScore> final_score) {
    final_score->outcome.reset();
    final_score->kept.reset();
}

void make_room_for_toasts(Query<const transform::Visibility&, With<ScoreboardPanel>> panels,
                          OptResMut<ToastPlace> place) {
    if (!place) {
        return;
    }
    // One panel that is not Hidden is enough; with no panel at all the result stays false and the
    // place is given back.
    bool is_shown = false;
    for (const transform::Visibility& visibility : panels) {
        is_shown = is_shown || visibility.mode != transform::Visibility::Mode::Hidden;
    }
    // NOTE: only a place the scoreboard put itself is given back, so another screen's place
    // stands.
    if (is_shown && place.get() != toasts_above_panel) {
        *place = toasts_above_panel;
    } else if (!is_shown && place.get() == toasts_above_panel) {
        *place = ToastPlace{};
    }
}

// Does not look at any panel, so it also works once the scoreboard entities are gone. A place set
// by something else is left alone.
void give_toasts_their_place_back(OptResMut<ToastPlace> place) {
    if (place && place.get() == toasts_above_panel) {
        *place = ToastPlace{};
    }
}

namespace {

void show_meter(Trigger<Clicked> click, Query<const MeterTab&> tabs, ResMut<Shown> shown) {
    // A target without a MeterTab leaves the view as it was.
    if (auto tab = tabs.get(click.target())) {
        shown->view = tab->view;
    }
}

void queue_again(Trigger<Clicked>, ResMut<LeaveRequested> leave, ResMut<QueueAgain> queue) {
    leave->is_requested = true;
    // Assigned on every press, so without a rated entry it also clears a request left from before.
    queue->again = queue.get().rated.has_value();
}

void watch_replay(Trigger<Clicked>, ResMut<replay::WatchRequested> watch) {
    watch->is_requested = true;
}

void leave_zizor(Trigger<Clicked>, ResMut<LeaveRequested> leave) { leave->is_requested = true; }

void close_scoreboard(Trigger<Clicked>, Commands cmds) {
    // Goes through the same system as dismiss_on_escape, so both ways of closing leave FinalScore
    // in the same state.
    cmds.run_system_cached(dismiss_scoreboard);
}

void dismiss_on_escape(Trigger<Dismiss>, Commands cmds) {
    cmds.run_system_cached(dismiss_scoreboard);
}

}  // namespace

}  // namespace vornhall::play::scoreboard
