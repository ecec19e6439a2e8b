/*
 * Builds the seek bar of a watched replay and turns presses and drags on it into jump requests and
 * clip bounds. A press observer records in `Drag` what was grabbed; each frame `drag_scrub` reads
 * that together with the cursor and the left button, then writes either `Watching::jump_to` or the
 * clip bounds in `ExportChoice`. The playback itself is not moved here: the playback clock takes
 * the jump request and carries it out. `show_scrub` runs after the drag and redraws the bar from
 * the playback time, the clip bounds and the cursor, keeping no state of its own.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "client/base/play_set.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/toolkit/skin.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

namespace look {
constexpr ui::Color track = ui::srgba(0.0f, 0.0f, 0.0f, 0.55f);
constexpr ui::Color played = ui::srgba(0.78f, 0.62f, 0.25f, 1.0f);
constexpr ui::Color span = ui::srgba(0.35f, 0.85f, 0.45f, 0.28f);
constexpr ui::Color mark = ui::srgba(0.35f, 0.85f, 0.45f, 1.0f);
constexpr ui::Color hover_box = ui::srgba(0.02f, 0.02f, 0.03f, 0.92f);
constexpr ui::Color text = ui::srgba(0.8f, 0.78f, 0.72f, 1.0f);
}  // namespace look

/// The room between the button row and the scrub row, px: the hover label's box (a 12 px
/// line and 2 px of padding above and below) stands 6 px above the bar and 1 px clear of the
/// buttons, less the panel's 5 px between rows.
constexpr float hover_room = 22.0f;

// The visible state is `Inherited`, so a shown widget still disappears together with a hidden
// parent.
const transform::Visibility hidden{transform::Visibility::Mode::Hidden};
const transform::Visibility shown{transform::Visibility::Mode::Inherited};

/// The place on the bar under the cursor, 0 at the left edge to 1 at the right (clamped);
/// none without a cursor position.
std::optional<double> bar_fraction(const ui::RelativeCursorPosition& cursor) {
    if (!cursor.normalized) {
        return std::nullopt;
    }
    // The clamp lets a drag run past the bar's ends: a cursor at 1.2 gives 1.0, the recording's
    // end, and one at -0.3 gives 0.0.
    return std::clamp(static_cast<double>(cursor.normalized->x), 0.0, 1.0);
}

/// The first bar's cursor, if any.
template <class Q>
const ui::RelativeCursorPosition* first_bar(Q& bars) {
    for (const ui::RelativeCursorPosition& cursor : bars) {
        return &cursor;
    }
    return nullptr;
}

// Compares through `get()` and takes mutable access only for a real difference, so a node whose
// value stands still is not marked changed every frame.
void set_percent(Mut<ui::Node>& node, ui::Val (ui::Node::*field), float percent) {
    const ui::Val wanted = ui::percent(percent);
    if (node.get().*field != wanted) {
        (*node).*field = wanted;
    }
}

}  // namespace

void spawn_scrub_row(Commands& cmds, Entity panel) {
    // NOTE: the time under the cursor hangs above the bar; the row keeps room for it under
    // the buttons, so that it never covers their labels.
    ui::Node row_node;
    row_node.width = ui::percent(100);
    row_node.margin.top = ui::px(hover_room);
    row_node.align_items = ui::AlignItems::Center;
    row_node.column_gap = ui::px(10);
    const Entity row = cmds.spawn(row_node, Name{"replay scrub row"}).set_parent(panel).id();

    ui::Node bar_node;
    // The bar takes the width the clock text leaves in the row, but at least 240 px. Its height of
    // 16 px is what the marks' and the hover label's offsets below are measured against.
    bar_node.height = ui::px(16);
    bar_node.min_width = ui::px(240);
    bar_node.flex_grow = 1.0f;
    const Entity bar = cmds.spawn(bar_node, Scrub{}, ui::BackgroundColor{look::track},
                                  ui::RelativeCursorPosition{}, Name{"replay scrub bar"})
                           .set_parent(row)
                           .observe(on_scrub_press)
                           .id();

    ui::Node played_node;
    played_node.width = ui::percent(0);
    played_node.height = ui::percent(100);
    // The bar's decorations ignore the pointer, so a press on the played part or the clip span
    // still lands on the bar and seeks.
    cmds.spawn(played_node, Played{}, ui::BackgroundColor{look::played}, ui::Pickable::ignore())
        .set_parent(bar);

    ui::Node span_node;
    span_node.position_type = ui::PositionType::Absolute;
    span_node.height = ui::percent(100);
    cmds.spawn(span_node, ClipSpan{}, ui::BackgroundColor{look::span}, hidden,
               ui::Pickable::ignore())
        .set_parent(bar);

    // One mark for each clip bound, told apart by `ClipEnd`. A mark is 26 px high from 5 px above
    // the 16 px bar, so it stands out 5 px below as well; the left margin of minus half its 12 px
    // width centres it on its time. The visible line is only 3 px wide, the rest is room to grab
    // it.
    for (const bool is_end : {false, true}) {
        ui::Node mark_node;
        mark_node.position_type = ui::PositionType::Absolute;
        mark_node.top = ui::px(-5);
        mark_node.width = ui::px(12);
        mark_node.height = ui::px(26);
        mark_node.margin.left = ui::px(-6);
        mark_node.justify_content = ui::JustifyContent::Center;
        const Entity mark =
            cmds.spawn(mark_node, ClipEnd{is_end}, hidden,
                       Name{is_end ? "replay clip end" : "replay clip start"})
                .set_parent(bar)
                .observe(on_clip_end_press)
                .id();
        ui::Node line_node;
        line_node.width = ui::px(3);
        line_node.height = ui::percent(100);
        cmds.spawn(line_node, ui::BackgroundColor{look::mark}, ui::Pickable::ignore())
            .set_parent(mark);
    }

    ui::Node hover_node;
    hover_node.position_type = ui::PositionType::Absolute;
    // Measured from the bar's bottom: 22 px less the bar's 16 px leaves a gap of 6 px above it.
    hover_node.bottom = ui::px(22);
    hover_node.margin.left = ui::px(-18);
    hover_node.padding = ui::UiRect{ui::px(5), ui::px(5), ui::px(2), ui::px(2)};
    const Entity hover =
        cmds.spawn(hover_node, HoverTime{}, ui::BackgroundColor{look::hover_box},
                   ui::GlobalZIndex{96}, hidden, ui::Pickable::ignore())
            .set_parent(bar)
            .id();
    cmds.spawn(ui::Text{}, ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
               ui::TextColor{look::text}, interface_shadow(),
               ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap}, ui::Pickable::ignore())
        .set_parent(hover);

    cmds.spawn(ui::Text{"0:00 / 0:00"}, ui::TextFont{{}, 13.0f, ui::FontWeight::Normal},
               ui::TextColor{look::text}, interface_shadow(),
               ui::TextLayout{ui::Justify::Left, ui::LineBreak::NoWrap}, ui::Pickable::ignore(),
               Clock{})
        .set_parent(row);
}

void on_scrub_press(Trigger<ui::Pointer<ui::Press>> press,
                    Query<const ui::RelativeCursorPosition&, With<Scrub>> bars,
                    ResMut<Watching> watching, ResMut<Drag> drag, Res<RealTime> real) {
    auto cursor = bars.get(press.target());
    if (!cursor) {
        return;
    }
    const std::optional<double> fraction = bar_fraction(*cursor);
    if (!fraction) {
        return;
    }
    const double t = *fraction * watched_length(*watching);
    // The press seeks at once and is noted as the drag's last jump, so `drag_scrub` does not ask
    // for the same place again while the cursor rests there.
    watching->jump_to = t;
    *drag = Drag{std::pair{real->elapsed_secs(), t}, DragTarget::Playhead};
}

void on_clip_end_press(Trigger<ui::Pointer<ui::Press>> press, Query<const ClipEnd&> marks,
                       ResMut<Drag> drag) {
    // The marks are children of the bar; a press passed on to it would run `on_scrub_press` too,
    // which would seek and turn the drag into a playhead drag.
    press.propagate(false);
    if (auto mark = marks.get(press.target())) {
        drag->target = mark->is_end ? DragTarget::EndMark : DragTarget::StartMark;
    }
}

void drag_scrub(ResMut<Drag> drag, OptRes<input::InputState> input, Res<RealTime> real,
                Query<const ui::RelativeCursorPosition&, With<Scrub>> bars,
                ResMut<Watching> watching, ResMut<ExportChoice> choice) {
    const input::InputState& frame_input = input_or_none(input);
    if (drag.get().target == DragTarget::Nothing) {
        return;
    }
    const bool held = frame_input.mouse_buttons.pressed(input::mouse_buttons::left);
    const ui::RelativeCursorPosition* cursor = first_bar(bars);
    const std::optional<double> fraction = cursor != nullptr ? bar_fraction(*cursor) : std::nullopt;
    if (fraction) {
        const double t = *fraction * watched_length(watching.get());
        switch (drag.get().target) {
            case DragTarget::Playhead: {
                // Real time, because the virtual clock stands while the replay is paused and
                // otherwise runs at its speed, which would stretch or shrink the interval between
                // jumps.
                const double now = real->elapsed_secs();
                const auto& last = drag.get().last_jump;
                // A jump back replays the recording from its start, so a held drag asks for one
                // only after enough movement and enough time. Releasing the button waives the time
                // but not the movement, so the drag ends at the place last pointed at.
                const bool jump =
                    !last || (std::abs(t - last->second) > drag_jump_min_move &&
                              (!held || now - last->first >= drag_jump_interval));
                if (jump) {
                    watching->jump_to = t;
                    drag->last_jump = std::pair{now, t};
                }
                break;
            }
            case DragTarget::EndMark: {
                // The end stays at least `min_clip` after a set start: with the start at 20 s,
                // dragging the end to 10 s leaves it at 20 s plus `min_clip`. Moving either mark
                // also selects the clip as the span to export.
                const double lower =
                    choice.get().clip_start ? *choice.get().clip_start + min_clip : 0.0;
                choice->clip_end = std::max(t, lower);
                choice->span = export_span::clip;
                break;
            }
            case DragTarget::StartMark: {
                double start = t;
                if (choice.get().clip_end) {
                    start = std::min(start, *choice.get().clip_end - min_clip);
                }
                // The floor of 0 comes last, so it wins over the distance kept from the end.
                choice->clip_start = std::max(start, 0.0);
                choice->span = export_span::clip;
                break;
            }
            case DragTarget::Nothing:
                break;
        }
    }
    // Outside the cursor check, so that a release ends the drag even when there is no cursor
    // position.
    if (!held) {
        *drag = Drag{};
    }
}

void show_scrub(Res<Watching> watching, Res<ExportChoice> choice, Res<Drag> drag,
                Query<const ui::RelativeCursorPosition&, With<Scrub>> bars, ScrubWidgets widgets) {
    const double length = watched_length(*watching);
    const double now = watching->playback.time;
    for (Mut<ui::Node> node : widgets.played) {
        set_percent(node, &ui::Node::width, bar_percent(now, length));
    }

    // One bound is enough to show the span; the missing one counts as the recording's start or
    // end.
    const bool any_mark = choice->clip_start || choice->clip_end;
    const float a = bar_percent(choice->clip_start.value_or(0.0), length);
    // The width is the difference of two positions: a start at 25 percent and an end at 75 give
    // left 25 and width 50. It is never negative.
    const float b = std::max(bar_percent(choice->clip_end.value_or(length), length) - a, 0.0f);
    for (auto [node, visibility] : widgets.spans) {
        visibility.set_if_neq(any_mark ? shown : hidden);
        set_percent(node, &ui::Node::left, a);
        set_percent(node, &ui::Node::width, b);
    }
    for (auto [mark, node, visibility] : widgets.marks) {
        const std::optional<double>& bound = mark.is_end ? choice->clip_end : choice->clip_start;
        if (bound) {
            visibility.set_if_neq(shown);
            set_percent(node, &ui::Node::left, bar_percent(*bound, length));
        } else {
            visibility.set_if_neq(hidden);
        }
    }

    const ui::RelativeCursorPosition* cursor = first_bar(bars);
    std::optional<double> hover;
    // While the playhead is dragged the label stays even when the cursor leaves the bar, showing
    // the clamped time.
    if (cursor != nullptr && (drag->target == DragTarget::Playhead || cursor->is_over_subtree)) {
        if (const std::optional<double> fraction = bar_fraction(*cursor)) {
            hover = *fraction * length;
        }
    }
    for (auto [children, node, visibility] : widgets.hovers) {
        if (!hover) {
            visibility.set_if_neq(hidden);
            continue;
        }
        visibility.set_if_neq(shown);
        set_percent(node, &ui::Node::left, bar_percent(*hover, length));
        const std::string text = clock_text(*hover);
        // The text is a child of the label's box, so it is reached through the box's children.
        for (const Entity child : children.list) {
            if (auto line = widgets.hover_texts.get(child); line && line->get().value != text) {
                (*line)->value = text;
            }
        }
    }

    const std::string clock = fmt::format("{} / {}", clock_text(now), clock_text(length));
    for (Mut<ui::Text> text : widgets.clocks) {
        if (text.get().value != clock) {
            text->value = clock;
        }
    }
}

void ScrubPlugin::build(App& app) const {
    // Chained so that a mark moved by the drag is drawn at its new place in the same frame. Both
    // systems take `Watching` as a required resource, hence the condition.
    app.init_resource<Drag>()
        .init_resource<ExportChoice>()
        .add_systems(Update, chain(drag_scrub, show_scrub)
                                 .in_set(PlaySet::Present)
                                 .run_if(resource_exists<Watching>()));
}

}  // namespace vornhall::play::replay
