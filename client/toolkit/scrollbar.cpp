#include "client/toolkit/scrollbar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

namespace vornhall::toolkit {

using namespace vornhall::ecs;

namespace {

void attach_scrollbars(
    Query<Entity, const ui::Node&, Has<ui::ScrollPosition>, Without<Easing>,
          Or<Added<ui::ScrollPosition>, Added<ui::Node>>>
        nodes,
    Commands cmds);
void ease_scrolling(Query<ui::ScrollPosition&, Easing&, const ui::ComputedNode&> areas,
                    Res<Time> time);
void spawn_thumb(Commands& cmds, Entity area);
void spawn_fade(Commands& cmds, Entity area);
void place_scrollbars(
    Query<Entity, const ui::ScrollPosition&, const ui::ComputedNode&, With<Easing>> areas,
    Hierarchy tree, Query<ui::Node&, transform::Visibility&, With<Thumb>> thumbs,
    Query<ui::Node&, transform::Visibility&, With<Fade>, Without<Thumb>> fades, Commands cmds);

/// The view's height, the content's height and the largest offset, in logical pixels.
struct ScrollExtent {
    float visible = 0.0f;
    float content = 0.0f;
    float max_offset = 0.0f;
};
ScrollExtent extent_of(const ui::ComputedNode& node);
void show(Mut<transform::Visibility>& visibility, bool shown);

}  // namespace

void ScrollbarPlugin::build(App& app) const {
    app.add_systems(Update, chain(attach_scrollbars, ease_scrolling, place_scrollbars));
}

ScrollbarPlacement place_scrollbar(float visible, float content, float offset) {
    const float max_offset = std::max(content - visible, 0.0f);
    const float s = std::isnan(offset) ? 0.0f : std::min(std::max(offset, 0.0f), max_offset);
    ScrollbarPlacement placement;
    placement.shows_thumb = max_offset > 1.0f;
    placement.shows_fade = placement.shows_thumb && s < max_offset - 1.0f;
    placement.fade_top = visible + s - scrollbar_style::fade_height;
    if (placement.shows_thumb) {
        // NOTE: content > visible + 1 here, so the division is safe.
        const float length =
            std::min(visible, std::max(visible * visible / content, scrollbar_style::min_thumb));
        placement.thumb_length = length;
        placement.thumb_top = (visible - length) * s / max_offset + s;
    }
    return placement;
}

namespace {

void attach_scrollbars(
    Query<Entity, const ui::Node&, Has<ui::ScrollPosition>, Without<Easing>,
          Or<Added<ui::ScrollPosition>, Added<ui::Node>>>
        nodes,
    Commands cmds) {
    for (auto [area, node, has_position] : nodes) {
        // NOTE: a node spawned to scroll vertically is a scroll area from the start, not
        // only once the wheel has given it a scroll position.
        if (!has_position && node.overflow.y != ui::OverflowAxis::Scroll) {
            continue;
        }
        if (!has_position) {
            cmds.entity(area).insert(ui::ScrollPosition{});
        }
        cmds.entity(area).insert(Easing{});
    }
}

void spawn_thumb(Commands& cmds, Entity area) {
    ui::Node thumb;
    thumb.position_type = ui::PositionType::Absolute;
    thumb.right = ui::px(1);
    thumb.width = ui::px(3);
    cmds.spawn(Thumb{}, thumb, ui::BorderRadius::all(ui::px(1.5f)),
               ui::BackgroundColor{scrollbar_style::thumb_color}, ui::ZIndex{10},
               transform::Visibility{transform::Visibility::Mode::Hidden}, ui::Pickable::ignore())
        .set_parent(area);
}

void spawn_fade(Commands& cmds, Entity area) {
    ui::Node fade;
    fade.position_type = ui::PositionType::Absolute;
    fade.left = ui::px(0);
    fade.right = ui::px(0);
    fade.height = ui::px(scrollbar_style::fade_height);
    ui::Gradient shade;
    shade.angle = std::numbers::pi_v<float>;
    ui::Color clear = scrollbar_style::fade_color;
    clear.a = 0.0f;
    shade.stops = {ui::ColorStop{clear, std::nullopt, 0.5f},
                   ui::ColorStop{scrollbar_style::fade_color, std::nullopt, 0.5f}};
    cmds.spawn(Fade{}, fade, ui::BackgroundGradient{{shade}}, ui::ZIndex{9},
               transform::Visibility{transform::Visibility::Mode::Hidden}, ui::Pickable::ignore())
        .set_parent(area);
}

void ease_scrolling(Query<ui::ScrollPosition&, Easing&, const ui::ComputedNode&> areas,
                    Res<Time> time) {
    const float step = std::min(scrollbar_style::glide_rate * time->delta_secs(), 1.0f);
    for (auto [position, easing, node] : areas) {
        Easing next = easing.get();
        const float seen = position.get().offset.y;
        // NOTE: a non-finite offset (a screen's division by zero, say) is no move: the last
        // offset is put back, so neither layout nor the thumb ever sees it.
        const bool is_finite = std::isfinite(seen);
        const float moved = is_finite ? seen - next.current : 0.0f;
        if (std::abs(moved) > scrollbar_style::outside_move) {
            // NOTE: the wheel (or a screen) moved the offset since the last frame: the whole
            // move goes to the target at once, and the view glides after it.
            next.target = std::min(std::max(next.target + moved, 0.0f), extent_of(node).max_offset);
        }
        const float left = next.target - next.current;
        next.current = std::abs(left) < scrollbar_style::snap_distance ? next.target
                                                                       : next.current + step * left;
        easing.set_if_neq(next);
        if (!is_finite ||
            std::abs(seen - next.current) > std::numeric_limits<float>::epsilon()) {
            position->offset.y = next.current;
        }
    }
}

void place_scrollbars(
    Query<Entity, const ui::ScrollPosition&, const ui::ComputedNode&, With<Easing>> areas,
    Hierarchy tree, Query<ui::Node&, transform::Visibility&, With<Thumb>> thumbs,
    Query<ui::Node&, transform::Visibility&, With<Fade>, Without<Thumb>> fades, Commands cmds) {
    for (auto [area, position, node] : areas) {
        const ScrollExtent extent = extent_of(node);
        const ScrollbarPlacement placement =
            place_scrollbar(extent.visible, extent.content, position.offset.y);
        bool has_thumb = false;
        bool has_fade = false;
        for (Entity child : tree.children(area)) {
            if (auto thumb = thumbs.get(child)) {
                has_thumb = true;
                auto [style, visibility] = *thumb;
                show(visibility, placement.shows_thumb);
                if (placement.shows_thumb &&
                    (style.get().top != ui::px(placement.thumb_top) ||
                     style.get().height != ui::px(placement.thumb_length))) {
                    style->top = ui::px(placement.thumb_top);
                    style->height = ui::px(placement.thumb_length);
                }
            } else if (auto fade = fades.get(child)) {
                has_fade = true;
                auto [style, visibility] = *fade;
                show(visibility, placement.shows_fade);
                if (placement.shows_fade && style.get().top != ui::px(placement.fade_top)) {
                    style->top = ui::px(placement.fade_top);
                }
            }
        }
        // NOTE: a screen that rebuilds its list by despawning the area's children takes the
        // indicators with them: they come back, hidden, and are placed from the next frame.
        if (!has_thumb) {
            spawn_thumb(cmds, area);
        }
        if (!has_fade) {
            spawn_fade(cmds, area);
        }
    }
}

ScrollExtent extent_of(const ui::ComputedNode& node) {
    ScrollExtent extent;
    extent.visible = node.size.y * node.inverse_scale_factor;
    extent.content = node.content_size.y * node.inverse_scale_factor;
    extent.max_offset = std::max(extent.content - extent.visible, 0.0f);
    return extent;
}

/// Shows (inherited) or hides an indicator, writing only a real change.
void show(Mut<transform::Visibility>& visibility, bool shown) {
    using Mode = transform::Visibility::Mode;
    visibility.set_if_neq(transform::Visibility{shown ? Mode::Inherited : Mode::Hidden});
}

}  // namespace
}  // namespace vornhall::toolkit
