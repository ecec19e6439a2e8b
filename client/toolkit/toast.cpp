/*
 * Turns queued toast messages into interface nodes under one shared column and takes them away
 * again when their time runs out. The three per-frame systems never call each other: they meet in
 * the components of the toast's root node, above all in the seconds left in `Showing`. Spawning
 * sets that value, the countdown lowers it, and dismissing a toast early means setting it to zero.
 * Removal then goes in two stages, first hiding the toast and in a later frame despawning it.
 * Layout changes take a separate path, from the `ToastPlace` resource to nodes that already exist.
 */
#include "client/toolkit/toast.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/app/time.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/toolkit/appear.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;
using namespace vornhall::toolkit::toast;
using Mode = transform::Visibility::Mode;

namespace {

void spawn_toast_column(Commands cmds, Res<ToastPlace> place);
void show_toasts(MessageReader<base::Toast> toasts, Res<ToastPlace> place,
                 Query<Entity, With<Column>> columns,
                 Query<Entity, Showing&, const transform::Visibility&> shown, Commands cmds);
void expire_toasts(Res<RealTime> real,
                   Query<Entity, Showing&, transform::Visibility&, const Appear*> shown,
                   Commands cmds);
void place_toasts(Res<ToastPlace> place, Query<ui::Node&, With<Column>> columns,
                  Query<ui::Node&, With<Showing>, Without<Column>> toasts,
                  Query<const ecs::Parent&, ui::Node&, With<ui::Text>, Without<Showing>,
                        Without<Column>>
                      texts);

constexpr float column_gap = 4.0f;
// Lower than the tooltip window's global index of 100, so a tooltip is drawn over the toasts.
constexpr int column_z = 45;
/// Live toasts beyond which a new one dismisses an old one.
constexpr std::size_t most_live = 4;
constexpr float toast_padding_x = 14.0f;
constexpr float toast_padding_y = 5.0f;
constexpr float slide_distance = 12.0f;
constexpr float fade_in_seconds = 0.18f;
constexpr float fade_out_seconds = 0.25f;
constexpr float text_size = 15.0f;

void spawn_toast(Commands& cmds, Entity column, const base::Toast& message, float max_width);

}  // namespace

void ToastPlugin::build(App& app) const {
    // The chain order matters: a toast that `show_toasts` sets to zero seconds is hidden by
    // `expire_toasts` in the same frame.
    app.add_message<base::Toast>()
        .init_resource<ToastPlace>()
        .add_systems(Startup, spawn_toast_column)
        .add_systems(Update, chain(show_toasts, expire_toasts, place_toasts));
}

ui::Color toast::kind_color(base::ToastKind kind) noexcept {
    switch (kind) {
        case base::ToastKind::Info:
            return ui::srgba(0.92f, 0.92f, 0.92f, 1.0f);
        case base::ToastKind::Good:
            return ui::srgba(0.3f, 1.0f, 0.3f, 1.0f);
        case base::ToastKind::Bad:
            break;
    }
    return ui::srgba(1.0f, 0.25f, 0.2f, 1.0f);
}

namespace {

void spawn_toast_column(Commands cmds, Res<ToastPlace> place) {
    // NOTE: the UI layer stretches a root over the whole surface, so the column hangs in a
    // clear full-screen layer of its own.
    ui::Node layer_node;
    layer_node.position_type = ui::PositionType::Absolute;
    layer_node.left = ui::px(0);
    layer_node.top = ui::px(0);
    // This layer covers the whole surface, so it has to ignore picking or it would stand between
    // the pointer and the interface beneath it.
    const Entity layer = cmds.spawn(layer_node, ui::Pickable::ignore()).id();

    ui::Node column_node;
    column_node.position_type = ui::PositionType::Absolute;
    column_node.left = ui::px(0);
    column_node.top = ui::px(place->top);
    // The full width gives `align_items` something to centre in, so toasts narrower than the
    // window sit in its middle.
    column_node.width = ui::percent(100);
    column_node.flex_direction = ui::FlexDirection::Column;
    column_node.align_items = ui::AlignItems::Center;
    column_node.row_gap = ui::px(column_gap);
    cmds.spawn(column_node, Column{}, Name{"toasts"}, ui::Pickable::ignore(),
               ui::GlobalZIndex{column_z})
        .set_parent(layer);
}

void show_toasts(MessageReader<base::Toast> toasts, Res<ToastPlace> place,
                 Query<Entity, With<Column>> columns,
                 Query<Entity, Showing&, const transform::Visibility&> shown, Commands cmds) {
    Maybe<Entity> column = columns.get_single();
    // The return comes before `read()`, so without a column the messages are not read here.
    if (!column || toasts.is_empty()) {
        return;
    }
    const Entity column_entity = *column;
    // NOTE: toasts spawned below appear only when the commands apply, so every message of
    // this frame sees the toasts that were there when the system started.
    struct Live {
        Entity entity;
        base::ToastKind kind;
        // Write access kept beyond the query loop, so a dismissal below changes the component
        // itself and not a copy.
        Mut<Showing> showing;
    };
    std::vector<Live> live;
    for (auto [entity, showing, visibility] : shown) {
        // A toast that is already fading out is hidden or has no time left. It does not count
        // towards the limit, though it may still be on screen.
        if (showing.get().seconds_left > 0.0f && visibility.mode != Mode::Hidden) {
            live.push_back(Live{entity, showing.get().kind, showing});
        }
    }
    // Dismissal takes from the front: lower `ToastKind` values go first, and entity order decides
    // within a kind.
    std::ranges::sort(live, [](const Live& a, const Live& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.entity < b.entity;
    });
    // Both the number dismissed so far and the index of the next toast to dismiss. It grows only
    // while at least `most_live` entries remain past it, so the index stays inside `live` and the
    // subtraction cannot wrap.
    std::size_t dismissed = 0;
    for (const base::Toast& message : toasts.read()) {
        if (live.size() - dismissed >= most_live) {
            // Ending the time instead of despawning sends the toast through the same fade-out as
            // one that ran its course.
            live[dismissed].showing->seconds_left = 0.0f;
            ++dismissed;
        }
        spawn_toast(cmds, column_entity, message, place->max_width);
    }
}

void expire_toasts(Res<RealTime> real,
                   Query<Entity, Showing&, transform::Visibility&, const Appear*> shown,
                   Commands cmds) {
    const float delta = real->delta_secs();
    for (auto [entity, showing, visibility, appear] : shown) {
        // The countdown goes on below zero while the toast fades. With 0.01 s left and a 0.016 s
        // frame it reaches -0.006 and the toast is hidden; later frames only lower it further and
        // arrive at the fade check.
        showing->seconds_left -= delta;
        if (showing->seconds_left > 0.0f) {
            continue;
        }
        if (visibility->mode != Mode::Hidden) {
            visibility.set_if_neq(transform::Visibility{Mode::Hidden});
            continue;
        }
        // Despawning waits until `Appear` is no longer shown and its progress is down to zero;
        // earlier removal would cut the fade short. A toast without `Appear` has nothing to wait
        // for and goes in the first frame after it was hidden.
        const bool faded = appear == nullptr || (!appear->shown && appear->progress <= 0.0f);
        if (faded) {
            cmds.despawn(entity);
        }
    }
}

// The `With` and `Without` filters keep the three `Node` queries disjoint, so no node can be
// written through two of them.
void place_toasts(Res<ToastPlace> place, Query<ui::Node&, With<Column>> columns,
                  Query<ui::Node&, With<Showing>, Without<Column>> toasts,
                  Query<const ecs::Parent&, ui::Node&, With<ui::Text>, Without<Showing>,
                        Without<Column>>
                      texts) {
    // Toasts spawned later take the current width in `spawn_toast`, so nodes need adjusting only
    // when the resource changes.
    if (!place.is_changed()) {
        return;
    }
    for (Mut<ui::Node> node : columns) {
        if (node.get().top != ui::px(place->top)) {
            node->top = ui::px(place->top);
        }
    }
    for (Mut<ui::Node> node : toasts) {
        if (node.get().max_width != ui::px(place->max_width)) {
            node->max_width = ui::px(place->max_width);
        }
    }
    // NOTE: the text wraps at its own limit (the toast's less its padding).
    const ui::Val text_width = ui::px(place->max_width - 2.0f * toast_padding_x);
    for (auto [parent, node] : texts) {
        // The query also matches texts elsewhere in the interface; the parent test limits the
        // change to direct children of a toast's root. Nodes that already have the right width are
        // not written.
        if (toasts.contains(parent.entity) && node.get().max_width != text_width) {
            node->max_width = text_width;
        }
    }
}

void spawn_toast(Commands& cmds, Entity column, const base::Toast& message, float max_width) {
    ui::Node node;
    node.flex_direction = ui::FlexDirection::Row;
    // NOTE: a wrapped text is as wide as its longest line, which may fall short of the
    // toast's width; it stays in the middle.
    node.justify_content = ui::JustifyContent::Center;
    node.max_width = ui::px(max_width);
    node.padding = ui::UiRect{ui::px(toast_padding_x), ui::px(toast_padding_x),
                              ui::px(toast_padding_y), ui::px(toast_padding_y)};
    // `Showing` and `Appear` sit on the root, together with the visibility that `expire_toasts`
    // switches, so the countdown and the fade act on one entity. The text is a child and carries
    // no timer.
    const Entity root = cmds.spawn(node, Showing{message.seconds, message.kind},
                                   ui::BackgroundColor{ui::srgba(0.0f, 0.0f, 0.0f, 0.62f)},
                                   Appear::slide(slide_distance, fade_in_seconds, fade_out_seconds),
                                   transform::Visibility{Mode::Inherited}, ui::Pickable::ignore())
                            .set_parent(column)
                            .id();
    // NOTE: the text's own limit (the toast's less its padding) makes it wrap before its
    // height is measured, so a wrapped toast grows downwards around all of its lines.
    ui::Node text_node;
    // With a `max_width` of 420 this gives 420 - 2 * 14 = 392. `place_toasts` uses the same
    // formula, and the two must stay in step or toasts would wrap differently after a move.
    text_node.max_width = ui::px(max_width - 2.0f * toast_padding_x);
    cmds.spawn(
            text_node, ui::Text{message.text}, ui::TextFont{{}, text_size, ui::FontWeight::Normal},
            ui::TextColor{kind_color(message.kind)},
            ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary},
            ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, 0.9f), {1.0f, 1.0f}}, ui::Pickable::ignore())
        .set_parent(root);
}

}  // namespace

}  // namespace vornhall::toolkit
