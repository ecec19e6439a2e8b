/*
 * Puts one tick for each analysis mark on a scrub bar and shows a text box for the ticks under the
 * cursor. put_ticks does the spawning and tags the bar with Ticked, so later runs pass it by;
 * show_tick_label then reads the cursor state of the ticks and fills, places or hides the label
 * that put_ticks made. Presses take another path: on_tick_press observes each tick entity and
 * writes the jump target into Watching. Positions along the bar are percentages of the recording's
 * length, so ticks and label need no pixel width of the bar.
 */
#include "client/play/replay/timeline.hpp"

#include <algorithm>
#include <compare>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/stable_sort.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/play/replay/analysis.hpp"
#include "client/play/replay/controls.hpp"
#include "client/play/replay/ui_internal.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play::replay {

using namespace ecs;

namespace {

void put_ticks(OptRes<Analysis> analysis, Query<Entity, With<Scrub>, Without<Ticked>> bars,
               Commands cmds);
void show_tick_label(
    Query<const Tick&, const ui::RelativeCursorPosition&> ticks, Res<Watching> watching,
    Query<const Children&, ui::Node&, transform::Visibility&, With<TickLabel>> labels,
    Query<ui::Text&, Without<Clock>> texts);
void on_tick_press(Trigger<ui::Pointer<ui::Press>> press, Query<const Tick&> ticks,
                   ResMut<Watching> watching);

}  // namespace

void TimelinePlugin::build(App& app) const {
    // show_tick_label takes `Res<Watching>`, which has to exist, and the run condition sees to
    // that. The analysis can arrive later than the replay, hence the OptRes in put_ticks.
    app.add_systems(Update, chain(put_ticks, show_tick_label)
                                .in_set(PlaySet::Present)
                                .run_if(resource_exists<Watching>()));
}

namespace {

namespace look {
constexpr ui::Color label_box = ui::srgba(0.02f, 0.02f, 0.03f, 0.92f);
constexpr ui::Color label_text = ui::srgba(0.95f, 0.93f, 0.88f, 1.0f);
}  // namespace look

// Inherited follows the parent, so a label that is shown still goes away together with a hidden
// bar.
const transform::Visibility hidden{transform::Visibility::Mode::Hidden};
const transform::Visibility shown{transform::Visibility::Mode::Inherited};

/// A tick takes presses and hover without hiding the ticks and the bar under it, so that
/// overlapping ticks are all hovered.
constexpr ui::Pickable overlapping{false, true};

/// Above this percentage of the bar a label extends to the left of its tick.
constexpr double label_flip_percent = 60.0;

ui::Color tick_color(MarkKind kind);
float tick_width(MarkKind kind);

// Returning early without an analysis leaves the bars untagged, so they are tried again on the
// next run. A bar gets its tag and its label even when the analysis has no marks.
void put_ticks(OptRes<Analysis> analysis, Query<Entity, With<Scrub>, Without<Ticked>> bars,
               Commands cmds) {
    if (!analysis) {
        return;
    }
    // The floor keeps a zero length from dividing by zero. With a length of 600 s a mark at 90 s
    // lands at 15 percent; with a length of 0 a mark at 5 s is clamped to 100 percent.
    const double divisor = std::max(analysis->length, 0.001);
    for (const Entity bar : bars) {
        cmds.entity(bar).insert(Ticked{});
        for (const Mark& mark : analysis->marks) {
            const double p = std::clamp(mark.time / divisor, 0.0, 1.0) * 100.0;
            ui::Node tick_node;
            tick_node.position_type = ui::PositionType::Absolute;
            tick_node.left = ui::percent(static_cast<float>(p));
            // The tick's node is a 7 px wide catch area, wider than the line drawn in it, so that
            // it is easier to hit. The left margin of minus half the width centres it on the
            // mark's time.
            tick_node.top = ui::px(-5);
            tick_node.width = ui::px(7);
            tick_node.height = ui::px(26);
            tick_node.margin.left = ui::px(-3.5f);
            tick_node.justify_content = ui::JustifyContent::Center;
            const Entity tick =
                cmds.spawn(
                        tick_node,
                        Tick{fmt::format("{} · {}", clock_text(mark.time), mark.text), mark.time},
                        ui::RelativeCursorPosition{}, overlapping, Name{"replay tick"})
                    .set_parent(bar)
                    .observe(on_tick_press)
                    .id();
            ui::Node line_node;
            line_node.width = ui::px(tick_width(mark.kind));
            line_node.height = ui::percent(100);
            // The visible line ignores the pointer, so a press hits the tick entity, which carries
            // the Tick that on_tick_press looks up.
            cmds.spawn(line_node, ui::BackgroundColor{tick_color(mark.kind)},
                       ui::Pickable::ignore())
                .set_parent(tick);
        }
        ui::Node label_node;
        label_node.position_type = ui::PositionType::Absolute;
        label_node.top = ui::px(24);
        label_node.max_width = ui::px(460);
        label_node.padding = ui::UiRect{ui::px(6), ui::px(6), ui::px(3), ui::px(3)};
        // The box starts hidden and holds its text in a child entity; show_tick_label reaches that
        // text through the box's Children.
        const Entity label = cmds.spawn(label_node, TickLabel{},
                                        ui::BackgroundColor{look::label_box}, ui::GlobalZIndex{96},
                                        hidden, ui::Pickable::ignore(), Name{"replay tick label"})
                                 .set_parent(bar)
                                 .id();
        cmds.spawn(ui::Text{}, ui::TextFont{{}, 12.0f, ui::FontWeight::Normal},
                   ui::TextColor{look::label_text}, interface_shadow(), ui::Pickable::ignore())
            .set_parent(label);
    }
}

void show_tick_label(
    Query<const Tick&, const ui::RelativeCursorPosition&> ticks, Res<Watching> watching,
    Query<const Children&, ui::Node&, transform::Visibility&, With<TickLabel>> labels,
    Query<ui::Text&, Without<Clock>> texts) {
    // These pointers lead into the tick components and hold for this call, which neither spawns
    // nor removes ticks.
    std::vector<const Tick*> hovered;
    for (auto [tick, cursor] : ticks) {
        if (cursor.is_over_subtree) {
            hovered.push_back(&tick);
        }
    }
    if (hovered.empty()) {
        for (auto [children, node, visibility] : labels) {
            visibility.set_if_neq(hidden);
        }
        return;
    }
    // Earliest first, because the first entry also places the label. strong_order is a total order
    // on doubles, and equal times keep the order in which the query gave them.
    core::stable_sort(hovered, [](const Tick* a, const Tick* b) {
        return std::strong_order(a->time, b->time) < 0;
    });
    std::string text;
    for (const Tick* tick : hovered) {
        if (!text.empty()) {
            text += '\n';
        }
        text += tick->label;
    }
    const double divisor = std::max(watched_length(*watching), 0.001);
    const double p = std::clamp(hovered.front()->time / divisor, 0.0, 1.0) * 100.0;
    // Past the flip point the box is anchored by its right edge. A tick at 75 percent gives left
    // automatic and right 25 percent, so the box grows leftwards from the tick; at 20 percent, or
    // at exactly 60, it is anchored by its left edge.
    const ui::Val left =
        p > label_flip_percent ? ui::Val::automatic() : ui::percent(static_cast<float>(p));
    const ui::Val right =
        p > label_flip_percent ? ui::percent(static_cast<float>(100.0 - p)) : ui::Val::automatic();
    // Text and position are compared before they are written, so a cursor resting on a tick does
    // not mark them as changed on every run.
    for (auto [children, node, visibility] : labels) {
        visibility.set_if_neq(shown);
        for (const Entity child : children.list) {
            if (auto line = texts.get(child); line && line->get().value != text) {
                (*line)->value = text;
            }
        }
        if (node.get().left != left || node.get().right != right) {
            node->left = left;
            node->right = right;
        }
    }
}

void on_tick_press(Trigger<ui::Pointer<ui::Press>> press, Query<const Tick&> ticks,
                   ResMut<Watching> watching) {
    // Without this the press would go on to the scrub bar, whose own handler jumps to the pressed
    // spot and starts a drag.
    press.propagate(false);
    if (auto tick = ticks.get(press.target())) {
        // A mark at 65 s jumps to 63 s, and one at 1.5 s to the start instead of a negative time.
        watching->jump_to = std::max(tick->time - tick_lead, 0.0);
    }
}

// BigHit leaves the switch and takes the yellow at the end, which also serves a value outside the
// enum. With no default label, a compiler can warn when a new kind is not handled.
ui::Color tick_color(MarkKind kind) {
    switch (kind) {
        case MarkKind::GatesOpen:
            return ui::srgba(0.95f, 0.95f, 0.95f, 1.0f);
        case MarkKind::Death:
            return ui::srgba(1.0f, 0.18f, 0.12f, 1.0f);
        case MarkKind::Interrupt:
            return ui::srgba(0.6f, 0.45f, 1.0f, 1.0f);
        case MarkKind::LossOfControl:
            return ui::srgba(1.0f, 0.55f, 0.1f, 1.0f);
        case MarkKind::BigHit:
            break;
    }
    return ui::srgba(1.0f, 0.9f, 0.2f, 1.0f);
}

float tick_width(MarkKind kind) {
    return kind == MarkKind::GatesOpen || kind == MarkKind::Death ? 3.0f : 2.0f;
}

}  // namespace

}  // namespace vornhall::play::replay
