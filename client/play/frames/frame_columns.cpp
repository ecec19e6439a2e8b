#include "client/play/frames/frame_columns.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <glm/common.hpp>
#include <glm/vector_relational.hpp>

#include "client/play/frames/frame_tree.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

/// Whether two lengths differ by more than a quarter of a logical pixel (smaller changes are
/// left alone, so a column does not move back and forth by rounding).
bool differs(float a, float b) { return std::abs(a - b) > 0.25f; }

/// Stands the target's target frame beside the target frame, to its right, or over it at its
/// left edge; writes only a change.
void stand_target_of_target(Mut<ui::Node>& node, bool is_beside) {
    ui::Node wanted = node.get();
    if (is_beside) {
        wanted.left = ui::percent(100);
        wanted.top = ui::px(0);
        wanted.bottom = ui::Val::automatic();
        wanted.margin.left = ui::px(frame_tree::spacing);
        wanted.margin.bottom = ui::px(0);
    } else {
        wanted.left = ui::px(0);
        wanted.top = ui::Val::automatic();
        wanted.bottom = ui::percent(100);
        wanted.margin.left = ui::px(0);
        wanted.margin.bottom = ui::px(frame_tree::spacing);
    }
    if (wanted != node.get()) {
        *node = wanted;
    }
}

/// Where across the window a column is drawn at its laid-out width, the HUD layout editor's
/// offset included and its shrink left out (logical px: left and right edge).
glm::vec2 column_across(const ui::ComputedNode& laid_out, const ui::UiGlobalTransform& placed) {
    const float k = laid_out.inverse_scale_factor;
    const float middle_x = placed.translation.x * k;
    const float half_width = laid_out.size.x * k * 0.5f;
    return glm::vec2(middle_x - half_width, middle_x + half_width);
}

/// The top of a column's space (logical px): in the stands, where the teammates' column shows
/// a whole side as the enemies' does, the enemies' top for both.
float top_of(const FrameColumn& space, const OptRes<Stands>& stands) {
    return stands && stands.get().watching ? space.stands_top : space.top;
}

/// Where a column stands in its space, from its top down to the first part of the HUD in its
/// band or the bottom of a surface of `screen` physical px; none for a column not found or not
/// laid out.
std::optional<ColumnFit> fit_in_band(
    const FrameColumn& space,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ui::UiTransform&>& columns,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsColumnsClear>>& parts,
    glm::vec2 screen, const OptRes<Stands>& stands);

void set_px(ui::Val& length, float pixels, bool& changed) {
    if (length.kind != ui::ValKind::Px || differs(length.value, pixels)) {
        length = ui::px(pixels);
        changed = true;
    }
}

}  // namespace

ColumnFit fit_column(float top, float below, float height) {
    if (height <= 0.0f || below - top >= height) {
        return ColumnFit{top, below, 1.0f};
    }
    const float room = std::max(below - top, 0.0f);
    return ColumnFit{top, below, std::clamp(room / height, frame_columns::smallest, 1.0f)};
}

float player_frame_margin(float width) {
    constexpr float full = 150.0f;
    constexpr float player_width = 224.0f;
    constexpr float column_reach = 16.0f + 226.0f + frame_columns::utility_reach;
    constexpr float room = 8.0f;
    return std::clamp(width * 0.5f - player_width - column_reach - room, 0.0f, full);
}

void place_player_frame(
    Query<Entity, ui::Node&, const ui::ComputedNode&, With<PlayerFramePlace>> places,
    LayoutTree tree, OptRes<ui::UiSurface> surface) {
    if (!surface) {
        return;
    }
    for (auto [entity, node, laid_out] : places) {
        if (!(laid_out.inverse_scale_factor > 0.0f)) {
            continue;
        }
        // NOTE: the width of the surface the frame is laid out in, the window's or, while a
        // video is saved, the picture's at its own scale, which the window's size times the
        // picture's factor is not.
        const float width =
            layout_surface_size(entity, tree, surface.get()).x * laid_out.inverse_scale_factor;
        const float margin = player_frame_margin(width);
        const ui::Val& now = node.get().margin.right;
        if (now.kind != ui::ValKind::Px || differs(now.value, margin)) {
            node->margin.right = ui::px(margin);
        }
    }
}

// NOTE: the target frames' container stands 150 px right of the middle, but in the town the
// target frame's portrait and its target's frame beside it covered the Heroes panel's rows
// there on a window of 1,280 px; they move towards the middle as far as they need to clear it.
float target_frame_margin(const ui::Rect& group, std::span<const ui::Rect> panels,
                          float player_right, float gap) noexcept {
    float shift = 0.0f;
    for (const ui::Rect& panel : panels) {
        const bool is_beside = panel.min.y < group.max.y && panel.max.y > group.min.y &&
                               panel.max.x > group.min.x;
        if (is_beside) {
            shift = std::max(shift, group.max.x + gap - panel.min.x);
        }
    }
    const float room = std::max(group.min.x - (player_right + gap), 0.0f);
    return frame_containers::target_margin - std::min(shift, room);
}

TargetGroupPlace place_target_group(const ui::Rect& target, glm::vec2 other, float spacing,
                                    std::span<const ui::Rect> panels, float player_right,
                                    float gap) noexcept {
    const auto group_with = [&](bool is_beside) {
        if (other.x <= 0.0f || other.y <= 0.0f) {
            return target;
        }
        const glm::vec2 corner = is_beside
                                     ? glm::vec2(target.max.x + spacing, target.min.y)
                                     : glm::vec2(target.min.x, target.min.y - spacing - other.y);
        const ui::Rect placed{corner, corner + other};
        return ui::Rect{glm::min(target.min, placed.min), glm::max(target.max, placed.max)};
    };
    const auto clears = [&](const ui::Rect& group, float margin) {
        const float moved = frame_containers::target_margin - margin;
        return std::ranges::none_of(panels, [&](const ui::Rect& panel) {
            return panel.min.y < group.max.y && panel.max.y > group.min.y &&
                   panel.max.x > group.min.x - moved && panel.min.x < group.max.x - moved + gap;
        });
    };
    const ui::Rect beside = group_with(true);
    const float beside_margin = target_frame_margin(beside, panels, player_right, gap);
    if (clears(beside, beside_margin)) {
        return TargetGroupPlace{beside_margin, true};
    }
    // NOTE: the target's target frame stands beside the target frame, to its right; where the
    // two can't stand clear of a panel beside them (the enemies' column on a window of 1,280
    // px, which hid the target's target frame and the target frame's portrait), it stands
    // over the target frame instead.
    const ui::Rect over = group_with(false);
    const float over_margin = target_frame_margin(over, panels, player_right, gap);
    if (other.x > 0.0f && clears(over, over_margin)) {
        return TargetGroupPlace{over_margin, false};
    }
    // NOTE: where even over the target frame there is no room, or for the target frame alone
    // (a pet's frame beside the player frame and the enemies' column on a window of 1,280 px),
    // the two shrink about their middle to the room left, their left edge `gap` off the
    // player's frames.
    float right = INFINITY;
    for (const ui::Rect& panel : panels) {
        if (panel.min.y < over.max.y && panel.max.y > over.min.y && panel.max.x > player_right) {
            right = std::min(right, panel.min.x - gap);
        }
    }
    const float left = player_right + gap;
    const float width = over.size().x;
    const float scale = std::clamp((right - left) / width, frame_columns::smallest_target, 1.0f);
    const float corner = left - width * (1.0f - scale) * 0.5f;
    return TargetGroupPlace{frame_containers::target_margin + corner - over.min.x, other.x <= 0.0f,
                            scale};
}

void place_target_frame(
    Query<ui::Node&, ui::UiTransform&, With<TargetFramePlace>> places,
    Query<const FrameRoot&, const ui::ComputedNode&, const ui::UiGlobalTransform&,
          const transform::Visibility*>
        frames,
    Query<const FrameRoot&, ui::Node&, Without<TargetFramePlace>> roots,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsTargetClear>> panels,
    Local<std::vector<ui::Rect>> boxes) {
    std::optional<ui::Rect> target;
    glm::vec2 other{0.0f};
    float scale = 1.0f;
    std::optional<float> player_right;
    for (auto [root, laid_out, placed, visibility] : frames) {
        if (laid_out.size.x <= 0.0f || laid_out.size.y <= 0.0f) {
            continue;
        }
        const ui::Rect drawn = drawn_box_rect(laid_out, placed);
        const FrameKind kind = root.subject.kind;
        // NOTE: the target's target frame and the pet's frame take room only while they show
        // (as this frame's showing put them, before the layout draws them): hidden, they left
        // the target frame shrunk beside the enemies' column or the Heroes panel for nothing.
        const bool is_shown =
            visibility == nullptr || visibility->mode != transform::Visibility::Mode::Hidden;
        if (kind == FrameKind::Target) {
            target = drawn;
            scale = drawn.size().y / (laid_out.size.y * laid_out.inverse_scale_factor);
        } else if (kind == FrameKind::TargetOfTarget && is_shown) {
            other = drawn.size();
        } else if (kind == FrameKind::Player || (kind == FrameKind::Pet && is_shown)) {
            // NOTE: the pet's frame stands right of the player frame, between it and the
            // middle; the target frames keep clear of both.
            player_right = std::max(player_right.value_or(-1e9f), drawn.max.x);
        }
    }
    collect_shown_boxes(panels, *boxes);
    std::optional<TargetGroupPlace> wanted;
    for (auto [node, transform] : places) {
        const ui::Val& now = node.get().margin.left;
        if (!target) {
            continue;
        }
        // NOTE: the target frame was measured where the margin and the shrink in force put it;
        // unshrunk about its middle and at the full margin it stands that much further right.
        const float at = now.kind == ui::ValKind::Px ? now.value : frame_containers::target_margin;
        const float shrunk = transform.get().scale.x > 0.0f ? transform.get().scale.x : 1.0f;
        const glm::vec2 middle =
            target->center() + glm::vec2(frame_containers::target_margin - at, 0.0f);
        const glm::vec2 half = target->size() * 0.5f / shrunk;
        const ui::Rect natural{middle - half, middle + half};
        constexpr float gap = 8.0f;
        wanted = place_target_group(natural, other / shrunk, frame_tree::spacing * scale / shrunk,
                                    *boxes, player_right.value_or(-1e9f), gap);
        if (now.kind != ui::ValKind::Px || differs(now.value, wanted->margin)) {
            node->margin.left = ui::px(wanted->margin);
        }
        if (std::abs(transform.get().scale.x - wanted->scale) > 0.001f) {
            transform->scale = glm::vec2(wanted->scale);
        }
    }
    if (!wanted) {
        return;
    }
    for (auto [root, node] : roots) {
        if (root.subject.kind == FrameKind::TargetOfTarget) {
            stand_target_of_target(node, wanted->is_beside);
        }
    }
}

void claim_column_rooms(
    Query<const FrameColumn&> spaces,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, Without<ColumnRoom>> columns,
    Query<ui::Node&, With<ColumnRoom>> rooms, OptRes<Stands> stands) {
    for (const FrameColumn& space : spaces) {
        auto room = rooms.get(space.room);
        auto found = columns.get(space.column);
        if (!room || !found) {
            continue;
        }
        auto& [laid_out, placed] = *found;
        ui::Rect wanted{glm::vec2(0.0f), glm::vec2(0.0f)};
        if (laid_out.size.x > 0.0f && laid_out.size.y > 0.0f) {
            // NOTE: across where the column is drawn, down from its top by its height
            // unshrunk, so the room does not follow a shrink.
            const glm::vec2 across = column_across(laid_out, placed);
            const float top = top_of(space, stands);
            wanted = ui::Rect{{across.x, top},
                              {across.y, top + laid_out.size.y * laid_out.inverse_scale_factor +
                                             frame_columns::clearance}};
        }
        bool changed = false;
        ui::Node node = room->get();
        set_px(node.left, wanted.min.x, changed);
        set_px(node.top, wanted.min.y, changed);
        set_px(node.width, wanted.size().x, changed);
        set_px(node.height, wanted.size().y, changed);
        if (changed) {
            **room = node;
        }
    }
}

void fold_absent_frames(Query<const FrameRoot&, const transform::Visibility&, ui::Node&> roots) {
    for (auto [root, visibility, node] : roots) {
        if (root.subject.kind != FrameKind::Party && root.subject.kind != FrameKind::Zizor) {
            continue;
        }
        const ui::Display wanted = visibility.mode == transform::Visibility::Mode::Hidden
                                       ? ui::Display::None
                                       : ui::Display::Flex;
        if (node.get().display != wanted) {
            node->display = wanted;
        }
    }
}

void fit_frame_columns(
    Query<const FrameColumn&, ui::Node&> spaces,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ui::UiTransform&> columns,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsColumnsClear>> parts,
    LayoutTree tree, OptRes<ui::UiSurface> surface, OptRes<Stands> stands) {
    if (!surface) {
        return;
    }
    // NOTE: each column is fitted first, then placed, so that from the stands, where the two
    // columns show the two sides alike, both take the size of the one shorter of room rather
    // than one side standing smaller than the other.
    struct Fitted {
        std::optional<ColumnFit> fit;
        /// The size of the surface the column is laid out in (physical px).
        glm::vec2 screen{0.0f};
    };
    std::vector<Fitted> fits;
    float smallest = 1.0f;
    for (auto [space, node] : spaces) {
        const glm::vec2 screen = layout_surface_size(space.column, tree, surface.get());
        fits.push_back(Fitted{fit_in_band(space, columns, parts, screen, stands), screen});
        smallest = fits.back().fit ? std::min(smallest, fits.back().fit->scale) : smallest;
    }
    const bool is_even = stands && stands.get().watching;
    std::size_t index = 0;
    for (auto [space, node] : spaces) {
        auto [fit, screen] = fits[index++];
        auto found = columns.get(space.column);
        if (!fit || !found) {
            continue;
        }
        auto& [laid_out, placed, transform] = *found;
        if (is_even) {
            fit->scale = smallest;
        }
        const float k = laid_out.inverse_scale_factor;
        const float window_bottom = screen.y * k;
        const glm::vec2 across = column_across(laid_out, placed);
        const float half_width = (across.y - across.x) * 0.5f;
        // NOTE: a shrunk column is scaled about its middle; its outer edge is moved out by
        // what that takes off, so it still hangs at its distance from the window's edge.
        const float edge = space.edge - half_width * (1.0f - fit->scale);
        bool changed = false;
        ui::Node wanted = node.get();
        set_px(wanted.top, fit->top, changed);
        set_px(wanted.bottom, std::max(window_bottom - fit->bottom, 0.0f), changed);
        set_px(space.is_left ? wanted.left : wanted.right, edge, changed);
        if (changed) {
            *node = wanted;
        }
        if (glm::any(glm::greaterThan(glm::abs(transform.get().scale - glm::vec2(fit->scale)),
                                      glm::vec2(0.001f)))) {
            transform->scale = glm::vec2(fit->scale);
        }
    }
}

namespace {

std::optional<ColumnFit> fit_in_band(
    const FrameColumn& space,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ui::UiTransform&>& columns,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<KeepsColumnsClear>>& parts,
    glm::vec2 screen, const OptRes<Stands>& stands) {
    auto found = columns.get(space.column);
    if (!found) {
        return std::nullopt;
    }
    auto& [laid_out, placed, transform] = *found;
    const float k = laid_out.inverse_scale_factor;
    if (laid_out.size.x <= 0.0f || laid_out.size.y <= 0.0f) {
        return std::nullopt;
    }
    // NOTE: the column's band is taken where it is drawn at its laid-out width, and the
    // utility cells' reach on its inner side.
    const glm::vec2 across = column_across(laid_out, placed);
    const float band_min = across.x - (space.is_left ? 0.0f : frame_columns::utility_reach);
    const float band_max = across.y + (space.is_left ? frame_columns::utility_reach : 0.0f);
    const float top = top_of(space, stands);
    float below = screen.y * k;
    for (auto [part, part_placed] : parts) {
        const std::optional<ui::Rect> drawn = shown_box_rect(part, part_placed);
        if (!drawn || drawn->max.x <= band_min || drawn->min.x >= band_max) {
            continue;
        }
        if (drawn->min.y >= top) {
            below = std::min(below, drawn->min.y - frame_columns::clearance);
        }
    }
    return fit_column(top, below, laid_out.size.y * k);
}

}  // namespace

}  // namespace vornhall::play
